// What every line-by-line drop-file reader does alike: a missing file and a
// file that cannot be read end the program with the sysop told which.
#include "door/state/doorExitCodes.h"
#include "dropFileFixture.h"

namespace {

class DropFileReaders : public DropFileTest, public ::testing::WithParamInterface<DropFileReader> {
protected:
    DropFileReaders() : DropFileTest(GetParam()) {}
};

TEST_P(DropFileReaders, MissingOrUnreadableFileEndsTheProgram) {
    const std::string quoted = "\"" + reader.shownName + "\"";
    EXPECT_EQ(run(), exitDropMissing);
    EXPECT_EQ(screenRowTrimmed(1), "Opening file " + quoted);
    EXPECT_EQ(screenRowTrimmed(2), "Error in opening " + quoted);
    EXPECT_EQ(localScreen.bellCount, 2u);

    SetUp();
    fake.failNextRead = 100;
    EXPECT_EQ(readRemoteCaller(), 100);
    EXPECT_EQ(screenRowTrimmed(2), "Error in reading " + quoted + " (error 100)");
    EXPECT_EQ(localScreen.bellCount, 2u);
}

INSTANTIATE_TEST_SUITE_P(, DropFileReaders, ::testing::Values(callinfoReader(), chainReader(), infoBbsReader()),
                         [](const ::testing::TestParamInfo<DropFileReader>& info) { return info.param.what; });

}  // namespace
