// The door's exit codes: each failure that ends the door has its own, so a
// host's log tells them apart. The rankings file's failures keep the file
// error codes of platform/dosFile.h (2 missing, 3, 4, 5, 100, 101, 106).
#pragma once

constexpr int exitOrderly = 0;
// A command line the door does not take (the usage goes to standard error).
constexpr int exitUsage = 2;
// The control file: missing; an invalid value; not a regular file or too big.
constexpr int exitControlMissing = 10;
constexpr int exitControlInvalid = 11;
constexpr int exitControlNotAFile = 12;
// The drop file: missing; its contents unusable (a node that is no number,
// a file that is not a regular file or too big).
constexpr int exitDropMissing = 20;
constexpr int exitDropInvalid = 21;
// A start for a caller that finds no line it can use to reach the caller.
constexpr int exitNoCallerLine = 22;
// A local start with no terminal, or a terminal too small for the game.
constexpr int exitNoTerminal = 30;
// The rankings lock could not be had (the file error code of a lock
// violation).
constexpr int exitRankingsLocked = 33;
