#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/logFile.h"

std::string logWriteProblem(const std::string& name) {
    struct stat info;
    bool folder = name == ".";
    if (!folder && lstat(name.c_str(), &info) != 0) return errno == ENOENT ? "" : std::strerror(errno);
    if (!folder && !S_ISREG(info.st_mode)) return "not a regular file";
    // Asked as the effective user, the one every open and rename goes by.
    int wanted = folder ? W_OK | X_OK : W_OK;
    if (faccessat(AT_FDCWD, name.c_str(), wanted, AT_EACCESS) != 0) return std::strerror(errno);
    return "";
}

std::string logFolderPath() {
    char path[4096];
    return getcwd(path, sizeof path) != nullptr ? path : "the door folder";
}

std::string logUserName() {
    uid_t uid = geteuid();
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) return found->pw_name;
    return std::to_string(uid);
}

// syslog(3) hands the line to the log daemon (/dev/log); with no daemon
// listening it is dropped. Called only when the door's own log fails.
void logSystemError(const std::string& text) {
    static bool opened = false;
    if (!opened) {
        openlog("rangedoor", LOG_PID | LOG_NDELAY, LOG_USER);
        opened = true;
    }
    syslog(LOG_ERR, "%s", text.c_str());
}
