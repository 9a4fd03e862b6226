// Program-chain editor: domain codes, overview name, defaults, the way up and registration.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "PgcTestSupport.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PGCOverviewEditor.h"
#include "dvd/model/TrackArray.h"
#include "dvd/platform/base/text/TextConversion.h"

using namespace pgctest;

TEST(PgcEditorDomain, TextsAndCodes) {
    struct Row {
        const char* text; // stored through SetDomain
        int32_t code;
        bool menu, title, firstPlay;
    };
    // The text is matched exactly: lower case or a trailing blank makes it unknown, which gives
    // code 5, the same as an empty text. AMGM has a code of its own but is not a menu.
    const Row rows[] = {
        {"FP", 1, false, false, true},    {"VMGM", 2, true, false, false},  {"VTSM", 3, true, false, false},
        {"VTS", 4, false, true, false},   {"AMGM", 6, false, false, false}, {"AG", 7, false, false, false},
        {"", 5, false, false, false},     {"vts", 5, false, false, false},  {"VTS ", 5, false, false, false},
        {"MENU", 5, false, false, false},
    };
    for (const Row& row : rows) {
        PgcDocument doc;
        doc.pgc.SetDomain(row.text);
        SCOPED_TRACE(row.text);
        EXPECT_EQ(doc.pgc.GetDomainType(), row.code);
        EXPECT_EQ(doc.pgc.IsMenu(), row.menu);
        EXPECT_EQ(doc.pgc.IsTitle(), row.title);
        EXPECT_EQ(doc.pgc.IsFirstPlay(), row.firstPlay);
    }
}

TEST(PgcEditorDomain, SetDomainTypeStoresTheText) {
    struct Row {
        int32_t code;
        const char* text;
    };
    const Row rows[] = {{1, "FP"}, {2, "VMGM"}, {3, "VTSM"}, {4, "VTS"}, {6, "AMGM"},
                        {7, "AG"}, {5, ""},     {0, ""},     {8, ""},    {-1, ""}};
    for (const Row& row : rows) {
        PgcDocument doc;
        // A known domain is stored first, so codes without a text have to remove the key and not
        // just leave it unset.
        doc.pgc.SetDomainType(4);
        doc.pgc.SetDomainType(row.code);
        EXPECT_EQ(doc.pgc.GetDomain(), row.text) << row.code;
        EXPECT_EQ(doc.pgc.HasChild("domain"), *row.text != '\0') << row.code; // "" is never stored
    }
    PgcDocument fresh;
    EXPECT_EQ(fresh.pgc.GetDomainType(), 5); // no domain key at all
}

TEST(PgcEditorOverview, ReachedThroughTheProgramChain) {
    PgcDocument doc;
    EXPECT_FALSE(doc.pgc.HasChild("overview"));
    // Asking for the overview is what creates the child.
    PGCOverviewEditor overview = doc.pgc.GetOverview();
    EXPECT_TRUE(doc.pgc.HasChild("overview"));
    EXPECT_EQ(overview.GetUserName(), "");
    EXPECT_FALSE(overview.GetSelected());
    // The narrow name holds the single byte E9, which is stored as the 16-bit character U+00E9.
    overview.SetUserName("Main Menu \xE9");
    EXPECT_EQ(overview.GetUserName(), "Main Menu \xE9");
    // The narrow GetUserName() hides the 16-bit one of the base class, so the base has to be named
    // to reach the stored form.
    EXPECT_EQ(overview.PGCOverviewEditorBase::GetUserName(), u"Main Menu \u00E9");
}

TEST(PgcEditorOverview, NameOutsideTheCodePageDoesNotSurviveNarrowing) {
    PgcDocument doc;
    PGCOverviewEditor overview = doc.pgc.GetOverview();
    // U+00FC comes through narrowing in many code pages, but the Chinese character U+4E2D makes
    // the name as a whole fail the round trip.
    const std::u16string wide = u"Men\u00FC \u4E2D";
    overview.PGCOverviewEditorBase::SetUserName(wide);
    EXPECT_EQ(overview.PGCOverviewEditorBase::GetUserName(), wide); // the 16-bit form is stored
    EXPECT_NE(NarrowToWide(overview.GetUserName()), wide);
}

TEST(PgcEditorOverview, LoneSurrogatesInAStoredNamePassNarrowing) {
    // A project file may hold half of a surrogate pair; narrowing such a name fails as any name
    // outside the code page does (an empty text), without raising, and the stored form stays.
    PgcDocument doc;
    PGCOverviewEditor overview = doc.pgc.GetOverview();
    // The first literal is split because a hex escape takes in all hex digits that follow: without
    // the break, B would become part of the escape after D800.
    for (const std::u16string& wide : {std::u16string(u"A\xD800"
                                                      u"B"),
                                       std::u16string(u"\xDFFF"), std::u16string(u"end\xDBFF")}) {
        overview.PGCOverviewEditorBase::SetUserName(wide);
        std::string narrow;
        EXPECT_NO_THROW(narrow = overview.GetUserName());
        EXPECT_EQ(narrow, "");
        // Reading the narrow form must not write anything back, or the stored name would be lost.
        EXPECT_EQ(overview.PGCOverviewEditorBase::GetUserName(), wide);
    }
}

TEST(PgcEditorParent, TrackListFindsItsProgramChain) {
    PgcDocument doc;
    const TrackArray tracks = doc.Tracks();
    PGCEditor* pgc = tracks.GetParentPGC();
    ASSERT_NE(pgc, nullptr);
    // The parent comes back as an editor on the same node as the document's own program chain.
    EXPECT_TRUE(pgc->IsSameNode(doc.pgc));
    EXPECT_STREQ(pgc->GetClassName(), "DravelCore::PGCEditorBase");
}

TEST(PgcEditorRegistration, FactoryHandsOutTheRegisteredClasses) {
    PGCEditor::RegisterPrototypes();
    PGCEditor::RegisterPrototypes(); // again: each prototype replaced once
    const SchemaClass& pgc = DravelCore::PGCEditorBase::kSchema;
    // The empty path stands for the class itself; longer paths walk down through children and list
    // elements.
    EXPECT_NE(dynamic_cast<PGCEditor*>(pgc.FindEditor("")), nullptr);
    EXPECT_NE(dynamic_cast<PGCOverviewEditor*>(pgc.FindEditor("overview")), nullptr);
    EXPECT_NE(dynamic_cast<TrackArray*>(pgc.FindEditor("track")), nullptr);
    // The element name is free: a list hands out the same editor class whatever its elements are
    // called.
    EXPECT_NE(dynamic_cast<TrackEditor*>(pgc.FindEditor("track/anyName")), nullptr);
    EXPECT_NE(dynamic_cast<SegmentEditor*>(pgc.FindEditor("track/Atrk/Stream/Bstrm")), nullptr);
    // An unknown child gives null, so callers have to test the result before use.
    EXPECT_EQ(pgc.FindEditor("nothing"), nullptr);
}

TEST(PgcEditorDefaults, NewProgramChainReadsItsKeyDefaults) {
    for (const bool bound : {false, true}) {
        PgcDocument doc(bound);
        EXPECT_TRUE(doc.pgc.GetUseGlobalPalette());
        // This is 0xFFFFFFFF, the largest 32-bit value, and not 0 as for the time interval below.
        EXPECT_EQ(doc.pgc.GetTitleOrderingNumber(), 4294967295u);
        EXPECT_EQ(doc.pgc.GetTimeInterval(), 0u);
        EXPECT_EQ(doc.pgc.GetDomainType(), 5);
        EXPECT_FALSE(doc.pgc.IsMenu() || doc.pgc.IsTitle() || doc.pgc.IsFirstPlay());
        EXPECT_EQ(doc.pgc.GetTrackArray().GetChildCount(), 0u);
    }
}

TEST(PgcEditorOverview, ClusterNavigationTakesAnyNumber) {
    PgcDocument doc;
    PGCOverviewEditor overview = doc.pgc.GetOverview();
    // The number goes through the enumeration type unchecked and comes back unchanged, so readers
    // cannot count on a named value.
    overview.SetClusterNavigation(static_cast<MenuCluster::eClusterNavigationType>(123456u));
    EXPECT_EQ(static_cast<uint32_t>(overview.GetClusterNavigation()), 123456u);
}

namespace {

uint32_t UopCount(const PGCEditor& pgc) {
    // Counts the stored elements in the tree itself. GetUOP() cannot show the size, as it gives
    // false both for a stored false and for a missing element.
    return BoolArrayKey::Count(DravelCore::PGCKeys::UOP, pgc.AsTree());
}

} // namespace

TEST(PgcEditorUOP, SettingABitPadsTheArrayAndOneUndoRestoresIt) {
    for (const bool bound : {false, true}) {
        PgcDocument doc(bound);
        EXPECT_FALSE(doc.pgc.GetUOP(24)); // no array at all
        doc.pgc.SetUOP(0, true);
        // Writing bit 2 to a one-element array first adds element 1, so the array has three
        // elements before bit 1 is written.
        doc.pgc.SetUOP(2, true);
        doc.pgc.SetUOP(1, false);
        ASSERT_EQ(UopCount(doc.pgc), 3u); // rewriting element 1 did not grow the array
        EXPECT_FALSE(doc.pgc.GetUOP(24)); // beyond the three elements

        // The action groups all changes up to EndAction(), which lets a single undo take them back
        // together.
        const uint32_t action = doc.accessor.BeginAction(1);
        doc.pgc.SetUOP(24, true);
        doc.accessor.EndAction(action);
        // The array grows from 3 to 25 elements: 21 padding elements for bits 3 to 23, then bit 24
        // itself.
        ASSERT_EQ(UopCount(doc.pgc), 25u);
        EXPECT_TRUE(doc.pgc.GetUOP(0));
        EXPECT_FALSE(doc.pgc.GetUOP(1));
        EXPECT_TRUE(doc.pgc.GetUOP(2));
        for (uint32_t bit = 3; bit < 24; ++bit) EXPECT_FALSE(doc.pgc.GetUOP(bit)) << bit;
        EXPECT_TRUE(doc.pgc.GetUOP(24));

        doc.accessor.Undo(doc.root.Get(), false); // the padding and the write of bit 24 together
        EXPECT_EQ(UopCount(doc.pgc), 3u) << (bound ? "bound" : "plain");
        // The undo goes back to the state before the action and leaves the earlier separate writes
        // in place.
        EXPECT_TRUE(doc.pgc.GetUOP(2));
    }
}
