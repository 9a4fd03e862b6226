// The layout XML writer: the text form byte for byte, the builder's markup, the sections and their
// conditions, text lines, file references, the data blocks it fills, a golden layout, and the written
// files as xmllint and Python's expat parser read them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "outside/win32/DebuggerOutput.h"
#include "title/document/Restrel.h"
#include "title/document/model/Bytes.h"
#include "title/document/model/Groups.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/References.h"
#include "title/document/model/Shaders.h"
#include "title/document/model/Styles.h"
#include "title/document/rendering/LayoutXmlWriter.h"
#include "title/document/tests/DocumentTesting.h"
#include "title/document/tests/LayoutXmlTesting.h"

namespace layout_xml_test {

using layout_xml_testing::ReadFile;
using layout_xml_testing::RunTool;
using layout_xml_testing::ToolFolder;
using layout_xml_testing::Units;
using layout_xml_testing::Utf8;
using restrel::xml::WriteLayoutXmlToBlock;

// The bytes of a block.
std::vector<uint8_t> Bytes(Lumaret::DataBlock* block) {
    // The vector is sized from the block, so a read that returns fewer bytes records a failure and
    // the missing tail stays 0. The check is an EXPECT because googletest's ASSERT macros cannot
    // be used in a function that returns a value.
    std::vector<uint8_t> bytes(block->GetSize());
    EXPECT_EQ(block->Read(bytes.data(), uint32_t(bytes.size())), bytes.size());
    return bytes;
}

// Counts the occurrences of a text.
size_t Count(const std::string& text, const std::string& what) {
    // Each search resumes one character after the last match starts, so overlapping matches count
    // too: "aa" occurs twice in "aaa".
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Returns the first stretch from open through close, both markers included. A missing marker gives
// a readable placeholder instead of an exception, so the comparison that follows fails and prints
// what was not found.
std::string Between(const std::string& text, const std::string& open, const std::string& close) {
    const size_t start = text.find(open);
    if (start == std::string::npos) return "<missing " + open + ">";
    const size_t end = text.find(close, start);
    return end == std::string::npos ? "<unclosed>" : text.substr(start, end + close.size() - start);
}

// Store puts a byte-order mark in front of the bytes, which the writer itself does not emit. The
// path is quoted for the shell, and 2>&1 brings the parser's messages into the output shown on
// failure. The status is that of pclose, so a command the shell cannot find also gives a value
// other than 0.
void ExpectXmllintReads(const ToolFolder& folder, const std::vector<uint8_t>& bytes,
                        const std::string& name) {
    int status = 0;
    const std::string output = RunTool("xmllint --noout '" + folder.Store(bytes, name) + "' 2>&1", status);
    EXPECT_EQ(status, 0) << "xmllint (libxml2-utils) must be installed and read the file: " << output;
}

// Fixture with one bare layout from LDCreateLayout. Tests fill it through Chain and Graphic or
// directly through its tables, then read the written result through Write as UTF-8. Tests that
// need a fully set-up layout call NewLayout instead.
class LayoutXmlTest : public document_test::StartedModule {
protected:
    // The base fixture is set up before the first layout call. A null layout fails the assertion
    // here, and googletest then skips the test body, so tests can use layout_ without a check of
    // their own.
    void SetUp() override {
        StartedModule::SetUp();
        layout_ = Keep(LDCreateLayout(0));
        ASSERT_NE(layout_, nullptr);
    }

    // Passes no existing block, so the writer has to make one. Its single reference comes to this
    // method, which copies the bytes and then releases it. The returned size must equal the
    // block's size, padding included.
    std::vector<uint8_t> WriteBytes(LDLayout layout) {
        Lumaret::DataBlock* block = nullptr;
        const uint32_t size = WriteLayoutXmlToBlock(layout, &block, 0, nullptr);
        EXPECT_NE(block, nullptr);
        if (!block) return {};
        EXPECT_EQ(size, block->GetSize());
        std::vector<uint8_t> bytes = Bytes(block);
        block->Release();
        return bytes;
    }
    // The padding spaces at the end stay in the string, so comparisons of a whole text have to
    // allow for them.
    std::string Write(LDLayout layout) { return Utf8(Units(WriteBytes(layout))); }

    // A chain on a layer of lines with these texts.
    restrel::TextChain& Chain(uint32_t layer, const std::vector<std::u16string>& texts,
                              uint16_t firstId = 0) {
        // The count only grows: with 3 layers present, asking for layer 0 keeps 3, while layer 4
        // raises it to 5. Layers filled earlier in a test are kept.
        LDSetLayerCount(layout_, std::max(layer + 1, LDGetLayerCount(layout_)));
        const int32_t key = restrel::CreateChain(*layout_, layer, 1);
        restrel::TextChain& chain = *restrel::FindChainOfObject(*layout_, key);
        for (const std::u16string& text : texts) {
            // With firstId 0 each line asks for id 0 and takes the id the allocator returns.
            // Otherwise the lines ask for consecutive ids, so firstId 1 with two texts asks for 1
            // and 2. Tests that compare against fixed text need the second form.
            const uint16_t id = restrel::AllocateObjectId(*layout_, firstId ? firstId++ : 0);
            restrel::TE_RECORD* line = restrel::CreateTextObjectRecord(*layout_, id);
            line->characters = document_test::Line(text, false).characters;
            // The link is kept on both sides: the line holds its chain's key, and the chain holds
            // a pointer to the line.
            line->chainKey = key;
            chain.lines.push_back(line);
        }
        return chain;
    }

    // The record is created under an allocated id and then appended to the layer's draw list. Both
    // steps matter: the writer walks the list but looks the object up by id, as the test with a
    // stray entry shows. The returned reference lets the caller fill in the remaining fields
    // before writing.
    restrel::GE_RECORD& Graphic(uint32_t layer, uint32_t primitive, uint16_t id = 0) {
        LDSetLayerCount(layout_, std::max(layer + 1, LDGetLayerCount(layout_)));
        restrel::GE_RECORD* record =
            restrel::CreateGraphicObjectRecord(*layout_, restrel::AllocateObjectId(*layout_, id));
        record->primitive = primitive;
        layout_->pages[layer]->drawObjects.push_back(record);
        return *record;
    }

    // The layout the helpers above work on. A test may replace it, as the random test does in each
    // round, and Chain and Graphic then build into the new one.
    LDLayout layout_ = nullptr;
};

TEST_F(LayoutXmlTest, TextIsUtf16LittleEndianPaddedToEightBytes) {
    const std::vector<uint8_t> bytes = WriteBytes(layout_);
    // Fatal, because the next checks index the first two bytes.
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes.size() % 8, 0u);
    EXPECT_EQ(bytes[0], '<') << "no byte-order mark and no declaration";
    EXPECT_EQ(bytes[1], 0);
    const std::string text = Utf8(Units(bytes));
    const std::string start = "<LumaretLayouts Version=\"1.0\"><Layout><LayoutEffectInfo Version=\"1\">"
                              "<EffectType>0</EffectType></LayoutEffectInfo><LayoutDimension Version=\"1\">"
                              "<pXPIXELS>0</pXPIXELS><pYLINES>0</pYLINES><pSCREENAR>1.</pSCREENAR>"
                              "<growthDirection>growRightDown</growthDirection></LayoutDimension>";
    EXPECT_EQ(text.substr(0, start.size()), start);
    const size_t end = text.rfind("</LumaretLayouts>");
    ASSERT_NE(end, std::string::npos);
    // 17 is the length of the closing tag </LumaretLayouts>, so tail holds what follows the last
    // element.
    const std::string tail = text.substr(end + 17);
    EXPECT_EQ(tail, std::string(tail.size(), ' '));
    // Four 16-bit units make 8 bytes. With 1002 units before the tail, 1002 % 4 is 2 and two
    // spaces must follow, sum 4; with 1004 there is no tail and the sum is 0. Byte positions in
    // the UTF-8 string can stand for units here because this layout's text is ASCII.
    EXPECT_EQ((end + 17) % 4 + tail.size(), (end + 17) % 4 == 0 ? 0u : 4u);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.find("> <"), std::string::npos);
}

TEST(LayoutXmlBlocks, PaddingAndSizeFollowTheUnitCount) {
    // Units 1001 to 1004 and 13: 3, 2, 1, 0 and 3 spaces.
    const std::pair<size_t, size_t> cases[] = {{1001, 3}, {1002, 2}, {1003, 1}, {1004, 0}, {13, 3}};
    for (const auto& [units, spaces] : cases) {
        // Expected text is built anew further down instead of compared with this string, so the
        // check does not depend on what the call does to its argument.
        std::u16string text(units, u'x');
        Lumaret::DataBlock* block = nullptr;
        const uint32_t size = restrel::xml::EmitToDataBlock(text, &block, nullptr);
        ASSERT_NE(block, nullptr);
        // Thirteen units and 3 spaces are 16 units, hence 32 bytes. The reported size counts
        // bytes, not units, and includes the padding.
        EXPECT_EQ(size, 2 * (units + spaces));
        EXPECT_EQ(size % 8, 0u);
        EXPECT_EQ(block->GetSize(), size) << "a new block of exactly the size";
        const std::u16string stored = Units(Bytes(block));
        EXPECT_EQ(stored, std::u16string(units, u'x') + std::u16string(spaces, u' '));
        EXPECT_EQ(block->GetReferenceCount(), 1) << "the only reference goes to the caller";
        block->Release();
    }
}

// A block that takes fewer bytes than it is offered.
class ShortBlock : public HeapDataBlock {
public:
    explicit ShortBlock(uint32_t size) : HeapDataBlock(size) {}
    // Offers of more than 2 bytes are cut by 2 before they reach the base class: of 32 bytes
    // offered, 30 are passed on. The caller sees a return value below the length it asked for,
    // which stands in for a failed write.
    uint32_t Write(const void* source, uint32_t length) override {
        return HeapDataBlock::Write(source, length > 2 ? length - 2 : length);
    }
};

TEST(LayoutXmlBlocks, ABlockLargeEnoughIsReusedAsItIs) {
    // Thirteen units pad to 16, so 32 bytes are needed. The block sizes below are chosen around
    // that number: 32 fits exactly, 40 leaves 8 bytes over and 31 is one byte short.
    std::u16string text(13, u'a');
    auto* exact = new HeapDataBlock(32);
    auto* larger = new HeapDataBlock(40);
    // The larger block is filled with a mark first, so that the 8 bytes behind the text show
    // whether the writer touched them. The text must still land at the block's start, although the
    // block was written to before.
    const std::vector<uint8_t> marks(40, 0xEE);
    larger->Write(marks.data(), 40);
    for (Lumaret::DataBlock* existing :
         {static_cast<Lumaret::DataBlock*>(exact), static_cast<Lumaret::DataBlock*>(larger)}) {
        std::u16string copy = text;
        Lumaret::DataBlock* out = nullptr;
        EXPECT_EQ(restrel::xml::EmitToDataBlock(copy, &out, existing), 32u);
        EXPECT_EQ(out, existing);
        EXPECT_EQ(existing->GetReferenceCount(), 1) << "no reference is added";
    }
    const std::vector<uint8_t> bytes = Bytes(larger);
    EXPECT_EQ(Units({bytes.begin(), bytes.begin() + 32}), std::u16string(13, u'a') + u"   ");
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 32, bytes.end()), std::vector<uint8_t>(8, 0xEE))
        << "bytes beyond the text are unchanged";

    // One byte short is enough to turn the block down. The writer then makes its own block of
    // exactly 32 bytes and hands that out, so the test owns and releases both.
    auto* small = new HeapDataBlock(31);
    Lumaret::DataBlock* out = nullptr;
    std::u16string copy = text;
    EXPECT_EQ(restrel::xml::EmitToDataBlock(copy, &out, small), 32u);
    ASSERT_NE(out, nullptr);
    EXPECT_NE(out, small);
    EXPECT_EQ(out->GetSize(), 32u);
    EXPECT_EQ(Bytes(small), std::vector<uint8_t>(31, 0)) << "a block too small is left untouched";
    out->Release();

    // At 64 bytes this block is large enough to be chosen, so the failure comes from the write
    // itself. The out pointer starts at another block rather than null, which makes an accidental
    // reset to null visible.
    auto* shortBlock = new ShortBlock(64);
    Lumaret::DataBlock* untouched = small;
    copy = text;
    EXPECT_EQ(restrel::xml::EmitToDataBlock(copy, &untouched, shortBlock), 0u);
    EXPECT_EQ(untouched, small) << "outBlock is left as it was";
    EXPECT_EQ(shortBlock->GetReferenceCount(), 1) << "a reused block is never released";

    copy = text;
    EXPECT_EQ(restrel::xml::EmitToDataBlock(copy, nullptr, nullptr), 32u)
        << "without a place for it the new block is released and the size reported";
    // Reuse added no references, so one release for each block gives up the test's own.
    for (Lumaret::DataBlock* block :
         {static_cast<Lumaret::DataBlock*>(exact), static_cast<Lumaret::DataBlock*>(larger),
          static_cast<Lumaret::DataBlock*>(small), static_cast<Lumaret::DataBlock*>(shortBlock)})
        block->Release();
}

TEST(LayoutXmlMarkup, ElementsEscapingAndUnitsXmlCannotCarry) {
    struct Case {
        // Null and empty text differ: null gives the self-closing form <e position="36." />, while
        // an empty string gives an opening and a closing tag. A null attribute name writes no
        // attribute.
        const char16_t* text;
        const char16_t* attribute;
        const char16_t* value;
        std::u16string written;
    };
    // A carriage return is written as &#13; because an XML parser turns a raw one into a line
    // feed; line feed and tab go out as they are. Quotes need no escaping in element text. A
    // surrogate pair passes through whole, while a high or low surrogate on its own becomes
    // U+FFFD, as do control characters and the units FFFE and FFFF.
    const Case cases[] = {
        {nullptr, u"position", u"36.", u"<e position=\"36.\" />"},
        {u"a<b&c>d", nullptr, nullptr, u"<e>a&lt;b&amp;c&gt;d</e>"},
        {u"say \"it's\"", nullptr, nullptr, u"<e>say \"it's\"</e>"},
        {u"", u"k", u"v", u"<e k=\"v\"></e>"},
        {u"r\rn\nt\t", nullptr, nullptr, u"<e>r&#13;n\nt\t</e>"},
        {u"\x01\x1f\xfffe\xffff", nullptr, nullptr, u"<e>\xfffd\xfffd\xfffd\xfffd</e>"},
        {u"\xd83d\xde00|\xd83d|\xde00", nullptr, nullptr, u"<e>\xd83d\xde00|\xfffd|\xfffd</e>"},
        {u"\xe9\x4e2d", nullptr, nullptr, u"<e>\xe9\x4e2d</e>"},
    };
    for (const Case& c : cases) {
        std::u16string out;
        restrel::xml::WriteElement(out, u"e", c.text, c.attribute, c.value);
        EXPECT_EQ(Utf8(out), Utf8(c.written));
    }
    std::u16string out;
    // The length passed below is 4 and covers the c behind the 0 unit, so the 0, not the length,
    // ends the text after "ab".
    const char16_t stopped[] = {u'a', u'b', 0, u'c'};
    restrel::xml::XmlElementWriter element(out, u"e", true);
    element.WriteText(stopped, 4);
    element.End();
    EXPECT_EQ(Utf8(out), "<e>ab</e>") << "text ends at its first 0 unit";
}

TEST(LayoutXmlMarkup, TabStopsKeepTheirIndexSpacingPastAnUnreadableStop) {
    const double positions[] = {36.0, 72.0, 108.5};
    const int32_t kinds[] = {0, 2, 3};
    struct Case {
        // Index of the stop for which the callback reports failure; -1 makes all three readable.
        int unreadable;
        const char* written;
    };
    // The separator depends on the stop's index, not on whether something was written before it.
    // Without stop 1 the lists read normally, but without stop 0 each list starts with a space,
    // since stop 1 still brings its own. Positions have six fixed decimals here, unlike the short
    // form such as 36. used for other reals.
    const Case cases[] = {
        {-1, "<tabPos>36.000000 72.000000 108.500000</tabPos><tabJust>0 2 3</tabJust>"},
        {1, "<tabPos>36.000000 108.500000</tabPos><tabJust>0 3</tabJust>"},
        {0, "<tabPos> 72.000000 108.500000</tabPos><tabJust> 2 3</tabJust>"},
    };
    for (const Case& c : cases) {
        std::u16string out;
        // The callback stands in for the model's tab reader. It fills the record the writer
        // supplies, with the position as a double at byte 4 and the kind as a word at byte 12.
        // Returning false drops the stop from both lists, so positions and kinds stay paired.
        restrel::xml::WriteTabStops(out, 3, [&](uint32_t index, uint8_t* record) {
            if (int(index) == c.unreadable) return false;
            EXPECT_EQ(restrel::Word(record, 0), 1u) << "each stop is asked for with a version-1 record";
            restrel::SetDouble(record, 4, positions[index]);
            restrel::SetWord(record, 12, uint32_t(kinds[index]));
            return true;
        });
        EXPECT_EQ(Utf8(out), c.written) << c.unreadable;
    }
}

TEST_F(LayoutXmlTest, EmptyLayoutKeepsItsAlwaysWrittenContainers) {
    const std::string text = Write(layout_);
    // The names are left open so that a tag with attributes would be found too. Layer is the
    // exception and needs its closing bracket: "<Layer" alone would match the <Layers> element
    // that is always written.
    for (const char* absent : {"<TextDescriptions", "<Styles", "<Shaders", "<Textures", "<DefaultStyle",
                               "<DefaultTextDescription", "<Layer>"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
    EXPECT_NE(text.find("<Logos></Logos><Layers></Layers><VLS></VLS></Layout></LumaretLayouts>"),
              std::string::npos);
    EXPECT_NE(
        text.find(
            "<GraphicObjectDefaults><endCapType>square</endCapType><joinTypeClosed>round</joinTypeClosed>"
            "<joinTypeOpen>round</joinTypeOpen><lineWidth>5.</lineWidth><miterLimit>5.</miterLimit>"
            "<windBeziers>false</windBeziers><roundCornerFillets>37.5 37.5 37.5 37.5 37.5 37.5 37.5 37.5 "
            "</roundCornerFillets>"),
        std::string::npos);
    EXPECT_EQ(Count(text, "<tabs></tabs>"), 4u) << "rows 0, 2, 4 and 6 without stops";
    EXPECT_NE(text.find("<TextChainDefaults><normal>"), std::string::npos);
    EXPECT_NE(text.find("</normal><boxNormal>"), std::string::npos);
    EXPECT_NE(text.find("</blockNormal><spline>"), std::string::npos);
}

TEST_F(LayoutXmlTest, StylesShadersAndOutOfTableValues) {
    const uint32_t first = restrel::CreateStyle(layout_, 0);
    const uint32_t second = restrel::CreateStyle(layout_, 0);
    ASSERT_NE(first, 0u);
    restrel::StyleRecord* other = layout_->tables.styles.Find(second);
    ASSERT_NE(other, nullptr);
    restrel::FragmentRecord fragment{};
    fragment.version = 5;
    fragment.size = 2.5;
    fragment.painterMix[0] = 255;
    // The largest 32-bit value must be written as the unsigned number 4294967295, not as -1.
    fragment.placeHolderShaderIndex = 0xFFFFFFFFu;
    ASSERT_TRUE(restrel::SetFragment(layout_, first, 0, &fragment));
    ASSERT_TRUE(restrel::SetFragment(layout_, second, 0, &fragment));
    other->PainterRampType = 7; // outside the table: its first name
    // Value 2 is inside the name table and gives "Style Run By Line". With 7 on the other style,
    // the two names found below show both the lookup and the fallback.
    layout_->tables.styles.Find(first)->PainterRampType = 2;
    ASSERT_TRUE(restrel::SetShaderRef(layout_, first, 5, restrel::NewShader(layout_, 0)));

    const std::string text = Write(layout_);
    // Each style lists 31 shader references: painters 2 to 15 are 14, then -1, then 1000 to 1015
    // are 16. Two styles make 62, although only one reference was set, so unset ones are written
    // as well.
    EXPECT_EQ(Count(text, "<ShaderRef "), 62u);
    // Between stops at the first closing tag, so this is the list of a single style.
    const std::string list = Between(text, "<ShaderList Version=\"1\">", "</ShaderList>");
    std::string painters;
    // Collects the painter numbers in written order. 15 is the length of PainterNumber=" including
    // the quote, so each piece runs from the first digit or sign to the closing quote. Comparing
    // the joined string checks order and completeness at once.
    for (size_t at = list.find("PainterNumber=\""); at != std::string::npos;
         at = list.find("PainterNumber=\"", at + 1))
        painters += list.substr(at + 15, list.find('"', at + 15) - at - 15) + ",";
    EXPECT_EQ(painters,
              "2,3,4,5,6,7,8,9,10,11,12,13,14,15,-1,1000,1001,1002,1003,1004,1005,1006,1007,1008,1009,1010,"
              "1011,1012,1013,1014,1015,");
    EXPECT_NE(text.find("<PainterRampType>Style Run By Line</PainterRampType>"), std::string::npos);
    EXPECT_NE(text.find("<PainterRampType>Basic</PainterRampType>"), std::string::npos);
    EXPECT_NE(text.find("<size>2.5</size>"), std::string::npos);
    EXPECT_NE(text.find("<placeHolderShaderIndex>4294967295</placeHolderShaderIndex>"), std::string::npos);
    EXPECT_NE(text.find("<painterMix>255 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 </painterMix>"), std::string::npos);
    EXPECT_NE(text.find("<Shaders><Shader Version=\"4\"><cReference>4096</cReference>"), std::string::npos);
}

// A layout whose text would pass what the reader parses is not written: 0, nothing handed out, and the
// reason in the debug log.
TEST_F(LayoutXmlTest, WhatTheReaderWouldRefuseIsNotWritten) {
    // Every character its own run of about 112 units: 300,000 of them write some 67 MB.
    restrel::TextChain& chain = Chain(0, {u""});
    std::vector<restrel::TextCharacter>& characters = chain.lines[0]->characters;
    // At about 112 units of 2 bytes each, 300,000 runs come to some 67.2 million bytes, just over
    // the limit of 67,108,608. If the markup of a run gets shorter, this count has to grow or the
    // layout will fit.
    characters.assign(300000, restrel::TextCharacter(u'a', 0, 0));
    // Kerning alternates between 0 and 1, far more than the 0.0001 within which neighbours join,
    // so no two characters share a run.
    for (size_t i = 0; i < characters.size(); ++i) characters[i].kerning = double(i % 2);
    // The assignment also replaced the record that closes a line's characters, so one is added
    // back. The next test counts it: four characters give runs of 2, 1 and 2 records.
    characters.emplace_back();
    std::vector<std::string> logged;
    win32::SetDebugOutputSink([&](const std::string& text) { logged.push_back(text); });
    Lumaret::DataBlock* block = nullptr;
    EXPECT_EQ(WriteLayoutXmlToBlock(layout_, &block, 0, nullptr), 0u);
    EXPECT_EQ(block, nullptr);
    ASSERT_EQ(logged.size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // message's prefix.
    EXPECT_EQ(logged[0].rfind("Layout XML not written: ", 0), 0u) << logged[0];
    EXPECT_NE(logged[0].find("bytes, more than the 67108608 a layout file may have"), std::string::npos)
        << logged[0];
    win32::SetDebugOutputSink(nullptr);
}

TEST_F(LayoutXmlTest, TextLinesTheirRunsMarkerTagsAndNames) {
    restrel::TextChain& chain = Chain(0, {u"a<b&", u"xy", u"z"});
    // Each stop is given as kind, then position, while the written form puts the positions list
    // first and the kinds list second.
    chain.tabs = {{0, 36.0}, {2, 72.0}};
    restrel::TE_RECORD& first = *chain.lines[0];
    first.characters[1].kerning = 0.00005; // within 0.0001 of the first: one run
    first.characters[2].kerning = 0.0002;  // a new run, and the 0 after it another: 2 + 1 + 2 records
    first.characters[2].logoReference = 4;
    restrel::SetLineHardEnd(first);
    // A line's tag is written either as a name or as a number: this line has a name and an
    // anonymousID of 0, the second has the number 17.
    first.anonymousID = 0;
    first.name = u"n<&";
    chain.lines[1]->anonymousID = 17;
    // The key holds the line's object id in its upper 16 bits and a second number in the lower: id
    // 3 with 5 gives 3 * 65536 + 5 = 196613. That id is what ties the tag to its line.
    layout_->tables.layoutTags[uint32_t(chain.lines[2]->id) << 16 | 5] = {u"c:\\a.png", 1, 1000};

    const std::string text = Write(layout_);
    const std::string line = Between(
        text, "<TextLine Version=\"2\" objectID=\"" + std::to_string(first.id) + "\">", "</TextLine>");
    EXPECT_NE(line.find("<TRString TXMarker=\"Booyah\">a&lt;b&amp;</TRString>"), std::string::npos) << line;
    EXPECT_NE(
        line.find(
            "<LogoItems><LogoPair><index>2</index><logoReference>4</logoReference></LogoPair></LogoItems>"),
        std::string::npos);
    // Runs count records rather than visible characters, so the closing record is part of the last
    // run. The kerning of 0.0002 appears with 17 significant digits, enough to read the same
    // double back, and a three-digit exponent. The first run shows 0., the value of its first
    // character, although the second character holds 0.00005.
    EXPECT_NE(
        line.find("<RunLengthEncodedCharacterAttributes><CharacterAttributes RunCount=\"2\" StyleRef=\"0\" "
                  "TextRef=\"0\" TXKerning=\"0.\" TXPostKerning=\"0.\" BaselineShifting=\"0.\" />"
                  "<CharacterAttributes RunCount=\"1\" StyleRef=\"0\" TextRef=\"0\" "
                  "TXKerning=\"2.0000000000000001e-004\" TXPostKerning=\"0.\" BaselineShifting=\"0.\" />"
                  "<CharacterAttributes RunCount=\"2\" StyleRef=\"0\" TextRef=\"0\" TXKerning=\"0.\" "
                  "TXPostKerning=\"0.\" BaselineShifting=\"0.\" /></RunLengthEncodedCharacterAttributes>"),
        std::string::npos)
        << line;
    EXPECT_NE(line.find("<tagName><name>n&lt;&amp;</name></tagName></TextLine>"), std::string::npos);
    EXPECT_NE(text.find("<tagName><anonymousID>17</anonymousID></tagName>"), std::string::npos);
    EXPECT_NE(text.find("<LayoutTag Version=\"1\"><seClass>1</seClass><seCode>1000</seCode>"
                        "<fileString>c:\\a.png</fileString></LayoutTag>"),
              std::string::npos);
    EXPECT_NE(
        text.find("<ChainTabs><TabList><tabPos>36.000000 72.000000</tabPos><tabJust>0 2</tabJust></TabList>"
                  "</ChainTabs>"),
        std::string::npos);
    EXPECT_NE(text.find("<EnclosingObjectType>normal</EnclosingObjectType><Alignment>left</Alignment>"),
              std::string::npos);
    EXPECT_EQ(text.find("TXMarker", text.find("</TextLine>")), std::string::npos)
        << "only the first line ends hard";
}

TEST_F(LayoutXmlTest, ALineWithoutAnIdIsLeftOutAndTheLinesAfterItAreKept) {
    restrel::TextChain& chain = Chain(0, {u"a", u"b"});
    // A record on the stack, not made through the object map, so it carries no id the writer could
    // use.
    restrel::TE_RECORD nameless = document_test::Line(u"lost", false);
    nameless.chainKey = chain.key;
    chain.lines.insert(chain.lines.begin(), &nameless);
    // The first insertion gives nameless, a, b; this one at index 2 gives nameless, a, nameless,
    // b. A line without an id thus stands both at the head of the chain and between two good
    // lines.
    chain.lines.insert(chain.lines.begin() + 2, &nameless);
    // A second chain on the same layer shows that the skipped lines do not end the writing of
    // later chains either. The reference to the first chain is used again after this call.
    Chain(0, {u"c"});
    const std::string text = Write(layout_);
    // Both entries point at the local record, which ends with the test body while the layout lives
    // on, so they are taken out before any check runs.
    chain.lines.erase(std::remove(chain.lines.begin(), chain.lines.end(), &nameless), chain.lines.end());
    EXPECT_EQ(text.find("objectID=\"0\""), std::string::npos);
    EXPECT_EQ(text.find("lost"), std::string::npos);
    EXPECT_EQ(Count(text, "<TextLine "), 3u);
    EXPECT_EQ(Count(text, "<TextChain>"), 2u);
    EXPECT_LT(text.find("<TRString>a</TRString>"), text.find("<TRString>b</TRString>"));
    EXPECT_LT(text.find("<TRString>b</TRString>"), text.find("<TRString>c</TRString>"));
}

TEST_F(LayoutXmlTest, FileReferencePathsAtTheirLimit) {
    // The longest path that is written is 259 characters. One character more keeps the
    // FileReference element with its class and code but leaves fileString empty; the path is not
    // cut.
    const std::u16string fits(259, u'p');
    const std::u16string longer(260, u'q');
    const uint16_t a = restrel::AddFileReference(layout_, fits.c_str(), restrel::kLogoFile);
    const uint16_t b = restrel::AddFileReference(layout_, longer.c_str(), restrel::kTextureFile);
    // Put straight into the table, bypassing AddFileReference, to get an entry of a kind that the
    // writer passes over.
    layout_->tables.fileReferences[restrel::FileReferenceKey(7, 3)] = {u"kind3", 7, 3};
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    const std::string text = Write(layout_);
    EXPECT_NE(text.find("<FileReference Version=\"1\"><fileString>" + std::string(259, 'p') +
                        "</fileString><seClass>1</seClass><seCode>" + std::to_string(a) +
                        "</seCode></FileReference>"),
              std::string::npos);
    EXPECT_NE(text.find("<FileReference Version=\"1\"><fileString></fileString><seClass>2</seClass>"),
              std::string::npos);
    EXPECT_EQ(text.find("kind3"), std::string::npos) << "kinds 0 to 2 only";
}

TEST_F(LayoutXmlTest, LayoutTagPathsStayWithinTheirRecord) {
    restrel::TextChain& chain = Chain(0, {u"a", u"b"});
    auto& tags = layout_->tables.layoutTags;
    // 74 characters is the longest path a tag keeps whole. Longer ones are shortened here, unlike
    // file reference paths, which are written empty when too long.
    tags[uint32_t(chain.lines[0]->id) << 16 | 5] = {std::u16string(74, u'x'), 2, 7};
    tags[uint32_t(chain.lines[1]->id) << 16 | 5] = {std::u16string(300, u'y'), 1, 0xFFFF};
    const std::string text = Write(layout_);
    EXPECT_NE(text.find("<seClass>2</seClass><seCode>7</seCode><fileString>" + std::string(74, 'x') +
                        "</fileString>"),
              std::string::npos);
    EXPECT_NE(text.find("<seClass>1</seClass><seCode>-1</seCode><fileString>" + std::string(74, 'y') +
                        "</fileString>"),
              std::string::npos)
        << "a longer path is cut to the 74 characters its record holds; the 16-bit code is sign-extended";
}

TEST_F(LayoutXmlTest, GraphicsLineParametersAndAnUnreadableObject) {
    restrel::GE_RECORD& path = Graphic(0, 18);
    path.windBeziers = 1;
    // The record's 2 is expected as EndCaps="0" below, so the attribute does not simply repeat the
    // field's number.
    path.endCaps = 2;
    // The initialiser lists the point, the backward handle, the forward handle and the continuity.
    // The written order differs, with forward before backward, so 3 and 4 come out ahead of 0.5
    // and 0.25.
    path.controlPoints = {{{1.0, 2.0}, {0.5, 0.25}, {3.0, 4.0}, 1}};
    restrel::GE_RECORD& logo = Graphic(0, 12);
    logo.logo = 9;
    // A draw-list entry whose object the map does not hold.
    restrel::GE_RECORD stray;
    // The record is pushed onto the list directly and never enters the object map. The writer
    // still emits an element with this id but leaves it empty, whereas a text line without an id
    // is dropped.
    stray.id = 999;
    layout_->pages[0]->drawObjects.push_back(&stray);
    const std::string text = Write(layout_);
    // The entry points at a local, so it leaves the draw list before the test body ends.
    layout_->pages[0]->drawObjects.pop_back();
    EXPECT_NE(
        text.find("<LineParameters EndCaps=\"0\" JoinType=\"1\" LineWidth=\"0.\" MiterLimit=\"0.\" "
                  "windBeziers=\"true\" /><PolyPoints><ControlPoint><cp x=\"1.\" y=\"2.\" />"
                  "<forward x=\"3.\" y=\"4.\" /><backward x=\"0.5\" y=\"0.25\" /><continuity>1</continuity>"
                  "</ControlPoint></PolyPoints></DrawObject>"),
        std::string::npos);
    // For this primitive the logo reference follows the graphic spec directly, with no line
    // parameters between them.
    EXPECT_NE(
        text.find("<GraphicSpec Version=\"1\"><gPrimitive>12</gPrimitive></GraphicSpec><LogoFile><reference>9"
                  "</reference></LogoFile>"),
        std::string::npos);
    EXPECT_NE(text.find("<DrawObject objectID=\"999\"></DrawObject>"), std::string::npos);
}

TEST_F(LayoutXmlTest, EntryPointWritesASetUpLayoutIntoTheCallersBlockOrANewOne) {
    LDLayout layout = NewLayout();
    ASSERT_NE(layout, nullptr);
    // Cleared so that a value other than 0 after the call proves that the entry point updated the
    // layout itself.
    layout->tables.contentExtentValid = 0;
    Lumaret::DataBlock* sized = nullptr;
    // The third argument is 1 here and 0 in the calls below; size and text are expected to be the
    // same for both.
    const int32_t size = LDWriteLayoutXml(layout, &sized, 1, nullptr);
    EXPECT_NE(layout->tables.contentExtentValid, 0u)
        << "the layout is brought up to date before it is written";
    ASSERT_GT(size, 0);
    ASSERT_NE(sized, nullptr);
    EXPECT_EQ(size % 8, 0);
    const std::string text = Utf8(Units(Bytes(sized)));
    EXPECT_NE(text.find("<DefaultStyle><Reference>"), std::string::npos)
        << "a set-up layout has a default style";
    EXPECT_NE(text.find("<TextDescriptions Version=\"3\"><TextDescription Reference=\""), std::string::npos);
    EXPECT_NE(text.find("<TypeSpec><size>368</size>"), std::string::npos);
    sized->Release();

    auto* exact = new HeapDataBlock(uint32_t(size));
    Lumaret::DataBlock* result = nullptr;
    EXPECT_EQ(LDWriteLayoutXml(layout, &result, 0, exact), size);
    EXPECT_EQ(result, exact);
    EXPECT_EQ(Utf8(Units(Bytes(exact))), text);
    // One byte short, so the entry point must hand out a block of its own and leave this one at
    // its initial zeros.
    auto* small = new HeapDataBlock(uint32_t(size) - 1);
    result = nullptr;
    EXPECT_EQ(LDWriteLayoutXml(layout, &result, 0, small), size);
    ASSERT_NE(result, nullptr);
    EXPECT_NE(result, small);
    EXPECT_EQ(Bytes(small), std::vector<uint8_t>(size_t(size) - 1, 0));
    result->Release();
    exact->Release();
    small->Release();
    EXPECT_EQ(LDWriteLayoutXml(nullptr, &result, 1, nullptr), 0);
}

// The layout engine's export: a size query without a block, then a block of that size.
TEST_F(LayoutXmlTest, SaveLayoutAsksTheSizeAndThenFillsTheCallersBlock) {
    LDLayout layout = NewLayout();
    ASSERT_NE(layout, nullptr);
    // Without a block the call only reports the size in bytes, padding included, which the caller
    // uses to allocate.
    const int32_t size = LDSaveLayout(layout, nullptr);
    ASSERT_GT(size, 0);
    EXPECT_EQ(size % 8, 0);
    auto* block = new HeapDataBlock(uint32_t(size));
    EXPECT_EQ(LDSaveLayout(layout, block), size);
    EXPECT_EQ(block->GetReferenceCount(), 1);
    // The export must match the writer's entry point byte for byte, so the two ways of saving
    // cannot drift apart unnoticed.
    Lumaret::DataBlock* direct = nullptr;
    ASSERT_EQ(LDWriteLayoutXml(layout, &direct, 1, nullptr), size);
    EXPECT_EQ(Bytes(block), Bytes(direct));
    direct->Release();
    // LDSaveLayout has no out parameter through which to return another block, so a small one is
    // left untouched and the call answers with the required size, just like the query without a
    // block.
    auto* small = new HeapDataBlock(8);
    EXPECT_EQ(LDSaveLayout(layout, small), size) << "a block too small learns the size needed";
    EXPECT_EQ(Bytes(small), std::vector<uint8_t>(8, 0));
    EXPECT_EQ(LDSaveLayout(nullptr, block), 0);
    block->Release();
    small->Release();
}

// The golden layout: one chain with tabs, one graphic with control points, one style with fragments,
// one shader, one texture, one logo and one group, written under a decimal-comma locale.
class GoldenLayout : public LayoutXmlTest {
protected:
    // Builds the content that the stored golden text describes; a change to any value or to the
    // order of creation can change ids and references and so requires a new golden text. The
    // layout is filled but not written here.
    void Build() {
        LDSetLayerCount(layout_, 1);
        layout_->pXPIXELS = 720;
        layout_->pYLINES = 486;
        layout_->pSCREENAR = 0.9;
        const double title[4] = {0.1, 0.1, 0.9, 0.9};
        LDSetSafeTitleArea(layout_, title);
        const uint32_t style = restrel::CreateStyle(layout_, 0);
        restrel::FragmentRecord fragment{};
        fragment.version = 5;
        fragment.size = 4.0;
        fragment.offset = -0.05;
        fragment.painterMix[2] = 100;
        fragment.placeHolderShaderIndex = 0xFFFFFFFFu;
        restrel::SetFragment(layout_, style, 0, &fragment);
        const uint32_t shader = restrel::NewShader(layout_, 0);
        const uint32_t texture = restrel::NewTexture(layout_, 0);
        // Read, change, write back: the version is set first, GetShader fills in the current
        // values, and only the texture reference changes before SetShader stores the record. The
        // logo below follows the same pattern.
        restrel::ShaderData s{};
        s.version = 4;
        restrel::GetShader(layout_, shader, &s);
        s.textureRef = texture;
        restrel::SetShader(layout_, shader, &s);
        const uint32_t logo = restrel::CreateLogo(layout_);
        restrel::LogoData l{};
        l.version = 2;
        restrel::GetLogo(layout_, logo, &l);
        // The ampersand in the file name makes the golden text cover escaping as well.
        l.fileReference = restrel::AddFileReference(layout_, u"logo&1.png", restrel::kLogoFile);
        restrel::SetLogo(layout_, logo, &l);
        // The line asks for id 1 and the graphic for id 2, which keeps the objectID values in the
        // golden text fixed.
        restrel::TextChain& chain = Chain(0, {u"Hi"}, 1);
        chain.tabs = {{0, 36.0}, {3, 100.5}};
        // Only the first character gets the style, so "H" and what follows it fall into separate
        // runs.
        chain.lines[0]->characters[0].style = style;
        restrel::GE_RECORD& graphic = Graphic(0, 17, 2);
        graphic.style = style;
        graphic.lineWidth = 2.0;
        graphic.controlPoints = {{{10.0, 20.0}, {10.0, 20.0}, {10.0, 20.0}, 0}};
        restrel::CreateObjectGroup(layout_, 0, graphic.id);
    }
};

TEST_F(GoldenLayout, WritesTheExpectedText) {
    Build();
    // setlocale returns a pointer to storage that a later call may overwrite, so the name is
    // copied before the locale changes.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    // This locale writes 0.9 as 0,9 in the C library's number formatting. The golden text expects
    // points, so a writer that follows the locale would fail.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "the de_DE.UTF-8 locale of the set-up is missing";
    const std::vector<uint8_t> bytes = WriteBytes(layout_);
    // The locale applies to the whole process, so it is restored directly after the write and
    // before the comparison and the outside tool.
    std::setlocale(LC_ALL, saved.c_str());
    std::string text = Utf8(Units(bytes));
    std::string expected =
        ReadFile(std::filesystem::path(CORVANE_SOURCE_DIR) / "title/document/tests/data/golden-layout.xml");
    while (!expected.empty() && expected.back() == '\n') expected.pop_back();
    // Only line ends were stripped from the expected text, so the padding spaces at the end take
    // part in the comparison.
    EXPECT_EQ(text, expected);
    ToolFolder folder;
    ExpectXmllintReads(folder, bytes, "golden.xml");
}

// What a reader gets back of text the writer was given: units XML cannot carry become U+FFFD, the text
// ends at its first 0 unit.
std::u16string Readable(const std::u16string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size() && text[i] != 0; ++i) {
        // Mirrors the writer's replacement rules independently, to predict what a parser returns.
        // A high surrogate counts as good only with a low one right behind it, and then both are
        // copied and the index moves past the second. D83D followed by "a" gives FFFD and "a". A
        // carriage return stays itself, because its &#13; form survives parsing.
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            out.push_back(c);
            out.push_back(text[++i]);
        } else if ((c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF ||
                   (c < 0x20 && c != 9 && c != 10 && c != 13)) {
            out.push_back(0xFFFD);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string Hex(const uint8_t* bytes, size_t n) {
    std::string out;
    // Two digits and the terminating 0 that snprintf adds.
    char pair[3];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
        out += pair;
    }
    return out;
}

// Low byte first, to match Python's utf-16-le encoding whatever the host's byte order: "a" becomes
// 6100 and U+FFFD becomes fdff.
std::string Hex(const std::u16string& text) {
    std::vector<uint8_t> bytes;
    for (char16_t c : text) {
        bytes.push_back(uint8_t(c));
        bytes.push_back(uint8_t(c >> 8));
    }
    return Hex(bytes.data(), bytes.size());
}

// Random layouts: xmllint reads each; Python's expat parser finds every real and every line's text the
// model holds again, as a reader of the file gets them.
TEST_F(LayoutXmlTest, RandomLayoutsReadBackInOutsideParsers) {
    ToolFolder folder;
    // A fixed seed makes the generator give the same sequence on each run, so a failing round can
    // be repeated.
    std::mt19937_64 random(187);
    std::uniform_real_distribution<double> magnitude(-30.0, 30.0);
    // Drawing the exponent evenly from -30 to 30 spreads the values over sizes from 1e-30 to 1e30,
    // where a uniform draw of the value itself would give almost only large ones. The sign is
    // random.
    auto value = [&] { return std::pow(10.0, magnitude(random)) * (random() % 2 ? 1.0 : -1.0); };
    // Picks one unit, with a third of the draws going to printable ASCII. None of the branches can
    // return 0, so the texts do not end early and every generated unit reaches the writer.
    auto unit = [&]() -> char16_t {
        switch (random() % 6) {
        case 0:
            return char16_t(1 + random() % 31); // controls, tab, line feed, carriage return
        case 1:
            return char16_t(0xD800 + random() % 0x800); // surrogates, mostly unpaired
        case 2:
            return random() % 2 ? u'\xFFFE' : u'\xFFFF';
        case 3:
            return char16_t(0x4E00 + random() % 0x100);
        default:
            return char16_t(0x20 + random() % 0x5F); // printable ASCII with markup characters
        }
    };
    // Prints one line of hex for each value: first two doubles for each shader, then each text
    // line's string and, if present, its name. ElementTree gives None for an element without text,
    // hence the "or ''". Hex of the raw bytes compares doubles bit for bit and avoids any console
    // encoding. The expected string has to be assembled in exactly this order.
    const std::string script =
        "import struct,sys,xml.etree.ElementTree as E\n"
        "r=E.parse(sys.argv[1]).getroot()\n"
        "for s in r.iter('Shader'):\n"
        " for t in ('glintOffset','rampAngle'):\n"
        "  print(struct.pack('<d',float(s.find(t).text)).hex())\n"
        "for t in r.iter('TextLine'):\n"
        " x=t.find('TRString')\n"
        " print((x.text or '').encode('utf-16-le','surrogatepass').hex())\n"
        " n=t.find('tagName/name')\n"
        " if n is not None: print((n.text or '').encode('utf-16-le','surrogatepass').hex())\n";
    // The temporary stream closes at the end of the statement, so the script is complete on disk
    // before Python is started.
    std::ofstream(folder.Path() / "check.py") << script;
    for (int round = 0; round < 4; ++round) {
        // Each round starts from a fresh layout; content left from the round before would add
        // lines to the script's output that are not expected.
        layout_ = Keep(LDCreateLayout(0));
        std::string expected;
        for (int i = 0; i < 6; ++i) {
            const uint32_t id = restrel::NewShader(layout_, 0);
            restrel::ShaderData s{};
            s.version = 4;
            restrel::GetShader(layout_, id, &s);
            s.glintOffset = value();
            // The last round also sends an infinity through the first shader.
            s.rampAngle = round == 3 && i == 0 ? std::numeric_limits<double>::infinity() : value();
            restrel::SetShader(layout_, id, &s);
            // The shader is read back so that the expectation rests on what the model stored, not
            // on the number that was drawn.
            restrel::GetShader(layout_, id, &s);
            for (double v : {s.glintOffset, s.rampAngle}) {
                uint8_t le[8];
                restrel::SetDouble(le, 0, v);
                expected += Hex(le, 8) + "\n";
            }
        }
        // Lengths run from 0 to 39 units, so an empty line can occur; the script prints an empty
        // line of hex for it.
        std::vector<std::u16string> texts(5);
        for (std::u16string& text : texts)
            for (size_t n = random() % 40; n > 0; --n) text.push_back(unit());
        restrel::TextChain& chain = Chain(0, texts);
        for (size_t i = 0; i < texts.size(); ++i) {
            std::u16string name;
            // A name has at least one unit, so the script is expected to find a name element for
            // each line and print two rows for it.
            for (size_t n = 1 + random() % 12; n > 0; --n) name.push_back(unit());
            chain.lines[i]->name = name;
            expected += Hex(Readable(texts[i])) + "\n" + Hex(Readable(name)) + "\n";
        }
        std::u16string path;
        // At most 100 units, well under the 259 a file reference may hold, so the path is written
        // out. The script does not print it; it only has to leave the file parseable.
        for (size_t n = 1 + random() % 100; n > 0; --n) path.push_back(unit());
        restrel::AddFileReference(layout_, path.c_str(), restrel::kLogoFile);

        std::vector<uint8_t> bytes = WriteBytes(layout_);
        ExpectXmllintReads(folder, bytes, "random" + std::to_string(round) + ".xml");
        const std::string file = folder.Store(bytes, "parsed.xml");
        int status = 0;
        const std::string output =
            RunTool("python3 '" + (folder.Path() / "check.py").string() + "' '" + file + "' 2>&1", status);
        // Fatal, because the output of a failed run is Python's error message and comparing it
        // with the expected hex would tell nothing.
        ASSERT_EQ(status, 0) << "python3 must be installed and parse the file: " << output;
        EXPECT_EQ(output, expected) << "round " << round;
    }
}

} // namespace layout_xml_test
