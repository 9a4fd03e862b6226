// The OpenGL render bot.
#include "dvd/preview/compositor/RenderBotGL.h"

#include "dvd/platform/streams/pixmaps/Drawing.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/preview/compositor/CompositorMgr.h"
#include "outside/opengl/Wgl.h"

#include <GL/gl.h>

#include <algorithm>

namespace TesmarCompositor {
namespace {

// Draws lines, outlines, fills and pixmaps through fixed-function OpenGL calls. The drawing
// methods first go through MakeCurrent and return without drawing when it fails, whereas
// BeginScene and SetBlending act on whichever OpenGL context is already current. OpenGL keeps its
// state between calls, so a method sets the polygon mode, stipple or pixel-store values it depends
// on instead of assuming what an earlier draw left. Line and rectangle draws flush at once, while
// DrawPixmap leaves that to a later call such as EndScene.
constexpr double kSceneWidth = 2320.0;
constexpr double kSceneHeight = 1200.0;
constexpr double kSceneNear = 100.0;
constexpr double kSceneFar = -100.0;
constexpr GLushort kStipplePattern = 0xAAAA;
constexpr GLint kStippleFactor = 5;

void Colour(const RenderColour& colour) {
    glColor4f(colour.red, colour.green, colour.blue, colour.alpha);
}

} // namespace

PixelRect RenderBotGL::ToDeviceRect(const PixelRect& rect, int32_t canvasHeight) {
    // Worked out in 64 bits so that extreme coordinates cannot overflow before the clamp. With a
    // canvas of 480, a rectangle at top 100 with height 50 lands at 480 - 100 - 50 = 330.
    const int64_t top = int64_t(canvasHeight) - rect.top - rect.height;
    return PixelRect{rect.left, int32_t(std::clamp<int64_t>(top, INT32_MIN, INT32_MAX)),
                     std::max(0, rect.width), std::max(0, rect.height)};
}

bool RenderBotGL::MakeCurrent(CompositorPixmapContext* context) {
    if (!context) return false;
    context->EnsureGLContext();
    wgl::ContextObject* gl = context->GetGLContext();
    if (!gl) return false;
    // The switch is skipped when this context is already current, so a run of draws into one
    // pixmap pays for it once.
    if (wgl::GetCurrentContext() != gl) return wgl::MakeCurrent(context->GetDeviceContext(), gl);
    return true;
}

float RenderBotGL::PenWidth() const {
    // glLineWidth rejects widths of zero or less, so such a pen counts as 1.
    return pen_ && pen_->width > 0.0f ? pen_->width : 1.0f;
}

void RenderBotGL::BeginScene() {
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glMatrixMode(GL_PROJECTION);
    // glOrtho multiplies the current matrix, so without this reset projections would pile up from
    // scene to scene.
    glLoadIdentity();
    glOrtho(0.0, kSceneWidth, 0.0, kSceneHeight, kSceneNear, kSceneFar);
    SetBlending(true);
}

void RenderBotGL::EndScene(CompositorPixmapContext* context) {
    if (MakeCurrent(context)) glFlush();
}

void RenderBotGL::ClearMarker(CompositorPixmapContext* context) {
    if (!MakeCurrent(context)) return;
    glClearColor(0.5f, 0.0f, 0.5f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glFlush();
}

void RenderBotGL::DrawLine(CompositorPixmapContext* context, const PixelRect& rect, float depth,
                           const RenderColour& colour) {
    if (!MakeCurrent(context)) return;
    glLineWidth(PenWidth());
    Colour(colour);
    glBegin(GL_LINES);
    glVertex3f(float(rect.left), float(rect.top), depth);
    // The sum is made in 64 bits because left + width may exceed the 32-bit range. A negative
    // width or height simply runs the line the other way.
    glVertex3f(float(int64_t(rect.left) + rect.width), float(int64_t(rect.top) + rect.height), depth);
    glEnd();
    glFlush();
}

// Emits one quad and leaves its look to the caller: the polygon mode must already be GL_LINE for
// an outline to appear.
void RenderBotGL::Outline(const PixelRect& rect, float depth) {
    const float x0 = float(rect.left), y0 = float(rect.top);
    const float x1 = float(int64_t(rect.left) + rect.width), y1 = float(int64_t(rect.top) + rect.height);
    glBegin(GL_QUADS);
    glVertex3f(x0, y1, depth);
    glVertex3f(x0, y0, depth);
    glVertex3f(x1, y0, depth);
    glVertex3f(x1, y1, depth);
    glEnd();
}

void RenderBotGL::DrawRect(CompositorPixmapContext* context, const PixelRect& rect, float depth,
                           const RenderColour& colour) {
    if (!MakeCurrent(context)) return;
    glLineWidth(PenWidth());
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glDisable(GL_LINE_STIPPLE);
    Colour(colour);
    Outline(rect, depth);
    glFlush();
}

void RenderBotGL::DrawDashedRect(CompositorPixmapContext* context, const PixelRect& rect, float depth,
                                 const RenderColour& colour) {
    DrawRect(context, rect, depth, colour);
    if (!MakeCurrent(context)) return;
    // The line polygon mode and pen width set by DrawRect are still in force here. Pattern 0xAAAA
    // alternates single bits and the factor stretches each to 5 pixels, so 5 pixels of the first
    // colour show between 5 black ones.
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(kStippleFactor, kStipplePattern);
    glColor3f(0.0f, 0.0f, 0.0f);
    Outline(rect, depth);
    glDisable(GL_LINE_STIPPLE);
    glFlush();
}

void RenderBotGL::FillRect(CompositorPixmapContext* context, const FloatRect& rect, float depth,
                           const RenderColour& colour) {
    if (!MakeCurrent(context)) return;
    // DrawRect leaves the polygon mode at GL_LINE, which would turn this fill into an outline.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    Colour(colour);
    glBegin(GL_QUADS);
    glVertex3f(rect.x, rect.y + rect.height, depth);
    glVertex3f(rect.x, rect.y, depth);
    glVertex3f(rect.x + rect.width, rect.y, depth);
    glVertex3f(rect.x + rect.width, rect.y + rect.height, depth);
    glEnd();
    glFlush();
}

void RenderBotGL::SetBlending(bool on) {
    if (on) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
}

void RenderBotGL::DrawPixmap(CompositorPixmapContext* context, const PixelRect& rect, int32_t flipHeight,
                             const float (&offset)[3], PIPixmap* source, const PixelRect& sourceRect) {
    if (!source || !MakeCurrent(context)) return;
    const int32_t depth = source->GetDepth();
    const int32_t ws = source->GetWidth(), hs = source->GetHeight();
    const PixelRect& s = sourceRect;
    // Only a source rectangle inside the picture is read.
    if ((depth != 32 && depth != 24) || s.width <= 0 || s.height <= 0 || s.left < 0 || s.top < 0 ||
        int64_t(s.left) + s.width > ws || int64_t(s.top) + s.height > hs)
        return;
    float zoomX = float(rect.width) / float(s.width);
    float zoomY = float(rect.height) / float(s.height);
    double rasterY = double(flipHeight) - rect.top - rect.height;
    // A bottom-up picture stores its lowest row first, so the rows below the source rectangle are
    // skipped. For 480 rows with top 100 and height 50 that is 330; a top-down picture skips 100.
    int32_t skipRows = hs - (s.top + s.height);
    if (source->IsTopDown()) {
        skipRows = s.top;
        zoomY = -zoomY;
        // The negative zoom draws downward, so the raster position is the upper edge: with flip
        // height 480, top 100 and height 50 it is 380 instead of 330.
        rasterY = double(flipHeight) - rect.top;
    }
    // The lock must last until glDrawPixels has read the bits.
    PixLock held(source);
    const uint8_t* bits = source->GetBits();
    if (!bits) return;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, skipRows);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, s.left);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, ws);
    glPixelZoom(zoomX, zoomY);
    glRasterPos3i(TruncateToInt32(rect.left + double(offset[0])), TruncateToInt32(rasterY + offset[1]),
                  TruncateToInt32(offset[2]));
    glDrawPixels(s.width, s.height, depth == 32 ? GL_BGRA : GL_BGR, GL_UNSIGNED_BYTE, bits);
    // These values belong to the context and would shift or skew later pixel transfers if left
    // set.
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

} // namespace TesmarCompositor
