// One listing of the working directory, taken once and shared by every
// lookup of a piece of work: the case-insensitive lookups of a save under
// the rankings lock (RANKS.CLV, FAME.CLV, the bulletin and web files, the
// leftovers of interrupted saves), or of the start-up (the control file and
// the drop file). A lookup in the listing costs no system call, so the
// work's cost does not grow with the number of files in the folder (a board
// of 250 nodes keeps 500 and more there). The listing is taken by the
// platform (folderList), by the first lookup of the work that needs it (see
// platform/dosFile.h): none at all when every name is there as given. The
// lookups below are pure.
#pragma once

#include <string>
#include <vector>

struct FolderEntry {
    std::string name;
    bool regular;  // a regular file, or a link to one
};

struct FolderListing {
    bool listed = false;  // false: not listed (yet, or it could not be)
    std::vector<FolderEntry> entries;
};

// Lists the working directory (without "." and ".."). Returns 0, or a file
// error code with the listing left empty and not listed.
int folderList(FolderListing& listing);

// The name as the folder holds it: the name itself when an entry has it;
// else the regular file whose name differs only in case (the first in
// sorted order when there are several), else anything else of such a name;
// else the name as given, for a file to be created. A name with a '/' is
// outside the listing and stands as given.
std::string folderFind(const FolderListing& listing, const std::string& name);
// True when the folder holds an entry of that name, in any case.
bool folderHas(const FolderListing& listing, const std::string& name);
// The temporary files of interrupted replacements of the file (as it is
// named in the folder): ".NAME.<number>.tmp".
std::vector<std::string> folderLeftovers(const FolderListing& listing, const std::string& name);
// Keeps the listing true of what this process did to the folder.
void folderNoteCreated(FolderListing& listing, const std::string& name);
void folderNoteRemoved(FolderListing& listing, const std::string& name);
