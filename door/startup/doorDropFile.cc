#include "door/startup/doorDropFile.h"

#include "codec/outsideText.h"
#include "console/textUtil.h"
#include "door/log/doorLog.h"
#include "door/startup/doorCallerLine.h"
#include "door/startup/doorCallinfo.h"
#include "door/startup/doorChain.h"
#include "door/startup/doorDoor32.h"
#include "door/startup/doorDoorSys.h"
#include "door/startup/doorDorinfo.h"
#include "door/startup/doorInfoBbs.h"
#include "door/startup/doorPcboard.h"
#include "door/startup/doorStartFolder.h"
#include "door/startup/doorStartupFailure.h"
#include "door/state/doorExitCodes.h"
#include "door/state/doorLocal.h"
#include "door/state/doorMinutes.h"
#include "door/state/doorState.h"
#include "platform/commandLine.h"
#include "platform/dosFile.h"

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
    if (fileCanRead(doorStartFolder, path)) return {bbsType, path};
    // The first parameter's own rule holds in a folder too.
    if (bbsType == bbsTypeDorinfo && !doorNodeStaysInFolder(node)) return {bbsType, doorDorinfoName(node)};
    return {bbsType, fileInFolder(path, standardName(bbsType, node))};
}

// The node the first parameter names; a start without one is node 0 until
// its drop file names one. A parameter that is no node number ends the start:
// two doors that took one node would share its watch socket and its log lines.
static void takeNodeParameter(const std::string& parameter) {
    doorState.nodeNumber = 0;
    if (parameter.empty() || doorNodeFromText(parameter, doorState.nodeNumber)) return;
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
    const std::string& name = choice.fileName;
    switch (choice.bbsType) {
    case bbsTypePcboard12: doorReadPcboard12(name); break;
    case bbsTypeWwiv: doorReadChain(name); break;
    case bbsTypeDorinfo: doorReadDorinfo(name); break;
    case bbsTypePhoenix: doorReadInfoBbs(name); break;
    case bbsTypeWildcat: doorReadCallinfo(name); break;
    case bbsTypePcboard14: doorReadPcboard14(name); break;
    case bbsTypeDoor32: doorReadDoor32(name); break;
    case bbsTypeDoorSys: doorReadDoorSys(name); break;
    default: break;
    }
}
