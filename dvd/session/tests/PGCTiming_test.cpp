// Tests of default chain names and of the end timing of program chains: end modes, extra time,
// overlays and the minimum play time.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/session/streams/PGCTiming.h"
#include "dvd/session/tests/NavProject.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace pgctiming_test {

using navproject::Project;

// A chain "N" of the domain with the user name, as tree text.
std::string Chain(const char* node, const char* domain, const char* userName) {
    return std::string(node) + " = { domain = \"" + domain + "\"; overview = { userName = \"" + userName +
           "\" } }";
}

TEST(PGCNames, DefaultNameTable) {
    struct Row {
        std::string others; // chains already in the project
        const char* domain; // of the chain named, appended last
        const char* expected;
    };
    const Row rows[] = {
        {"", "VMGM", "Menu 1"},
        {Chain("a", "VMGM", "Menu 1") + ", " + Chain("b", "VTSM", "Menu 2") + ", " +
             Chain("c", "VMGM", "Menu 3"),
         "VTSM", "Menu 4"},
        // Menus numbered 2 and 3 with three menus counted: 3 is taken, 4 is next.
        {Chain("a", "VMGM", "Menu 2") + ", " + Chain("b", "VMGM", "Menu 3"), "VMGM", "Menu 4"},
        // Menus numbered 1 and 2: the count, 3, is free.
        {Chain("a", "VMGM", "Menu 1") + ", " + Chain("b", "VMGM", "Menu 2"), "VMGM", "Menu 3"},
        // A title's name does not block a menu's.
        {Chain("a", "VTS", "Menu 1"), "VMGM", "Menu 1"},
        {Chain("a", "VTS", "Movie 2"), "VTS", "Movie 3"},
        // An unplaced chain is named as a movie, counting titles only.
        {Chain("a", "VTS", "Movie 1"), "", "Movie 2"},
        {Chain("a", "VMGM", "Movie 1"), "", "Movie 0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.others + " + " + row.domain);
        const std::string& others = row.others;
        Project project("DR = { PGC = [ " + others + (others.empty() ? "" : ", ") +
                        Chain("N", row.domain, "") + " ] }");
        PGCEditor pgc = project.Chain("N");
        EXPECT_EQ(PGCNames::MakeDefaultName(project.root, pgc), row.expected);
    }
}

TEST(PGCNames, FirstPlayHasNoDefaultName) {
    Project project("DR = { PGC = [ F = { domain = \"FP\" } ] }");
    PGCEditor pgc = project.Chain("F");
    try {
        PGCNames::MakeDefaultName(project.root, pgc);
        ADD_FAILURE() << "no error";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetDomain(), kDomainDVD);
        EXPECT_EQ(error.GetError(), -43002);
        EXPECT_STREQ(error.what(), "Wrong PGC Type");
    }
}

TEST(PGCTiming, MinimumPlayTimeAndFrameDurationFollowTheTelevisionSystem) {
    Project ntsc;
    Project pal("DR = { overview = { isNTSC = false } }");
    EXPECT_NEAR(PGCTiming::MinimumPlayTime(ntsc.root), 0.4004, 1e-12);
    EXPECT_NEAR(DROverview::FrameDuration(ntsc.root), 1001.0 / 30000.0, 1e-15);
    EXPECT_DOUBLE_EQ(PGCTiming::MinimumPlayTime(pal.root), 0.4);
    EXPECT_DOUBLE_EQ(DROverview::FrameDuration(pal.root), 0.04);
    EXPECT_DOUBLE_EQ(PGCTiming::MinimumPlayTimeOf(pal.root.GetOverview()), 0.4);
}

// A PAL title with video 0-10 s, audio 0-8 s and chapters at 0 and 5 s; a PAL manager menu with video,
// subpicture and highlight 0-4 s and one entry point.
constexpr const char* kTimingProject = R"(DR = { overview = { isNTSC = false };
  PGC = [ T = { domain = "VTS";
                entryPoint = [ e0 = { pgcRelativeTime = 0.0 }, e1 = { pgcRelativeTime = 5.0 } ];
                track = [ v = { trackType = "VIDEO"; Stream = [ s = { pgcRelativeStartTime = 0.0; pgcRelativePlayTime = 10.0 } ] },
                          a = { trackType = "AUDIO"; Stream = [ s = { pgcRelativeStartTime = 0.0; pgcRelativePlayTime = 8.0 } ] } ] },
          M = { domain = "VMGM";
                entryPoint = [ e0 = { pgcRelativeTime = 0.0 } ];
                track = [ v = { trackType = "VIDEO"; Stream = [ s = { pgcRelativeStartTime = 0.0; pgcRelativePlayTime = 4.0 } ] },
                          p = { trackType = "SUBPICTURE"; Stream = [ s = { pgcRelativeStartTime = 0.0; pgcRelativePlayTime = 4.0 } ] },
                          h = { trackType = "HILITE"; Stream = [ s = { pgcRelativeStartTime = 0.0; pgcRelativePlayTime = 4.0 } ] } ] },
          F = { domain = "FP" },
          E = { domain = "VTS" } ] })";

// The play time of the last segment of the chain's first track of the type.
double OverlayPlay(PGCEditor& pgc, int32_t type) {
    return pgc.GetTrackOfType(type, 0).GetLastSegment().GetPgcRelativePlayTime();
}

TEST(PGCTiming, EndModesExtraTimeAndOverlaysTable) {
    Project project(kTimingProject);
    struct Row {
        const char* chain;
        const char* step;
        std::function<void(PGCEditor&)> apply;
        uint32_t mode;
        double extra;
        double userPlayTime;
        double overlayPlay; // subpicture and highlight; 0 for the title
    };
    const Row rows[] = {
        {"T", "as read", [](PGCEditor&) {}, 2, 0.0, 0.0, 0.0},
        {"T", "hold", PGCTiming::SetHoldAtEnd, 0, 0.0, 0.0, 0.0},
        {"T", "clear", PGCTiming::ClearEnd, 2, 0.0, 0.0, 0.0},
        {"T", "run on 3", [](PGCEditor& p) { PGCTiming::SetExtraTime(p, 3.0); }, 1, 3.0, 13.0, 0.0},
        {"T", "clear", PGCTiming::ClearEnd, 2, 0.0, 0.0, 0.0},
        // No extra time: the end of the longest track, at least the minimum.
        {"T", "run on 0", [](PGCEditor& p) { PGCTiming::SetExtraTime(p, 0.0); }, 2, 0.0, 10.0, 0.0},
        {"M", "as read", [](PGCEditor&) {}, 2, 0.0, 0.0, 4.0},
        {"M", "run on 2", [](PGCEditor& p) { PGCTiming::SetExtraTime(p, 2.0); }, 1, 2.0, 0.0, 6.0},
        {"M", "clear", PGCTiming::ClearEnd, 2, 0.0, 0.0, 4.0},
        {"M", "hold", PGCTiming::SetHoldAtEnd, 0, 0.0, 0.0, 4.0},
        // Overlays are never shortened below the minimum play time.
        {"M", "overlays to 0.1", [](PGCEditor& p) { PGCTiming::ExtendOverlays(p, 0.1); }, 0, 0.0, 0.0, 0.4},
        // Any other chain is left unchanged and runs on nothing.
        {"F", "run on 5", [](PGCEditor& p) { PGCTiming::SetExtraTime(p, 5.0); }, 2, 0.0, 0.0, 0.0},
        // A title without tracks gets the minimum play time.
        {"E", "run on 0", [](PGCEditor& p) { PGCTiming::SetExtraTime(p, 0.0); }, 2, 0.4, 0.4, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.chain) + ": " + row.step);
        PGCEditor pgc = project.Chain(row.chain);
        row.apply(pgc);
        EXPECT_EQ(PGCTiming::GetEndMode(pgc), row.mode);
        EXPECT_DOUBLE_EQ(PGCTiming::GetExtraTime(pgc), row.extra);
        EXPECT_DOUBLE_EQ(pgc.GetUserPlayTime(), row.userPlayTime);
        if (pgc.IsMenu()) {
            EXPECT_DOUBLE_EQ(OverlayPlay(pgc, 3), row.overlayPlay);
            EXPECT_DOUBLE_EQ(OverlayPlay(pgc, 4), row.overlayPlay);
        }
    }
    PGCEditor title = project.Chain("T");
    EXPECT_DOUBLE_EQ(PGCTiming::ContentEnd(title), 10.0);
}

TEST(PGCTiming, NonFiniteTimesAreRefusedAndChangeNothing) {
    Project project(kTimingProject);
    PGCEditor title = project.Chain("T");
    PGCEditor menu = project.Chain("M");
    PGCTiming::SetExtraTime(title, 1.0);
    const std::string before = roottest::TreeText(*project.tree);
    for (const double bad :
         {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(PGCTiming::SetExtraTime(title, bad), KV_X);
        EXPECT_THROW(PGCTiming::SetExtraTime(menu, bad), KV_X);
        EXPECT_THROW(PGCTiming::ExtendOverlays(menu, bad), KV_X);
    }
    EXPECT_EQ(roottest::TreeText(*project.tree), before);
    EXPECT_DOUBLE_EQ(title.GetUserPlayTime(), 11.0);
}

} // namespace pgctiming_test
