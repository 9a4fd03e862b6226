// Tests of the DVD-Audio zone and the audio manager: title-set counts, the manager's menu units and
// search pointers, the child factories of their kinds and their start-up registration.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <typeinfo>
#include <vector>

#include "dvd/model/AudioZoneEditors.h"
#include "dvd/model/ButtonActionEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TextDataEditor.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/vocabulary/AudioManagerKeys.h"
#include "dvd/vocabulary/AudioStillVideoKeys.h"
#include "dvd/vocabulary/AudioTitleSetKeys.h"
#include "dvd/vocabulary/ProjectRootKeys.h"

namespace {

using roottest::ParseTree;
using roottest::TreeText;

// A project read from the text (flags 10) with its root editor; no undo log.
struct AudioReadProject {
    // Owns the tree that the editor only views. Members are destroyed in reverse order, so
    // declaring it first keeps the nodes alive until the editor is gone.
    NodePtr root;
    DREditor editor;

    // Parsing happens in the initializer list, before the body runs. Unreadable text is reported
    // with ADD_FAILURE, because the ASSERT macros cannot be used in a constructor, and an empty
    // "DR" tree takes its place so that the editor still has a node to work on.
    explicit AudioReadProject(const std::string& text) : root(ParseTree(text)) {
        roottest::EnsurePrototypes();
        if (!root) {
            ADD_FAILURE() << "unparsable project text";
            root = NodePtr(new AVTree(InternName("DR")));
        }
        editor = DREditor(root->AsMultiNode(), AVUndoAccessor());
        // Applies the schema to the parsed tree. Bad content is refused in this step and not in
        // the parser, as the last test of the file shows.
        editor.BindSchema(10);
    }
};

// The tree text of a child of the node, "absent" when it has none of that name.
std::string AudioChildText(const EditorBase& parent, const char* name) {
    // FindChild only looks, whereas the node getters create what is absent. A test can therefore
    // ask for a child without bringing it into being.
    const EditorLocator child = parent.FindChild(name);
    return child.node != nullptr ? TreeText(*child.node) : "absent";
}

// The dynamic class of the root factory's prototype at the path; "null" when there is none.
std::string AudioPrototypeAt(const std::string& path) {
    // The path is followed through the schema descriptors alone, so no project is needed, and the
    // names given for list elements are free.
    const EditorBase* prototype = DravelCore::DREditorBase::kSchema.FindEditor(path);
    // typeid on the dereferenced pointer gives the class of the object; on the pointer itself it
    // would give EditorBase for all of them.
    return prototype != nullptr ? typeid(*prototype).name() : "null";
}

// The text of type_info::name differs between compilers, so it is compared only with other results
// of the same call and never with a literal.
template <class T> std::string AudioClassName() {
    return typeid(T).name();
}

// ---- Title sets of the zone.

class AudioZoneTitleSets : public ::testing::TestWithParam<bool> {};

// Runs once with a plain project (false) and once with a bound one (true).
TEST_P(AudioZoneTitleSets, CountWithoutATSSIsZeroAndCreatesTheArray) {
    roottest::EnsurePrototypes();
    roottest::Project project(true);
    // Binding comes before the zone is fetched, so that the zone and the sets inserted later
    // belong to a bound tree.
    if (GetParam()) project.editor.BindSchema(8);
    AOSEditor zone(project.editor.GetAudioZoneNode());
    // A plain zone has no ATSS child before the count; a bound one has an empty slot.
    if (!GetParam()) {
        // Has to precede GetATSCount, which adds the array as a side effect.
        EXPECT_EQ(AudioChildText(zone, "ATSS"), "absent");
    }
    EXPECT_EQ(zone.GetATSCount(), 0u);
    // Since FindChild creates nothing, a node found here in the plain case must come from the
    // count above.
    const EditorLocator list = zone.FindChild("ATSS");
    // Stops the test on null, which the next line would dereference.
    ASSERT_NE(list.node, nullptr);
    EXPECT_EQ(list.node->ChildCount(), 0u);

    ATSArray sets = zone.GetATSSArray();
    // The editor is kept across the second insertion and must still name its own set afterwards.
    // The insertions give no names.
    const ATSEditor first = sets.InsertAt(0);
    sets.InsertAt(1);
    EXPECT_EQ(zone.GetATSCount(), 2u);
    // The name was generated by the array on insertion.
    EXPECT_EQ(first.GetName(), "Aats");
    // Elements of a bound zone are bound to the title-set table; a plain zone keeps them plain.
    EXPECT_EQ(first.AsTree().HasStaticContainer(), GetParam());
}

// Bool() supplies false and true, giving the two cases the suite is named after.
INSTANTIATE_TEST_SUITE_P(PlainAndBound, AudioZoneTitleSets, ::testing::Bool());

TEST(AudioZoneTitleSetsRead, CountsTheSetsOfAProjectFile) {
    // One set is empty and the other has a field: both count as title sets.
    AudioReadProject doc("DR = { AudioZone = { ATSS = [ Aats = {}, Bats = { css = true; } ]; }; }");
    AOSEditor zone = doc.editor.GetAudioZone();
    ASSERT_TRUE(zone.IsValid());
    EXPECT_EQ(zone.GetATSCount(), 2u);
    // Indexes start at 0, so 1 is "Bats". The array editor is a temporary that is gone after this
    // statement, while the element's editor is used further on.
    const ATSEditor second = zone.GetATSSArray().GetAt(1);
    EXPECT_EQ(second.GetName(), "Bats");
    // Editors of the zone's nodes are typed through the root's factory.
    EXPECT_NE(dynamic_cast<const ATSArray*>(&second.GetParentEditor()), nullptr);
    // Casting a pointer gives null for a wrong class, which the check can report; casting a
    // reference would throw instead.
    EXPECT_NE(dynamic_cast<const DREditor*>(&second.GetRootEditor()), nullptr);
}

// ---- The audio manager's menu.

constexpr const char* kAudioMenuProject = R"(DR = {
    AMG = { MenuStreamAttributes = { Subpicture = { streamCount = 3; }; }; };
    VTS = [ Avts = { MenuStreamAttributes = { Subpicture = { streamCount = 3; }; }; } ]; })";

// The manager and the title set both start with 3 subpicture streams, so a change to either one
// shows.
TEST(AudioZoneManager, GetMenuLULeavesTheMenuStreamAttributesUnchanged) {
    AudioReadProject doc(kAudioMenuProject);
    AMGEditor amg = doc.editor.GetAMG();
    const std::string before = AudioChildText(amg, "MenuStreamAttributes");
    // Guards the later comparison, which would also hold if the attributes had been lost before
    // the first look.
    ASSERT_NE(before.find("streamCount = 3"), std::string::npos) << before;

    // With false the call only searches. It comes before the creating call, while there is still
    // no unit to find. The code is the two letters of the language: 0x65 is "e" and 0x6E is "n".
    EXPECT_FALSE(amg.GetMenuLU(0x656E, false).IsValid());
    const LUEditor unit = amg.GetMenuLU(0x656E, true);
    ASSERT_TRUE(unit.IsValid());
    EXPECT_EQ(unit.GetLCD(), 0x656Eu);
    // Asking for creation again must return the unit already there; the count of 1 below confirms
    // that no second one was added.
    EXPECT_TRUE(amg.GetMenuLU(0x656E, true).IsSameNode(unit));
    EXPECT_EQ(amg.GetMenuLUCount(), 1u);
    EXPECT_TRUE(amg.GetMenuLUAt(0).IsSameNode(unit));
    EXPECT_EQ(AudioChildText(amg, "MenuStreamAttributes"), before);
    EXPECT_EQ(amg.GetMenuStreamAttributes().GetSubpicture().GetStreamCount(), 3u);

    // The title set's menu units, unlike the manager's, force one subpicture stream.
    VTSEditor vts = doc.editor.GetVTSArray().GetAt(0);
    // Called only for its effect on the title set's stream count, which goes from 3 to 1.
    vts.GetMenuLU(0x656E, true);
    EXPECT_EQ(vts.GetMenuStreamAttributes().GetSubpicture().GetStreamCount(), 1u);
}

TEST(AudioZoneManager, GetMenuLUOnAPlainManagerCreatesNoStreamAttributes) {
    roottest::EnsurePrototypes();
    roottest::Project project(true);
    AMGEditor amg = project.editor.GetAMG();
    // 0x6672 is "fr": 0x66 is "f" and 0x72 is "r".
    amg.GetMenuLU(0x6672, true);
    EXPECT_EQ(amg.GetMenuLUCount(), 1u);
    // Checked through FindChild, because fetching the attributes with a getter could create them.
    EXPECT_EQ(AudioChildText(amg, "MenuStreamAttributes"), "absent");
}

// A project whose manager has a unit "en" with the search pointers of the rows and a unit "fr"
// without any; program chains "plain" (no entry), "entry2" and "entry3" (entries).
struct AudioMenuDoc {
    // Declared ahead of the two editors, so it is built before them and outlives them.
    roottest::Project project{true};
    AMGEditor amg;
    LUEditor english;

    AudioMenuDoc() {
        roottest::EnsurePrototypes();
        PGCArray pgcs = project.editor.GetPGCArray();
        amg = project.editor.GetAMG();
        // Made first, so it is unit 0, the one that a look-up with fallback turns to.
        english = amg.GetMenuLU(0x656E, true);
        const struct {
            const char* name;
            bool entry;
            uint32_t menu;
        } rows[] = {{"plain", false, 2}, {"entry2", true, 2}, {"entry3", true, 3}};
        // The order matters: "plain" and "entry2" both belong to menu 2, and the pointer to the
        // chain that is no entry comes first, so a search that ignored the entry flag would return
        // the wrong name.
        for (const auto& row : rows) {
            // Inserting at the current count appends. The chain gets the row's name, which the
            // search pointer below uses as its reference.
            PGCEditor pgc = pgcs.InsertNamed(pgcs.GetChildCount(), row.name);
            // The entry flag is on the program chain while the menu number is on the search
            // pointer, so a look-up has to follow the reference to judge a match.
            pgc.SetEntryType(row.entry);
            SRPEditor srp = english.GetLU_PGCI_SRPArray().Append();
            srp.SetBpIDReference(row.name);
            srp.SetMenuID(row.menu);
        }
    }
};

TEST(AudioZoneManager, FindMenuEntryPGCNameSearchesTheUnitOfTheLanguage) {
    AudioMenuDoc doc;
    const struct {
        uint16_t code;
        uint32_t menu;
        bool fallback;
        const char* expected;
    } rows[] = {
        {0x656E, 2, false, "entry2"}, // the first search pointer of menu 2 is no entry
        {0x656E, 3, false, "entry3"}, {0x656E, 4, false, ""}, {0x6672, 3, false, ""}, // no unit for "fr"
        {0x6672, 3, true, "entry3"}, // ... the first unit instead
    };
    // For "en" and menu 2, pointer 0 has the right menu but leads to "plain", which is no entry,
    // so pointer 1 answers with "entry2". The rows for "fr" depend on running before that unit is
    // created below.
    for (const auto& row : rows) {
        EXPECT_EQ(doc.amg.FindMenuEntryPGCName(row.code, row.menu, doc.project.editor, row.fallback),
                  row.expected)
            << row.code << " " << row.menu;
    }
    doc.amg.GetMenuLU(0x6672, true); // an empty unit of the language falls back too
    // The "fr" unit has no pointers, so unit 0 is searched instead and its third pointer gives
    // "entry3".
    EXPECT_EQ(doc.amg.FindMenuEntryPGCName(0x6672, 3, doc.project.editor, true), "entry3");
    // Without fallback an empty unit answers just as a missing one does, with an empty name and no
    // error.
    EXPECT_EQ(doc.amg.FindMenuEntryPGCName(0x6672, 3, doc.project.editor, false), "");
}

TEST(AudioZoneManager, FallbackWithoutAnyUnitIsAnIndexError) {
    roottest::EnsurePrototypes();
    roottest::Project project(true);
    AMGEditor amg = project.editor.GetAMG();
    // A strict look-up on a manager without units simply finds nothing; the error below arises
    // only when the fallback asks for a first unit.
    EXPECT_EQ(amg.FindMenuEntryPGCName(0x656E, 1, project.editor, false), "");
    // The lambda delays the call, so that the error is raised inside Raised, which returns its
    // text.
    EXPECT_EQ(testsupport::Raised([&] { amg.FindMenuEntryPGCName(0x656E, 1, project.editor, true); }),
              "Use of invalid editor : Not multi-node in container.");
}

TEST(AudioZoneManager, SearchPointerLookUpsAndRemoval) {
    AudioMenuDoc doc;
    // The pointers were appended without names, so the generated one is fetched. It is the
    // pointer's own name, not that of the chain it refers to.
    const std::string second = doc.english.GetSRPAt(1).GetName();
    EXPECT_EQ(doc.amg.GetLCDOfMenuSRP(second), 0x656E);
    // The error is thrown as a std::string, so a handler for std::exception would not catch it.
    try {
        doc.amg.GetLCDOfMenuSRP("nosuch");
        // Reached only if the call returns normally, which would otherwise pass unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const std::string& text) {
        EXPECT_EQ(text, "Failed to find PGC SRP nosuch");
    }
    // A second pointer to "entry2" in another unit: only the first one found goes.
    LUEditor french = doc.amg.GetMenuLU(0x6672, true);
    // The appended pointer is edited through a temporary; the reference stays in the tree after
    // that editor is gone.
    french.GetLU_PGCI_SRPArray().Append().SetBpIDReference("entry2");
    doc.amg.RemoveMenuSRPByReference("entry2");
    // The unit began with "plain", "entry2" and "entry3". Taking out the middle one leaves 2 and
    // moves "entry3" from index 2 to index 1.
    EXPECT_EQ(doc.english.GetSRPCount(), 2u);
    EXPECT_EQ(doc.english.GetSRPAt(1).GetBpIDReference(), "entry3");
    EXPECT_EQ(french.GetSRPCount(), 1u);
    // An unknown reference is ignored here, whereas GetLCDOfMenuSRP raises an error for an unknown
    // name. The total stays at 2 + 1 = 3.
    doc.amg.RemoveMenuSRPByReference("nosuch");
    EXPECT_EQ(doc.english.GetSRPCount() + french.GetSRPCount(), 3u);
}

// ---- Child factories and registration.

TEST(AudioZoneFactory, RootPathsReachTheZoneAndManagerEditors) {
    // Without registered prototypes the look-ups below would have no editor to return.
    roottest::EnsurePrototypes();
    const struct {
        const char* path;
        std::string editorClass;
    } rows[] = {
        {"AudioZone", AudioClassName<AOSEditor>()},
        {"AudioZone/ATSS", AudioClassName<ATSArray>()},
        {"AudioZone/ATSS/anyAts", AudioClassName<ATSEditor>()},
        {"AudioZone/ATSS/a/AOBS", AudioClassName<EditorArray<AOBEditor>>()},
        {"AudioZone/ATSS/a/AOBS/b", AudioClassName<AOBEditor>()},
        {"AudioZone/ATSS/a/AOBS/b/PGS", AudioClassName<EditorArray<ATrackEditor>>()},
        {"AudioZone/ATSS/a/AOBS/b/PGS/c", AudioClassName<ATrackEditor>()},
        {"AudioZone/ATSS/a/AOBS/b/PGS/c/CELLS", AudioClassName<EditorArray<IndexEditor>>()},
        {"AudioZone/ATSS/a/AOBS/b/PGS/c/CELLS/d", AudioClassName<IndexEditor>()},
        {"AudioZone/ATSS/a/AOBS/b/PGS/c/CELLS/d/e", "null"},
        {"AudioZone/ATSS/a/PGCS/b", AudioClassName<APGCEditor>()},
        {"AudioZone/ATSS/a/PGCS/b/PGS", AudioClassName<EditorArray<APGEditor>>()},
        {"AudioZone/ATSS/a/PGCS/b/PGS/c", AudioClassName<APGEditor>()},
        {"AudioZone/ATSS/a/PGCS/b/PGS/c/DLIST", AudioClassName<EditorArray<DListEditor>>()},
        {"AudioZone/ATSS/a/PGCS/b/PGS/c/DLIST/d", AudioClassName<DListEditor>()},
        {"AudioZone/ATSS/a/nothing", "null"},
        {"AudioZone/ASVS", AudioClassName<ASVSEditor>()},
        {"AudioZone/ASVS/ASVU", AudioClassName<EditorArray<ASVUEditor>>()},
        {"AudioZone/ASVS/ASVU/u", AudioClassName<ASVUEditor>()},
        {"AudioZone/ASVS/ASVU/u/ASV", AudioClassName<EditorArray<ASVEditor>>()},
        {"AudioZone/ASVS/ASVU/u/ASV/s", AudioClassName<ASVEditor>()},
        {"AudioZone/ASVS/ASVU/u/ASV/s/ButtonEvent", AudioClassName<ButtonActionArray>()},
        {"AudioZone/ASVS/ASVU/u/ASV/s/ButtonEvent/b", AudioClassName<ButtonActionEditor>()},
        {"AudioZone/ASVS/ASVU/u/ASV/s/stream/m", AudioClassName<ASVStreamEditor>()},
        {"AudioZone/DiskSide", "null"},
        {"AMG/AMGI", AudioClassName<AMGIEditor>()},
        {"AMG/AMGI/x", "null"},
        {"AMG/AMGM_LU", AudioClassName<LUArray>()},
        {"AMG/AMGM_LU/l", AudioClassName<LUEditor>()},
        {"AMG/ATTG", AudioClassName<GroupArray>()},
        {"AMG/ATTG/anyGroup", AudioClassName<GroupEditor>()},
        {"AMG/ATTG/anyGroup/ATT", AudioClassName<ATTArray>()},
        {"AMG/ATTG/anyGroup/ATT/anyTitle", AudioClassName<ATTEditor>()},
        {"AMG/ATTG/anyGroup/ATT/anyTitle/x", "null"},
        {"AMG/ATTG/anyGroup/RTNmenu", "null"},
        {"AMG/MenuStreamAttributes", AudioClassName<StreamAttributesEditor>()},
        {"AMG/TXTDT_LU/t", AudioClassName<TextDataEditor>()},
        {"AMG/id", "null"},
    };
    // The rows expecting "null" show that a path going below a class without children, or to a
    // name that has no editor, ends quietly and raises nothing. The path is printed on failure, as
    // the loop shares one check among all rows.
    for (const auto& row : rows) EXPECT_EQ(AudioPrototypeAt(row.path), row.editorClass) << row.path;
    // From the manager's own class: the group's title list, then a title.
    EXPECT_EQ(DravelCore::AMGEditorBase::kSchema.FindEditor("ATTG/g/ATT"),
              DravelCore::GroupKeys::ATTElement.GetPrototype());
    // The list's prototype comes from the element key, that of a title from its schema class.
    EXPECT_EQ(DravelCore::AMGEditorBase::kSchema.FindEditor("ATTG/g/ATT/t"),
              DravelCore::ATTEditorBase::kSchema.GetPrototype());
}

TEST(AudioZoneRegistration, RunningTwiceKeepsOneFreshPrototypePerClass) {
    // Makes sure of a first registration, whose classes are recorded below as the reference for
    // the later runs.
    roottest::EnsurePrototypes();
    const SchemaClass* const classes[] = {
        &DravelCore::AOSEditorBase::kSchema,
        &DravelCore::ATSEditorBase::kSchema,
        &DravelCore::AOBEditorBase::kSchema,
        &DravelCore::ATrackEditorBase::kSchema,
        &DravelCore::IndexEditorBase::kSchema,
        &DravelCore::DownMixMatrixEditorBase::kSchema,
        &DravelCore::APGCEditorBase::kSchema,
        &DravelCore::APGEditorBase::kSchema,
        &DravelCore::DListEditorBase::kSchema,
        &DravelCore::ASVSEditorBase::kSchema,
        &DravelCore::SPPaletteEntryEditorBase::kSchema,
        &DravelCore::ASVUEditorBase::kSchema,
        &DravelCore::ASVEditorBase::kSchema,
        &DravelCore::ASVStreamEditorBase::kSchema,
        &DravelCore::AMGEditorBase::kSchema,
        &DravelCore::AMGIEditorBase::kSchema,
        &DravelCore::GroupEditorBase::kSchema,
        &DravelCore::ATTEditorBase::kSchema,
    };
    // Lists are checked through their element keys, because that is where their prototypes are
    // stored. Keys with the same short name, such as the two PGSElement entries, belong to
    // different groups and hold separate prototypes.
    ElementClass* const lists[] = {
        &DravelCore::AOSKeys::ATSSElement,     &DravelCore::ATSKeys::AOBSElement,
        &DravelCore::AOBKeys::PGSElement,      &DravelCore::ATrackKeys::CELLSElement,
        &DravelCore::ATSKeys::PGCSElement,     &DravelCore::APGCKeys::PGSElement,
        &DravelCore::APGKeys::DLISTElement,    &DravelCore::ASVSKeys::ASVUElement,
        &DravelCore::ASVUKeys::ASVElement,     &DravelCore::ASVKeys::ButtonEventElement,
        &DravelCore::ASVKeys::streamElement,   &DravelCore::AMGKeys::AMGM_LUElement,
        &DravelCore::AMGKeys::ATTGElement,     &DravelCore::GroupKeys::ATTElement,
        &DravelCore::AMGKeys::TXTDT_LUElement,
    };
    // Class names are recorded and not pointers, since registering again replaces the prototypes
    // and may leave an old pointer dangling.
    std::vector<std::string> classTypes;
    for (const SchemaClass* schema : classes) {
        const EditorBase* prototype = schema->GetPrototype();
        // typeid on a dereferenced null pointer throws std::bad_typeid, so the test stops here
        // with the name of the class instead.
        ASSERT_NE(prototype, nullptr) << schema->className;
        classTypes.push_back(typeid(*prototype).name());
    }
    std::vector<std::string> listTypes;
    for (ElementClass* list : lists) {
        const EditorBase* prototype = list->GetPrototype();
        ASSERT_NE(prototype, nullptr) << list->Text();
        listTypes.push_back(typeid(*prototype).name());
    }
    // Two further runs on top of the first, so replacing a replacement is covered too.
    RegisterProjectEditorPrototypes();
    RegisterProjectEditorPrototypes();
    for (size_t i = 0; i < std::size(classes); ++i) {
        SCOPED_TRACE(classes[i]->className);
        // Fetched anew, as the pointer from the first pass may no longer be good.
        const EditorBase* prototype = classes[i]->GetPrototype();
        ASSERT_NE(prototype, nullptr);
        EXPECT_EQ(typeid(*prototype).name(), classTypes[i]);
        // A prototype must stand for no node; a valid one would still be tied to some project's
        // tree.
        EXPECT_FALSE(prototype->IsValid());
        // Catches a prototype registered with the wrong class, which a comparison with the
        // recorded type alone would miss if the first run had made the same mistake.
        EXPECT_STREQ(prototype->GetClassName(), classes[i]->className);
    }
    for (size_t i = 0; i < std::size(lists); ++i) {
        SCOPED_TRACE(lists[i]->Text());
        // GetElementClass is asked of the container base, hence the cast. It gives null, caught by
        // the next line, if a plain editor was registered for a list.
        const auto* prototype = dynamic_cast<const EditorContainerBase*>(lists[i]->GetPrototype());
        ASSERT_NE(prototype, nullptr);
        EXPECT_EQ(typeid(*prototype).name(), listTypes[i]);
        // The list must point back to the key it is registered on. Otherwise two lists could be
        // mixed up although both have a prototype.
        EXPECT_EQ(prototype->GetElementClass(), lists[i]);
        EXPECT_FALSE(prototype->IsValid());
    }
    // The palette entries of the still-video set have no list prototype.
    EXPECT_EQ(DravelCore::ASVSKeys::ASVOBS_SP_PLTElement.GetPrototype(), nullptr);
}

} // namespace

namespace {

// Stale nodes of a project file: unknown keys and children of the wrong storage class are dropped
// when the file is read; an array element that is no node at all is refused with the tree's error.
TEST(AudioZoneStaleNodes, UnknownAndMistypedChildrenAreDroppedOnRead) {
    // ATSS and ASVS have the wrong storage class: the title sets need a list and get a tree, while
    // the still-video set needs a tree and gets a list. The group "Aattg" is itself well formed
    // but holds a title list written as a tree and an unknown key.
    AudioReadProject doc(R"(DR = { AudioZone = { ATSS = { x = 1; }; ASVS = [ ]; oldKey = 3;
        VolumeNumber = "two"; }; AMG = { ATTG = [ Aattg = { ATT = { }; gone = true; } ]; }; })");
    AOSEditor zone = doc.editor.GetAudioZone();
    ASSERT_TRUE(zone.IsValid());
    // The leaf inside the mistyped ATSS must not be taken for a title set.
    EXPECT_EQ(zone.GetATSCount(), 0u);
    // Written out from the root, so a stale entry left at any depth is found.
    const std::string written = TreeText(*doc.root);
    for (const char* stale : {"oldKey", "x = 1", "two", "gone"}) {
        EXPECT_EQ(written.find(stale), std::string::npos) << stale << written;
    }
    // Dropping is selective: the group stays although content inside it was removed.
    EXPECT_NE(written.find("Aattg"), std::string::npos) << written;
}

TEST(AudioZoneStaleNodes, ALeafAmongTheTitleSetsIsRefused) {
    // Parsed directly and not through AudioReadProject, whose constructor binds the schema and
    // would let the error escape before the test could catch it.
    NodePtr root = ParseTree("DR = { AudioZone = { ATSS = [ 5 ]; }; }");
    // The parser accepts the leaf in the list, so the refusal below is due to the binding.
    ASSERT_TRUE(root);
    EXPECT_EQ(
        testsupport::Raised([&] { DravelCore::DREditorBase::kSchema.BindSchema(root->AsMultiNode(), 10); }),
        "bad_cast");
}

} // namespace
