#include "platform/folderListing.h"

#include <gtest/gtest.h>

namespace {

FolderListing folderOf(std::vector<FolderEntry> entries) { return FolderListing{true, std::move(entries)}; }

TEST(FolderListing, ANameIsFoundWhateverItsCaseAsTheFolderHoldsIt) {
    const FolderListing folder = folderOf({{"ranks.clv", true},
                                           {"Fame.CLV", true},
                                           {"RANKS.ANS", false},  // a folder of that name
                                           {"ranks.ans", true},
                                           {"door32.sys", false},
                                           {"DORINFO3.DEF", true},
                                           {"dorinfo3.def", true}});
    struct Case {
        const char* name;
        const char* found;
    } cases[] = {
        {"RANKS.CLV", "ranks.clv"},
        {"FAME.CLV", "Fame.CLV"},
        {"RANKS.ANS", "RANKS.ANS"},        // the name as given is there: kept, whatever it is
        {"Ranks.Ans", "ranks.ans"},        // a regular file before anything else
        {"DOOR32.SYS", "door32.sys"},      // nothing else: named as it is, to say what it is
        {"dorinfo3.DEF", "DORINFO3.DEF"},  // several: the first in sorted order
        {"RANKS.HTM", "RANKS.HTM"},        // absent: as given, to be created
        {"sub/RANKS.CLV", "sub/RANKS.CLV"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(folderFind(folder, c.name), c.found) << c.name;
    EXPECT_TRUE(folderHas(folder, "fame.clv"));
    EXPECT_FALSE(folderHas(folder, "RANKS.JSON"));
    // No listing: every name stands as given.
    EXPECT_EQ(folderFind(FolderListing{}, "RANKS.CLV"), "RANKS.CLV");
}

TEST(FolderListing, LeftoversAreTheTemporaryFilesOfTheNameAlone) {
    FolderListing folder = folderOf({{"RANKS.CLV", true},
                                     {".RANKS.CLV.4242.tmp", true},
                                     {".RANKS.CLV.17.tmp", true},
                                     {".RANKS.CLV..tmp", true},     // no number between
                                     {".ranks.clv.5.tmp", true},    // another case, another file
                                     {".RANKS.ASC.5.tmp", true},
                                     {"RANKS.CLV.4242.tmp", true}});
    std::vector<std::string> leftovers = folderLeftovers(folder, "RANKS.CLV");
    EXPECT_EQ(leftovers, (std::vector<std::string>{".RANKS.CLV.4242.tmp", ".RANKS.CLV.17.tmp"}));
    for (const std::string& name : leftovers) folderNoteRemoved(folder, name);
    EXPECT_TRUE(folderLeftovers(folder, "RANKS.CLV").empty());
    EXPECT_EQ(folder.entries.size(), 5u);
    folderNoteCreated(folder, "RANKS.HTM");
    folderNoteCreated(folder, "RANKS.HTM");
    EXPECT_EQ(folderFind(folder, "ranks.htm"), "RANKS.HTM");
    EXPECT_EQ(folder.entries.size(), 6u);
}

}  // namespace
