// Navigation commands: the command and components key tables, the command word through the project
// files, the kind-3 and jump-anywhere tests, filtered iteration and counts, the registration.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "dvd/model/CommandEditor.h"
#include "dvd/model/PGCControlEditors.h"
#include "dvd/model/tests/PgcTestSupport.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/formats/TreeBinary.h"
#include "dvd/vocabulary/ProgramChainKeys.h"

namespace {

// One key row of the written tables: name, storage class, default as text, slot.
struct CommandKeyRow {
    const char* name;
    int32_t storage;
    const char* defaultText;
};

constexpr int32_t kB = StorageClass::Bool;
constexpr int32_t kI = StorageClass::Int;
constexpr int32_t kS = StorageClass::String;

// The "Components" keys in slot order, as the navigation command schema lists them.
const CommandKeyRow kComponentsRows[] = {
    {"ACH2_mix_ACH0", kB, "0"},
    {"ACH2_mix_ACH1", kB, "0"},
    {"ACH3_mix_ACH0", kB, "0"},
    {"ACH3_mix_ACH1", kB, "0"},
    {"ACH4_mix_ACH0", kB, "0"},
    {"ACH4_mix_ACH1", kB, "0"},
    {"AFlag", kB, "0"},
    {"AGLFlag", kB, "0"},
    {"AGLN", kI, "0"},
    {"ASTN", kI, "0"},
    {"bitFieldName", kS, ""},
    {"commandNum", kI, "0"},
    {"commandType", kI, "0"},
    {"compArgOne", kI, "0"},
    {"compArgTwo", kI, "0"},
    {"comparisonType", kI, "0"},
    {"destinationTrack", kI, "0"},
    {"directCompare", kB, "0"},
    {"directSet", kB, "0"},
    {"domainID", kI, "0"},
    {"endAction", StorageClass::Array, "-"},
    {"endActionID", kI, "0"},
    {"GPRM", kI, "0"},
    {"GPRMDestination", kI, "0"},
    {"hasLink", kB, "0"},
    {"highlightButton", kI, "0"},
    {"initialValue", kI, "0"},
    {"isCompArgSPRM", kB, "0"},
    {"isSetArgSPRM", kB, "0"},
    {"linkSIns", kI, "0"},
    {"linkType", kI, "0"},
    {"mainDestination", kS, ""},
    {"menuID", kI, "0"},
    {"modeTimer", kB, "0"},
    {"NV_TMR", kI, "0"},
    {"parentalLevel", kI, "0"},
    {"playUntilPGC", kS, ""},
    {"setArgOne", kI, "0"},
    {"setArgOneProperty", kI, "0"},
    {"setArgTwo", kI, "0"},
    {"setArgTwoProperty", kI, "0"},
    {"SetSysHL_BTNN", kI, "0"},
    {"SP_DISP_FLAG", kB, "0"},
    {"specificCommand", kI, "0"},
    {"SPFlag", kB, "0"},
    {"SPSTN", kI, "0"},
    {"subDestination", kS, ""},
};

const CommandKeyRow kCommandRows[] = {
    {"command", StorageClass::Int64, "0"},
    {"components", StorageClass::Tree, "-"},
    {"isCompiled", kB, "0"},
};

std::string DefaultText(const AVTreeKey& key) {
    switch (key.GetStorageClass()) {
    case StorageClass::Bool:
        return key.GetDefault<bool>() ? "1" : "0";
    case StorageClass::Int:
        return std::to_string(key.GetDefault<uint32_t>());
    case StorageClass::Int64:
        return std::to_string(key.GetDefault<uint64_t>());
    case StorageClass::String:
        return key.GetDefault<std::string>();
    default:
        return "-";
    }
}

template <std::size_t N> void ExpectKeyTable(const KeyGroup& group, const CommandKeyRow (&rows)[N]) {
    ASSERT_EQ(group.size(), N);
    for (std::size_t slot = 0; slot < N; ++slot) {
        const AVTreeKey& key = *group.firstKey[slot];
        SCOPED_TRACE(rows[slot].name);
        EXPECT_EQ(key.GetName().Text(), rows[slot].name);
        EXPECT_EQ(key.GetStorageClass(), rows[slot].storage);
        EXPECT_EQ(key.GetSlotIndex(), int32_t(slot));
        EXPECT_EQ(DefaultText(key), rows[slot].defaultText);
    }
}

// A program chain (plain or bound) with its pre-command list.
struct CommandList {
    pgctest::PgcDocument doc;
    CommandArray commands;

    explicit CommandList(bool bound = false) : doc(bound), commands(doc.pgc.GetPreCommandNode()) {}

    // Appends a command with its components' kind and code.
    CommandEditor Add(uint32_t type, uint32_t specific) {
        CommandEditor command = commands.Append();
        ComponentsEditor components = command.GetComponents();
        components.SetCommandType(type);
        components.SetSpecificCommand(specific);
        return command;
    }
};

} // namespace

TEST(Command, ComponentsAndCommandKeyTables) {
    ExpectKeyTable(DravelCore::ComponentsKeys::kGroup, kComponentsRows);
    ExpectKeyTable(DravelCore::CommandKeys::kGroup, kCommandRows);
    EXPECT_STREQ(ComponentsEditor().GetClassName(), "DravelCore::ComponentsEditorBase");
    EXPECT_STREQ(CommandEditor().GetClassName(), "DravelCore::CommandEditorBase");
}

TEST(Command, FreshCommandReadsDefaultsOnPlainAndBoundNodes) {
    for (const bool bound : {false, true}) {
        CommandList list(bound);
        CommandEditor command = list.commands.Append();
        EXPECT_EQ(command.AsTree().HasStaticContainer(), bound);
        EXPECT_EQ(command.GetCommand(), 0u);
        ComponentsEditor components = command.GetComponents();
        EXPECT_EQ(components.AsTree().HasStaticContainer(), bound);
        EXPECT_EQ(components.GetCommandType(), 0u);
        EXPECT_EQ(components.GetSpecificCommand(), 0u);
        EXPECT_EQ(components.GetMainDestination(), "");
        EXPECT_FALSE(components.GetDirectSet());
        EXPECT_EQ(components.GetEndActionArray().GetChildCount(), 0u);
        if (!bound) {
            EXPECT_EQ(components.GetChildCount(), 1u); // only the end-action array
        }
    }
}

TEST(Command, CommandWordWithTopBitSurvivesSaveAndReload) {
    const uint64_t word = 0xF123456789ABCDEFull;
    for (const bool bound : {false, true}) {
        roottest::EnsurePrototypes();
        roottest::Project project;
        if (bound) project.editor.BindSchema(8);
        PGCEditor pgc = project.editor.GetPGCArray().Append();
        CommandArray commands(pgc.GetPreCommandNode());
        commands.Append().SetCommand(word);
        EXPECT_EQ(commands.GetAt(0).GetCommand(), word);

        MemoryStream out;
        WriteAVTreeBinary(out, project.Root());
        MemoryStream in(out.Data());
        NodePtr fromBinary(ReadAVTreeBinary(in));
        NodePtr fromText = roottest::ParseTree(roottest::TreeText(project.Root()));
        for (const NodePtr* back : {&fromBinary, &fromText}) {
            ASSERT_TRUE(*back);
            DREditor root((*back)->AsMultiNode(), AVUndoAccessor());
            root.BindSchema(10);
            PGCEditor read = root.GetPGCArray().GetAt(0);
            EXPECT_EQ(CommandArray(read.GetPreCommandNode()).GetAt(0).GetCommand(), word);
        }
    }
}

TEST(Command, KindThreeAndJumpAnywhereTable) {
    struct Case {
        uint32_t type, specific;
        bool type3, jumpAnywhere;
    };
    const Case cases[] = {
        {3, 2147483647u, true, true},   {3, 2, true, false},
        {3, 4294967295u, true, false},  {2, 2147483647u, false, false},
        {4, 2147483647u, false, false}, {0, 0, false, false},
    };
    CommandList list;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.specific));
        CommandEditor command = list.Add(c.type, c.specific);
        EXPECT_EQ(command.IsCommandType3(), c.type3);
        EXPECT_EQ(command.IsJumpAnywhere(), c.jumpAnywhere);
    }
}

TEST(Command, TestingACommandWithoutComponentsCreatesThemAsALoggedChange) {
    roottest::EnsurePrototypes();
    roottest::Project project(true);
    PGCEditor pgc = project.editor.GetPGCArray().Append();
    CommandArray commands(pgc.GetPreCommandNode());
    CommandEditor command = commands.Append();
    project.editor.MarkSaved();
    ASSERT_FALSE(command.HasChild("components"));

    EXPECT_FALSE(command.IsCommandType3());
    EXPECT_TRUE(command.HasChild("components"));
    EXPECT_EQ(command.GetComponents().GetCommandType(), 0u);
    EXPECT_TRUE(project.editor.IsModified());

    // The filters test every command: a second command without components gets them too.
    CommandEditor bare = commands.Append();
    EXPECT_EQ(commands.CountJumpAnywhere(), 0u);
    EXPECT_TRUE(bare.HasChild("components"));
}

TEST(Command, FilteredIteratorsVisitPassingCommandsInOrder) {
    CommandList list;
    list.Add(3, kJumpAnywhereCommand); // 0
    list.Add(1, 1);                    // 1
    list.Add(3, 2);                    // 2
    list.Add(3, kJumpAnywhereCommand); // 3
    list.Add(0, 0);                    // 4
    const CommandArray& commands = list.commands;

    std::vector<uint32_t> type3, jumps;
    for (auto it = commands.FirstType3(); !(it == commands.end()); ++it) {
        type3.push_back(it.Index());
        EXPECT_TRUE((*it).IsSameNode(commands.GetAt(it.Index())));
    }
    for (auto it = commands.FirstJumpAnywhere(); !(it == commands.end()); ++it) jumps.push_back(it.Index());
    EXPECT_EQ(type3, (std::vector<uint32_t>{0, 2, 3}));
    EXPECT_EQ(jumps, (std::vector<uint32_t>{0, 3}));
    EXPECT_EQ(commands.CountType3Commands(), 3u);
    EXPECT_EQ(commands.CountJumpAnywhere(), 2u);
    // A filtered iterator made past the passing commands stands at the count.
    EXPECT_EQ(CommandArray::JumpAnywhereIterator(commands, 4).Index(), 5u);
}

TEST(Command, FilteredIteratorsOnAListWithoutMatchesStartAtTheCount) {
    CommandList list;
    list.Add(1, 1);
    list.Add(2, 4);
    EXPECT_EQ(list.commands.FirstType3().Index(), 2u);
    EXPECT_TRUE(list.commands.FirstType3() == list.commands.end());
    EXPECT_TRUE(list.commands.FirstJumpAnywhere() == list.commands.end());
    EXPECT_EQ(list.commands.CountType3Commands(), 0u);

    CommandList empty;
    EXPECT_EQ(empty.commands.FirstType3().Index(), 0u);
    EXPECT_EQ(empty.commands.CountJumpAnywhere(), 0u);
}

TEST(Command, EndActionsAreCommandsOfTheirOwn) {
    for (const bool bound : {false, true}) {
        CommandList list(bound);
        CommandEditor jump = list.Add(3, kJumpAnywhereCommand);
        ComponentsEditor components = jump.GetComponents();
        components.SetMainDestination("Bpgc");
        components.SetSubDestination("Cbp");
        CommandArray endActions = components.GetEndActionArray();
        CommandEditor link = endActions.Append();
        EXPECT_EQ(link.AsTree().HasStaticContainer(), bound);
        link.GetComponents().SetCommandType(2);
        link.GetComponents().SetSpecificCommand(4);
        EXPECT_EQ(link.GetName(), "Bcmd"); // names count on from the jump, "Acmd"
        EXPECT_EQ(jump.GetComponents().GetEndActionArray().GetAt(0).GetComponents().GetSpecificCommand(), 4u);
        EXPECT_EQ(list.commands.CountJumpAnywhere(), 1u); // the end action is not in the list itself
    }
}

TEST(Command, RegistrationInstallsBothClassesAndTheFactoriesReachThem) {
    CommandEditor::RegisterPrototypes();
    CommandEditor::RegisterPrototypes(); // again: one equal prototype each
    const SchemaClass& components = DravelCore::ComponentsEditorBase::kSchema;
    const SchemaClass& command = DravelCore::CommandEditorBase::kSchema;
    EXPECT_NE(dynamic_cast<ComponentsEditor*>(components.GetPrototype()), nullptr);
    EXPECT_NE(dynamic_cast<CommandEditor*>(command.GetPrototype()), nullptr);
    EXPECT_NE(dynamic_cast<ComponentsEditor*>(command.FindEditor("components")), nullptr);
    EXPECT_NE(dynamic_cast<ComponentsEditor*>(components.FindEditor("endAction/cmd/components")), nullptr);
    EXPECT_NE(dynamic_cast<CommandEditor*>(components.FindEditor("endAction/anyName")), nullptr);
    EXPECT_EQ(command.FindEditor("Components"), nullptr);

    PGCControlEditors::RegisterPrototypes();
    const SchemaClass& pgc = DravelCore::PGCEditorBase::kSchema;
    EXPECT_NE(dynamic_cast<CommandArray*>(pgc.FindEditor("PreCommand")), nullptr);
    EXPECT_NE(dynamic_cast<CommandArray*>(pgc.FindEditor("PostCommand")), nullptr);
    EXPECT_NE(dynamic_cast<ComponentsEditor*>(pgc.FindEditor("PostCommand/Acmd/components")), nullptr);
}

TEST(Command, ComponentsOfAnyValueAreStoredAsTheyAre) {
    roottest::EnsurePrototypes();
    const NodePtr tree = roottest::ParseTree(
        "DR = { PGC = [ Apgc = { PostCommand = [ Acmd = { components = {\n"
        "  commandType = 4294967295; destinationTrack = 7; GPRMDestination = 9; hasLink = true;\n"
        "  playUntilPGC = \"Zpgc\" } } ] } ] }");
    ASSERT_TRUE(tree);
    DREditor root(tree->AsMultiNode(), AVUndoAccessor());
    root.BindSchema(10);
    CommandEditor command = CommandArray(root.GetPGCArray().GetAt(0).GetPostCommandNode()).GetAt(0);
    EXPECT_EQ(command.GetComponents().GetCommandType(), 4294967295u);
    EXPECT_FALSE(command.IsCommandType3());
    const std::string saved = roottest::TreeText(*tree);
    for (const char* kept :
         {"destinationTrack = 7", "GPRMDestination = 9", "hasLink = true", "playUntilPGC = \"Zpgc\""}) {
        EXPECT_NE(saved.find(kept), std::string::npos) << kept;
    }
}

TEST(Command, ReadProjectBindsNestedCommandsAndClonesKeepTheirClass) {
    roottest::EnsurePrototypes();
    const NodePtr tree = roottest::ParseTree(
        "DR = { PGC = [ Apgc = { PreCommand = [ Acmd = { components = { commandType = 3;\n"
        "  specificCommand = 2147483647; endAction = [ Bcmd = { components = { commandType = 2 } } ] } } ] } "
        "] }");
    ASSERT_TRUE(tree);
    DREditor root(tree->AsMultiNode(), AVUndoAccessor());
    root.BindSchema(10);
    const CommandArray commands(root.GetPGCArray().GetAt(0).GetPreCommandNode());
    CommandEditor jump = commands.GetAt(0);
    EXPECT_TRUE(jump.IsJumpAnywhere());
    CommandEditor end = jump.GetComponents().GetEndActionArray().GetAt(0);
    EXPECT_TRUE(end.AsTree().HasStaticContainer());
    EXPECT_TRUE(end.GetComponents().AsTree().HasStaticContainer());
    EXPECT_EQ(end.GetComponents().GetCommandType(), 2u);

    const std::unique_ptr<EditorBase> command(jump.Clone());
    const std::unique_ptr<EditorBase> components(jump.GetComponents().Clone());
    const std::unique_ptr<EditorBase> list(commands.Clone());
    EXPECT_NE(dynamic_cast<CommandEditor*>(command.get()), nullptr);
    EXPECT_NE(dynamic_cast<ComponentsEditor*>(components.get()), nullptr);
    EXPECT_NE(dynamic_cast<CommandArray*>(list.get()), nullptr);
    EXPECT_TRUE(command->IsSameNode(jump));
    EXPECT_TRUE(list->IsSameNode(commands));
}
