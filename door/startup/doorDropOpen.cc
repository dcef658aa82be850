#include "door/startup/doorDropOpen.h"

#include "codec/textUtil.h"
#include "door/log/doorLog.h"
#include "door/startup/doorStartFolder.h"
#include "door/startup/doorStartupFailure.h"
#include "door/state/doorExitCodes.h"
#include "door/state/doorLocal.h"
#include "platform/dosFile.h"

std::string doorDropFileContents(const std::string& fileName, bool allowed, const std::string& openFailure,
                                 const std::string& readFailure, const std::string& readEnd) {
    doorLogDropFile(fileName);
    // A file read whole could be opened: whether it can be is asked only of
    // one that could not be read, to tell the two failures apart.
    std::string contents;
    int error = allowed ? fileReadAll(doorStartFolder, fileName, contents) : 0;
    if (!allowed || (error != 0 && !fileCanRead(doorStartFolder, fileName))) {
        doorLogCannotOpen(fileName);
        doorLocalLine(openFailure);
        doorStartupFails(fileName + ": cannot be opened", exitDropMissing);
    }
    if (error != 0) {
        // Opened but not readable: start-up cannot go on.
        doorLogError(fileName + ": " + doorLogFileError(error));
        doorLocalLine(readFailure + numberText(error) + readEnd);
        doorStartupFails(fileName + ": " + doorLogFileError(error), error);
    }
    return contents;
}
