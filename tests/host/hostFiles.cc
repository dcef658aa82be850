/*
 * Makes, fills and removes the scratch folders that doors run in. hostDoorFolder builds on the
 * others: hostTempDir makes the folder, hostDosText the control file's text and hostWriteFile both
 * files. Failures come back as values, an empty path or "<missing>", not as exceptions.
 */
#include "tests/host/hostFiles.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

std::string hostTempDir(const std::string& prefix) {
    std::string name = "/tmp/" + prefix + "XXXXXX";
    // A slash in the prefix is refused, so the folder lies directly in /tmp. mkdtemp writes the
    // chosen name over the X's in place, hence data().
    if (prefix.find('/') != std::string::npos || !mkdtemp(name.data())) return std::string();
    return name;
}

void hostRemoveTree(const std::string& path) {
    // Only folders that hostTempDir could have made.
    if (path.rfind("/tmp/", 0) != 0 || path.size() <= 5 || path.find("..") != std::string::npos) return;
    // With an error code remove_all does not throw on file system errors, so a folder already gone
    // does no harm.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::string hostDosText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

void hostWriteFile(const std::string& dir, const std::string& name, const std::string& bytes) {
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
}

std::string hostReadFile(const std::string& dir, const std::string& name) {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    if (!in) return "<missing>";
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool hostFileExists(const std::string& dir, const std::string& name) {
    return access((dir + "/" + name).c_str(), F_OK) == 0;
}

std::string hostDoorFolder(const std::vector<std::string>& controlLines, const std::string& prefix) {
    std::string dir = hostTempDir(prefix);
    if (dir.empty()) return dir;
    hostWriteFile(dir, "CLAYV.CTL", hostDosText(controlLines));
    hostWriteFile(dir, "RANKS.CLV", "");
    return dir;
}
