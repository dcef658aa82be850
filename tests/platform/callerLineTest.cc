// The caller's line on real sockets and terminals: where it is taken from
// (drop file or the line named), telnet handling, the connection to a host's
// port, an inherited serial terminal. The line is one per process, so each
// case runs in a child of its own, which reports what went wrong.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/callerLine.h"
#include "platform/clock.h"
#include "platform/exitChain.h"
#include "tests/testText.h"

namespace {

// Runs the body in a child; the child's answer (empty when all held) is
// returned to the parent, which meanwhile plays the host with hostSide.
std::string inChild(const std::function<std::string()>& body, const std::function<void()>& hostSide = [] {}) {
    int report[2];
    if (pipe(report) != 0) return "no pipe";
    pid_t pid = fork();
    if (pid < 0) return "no fork";
    if (pid == 0) {
        close(report[0]);
        std::string answer = body();
        if (answer.empty()) answer = "ok";
        ssize_t written = ::write(report[1], answer.data(), answer.size());
        _exit(written == static_cast<ssize_t>(answer.size()) ? 0 : 1);
    }
    close(report[1]);
    hostSide();
    std::string answer;
    char buffer[512];
    for (;;) {
        struct pollfd ready = {report[0], POLLIN, 0};
        if (poll(&ready, 1, 10000) <= 0) {
            kill(pid, SIGKILL);
            answer += "(the child did not answer)";
            break;
        }
        ssize_t n = ::read(report[0], buffer, sizeof buffer);
        if (n <= 0) break;
        answer.append(buffer, static_cast<size_t>(n));
    }
    close(report[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return answer == "ok" ? "" : answer;
}

// Reads what the line gives within ms milliseconds, up to want bytes.
std::string lineTakes(size_t want, int ms) {
    std::string got;
    int64_t deadline = clockMicros() + ms * 1000LL;
    while (got.size() < want && clockMicros() < deadline) {
        uint8_t byte = 0;
        if (lineReadByte(byte)) {
            got += static_cast<char>(byte);
        } else {
            struct timespec pause = {0, 1000000};
            nanosleep(&pause, nullptr);
        }
    }
    return got;
}

// True once the line reports the caller gone, within ms milliseconds.
bool lineGoesWithin(int ms) {
    int64_t deadline = clockMicros() + ms * 1000LL;
    while (clockMicros() < deadline) {
        lineByteReady();
        if (lineCarrierLost()) return true;
        struct timespec pause = {0, 1000000};
        nanosleep(&pause, nullptr);
    }
    return false;
}

void hostSends(int fd, const std::string& bytes) { ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }

// What the host's end receives within ms milliseconds, up to want bytes.
std::string hostReceives(int fd, size_t want, int ms) {
    std::string got;
    int64_t deadline = clockMicros() + ms * 1000LL;
    while (got.size() < want) {
        int64_t left = deadline - clockMicros();
        if (left <= 0) break;
        struct pollfd ready = {fd, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(left / 1000) + 1) <= 0) continue;
        char buffer[256];
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        got.append(buffer, static_cast<size_t>(n));
    }
    return got;
}

const std::string iac = "\xff";

// The host's side of a telnet exchange: commands among the keys, a command
// split across two sends, and the door's answers and output read back.
void telnetHost(int fd, std::string& received) {
    hostSends(fd, "a" + iac + "\xfd\x1f" + iac + iac + "b" + iac + "\xfa\x18" + std::string("\0xterm", 6) + iac + "\xf0");
    struct timespec pause = {0, 30000000};
    nanosleep(&pause, nullptr);
    hostSends(fd, "c" + iac);
    nanosleep(&pause, nullptr);
    hostSends(fd, "\xfb\x18" "d");
    // WONT NAWS, DONT TTYPE, then the door's "x", 255 doubled, "y".
    received = hostReceives(fd, 10, 3000);
}

// The door's side: the keys as they arrive, then output with a 255, then the
// end of the connection.
std::string telnetDoor() {
    if (!lineOpen()) return "the line did not open";
    std::string keys = lineTakes(5, 3000);
    if (keys != "a\xff" "bcd") return "keys " + showBytes(keys);
    const uint8_t out[] = {'x', 255, 'y'};
    lineWrite(out, 3);
    if (!lineGoesWithin(3000)) return "the end of the connection was not seen";
    return "";
}

// Runs door in a child whose caller's line is one end of a socket pair,
// handed over by its number, and host in the parent on the other end, which
// it closes afterwards (the door then sees the caller gone). The child's
// answer, empty when all held.
std::string overASocketPair(const std::function<std::string(int doorEnd)>& door,
                            const std::function<void(int hostEnd)>& host) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return "no socket pair";
    return inChild(
        [&] {
            close(pair[0]);
            lineSetNamed("");
            lineSetSource(LineSource::socketHandle, pair[1]);
            return door(pair[1]);
        },
        [&] {
            close(pair[1]);
            host(pair[0]);
            close(pair[0]);
        });
}

// A socket handed over by number carries telnet whether the drop file names
// it or the line named does (the drop file's word then overruled).
TEST(CallerLine, ASocketNamedByTheDropFileOrByClayvLineCarriesTelnet) {
    for (bool byClayvLine : {false, true}) {
        SCOPED_TRACE(byClayvLine ? "named by the sysop" : "named by the drop file");
        std::string received;
        std::string answer = overASocketPair(
            [&](int doorEnd) {
                if (byClayvLine) {
                    lineSetNamed("socket:" + std::to_string(doorEnd));
                    lineSetSource(LineSource::standardIo, -1);
                }
                return telnetDoor();
            },
            [&](int hostEnd) { telnetHost(hostEnd, received); });
        EXPECT_EQ(answer, "");
        EXPECT_EQ(showBytes(received), showBytes(iac + "\xfc\x1f" + iac + "\xfe\x18" + "x" + iac + iac + "y"));
    }
}

TEST(CallerLine, TelnetOffLeavesTheBytesAsTheyAre) {
    std::string received;
    std::string answer = overASocketPair(
        [&](int) {
            lineSetTelnet(false);
            if (!lineOpen()) return std::string("the line did not open");
            std::string keys = lineTakes(4, 3000);
            if (keys != "a" + iac + "\xfd\x1f") return "keys " + showBytes(keys);
            const uint8_t out[] = {'x', 255};
            lineWrite(out, 2);
            return std::string(lineGoesWithin(3000) ? "" : "the end was not seen");
        },
        [&](int hostEnd) {
            hostSends(hostEnd, "a" + iac + "\xfd\x1f");
            received = hostReceives(hostEnd, 2, 3000);
        });
    EXPECT_EQ(answer, "");
    EXPECT_EQ(showBytes(received), showBytes("x" + iac));
}

// The sysop's shell releases the line and opens it again after: the keys
// the line had already read (the drain before the shell reads what comes
// meanwhile) still wait for the door, in their order, before later ones.
TEST(CallerLine, KeysReadBeforeAReleaseWaitAfterTheLineIsOpenedAgain) {
    std::string answer = overASocketPair(
        [&](int) {
            if (!lineOpen()) return std::string("the line did not open");
            std::string first = lineTakes(1, 3000);
            uint8_t next = 0;
            int64_t deadline = clockMicros() + 3000000;
            while (!lineByteReady() && clockMicros() < deadline) {
                struct timespec pause = {0, 1000000};
                nanosleep(&pause, nullptr);
            }
            if (first != "a" || !linePeekByte(next)) return "before the release: " + showBytes(first);
            lineRelease();
            if (!lineOpen()) return std::string("the line did not open again");
            std::string keys = lineTakes(4, 3000);
            return keys == "bcde" ? std::string() : "after the release: " + showBytes(keys);
        },
        [&](int hostEnd) {
            hostSends(hostEnd, "abc");
            struct timespec pause = {0, 300000000};
            nanosleep(&pause, nullptr);
            hostSends(hostEnd, "de");
            hostReceives(hostEnd, 1, 1000);
        });
    EXPECT_EQ(answer, "");
}

// A host that took telnet out before it handed the socket over: the
// caller's 255 before a byte that is no telnet command shows it. The 255 is
// kept, everything after it passes as sent, nothing is answered, the door's
// 255 goes out alone, and the line says so once.
TEST(CallerLine, ASocketThatShowsItCarriesNoTelnetPassesItsBytes) {
    std::string received;
    std::string answer = overASocketPair(
        [&](int) {
            if (!lineOpen()) return std::string("the line did not open");
            std::string first = lineTakes(1, 3000);
            if (first != "a" || lineTelnetDropped()) return "before the 255: " + showBytes(first);
            std::string keys = lineTakes(5, 3000);
            if (keys != iac + "1" + iac + "\xfd\x1f") return "keys " + showBytes(keys);
            if (!lineTelnetDropped()) return std::string("the line did not say it carries no telnet");
            if (lineTelnetDropped()) return std::string("the line said it twice");
            const uint8_t out[] = {'x', 255, 'y'};
            lineWrite(out, 3);
            return std::string(lineGoesWithin(3000) ? "" : "the end was not seen");
        },
        [&](int hostEnd) {
            hostSends(hostEnd, "a" + iac);
            struct timespec pause = {0, 30000000};
            nanosleep(&pause, nullptr);
            hostSends(hostEnd, "1" + iac + "\xfd\x1f");
            received = hostReceives(hostEnd, 3, 3000);
        });
    EXPECT_EQ(answer, "");
    EXPECT_EQ(showBytes(received), showBytes("x" + iac + "y"));
}

TEST(CallerLine, StandardIoChosenByClayvLineRulesOverTheDropFile) {
    int pair[2], out[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    ASSERT_EQ(pipe(out), 0);
    std::string onStdout, onSocket;
    std::string answer = inChild(
        [&] {
            dup2(out[1], 1);
            lineSetNamed("stdio");
            lineSetSource(LineSource::socketHandle, pair[1]);
            if (!lineOpen()) return std::string("the line did not open");
            const uint8_t bytes[] = {'s', 255};
            lineWrite(bytes, 2);
            return std::string();
        },
        [&] {
            close(out[1]);
            close(pair[1]);
            onStdout = hostReceives(out[0], 2, 3000);
            onSocket = hostReceives(pair[0], 1, 200);
        });
    EXPECT_EQ(answer, "");
    // Standard output carries the byte 255 alone: no telnet there.
    EXPECT_EQ(showBytes(onStdout), showBytes("s" + iac));
    EXPECT_EQ(onSocket, "");
    close(out[0]);
    close(pair[0]);
}

TEST(CallerLine, ConnectsBackToTheHostsPortWithoutTelnet) {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    struct sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    socklen_t size = sizeof address;
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
    int port = ntohs(address.sin_port);
    std::string received;
    std::string answer = inChild(
        [&] {
            close(listener);
            lineSetNamed("tcp:127.0.0.1:" + std::to_string(port));
            if (!lineOpen()) return std::string("the line did not open");
            std::string keys = lineTakes(4, 3000);
            if (keys != "k" + iac + "\xfd\x01") return "keys " + showBytes(keys);
            const uint8_t out[] = {'o', 255};
            lineWrite(out, 2);
            return std::string(lineGoesWithin(3000) ? "" : "the end was not seen");
        },
        [&] {
            int connection = accept(listener, nullptr, nullptr);
            ASSERT_GE(connection, 0);
            hostSends(connection, "k" + iac + "\xfd\x01");
            received = hostReceives(connection, 2, 3000);
            // Nothing more: no telnet answer to the DO ECHO.
            received += hostReceives(connection, 1, 200);
            close(connection);
        });
    close(listener);
    EXPECT_EQ(answer, "");
    EXPECT_EQ(showBytes(received), showBytes("o" + iac));
}

TEST(CallerLine, AHostPortNobodyListensOnGivesNoLine) {
    // A port just freed: nothing listens there.
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t size = sizeof address;
    ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size), 0);
    int port = ntohs(address.sin_port);
    close(probe);
    for (std::string setting : {"tcp:127.0.0.1:" + std::to_string(port), std::string("tcp:nonsense"),
                                std::string("tcp:127.0.0.1:"), std::string("socket:"), std::string("socket:77")}) {
        std::string answer = inChild([&] {
            lineSetNamed(setting);
            if (lineOpen()) return std::string("a line opened");
            return std::string(lineCarrierLost() ? "" : "the carrier is not lost");
        });
        EXPECT_EQ(answer, "") << setting;
    }
}

TEST(CallerLine, AnInheritedSerialTerminalTakesTheRateWhole) {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    std::string answer = inChild([&] {
        lineSetNamed("");
        lineSetSource(LineSource::serialHandle, slave);
        if (!lineOpen()) return std::string("the line did not open");
        std::string wrong;
        for (int rate : {115200, 230400, 57600}) {
            lineSetRate(rate);
            struct termios mode;
            tcgetattr(slave, &mode);
            speed_t expected = rate == 115200 ? B115200 : rate == 230400 ? B230400 : B57600;
            if (cfgetospeed(&mode) != expected) wrong += "rate " + std::to_string(rate) + " not set; ";
            if (mode.c_lflag & (ICANON | ECHO)) wrong += "not raw; ";
        }
        // Released, the terminal keeps its descriptor (it is the host's) and
        // gets its modes back.
        lineRelease();
        struct termios after;
        if (tcgetattr(slave, &after) != 0) wrong += "the terminal was closed; ";
        if (!(after.c_lflag & ICANON)) wrong += "the modes were not given back; ";
        return wrong;
    });
    EXPECT_EQ(answer, "");
    close(master);
    close(slave);
}

}  // namespace

namespace {

// True when the host's end has nothing to read for ms milliseconds.
bool hostHearsNothing(int fd, int ms) {
    struct pollfd ready = {fd, POLLIN, 0};
    return poll(&ready, 1, ms) == 0;
}

// A batch's bytes stay with the door until its end (the outermost end of
// nested batches), then leave as one write; a wait sends what a batch holds
// before the door sleeps.
TEST(CallerLine, ABatchLeavesInOneWriteAtItsEndOrAtTheNextWait) {
    std::string atEnd, atWait, firstRead;
    bool heldBeforeEnd = false;
    std::string answer = overASocketPair(
        [&](int) {
            lineSetTelnet(false);
            if (!lineOpen()) return std::string("the line did not open");
            lineBatchBegin();
            lineWriteText("\x0c\x1b[2J");
            lineBatchBegin();
            lineWriteText(" Level: 1\r\n");
            lineBatchEnd();
            lineWriteText(" Round: 1\r\n");
            // The inner end sent nothing: the host looks for 100 ms meanwhile.
            struct timespec pause = {0, 150000000};
            nanosleep(&pause, nullptr);
            lineBatchEnd();
            lineTakes(1, 3000);
            lineBatchBegin();
            lineWriteText("Get ready...");
            clockSleepMs(1);
            lineTakes(1, 3000);
            lineBatchEnd();
            return std::string(lineGoesWithin(3000) ? "" : "the end was not seen");
        },
        [&](int hostEnd) {
            heldBeforeEnd = hostHearsNothing(hostEnd, 100);
            char buffer[256];
            struct pollfd ready = {hostEnd, POLLIN, 0};
            if (poll(&ready, 1, 3000) == 1) {
                ssize_t n = ::read(hostEnd, buffer, sizeof buffer);
                if (n > 0) firstRead.assign(buffer, static_cast<size_t>(n));
            }
            hostSends(hostEnd, "k");
            atWait = hostReceives(hostEnd, 12, 3000);
            hostSends(hostEnd, "k");
        });
    EXPECT_EQ(answer, "");
    EXPECT_TRUE(heldBeforeEnd);
    // One read takes the whole batch: it was one write.
    EXPECT_EQ(showBytes(firstRead), showBytes("\x0c\x1b[2J Level: 1\r\n Round: 1\r\n"));
    EXPECT_EQ(atWait, "Get ready...");
}

// The end of the program sends what a batch holds, and a write outside a
// batch is on the line already: either reaches the caller with no drain.
TEST(CallerLine, AWriteThenAnExitWithNoDrainIsDelivered) {
    for (bool inBatch : {false, true}) {
        SCOPED_TRACE(inBatch ? "in a batch" : "no batch");
        std::string received;
        std::string answer = overASocketPair(
            [&](int) {
                lineSetTelnet(false);
                if (!lineOpen()) return std::string("the line did not open");
                if (inBatch) lineBatchBegin();
                lineWriteText("Thanks for playing\r\n");
                exitProgram(0);
            },
            [&](int hostEnd) { received = hostReceives(hostEnd, 20, 3000); });
        EXPECT_EQ(answer, "");
        EXPECT_EQ(received, "Thanks for playing\r\n");
    }
}

// A caller who hangs up while a batch is open: what it held is dropped, its
// end sends nothing and does not wait, and the line says the caller is gone.
TEST(CallerLine, AHangUpCutsABatchAndItsEndSendsNothing) {
    bool heldUntilTheHangUp = false;
    std::string answer = overASocketPair(
        [&](int) {
            signal(SIGPIPE, SIG_IGN);
            lineSetTelnet(false);
            if (!lineOpen()) return std::string("the line did not open");
            lineBatchBegin();
            lineWriteText(std::string(4000, 'x'));
            if (!lineGoesWithin(3000)) return std::string("the hang-up was not seen");
            int64_t before = clockMicros();
            lineBatchEnd();
            lineWriteText("after");
            lineBatchBegin();
            lineWriteText("again");
            clockSleepMs(1);
            lineBatchEnd();
            if (clockMicros() - before > 100000) return std::string("the end waited");
            return std::string(lineCarrierLost() ? "" : "the line forgot the hang-up");
        },
        [&](int hostEnd) { heldUntilTheHangUp = hostHearsNothing(hostEnd, 100); });
    EXPECT_EQ(answer, "");
    EXPECT_TRUE(heldUntilTheHangUp);
}

}  // namespace
