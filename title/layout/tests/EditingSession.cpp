// The scripted editing session of the repaint tests.
#include "title/layout/tests/EditingSession.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <system_error>
#include <thread>

#include "title/framework/ScopedLocks.h"
#include "title/layout/LayoutRenderer.h"
#include "title/layout/RenderQueue.h"
#include "title/layout/RenderRegions.h"
#include "title/layout/tests/LayoutTestSupport.h"
#include "title/layout/tests/LayoutTesting.h"

namespace layout_tests {

namespace fs = std::filesystem;

// The zeroed png_image is what libpng expects before a write. The row stride is counted in
// components, which are single bytes in this format, so rowBytes can be passed as it is.
bool WritePng(const fs::path& file, const TestImage& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = uint32_t(image.width);
    png.height = uint32_t(image.height);
    png.format = PNG_FORMAT_BGRA;
    return png_image_write_to_file(&png, file.c_str(), 0, image.pixels.data(), image.rowBytes, nullptr) != 0;
}

namespace {

using Lumaret::Box;
using Lumaret::Implementation::WriteLock;

// A full render of a fresh copy of the document at the image's size.
void FullRender(LDLayout document, TestImage& image) {
    // Rendering a new layout keeps the reference picture independent of anything the session's
    // repaints left in the edited document. A failed assertion ends only this function: the caller
    // goes on and compares with an image that was not drawn.
    const LDLayout fresh = LDCreateLayout(1);
    ASSERT_NE(fresh, nullptr);
    LDResetLayoutDimensions(fresh, uint32_t(image.width), uint32_t(image.height), 1.0);
    LDCopyLayoutEx(fresh, document, nullptr, nullptr, 0x306);
    const Box whole{0, 0, double(image.width), double(image.height)};
    // The last two arguments are a begin and end pair: the single box whole serves as a range of
    // one region.
    EXPECT_EQ(Lumaret::Implementation::RenderLayoutRegions(fresh, &image, whole, &whole, &whole + 1), 0);
    LDDestroyLayout(fresh);
}

} // namespace

// Must run before RunEdits, which needs the style and the object ids noted here. The ids are
// appended, so the session should be a new one. A failed assertion returns early and leaves the
// session partly filled.
void FillDocument(EditingSession& session, LDLayout document) {
    restrel::BackgroundData background{};
    background.version = 4;
    // Read, changed in one field and written back, so the other background settings keep the
    // document's values.
    ASSERT_EQ(LDGetBackground(document, &background), 1);
    background.On = session.backgroundOn ? 1 : 0;
    ASSERT_EQ(LDSetBackground(document, &background), 1);
    // A duplicate, so that recolouring one object later does not turn those with the default style
    // red.
    session.red = LDDuplicateStyle(document, LDGetDefaultStyle(document));
    // A shader of 0 means none found yet; the search stops at the first of the painters 0 to 15
    // that has one.
    restrel::ShaderRefRecord face{1, 0};
    for (int32_t painter = 0; painter < 16 && face.shader == 0; ++painter)
        LDGetShaderRef(document, session.red, painter, &face);
    ASSERT_NE(face.shader, 0u);
    restrel::ShaderData shader{};
    shader.version = 4;
    ASSERT_EQ(LDGetShader(document, face.shader, &shader), 1);
    for (restrel::ColorSpecRecord& colour : shader.colors) colour = {255, 0, 0, 0};
    ASSERT_EQ(LDSetShader(document, face.shader, &shader), 1);
    // The left edges are 6, 20, 34, 48, 62 and 76, and the tops go 6, 14, 22 and round again. With
    // a width of 10 there are gaps of 4, so no two rectangles overlap at the start.
    for (int n = 0; n < 6; ++n)
        session.objects.push_back(AddRectangle(document, 6 + 14 * n, 6 + 8 * (n % 3), 10, 9));
    if (session.withText) {
        for (const double y : {20.0, 44.0}) {
            const uint16_t line = LDCreateObject(document, 0, 8, y, 13);
            restrel::TextCaret caret{line, 0, 0, 0};
            ASSERT_EQ(LDInsertText(document, &caret, u"ab", 2, 0), 1);
            session.lines.push_back(line);
        }
    }
    LDUpdateContentExtent(document);
}

// The image's size is copied now, so the image must exist already and keep its size. The session
// is held by reference and must outlive the callback. A rectangle ending exactly at the width or
// height still counts as inside.
void WatchPresents(EditingSession& session, TestSurface& surface) {
    const int32_t width = surface.image->width, height = surface.image->height;
    surface.onPresent = [&session, width, height](const std::vector<Box>& rects) {
        for (const Box& r : rects)
            if (r.x < 0 || r.y < 0 || r.x + r.width > width || r.y + r.height > height) ++session.outside;
    };
}

void RunEdits(EditingSession& session, LDLayout document, Lumaret::ThreadSafety* stateLock,
              Lumaret::ThreadSafety* layoutLock, int32_t width, int32_t height) {
    // The seed fixes the sequence of choices, so a failing session can be repeated; the timing of
    // the render worker still varies.
    std::mt19937 random(session.seed);
    std::vector<uint16_t>& objects = session.objects;
    // The list must not be empty: size() - 1 would wrap round to a huge upper bound. Hence the
    // checks in the cases below.
    const auto pick = [&random](const std::vector<uint16_t>& ids) {
        return ids[std::uniform_int_distribution<size_t>(0, ids.size() - 1)(random)];
    };
    // From -8 up to and including limit, so objects also land across the edges or just beyond them
    // and the repaints have to be clipped.
    const auto coordinate = [&random](int limit) {
        return double(std::uniform_int_distribution<int>(-8, limit)(random));
    };
    for (int edit = 0; edit < 50; ++edit) {
        // The state's lock comes first, then the layout's, and they are released in reverse. Both
        // are free before Flush, so this thread never waits for the worker while holding them.
        WriteLock state(stateLock);
        WriteLock layout(layoutLock);
        switch (edit % 7) {
        case 0: // move
            if (!objects.empty()) {
                const uint16_t id = pick(objects);
                LDSetObjectX(document, id, coordinate(width));
                LDSetObjectY(document, id, coordinate(height));
            }
            break;
        case 1: // resize
            // coordinate(30) / 2 lies between -4 and 15, so the width lies between 4 and 23 and
            // never reaches zero.
            if (!objects.empty()) LDSetObjectWidth(document, pick(objects), 4 + coordinate(30) / 2 + 4);
            break;
        case 2: // recolour
            if (!objects.empty()) LDSetGraphicStyle(document, pick(objects), session.red);
            break;
        case 3: // delete, while a few remain
            // The id leaves the list together with the object, so no later edit picks a deleted
            // one. Starting from six rectangles, each deletion is followed by a creation and the
            // count swings between five and six.
            if (objects.size() > 3) {
                const uint16_t id = pick(objects);
                LDDeleteObject(document, id);
                objects.erase(std::find(objects.begin(), objects.end(), id));
            }
            break;
        case 4: // create
            objects.push_back(AddRectangle(document, coordinate(width), coordinate(height), 8, 6));
            break;
        case 5: // typing
            if (!session.lines.empty()) {
                restrel::TextCaret caret{pick(session.lines), 1, 0, 0};
                LDInsertText(document, &caret, u"x", 1, 0);
            }
            break;
        default: // all objects moved together
            // One lock period covers the whole move, which gives the worker many changes at once.
            // The text lines are not in this list and stay where they are.
            for (const uint16_t id : objects) {
                double x = 0;
                LDGetObjectX(document, id, &x);
                LDSetObjectX(document, id, x + 3);
            }
            break;
        }
        LDUpdateContentExtent(document);
        layout.Release();
        state.Release();
        // Every third edit the worker catches up: passes of few changes; the others pile up on a pass
        // under way.
        if (edit % 3 == 2) RenderQueue::Flush();
    }
}

void ExpectLikeFullRender(EditingSession& session, LDLayout document, TestSurface& surface,
                          const fs::path& folder) {
    // Changes made while a pass runs queue the entry again only when that pass ends, after a wait that
    // began meanwhile: the second wait covers that pass.
    Lumaret::Implementation::LayoutRecRenderer().WaitForRenders();
    Lumaret::Implementation::LayoutRecRenderer().WaitForRenders();
    const int32_t width = surface.image->width, height = surface.image->height;
    TestImage expected(width, height);
    FullRender(document, expected);
    // RunEdits flushes sixteen times, after edits 2, 5 and so on up to 47; more presents than that
    // show that the worker was repainting throughout.
    EXPECT_GT(surface.Presented().size(), 16u);
    EXPECT_EQ(session.outside.load(), 0);
    // The text lines' places: a glyph that a repaint rectangle cuts across is drawn by the document
    // library a few levels apart from the glyph drawn whole; only there may the pixels differ.
    std::vector<Box> textPlaces;
    // Built from the document as it is after the edits, so the places include the text typed
    // during the session.
    Lumaret::Implementation::LocationList drawn;
    Lumaret::Implementation::BuildLocationList(drawn, Box{0, 0, double(width), double(height)}, document);
    for (const auto& entry : drawn)
        if (std::find(session.lines.begin(), session.lines.end(), entry.id) != session.lines.end())
            textPlaces.push_back(entry.clip);
    // The right and bottom edges are excluded: a place at x 8 with a width of 10 covers the pixels
    // 8 to 17.
    const auto inText = [&textPlaces](int32_t x, int32_t y) {
        for (const Box& place : textPlaces)
            if (x >= place.x && x < place.x + place.width && y >= place.y && y < place.y + place.height)
                return true;
        return false;
    };
    size_t differing = 0;
    int worstInText = 0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t shown = surface.image->At(x, y), full = expected.At(x, y);
            if (shown == full) continue;
            if (!inText(x, y)) {
                ++differing;
                continue;
            }
            // The four channels are compared one by one, as signed numbers so that a difference
            // cannot wrap. For 0xFF204060 against 0xFF104062 the differences are 2, 0, 16 and 0,
            // and 16 is kept.
            for (int shift = 0; shift < 32; shift += 8)
                worstInText = std::max(worstInText,
                                       std::abs(int((shown >> shift) & 0xFF) - int((full >> shift) & 0xFF)));
        }
    // Expectations rather than assertions, so both figures are reported and the images are still
    // written after a mismatch.
    EXPECT_EQ(differing, 0u);
    EXPECT_LE(worstInText, kGlyphCutLevels);
    // With text a small difference is allowed, so an infinite PSNR cannot be demanded and no files
    // are written.
    if (session.withText) return;
    // The session's name keeps the files of several sessions in one folder apart.
    const fs::path shown = folder / (std::string("shown-") + session.name + ".png");
    const fs::path full = folder / (std::string("full-") + session.name + ".png");
    ASSERT_TRUE(WritePng(shown, *surface.image) && WritePng(full, expected));
    // ImageMagick prints the metric on the error stream, hence the redirection. Equal images have
    // no error and give "inf", which the check below looks for at the start of the output.
    const std::string psnr = ruskade_test::CommandOutput("compare -metric PSNR " + shown.string() + " " +
                                                         full.string() + " null: 2>&1");
    EXPECT_EQ(psnr.rfind("inf", 0), 0u) << "ImageMagick's compare (imagemagick) says: " << psnr;
}

// The requests go on while detach runs, which is the race itself. The count is taken as soon as
// detach returns; the thread is then joined and the queue flushed, so a request that slipped in
// has had its chance to present before the counts are compared.
void RaceDetachment(TestSurface& surface, int rounds, const std::function<void()>& attach,
                    const std::function<void(int round)>& request, const std::function<void()>& detach) {
    for (int round = 0; round < rounds; ++round) {
        attach();
        std::atomic<bool> go{true};
        // Capturing by reference is sound because the thread is joined before round and go end.
        std::thread requester([&] {
            while (go.load()) request(round);
        });
        // The first round waits until a pass ran, so that the race is with a live entry.
        while (round == 0 && surface.Presented().empty()) std::this_thread::yield();
        detach();
        const size_t after = surface.Presented().size();
        go = false;
        requester.join();
        RenderQueue::Flush();
        // The list of presents grows over all rounds, so it is compared with this round's count
        // and not with zero.
        ASSERT_EQ(surface.Presented().size(), after) << "round " << round;
    }
    DrainDeferredTasks();
    DrainDeferredTasks();
}

// The process id keeps test processes running side by side apart. Two objects with the same prefix
// in one process share a folder, and the first one destroyed removes it for both.
TempFolder::TempFolder(const char* prefix)
    : path_(fs::temp_directory_path() / (std::string(prefix) + std::to_string(getpid()))) {
    fs::create_directories(path_);
}

TempFolder::~TempFolder() {
    // Taking the error code keeps remove_all from reporting a failure by an exception, which would
    // end the program if it left a destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

} // namespace layout_tests
