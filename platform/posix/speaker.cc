#include "platform/speaker.h"

#include <fcntl.h>
#include <glob.h>
#include <linux/input.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

#include "platform/clock.h"
#include "platform/exitChain.h"

// Linux lets a program sound the PC speaker in two ways: the console's
// KIOCSOUND ioctl (on the controlling terminal when it is a virtual console,
// or on /dev/console with the right to configure it), or the speaker's evdev
// input device, which takes SND_TONE events. Anything else stays silent.
enum class SpeakerDevice { none, console, evdev };

struct SpeakerState {
    bool started;
    SpeakerDevice device;
    int fd;
    ExitHandler previousHandler;
};

static SpeakerState speaker = {false, SpeakerDevice::none, -1, nullptr};

// The PC's timer input clock; KIOCSOUND takes its divisor.
static const long timerHz = 1193180;

static int openConsole(const char* path) {
    int fd = open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    // A tone of 0 is silence: the ioctl succeeds only where the speaker
    // may be driven, and then sounds nothing.
    if (ioctl(fd, KIOCSOUND, 0) == 0) return fd;
    close(fd);
    return -1;
}

static bool hasToneEvents(int fd) {
    constexpr int bitsPerWord = 8 * sizeof(unsigned long);
    unsigned long bits[SND_MAX / bitsPerWord + 1] = {};
    if (ioctl(fd, EVIOCGBIT(EV_SND, sizeof bits), bits) < 0) return false;
    return ((bits[SND_TONE / bitsPerWord] >> (SND_TONE % bitsPerWord)) & 1) != 0;
}

static int openEvdev(const std::string& path) {
    int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    if (hasToneEvents(fd)) return fd;
    close(fd);
    return -1;
}

// The first path matching the pattern that opens with the given opener.
template <typename Opener>
static int firstMatch(const char* pattern, Opener opener) {
    glob_t found;
    int fd = -1;
    if (glob(pattern, 0, nullptr, &found) == 0) {
        for (size_t i = 0; i < found.gl_pathc && fd < 0; ++i) fd = opener(found.gl_pathv[i]);
    }
    globfree(&found);
    return fd;
}

static std::string fileFirstLine(const char* path) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "";
    char buffer[64];
    ssize_t got = read(fd, buffer, sizeof buffer);
    close(fd);
    std::string text = got > 0 ? std::string(buffer, static_cast<size_t>(got)) : "";
    size_t end = text.find('\n');
    return end == std::string::npos ? text : text.substr(0, end);
}

// An input device named "PC Speaker", through its event node.
static int openNamedSpeaker(const std::string& namePath) {
    if (fileFirstLine(namePath.c_str()) != "PC Speaker") return -1;
    std::string device = namePath.substr(0, namePath.rfind('/'));
    return firstMatch((device + "/event*").c_str(), [](const std::string& eventPath) {
        return openEvdev("/dev/input/" + eventPath.substr(eventPath.rfind('/') + 1));
    });
}

static void sound(int hz) {
    if (speaker.device == SpeakerDevice::console) {
        ioctl(speaker.fd, KIOCSOUND, hz > 0 ? timerHz / hz : 0);
    } else if (speaker.device == SpeakerDevice::evdev) {
        struct input_event event = {};
        event.type = EV_SND;
        event.code = SND_TONE;
        event.value = hz;
        ssize_t written = write(speaker.fd, &event, sizeof event);
        (void)written;
    }
}

// A tone must not outlast the program, whatever ends it.
static void silenceAtExit() {
    sound(0);
    exitSetHandler(speaker.previousHandler);
}

void speakerStart() {
    if (speaker.started) return;
    speaker.started = true;
    int fd = openConsole("/dev/tty");
    if (fd < 0) fd = openConsole("/dev/console");
    if (fd >= 0) {
        speaker.device = SpeakerDevice::console;
    } else {
        fd = firstMatch("/dev/input/by-path/*-spkr", openEvdev);
        if (fd < 0) fd = firstMatch("/sys/class/input/input*/name", openNamedSpeaker);
        if (fd >= 0) speaker.device = SpeakerDevice::evdev;
    }
    speaker.fd = fd;
    if (speaker.device != SpeakerDevice::none) speaker.previousHandler = exitSetHandler(silenceAtExit);
}

void speakerTone(int hz) {
    // Below 19 Hz the timer's divisor would not fit its 16 bits.
    if (hz <= 18) return;
    speakerStart();
    sound(hz);
}

void speakerSilence() { sound(0); }

void speakerWaitMs(int milliseconds) { clockSleepMs(milliseconds); }
