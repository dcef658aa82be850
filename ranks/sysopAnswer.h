// The sysop's y or n to a question of the rankings' commands (/RANKS,
// /RESET), on the terminal's keyboard.
#pragma once

#include <cstdint>

// Waits for a y or an n (either case); extended keys and every other key are
// passed over. Returns the key as struck.
uint8_t sysopYesNoKey();
