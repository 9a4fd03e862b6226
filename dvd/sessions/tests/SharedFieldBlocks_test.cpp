// The field blocks that the current stream schemas and those of older session files share: each
// stored node reads the same values, and a node written through either form holds the same keys,
// bound to its own class.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "dvd/schemas/stream/MapSchemas.h"
#include "dvd/schemas/stream/TimelineParams.h"
#include "dvd/schemas/stream/VideoEncoderParams.h"
#include "dvd/sessions/LegacyEncoderParams.h"
#include "dvd/sessions/LegacyParamNodes.h"
#include "dvd/sessions/LegacyTimelineParams.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

namespace shared_field_blocks_test {

// Parses stored text into a node, binds it to the key table of the editor class under test and
// prints nodes back as text. The same text can thus go through the Stream and the OldStreams form
// of a block and the results be compared.
class SharedFieldBlocks : public ::testing::Test {
protected:
    // An editor of the class over the stored text, the node bound to the class's key table.
    template <class Editor> Editor Bound(const std::string& text) {
        std::istringstream in(text);
        // The fixture keeps the parsed nodes referenced while their editors are in use. The two
        // slots are filled in turn, so the editors of two successive calls can be used side by
        // side; a third call replaces the node of the first.
        NodePtr& node = nodes[made++ % 2];
        node = NodePtr(ParseAVTreeText(in));
        // The table comes from the editor class itself, so the template argument alone decides
        // which form of the block is tested.
        Editor::kSchema.BindSchema(node->AsMultiNode(), 0);
        return Editor(EditorLocator{node->AsMultiNode(), root->AsMultiNode(), accessor, nullptr});
    }
    static std::string Text(const EditorBase& editor) {
        std::ostringstream out;
        out << *editor.GetNode();
        return out.str();
    }

    NodePtr nodes[2];
    uint32_t made = 0;
    NodePtr root{new AVTree(InternName("Doc"))};
    NodePtr undoRoot{new AVTree(InternName("Undo"))};
    // Must stay declared after undoRoot: members are initialized in order of declaration, and this
    // one takes its pointer from it.
    AVUndoAccessor accessor{undoRoot.Get()};
};

// "TLSTART" then "TLDURATION" then the entries' "TIME" and "VAL".
template <class Line> std::string LineFields(Line line) {
    std::ostringstream out;
    out << line.GetTLSTART() << " " << line.GetTLDURATION();
    auto entries = line.GetTLPARAMARRAY();
    // Entries are written in stored order, and an empty array adds nothing, which gives just "0 0"
    // for a line without keys.
    for (uint32_t i = 0; i < entries.GetCount(); ++i)
        out << " " << entries.GetAt(i).GetTIME() << ":" << entries.GetAt(i).GetVAL();
    return out.str();
}

TEST_F(SharedFieldBlocks, StoredTimeLinesReadTheSameThroughBothForms) {
    // The second VAL does not fit into 16 bits: read too narrowly, 70000 would become 4464. The
    // times are exact binary fractions, so they print without rounding.
    const std::string cont = "TLCONTPARAMS = { TLDURATION = 12.5; TLSTART = 3.25; TLTYPE = 0; "
                             "TLPARAM_ARRAY = [ TLPARAM = { TIME = 0.0; VAL = 7; }, "
                             "TLPARAM = { TIME = 4.5; VAL = 70000; } ]; }";
    const std::string expected = "3.25 12.5 0:7 4.5:70000";
    EXPECT_EQ(LineFields(Bound<Stream::TLCONTPARAMSEditor>(cont)), expected);
    EXPECT_EQ(LineFields(Bound<OldStreams::TLCONTPARAMSEditor>(cont)), expected);

    // Keys left out read their defaults: 0 for both times and no entries.
    EXPECT_EQ(LineFields(Bound<Stream::TLPOINTPARAMSEditor>("TLPOINTPARAMS = { }")), "0 0");
    EXPECT_EQ(LineFields(Bound<OldStreams::TLPOINTPARAMSEditor>("TLPOINTPARAMS = { }")), "0 0");
}

TEST_F(SharedFieldBlocks, TimeLinesWrittenThroughBothFormsHoldTheSameKeys) {
    auto write = [](auto line) {
        line.SetTLSTART(1.5);
        line.SetTLDURATION(8.0);
        // The lambda fills an existing entry and appends none, so the stored text has to supply an
        // empty TLPARAM.
        auto entry = line.GetTLPARAMARRAY().GetAt(0);
        entry.SetTIME(0.5);
        entry.SetVAL(11);
        // The editor is returned so that Text can print the node it has just written.
        return line;
    };
    const std::string stored = "TLPOINTPARAMS = { TLPARAM_ARRAY = [ TLPARAM = { } ]; }";
    const std::string current = Text(write(Bound<Stream::TLPOINTPARAMSEditor>(stored)));
    const std::string older = Text(write(Bound<OldStreams::TLPOINTPARAMSEditor>(stored)));
    EXPECT_EQ(current, older);
    // Equal texts alone would also result if both forms lost the same key, so each written value
    // is looked up as well. The 8.0 appears as "8" in the text.
    for (const char* key : {"TLSTART = 1.5", "TLDURATION = 8", "TIME = 0.5", "VAL = 11"})
        EXPECT_NE(current.find(key), std::string::npos) << key << " in " << current;
}

TEST_F(SharedFieldBlocks, StaticEncoderItemsReadAndWriteTheSameThroughBothForms) {
    const std::string stored = "MPVSTATICITEM = { PASSSTYLE = 2; SEGMENT = true; TIME = 6.75; }";
    // The lambda is generic because the two forms are separate classes. std::to_string prints six
    // decimals, hence 6.750000 for 6.75.
    auto read = [](const auto& item) {
        return std::to_string(item.GetPASSSTYLE()) + " " + (item.GetSEGMENT() ? "segment" : "-") + " " +
               std::to_string(item.GetTIME());
    };
    EXPECT_EQ(read(Bound<Stream::MPVSTATICITEMEditor>(stored)), "2 segment 6.750000");
    EXPECT_EQ(read(Bound<OldStreams::MPVSTATICITEMEditor>(stored)), "2 segment 6.750000");

    auto write = [](auto item) {
        item.SetPASSSTYLE(3);
        item.SetSEGMENT(true);
        item.SetTIME(2.5);
        return item;
    };
    // Both sides start from an empty item, so a key that only one form writes, or writes under
    // another name, makes the texts differ.
    EXPECT_EQ(Text(write(Bound<Stream::MPVSTATICITEMEditor>("MPVSTATICITEM = { }"))),
              Text(write(Bound<OldStreams::MPVSTATICITEMEditor>("MPVSTATICITEM = { }"))));
}

TEST_F(SharedFieldBlocks, HeaderTablesReadTheSameThroughBothForms) {
    // An offset past 32 bits shows a field read with too narrow a type.
    const struct {
        const char* stored;
        const char* expected;
    } rows[] = {
        {"GOP_Header = { Endian = 1; FileOffset = 4294967301ULL; NumEntries = 12; }", "1 4294967301 12"},
        {"GOP_Header = { }", "1 0 0"}, // "Endian" is 1 when absent
    };
    auto read = [](const auto& table) {
        return std::to_string(table.GetEndian()) + " " + std::to_string(table.GetFileOffset()) + " " +
               std::to_string(table.GetNumEntries());
    };
    for (const auto& row : rows) {
        EXPECT_EQ(read(Bound<Stream::GOPHeaderEditor>(row.stored)), row.expected) << row.stored;
        EXPECT_EQ(read(Bound<OldStreams::GOPHeaderEditor>(row.stored)), row.expected) << row.stored;
        // Skipping three characters drops "GOP" and keeps the rest, so "GOP_Header = { ... }"
        // becomes "Pic_Header = { ... }" with the same fields. A row must therefore begin with
        // exactly that three-letter prefix.
        const std::string pic = std::string("Pic") + (row.stored + 3);
        EXPECT_EQ(read(Bound<Stream::PicHeaderEditor>(pic)), row.expected) << pic;
        EXPECT_EQ(read(Bound<OldStreams::PicHeaderEditor>(pic)), row.expected) << pic;
        const std::string seq = std::string("Seq") + (row.stored + 3);
        EXPECT_EQ(read(Bound<Stream::SeqHeaderEditor>(seq)), row.expected) << seq;
        EXPECT_EQ(read(Bound<OldStreams::SeqHeaderEditor>(seq)), row.expected) << seq;
    }
}

} // namespace shared_field_blocks_test
