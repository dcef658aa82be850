// How the door ends when it is told to or when its caller is gone: the time
// from SIGTERM to the door's exit at a prompt, on the number line, in a
// write the line will not take and in the wait for the rankings lock; a
// caller who stops reading (how soon after the line's last byte the door
// ends, and its memory meanwhile against a door at the same prompt whose
// caller reads); and the system calls the door makes for each character of
// the number line (strace); a caller who floods the line with random bytes
// (the door's memory growth against the same door left quiet). With an
// earlier door given (CLAYV_BENCH_BEFORE), the same figures for it in the
// same run, beside (the flood rows have none).
#pragma once

#include <string>
#include <vector>

// Runs the part and prints its rows; each goal's verdict goes to verdicts.
// before is the earlier rangedoor to measure beside, "" for none.
void benchEndsPart(const std::string& program, const std::string& before, std::vector<std::string>& verdicts);
