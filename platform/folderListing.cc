/*
 * Every function here scans the entries of a listing the caller holds. Lookups and the creation
 * note first pass one shared check; when it fails, they give back the name as given, false or
 * nothing, and record nothing. The two note functions edit the entries in place, so later lookups
 * see the change.
 */
#include "platform/folderListing.h"

#include <algorithm>

// Folds ASCII letters only, 'A' (65) to 'a' (97); bytes of 128 and more must match exactly,
// whatever the locale.
static char lower(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch; }

static bool sameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

static bool inListing(const FolderListing& listing, const std::string& name) {
    return listing.listed && !name.empty() && name.find('/') == std::string::npos;
}

std::string folderFind(const FolderListing& listing, const std::string& name) {
    if (!inListing(listing, name)) return name;
    const std::string* found = nullptr;
    const std::string* other = nullptr;
    for (const FolderEntry& entry : listing.entries) {
        // An exact match wins at once, even over a regular file already kept under another case.
        if (entry.name == name) return name;
        if (!sameIgnoringCase(entry.name, name)) continue;
        // The reference picks which candidate to update; keeping the smallest name makes the
        // result independent of entry order: "RANKS.CLV" beats "ranks.clv", as 'R' sorts before
        // 'r'.
        const std::string*& kept = entry.regular ? found : other;
        if (kept == nullptr || entry.name < *kept) kept = &entry.name;
    }
    // Something else of that name (a FIFO, a folder) is named as it is, so
    // that reading it says what it is rather than that it is missing.
    return found != nullptr ? *found : other != nullptr ? *other : name;
}

bool folderHas(const FolderListing& listing, const std::string& name) {
    if (!inListing(listing, name)) return false;
    return std::any_of(listing.entries.begin(), listing.entries.end(),
                       [&](const FolderEntry& entry) { return sameIgnoringCase(entry.name, name); });
}

std::vector<std::string> folderLeftovers(const FolderListing& listing, const std::string& name) {
    std::vector<std::string> leftovers;
    if (!inListing(listing, name)) return leftovers;
    const std::string lead = "." + name + ".";
    const std::string tail = ".tmp";
    for (const FolderEntry& entry : listing.entries) {
        const std::string& n = entry.name;
        // The strict length test demands at least one character between lead and tail: for
        // "FAME.CLV", 10 + 4, so 15 or more.
        if (n.size() > lead.size() + tail.size() && n.compare(0, lead.size(), lead) == 0 &&
            n.compare(n.size() - tail.size(), tail.size(), tail) == 0) {
            leftovers.push_back(n);
        }
    }
    return leftovers;
}

void folderNoteCreated(FolderListing& listing, const std::string& name) {
    if (!inListing(listing, name)) return;
    for (const FolderEntry& entry : listing.entries) {
        // Compared exactly, so a name differing only in case gets its own entry.
        if (entry.name == name) return;
    }
    listing.entries.push_back({name, true});
}

void folderNoteRemoved(FolderListing& listing, const std::string& name) {
    std::vector<FolderEntry>& entries = listing.entries;
    entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const FolderEntry& e) { return e.name == name; }),
                  entries.end());
}
