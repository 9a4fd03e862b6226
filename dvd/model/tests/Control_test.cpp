// A program chain's control records: the audio and subpicture stream-control tables with their
// limits, the navigation control, the remote-control override and play lists through the project
// files, and the registration of their classes.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "dvd/model/ColorPaletteEditor.h"
#include "dvd/model/PGCControlEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/ProgramChainSchemas.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/editors/EditorErrors.h"
#include "dvd/tree/formats/TreeBinary.h"
#include "dvd/vocabulary/EntryPointKeys.h"
#include "dvd/vocabulary/ProgramChainControlKeys.h"

namespace {

// A logged project (plain, or bound as a new project) with one program chain.
struct ControlProject {
    roottest::Project project{true};
    PGCEditor pgc;

    explicit ControlProject(bool bound = false) {
        roottest::EnsurePrototypes();
        PGCControlEditors::RegisterPrototypes();
        if (bound) project.editor.BindSchema(8);
        pgc = project.editor.GetPGCArray().Append();
    }
    AudStreamControlArray Audio() { return AudStreamControlArray(pgc.GetPGC_AST_CTLTNode()); }
    SPStreamControlArray Subpicture() { return SPStreamControlArray(pgc.GetPGC_SPST_CTLTNode()); }
};

// "available stream" of every audio entry.
std::vector<std::string> AudioEntries(const AudStreamControlArray& table) {
    std::vector<std::string> entries;
    for (uint32_t i = 0; i < table.GetChildCount(); ++i) {
        bool available = true;
        uint32_t stream = 99;
        table.GetControl(i, available, stream);
        entries.push_back(std::to_string(available) + " " + std::to_string(stream));
    }
    return entries;
}

// "available 4:3 wide letterbox pan-scan" of one subpicture entry.
std::string SubpictureEntry(const SPStreamControlArray& table, uint32_t index) {
    bool available = true;
    uint32_t s43 = 9, wide = 9, letterbox = 9, panScan = 9;
    table.GetControl(index, available, s43, wide, letterbox, panScan);
    return std::to_string(available) + " " + std::to_string(s43) + " " + std::to_string(wide) + " " +
           std::to_string(letterbox) + " " + std::to_string(panScan);
}

} // namespace

TEST(Control, SubpictureEntryBeyondAnEmptyTablePadsWithUnavailableEntries) {
    for (const bool bound : {false, true}) {
        ControlProject doc(bound);
        SPStreamControlArray table = doc.Subpicture();
        table.SetControl(5, true, 1, 2, 3, 4);
        ASSERT_EQ(table.GetChildCount(), 6u);
        for (uint32_t i = 0; i < 5; ++i) {
            EXPECT_EQ(SubpictureEntry(table, i), "0 0 0 0 0") << i;
            EXPECT_EQ(table.GetAt(i).AsTree().HasStaticContainer(), bound);
            if (!bound) {
                EXPECT_EQ(table.GetAt(i).GetChildCount(), 0u); // an empty node
            }
        }
        EXPECT_EQ(SubpictureEntry(table, 5), "1 1 2 3 4");
        // Stored under their own keys: 4:3, wide, letterbox, pan-scan.
        const SPStreamControlEditor entry = table.GetAt(5);
        EXPECT_EQ(entry.GetDecodingSPStream4To3(), 1u);
        EXPECT_EQ(entry.GetDecodingSPStreamWide(), 2u);
        EXPECT_EQ(entry.GetDecodingSPStreamLetterbox(), 3u);
        EXPECT_EQ(entry.GetDecodingSPStreamPanScan(), 4u);
        EXPECT_EQ(entry.GetName(), "Fsctl");
    }
}

TEST(Control, UnavailableEntriesStoreZeroStreamNumbers) {
    ControlProject doc;
    AudStreamControlArray audio = doc.Audio();
    audio.SetControl(2, true, 7);
    EXPECT_EQ(audio.GetAt(2).GetDecodingAudioStreamNumber(), 7u);
    audio.SetControl(2, false, 7);
    EXPECT_EQ(audio.GetAt(2).GetDecodingAudioStreamNumber(), 0u);
    EXPECT_FALSE(audio.GetAt(2).GetAvailabilityFlag());
    EXPECT_EQ(AudioEntries(audio), (std::vector<std::string>{"0 0", "0 0", "0 0"}));
    EXPECT_EQ(audio.GetAt(2).GetName(), "CPGC_AST_CTLT");

    SPStreamControlArray subpicture = doc.Subpicture();
    subpicture.SetControl(0, true, 5, 6, 7, 8);
    subpicture.SetControl(0, false, 5, 6, 7, 8);
    EXPECT_EQ(subpicture.GetAt(0).GetChildCount(), 0u); // every key back at its default
}

TEST(Control, ReadingGivesNumbersOnlyForAvailableEntries) {
    // An entry of a project file that is unavailable but holds numbers reads zeros.
    const NodePtr tree = roottest::ParseTree(
        "DR = { PGC = [ Apgc = { PGC_AST_CTLT = [ APGC_AST_CTLT = { DecodingAudioStreamNumber = 3 },\n"
        "  BPGC_AST_CTLT = { AvailabilityFlag = true; DecodingAudioStreamNumber = 4 } ] } ] }");
    ASSERT_TRUE(tree);
    DREditor root(tree->AsMultiNode(), AVUndoAccessor());
    root.BindSchema(10);
    const AudStreamControlArray audio(root.GetPGCArray().GetAt(0).GetPGC_AST_CTLTNode());
    EXPECT_EQ(AudioEntries(audio), (std::vector<std::string>{"0 0", "1 4"}));
    bool available = true;
    uint32_t stream = 5;
    audio.GetControl(8, available, stream);
    EXPECT_FALSE(available);
    EXPECT_EQ(stream, 0u);
}

TEST(Control, CountSetterGrowsAndErasesFromTheEnd) {
    for (const bool bound : {false, true}) {
        ControlProject doc(bound);
        AudStreamControlArray audio = doc.Audio();
        audio.SetCount(5);
        ASSERT_EQ(audio.GetChildCount(), 5u);
        for (uint32_t i = 0; i < 5; ++i) audio.SetControl(i, true, i + 10);
        audio.SetCount(3);
        EXPECT_EQ(AudioEntries(audio), (std::vector<std::string>{"1 10", "1 11", "1 12"}));
        EXPECT_EQ(audio.GetAt(2).GetName(), "CPGC_AST_CTLT");
        // Undone one change at a time, the erasures come back in reverse: entry 3 first, then 4.
        const AVUndoAccessor log = doc.project.editor.GetAccessor().GetLog();
        log.UndoLastChange(doc.project.root.Get(), AVUndoAccessor());
        EXPECT_EQ(AudioEntries(audio), (std::vector<std::string>{"1 10", "1 11", "1 12", "1 13"}));
        log.UndoLastChange(doc.project.root.Get(), AVUndoAccessor());
        EXPECT_EQ(AudioEntries(audio), (std::vector<std::string>{"1 10", "1 11", "1 12", "1 13", "1 14"}));
        audio.SetCount(0);
        EXPECT_EQ(audio.GetChildCount(), 0u);

        SPStreamControlArray subpicture = doc.Subpicture();
        subpicture.SetCount(32);
        EXPECT_EQ(subpicture.GetChildCount(), 32u);
        EXPECT_EQ(subpicture.GetAt(31).AsTree().HasStaticContainer(), bound);
    }
}

TEST(Control, ReadingBeyondTheTableChangesNothing) {
    ControlProject doc;
    SPStreamControlArray subpicture = doc.Subpicture();
    subpicture.SetCount(32);
    doc.project.editor.MarkSaved();
    EXPECT_EQ(SubpictureEntry(subpicture, 40), "0 0 0 0 0");
    EXPECT_EQ(SubpictureEntry(subpicture, 32), "0 0 0 0 0");
    EXPECT_EQ(subpicture.GetChildCount(), 32u);
    EXPECT_FALSE(doc.project.editor.IsModified());
}

TEST(Control, IndexesAndCountsBeyondADiscTableAreRefused) {
    struct Case {
        const char* what;
        void (*call)(ControlProject&);
        const char* message;
    };
    const Case cases[] = {
        {"audio index 8", [](ControlProject& d) { d.Audio().SetControl(8, true, 1); },
         "SetAudStreamControl() - Illegal index value"},
        {"audio index 4e9", [](ControlProject& d) { d.Audio().SetControl(4000000000u, false, 0); },
         "SetAudStreamControl() - Illegal index value"},
        {"audio count 9", [](ControlProject& d) { d.Audio().SetCount(9); },
         "SetAudStreamControlCount() - Illegal count value"},
        {"audio count 4e9", [](ControlProject& d) { d.Audio().SetCount(4000000000u); },
         "SetAudStreamControlCount() - Illegal count value"},
        {"subpicture index 32", [](ControlProject& d) { d.Subpicture().SetControl(32, true, 1, 1, 1, 1); },
         "SetSPStreamControl() - Illegal index value"},
        {"subpicture index max",
         [](ControlProject& d) { d.Subpicture().SetControl(UINT32_MAX, true, 1, 1, 1, 1); },
         "SetSPStreamControl() - Illegal index value"},
        {"subpicture count 33", [](ControlProject& d) { d.Subpicture().SetCount(33); },
         "SetSPStreamControlCount() - Illegal count value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlProject doc;
        doc.Audio().SetCount(2);
        doc.Subpicture().SetCount(2);
        doc.project.editor.MarkSaved();
        EXPECT_EQ(testsupport::Raised([&] { c.call(doc); }), "KV_X EDer -53000");
        try {
            c.call(doc);
        } catch (const KV_X& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        EXPECT_EQ(doc.Audio().GetChildCount(), 2u);
        EXPECT_EQ(doc.Subpicture().GetChildCount(), 2u);
        EXPECT_FALSE(doc.project.editor.IsModified());
    }

    // The last entries a disc table holds are accepted.
    ControlProject doc;
    doc.Audio().SetControl(7, true, 7);
    doc.Subpicture().SetControl(31, true, 31, 0, 0, 0);
    EXPECT_EQ(doc.Audio().GetChildCount(), 8u);
    EXPECT_EQ(doc.Subpicture().GetChildCount(), 32u);
    doc.Audio().SetCount(8);
    EXPECT_EQ(doc.Audio().GetChildCount(), 8u);
}

TEST(Control, UnboundTablesRaiseTheInvalidEditorError) {
    AudStreamControlArray audio;
    SPStreamControlArray subpicture;
    EXPECT_EQ(testsupport::Raised([&] { audio.SetCount(1); }), "Use of invalid editor : ");
    EXPECT_EQ(testsupport::Raised([&] { subpicture.SetControl(0, true, 1, 1, 1, 1); }),
              "Use of invalid editor : ");
    EXPECT_EQ(testsupport::Raised([&] { audio.AppendNew(); }), "Use of invalid editor : ");
    bool available = true;
    uint32_t stream = 3;
    audio.GetControl(0, available, stream); // nothing to read: not available
    EXPECT_FALSE(available);
    EXPECT_EQ(stream, 0u);
}

TEST(Control, NewEntriesThroughTheElementOperations) {
    for (const bool bound : {false, true}) {
        ControlProject doc(bound);
        AudStreamControlArray audio = doc.Audio();
        AudStreamControlEditor first = audio.AppendNew();
        AudStreamControlEditor before = audio.InsertNewAt(0);
        EXPECT_TRUE(audio.GetAt(0).IsSameNode(before));
        EXPECT_TRUE(audio.GetAt(1).IsSameNode(first));
        EXPECT_FALSE(first.GetAvailabilityFlag());
        EXPECT_EQ(first.GetDecodingAudioStreamNumber(), 0u);
        EXPECT_EQ(first.AsTree().HasStaticContainer(), bound);

        // An entry read into a plain table is bound on request.
        SPStreamControlEditor entry = doc.Subpicture().InsertNewAt(0);
        if (!bound) {
            entry.BindNode(0);
            EXPECT_TRUE(entry.AsTree().HasStaticContainer());
        }
    }
}

TEST(Control, NavigationControlOfAProgramChainWithoutOne) {
    ControlProject doc;
    doc.project.editor.MarkSaved();
    NavigationControlEditor navigation(doc.pgc.GetPGC_NV_CTLNode());
    EXPECT_TRUE(doc.project.editor.IsModified()); // the child was created as a logged change
    EXPECT_EQ(navigation.GetSrpIDReferenceNextPGCN(), "");
    EXPECT_EQ(navigation.GetSrpIDReferencePreviousPGCN(), "");
    EXPECT_EQ(navigation.GetSrpIDReferenceGoUpPGCN(), "");
    EXPECT_EQ(navigation.GetStillTime(), 0u);
    EXPECT_EQ(navigation.GetPGPlaybackMode(), 0u);
    navigation.SetSrpIDReferenceNextPGCN("Bpgc");
    navigation.SetSrpIDReferenceGoUpPGCN("Cpgc");
    EXPECT_EQ(NavigationControlEditor(doc.pgc.GetPGC_NV_CTLNode()).GetSrpIDReferenceNextPGCN(), "Bpgc");
    EXPECT_EQ(NavigationControlEditor(doc.pgc.GetPGC_NV_CTLNode()).GetSrpIDReferenceGoUpPGCN(), "Cpgc");
    EXPECT_STREQ(navigation.GetClassName(), "DravelCore::NavigationControlEditorBase");
}

TEST(Control, OverrideKeysNavigationAndPlayListsSurviveLoadAndSave) {
    roottest::EnsurePrototypes();
    const std::string text =
        "DR = { PGC = [ Apgc = {\n"
        "  GlobalRCOverride = { Angle = true; Audio = true; Chapter = true; Root = true; Subtitle = true; "
        "Title = true };\n"
        "  PGC_NV_CTL = { PGPlaybackMode = 2; srpIDReferencePreviousPGCN = \"Zpgc\"; stillTime = 255 };\n"
        "  PlayList = [ Apl = { bp = { pgcRelativeTime = 1.5; isPTT = true }; EPRef = \"Abp\"; PGCRef = "
        "\"Bpgc\"; "
        "SourceEPType = 3 },\n"
        "    Bpl = { PGCRef = \"Cpgc\" } ] } ] }";
    const NodePtr tree = roottest::ParseTree(text);
    ASSERT_TRUE(tree);
    DREditor read(tree->AsMultiNode(), AVUndoAccessor());
    read.BindSchema(10);

    MemoryStream out;
    WriteAVTreeBinary(out, *tree);
    MemoryStream in(out.Data());
    NodePtr fromBinary(ReadAVTreeBinary(in));
    NodePtr fromText = roottest::ParseTree(roottest::TreeText(*tree));
    for (const NodePtr* back : {&fromBinary, &fromText}) {
        ASSERT_TRUE(*back);
        DREditor root((*back)->AsMultiNode(), AVUndoAccessor());
        root.BindSchema(10);
        PGCEditor pgc = root.GetPGCArray().GetAt(0);
        GlobalRCOverrideEditor override(pgc.GetGlobalRCOverrideNode());
        EXPECT_TRUE(override.GetRoot());
        for (const AVTreeKey* key :
             {&DravelCore::GlobalRCOverrideKeys::Angle, &DravelCore::GlobalRCOverrideKeys::Audio,
              &DravelCore::GlobalRCOverrideKeys::Chapter, &DravelCore::GlobalRCOverrideKeys::Subtitle,
              &DravelCore::GlobalRCOverrideKeys::Title}) {
            EXPECT_TRUE(FieldKey::Get<bool>(*key, *override.GetNode())) << key->GetName().Text();
        }
        NavigationControlEditor navigation(pgc.GetPGC_NV_CTLNode());
        EXPECT_EQ(navigation.GetPGPlaybackMode(), 2u);
        EXPECT_EQ(navigation.GetSrpIDReferencePreviousPGCN(), "Zpgc");
        EXPECT_EQ(navigation.GetStillTime(), 255u);

        AVTreeMultiNode& list = *pgc.AsTree().GetChild("PlayList").AsMultiNode();
        ASSERT_EQ(list.ChildCount(), 2u);
        AVTreeMultiNode& first = *list.At(0u).AsMultiNode();
        const AVTreeMultiNode& second = *list.At(1u).AsMultiNode();
        using namespace DravelCore;
        EXPECT_EQ(FieldKey::Get<std::string>(PlayListKeys::EPRef, first), "Abp");
        EXPECT_EQ(FieldKey::Get<std::string>(PlayListKeys::PGCRef, first), "Bpgc");
        EXPECT_EQ(FieldKey::Get<uint32_t>(PlayListKeys::SourceEPType, first), 3u);
        const AVTreeMultiNode& bp = *first.GetChild("bp").AsMultiNode();
        EXPECT_EQ(FieldKey::Get<double>(EntryPointKeys::pgcRelativeTime, bp), 1.5);
        EXPECT_TRUE(FieldKey::Get<bool>(EntryPointKeys::isPTT, bp));
        EXPECT_EQ(FieldKey::Get<uint32_t>(PlayListKeys::SourceEPType, second), 1u); // absent: 1
        EXPECT_EQ(FieldKey::Get<std::string>(PlayListKeys::PGCRef, second), "Cpgc");
    }
}

TEST(Control, RegistrationHandsOutTheControlClasses) {
    PGCControlEditors::RegisterPrototypes();
    PGCControlEditors::RegisterPrototypes(); // again: equal prototypes replace the first ones
    const SchemaClass& pgc = DravelCore::PGCEditorBase::kSchema;
    EXPECT_NE(dynamic_cast<AudStreamControlArray*>(pgc.FindEditor("PGC_AST_CTLT")), nullptr);
    EXPECT_NE(dynamic_cast<AudStreamControlEditor*>(pgc.FindEditor("PGC_AST_CTLT/APGC_AST_CTLT")), nullptr);
    EXPECT_NE(dynamic_cast<SPStreamControlArray*>(pgc.FindEditor("PGC_SPST_CTLT")), nullptr);
    EXPECT_NE(dynamic_cast<SPStreamControlEditor*>(pgc.FindEditor("PGC_SPST_CTLT/Asctl")), nullptr);
    EXPECT_NE(dynamic_cast<ColorPaletteArray*>(pgc.FindEditor("PGC_PLT")), nullptr);
    EXPECT_NE(dynamic_cast<ColorPaletteEditor*>(pgc.FindEditor("PGC_PLT/Acp")), nullptr);
    EXPECT_NE(dynamic_cast<NavigationControlEditor*>(pgc.FindEditor("PGC_NV_CTL")), nullptr);
    EXPECT_NE(dynamic_cast<GlobalRCOverrideEditor*>(pgc.FindEditor("GlobalRCOverride")), nullptr);
    EXPECT_EQ(pgc.FindEditor("PlayList"), nullptr);
    EXPECT_EQ(pgc.FindEditor("PlayList/Apl"), nullptr); // the play-list kind has no editor class
    EXPECT_EQ(pgc.FindEditor("PGC_NV_CTL/anything"), nullptr);
}

namespace {

// Clone of an editor over `node`: a new object of the same class on the same node.
template <class Editor> std::string CloneOutcome(const EditorLocator& locator) {
    const Editor editor(locator);
    std::unique_ptr<EditorBase> copy(editor.Clone());
    if (dynamic_cast<Editor*>(copy.get()) == nullptr) return "other class";
    if (!copy->IsSameNode(editor)) return "other node";
    const EditorBase& made = *copy;
    if (typeid(made) != typeid(Editor)) return "base class";
    return "same";
}

} // namespace

TEST(Control, ClonesKeepClassAndNode) {
    ControlProject doc;
    const EditorLocator tree = doc.pgc.GetPGC_NV_CTLNode();
    const EditorLocator array = doc.pgc.GetPGC_AST_CTLTNode();
    EXPECT_EQ(CloneOutcome<SPStreamControlEditor>(tree), "same");
    EXPECT_EQ(CloneOutcome<AudStreamControlEditor>(tree), "same");
    EXPECT_EQ(CloneOutcome<GlobalRCOverrideEditor>(tree), "same");
    EXPECT_EQ(CloneOutcome<NavigationControlEditor>(tree), "same");
    EXPECT_EQ(CloneOutcome<ColorPaletteEditor>(tree), "same");
    EXPECT_EQ(CloneOutcome<AudStreamControlArray>(array), "same");
    EXPECT_EQ(CloneOutcome<SPStreamControlArray>(array), "same");
    EXPECT_EQ(CloneOutcome<ColorPaletteArray>(array), "same");
}
