// The exit-handler chain: handlers run last-installed-first at every end of
// the program, whether it ends by exitProgram or by a signal (SIGINT,
// SIGTERM, SIGHUP without a caller's line). A crash (SIGSEGV, SIGABRT, ...)
// does not run it: it writes the log line prepared for it, removes the
// watch socket and gives the terminals back, all async-signal-safe, and
// re-raises the signal. Each handler removes itself
// from the chain when it runs and reinstates the one it replaced, so the
// chain is walked until no handler is left. After the chain, the sysop's
// terminal and the caller's line are given back as they were found.
#pragma once

#include <string>

using ExitHandler = void (*)();

// Makes handler the current one and returns the one it replaces (nullptr
// when there was none).
ExitHandler exitSetHandler(ExitHandler handler);

// Ends the program with the given exit code after running the chain.
[[noreturn]] void exitProgram(int code);

// The exit code of the end under way, for the handlers to report: the code
// given to exitProgram, 128 + the signal's number for a crash; 0 before.
int exitCurrentCode();

// Installs the signal handling that routes every end through the chain; to be
// called first thing in main.
void exitChainStart();

// For the platform's own ends (exitProgram, the crash handlers): walks the
// chain unless it has begun already (a handler that ends the program itself
// does not start it again), the end's exit code known to the handlers by
// exitCurrentCode; true when this call walked it.
bool exitChainRun(int code);
bool exitChainBegun();
// Lets the chain run again at the next end: for a platform whose program
// ends within a process that goes on (the test double).
void exitChainRearm();

// What a crash writes: the log file (appended to, never created; "" for
// none; standard error may be the caller's line, so it gets nothing), and the line for
// each crash signal, without its line end, whose first 19 characters (a
// "YYYY-MM-DD HH:MM:SS" stamp) are replaced by the moment of the crash.
void exitPrepareCrashLog(const std::string& path);
void exitPrepareCrashLine(int signalNumber, const std::string& line);
