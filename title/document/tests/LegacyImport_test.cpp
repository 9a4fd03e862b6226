// The import of the older binary layout format through its exports. No files of the older tool exist
// here: images are built in the test with explicit little-endian puts from the format's tables, and the
// imported layout is dumped as text and compared with what those tables say.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ios>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "outside/win32/files/Drives.h"
#include "title/document/Restrel.h"
#include "title/document/model/LegacyImport.h"
#include "title/document/model/Looks.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/tests/DocumentTesting.h"
#include "title/document/tests/FontFileGlyphs.h"

namespace legacy_import_test {
namespace {

using restrel::kLegacyImageSize;

// One line of text: its character codes, id, baseline and x, and flags (bit 5: the group bit).
struct LineFields {
    std::vector<uint16_t> codes;
    uint16_t id = 0;
    int16_t baseline = 100, x = 50;
    uint16_t flags = 0;
    uint8_t lookByte = 0; // +6: look key and bit 7
    int16_t height = 40;
    int8_t tracking = 0;
    uint8_t caps = 0; // +14
    int16_t font = 1;
    int8_t edge = 0; // +11: edge size
};

// A draw record's fields.
struct DrawFields {
    uint8_t primitive = 1;
    uint8_t look = 1;
    int8_t fillet = 0;
    uint16_t id = 0;
    uint16_t angleAndFillet = 0;
    int8_t logo = 0;
    int16_t x = 0, y = 0, width = 0, height = 0;
    int16_t text = -1, points = -1;
};

class ImageBuilder {
public:
    ImageBuilder() : bytes(kLegacyImageSize, 0) {
        Put16(6, 720);
        Put16(8, 480);
        PutF32(5348, 1.0f);
        for (size_t p = 0; p < 10; ++p) {
            Put16(62 + 2 * p, -1);
            Put16(2414 + 2 * p, -1);
        }
        Put16(5312, -1);
        Put16(5374, -1);
        Put16(5240, 0);
    }

    void Put8(size_t at, uint8_t v) { bytes.at(at) = v; }
    void Put16(size_t at, int32_t v) {
        Put8(at, uint8_t(v));
        Put8(at + 1, uint8_t(uint32_t(v) >> 8));
    }
    void Put32(size_t at, uint32_t v) {
        Put16(at, int32_t(v & 0xFFFF));
        Put16(at + 2, int32_t(v >> 16));
    }
    void PutF32(size_t at, float v) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, 4);
        Put32(at, bits);
    }
    // A new heap record of `size` bytes: its index.
    int16_t Alloc(size_t size) {
        const int16_t index = next_;
        next_ = int16_t(next_ + (size + 7) / 8);
        return index;
    }
    static size_t At(int16_t index) { return 5378 + 8 * size_t(index); }

    // A linked list of records of `size` bytes, one per item, each filled by `fill` at its offset and
    // linked through the field at `next`: the head's index (-1 for no items).
    template <class Item, class Fill>
    int16_t List(const std::vector<Item>& items, size_t size, size_t next, Fill fill) {
        int16_t head = -1, previous = -1;
        for (const Item& item : items) {
            const int16_t index = Alloc(size);
            fill(At(index), item);
            Put16(At(index) + next, -1);
            if (previous >= 0)
                Put16(At(previous) + next, index);
            else
                head = index;
            previous = index;
        }
        return head;
    }
    int16_t Characters(const std::vector<uint16_t>& codes) {
        return List(codes, 8, 6, [this](size_t at, uint16_t code) {
            Put16(at, code);
            Put16(at + 2, 12);
        });
    }
    void TextRecord(size_t at, const LineFields& line) {
        Put16(at + 0, line.font);
        Put16(at + 2, 40);
        Put16(at + 4, line.height);
        Put8(at + 6, line.lookByte);
        Put8(at + 11, uint8_t(line.edge));
        Put8(at + 13, uint8_t(line.tracking));
        Put8(at + 14, line.caps);
        Put16(at + 16, line.flags);
        Put16(at + 18, line.id);
        Put16(at + 20, -1);
        Put16(at + 22, line.baseline);
        Put16(at + 24, line.x);
        Put16(at + 28, Characters(line.codes));
    }
    int16_t Text(const std::vector<LineFields>& lines) {
        return List(lines, 32, 30, [this](size_t at, const LineFields& line) { TextRecord(at, line); });
    }
    int16_t Points(const std::vector<std::pair<int16_t, int16_t>>& points) {
        return List(points, 8, 6, [this](size_t at, const std::pair<int16_t, int16_t>& point) {
            Put16(at, point.first);
            Put16(at + 2, point.second);
        });
    }
    int16_t Draw(size_t page, const DrawFields& d) {
        const int16_t index = Alloc(32);
        const size_t at = At(index);
        Put8(at, d.primitive);
        Put8(at + 1, d.look);
        Put8(at + 2, uint8_t(d.fillet));
        Put16(at + 8, d.points);
        Put16(at + 10, d.id);
        Put16(at + 12, d.text);
        Put16(at + 16, d.angleAndFillet);
        Put8(at + 20, uint8_t(d.logo));
        Put16(at + 22, d.x);
        Put16(at + 24, d.y);
        Put16(at + 26, d.width);
        Put16(at + 28, d.height);
        Put16(at + 30, -1);
        if (lastDraw_.count(page))
            Put16(At(lastDraw_[page]) + 30, index);
        else
            Put16(62 + 2 * page, index);
        lastDraw_[page] = index;
        return index;
    }
    void FreeText(size_t page, const std::vector<LineFields>& lines) { Put16(2414 + 2 * page, Text(lines)); }
    // A list B record: text, kind, number.
    void Name(const std::string& text, uint8_t kind, int16_t number, uint8_t style = 0) {
        const int16_t index = Alloc(80);
        const size_t at = At(index);
        for (size_t i = 0; i < text.size() && i < 74; ++i) Put8(at + i, uint8_t(text[i]));
        if (kind == 4) { // a font: byte 0 the style, the name from +1
            Put8(at, style);
            for (size_t i = 0; i < text.size() && i < 73; ++i) Put8(at + 1 + i, uint8_t(text[i]));
            Put8(at + 1 + std::min<size_t>(text.size(), 73), 0);
        }
        Put8(at + 75, kind);
        Put16(at + 76, number);
        Put16(at + 78, -1);
        if (lastName_ >= 0)
            Put16(At(lastName_) + 78, index);
        else
            Put16(5374, index);
        lastName_ = index;
    }
    // A list A record: number, kind, file name.
    void File(int16_t number, uint8_t kind, const std::string& name) {
        std::vector<uint8_t> data(name.begin(), name.end());
        data.push_back(0);
        ListA(number, kind, data);
    }
    // A list A record of any kind with its data from +7.
    void ListA(int16_t number, uint8_t kind, const std::vector<uint8_t>& data) {
        const int16_t index = Alloc(7 + data.size());
        const size_t at = At(index);
        Put16(at + 0, -1);
        Put16(at + 4, number);
        Put8(at + 6, kind);
        for (size_t i = 0; i < data.size(); ++i) Put8(at + 7 + i, data[i]);
        if (lastFile_ >= 0)
            Put16(At(lastFile_), index);
        else
            Put16(5240, index);
        lastFile_ = index;
    }
    size_t End() const { return At(next_); }

    std::vector<uint8_t> bytes;

private:
    int16_t next_ = 1; // index 0 stays free: a zero head there is not a list
    std::map<size_t, int16_t> lastDraw_;
    int16_t lastName_ = -1, lastFile_ = -1;
};

std::string Narrow(const std::u16string& text) {
    std::string out;
    for (const char16_t c : text) {
        if (c == u'\t')
            out += "\\t";
        else if (c < 128)
            out.push_back(char(c));
        else {
            char hex[12];
            std::snprintf(hex, sizeof hex, "<%04X>", unsigned(c));
            out += hex;
        }
    }
    return out;
}

// The layout as text: layers, chains and their lines, graphics, file references and names, the font
// map, and the frame.
std::string Dump(LDLayout layout) {
    std::ostringstream out;
    out << "frame " << layout->pXPIXELS << "x" << layout->pYLINES << " aspect " << layout->pSCREENAR << "\n";
    for (size_t p = 0; p < layout->pages.size(); ++p) {
        out << "layer " << p << "\n";
        for (const restrel::TextChain& chain : layout->pages[p]->chains) {
            if (chain.lines.empty()) continue;
            out << " chain wrap=" << int(chain.wordWrap) << " leading=" << chain.leading;
            if (chain.lockedLinesX)
                out << " box=" << chain.positionX << "," << chain.positionY << "," << chain.sizeX << ","
                    << chain.sizeY;
            out << "\n";
            for (const restrel::TE_RECORD* line : chain.lines) {
                std::u16string text;
                std::string logos;
                for (size_t i = 0; i + 1 < line->characters.size(); ++i) {
                    const restrel::TextCharacter& c = line->characters[i];
                    text.push_back(char16_t(c.code));
                    if (c.logoReference != 0) {
                        const restrel::LogoRecord* logo =
                            restrel::FindLogo(layout, uint32_t(c.logoReference));
                        logos += " logo" + std::to_string(logo ? logo->fileReference : 0);
                    }
                }
                out << "  line " << line->id << " '" << Narrow(text) << "'"
                    << (restrel::LineHasHardEnd(*line) ? " hard" : "") << " type=" << line->enclosingType
                    << " base=" << line->txBase << " x=" << line->XPos << logos;
                if (!line->name.empty()) out << " name=" << Narrow(line->name);
                out << "\n";
            }
        }
        for (const restrel::GE_RECORD* g : layout->pages[p]->drawObjects) {
            out << " graphic " << g->id << " primitive=" << g->primitive << " attributes=" << g->attributes
                << " at=" << g->cursor.x << "," << g->cursor.y << " rotation=" << g->rotation
                << " fillets=" << g->fillets[0] << "," << g->fillets[4]
                << " style=" << (g->style != 0 ? "yes" : "no");
            if (g->logo) {
                const restrel::LogoRecord* logo = restrel::FindLogo(layout, g->logo);
                out << " logo" << (logo ? logo->fileReference : 0);
            }
            if (!g->name.empty()) out << " name=" << Narrow(g->name);
            out << "\n";
        }
    }
    for (const auto& [key, reference] : layout->tables.fileReferences)
        out << "file " << std::hex << key << std::dec << " " << Narrow(reference.fileString) << "\n";
    for (const auto& [key, tag] : layout->tables.layoutTags)
        out << "tag " << std::hex << key << std::dec << " " << Narrow(tag.fileString) << "\n";
    return out.str();
}

// Ids match objects, every listed object is in the map once, every character's style and text
// description exist.
void ExpectConsistent(LDLayout layout) {
    std::set<uint16_t> seen;
    for (const auto& page : layout->pages) {
        for (const restrel::TextChain& chain : page->chains)
            for (const restrel::TE_RECORD* line : chain.lines) {
                EXPECT_TRUE(seen.insert(line->id).second) << line->id;
                EXPECT_EQ(restrel::LookupTextObject(*layout, line->id), line);
                for (const restrel::TextCharacter& c : line->characters) {
                    if (c.style) {
                        EXPECT_TRUE(layout->tables.styles.Find(c.style)) << c.style;
                    }
                    if (c.textDescription) {
                        EXPECT_TRUE(layout->tables.textDescriptions.Find(c.textDescription));
                    }
                }
            }
        for (const restrel::GE_RECORD* g : page->drawObjects) {
            EXPECT_TRUE(seen.insert(g->id).second) << g->id;
            EXPECT_EQ(restrel::LookupGraphicObject(*layout, g->id), g);
        }
    }
    EXPECT_EQ(seen.size(), layout->objects.size());
}

class LegacyImport : public document_test::StartedModule {
protected:
    LDLayout Import(const std::vector<uint8_t>& bytes, uint32_t codePage = 1252) {
        LDLayout layout = Keep(LDCreateLayout(1));
        std::vector<uint8_t> image(bytes);
        image.resize(kLegacyImageSize, 0);
        LDImportLegacyLayout(layout, image.data(), codePage);
        return layout;
    }
};

TEST_F(LegacyImport, HeaderFrameAspectAndTabStops) {
    struct Case {
        uint16_t width, height;
        float stored;
        double aspect;
    };
    for (const Case c : {Case{720, 480, 0.0f, 10.0 / 9.0}, Case{720, 576, 0.0f, 0.9375},
                         Case{640, 480, 0.0f, 1.0}, Case{720, 480, NAN, 10.0 / 9.0},
                         Case{720, 576, INFINITY, 0.9375}, Case{720, 480, -3.0f, 10.0 / 9.0},
                         Case{720, 480, 0.09f, 10.0 / 9.0}, Case{720, 480, 1.25f, 1.25}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " +
                     std::to_string(c.stored));
        ImageBuilder b;
        b.Put16(6, c.width);
        b.Put16(8, c.height);
        b.Put16(10, 2);
        b.PutF32(5348, c.stored);
        LDLayout layout = Import(b.bytes);
        EXPECT_EQ(layout->pXPIXELS, c.width);
        EXPECT_EQ(layout->pYLINES, c.height);
        EXPECT_EQ(layout->EffectType, 2);
        EXPECT_NEAR(layout->pSCREENAR, c.aspect, 1e-6);
    }
    // The first five entries stay even at 0; from the sixth a zero position is dropped.
    ImageBuilder b;
    const int16_t positions[16] = {0, 40, 0, 80, 0, 0, 120, 0, 0, 0, 0, 0, 0, 0, 0, 200};
    for (size_t i = 0; i < 16; ++i) {
        b.Put16(5142 + 2 * i, positions[i]);
        b.Put16(5174 + 2 * i, int32_t(i % 4));
    }
    LDLayout layout = Import(b.bytes);
    const std::vector<restrel::TabStop> want{{0, 0}, {1, 40}, {2, 0}, {3, 80}, {0, 0}, {2, 120}, {3, 200}};
    for (const restrel::ChainDefaultRow& row : layout->defaults.chainDefaults) EXPECT_EQ(row.tabs, want);
}

TEST_F(LegacyImport, FileListsNamesAndFonts) {
    ImageBuilder b;
    b.File(3, 1, "logo.tga");
    b.File(5, 8, "extended");
    b.Name("box name", 5, 7);
    b.Name("C:\\pic\\a.tga", 1, 9);
    b.Name("DejaVu Sans", 4, 1);
    b.Name("No Such Family", 4, 2);
    b.Draw(0, {.primitive = 1, .look = 1, .id = 7, .x = 10, .y = 20, .width = 100, .height = 50});
    // Logo graphics showing logo 4 and 10: the kind-1 references of numbers 3 and 9, plus one.
    b.Draw(0, {.primitive = 12, .look = 1, .id = 8, .logo = 3, .width = 20, .height = 20});
    b.Draw(0, {.primitive = 12, .look = 1, .id = 9, .logo = 9, .width = 20, .height = 20});
    b.FreeText(0,
               {{.codes = {'a'}, .id = 20, .font = 1}, {.codes = {'b'}, .id = 21, .lookByte = 1, .font = 2}});
    LDLayout layout = Import(b.bytes);
    const std::string dump = Dump(layout);
    for (const char* part :
         {"file 40001 logo.tga\n", "file a0001 C:\\pic\\a.tga\n", "tag 70005 box name\n",
          " graphic 7 primitive=1 attributes=0 at=10,20 rotation=0 fillets=0,0 style=yes name=box name\n",
          " graphic 8 primitive=12 attributes=0 at=0,0 rotation=0 fillets=0,0 style=yes logo4\n"})
        EXPECT_NE(dump.find(part), std::string::npos) << part << "\n---\n" << dump;
    EXPECT_EQ(dump.find("extended"), std::string::npos) << dump;
    // The mapped font, and a font for the name nothing maps.
    const int32_t dejavu = document_test::ModuleFontIndex(u"DejaVu Sans");
    ASSERT_GE(dejavu, 0);
    ASSERT_EQ(layout->tables.fonts.count(1), 1u) << dump;
    EXPECT_EQ(layout->tables.fonts[1].fontKey, restrel::Module().fonts[size_t(dejavu)].key);
    ASSERT_EQ(layout->tables.fonts.count(2), 1u);
    EXPECT_NE(layout->tables.fonts[2].fontKey, 0u);
    // A list-A head of 0 is no list: the logo finds no file.
    ImageBuilder empty;
    empty.File(3, 1, "logo.tga");
    empty.Put16(5240, 0);
    empty.Draw(0, {.primitive = 12, .look = 1, .id = 8, .logo = 3, .width = 20, .height = 20});
    EXPECT_TRUE(Import(empty.bytes)->tables.fileReferences.empty());
}

TEST_F(LegacyImport, DrawRecordsAndTextAsTheTablesSayThem) {
    ImageBuilder b;
    b.PutF32(5348, 2.0f);
    // A deleted record skips its text with it.
    b.Draw(0, {.primitive = 13, .look = 63, .id = 30, .text = b.Text({{.codes = {'X'}, .id = 31}})});
    b.Draw(0, {.primitive = 5, .look = 1, .fillet = 10, .id = 40, .x = 5, .y = 6, .width = 50, .height = 20});
    b.Draw(0, {.primitive = 12, .look = 1, .id = 41, .logo = 4, .x = 1, .y = 2, .width = 8, .height = 8});
    b.Draw(0, {.primitive = 10,
               .look = 2,
               .id = 42,
               .angleAndFillet = uint16_t(3 << 9 | 30),
               .width = 10,
               .height = 10,
               .points = b.Points({{0, 0}, {320, 0}, {320, 160}})});
    b.Draw(0, {.primitive = 13,
               .look = 1,
               .id = 50,
               .x = 100,
               .y = 200,
               .width = 300,
               .height = 60,
               .text = b.Text({{.codes = {'A', 'b'}, .id = 51, .baseline = 10, .x = 0, .flags = 32},
                               {.codes = {'c'}, .id = 52, .baseline = 40, .x = 0, .flags = 32}})});
    b.FreeText(0, {{.codes = {'H', 'i', 0xE805}, .id = 60, .baseline = 300, .x = 20},
                   {.codes = {'y', 'o'}, .id = 61, .baseline = 340, .x = 20}});
    LDLayout layout = Import(b.bytes);
    ExpectConsistent(layout);
    const std::string dump = Dump(layout);
    const char* const expected[] = {
        "frame 720x480 aspect 2\n",
        " chain wrap=1 leading=0 box=100,200,150,60\n"
        "  line 51 'Ab' type=1 base=210 x=100\n"
        "  line 52 'c' type=1 base=240 x=100\n",
        " chain wrap=0 leading=0\n"
        "  line 60 '\\tHi<00A0>' hard type=0 base=300 x=20 logo6\n"
        "  line 61 '\\tyo' type=0 base=340 x=20\n",
        " graphic 40 primitive=5 attributes=0 at=5,6 rotation=0 fillets=40,100 style=yes\n",
        " graphic 41 primitive=12 attributes=0 at=1,2 rotation=0 fillets=0,0 style=yes logo5\n",
    };
    for (const char* part : expected)
        EXPECT_NE(dump.find(part), std::string::npos) << part << "\n---\n" << dump;
    EXPECT_EQ(dump.find("line 31"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("graphic 30"), std::string::npos) << dump;
    // The polyline became a path graphic with the path flag, turned by 30 degrees, fillets 3.
    const restrel::GE_RECORD* path = restrel::LookupGraphicObject(*layout, 42);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->primitive, 18u);
    EXPECT_EQ(path->attributes & 1, 1u);
    EXPECT_EQ(path->rotation, 30.0);
    EXPECT_EQ(path->fillets[7], 3.0);
    EXPECT_FALSE(path->controlPoints.empty());
    // One layer: the nine empty pages after it are dropped.
    EXPECT_EQ(layout->pages.size(), 1u);
}

TEST_F(LegacyImport, LookNumbersPastTheTableGiveNoLookAndZeroSidesNoFillet) {
    ImageBuilder b;
    b.Draw(0, {.primitive = 1, .look = 40, .id = 5, .width = 10, .height = 10});
    b.Draw(0, {.primitive = 6, .look = 1, .fillet = 9, .id = 6, .width = 0, .height = 0});
    LDLayout layout = Import(b.bytes);
    const restrel::GE_RECORD* past = restrel::LookupGraphicObject(*layout, 5);
    ASSERT_NE(past, nullptr);
    EXPECT_EQ(past->style, 0u);
    const restrel::GE_RECORD* flat = restrel::LookupGraphicObject(*layout, 6);
    ASSERT_NE(flat, nullptr);
    for (const double f : flat->fillets) EXPECT_EQ(f, 0.0);
}

// Text records with bit 7 of +14 take the extended look of list A numbered by their id, else by the
// complement of their look key; the header's text look table gives the colours the look refers to.
TEST_F(LegacyImport, ExtendedLooksOfListA) {
    using restrel::LookColour;
    ImageBuilder b;
    const uint32_t red = LookColour(200, 10, 10, 0), blue = LookColour(10, 10, 200, 0);
    const uint32_t green = LookColour(10, 200, 10, 0), grey = LookColour(90, 90, 90, 0);
    // Text look 0, layers 0 and 1: group-0 colours at 2454 + 4 (l * 32), group-1 at 2454 + 4 ((3 + l) 32).
    b.Put32(2454, red);
    b.Put32(2454 + 4 * 96, blue);
    b.Put32(2454 + 4 * 32, green);
    b.Put32(2454 + 4 * 128, grey);
    struct Extended {
        uint8_t first, face, layer;
    };
    const auto extended = [](Extended e) {
        std::vector<uint8_t> data(112, 0);
        data[0] = e.first;
        data[1] = 3;
        data[3] = e.face;
        data[4] = e.layer;
        const auto put32 = [&](size_t at, uint32_t v) {
            for (size_t i = 0; i < 4; ++i) data[at + i] = uint8_t(v >> (8 * i));
        };
        put32(10, LookColour(1, 2, 3, 0));
        put32(6, LookColour(4, 5, 6, 0));
        put32(22, LookColour(7, 8, 9, 0));
        put32(18, LookColour(11, 12, 13, 0));
        put32(42, LookColour(20, 21, 22, 0));
        data[49] = 5;
        return data;
    };
    b.ListA(20, 8, extended({.first = 0x20, .face = 0, .layer = 2}));       // type 0: by the line's id
    b.ListA(int16_t(~2), 8, extended({.first = 6, .face = 0, .layer = 0})); // type 6: no style
    b.ListA(int16_t(~3), 8, extended({.first = 1, .face = 3, .layer = 0})); // type 1, by ~key 3
    b.FreeText(0, {{.codes = {'a'}, .id = 20, .baseline = 100, .caps = 0x80, .edge = 6},
                   {.codes = {'b'}, .id = 21, .baseline = 140, .lookByte = 2, .caps = 0x80, .edge = 6},
                   {.codes = {'c'}, .id = 22, .baseline = 180, .lookByte = 3, .caps = 0x80, .edge = 6},
                   {.codes = {'d'}, .id = 23, .baseline = 220, .lookByte = 4, .caps = 0x80, .edge = 6}});
    LDLayout layout = Import(b.bytes);
    ExpectConsistent(layout);
    const auto look = [&](uint16_t id, restrel::LookDescription& out) {
        const restrel::TE_RECORD* line = restrel::LookupTextObject(*layout, id);
        EXPECT_NE(line, nullptr) << id;
        return line && !line->characters.empty() && line->characters[0].style != 0 &&
               restrel::LookFromStyle(*layout, line->characters[0].style, out);
    };
    restrel::LookDescription zero;
    ASSERT_TRUE(look(20, zero));
    // Face code 0: four colours, the look's two colours 0 and those at +10 and +6.
    EXPECT_EQ(zero.face.kind, 0);
    EXPECT_EQ(zero.face.corners,
              (std::array<uint32_t, 4>{red, blue, LookColour(1, 2, 3, 0), LookColour(4, 5, 6, 0)}));
    EXPECT_EQ(zero.baseWords[0], 3.0);
    // Type 0: the edge layer and the outer layer outside, both of the edge size; layer code 2 gives four
    // opaque colours.
    EXPECT_EQ(zero.innerCount, 0u);
    EXPECT_EQ(zero.layers[0].hidden, 0);
    EXPECT_EQ(zero.layers[0].size, 6.0);
    EXPECT_EQ(zero.layers[0].paint.kind, 0);
    EXPECT_EQ(zero.layers[0].paint.corners,
              (std::array<uint32_t, 4>{green | 0xFF000000u, grey | 0xFF000000u, LookColour(7, 8, 9, 255),
                                       LookColour(11, 12, 13, 255)}));
    EXPECT_EQ(zero.layers[1].hidden, 0);
    EXPECT_EQ(zero.layers[1].size, 6.0);
    EXPECT_EQ(zero.layers[2].hidden, 1);
    EXPECT_EQ(zero.shadow.colour, LookColour(20, 21, 22, 0));
    EXPECT_EQ(zero.shadow.flag, 1);
    // Type 6 gives no style, and a record whose look list A lacks has none either.
    restrel::LookDescription none;
    EXPECT_FALSE(look(21, none));
    EXPECT_FALSE(look(23, none));
    // Type 1 found by the complement of key 3: no face, two layers of half the edge size inside.
    restrel::LookDescription one;
    ASSERT_TRUE(look(22, one));
    EXPECT_EQ(one.face.kind, 3);
    EXPECT_EQ(one.innerCount, 2u);
    EXPECT_EQ(one.layers[0].size, 3.0);
    EXPECT_EQ(one.layers[1].size, 3.0);
    EXPECT_EQ(one.layers[2].hidden, 1);
}

TEST_F(LegacyImport, BackgroundRampAndPicture) {
    ImageBuilder ramp;
    ramp.Put8(30, 3);
    ramp.Put32(32, 0x80102030);
    ramp.Put32(36, 0x00405060);
    ramp.Put16(40, 10);
    ramp.Put16(42, 20);
    ramp.Put16(48, 90);
    LDLayout layout = Import(ramp.bytes);
    const restrel::ShaderRecord* shader = layout->tables.shaders.Find(layout->tables.backgroundShader);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(layout->tables.backgroundOn, 1);
    EXPECT_EQ(shader->colors[0], (restrel::ColorSpec{0x10, 0x20, 0x30, 0x80}));
    EXPECT_EQ(shader->colors[2], (restrel::ColorSpec{0x40, 0x50, 0x60, 0x00}));
    EXPECT_DOUBLE_EQ(shader->rampPosTop, 202 * 100.0 / 255);
    EXPECT_DOUBLE_EQ(shader->rampPosBottom, 84 * 100.0 / 255);
    EXPECT_DOUBLE_EQ(shader->rampAngle, 45.0);
    EXPECT_EQ(shader->textureRef, 0u);
    // Mode 1 with the picture file (0, 0): a texture, repeated unless bit 0 of +54, colours opaque.
    ImageBuilder picture = ramp;
    picture.Put8(30, 1);
    picture.Put8(61, 1);
    picture.File(0, 0, "sky.tga");
    layout = Import(picture.bytes);
    shader = layout->tables.shaders.Find(layout->tables.backgroundShader);
    ASSERT_NE(shader, nullptr);
    const restrel::TextureRecord* texture = layout->tables.textures.Find(shader->textureRef);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->tileX, 1);
    EXPECT_EQ(texture->tileY, 1);
    EXPECT_EQ(texture->compositeRule, 4);
    EXPECT_EQ(shader->colors[0].xpar, 0);
    const auto file = layout->tables.fileReferences.find(uint32_t(texture->textureNameRef) << 16 | 2);
    ASSERT_NE(file, layout->tables.fileReferences.end());
    EXPECT_EQ(file->second.fileString, u"sky.tga");
    // Mode 0: a shader, the background off.
    layout = Import(ImageBuilder().bytes);
    EXPECT_EQ(layout->tables.backgroundOn, 0);
}

TEST_F(LegacyImport, VerticalPagesAndFreeTextHeadsOfTheOtherGroup) {
    ImageBuilder b;
    b.Put8(60, 1 << 1); // page 1 is vertical
    b.FreeText(1, {{.codes = {'v'}, .id = 9, .baseline = 100, .x = 50}});
    // Page 0: its free text carries group bit 1, the box record's text group bit 0: they change places.
    b.FreeText(0, {{.codes = {'F'}, .id = 20, .flags = 32}});
    b.Draw(0, {.primitive = 13,
               .look = 1,
               .id = 30,
               .width = 200,
               .height = 50,
               .text = b.Text({{.codes = {'B'}, .id = 31}})});
    LDLayout layout = Import(b.bytes);
    ExpectConsistent(layout);
    const restrel::TE_RECORD* vertical = restrel::LookupTextObject(*layout, 9);
    ASSERT_NE(vertical, nullptr);
    EXPECT_EQ(vertical->verticalText, 1);
    EXPECT_EQ(vertical->characters.front().code, u'v'); // no leading tab
    const restrel::TE_RECORD* boxed = restrel::LookupTextObject(*layout, 20);
    const restrel::TE_RECORD* free = restrel::LookupTextObject(*layout, 31);
    ASSERT_NE(boxed, nullptr);
    ASSERT_NE(free, nullptr);
    EXPECT_EQ(boxed->enclosingType, restrel::kBoxText);
    EXPECT_EQ(free->enclosingType, restrel::kNormalText);
    EXPECT_EQ(free->characters.front().code, 9);
}

TEST_F(LegacyImport, LogoCodesFollowTheHeaderBitAndUnusedLooksAreGone) {
    struct Case {
        uint8_t bit;
        uint16_t code;
        uint32_t logo; // 0: no logo
        char16_t shown;
    };
    for (const Case c : {Case{0, 0xE805, 6, 0xA0}, Case{1, 0xFF05, 6, 0xA0}, Case{1, 0xE805, 0, 0xE8},
                         Case{0, 0xFF05, 0, 0xFF}}) {
        SCOPED_TRACE(c.code);
        ImageBuilder b;
        b.Put8(5215, c.bit);
        b.FreeText(0, {{.codes = {c.code}, .id = 9}});
        LDLayout layout = Import(b.bytes);
        const restrel::TE_RECORD* line = restrel::LookupTextObject(*layout, 9);
        ASSERT_NE(line, nullptr);
        ASSERT_EQ(line->characters.size(), 3u);
        const restrel::TextCharacter& shown = line->characters[1];
        EXPECT_EQ(shown.code, c.shown);
        const restrel::LogoRecord* logo = restrel::FindLogo(layout, uint32_t(shown.logoReference));
        EXPECT_EQ(logo != nullptr ? logo->fileReference : 0u, c.logo);
        // The import's own retains are all given back: each use count is what the objects hold.
        std::map<uint32_t, uint32_t> styleUses{{layout->tables.defaultStyle, 1}},
            textUses{{layout->tables.defaultTextDescription, 1}};
        for (const auto& page : layout->pages) {
            for (const restrel::TextChain& chain : page->chains)
                for (const restrel::TE_RECORD* l : chain.lines)
                    for (const restrel::TextCharacter& character : l->characters) {
                        ++styleUses[character.style];
                        ++textUses[character.textDescription];
                    }
            for (const restrel::GE_RECORD* g : page->drawObjects) ++styleUses[g->style];
        }
        for (const auto& entry : layout->tables.styles.entries)
            EXPECT_EQ(entry.record.contentUses, styleUses[entry.key]) << "style " << entry.key;
        for (const auto& entry : layout->tables.textDescriptions.entries)
            EXPECT_EQ(entry.record.contentUses, textUses[entry.key]) << "text description " << entry.key;
    }
}

// What the user sees: an imported free line "Ag" in DejaVu Sans, drawn, has the ink box the font file's
// glyph boxes give at its size (A from its x, g after A's advance), within a pixel.
TEST_F(LegacyImport, AnImportedLineDrawsWhereTheFontPutsIt) {
    constexpr int32_t kWidth = 160, kHeight = 48;
    ImageBuilder b;
    b.Put16(6, kWidth);
    b.Put16(8, kHeight);
    b.Name("DejaVu Sans", 4, 1);
    // Look 0 of the text looks: an opaque white face.
    b.Put32(2454, 0x00FFFFFF);
    b.FreeText(0, {{.codes = {'A', 'g'}, .id = 9, .baseline = 38, .x = 8, .flags = 32, .height = 40}});
    LDLayout layout = Import(b.bytes);
    PLLayer layer = PLCreateLayer(kWidth, kHeight);
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(LDRenderLayoutRect(layout, 0, 0, kWidth, kHeight, 3, layer), 1);
    int left = kWidth, top = kHeight, right = -1, bottom = -1;
    LayerAccess access;
    ASSERT_TRUE(PLBeginLayerAccess(&access, layer));
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            if (access.address[ptrdiff_t(y) * access.stride + 4 * x + 3] == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    PLEndLayerAccess(&access);
    PLReleaseLayer(layer);
    ASSERT_GE(right, 0) << "nothing was drawn";
    document_test::FontFileGlyph a, g;
    ASSERT_TRUE(document_test::DejaVuGlyph('A', a) && document_test::DejaVuGlyph('g', g));
    const double s = 40.0 / a.units;
    const double gx = 8.0 + a.advance * s;
    EXPECT_NEAR(left, 8.0 + a.xMin * s, 1.25);
    EXPECT_NEAR(right + 1, gx + g.xMax * s, 1.25);
    EXPECT_NEAR(top, 38.0 - std::max(a.yMax, g.yMax) * s, 1.25);
    EXPECT_NEAR(bottom + 1, 38.0 - std::min(a.yMin, g.yMin) * s, 1.25);
}

// A turned line is turned about the middle of its bounds instead of its origin: at 180 degrees its origin
// moves to the mirror image of the origin in the middle of the box its unturned twin covers
// (x' = 2 m - x = left + right - x), and its baseline stays.
TEST_F(LegacyImport, TurnedLinesAreAnchoredAboutTheirMiddle) {
    ImageBuilder b;
    b.Name("DejaVu Sans", 4, 1);
    b.FreeText(
        0, {{.codes = {'A', 'g'}, .id = 9, .baseline = 200, .x = 300, .flags = 32},
            {.codes = {'A', 'g'}, .id = 10, .baseline = 300, .x = 300, .flags = uint16_t(32 | 180 << 7)}});
    LDLayout layout = Import(b.bytes);
    restrel::TE_RECORD* twin = restrel::LookupTextObject(*layout, 9);
    const restrel::TE_RECORD* turned = restrel::LookupTextObject(*layout, 10);
    ASSERT_NE(twin, nullptr);
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(twin->XPos, 300.0);
    EXPECT_EQ(turned->rotation, 180.0);
    const restrel::Bounds box = twin->GetBounds(*layout, 5);
    ASSERT_LT(box.left, box.right);
    EXPECT_NEAR(turned->XPos, box.left + box.right - 300.0, 1e-6);
    EXPECT_NEAR(turned->txBase, 300.0, 1e-4); // sin(180 degrees) in floating point
}

TEST_F(LegacyImport, TrackingFollowsTheAbsoluteAndRelativeRules) {
    struct Case {
        int16_t height;
        int8_t tracking;
        uint8_t caps;
        double kern;
    };
    // Relative: m = min(floor((h * 8 + 255) / 256) * 256, 2048), kern = 2048 / m * t / 8.
    for (const Case c : {Case{40, 16, 0x80, 2.0}, Case{40, 16, 0, 2048.0 / 512 * 16 / 8},
                         Case{400, 8, 0, 1.0}, Case{0, 16, 0, 0.0}, Case{-40, 16, 0, 0.0}}) {
        SCOPED_TRACE(c.height);
        ImageBuilder b;
        b.FreeText(0,
                   {{.codes = {'a'}, .id = 9, .height = c.height, .tracking = c.tracking, .caps = c.caps}});
        LDLayout layout = Import(b.bytes);
        const restrel::TE_RECORD* line = restrel::LookupTextObject(*layout, 9);
        ASSERT_NE(line, nullptr);
        const restrel::TextDescriptionRecord* td =
            layout->tables.textDescriptions.Find(line->characters.front().textDescription);
        ASSERT_NE(td, nullptr);
        EXPECT_DOUBLE_EQ(td->txKern, c.kern);
        // Bit 7 of +14 also names an extended look, which gives no style here.
        EXPECT_EQ(line->characters.front().style == 0, (c.caps & 0x80) != 0);
    }
}

TEST_F(LegacyImport, DoubleByteCodesBecomeOneUnit) {
    ImageBuilder b;
    b.FreeText(0, {{.codes = {0x82A0, 0x41}, .id = 9}}); // HIRAGANA LETTER A in code page 932
    LDLayout layout = Import(b.bytes, 932);
    const restrel::TE_RECORD* line = restrel::LookupTextObject(*layout, 9);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->characters.size(), 4u); // tab, two codes, terminator
    EXPECT_EQ(line->characters[1].code, 0x3042);
    EXPECT_EQ(line->characters[2].code, u'A');
}

// Truncated at every field boundary of a valid image, and with lists that loop or point outside: the
// import ends, the layout stays consistent.
TEST_F(LegacyImport, TruncatedAndLoopingImagesImportWhatTheyCan) {
    ImageBuilder b;
    b.Name("DejaVu Sans", 4, 1);
    b.Name("label", 5, 50);
    b.Draw(0, {.primitive = 13,
               .look = 1,
               .id = 50,
               .width = 300,
               .height = 60,
               .text = b.Text(
                   {{.codes = {'A', 'b'}, .id = 51, .flags = 32}, {.codes = {'c'}, .id = 52, .flags = 32}})});
    b.Draw(0, {.primitive = 10, .look = 1, .id = 53, .points = b.Points({{0, 0}, {320, 320}, {640, 0}})});
    b.FreeText(1, {{.codes = {'H', 'i'}, .id = 60}, {.codes = {'y'}, .id = 61}});
    std::vector<size_t> cuts;
    for (size_t at : {0, 6, 8, 10, 62, 2414, 4374, 5142, 5240, 5312, 5348, 5374, 5378}) cuts.push_back(at);
    for (size_t at = 5378; at <= b.End(); at += 2) cuts.push_back(at);
    for (const size_t cut : cuts) {
        SCOPED_TRACE(cut);
        LDLayout layout = LDCreateLayout(1);
        std::vector<uint8_t> image(b.bytes.begin(), b.bytes.begin() + std::ptrdiff_t(cut));
        image.resize(kLegacyImageSize, 0);
        LDImportLegacyLayout(layout, image.data(), 1252);
        ExpectConsistent(layout);
        LDDestroyLayout(layout);
    }
    struct Link {
        const char* what;
        int16_t next;
    };
    const size_t first = ImageBuilder::At(int16_t(b.bytes[62] | b.bytes[63] << 8));
    for (const Link link : {Link{"self", int16_t(b.bytes[62] | b.bytes[63] << 8)}, Link{"negative", -5},
                            Link{"past the image", 32300}, Link{"last unit", 32249}}) {
        SCOPED_TRACE(link.what);
        ImageBuilder looped = b;
        looped.Put16(first + 30, link.next);
        LDLayout layout = Import(looped.bytes);
        ExpectConsistent(layout);
        EXPECT_NE(restrel::LookupTextObject(*layout, 51), nullptr);
    }
    // A zero heap: index 0 points at itself in every list.
    ImageBuilder zero;
    for (size_t p = 0; p < 10; ++p) {
        zero.Put16(62 + 2 * p, 0);
        zero.Put16(2414 + 2 * p, 0);
    }
    zero.Put16(5374, 0);
    zero.Put16(5312, 0);
    zero.Put16(5310, 1);
    ExpectConsistent(Import(zero.bytes));
    // Two heads reaching one text list: the second lines get fresh ids.
    ImageBuilder twice = b;
    twice.Put16(2414 + 4, twice.bytes[2414 + 2] | twice.bytes[2414 + 3] << 8);
    LDLayout both = Import(twice.bytes);
    ExpectConsistent(both);
    EXPECT_EQ(both->objects.size(), 7u) << Dump(both);
    EXPECT_NE(restrel::LookupGraphicObject(*both, 53), nullptr);
}

// Seeded changes of a valid image: bytes, 16-bit fields and truncations.
TEST_F(LegacyImport, MutatedImagesNeverBreakTheLayout) {
    ImageBuilder b;
    b.Name("DejaVu Sans", 4, 1);
    b.Draw(0, {.primitive = 13,
               .look = 1,
               .id = 50,
               .width = 300,
               .height = 60,
               .text = b.Text({{.codes = {'A', 0xE801}, .id = 51, .flags = 32},
                               {.codes = {'c'}, .id = 52, .flags = 32}})});
    b.Draw(0, {.primitive = 11, .look = 1, .id = 53, .points = b.Points({{0, 0}, {320, 320}, {640, 0}})});
    b.FreeText(0, {{.codes = {'H', 'i'}, .id = 60}, {.codes = {'y'}, .id = 61}});
    // The header styles take look key 8 and no look of their own, so that each round makes only the
    // lines' looks.
    for (size_t i = 0; i < 24; ++i) b.Put8(4374 + 32 * i + 6, 8);
    const size_t end = b.End();
    std::mt19937 random(188194);
    // The rounds look for bad reads (AddressSanitizer's and UBSan's findings); the import runs on one
    // thread, so ThreadSanitizer's build takes a tenth of them.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
    constexpr int kRounds = 200;
#else
    constexpr int kRounds = 2000;
#endif
#else
    constexpr int kRounds = 2000;
#endif
    for (int round = 0; round < kRounds; ++round) {
        std::vector<uint8_t> image = b.bytes;
        const int kind = int(random() % 3);
        if (kind == 0) {
            for (int i = 0; i < 4; ++i) image[random() % end] = uint8_t(random());
        } else if (kind == 1) {
            const size_t at = (random() % (end / 2)) * 2;
            const int16_t values[] = {-1, 0, 1, -32768, 32767, int16_t(random())};
            const int16_t v = values[random() % 6];
            image[at] = uint8_t(v);
            image[at + 1] = uint8_t(uint16_t(v) >> 8);
        } else {
            std::fill(image.begin() + std::ptrdiff_t(random() % end), image.end(), uint8_t(0));
        }
        SCOPED_TRACE(round);
        LDLayout layout = LDCreateLayout(1);
        const auto started = std::chrono::steady_clock::now();
        LDImportLegacyLayout(layout, image.data(), 1252);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        ExpectConsistent(layout);
        LDDestroyLayout(layout);
        if (HasFailure()) break;
    }
}

TEST_F(LegacyImport, TheFileCallAnswersZeroWhenTheFileCannotBeOpenedOrItsFrameIsRefused) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("legacy-import-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    win32::DriveConfig drive;
    drive.hostFolder = folder.string();
    ASSERT_TRUE(win32::MapDrive('L', drive));
    ImageBuilder b;
    b.FreeText(0, {{.codes = {'o', 'k'}, .id = 9}});
    {
        // A short file: only the bytes up to the heap's end.
        std::ofstream file(folder / "SHORT.TTL", std::ios::binary);
        file.write(reinterpret_cast<const char*>(b.bytes.data()), std::streamsize(b.End()));
    }
    LDLayout layout = Keep(LDCreateLayout(1));
    EXPECT_EQ(LDImportLegacyLayoutFile(layout, "L:\\SHORT.TTL", 1252), 1);
    const restrel::TE_RECORD* line = restrel::LookupTextObject(*layout, 9);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->characters.size(), 4u);
    // A frame side beyond the largest refuses the image: the layout stays as it was.
    for (const auto& [width, height] : {std::pair{65535, 480}, std::pair{720, 8193}}) {
        ImageBuilder large;
        large.Put16(6, width);
        large.Put16(8, height);
        large.FreeText(0, {{.codes = {'n', 'o'}, .id = 11}});
        std::ofstream(folder / "LARGE.TTL", std::ios::binary)
            .write(reinterpret_cast<const char*>(large.bytes.data()), std::streamsize(large.bytes.size()));
        EXPECT_EQ(LDImportLegacyLayoutFile(layout, "L:\\LARGE.TTL", 1252), 0) << width << " x " << height;
        EXPECT_EQ(LDImportLegacyLayout(layout, large.bytes.data(), 1252), -1);
        EXPECT_EQ(layout->pXPIXELS, 720u);
        EXPECT_EQ(restrel::LookupTextObject(*layout, 11), nullptr);
        EXPECT_NE(restrel::LookupTextObject(*layout, 9), nullptr);
    }
    EXPECT_EQ(LDImportLegacyLayoutFileDefault(layout, "L:\\MISSING.TTL"), 0);
    EXPECT_EQ(LDImportLegacyLayoutFile(layout, nullptr, 0), 0);
    win32::UnmapDrive('L');
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace legacy_import_test
