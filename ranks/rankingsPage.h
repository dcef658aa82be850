// RANKS.HTM: the rankings and the hall of fame as one standalone web page
// for the BBS's web site, drawn as a BBS screen (the PC's colours on black,
// a monospace face, box-drawing rules, the board's name at the top). UTF-8,
// its style in the page, no script and nothing loaded from elsewhere (its
// content security policy forbids both), laid out for a phone's width as
// well as a desktop's; names, titles and the board's name are escaped, so
// no caller's name can become markup.
#pragma once

#include <string>
#include <vector>

#include "platform/logFile.h"
#include "ranks/hallOfFame.h"
#include "ranks/rankFile.h"

constexpr const char* rankingsPageName = "RANKS.HTM";

// boardName is the control file's BBSNAME in the PC character set; empty
// leaves the board's line out.
std::string rankingsPageText(const RankEntry* entries, int count, const std::vector<HallOfFamePeriod>& hallOfFame,
                             const std::string& boardName, const LogDateTime& made, const std::string& version);

// The UTF-8 text with &, <, >, " and ' as character references.
std::string rankingsHtmlEscaped(const std::string& utf8Text);
