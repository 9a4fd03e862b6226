// The layout XML reader: its reading rules, the frame (parse, encodings, root, hooks), sections and
// objects against hand-written fixtures, round trips through the writer byte for byte, the entry point,
// hostile files, and what xmllint counts in the files read.
#include <gtest/gtest.h>

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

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

namespace layout_xml_reader_test {

using restrel::xml::ReadLayoutXmlDocument;

std::vector<uint8_t> Utf16le(const std::u16string& text) {
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t c : text) {
        bytes.push_back(uint8_t(c));
        bytes.push_back(uint8_t(c >> 8));
    }
    return bytes;
}

std::u16string Widen(const std::string& utf8) {
    std::u16string out;
    for (size_t i = 0; i < utf8.size();) {
        const uint8_t b = uint8_t(utf8[i]);
        uint32_t c = b;
        size_t n = 1;
        if (b >= 0xF0) c = b & 0x07, n = 4;
        else if (b >= 0xE0) c = b & 0x0F, n = 3;
        else if (b >= 0xC0) c = b & 0x1F, n = 2;
        for (size_t k = 1; k < n && i + k < utf8.size(); ++k) c = c << 6 | (uint8_t(utf8[i + k]) & 0x3F);
        i += n;
        if (c >= 0x10000) {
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
    explicit Block(const std::vector<uint8_t>& bytes) : block_(new HeapDataBlock(uint32_t(bytes.size()))) {
        if (!bytes.empty()) block_->Write(bytes.data(), uint32_t(bytes.size()));
    }
    ~Block() { block_->Release(); }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    HeapDataBlock* get() const { return block_; }

private:
    HeapDataBlock* block_;
};

// The fixture text as the writer stores it: UTF-16LE without a mark.
std::vector<uint8_t> WriterBytes(const std::string& utf8) { return Utf16le(Widen(utf8)); }

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string RunTool(const std::string& command, int& status) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return output;
    }
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    status = pclose(pipe);
    return output;
}

// A folder of the process for files the outside tools read, removed at the end.
class ToolFolder {
public:
    ToolFolder() : path_(std::filesystem::temp_directory_path() / ("layout-read-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(path_);
    }
    ~ToolFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // Behind a UTF-16LE mark, which xmllint needs to tell the encoding.
    std::string Store(const std::vector<uint8_t>& bytes, const std::string& name) const {
        const std::string file = (path_ / name).string();
        std::ofstream out(file, std::ios::binary);
        out.put(char(0xFF)).put(char(0xFE));
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return file;
    }
    std::filesystem::path Path() const { return path_; }

private:
    std::filesystem::path path_;
};

class LayoutXmlReadTest : public document_test::StartedModule {
protected:
    void SetUp() override {
        StartedModule::SetUp();
        layout_ = Keep(LDCreateLayout(0));
        ASSERT_NE(layout_, nullptr);
    }

    std::vector<uint8_t> Write(LDLayout layout) {
        Lumaret::DataBlock* block = nullptr;
        const uint32_t size = restrel::xml::WriteLayoutXmlToBlock(layout, &block, 0, nullptr);
        EXPECT_NE(block, nullptr);
        if (!block) return {};
        std::vector<uint8_t> bytes(size);
        block->Read(bytes.data(), size);
        block->Release();
        return bytes;
    }

    // Reads the bytes into a new layout.
    LDLayout Read(const std::vector<uint8_t>& bytes, int32_t* result = nullptr) {
        LDLayout layout = Keep(LDCreateLayout(0));
        Block block(bytes);
        const int32_t r = LDReadLayoutXml(layout, block.get());
        if (result) *result = r;
        else EXPECT_EQ(r, 0);
        return layout;
    }

    // A layout file around the content of its Layout element.
    static std::vector<uint8_t> File(const std::string& layoutContent) {
        return WriterBytes("<LumaretLayouts Version=\"1.0\"><Layout>" + layoutContent + "</Layout></LumaretLayouts>");
    }

    restrel::TextChain& Chain(LDLayout layout, uint32_t layer, const std::vector<std::u16string>& texts,
                              uint16_t firstId) {
        LDSetLayerCount(layout, std::max(layer + 1, LDGetLayerCount(layout)));
        const int32_t key = restrel::CreateChain(*layout, layer, 0);
        restrel::TextChain& chain = *restrel::FindChain(*layout, key);
        for (size_t i = 0; i < texts.size(); ++i) {
            const uint16_t id = restrel::AllocateObjectId(*layout, firstId ? firstId++ : 0);
            restrel::TE_RECORD* line = restrel::CreateTextObjectRecord(*layout, id);
            // Lines end hard but the last, as the chain flow leaves them.
            line->characters = document_test::Line(texts[i], i + 1 < texts.size()).characters;
            line->chainKey = key;
            chain.lines.push_back(line);
        }
        return chain;
    }

    restrel::GE_RECORD& Graphic(LDLayout layout, uint32_t layer, uint32_t primitive, uint16_t id) {
        LDSetLayerCount(layout, std::max(layer + 1, LDGetLayerCount(layout)));
        restrel::GE_RECORD* record = restrel::CreateGraphicObjectRecord(*layout, restrel::AllocateObjectId(*layout, id));
        record->primitive = primitive;
        layout->pages[layer]->drawObjects.push_back(record);
        return *record;
    }

    LDLayout layout_ = nullptr;
};

std::string Utf8(const std::vector<uint8_t>& bytes) {
    std::u16string text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) text.push_back(char16_t(bytes[i] | bytes[i + 1] << 8));
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | c >> 6));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | c >> 12));
            out.push_back(char(0x80 | (c >> 6 & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | c >> 18));
            out.push_back(char(0x80 | (c >> 12 & 0x3F)));
            out.push_back(char(0x80 | (c >> 6 & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// The canonical fixture, in the writer's form: every element kind, nothing that reading renumbers
// (logos from 4096, file references in the model's order, every object named and in a group).
TEST_F(LayoutXmlReadTest, CanonicalFixtureReadsBackToItsBytesAgainAndAgain) {
    const std::string fixture =
        ReadFile(std::filesystem::path(CORVANE_SOURCE_DIR) / "title/document/tests/data/canonical-layout.xml");
    ASSERT_FALSE(fixture.empty());
    const std::vector<uint8_t> bytes = WriterBytes(fixture);
    const std::vector<uint8_t> once = Write(Read(bytes));
    EXPECT_EQ(Utf8(once), fixture);
    EXPECT_EQ(Write(Read(once)), bytes);
}

// Seeded layouts built through the model: what is written of a read layout reads back to the same bytes.
TEST_F(LayoutXmlReadTest, RandomLayoutsWrittenReadAndWrittenAgainAreStable) {
    ToolFolder folder;
    std::mt19937_64 random(192);
    const double reals[] = {0.1, 1e-7, 1e30, -2.5, 123456.789, 0.0};
    auto real = [&] { return reals[random() % std::size(reals)] * double(1 + random() % 3); };
    const std::u16string pieces[] = {u"&", u"<", u">", u"\u00e9", u"\u4e2d", u"\t", u"ab", u" "};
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
            f.painterMix[random() % 16] = uint8_t(random());
            restrel::SetFragment(layout, style, 0, &f);
            styles.push_back(style);
        }
        const uint32_t shader = restrel::NewShader(layout, 0);
        restrel::ShaderData sd = restrel::DefaultShaderData();
        restrel::GetShader(layout, shader, &sd);
        sd.glintOffset = real();
        sd.rampAngle = real();
        restrel::SetShader(layout, shader, &sd);
        for (int c = 0; c < 3; ++c) {
            std::vector<std::u16string> texts(1 + random() % 3);
            for (std::u16string& text : texts)
                for (size_t n = 1 + random() % 8; n > 0; --n) text += pieces[random() % std::size(pieces)];
            restrel::TextChain& chain = Chain(layout, uint32_t(c % 2), texts, 0);
            chain.tabs = {{int32_t(random() % 4), real()}};
            for (restrel::TE_RECORD* line : chain.lines) {
                line->XPos = real();
                line->txBase = real();
                line->characters.front().style = styles[random() % 2];
                line->characters.front().kerning = real();
                restrel::CreateObjectGroup(layout, uint32_t(c % 2), line->id);
            }
        }
        for (int g = 0; g < 3; ++g) {
            restrel::GE_RECORD& graphic = Graphic(layout, uint32_t(g % 2), 16 + uint32_t(random() % 3), 0);
            graphic.style = styles[random() % 2];
            graphic.size = {real(), real()};
            graphic.cursor = {real(), real()};
            graphic.lineWidth = real();
            graphic.controlPoints = {{{real(), real()}, {real(), real()}, {real(), real()}, 0}};
            restrel::CreateObjectGroup(layout, uint32_t(g % 2), graphic.id);
        }
        const std::vector<uint8_t> a = Write(layout);
        const std::vector<uint8_t> b = Write(Read(a));
        const std::vector<uint8_t> c = Write(Read(b));
        EXPECT_EQ(Utf8(c), Utf8(b)) << "round " << round;
        for (const auto& [bytes, name] : {std::pair{&a, "a"}, std::pair{&b, "b"}, std::pair{&c, "c"}}) {
            int status = 0;
            const std::string file = folder.Store(*bytes, std::string(name) + std::to_string(round) + ".xml");
            const std::string output = RunTool("xmllint --noout '" + file + "' 2>&1", status);
            EXPECT_EQ(status, 0) << "xmllint (libxml2-utils) must read " << name << ": " << output;
        }
    }
}

TEST(LayoutXmlReadingRules, FlagsIntegersRealsAndWords) {
    using namespace restrel::xml;
    for (const auto& [text, flag] : std::vector<std::pair<std::string, bool>>{
             {"false", false}, {"FALSE", true}, {"0", true}, {"", true}, {"true", true}, {" false", true}})
        EXPECT_EQ(ReadFlag(text), flag) << text;
    const std::string digits400(400, '9');
    for (const auto& [text, value] : std::vector<std::pair<std::string, int32_t>>{{"4294967295", -1},
                                                                                  {"  -12x", -12},
                                                                                  {"+7", 7},
                                                                                  {"4294967296", 0},
                                                                                  {"0x10", 0},
                                                                                  {"abc", 0}})
        EXPECT_EQ(ReadInteger(text), value) << text;
    // 400 nines modulo 2^32: 10^400 - 1 taken in 32 bits.
    uint32_t expected = 0;
    for (int i = 0; i < 400; ++i) expected = expected * 10u + 9u;
    EXPECT_EQ(ReadUnsigned(digits400), expected);
    EXPECT_EQ(ReadUnsigned("-1"), 0xFFFFFFFFu);
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale of the set-up is missing";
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
        EXPECT_EQ(size_t(end - text.c_str()), used) << text;
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(ReadWord(u"center", kLineAlign.data(), kLineAlign.size()), 1);
    EXPECT_EQ(ReadWord(u"Center", kLineAlign.data(), kLineAlign.size()), 0);
    EXPECT_EQ(ReadWord(u"", kGrowth.data(), kGrowth.size()), 0);
}

// Hooks that count every call.
int g_hookCalls = 0;
void CountingHook(restrel::LayoutRecord*, void*) { ++g_hookCalls; }

TEST_F(LayoutXmlReadTest, EncodingsRootsAndHooks) {
    const std::string body = "<Layout><LayoutEffectInfo><EffectType>3</EffectType></LayoutEffectInfo></Layout>";
    const std::string file = "<LumaretLayouts Version=\"9.9\">" + body + "</LumaretLayouts>";
    std::vector<uint8_t> marked = {0xFF, 0xFE};
    const std::vector<uint8_t> declared = Utf16le(u"<?xml version=\"1.0\" encoding=\"UTF-16\" ?>" + Widen(file));
    marked.insert(marked.end(), declared.begin(), declared.end());
    std::vector<uint8_t> padded = WriterBytes(file);
    padded.resize(padded.size() + 64, 0); // a reused block's tail after the root
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t result;
        int32_t effect;
    };
    const std::vector<Case> cases = {
        {"writer's form", WriterBytes(file), 0, 3},
        {"mark and declaration", marked, 0, 3},
        {"UTF-8", std::vector<uint8_t>(file.begin(), file.end()), 0, 3},
        {"NUL padding after the root", padded, 0, 3},
        {"envelope", WriterBytes("<E><Corvane_Title/><LumaretLayouts>" + body + "</LumaretLayouts></E>"), 0, 3},
        {"any root name", WriterBytes("<Anything>" + body + "</Anything>"), 0, 3},
        {"envelope without layouts", WriterBytes("<E><Corvane_Title>" + body + "</Corvane_Title></E>"), -1, 0},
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
        if (c.result != 0) EXPECT_EQ(LDGetLayerCount(layout), 0u) << c.what << ": emptied before the Layout was looked for";
    }
    // Hooks and listeners: set aside for the read, none called, each set one given back.
    g_hookCalls = 0;
    restrel::HookRecord list{reinterpret_cast<void*>(&CountingHook), nullptr};
    restrel::HookRecord change{reinterpret_cast<void*>(&CountingHook), nullptr};
    LDLayout layout = Keep(LDCreateLayout(1));
    LDSetChangeCallbacks(layout, &change);
    LDSetListChangedHook(layout, &list);
    const std::vector<uint8_t> canonical = WriterBytes(
        ReadFile(std::filesystem::path(CORVANE_SOURCE_DIR) / "title/document/tests/data/canonical-layout.xml"));
    Block block(canonical);
    EXPECT_EQ(ReadLayoutXmlDocument(layout, block.get()), 0);
    EXPECT_EQ(g_hookCalls, 0);
    EXPECT_EQ(layout->hooks[restrel::kChangeHook], &change);
    EXPECT_EQ(layout->hooks[restrel::kListHook], &list);
    for (int slot : {restrel::kStyleHook, restrel::kShaderHook, restrel::kTextDescriptionHook, restrel::kSettingHook})
        EXPECT_EQ(layout->hooks[size_t(slot)], nullptr);
    // A failed parse touches no hook.
    Block broken(WriterBytes("<LumaretLayouts><Layout>"));
    const std::vector<uint8_t> before = Write(layout);
    EXPECT_EQ(ReadLayoutXmlDocument(layout, broken.get()), -1);
    EXPECT_EQ(Write(layout), before);
    EXPECT_EQ(layout->hooks[restrel::kChangeHook], &change);
    LDSetChangeCallbacks(layout, nullptr);
    LDSetListChangedHook(layout, nullptr);
}

TEST_F(LayoutXmlReadTest, HostileFilesFailAndLeaveTheLayoutAsItWas) {
    const std::filesystem::path secret =
        std::filesystem::temp_directory_path() / ("layout-secret-" + std::to_string(getpid()));
    std::ofstream(secret) << "MARKER-4711";
    const std::string laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
        "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
        "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\"><!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">]>"
        "<LumaretLayouts><Layout><Layers><Layer><TextPage><TextLine Version=\"2\"><TRString>&h;</TRString>"
        "</TextLine></TextPage></Layer></Layers></Layout></LumaretLayouts>";
    const std::string external = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + secret.string() +
                                 "\">]><LumaretLayouts><Layout><Layers><Layer><TextPage><TextLine Version=\"2\">"
                                 "<TRString>&x;</TRString></TextLine></TextPage></Layer></Layers></Layout></LumaretLayouts>";
    std::string nested = "<LumaretLayouts><Layout>";
    for (int i = 0; i < 100000; ++i) nested += "<a>";
    for (int i = 0; i < 100000; ++i) nested += "</a>";
    nested += "</Layout></LumaretLayouts>";
    const std::string whole = Utf8(WriterBytes("<LumaretLayouts><Layout><LayoutEffectInfo><EffectType>3</EffectType>"
                                               "</LayoutEffectInfo></Layout></LumaretLayouts>"));
    std::u16string lone = u"<LumaretLayouts><Layout><Layers><Layer><TextPage><TextLine Version=\"2\"><TRString>a";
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
        EXPECT_EQ(LDReadLayoutXml(layout, block.get()), -1) << what;
        const std::vector<uint8_t> after = Write(layout);
        EXPECT_EQ(Utf8(after), Utf8(before)) << what;
        EXPECT_EQ(Utf8(after).find("MARKER"), std::string::npos) << what;
    }
    std::filesystem::remove(secret);
}

TEST_F(LayoutXmlReadTest, LongValuesAreCutToTheirFields) {
    const std::string many(5000, '7');
    const std::string big(4u << 20, 'x');
    const std::string path(300, 'p');
    const std::string font(80, 'f');
    int32_t result = -2;
    LDLayout layout = Read(File("<VLS><FileReference><fileString>" + path +
                                "</fileString><seClass>1</seClass><seCode>5</seCode></FileReference></VLS>"
                                "<TextDescriptions><TextDescription Reference=\"9\" Version=\"" + many +
                                "\"><TypeSpec><fifullName>" + font + "</fifullName><fifontFamilyName>" + font +
                                "</fifontFamilyName></TypeSpec></TextDescription></TextDescriptions>"
                                "<Layers Big=\"" + big + "\"><Layer><TextPage><TextLine objectID=\"" + many +
                                "\" Version=\"2\"><TRString>t</TRString><LayoutTag><fileString>" + font + font +
                                "</fileString></LayoutTag></TextLine></TextPage></Layer></Layers>"),
                           &result);
    EXPECT_EQ(result, 0);
    const auto reference = layout->tables.fileReferences.begin();
    ASSERT_NE(reference, layout->tables.fileReferences.end());
    EXPECT_EQ(reference->second.fileString.size(), 259u);
    ASSERT_EQ(layout->tables.layoutTags.size(), 1u);
    EXPECT_EQ(layout->tables.layoutTags.begin()->second.fileString.size(), 74u);
    EXPECT_TRUE(LDTextDescriptionExists(layout, 9)) << "the over-long font names were cut, not refused";
}

} // namespace layout_xml_reader_test
