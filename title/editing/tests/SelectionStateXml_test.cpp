// The selection's XML form: the writer against the documented bytes, the outside XML tools on saved
// bytes, round trips through a second selection, the reader's rules and the clipboard's bad blocks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "title/editing/tests/SelectionTesting.h"

namespace selection_tests {
namespace {

using Lumaret::SelectionSnapshot;
using Lumaret::Implementation::LayoutStateSelection;

// Plain ASCII here; Utf16 widens it together with the body, which makes the declared encoding true
// of the bytes. The byte order mark is not part of this string.
const char kPrologue[] = "<?xml version=\"1.0\" encoding=\"UTF-16\" ?>";

// ASCII text as the selection's bytes: the mark FF FE, then each character as UTF-16LE.
std::vector<uint8_t> Utf16(const std::string& ascii) {
    // The high byte is always 0, so '<' becomes 3C 00. That is right for ASCII only: a byte above
    // 127 from a UTF-8 string would turn into a different character.
    std::vector<uint8_t> bytes = {0xFF, 0xFE};
    for (const char c : ascii) {
        bytes.push_back(uint8_t(c));
        bytes.push_back(0);
    }
    return bytes;
}

// Both writers append to the same units, so the prologue has to go first. The mark comes from
// there too, since nothing is added here. Each unit is split low byte first by arithmetic, which
// gives the same bytes on a machine of either byte order.
std::vector<uint8_t> Written(const SelectionSnapshot& record) {
    std::vector<char16_t> units;
    LayoutStateSelection::WriteXmlPrologue(&units);
    LayoutStateSelection::WriteXml(&units, record);
    std::vector<uint8_t> bytes;
    for (const char16_t u : units) {
        bytes.push_back(uint8_t(u & 0xFF));
        bytes.push_back(uint8_t(u >> 8));
    }
    return bytes;
}

bool Parse(SelectionSnapshot* record, const std::vector<uint8_t>& bytes) {
    return LayoutStateSelection::ParseXml(record, bytes.data(), bytes.size());
}

// A block whose size and reads can lie, as a host's clipboard block may; its reads are counted.
class ClipboardBlock final : public HeapDataBlock {
public:
    // The bytes are stored in the base block at their true size. The declared size changes only
    // what GetSize reports, and the readable size only limits what a Read hands over.
    ClipboardBlock(const std::vector<uint8_t>& bytes, uint32_t declared, uint32_t readable)
        : HeapDataBlock(uint32_t(bytes.size())), declared_(declared), readable_(readable) {
        HeapDataBlock::Write(bytes.data(), uint32_t(bytes.size()));
    }
    uint32_t GetSize() override { return declared_; }
    // The smallest of the three limits wins. The base class's GetSize is named explicitly because
    // the override returns the declared size, and with that a read could run past the real bytes.
    // Reading starts at 0 on each call, so a second call gives the same bytes again.
    uint32_t Read(void* destination, uint32_t length) override {
        ++reads;
        return HeapDataBlock::ReadAt(0, destination, std::min({length, readable_, HeapDataBlock::GetSize()}));
    }
    // Counts calls, not bytes, so a test can show that a block was refused before it was read at
    // all.
    int reads = 0;

private:
    uint32_t declared_;
    uint32_t readable_;
};

// The reader needs the XML platform, which the document library starts.
class SelectionStateXml : public layout_tests::StartedLibrary {};

TEST_F(SelectionStateXml, WriterGivesTheDocumentedBytes) {
    SelectionSnapshot record;
    record.caretId = 4;
    record.caretIndex = 7;
    record.hasCaret = 1;
    record.graphicObjects = {9};
    record.hasGraphicObjects = 1;
    const std::string text = std::string(kPrologue) +
                             "<LayoutSelectionState><EditableTextSelection><TextIndex id=\"4\" index=\"7\" />"
                             "</EditableTextSelection><GraphicsObjects><Object id=\"9\" /></GraphicsObjects>"
                             "</LayoutSelectionState>";
    const std::vector<uint8_t> bytes = Written(record);
    EXPECT_EQ(bytes, Utf16(text));
    // A record with nothing set still gives a complete document: the prologue and a root with
    // separate opening and closing tags.
    EXPECT_EQ(Written(SelectionSnapshot()),
              Utf16(std::string(kPrologue) + "<LayoutSelectionState></LayoutSelectionState>"));

    // A range suppresses the text objects it also holds.
    SelectionSnapshot range;
    range.hasRange = 1;
    range.rangeStartId = range.rangeEndId = 3;
    // The start index is left at its default, which the expected text shows as index 0: the writer
    // puts it out and does not leave the attribute away.
    range.rangeEndIndex = 2;
    range.textObjects = {3};
    range.hasTextObjects = 1;
    EXPECT_EQ(
        Written(range),
        Utf16(std::string(kPrologue) +
              "<LayoutSelectionState><TextRangeSelection><Start><TextIndex id=\"3\" index=\"0\" /></Start>"
              "<End><TextIndex id=\"3\" index=\"2\" /></End></TextRangeSelection></LayoutSelectionState>"));

    // The outside tools read what a user gets: well-formed UTF-16 that converts to the same text.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("selection-xml-" + std::to_string(getpid()));
    // The process id in the name keeps test programs that run at the same time out of each other's
    // folder.
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "state.xml";
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before the tools below open it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A shell that cannot find the program also returns a value other than 0, so a machine without
    // xmllint fails here and does not pass unnoticed.
    EXPECT_EQ(std::system(("xmllint --noout '" + file.string() + "'").c_str()), 0)
        << "xmllint missing or refused";
    std::string converted;
    // If the pipe cannot be opened, the text stays empty and the comparison below fails.
    if (FILE* pipe = popen(("iconv -f UTF-16 -t UTF-8 '" + file.string() + "'").c_str(), "r")) {
        char buffer[512];
        // The output is read to its end before pclose, which waits for the program and gives its
        // exit status.
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) converted.append(buffer, n);
        EXPECT_EQ(pclose(pipe), 0) << "iconv missing or refused";
    }
    // iconv takes the byte order mark as a sign of the byte order and does not pass it on, so the
    // result equals the text without a mark.
    EXPECT_EQ(converted, text);
    std::filesystem::remove_all(folder);
}

TEST_F(SelectionStateXml, RecordsComeBackAsWritten) {
    struct Case {
        const char* name;
        // Fills in a default record, so a row names only the parts it is about. The comparison
        // covers the whole record and would also show a part that appeared without being written.
        std::function<void(SelectionSnapshot&)> fill;
    };
    const std::vector<Case> cases = {
        {"caret", [](SelectionSnapshot& r) { r.caretId = 4, r.caretIndex = 7, r.hasCaret = 1; }},
        {"range",
         [](SelectionSnapshot& r) {
             // The start has the higher id and the higher index. It must come back as the start:
             // the direction of a range is kept, not put in order.
             r.rangeStartId = 2, r.rangeStartIndex = 9, r.rangeEndId = 1, r.rangeEndIndex = 0, r.hasRange = 1;
         }},
        {"text objects",
         [](SelectionSnapshot& r) {
             // The ids are out of order on purpose: the list has to come back as 5, 2, 8 and not
             // sorted.
             r.textObjects = {5, 2, 8}, r.hasTextObjects = 1;
         }},
        {"graphics", [](SelectionSnapshot& r) { r.graphicObjects = {7}, r.hasGraphicObjects = 1; }},
        {"control point with graphics",
         [](SelectionSnapshot& r) {
             r.controlPointId = 7, r.controlPointIndex = 3, r.hasControlPoint = 1;
             r.graphicObjects = {7}, r.hasGraphicObjects = 1;
         }},
        {"ids 0 and 65535, extreme indexes",
         [](SelectionSnapshot& r) {
             // Id 0 is written and read like any other and does not mean "none"; the flag tells
             // that. INT32_MIN has no positive counterpart in 32 bits, so a reader that collects
             // the digits in an int32_t and negates them last would overflow.
             r.caretId = 0, r.caretIndex = INT32_MIN, r.hasCaret = 1;
             r.controlPointId = 65535, r.controlPointIndex = INT32_MAX, r.hasControlPoint = 1;
             r.graphicObjects = {0, 65535}, r.hasGraphicObjects = 1;
         }},
        {"index -1", [](SelectionSnapshot& r) { r.caretId = 65535, r.caretIndex = -1, r.hasCaret = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectionSnapshot record;
        c.fill(record);
        SelectionSnapshot read;
        ASSERT_TRUE(Parse(&read, Written(record)));
        EXPECT_EQ(read, record);
    }
}

TEST_F(SelectionStateXml, ReaderRules) {
    struct Case {
        const char* name;
        std::string body; // inside the prologue
        bool ok;
        // Null in the rows that are refused; it is called only when ok is true.
        std::function<void(const SelectionSnapshot&)> check;
    };
    // Far more digits than any integer type holds. The row that uses them expects the values to
    // stop at a limit, with the minus sign leading to the lowest index.
    const std::string digits(10000, '9');
    const std::vector<Case> cases = {
        {"any root name",
         "<Other><EditableTextSelection><TextIndex id=\"3\" index=\"5\" /></EditableTextSelection></Other>",
         true,
         [](const SelectionSnapshot& r) {
             // The root's name plays no part; the elements inside it decide what is read.
             EXPECT_EQ(r.hasCaret, 1);
             EXPECT_EQ(r.caretId, 3u);
             EXPECT_EQ(r.caretIndex, 5);
         }},
        {"lower-case names ignored", "<R><textobjects><Object id=\"3\" /></textobjects></R>", true,
         [](const SelectionSnapshot& r) { EXPECT_EQ(r.hasTextObjects, 0); }},
        {"id 70000, index -1",
         "<R><EditableTextSelection><TextIndex id=\"70000\" index=\"-1\" /></EditableTextSelection></R>",
         true,
         [](const SelectionSnapshot& r) {
             // The id keeps only its low 16 bits: 70000 - 65536 = 4464. The index is a full signed
             // value, so -1 stays -1.
             EXPECT_EQ(r.caretId, 4464u);
             EXPECT_EQ(r.caretIndex, -1);
         }},
        {"two carets: the second",
         "<R><EditableTextSelection><TextIndex id=\"1\" index=\"1\" /></EditableTextSelection>"
         "<EditableTextSelection><TextIndex id=\"2\" index=\"6\" /></EditableTextSelection></R>",
         true,
         [](const SelectionSnapshot& r) {
             // A later element of the same kind replaces the earlier one.
             EXPECT_EQ(r.caretId, 2u);
             EXPECT_EQ(r.caretIndex, 6);
         }},
        {"leading digits", "<R><GraphicsObjects><Object id=\"12abc\" /></GraphicsObjects></R>", true,
         [](const SelectionSnapshot& r) { EXPECT_EQ(r.graphicObjects, std::vector<uint16_t>{12}); }},
        {"10,000 digits saturate",
         "<R><ControlPointSelection><ControlPoint id=\"" + digits + "\" index=\"-" + digits +
             "\" /></ControlPointSelection></R>",
         true,
         [](const SelectionSnapshot& r) {
             // This agrees with the wrap of id 70000 above: a 32-bit value stopped at its maximum,
             // signed or unsigned, has all of its low 16 bits set, and those make 65535.
             EXPECT_EQ(r.controlPointId, 65535u);
             EXPECT_EQ(r.controlPointIndex, INT32_MIN);
         }},
        {"unknown elements and comments",
         "<R><!-- note --><Unknown a=\"1\"/><GraphicsObjects><X/><Object id=\"4\" /></GraphicsObjects></R>",
         true, [](const SelectionSnapshot& r) { EXPECT_EQ(r.graphicObjects, std::vector<uint16_t>{4}); }},
        {"range end without index stays 0",
         "<R><TextRangeSelection><Start><TextIndex id=\"2\" index=\"3\" "
         "/></Start><End/></TextRangeSelection></R>",
         true,
         [](const SelectionSnapshot& r) {
             // An End without a TextIndex still gives a range, whose end keeps the default id and
             // index. A TextIndex that is there but lacks its index refuses the whole document, as
             // a later row shows.
             EXPECT_EQ(r.hasRange, 1);
             EXPECT_EQ(r.rangeEndId, 0u);
             EXPECT_EQ(r.rangeEndIndex, 0);
         }},
        {"missing index", "<R><EditableTextSelection><TextIndex id=\"2\" /></EditableTextSelection></R>",
         false, nullptr},
        {"empty id", "<R><GraphicsObjects><Object id=\"\" /></GraphicsObjects></R>", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectionSnapshot record;
        EXPECT_EQ(Parse(&record, Utf16(kPrologue + c.body)), c.ok);
        // After a refusal the record must equal a default one: nothing read before the error may
        // remain in it.
        if (c.ok)
            c.check(record);
        else
            EXPECT_EQ(record, SelectionSnapshot());
    }
}

// The clipboard's bad blocks, kept as the fuzz target's seeds: each is refused with -1 and the
// selection left as it was.
class SelectionState : public SelectionFixture {};

TEST_F(SelectionState, SaveAndRestoreThroughBlocks) {
    const uint16_t a = Text(40, 60, u"Hello");
    const uint16_t g = Spline(4);
    ASSERT_TRUE(selection_.SelectObjects({a, g}));
    selection_.Validate();
    uint32_t size = 0;
    ASSERT_EQ(selection_.GetSelectionStateSize(&size), 0);
    const std::vector<uint8_t> expected =
        Utf16(std::string(kPrologue) + "<LayoutSelectionState><TextObjects><Object id=\"" +
              std::to_string(a) + "\" /></TextObjects><GraphicsObjects><Object id=\"" + std::to_string(g) +
              "\" /></GraphicsObjects></LayoutSelectionState>");
    EXPECT_EQ(size, expected.size()); // the mark included

    // One byte short: refused, nothing written.
    auto* shortBlock = new HeapDataBlock(size - 1);
    // The block is filled with a known byte first, so a partial write would show in the comparison
    // after the refused save.
    std::vector<uint8_t> marked(size - 1, 0xAB);
    shortBlock->Write(marked.data(), size - 1);
    EXPECT_EQ(selection_.SaveSelectionState(shortBlock), -1);
    std::vector<uint8_t> after(size - 1);
    shortBlock->Read(after.data(), size - 1);
    EXPECT_EQ(after, marked);
    // Blocks are created with new and given up through Release, not delete.
    shortBlock->Release();

    // Larger: the document at its start, the rest untouched; read back into a second selection.
    auto* block = new HeapDataBlock(size + 6);
    // The six spare bytes get a value of their own, which shows whether the save writes past the
    // end of its document.
    std::vector<uint8_t> fill(size + 6, 0xCD);
    block->Write(fill.data(), size + 6);
    ASSERT_EQ(selection_.SaveSelectionState(block), 0);
    std::vector<uint8_t> saved(size + 6);
    block->Read(saved.data(), size + 6);
    EXPECT_EQ(std::vector<uint8_t>(saved.begin(), saved.begin() + size), expected);
    EXPECT_EQ(std::vector<uint8_t>(saved.begin() + size, saved.end()), std::vector<uint8_t>(6, 0xCD));

    // A second selection on the same layout, so the saved ids mean the same objects. It is
    // detached again before the test ends.
    LayoutStateSelection second;
    second.SetNavigationLayout(layout_);
    // The block still carries the six 0xCD bytes behind the document, and the restore has to
    // accept it all the same.
    ASSERT_EQ(second.RestoreSelectionState(block), 0);
    second.Validate();
    SelectionSnapshot mine;
    SelectionSnapshot theirs;
    selection_.TakeSnapshot(&mine);
    second.TakeSnapshot(&theirs);
    EXPECT_EQ(theirs, mine);
    // Equal snapshots could both be empty; this shows that the graphic object really came across.
    EXPECT_EQ(theirs.graphicObjects, std::vector<uint16_t>{g});
    second.SetNavigationLayout(nullptr);
    block->Release();
}

TEST_F(SelectionState, SelectionsComeBackThroughASecondState) {
    const uint16_t a = Text(40, 60, u"Hello");
    const uint16_t b = Text(40, 160, u"World");
    const uint16_t g = Spline(5);
    struct Case {
        const char* name;
        int32_t mode;
        std::function<void()> select;
    };
    // An ASSERT that fails inside one of these functions leaves only that function. The failure is
    // reported, but the loop goes on with the rest of the row.
    const std::vector<Case> cases = {
        {"caret", 0, [&] { ASSERT_TRUE(selection_.SetCaret(a, 3)); }},
        {"range forward", 1,
         [&] {
             ASSERT_TRUE(selection_.SetTextRange({a, 2}, {a, 5}));
         }},
        {"range backward", 1,
         [&] {
             ASSERT_TRUE(selection_.SetTextRange({b, 5}, {b, 2}));
         }},
        {"text objects", 0,
         [&] {
             ASSERT_TRUE(selection_.SelectObjects({b, a}));
         }},
        {"graphics", 0, [&] { ASSERT_TRUE(selection_.SelectObject(g)); }},
        {"control point with graphics", 1, [&] { ASSERT_TRUE(selection_.SelectControlPoint(g, 3)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mode is set before the selection is made, and the second state gets the same one
        // before its restore. Validation treats a lone text object differently in caret mode, so
        // with unequal modes the snapshots could differ though the bytes were read correctly.
        selection_.SetCaretMode(c.mode);
        c.select();
        selection_.Validate();
        uint32_t size = 0;
        ASSERT_EQ(selection_.GetSelectionStateSize(&size), 0);
        auto* block = new HeapDataBlock(size);
        ASSERT_EQ(selection_.SaveSelectionState(block), 0);
        LayoutStateSelection second;
        second.SetNavigationLayout(layout_);
        second.SetCaretMode(c.mode);
        ASSERT_EQ(second.RestoreSelectionState(block), 0);
        second.Validate();
        SelectionSnapshot mine;
        SelectionSnapshot theirs;
        selection_.TakeSnapshot(&mine);
        second.TakeSnapshot(&theirs);
        EXPECT_EQ(theirs, mine);
        // Guards against a row that passes because neither state has anything selected.
        EXPECT_NE(mine, SelectionSnapshot());
        second.SetNavigationLayout(nullptr);
        block->Release();
    }
}

TEST_F(SelectionState, BadBlocksLeaveTheSelectionAlone) {
    const uint16_t g = Spline(3);
    // Something has to be selected beforehand, or a failed restore that cleared the selection
    // would go unnoticed.
    ASSERT_TRUE(selection_.SelectObject(g));
    selection_.Validate();
    SelectionSnapshot before;
    selection_.TakeSnapshot(&before);
    for (const auto& [name, bytes] : BadDocuments()) {
        SCOPED_TRACE(name);
        // This block tells its true size and allows full reads, so it is the content alone that
        // gets each document refused.
        auto* block = new ClipboardBlock(bytes, uint32_t(bytes.size()), UINT32_MAX);
        EXPECT_EQ(selection_.RestoreSelectionState(block), -1);
        block->Release();
    }
    const std::vector<uint8_t> good =
        Utf16(std::string(kPrologue) + "<LayoutSelectionState><GraphicsObjects><Object id=\"1\" "
                                       "/></GraphicsObjects></LayoutSelectionState>");
    // Fewer bytes read than the size says: only those are parsed.
    auto* shortRead = new ClipboardBlock(good, uint32_t(good.size()), uint32_t(good.size() - 10));
    // Ten bytes are five UTF-16 characters, so the text breaks off at "</LayoutSelectionS" and the
    // root is never closed. If the declared size were parsed instead, the outcome would depend on
    // bytes that were never read.
    EXPECT_EQ(selection_.RestoreSelectionState(shortRead), -1);
    shortRead->Release();
    // A size of 4 GiB is refused before anything is allocated or read.
    auto* huge = new ClipboardBlock(good, UINT32_MAX, UINT32_MAX);
    EXPECT_EQ(selection_.RestoreSelectionState(huge), -1);
    // The count proves the order: the size is checked before the first read.
    EXPECT_EQ(huge->reads, 0);
    huge->Release();
    SelectionSnapshot after;
    selection_.TakeSnapshot(&after);
    // One comparison after all the refusals is enough, as a change made by any of them and not
    // undone would still be there.
    EXPECT_EQ(after, before);
}

TEST_F(SelectionState, AbsentIdsAndIndexesPastTheTextApplyClamped) {
    const uint16_t a = Text(40, 60, u"Hello");
    const std::vector<uint8_t> bytes =
        Utf16(std::string(kPrologue) + "<R><EditableTextSelection><TextIndex id=\"" + std::to_string(a) +
              "\" index=\"5000\" /></EditableTextSelection><GraphicsObjects><Object id=\"999\" "
              "/></GraphicsObjects></R>");
    auto* block = new ClipboardBlock(bytes, uint32_t(bytes.size()), UINT32_MAX);
    // The document is well formed, so the restore succeeds. An index of 5000 and an id that no
    // object has are matters for the layout, not reasons to refuse the block.
    ASSERT_EQ(selection_.RestoreSelectionState(block), 0);
    block->Release();
    selection_.Validate();
    Lumaret::Implementation::ObjectTextPosition caret;
    ASSERT_TRUE(selection_.GetCaret(&caret));
    EXPECT_EQ(caret.id, a);
    // The end is asked of the state, not written as a number, so the check holds however the end
    // of the text is counted.
    EXPECT_EQ(caret.index, selection_.GetTextEnd(a));
    Lumaret::Implementation::ObjectTextPosition moved;
    // The clamped caret must also be usable: a move that starts from it succeeds, which shows it
    // is a real position in the text.
    EXPECT_TRUE(selection_.MoveTextPosition(caret, &moved, 5, 1));
    EXPECT_FALSE(selection_.IsObjectSelected(999));
}

} // namespace
} // namespace selection_tests
