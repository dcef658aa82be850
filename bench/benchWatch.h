// What the sysop's console costs a headless door: waiting at a prompt with
// its node's socket open and nobody attached, the number line at 2 ms with a
// watcher that reads and with one that never reads, and the door's CPU
// through a whole game with a watcher and without. Each against the same
// door with no console at all (its nodes/ a plain file), in the same run.
#pragma once

#include <string>
#include <vector>

// Runs the part and prints its rows in the benchmark's table; the verdict of
// each goal is added to verdicts. program is the rangedoor to measure, self
// this benchmark (its waiting reference).
void benchWatchPart(const std::string& program, const std::string& self, std::vector<std::string>& verdicts);
