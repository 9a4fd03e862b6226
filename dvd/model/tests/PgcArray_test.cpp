// Tests of the program-chain list: filtered iterators, counts, the parental reset, working lists, the client
// cache and the program chain's registration.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "dvd/model/ButtonActionEditor.h"
#include "dvd/model/ColorPaletteEditor.h"
#include "dvd/model/CommandEditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCControlEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PGCOverviewEditor.h"
#include "dvd/model/SlideshowEditors.h"
#include "dvd/model/TrackArray.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/editors/EditorErrors.h"
#include "dvd/vocabulary/ProgramChainKeys.h"

namespace {

// Six program chains: a title-set menu, an audio manager menu, a title, a video manager menu, the
// first play and a slideshow title; the menu at index 3 and the title at 2 are selected.
const char* const kPgcArrayProject = "DR = { PGC = [ Apgc = { domain = \"VTSM\" },\n"
                                     "  Bpgc = { domain = \"AMGM\"; overview = { selected = true } },\n"
                                     "  Cpgc = { domain = \"VTS\"; overview = { selected = true } },\n"
                                     "  Dpgc = { domain = \"VMGM\"; overview = { selected = true } },\n"
                                     "  Epgc = { domain = \"FP\" },\n"
                                     "  Fpgc = { domain = \"VTS\"; slideshow = { isSlideshow = true } } ] }";

struct PgcArrayProject {
    NodePtr tree;
    NodePtr undo{new AVTree(InternName("undo"))};
    DREditor root;

    explicit PgcArrayProject(const std::string& text = kPgcArrayProject, bool bound = false)
        : tree(roottest::ParseTree(text)), root(tree->AsMultiNode(), AVUndoAccessor(undo.Get())) {
        roottest::EnsurePrototypes();
        if (bound) root.BindSchema(10);
    }
};

template <class Iterator> std::vector<uint32_t> Visited(Iterator it, const Iterator& end) {
    std::vector<uint32_t> indexes;
    for (; !(it == end); ++it) indexes.push_back(it.Index());
    return indexes;
}

// The class of the prototype the program chain's factory gives for the path; "null" for none.
std::string PgcPrototypeAt(const std::string& path) {
    const EditorBase* prototype = DravelCore::PGCEditorBase::kSchema.FindEditor(path);
    return prototype == nullptr ? "null" : typeid(*prototype).name();
}

// The overview's ptlCountryCode (the generated class has no getter: nothing else reads it).
uint32_t CountryCodeOf(PGCEditor pgc) {
    return FieldKey::Get<uint32_t>(DravelCore::PGCOverviewKeys::ptlCountryCode, *pgc.GetOverview().GetNode());
}

template <class T> std::string ClassName() {
    return typeid(T).name();
}

} // namespace

TEST(PgcArrayIteration, FiltersVisitMenusTitlesAndSlideshowsInOrder) {
    for (const bool bound : {false, true}) {
        PgcArrayProject project(kPgcArrayProject, bound);
        const PGCArray pgcs = project.root.GetPGCArray();
        // The audio manager menu (index 1) is no menu here.
        EXPECT_EQ(Visited(pgcs.MenuBegin(), pgcs.MenuEnd()), (std::vector<uint32_t>{0, 3})) << bound;
        EXPECT_EQ(Visited(pgcs.TitleBegin(), pgcs.TitleEnd()), (std::vector<uint32_t>{2, 5})) << bound;
        EXPECT_EQ(Visited(pgcs.SlideshowBegin(), pgcs.SlideshowEnd()), (std::vector<uint32_t>{5})) << bound;
        EXPECT_EQ((*pgcs.TitleBegin()).GetName(), "Cpgc");
        EXPECT_EQ(pgcs.CountMenuPGCs(), 2u);
        EXPECT_EQ(pgcs.CountTitlePGCs(), 2u);
        EXPECT_EQ(pgcs.CountSelectedMenuPGCs(), 1u);  // Dpgc; Bpgc is selected but no menu
        EXPECT_EQ(pgcs.CountSelectedTitlePGCs(), 1u); // Cpgc
    }
}

TEST(PgcArrayIteration, NoMatchGivesBeginEqualToEndAndAdvancingStopsAtTheEnd) {
    PgcArrayProject titlesOnly(
        "DR = { PGC = [ Apgc = { domain = \"VTS\" }, Bpgc = { domain = \"AMGM\" } ] }");
    const PGCArray pgcs = titlesOnly.root.GetPGCArray();
    EXPECT_TRUE(pgcs.MenuBegin() == pgcs.MenuEnd());
    EXPECT_EQ(pgcs.MenuBegin().Index(), 2u);
    EXPECT_EQ(pgcs.CountMenuPGCs(), 0u);
    PGCArray::TitleIterator it = pgcs.TitleBegin();
    it += 5; // past the only title: stops at the count
    EXPECT_EQ(it.Index(), 2u);

    PgcArrayProject empty("DR = { PGC = [ ] }");
    const PGCArray none = empty.root.GetPGCArray();
    EXPECT_TRUE(none.TitleBegin() == none.TitleEnd());
    EXPECT_EQ(none.CountTitlePGCs(), 0u);
    // An unbound list: every iterator at 0, advancing does nothing.
    const PGCArray unbound;
    PGCArray::MenuIterator nothing = unbound.MenuBegin();
    ++nothing;
    EXPECT_EQ(nothing.Index(), 0u);
}

TEST(PgcArrayParental, ResetWritesZeroAndTheNoCountryCode) {
    for (const bool bound : {false, true}) {
        PgcArrayProject project(
            "DR = { PGC = [ Apgc = { PTL_ID_FLD = 7; overview = { ptlCountryCode = 17 } }, "
            "Bpgc = { } ] }",
            bound);
        PGCArray pgcs = project.root.GetPGCArray();
        // The overview's default country code is not the code the reset writes.
        EXPECT_EQ(CountryCodeOf(pgcs.GetAt(1)), 808475226u);
        pgcs.ResetParentalFields();
        for (PGCEditor pgc : pgcs) {
            EXPECT_EQ(pgc.GetPTL_ID_FLD(), 0u) << pgc.GetName();
            EXPECT_EQ(CountryCodeOf(pgc), 23130u) << pgc.GetName();
        }
        // Stored in the project file as the number.
        EXPECT_NE(roottest::TreeText(*project.tree).find("ptlCountryCode = 23130"), std::string::npos);
    }
}

TEST(PgcArrayWorkingList, KeptUnderAPGCArrayChildOfAnyNode) {
    PgcArrayProject project("DR = { PGC = [ Apgc = { } ] }");
    PGCEditor owner = project.root.GetPGCArray().GetAt(0);
    PGCArray working(owner);
    EXPECT_EQ(working.GetElementClass(), &PGCArray::WorkingListElement());
    EXPECT_EQ(PGCArray::WorkingListElement().Text(), "PGC");
    PGCEditor added = working.Append();
    EXPECT_EQ(added.GetName(), "APGC");
    EXPECT_TRUE(owner.HasChild("PGCArray"));
    // Made again over the same child.
    EXPECT_EQ(PGCArray(owner).GetChildCount(), 1u);
}

TEST(PgcArrayCache, MadeOnceAndKeptWithTheNode) {
    PgcArrayProject project("DR = { PGC = [ Apgc = { } ] }");
    PGCEditor pgc = project.root.GetPGCArray().GetAt(0);
    PGCCache& first = pgc.GetPGCCache();
    EXPECT_EQ(first.GetBudget(), 0u);
    EXPECT_EQ(first.GetSecondWord(), 0u);
    pgc.SetCachedBudget(150, 0);
    first.Set(first.GetBudget(), 9);
    // Another editor of the same node sees the same cache.
    PGCEditor again = project.root.GetPGCArray().GetAt(0);
    PGCCache& second = again.GetPGCCache();
    EXPECT_EQ(&second, &first);
    EXPECT_EQ(second.GetBudget(), 150u);
    EXPECT_EQ(second.GetSecondWord(), 9u);
    // A copy of the cache copies both words.
    std::unique_ptr<AVUndo::ClientCache> copy(second.Clone());
    auto* copied = dynamic_cast<PGCCache*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetBudget(), 150u);
    EXPECT_EQ(copied->GetSecondWord(), 9u);
}

TEST(PgcArrayCache, ForeignCacheAndUnboundEditorAreRefused) {
    PgcArrayProject project("DR = { PGC = [ Apgc = { } ] }");
    PGCEditor pgc = project.root.GetPGCArray().GetAt(0);
    pgc.SetCache(new AVUndo::ClientCache());
    EXPECT_EQ(testsupport::Raised([&] { pgc.GetPGCCache(); }), "KV_X KVer 1");
    EXPECT_EQ(testsupport::Raised([&] { pgc.SetCachedBudget(1, 0); }), "KV_X KVer 1");
    PGCEditor unbound;
    EXPECT_EQ(testsupport::Raised([&] { unbound.GetPGCCache(); }),
              "Use of invalid editor : DravelCore::PGCEditorBase");
}

TEST(PgcArrayRegistration, TenStepsGiveEveryChildClassAndTheProgramChain) {
    using namespace DravelCore;
    // Empty the slots the ten steps fill, then register.
    PGCKeys::kPrototype.Reset();
    for (NameRecord* element :
         {&PGCKeys::entryPointElement, &PGCKeys::eDVDTimeMarkerElement, &PGCKeys::PGC_AST_CTLTElement,
          &PGCKeys::PGC_PLTElement, &PGCKeys::PGC_SPST_CTLTElement, &PGCKeys::PostCommandElement,
          &PGCKeys::PreCommandElement, &PGCKeys::trackElement})
        element->Prototype().Reset();
    EXPECT_EQ(PgcPrototypeAt(""), "null");
    EXPECT_EQ(PgcPrototypeAt("track"), "null");
    PGCEditor::RegisterPrototypes();

    struct Row {
        const char* path;
        std::string editorClass;
    };
    const Row rows[] = {
        {"entryPoint", ClassName<EntryPointArray>()},                // 1
        {"entryPoint/Abp", ClassName<EntryPointEditor>()},           // 1
        {"entryPoint/Abp/CellCommand", ClassName<CommandArray>()},   // 1
        {"eDVDTimeMarker", ClassName<eDVDTimeMarkerArray>()},        // 2
        {"eDVDTimeMarker/Atm", ClassName<eDVDTimeMarkerEditor>()},   // 2
        {"overview", ClassName<PGCOverviewEditor>()},                // 3
        {"slideshow", ClassName<SlideshowEditor>()},                 // 4
        {"timeline", ClassName<TimelineEditor>()},                   // 4
        {"GlobalRCOverride", ClassName<GlobalRCOverrideEditor>()},   // 4
        {"PGC_AST_CTLT", ClassName<AudStreamControlArray>()},        // 5
        {"PGC_AST_CTLT/x", ClassName<AudStreamControlEditor>()},     // 5
        {"PGC_NV_CTL", ClassName<NavigationControlEditor>()},        // 5
        {"PGC_PLT", ClassName<ColorPaletteArray>()},                 // 6
        {"PGC_PLT/Acp", ClassName<ColorPaletteEditor>()},            // 6
        {"PGC_SPST_CTLT", ClassName<SPStreamControlArray>()},        // 7
        {"PGC_SPST_CTLT/Asctl", ClassName<SPStreamControlEditor>()}, // 7
        {"PostCommand", ClassName<CommandArray>()},                  // 8
        {"PreCommand", ClassName<CommandArray>()},                   // 8
        {"PreCommand/Acmd", ClassName<CommandEditor>()},             // 8
        {"track", ClassName<TrackArray>()},                          // 9
        {"track/Atrk", ClassName<TrackEditor>()},                    // 9
        {"track/Atrk/Stream/Astrm", ClassName<SegmentEditor>()},     // 9
        {"", ClassName<PGCEditor>()},                                // 10
        {"nothing", "null"},
    };
    for (const Row& row : rows) EXPECT_EQ(PgcPrototypeAt(row.path), row.editorClass) << row.path;
    // The list prototypes carry their element kinds.
    const auto* commands =
        dynamic_cast<const EditorContainerBase*>(PGCEditorBase::kSchema.FindEditor("PostCommand"));
    ASSERT_NE(commands, nullptr);
    EXPECT_EQ(commands->GetElementClass(), &PGCKeys::PostCommandElement);
}
