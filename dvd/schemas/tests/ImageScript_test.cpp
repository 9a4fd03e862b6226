// The disc-image script: reached through the volume, bound with it, its child factory, its recursive binding,
// its source folders and the copy of a whole script.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "dvd/model/VolumeInfoSchemas.h"
#include "dvd/schemas/image/DeviceInfo.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageInfoEditors.h"
#include "dvd/schemas/image/ImageOptions.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/schemas/image/MasterOptions.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/tree/undo/UndoLog.h"
#include "dvd/vocabulary/DirEntryKeys.h"
#include "dvd/vocabulary/ImageScriptKeys.h"
#include "dvd/vocabulary/ImageSinkKeys.h"

namespace {

// Gives the volume editor base a concrete Clone so that the tests can create one directly on a
// parsed or empty volume tree. The constructors are inherited unchanged, and a clone is a new
// object that its caller has to delete.
class VolumeForScript : public DravelCore::VolInfoEditorBase {
public:
    using VolInfoEditorBase::VolInfoEditorBase;
    EditorBase* Clone() const override { return new VolumeForScript(*this); }
};

// Parses tree text and puts the result under a NodePtr. The node is not bound; a test that needs a
// bound volume calls BindSchema on it.
NodePtr ParseVolume(const char* text) {
    std::istringstream in(text);
    return NodePtr(ParseAVTreeText(in));
}

// On a volume that was not bound, GetImageScriptNode adds the missing imageScript child and leaves
// it dynamic. Creating a script must therefore not turn part of a plain tree into a bound one.
TEST(ImageScript, PlainVolumeGivesAPlainScript) {
    NodePtr volume(new AVTree(InternName("volInfo")));
    VolumeForScript editor(EditorLocator{volume->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr});
    const Image::ImageScript script(editor.GetImageScriptNode()); // created when absent
    ASSERT_TRUE(script.IsValid());
    EXPECT_EQ(script.GetName(), "imageScript");
    EXPECT_FALSE(script.GetNode()->HasStaticContainer());
    EXPECT_STREQ(script.GetClassName(), "Image::ImageScriptEditorBase");
    EXPECT_TRUE(editor.HasChild("imageScript"));
}

// Binding the volume reaches down into the script inside it: the known fields survive with their
// values, and the empty options node is kept although it has no content.
TEST(ImageScript, ReadVolumeBindsItsScript) {
    NodePtr volume =
        ParseVolume(R"(volInfo = { imageScript = { VersionNumber = 3; strayKey = 1; options = { }; }; })");
    DravelCore::VolInfoEditorBase::kSchema.BindSchema(volume->AsMultiNode(), 10);
    VolumeForScript editor(EditorLocator{volume->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr});
    const Image::ImageScript script(editor.GetImageScriptNode());
    ASSERT_TRUE(script.GetNode()->HasStaticContainer());
    EXPECT_EQ(FieldKey::Get<uint32_t>(Image::ImageScriptKeys::VersionNumber, *script.GetNode()), 3u);
    EXPECT_FALSE(script.HasChild("strayKey")); // dropped by the read binding
    EXPECT_NE(FieldKey::FindSubtree(Image::ImageScriptKeys::options, *script.GetNode()), nullptr);
}

// The volume's factory and the script's own schema have to answer the same prototype object, so
// the first comparison is by address. The longer path shows that the volume passes the remainder
// on to the script class.
TEST(ImageScript, VolumePathFindsTheScriptPrototype) {
    RegisterImageEditorPrototypes();
    const EditorBase* prototype = Image::ImageScriptEditorBase::kSchema.GetPrototype();
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(DravelCore::VolInfoEditorBase::kSchema.FindEditor("imageScript"), prototype);
    EXPECT_NE(dynamic_cast<const Image::ImageScript*>(prototype), nullptr);
    EXPECT_EQ(DravelCore::VolInfoEditorBase::kSchema.FindEditor("imageScript/options"),
              Image::ImageOptionsEditorBase::kSchema.GetPrototype());
    // uniqueCounts is a real child of the script but has no editor class, so the path ends in
    // null.
    EXPECT_EQ(DravelCore::VolInfoEditorBase::kSchema.FindEditor("imageScript/uniqueCounts"), nullptr);
}

NodePtr ParseScript(const char* text) {
    std::istringstream in(text);
    return NodePtr(ParseAVTreeText(in));
}

// Locator for a script that is the root of its own document: the same node is given twice, and
// edits go through a default accessor without a log.
EditorLocator ScriptAt(const NodePtr& node) {
    return EditorLocator{node->AsMultiNode(), node->AsMultiNode(), AVUndoAccessor(), nullptr};
}

// Follows one path to each kind of editor under the script. Elements of an array are addressed by
// a node name such as Atg, Asp or Afi, that is, a letter in front of the element's name, and the
// rest of the path goes on inside the element's class.
TEST(ImageScriptFactory, AnswersThePrototypesOfTheScriptsClasses) {
    RegisterImageEditorPrototypes();
    const SchemaClass& schema = Image::ImageScriptEditorBase::kSchema;
    // The empty path stands for the class itself.
    EXPECT_NE(dynamic_cast<const Image::ImageScript*>(schema.FindEditor("")), nullptr);
    EXPECT_NE(dynamic_cast<const Image::ImageOptions*>(schema.FindEditor("options")), nullptr);
    EXPECT_NE(dynamic_cast<const Image::MasterOptions*>(schema.FindEditor("options/master")), nullptr);
    EXPECT_NE(dynamic_cast<const Image::ImageSink*>(schema.FindEditor("sink")), nullptr);
    EXPECT_NE(dynamic_cast<const Image::DeviceInfo*>(schema.FindEditor("sink/device")), nullptr);
    EXPECT_NE(dynamic_cast<const Image::DeviceInfo*>(schema.FindEditor("Targets/Atg")), nullptr);
    EXPECT_NE(dynamic_cast<const Image::SupportedSpeedsEditor*>(
                  schema.FindEditor("Targets/Atg/supportedSpeeds/Asp")),
              nullptr);
    EXPECT_NE(dynamic_cast<const Image::ImageSource*>(schema.FindEditor("source")), nullptr);
    EXPECT_NE(dynamic_cast<const Image::ImageFolders*>(schema.FindEditor("source/folders")), nullptr);
    EXPECT_NE(dynamic_cast<const Image::FileDescriptor*>(schema.FindEditor("source/folders/Afiledescriptor")),
              nullptr);
    // Compared by address with the prototype of the directory entry schema, so a second object of
    // the right type would not do.
    EXPECT_EQ(schema.FindEditor("source/folders/Afiledescriptor/dir_entry"),
              Image::DirEntryEditorBase::kSchema.GetPrototype());
    EXPECT_NE(dynamic_cast<const Image::ImageInfo*>(schema.FindEditor("info")), nullptr);
    EXPECT_NE(dynamic_cast<const Image::VobTable*>(schema.FindEditor("info/vob_table/Avob")), nullptr);
    EXPECT_NE(dynamic_cast<const Image::ImageAdditions*>(schema.FindEditor("additions")), nullptr);
    EXPECT_NE(dynamic_cast<const Image::FileInfo*>(schema.FindEditor("additions/Afi")), nullptr);
}

// The paths fail for different reasons: plain fields such as VersionNumber, names in the wrong
// case such as targets, arrays like Targets whose elements have an editor while the array itself
// answers null, the whole media_info branch, and a name that does not exist. Callers have to
// expect null even for a path that exists in the data.
TEST(ImageScriptFactory, AnswersNothingWhereNoPrototypeIsRegistered) {
    RegisterImageEditorPrototypes();
    const SchemaClass& schema = Image::ImageScriptEditorBase::kSchema;
    const char* nullPaths[] = {
        "uniqueCounts",
        "uniqueCounts/filedescriptor",
        "Targets",
        "VersionNumber",
        "targets",
        "sink/device/supportedSpeeds",
        "sink/copies",
        "sink/device/media_info",
        "sink/device/media_info/MediaContents",
        "Targets/Atg/media_info/MediaContents/track_rzone",
        "Targets/Atg/media_info/MediaContents/track_rzone/Ainfo",
        "Targets/Atg/media_info/MediaContents/session_info/disc_sessions/Adisc_session",
        "source/folders/Afiledescriptor/include_as",
        "nothing",
    };
    // The path is added to the message because a failure inside the loop would otherwise not show
    // which entry caused it.
    for (const char* path : nullPaths) EXPECT_EQ(schema.FindEditor(path), nullptr) << path;
}

// Binds a parsed script and then checks three things: descendants in the schema are bound,
// uniqueCounts stays dynamic, and children that the text leaves out are not created by binding.
TEST(ImageScriptBinding, RecursiveBindingLeavesTheCountersDynamicAndCreatesNothing) {
    const NodePtr node = ParseScript(R"(ImageScript = {
        uniqueCounts = { filedescriptor = 2; tg = 1; };
        source = { folders = [ Afiledescriptor = { include_as = 2; }, Bfiledescriptor = { } ]; };
        Targets = [ Atg = { vendor = "ABCD"; } ];
    })");
    Image::ImageScriptEditorBase::kSchema.BindSchema(node->AsMultiNode(), 8);
    ASSERT_TRUE(node->AsMultiNode()->HasStaticContainer());
    // The counters are found by a plain look-up instead of through an editor, so that the check
    // itself cannot create or bind anything.
    const AVTree* counts = FieldKey::FindSubtree(Image::ImageScriptKeys::uniqueCounts, *node);
    ASSERT_NE(counts, nullptr);
    EXPECT_FALSE(counts->HasStaticContainer());
    // These three are absent from the text above and have to stay absent; a getter such as
    // GetOptions could not be used for this check if it created the node.
    for (const AVTreeKey* key :
         {&Image::ImageScriptKeys::options, &Image::ImageScriptKeys::sink, &Image::ImageScriptKeys::info}) {
        EXPECT_EQ(FieldKey::FindSubtree(*key, *node), nullptr) << key->GetNameText();
    }
    EXPECT_EQ(FieldKey::FindArray(Image::ImageScriptKeys::additions, *node), nullptr);

    Image::ImageScript script(ScriptAt(node));
    Image::ImageSource source;
    script.GetSource(source);
    EXPECT_TRUE(source.GetNode()->HasStaticContainer());
    Image::ImageFolders folders;
    source.GetFolders(folders);
    // A failed count has to stop the test, since GetAt(0) below relies on a folder being there.
    ASSERT_EQ(folders.GetCount(), 2u);
    const Image::FileDescriptor first = folders.GetAt(0);
    EXPECT_TRUE(first.GetNode()->HasStaticContainer());
    EXPECT_EQ(static_cast<uint32_t>(first.GetIncludeAs()), 2u);
    // Binding the folder does not add an empty directory tree to it.
    EXPECT_EQ(FieldKey::FindSubtree(Image::ImageFolderKeys::dir_entry, *first.GetNode()), nullptr);
    Image::ImageTargetArray targets;
    script.GetTargets(targets);
    ASSERT_EQ(targets.GetCount(), 1u);
    EXPECT_TRUE(targets.GetAt(0).GetNode()->HasStaticContainer());
    EXPECT_EQ(targets.GetAt(0).GetVendor(), "ABCD");

    // The counters go on from what was read.
    EXPECT_EQ(folders.AppendNew().GetName(), "Cfiledescriptor");
    // The text has tg = 1 for the one target Atg, so the next letter is B. In the same way,
    // filedescriptor = 2 led to the C above. If the counters were lost in binding, a new element
    // could take the name of an existing one.
    EXPECT_EQ(targets.AppendNew().GetName(), "Btg");
}

// The same width check as for a separate ImageInfo, here on the info node that a bound script
// creates on demand. 9663676416 bytes cut to 32 bits would read back as 1073741824.
TEST(ImageScriptInfo, TheTransferByteCountKeepsSixtyFourBits) {
    const NodePtr node(new AVTree(InternName("ImageScript")));
    Image::ImageScriptEditorBase::kSchema.BindSchema(node->AsMultiNode(), 0);
    Image::ImageScript script(ScriptAt(node));
    Image::ImageInfo info;
    script.GetInfo(info);
    EXPECT_TRUE(info.GetNode()->HasStaticContainer());
    const uint64_t nineGB = 9ull * 1024 * 1024 * 1024;
    info.SetTransferByteCount(nineGB);
    // Fetches the information again from the script before reading, so the value has to be in the
    // script's tree.
    EXPECT_EQ(script.GetInfo(info).GetTransferByteCount(), nineGB);
    Image::ImageAdditions additions;
    EXPECT_EQ(script.GetAdditions(additions).GetCount(), 0u);
    // The array starts empty, so the first record gets the letter A.
    EXPECT_EQ(additions.AppendNew().GetName(), "Afi");
}

// Binding has to cope with the deepest tree that the text reader lets through. If it called itself
// once per level, such a document could use up the stack, so the test builds one close to the
// limit and binds it.
TEST(ImageScriptBinding, ADirectoryTreeAsDeepAsTheReaderAcceptsBindsWithoutRecursion) {
    // script, source, folders, the folder, its root entry: five levels; two a directory level below.
    constexpr uint32_t kLevels = (kMaxTreeTextNesting - 6) / 2;
    // Opens the fixed outer levels; the root entry's own brace comes from the first turn of the
    // loop below, or from the innermost entry if there were no levels.
    std::string text = "ImageScript = { source = { folders = [ Afiledescriptor = { dir_entry = ";
    // Each turn opens an entry and its entries array, which is where the two nesting levels per
    // directory come from. With five fixed levels, the total is 5 + 2 * kLevels, which stays just
    // below the reader's limit.
    for (uint32_t i = 0; i < kLevels; ++i) text += "{entries=[";
    text += "{ is_directory = true; }";
    // Closes the array and the entry in the opposite order, once for each turn of the first loop.
    for (uint32_t i = 0; i < kLevels; ++i) text += "]}";
    text += "; } ]; }; }";
    const NodePtr node = ParseScript(text.c_str());
    // A null node would mean that the reader refused the text, for instance because of its depth,
    // and the binding would then not be tested at all.
    ASSERT_NE(node.Get(), nullptr);
    Image::ImageScriptEditorBase::kSchema.BindSchema(node->AsMultiNode(), 8);

    Image::ImageScript script(ScriptAt(node));
    Image::ImageSource source;
    Image::ImageFolders folders;
    script.GetSource(source).GetFolders(folders);
    AVTreeMultiNode* entry =
        FieldKey::FindSubtree(Image::ImageFolderKeys::dir_entry, *folders.GetAt(0).GetNode());
    ASSERT_NE(entry, nullptr);
    uint32_t depth = 0;
    // Walks down through the first element of each entries array. It is a loop for the same reason
    // as above: a recursive check would itself depend on the depth of the stack.
    for (;;) {
        // Checked at each level with the depth in the message, so a binding that stops halfway
        // shows where it stopped.
        ASSERT_TRUE(entry->HasStaticContainer()) << depth;
        const AVTreeArray* entries = FieldKey::FindArray(Image::DirEntryKeys::entries, *entry);
        // The innermost entry has no children; the array may be missing or empty, and either ends
        // the walk.
        if (entries == nullptr || entries->ChildCount() == 0) break;
        AVTreeRef element;
        entries->GetChildRef(0, element);
        entry = element.AsMultiNode();
        ++depth;
    }
    // Ensures that the walk went down through the whole tree and did not end early at a level
    // whose entries were lost. The flag read next is stored only in the innermost entry.
    EXPECT_EQ(depth, kLevels);
    EXPECT_TRUE(FieldKey::Get<bool>(Image::DirEntryKeys::is_directory, *entry));
}

// Covers a folder appended to a bound script: the new element is bound right away, answers its
// defaults without anything being stored first, and gets the first name in the sequence.
TEST(ImageScriptFolders, NewFolderAnswersItsDefaults) {
    const NodePtr node(new AVTree(InternName("ImageScript")));
    Image::ImageScriptEditorBase::kSchema.BindSchema(node->AsMultiNode(), 0);
    Image::ImageScript script(ScriptAt(node));
    Image::ImageSource source;
    Image::ImageFolders folders;
    script.GetSource(source).GetFolders(folders);
    Image::FileDescriptor folder = folders.AppendNew();
    EXPECT_EQ(folder.GetName(), "Afiledescriptor");
    EXPECT_TRUE(folder.GetNode()->HasStaticContainer());
    EXPECT_EQ(static_cast<uint32_t>(folder.GetIncludeAs()), 0u);
    EXPECT_FALSE(folder.GetIgnoreThisEntry());
    EXPECT_FALSE(folder.GetIsAuthoringScript());
    EXPECT_STREQ(folder.GetClassName(), "Image::ImageFolderEditorBase");
    EXPECT_STREQ(source.GetClassName(), "Image::ImageSourceEditorBase");
    folder.SetIsAuthoringScript(true);
    // The cast is needed because the field is an enumeration; the value is compared as a plain
    // integer further down.
    folder.SetIncludeAs(static_cast<Image::as_inclusions>(2));
    folder.SetClickMeApplication("Authoring");
    EXPECT_TRUE(folder.GetIsAuthoringScript());
    EXPECT_EQ(static_cast<uint32_t>(folder.GetIncludeAs()), 2u);
}

// Goes through the three cases of a copy: from the script itself, from another script and from an
// unbound one. Children are replaced as a whole and not merged, so whatever the source lacks is
// gone from the target afterwards.
TEST(ImageScriptCopy, CopyChildrenFromReplacesTheChildrenAndLeavesItselfAlone) {
    NodePtr undoRoot(new AVTree(InternName("Undo")));
    AVUndoAccessor accessor(undoRoot.Get());
    const NodePtr target = ParseScript(R"(ImageScript = { sink = { copies = 3; }; })");
    const NodePtr other =
        ParseScript(R"(ImageScript = { options = { build_joliet = true; }; sink = { copies = 5; }; })");
    // Only the target gets the logged accessor, so the change count below reflects edits to the
    // target and not the reading of the source.
    Image::ImageScript script(EditorLocator{target->AsMultiNode(), target->AsMultiNode(), accessor, nullptr});

    const uint32_t before = accessor.GetLog().Changes().Count();
    // Without a check for the same node, clearing the target first would also empty the source and
    // leave nothing to copy.
    script.CopyChildrenFrom(script); // the same node: nothing
    EXPECT_EQ(accessor.GetLog().Changes().Count(), before);
    EXPECT_TRUE(script.HasChild("sink"));

    script.CopyChildrenFrom(Image::ImageScript(ScriptAt(other)));
    Image::ImageSink sink;
    // The value 5 in place of 3 shows that the existing sink was replaced; the options, which the
    // target did not have, came along with it.
    EXPECT_EQ(script.GetSink(sink).GetCopies(), 5u);
    Image::ImageOptions options;
    EXPECT_TRUE(script.GetOptions(options).GetBuildJoliet());
    EXPECT_GT(accessor.GetLog().Changes().Count(), before);

    // An unbound source counts as one without children. The call therefore empties the target
    // instead of leaving it alone, which callers have to know before passing an editor that may be
    // unbound.
    script.CopyChildrenFrom(Image::ImageScript()); // unbound: only clears
    EXPECT_EQ(target->AsMultiNode()->ChildCount(), 0u);
}

} // namespace
