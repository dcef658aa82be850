// The benchmark's table: its rows and headings, each goal's verdict, the
// texts of its figures, and how busy the machine was in each part.
#pragma once

#include <string>
#include <vector>

#include "bench/benchUtil.h"

// Every goal's verdict so far, in the table's order.
extern std::vector<std::string> benchVerdicts;

void benchRow(const std::string& figure, const std::string& door, const std::string& ref, const std::string& goal);
void benchHeading(const std::string& text);
// "holds", "MISSED" or "not measured", also added to benchVerdicts after what.
std::string benchVerdict(const std::string& what, bool measured, bool holds);

std::string benchMs(double us, int decimals = 3);
std::string benchPct(double share);
// The median in ms and how far it is from idealUs.
std::string benchSpanText(const std::vector<double>& us, double idealUs);
// Median / p99 / max in us.
std::string benchGapText(const std::vector<double>& us);
// Median / max in MiB of figures in KiB.
std::string benchRssText(std::vector<double> kib);

// The machine's CPU times at a part's beginning and end, for its load row.
void benchPartBegins(const std::string& part);
void benchPartEnds(const std::string& part);
void benchLoadRow(const std::string& part);

// Whether part is in parts, a list with a comma before and after each name.
bool benchPartChosen(const std::string& parts, const char* part);

// Prints the line of every goal's verdict; 1 when one was missed, else 0.
int benchPrintGoals();
