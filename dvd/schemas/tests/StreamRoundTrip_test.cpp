// A stream-file tree holding the stream records survives the binary and the text tree formats.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/schemas/stream/MapSchemas.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/schemas/stream/StreamRecordSchemas.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/formats/TreeBinary.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/vocabulary/MediaMetaDataKeys.h"

namespace stream_round_trip_test {

TEST(StreamRoundTrip, RecordsSurviveBothTreeFormats) {
    RegisterStreamEditorPrototypes();
    NodePtr root(new AVTree(InternName("StreamFile")));
    AVTreeMultiNode* file = root->AsMultiNode();

    AVTreeMultiNode* infoNode = file->AddChild(new AVTree(InternName("StreamInfo"))).AsMultiNode();
    Stream::StreamInfoEditor info(EditorLocator{infoNode, file, AVUndoAccessor(), nullptr});
    info.BindSchema(8);
    info.SetName("Caf\xC3\xA9 \xE2\x82\xAC");
    info.SetSize(uint64_t{1} << 40);
    info.SetFrameRight(720);

    AVTreeMultiNode* mapNode = file->AddChild(new AVTree(InternName("MPEGMap"))).AsMultiNode();
    Stream::MPEGMapEditor map(EditorLocator{mapNode, file, AVUndoAccessor(), nullptr});
    Stream::EntryEditor entry = map.GetEntryPoints().AppendNew();
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
    entry.SetHeaderData(bytes);
    entry.SetPictureStart(2, 4000);
    entry.SetPTS(4294967294u);

    AVTreeMultiNode* metaNode = file->AddChild(new AVTree(InternName("MetaData"))).AsMultiNode();
    Stream::MetaDataEditor meta(EditorLocator{metaNode, file, AVUndoAccessor(), nullptr});
    Stream::EditableMetaDataEditor texts;
    meta.GetEditableMetaData(texts);
    FieldKey::Set<std::u16string>(Stream::EditableMetaDataKeys::title, texts.AsTree(),
                                  u"\u00C5ngstr\u00F6m \u65E5\u672C");

    MemoryStream binary;
    WriteAVTreeBinary(binary, *root);
    MemoryStream in(binary.Data());
    NodePtr fromBinary(ReadAVTreeBinary(in));
    ASSERT_TRUE(fromBinary);

    std::ostringstream text;
    text << *root;
    std::istringstream textIn(text.str());
    NodePtr fromText(ParseAVTreeText(textIn));
    ASSERT_TRUE(fromText);

    for (NodePtr* back : {&fromBinary, &fromText}) {
        AVTreeMultiNode* copy = (*back)->AsMultiNode();
        Stream::StreamInfoEditor info2(
            EditorLocator{copy->FindPath("StreamInfo").AsMultiNode(), copy, AVUndoAccessor(), nullptr});
        info2.BindSchema(8);
        EXPECT_EQ(info2.GetName(), "Caf\xC3\xA9 \xE2\x82\xAC");
        EXPECT_EQ(info2.GetSize(), uint64_t{1} << 40);
        EXPECT_EQ(info2.GetFrameRight(), 720);
        Stream::MPEGMapEditor map2(
            EditorLocator{copy->FindPath("MPEGMap").AsMultiNode(), copy, AVUndoAccessor(), nullptr});
        map2.BindSchema(8);
        Stream::EntryEditor entry2 = map2.GetEntryPoints().GetAt(0);
        EXPECT_EQ(entry2.GetHeaderData(), bytes);
        EXPECT_EQ(entry2.GetPictureStart(2), 4000u);
        EXPECT_EQ(entry2.GetPictureStart(0), 0u);
        EXPECT_EQ(entry2.GetPTS(), 4294967294u);
        Stream::MetaDataEditor meta2(
            EditorLocator{copy->FindPath("MetaData").AsMultiNode(), copy, AVUndoAccessor(), nullptr});
        meta2.BindSchema(8);
        Stream::EditableMetaDataEditor texts2;
        meta2.GetEditableMetaData(texts2);
        EXPECT_EQ(FieldKey::Get<std::u16string>(Stream::EditableMetaDataKeys::title, texts2.AsTree()),
                  u"\u00C5ngstr\u00F6m \u65E5\u672C");
    }
}

} // namespace stream_round_trip_test
