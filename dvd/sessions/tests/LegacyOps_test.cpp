// Operations of older session-file stream records: typed child editors, the record of a stream file,
// file references by kind and the translation of the legacy stream type into the stream class.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <typeinfo>

#include "dvd/files/FileRef.h"
#include "dvd/sessions/LegacyOverlayNodes.h"
#include "dvd/sessions/LegacyParamNodes.h"
#include "dvd/sessions/LegacySessionSchemas.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/tree/editors/EditorErrors.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

namespace legacy_ops_test {

// Two records: a video stream whose file lists every file reference kind, and an empty one.
constexpr const char* kLegacySession = R"(SessionFile = {
    StreamInfoArray = [
        AStreamInfo = {
            StreamFile = {
                EDLFile = { }; MovieFile = { }; MPVSegFile = { }; RawFile = { }; SrcFile = { };
                ThumbFile = { }; WAVFile = { };
                MPEGVideoParams = { ParamDataFile = { }; };
                AudioParams = { ParamDataFile = { }; };
            };
        },
        BStreamInfo = { }
    ];
})";

AVTreeMultiNode* ChildOf(AVTreeBase* node, const char* name) {
    AVTreeBase* child = node->AsMultiNode()->GetChild(name).GetNode();
    return child != nullptr ? child->AsMultiNode() : nullptr;
}

// A parsed, bound older session file with its root editor, so that records find their parents.
class LegacyOps : public ::testing::Test {
protected:
    void SetUp() override {
        std::istringstream in(kLegacySession);
        stored = NodePtr(ParseAVTreeText(in));
        root = stored->AsMultiNode();
        OldStreams::SessionFileEditorBase::kSchema.BindSchema(root, 8);
        session = OldStreams::SessionFileEditor(EditorLocator{root, root, AVUndoAccessor(), nullptr});
    }
    OldStreams::StreamInfoEditor Record(uint32_t index) {
        return EditorArray<OldStreams::StreamInfoEditor>(session.GetStreamInfoArrayLocator()).GetAt(index);
    }
    void SetType(OldStreams::StreamInfoEditor& info, uint32_t type, bool encoded) {
        FieldKey::Set<uint32_t>(OldStreams::StreamInfoKeys::StreamType, *info.GetNode(), type, nullptr, 0);
        FieldKey::Set<bool>(OldStreams::StreamInfoKeys::IsEncoded, *info.GetNode(), encoded, nullptr, 0);
    }
    AVTreeMultiNode* StoredFile() {
        return ChildOf(ChildOf(root, "StreamInfoArray")->At(0).GetNode(), "StreamFile");
    }

    NodePtr stored;
    AVTreeMultiNode* root = nullptr;
    OldStreams::SessionFileEditor session;
};

TEST_F(LegacyOps, TypedChildEditorsBindTheNamedChildrenAndAddMissingOnes) {
    OldStreams::StreamInfoEditor info = Record(0);
    OldStreams::StreamFileEditor file;
    info.GetStreamFile(file);
    EXPECT_EQ(file.GetNode(), StoredFile());

    FileRef thumb;
    EXPECT_EQ(file.GetThumbFile(thumb).GetNode(), ChildOf(StoredFile(), "ThumbFile"));
    OldStreams::VideoParamsEditor video;
    EXPECT_EQ(file.GetMPEGVideoParams(video).GetNode(), ChildOf(StoredFile(), "MPEGVideoParams"));
    OldStreams::AudioParamsEditor audio;
    EXPECT_EQ(file.GetAudioParams(audio).GetNode(), ChildOf(StoredFile(), "AudioParams"));

    // Missing children are added, bound like their parent; their unset keys read the defaults.
    OldStreams::SPUParamsEditor spu;
    file.GetSPUParams(spu);
    ASSERT_NE(ChildOf(StoredFile(), "SPUParams"), nullptr);
    EXPECT_TRUE(ChildOf(StoredFile(), "SPUParams")->HasStaticContainer());
    EXPECT_EQ(FieldKey::Get<uint32_t>(OldStreams::SPUParamsKeys::H_Size, *spu.GetNode()), 720u);
    OldStreams::OGTParamsEditor ogt;
    file.GetOGTParams(ogt);
    EXPECT_EQ(FieldKey::Get<uint32_t>(OldStreams::OGTParamsKeys::H_Size, *ogt.GetNode()), 704u);
    EXPECT_TRUE(FieldKey::Get<bool>(OldStreams::OGTParamsKeys::clear_page_falg, *ogt.GetNode()));
    OldStreams::HLIParamsEditor hli;
    EXPECT_EQ(file.GetHLIParams(hli).GetNode(), ChildOf(StoredFile(), "HLIParams"));
    OldStreams::MPEGMapEditor map;
    EXPECT_EQ(file.GetMPEGMap(map).GetNode(), ChildOf(StoredFile(), "MPEGMap"));

    const OldStreams::ChapterPointArray points = info.GetChapterPoints();
    EXPECT_EQ(points.GetChildCount(), 0u);
    EXPECT_NE(ChildOf(info.GetNode(), "ChapterPoints"), nullptr);

    // The empty record gains its stream file.
    OldStreams::StreamInfoEditor empty = Record(1);
    OldStreams::StreamFileEditor added;
    EXPECT_EQ(empty.GetStreamFile(added).GetNode(), ChildOf(empty.GetNode(), "StreamFile"));
}

// The generated classes register no prototypes, so the record is not found through the document
// root's editor cache: the parent editor's error, also for the parameter data file, which needs
// the record's stream type.
TEST_F(LegacyOps, StreamFileRecordNeedsARegisteredParentClass) {
    OldStreams::StreamInfoEditor info = Record(0);
    SetType(info, 9, true);
    OldStreams::StreamFileEditor file;
    info.GetStreamFile(file);
    try {
        (void)file.GetStreamInfo();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Parent class is unregistered.");
    }
    FileRef ref;
    EXPECT_THROW(file.GetFileRef(ref, "ParamDataFile"), std::runtime_error);
    EXPECT_FALSE(ref.IsValid());
    const OldStreams::StreamFileEditor unbound;
    EXPECT_ANY_THROW((void)unbound.GetStreamInfo());
}

TEST_F(LegacyOps, FileReferencesByKind) {
    OldStreams::StreamInfoEditor info = Record(0);
    OldStreams::StreamFileEditor file;
    info.GetStreamFile(file);
    for (const char* kind : {"RawFile", "SrcFile", "WAVFile", "MovieFile", "EDLFile", "ThumbFile"}) {
        SCOPED_TRACE(kind);
        FileRef ref;
        EXPECT_EQ(file.GetFileRef(ref, kind).GetNode(), ChildOf(StoredFile(), kind));
    }
    // Unknown kinds, the segment file among them although it is stored, and a bound reference
    // stays on its node.
    for (const char* kind : {"MPVSegFile", "", "rawfile", "AudioParams"}) {
        SCOPED_TRACE(kind);
        FileRef ref;
        EXPECT_FALSE(file.GetFileRef(ref, kind).IsValid());
    }
    FileRef kept;
    file.GetFileRef(kept, "RawFile");
    EXPECT_EQ(file.GetFileRef(kept, "MPVSegFile").GetNode(), ChildOf(StoredFile(), "RawFile"));
}

TEST_F(LegacyOps, StreamClassTypeTables) {
    struct Case {
        uint32_t type;
        bool encoded;
        uint32_t alone, inSystemStream;
    };
    const Case cases[] = {
        {0, false, 0, 0},
        {1, false, 0x10001, 0x10003},
        {2, true, 0x30002, 0x30007},
        {2, false, 0x30000, 0x30000},
        {3, false, 0x30004, 0x30009},
        {4, false, 0x30003, 0x30008},
        {5, false, 0x40000, 0x40000},
        {6, false, 0x50000, 0x50000},
        {7, false, 0x20009, 0x20009},
        {8, false, 0x40001, 0x40001},
        {9, true, 0x10001, 0x10001},
        {9, false, 0x10000, 0x10000},
        {10, false, 0x30005, 0x3000A},
        {11, false, 0, 0},
        {12, false, 0, 0},
        {13, false, 0, 0},
        {14, false, 0x40002, 0x40002},
        {15, false, 0x40003, 0x40003},
        {16, false, 0x10002, 0x10002},
        {17, false, 0x30001, 0x30001},
        {18, false, 0x30006, 0x30006},
        {19, false, 0, 0},
        {20, true, 0, 0},
        {0x10001, false, 0, 0},
        {0xFFFFFFFF, true, 0, 0},
    };
    OldStreams::StreamInfoEditor info = Record(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        SetType(info, c.type, c.encoded);
        EXPECT_EQ(info.GetStreamClassType(false), c.alone) << std::hex << c.type;
        EXPECT_EQ(info.GetStreamClassType(true), c.inSystemStream) << std::hex << c.type;
    }
    const OldStreams::StreamInfoEditor unbound;
    EXPECT_THROW(unbound.GetStreamClassType(true), BadEditorExcept);
}

} // namespace legacy_ops_test
