// The PC's text colours beside the ANSI colour numbers. The PC numbers its
// colours blue, green, red from bit 0 (0 black, 1 blue, 2 green, 3 cyan,
// 4 red, 5 magenta, 6 brown, 7 light grey, 8-15 their bright forms); ANSI
// numbers them red, green, blue (0 black, 1 red, 2 green, 3 yellow, 4 blue,
// 5 magenta, 6 cyan, 7 white). Swapping bits 0 and 2 turns one into the
// other, so one table serves both ways.
#pragma once

inline constexpr int pcAnsiSwap[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// ANSI colour number 0-7 of a PC colour 0-15 (its bright bit dropped).
constexpr int ansiColourOfPc(int pcColour) { return pcAnsiSwap[pcColour & 7]; }
// PC colour 0-7 of an ANSI colour number 0-7; add 8 for the bright form.
constexpr int pcColourOfAnsi(int ansiColour) { return pcAnsiSwap[ansiColour & 7]; }
