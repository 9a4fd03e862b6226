// Text pasted in one caret call into box chains of DejaVu Sans 28 flows at word boundaries: a fixed
// box and a growing one show the lines of the same text typed one character at a time, and at the
// screen aspect 1 the fixed box those of a greedy fill by the font file's own advances and kerning. The built
// layout, saved and loaded round after round as the layout engine moves it, comes back the same object by
// object (geometry, text and chain properties) and draws the same frame, at screen aspects from 0.9 to
// 1.778; so do free lines, block chains and boxes whose text runs outside the safe title area (a crawl's
// block chain whose lines start with a space left of it among them), and a tab of a chain whose
// properties a caller set, and left, centred and right-aligned block chains and boxes, turned, in rolls
// and crawls and below the frame. xmllint reads every file saved.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "title/document/model/ChainObjects.h"
#include "title/document/model/LayoutQueries.h"
#include "title/document/model/TextEditing.h"
#include "title/document/tests/DocumentTesting.h"
#include "title/document/tests/LayoutFiles.h"
#include "title/document/tests/LayoutXmlTesting.h"

namespace {

constexpr int32_t kFrameWidth = 720, kFrameHeight = 480;
constexpr double kTextSize = 28.0;
const std::u16string kSentence =
    u"A fixed box chain of words that wraps over several lines and then some more words to overflow";

// The box chains of the layout: where they are, how wide, whether they grow, and whether the text is
// pasted in one call or typed one character at a time.
struct BoxChain {
    double x, y, width;
    bool grows, typed;
};
const BoxChain kBoxes[] = {
    {40, 40, 300, false, false}, // fixed, pasted
    {380, 40, 280, true, false}, // growing, pasted
    {40, 250, 300, false, true}, // fixed, typed
    {380, 250, 280, true, true}, // growing, typed
};

uint16_t MakeBoxChain(LDLayout layout, const BoxChain& box) {
    const uint16_t id = LDCreateObject(layout, 0, box.x, box.y, 100);
    EXPECT_NE(id, 0);
    restrel::ChainProperty p{};
    p.version = restrel::kChainPropertyVersion;
    const int32_t key = LDGetChainKey(layout, id);
    EXPECT_EQ(LDGetChainProperties(layout, key, &p), 1);
    p.wordWrap = 1;
    p.Position[0] = box.x;
    p.Position[1] = box.y;
    p.Size[0] = box.width;
    p.Size[1] = 120.0;
    p.boxCanGrow = box.grows ? 1 : 0;
    p.boxGiven = 1;
    EXPECT_EQ(LDSetChainProperties(layout, key, &p), 1);
    // Each key at the caret the one before left (in editing form), or the whole text at once.
    restrel::TextCaret caret{id, 0, 0, 0};
    if (box.typed) {
        for (size_t i = 0; i < kSentence.size(); ++i) {
            if (i > 0) caret = restrel::TextCaret{caret.resultId, caret.resultOffset, 0, 0};
            EXPECT_EQ(LDInsertText(layout, &caret, &kSentence[i], 1, 0), 1) << i;
        }
    } else {
        EXPECT_EQ(LDInsertText(layout, &caret, kSentence.data(), uint32_t(kSentence.size()), 0), 1);
    }
    // The caret ends after the last character.
    uint32_t chain = 0;
    int32_t offset = -1;
    EXPECT_EQ(LDResolveTextPosition(layout, caret.resultId, caret.resultOffset, &chain, &offset), 1);
    EXPECT_EQ(offset, int32_t(kSentence.size()));
    return id;
}

// The texts of the chain's lines (soft ends dropped, a hard end as '|').
std::vector<std::u16string> ChainLines(LDLayout layout, uint16_t id) {
    std::vector<std::u16string> lines;
    const int32_t key = LDGetChainKey(layout, id);
    LDIterator* walk = LDBeginChainObjects(layout, key);
    for (; walk && LDChainObjectsCurrent(walk) != 0; walk = LDChainObjectsNext(walk)) {
        const uint32_t line = LDChainObjectsCurrent(walk);
        std::u16string text(512, u'\0');
        const int32_t n = LDGetLineText(layout, line, text.data(), uint32_t(text.size()));
        text.resize(size_t(std::max(n, 0)));
        if (!text.empty() && text.back() == 0) text.pop_back();
        lines.push_back(LDHasLineMarker(layout, line) ? text + u"|" : text);
    }
    if (walk) LDFreeIterator(walk);
    return lines;
}

// Every object of every layer as the flat interface tells it, one line each: its kind, bounds and
// position; for a line its text, enclosing kind and its chain's properties; for a graphic its primitive
// and logo. Reals to nine digits, which a save keeps.
std::string Model(LDLayout layout) {
    std::ostringstream out;
    out << std::setprecision(9);
    for (uint32_t layer = 0; layer < LDGetLayerCount(layout); ++layer) {
        for (uint16_t id = LDGetLayerFirstObject(layout, layer); id != 0;) {
            double box[4] = {}, x = 0, y = 0;
            LDGetObjectBounds(layout, id, box, 0x82);
            LDGetObjectX(layout, id, &x);
            LDGetObjectY(layout, id, &y);
            out << layer << ":" << id << " at " << x << "," << y << " bounds " << box[0] << "," << box[1]
                << "," << box[2] << "," << box[3];
            if (LDIsTextObject(layout, id)) {
                std::u16string text(512, u'\0');
                const int32_t n = LDGetLineText(layout, id, text.data(), uint32_t(text.size()));
                int32_t kind = -1;
                LDGetEnclosingObjectType(layout, id, &kind);
                out << " text '" << layout_xml_testing::Utf8(text.substr(0, size_t(std::max(n, 0))))
                    << "' kind " << kind << (LDHasLineMarker(layout, id) ? " hard" : "");
                restrel::ChainProperty p{};
                p.version = restrel::kChainPropertyVersion;
                if (LDGetChainProperties(layout, LDGetChainKey(layout, id), &p))
                    out << " chain wrap " << p.wordWrap << " box " << p.Position[0] << "," << p.Position[1]
                        << " " << p.Size[0] << "x" << p.Size[1] << " leading " << p.leading << " grows "
                        << p.boxCanGrow << " locks " << p.lockedLinesX << p.lockedLinesY << " tabs "
                        << p.tabModeStyle;
            } else {
                restrel::GraphicPrimitiveData primitive{12, 1, 0};
                LDGetGraphicPrimitive(layout, id, &primitive);
                out << " graphic " << primitive.primitive << " logo " << LDGetGraphicLogo(layout, id);
            }
            out << "\n";
            uint16_t next = 0;
            if (!LDGetNextObjectInLayer(layout, id, &next)) break;
            id = next;
        }
    }
    return out.str();
}

// The frame drawn into a layer of the frame's size, as B, G, R, A bytes.
std::vector<uint8_t> Frame(LDLayout layout) {
    std::vector<uint8_t> pixels(size_t(kFrameWidth) * kFrameHeight * 4, 0);
    PLLayer layer = PLCreateLayer(kFrameWidth, kFrameHeight);
    EXPECT_NE(layer, nullptr);
    if (!layer) return pixels;
    EXPECT_EQ(LDRenderLayoutRect(layout, 0, 0, kFrameWidth, kFrameHeight, 0, layer), 1);
    LayerAccess access;
    if (PLBeginLayerAccess(&access, layer)) {
        for (int32_t y = 0; y < kFrameHeight; ++y)
            std::memcpy(&pixels[size_t(y) * kFrameWidth * 4], access.address + ptrdiff_t(y) * access.stride,
                        size_t(kFrameWidth) * 4);
        PLEndLayerAccess(&access);
    }
    PLReleaseLayer(layer);
    return pixels;
}

size_t DifferingBytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t n = a.size() == b.size() ? 0 : std::max(a.size(), b.size());
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) n += a[i] != b[i] ? 1 : 0;
    return n;
}

// The sentence broken greedily at its spaces for a box of the width, by DejaVu Sans's own advances and
// pair kerning scaled by size / (A + D); false when a break lies within 3 pixels of the width (a
// rounding of the engine's could fall either way there).
bool GreedyLines(double width, std::vector<std::u16string>& lines) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, ruskade_test::kDejaVuSans, 0, &face) != 0) {
        ADD_FAILURE() << "FreeType cannot open DejaVu Sans";
        if (library) FT_Done_FreeType(library);
        return false;
    }
    const double scale = kTextSize / double(face->bbox.yMax - face->bbox.yMin);
    std::vector<double> x{0.0}; // the start of each character
    for (size_t i = 0; i < kSentence.size(); ++i) {
        const FT_UInt glyph = FT_Get_Char_Index(face, kSentence[i]);
        FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE);
        double advance = double(face->glyph->metrics.horiAdvance);
        if (i + 1 < kSentence.size()) {
            FT_Vector kern{};
            FT_Get_Kerning(face, glyph, FT_Get_Char_Index(face, kSentence[i + 1]), FT_KERNING_UNSCALED,
                           &kern);
            advance += double(kern.x);
        }
        x.push_back(x.back() + advance * scale);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    lines.clear();
    size_t first = 0;
    bool clear = true;
    for (size_t i = 0; i <= kSentence.size(); ++i) {
        if (i < kSentence.size() && kSentence[i] != u' ') continue;
        // The word ending at i (its last letter at i - 1) against the line begun at first.
        const double reach = x[i] - x[first];
        if (std::fabs(reach - width) < 3.0) clear = false;
        if (reach > width) {
            size_t cut = kSentence.rfind(u' ', i - 1);
            lines.push_back(kSentence.substr(first, cut + 1 - first));
            first = cut + 1;
            if (std::fabs(x[i] - x[first] - width) < 3.0) clear = false;
        }
    }
    lines.push_back(kSentence.substr(first));
    return clear;
}

class PastedText : public document_test::StartedModule {};

TEST_F(PastedText, FlowsAtWordsAndComesBackTheSameFromEverySave) {
    const layout_xml_testing::ToolFolder folder("pasted-text");
    for (const double aspect : {0.9, 1.0, 1.2, 1.5, 1.7777777777777777}) {
        SCOPED_TRACE("aspect " + std::to_string(aspect));
        const LDLayout layout = Keep(LDCreateLayoutSized(kFrameWidth, kFrameHeight, aspect));
        ASSERT_NE(layout, nullptr);
        const uint32_t td = document_test::DejaVuDescription(layout, kTextSize);
        ASSERT_NE(td, 0u);
        ASSERT_EQ(LDSetDefaultTextDescription(layout, td), 1);
        std::vector<uint16_t> ids;
        for (const BoxChain& box : kBoxes) ids.push_back(MakeBoxChain(layout, box));
        // Beside them a box chain made and typed into by the caret call alone (its box as made), one
        // left empty, a free line and a block chain.
        const uint16_t plain = LDCreateObject(layout, 0, 40, 400, 100);
        restrel::TextCaret caret{plain, 0, 0, 0};
        ASSERT_EQ(LDInsertText(layout, &caret, u"box", 3, 0), 1);
        // Its text made larger: its first baseline lies lower on the box.
        const uint32_t larger = document_test::DejaVuDescription(layout, 40.0);
        ASSERT_EQ(LDSetRangeTextDescription(layout, plain, larger, 0, 3), 1);
        ASSERT_NE(LDCreateObject(layout, 0, 300, 400, 100), 0);
        const uint16_t free = LDCreateObject(layout, 0, 120, 420, 13);
        caret = restrel::TextCaret{free, 0, 0, 0};
        ASSERT_EQ(LDInsertText(layout, &caret, u"a free line", 11, 0), 1);
        const uint16_t block = LDCreateObject(layout, 0, 420, 420, 200);
        caret = restrel::TextCaret{block, 0, 0, 0};
        ASSERT_EQ(LDInsertText(layout, &caret, u"a block", 7, 0), 1);
        ASSERT_EQ(LDRecalculateLayout(layout), 0);
        // Brought up to date as the layout engine does before it draws: the chain whose text changed
        // its description is laid out again.
        LDUpdateContentExtent(layout);

        // Pasted text wraps where typed text does, at words: every line but the last ends with a space.
        for (size_t b = 0; b < 2; ++b) {
            const std::vector<std::u16string> pasted = ChainLines(layout, ids[b]);
            EXPECT_EQ(pasted, ChainLines(layout, ids[b + 2])) << "box " << b;
            ASSERT_GT(pasted.size(), 1u) << "box " << b;
            std::u16string joined;
            for (size_t k = 0; k < pasted.size(); ++k) {
                joined += pasted[k];
                if (k + 1 < pasted.size()) EXPECT_EQ(pasted[k].back(), u' ') << "box " << b << " line " << k;
            }
            EXPECT_EQ(joined, kSentence) << "box " << b;
            // The fixed box's breaks all lie clear of its width (the growing box's second line ends half
            // a pixel inside it, too near for a judge without the engine's roundings).
            if (aspect == 1.0 && b == 0) {
                std::vector<std::u16string> greedy;
                ASSERT_TRUE(GreedyLines(kBoxes[b].width, greedy)) << "a break too near the box width";
                EXPECT_EQ(pasted, greedy);
            }
        }
        // The growing box is as high as its lines, one text size each (no leading), the fixed one as
        // it was made.
        for (size_t b = 0; b < 2; ++b) {
            restrel::ChainProperty p{};
            p.version = restrel::kChainPropertyVersion;
            ASSERT_EQ(LDGetChainProperties(layout, LDGetChainKey(layout, ids[b]), &p), 1);
            const double lines = double(ChainLines(layout, ids[b]).size());
            EXPECT_NEAR(p.Size[1], kBoxes[b].grows ? lines * kTextSize : 120.0, 1e-9) << "box " << b;
        }

        const std::string built = Model(layout);
        const std::vector<uint8_t> builtFrame = Frame(layout);
        std::vector<uint8_t> bytes = document_test::SavedBytes(layout);
        // The save changes nothing of what was built.
        EXPECT_EQ(Model(layout), built);
        EXPECT_EQ(DifferingBytes(Frame(layout), builtFrame), 0u);
        for (int round = 1; round <= 4; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            int status = 0;
            const std::string file = folder.Store(bytes, "round" + std::to_string(round) + ".xml");
            const std::string output =
                layout_xml_testing::RunTool("xmllint --noout '" + file + "' 2>&1", status);
            EXPECT_EQ(status, 0) << "xmllint (libxml2-utils) must read the saved layout: " << output;
            const LDLayout loaded = Keep(document_test::LoadedLayout(bytes));
            ASSERT_NE(loaded, nullptr);
            EXPECT_EQ(Model(loaded), built);
            EXPECT_EQ(DifferingBytes(Frame(loaded), builtFrame), 0u);
            bytes = document_test::SavedBytes(loaded);
        }
    }
}

// Chains of a still whose text runs outside its safe title area (the box of free lines and block
// chains): lines wholly below it, words broken at its right edge, boxes that reach past it and past the
// frame. Each is pasted in one caret call and flowed as the layout engine does before it draws.
struct OutsideChain {
    const char* what;
    uint32_t type; // as the creation call takes it: 13 free line, 100 box chain, 200 block chain
    double x, y, width;
    bool grows;
    std::u16string text;
};
const OutsideChain kOutside[] = {
    {"free line at the right edge that runs below the area", 13, 600, 380, 0, false, kSentence},
    {"free line below the area", 13, 100, 450, 0, false, kSentence},
    {"block chain at the right edge", 200, 580, 353, 0, false, u"Hello, world!  Two  spaces here."},
    {"fixed box past the right edge and the frame's bottom", 100, 560, 380, 200, false, kSentence},
    {"growing box narrower than its long words", 100, 560, 300, 60, true,
     u"Supercalifragilistic words, antidisestablishment"},
};

uint16_t MakeOutsideChain(LDLayout layout, const OutsideChain& c) {
    const uint16_t id = LDCreateObject(layout, 0, c.x, c.y, c.type);
    EXPECT_NE(id, 0) << c.what;
    // The caller's record as the getter fills it, with word wrap on (a block chain is made without)
    // and for a box its place and size.
    restrel::ChainProperty p{};
    p.version = restrel::kChainPropertyVersion;
    const int32_t key = LDGetChainKey(layout, id);
    EXPECT_EQ(LDGetChainProperties(layout, key, &p), 1) << c.what;
    p.wordWrap = 1;
    if (c.type == 100) {
        p.Position[0] = c.x;
        p.Position[1] = c.y;
        p.Size[0] = c.width;
        p.Size[1] = 56.0;
        p.boxCanGrow = c.grows ? 1 : 0;
        p.boxGiven = 1;
    }
    EXPECT_EQ(LDSetChainProperties(layout, key, &p), 1) << c.what;
    restrel::TextCaret caret{id, 0, 0, 0};
    EXPECT_EQ(LDInsertText(layout, &caret, c.text.data(), uint32_t(c.text.size()), 0), 1) << c.what;
    return id;
}

// Whether some line of the chain reaches outside the rectangle (left, top, right, bottom).
bool ReachesOutside(LDLayout layout, uint16_t id, const double* area) {
    bool outside = false;
    const int32_t key = LDGetChainKey(layout, id);
    LDIterator* walk = LDBeginChainObjects(layout, key);
    for (; walk && LDChainObjectsCurrent(walk) != 0; walk = LDChainObjectsNext(walk)) {
        double box[4] = {};
        LDGetObjectBounds(layout, LDChainObjectsCurrent(walk), box, 0x82);
        outside = outside || box[0] < area[0] || box[1] < area[1] || box[2] > area[2] || box[3] > area[3];
    }
    if (walk) LDFreeIterator(walk);
    return outside;
}

TEST_F(PastedText, TextOutsideTheSafeTitleAreaComesBackTheSameFromEverySave) {
    const layout_xml_testing::ToolFolder folder("outside-safe-area");
    for (const double aspect : {0.9, 1.0, 1.2, 1.5, 1.7777777777777777}) {
        SCOPED_TRACE("aspect " + std::to_string(aspect));
        const LDLayout layout = Keep(LDCreateLayoutSized(kFrameWidth, kFrameHeight, aspect));
        ASSERT_NE(layout, nullptr);
        const uint32_t td = document_test::DejaVuDescription(layout, kTextSize);
        ASSERT_NE(td, 0u);
        ASSERT_EQ(LDSetDefaultTextDescription(layout, td), 1);
        std::vector<uint16_t> ids;
        for (const OutsideChain& c : kOutside) ids.push_back(MakeOutsideChain(layout, c));
        ASSERT_EQ(LDRecalculateLayout(layout), 0);
        LDUpdateContentExtent(layout);
        double safe[4] = {};
        LDGetSafeTitleArea(layout, safe);
        const double area[4] = {safe[0] * kFrameWidth, safe[1] * kFrameHeight, safe[2] * kFrameWidth,
                                safe[3] * kFrameHeight};
        std::vector<std::vector<std::u16string>> lines;
        for (size_t i = 0; i < ids.size(); ++i) {
            SCOPED_TRACE(kOutside[i].what);
            lines.push_back(ChainLines(layout, ids[i]));
            // The flow loses nothing and the chain is one the case is about.
            std::u16string joined;
            for (const std::u16string& line : lines.back()) joined += line;
            EXPECT_EQ(joined, kOutside[i].text);
            EXPECT_TRUE(ReachesOutside(layout, ids[i], area));
        }

        const std::string built = Model(layout);
        const std::vector<uint8_t> builtFrame = Frame(layout);
        // A chain flowed again keeps its lines: the save (which flows every chain first) changes
        // nothing, and the bytes of a save whose size was asked first are those of the size.
        std::vector<uint8_t> bytes = document_test::SavedBytes(layout);
        EXPECT_EQ(Model(layout), built);
        EXPECT_EQ(DifferingBytes(Frame(layout), builtFrame), 0u);
        for (int round = 1; round <= 4; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            int status = 0;
            const std::string file = folder.Store(bytes, "round" + std::to_string(round) + ".xml");
            const std::string output =
                layout_xml_testing::RunTool("xmllint --noout '" + file + "' 2>&1", status);
            EXPECT_EQ(status, 0) << "xmllint (libxml2-utils) must read the saved layout: " << output;
            const LDLayout loaded = Keep(document_test::LoadedLayout(bytes));
            ASSERT_NE(loaded, nullptr);
            // Brought up to date as the layout engine does before it draws.
            LDUpdateContentExtent(loaded);
            for (size_t i = 0; i < ids.size(); ++i)
                EXPECT_EQ(ChainLines(loaded, ids[i]), lines[i]) << kOutside[i].what;
            EXPECT_EQ(Model(loaded), built);
            EXPECT_EQ(DifferingBytes(Frame(loaded), builtFrame), 0u);
            bytes = document_test::SavedBytes(loaded);
        }
    }
}

// A tab of a chain whose properties were set from the getter's record (which leaves the implicit tab
// spacing and type out) stands where the reload of the layout puts it: on the chain's implicit stops.
TEST_F(PastedText, ATabStandsWhereTheReloadPutsIt) {
    const LDLayout layout = Keep(LDCreateLayoutSized(kFrameWidth, kFrameHeight, 1.0));
    ASSERT_NE(layout, nullptr);
    const uint32_t td = document_test::DejaVuDescription(layout, kTextSize);
    ASSERT_NE(td, 0u);
    ASSERT_EQ(LDSetDefaultTextDescription(layout, td), 1);
    const uint16_t id = LDCreateObject(layout, 0, 100, 200, 13);
    ASSERT_NE(id, 0);
    restrel::ChainProperty p{};
    p.version = restrel::kChainPropertyVersion;
    const int32_t key = LDGetChainKey(layout, id);
    ASSERT_EQ(LDGetChainProperties(layout, key, &p), 1);
    ASSERT_EQ(LDSetChainProperties(layout, key, &p), 1);
    restrel::TextCaret caret{id, 0, 0, 0};
    ASSERT_EQ(LDInsertText(layout, &caret, u"x\ty", 3, 0), 1);
    LDUpdateContentExtent(layout);
    // The run after the tab starts on the first implicit stop, 100 pixels from the line's start.
    double bottom[2] = {}, top[2] = {};
    ASSERT_EQ(LDGetCaretLine(layout, id, 2, bottom, top, nullptr), 1);
    EXPECT_NEAR(bottom[0] - 100.0, 100.0, 1.0);
    const std::string built = Model(layout);
    const std::vector<uint8_t> builtFrame = Frame(layout);
    const LDLayout loaded = Keep(document_test::LoadedLayout(document_test::SavedBytes(layout)));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Model(loaded), built);
    EXPECT_EQ(DifferingBytes(Frame(loaded), builtFrame), 0u);
}

} // namespace

namespace {

// A block chain of a crawl typed one key at a time at (66, 304), left of the safe title area at the
// screen aspect 1.5, so that lines start with a space outside the area's left edge: that space, passed
// over by the overflow test, must not cut the line back to itself when the line takes the words after
// it, or each save moved them on a character per line.
TEST_F(PastedText, ABlankLeftOfTheSafeTitleAreaKeepsTheWordsAfterIt) {
    const LDLayout layout = Keep(LDCreateLayoutSized(kFrameWidth, kFrameHeight, 1.5));
    ASSERT_NE(layout, nullptr);
    const uint32_t td = document_test::DejaVuDescription(layout, kTextSize);
    ASSERT_NE(td, 0u);
    ASSERT_EQ(LDSetDefaultTextDescription(layout, td), 1);
    LDSetEffectType(layout, 2);
    LDSetGrowthDirection(layout, 1);
    const uint16_t id = LDCreateObject(layout, 0, 66, 304, 200);
    ASSERT_NE(id, 0);
    LDSetLineAlignment(layout, id, 0);
    restrel::ChainProperty p{};
    p.version = restrel::kChainPropertyVersion;
    const int32_t key = LDGetChainKey(layout, id);
    ASSERT_EQ(LDGetChainProperties(layout, key, &p), 1);
    p.wordWrap = 1;
    ASSERT_EQ(LDSetChainProperties(layout, key, &p), 1);
    restrel::TextCaret caret{id, 0, 0, 0};
    for (size_t i = 0; i < kSentence.size(); ++i) {
        if (i > 0) caret = restrel::TextCaret{caret.resultId, caret.resultOffset, 0, 0};
        ASSERT_EQ(LDInsertText(layout, &caret, &kSentence[i], 1, 0), 1) << i;
    }
    ASSERT_EQ(LDRecalculateLayout(layout), 0);
    LDUpdateContentExtent(layout);
    const std::vector<std::u16string> lines = ChainLines(layout, id);
    std::u16string joined;
    for (const std::u16string& line : lines) joined += line;
    EXPECT_EQ(joined, kSentence);
    const std::string built = Model(layout);
    const std::vector<uint8_t> builtFrame = Frame(layout);
    std::vector<uint8_t> bytes = document_test::SavedBytes(layout);
    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const LDLayout loaded = Keep(document_test::LoadedLayout(bytes));
        ASSERT_NE(loaded, nullptr);
        LDUpdateContentExtent(loaded);
        EXPECT_EQ(ChainLines(loaded, id), lines);
        EXPECT_EQ(Model(loaded), built);
        EXPECT_EQ(DifferingBytes(Frame(loaded), builtFrame), 0u);
        bytes = document_test::SavedBytes(loaded);
    }
}

} // namespace

namespace {

// Block chains and boxes as users lay them out: left, centre or right aligned, turned 15 degrees, in a
// roll or a crawl, or below the frame. Each is pasted in one caret call (a block chain's text in two
// paragraphs, the first shorter than the second, so that the flow widens the block past its first
// line), flowed as the layout engine does before it draws, then saved and loaded round after round.
struct AlignedChain {
    const char* what;
    uint32_t type;     // 100 box chain, 200 block chain
    int32_t alignment; // 0 left, 1 centre, 2 right
    double angle;      // degrees
    int16_t effect;    // 0 still, 1 roll, 2 crawl
    double y;
    double width = 300; // a box's width, pixels
    bool grows = true;  // a box that grows with its text, or a fixed one
};
const AlignedChain kAligned[] = {
    {"left block", 200, 0, 0, 0, 120},
    {"centred block", 200, 1, 0, 0, 120},
    {"right block", 200, 2, 0, 0, 120},
    {"right block turned", 200, 2, 15, 0, 120},
    {"centred block in a roll", 200, 1, 0, 1, 120},
    {"right block in a crawl", 200, 2, 0, 2, 120},
    {"right block below the frame", 200, 2, 0, 0, 520},
    {"left box turned", 100, 0, 15, 0, 120},
    {"centred box", 100, 1, 0, 0, 120},
    {"right box", 100, 2, 0, 0, 120},
    {"right box turned", 100, 2, 15, 0, 120},
    {"centred box in a roll", 100, 1, 0, 1, 120},
    {"right box in a crawl", 100, 2, 0, 2, 120},
    {"centred box below the frame", 100, 1, 0, 0, 520},
    {"narrow fixed right box", 100, 2, 0, 0, 120, 174, false},
    {"narrow fixed centred box", 100, 1, 0, 0, 120, 174, false},
    {"narrow right box in a crawl", 100, 2, 0, 2, 120, 174, true},
    {"narrow centred box in a roll", 100, 1, 0, 1, 120, 174, true},
};

// Every line of the chain, in chain order: its id, bounds, alignment and text, reals to nine digits.
std::string ChainModel(LDLayout layout, uint16_t id) {
    std::ostringstream out;
    out << std::setprecision(9);
    const int32_t key = LDGetChainKey(layout, id);
    LDIterator* walk = LDBeginChainObjects(layout, key);
    for (; walk && LDChainObjectsCurrent(walk) != 0; walk = LDChainObjectsNext(walk)) {
        const uint32_t line = LDChainObjectsCurrent(walk);
        double box[4] = {}, x = 0, y = 0;
        LDGetObjectBounds(layout, line, box, 0x82);
        LDGetObjectX(layout, line, &x);
        LDGetObjectY(layout, line, &y);
        int32_t alignment = -1;
        LDGetLineAlignment(layout, line, &alignment);
        std::u16string text(512, u'\0');
        const int32_t n = LDGetLineText(layout, line, text.data(), uint32_t(text.size()));
        out << line << " at " << x << "," << y << " bounds " << box[0] << "," << box[1] << "," << box[2]
            << "," << box[3] << " aligned " << alignment << " '"
            << layout_xml_testing::Utf8(text.substr(0, size_t(std::max(n, 0)))) << "'\n";
    }
    if (walk) LDFreeIterator(walk);
    return out.str();
}

uint16_t MakeAlignedChain(LDLayout layout, const AlignedChain& c) {
    const uint16_t id = LDCreateObject(layout, 0, 120, c.y, c.type);
    EXPECT_NE(id, 0) << c.what;
    restrel::ChainProperty p{};
    p.version = restrel::kChainPropertyVersion;
    const int32_t key = LDGetChainKey(layout, id);
    EXPECT_EQ(LDGetChainProperties(layout, key, &p), 1) << c.what;
    p.wordWrap = 1;
    if (c.type == 100) {
        p.Position[0] = 120;
        p.Position[1] = c.y;
        p.Size[0] = c.width;
        p.Size[1] = 120;
        p.boxCanGrow = c.grows ? 1 : 0;
        p.boxGiven = 1;
    }
    EXPECT_EQ(LDSetChainProperties(layout, key, &p), 1) << c.what;
    EXPECT_EQ(LDSetLineAlignment(layout, id, c.alignment), 1) << c.what;
    const std::u16string text = c.type == 200 ? u"first\r" + kSentence : kSentence;
    restrel::TextCaret caret{id, 0, 0, 0};
    EXPECT_EQ(LDInsertText(layout, &caret, text.data(), uint32_t(text.size()), 0), 1) << c.what;
    if (c.angle != 0) EXPECT_EQ(LDSetObjectRotation(layout, id, c.angle), 1) << c.what;
    return id;
}

// One case at one screen aspect built, saved and loaded four rounds (a fatal failure ends that case
// alone).
void CheckAlignedChain(const AlignedChain& c, double aspect, const layout_xml_testing::ToolFolder& folder) {
    SCOPED_TRACE(std::string(c.what) + " at aspect " + std::to_string(aspect));
    const LDLayout layout = LDCreateLayoutSized(kFrameWidth, kFrameHeight, aspect);
    ASSERT_NE(layout, nullptr);
    struct Destroy {
        LDLayout layout;
        ~Destroy() { LDDestroyLayout(layout); }
    } const destroy{layout};
    const uint32_t td = document_test::DejaVuDescription(layout, kTextSize);
    ASSERT_NE(td, 0u);
    ASSERT_EQ(LDSetDefaultTextDescription(layout, td), 1);
    LDSetEffectType(layout, c.effect);
    if (c.effect != 0) LDSetGrowthDirection(layout, c.effect);
    const uint16_t id = MakeAlignedChain(layout, c);
    ASSERT_EQ(LDRecalculateLayout(layout), 0);
    LDUpdateContentExtent(layout);
    const std::vector<std::u16string> lines = ChainLines(layout, id);
    ASSERT_GE(lines.size(), 2u);
    const std::string built = Model(layout) + ChainModel(layout, id);
    const std::vector<uint8_t> builtFrame = Frame(layout);
    std::vector<uint8_t> bytes = document_test::SavedBytes(layout);
    EXPECT_EQ(Model(layout) + ChainModel(layout, id), built);
    EXPECT_EQ(DifferingBytes(Frame(layout), builtFrame), 0u);
    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int status = 0;
        const std::string file = folder.Store(bytes, "round" + std::to_string(round) + ".xml");
        const std::string output = layout_xml_testing::RunTool("xmllint --noout '" + file + "' 2>&1", status);
        EXPECT_EQ(status, 0) << "xmllint (libxml2-utils) must read the saved layout: " << output;
        const LDLayout loaded = document_test::LoadedLayout(bytes);
        ASSERT_NE(loaded, nullptr);
        const Destroy destroyLoaded{loaded};
        LDUpdateContentExtent(loaded);
        EXPECT_EQ(ChainLines(loaded, id), lines);
        EXPECT_EQ(Model(loaded) + ChainModel(loaded, id), built);
        EXPECT_EQ(DifferingBytes(Frame(loaded), builtFrame), 0u);
        bytes = document_test::SavedBytes(loaded);
    }
}

TEST_F(PastedText, AlignedAndTurnedChainsComeBackTheSameFromEverySave) {
    const layout_xml_testing::ToolFolder folder("aligned-chains");
    for (const double aspect : {0.9, 1.7777777777777777})
        for (const AlignedChain& c : kAligned) CheckAlignedChain(c, aspect, folder);
}

} // namespace
