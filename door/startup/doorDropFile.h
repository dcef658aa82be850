// Which drop file start-up reads, and where: the control file's BBSTYPE in
// the working directory, or the file (or folder) the second command-line
// parameter names, as hosts pass it.
#pragma once

#include <cstdint>
#include <string>

struct DoorDropFileChoice {
    uint8_t bbsType;       // the reader (a DoorBbsType); bbsTypeNone reads nothing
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
