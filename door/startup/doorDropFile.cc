#include "door/startup/doorDropFile.h"

#include "codec/dropFile.h"
#include "codec/dropNumbers.h"
#include "codec/outsideText.h"
#include "codec/textUtil.h"
#include "door/log/doorLog.h"
#include "door/startup/doorCallerLine.h"
#include "door/startup/doorDoor32.h"
#include "door/startup/doorDropOpen.h"
#include "door/startup/doorStartFolder.h"
#include "door/startup/doorStartupFailure.h"
#include "door/state/doorExitCodes.h"
#include "door/state/doorLocal.h"
#include "door/state/doorState.h"
#include "platform/commandLine.h"
#include "platform/dosFile.h"

std::string doorDorinfoName(const std::string& parameter) { return "DORINFO" + parameter + ".DEF"; }

bool doorNodeStaysInFolder(const std::string& parameter) {
    return parameter.find('/') == std::string::npos && parameter.find('\\') == std::string::npos &&
           parameter.find("..") == std::string::npos;
}

// The file's own name, without the folders before it.
static std::string ownName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The reader a drop file's own name (upper-cased) calls for; bbsTypeNone for
// a name that is none of them. PCBOARD.SYS has two layouts: PCBoard 12's
// only when the control file asks for it.
static uint8_t typeForName(const std::string& name, uint8_t bbsType) {
    if (name == "DOOR32.SYS") return bbsTypeDoor32;
    if (name == "DOOR.SYS") return bbsTypeDoorSys;
    if (name == "CHAIN.TXT") return bbsTypeWwiv;
    if (name == "CALLINFO.BBS") return bbsTypeWildcat;
    if (name == "INFO.BBS") return bbsTypePhoenix;
    if (name == "PCBOARD.SYS") return bbsType == bbsTypePcboard12 ? bbsTypePcboard12 : bbsTypePcboard14;
    bool dorinfo = name.size() >= 11 && name.rfind("DORINFO", 0) == 0 && name.substr(name.size() - 4) == ".DEF";
    return dorinfo ? bbsTypeDorinfo : bbsTypeNone;
}

// The file each type reads in the working directory.
static std::string standardName(uint8_t bbsType, const std::string& node) {
    switch (bbsType) {
    case bbsTypePcboard12: return doorPcboard12FileName;
    case bbsTypeWwiv: return doorChainFileName;
    case bbsTypeDorinfo: return doorDorinfoName(node);
    case bbsTypePhoenix: return doorInfoBbsFileName;
    case bbsTypeWildcat: return doorCallinfoFileName;
    case bbsTypePcboard14: return doorPcboard14FileName;
    case bbsTypeDoor32: return doorDoor32FileName;
    case bbsTypeDoorSys: return doorDoorSysFileName;
    default: return "";
    }
}

static std::string lowerCase(const std::string& text) {
    std::string out = text;
    for (char& ch : out) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
    }
    return out;
}

// The type's file in the folder: as the reader writes its name, in upper
// case or in lower case, whichever is there (hosts write one or the other);
// the reader's own form when none is.
static std::string fileInFolder(const std::string& folder, const std::string& name) {
    std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    for (const std::string& form : {name, upperCase(name), lowerCase(name)}) {
        if (fileCanRead(doorStartFolder, prefix + form)) return prefix + form;
    }
    return prefix + name;
}

DoorDropFileChoice doorChooseDropFile(uint8_t bbsType, const std::string& node, const std::string& path) {
    if (path.empty()) return {bbsType, standardName(bbsType, node)};
    uint8_t named = typeForName(upperCase(ownName(path)), bbsType);
    if (named != bbsTypeNone) return {named, path};
    if (bbsType == bbsTypeNone) return {bbsTypeNone, ""};
    // A path that is not there is the file the host named, whatever its name
    // (Synchronet's GAP DOOR.SYS passes node1/XTRN.DAT, which it never
    // writes): the error then names that path, not a file in a folder that
    // is not there either. Only a folder is searched.
    int openError = fileOpenError(doorStartFolder, path);
    if (openError != fileErrorNotAFile) return {bbsType, path};
    // The first parameter's own rule holds in a folder too.
    if (bbsType == bbsTypeDorinfo && !doorNodeStaysInFolder(node)) return {bbsType, doorDorinfoName(node)};
    return {bbsType, fileInFolder(path, standardName(bbsType, node))};
}

// The name the text drop files show for their file: their own way of
// writing the standard name, or the name as given when the file is another,
// both in quotes.
static std::string shownTextName(uint8_t bbsType, const std::string& fileName) {
    const char* shown = "";
    switch (bbsType) {
    case bbsTypeDoor32: shown = "door32.sys"; break;
    case bbsTypeDoorSys: shown = "DOOR.SYS"; break;
    case bbsTypeWwiv: shown = "Chain.txt"; break;
    case bbsTypeWildcat: shown = "Callinfo.bbs"; break;
    case bbsTypePhoenix: shown = "info.bbs"; break;
    default: break;
    }
    return "\"" + (fileName == standardName(bbsType, "") ? std::string(shown) : fileName) + "\"";
}

// The file's bytes, with each reader's own messages when it cannot be
// opened or read. DORINFO's name made from a first parameter that leaves
// the folder opens nothing.
static std::string dropFileBytes(uint8_t bbsType, const std::string& fileName) {
    switch (bbsType) {
    case bbsTypeDorinfo: {
        std::string parameter = commandLineParameter(1);
        bool madeFromParameter = fileName == doorDorinfoName(parameter);
        return doorDropFileContents(fileName, !madeFromParameter || doorNodeStaysInFolder(parameter),
                                    "\a\aCan't open " + fileName + "\a\a",
                                    "\a\aError in reading " + fileName + " (error ", ")");
    }
    case bbsTypePcboard12:
    case bbsTypePcboard14:
        return doorDropFileContents(fileName, true,
                                    bbsType == bbsTypePcboard12 ? "\a\a\aCan't read system file PCBOARD.SYS\a\a\a"
                                                                : "...Unable to open PCBoard.Sys file...",
                                    "\a\a\aPCBOARD.SYS cannot be read (error ", ")\a\a\a");
    default: {
        std::string shown = shownTextName(bbsType, fileName);
        doorLocalLine("Opening file " + shown);
        return doorDropFileContents(fileName, true, "\a\aError in opening " + shown,
                                    "\a\aError in reading " + shown + " (error ", ")");
    }
    }
}

// The node a drop file's line gives (DOOR32.SYS, DOOR.SYS): a number from 1
// to 65535 is the node; an empty line leaves the node the command line
// gave, and so does a line that is no node when the command line gave one;
// without one, such a line ends the start (exitDropInvalid).
static void takeNodeLine(const DropNodeLine& line, const std::string& fileName) {
    if (line.lineNumber == 0) return;
    if (line.node != 0) {
        doorState.nodeNumber = line.node;
        return;
    }
    if (line.blank || doorState.nodeNumber != 0) return;
    std::string reason = fileName + ": line " + numberText(line.lineNumber) +
                         " is no node number (1 to 65535): " + line.text;
    doorLogError(reason);
    doorLocalLine("\a\a" + reason + "\a\a");
    doorStartupFails(reason, exitDropInvalid);
}

template <typename T>
static void take(T& field, const std::optional<T>& given) {
    if (given) field = *given;
}

static void applyRecord(const DropRecord& r, const std::string& fileName) {
    DoorState& d = doorState;
    for (const std::string& line : r.localLines) doorLocalLine(line);
    take(d.comPort, r.comPort);
    take(d.baudRate, r.baudRate);
    take(d.localMode, r.localMode);
    take(d.graphicsLevel, r.graphicsLevel);
    take(d.ansiLocal, r.ansiLocal);
    take(d.accessLevel, r.accessLevel);
    take(d.timeLimitMinutes, r.timeLimitMinutes);
    take(d.bbsName, r.bbsName);
    take(d.sysopFirstName, r.sysopFirstName);
    take(d.sysopLastName, r.sysopLastName);
    d.userFirstName = r.userFirstName;
    d.userLastName = r.userLastName;
    takeNodeLine(r.nodeLine, fileName);
    if (r.door32.given) doorChooseDoor32Line(fileName, r.door32);
}

void doorReadDropFileAs(uint8_t bbsType, const std::string& fileName) {
    std::string bytes = dropFileBytes(bbsType, fileName);
    DropRecord record;
    DropFault fault;
    if (!dropFileParse(bbsType, bytes, {doorState.realNames, doorState.color1}, record, fault)) {
        doorLogError(fileName + ": " + fault.reason);
        doorLocalLine(fault.shown);
        doorStartupFails(fileName + ": " + fault.reason, fileErrorRead);
    }
    applyRecord(record, fileName);
}

// The node the first parameter names; a start without one is node 0 until
// its drop file names one. A parameter that is no node number ends the start:
// two doors that took one node would share its watch socket and its log lines.
static void takeNodeParameter(const std::string& parameter) {
    doorState.nodeNumber = 0;
    if (parameter.empty() || dropNodeFromText(parameter, doorState.nodeNumber)) return;
    std::string reason = "the node \"" + parameter + "\" is no node number (1 to 65535)";
    doorLogError(reason);
    doorLocalLine("\a\aNode " + outsideTextClean(parameter) + " is no node number (1 to 65535)\a\a");
    doorStartupFails(reason, exitDropInvalid);
}

void doorReadDropFile() {
    takeNodeParameter(commandLineParameter(1));
    doorNoteDropLine({"", false, false});
    DoorDropFileChoice choice =
        doorChooseDropFile(doorState.bbsType, commandLineParameter(1), commandLineParameter(2));
    if (choice.bbsType == bbsTypeNone) return;
    doorReadDropFileAs(choice.bbsType, choice.fileName);
}
