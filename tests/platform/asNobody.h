// Runs a check in a child and returns the text it reported: as user nobody
// when the tests run as root (root reads and writes whatever the modes
// say), the folder given to nobody first so that the modes the check sets
// are what stops it.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

inline std::string asNobody(const std::string& folder, const std::function<std::string()>& check) {
    const uid_t nobody = 65534;
    if (geteuid() == 0 && chown(folder.c_str(), nobody, nobody) != 0) return "<folder not given to nobody>";
    int report[2];
    if (pipe(report) != 0) return "<no pipe>";
    pid_t pid = fork();
    if (pid == 0) {
        close(report[0]);
        std::string text = "<could not become nobody>";
        if (geteuid() != 0 || (setgroups(0, nullptr) == 0 && setgid(nobody) == 0 && setuid(nobody) == 0))
            text = check();
        ssize_t ignored = ::write(report[1], text.data(), text.size());
        (void)ignored;
        _exit(0);
    }
    close(report[1]);
    std::string text;
    char buffer[256];
    ssize_t n = 0;
    while ((n = ::read(report[0], buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
    close(report[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? text : "<the check died>";
}
