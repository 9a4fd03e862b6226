// Stream schema classes: descriptors, defaults and writes, names, factories, binding and exact errors.
#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "dvd/files/FileRef.h"
#include "dvd/schemas/RectSchema.h"
#include "dvd/schemas/stream/MapSchemas.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/schemas/stream/StreamRecordSchemas.h"
#include "dvd/schemas/stream/VideoEncoderParams.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/undo/UndoLog.h"
#include "dvd/vocabulary/OverlayGraphicsKeys.h"
#include "dvd/vocabulary/SceneListKeys.h"
#include "dvd/vocabulary/TapeListKeys.h"

namespace stream_schemas_test {

// The message of the exception the call raises, prefixed by "bad_cast: " for a bad cast; "no error".
template <class F> std::string StreamRaised(F&& call) {
    try {
        call();
    } catch (const std::bad_cast& e) {
        return std::string("bad_cast: ") + e.what();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

// A document root with an undo log; editors made over nodes below it record into the log.
class StreamDoc : public ::testing::Test {
protected:
    void SetUp() override { RegisterStreamEditorPrototypes(); }

    EditorLocator At(AVTreeMultiNode* node) const { return EditorLocator{node, Root(), accessor, nullptr}; }
    AVTreeMultiNode* Root() const { return root->AsMultiNode(); }
    // A new empty tree child of the root, dynamic or bound to the class.
    AVTreeMultiNode* NewNode(const char* name, const SchemaClass& schema, bool bound) {
        const std::string unique = name + std::to_string(made++);
        AVTreeMultiNode* node = Root()->AddChild(new AVTree(InternName(unique.c_str()))).AsMultiNode();
        if (bound) schema.BindSchema(node, 0);
        return node;
    }
    uint32_t ChangeCount() const { return accessor.GetLog().Changes().Count(); }

    uint32_t made = 0;
    NodePtr root{new AVTree(InternName("StreamFile"))};
    NodePtr undoRoot{new AVTree(InternName("Undo"))};
    AVUndoAccessor accessor{undoRoot.Get()};
};

// ---- Descriptors.

struct DescriptorCase {
    const SchemaClass* schema;
    const char* className;
    const char* nodeName;
    size_t keys;
    std::vector<SchemaChildKind> rows;
};

TEST(StreamDescriptors, EachClassHasItsGroupNameKeysAndRows) {
    using K = SchemaChildKind;
    const DescriptorCase cases[] = {
        {&Stream::StreamInfoEditorBase::kSchema,
         "Stream::StreamInfoEditorBase",
         "StreamInfo",
         44,
         {K::Tree, K::Tree}},
        {&Stream::MPVSEditorBase::kSchema, "Stream::MPVSEditorBase", "MPVS", 65, {}},
        {&Stream::AudioEncParamsEditorBase::kSchema,
         "Stream::AudioEncParamsEditorBase",
         "AudioEncParams",
         31,
         {}},
        {&Stream::MPEGMapEditorBase::kSchema,
         "Stream::MPEGMapEditorBase",
         "MPEGMap",
         9,
         {K::Array, K::Array}},
        {&Stream::EntryEditorBase::kSchema, "Stream::EntryEditorBase", "Entry", 24, {}},
        {&Stream::AudioFramesizeEditorBase::kSchema,
         "Stream::AudioFramesizeEditorBase",
         "AudioFramesize",
         2,
         {}},
        {&Stream::MPVNavContainersEditorBase::kSchema,
         "Stream::MPVNavContainersEditorBase",
         "MPVNavContainers",
         4,
         {K::Tree, K::Tree, K::Tree, K::Tree}},
        {&Stream::Pic_HeaderEditorBase::kSchema, "Stream::Pic_HeaderEditorBase", "Pic_Header", 3, {}},
        {&Stream::MetaDataEditorBase::kSchema,
         "Stream::MetaDataEditorBase",
         "MetaData",
         2,
         {K::Tree, K::Tree}},
        {&Stream::EditableMetaDataEditorBase::kSchema,
         "Stream::EditableMetaDataEditorBase",
         "EditableMetaData",
         5,
         {}},
        {&Stream::StaticMetaDataEditorBase::kSchema,
         "Stream::StaticMetaDataEditorBase",
         "StaticMetaData",
         22,
         {}},
        {&Stream::OGTParamsEditorBase::kSchema, "Stream::OGTParamsEditorBase", "OGTParams", 9, {K::Array}},
        {&Stream::AreaEditorBase::kSchema,
         "Stream::AreaEditorBase",
         "Area",
         5,
         {K::Tree, K::Tree, K::Tree, K::Tree, K::Tree}},
        {&Stream::StillParamsEditorBase::kSchema, "Stream::StillParamsEditorBase", "StillParams", 0, {}},
        {&Stream::SceneListSchema::kSchema, "Stream::SceneListEditorBase", "SceneList", 1, {K::Array}},
        {&Stream::SceneEditorBase::kSchema, "Stream::SceneEditorBase", "Scene", 3, {}},
        {&Stream::SceneDetectorSchema::kSchema, "Stream::SceneDetectorEditorBase", "SceneDetector", 4, {}},
        {&Stream::TapeListEditorBase::kSchema, "Stream::TapeListEditorBase", "TapeList", 2, {K::Array}},
        {&Stream::TapeEditorBase::kSchema, "Stream::TapeEditorBase", "Tape", 6, {K::Array, K::Array}},
        {&Geometry::RectEditorBase::kSchema, "Geometry::RectEditorBase", "Rect", 4, {}},
    };
    for (const DescriptorCase& c : cases) {
        SCOPED_TRACE(c.className);
        EXPECT_STREQ(c.schema->className, c.className);
        EXPECT_EQ(c.schema->keys->nodeName->Text(), c.nodeName);
        EXPECT_EQ(c.schema->keys->size(), c.keys);
        std::vector<SchemaChildKind> kinds;
        for (const SchemaChild* row = c.schema->firstChild; row != c.schema->lastChild; ++row) {
            kinds.push_back(row->kind);
            EXPECT_EQ(c.schema->FindChildRow(*row->key), row); // every row's key is one of the class's
        }
        EXPECT_EQ(kinds, c.rows);
    }
    // File references point at the reference's own class.
    EXPECT_EQ(Stream::MPVNavContainersEditorBase::kSchema.FindExactChildRow("ParamDataFile")->schema,
              &FileReference::FileReferenceEditorBase::kSchema);
}

// ---- Reading and writing.

TEST_F(StreamDoc, FreshRecordsReadTheirDefaultsDynamicAndBound) {
    for (const bool bound : {false, true}) {
        SCOPED_TRACE(bound ? "bound" : "dynamic");
        const Stream::AudioEncParamsEditor audio(
            At(NewNode("a", Stream::AudioEncParamsEditorBase::kSchema, bound)));
        EXPECT_EQ(
            FieldKey::Get<int32_t>(Stream::AudioEncParamsKeys::DolbyDialogNormalization, audio.AsTree()),
            -26);
        EXPECT_EQ(audio.GetAudioSamplingRate(), 48000u);
        EXPECT_EQ(audio.GetAudioBitsPerChannel(), 8u);
        EXPECT_EQ(static_cast<uint32_t>(audio.GetAudioFormat()), 1u);
        Stream::EntryEditor entry(At(NewNode("e", Stream::EntryEditorBase::kSchema, bound)));
        for (uint32_t value :
             {entry.GetPTS(), entry.GetPTSPictureNumber(), entry.GetSPTM(), entry.GetVideoDuration(),
              entry.GetVOBUEPTM(), entry.GetVOBULBN(), entry.GetVOBUSPTM(), entry.GetVOBUSEPTM()}) {
            EXPECT_EQ(value, 4294967295u);
        }
        EXPECT_EQ(FieldKey::Get<uint32_t>(Stream::EntryKeys::TimeCode, entry.AsTree()), 4294967295u);
        EXPECT_EQ(entry.GetBytePos(), 0u);
        const Stream::MPEGMapEditor map(At(NewNode("m", Stream::MPEGMapEditorBase::kSchema, bound)));
        EXPECT_EQ(map.GetEPTM(), 4294967295u);
        const Stream::StreamInfoEditor info(At(NewNode("i", Stream::StreamInfoEditorBase::kSchema, bound)));
        EXPECT_EQ(info.GetTopFieldFirst(), 1u);
        EXPECT_EQ(static_cast<uint32_t>(info.GetLayer()), 1u);
        EXPECT_TRUE(FieldKey::Get<bool>(Stream::StreamInfoKeys::File, info.AsTree()));
        EXPECT_EQ(info.GetName(), "");
        const Stream::OGTParamsEditor ogt(At(NewNode("o", Stream::OGTParamsEditorBase::kSchema, bound)));
        EXPECT_TRUE(FieldKey::Get<bool>(Stream::OGTParamsKeys::clear_page_falg, ogt.AsTree()));
        EXPECT_EQ(FieldKey::Get<uint32_t>(Stream::OGTParamsKeys::H_Size, ogt.AsTree()), 704u);
        AVTreeMultiNode* detector = NewNode("d", Stream::SceneDetectorSchema::kSchema, bound);
        EXPECT_EQ(FieldKey::Get<uint32_t>(Stream::SceneDetectorKeys::Method, *detector), 2u);
        const Stream::TapeListEditor tapes(At(NewNode("t", Stream::TapeListEditorBase::kSchema, bound)));
        EXPECT_EQ(tapes.GetTCFormat(), 19u);
        const Stream::MPVSEditor mpvs(At(NewNode("v", Stream::MPVSEditorBase::kSchema, bound)));
        EXPECT_EQ(mpvs.GetSRCHDIM(), 720u);
        EXPECT_EQ(FieldKey::Get<std::string>(Stream::MPVSKeys::ENCODERNAME, mpvs.AsTree()), "DERI2ZIZ2");
    }
}

TEST_F(StreamDoc, WritesDropDefaultsRecordNothingWhenEqualAndKeepAnyEnumNumber) {
    Stream::MPVSEditor mpvs(At(NewNode("v", Stream::MPVSEditorBase::kSchema, false)));
    mpvs.SetGOPSIZE(15);
    EXPECT_EQ(mpvs.GetNode()->ChildCount(), 1u);
    const uint32_t afterSet = ChangeCount();
    mpvs.SetGOPSIZE(15);
    EXPECT_EQ(ChangeCount(), afterSet); // an equal value records nothing
    mpvs.SetGOPSIZE(13);
    EXPECT_EQ(mpvs.GetNode()->ChildCount(), 0u); // the default erases the leaf
    EXPECT_EQ(FieldKey::Get<uint32_t>(Stream::MPVSKeys::GOPSIZE, mpvs.AsTree()), 13u);
    for (const uint32_t number : {0u, 2u, 77u, 4294967295u}) {
        mpvs.SetASPECTRATIO(static_cast<eAspectRatioType>(number));
        EXPECT_EQ(static_cast<uint32_t>(mpvs.GetASPECTRATIO()), number);
    }
    Stream::AudioEncParamsEditor audio(At(NewNode("a", Stream::AudioEncParamsEditorBase::kSchema, true)));
    audio.SetDolbyDialogNormalization(-31);
    EXPECT_EQ(FieldKey::Get<int32_t>(Stream::AudioEncParamsKeys::DolbyDialogNormalization, audio.AsTree()),
              -31);
    audio.SetAudioFormat(static_cast<eAudioSelector>(9));
    EXPECT_EQ(static_cast<uint32_t>(audio.GetAudioFormat()), 9u);
}

TEST_F(StreamDoc, RectangleRecordAndFrameEdges) {
    Stream::StreamInfoEditor info(At(NewNode("i", Stream::StreamInfoEditorBase::kSchema, false)));
    RectEditor rect;
    info.GetFrameRect(rect);
    EXPECT_EQ(rect.GetRect(), (PixelRect{0, 0, 0, 0}));
    rect.SetRect(PixelRect{0, 0, 720, 576});
    EXPECT_EQ(info.GetFrameRight(), 720);
    EXPECT_EQ(info.GetFrameBottom(), 576);
    rect.SetLeft(8);
    EXPECT_EQ(info.GetFrameRight(), 712);
    info.SetFrameRight(4);
    EXPECT_EQ(info.GetFrameRight(), 0);
    EXPECT_EQ(rect.GetRect(), (PixelRect{8, 0, 0, 576}));
    EXPECT_EQ(rect.GetRight(), 4);               // the edges stay as stored
    EXPECT_EQ(info.GetNode()->ChildCount(), 1u); // one "FrameRect", made once
    rect.SetRect(PixelRect{5, 5, -3, 2});
    EXPECT_EQ(rect.GetRight(), 2);
    EXPECT_EQ(rect.GetRect().width, 0);
    rect.SetRect(PixelRect{});
    EXPECT_EQ(rect.GetNode()->ChildCount(), 0u); // the defaults leave no leaves
}

// ---- Names.

TEST_F(StreamDoc, NameTestsOverTheEdgeCaseNames) {
    struct NameCase {
        const char* name;
        const char*
            expected; // Button, ButtonImage, ChapterText, Overlay, OverlayAsset, HighlightAsset, MenuItem
    };
    const NameCase cases[] = {
        {"button", "1000000"},
        {"Button1", "0100001"},
        {"chapter3", "0100001"},
        {"NEXT J", "0100001"},
        {"index2j", "0100001"},
        {"folder12j", "0100001"},
        {"index2J", "0000000"},
        {"chapter3t", "0010001"},
        {"chapter3J", "0000111"},
        {"CHAPTER3T", "0100001"},
        {"overlay", "0001000"},
        {"Overlay2", "0000101"},
        {"overlay and highlight 1", "0000111"},
        {"chapter1J", "0000111"},
        {"highlight", "0000000"},
        {"highlight1", "0000011"},
        {"chapter\xC9t", "0010001"},
    };
    Stream::StreamInfoEditor info(At(NewNode("i", Stream::StreamInfoEditorBase::kSchema, true)));
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        info.SetName(c.name);
        const std::string got{info.IsButton() ? '1' : '0',       info.IsButtonImage() ? '1' : '0',
                              info.IsChapterText() ? '1' : '0',  info.IsOverlay() ? '1' : '0',
                              info.IsOverlayAsset() ? '1' : '0', info.IsHighlightAsset() ? '1' : '0',
                              info.IsMenuItemAsset() ? '1' : '0'};
        EXPECT_EQ(got, c.expected);
    }
    info.SetName("Ab\xC9");
    EXPECT_TRUE(info.NameIs("aB\xC9"));
    EXPECT_FALSE(info.NameIs("ab\xE9")); // bytes from 0x80 are not folded
    EXPECT_FALSE(info.NameEndsWithLower("xab\xC9"));
}

TEST_F(StreamDoc, UniqueNamesOfStreamInfoRecords) {
    AVTreeMultiNode* array = Root()->AddChild(new AVTreeArray(InternName("infos"))).AsMultiNode();
    Stream::StreamInfoArray infos(array, accessor, Root());
    Stream::StreamInfoEditor info;
    infos.AddStreamInfo(3, info);
    EXPECT_EQ(info.EditorBase::GetName(), "Asi");
    EXPECT_EQ(info.GetUniqueID(), 3u);
    {
        AVUndo::Action action(accessor, 1, root.Get());
        infos.AppendNew();
        action.Commit();
    }
    accessor.Undo(root.Get(), false);
    EXPECT_EQ(infos.GetCount(), 1u);
    EXPECT_EQ(infos.AppendNew().EditorBase::GetName(), "Csi"); // counters never go back

    const NodePtr loose(new AVTreeArray(InternName("decoded")));
    Stream::StreamInfoArray free(loose->AsMultiNode(), AVUndoAccessor());
    EXPECT_EQ(free.AddStreamInfo(1, info).EditorBase::GetName(), "si");
    EXPECT_EQ(free.AppendNew().EditorBase::GetName(), "si");
}

// ---- Factories.

TEST_F(StreamDoc, FactoriesFollowExactHeadsToElementClasses) {
    const SchemaClass& map = Stream::MPEGMapEditorBase::kSchema;
    EXPECT_EQ(map.FindEditor(""), map.GetPrototype());
    EXPECT_NE(map.GetPrototype(), nullptr);
    EXPECT_EQ(map.FindEditor("EPTM"), nullptr);
    EXPECT_EQ(map.FindEditor("nothing"), nullptr);
    EXPECT_EQ(map.FindEditor("entrypoints"), nullptr); // heads compare case-sensitively
    EXPECT_EQ(map.FindEditor("EntryPoints"), GetElementPrototype(Stream::MPEGMapKeys::EntryPointsElement));
    EXPECT_NE(map.FindEditor("EntryPoints"), nullptr);
    EXPECT_EQ(map.FindEditor("EntryPoints/Ae"), Stream::EntryEditorBase::kSchema.GetPrototype());
    EXPECT_EQ(map.FindEditor("EntryPoints/Ae/PictureStart"), nullptr);
    const SchemaClass& info = Stream::StreamInfoEditorBase::kSchema;
    EXPECT_EQ(info.FindEditor("FrameRect"), nullptr); // no rectangle prototype is registered
    EXPECT_EQ(Stream::MPVNavContainersEditorBase::kSchema.FindEditor("Pic_Header"),
              Stream::Pic_HeaderEditorBase::kSchema.GetPrototype());
    EXPECT_EQ(Stream::MetaDataEditorBase::kSchema.FindEditor("StaticMetaData"),
              Stream::StaticMetaDataEditorBase::kSchema.GetPrototype());
    const SchemaClass& ogt = Stream::OGTParamsEditorBase::kSchema;
    EXPECT_NE(ogt.FindEditor("Areas"), nullptr);
    EXPECT_EQ(ogt.FindEditor("Areas/AArea"), Stream::AreaEditorBase::kSchema.GetPrototype());
    EXPECT_EQ(ogt.FindEditor("Areas/AArea/BK"), nullptr);
    EXPECT_EQ(ogt.FindEditor("Areas/AArea/SetRect"), nullptr);
    EXPECT_EQ(Stream::SceneListSchema::kSchema.FindEditor(""), nullptr);
    EXPECT_NE(Stream::SceneListSchema::kSchema.FindEditor("Scenes"), nullptr);
    EXPECT_EQ(Stream::SceneDetectorSchema::kSchema.FindEditor(""), nullptr);
    const SchemaClass& tapes = Stream::TapeListEditorBase::kSchema;
    for (const char* path : {"", "Tapes", "Tapes/ATape", "Tapes/ATape/CPNames", "Tapes/ATape/CPTimes/x"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(tapes.FindEditor(path), nullptr);
    }
    EXPECT_EQ(Stream::StillParamsEditorBase::kSchema.FindEditor(""),
              Stream::StillParamsEditorBase::kSchema.GetPrototype());
    EXPECT_EQ(Stream::StillParamsEditorBase::kSchema.FindEditor("x"), nullptr);
}

TEST_F(StreamDoc, AnUnnamedEntryIsFoundByItsIndexAndTapeListsHaveNoParentEditors) {
    Stream::MPEGMapEditor map(EditorLocator{Root(), Root(), accessor, nullptr});
    Stream::EntryArray entries = map.GetEntryPoints();
    entries.InsertNamedNew(0, "");
    Stream::EntryEditor second = entries.InsertNamedNew(1, "");
    EXPECT_EQ(second.GetNode()->GetPathText(), "StreamFile/EntryPoints/1");
    EXPECT_EQ(map.GetSchema().FindEditor("EntryPoints/1"), Stream::EntryEditorBase::kSchema.GetPrototype());
    EXPECT_STREQ(second.GetParentEditor().GetClassName(), "EditorBase"); // the "e" container prototype

    NodePtr tapeRoot(new AVTree(InternName("TapeList")));
    Stream::TapeListEditor list(
        EditorLocator{tapeRoot->AsMultiNode(), tapeRoot->AsMultiNode(), accessor, nullptr});
    Stream::TapeEditor tape = list.GetTapes().AppendNew();
    EXPECT_EQ(StreamRaised([&] { tape.GetParentEditor(); }), "Parent class is unregistered.");
    EXPECT_EQ(StreamRaised([&] { list.GetTapeAt(1, tape); }),
              "Use of invalid editor : Not multi-node in container.");
    EXPECT_EQ(list.GetTapeAt(0, tape).GetTapeName(), "");
}

// ---- Binding and errors.

TEST_F(StreamDoc, RecursiveBindingBindsOnlyWhatExists) {
    Stream::MPEGMapEditor map(At(NewNode("m", Stream::MPEGMapEditorBase::kSchema, false)));
    map.GetEntryPoints().AppendNew();
    map.GetEntryPoints().AppendNew();
    map.BindSchema(8);
    EXPECT_TRUE(map.GetNode()->HasStaticContainer());
    EXPECT_TRUE(map.GetEntryPoints().GetAt(1).GetNode()->HasStaticContainer());
    EXPECT_EQ(FieldKey::FindArray(Stream::MPEGMapKeys::AudioFramesizes, map.AsTree()), nullptr);

    AVTreeMultiNode* ogt = NewNode("o", Stream::OGTParamsEditorBase::kSchema, false);
    AVTreeMultiNode* areas = ogt->AddChild(new AVTreeArray(InternName("Areas"))).AsMultiNode();
    AVTreeMultiNode* first = areas->AddChild(new AVTree(InternName("AArea"))).AsMultiNode();
    first->AddChild(new AVTree(InternName("BK")));
    AVTreeMultiNode* second = areas->AddChild(new AVTree(InternName("BArea"))).AsMultiNode();
    Stream::OGTParamsEditorBase::kSchema.BindSchema(ogt, 8);
    EXPECT_TRUE(first->HasStaticContainer());
    EXPECT_TRUE(second->HasStaticContainer());
    EXPECT_EQ(FieldKey::FindSubtree(Stream::AreaKeys::SetRect, *second), nullptr); // nothing created

    AVTreeMultiNode* still = NewNode("s", Stream::StillParamsEditorBase::kSchema, false);
    still->AddChild(new AVTreeLeaf(InternName("anything"), 5));
    Stream::StillParamsEditorBase::kSchema.BindSchema(still, 8);
    EXPECT_FALSE(still->HasStaticContainer());
    EXPECT_EQ(still->ChildCount(), 1u);

    AVTreeMultiNode* odd = NewNode("x", Stream::EntryEditorBase::kSchema, false);
    odd->AddChild(new AVTreeLeaf(InternName("Stray"), 1));
    EXPECT_EQ(StreamRaised([&] { Stream::EntryEditorBase::kSchema.BindSchema(odd, 8); }),
              "Named item (Stray) not found in container");
    EXPECT_FALSE(odd->HasStaticContainer());
}

TEST_F(StreamDoc, InsertNewBindsInABoundParentOnly) {
    Stream::MPEGMapEditor bound(At(NewNode("m", Stream::MPEGMapEditorBase::kSchema, true)));
    EXPECT_TRUE(bound.GetEntryPoints().InsertNew(0).GetNode()->HasStaticContainer());
    Stream::MPEGMapEditor plain(At(NewNode("n", Stream::MPEGMapEditorBase::kSchema, false)));
    EXPECT_FALSE(plain.GetEntryPoints().InsertNew(0).GetNode()->HasStaticContainer());
}

TEST_F(StreamDoc, ExactErrorTexts) {
    EXPECT_EQ(StreamRaised([] { Stream::StreamInfoEditor().GetFrameRight(); }),
              "Use of invalid editor : Stream::StreamInfoEditorBase");
    EXPECT_EQ(StreamRaised([] { Stream::StreamInfoEditor().BindSchema(8); }),
              "Use of invalid editor : Stream::StreamInfoEditorBase");
    Stream::MPEGMapEditor map(At(NewNode("m", Stream::MPEGMapEditorBase::kSchema, false)));
    Stream::EntryArray entries = map.GetEntryPoints();
    EXPECT_EQ(StreamRaised([&] { entries.GetAt(entries.GetCount()); }),
              "Use of invalid editor : Not multi-node in container.");
    EXPECT_EQ(StreamRaised([&] { entries.Find(""); }), "Node name is empty");
    AVTreeMultiNode* info = NewNode("i", Stream::StreamInfoEditorBase::kSchema, false);
    info->AddChild(new AVTreeLeaf(InternName("BitRate"), std::string("fast")));
    EXPECT_EQ(StreamRaised([&] { Stream::StreamInfoEditor(At(info)).GetBitRate(); }).substr(0, 10),
              "bad_cast: ");
}

// ---- Entry pictures and header tables.

TEST_F(StreamDoc, PictureStartsAreWrittenByIndex) {
    for (const bool bound : {false, true}) {
        SCOPED_TRACE(bound ? "bound" : "dynamic");
        Stream::EntryEditor entry(At(NewNode("e", Stream::EntryEditorBase::kSchema, bound)));
        entry.SetPictureStart(3, 5000);
        const uint32_t first[] = {entry.GetPictureStart(0), entry.GetPictureStart(1),
                                  entry.GetPictureStart(2), entry.GetPictureStart(3)};
        EXPECT_EQ(std::vector<uint32_t>(std::begin(first), std::end(first)),
                  (std::vector<uint32_t>{0, 0, 0, 5000}));
        entry.SetPictureStart(1, 800);
        EXPECT_EQ(entry.GetPictureStart(1), 800u);
        EXPECT_EQ(entry.GetPictureStart(3), 5000u);
        EXPECT_EQ(ValueArrayKey::Count(Stream::EntryKeys::PictureStart, entry.AsTree()), 4u);
        EXPECT_EQ(entry.GetPictureStart(9), 0u);
    }
}

TEST_F(StreamDoc, HeaderInfoByExactTableName) {
    Stream::MPVNavContainersEditor nav(At(NewNode("n", Stream::MPVNavContainersEditorBase::kSchema, true)));
    nav.SetHeaderInfo("Pic_Header", 1, 4096, 12);
    uint32_t endian = 7;
    uint64_t offset = 7;
    uint32_t count = 7;
    nav.GetHeaderInfo("pic_header", endian, offset, count);
    EXPECT_EQ(endian + offset + count, 21u); // other letters: outputs untouched
    nav.GetHeaderInfo("Pic_Header", endian, offset, count);
    EXPECT_EQ(endian, 1u);
    EXPECT_EQ(offset, 4096u);
    EXPECT_EQ(count, 12u);
    nav.GetHeaderInfo("Seq_Header", endian, offset, count);
    EXPECT_EQ(endian, 1u); // a fresh table: Endian 1, offset and count 0
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(count, 0u);
    nav.SetHeaderInfo("pic_header", 0, 1, 2);
    nav.GetHeaderInfo("Pic_Header", endian, offset, count);
    EXPECT_EQ(offset, 4096u);
}

} // namespace stream_schemas_test
