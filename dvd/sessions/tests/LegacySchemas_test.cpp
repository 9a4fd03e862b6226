// Older session-file schema classes: descriptors against the documented key tables, binding of
// stored trees, defaults through the accessors, kind translation, kept rule field editors and bad
// stored trees.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/files/FileRef.h"
#include "dvd/schemas/RectSchema.h"
#include "dvd/sessions/LegacyEncoderParams.h"
#include "dvd/sessions/LegacyEncoderSettings.h"
#include "dvd/sessions/LegacyOverlayNodes.h"
#include "dvd/sessions/LegacyParamNodes.h"
#include "dvd/sessions/LegacySessionSchemas.h"
#include "dvd/sessions/tests/SchemaRows.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/editors/EditorErrors.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/vocabulary/LegacyEncoderSetKeys.h"

namespace legacy_schemas_test {

// The descriptor of each documented node; the element nodes have descriptors without classes.
const std::map<std::string, const SchemaClass*>& Descriptors() {
    // The keys are the node names of the table file, and ClassNamesAreTheQualifiedGeneratedNames
    // also builds the expected class names from them. Renaming a key therefore affects both tests.
    static const std::map<std::string, const SchemaClass*> all = {
        {"SessionFile", &OldStreams::SessionFileEditorBase::kSchema},
        {"StreamInfo", &OldStreams::StreamInfoEditorBase::kSchema},
        {"StreamFile", &OldStreams::StreamFileEditorBase::kSchema},
        {"source", &OldStreams::kSourceElementSchema},
        {"SystemStreamPart", &OldStreams::kSystemStreamPartElementSchema},
        {"MPEGMap", &OldStreams::MPEGMapEditorBase::kSchema},
        {"Entry", &OldStreams::kEntryElementSchema},
        {"SrcBasicParams", &OldStreams::SrcBasicParamsEditorBase::kSchema},
        {"SrcVideoParams", &OldStreams::SrcVideoParamsEditorBase::kSchema},
        {"SrcMPEGVideoParams", &OldStreams::SrcMPEGVideoParamsEditorBase::kSchema},
        {"SrcAudioParams", &OldStreams::SrcAudioParamsEditorBase::kSchema},
        {"SrcMPEGAudioParams", &OldStreams::SrcMPEGAudioParamsEditorBase::kSchema},
        {"MPVS", &OldStreams::MPVSEditorBase::kSchema},
        {"AudioEncParams", &OldStreams::AudioEncParamsEditorBase::kSchema},
        {"AudioParams", &OldStreams::AudioParamsEditorBase::kSchema},
        {"AudioSrcParams", &OldStreams::AudioSrcParamsEditorBase::kSchema},
        {"VideoParams", &OldStreams::VideoParamsEditorBase::kSchema},
        {"VideoSrcParams", &OldStreams::VideoSrcParamsEditorBase::kSchema},
        {"GOP_Header", &OldStreams::GOP_HeaderEditorBase::kSchema},
        {"Pic_Header", &OldStreams::Pic_HeaderEditorBase::kSchema},
        {"Seq_Header", &OldStreams::Seq_HeaderEditorBase::kSchema},
    };
    return all;
}

// The class a table names for a child: a legacy node's descriptor, the file reference, the
// geometry rectangle, the overlay and per-section encoder classes; the tape list and chapter points
// stay dynamic, and their rows carry no class.
const SchemaClass* ExpectedChildClass(const std::string& name) {
    // Names whose classes are not in Descriptors must be answered before the lookup at the end,
    // which records a failure for any name it does not find.
    if (name == "file reference") return &FileReference::FileReferenceEditorBase::kSchema;
    if (name == "Rect") return &Geometry::RectEditorBase::kSchema;
    if (name == "HLIParams") return &OldStreams::HLIParamsEditorBase::kSchema;
    if (name == "OGTParams") return &OldStreams::OGTParamsEditorBase::kSchema;
    if (name == "SPUParams") return &OldStreams::SPUParamsEditorBase::kSchema;
    if (name == "MPVEPARAM") return &OldStreams::MPVEPARAMEditorBase::kSchema;
    // These two names return null on purpose. Without this early exit they would reach the lookup
    // and be reported as unknown.
    for (const char* dynamic : {"TapeList", "ChapterPoint"})
        if (name == dynamic) return nullptr;
    const auto found = Descriptors().find(name);
    // This only records the failure, since an ASSERT macro does not compile in a function with a
    // return value. The line below then yields null instead of dereferencing the end iterator.
    EXPECT_NE(found, Descriptors().end()) << name;
    return found != Descriptors().end() ? found->second : nullptr;
}

TEST(LegacySchemas, DescriptorsFollowTheDocumentedTables) {
    const std::vector<schemarows::Row> rows = schemarows::Read("legacy_schema_rows.tsv");
    // The count is fixed so that a row added to or lost from the table file shows up here, even if
    // all the remaining rows match.
    ASSERT_EQ(rows.size(), 220u);
    schemarows::Check(rows, Descriptors(), ExpectedChildClass, "array", SchemaChildKind::Array);
}

TEST(LegacySchemas, ClassNamesAreTheQualifiedGeneratedNames) {
    const OldStreams::SessionFileEditor session;
    const OldStreams::StreamFileEditor streamFile;
    const OldStreams::MPVSEditor settings;
    const OldStreams::VideoParamsEditor video;
    const OldStreams::SrcBasicParamsEditor basic;
    EXPECT_STREQ(session.GetClassName(), "OldStreams::SessionFileEditorBase");
    EXPECT_STREQ(streamFile.GetClassName(), "OldStreams::StreamFileEditorBase");
    EXPECT_STREQ(settings.GetClassName(), "OldStreams::MPVSEditorBase");
    EXPECT_STREQ(video.GetClassName(), "OldStreams::VideoParamsEditorBase");
    EXPECT_STREQ(basic.GetClassName(), "OldStreams::SrcBasicParamsEditorBase");
    // The loop extends the check to the whole table. The underscore of a node name is kept:
    // Seq_Header gives "OldStreams::Seq_HeaderEditorBase", although the editor type is spelled
    // SeqHeaderEditor.
    for (const auto& [node, schema] : Descriptors()) {
        const std::string name = schema->className;
        // The three element descriptors have no editor class of their own, so their names do not
        // follow the pattern.
        if (node == "source" || node == "SystemStreamPart" || node == "Entry") continue;
        EXPECT_EQ(name, "OldStreams::" + node + "EditorBase");
    }
}

NodePtr Parse(const char* text) {
    std::istringstream in(text);
    return NodePtr(ParseAVTreeText(in));
}

// A missing child gives null, but the node argument is not checked, so a nested call relies on the
// outer child being stored.
AVTreeMultiNode* Child(AVTreeBase* node, const char* name) {
    AVTreeBase* child = node->AsMultiNode()->GetChild(name).GetNode();
    return child != nullptr ? child->AsMultiNode() : nullptr;
}

// Neither the index nor the element is checked here; callers must know that the array has a node
// at that position.
AVTreeMultiNode* At(AVTreeMultiNode* array, uint32_t index) {
    return array->At(index).GetNode()->AsMultiNode();
}

// A stored stream file: two system-stream parts with files, a map with two entries, video
// parameters without a sequence-header node, one source.
constexpr const char* kLegacyStreamFile = R"(StreamFile = {
    MPEGMap = { EntryPoints = [ Ae = { CellID = 9; }, Be = { PTS = 3; } ]; };
    MPEGVideoParams = { GOP_Header = { NumEntries = 4; }; VideoSrcParams = { BasicParams = { FileType = 65538; }; }; };
    SourceArray = [ Asource = { Name = "tape"; } ];
    SystemStreamParts = [ ASystemStreamPart = { File = { }; }, BSystemStreamPart = { File = { }; } ];
})";

TEST(LegacySchemas, RecursiveBindingReachesEveryStoredChild) {
    const NodePtr stored = Parse(kLegacyStreamFile);
    // Binding starts at the stream file alone; flag 8 has to carry it through the arrays and
    // nested nodes checked below.
    OldStreams::StreamFileEditorBase::kSchema.BindSchema(stored->AsMultiNode(), 8);
    EXPECT_TRUE(stored->AsMultiNode()->HasStaticContainer());
    AVTreeMultiNode* parts = Child(stored.Get(), "SystemStreamParts");
    ASSERT_EQ(parts->ChildCount(), 2u);
    // Both parts are checked, along with the file inside each, so a binding that stopped after the
    // first array element would fail.
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(At(parts, i)->HasStaticContainer());
        EXPECT_TRUE(Child(At(parts, i), "File")->HasStaticContainer());
    }
    AVTreeMultiNode* entries = Child(Child(stored.Get(), "MPEGMap"), "EntryPoints");
    EXPECT_TRUE(At(entries, 0)->HasStaticContainer());
    EXPECT_TRUE(At(entries, 1)->HasStaticContainer());
    EXPECT_TRUE(At(Child(stored.Get(), "SourceArray"), 0)->HasStaticContainer());
    AVTreeMultiNode* video = Child(stored.Get(), "MPEGVideoParams");
    EXPECT_TRUE(video->HasStaticContainer());
    EXPECT_TRUE(Child(video, "GOP_Header")->HasStaticContainer());
    // This is the deepest path of the text, three levels below the stream file.
    EXPECT_TRUE(Child(Child(video, "VideoSrcParams"), "BasicParams")->HasStaticContainer());
    // The lookup must be one that does not add. GetSeq_HeaderLocator would create the node and
    // hide the result.
    EXPECT_EQ(FieldKey::FindSubtree(OldStreams::VideoParamsKeys::Seq_Header, *video), nullptr); // not created
}

// An editor over a parsed document whose root is the node itself.
class LegacyDoc : public ::testing::Test {
protected:
    // The locator takes the root that is current at the time of the call, so Load must come first
    // and the node should belong to that document.
    EditorLocator Locate(AVTreeBase* node) {
        return EditorLocator{node->AsMultiNode(), root, accessor, nullptr};
    }
    // A second call in the same test replaces both the tree and the root. Locators and editors
    // made earlier still carry the former pointers and should not be used after it.
    void Load(const char* text) {
        stored = Parse(text);
        root = stored->AsMultiNode();
    }
    NodePtr stored;
    AVTreeMultiNode* root = nullptr;
    // This member must stay above the accessor: members are initialised in the order of their
    // declaration, and the accessor takes its pointer from here.
    NodePtr undoRoot{new AVTree(InternName("Undo"))};
    AVUndoAccessor accessor{undoRoot.Get()};
};

TEST_F(LegacyDoc, UnsetValuesReadTheirDefaults) {
    Load(kLegacyStreamFile);
    OldStreams::StreamFileEditorBase::kSchema.BindSchema(root, 8);
    OldStreams::StreamFileEditor file(Locate(root));
    // The text stores neither key. The defaults differ, 1 for the field order flag and 0 for the
    // size.
    EXPECT_EQ(file.GettopFieldFirst(), 1u);
    EXPECT_EQ(file.GetSize(), 0u);

    // Entry times never stored read 0xFFFFFFFF, "BytePos" 0.
    AVTreeMultiNode* entries = Child(Child(root, "MPEGMap"), "EntryPoints");
    // The second entry, Be, stores only PTS = 3, so the other time keys have to fall back to their
    // defaults.
    const AVTreeBase& unset = *At(entries, 1);
    for (const AVTreeKey* key : {&OldStreams::EntryKeys::SPTM, &OldStreams::EntryKeys::Duration,
                                 &OldStreams::EntryKeys::VideoDuration, &OldStreams::EntryKeys::TimeCode,
                                 &OldStreams::EntryKeys::PTSPictureNumber}) {
        // The key name is added to the message because all the keys share this one line.
        EXPECT_EQ(FieldKey::Get<uint32_t>(*key, unset), 0xFFFFFFFFu) << key->GetNameText();
    }
    EXPECT_EQ(FieldKey::Get<uint32_t>(OldStreams::EntryKeys::PTS, unset), 3u);
    // The first entry stores only CellID, so the same key that reads 3 on the second entry gives
    // its default here.
    EXPECT_EQ(FieldKey::Get<uint32_t>(OldStreams::EntryKeys::PTS, *At(entries, 0)), 0xFFFFFFFFu);
    EXPECT_EQ(FieldKey::Get<uint64_t>(OldStreams::EntryKeys::BytePos, unset), 0u);

    OldStreams::VideoParamsEditor video(file.GetMPEGVideoParamsLocator());
    OldStreams::GOPHeaderEditor gop(video.GetGOP_HeaderLocator());
    // The editor already sits on this node through the locator; the typed getter binds it again,
    // and both ways lead to the same stored header. NumEntries then reads the stored 4 and Endian
    // its default 1.
    video.GetGOP_Header(gop);
    EXPECT_EQ(gop.GetEndian(), 1u);
    EXPECT_EQ(gop.GetNumEntries(), 4u);
    // The missing sequence-header node is added, bound like its parent.
    OldStreams::SeqHeaderEditor seq(video.GetSeq_HeaderLocator());
    // Asking for the locator above has added the node, whereas binding the same text left it out.
    // It is bound because its parent already was.
    EXPECT_TRUE(Child(Child(root, "MPEGVideoParams"), "Seq_Header")->HasStaticContainer());
    EXPECT_EQ(seq.GetEndian(), 1u);
}

TEST_F(LegacyDoc, EncoderSettingsReadZeroAndTheirTextDefaults) {
    Load("MPVS = { }");
    OldStreams::MPVSEditorBase::kSchema.BindSchema(root, 8);
    const OldStreams::MPVSEditor settings(Locate(root));
    EXPECT_EQ(settings.GetFRAMERATECODE(), 0u);
    EXPECT_EQ(settings.GetGOPTC(), 0.0);
    // The node is empty, so both texts are defaults. They are read through the keys directly, not
    // through the editor.
    EXPECT_EQ(FieldKey::Get<std::string>(OldStreams::MPVSKeys::ENCODERNAME, *root), "DERI2ZIZ2");
    EXPECT_EQ(FieldKey::Get<std::string>(OldStreams::MPVSKeys::SETNAME, *root), "VideoParams");

    // From here on root is the audio node, and the video settings editor above is no longer used.
    Load("AudioEncParams = { }");
    OldStreams::AudioEncParamsEditorBase::kSchema.BindSchema(root, 8);
    const OldStreams::AudioEncParamsEditor audio(Locate(root));
    EXPECT_EQ(audio.GetAudioBitRate(), 0u);
    EXPECT_EQ(audio.GetAudioSamplingRate(), 0.0);
    EXPECT_EQ(FieldKey::Get<std::string>(OldStreams::AudioEncParamsKeys::EncoderName, *root), "QSE");
    EXPECT_EQ(FieldKey::Get<std::string>(OldStreams::AudioEncParamsKeys::SetName, *root), "AudioParams");
}

TEST_F(LegacyDoc, RuleFieldEditorsBoundsAndRemovalOfTheDefault) {
    Load("MPVS = { GOPSIZE = 12; }");
    // Flag 0 is enough, as the node stores a plain value and no child nodes.
    OldStreams::MPVSEditorBase::kSchema.BindSchema(root, 0);
    const OldStreams::MPVSEditor settings(Locate(root));
    // For a floating type numeric_limits::min() is the smallest positive normal number, about
    // 2.2e-308, and not the most negative one. The reported lower bound is thus just above zero,
    // which the next line states separately.
    EXPECT_EQ(settings.GOPTCField()->GetMin(), std::numeric_limits<double>::min());
    EXPECT_GT(settings.GOPTCField()->GetMin(), 0.0);
    // The bounds of the integer field span the whole 32-bit range, 0 to 4294967295, and no rule
    // object is attached.
    EXPECT_EQ(settings.GOPSIZEField()->GetMax(), 4294967295u);
    EXPECT_EQ(settings.GOPSIZEField()->GetMin(), 0u);
    EXPECT_EQ(settings.GOPSIZEField()->GetRule(), nullptr);

    settings.GOPSIZEField()->Set(0); // the default: the stored key goes
    // Setting a default removes the key instead of storing 0, so the node no longer holds the 12
    // it was loaded with.
    EXPECT_EQ(root->GetChild("GOPSIZE").GetNode(), nullptr);
    // The largest 32-bit value is accepted, so the upper bound is inclusive.
    settings.VBVSIZEField()->Set(4294967295u);
    EXPECT_EQ(settings.GetVBVSIZE(), 4294967295u);
    settings.GOPTCField()->Set(2.5);
    EXPECT_EQ(settings.GetGOPTC(), 2.5);

    // Every key's typed field editor reads its own key.
    Load("MPVS = { FRAMERATECODE = 3; CROPRIGHT = 9; BWSRC = 5; }");
    OldStreams::MPVSEditorBase::kSchema.BindSchema(root, 0);
    const OldStreams::MPVSEditor other(Locate(root));
    // The three stored numbers all differ, so a field editor tied to another field's key would
    // return a visibly wrong value. PREPROCESSING is not stored and reads 0.
    EXPECT_EQ(other.FRAMERATECODEField()->Get(), other.GetFRAMERATECODE());
    EXPECT_EQ(other.FRAMERATECODEField()->Get(), 3u);
    EXPECT_EQ(other.CROPRIGHTField()->Get(), 9u);
    EXPECT_EQ(other.BWSRCField()->Get(), 5u);
    EXPECT_EQ(other.PREPROCESSINGField()->Get(), 0u);

    std::unique_ptr<EditorBase> copy(other.CROPRIGHTField()->Clone());
    // Clone returns the base type. The cast shows that the copy kept its full type, and reading 9
    // shows that it still works on the same node.
    auto* ruleCopy = dynamic_cast<RuleFieldEditor<uint32_t>*>(copy.get());
    ASSERT_NE(ruleCopy, nullptr);
    EXPECT_EQ(ruleCopy->GetRule(), nullptr);
    EXPECT_EQ(ruleCopy->Get(), 9u);
}

TEST_F(LegacyDoc, VideoSettingsCopiesShareTheirFieldEditorsAudioCopiesMakeTheirOwn) {
    Load("MPVS = { }");
    // The first editor is held by a pointer so that it can be destroyed in the middle of the test
    // while the copy lives on.
    auto first = std::make_unique<OldStreams::MPVSEditor>(Locate(root));
    const OldStreams::MPVSEditor copy(*first);
    // The pointers are compared, so this asks for the very same field editor objects and not just
    // for equal values.
    EXPECT_EQ(copy.FRAMERATECODEField(), first->FRAMERATECODEField());
    EXPECT_EQ(copy.GOPTCField(), first->GOPTCField());
    first->MEANBITRATEField()->Set(8000);
    first.reset();
    EXPECT_EQ(copy.MEANBITRATEField()->Get(), 8000u); // usable after the first is gone
    // The write goes through a shared field editor whose first holder is gone, and the copy's own
    // getter sees it because both work on the same node.
    copy.MEANBITRATEField()->Set(9000);
    EXPECT_EQ(copy.GetMEANBITRATE(), 9000u);

    // The audio document gets its own variable instead of a Load call, which would replace the
    // tree that the video copy still uses.
    NodePtr audioDoc = Parse("AudioEncParams = { }");
    OldStreams::AudioEncParamsEditorBase::kSchema.BindSchema(audioDoc->AsMultiNode(), 0);
    const OldStreams::AudioEncParamsEditor audio(
        EditorLocator{audioDoc->AsMultiNode(), audioDoc->AsMultiNode(), accessor, nullptr});
    const OldStreams::AudioEncParamsEditor audioCopy(audio);
    // The copies have separate field editors but one node. A bit rate of 192 set through the
    // original is therefore read by the copy, and the sampling rate set through the copy is read
    // by the original.
    EXPECT_NE(audioCopy.AudioBitRateField(), audio.AudioBitRateField());
    EXPECT_NE(audioCopy.AudioSamplingRateField(), audio.AudioSamplingRateField());
    audio.AudioBitRateField()->Set(192);
    EXPECT_EQ(audioCopy.AudioBitRateField()->Get(), 192u);
    audioCopy.AudioSamplingRateField()->Set(48000.0);
    EXPECT_EQ(audio.GetAudioSamplingRate(), 48000.0);
    // Zero is the default of the bit rate, so setting it removes the stored key, as with GOPSIZE.
    audio.AudioBitRateField()->Set(0);
    EXPECT_EQ(audioDoc->AsMultiNode()->GetChild("AudioBitRate").GetNode(), nullptr);
}

TEST_F(LegacyDoc, KindTranslationTables) {
    // The first two members are stored on the node, the last two are the answers expected for that
    // pair.
    struct Case {
        uint32_t fileType, streamType, fileResult, classResult;
    };
    // The stream class depends on both inputs: stream type 0x20002 gives 0x30002 with file type
    // 0x20002 but 0x30007 with 0x30002. The file result can differ where the class does not:
    // 0x40002 and 0x40009 both give class 0x20002, but file results 8 and 2. Pairs without a
    // translation give 0 for both.
    const Case cases[] = {
        {0x10002, 0x10002, 2, 0x10001}, {0x20000, 0x10002, 2, 0x10003}, {0x10001, 0x10001, 5, 0x10005},
        {0x10000, 0x10000, 2, 0x10000}, {0x10003, 0x10003, 2, 0x10006}, {0x30001, 0x20000, 5, 0x30000},
        {0x30000, 0x20001, 4, 0x30001}, {0x20002, 0x20002, 2, 0x30002}, {0x30002, 0x20002, 6, 0x30007},
        {0x20003, 0x20003, 2, 0x30003}, {0x10002, 0x20003, 2, 0x30008}, {0x20004, 0x20004, 2, 0x30004},
        {0x30003, 0x20004, 7, 0x30009}, {0x20005, 0x20005, 2, 0x30005}, {0x10002, 0x20005, 2, 0x3000A},
        {0x40000, 0x40000, 2, 0x20000}, {0x40001, 0x40001, 2, 0x20001}, {0x40002, 0x40002, 8, 0x20002},
        {0x40009, 0x40009, 2, 0x20002}, {0x40003, 0x40003, 2, 0x20003}, {0x40004, 0x40004, 2, 0x20004},
        {0x40005, 0x40005, 2, 0x20005}, {0x40006, 0x40006, 2, 0x20006}, {0x40007, 0x40007, 2, 0x20007},
        {0x40008, 0x40008, 2, 0x20008}, {0x30004, 0x20006, 0, 0},       {0, 0, 0, 0},
        {0x50000, 0x30000, 0, 0},       {0xFFFFFFFF, 0x1FFFF, 0, 0},
    };
    for (const Case& c : cases) {
        // Each case starts from a freshly parsed empty node, so no value of the previous pair can
        // leak into it.
        Load("SrcBasicParams = { }");
        OldStreams::SrcBasicParamsEditorBase::kSchema.BindSchema(root, 0);
        FieldKey::Set<uint32_t>(OldStreams::SrcBasicParamsKeys::FileType, *root, c.fileType, nullptr, 0);
        FieldKey::Set<uint32_t>(OldStreams::SrcBasicParamsKeys::StreamType, *root, c.streamType, nullptr, 0);
        const OldStreams::SrcBasicParamsEditor basic(Locate(root));
        EXPECT_EQ(basic.GetStreamFileType(), c.fileResult) << std::hex << c.fileType;
        // Both inputs are printed because the class result depends on the pair, while the file
        // result above names the file type alone.
        EXPECT_EQ(basic.GetStreamClassType(), c.classResult) << std::hex << c.streamType << " " << c.fileType;
    }
}

TEST_F(LegacyDoc, BadStoredTreesRaiseTheTreeErrors) {
    // A wrongly typed value: a text where a number is kept.
    Load(R"(StreamFile = { topFieldFirst = "yes"; })");
    // Nothing is bound here, so the wrong type surfaces only when the getter reads the value.
    const OldStreams::StreamFileEditor file(Locate(root));
    EXPECT_THROW(file.GettopFieldFirst(), std::bad_cast);

    // An unknown child under a bound class is refused and the node left as it was.
    Load("SrcMPEGAudioParams = { Layer = 2; Extra = 1; }");
    // Layer is a known key and comes before the unknown Extra. The check after this one shows that
    // the failure does not leave the node half bound.
    EXPECT_ANY_THROW(OldStreams::SrcMPEGAudioParamsEditorBase::kSchema.BindSchema(root, 8));
    EXPECT_FALSE(root->HasStaticContainer());

    // An array element that is a value, not a node.
    Load("MPEGMap = { EntryPoints = [ 1 ]; }");
    // Flag 8 makes the binding visit the array elements, and the plain number 1 cannot be treated
    // as a node.
    EXPECT_THROW(OldStreams::MPEGMapEditorBase::kSchema.BindSchema(root, 8), std::bad_cast);

    // Unbound editors.
    const OldStreams::SrcBasicParamsEditor unbound;
    // A default-built editor has no node, and the translation reports that instead of answering 0
    // as it does for unknown types.
    EXPECT_THROW(unbound.GetStreamClassType(), BadEditorExcept);
    const OldStreams::MPVSEditor unboundSettings;
    EXPECT_THROW(unboundSettings.GOPSIZEField()->Get(), BadEditorExcept);
}

} // namespace legacy_schemas_test
