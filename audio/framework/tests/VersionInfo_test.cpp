// Version stamps, the warning box, and the version resource of this program's own file (from
// tests/framework.manifest).
#include <gtest/gtest.h>

#include <string>

#include "audio/framework/VersionInfo.h"
#include "outside/win32-ui/MessageBox.h"

namespace {

using namespace audio;

// Checks the version strings read from the program's resource, the stamp comparison of two
// libraries, and the boxes raised by a mismatch or a failed assertion. Message boxes are recorded
// instead of awaited, so the last test clears the record, provokes its warnings and then counts
// them.
TEST(VersionInfo, ReadsTheFilesVersionAndNotice) {
    const CVersionInfo info;
    EXPECT_EQ(info.translation(), 0x040904B0u);
    EXPECT_EQ(info.stringPath("FileVersion"), "\\StringFileInfo\\040904b0\\FileVersion");
    std::string text;
    EXPECT_TRUE(info.getFileVersion(text));
    EXPECT_EQ(text, "1.0.0.3");
    EXPECT_TRUE(info.getLegalNotice(text));
    EXPECT_EQ(text, "Copyright Orvelle GmbH");
}

TEST(VersionStamps, EachLibraryComparesWithItsOwn) {
    EXPECT_TRUE(menthira::isStampEqual({2003, 1, 14, 0}));
    // All four fields take part: a difference in the last one alone is a mismatch.
    EXPECT_FALSE(menthira::isStampEqual({2003, 1, 14, 1}));
    EXPECT_TRUE(kavrona::isStampEqual({2003, 4, 30, 0}));
    EXPECT_FALSE(kavrona::isStampEqual({2003, 1, 14, 0}));
    EXPECT_EQ(FormatStamp({2003, 4, 30, 0}), "2003. 4. 30. 0");
}

TEST(VersionStamps, MismatchesWarnInASystemModalBox) {
    win32::ResetMessageBoxes();
    // The check every effect makes at construction: silent while the library is the expected one.
    checkEffectLibraryVersion();
    EXPECT_TRUE(win32::MessageBoxCalls().empty());
    const VersionStamp other = {2002, 12, 1, 3};
    kavrona::setStampForTesting(&other);
    checkEffectLibraryVersion();
    // Put back before any fatal assertion can leave the test early, and while other still exists.
    kavrona::setStampForTesting(nullptr);
    assertMessage(false, "plain", nullptr);
    // A true condition raises nothing, which leaves two boxes: the stamp warning and the assertion
    // before this line.
    assertMessage(true, "never", "shown");
    const auto boxes = win32::MessageBoxCalls();
    ASSERT_EQ(boxes.size(), 2u);
    // The text names the expected stamp, not the one that was found.
    EXPECT_EQ(boxes[0].text, "Please use version: 2003. 4. 30. 0");
    EXPECT_EQ(boxes[0].caption, "Kavrona");
    EXPECT_NE(boxes[0].style & win32::kMbSystemModal, 0u);
    EXPECT_EQ(boxes[1].caption, "Assertion");
}

} // namespace
