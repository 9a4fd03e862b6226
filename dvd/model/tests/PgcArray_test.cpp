// Tests of the program-chain list: filtered iterators, counts, the parental reset, working lists, the client
// cache and the program chain's registration.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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
#include "dvd/tree/undo/LoggedEdits.h"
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

namespace {

// The list's answers, through the questions the list's index serves: the counts, which of the names
// are taken by a menu (M) or a title (T), and the selected menus and titles in order.
std::string IndexAnswers(const PGCArray& pgcs, const std::vector<std::string>& names) {
    std::string text = "menus " + std::to_string(pgcs.CountMenuPGCs()) + ", titles " +
                       std::to_string(pgcs.CountTitlePGCs()) + ";";
    for (const std::string& name : names) {
        const std::u16string wide(name.begin(), name.end());
        text += " " + name + (pgcs.HasUserName(true, wide) ? "M" : "") +
                (pgcs.HasUserName(false, wide) ? "T" : "");
    }
    for (const bool menus : {true, false}) {
        text += menus ? "; selected menus" : "; selected titles";
        for (PGCEditor pgc : pgcs.GetSelectedChains(menus)) text += " " + pgc.GetName();
    }
    return text;
}

// The same answers read chain by chain through the chains' editors, in array order.
std::string WalkedAnswers(const PGCArray& pgcs, const std::vector<std::string>& names) {
    uint32_t menus = 0;
    uint32_t titles = 0;
    std::vector<std::string> menuNames, titleNames, selectedMenus, selectedTitles;
    for (PGCEditor pgc : pgcs) {
        const bool menu = pgc.IsMenu();
        if (!menu && !pgc.IsTitle()) continue;
        ++(menu ? menus : titles);
        // A chain without an overview has the empty name and is not selected (and reading them
        // through the editor would make the overview).
        const bool overview = pgc.HasChild("overview");
        (menu ? menuNames : titleNames).push_back(overview ? pgc.GetUserName() : std::string());
        if (overview && pgc.IsSelected()) (menu ? selectedMenus : selectedTitles).push_back(pgc.GetName());
    }
    const auto has = [](const std::vector<std::string>& list, const std::string& name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    std::string text = "menus " + std::to_string(menus) + ", titles " + std::to_string(titles) + ";";
    for (const std::string& name : names)
        text += " " + name + (has(menuNames, name) ? "M" : "") + (has(titleNames, name) ? "T" : "");
    text += "; selected menus";
    for (const std::string& name : selectedMenus) text += " " + name;
    text += "; selected titles";
    for (const std::string& name : selectedTitles) text += " " + name;
    return text;
}

} // namespace

// The counts, names and selection the list keeps beside its node follow every kind of edit made
// between two questions: appends, insertions, erasures, moves, renames, domain and selection
// changes, overviews and whole chains replaced, undo, and a copy of the document edited apart.
TEST(PgcArrayIndex, AnswersAsAWalkOverTheChainsAfterEveryKindOfEdit) {
    const std::vector<std::string> names = {"",      "Movie 1", "Menu 1",  "Renamed",
                                            "Whole", "Temp",    "Movie 9", "Menu 7"};
    const char* const text =
        "DR = { PGC = [ Apgc = { domain = \"VTSM\"; overview = { userName = \"Menu 1\" } },\n"
        "  Bpgc = { domain = \"VTS\"; overview = { userName = \"Movie 1\"; selected = true } },\n"
        "  Cpgc = { domain = \"VTS\"; overview = { userName = \"Movie 1\" } },\n"
        "  Dpgc = { domain = \"VMGM\"; overview = { selected = true } }, Epgc = { domain = \"FP\" } ] }";
    for (const bool bound : {false, true}) {
        SCOPED_TRACE(bound ? "bound" : "plain");
        PgcArrayProject project(text, bound);
        PGCArray pgcs = project.root.GetPGCArray();
        const auto at = [&](uint32_t index) { return pgcs.GetAt(index); };
        struct Step {
            const char* what;
            std::function<void()> edit;
        };
        const NodePtr overview = roottest::ParseTree("overview = { userName = \"Whole\"; selected = true }");
        const Step steps[] = {
            {"as read", [] {}},
            {"appended, named, selected",
             [&] {
                 PGCEditor added = pgcs.Append();
                 added.SetDomainType(4);
                 added.SetUserName("Movie 9");
                 added.SetSelected(true);
             }},
            {"renamed", [&] { at(2).SetUserName("Renamed"); }},
            {"one of two equal names renamed", [&] { at(1).SetUserName("Temp"); }},
            {"a menu made a title", [&] { at(0).SetDomainType(4); }},
            {"deselected", [&] { at(3).SetSelected(false); }},
            {"inserted first", [&] { pgcs.InsertAt(0).SetDomainType(2); }},
            {"named without an overview before", [&] { at(0).SetUserName("Menu 7"); }},
            {"erased", [&] { pgcs.Erase(2); }},
            {"moved", [&] { pgcs.Move(0, pgcs.GetCount()); }},
            {"overview replaced", [&] { at(1).SetNamedChild(*overview->AsMultiNode(), "overview"); }},
            {"a chain's contents replaced",
             [&] {
                 AVUndo::LogSetChildAt(*pgcs.GetNode(), 0, AVTreeRef(at(3).GetNode()),
                                       &project.root.GetAccessor());
             }},
            {"renamed and undone",
             [&] {
                 {
                     AVUndo::Action action(project.root, 99);
                     at(0).SetUserName("Whole");
                     action.Commit();
                 }
                 project.root.GetAccessor().Undo(project.tree.Get(), false);
             }},
            {"a copy of the document edited",
             [&] {
                 const NodePtr copy(project.tree->Clone());
                 DREditor other(copy->AsMultiNode(), AVUndoAccessor());
                 EXPECT_EQ(IndexAnswers(other.GetPGCArray(), names), WalkedAnswers(pgcs, names));
                 other.GetPGCArray().GetAt(0).SetUserName("Temp");
                 other.GetPGCArray().Erase(1);
             }},
            {"all erased", [&] { pgcs.Clear(); }},
        };
        for (const Step& step : steps) {
            step.edit();
            EXPECT_EQ(IndexAnswers(pgcs, names), WalkedAnswers(pgcs, names)) << step.what;
        }
    }
}

// A list node whose client cache is of another class keeps no index: the questions walk the chains.
TEST(PgcArrayIndex, AListWithAnotherClientCacheIsWalked) {
    PgcArrayProject project;
    PGCArray pgcs = project.root.GetPGCArray();
    pgcs.SetCache(new AVUndo::ClientCache());
    const std::vector<std::string> names = {"", "Movie 1"};
    EXPECT_EQ(IndexAnswers(pgcs, names),
              "menus 2, titles 2; MT Movie 1; selected menus Dpgc; selected titles Cpgc");
    pgcs.GetAt(5).SetUserName("Movie 1");
    pgcs.GetAt(2).SetSelected(false);
    EXPECT_EQ(IndexAnswers(pgcs, names), WalkedAnswers(pgcs, names));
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
