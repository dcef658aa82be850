// The numbers drop files give the door: the caller's minutes and the node.
// Every drop-file reader takes them here, so each is read one way: as a
// plain 32-bit number, then held in the range the door keeps.
#pragma once

#include <cstdint>
#include <string>

// The most minutes a caller is given: a host's "unlimited" (99999, or more
// digits than 32 bits hold) is this many, never the low bits of its number.
constexpr int16_t dropMostMinutes = 32767;
// Node numbers run from 1 to this; 0 is a start that named no node.
constexpr uint16_t dropMostNode = 65535;

// The minutes held in 0 to dropMostMinutes: none when negative.
int16_t dropMinutesFromNumber(int64_t minutes);
// The minutes a line gives: a whole number, blanks before and after it
// allowed, held as above; a run of digits too long for 32 bits is the most,
// with a minus sign none; a line that holds no number gives 0.
int16_t dropMinutesFromLine(const std::string& line);
// Seconds written as a whole number, perhaps with a fractional part after a
// point ("5400.00"): the whole seconds before the point, held in 32 bits the
// same way (too many digits are the most a 32-bit number holds).
int64_t dropSecondsFromLine(const std::string& line);
// The node a text names: a whole number from 1 to dropMostNode, blanks
// around it allowed. False for anything else (a word, 0, 70000).
bool dropNodeFromText(const std::string& text, uint16_t& node);
