// The switches of the door's command line, in one table: what each word
// starts. The door acts on the local, maintenance, help and watch ones; the
// program on top of it runs its own commands (bulletin, rankings, reset,
// league).
#pragma once

#include <string>

enum DoorSwitch {
    switchNone,         // not a switch: a node number, a drop file, or a mistake
    switchLocal,        // /L: a local game that asks for a name
    switchSysopLocal,   // /S: a local game as the sysop
    switchMaintenance,  // /M and the other maintenance words: SYSTEM MAINT
    switchHelp,         // ? and /?: the door's help screen
    switchWho,          // /WHO: the list of nodes to watch
    switchWatch,        // /WATCH N: the watcher of node N
    switchBulletin,     // /BULLETIN [FOLDER]
    switchRanks,        // /RANKS: the rankings editor
    switchReset,        // /RESET [YES]
    switchLeague,       // /LEAGUE [KEY | ADD ... | REMOVE ... | SEND | RECEIVE]
};

// The switch a command-line word names, in any case; switchNone for others.
DoorSwitch doorSwitchOf(const std::string& word);
