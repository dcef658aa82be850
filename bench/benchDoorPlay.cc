/*
 * Prepares what a scripted caller needs to play a door or the reference writer. makeFolder comes
 * first for a door: it writes the control file, an empty RANKS.CLV and one drop file per node.
 * playsDoor then points a caller at that folder and a node number, and doorErrorsText later
 * gathers the stderr files playsDoor named there.
 */
#include "bench/benchDoorPlay.h"

#include <algorithm>

#include "tests/host/hostFiles.h"

namespace {

const std::vector<std::string> controlLines = {
    "SYSOPFIRST SYSOP", "SYSOPLAST LOCAL", "BBSNAME MYBBS", "BBSTYPE RBBS", "COMPORT 1", "STATUS ON", "COLOR1",
};

// A DORINFO drop file as RBBS writes it for a caller on COM1 with ANSI
// graphics.
std::string dorinfo(const std::string& first, const std::string& last) {
    return hostDosText({"MYBBS", "SYSOP", "LOCAL", "COM1", "38400 BAUD,N,8,1", "0", first, last, "SOMEWHERE", "1",
                         "100", "60"});
}

// A file's bytes, empty when it is not there.
std::string readIfThere(const std::string& dir, const std::string& name) {
    std::string text = hostReadFile(dir, name);
    return text == "<missing>" ? "" : text;
}

}  // namespace


std::string lineOfLevel(int level) { return numberLines[numberLineOfLevel(level)]; }

// Two base-26 digits follow the B: 0 gives Baa, 27 gives Bbb, and names repeat from 676 on.
std::string lastNameOf(int n) {
    std::string s = "B";
    s += char('a' + (n / 26) % 26);
    s += char('a' + n % 26);
    return s;
}

std::string makeFolder(int nodes, int distinctNames, bool statusOn) {
    std::string dir = hostTempDir("clayv-bench-");
    if (dir.empty()) return dir;
    std::vector<std::string> control = controlLines;
    // Compares whole entries, so this text must equal the one in controlLines exactly.
    if (!statusOn) std::replace(control.begin(), control.end(), std::string("STATUS ON"), std::string("STATUS OFF"));
    hostWriteFile(dir, "CLAYV.CTL", hostDosText(control));
    hostWriteFile(dir, "RANKS.CLV", "");
    // distinctNames must not be 0; with 2, nodes 1, 2 and 3 get Baa, Bab and Baa.
    for (int n = 1; n <= nodes; ++n)
        hostWriteFile(dir, "DORINFO" + std::to_string(n) + ".DEF",
                       dorinfo("Caller", lastNameOf((n - 1) % distinctNames)));
    return dir;
}

std::string doorErrorsText(const std::string& dir, int nodes) {
    std::string errors;
    for (int n = 1; n <= nodes; ++n)
        errors += hostWithoutDoorLogLines(readIfThere(dir, "stderr-" + std::to_string(n) + ".txt"));
    return errors;
}

void playsDoor(Caller& c, const BenchSetup& setup, BenchLine line, const std::string& dir, int node) {
    c.line = line;
    // Only socket lines get an error file, so a pty line adds nothing to doorErrorsText.
    c.start = benchDoorStart(line, {setup.program, line == BenchLine::localPty ? "/S" : std::to_string(node)}, dir,
                             benchLineIsSocket(line) ? dir + "/stderr-" + std::to_string(node) + ".txt" : "");
}

void playsReference(Caller& c, const BenchSetup& setup, BenchLine line, const std::vector<std::string>& mode) {
    std::vector<std::string> args = {setup.self};
    args.insert(args.end(), mode.begin(), mode.end());
    c.line = line;
    // With no error file named, a socket line's stderr goes to /dev/null.
    c.start = benchDoorStart(line, args, "", "");
}

std::vector<std::string> paceWriterMode(int periodMs, int preMs, int postMs) {
    return {"--pace-writer", std::to_string(periodMs), std::to_string(preMs), std::to_string(postMs)};
}
