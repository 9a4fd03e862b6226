// The volume tree: construction defaults, owned records, title-set files and lookups.
#include <gtest/gtest.h>

#include <functional>

#include "dvd/build/VolumeTree.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Turns the outcome of a call into text, so one string comparison checks the exception's domain,
// code and message together. A wrong domain or code gives a different text, a call that succeeds
// gives "no error", and an exception of another type passes through and fails the test.
std::string MessageOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const KV_X& e) {
        if (e.GetDomain() != 0x44566572u || e.GetError() != -1) return "not a 'DVer' -1 error"; // 'DVer'
        return std::string(e.what());
    }
    return "no error";
}

TEST(VolumeTree, FreshVolumeHasDefaultsAndBoundManager) {
    CVolumeNode volume;
    EXPECT_EQ(volume.BaseFolder(), "");
    EXPECT_EQ(volume.VolumeName(), "DVDVolume");
    // Zero belongs to a volume made without a project; one read from a project takes the status
    // from there.
    EXPECT_EQ(volume.EncryptionStatus(), 0);
    EXPECT_EQ(volume.ADPFlag(), 0);
    EXPECT_EQ(volume.TitleSetCount(), 0u);
    const CVMGNode& manager = volume.Manager();
    EXPECT_EQ(manager.Kind(), CDomainNode::kManager);
    EXPECT_EQ(manager.Volume(), &volume);
    EXPECT_EQ(manager.TitleSetNumber(), 0);
    EXPECT_TRUE(manager.Info().IsBound());
    EXPECT_EQ(manager.Info().mat.vern.version.Get(), 0x10u); // cleared record
    EXPECT_EQ(manager.IFOFileName(), "VIDEO_TS.IFO");
    EXPECT_EQ(manager.BUPFileName(), "VIDEO_TS.BUP");
    // The manager's VOB name carries no digit, unlike the names of a title set.
    EXPECT_EQ(manager.VOBFileName(0), "VIDEO_TS.VOB");
    EXPECT_FALSE(manager.Copyrighted);
    EXPECT_FALSE(manager.IsCSSEnabled);
    EXPECT_EQ(manager.CGMS, 0);
    EXPECT_EQ(manager.APS, 0);
}

TEST(VolumeTree, FolderPathsWithAndWithoutVolumeName) {
    CVolumeNode volume;
    volume.SetBaseFolder("D:\\Out");
    EXPECT_EQ(volume.VideoTSPath(), "D:\\Out\\DVDVolume\\VIDEO_TS");
    volume.SetVolumeName("");
    // The path follows the new name at once, so it is not fixed when the base folder is set. An
    // empty name drops its whole path part instead of leaving a doubled backslash.
    EXPECT_EQ(volume.VideoTSPath(), "D:\\Out\\VIDEO_TS");
    EXPECT_EQ(volume.AudioTSPath(), "D:\\Out\\AUDIO_TS");
}

TEST(VolumeTree, AppendedTitleSetsKeepNamesNumbersAndFiles) {
    CVolumeNode volume;
    volume.AppendTitleSet("Main");
    volume.AppendTitleSet("Extras");
    CVTSNode& third = volume.AppendTitleSet("Trailers");
    EXPECT_EQ(third.Name(), "Trailers");
    ASSERT_EQ(volume.TitleSetCount(), 3u);
    EXPECT_EQ(volume.TitleSets()[0].Name(), "Main");
    EXPECT_EQ(volume.TitleSets()[1].Name(), "Extras");
    for (const CVTSNode& node : volume.TitleSets()) {
        EXPECT_EQ(node.Volume(), &volume);
        EXPECT_EQ(node.Kind(), CDomainNode::kTitleSet);
        EXPECT_TRUE(node.Info().IsBound());
    }
    // Numbers count from one while TitleSets() is indexed from zero: number 2 is the node at index
    // 1, "Extras".
    const CVTSNode& second = volume.FindTitleSetByNumber(2);
    EXPECT_EQ(second.Name(), "Extras");
    EXPECT_EQ(second.TitleSetNumber(), 2);
    EXPECT_EQ(second.IFOFileName(), "VTS_02_0.IFO");
    EXPECT_EQ(second.BUPFileName(), "VTS_02_0.BUP");
    EXPECT_EQ(second.VOBFileName(0), "VTS_02_0.VOB");
    // The set number is padded to two digits and the VOB number becomes the last digit, so set 2
    // with VOB 9 gives VTS_02_9.VOB.
    EXPECT_EQ(second.VOBFileName(9), "VTS_02_9.VOB");
    EXPECT_EQ(&volume.FindTitleSetByName("Trailers"), &volume.TitleSets()[2]);
}

TEST(VolumeTree, LookupsOutsideThePlanFailWithTheirTexts) {
    CVolumeNode volume;
    volume.AppendTitleSet("Main");
    // The comparison is case-sensitive: "main" does not find "Main", and the message repeats the
    // name that was asked for.
    EXPECT_EQ(MessageOf([&] { volume.FindTitleSetByName("main"); }), "VTS main not found.");
    // With one title set only number 1 is valid, so 0 and 2 test the two edges and -1 and 99 lie
    // further out.
    for (int n : {0, -1, 2, 99})
        EXPECT_EQ(MessageOf([&] { volume.FindTitleSetByNumber(n); }), "VIDEOTSLayout::VTS not found.") << n;
    // A node outside a volume has no number to build a file name from, so asking for the name
    // fails with the same text as a bad number.
    CVTSNode loose;
    EXPECT_EQ(MessageOf([&] { loose.IFOFileName(); }), "VIDEOTSLayout::VTS not found.");
}

TEST(VolumeTree, CopiedTitleSetKeepsNameSettingsAndOwnRecord) {
    CVolumeNode volume;
    CVTSNode& node = volume.AppendTitleSet("Main");
    node.Copyrighted = true;
    node.IsCSSEnabled = true;
    node.CGMS = 2;
    node.APS = 3;
    node.Info().mat.vern.version.Set(0x11);
    CVTSNode copy(node);
    EXPECT_EQ(copy.Name(), "Main");
    EXPECT_TRUE(copy.Copyrighted);
    EXPECT_TRUE(copy.IsCSSEnabled);
    EXPECT_EQ(copy.CGMS, 2);
    EXPECT_EQ(copy.APS, 3);
    EXPECT_EQ(copy.Info().mat.vern.version.Get(), 0x11u);
    // Different data addresses show that the copy has a record of its own. Setting the source to
    // 0x12 afterwards must therefore leave the copy at 0x11; a shared record would change in both.
    EXPECT_NE(copy.Info().Data(), node.Info().Data());
    node.Info().mat.vern.version.Set(0x12);
    EXPECT_EQ(copy.Info().mat.vern.version.Get(), 0x11u);
}

} // namespace
