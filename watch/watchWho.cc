// rangedoor /WHO: a row for each door that answers in nodes/, and a row with
// the reason for each that is there but does not.
#include <string>
#include <vector>

#include "codec/watchProtocol.h"
#include "platform/clock.h"
#include "platform/standardOutput.h"
#include "platform/watchLink.h"
#include "watch/watch.h"
#include "watch/watchNames.h"
#include "watch/watchWords.h"

// How long a lister waits for a node's answer once connected.
static const int64_t answerMicros = 1000000;

// What a node's door said when asked.
enum Answer { answered, answerLate, answerRefused };

// The node's status line from the door; the link is closed after. A door
// that closes unanswered refuses; one that sends what no door sends, or an
// empty status, has not answered by the deadline.
static Answer askNode(WatchLink& link, std::string& info) {
    watchLinkSend(link, watchQuery, "");
    WatchParser parser;
    watchParserStart(parser, watchReplyMaxPayload);
    WatchFrame frame;
    info.clear();
    Answer answer = answerLate;
    int64_t giveUp = clockMicros() + answerMicros;
    while (clockMicros() < giveUp) {
        if (!watchLinkWait(link, false, giveUp).link) continue;
        uint8_t buffer[1024];
        int n = watchLinkRead(link, buffer, sizeof buffer);
        if (n < 0) continue;
        if (n == 0) {
            answer = answerRefused;
            break;
        }
        const uint8_t* bytes = buffer;
        size_t count = static_cast<size_t>(n);
        if (watchParse(parser, bytes, count, frame) && frame.type == watchInfo) {
            info = frame.payload;
            break;
        }
        if (parser.failed) break;
    }
    watchLinkClose(link);
    if (!info.empty()) answer = answered;
    return answer;
}

// A field left-aligned in its column; a longer one pushes the rest along.
static std::string padded(const std::string& text, size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

static std::string row(const std::string& node, const std::string& caller, const std::string& left,
                       const std::string& since, const std::string& doing) {
    return padded(node, 5) + " " + padded(caller, 31) + " " + padded(left, 7) + " " + padded(since, 9) + " " + doing +
           "\n";
}

static std::vector<std::string> splitTabs(const std::string& text) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = text.find('\t', start);
        fields.push_back(text.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

// The row of a door that answered: the status's fields are node, caller,
// time left, activity and since.
static std::string answerRow(const WatchSocket& socket, const std::string& info) {
    std::vector<std::string> fields = splitTabs(info);
    fields.resize(5);
    std::string doing = watchShown(fields[3]);
    if (socket.olderPid != 0) {
        doing = "older door (pid " + std::to_string(socket.olderPid) + "), still running: " + doing;
    }
    return row(std::to_string(socket.node), watchShown(fields[1]), watchShown(fields[2]), watchShown(fields[4]),
               doing);
}

// Why a door that is there gives no row of its own.
static std::string silence(const std::string& node, const WatchFolder& folder, const std::string& path,
                           const WatchLink& link, Answer answer) {
    std::string trust = watchTrustProblem(path, link);
    if (!trust.empty()) return trust;
    if (link.fault == watchLinkNoAnswer || (link.fault == watchLinkUp && answer == answerLate)) {
        return "node " + node + " does not answer";
    }
    if (link.fault == watchLinkUp && !folder.asOwnerOrRoot) {
        return "not allowed: only " + watchUserWords(folder.owner) + " and root may ask";
    }
    if (link.fault == watchLinkUp) return "node " + node + " closed the connection unanswered";
    return link.systemError;
}

// The running nodes' rows, the heading first; none when no door answers.
static int listNodes(const WatchFolder& folder, const std::vector<WatchSocket>& sockets) {
    int running = 0;
    for (const WatchSocket& socket : sockets) {
        std::string path = "nodes/" + socket.name;
        WatchLink link = watchLinkConnect(path, folder);
        if (link.fault == watchLinkNoDoor) continue;  // a door that has gone
        if (running == 0) standardOutputWrite(row("Node", "Caller", "Left", "Since", "Doing"));
        ++running;
        std::string info;
        Answer answer = link.fault == watchLinkUp ? askNode(link, info) : answerLate;
        std::string node = std::to_string(socket.node);
        standardOutputWrite(answer == answered ? answerRow(socket, info)
                                               : row(node, "", "", "", silence(node, folder, path, link, answer)));
    }
    return running;
}

int watchWho() {
    WatchFolder folder = watchLinkExamineNodes();
    if (folder.verdict == watchFolderMissing) {
        standardOutputWrite("No node is running in this folder.\n");
        return 0;
    }
    if (folder.verdict != watchFolderTrusted) return watchRefuse(watchFolderProblem(folder), 1);
    std::vector<std::string> names;
    std::string error;
    if (!watchLinkListNodes(names, error)) return watchRefuse("cannot read nodes/: " + error, 1);
    if (listNodes(folder, watchSocketsAmong(names)) == 0) standardOutputWrite("No node is running in this folder.\n");
    return 0;
}
