// Remote-control command lists: menu type codes, the list queries and the lists they create, and the
// project root's way to them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "PgcTestSupport.h"
#include "RootTestSupport.h"
#include "dvd/model/RemoteCommandEditor.h"

using namespace pgctest;

namespace {

// A plain "RemoteCommand" node under the document's program chain, in the document's undo log.
RemoteCommandEditor PlainRemote(PgcDocument& doc) {
    return RemoteCommandEditor(doc.pgc.GetRemoteCommandNode());
}

} // namespace

TEST(RemoteCommandMenus, MenuCodesNameTheirLists) {
    struct Row {
        uint32_t menu;
        const char* list; // nullptr: no list
    };
    const Row rows[] = {
        {2, "TitleCommand"}, {3, "RootCommand"},     {4, "SubtitleCommand"}, {5, "AudioCommand"},
        {6, "AngleCommand"}, {7, "ChapterCommand"},  {0, nullptr},           {1, nullptr},
        {8, nullptr},        {0xffffffffu, nullptr},
    };
    for (const Row& row : rows) {
        PgcDocument doc;
        RemoteCommandEditor remote = PlainRemote(doc);
        SCOPED_TRACE(std::to_string(row.menu));
        EXPECT_FALSE(remote.HasCommandsForMenu(row.menu));
        CommandArray commands = remote.GetCommandArrayForMenu(row.menu);
        if (row.list == nullptr) {
            EXPECT_FALSE(commands.IsValid());
            EXPECT_EQ(remote.GetChildCount(), 0u); // nothing created
            EXPECT_EQ(RaisedText<BadEditorExcept>([&] { (void)commands.Append(); }),
                      "Use of invalid editor : ");
            continue;
        }
        ASSERT_TRUE(commands.IsValid());
        EXPECT_EQ(remote.FindChild(row.list).node, commands.GetNode());
        commands.Append();
        EXPECT_TRUE(remote.HasCommandsForMenu(row.menu));
        // Only that list holds the command.
        for (uint32_t other = 2; other <= 7; ++other) {
            if (other != row.menu) {
                EXPECT_FALSE(remote.HasCommandsForMenu(other)) << other;
            }
        }
    }
}

TEST(RemoteCommandMenus, NamedQueriesLookAtTheirOwnLists) {
    PgcDocument doc;
    RemoteCommandEditor remote = PlainRemote(doc);
    remote.GetSubtitleCommandArray().Append();
    remote.GetChapterCommandArray().Append();
    EXPECT_FALSE(remote.HasTitleCommands());
    EXPECT_FALSE(remote.HasRootCommands());
    EXPECT_FALSE(remote.HasAngleCommands());
    EXPECT_FALSE(remote.HasAudioCommands());
    EXPECT_TRUE(remote.HasSubtitleCommands());
    EXPECT_TRUE(remote.HasChapterCommands());
    EXPECT_TRUE(remote.HasCommandsForMenu(4));
    EXPECT_TRUE(remote.HasCommandsForMenu(7));
    EXPECT_EQ(remote.GetChildCount(), 6u); // every query created its list
}

TEST(RemoteCommandMenus, AskingAPlainNodeCreatesTheEmptyListAsALoggedChange) {
    roottest::EnsurePrototypes();
    roottest::Project project(true);
    RemoteCommandEditor remote = project.editor.GetRemoteCommand();
    ASSERT_FALSE(remote.AsTree().HasStaticContainer());
    project.editor.MarkSaved();
    ASSERT_FALSE(remote.HasChild("TitleCommand"));
    EXPECT_FALSE(remote.HasTitleCommands());
    EXPECT_TRUE(remote.HasChild("TitleCommand"));
    EXPECT_TRUE(project.editor.IsModified());
    // The root's factory hands out no editor for the remote-command node or its lists, and the
    // command class below them.
    const SchemaClass& root = DravelCore::DREditorBase::kSchema;
    EXPECT_EQ(root.FindEditor("RemoteCommand"), nullptr);
    EXPECT_EQ(root.FindEditor("RemoteCommand/TitleCommand"), nullptr);
    EXPECT_NE(dynamic_cast<CommandEditor*>(root.FindEditor("RemoteCommand/TitleCommand/Qcmd")), nullptr);
}

TEST(RemoteCommandMenus, UnboundEditorRaises) {
    RemoteCommandEditor none;
    EXPECT_EQ(RaisedText<BadEditorExcept>([&] { (void)none.HasTitleCommands(); }),
              "Use of invalid editor : DravelCore::RemoteCommandEditorBase");
    EXPECT_FALSE(none.HasCommandsForMenu(9)); // out of range answers before touching the node
}
