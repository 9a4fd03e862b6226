// Moving menu items' sources: the stream, seconds and frame rectangle found through an image layer
// or a thumbnail's link, the items that do not move, joined stream parts, and the segment end of a
// link.
#include "dvd/operations/media/MotionItemSource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/model/CommandEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/operations/tests/MotionSourceProject.h"
#include "dvd/platform/io/MultiFileStream.h"
#include "dvd/preview/compositor/LinkStream.h"

namespace {

using motionsource::Chain;
using motionsource::Item;
using motionsource::Link;
using motionsource::MovingImage;
using motionsource::MovingThumb;

constexpr uint32_t kMpegVideo = 0x10001;
constexpr uint32_t kMpegMap = 0x10003;
constexpr uint32_t kAC3 = 0x30004;

// Menu M (720 x 480): Bg shows stream 1 of V moving; A links to chapter C12 (12 s) of the movie
// Mv, one clip of V from 2 s; U is A with a user-edited stream position; Sl links to a slideshow,
// Tl to a timeline chain; Me links to a chain playing the menu N; Au to one playing stream 2 of V
// (audio); Pt to one playing stream 3 of V, made of three parts; Gone to a chain whose session
// file is missing; Off is disabled; Still has a thumbnail that does not move; Bare has no link.
std::string Project() {
    const std::string thumb = MovingThumb(1.5);
    const std::string m =
        "M = { SFType = 1; menu = { MenuItems = [ " + Item("Bg", 0, 0, 1, 1, MovingImage("V", 1)) + ", " +
        Item("A", 0.1, 0.1, 0.3, 0.3, thumb + Link("Mv", "C12")) + ", " +
        Item("U", 0.5, 0.5, 0.7, 0.7, MovingThumb(1.5, true) + Link("Mv", "C12")) + ", " +
        Item("Sl", 0, 0, 0.5, 0.5, thumb + Link("Sp", "")) + ", " +
        Item("Tl", 0, 0, 0.5, 0.5, thumb + Link("Tp", "")) + ", " +
        Item("Me", 0, 0, 0.5, 0.5, thumb + Link("Np", "")) + ", " +
        Item("Au", 0, 0, 0.5, 0.5, thumb + Link("Ap", "")) + ", " +
        Item("Pt", 0, 0, 0.5, 0.5, thumb + Link("Pp", "")) + ", " +
        Item("Gone", 0, 0, 0.5, 0.5, thumb + Link("Gp", "")) + ", " +
        Item("Off", 0, 0, 0.5, 0.5, "Disabled = true; " + thumb + Link("Mv", "C12")) + ", " +
        Item("Still", 0, 0, 0.5, 0.5,
             "ThumbLayer = { On = true; ThumbRect = { Right = 1.0; Bottom = 1.0; }; }; " + Link("Mv", "")) +
        ", " + Item("Bare", 0, 0, 0.5, 0.5, thumb) + " ]; }; }; ";
    const std::string n =
        "N = { SFType = 1; menu = { MenuItems = [ " + Item("Bg", 0, 0, 1, 1, "") + " ]; }; }; ";
    return "DR = { sessionFiles = { " + m + n + "V = { SFType = 0; }; }; PGC = [ " +
           Chain("Mv", "V", 1, 0.0, 30.0, 2.0, "entryPoint = [ C12 = { pgcRelativeTime = 12.0; } ];") + ", " +
           Chain("Sp", "V", 1, 0.0, 8.0, 0.0,
                 "domain = \"VTS\"; userPlayTime = 9.0; slideshow = { isSlideshow = true };") +
           ", " +
           Chain("Tp", "V", 1, 0.0, 8.0, 0.0, "userPlayTime = 7.0; timeline = { isTimelinePGC = true };") +
           ", " + Chain("Np", "N", 1, 0.0, 8.0, 0.0) + ", " + Chain("Ap", "V", 2, 0.0, 8.0, 0.0) + ", " +
           Chain("Pp", "V", 3, 0.0, 4.0, 0.0) + ", " + Chain("Gp", "Lost", 1, 0.0, 8.0, 0.0) + " ]; }";
}

class MotionItemSourceTest : public filespectest::FileSpecDrive {
protected:
    void SetUp() override {
        FileSpecDrive::SetUp();
        MakeHostFile("proj/clip.mpg", std::string(100, 'v'));
        MakeHostFile("proj/p1.vob", std::string(10, 'a'));
        MakeHostFile("proj/p2.vob", std::string(20, 'b'));
        MakeHostFile("proj/p3.vob", std::string(30, 'c'));
        project_ = std::make_unique<motionsource::TextProject>(Project());
        ASSERT_TRUE(project_->root);
        ASSERT_TRUE(project_->AddStream("V", 1, kMpegMap, 40.0, {"T:\\proj\\clip.mpg"}));
        ASSERT_TRUE(project_->AddStream("V", 2, kAC3, 40.0, {"T:\\proj\\clip.mpg"}));
        ASSERT_TRUE(project_->AddStream("V", 3, kMpegVideo, 6.0,
                                        {"T:\\proj\\p1.vob", "T:\\proj\\p2.vob", "T:\\proj\\p3.vob"}));
    }
    void TearDown() override {
        project_.reset();
        FileSpecDrive::TearDown();
    }
    bool Collect(const std::string& name, MotionItemSource& source) {
        MenuCore::MenuItemEditor item = project_->Menu("M").GetMenuItemByName(name);
        EXPECT_TRUE(item.IsValid()) << name;
        return CollectMotionItemSource(item, source);
    }
    std::unique_ptr<motionsource::TextProject> project_;
};

TEST_F(MotionItemSourceTest, AMovingBackgroundShowsItsOwnStreamOverTheFrame) {
    MotionItemSource source;
    ASSERT_TRUE(Collect("Bg", source));
    EXPECT_EQ(source.name, "Bg");
    EXPECT_TRUE(source.item.IsValid());
    EXPECT_EQ(source.rect.x, 0);
    EXPECT_EQ(source.rect.y, 0);
    EXPECT_EQ(source.rect.width, 720);
    EXPECT_EQ(source.rect.height, 480);
    EXPECT_EQ(source.start, 0.0);
    EXPECT_EQ(source.end, 40.0); // the stream's duration
    EXPECT_EQ(source.file.GetPath(), "T:\\proj\\clip.mpg");
    EXPECT_FALSE(source.parts);
    EXPECT_FALSE(source.isSlideshow);
    EXPECT_FALSE(source.isTimeline);
}

TEST_F(MotionItemSourceTest, AThumbnailLinkedToAChapterStartsThereAndEndsWithItsSegment) {
    MotionItemSource source;
    ASSERT_TRUE(Collect("A", source));
    // The chapter at 12 s of a clip that starts 2 s into the stream, plus the thumbnail's 1.5 s.
    EXPECT_DOUBLE_EQ(source.start, 15.5);
    // The segment's play time plus its start in the stream.
    EXPECT_DOUBLE_EQ(source.end, 32.0);
    EXPECT_EQ(source.rect.x, 72);
    EXPECT_EQ(source.rect.y, 48);
    EXPECT_EQ(source.rect.width, 144);
    EXPECT_EQ(source.rect.height, 96);
    EXPECT_EQ(source.file.GetPath(), "T:\\proj\\clip.mpg");

    // A stream position the user chose is not added.
    MotionItemSource edited;
    ASSERT_TRUE(Collect("U", edited));
    EXPECT_DOUBLE_EQ(edited.start, 14.0);
}

TEST_F(MotionItemSourceTest, SlideshowAndTimelineLinksShowTheirChain) {
    const struct {
        const char* item;
        const char* pgc;
        bool slideshow;
        bool timeline;
        double end;
    } rows[] = {{"Sl", "Sp", true, false, 9.0}, {"Tl", "Tp", false, true, 7.0}};
    for (const auto& row : rows) {
        MotionItemSource source;
        ASSERT_TRUE(Collect(row.item, source)) << row.item;
        EXPECT_EQ(source.isSlideshow, row.slideshow) << row.item;
        EXPECT_EQ(source.isTimeline, row.timeline) << row.item;
        ASSERT_TRUE(source.linkedPgc.IsValid()) << row.item;
        EXPECT_EQ(source.linkedPgc.GetName(), row.pgc);
        EXPECT_EQ(source.start, 0.0);
        EXPECT_EQ(source.end, row.end) << row.item;
        EXPECT_FALSE(source.file.IsSet());
    }
}

TEST_F(MotionItemSourceTest, ItemsThatDoNotMoveGiveFalse) {
    // A menu's session, an audio stream, a missing session file, a disabled item, a thumbnail
    // that does not move, a moving thumbnail without a link.
    for (const char* name : {"Me", "Au", "Gone", "Off", "Still", "Bare"}) {
        MotionItemSource source;
        EXPECT_FALSE(Collect(name, source)) << name;
        EXPECT_FALSE(source.parts) << name;
    }
    // An item outside any project.
    MenuCore::MenuItemEditor loose;
    MotionItemSource source;
    EXPECT_FALSE(CollectMotionItemSource(loose, source));
}

TEST_F(MotionItemSourceTest, ASourceInSeveralPartsGetsAJoinedStream) {
    MotionItemSource source;
    ASSERT_TRUE(Collect("Pt", source));
    ASSERT_TRUE(source.parts);
    EXPECT_FALSE(source.file.IsSet());
    EXPECT_EQ(source.parts->GetTotalSize(), 60);
    char bytes[60] = {};
    uint32_t got = 0;
    ASSERT_EQ(source.parts->Read(bytes, 60, &got), 0);
    EXPECT_EQ(std::string(bytes, got), std::string(10, 'a') + std::string(20, 'b') + std::string(30, 'c'));
    // A copy of the record shares the stream.
    MotionItemSource copy = source;
    EXPECT_EQ(copy.parts.get(), source.parts.get());

    // A part that is gone: the file layer's error, not a false answer.
    std::filesystem::remove(Host() / "proj" / "p2.vob");
    MotionItemSource broken;
    EXPECT_EQ(filespectest::RaisedBy([&] { Collect("Pt", broken); }), "FileError -16019 [p2.vob]");
    EXPECT_FALSE(broken.parts);
}

TEST_F(MotionItemSourceTest, LinkedSegmentEndByLink) {
    const struct {
        const char* pgc;
        const char* entryPoint;
        double end;
    } rows[] = {{"Mv", "C12", 32.0}, {"Mv", "", 32.0}, {"Sp", "", 8.0}, {"Lost", "", 0.0}, {"", "", 0.0}};
    for (const auto& row : rows) {
        NodePtr node = roottest::ParseTree("Hl = { " + Link(row.pgc, row.entryPoint) + " }");
        ASSERT_TRUE(node);
        MenuCore::HLILayerEditor layer(EditorLocator{roottest::NodeAt(node, {"HLILayer"}),
                                                     node->AsMultiNode(), AVUndoAccessor(), nullptr});
        CommandArray commands = layer.GetCommands();
        EXPECT_DOUBLE_EQ(LinkedSegmentEnd(project_->editor, commands), row.end) << row.pgc << row.entryPoint;
    }
    // Commands without a link.
    NodePtr none = roottest::ParseTree("Hl = { HLILayer = { Commands = [ ]; }; }");
    MenuCore::HLILayerEditor layer(
        EditorLocator{roottest::NodeAt(none, {"HLILayer"}), none->AsMultiNode(), AVUndoAccessor(), nullptr});
    CommandArray commands = layer.GetCommands();
    EXPECT_EQ(LinkedSegmentEnd(project_->editor, commands), 0.0);
}

TEST_F(MotionItemSourceTest, ALinksStreamAtATimeAndNothingChangedWithoutOne) {
    const struct {
        const char* pgc;
        const char* entryPoint;
        double time;
        const char* sessionFile;
        uint32_t streamId;
        double streamTime;
    } rows[] = {
        {"Mv", "C12", 0.0, "V", 1, 14.0}, // at the chapter: 12 s into a segment from 2 s of the stream
        {"Mv", "C12", 3.0, "V", 1, 5.0},  // a time given wins over the entry point
        {"Mv", "", 0.0, "V", 1, 2.0},
        {"Mv", "", 31.0, "keep", 99, -7.5}, // past the chain's only segment
        {"Lost", "", 0.0, "keep", 99, -7.5},
        {"", "", 0.0, "keep", 99, -7.5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.pgc) + " " + row.entryPoint + " " + std::to_string(row.time));
        NodePtr node = roottest::ParseTree("Hl = { " + Link(row.pgc, row.entryPoint) + " }");
        ASSERT_TRUE(node);
        MenuCore::HLILayerEditor layer(EditorLocator{roottest::NodeAt(node, {"HLILayer"}),
                                                     node->AsMultiNode(), AVUndoAccessor(), nullptr});
        CommandArray commands = layer.GetCommands();
        std::string sessionFile = "keep";
        uint32_t streamId = 99;
        double streamTime = -7.5;
        TesmarCompositor::ResolveLinkStream(project_->editor, commands, row.time, sessionFile, streamId,
                                            streamTime);
        EXPECT_EQ(sessionFile, row.sessionFile);
        EXPECT_EQ(streamId, row.streamId);
        EXPECT_DOUBLE_EQ(streamTime, row.streamTime);
    }
}

} // namespace
