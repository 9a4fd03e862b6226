// Tests of OpenGL drawing into pixmaps and windows through the pixmap services: the picture lands in
// the pixmap's bits in memory row order; failures answer false with their debug lines.
#include "dvd/platform/streams/pixmaps/PixmapUtilities.h"

#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"
#include "outside/opengl/Wgl.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace {

// A red clear with a green triangle over the lower-left quarter of the picture.
void DrawScene() {
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(0.0f, 1.0f, 0.0f);
    glBegin(GL_TRIANGLES);
    // No matrix is set, so the corners use the -1 to 1 range of a new context. In a 4 x 4 picture
    // the bottom left pixel has its centre at (-0.75, -0.75), well inside the triangle, while
    // (-0.25, -0.75) lies exactly on the slanted edge. Checks therefore look at corner pixels.
    glVertex2f(-1.0f, -1.0f);
    glVertex2f(0.0f, -1.0f);
    glVertex2f(-1.0f, 0.0f);
    glEnd();
}

class PixmapUtilOpenGL : public testing::Test {
protected:
    // The forced failure is set through a free function, not held in the fixture, so it is cleared
    // here too. A test that an ASSERT ends early would otherwise leave it set for the next one.
    void TearDown() override { wgl::SetFailingCall(wgl::FailingCall::None); }

    WinPIPixmapUtils utils_;
};

// In a bottom-up pixmap the first memory row is the picture's bottom row; in a top-down one its top.
TEST_F(PixmapUtilOpenGL, AClearAndATriangleLandInTheBitsInRowOrder) {
    const struct {
        int32_t height;
        int32_t depth;
    } rows[] = {{4, 32}, {-4, 32}, {4, 24}, {-4, 24}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "height " << row.height << ", " << row.depth << " bits");
        WinPIPixmap pixmap;
        pixmap.Create(4, row.height, row.depth, 0);
        gdi::HDC dc = nullptr;
        wgl::HGLRC context = nullptr;
        // An ASSERT, because the drawing below needs the current context that a successful call
        // leaves behind.
        ASSERT_TRUE(utils_.PreOpenGLDrawToPixmap(&pixmap, &dc, &context));
        EXPECT_EQ(dc, pixmap.GetDC());
        EXPECT_EQ(wgl::GetCurrentContext(), context);
        DrawScene();
        EXPECT_TRUE(utils_.PostOpenGLDrawToPixmap(&pixmap, dc, context));
        EXPECT_EQ(wgl::GetCurrentContext(), nullptr);

        // GetPixelRGB counts rows in memory order. Height 4 puts the picture's bottom in row 0 and
        // its top in row 3; height -4 puts the bottom in row 3 and the top in row 0.
        const uint16_t bottom = row.height > 0 ? 0 : 3;
        const uint16_t top = uint16_t(3 - bottom);
        uint8_t red = 0, green = 0, blue = 0;
        pixmap.GetPixelRGB(bottom, 0, red, green, blue);
        EXPECT_EQ((std::array<int, 3>{red, green, blue}), (std::array<int, 3>{0, 255, 0})) << "bottom left";
        pixmap.GetPixelRGB(bottom, 3, red, green, blue);
        EXPECT_EQ((std::array<int, 3>{red, green, blue}), (std::array<int, 3>{255, 0, 0})) << "bottom right";
        pixmap.GetPixelRGB(top, 0, red, green, blue);
        EXPECT_EQ((std::array<int, 3>{red, green, blue}), (std::array<int, 3>{255, 0, 0})) << "top left";
        // The clear's alpha of 1.0 is stored as 255. A 24-bit pixel has no alpha byte to look at.
        if (row.depth == 32) {
            EXPECT_EQ(*pixmap.GetAlphaPointer(top, 0), 255);
        }
    }
}

// The first two failures each write a line naming the step; the last two are silent, so an empty
// capture is expected for them.
TEST_F(PixmapUtilOpenGL, FailuresAnswerFalseWithTheirLines) {
    const struct {
        wgl::FailingCall call;
        const char* line;
    } rows[] = {
        {wgl::FailingCall::ChoosePixelFormat, "PreOpenGLDrawToPixmap::ChoosePixelFormat Failed.\n"},
        {wgl::FailingCall::SetPixelFormat, "PreOpenGLDrawToPixmap::SetPixelFormat Failed\n"},
        {wgl::FailingCall::CreateContext, ""},
        {wgl::FailingCall::MakeCurrent, ""},
    };
    for (const auto& row : rows) {
        // The pixmap and both handles are new for each row, so a context found after the call
        // comes from this row's attempt.
        WinPIPixmap pixmap(2, 2, 32);
        wgl::SetFailingCall(row.call);
        gdi::HDC dc = nullptr;
        wgl::HGLRC context = nullptr;
        debugcapture::Start();
        EXPECT_FALSE(utils_.PreOpenGLDrawToPixmap(&pixmap, &dc, &context)) << row.line;
        EXPECT_EQ(debugcapture::Take(), row.line);
        wgl::SetFailingCall(wgl::FailingCall::None);
        EXPECT_EQ(wgl::GetCurrentContext(), nullptr);
        // A failing call may still hand out a context it has created, and then the caller has to
        // delete it. The forced failure is already cleared, so this deletion runs normally.
        if (context) {
            EXPECT_TRUE(wgl::DeleteContext(context));
        }
    }
}

TEST_F(PixmapUtilOpenGL, AContextThatCannotBeDeletedAnswersFalse) {
    WinPIPixmap pixmap(2, 2, 32);
    gdi::HDC dc = nullptr;
    wgl::HGLRC context = nullptr;
    ASSERT_TRUE(utils_.PreOpenGLDrawToPixmap(&pixmap, &dc, &context));
    wgl::SetFailingCall(wgl::FailingCall::DeleteContext);
    debugcapture::Start();
    EXPECT_FALSE(utils_.PostOpenGLDrawToPixmap(&pixmap, dc, context));
    EXPECT_EQ(debugcapture::Take(), "PostOpenGLDrawToPixmap::wglDeleteContext Failed.\n");
    wgl::SetFailingCall(wgl::FailingCall::None);
    // The same handles are passed again and the call succeeds: a failed deletion leaves the
    // context valid, so the caller can retry. This call also releases it.
    EXPECT_TRUE(utils_.PostOpenGLDrawToPixmap(&pixmap, dc, context));
}

TEST_F(PixmapUtilOpenGL, IndexedPixmapsCannotBeDrawnInto) {
    WinPIPixmap pixmap(2, 2, 8);
    gdi::HDC dc = nullptr;
    wgl::HGLRC context = nullptr;
    debugcapture::Start();
    // No failure is forced here. The 8-bit depth alone makes the choice of a pixel format fail,
    // with the same line as a forced failure.
    EXPECT_FALSE(utils_.PreOpenGLDrawToPixmap(&pixmap, &dc, &context));
    EXPECT_EQ(debugcapture::Take(), "PreOpenGLDrawToPixmap::ChoosePixelFormat Failed.\n");
}

TEST_F(PixmapUtilOpenGL, AWindowIsDrawnThroughItsDc) {
    wgl::HWND window = wgl::CreateBitmapWindow(2, 2);
    ASSERT_NE(window, nullptr);
    gdi::HDC dc = nullptr;
    wgl::HGLRC context = nullptr;
    ASSERT_TRUE(utils_.PreOpenGLDrawToWindow(window, &dc, &context));
    EXPECT_EQ(dc, wgl::GetDC(window));
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_TRUE(utils_.PostOpenGLDrawToWindow(window, dc, context));
    // The bytes in memory order are blue, green, red, alpha. Offset 12 below is the last of the
    // four 4-byte pixels; the clear fills the whole window, so the row order does not matter.
    const uint8_t blue[4] = {0xFF, 0x00, 0x00, 0xFF};
    EXPECT_EQ(std::memcmp(wgl::GetWindowPixels(window) + 12, blue, 4), 0);
    EXPECT_TRUE(wgl::DestroyWindow(window));
    EXPECT_FALSE(utils_.PreOpenGLDrawToWindow(nullptr, &dc, &context));
}

TEST_F(PixmapUtilOpenGL, WindowFailuresAnswerFalse) {
    wgl::HWND window = wgl::CreateBitmapWindow(2, 2);
    ASSERT_NE(window, nullptr);
    const struct {
        wgl::FailingCall call;
        const char* line;
    } rows[] = {
        {wgl::FailingCall::ChoosePixelFormat, "PreOpenGLDrawToWindow::ChoosePixelFormat Failed.\n"},
        {wgl::FailingCall::SetPixelFormat, "PreOpenGLDrawToWindow::SetPixelFormat Failed\n"},
    };
    gdi::HDC dc = nullptr;
    wgl::HGLRC context = nullptr;
    for (const auto& row : rows) {
        wgl::SetFailingCall(row.call);
        debugcapture::Start();
        EXPECT_FALSE(utils_.PreOpenGLDrawToWindow(window, &dc, &context));
        EXPECT_EQ(debugcapture::Take(), row.line);
    }
    wgl::SetFailingCall(wgl::FailingCall::None);
    // The same window must still accept a context after both failures above.
    ASSERT_TRUE(utils_.PreOpenGLDrawToWindow(window, &dc, &context));
    wgl::SetFailingCall(wgl::FailingCall::DeleteContext);
    debugcapture::Start();
    EXPECT_FALSE(utils_.PostOpenGLDrawToWindow(window, dc, context));
    // Unlike the pixmap variant, a failed deletion for a window answers false without a debug
    // line.
    EXPECT_EQ(debugcapture::Take(), "");
    wgl::SetFailingCall(wgl::FailingCall::None);
    EXPECT_TRUE(utils_.PostOpenGLDrawToWindow(window, dc, context));
    EXPECT_TRUE(wgl::DestroyWindow(window));
}

} // namespace
