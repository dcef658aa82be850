// The rankings' texts as the web files carry them: names and titles are PC
// characters in RANKS.CLV and UTF-8 on the web.
#pragma once

#include <string>

#include "platform/logFile.h"

// The PC text in UTF-8, each character as the PC shows it; a control byte
// (below 32, and 127) becomes "?", as in the bulletin, so the four score
// files show one name alike.
std::string webTextUtf8(const std::string& pcText);

// "2026-12-25T18:40:10": the machine's local date and time, no zone.
std::string webDateTime(const LogDateTime& when);
// "2026-12-25 18:40": the same for people.
std::string webDateTimeShown(const LogDateTime& when);
