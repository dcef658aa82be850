// rangedoor /WATCH n: the node's screen on this terminal, drawn by the
// watcher itself from what the door sends, and the sysop's keys to the door
// until the sysop detaches (Ctrl-]), the node ends or either side goes.
#include <algorithm>
#include <string>

#include "codec/screen.h"
#include "codec/watchProtocol.h"
#include "platform/clock.h"
#include "platform/terminal.h"
#include "platform/watchLink.h"
#include "watch/watch.h"
#include "watch/watchNames.h"
#include "watch/watchPicture.h"
#include "watch/watchWords.h"

// The detach key: Ctrl-], as telnet has it.
static const uint8_t detachKey = 0x1d;
// What a step of the watch gives while the watch goes on; otherwise the
// program's exit code.
static const int watching = -1;

struct Watch {
    std::string node;
    WatchFolder folder;
    WatchLink link;
    WatchParser parser;
    bool heard;      // the door has sent something
    bool noteOver;   // a note may still be shown over the status line
    WatchPicture picture;
};

// Why the node's socket gives no link.
static std::string unreachable(const std::string& node, const WatchLink& link) {
    std::string trust = watchTrustProblem(watchSocketPath(node), link);
    if (!trust.empty()) return trust;
    if (link.fault == watchLinkNoDoor) return "node " + node + " is not running here";
    if (link.fault == watchLinkNoAnswer) return "node " + node + " does not answer";
    return "cannot reach node " + node + ": " + link.systemError;
}

// Whether the node's door still answers on its socket once it has closed
// this watcher's link without its end frame: it dropped a watcher that fell
// behind, or it is gone.
static bool doorStillThere(const Watch& watch) {
    WatchLink probe = watchLinkConnect(watchSocketPath(watch.node), watch.folder);
    watchLinkClose(probe);
    return probe.fault == watchLinkUp;
}

// The door closed the link without its end frame.
static int linkEnded(Watch& watch) {
    watchLinkClose(watch.link);
    const std::string& node = watch.node;
    if (!watch.heard) return watchPictureFinish(watch.picture, "Node " + node + " refused the console.", 1);
    std::string message = doorStillThere(watch)
                              ? "Node " + node + " dropped this watcher, which fell behind; it plays on."
                              : "The door of node " + node + " went away.";
    return watchPictureFinish(watch.picture, message, 1);
}

// The door's frames: its screen's output, notes, and its end.
static int takeDoorBytes(Watch& watch) {
    uint8_t buffer[16384];
    int n = watchLinkRead(watch.link, buffer, sizeof buffer);
    if (n < 0) return watching;
    if (n == 0) return linkEnded(watch);
    watch.heard = true;
    const uint8_t* bytes = buffer;
    size_t count = static_cast<size_t>(n);
    WatchFrame frame;
    while (watchParse(watch.parser, bytes, count, frame)) {
        if (frame.type == watchOutput) {
            watchScreenFeed(watch.picture.screen, frame.payload.data(), frame.payload.size());
        } else if (frame.type == watchNote) {
            watchPictureSetNote(watch.picture, frame.payload);
            watch.noteOver = true;
        } else if (frame.type == watchEnd) {
            watchLinkClose(watch.link);
            watchPictureDraw(watch.picture);
            return watchPictureFinish(watch.picture, watchEndMessage(watch.node, frame.payload), 0);
        }
    }
    watchPictureDraw(watch.picture);
    if (!watch.parser.failed) return watching;
    watchLinkClose(watch.link);
    return watchPictureFinish(watch.picture, "Node " + watch.node + " sent what no door sends; detached.", 1);
}

// The sysop's keys go to the door as typed, up to the detach key.
static int takeKeys(Watch& watch) {
    uint8_t keys[watchRequestMaxPayload];
    int n = watchTerminalRead(keys, sizeof keys);
    if (n < 0) return watching;
    if (n == 0) {
        watchLinkSend(watch.link, watchDetach, "");
        watchLinkClose(watch.link);
        return watchPictureFinish(watch.picture, "The terminal went away; detached from node " + watch.node + ".", 1);
    }
    const uint8_t* begin = keys;
    const uint8_t* end = keys + n;
    const uint8_t* detach = std::find(begin, end, detachKey);
    if (detach != begin) {
        watchLinkSend(watch.link, watchKeys,
                      std::string(reinterpret_cast<const char*>(begin), static_cast<size_t>(detach - begin)));
    }
    if (detach == end) return watching;
    watchLinkSend(watch.link, watchDetach, "");
    watchLinkClose(watch.link);
    return watchPictureFinish(watch.picture, "Detached from node " + watch.node + "; it plays on.", 0);
}

// The moment the note over the status line gives the row back (-1: no such
// note); once it has, the picture is drawn without it.
static int64_t noteDeadline(Watch& watch) {
    if (!watch.noteOver) return -1;
    if (clockMicros() < watch.picture.noteOverUntil) return watch.picture.noteOverUntil;
    watch.noteOver = false;
    watchPictureDraw(watch.picture);
    return -1;
}

static int watchUntilEnd(Watch& watch) {
    for (;;) {
        if (watchTerminalResized()) {
            watchTerminalSize(watch.picture.render.terminalRows, watch.picture.render.terminalColumns, true);
            watch.picture.render.valid = false;
            watchPictureDraw(watch.picture);
        }
        WatchLinkReady ready = watchLinkWait(watch.link, true, noteDeadline(watch));
        int code = ready.link ? takeDoorBytes(watch) : watching;
        if (code == watching && ready.terminal) code = takeKeys(watch);
        if (code != watching) return code;
    }
}

// The terminal's own picture is a blank screen, drawn once; from then on the
// watcher draws the node's screen on it itself, and at the end only the
// modes and the cursor are given back, so the door's last picture stays.
static int attach(Watch& watch) {
    screenReset(25);
    if (!terminalStart()) {
        watchLinkClose(watch.link);
        return watchRefuse("/WATCH needs a terminal", 1);
    }
    watchTerminalResized();
    terminalFlush();
    int rows = 0;
    int columns = 0;
    watchTerminalSize(rows, columns, false);
    watchPictureStart(watch.picture, rows, columns);
    watchPictureSetNote(watch.picture, "Watching node " + watch.node + ". Ctrl-] detaches; the door plays on.");
    watchLinkSend(watch.link, watchHello, watchHelloPayload(rows, columns));
    watchPictureDraw(watch.picture);
    watchParserStart(watch.parser, watchReplyMaxPayload);
    watch.heard = false;
    watch.noteOver = true;
    return watchUntilEnd(watch);
}

int watchNode(const std::string& node) {
    if (!watchNodeNumberText(node)) return watchRefuse("/WATCH takes a node number, e.g. /WATCH 1", 2);
    // Large (two screens and more), so kept out of the stack.
    static Watch watch;
    watch.node = node;
    watch.folder = watchLinkExamineNodes();
    if (watch.folder.verdict == watchFolderMissing) return watchRefuse("node " + node + " is not running here", 1);
    if (watch.folder.verdict != watchFolderTrusted) return watchRefuse(watchFolderProblem(watch.folder), 1);
    watch.link = watchLinkConnect(watchSocketPath(node), watch.folder);
    if (watch.link.fault != watchLinkUp) return watchRefuse(unreachable(node, watch.link), 1);
    return attach(watch);
}
