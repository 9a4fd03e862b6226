// The stream-file schema: binding of a stored stream file and its children, and the child factory
// after start-up registration.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "dvd/files/FileRef.h"
#include "dvd/schemas/stream/AlternatesSchemas.h"
#include "dvd/schemas/stream/HighlightTracks.h"
#include "dvd/schemas/stream/MapSchemas.h"
#include "dvd/schemas/stream/SessionFileEditor.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/schemas/stream/StreamRecordSchemas.h"
#include "dvd/schemas/stream/SubpictureParams.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/vocabulary/AlternateEncodingKeys.h"
#include "dvd/vocabulary/MpegMapKeys.h"
#include "dvd/vocabulary/OverlayGraphicsKeys.h"
#include "dvd/vocabulary/SceneListKeys.h"
#include "dvd/vocabulary/SessionFileKeys.h"

namespace stream_file_schema_test {

NodePtr ParseStreamFile(const char* text) {
    std::istringstream in(text);
    return NodePtr(ParseAVTreeText(in));
}

// A stored stream file with every list filled, two alternate versions and still parameters that a
// newer writer filled with a key of its own.
constexpr const char* kStoredStreamFile = R"(AS = {
    Alternates = { AlternatesArray = [ Aalt = { StartTime = 1.5; }, Balt = { Generation = 2; MPEGEncodeParams = { }; } ]; };
    ChapterPoints = [ Acp = { Time = 1.5; }, Bcp = { Time = 4.5; } ];
    FrameCacheRefs = { FRAME_0 = { FrameCacheID = "a"; }; FRAME_9 = { }; };
    Scenes = { AssetSceneList = { }; };
    SourceArray = [ Asource = { Name = "tape"; } ];
    StillParms = { Future = 1; };
    StreamInfo = { UniqueID = 4; };
    SystemStreamParts = [ ASystemStreamPart = { File = { }; } ];
})";

AVTreeMultiNode* Child(AVTreeMultiNode* node, const char* path) {
    AVTreeBase* child = node->GetChild(path).GetNode();
    return child != nullptr ? child->AsMultiNode() : nullptr;
}

AVTreeMultiNode* ElementAt(AVTreeMultiNode* array, uint32_t index) {
    return array->At(index).GetNode()->AsMultiNode();
}

TEST(StreamFileSchema, BindingWithRecursionReachesEveryElement) {
    const NodePtr stored = ParseStreamFile(kStoredStreamFile);
    AVTreeMultiNode* stream = stored->AsMultiNode();
    Stream::StreamFileEditorBase::kSchema.BindSchema(stream, 8);
    EXPECT_TRUE(stream->HasStaticContainer());

    for (const char* list : {"ChapterPoints", "SourceArray", "SystemStreamParts"}) {
        SCOPED_TRACE(list);
        AVTreeMultiNode* array = Child(stream, list);
        ASSERT_NE(array, nullptr);
        for (uint32_t i = 0; i < array->ChildCount(); ++i)
            EXPECT_TRUE(ElementAt(array, i)->HasStaticContainer());
    }
    AVTreeMultiNode* frames = Child(stream, "FrameCacheRefs");
    EXPECT_TRUE(Child(frames, "FRAME_0")->HasStaticContainer());
    EXPECT_TRUE(Child(frames, "FRAME_9")->HasStaticContainer());
    AVTreeMultiNode* part = ElementAt(Child(stream, "SystemStreamParts"), 0);
    EXPECT_TRUE(Child(part, "File")->HasStaticContainer());
    EXPECT_TRUE(Child(stream, "StreamInfo")->HasStaticContainer());
    EXPECT_TRUE(Child(Child(stream, "Scenes"), "AssetSceneList")->HasStaticContainer());

    // The still parameters have no keys: the node is left as it was, with its unknown child.
    AVTreeMultiNode* still = Child(stream, "StillParms");
    EXPECT_FALSE(still->HasStaticContainer());
    EXPECT_NE(still->GetChild("Future").GetNode(), nullptr);

    // Both alternate versions are bound to their seven keys; a value never stored reads 0.
    AVTreeMultiNode* alternates = Child(stream, "Alternates");
    EXPECT_TRUE(alternates->HasStaticContainer());
    AVTreeMultiNode* versions = Child(alternates, "AlternatesArray");
    ASSERT_EQ(versions->ChildCount(), 2u);
    for (uint32_t i = 0; i < 2; ++i) EXPECT_TRUE(ElementAt(versions, i)->HasStaticContainer());
    AVTree& first = *ElementAt(versions, 0)->AsTree();
    EXPECT_EQ(FieldKey::Get<int32_t>(Stream::altKeys::Generation, first), 0);
    EXPECT_DOUBLE_EQ(FieldKey::Get<double>(Stream::altKeys::StartTime, first), 1.5);
    EXPECT_EQ(FieldKey::Get<int32_t>(Stream::altKeys::Generation, *ElementAt(versions, 1)->AsTree()), 2);
    EXPECT_TRUE(Child(ElementAt(versions, 1), "MPEGEncodeParams")->HasStaticContainer());

    Stream::StreamFileEditor editor(EditorLocator{stream, stream, AVUndoAccessor(), nullptr});
    Stream::ChapterPointEditor point;
    EXPECT_DOUBLE_EQ(editor.FindChapterPointAfter(FuzzyTime(1.5, 0.000005), point).GetTime(), 4.5);
    EXPECT_EQ(editor.GetUniqueID(), 4u);
}

TEST(StreamFileSchema, BindingWithoutRecursionLeavesTheChildren) {
    const NodePtr stored = ParseStreamFile(kStoredStreamFile);
    AVTreeMultiNode* stream = stored->AsMultiNode();
    Stream::StreamFileEditorBase::kSchema.BindSchema(stream, 0);
    EXPECT_TRUE(stream->HasStaticContainer());
    EXPECT_FALSE(Child(stream, "StreamInfo")->HasStaticContainer());
    EXPECT_FALSE(ElementAt(Child(stream, "ChapterPoints"), 0)->HasStaticContainer());
    EXPECT_FALSE(Child(stream, "Alternates")->HasStaticContainer());
}

// After start-up registration every child path of a stream file answers its class's prototype, a
// list's container prototype, or null where nothing is registered.
TEST(StreamFileSchema, ChildPathsAfterRegistration) {
    RegisterStreamEditorPrototypes();
    const FileRef registersItsPrototypes;
    const SchemaClass& stream = Stream::StreamFileEditorBase::kSchema;
    struct Row {
        const char* path;
        const char* className; // of the prototype answered; null: the list prototype or null
        EditorBase* expected;
    };
    const Row rows[] = {
        {"", "Stream::StreamFileEditorBase", Stream::StreamFileEditorBase::kSchema.GetPrototype()},
        {"Alternates", nullptr, nullptr},
        {"Alternates/AlternatesArray", nullptr, nullptr},
        {"Alternates/AlternatesArray/Aalt", nullptr, nullptr},
        {"Alternates/AlternatesArray/Aalt/MPEGEncodeParams", "Stream::MPVEPARAMEditorBase",
         Stream::MPVEPARAMEditorBase::kSchema.GetPrototype()},
        {"Alternates/AlternatesArray/Balt/AudioEncodeParams", "Stream::AudioEncParamsEditorBase",
         Stream::AudioEncParamsEditorBase::kSchema.GetPrototype()},
        {"Alternates/AlternatesArray/Aalt/AlternateFile", "FileReference::FileReferenceEditorBase",
         FileReference::FileReferenceEditorBase::kSchema.GetPrototype()},
        {"Alternates/AlternatesArray/Aalt/EndTime", nullptr, nullptr},
        {"Alternates/AlternatesArray/Aalt/MPEGEncodeParams/x", nullptr, nullptr},
        {"Alternates/Other", nullptr, nullptr},
        {"AudioEncParams", "Stream::AudioEncParamsEditorBase",
         Stream::AudioEncParamsEditorBase::kSchema.GetPrototype()},
        {"ChapterPoints", nullptr, GetElementPrototype(Stream::StreamFileKeys::ChapterPointsElement)},
        {"ChapterPoints/Acp", "Stream::ChapterPointEditorBase",
         Stream::ChapterPointEditorBase::kSchema.GetPrototype()},
        {"ChapterPoints/Acp/Time", nullptr, nullptr},
        {"FrameCacheRefs", nullptr, nullptr}, // no list prototype for frame-cache references
        {"FrameCacheRefs/FRAME_0", "Stream::FrameCacheRefEditorBase",
         Stream::FrameCacheRefEditorBase::kSchema.GetPrototype()},
        {"HLIParams", "Stream::HLIParamsEditorBase", Stream::HLIParamsEditorBase::kSchema.GetPrototype()},
        {"MetaData", "Stream::MetaDataEditorBase", Stream::MetaDataEditorBase::kSchema.GetPrototype()},
        {"MPEGAudioNavDataFile", "FileReference::FileReferenceEditorBase",
         FileReference::FileReferenceEditorBase::kSchema.GetPrototype()},
        {"MPEGMap", "Stream::MPEGMapEditorBase", Stream::MPEGMapEditorBase::kSchema.GetPrototype()},
        {"MPEGMap/EntryPoints", nullptr, GetElementPrototype(Stream::MPEGMapKeys::EntryPointsElement)},
        {"MPEGVideoParams", "Stream::MPVEPARAMEditorBase",
         Stream::MPVEPARAMEditorBase::kSchema.GetPrototype()},
        {"MPVNavContainers", "Stream::MPVNavContainersEditorBase",
         Stream::MPVNavContainersEditorBase::kSchema.GetPrototype()},
        {"OGTParams", "Stream::OGTParamsEditorBase", Stream::OGTParamsEditorBase::kSchema.GetPrototype()},
        {"OGTParams/Areas", nullptr, GetElementPrototype(Stream::OGTParamsKeys::AreasElement)},
        {"Scenes", nullptr, nullptr},
        {"Scenes/AssetSceneList", nullptr, nullptr},
        {"Scenes/AssetSceneList/Scenes", nullptr, GetElementPrototype(Stream::SceneListKeys::ScenesElement)},
        {"Scenes/UserSceneList/Scenes/Ascene", "Stream::SceneEditorBase",
         Stream::SceneEditorBase::kSchema.GetPrototype()},
        {"Scenes/DetectorParams", nullptr, nullptr},
        {"Scenes/Other", nullptr, nullptr},
        {"SourceArray", nullptr, GetElementPrototype(Stream::StreamFileKeys::SourceArrayElement)},
        {"SourceArray/Asource", "Stream::sourceEditorBase", Stream::sourceEditorBase::kSchema.GetPrototype()},
        {"SPUParams", "Stream::SPUParamsEditorBase", Stream::SPUParamsEditorBase::kSchema.GetPrototype()},
        {"StillParms", "Stream::StillParamsEditorBase",
         Stream::StillParamsEditorBase::kSchema.GetPrototype()},
        {"StreamInfo", "Stream::StreamInfoEditorBase", Stream::StreamInfoEditorBase::kSchema.GetPrototype()},
        {"StreamInfo/FrameRect", nullptr, nullptr}, // rectangles have no prototype
        {"SystemStreamParts", nullptr, GetElementPrototype(Stream::StreamFileKeys::SystemStreamPartsElement)},
        {"SystemStreamParts/ASystemStreamPart", "Stream::SystemStreamPartEditorBase",
         Stream::SystemStreamPartEditorBase::kSchema.GetPrototype()},
        {"SystemStreamParts/ASystemStreamPart/File", "FileReference::FileReferenceEditorBase",
         FileReference::FileReferenceEditorBase::kSchema.GetPrototype()},
        {"ThumbFile", "FileReference::FileReferenceEditorBase",
         FileReference::FileReferenceEditorBase::kSchema.GetPrototype()},
        {"streamInfo", nullptr, nullptr}, // heads compare exactly
        {"NoSuchChild", nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        EditorBase* found = stream.FindEditor(row.path);
        EXPECT_EQ(found, row.expected);
        if (row.className != nullptr) {
            ASSERT_NE(found, nullptr);
            EXPECT_STREQ(found->GetClassName(), row.className);
        }
    }
    // The lists that have a registered container.
    for (const char* list : {"ChapterPoints", "SourceArray", "SystemStreamParts", "MPEGMap/EntryPoints",
                             "OGTParams/Areas", "Scenes/AssetSceneList/Scenes"}) {
        SCOPED_TRACE(list);
        EXPECT_NE(stream.FindEditor(list), nullptr);
    }
    // The session file hands its stream files the "S" container.
    EXPECT_NE(GetElementPrototype(Stream::SessionFileKeys::StreamFileArrayElement), nullptr);
    EXPECT_STREQ(Stream::SessionFileEditorBase::kSchema.GetPrototype()->GetClassName(),
                 "Stream::SessionFileEditorBase");
}

TEST(StreamFileSchema, AlternatesAloneHaveNoPrototypes) {
    RegisterStreamEditorPrototypes();
    EXPECT_EQ(Stream::AlternatesSchema::kSchema.GetPrototype(), nullptr);
    EXPECT_EQ(Stream::altSchema::kSchema.GetPrototype(), nullptr);
    EXPECT_EQ(GetElementPrototype(Stream::AlternatesKeys::AlternatesArrayElement), nullptr);
    EXPECT_EQ(GetElementPrototype(Stream::StreamFileKeys::FrameCacheRefsElement), nullptr);
    EXPECT_EQ(Stream::ScenesSchema::kSchema.GetPrototype(), nullptr);
    EXPECT_EQ(Stream::altSchema::kSchema.FindEditor("MPEGEncodeParams"),
              Stream::MPVEPARAMEditorBase::kSchema.GetPrototype());
}

TEST(StreamFileSchema, SessionFilePathsReachStreamFiles) {
    RegisterStreamEditorPrototypes();
    const FileRef registersItsPrototypes;
    const SchemaClass& session = Stream::SessionFileEditorBase::kSchema;
    struct Row {
        const char* path;
        EditorBase* expected;
    };
    const Row rows[] = {
        {"", Stream::SessionFileEditorBase::kSchema.GetPrototype()},
        {"StreamFileArray", GetElementPrototype(Stream::SessionFileKeys::StreamFileArrayElement)},
        {"StreamFileArray/AS", Stream::StreamFileEditorBase::kSchema.GetPrototype()},
        {"StreamFileArray/AS/MPEGMap", Stream::MPEGMapEditorBase::kSchema.GetPrototype()},
        {"StreamFileArray/BS/Alternates/AlternatesArray/Aalt/MPEGEncodeParams",
         Stream::MPVEPARAMEditorBase::kSchema.GetPrototype()},
        {"SessionFileRef", FileReference::FileReferenceEditorBase::kSchema.GetPrototype()},
        {"TapeList", nullptr}, // no prototype of the tape-list schema is registered
        {"uniqueCounts", nullptr},
        {"uniqueCounts/S", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(session.FindEditor(row.path), row.expected);
    }
    EXPECT_NE(session.FindEditor("StreamFileArray/AS/MPEGMap"), nullptr);
}

TEST(StreamFileSchema, RecordsFindTheirStreamFileThroughTheDocumentRoot) {
    RegisterStreamEditorPrototypes();
    const NodePtr root(new AVTree(InternName("SessionFile")));
    Stream::SessionFileEditor session(
        EditorLocator{root->AsMultiNode(), root->AsMultiNode(), AVUndoAccessor(), nullptr});
    Stream::StreamFileEditor stream;
    session.CreateStreamFileWithID(3, stream);
    Stream::StreamInfoEditor info;
    stream.GetStreamInfo(info);
    auto* parent = dynamic_cast<Stream::StreamFileEditor*>(&info.GetParentEditor());
    ASSERT_NE(parent, nullptr);
    EXPECT_TRUE(parent->IsSameNode(stream));
    EXPECT_EQ(parent->GetUniqueID(), 3u);
}

TEST(StreamFileSchema, BindingASessionFileReachesItsStreamFiles) {
    const NodePtr stored = ParseStreamFile(R"(SessionFile = {
        StreamFileArray = [ AS = { ChapterPoints = [ Acp = { Time = 1.5; } ]; } ];
        uniqueCounts = { S = 1; cp = 1; };
    })");
    AVTreeMultiNode* session = stored->AsMultiNode();
    Stream::SessionFileEditorBase::kSchema.BindSchema(session, 8);
    AVTreeMultiNode* stream = ElementAt(Child(session, "StreamFileArray"), 0);
    EXPECT_TRUE(stream->HasStaticContainer());
    EXPECT_TRUE(ElementAt(Child(stream, "ChapterPoints"), 0)->HasStaticContainer());
    EXPECT_FALSE(Child(session, "uniqueCounts")->HasStaticContainer()); // the counters stay free
}

} // namespace stream_file_schema_test
