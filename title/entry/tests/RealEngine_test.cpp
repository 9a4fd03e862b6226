// The deliverable loaded by its path over the real layout engine, as the host drives it: started once
// for the suite and shut down in two calls at its end. A still title read from layout XML that the
// document library wrote (a rectangle at the top left) is rendered into host frames of its own size and
// of 720 × 480, judged by its pixels and by ImageMagick against a resize of the layout-size render; its
// envelope is read by xmllint and read back in both byte orders; a crawl renders frame after frame; a
// roll and a crawl of DejaVu Sans text move along the motion curve, restored titles rendering the same.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/ByteOrder.h"
#include "outside/ruskade/tests/TestFontFolder.h"
#include "title/document/Restrel.h"
#include "title/document/model/References.h"
#include "title/entry/Veskar.h"
#include "title/entry/tests/EntryTesting.h"
#include "title/framework/DataBlocks.h"
#include "title/framework/document/LayoutInterfaces.h"
#include "title/layout/tests/LayoutTesting.h"

namespace entry_tests {
namespace {

namespace fs = std::filesystem;

// The deliverable's exports, bound by name as the host binds them.
struct Exports {
    decltype(&CG_ThreadVexilStartUp) threadStartUp;
    decltype(&CG_SetRequiredFunctions) setRequiredFunctions;
    decltype(&CG_Startup) startup;
    decltype(&CG_Shutdown) shutdown;
    decltype(&CG_CreateEmptyTitle) createEmptyTitle;
    decltype(&CG_CreateTitleFromLayout) createTitleFromLayout;
    decltype(&CG_CreateLayoutFromHeaderlessXML) createLayoutFromHeaderlessXml;
    decltype(&CG_ReconstructTitle) reconstructTitle;
};

// The host knows one image, "host-logo.png": 8 × 8 opaque white. Others it does not know (1).
class Host final : public CG::RequiredFunctions {
public:
    uint8_t GetImageInfo(const char* name, int32_t* width, int32_t* height) override {
        if (std::strcmp(name, "host-logo.png") != 0) return 1;
        *width = 8;
        *height = 8;
        return 0;
    }
    uint8_t ReadImage(const char* name, uint8_t* pixels, int32_t stride, int32_t, int32_t, int32_t width,
                      int32_t height) override {
        if (std::strcmp(name, "host-logo.png") != 0 || pixels == nullptr) return 1;
        ++reads;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                uint8_t* const p = pixels + std::ptrdiff_t(y) * stride + x * 4;
                p[0] = p[1] = p[2] = p[3] = 255;
            }
        return 0;
    }
    int reads = 0;
    int32_t ResolveFileReference(const char16_t*, char16_t*, int32_t, uint8_t*) override { return 0; }
    int32_t ResolveFontName(const char16_t*, char16_t*, int32_t, uint8_t*) override { return 0; }
};

// The title the deliverable makes of a document's layout XML, as the host hands it over; the document is
// destroyed. Null when the deliverable refuses it.
CG::Title* TitleOf(const Exports& exports, LDLayout document) {
    const int32_t size = LDSaveLayout(document, nullptr);
    EXPECT_GT(size, 0);
    auto* const block = new HeapDataBlock(uint32_t(size));
    EXPECT_EQ(LDSaveLayout(document, block), size);
    LDDestroyLayout(document);
    std::vector<uint8_t> xml(size_t(size), 0);
    block->Read(xml.data(), uint32_t(size));
    block->Release();
    Lumaret::Layout* layout = nullptr;
    EXPECT_EQ(
        exports.createLayoutFromHeaderlessXml(&layout, size, reinterpret_cast<const char16_t*>(xml.data())),
        0);
    CG::Title* title = nullptr;
    EXPECT_EQ(exports.createTitleFromLayout(&title, layout), 0);
    if (layout != nullptr) layout->Release();
    return title;
}

struct Frame {
    Frame(int32_t w, int32_t h) : width(w), height(h), pixels(size_t(w) * size_t(h) * 4, 0xAB) {}
    uint8_t Alpha(int32_t x, int32_t y) const {
        return pixels[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3];
    }
    // The rows in top-down order (the host's are bottom-up), as raw B, G, R, A samples.
    std::vector<uint8_t> Upright() const {
        std::vector<uint8_t> out;
        for (int32_t y = height - 1; y >= 0; --y)
            out.insert(out.end(), pixels.begin() + std::ptrdiff_t(y) * width * 4,
                       pixels.begin() + std::ptrdiff_t(y + 1) * width * 4);
        return out;
    }
    int32_t width, height;
    std::vector<uint8_t> pixels;
};

class RealEngine : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(ruskade_test::InstallTestFontFolder().Ready())
            << "the test faces of scripts/packages.txt are not installed";
        module_ = dlopen(VESKAR_FILE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module_, nullptr) << dlerror();
        const auto bind = [](const char* name) { return dlsym(module_, name); };
        exports_.threadStartUp =
            reinterpret_cast<decltype(exports_.threadStartUp)>(bind("CG_ThreadVexilStartUp"));
        exports_.setRequiredFunctions =
            reinterpret_cast<decltype(exports_.setRequiredFunctions)>(bind("CG_SetRequiredFunctions"));
        exports_.startup = reinterpret_cast<decltype(exports_.startup)>(bind("CG_Startup"));
        exports_.shutdown = reinterpret_cast<decltype(exports_.shutdown)>(bind("CG_Shutdown"));
        exports_.createEmptyTitle =
            reinterpret_cast<decltype(exports_.createEmptyTitle)>(bind("CG_CreateEmptyTitle"));
        exports_.createTitleFromLayout =
            reinterpret_cast<decltype(exports_.createTitleFromLayout)>(bind("CG_CreateTitleFromLayout"));
        exports_.createLayoutFromHeaderlessXml =
            reinterpret_cast<decltype(exports_.createLayoutFromHeaderlessXml)>(
                bind("CG_CreateLayoutFromHeaderlessXML"));
        exports_.reconstructTitle =
            reinterpret_cast<decltype(exports_.reconstructTitle)>(bind("CG_ReconstructTitle"));
        ASSERT_NE(exports_.reconstructTitle, nullptr);
        ASSERT_NE(exports_.threadStartUp(), 0);
        ASSERT_EQ(exports_.setRequiredFunctions(&host_), 1);
        ASSERT_EQ(exports_.startup(), 1);
        folder_ = fs::temp_directory_path() / ("title-entry-engine-" + std::to_string(getpid()));
        fs::create_directories(folder_);
    }
    static void TearDownTestSuite() {
        EXPECT_EQ(exports_.shutdown(), 1);
        EXPECT_EQ(exports_.shutdown(), 0);
        EXPECT_EQ(exports_.shutdown(), 0);
        fs::remove_all(folder_);
        // The library stays loaded: the engine it started keeps its process-wide state until exit.
    }

    // A still title of 160 × 90 read from the layout XML of a document with one 8 × 8 rectangle at the
    // top left, or a 40 × 40 graphic of the host's logo at (60, 20) (one reference for the caller).
    static CG::Title* RectangleTitle(bool logo = false) {
        const LDLayout document = LDCreateLayoutSized(160, 90, 1.0);
        EXPECT_NE(document, nullptr);
        if (logo) {
            const uint16_t file = LDAddLogoFileReference(document, u"host-logo.png");
            const uint32_t made = LDCreateLogo(document);
            const restrel::LogoData record{2, 0, file, 0, 1.0, 1.0, 1.0};
            EXPECT_EQ(LDSetLogo(document, made, &record), 1);
            const uint16_t graphic = LDCreateObject(document, 0, 60, 20, 12);
            EXPECT_EQ(LDSetGraphicLogo(document, graphic, made), 1);
            LDSetObjectWidth(document, graphic, 40);
            LDSetObjectHeight(document, graphic, 40);
            LDSetObjectX(document, graphic, 60);
            LDSetObjectY(document, graphic, 20);
        } else {
            EXPECT_NE(layout_tests::AddRectangle(document, 0, 0, 8, 8), 0);
        }
        LDUpdateContentExtent(document);
        return TitleOf(exports_, document);
    }
    static fs::path Written(const std::vector<uint8_t>& bytes, const std::string& name) {
        const fs::path file = folder_ / name;
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return file;
    }

    static void* module_;
    static Exports exports_;
    static Host host_;
    static fs::path folder_;
};

void* RealEngine::module_ = nullptr;
Exports RealEngine::exports_{};
Host RealEngine::host_;
fs::path RealEngine::folder_;

TEST_F(RealEngine, DeliverableShowsItsEightExportsOnly) {
    const std::string names = ruskade_test::CommandOutput("nm -D --defined-only " + std::string(VESKAR_FILE) +
                                                          " | awk '{print $3}' | sort");
    EXPECT_EQ(
        names,
        "CG_CreateEmptyTitle\nCG_CreateLayoutFromHeaderlessXML\nCG_CreateTitleFromLayout\n"
        "CG_ReconstructTitle\nCG_SetRequiredFunctions\nCG_Shutdown\nCG_Startup\nCG_ThreadVexilStartUp\n");
}

TEST_F(RealEngine, StillLandsUprightInHostFramesOfAnySize) {
    CG::Title* const title = RectangleTitle();
    ASSERT_NE(title, nullptr);
    int32_t w = 0, h = 0;
    ASSERT_TRUE(title->GetSize(&w, &h));
    ASSERT_EQ(w, 160);
    ASSERT_EQ(h, 90);
    Frame small(160, 90), large(720, 480);
    ASSERT_EQ(title->Render(0, 30, 1, 160, 90, 160 * 4, small.pixels.data(), 0, nullptr), 0);
    ASSERT_EQ(title->Render(0, 30, 1, 720, 480, 720 * 4, large.pixels.data(), 0, nullptr), 0);
    // The rectangle at the layout's top left is in the host's last rows; the rest is transparent.
    EXPECT_GT(small.Alpha(3, 89), 0);
    EXPECT_EQ(small.Alpha(3, 0), 0);
    EXPECT_EQ(small.Alpha(150, 89), 0);
    EXPECT_GT(large.Alpha(12, 479), 0);
    EXPECT_EQ(large.Alpha(12, 0), 0);
    EXPECT_EQ(large.Alpha(700, 479), 0);
    // What the host shows against ImageMagick's resize of the layout-size picture.
    const fs::path source = Written(small.Upright(), "still-160x90.bgra");
    const fs::path shown = Written(large.Upright(), "still-720x480.bgra");
    const fs::path reference = folder_ / "reference.png";
    ASSERT_EQ(std::system(("convert -size 160x90 -depth 8 bgra:" + source.string() + " -resize 720x480! " +
                           reference.string())
                              .c_str()),
              0)
        << "ImageMagick's convert (imagemagick) is needed";
    const std::string psnr =
        ruskade_test::CommandOutput("compare -metric PSNR -size 720x480 -depth 8 bgra:" + shown.string() +
                                    " " + reference.string() + " null: 2>&1");
    EXPECT_TRUE(psnr.rfind("inf", 0) == 0 || std::atof(psnr.c_str()) >= 30.0) << "compare says " << psnr;
    title->Release();
}

TEST_F(RealEngine, EnvelopeIsReadByXmllintAndReadBackInBothByteOrders) {
    CG::Title* const title = RectangleTitle();
    ASSERT_NE(title, nullptr);
    CG::MotionSettings motion;
    motion.Play_Forward = 0;
    motion.Pre_Roll = 6;
    motion.Ease_In = 2;
    motion.End_off_Screen = 1;
    motion.Post_Roll = 3;
    title->SetMotionSettings(&motion);
    uint32_t size = 0;
    ASSERT_EQ(title->GetSerializedSize(&size), 0);
    std::vector<uint8_t> envelope(size, 0);
    ASSERT_EQ(title->SerializeAndCache(int32_t(size), envelope.data()), 0);
    const fs::path file = Written(envelope, "envelope.xml");
    EXPECT_EQ(ruskade_test::CommandOutput("xmllint --noout " + file.string() + " 2>&1 && echo ok"), "ok\n")
        << "xmllint (libxml2-utils) is needed";
    EXPECT_EQ(ruskade_test::CommandOutput("xmllint --xpath 'string(//Pre_Roll)' " + file.string()), "6\n");
    EXPECT_EQ(
        ruskade_test::CommandOutput("xmllint --xpath 'count(//LumaretLayouts/Layout)' " + file.string()),
        "1\n");
    std::vector<uint8_t> swapped = envelope;
    for (size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
    for (const std::vector<uint8_t>* bytes : {&envelope, &swapped}) {
        HostHandle handle(*bytes);
        CG::Title* read = nullptr;
        ASSERT_EQ(exports_.reconstructTitle(&read, &handle), 0);
        ASSERT_NE(read, nullptr);
        CG::MotionSettings back;
        read->GetMotionSettings(&back);
        EXPECT_EQ(std::memcmp(&back, &motion, sizeof back), 0);
        // The same layout: its envelope is the same text.
        uint32_t again = 0;
        ASSERT_EQ(read->GetSerializedSize(&again), 0);
        std::vector<uint8_t> rewritten(again, 0);
        ASSERT_EQ(read->SerializeAndCache(int32_t(again), rewritten.data()), 0);
        EXPECT_EQ(rewritten, envelope);
        read->Release();
    }
    title->Release();
}

// The image cache takes only 0 as a loader's success: a render of a title with a logo of the host's
// reads the host's image through the bridge (with 100 for the host's 0 the cache never asks for it).
TEST_F(RealEngine, HostImageIsReadWhileATitleRenders) {
    CG::Title* const title = RectangleTitle(true);
    ASSERT_NE(title, nullptr);
    Frame frame(160, 90);
    const int before = host_.reads;
    ASSERT_EQ(title->Render(0, 30, 1, 160, 90, 160 * 4, frame.pixels.data(), 0, nullptr), 0);
    EXPECT_GT(host_.reads, before);
    title->Release();
}

TEST_F(RealEngine, CrawlRendersFramesThroughItsRenderState) {
    CG::Title* title = nullptr;
    ASSERT_EQ(exports_.createEmptyTitle(&title, 2, 160, 90, 1.0), 0);
    ASSERT_NE(title, nullptr);
    const uint8_t key[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    Frame frame(160, 90);
    for (int32_t at = 0; at < 3; ++at)
        EXPECT_EQ(title->Render(at, 60, 1, 160, 90, 160 * 4, frame.pixels.data(), 8, key), 0);
    // Pre-roll and post-roll beyond the duration: the renderer refuses a zero length.
    CG::MotionSettings rolls;
    rolls.Pre_Roll = 40;
    rolls.Post_Roll = 40;
    title->SetMotionSettings(&rolls);
    EXPECT_EQ(title->Render(0, 60, 1, 160, 90, 160 * 4, frame.pixels.data(), 8, key), -10);
    CG::Title* none = reinterpret_cast<CG::Title*>(&frame);
    EXPECT_EQ(exports_.createEmptyTitle(&none, 3, 160, 90, 1.0), -30);
    EXPECT_EQ(none, nullptr);
    title->Release();
}

// A title of real text made as the host makes one from a layout it was given: a document of width ×
// height and kind (0 still, 1 roll, 2 crawl) with DejaVu Sans 20 lines at the given places, its layout
// XML read by the deliverable. The content's extent combined with the frame, as a roll or crawl takes it
// (left, top, right, bottom), comes back in `bounds`.
struct TextLine {
    double x, y;
    std::u16string text;
};

CG::Title* TextTitle(const Exports& exports, int16_t kind, int32_t width, int32_t height,
                     const std::vector<TextLine>& lines, double bounds[4] = nullptr) {
    const LDLayout document = LDCreateLayoutSized(width, height, 1.0);
    EXPECT_NE(document, nullptr);
    if (document == nullptr) return nullptr;
    LDSetEffectType(document, kind);
    EXPECT_TRUE(layout_tests::UseDejaVuByDefault(document, 20.0));
    for (const TextLine& line : lines) {
        const uint16_t id = LDCreateObject(document, 0, line.x, line.y, 100);
        EXPECT_NE(id, 0);
        restrel::TextCaret caret{id, 0, 0, 0};
        EXPECT_EQ(LDInsertText(document, &caret, line.text.data(), uint32_t(line.text.size()), 0), 1);
    }
    LDUpdateContentExtent(document);
    double edges[4] = {};
    LDGetContentExtent(document, edges);
    if (bounds != nullptr) std::copy(edges, edges + 4, bounds);
    return TitleOf(exports, document);
}

// The scroll position of time t along the motion curve: distance D over duration T, easing in over a
// and out over b frames.
double CurvePosition(double D, double T, double t, double a, double b) {
    if (t < 0) return 0;
    if (t > T) return D;
    if (b > T) b = T * 0.5;
    if (a > T - b) a = T - b;
    const double v = 2 * D / (2 * T - a - b);
    if (t < a) return v * t * t / (2 * a);
    if (t > T - b) return D - v * (T - t) * (T - t) / (2 * b);
    return v * (t - a) + v * a / 2;
}

// Two straight-alpha B, G, R, A pixels blended with weights 256 − w and w.
void Blend(const uint8_t* p0, const uint8_t* p1, uint32_t w, uint8_t* out) {
    const uint32_t w0 = 256 - w, w1 = w;
    const uint32_t sum = w0 * p0[3] + w1 * p1[3];
    if (sum == 0) {
        std::memset(out, 0, 4);
        return;
    }
    for (int c = 0; c < 3; ++c) out[c] = uint8_t((w0 * p0[3] * p0[c] + w1 * p1[3] * p1[c]) / sum);
    out[3] = uint8_t(sum / 256);
}

// A roll and a crawl of real text, driven as the host drives them (frame after frame of one duration,
// with easing), move by the motion curve: every frame is the text's still picture shifted by the
// curve's position, each line (roll) or pixel (crawl) blended from its two neighbours by the position's
// fraction. A roll that starts off screen enters from below; a crawl that ends off screen leaves to the
// left. The title restored from its envelope renders the same frames byte for byte, drawn without a
// sequence key (its render state kept from frame to frame) where the original had one.
TEST_F(RealEngine, RollAndCrawlOfTextMoveAlongTheMotionCurve) {
    constexpr int32_t kW = 160, kH = 90, kDuration = 40;
    for (const int16_t kind : {int16_t(1), int16_t(2)}) {
        const bool crawl = kind == 2;
        const std::vector<TextLine> lines =
            crawl
                ? std::vector<TextLine>{{10, 30, u"Crawling"}, {200, 34, u"across the"}, {390, 30, u"frame"}}
                : std::vector<TextLine>{
                      {8, 10, u"Opening"}, {20, 120, u"a middle line"}, {8, 230, u"Closing"}};
        double bounds[4] = {};
        CG::Title* const title = TextTitle(exports_, kind, kW, kH, lines, bounds);
        ASSERT_NE(title, nullptr);
        // The still picture of the same text, larger than all of the content.
        const int32_t stillW = crawl ? 1000 : kW, stillH = crawl ? kH : 500;
        CG::Title* const still = TextTitle(exports_, 0, stillW, stillH, lines);
        ASSERT_NE(still, nullptr);
        Frame picture(stillW, stillH);
        ASSERT_EQ(still->Render(0, 30, 1, stillW, stillH, stillW * 4, picture.pixels.data(), 0, nullptr), 0);
        still->Release();
        const std::vector<uint8_t> upright = picture.Upright();

        CG::MotionSettings motion;
        motion.Start_on_Screen = crawl ? 1 : 0;
        motion.End_off_Screen = crawl ? 1 : 0;
        motion.Ease_In = 6;
        motion.Ease_Out = 9;
        title->SetMotionSettings(&motion);
        // The scroll: the content's length beyond one screen, plus a screen for each blank end.
        int32_t w = 0, h = 0;
        ASSERT_TRUE(title->GetSize(&w, &h));
        ASSERT_EQ(w, kW);
        ASSERT_EQ(h, kH);
        const double screen = crawl ? kW : kH;
        // The content in whole pixels, from the floor of its near edge to the ceiling of its far one.
        const double start = std::floor(bounds[crawl ? 0 : 1]);
        const double length = std::ceil(bounds[crawl ? 2 : 3]) - start;
        ASSERT_GE(start, 0);
        ASSERT_LT(start + length, crawl ? stillW : stillH) << "the still must hold all the text";
        const bool blankStart = motion.Start_on_Screen == 0, blankEnd = motion.End_off_Screen != 0;
        ASSERT_GT(length, 2 * screen);
        const double distance =
            std::trunc(length - screen + (blankStart ? screen : 0) + (blankEnd ? screen : 0));
        // Pixel q along the scroll (a row of a roll, a column of a crawl) of the scroll's whole picture.
        auto scrolled = [&](int64_t q, int32_t across) -> const uint8_t* {
            static const uint8_t kClear[4] = {};
            const int64_t at = q - (blankStart ? int64_t(screen) : 0) + int64_t(start);
            if (q < (blankStart ? int64_t(screen) : 0) || at >= (crawl ? stillW : stillH)) return kClear;
            const size_t x = size_t(crawl ? at : across), y = size_t(crawl ? across : at);
            return upright.data() + (y * size_t(stillW) + x) * 4;
        };

        const uint8_t key[8] = {uint8_t(kind), 2, 3, 4, 5, 6, 7, 8};
        uint32_t size = 0;
        ASSERT_EQ(title->GetSerializedSize(&size), 0);
        std::vector<uint8_t> envelope(size, 0);
        ASSERT_EQ(title->SerializeAndCache(int32_t(size), envelope.data()), 0);
        HostHandle handle(envelope);
        CG::Title* restored = nullptr;
        ASSERT_EQ(exports_.reconstructTitle(&restored, &handle), 0);
        ASSERT_NE(restored, nullptr);
        int64_t worst = 0, moving = 0;
        for (const int32_t frame : {0, 3, 7, 13, 20, 26, 33, 37, 40}) {
            Frame shown(kW, kH), again(kW, kH);
            ASSERT_EQ(title->Render(frame, kDuration, 1, kW, kH, kW * 4, shown.pixels.data(), 8, key), 0);
            ASSERT_EQ(restored->Render(frame, kDuration, 1, kW, kH, kW * 4, again.pixels.data(), 0, nullptr),
                      0);
            EXPECT_EQ(again.pixels, shown.pixels) << (crawl ? "crawl" : "roll") << " frame " << frame;
            const double x = CurvePosition(distance, kDuration, frame, 6, 9);
            const int64_t whole = int64_t(std::floor(x));
            const uint32_t weight = uint32_t(int64_t(std::floor(x * 256)) % 256);
            const std::vector<uint8_t> rows = shown.Upright();
            int64_t frameWorst = 0, inked = 0;
            for (int32_t y = 0; y < kH; ++y)
                for (int32_t k = 0; k < kW; ++k) {
                    uint8_t expected[4];
                    if (crawl)
                        Blend(scrolled(whole + k, y), scrolled(whole + k + 1, y), weight, expected);
                    else
                        Blend(scrolled(whole + y, k), scrolled(whole + y + 1, k), weight, expected);
                    const uint8_t* got = rows.data() + (size_t(y) * kW + size_t(k)) * 4;
                    for (int c = 0; c < 4; ++c)
                        frameWorst = std::max<int64_t>(frameWorst, std::abs(got[c] - expected[c]));
                    inked += got[3] != 0 ? 1 : 0;
                }
            EXPECT_LE(frameWorst, 1) << (crawl ? "crawl" : "roll") << " frame " << frame << " at " << x;
            worst = std::max(worst, frameWorst);
            moving += inked > 0 ? 1 : 0;
        }
        // Text is in view through most of the motion (not at a blank end, nor in a gap between words).
        EXPECT_GE(moving, 6) << (crawl ? "crawl" : "roll");
        std::printf("%s of %.0f pixels: frames within %lld of the shifted still\n", crawl ? "crawl" : "roll",
                    distance, static_cast<long long>(worst));
        restored->Release();
        title->Release();
    }
}

// A 1920 x 1080 roll or crawl of 20 lines of DejaVu Sans 48 in one growing box chain 1,700 pixels wide,
// each line the word and its number, made as the host makes one from a document's layout XML.
CG::Title* TwentyLineTitle(const Exports& exports, int16_t kind, const std::u16string& word) {
    const LDLayout document = LDCreateLayoutSized(1920, 1080, 1.0);
    EXPECT_NE(document, nullptr);
    if (document == nullptr) return nullptr;
    LDSetEffectType(document, kind);
    EXPECT_TRUE(layout_tests::UseDejaVuByDefault(document, 48.0));
    const uint16_t id = LDCreateObject(document, 0, 100, 100, 100);
    restrel::ChainProperty box{};
    box.version = restrel::kChainPropertyVersion;
    const int32_t key = LDGetChainKey(document, id);
    EXPECT_EQ(LDGetChainProperties(document, key, &box), 1);
    box.Position[0] = box.Position[1] = 100.0;
    box.Size[0] = 1700.0;
    box.Size[1] = 60.0;
    box.boxCanGrow = 1;
    box.boxGiven = 1;
    EXPECT_EQ(LDSetChainProperties(document, key, &box), 1);
    std::u16string text;
    for (int line = 1; line <= 20; ++line) {
        for (const char c : std::to_string(line)) text.push_back(char16_t(c));
        text += u" " + word + (line < 20 ? u"\n" : u"");
    }
    restrel::TextCaret caret{id, 0, 0, 0};
    EXPECT_EQ(LDInsertText(document, &caret, text.data(), uint32_t(text.size()), 0), 1);
    LDUpdateContentExtent(document);
    return TitleOf(exports, document);
}

// A state kept under a host's sequence key draws the title it is asked for: frame 150 of a 1920 x 1080
// roll rendered with an 8-byte key is the frame the title draws without one (its own state, made
// afresh) after the title was copied over with another's content, for another title under the same
// key, for a crawl after a roll under it, and after a swap, a template and a change of the layout's
// kind through the host's layout.
TEST_F(RealEngine, AKeyedRenderStateDrawsTheTitleItIsAskedFor) {
    constexpr int32_t kW = 1920, kH = 1080, kDuration = 300, kFrame = 150;
    const uint8_t key[8] = {8, 7, 6, 5, 4, 3, 2, 1};
    auto render = [&](CG::Title* title, bool keyed) {
        Frame frame(kW, kH);
        EXPECT_EQ(title->Render(kFrame, kDuration, 1, kW, kH, kW * 4, frame.pixels.data(), keyed ? 8 : 0,
                                keyed ? key : nullptr),
                  0);
        return frame.pixels;
    };
    auto differing = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        size_t n = 0;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) n += a[i] != b[i] ? 1 : 0;
        return n + (a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
    };
    CG::Title* const roll = TwentyLineTitle(exports_, 1, u"opening");
    CG::Title* const edited = TwentyLineTitle(exports_, 1, u"edited and longer");
    CG::Title* const other = TwentyLineTitle(exports_, 1, u"another roll");
    CG::Title* const crawl = TwentyLineTitle(exports_, 2, u"crawling");
    CG::Title* const swapped = TwentyLineTitle(exports_, 1, u"swapped in");
    ASSERT_TRUE(roll && edited && other && crawl && swapped);
    const std::vector<uint8_t> first = render(roll, true);
    // A real picture of text: ink on part of the frame.
    size_t inked = 0;
    for (size_t i = 3; i < first.size(); i += 4) inked += first[i] != 0 ? 1 : 0;
    EXPECT_GT(inked, size_t(kW) * 10);
    EXPECT_EQ(differing(first, render(roll, false)), 0u) << "the same title, with and without the key";
    ASSERT_TRUE(roll->CopyFrom(edited));
    EXPECT_EQ(differing(render(roll, true), render(edited, false)), 0u) << "copied over";
    EXPECT_GT(differing(render(roll, true), first), 0u);
    EXPECT_EQ(differing(render(other, true), render(other, false)), 0u) << "another title";
    EXPECT_EQ(differing(render(crawl, true), render(crawl, false)), 0u) << "a crawl after a roll";
    ASSERT_TRUE(roll->Swap(swapped));
    EXPECT_EQ(differing(render(roll, true), render(roll, false)), 0u) << "swapped";
    ASSERT_TRUE(roll->ApplyTemplate(other, false, false));
    EXPECT_EQ(differing(render(roll, true), render(roll, false)), 0u) << "a template";
    ASSERT_EQ(roll->GetLayout()->SetLayoutKind(2), 0);
    EXPECT_EQ(differing(render(roll, true), render(roll, false)), 0u) << "made a crawl";
    for (CG::Title* title : {roll, edited, other, crawl, swapped}) title->Release();
}

// The envelope of a title with the UTF-16 text `from` of its layout XML replaced by `to` (once).
std::vector<uint8_t> EnvelopeWith(CG::Title* title, const std::u16string& from, const std::u16string& to) {
    uint32_t size = 0;
    EXPECT_EQ(title->GetSerializedSize(&size), 0);
    std::vector<uint8_t> bytes(size, 0);
    EXPECT_EQ(title->SerializeAndCache(int32_t(size), bytes.data()), 0);
    std::u16string text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) text.push_back(char16_t(bytes[i] | bytes[i + 1] << 8));
    const size_t at = text.find(from);
    EXPECT_NE(at, std::u16string::npos);
    if (at != std::u16string::npos) text.replace(at, from.size(), to);
    std::vector<uint8_t> out;
    for (const char16_t unit : text) {
        out.push_back(uint8_t(unit & 0xFF));
        out.push_back(uint8_t(unit >> 8));
    }
    return out;
}

// A stored crawl whose frame width lies (20 digits, beyond 32 bits, negative, one past the largest
// frame) is refused, and nothing of it is left to render; the largest frame reads and renders. A host
// asking for frames beyond the largest gets no title.
TEST_F(RealEngine, FramesBeyondTheLargestAreRefusedAndTheHostLives) {
    CG::Title* crawl = nullptr;
    ASSERT_EQ(exports_.createEmptyTitle(&crawl, 2, 160, 90, 1.0), 0);
    ASSERT_NE(crawl, nullptr);
    const uint8_t key[4] = {9, 8, 7, 6};
    for (const char16_t* width : {u"99999999999999999999", u"4294967296", u"4294967295", u"-5", u"8193"}) {
        HostHandle handle(
            EnvelopeWith(crawl, u"<pXPIXELS>160<", u"<pXPIXELS>" + std::u16string(width) + u"<"));
        CG::Title* read = reinterpret_cast<CG::Title*>(&handle);
        EXPECT_EQ(exports_.reconstructTitle(&read, &handle), -1);
        EXPECT_EQ(read, nullptr);
        if (read == nullptr) continue;
        Frame frame(160, 90);
        EXPECT_NE(read->Render(0, 30, 1, 160, 90, 160 * 4, frame.pixels.data(), 4, key), 0);
        read->Release();
    }
    HostHandle largest(EnvelopeWith(crawl, u"<pXPIXELS>160<", u"<pXPIXELS>8192<"));
    CG::Title* read = nullptr;
    ASSERT_EQ(exports_.reconstructTitle(&read, &largest), 0);
    ASSERT_NE(read, nullptr);
    int32_t w = 0, h = 0;
    EXPECT_TRUE(read->GetSize(&w, &h));
    EXPECT_EQ(w, 8192);
    Frame frame(160, 90);
    EXPECT_EQ(read->Render(0, 30, 1, 160, 90, 160 * 4, frame.pixels.data(), 4, key), 0);
    read->Release();
    crawl->Release();
    for (const auto& [width, height] : {std::pair{8193, 90}, std::pair{160, 100000}, std::pair{-1, 90}}) {
        CG::Title* made = reinterpret_cast<CG::Title*>(&frame);
        EXPECT_NE(exports_.createEmptyTitle(&made, 2, width, height, 1.0), 0) << width << " x " << height;
        EXPECT_EQ(made, nullptr);
        if (made != nullptr) made->Release();
    }
}

} // namespace
} // namespace entry_tests
