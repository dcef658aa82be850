// The door's folder as a test or the benchmark prepares it: a fresh folder
// under /tmp, DOS text files in it, and its removal.
#pragma once

#include <string>
#include <vector>

// A fresh folder /tmp/<prefix>XXXXXX; empty when it could not be made.
std::string hostTempDir(const std::string& prefix = "clayv-e2e-");
// Removes a folder under /tmp and everything in it (nothing elsewhere).
void hostRemoveTree(const std::string& path);

// Lines with CR LF after each, as DOS writes them.
std::string hostDosText(const std::vector<std::string>& lines);
void hostWriteFile(const std::string& dir, const std::string& name, const std::string& bytes);
// The file's bytes; "<missing>" when it cannot be opened.
std::string hostReadFile(const std::string& dir, const std::string& name);
bool hostFileExists(const std::string& dir, const std::string& name);

// A door folder: CLAYV.CTL of the given lines (DOS text) and an empty
// RANKS.CLV. Empty when it could not be made.
std::string hostDoorFolder(const std::vector<std::string>& controlLines,
                           const std::string& prefix = "clayv-e2e-");
