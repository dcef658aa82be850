/*
 * Turns a command-line word into the kind of start it asks for, by searching one table from the
 * top.
 */
#include "door/state/doorSwitches.h"

#include "codec/textUtil.h"

// Words here must be in capitals, since only the searched word is upper-cased before the
// comparison.
static const struct {
    const char* word;
    DoorSwitch kind;
} doorSwitches[] = {
    {"/L", switchLocal},
    {"/S", switchSysopLocal},
    {"/M", switchMaintenance},
    {"/LIST", switchMaintenance},
    {"/SCAN", switchMaintenance},
    {"/DUMP", switchMaintenance},
    {"/SIZEGRAPH", switchMaintenance},
    {"/UTILGRAPH", switchMaintenance},
    {"/POLL", switchMaintenance},
    {"/SEND", switchMaintenance},
    {"/GET", switchMaintenance},
    {"/REQLIST", switchMaintenance},
    {"/ATTACHLIST", switchMaintenance},
    {"/HELP", switchMaintenance},
    {"?", switchHelp},
    {"/?", switchHelp},
    {"/WHO", switchWho},
    {"/WATCH", switchWatch},
    {"/BULLETIN", switchBulletin},
    {"/RANKS", switchRanks},
    {"/RESET", switchReset},
    {"/LEAGUE", switchLeague},
};

DoorSwitch doorSwitchOf(const std::string& word) {
    std::string upper = upperCase(word);
    for (const auto& known : doorSwitches) {
        if (upper == known.word) return known.kind;
    }
    // The whole word must match, so "/WATCH5" ends here just as a node number does.
    return switchNone;
}
