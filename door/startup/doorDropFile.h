// Which drop file start-up reads, and where: the control file's BBSTYPE in
// the working directory, or the file (or folder) the second command-line
// parameter names, as hosts pass it. Then the file read whole, its bytes
// parsed (codec/dropFile.h), and the record applied to the door's state.
#pragma once

#include <cstdint>
#include <string>

// The file each type reads in the working directory (DORINFO's is made from
// the first parameter).
inline const std::string doorPcboard12FileName = "PCBOARD.SYS";
inline const std::string doorPcboard14FileName = "PCBoard.Sys";
inline const std::string doorChainFileName = "chain.txt";
inline const std::string doorInfoBbsFileName = "info.bbs";
inline const std::string doorCallinfoFileName = "callinfo.bbs";
inline const std::string doorDoor32FileName = "door32.sys";
inline const std::string doorDoorSysFileName = "DOOR.SYS";

// The DORINFO file name for a first command-line parameter.
std::string doorDorinfoName(const std::string& parameter);
// A first parameter that holds a path could make the door read a file outside
// its folder; the DORINFO name made from such a parameter opens nothing.
bool doorNodeStaysInFolder(const std::string& parameter);

struct DoorDropFileChoice {
    uint8_t bbsType;       // the reader (a BbsType); bbsTypeNone reads nothing
    std::string fileName;  // the file it reads
};

// The choice for the control file's type, the first parameter (the DORINFO
// node) and the second (empty when none). A second parameter whose own name,
// in any case, is one of the drop files' names picks that file's reader; any
// other file is read by the control file's type, and a folder is searched
// for that type's file.
DoorDropFileChoice doorChooseDropFile(uint8_t bbsType, const std::string& node, const std::string& path);
// Reads the drop file chosen for this run's command line.
void doorReadDropFile();
// Reads the named file as a drop file of the given type and applies it. A
// file that cannot be opened or read, holds no record, or names no node
// where the start needs one ends the program with the sysop's message.
void doorReadDropFileAs(uint8_t bbsType, const std::string& fileName);
