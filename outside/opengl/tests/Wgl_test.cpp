// Tests of the OpenGL context stand-in: pixel formats on bitmap and window dcs, drawing that lands
// in the bitmap in its own format and row order, the failure switch and handle checks.
#include "outside/opengl/Wgl.h"

#include "outside/gdi/Gdi.h"
#include "outside/win32/LastError.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

// A memory dc with a DIB section of the given size and bit count selected.
class BitmapDc {
public:
    // Builds the header in a byte buffer, has GDI make the bitmap from it, then selects the bitmap
    // into a fresh memory dc. A negative height asks for a top-down bitmap, a positive one for
    // bottom-up.
    BitmapDc(int32_t width, int32_t height, uint16_t bitCount) {
        // The header with room for a whole (black) colour table behind it.
        std::vector<uint8_t> info(sizeof(gdi::BitmapInfoHeader) + 256 * sizeof(gdi::RgbQuad));
        gdi::BitmapInfoHeader header;
        header.size = sizeof(header);
        header.width = width;
        header.height = height;
        header.planes = 1;
        header.bitCount = bitCount;
        header.compression = gdi::kBiRgb;
        // The header is copied to the front of the zeroed buffer, so the colour entries behind it
        // stay zero for the 1, 4 and 8 bit cases that need a table.
        std::memcpy(info.data(), &header, sizeof(header));
        void* bits = nullptr;
        bitmap_ = gdi::CreateDIBSection(nullptr, info.data(), gdi::kDibRgbColors, &bits, nullptr, 0);
        bits_ = static_cast<uint8_t*>(bits);
        dc_ = gdi::CreateCompatibleDC(nullptr);
        // The bitmap that was selected before is kept, because the destructor has to put it back.
        previous_ = gdi::SelectObject(dc_, bitmap_);
        // DIB rows are padded to whole 32-bit units. Four pixels of 24 bits are 96 bits: (96 + 31)
        // / 32 = 3 units, so 12 bytes; four pixels of 16 bits take 8 bytes.
        stride_ = ((width * bitCount + 31) / 32) * 4;
    }
    // The old bitmap is selected back first, since GDI does not delete a bitmap that is still
    // selected into a dc. A context must be released from the dc before this runs, as the release
    // writes into the bitmap.
    ~BitmapDc() {
        gdi::SelectObject(dc_, previous_);
        gdi::DeleteDC(dc_);
        gdi::DeleteObject(bitmap_);
    }
    // Not copyable: two copies would both delete the same dc and bitmap.
    BitmapDc(const BitmapDc&) = delete;
    BitmapDc& operator=(const BitmapDc&) = delete;

    gdi::HDC Dc() const { return dc_; }
    // Counts rows as they lie in memory, not from the top of the picture; row 0 is the picture's
    // bottom row when the height is positive.
    uint8_t* Row(int32_t memoryRow) const { return bits_ + stride_ * memoryRow; }

private:
    gdi::HBITMAP bitmap_ = nullptr;
    gdi::HDC dc_ = nullptr;
    gdi::HGDIOBJ previous_ = nullptr;
    uint8_t* bits_ = nullptr;
    int32_t stride_ = 0;
};

// A request that fits a DIB section's dc when its depth is 16, 24 or 32 bits. Tests spoil one
// field of it to get a request that must be refused.
wgl::PixelFormatDescriptor BitmapRequest(uint8_t colourBits) {
    wgl::PixelFormatDescriptor request;
    request.size = 40;
    request.version = 1;
    request.flags = wgl::kPfdDrawToBitmap | wgl::kPfdSupportGdi | wgl::kPfdSupportOpenGL;
    request.pixelType = wgl::kPfdTypeRgba;
    request.colorBits = colourBits;
    request.depthBits = 32;
    request.layerType = wgl::kPfdMainPlane;
    return request;
}

// Starts from the bitmap request but replaces the flags as a whole, so the draw-to-bitmap bit is
// gone and the request fits a window's dc instead.
wgl::PixelFormatDescriptor WindowRequest() {
    wgl::PixelFormatDescriptor request = BitmapRequest(24);
    request.flags = wgl::kPfdDrawToWindow | wgl::kPfdSupportOpenGL | wgl::kPfdDoubleBuffer;
    return request;
}

// Sets a fitting pixel format on the dc and makes a context current on it.
wgl::HGLRC StartDrawing(gdi::HDC dc, const wgl::PixelFormatDescriptor& request) {
    // The order is fixed: the format is chosen for this very dc, then set on it, and only then can
    // a context be made, because the context takes its format from the dc.
    const int32_t format = wgl::ChoosePixelFormat(dc, &request);
    EXPECT_NE(format, 0);
    EXPECT_TRUE(wgl::SetPixelFormat(dc, format, &request));
    wgl::HGLRC context = wgl::CreateContext(dc);
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns one. Callers assert on the returned context before they draw.
    EXPECT_NE(context, nullptr);
    EXPECT_TRUE(wgl::MakeCurrent(dc, context));
    return context;
}

// Releasing the context is what reads the picture back into the bitmap, so tests look at pixels
// after this call. The dc and its bitmap must still be alive here.
void FinishDrawing(wgl::HGLRC context) {
    EXPECT_TRUE(wgl::MakeCurrent(nullptr, nullptr));
    EXPECT_TRUE(wgl::DeleteContext(context));
}

// A red clear with a green triangle over the left half of the lower half of the picture (GL's
// lower half is the bottom of the picture).
void DrawScene() {
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(0.0f, 1.0f, 0.0f);
    glBegin(GL_TRIANGLES);
    // With GL's default matrices the coordinates run from -1 to 1 across the picture. In a 4 x 4
    // bitmap the triangle's corners lie at pixel positions (0, 0), (2, 0) and (0, 2) from the
    // bottom left, so the bottom-left pixel's centre (0.5, 0.5) is inside and the other three
    // corner pixels stay red.
    glVertex2f(-1.0f, -1.0f);
    glVertex2f(0.0f, -1.0f);
    glVertex2f(-1.0f, 0.0f);
    glEnd();
}

class WglTest : public testing::Test {
protected:
    // The failure switch is process-wide, so it is reset here even when a test stops at a failed
    // assertion; otherwise later tests would meet failing calls.
    void TearDown() override { wgl::SetFailingCall(wgl::FailingCall::None); }
};

// Asks for a format at each bitmap depth, with the request's colour bits equal to the bitmap's, so
// that the depth of the selected bitmap decides the answer.
TEST_F(WglTest, BitmapFormatsFollowTheSelectedBitmap) {
    const struct {
        uint16_t bitCount;
        bool drawable;
    } rows[] = {{1, false}, {4, false}, {8, false}, {16, true}, {24, true}, {32, true}};
    for (const auto& row : rows) {
        BitmapDc target(4, 4, row.bitCount);
        const wgl::PixelFormatDescriptor request = BitmapRequest(static_cast<uint8_t>(row.bitCount));
        const int32_t format = wgl::ChoosePixelFormat(target.Dc(), &request);
        EXPECT_EQ(format != 0, row.drawable) << row.bitCount;
        if (!row.drawable) {
            EXPECT_EQ(win32::GetLastError(), wgl::kErrorInvalidPixelFormat);
            // Skipping the choice and naming a format number directly must not get round the depth
            // check.
            EXPECT_FALSE(wgl::SetPixelFormat(target.Dc(), 4, &request)) << row.bitCount;
            // The refused call above left the dc without a format, so no context can be made for
            // it.
            EXPECT_EQ(wgl::CreateContext(target.Dc()), nullptr);
        }
    }
}

// Each request differs from a fitting one in one respect, on a 32-bit bitmap that would otherwise
// do.
TEST_F(WglTest, RequestsThatCannotBeMetAreRefused) {
    BitmapDc target(4, 4, 32);
    wgl::PixelFormatDescriptor noOpenGL = BitmapRequest(32);
    noOpenGL.flags &= ~wgl::kPfdSupportOpenGL;
    EXPECT_EQ(wgl::ChoosePixelFormat(target.Dc(), &noOpenGL), 0);
    // A memory dc is not a window's dc, so a request to draw to a window cannot be met on it.
    const wgl::PixelFormatDescriptor window = WindowRequest();
    EXPECT_EQ(wgl::ChoosePixelFormat(target.Dc(), &window), 0);
    wgl::PixelFormatDescriptor badSize = BitmapRequest(32);
    // The size field must be the descriptor's full 40 bytes; one byte less is refused.
    badSize.size = 39;
    EXPECT_EQ(wgl::ChoosePixelFormat(target.Dc(), &badSize), 0);
    EXPECT_EQ(wgl::ChoosePixelFormat(target.Dc(), nullptr), 0);
    // No format set yet: no context.
    EXPECT_EQ(wgl::CreateContext(target.Dc()), nullptr);
    EXPECT_EQ(win32::GetLastError(), wgl::kErrorInvalidPixelFormat);
}

// The picture lands in the bitmap in its own format and memory row order: in a bottom-up bitmap
// the first row in memory is the picture's bottom row, in a top-down one its top row.
TEST_F(WglTest, DrawingLandsInTheBitmapInItsRowOrder) {
    // The expected bytes of one pixel as they lie in memory: blue, green, red and, at 32 bits,
    // alpha. At 16 bits a pixel holds five bits per colour, low byte first: full red is 0x7C00,
    // stored as 00 7C, and full green is 0x03E0, stored as E0 03.
    const struct {
        int32_t height;
        uint16_t bitCount;
        std::vector<uint8_t> red;
        std::vector<uint8_t> green;
    } rows[] = {
        {4, 32, {0x00, 0x00, 0xFF, 0xFF}, {0x00, 0xFF, 0x00, 0xFF}},
        {-4, 32, {0x00, 0x00, 0xFF, 0xFF}, {0x00, 0xFF, 0x00, 0xFF}},
        {4, 24, {0x00, 0x00, 0xFF}, {0x00, 0xFF, 0x00}},
        {-4, 24, {0x00, 0x00, 0xFF}, {0x00, 0xFF, 0x00}},
        {4, 16, {0x00, 0x7C}, {0xE0, 0x03}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "height " << row.height << ", " << row.bitCount << " bits");
        BitmapDc target(4, row.height, row.bitCount);
        wgl::HGLRC context = StartDrawing(target.Dc(), BitmapRequest(static_cast<uint8_t>(row.bitCount)));
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(wgl::GetCurrentContext(), context);
        EXPECT_EQ(wgl::GetCurrentDC(), target.Dc());
        DrawScene();
        // The bitmap is compared only after this, because the drawing reaches it when the context
        // is released.
        FinishDrawing(context);
        EXPECT_EQ(wgl::GetCurrentContext(), nullptr);

        const size_t bytes = row.red.size();
        // The bitmaps are four rows high, so memory rows run from 0 to 3. For height -4 the bottom
        // row is 3 and the top row is 3 - 3 = 0.
        const int32_t bottom = row.height > 0 ? 0 : 3; // memory row of the picture's bottom row
        const int32_t top = 3 - bottom;
        EXPECT_EQ(std::memcmp(target.Row(bottom), row.green.data(), bytes), 0) << "bottom left is green";
        // Three pixels further on is the last of the four columns; at 24 bits that is byte 9 of
        // the row.
        EXPECT_EQ(std::memcmp(target.Row(bottom) + 3 * bytes, row.red.data(), bytes), 0)
            << "bottom right is red";
        EXPECT_EQ(std::memcmp(target.Row(top), row.red.data(), bytes), 0) << "top left is red";
    }
}

// Fills the bitmap before any context exists, then draws over a single pixel. The untouched pixels
// show that the picture was copied in when the context first became current.
TEST_F(WglTest, DrawingStartsFromTheBitmapsPicture) {
    BitmapDc target(2, 2, 32);
    const uint8_t blue[4] = {0xFF, 0x00, 0x00, 0xFF};
    for (int32_t row = 0; row < 2; ++row) {
        std::memcpy(target.Row(row), blue, 4);
        std::memcpy(target.Row(row) + 4, blue, 4);
    }
    wgl::HGLRC context = StartDrawing(target.Dc(), BitmapRequest(32));
    ASSERT_NE(context, nullptr);
    // Only the bottom-left pixel is drawn over.
    glEnable(GL_SCISSOR_TEST);
    // The scissor box limits glClear too. GL counts from the bottom left, so this one-pixel box is
    // the first pixel of memory row 0 in this bottom-up bitmap.
    glScissor(0, 0, 1, 1);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    FinishDrawing(context);
    const uint8_t green[4] = {0x00, 0xFF, 0x00, 0xFF};
    EXPECT_EQ(std::memcmp(target.Row(0), green, 4), 0);
    EXPECT_EQ(std::memcmp(target.Row(0) + 4, blue, 4), 0);
    EXPECT_EQ(std::memcmp(target.Row(1), blue, 4), 0);
}

// Deletes the context without releasing it first, so the deletion itself has to do the release and
// the read-back.
TEST_F(WglTest, DeletingTheCurrentContextReadsThePictureBack) {
    BitmapDc target(2, 2, 32);
    wgl::HGLRC context = StartDrawing(target.Dc(), BitmapRequest(32));
    ASSERT_NE(context, nullptr);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_TRUE(wgl::DeleteContext(context));
    EXPECT_EQ(wgl::GetCurrentContext(), nullptr);
    const uint8_t blue[4] = {0xFF, 0x00, 0x00, 0xFF};
    // Looks at the last pixel in memory, second row and second column, which is blue only if the
    // picture was read back.
    EXPECT_EQ(std::memcmp(target.Row(1) + 4, blue, 4), 0);
    // The handle is dead now.
    EXPECT_FALSE(wgl::DeleteContext(context));
    EXPECT_EQ(win32::GetLastError(), win32::kErrorInvalidHandle);
}

TEST_F(WglTest, AContextIsCurrentOnOneThreadOnly) {
    BitmapDc target(2, 2, 32);
    wgl::HGLRC context = StartDrawing(target.Dc(), BitmapRequest(32));
    ASSERT_NE(context, nullptr);
    // Both start as true, so the checks below pass only if the other thread really got false from
    // both calls.
    bool madeCurrent = true;
    bool deleted = true;
    std::thread other([&] {
        madeCurrent = wgl::MakeCurrent(target.Dc(), context);
        deleted = wgl::DeleteContext(context);
    });
    // Joining first makes the other thread's results visible here before they are read.
    other.join();
    EXPECT_FALSE(madeCurrent);
    EXPECT_FALSE(deleted);
    // The refused deletion left the context alive and current on this thread, so it still ends in
    // the normal way.
    FinishDrawing(context);
}

TEST_F(WglTest, AContextOnlyGoesWithADcOfItsSizeAndFormat) {
    BitmapDc target(2, 2, 32);
    // One pixel wider than the first bitmap, at the same depth and with the same request, so the
    // size is what rules the dc out.
    BitmapDc larger(3, 2, 32);
    wgl::HGLRC context = StartDrawing(target.Dc(), BitmapRequest(32));
    ASSERT_NE(context, nullptr);
    const wgl::PixelFormatDescriptor request = BitmapRequest(32);
    ASSERT_TRUE(wgl::SetPixelFormat(larger.Dc(), wgl::ChoosePixelFormat(larger.Dc(), &request), &request));
    EXPECT_FALSE(wgl::MakeCurrent(larger.Dc(), context));
    // A refused call leaves the thread's current context in place.
    EXPECT_EQ(wgl::GetCurrentContext(), context);
    FinishDrawing(context);
}

// Moves the switch from call to call. Each step also uses the call that failed in the step before,
// which shows that moving the switch makes that call work again.
TEST_F(WglTest, TheFailureSwitchFailsTheNamedCallOnly) {
    BitmapDc target(2, 2, 32);
    const wgl::PixelFormatDescriptor request = BitmapRequest(32);

    wgl::SetFailingCall(wgl::FailingCall::ChoosePixelFormat);
    EXPECT_EQ(wgl::ChoosePixelFormat(target.Dc(), &request), 0);
    EXPECT_EQ(win32::GetLastError(), wgl::kErrorInvalidPixelFormat);

    wgl::SetFailingCall(wgl::FailingCall::SetPixelFormat);
    const int32_t format = wgl::ChoosePixelFormat(target.Dc(), &request);
    EXPECT_NE(format, 0);
    EXPECT_FALSE(wgl::SetPixelFormat(target.Dc(), format, &request));

    wgl::SetFailingCall(wgl::FailingCall::CreateContext);
    // The format has to be set for real here, since the contexts below are made from it.
    EXPECT_TRUE(wgl::SetPixelFormat(target.Dc(), format, &request));
    EXPECT_EQ(wgl::CreateContext(target.Dc()), nullptr);

    wgl::SetFailingCall(wgl::FailingCall::MakeCurrent);
    wgl::HGLRC context = wgl::CreateContext(target.Dc());
    ASSERT_NE(context, nullptr);
    EXPECT_FALSE(wgl::MakeCurrent(target.Dc(), context));

    wgl::SetFailingCall(wgl::FailingCall::DeleteContext);
    // A failed deletion must keep the context alive, as the same handle is deleted successfully
    // once the switch is off.
    EXPECT_FALSE(wgl::DeleteContext(context));

    wgl::SetFailingCall(wgl::FailingCall::None);
    EXPECT_TRUE(wgl::DeleteContext(context));
}

TEST_F(WglTest, AWindowDrawsIntoItsBitmap) {
    wgl::HWND window = wgl::CreateBitmapWindow(4, 2);
    ASSERT_NE(window, nullptr);
    gdi::HDC dc = wgl::GetDC(window);
    ASSERT_NE(dc, nullptr);
    // The window owns one dc, so a second request answers the same one and a format set on it
    // stays.
    EXPECT_EQ(wgl::GetDC(window), dc);
    const wgl::PixelFormatDescriptor bitmap = BitmapRequest(32);
    EXPECT_EQ(wgl::ChoosePixelFormat(dc, &bitmap), 0) << "a window dc draws to the window";
    wgl::HGLRC context = StartDrawing(dc, WindowRequest());
    ASSERT_NE(context, nullptr);
    glClearColor(1.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    FinishDrawing(context);
    // Giving the dc back does not destroy it; the window keeps it until it is destroyed.
    EXPECT_EQ(wgl::ReleaseDC(window, dc), 1);
    EXPECT_EQ(wgl::ReleaseDC(window, nullptr), 0);

    const uint8_t* pixels = wgl::GetWindowPixels(window);
    ASSERT_NE(pixels, nullptr);
    // Yellow in memory order: no blue, full green, full red, full alpha.
    const uint8_t yellow[4] = {0x00, 0xFF, 0xFF, 0xFF};
    // The 4 x 2 window has 8 pixels. Rows of 32-bit pixels need no padding, so they can be walked
    // as one run of 32 bytes.
    for (int32_t pixel = 0; pixel < 8; ++pixel)
        EXPECT_EQ(std::memcmp(pixels + 4 * pixel, yellow, 4), 0) << pixel;
    EXPECT_TRUE(wgl::DestroyWindow(window));
    // The handle is dead after the first call, so a second destruction and a request for its dc
    // are both refused.
    EXPECT_FALSE(wgl::DestroyWindow(window));
    EXPECT_EQ(wgl::GetDC(window), nullptr);
    EXPECT_EQ(wgl::GetDC(nullptr), nullptr);
}

} // namespace

namespace {

// Textures made in one context are seen by the contexts that share its lists, and only by them.
TEST(WglShareLists, SharedContextsSeeTheFirstContextsTextures) {
    BitmapDc bitmap(8, 8, 32);
    wgl::HGLRC first = StartDrawing(bitmap.Dc(), BitmapRequest(32));
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // glGenTextures only reserves a name; the texture comes into being when the name is first
    // bound, and glIsTexture answers false before that.
    glBindTexture(GL_TEXTURE_2D, texture);
    ASSERT_TRUE(glIsTexture(texture));
    ASSERT_TRUE(wgl::MakeCurrent(nullptr, nullptr));

    wgl::HGLRC shared = wgl::CreateContext(bitmap.Dc());
    wgl::HGLRC alone = wgl::CreateContext(bitmap.Dc());
    // The lists must be shared before the second context is first made current, as a context that
    // has been current can no longer join.
    ASSERT_TRUE(wgl::ShareLists(first, shared));
    ASSERT_TRUE(wgl::MakeCurrent(bitmap.Dc(), shared));
    EXPECT_TRUE(glIsTexture(texture));
    // Being current here also uses up this context's chance to join, which the refused call
    // further down relies on.
    ASSERT_TRUE(wgl::MakeCurrent(bitmap.Dc(), alone));
    EXPECT_FALSE(glIsTexture(texture));
    ASSERT_TRUE(wgl::MakeCurrent(nullptr, nullptr));

    // A context that has been current cannot join any more; bad handles are refused.
    win32::SetLastError(0);
    EXPECT_FALSE(wgl::ShareLists(first, alone));
    EXPECT_EQ(win32::GetLastError(), win32::kErrorInvalidParameter);
    EXPECT_FALSE(wgl::ShareLists(first, first));
    EXPECT_EQ(win32::GetLastError(), win32::kErrorInvalidHandle);
    EXPECT_FALSE(wgl::ShareLists(nullptr, shared));
    EXPECT_TRUE(wgl::DeleteContext(alone));
    EXPECT_TRUE(wgl::DeleteContext(shared));
    EXPECT_TRUE(wgl::DeleteContext(first));
}

} // namespace
