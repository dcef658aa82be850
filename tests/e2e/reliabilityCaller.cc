#include "tests/e2e/reliabilityCaller.h"

#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "tests/host/hostScreen.h"

static const int sliceMs = 5;
// A prompt is answered this long after it came, once the door is sure to be
// waiting (it throws away keys that arrive before its wait begins).
static const int64_t answerDelayUs = 40000;
// A key that brought no output for this long was thrown away; it is typed again.
static const int64_t retypeUs = 2500000;

bool runStart(DoorRun& run, const std::string& dir, const DoorOptions& options) {
    run = DoorRun{};
    std::vector<std::string> command = options.runAs;
    command.push_back(RANGEDOOR_PATH);
    if (!options.parameter.empty()) command.push_back(options.parameter);
    HostDoorStart start =
        hostHeadless(command, dir, options.line == CallerLineKind::pty ? HostLine::pty : HostLine::socket);
    start.env = options.env;
    // The sysop's terminal has a row below the door's 25-row screen, as a
    // terminal usually has, so the door's last screen stays in view.
    if (options.sysopTerminal) {
        start.sysop = true;
        start.control = HostControl::sysop;
    }
    return hostStart(run.proc, start);
}

static void actIfDue(DoorRun& run) {
    if (run.action == HostAction::none || run.actionDoneUs != 0 || run.proc.exited) return;
    if (hostNowUs() < run.actionAtUs) return;
    run.callerSeenAtAction = run.proc.caller.bytes.size();
    if (run.action == HostAction::closeLine) hostHangUp(run.proc);
    if (run.action == HostAction::sendSignal) hostSignal(run.proc, run.actionSignal);
    run.actionDoneUs = hostNowUs();
}

// Reads output for ms milliseconds; with untilOutput, returns as soon as the
// caller's output has grown.
static void pump(DoorRun& run, int ms, bool untilOutput) {
    int64_t deadline = hostNowUs() + int64_t(ms) * 1000;
    size_t before = run.proc.caller.bytes.size();
    for (;;) {
        actIfDue(run);
        int64_t left = (deadline - hostNowUs()) / 1000;
        hostReadWithin(run.proc, int(left < sliceMs ? (left < 0 ? 0 : left) : sliceMs));
        if (hostNowUs() >= deadline || (untilOutput && run.proc.caller.bytes.size() != before)) return;
    }
}

void runPump(DoorRun& run, int ms) { pump(run, ms, false); }

bool runSend(DoorRun& run, const std::string& bytes) { return hostSend(run.proc, run.proc.caller, bytes); }

size_t runWaitText(DoorRun& run, const std::string& text, size_t from, int timeoutMs) {
    int64_t deadline = hostNowUs() + int64_t(timeoutMs) * 1000;
    const std::string& caller = run.proc.caller.bytes;
    for (;;) {
        size_t at = caller.find(text, from < caller.size() ? from : caller.size());
        if (at != std::string::npos) return at + text.size();
        if (run.proc.exited || hostNowUs() >= deadline) return std::string::npos;
        runPump(run, sliceMs);
    }
}

int runWaitExit(DoorRun& run, int timeoutMs) {
    if (run.proc.pid <= 0) return -1;
    int64_t deadline = hostNowUs() + int64_t(timeoutMs) * 1000;
    while (!run.proc.exited) {
        if (hostNowUs() >= deadline) return hostWaitExit(run.proc, 0);
        runPump(run, sliceMs);
    }
    return run.proc.exitCode;
}

bool runCallerModesRestored(DoorRun& run) { return run.proc.caller.fd >= 0 && hostModesRestored(run.proc.caller); }

bool runSysopRestored(DoorRun& run) {
    HostSide& sysop = run.proc.sysop;
    if (sysop.slaveFd < 0) return true;
    hostReadNow(run.proc);
    if (!hostModesRestored(sysop)) return false;
    // The last thing drawn: colours reset, cursor shown, cursor below the screen.
    const std::string reset = "\x1b[0m\x1b[?25h\x1b[";
    size_t at = sysop.bytes.rfind(reset);
    if (at == std::string::npos) return false;
    std::string tail = sysop.bytes.substr(at + reset.size());
    size_t digits = tail.find_first_not_of("0123456789");
    if (digits == 0 || digits == std::string::npos || tail.compare(digits, 3, ";1H") != 0) return false;
    tail.erase(0, digits + 3);
    // A line end after it when the terminal has no row below the screen (the
    // restored modes turn its LF into CR LF).
    return tail.empty() || tail == "\r\n" || tail == "\r\r\n";
}

// The prompts of the game, as they reach the caller, and what is typed.
enum class PromptKind { anyKey, more, hitAnyKey, startLevel, playAgain };
struct PromptText {
    PromptKind kind;
    const char* text;
};
static const PromptText prompts[] = {
    {PromptKind::anyKey, "any key to continue"},
    {PromptKind::more, "<More>"},
    {PromptKind::hitAnyKey, "Hit any key"},
    {PromptKind::startLevel, "\r\n-->"},
    {PromptKind::playAgain, "Play again (y/n) --> "},
};

// The text after `label` up to the line end, when the line end has come.
static bool lineAfter(const std::string& out, size_t at, const std::string& label, std::string& value) {
    size_t end = out.find("\r\n", at + label.size());
    if (end == std::string::npos) return false;
    value = out.substr(at + label.size(), end - at - label.size());
    return true;
}

static void recordResults(DoorRun& run, PlayState& state) {
    const std::string scoreLabel = "Your final score is: ", titleLabel = "Your title: ";
    std::string value;
    size_t at = 0;
    size_t count = 0;
    while ((at = run.proc.caller.bytes.find(scoreLabel, at)) != std::string::npos) {
        if (!lineAfter(run.proc.caller.bytes, at, scoreLabel, value)) break;
        if (++count > state.finalScores.size()) state.finalScores.push_back(value);
        at += scoreLabel.size();
    }
    at = 0;
    count = 0;
    while ((at = run.proc.caller.bytes.find(titleLabel, at)) != std::string::npos) {
        if (!lineAfter(run.proc.caller.bytes, at, titleLabel, value)) break;
        if (++count > state.titles.size()) state.titles.push_back(value);
        at += titleLabel.size();
    }
    state.games = int(state.finalScores.size());
}

// The round's number line, when the caller aims: the key goes as the
// character before the target's place comes out, so that the door sees it in
// the pause before the target.
static void aim(DoorRun& run, PlayState& state, const PlayPlan& plan) {
    if (plan.aimedLevels <= 0) return;
    size_t pull = run.proc.caller.bytes.rfind("Pull!");
    if (pull == std::string::npos || pull < state.answered) return;
    size_t header = run.proc.caller.bytes.rfind(" Level: ", pull);
    size_t targetAt = run.proc.caller.bytes.rfind(" Target: ", pull);
    if (header == std::string::npos || targetAt == std::string::npos) return;
    int level = std::atoi(run.proc.caller.bytes.c_str() + header + 8);
    if (level >= std::atoi(plan.startLevel.c_str()) + plan.aimedLevels) return;
    int target = run.proc.caller.bytes[targetAt + 9] - '0';
    bool fromOne = run.proc.caller.bytes.compare(targetAt + 10, 16, "\r\n Starting at 1") == 0;
    const std::string lineStart = "\x1b[13;1f \r\n";
    size_t drawn = run.proc.caller.bytes.find(lineStart, pull);
    if (drawn == std::string::npos) return;
    drawn += lineStart.size();
    size_t chars = run.proc.caller.bytes.size() - drawn;
    size_t place = size_t(fromOne ? 10 * target : 80 - 10 * target);
    if (chars + 1 < place) return;
    runSend(run, " ");
    state.answered = run.proc.caller.bytes.size();
}

// The last prompt after `from`: its kind and the position after it.
static bool latestPrompt(const std::string& out, size_t from, PromptKind& kind, size_t& end) {
    bool found = false;
    size_t best = 0;
    for (const PromptText& p : prompts) {
        size_t at = out.rfind(p.text);
        if (at == std::string::npos || at < from) continue;
        if (!found || at > best) {
            found = true;
            best = at;
            kind = p.kind;
            end = at + strlen(p.text);
        }
    }
    return found;
}

// The rankings shown after a game end with the key after which the door saves;
// a level begun since the last final score is the next game's.
static bool isSaveKey(const std::string& out, size_t promptEnd) {
    size_t final = out.rfind("Your final score is: ", promptEnd);
    size_t rankings = out.rfind("Rankings", promptEnd);
    size_t level = out.rfind(" Level: ", promptEnd);
    return final != std::string::npos && rankings != std::string::npos && rankings > final &&
           (level == std::string::npos || level < final);
}

static void answer(DoorRun& run, PlayState& state, size_t end, const std::string& keys) {
    runSend(run, keys);
    state.answered = end;
    state.lastKeys = keys;
    state.lastAnswerUs = hostNowUs();
    state.lastOutputSize = run.proc.caller.bytes.size();
}

static std::string keysFor(PromptKind kind, const PlayPlan& plan) {
    if (kind == PromptKind::startLevel) return plan.startLevel + "\r";
    if (kind == PromptKind::playAgain) return std::string(1, plan.playAgain);
    return " ";
}

bool playOn(DoorRun& run, PlayState& state, const PlayPlan& plan, int timeoutMs) {
    int64_t deadline = hostNowUs() + int64_t(timeoutMs) * 1000;
    if (state.lastOutputUs == 0) state.lastOutputUs = hostNowUs();
    while (hostNowUs() < deadline) {
        pump(run, sliceMs, true);
        recordResults(run, state);
        if (run.proc.exited) return true;
        if (run.proc.caller.fd < 0) continue;  // hung up: the door ends by itself
        int64_t now = hostNowUs();
        if (run.proc.caller.bytes.size() != state.lastOutputSize) {
            state.lastOutputSize = run.proc.caller.bytes.size();
            state.lastOutputUs = now;
        }
        aim(run, state, plan);
        PromptKind kind;
        size_t end = 0;
        if (latestPrompt(run.proc.caller.bytes, state.answered, kind, end)) {
            if (now - state.lastOutputUs < answerDelayUs) continue;
            if (kind == PromptKind::hitAnyKey && plan.stopBeforeSave && isSaveKey(run.proc.caller.bytes, end)) {
                state.answered = end - 1;  // pressSaveKey answers it
                return true;
            }
            if (state.promptsAnswered == plan.stopAtPrompt) return true;
            ++state.promptsAnswered;
            answer(run, state, end, keysFor(kind, plan));
            continue;
        }
        // The door has said nothing for longer than any of its pauses, so it
        // waits for a key: the key typed came before its wait began and was
        // thrown away, or other bytes answered the prompt. The last prompt
        // is answered again.
        if (now - state.lastOutputUs > retypeUs && now - state.lastAnswerUs > retypeUs &&
            latestPrompt(run.proc.caller.bytes, 0, kind, end)) {
            answer(run, state, state.answered, keysFor(kind, plan));
        }
    }
    return false;
}

void pressSaveKey(DoorRun& run, PlayState& state) { answer(run, state, state.answered + 1, " "); }

void writeControlFile(const std::string& dir) {
    hostWriteFile(dir, "CLAYV.CTL",
                  "SYSOPFIRST SYSOP\r\nSYSOPLAST LOCAL\r\nBBSNAME MYBBS\r\nBBSTYPE RBBS\r\nCOMPORT 1\r\n;MONO\r\n");
}

void writeDorinfo(const std::string& dir, const std::string& node, const std::string& first,
                      const std::string& last) {
    hostWriteFile(dir, "DORINFO" + node + ".DEF",
                  "MYBBS\r\nSYSOP\r\nLOCAL\r\nCOM1\r\n19200 BAUD,N,8,1\r\n0\r\n" + first + "\r\n" + last +
                      "\r\nSOMEWHERE\r\n2\r\n100\r\n60\r\n");
}

std::string rankFileText(const std::vector<RankLine>& entries) {
    std::string out;
    for (const RankLine& e : entries) out += std::to_string(e.score) + "\r\n" + e.name + "\r\n" + e.title + "\r\n";
    return out;
}

static bool takeLine(const std::string& text, size_t& at, std::string& line) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) return false;
    line = text.substr(at, end - at);
    at = end + 2;
    return line.find_first_of("\r\n\x1a") == std::string::npos;
}

bool rankFileParse(const std::string& text, std::vector<RankLine>& entries) {
    entries.clear();
    size_t at = 0;
    while (at < text.size()) {
        std::string score, name, title;
        if (!takeLine(text, at, score) || !takeLine(text, at, name) || !takeLine(text, at, title)) return false;
        size_t digits = score.size() > 1 && score[0] == '-' ? 1 : 0;
        if (score.size() <= digits || score.size() > 11 ||
            score.find_first_not_of("0123456789", digits) != std::string::npos)
            return false;
        entries.push_back({int32_t(std::stol(score)), name, title});
    }
    return entries.size() <= 50;
}

std::vector<std::string> saveTempFiles(const std::string& dir) {
    std::vector<std::string> found;
    DIR* d = opendir(dir.c_str());
    if (!d) return found;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        if (name[0] == '.' || name.find(".tmp") != std::string::npos) found.push_back(name);
    }
    closedir(d);
    return found;
}

int reliabilityCount(const char* variable, int fast) {
    const char* text = getenv(variable);
    int value = text ? atoi(text) : 0;
    return value > 0 ? value : fast;
}

bool endsAtPrompt(const std::string& caller, size_t size) {
    std::string seen = caller.substr(0, size);
    if (seen.size() >= 2 && seen.compare(seen.size() - 2, 2, "\r\n") == 0) seen.resize(seen.size() - 2);
    for (const PromptText& p : prompts) {
        size_t length = strlen(p.text);
        if (seen.size() >= length && seen.compare(seen.size() - length, length, p.text) == 0) return true;
    }
    return false;
}

void runConcurrently(int count, int atOnce, const std::function<void(int)>& work) {
    std::atomic<int> next{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < atOnce && t < count; ++t) {
        threads.emplace_back([&] {
            for (int i = next++; i < count; i = next++) work(i);
        });
    }
    for (std::thread& t : threads) t.join();
}

uint32_t reliabilitySeed(const char* countVariable) {
    const uint32_t quickSeed = 20261225;
    const char* text = getenv("CLAYV_SEED");
    const char* count = getenv(countVariable);
    uint32_t seed = text && *text               ? uint32_t(strtoul(text, nullptr, 10))
                    : count && atoi(count) > 0 ? uint32_t(hostNowUs() % 1000000007)
                                               : quickSeed;
    std::printf("[seed] %u (CLAYV_SEED=%u repeats this run)\n", seed, seed);
    std::fflush(stdout);
    return seed;
}

std::string sysopScreen(const DoorRun& run) { return hostScreenOf(run.proc.sysop.bytes, 26, 80); }
