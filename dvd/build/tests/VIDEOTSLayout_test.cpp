// Tests of the build's title-set layout and build context: lookups by name and number, unassigned numbers,
// numbering from the volume on first use.
#include <gtest/gtest.h>

#include <string>

#include "dvd/build/VIDEOTSLayout.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace layouttest {

// "DVer <code> <text>" of the engine error the call raises, or "no error".
template <class Call> std::string LayoutError(Call&& call) {
    try {
        call();
    } catch (const KV_X& error) {
        return std::string(error.GetDomain() == 'DVer' ? "DVer " : "other ") +
               std::to_string(error.GetError()) + " " + error.what();
    }
    return "no error";
}

} // namespace layouttest

TEST(VIDEOTSLayout, LookupsByNameAndNumber) {
    VIDEOTSLayout layout;
    EXPECT_EQ(layout.Manager().GetNumber(), 0);
    EXPECT_EQ(&layout.GetByNumber(0), &layout.Manager());
    VIDEOTSLayout::VTS& a = layout.GetOrCreate("A");
    EXPECT_EQ(&layout.GetOrCreate("A"), &a);
    EXPECT_EQ(layout.Count(), 1u);
    EXPECT_FALSE(a.HasNumber());
    EXPECT_EQ(layouttest::LayoutError([&] { a.GetNumber(); }), "DVer -1 VIDEOTSLayout not ready.");
    EXPECT_EQ(layouttest::LayoutError([&] { layout.GetByNumber(1); }),
              "DVer -1 VIDEOTSLayout::VTS not found.");
    a.SetNumber(1);
    EXPECT_EQ(&layout.GetByNumber(1), &a);
    EXPECT_EQ(&layout.Get("A"), &a);
    EXPECT_EQ(layouttest::LayoutError([&] { layout.Get("a"); }), "DVer -1 VIDEOTSLayout::VTS not found.");
    EXPECT_EQ(layouttest::LayoutError([&] { layout.Get(""); }), "DVer -1 VIDEOTSLayout::VTS not found.");
}

TEST(VIDEOTSLayout, VolumeNumbersItsTitleSetsOnFirstUse) {
    CVolumeNode volume;
    volume.AppendTitleSet("Second");
    volume.AppendTitleSet("First");
    VIDEOTSLayout& layout = volume.Layout();
    EXPECT_EQ(&volume.Layout(), &layout);
    EXPECT_EQ(layout.Count(), 2u);
    EXPECT_EQ(layout.Get("Second").GetNumber(), 1);
    EXPECT_EQ(layout.Get("First").GetNumber(), 2);
    EXPECT_EQ(layout.GetByNumber(2).GetName(), "First");

    CVolumeNode bare;
    EXPECT_EQ(bare.Layout().Count(), 0u);
}

TEST(VIDEOTSLayout, EntryPositionsFollowFromStartAndSizes) {
    VIDEOTSLayout layout;
    VIDEOTSLayout::VTS& entry = layout.GetOrCreate("A");
    EXPECT_EQ(entry.GetExtent(), 0u);
    entry.SetIFOSize(10);
    entry.SetMenuVOBSize(100);
    entry.SetTitleVOBSize(500);
    entry.SetStart(1000);
    EXPECT_EQ(entry.GetIFOSector(), 890u);     // S - M - I
    EXPECT_EQ(entry.GetMenuVOBSector(), 900u); // S - M
    EXPECT_EQ(entry.GetExtent(), 620u);        // IFO, menu VOB, title VOBs, BUP
    EXPECT_EQ(layout.Get("A").GetTitleVOBSize(), 500u);
}
