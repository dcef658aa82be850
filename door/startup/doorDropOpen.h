// Reading a drop file whole at start-up, or ending start-up with the sysop's
// message: the one way every drop-file reader opens its file.
#pragma once

#include <string>

// The file's contents. A file that cannot be opened for reading, or that the
// caller does not allow (allowed false), is logged, shows openFailure on the
// local screen and ends start-up with the drop-file-missing code; one that
// opens but cannot be read shows readFailure, the DOS error number and
// readEnd, and ends with that error as its code.
std::string doorDropFileContents(const std::string& fileName, bool allowed, const std::string& openFailure,
                                 const std::string& readFailure, const std::string& readEnd);
