// The layout XML reader: its reading rules, the frame (parse, encodings, root, hooks), sections and
// objects against hand-written fixtures, round trips through the writer byte for byte, the entry point,
// hostile files, and what xmllint counts in the files read.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "outside/win32/DebuggerOutput.h"
#include "title/document/Restrel.h"
#include "title/document/model/Groups.h"
#include "title/document/model/LayoutBuilding.h"
#include "title/document/model/LayoutQueries.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/References.h"
#include "title/document/model/Shaders.h"
#include "title/document/model/Styles.h"
#include "title/document/model/TableRecords.h"
#include "title/document/rendering/LayoutXmlReader.h"
#include "title/document/rendering/LayoutXmlWords.h"
#include "title/document/rendering/LayoutXmlWriter.h"
#include "title/document/tests/DocumentTesting.h"
#include "title/document/tests/LayoutXmlTesting.h"

namespace layout_xml_reader_test {

using layout_xml_testing::ReadFile;
using layout_xml_testing::RunTool;
using layout_xml_testing::ToolFolder;
using restrel::xml::ReadLayoutXmlDocument;

// Goes from bytes to UTF-16 units to UTF-8, so a failed comparison of two written layouts prints
// readable text instead of a list of byte values.
std::string Utf8(const std::vector<uint8_t>& bytes) {
    return layout_xml_testing::Utf8(layout_xml_testing::Units(bytes));
}

// Writes each unit low byte first, so U+4E2D becomes 2D 4E. Units are not checked for pairing: a
// lone surrogate passes through unchanged, which the test of unreadable files relies on.
std::vector<uint8_t> Utf16le(const std::u16string& text) {
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t c : text) {
        bytes.push_back(uint8_t(c));
        bytes.push_back(uint8_t(c >> 8));
    }
    return bytes;
}

// Decodes UTF-8 by the lead byte alone and without validation, so it is meant for the well-formed
// text of these tests. C3 A9, for example, gives 3 << 6 | 0x29 = U+00E9.
std::u16string Widen(const std::string& utf8) {
    std::u16string out;
    for (size_t i = 0; i < utf8.size();) {
        const uint8_t b = uint8_t(utf8[i]);
        uint32_t c = b;
        size_t n = 1;
        // The widest lead byte has to be tested first: 0xF0 also passes the tests against 0xE0 and
        // 0xC0 and would otherwise be taken for a shorter sequence.
        if (b >= 0xF0)
            c = b & 0x07, n = 4;
        else if (b >= 0xE0)
            c = b & 0x0F, n = 3;
        else if (b >= 0xC0)
            c = b & 0x1F, n = 2;
        // Each continuation byte adds its low six bits. The bound on the size keeps a sequence cut
        // off at the end of the string from reading past it.
        for (size_t k = 1; k < n && i + k < utf8.size(); ++k) c = c << 6 | (uint8_t(utf8[i + k]) & 0x3F);
        i += n;
        if (c >= 0x10000) {
            // Beyond U+FFFF a code point needs two units. U+1F600 less 0x10000 is 0xF600: its
            // upper bits, 0x3D, give D83D and its lower ten, 0x200, give DE00.
            out.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(char16_t(c));
        }
    }
    return out;
}

// A block holding the bytes, released with the holder.
class Block {
public:
    // The size is fixed when the block is made. With no bytes the write is skipped, since the data
    // pointer of an empty vector may be null.
    explicit Block(const std::vector<uint8_t>& bytes) : block_(new HeapDataBlock(uint32_t(bytes.size()))) {
        if (!bytes.empty()) block_->Write(bytes.data(), uint32_t(bytes.size()));
    }
    ~Block() { block_->Release(); }
    // The holder owns one reference and gives it back in its destructor. A copy would release the
    // same block a second time, hence no copying.
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    // Hands out the pointer without adding a reference, so it may be used only while the holder
    // lives.
    HeapDataBlock* get() const { return block_; }

private:
    HeapDataBlock* block_;
};

// The fixture text as the writer stores it: UTF-16LE without a mark.
std::vector<uint8_t> WriterBytes(const std::string& utf8) {
    return Utf16le(Widen(utf8));
}

// Shared ground for the tests that need layouts. Read goes through the entry point
// LDReadLayoutXml, which recalculates after reading; ReadOnly calls ReadLayoutXmlDocument directly
// and so shows the values just as the reader stored them. Write turns a layout back into bytes for
// comparison.
class LayoutXmlReadTest : public document_test::StartedModule {
protected:
    void SetUp() override {
        // The base class starts the module before the first layout is made. If the assertion below
        // fails, gtest does not run the test body, so the tests can use layout_ unchecked.
        StartedModule::SetUp();
        layout_ = Keep(LDCreateLayout(0));
        ASSERT_NE(layout_, nullptr);
    }

    // Returns the written layout as a vector of its own, so that two writes can be compared after
    // their blocks are gone. Without a block it reports a failure and returns an empty vector; it
    // uses EXPECT because ASSERT works only in functions returning void.
    std::vector<uint8_t> Write(LDLayout layout) {
        Lumaret::DataBlock* block = nullptr;
        const uint32_t size = restrel::xml::WriteLayoutXmlToBlock(layout, &block, 0, nullptr);
        EXPECT_NE(block, nullptr);
        if (!block) return {};
        std::vector<uint8_t> bytes(size);
        block->Read(bytes.data(), size);
        // The caller owns the block the writer made; it is released only after its bytes have been
        // copied out.
        block->Release();
        return bytes;
    }

    // Reads the bytes into a new layout.
    LDLayout Read(const std::vector<uint8_t>& bytes, int32_t* result = nullptr) {
        LDLayout layout = Keep(LDCreateLayout(0));
        Block block(bytes);
        // A caller that expects a failure passes result and judges the code itself. Without result
        // anything but 0 is a test failure, yet the layout is still returned and the test goes on.
        const int32_t r = LDReadLayoutXml(layout, block.get());
        if (result)
            *result = r;
        else
            EXPECT_EQ(r, 0);
        return layout;
    }

    // The same as UTF-8 bytes, which read as well.
    static std::vector<uint8_t> Utf8File(const std::string& layoutContent) {
        // ASCII content takes one byte per character here, where File makes two of it. The test of
        // shares per input byte counts on that.
        const std::string text = "<LumaretLayouts><Layout>" + layoutContent + "</Layout></LumaretLayouts>";
        return std::vector<uint8_t>(text.begin(), text.end());
    }

    // Reads the bytes into a new layout with the reader alone (nothing recalculated after it).
    LDLayout ReadOnly(const std::vector<uint8_t>& bytes) {
        LDLayout layout = Keep(LDCreateLayout(0));
        Block block(bytes);
        // Fails the test when the reader does not answer 0; the layout comes back in either case.
        EXPECT_EQ(ReadLayoutXmlDocument(layout, block.get()), 0);
        return layout;
    }

    // A layout file around the content of its Layout element.
    static std::vector<uint8_t> File(const std::string& layoutContent) {
        // The content is given as UTF-8 and turned into the writer's UTF-16LE, so the tests can
        // write their elements as ordinary string literals.
        return WriterBytes("<LumaretLayouts Version=\"1.0\"><Layout>" + layoutContent +
                           "</Layout></LumaretLayouts>");
    }

    // Builds a chain straight in the model, one text record for each string. A firstId of 10 asks
    // for the ids 10, 11, 12 and so on; 0 stays 0 for each line and leaves the choice to the
    // allocator.
    restrel::TextChain& Chain(LDLayout layout, uint32_t layer, const std::vector<std::u16string>& texts,
                              uint16_t firstId) {
        // Taking the larger of the two counts adds the layer if it is not there yet and never
        // removes layers that an earlier call made.
        LDSetLayerCount(layout, std::max(layer + 1, LDGetLayerCount(layout)));
        const int32_t key = restrel::CreateChain(*layout, layer, 0);
        restrel::TextChain& chain = *restrel::FindChainOfObject(*layout, key);
        for (size_t i = 0; i < texts.size(); ++i) {
            const uint16_t id = restrel::AllocateObjectId(*layout, firstId ? firstId++ : 0);
            restrel::TE_RECORD* line = restrel::CreateTextObjectRecord(*layout, id);
            // Lines end hard but the last, as the chain flow leaves them.
            line->characters = document_test::Line(texts[i], i + 1 < texts.size()).characters;
            // A line and its chain are tied from both sides: the line carries the chain's key and
            // the chain lists the line. Both have to be set, as nothing else here joins them.
            line->chainKey = key;
            chain.lines.push_back(line);
        }
        return chain;
    }

    // Makes a graphic with the given primitive at the end of the layer's draw objects, adding
    // layers if needed. The reference returned is the record itself, so callers set its other
    // fields in place.
    restrel::GE_RECORD& Graphic(LDLayout layout, uint32_t layer, uint32_t primitive, uint16_t id) {
        LDSetLayerCount(layout, std::max(layer + 1, LDGetLayerCount(layout)));
        restrel::GE_RECORD* record =
            restrel::CreateGraphicObjectRecord(*layout, restrel::AllocateObjectId(*layout, id));
        record->primitive = primitive;
        layout->pages[layer]->drawObjects.push_back(record);
        return *record;
    }

    LDLayout layout_ = nullptr;
};

// The canonical fixture, in the writer's form: every element kind, nothing that reading renumbers
// (logos from 4096, file references in the model's order, every object named and in a group).
TEST_F(LayoutXmlReadTest, CanonicalFixtureReadsBackToItsBytesAgainAndAgain) {
    const std::string fixture = ReadFile(std::filesystem::path(CORVANE_SOURCE_DIR) /
                                         "title/document/tests/data/canonical-layout.xml");
    // Stops here if the file could not be found or is empty; the comparisons below would otherwise
    // fail without showing why.
    ASSERT_FALSE(fixture.empty());
    const std::vector<uint8_t> bytes = WriterBytes(fixture);
    // The first pass compares text, which prints legibly on a difference. The second starts from
    // what was just written and compares raw bytes, so the encoding and the missing mark count as
    // well.
    const std::vector<uint8_t> once = Write(Read(bytes));
    EXPECT_EQ(Utf8(once), fixture);
    EXPECT_EQ(Write(Read(once)), bytes);
}

// Every element of a kind, start tag to end tag, in document order.
std::vector<std::string> Occurrences(const std::string& text, const std::string& open) {
    std::vector<std::string> found;
    // Takes the bare name for the end tag. "<Size>" stops at its bracket and gives Size;
    // "<TRString" has neither blank nor bracket, so the whole rest is taken and attributes may
    // follow in the text searched.
    const std::string name = open.substr(1, open.find_first_of(" >", 1) - 1);
    // The search goes on one character after the last hit, not after its end, so elements nested
    // in one of the same kind are found too.
    for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
        const size_t close = text.find(">", at);
        // A self-closing element is taken whole. Any other is taken up to its end tag but without
        // it, which is why the expected text of a Size below ends after the y.
        const size_t end = text[close - 1] == '/' ? close + 1 : text.find("</" + name + ">", at);
        found.push_back(text.substr(at, end - at));
    }
    return found;
}

// Seeded layouts built through the model: what is written of a read layout reads back to the same bytes.
TEST_F(LayoutXmlReadTest, RandomLayoutsWrittenReadAndWrittenAgainAreStable) {
    ToolFolder folder("layout-read");
    // A fixed seed gives the same sequence of numbers on each run, so a failing round can be
    // repeated.
    std::mt19937_64 random(192);
    // The values cover very large, very small, negative and zero. The factor of 1 to 3 adds more
    // that have no short decimal form: 0.1 * 3 is 0.30000000000000004, which survives the text
    // only if enough digits are written.
    const double reals[] = {0.1, 1e-7, 1e30, -2.5, 123456.789, 0.0};
    auto real = [&] { return reals[random() % std::size(reals)] * double(1 + random() % 3); };
    // Markup characters that must be escaped, characters outside ASCII, a tab and a blank that a
    // reader trimming white space would lose.
    const std::u16string fragments[] = {u"&", u"<", u">", u"\u00e9", u"\u4e2d", u"\t", u"ab", u" "};
    for (int round = 0; round < 3; ++round) {
        LDLayout layout = Keep(LDCreateLayout(1));
        LDSetLayerCount(layout, 2);
        std::vector<uint32_t> styles;
        for (int i = 0; i < 2; ++i) {
            const uint32_t style = restrel::CreateStyle(layout, 0);
            restrel::FragmentRecord f{};
            f.version = 5;
            f.size = real();
            f.offset = real();
            f.placeHolderShaderIndex = 0xFFFFFFFFu;
            // One of the sixteen mix entries gets a random byte; the others stay zero from the
            // initialisation above.
            f.painterMix[random() % 16] = uint8_t(random());
            restrel::SetFragment(layout, style, 0, &f);
            styles.push_back(style);
        }
        const uint32_t shader = restrel::NewShader(layout, 0);
        restrel::ShaderData sd = restrel::DefaultShaderData();
        // The stored record is fetched before two of its fields are changed, so SetShader puts the
        // others back as they were.
        restrel::GetShader(layout, shader, &sd);
        sd.glintOffset = real();
        sd.rampAngle = real();
        restrel::SetShader(layout, shader, &sd);
        for (int c = 0; c < 3; ++c) {
            // One to three lines of one to eight fragments each. No line is empty, so taking the
            // front character further down has something to refer to.
            std::vector<std::u16string> texts(1 + random() % 3);
            for (std::u16string& text : texts)
                for (size_t n = 1 + random() % 8; n > 0; --n)
                    text += fragments[random() % std::size(fragments)];
            // Chains 0 and 2 go to the first layer and chain 1 to the second, so both layers hold
            // text.
            restrel::TextChain& chain = Chain(layout, uint32_t(c % 2), texts, 0);
            chain.tabs = {{int32_t(random() % 4), real()}};
            for (restrel::TE_RECORD* line : chain.lines) {
                line->XPos = real();
                line->txBase = real();
                // Only the first character gets another style and kerning, so the attributes
                // change inside any line that is longer than that.
                line->characters.front().style = styles[random() % 2];
                line->characters.front().kerning = real();
                restrel::CreateObjectGroup(layout, uint32_t(c % 2), line->id);
            }
        }
        // A box chain of words that wrap and a block chain of two lines: their boxes must come back as
        // they went, round after round, at the layout's screen aspect of 1.111.
        for (const uint32_t kind : {restrel::kCreateBoxChain, restrel::kCreateBlockChain}) {
            // The horizontal position is one of 40, 50, 60, 70 and 80. An id of 0 means that no
            // object was made.
            const uint16_t id = LDCreateObject(layout, 0, 40.0 + 10.0 * double(random() % 5), 30.0, kind);
            ASSERT_NE(id, 0);
            restrel::TextCaret caret{id, 0, 0, 0};
            if (kind == restrel::kCreateBlockChain) {
                // The second line is typed first: a break at its start pushes it down, and the
                // first line is then typed above it. The caret is passed by address, so it is set
                // back to the start before each call.
                ASSERT_EQ(LDInsertText(layout, &caret, u"block two", 9, 0), 1);
                caret = restrel::TextCaret{id, 0, 0, 0};
                ASSERT_EQ(LDInsertLineBreak(layout, &caret, 0), 1);
                caret = restrel::TextCaret{id, 0, 0, 0};
                ASSERT_EQ(LDInsertText(layout, &caret, u"block one", 9, 0), 1);
            }
            // The box set as the chain editor sets it: what it reads, the box chain's size changed.
            restrel::ChainProperty box{};
            // The version has to be in the record before the query, as the record is handed in by
            // address and filled there.
            box.version = restrel::kChainPropertyVersion;
            const int32_t key = LDGetChainKey(layout, id);
            ASSERT_EQ(LDGetChainProperties(layout, key, &box), 1);
            if (kind == restrel::kCreateBoxChain) {
                box.Size[0] = 300.0;
                box.Size[1] = 120.0;
            }
            // Set for both kinds. The block chain thus gets back the very box it reported, while
            // the box chain gets its new size of 300 by 120.
            box.boxGiven = 1;
            ASSERT_EQ(LDSetChainProperties(layout, key, &box), 1);
            if (kind == restrel::kCreateBoxChain) {
                const std::u16string words = u"the quick brown fox jumps over the lazy dog and back again";
                // The words go in after the box has its size, so they are laid out against the
                // width of 300.
                ASSERT_EQ(LDInsertText(layout, &caret, words.data(), uint32_t(words.size()), 0), 1);
            }
        }
        for (int g = 0; g < 3; ++g) {
            // The primitive is 16, 17 or 18, and the layers alternate 0, 1, 0.
            restrel::GE_RECORD& graphic = Graphic(layout, uint32_t(g % 2), 16 + uint32_t(random() % 3), 0);
            graphic.style = styles[random() % 2];
            graphic.size = {real(), real()};
            graphic.cursor = {real(), real()};
            graphic.lineWidth = real();
            graphic.controlPoints = {{{real(), real()}, {real(), real()}, {real(), real()}, 0}};
            restrel::CreateObjectGroup(layout, uint32_t(g % 2), graphic.id);
        }
        // A as the entry point writes it: the layout recalculated first, as every read one is.
        Lumaret::DataBlock* written = nullptr;
        ASSERT_GT(LDWriteLayoutXml(layout, &written, 1, nullptr), 0);
        std::vector<uint8_t> bytesA(written->GetSize());
        written->Read(bytesA.data(), uint32_t(bytesA.size()));
        const std::vector<uint8_t> a = bytesA;
        written->Release();
        // The first read may renumber, so this text and not the one before it is the reference for
        // the trips that follow.
        const std::vector<uint8_t> b = Write(Read(a));
        // Ten more round trips give the same text (a width changed on either way drifts every time).
        std::vector<uint8_t> again = b;
        for (int trip = 0; trip < 10; ++trip) {
            // Each trip reads what the last one wrote. A small change of a width on the way would
            // add up over the ten trips, where a single trip might hide it.
            again = Write(Read(again));
            EXPECT_EQ(Utf8(again), Utf8(b)) << "round " << round << ", trip " << trip;
        }
        const std::vector<uint8_t> c = again;
        // The box chain's size is written as the caller set and reads it.
        const std::vector<std::string> sizes = Occurrences(Utf8(b), "<Size>");
        // Exactly one element must match: the block chain and the other objects may write sizes of
        // their own, but only the box chain was set to 300 by 120.
        EXPECT_EQ(std::count(sizes.begin(), sizes.end(), "<Size><x>300.</x><y>120.</y>"), 1)
            << "round " << round;
        // A and B differ only in what reading renumbers: the texts, their runs and the geometry stay.
        for (const char* element :
             {"<TRString", "<CharacterAttributes", "<gCrsrX>", "<txBase>", "<glintOffset>"})
            EXPECT_EQ(Occurrences(Utf8(b), element), Occurrences(Utf8(a), element))
                << element << ", round " << round;
        for (const auto& [bytes, name] : {std::pair{&a, "a"}, std::pair{&b, "b"}, std::pair{&c, "c"}}) {
            int status = 0;
            const std::string file = folder.Store(*bytes, std::string(name) + std::to_string(round) + ".xml");
            // The error output is joined to the standard output, so a failing run shows the tool's
            // own message.
            const std::string output = RunTool("xmllint --noout '" + file + "' 2>&1", status);
            EXPECT_EQ(status, 0) << "xmllint (libxml2-utils) must read " << name << ": " << output;
        }
    }
}

// Tries the value parsers alone, with no layout and no started module, so a rule that changes
// shows up here apart from the elements that use it.
TEST(LayoutXmlReadingRules, FlagsIntegersRealsAndWords) {
    using namespace restrel::xml;
    for (const auto& [text, flag] : std::vector<std::pair<std::string, bool>>{
             {"false", false}, {"FALSE", true}, {"0", true}, {"", true}, {"true", true}, {" false", true}})
        EXPECT_EQ(ReadFlag(text), flag) << text;
    // As a double, 400 nines would be infinite, and in any integer type they overflow. Near the
    // limit, 4294967295 is still in range and becomes -1, while 4294967296 gives the largest value
    // and not the 0 that wrapping would give. Reading is decimal: "0x10" stops at the x and is 0.
    const std::string digits400(400, '9');
    // Within -2^31 .. 2^32 - 1 modulo 2^32; beyond it saturated at the signed ends, never wrapped.
    for (const auto& [text, value] : std::vector<std::pair<std::string, int32_t>>{
             {"4294967295", -1},
             {"  -12x", -12},
             {"+7", 7},
             {"2147483648", std::numeric_limits<int32_t>::min()},
             {"4294967296", std::numeric_limits<int32_t>::max()},
             {"99999999999999999999", std::numeric_limits<int32_t>::max()},
             {digits400, std::numeric_limits<int32_t>::max()},
             {"-2147483648", std::numeric_limits<int32_t>::min()},
             {"-2147483649", std::numeric_limits<int32_t>::min()},
             {"-99999999999999999999", std::numeric_limits<int32_t>::min()},
             {"0x10", 0},
             {"abc", 0}})
        EXPECT_EQ(ReadInteger(text), value) << text;
    EXPECT_EQ(ReadUnsigned(digits400), 0xFFFFFFFFu);
    EXPECT_EQ(ReadUnsigned("99999999999999999999"), 0xFFFFFFFFu);
    // A small negative number takes its two's complement, so -1 becomes the largest value; one far
    // below the range ends at 0, the low end of the type.
    EXPECT_EQ(ReadUnsigned("-1"), 0xFFFFFFFFu);
    EXPECT_EQ(ReadUnsigned("-99999999999999999999"), 0u);
    EXPECT_EQ(ReadUnsigned(std::string("-") + digits400), 0u);
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The name is copied because a later call of setlocale may overwrite the string that the
    // pointer refers to.
    const std::string saved = previous ? previous : "C";
    // German numbers use a comma as the decimal sign. A parser following the locale would read
    // "3,5" as 3.5 and stop at the point in "0.1"; the rows below require the opposite.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr)
        << "the de_DE.UTF-8 locale of the set-up is missing";
    // The third value is how many characters the number took. " -2.5e3x" takes 7, the leading
    // blank included and the x not. "1e" takes 1, since an exponent without digits is no part of
    // the number. Words such as inf and nan take nothing, yet "1e999" overflows to infinity.
    for (const auto& [text, value, used] : std::vector<std::tuple<std::string, double, size_t>>{
             {"0.10000000000000001", 0.1, 19},
             {" -2.5e3x", -2500.0, 7},
             {"1e", 1.0, 1},
             {"1.e+030", 1e30, 7},
             {"9.9999999999999995e-008", 1e-7, 23},
             {"0x1A", 0.0, 1},
             {"inf", 0.0, 0},
             {"nan", 0.0, 0},
             {"3,5", 3.0, 1},
             {".5", 0.5, 2},
             {"1e999", std::numeric_limits<double>::infinity(), 5},
             {"", 0.0, 0}}) {
        const char* end = nullptr;
        EXPECT_EQ(ReadReal(text.c_str(), &end), value) << text;
        // The end pointer is measured from the start of the same string, so a parser that gives
        // the right value but stops at the wrong place fails too.
        EXPECT_EQ(size_t(end - text.c_str()), used) << text;
    }
    // The locale belongs to the whole process; without this the tests that follow would run under
    // the German one.
    std::setlocale(LC_NUMERIC, saved.c_str());
    // The answer is the word's place in the table. Case matters: "Center" is not found and gives
    // 0, as does the empty word.
    EXPECT_EQ(ReadWord(u"center", kLineAlign.data(), kLineAlign.size()), 1);
    EXPECT_EQ(ReadWord(u"Center", kLineAlign.data(), kLineAlign.size()), 0);
    EXPECT_EQ(ReadWord(u"", kGrowth.data(), kGrowth.size()), 0);
}

// Hooks that count every call.
int g_hookCalls = 0;
// The hook record holds a plain function address, which a lambda with captures could not supply,
// so the count is kept in a global that the test sets to zero first.
void CountingHook(restrel::LayoutRecord*, void*) {
    ++g_hookCalls;
}

TEST_F(LayoutXmlReadTest, EncodingsRootsAndHooks) {
    // The effect type tells what happened. Each layout starts with 2: a successful read makes it
    // 3, and a read that emptied the layout without finding a Layout leaves 0.
    const std::string body =
        "<Layout><LayoutEffectInfo><EffectType>3</EffectType></LayoutEffectInfo></Layout>";
    // The version 9.9 must not stop the reading.
    const std::string file = "<LumaretLayouts Version=\"9.9\">" + body + "</LumaretLayouts>";
    // FF FE is the byte order mark of UTF-16LE. The declaration follows it in the same encoding.
    std::vector<uint8_t> marked = {0xFF, 0xFE};
    const std::vector<uint8_t> declared =
        Utf16le(u"<?xml version=\"1.0\" encoding=\"UTF-16\" ?>" + Widen(file));
    marked.insert(marked.end(), declared.begin(), declared.end());
    std::vector<uint8_t> padded = WriterBytes(file);
    padded.resize(padded.size() + 64, 0); // a reused block's tail after the root
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t result;
        int32_t effect;
    };
    // The reader looks for the layouts by name inside a foreign root, but also takes a Layout
    // directly under a root of any name. A Layout that sits only under Corvane_Title counts as
    // neither, so that case fails.
    const std::vector<Case> cases = {
        {"writer's form", WriterBytes(file), 0, 3},
        {"mark and declaration", marked, 0, 3},
        {"UTF-8", std::vector<uint8_t>(file.begin(), file.end()), 0, 3},
        {"NUL padding after the root", padded, 0, 3},
        {"envelope", WriterBytes("<E><Corvane_Title/><LumaretLayouts>" + body + "</LumaretLayouts></E>"), 0,
         3},
        {"any root name", WriterBytes("<Anything>" + body + "</Anything>"), 0, 3},
        {"envelope without layouts", WriterBytes("<E><Corvane_Title>" + body + "</Corvane_Title></E>"), -1,
         0},
        {"no Layout", WriterBytes("<LumaretLayouts><Other/></LumaretLayouts>"), -1, 0},
    };
    for (const Case& c : cases) {
        LDLayout layout = Keep(LDCreateLayout(1));
        LDSetEffectType(layout, 2);
        int32_t result = 0;
        Block block(c.bytes);
        result = ReadLayoutXmlDocument(layout, block.get());
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(LDGetEffectType(layout), c.effect) << c.what;
        // These files parse, so the layout was already cleared when no Layout turned up. That
        // differs from a failed parse, which changes nothing, as the end of this test shows.
        if (c.result != 0) {
            EXPECT_EQ(LDGetLayerCount(layout), 0u) << c.what << ": emptied before the Layout was looked for";
        }
    }
    // Hooks and listeners: set aside for the read, none called, each set one given back.
    g_hookCalls = 0;
    restrel::HookRecord list{reinterpret_cast<void*>(&CountingHook), nullptr};
    restrel::HookRecord change{reinterpret_cast<void*>(&CountingHook), nullptr};
    LDLayout layout = Keep(LDCreateLayout(1));
    LDSetChangeCallbacks(layout, &change);
    LDSetListChangedHook(layout, &list);
    // The canonical file holds every element kind, so reading it fills the tables whose changes
    // could reach a hook.
    const std::vector<uint8_t> canonical = WriterBytes(ReadFile(
        std::filesystem::path(CORVANE_SOURCE_DIR) / "title/document/tests/data/canonical-layout.xml"));
    Block block(canonical);
    EXPECT_EQ(ReadLayoutXmlDocument(layout, block.get()), 0);
    EXPECT_EQ(g_hookCalls, 0);
    // Compares addresses: the very records that were set must be back in their slots, not copies
    // of them.
    EXPECT_EQ(layout->hooks[restrel::kChangeHook], &change);
    EXPECT_EQ(layout->hooks[restrel::kListHook], &list);
    // Slots that were empty before the read must be empty after it, with nothing left from the
    // time the hooks were set aside.
    for (int slot :
         {restrel::kStyleHook, restrel::kShaderHook, restrel::kTextDescriptionHook, restrel::kSettingHook})
        EXPECT_EQ(layout->hooks[size_t(slot)], nullptr);
    // A failed parse touches no hook.
    Block broken(WriterBytes("<LumaretLayouts><Layout>"));
    // Taken after the good read, so what the failed parse has to leave alone is the full canonical
    // content.
    const std::vector<uint8_t> before = Write(layout);
    EXPECT_EQ(ReadLayoutXmlDocument(layout, broken.get()), -1);
    EXPECT_EQ(Write(layout), before);
    EXPECT_EQ(layout->hooks[restrel::kChangeHook], &change);
    // Both hook records are locals of this test. Clearing the slots leaves the layout with no
    // pointer to them once they are gone.
    LDSetChangeCallbacks(layout, nullptr);
    LDSetListChangedHook(layout, nullptr);
}

// Each of these files is refused with -1 before the layout is emptied, so the same layout is used
// throughout and must write the same text after every case.
TEST_F(LayoutXmlReadTest, HostileFilesFailAndLeaveTheLayoutAsItWas) {
    // The process id in the name keeps test runs going on at the same time from sharing the file.
    const std::filesystem::path secret =
        std::filesystem::temp_directory_path() / ("layout-secret-" + std::to_string(getpid()));
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // any reading begins.
    std::ofstream(secret) << "MARKER-4711";
    // Entity a has 10 characters and each next one repeats the one before ten times, so h would
    // expand to 100,000,000 characters out of a few hundred bytes.
    const std::string laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
        "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
        "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
        "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\"><!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">]>"
        "<LumaretLayouts><Layout><Layers><Layer><TextPage><TextLine Version=\"2\"><TRString>&h;</TRString>"
        "</TextLine></TextPage></Layer></Layers></Layout></LumaretLayouts>";
    // The entity names the file written above. If the parser loaded it, the marker text would
    // become the text of the line.
    const std::string external =
        "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + secret.string() +
        "\">]><LumaretLayouts><Layout><Layers><Layer><TextPage><TextLine Version=\"2\">"
        "<TRString>&x;</TRString></TextLine></TextPage></Layer></Layers></Layout></LumaretLayouts>";
    // Every element is closed again, so the text is well formed and its depth is the only thing
    // that can make the read fail.
    std::string nested = "<LumaretLayouts><Layout>";
    for (int i = 0; i < 100000; ++i) nested += "<a>";
    for (int i = 0; i < 100000; ++i) nested += "</a>";
    nested += "</Layout></LumaretLayouts>";
    const std::string whole =
        Utf8(WriterBytes("<LumaretLayouts><Layout><LayoutEffectInfo><EffectType>3</EffectType>"
                         "</LayoutEffectInfo></Layout></LumaretLayouts>"));
    std::u16string lone =
        u"<LumaretLayouts><Layout><Layers><Layer><TextPage><TextLine Version=\"2\"><TRString>a";
    // A high surrogate has to be followed by a low one, and here a plain b follows. The text is
    // put together from UTF-16 units because well-formed UTF-8 cannot hold such a character.
    lone += char16_t(0xD800);
    lone += u"b</TRString></TextLine></TextPage></Layer></Layers></Layout></LumaretLayouts>";
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"not XML", WriterBytes("this is not a layout")},
        {"truncated halfway", WriterBytes(whole.substr(0, whole.size() / 2))},
        {"a lone surrogate", Utf16le(lone)},
        {"U+0001 in text", WriterBytes("<LumaretLayouts><Layout><VLS>\x01</VLS></Layout></LumaretLayouts>")},
        {"billion laughs", WriterBytes(laughs)},
        {"external entity", WriterBytes(external)},
        {"100,000 nested elements", WriterBytes(nested)},
    };
    LDLayout layout = Keep(LDCreateLayout(1));
    LDSetEffectType(layout, 2);
    const std::vector<uint8_t> before = Write(layout);
    for (const auto& [what, bytes] : cases) {
        Block block(bytes);
        // Calls the entry point directly instead of through Read, which would make a new layout
        // each time and so could not show that an existing one is kept.
        EXPECT_EQ(LDReadLayoutXml(layout, block.get()), -1) << what;
        const std::vector<uint8_t> after = Write(layout);
        EXPECT_EQ(Utf8(after), Utf8(before)) << what;
        EXPECT_EQ(Utf8(after).find("MARKER"), std::string::npos) << what;
    }
    std::filesystem::remove(secret);
}

// A frame beyond the largest side fails the read, whatever its digits; the reason of every failed read
// (the parser's message with its line and column among them) reaches the debug log.
TEST_F(LayoutXmlReadTest, FramesBeyondTheLargestFailWithTheirReason) {
    std::vector<std::string> logged;
    // The sink holds a reference to logged, so it is taken away again before the test, and with it
    // the list, ends.
    win32::SetDebugOutputSink([&](const std::string& text) { logged.push_back(text); });
    const auto frame = [](const std::string& width, const std::string& height) {
        return File("<LayoutDimension Version=\"1\"><pXPIXELS>" + width + "</pXPIXELS><pYLINES>" + height +
                    "</pYLINES><pSCREENAR>1.</pSCREENAR></LayoutDimension>");
    };
    // The first width is read as an unsigned number and ends at 4294967295, and the height of -1
    // becomes the same value, which is why the messages name it. 8193 is the smallest side
    // refused; one side too large is enough.
    const std::vector<std::tuple<std::string, std::string, std::string>> refused = {
        {"99999999999999999999", "480", "a frame of 4294967295 x 480 beyond 8192"},
        {"720", "-1", "a frame of 720 x 4294967295 beyond 8192"},
        {"8193", "480", "a frame of 8193 x 480 beyond 8192"},
    };
    for (const auto& [width, height, reason] : refused) {
        logged.clear();
        int32_t result = 0;
        static_cast<void>(Read(frame(width, height), &result));
        EXPECT_EQ(result, -1) << width << " x " << height;
        // One failed read must log exactly one line. The count is asserted because the next line
        // takes the first entry.
        ASSERT_EQ(logged.size(), 1u) << width << " x " << height;
        EXPECT_NE(logged[0].find(reason), std::string::npos) << logged[0];
    }
    logged.clear();
    // 8192 itself is still allowed on both sides, and a read that succeeds logs nothing.
    const LDLayout largest = Read(frame("8192", "8192"));
    EXPECT_EQ(LDGetXPixels(largest), 8192u);
    EXPECT_EQ(LDGetYLines(largest), 8192u);
    EXPECT_TRUE(logged.empty());
    int32_t result = 0;
    // The line break puts VLS on the second line, where the end tag of Layout does not match it.
    // The log was empty up to here, so the one entry found below is this failure's.
    static_cast<void>(
        Read(WriterBytes("<LumaretLayouts><Layout>\n<VLS></Layout></LumaretLayouts>"), &result));
    EXPECT_EQ(result, -1);
    win32::SetDebugOutputSink(nullptr);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("Layout XML not read: "), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find(" at line 2, column "), std::string::npos) << "[" << logged[0] << "]";
}

// What a Layers section would make is checked against the file's bytes before anything is made: a kind
// of record beyond one per its share of the input fails the read with the reason in the debug log; the
// same records padded to their share are read.
TEST_F(LayoutXmlReadTest, CountsBeyondTheirShareOfTheFileFail) {
    // The head and tail wrap the repeated element so that the file stays well formed; share is the
    // number of input bytes that one record of the kind must have behind it.
    struct Kind {
        const char* what;
        std::string head, element, tail;
        size_t share;
    };
    // The DrawObject is left open here and closed by the tail, so the points fall inside it. Its
    // primitive is given because, without a GraphicSpec, nothing further of a graphic is read.
    const std::string graphic =
        "<DrawObject objectID=\"1\"><GraphicSpec><gPrimitive>17</gPrimitive></GraphicSpec>";
    const Kind kinds[] = {
        {"layers", "", "<Layer/>", "", 32},
        {"text chains", "<Layer><TextPage>", "<TextChain/>", "</TextPage></Layer>", 32},
        {"objects", "<Layer><DrawPage>", "<DrawObject/>", "</DrawPage></Layer>", 64},
        {"control points", "<Layer><DrawPage>" + graphic + "<PolyPoints>", "<Point/>",
         "</PolyPoints></DrawObject></DrawPage></Layer>", 16},
        {"render groups", "<Layer><MergeGroups>", "<Group/>", "</MergeGroups></Layer>", 16},
    };
    std::vector<std::string> logged;
    win32::SetDebugOutputSink([&](const std::string& text) { logged.push_back(text); });
    for (const Kind& kind : kinds) {
        // Enough to tell the two files apart. The element for a layer is 8 bytes, so 3000 take
        // 24,000 and at 32 bytes each allow about 750. Padded they take 40 bytes each, 120,000 in
        // all, which allows 3750.
        constexpr int kCount = 3000;
        std::string dense, padded;
        for (int i = 0; i < kCount; ++i) {
            dense += kind.element;
            // The blanks stand between elements and add only bytes, so both files describe the
            // same records.
            padded += kind.element + std::string(kind.share, ' ');
        }
        logged.clear();
        int32_t result = 0;
        // Read as UTF-8, where a character is one byte. In UTF-16 the same text would take twice
        // the bytes, and the 8 characters of a point would already fill its share of 16.
        static_cast<void>(Read(Utf8File("<Layers>" + kind.head + dense + kind.tail + "</Layers>"), &result));
        EXPECT_EQ(result, -1) << kind.what;
        ASSERT_EQ(logged.size(), 1u) << kind.what;
        EXPECT_NE(logged[0].find(std::to_string(kCount) + " " + kind.what + " in "), std::string::npos)
            << logged[0];
        logged.clear();
        static_cast<void>(Read(Utf8File("<Layers>" + kind.head + padded + kind.tail + "</Layers>"), &result));
        EXPECT_EQ(result, 0) << kind.what;
        EXPECT_TRUE(logged.empty()) << kind.what;
    }
    win32::SetDebugOutputSink(nullptr);
}

TEST_F(LayoutXmlReadTest, LongValuesAreCutToTheirFields) {
    const std::string many(5000, '7');
    // An attribute of 4,194,304 characters that no check below looks at: the read only has to get
    // past it.
    const std::string big(4u << 20, 'x');
    const std::string path(300, 'p');
    const std::string font(80, 'f');
    LDLayout layout = ReadOnly(
        Utf8File("<VLS><FileReference><fileString>" + path +
                 "</fileString><seClass>1</seClass><seCode>5</seCode></FileReference></VLS>"
                 "<TextDescriptions><TextDescription Reference=\"9\" Version=\"" +
                 many + "\"><TypeSpec><fifullName>" + font + "</fifullName><fifontFamilyName>" + font +
                 "</fifontFamilyName></TypeSpec></TextDescription></TextDescriptions>"
                 "<Layers Big=\"" +
                 big + "\"><Layer><TextPage><TextLine objectID=\"" + many +
                 "\" Version=\"2\"><TRString>t</TRString><LayoutTag><fileString>" + font + font +
                 "</fileString></LayoutTag></TextLine></TextPage></Layer></Layers>"));
    const auto reference = layout->tables.fileReferences.begin();
    ASSERT_NE(reference, layout->tables.fileReferences.end());
    // The 300 characters of the path are cut to 259. The tag's name of twice 80 characters is cut
    // to 74 below, so each field has its own limit.
    EXPECT_EQ(reference->second.fileString.size(), 259u);
    ASSERT_EQ(layout->tables.layoutTags.size(), 1u);
    EXPECT_EQ(layout->tables.layoutTags.begin()->second.fileString.size(), 74u);
    EXPECT_TRUE(LDTextDescriptionExists(layout, 9)) << "the over-long font names were cut, not refused";
}

// Covers shaders, textures, styles and text descriptions in one file. It uses the reader alone, so
// the values checked are the ones it stored.
TEST_F(LayoutXmlReadTest, ResourcesByTheirEdgeCases) {
    LDLayout layout = ReadOnly(File(
        "<Shaders><Shader><cReference>5</cReference><ColorSpec><red>1</red></ColorSpec><ColorSpec><red>2</"
        "red>"
        "</ColorSpec><ColorSpec><red>3</red></ColorSpec></Shader>"
        "<Shader><cReference>6</cReference><ColorSpec "
        "index=\"3\"><red>300</red></ColorSpec><ColorSpec><blue>9</blue>"
        "</ColorSpec><ColorSpec "
        "index=\"7\"><red>8</red></ColorSpec></Shader><Shader><colorOption>2</colorOption></Shader></Shaders>"
        "<Textures><Texture><scaleX>2</scaleX></Texture></Textures>"
        "<Styles><Style><StyleBase><styleRef>20</styleRef></StyleBase><FragmentList>"
        "<Fragment><painterMix>1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 </painterMix></Fragment>\n  "
        "<Fragment><painterMix>1 2  3 4 5 6 7 8 9 10 11 12 13 14 15 16</painterMix></Fragment>"
        "<Fragment><painterMix>300 0x10 010  </painterMix></Fragment></FragmentList>"
        "<ShaderList><ShaderRef PainterNumber=\"4294967295\"><shaderRef>5</shaderRef></ShaderRef>"
        "<ShaderRef "
        "PainterNumber=\"3\"><shaderRef>9</shaderRef><shaderRef>5</shaderRef></ShaderRef></ShaderList></"
        "Style>"
        "<Style><StyleBase><type>2</type></StyleBase></Style></Styles>"
        "<TextDescriptions><TextDescription Reference=\"0\"><TypeSpec/></TextDescription>"
        "<TextDescription><TypeSpec/></TextDescription></TextDescriptions>"));
    restrel::ShaderData s{};
    s.version = 4;
    ASSERT_TRUE(restrel::GetShader(layout, 5, &s));
    // A ColorSpec without an index takes the next slot in order, so these three fill slots 0, 1
    // and 2.
    EXPECT_EQ(s.colors[0].red, 1);
    EXPECT_EQ(s.colors[1].red, 2);
    EXPECT_EQ(s.colors[2].red, 3);
    ASSERT_TRUE(restrel::GetShader(layout, 6, &s));
    EXPECT_EQ(s.colors[3].red, 44) << "the low 8 bits of 300";
    // The first ColorSpec went to slot 3 by its index but still moved the counter on from 0 to 1,
    // so the one after it lands in slot 1 and not in slot 0 or 4.
    EXPECT_EQ(s.colors[1].blue, 9) << "the counter counts the indexed slot too";
    EXPECT_EQ(restrel::NextShader(layout, 6), 0u) << "a shader without cReference is not stored";
    // The texture of file id 0, with the reader's defaults (not the model's new record).
    const uint32_t texture = restrel::NextTexture(layout, 0);
    restrel::TextureData t{};
    t.version = 7;
    ASSERT_TRUE(restrel::GetTexture(layout, texture, &t));
    EXPECT_EQ(t.scaleX, 2.0);
    EXPECT_EQ(t.compositeRule, 4);
    EXPECT_EQ(t.tileX, 1);
    EXPECT_EQ(t.tileY, 1);
    EXPECT_EQ(t.textureMix, 1.0);
    EXPECT_EQ(restrel::NextTexture(layout, texture), 0u);
    // Fragments numbered by the Fragment elements alone: the line break between the first two counts not.
    ASSERT_EQ(restrel::GetFragmentCount(layout, 20), 3u);
    // In the second row the doubled blank counts as one more step: the 3 is read twice, the rest
    // move up a place and the 16 no longer fits. The third row keeps the low byte of 300, which is
    // 44, and takes prefixes into account: 0x10 is 16 and the octal 010 is 8. Missing entries are
    // 0.
    const std::vector<std::vector<uint8_t>> mixes = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
                                                     {1, 2, 3, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
                                                     {44, 16, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
    for (uint32_t i = 0; i < 3; ++i) {
        restrel::FragmentRecord f{};
        f.version = 5;
        ASSERT_TRUE(restrel::GetFragment(layout, 20, i, &f));
        EXPECT_EQ(std::vector<uint8_t>(f.painterMix, f.painterMix + 16), mixes[i]) << "fragment " << i;
    }
    // PainterNumber 4294967295 is -1 as a signed number, and the shader is found under that.
    EXPECT_EQ(restrel::GetStylePainterShader(layout, 20, -1), 5u);
    EXPECT_EQ(restrel::GetStylePainterShader(layout, 20, 3), 5u) << "the later shaderRef of a painter wins";
    restrel::StyleBaseRecord base{};
    base.version = 4;
    // The second style has no number of its own in the file, so it can be reached only as the one
    // that comes after style 20.
    const uint32_t unnamed = restrel::NextStyle(layout, 20);
    ASSERT_NE(unnamed, 0u) << "a StyleBase without styleRef is the style of file id 0";
    ASSERT_TRUE(restrel::GetStyleBase(layout, unnamed, &base));
    EXPECT_EQ(base.type, 2u);
    // Neither a Reference of 0 nor a missing one makes a description.
    EXPECT_EQ(restrel::NextTextDescription(layout, 0), 0u) << "descriptions without a positive Reference";
}

// A style's own ID names it; its styleRef then names the style it borrows from. A fragment whose number
// (its place among the list's Fragment elements) is past 4,096 is passed over; other elements between
// them take no number.
TEST_F(LayoutXmlReadTest, StylesByTheirIdAndFragmentsWithinTheLimit) {
    // The x element and the line break stand between the first two fragments, so the count below
    // would be off if either took a number.
    std::string padding = "<x/>\n";
    // With the one before and the one after there are 4102 fragments, numbered 0 to 4101. Number
    // 4096 is the last one stored, so the style ends up with 4097 and the final five are passed
    // over.
    for (int i = 0; i < 4100; ++i) padding += "<Fragment/>";
    LDLayout layout =
        ReadOnly(File("<Styles><Style ID=\"41\"><StyleBase><styleRef>40</styleRef><type>3</type>"
                      "</StyleBase><FragmentList><Fragment/>" +
                      padding + "<Fragment/></FragmentList></Style></Styles>"));
    EXPECT_TRUE(LDStyleExists(layout, 41));
    EXPECT_FALSE(LDStyleExists(layout, 40)) << "styleRef does not name the element's own style";
    restrel::StyleBaseRecord base{};
    base.version = 4;
    ASSERT_TRUE(restrel::GetStyleBase(layout, 41, &base));
    EXPECT_EQ(base.type, 3u);
    EXPECT_EQ(restrel::GetFragmentCount(layout, 41), 4097u);
}

// 20-digit numbers in a fragment's signed field (annotation, int32) and unsigned one
// (placeHolderShaderIndex, u32): each saturates at its own type's ends, never at the other's.
TEST_F(LayoutXmlReadTest, NumbersBeyondTheRangeSaturateAtTheirFieldsEnds) {
    struct Row {
        const char* text;
        int32_t annotation;
        uint32_t placeHolderShaderIndex;
    };
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max(), kMin = std::numeric_limits<int32_t>::min();
    // 18446744073709551616 is 2^64 and would come out as 0 if it wrapped in 64 bits; 10^19 still
    // fits an unsigned 64-bit number but not a signed one. -3000000000 is below the signed range,
    // so annotation takes the minimum, while the unsigned field gets 2^32 - 3000000000 =
    // 1294967296.
    const Row rows[] = {{"99999999999999999999", kMax, 0xFFFFFFFFu},
                        {"18446744073709551616", kMax, 0xFFFFFFFFu},
                        {"+10000000000000000000", kMax, 0xFFFFFFFFu},
                        // A minus sign in an unsigned field: the two's complement of a 32-bit value,
                        // the field's low end beyond.
                        {"-99999999999999999999", kMin, 0u},
                        {"-18446744073709551616", kMin, 0u},
                        {"-10000000000000000000", kMin, 0u},
                        {"-4294967296", kMin, 0u},
                        {"-4294967295", kMin, 1u},
                        {"-3000000000", kMin, 1294967296u},
                        {"4294967295", -1, 0xFFFFFFFFu},
                        {"-1", -1, 0xFFFFFFFFu},
                        {"-2147483648", kMin, 0x80000000u}};
    for (const Row& row : rows) {
        // Adds the row's text to each failure message inside the loop, as the checks themselves do
        // not name it.
        SCOPED_TRACE(row.text);
        const std::string value = row.text;
        LDLayout layout =
            ReadOnly(File("<Styles><Style><StyleBase><styleRef>20</styleRef></StyleBase>"
                          "<FragmentList><Fragment><annotation>" +
                          value + "</annotation><placeHolderShaderIndex>" + value +
                          "</placeHolderShaderIndex></Fragment></FragmentList></Style></Styles>"));
        restrel::FragmentRecord f{};
        f.version = 5;
        ASSERT_TRUE(restrel::GetFragment(layout, 20, 0, &f));
        EXPECT_EQ(f.annotation, row.annotation);
        EXPECT_EQ(f.placeHolderShaderIndex, row.placeHolderShaderIndex);
    }
}

TEST_F(LayoutXmlReadTest, LayoutSectionsByTheirEdgeCases) {
    // A list pairs each position with the entry of the same place. 0x1 is 1 and the octal 010 is
    // 8, which gives two stops; the third position, 30, has no partner and is left out.
    const std::string tabs = "<LayoutTabs><TabList><Direction>LeftToRight</Direction><Style>Other</Style>"
                             "<tabPos>10.5 20 30</tabPos><tabJust>0x1 010</tabJust></TabList></LayoutTabs>";
    LDLayout layout = ReadOnly(File(
        "<Layers/><LayoutEffectInfo><EffectType>1</EffectType></LayoutEffectInfo>"
        "<LayoutEffectInfo><EffectType>2</EffectType></LayoutEffectInfo><LayoutDimension/>" +
        tabs +
        "<LayoutAttributes><SafeTitleArea><left>0.2</left><top>0.2</top><right>0.8</right></SafeTitleArea>"
        "<SafeActionArea><left>0.3</left><top>0.3</top><right>0.7</right><bottom>0.7</bottom></"
        "SafeActionArea>"
        "</LayoutAttributes><Background "
        "Version=\"1\"><ShaderReference>8</ShaderReference><On>FALSE</On></Background>"
        "<Shaders><Shader><cReference>8</cReference><ColorSpec><red>5</red></ColorSpec></Shader></Shaders>"
        "<GraphicObjectDefaults><endCapType></endCapType><lineWidth>3</lineWidth>"
        "<roundCornerFillets>1 2 x 4</roundCornerFillets></GraphicObjectDefaults>"
        "<VLS><FileReference><fileString>a.png</fileString><seClass>2</seClass><seCode>7</seCode></"
        "FileReference></VLS>"
        "<Textures><Texture><textureRef>3</textureRef><textureNameRef>7</textureNameRef></Texture></"
        "Textures>"));
    // Of two sections of the same kind the later one holds.
    EXPECT_EQ(LDGetEffectType(layout), 2);
    // An empty LayoutDimension leaves the size and the aspect at zero.
    EXPECT_EQ(layout->pXPIXELS, 0u);
    EXPECT_EQ(layout->pSCREENAR, 0.0);
    double area[4], defaults[4];
    LDGetSafeTitleArea(layout, area);
    // Called without a layout, the query answers with the defaults. The title area lacks its
    // bottom, so none of its three given sides is used; the action area has all four and is.
    LDGetSafeTitleArea(nullptr, defaults);
    EXPECT_EQ(std::vector<double>(area, area + 4), std::vector<double>(defaults, defaults + 4));
    LDGetSafeActionArea(layout, area);
    EXPECT_EQ(area[0], 0.3);
    const std::vector<restrel::TabStop> stops = {{1, 10.5}, {8, 20.0}};
    // One list under LayoutTabs serves every row of the chain defaults.
    for (const restrel::ChainDefaultRow& row : layout->defaults.chainDefaults) EXPECT_EQ(row.tabs, stops);
    restrel::ShaderData s{};
    s.version = 4;
    ASSERT_TRUE(restrel::GetShader(layout, 8, &s));
    EXPECT_EQ(s.colorOption, 4u);
    EXPECT_EQ(s.colors[0].red, 0) << "the older background's conversion follows the Shaders pass";
    EXPECT_EQ(s.colors[0].xpar, 255);
    EXPECT_EQ(s.colors[3].xpar, 255);
    EXPECT_EQ(s.colors[4].red, 250);
    // On starts as 0 here, so the 1 checked below must come from the layout.
    restrel::BackgroundData background{4, 0, 0, 0};
    restrel::GetBackground(layout, &background);
    EXPECT_EQ(background.ShaderReference, 8u);
    EXPECT_EQ(background.On, 1) << "only \"false\" is false";
    restrel::GraphicDefaultsData g{};
    g.version = 2;
    restrel::GetGraphicDefaults(layout, &g);
    EXPECT_EQ(g.endCapType, 2u) << "an empty word keeps the field";
    EXPECT_EQ(g.lineWidth, 3.0);
    // The list ends at the x. The first two entries are taken, and the last two keep 37.5 although
    // a 4 follows.
    EXPECT_EQ(std::vector<double>(g.roundCornerFillets, g.roundCornerFillets + 4),
              (std::vector<double>{1.0, 2.0, 37.5, 37.5}));
    restrel::TextureData t{};
    t.version = 7;
    ASSERT_TRUE(restrel::GetTexture(layout, 3, &t));
    // The file calls the reference 7, but reading gives it the model's first number. The texture's
    // 7 can be translated to that only if the references are already known.
    EXPECT_EQ(t.textureNameRef, uint32_t(restrel::kFirstFileReference)) << "the VLS section is read first";
}

// One file with two layers. Its ids clash, its runs and lists do not match the text, and a group
// names an object that does not exist.
TEST_F(LayoutXmlReadTest, LayersAndObjectsByTheirEdgeCases) {
    LDLayout layout = ReadOnly(File(
        "<Layers>\n<Layer><TextPage><TextChain><TextLine objectID=\"7\" "
        "Version=\"2\"><TRString>a\nb\tc</TRString>"
        "<RunLengthEncodedCharacterAttributes><CharacterAttributes RunCount=\"9\" TXKerning=\"4\"/>"
        "<CharacterAttributes RunCount=\"1\" TXKerning=\"2\"/></RunLengthEncodedCharacterAttributes>"
        "<LayoutTag><seClass>2</seClass><fileString>written</fileString></LayoutTag></TextLine>"
        "<TextLine objectID=\"3\"><TRString>xy</TRString><TXKerning Size=\"3\">1.5  2</TXKerning></TextLine>"
        "</TextChain></TextPage>"
        "<DrawPage><DrawObject objectID=\"7\"><LineParameters LineWidth=\"9\"/></DrawObject>"
        "<DrawObject objectID=\"12\"><GraphicSpec><gPrimitive>11</gPrimitive></GraphicSpec>"
        "<GraphicGeometry><gSizeX>0</gSizeX></GraphicGeometry></DrawObject>"
        "<DrawObject "
        "objectID=\"13\"><GraphicSpec><gPrimitive>14</gPrimitive></GraphicSpec></DrawObject></DrawPage>"
        "<MergeGroups><Group><ObjectID value=\"7\"/><ObjectID "
        "value=\"99\"/><opacity>0.5</opacity></Group></MergeGroups>"
        "</Layer>\n<Layer/>\n</Layers>"));
    EXPECT_EQ(LDGetLayerCount(layout), 2u) << "only Layer elements count";
    const restrel::TE_RECORD* seven = restrel::LookupTextObject(*layout, 7);
    const restrel::TE_RECORD* three = restrel::LookupTextObject(*layout, 3);
    ASSERT_TRUE(seven && three);
    // Both lines stand in one TextChain, so they share a key even though their ids are out of
    // order.
    EXPECT_EQ(seven->chainKey, three->chainKey);
    std::u16string text;
    for (const restrel::TextCharacter& c : seven->characters) text.push_back(char16_t(c.code));
    EXPECT_EQ(text, std::u16string(u"ab\tc") + char16_t(0)) << "the line break dropped, the tab kept";
    // The text has five records, the closing zero included, and the first run claims nine. It is
    // dropped as a whole, not clipped.
    EXPECT_EQ(seven->characters[0].kerning, 0.0) << "a run past the records changes nothing";
    EXPECT_EQ(seven->characters[9 < seven->characters.size() ? 9 : 0].kerning, 0.0);
    // The tab, x, y and the closing zero.
    ASSERT_EQ(three->characters.size(), 4u) << "a TextLine without Version starts with a tab";
    EXPECT_EQ(three->characters[0].code, 9);
    // The kerning list starts at the x, after the added tab. Its doubled blank makes an empty
    // entry that reads as 0, so the 2 falls on the closing record. In painterMix the same doubled
    // blank repeats a number instead.
    EXPECT_EQ(three->characters[1].kerning, 1.5);
    EXPECT_EQ(three->characters[2].kerning, 0.0);
    EXPECT_EQ(three->characters[3].kerning, 2.0);
    // The upper 16 bits of the key hold the object's id, here 7.
    const auto tag = layout->tables.layoutTags.find(7u << 16 | 5);
    ASSERT_NE(tag, layout->tables.layoutTags.end());
    EXPECT_EQ(tag->second.fileString, u"written") << "the writer's fileString is read";
    // A repeated objectID: the graphic gets a new id and the map sends 7 to it.
    ASSERT_EQ(layout->pages[0]->drawObjects.size(), 3u);
    const restrel::GE_RECORD* repeated = layout->pages[0]->drawObjects[0];
    // The text line was read first and keeps the 7. The graphic still holds its place at the front
    // of the page under another id.
    EXPECT_NE(repeated->id, 7);
    EXPECT_EQ(repeated->lineWidth, 0.0) << "without GraphicSpec nothing more is read";
    ASSERT_EQ(layout->pages[0]->groups.size(), 1u);
    // The group's 7 leads to the graphic under its new id and not to the text line. The 99 matches
    // no object and is left out.
    EXPECT_EQ(layout->pages[0]->groups[0].members, std::vector<uint16_t>{repeated->id});
    EXPECT_EQ(layout->pages[0]->groups[0].opacity, 0.5);
    const restrel::GE_RECORD* winding = restrel::LookupGraphicObject(*layout, 12);
    ASSERT_NE(winding, nullptr);
    // Primitive 11 from the file becomes 18 with winding turned on, and its width of 0 is raised
    // to 0.0001. Primitive 14 becomes 1, as the last check shows.
    EXPECT_EQ(winding->primitive, 18u);
    EXPECT_EQ(winding->windBeziers, 1);
    EXPECT_EQ(winding->size.x, 0.0001);
    EXPECT_EQ(restrel::LookupGraphicObject(*layout, 13)->primitive, 1u);
}

// Older forms, each in a small hand-written file.
TEST_F(LayoutXmlReadTest, OlderFormsAreRead) {
    // Puts several forms into one file: tab lists directly under LayoutTabs, TPages and GPages in
    // place of TextPage and DrawPage, GraphicPage for DrawObject, styles given by ranges of the
    // text, and one fillet for all corners.
    LDLayout layout = ReadOnly(File(
        "<LayoutTabs><tabPos>5 6</tabPos><tabJust>2 3</tabJust><tabPos>99</tabPos></LayoutTabs>"
        "<TextDescriptions><TextDescription Reference=\"4\"><TypeSpec><txHeight>50</txHeight></TypeSpec>"
        "</TextDescription></TextDescriptions>"
        "<Styles><Style><StyleBase><styleRef>30</styleRef></StyleBase></Style></Styles>"
        "<Layers><Layer><TPages><TextLine objectID=\"2\" Version=\"2\"><TRString>abc</TRString>"
        "<TextDescriptionReference><Reference>4</Reference></TextDescriptionReference>"
        "<BaseID><styleRef>30</styleRef></BaseID><SubTextRecords><SubTextRecord><AppliedRange><subFirst>1</"
        "subFirst>"
        "<subLength>4294967295</subLength></AppliedRange><BaseID><styleRef>31</styleRef></BaseID></"
        "SubTextRecord>"
        "</SubTextRecords><BoxData><active>true</active></BoxData></TextLine></TPages>"
        "<GPages><GraphicPage objectID=\"5\"><GraphicSpec><gPrimitive>17</gPrimitive></GraphicSpec>"
        "<GraphicGeometry><gFillet>2.5</gFillet></GraphicGeometry></GraphicPage></GPages></Layer></Layers>"));
    const std::vector<restrel::TabStop> stops = {{2, 5.0}, {3, 6.0}};
    EXPECT_EQ(layout->defaults.chainDefaults[7].tabs, stops) << "the first list under LayoutTabs alone";
    const restrel::TE_RECORD* line = restrel::LookupTextObject(*layout, 2);
    ASSERT_NE(line, nullptr);
    // Active BoxData is what makes the line a box text.
    EXPECT_EQ(line->enclosingType, uint32_t(restrel::kBoxText));
    ASSERT_EQ(line->characters.size(), 4u);
    // The line's own style and description fill its records first; the ranges are laid over them
    // afterwards.
    EXPECT_EQ(line->characters[0].style, 30u);
    EXPECT_EQ(line->characters[0].textDescription, 4u);
    // The range's style is 31 (created on mention); it reaches to the end, clipped to the records.
    EXPECT_EQ(line->characters[1].style, 31u);
    EXPECT_EQ(line->characters[3].style, 31u);
    EXPECT_EQ(line->characters[1].textDescription, 0u)
        << "a range without a description leaves the line's own";
    const restrel::GE_RECORD* graphic = restrel::LookupGraphicObject(*layout, 5);
    ASSERT_NE(graphic, nullptr);
    // The single gFillet is copied to all eight entries. The round brackets matter: with braces
    // the vector would hold the two values 8 and 2.5.
    EXPECT_EQ(std::vector<double>(graphic->fillets, graphic->fillets + 8), std::vector<double>(8, 2.5));
}

// Where the ranges of a line's records overlap, the later record's style holds; characters no record
// reaches keep the line's own.
TEST_F(LayoutXmlReadTest, OverlappingRangesTakeTheLaterRecordsStyle) {
    // Builds one range: a first character, a length and the style to set on it.
    const auto record = [](int first, int length, int style) {
        return "<SubTextRecord><AppliedRange><subFirst>" + std::to_string(first) + "</subFirst><subLength>" +
               std::to_string(length) + "</subLength></AppliedRange><BaseID><styleRef>" +
               std::to_string(style) + "</styleRef></BaseID></SubTextRecord>";
    };
    LDLayout layout = ReadOnly(File(
        "<Styles><Style><StyleBase><styleRef>30</styleRef></StyleBase></Style></Styles>"
        "<Layers><Layer><TPages><TextLine objectID=\"2\" Version=\"2\"><TRString>abcdefgh</TRString>"
        "<BaseID><styleRef>30</styleRef></BaseID><SubTextRecords>" +
        record(0, 6, 31) + record(2, 1, 32) + record(1, 4, 33) + record(4, 2, 34) + record(7, 0, 35) +
        "</SubTextRecords><BoxData><active>true</active></BoxData></TextLine></TPages></Layer></Layers>"));
    const restrel::TE_RECORD* line = restrel::LookupTextObject(*layout, 2);
    ASSERT_NE(line, nullptr);
    std::vector<uint32_t> styles;
    for (const auto& character : line->characters) styles.push_back(character.style);
    // The nine records are the eight letters and the closing zero. Style 31 covers 0 to 5, 32
    // takes 2, 33 takes 1 to 4 and so covers the 32 again, and 34 takes 4 and 5. The range of
    // length 0 changes nothing, so 6 to 8 keep 30.
    const std::vector<uint32_t> expected = {31, 33, 33, 33, 34, 34, 30, 30, 30};
    EXPECT_EQ(styles, expected);
}

TEST_F(LayoutXmlReadTest, EntryPointCopiesTheBlockAndAnswersAsTheCallerNeeds) {
    LDLayout layout = Keep(LDCreateLayout(1));
    const std::vector<uint8_t> bytes =
        File("<LayoutEffectInfo><EffectType>1</EffectType></LayoutEffectInfo>");
    Block block(bytes);
    // Release returns the count that is left, so adding a reference and releasing it reads the
    // count without changing it.
    block.get()->AddRef();
    const int32_t references = block.get()->Release();
    EXPECT_EQ(LDReadLayoutXml(nullptr, block.get()), -30);
    // The flag is cleared by hand so that the check after the call can tell whether anything was
    // recalculated.
    layout->tables.contentExtentValid = 0;
    EXPECT_EQ(LDReadLayoutXml(layout, nullptr), -30);
    EXPECT_EQ(layout->tables.contentExtentValid, 0u) << "nothing recalculated";
    Block empty({});
    // An empty block is an argument in order but no XML, so it gets the -1 of a failed parse and
    // not the -30 of a missing argument.
    EXPECT_EQ(LDReadLayoutXml(layout, empty.get()), -1);
    EXPECT_EQ(LDReadLayoutXml(layout, block.get()), 0);
    EXPECT_EQ(LDGetEffectType(layout), 1);
    EXPECT_NE(layout->tables.contentExtentValid, 0u) << "recalculated after the read";
    block.get()->AddRef();
    EXPECT_EQ(block.get()->Release(), references) << "the caller's block keeps its count";
    // No access to the caller's block may be left open after the read. Its bytes are compared
    // next, since reading must not alter them.
    EXPECT_EQ(block.get()->AccessCount(), 0);
    std::vector<uint8_t> after(bytes.size());
    block.get()->Read(after.data(), uint32_t(after.size()));
    EXPECT_EQ(after, bytes);
}

// What xmllint counts in each fixture equals what the reader made of it.
// The canonical file indented by xmllint --format reads as the same layout: what is written of it is
// what is written of the file itself (styles keep their fragment counts, 162 stay 162).
TEST_F(LayoutXmlReadTest, AFileIndentedByXmllintReadsAsTheSameLayout) {
    ToolFolder folder("layout-read");
    const std::vector<uint8_t> canonical = WriterBytes(ReadFile(
        std::filesystem::path(CORVANE_SOURCE_DIR) / "title/document/tests/data/canonical-layout.xml"));
    const std::string file = folder.Store(canonical, "canonical.xml");
    const std::string indented = (folder.Path() / "indented.xml").string();
    int status = 0;
    const std::string output = RunTool("xmllint --format -o '" + indented + "' '" + file + "' 2>&1", status);
    ASSERT_EQ(status, 0) << "xmllint (libxml2-utils) must indent the file: " << output;
    const std::string text = ReadFile(indented);
    // Without this check a tool that changed nothing would let the test pass without trying any
    // indentation.
    ASSERT_NE(text.find("\n  <"), std::string::npos) << "xmllint indented nothing";
    // Taken just as the tool wrote them, not passed through WriterBytes, so the reader meets the
    // tool's own encoding.
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    LDLayout plain = Read(canonical);
    LDLayout formatted = Read(bytes);
    // Indenting puts text nodes between the Fragment elements. If those took numbers, the fragment
    // counts would grow, and comparing style by style shows where.
    for (uint32_t style = restrel::NextStyle(plain, 0); style != 0; style = restrel::NextStyle(plain, style))
        EXPECT_EQ(restrel::GetFragmentCount(formatted, style), restrel::GetFragmentCount(plain, style))
            << "style " << style;
    EXPECT_EQ(Utf8(Write(formatted)), Utf8(Write(plain)));
}

TEST_F(LayoutXmlReadTest, XmllintCountsWhatTheReaderMade) {
    ToolFolder folder("layout-read");
    const std::vector<uint8_t> canonical = WriterBytes(ReadFile(
        std::filesystem::path(CORVANE_SOURCE_DIR) / "title/document/tests/data/canonical-layout.xml"));
    // Adds what the count needs at its simplest: one line outside a chain, one inside, and two
    // groups with one existing member each.
    const std::vector<uint8_t> small = File(
        "<Layers><Layer><TextPage><TextLine objectID=\"4\"/><TextChain><TextLine objectID=\"5\"/></TextChain>"
        "</TextPage><DrawPage><DrawObject objectID=\"6\"/></DrawPage><MergeGroups><Group><ObjectID "
        "value=\"6\"/>"
        "</Group><Group><ObjectID value=\"4\"/></Group></MergeGroups></Layer></Layers>");
    for (const auto& [name, bytes] :
         {std::pair{"canonical.xml", &canonical}, std::pair{"small.xml", &small}}) {
        const std::string file = folder.Store(*bytes, name);
        // Runs an XPath count over the stored file and turns the printed number into an integer;
        // the exit status is checked first, as the output may hold an error message instead.
        auto count = [&](const char* element) {
            int status = 0;
            const std::string output = RunTool(
                std::string("xmllint --xpath 'count(//") + element + ")' '" + file + "' 2>&1", status);
            EXPECT_EQ(status, 0) << "xmllint (libxml2-utils) must count " << element << ": " << output;
            return std::atoi(output.c_str());
        };
        LDLayout layout = Read(*bytes);
        size_t texts = 0, graphics = 0, groups = 0;
        for (const auto& page : layout->pages) {
            graphics += page->drawObjects.size();
            for (const restrel::TextChain& chain : page->chains) texts += chain.lines.size();
            // A group without members does not count as one read from a Group element.
            for (const restrel::RenderGroup& group : page->groups) groups += group.members.empty() ? 0 : 1;
        }
        EXPECT_EQ(count("TextLine"), int(texts)) << name;
        EXPECT_EQ(count("DrawObject"), int(graphics)) << name;
        EXPECT_EQ(count("Group"), int(groups)) << name;
    }
}

// A graphic of no primitive is dropped when a load is finished, and its render group with it: the
// saved layout names no object that is not there (xmllint counts one graphic and one group).
TEST_F(LayoutXmlReadTest, AGraphicDroppedAtTheLoadsEndTakesItsGroup) {
    const std::vector<uint8_t> bytes = File(
        "<Layers><Layer><DrawPage><DrawObject objectID=\"6\"><GraphicSpec><gPrimitive>1</gPrimitive>"
        "</GraphicSpec></DrawObject><DrawObject objectID=\"7\"/></DrawPage><MergeGroups><Group><ObjectID "
        "value=\"6\"/></Group><Group><ObjectID value=\"7\"/></Group></MergeGroups></Layer></Layers>");
    // Goes through LDLoadLayout because dropping such graphics belongs to finishing a load. The
    // plain read keeps them, as the small file of the test before this one shows.
    LDLayout layout = Keep(LDCreateLayout(0));
    Block block(bytes);
    ASSERT_EQ(LDLoadLayout(layout, block.get()), 1);
    EXPECT_TRUE(LDIsGraphicObject(layout, 6));
    EXPECT_FALSE(LDIsGraphicObject(layout, 7)) << "no primitive";
    // Object 7 is gone, so a group still naming it would be listed here.
    EXPECT_EQ(document_test::DanglingGroupMembers(layout), (std::vector<std::pair<uint32_t, uint32_t>>{}));
    EXPECT_EQ(LDGetGroupCount(layout, 0), 1u);
    ToolFolder folder("layout-read-groups");
    // Counts in the saved file as well, since the groups left in memory do not prove what the
    // writer puts out.
    const std::string file = folder.Store(Write(layout), "saved.xml");
    for (const char* element : {"DrawObject", "Group"}) {
        int status = 0;
        const std::string output =
            RunTool(std::string("xmllint --xpath 'count(//") + element + ")' '" + file + "' 2>&1", status);
        EXPECT_EQ(status, 0) << "xmllint (libxml2-utils) must count " << element << ": " << output;
        EXPECT_EQ(std::atoi(output.c_str()), 1) << element;
    }
}

} // namespace layout_xml_reader_test
