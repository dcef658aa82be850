/*
 * Returns a drop file's whole contents or ends start-up. Callers get no error code to check, since
 * a failure is logged, shown on the local screen and passed to doorStartupFails.
 */
#include "door/doorDropOpen.h"

#include "console/textUtil.h"
#include "door/doorExitCodes.h"
#include "door/doorLocal.h"
#include "door/doorLog.h"
#include "door/doorStartupFailure.h"
#include "door/doorState.h"
#include "platform/dosFile.h"

std::string doorDropFileContents(const std::string& fileName, bool allowed, const std::string& openFailure,
                                 const std::string& readFailure, const std::string& readEnd) {
    doorLogDropFile(fileName);
    // allowed is tested first, so a name the caller has ruled out is not looked up at all and
    // fails just as an unreadable file does.
    if (!allowed || !fileCanRead(doorState.startFolder, fileName)) {
        doorLogCannotOpen(fileName);
        doorLocalLine(openFailure);
        doorStartupFails(fileName + ": cannot be opened", exitDropMissing);
    }
    std::string contents;
    int error = fileReadAll(doorState.startFolder, fileName, contents);
    if (error != 0) {
        // Opened but not readable: start-up cannot go on.
        doorLogError(fileName + ": " + doorLogFileError(error));
        doorLocalLine(readFailure + numberText(error) + readEnd);
        doorStartupFails(fileName + ": " + doorLogFileError(error), error);
    }
    return contents;
}
