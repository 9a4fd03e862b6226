// Tests of the session-file entries: additions and the cache list, session iteration, parents, the manager
// cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dvd/files/FileRef.h"
#include "dvd/model/DREditorCache.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/schemas/stream/StreamFileEditors.h"
#include "dvd/sessions/SessionFileMgrCache.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/vocabulary/SessionFileKeys.h"

namespace {

using roottest::ParseTree;
using roottest::Project;

// A manager cache that counts its deletions in the caller's counter.
class SFCountingMgrCache : public SessionFileMgrCache {
public:
    explicit SFCountingMgrCache(int& deletions) : deletions_(deletions) {}
    ~SFCountingMgrCache() override { ++deletions_; }

private:
    int& deletions_;
};

class SFForeignSetCache : public AVUndo::ClientCache {};

// CurrentVersion of the entry's session, read from the tree; 0 without a session.
uint32_t SFSessionVersionOf(const SFEditor& entry) {
    const AVTree* session = FieldKey::FindSubtree(DravelCore::SFKeys::session, *entry.GetNode());
    return session != nullptr ? FieldKey::Get<uint32_t>(Stream::SessionFileKeys::CurrentVersion, *session)
                              : 0;
}

TEST(SessionFile, AddNewGivesLetteredNamesVersionSixAndRecordsThemInOrder) {
    for (const bool bound : {false, true}) {
        SCOPED_TRACE(bound ? "bound" : "plain");
        Project project;
        if (bound) project.editor.BindSchema(8);
        SFSet set = project.editor.GetSessionFilesSet();
        std::vector<std::string> names;
        for (int i = 0; i < 3; ++i) {
            const SFEditor entry = set.AddNew();
            names.push_back(entry.GetName());
            EXPECT_EQ(SFSessionVersionOf(entry), 6u);
            EXPECT_EQ(static_cast<uint32_t>(entry.GetSFType()), 0u);
            EXPECT_EQ(entry.GetNode()->HasStaticContainer(), bound);
        }
        EXPECT_EQ(names, (std::vector<std::string>{"Asf", "Bsf", "Csf"}));
        EXPECT_EQ(set.GetCache().GetAddedNames(), names);
        EXPECT_EQ(set.GetChildCount(), 3u);
        project.editor.ClearSessionFileCache();
        EXPECT_TRUE(set.GetCache().GetAddedNames().empty());
        // The root's own forwarders reach the same set.
        const SFEditor fourth = project.editor.AddSessionFileEntry();
        EXPECT_EQ(fourth.GetName(), "Dsf");
        EXPECT_TRUE(project.editor.HasSessionFile("Dsf"));
        EXPECT_TRUE(project.editor.GetSessionFileByName("Bsf").IsValid());
        project.editor.RemoveSessionFile("Bsf");
        EXPECT_FALSE(project.editor.HasSessionFile("Bsf"));
        EXPECT_FALSE(project.editor.GetSessionFileByName("Bsf").IsValid());
    }
}

TEST(SessionFile, FindOrAddOfAnExistingNameRecordsNothing) {
    Project project(true);
    SFSet set = project.editor.GetSessionFilesSet();
    const SFEditor made = set.FindOrAdd("movie");
    EXPECT_EQ(made.GetName(), "movie");
    EXPECT_EQ(SFSessionVersionOf(made), 6u);
    EXPECT_EQ(set.GetCache().GetAddedNames(), std::vector<std::string>{"movie"});
    const ChangeMark before = project.editor.GetCurrentChangeMark();
    const SFEditor found = project.editor.GetOrAddSessionFile("movie");
    EXPECT_TRUE(found.IsSameNode(made));
    EXPECT_EQ(project.editor.GetCurrentChangeMark(), before);
    EXPECT_EQ(set.GetCache().GetAddedNames(), std::vector<std::string>{"movie"});
    EXPECT_EQ(set.GetChildCount(), 1u);
}

TEST(SessionFile, AddCopyTakesTheNextNameAndVersionSix) {
    Project project;
    SFSet set = project.editor.GetSessionFilesSet();
    NodePtr source = ParseTree("x = { SFType = 1; session = { CurrentVersion = 3 } }");
    const SFEditor copy = set.AddCopy(SFEditor(EditorLocator{source->AsMultiNode(), nullptr, {}, nullptr}));
    EXPECT_EQ(copy.GetName(), "Asf");
    EXPECT_EQ(static_cast<uint32_t>(copy.GetSFType()), 1u);
    EXPECT_EQ(SFSessionVersionOf(copy), 6u);
    EXPECT_EQ(set.GetCache().GetAddedNames(), std::vector<std::string>{"Asf"});
}

TEST(SessionFile, SessionIterationSkipsMenuAndOtherEntries) {
    NodePtr root =
        ParseTree("DR = { sessionFiles = { Asf = { }; Bsf = { SFType = 1 }; Csf = { SFType = 0 };\n"
                  "Dsf = { SFType = 7 }; Esf = { SFType = 1 } } }");
    DREditor editor(root->AsMultiNode(), AVUndoAccessor());
    const SFSet set = editor.GetSessionFilesSet();
    std::vector<std::string> visited;
    for (SFSet::SessionIterator it = set.SessionBegin(); !(it == set.SessionEnd()); ++it) {
        visited.push_back((*it).GetName());
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"Asf", "Csf"}));
    NodePtr menus = ParseTree("DR = { sessionFiles = { Asf = { SFType = 1 } } }");
    const SFSet onlyMenus = DREditor(menus->AsMultiNode(), AVUndoAccessor()).GetSessionFilesSet();
    EXPECT_TRUE(onlyMenus.SessionBegin() == onlyMenus.SessionEnd());
}

TEST(SessionFile, ParentsAreTheSetAndTheRootOwnedByTheirCaches) {
    roottest::EnsurePrototypes();
    Project project;
    SFSet set = project.editor.GetSessionFilesSet();
    const SFEditor entry = set.AddNew();
    for (int round = 0; round < 2; ++round) { // the cached parents are handed out again
        const SFSet parent = entry.GetParentSet();
        EXPECT_TRUE(parent.IsSameNode(set));
        EXPECT_EQ(parent.GetElementClass(), set.GetElementClass());
        const DREditor root = entry.GetDREditor();
        EXPECT_TRUE(root.IsSameNode(project.editor));
    }
    // An entry editor over a node whose parent is no set.
    const SFEditor misplaced(project.editor.GetOverviewNode());
    EXPECT_EQ(testsupport::Raised([&] { (void)misplaced.GetParentSet(); }), "bad_cast");
}

TEST(SessionFile, ReplacingOrClearingTheManagerCacheDeletesTheOldOneOnce) {
    int firstDeleted = 0;
    int secondDeleted = 0;
    int lastDeleted = 0;
    {
        Project project;
        auto* first = new SFCountingMgrCache(firstDeleted);
        project.editor.SetSessionFileMgrCache(first);
        EXPECT_EQ(project.editor.GetSessionFileMgrCache(), first);
        project.editor.SetSessionFileMgrCache(first); // the same one again: kept
        EXPECT_EQ(firstDeleted, 0);
        auto* second = new SFCountingMgrCache(secondDeleted);
        project.editor.GetSessionFilesSet().SetSessionFileMgrCache(second);
        EXPECT_EQ(firstDeleted, 1);
        EXPECT_EQ(project.editor.GetSessionFileMgrCache(), second);
        project.editor.SetSessionFileMgrCache(nullptr);
        EXPECT_EQ(secondDeleted, 1);
        EXPECT_EQ(project.editor.GetSessionFileMgrCache(), nullptr);
        project.editor.SetSessionFileMgrCache(new SFCountingMgrCache(lastDeleted));
    } // the project's nodes die with their caches
    EXPECT_EQ(firstDeleted, 1);
    EXPECT_EQ(secondDeleted, 1);
    EXPECT_EQ(lastDeleted, 1);
}

TEST(SessionFile, ASetCacheOfAnotherClassIsAnEngineError) {
    Project project;
    SFSet set = project.editor.GetSessionFilesSet();
    set.SetCache(new SFForeignSetCache());
    EXPECT_EQ(testsupport::Raised([&] { (void)set.AddNew(); }), "KV_X KVer 1");
    EXPECT_EQ(set.GetChildCount(), 0u);
    EXPECT_EQ(testsupport::Raised([&] { (void)project.editor.GetSessionFileMgrCache(); }), "KV_X KVer 1");
}

} // namespace

namespace {

// Menu Asf shows Bsf in an image layer and refers to Zsf, which is missing; menu Bsf shows Csf
// through a thumbnail's alpha mask; Csf and Dsf are sessions; Esf is a menu nobody refers to.
const char kSFMenuProject[] =
    "DR = { sessionFiles = {\n"
    "Asf = { SFType = 1; menu = { MenuItems = [ MenuItem = { ImageLayer = { Stream = { SFRef = \"Bsf\" } } "
    "},\n"
    "  MenuItem = { SubpictureLayer = { Stream = { SFRef = \"Zsf\" } }; ImageLayer = { Stream = { } } } ] } "
    "};\n"
    "Bsf = { SFType = 1; menu = { MenuItems = [ MenuItem = { ThumbLayer = { AlphaMask = { Stream = { SFRef = "
    "\"Csf\" } } } } ] } };\n"
    "Csf = { }; Dsf = { };\n"
    "Esf = { SFType = 1; menu = { MenuItems = [ MenuItem = { ImageLayer = { Stream = { SFRef = \"Dsf\" } } } "
    "] } }\n"
    "} }";

std::vector<std::string> SFNamesOf(const SFEditorSet& entries) {
    std::vector<std::string> names;
    for (const SFEditor& entry : entries) names.push_back(entry.IsValid() ? entry.GetName() : "-");
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SessionFileMenus, ReferencedEntriesCloseMenuToMenuToSession) {
    NodePtr root = ParseTree(kSFMenuProject);
    DREditor editor(root->AsMultiNode(), AVUndoAccessor());
    const SFSet set = editor.GetSessionFilesSet();
    SFEditorSet entries{set.Find("Asf")};
    set.AddMenuReferencedEntries(&entries);
    EXPECT_EQ(SFNamesOf(entries), (std::vector<std::string>{"-", "Asf", "Bsf", "Csf"}));

    // Sessions only: nothing is added; nothing at all for no set.
    SFEditorSet sessions{set.Find("Csf"), set.Find("Dsf")};
    set.AddMenuReferencedEntries(&sessions);
    EXPECT_EQ(SFNamesOf(sessions), (std::vector<std::string>{"Csf", "Dsf"}));
    set.AddMenuReferencedEntries(nullptr);
    SFEditorSet empty;
    set.AddMenuReferencedEntries(&empty);
    EXPECT_TRUE(empty.empty());

    // Collecting needs a name set; a session entry adds nothing.
    SFNameSet names;
    set.CollectMenuReferences(&entries, nullptr);
    const SFEditorSet menus{set.Find("Bsf"), set.Find("Esf"), set.Find("Csf")};
    set.CollectMenuReferences(&menus, &names);
    EXPECT_EQ(names, (SFNameSet{"Csf", "Dsf"}));
}

TEST(SessionFileMenus, RenamingRewritesOnlyMenuReferences) {
    NodePtr root = ParseTree(kSFMenuProject);
    DREditor editor(root->AsMultiNode(), AVUndoAccessor());
    SFSet set = editor.GetSessionFilesSet();
    SFEditor menu = set.Find("Asf");
    menu.RenameMenuReferences(SFNameMap{{"Bsf", "Qsf"}, {"Csf", "Rsf"}});
    SFNameSet names;
    menu.CollectMenuReferences(names);
    EXPECT_EQ(names, (SFNameSet{"Qsf", "Zsf"}));
    SFEditor session = set.Find("Csf");
    session.RenameMenuReferences(SFNameMap{{"Qsf", "Bsf"}});
    session.CollectMenuReferences(names);
    EXPECT_EQ(names, (SFNameSet{"Qsf", "Zsf"}));
}

TEST(SessionFileStreams, StreamFilesByUniqueID) {
    Project project(true);
    SFEditor entry = project.editor.GetSessionFilesSet().AddNew();
    EXPECT_EQ(entry.GetStreamFileCount(), 0u);
    Stream::StreamFileEditor added;
    entry.AddStreamFile(7, added);
    entry.AddStreamFile(9, added);
    ASSERT_TRUE(added.IsValid());
    EXPECT_EQ(added.GetUniqueID(), 9u);
    EXPECT_EQ(entry.GetStreamFileCount(), 2u);
    const AVTree* session = FieldKey::FindSubtree(DravelCore::SFKeys::session, *entry.GetNode());
    EXPECT_EQ(FieldKey::Get<uint32_t>(Stream::SessionFileKeys::LastUniqueID, *session), 9u);
    EXPECT_TRUE(entry.HasStreamFile(7));
    EXPECT_FALSE(entry.HasStreamFile(8));
    Stream::StreamFileEditor found;
    entry.FindStreamFile(7, found);
    EXPECT_EQ(found.GetUniqueID(), 7u);
    Stream::StreamFileEditor at;
    entry.GetStreamFileAt(1, at);
    EXPECT_TRUE(at.IsSameNode(added));
    // Not found: the out editor stays as it was.
    entry.FindStreamFile(8, found);
    EXPECT_EQ(found.GetUniqueID(), 7u);
    FileRef part;
    found.GetFirstPartFile(part);
    EXPECT_FALSE(part.IsValid()); // no parts
}

} // namespace
