#include "platform/standardOutput.h"

#include <unistd.h>

#include <cerrno>

static void writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return;
        }
    }
}

void standardOutputWrite(const std::string& text) { writeAll(STDOUT_FILENO, text); }

void standardErrorWrite(const std::string& text) { writeAll(STDERR_FILENO, text); }
