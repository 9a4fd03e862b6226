// The frame renderer: the background fill, the grid of the image plane moved, scaled, turned and
// projected by the camera of the tracks, each grid cell mapped from the chosen pyramid level into the
// frame, and the plane's border antialiased.
#include "video/panzoom/importer/project/PzProject.h"

#include "video/panzoom/importer/kernel/PzKernel.h"

#include "video/panzoom/importer/app/FxApp.h"
#include "video/panzoom/importer/render/EdgeAntialias.h"
#include "video/panzoom/importer/render/FxRenderTarget.h"

#include <cmath>
#include <cstring>

namespace panzoom {

namespace {

// round(x): truncation of x + 0.5.
int32_t Round(float value) {
    // The cast truncates toward zero, so this rounds to nearest for non-negative values only:
    // 17.08 gives 17 and 127.5 gives 128, but -1.2 gives 0.
    return static_cast<int32_t>(value + 0.5f);
}

// A pass counted as in progress from its construction (under the image lock, so that an image change
// holding the lock keeps new passes out) to its end.
class PassCount {
public:
    explicit PassCount(CPzProject& project) : project_(project) {
        // Held for the increment alone, not for the whole pass, so passes on several threads can
        // overlap.
        std::lock_guard<std::mutex> lock(project_.imageLock);
        ++project_.passes;
    }
    // Takes no lock: an image change waits for the count while holding imageLock, and a destructor
    // needing that lock could not count down until the wait was over.
    ~PassCount() { --project_.passes; }
    PassCount(const PassCount&) = delete;
    PassCount& operator=(const PassCount&) = delete;

private:
    CPzProject& project_;
};

// The rows of grid points of one pass, each one block from the importer's heap, freed under the
// bitmap lock.
class GridRows {
public:
    GridRows(std::mutex& lock) : lock_(lock) {}
    ~GridRows() { Free(); }
    GridRows(const GridRows&) = delete;
    GridRows& operator=(const GridRows&) = delete;

    // To be called once per object, as it overwrites rows_. The member count_ is the loop counter,
    // so if the row at index 3 cannot be allocated it stays 3 and Free releases exactly rows 0 to
    // 2. The points are uninitialised until RenderPass fills them.
    bool Allocate(int32_t rows, int32_t columns) {
        std::lock_guard<std::mutex> hold(lock_);
        rows_ = static_cast<PzGridPoint**>(
            FxHeapReallocate(nullptr, sizeof(PzGridPoint*) * static_cast<size_t>(rows)));
        if (rows_ == nullptr) {
            return false;
        }
        for (count_ = 0; count_ < rows; ++count_) {
            rows_[count_] = static_cast<PzGridPoint*>(
                FxHeapReallocate(nullptr, sizeof(PzGridPoint) * static_cast<size_t>(columns)));
            if (rows_[count_] == nullptr) {
                return false;
            }
        }
        return true;
    }
    // May be called repeatedly: RenderPass calls it explicitly and the destructor then finds null.
    // The caller must not hold the bitmap lock, which is taken here and is not recursive.
    void Free() {
        if (rows_ == nullptr) {
            return;
        }
        std::lock_guard<std::mutex> hold(lock_);
        for (int32_t r = 0; r < count_; ++r) {
            FxHeapRelease(rows_[r]);
        }
        FxHeapRelease(rows_);
        rows_ = nullptr;
        count_ = 0;
    }
    PzGridPoint* operator[](int32_t row) { return rows_[row]; }

private:
    std::mutex& lock_;
    PzGridPoint** rows_ = nullptr;
    int32_t count_ = 0;
};

// Whether a projected depth lies in front of the camera and beyond the near distance.
bool Visible(float depth, float nearDepth) {
    // The depth is 1 / (D + z), so a point behind the camera is negative, and one exactly in the
    // camera plane is infinite and fails the upper bound.
    return depth > 0 && depth < nearDepth;
}

} // namespace

// Expects imageLock to be held. Splits a roughly constant number of cells by the image's
// proportions. For 720 x 480, b is 24 and 410 / b is 17.08, giving 72 columns and 51 rows, then 52
// after the adjustment below.
void CPzProject::UpdateGrid() {
    const float w = static_cast<float>(slots[0].width);
    const float h = static_cast<float>(slots[0].height);
    if (!(w > 0 && h > 0)) {
        // A grid of zero makes RenderPass stop with kPzMissing before it divides by the cell
        // count.
        gridColumns = 0;
        gridRows = 0;
        return;
    }
    const float b = w / (w + h) * 40;
    // The floor of 3 matters for tall, narrow images. It guarantees nine columns, so three remain
    // even after RenderPass divides by 3.
    const float c = std::max(b, 3.0f);
    const float d = std::max(410 / b, 3.0f);
    int32_t columns = Round(c) * 3;
    int32_t rows = Round(d) * 3;
    if (columns < rows) {
        ++columns;
    } else {
        ++rows;
    }
    gridColumns = columns;
    gridRows = rows;
}

// Colours are expected from 0 to 1; 0.5 becomes 128. Both formats use a four-byte pattern: one
// blue, green, red, 0 pixel, or two YUY2 pixels sharing u and v. Other formats are left untouched.
// With rows 0 the whole buffer is filled, with 1 the even rows, with 2 the odd ones.
void CPzProject::FillBackground(FXSBuffer* target, float red, float green, float blue, int32_t rows) {
    if (target == nullptr || target->pixels == nullptr || target->height <= 0) {
        return;
    }
    uint8_t pattern[4];
    if (target->format == morvith::FxsFormatRGBQ) {
        pattern[0] = static_cast<uint8_t>(Round(255 * blue));
        pattern[1] = static_cast<uint8_t>(Round(255 * green));
        pattern[2] = static_cast<uint8_t>(Round(255 * red));
        pattern[3] = 0;
    } else if (target->format == morvith::FxsFormatYUY2) {
        const FxYuv yuv = RgbToYuv(red, green, blue);
        pattern[0] = static_cast<uint8_t>(Round(255 * yuv.y));
        pattern[1] = static_cast<uint8_t>(Round(255 * yuv.u));
        pattern[2] = static_cast<uint8_t>(Round(255 * yuv.y));
        pattern[3] = static_cast<uint8_t>(Round(255 * yuv.v));
    } else {
        return;
    }
    // Rows in memory order from the lowest address.
    const int32_t stride = std::abs(target->stride);
    // With a negative stride the last row has the lowest address. Even and odd rows are therefore
    // counted in memory order, not from the top of the picture.
    uint8_t* lowest = target->stride < 0 ? morvith::RowAt(target->pixels, target->stride, target->height - 1)
                                         : target->pixels;
    int32_t first = 0;
    int32_t step = 1;
    int32_t count = target->height;
    if (rows == 1) {
        step = 2;
        // The even rows include the extra one of an odd height: of 5 rows, 0, 2 and 4 are even (3)
        // and 1 and 3 are odd (2).
        count = (target->height + 1) / 2;
    } else if (rows == 2) {
        first = 1;
        step = 2;
        count = target->height / 2;
    }
    for (int32_t n = 0; n < count; ++n) {
        uint8_t* row = lowest + static_cast<intptr_t>(first + n * step) * stride;
        // Covers the whole stride, padding included, not just the visible width.
        for (int32_t x = 0; x < stride / 4; ++x) {
            std::memcpy(row + 4 * x, pattern, 4);
        }
    }
}

// Rotations do not commute, so the order is part of the result: shift, scale, then turn by aZ, aX
// and aY. The shift puts the point the camera looks at on the origin, so scaling and turning
// happen around it. The frame centre is added back at the end, as ProjectRow expects.
void CPzProject::TransformRow(PzGridPoint* row, int32_t count, const PzCamera& camera) {
    const float halfW = camera.width / 2;
    const float halfH = camera.height / 2;
    const float cosZ = std::cos(-camera.aZ), sinZ = std::sin(-camera.aZ);
    const float cosX = std::cos(camera.aX), sinX = std::sin(camera.aX);
    const float cosY = std::cos(-camera.aY), sinY = std::sin(-camera.aY);
    for (int32_t n = 0; n < count; ++n) {
        PzGridPoint& p = row[n];
        float x = p.x + halfW - camera.oX;
        float y = p.y + halfH - camera.oY;
        float z = p.w;
        x *= camera.scale;
        y *= camera.scale;
        z *= camera.scale;
        if (camera.aZ != 0) {
            // The new x waits in nx because the next line still needs the old one; the other two
            // turns use the same pattern.
            const float nx = x * cosZ - y * sinZ;
            y = x * sinZ + y * cosZ;
            x = nx;
        }
        if (camera.aX != 0) {
            const float ny = y * cosX - z * sinX;
            z = y * sinX + z * cosX;
            y = ny;
        }
        if (camera.aY != 0) {
            const float nx = x * cosY + z * sinY;
            z = z * cosY - x * sinY;
            x = nx;
        }
        p.x = x + halfW;
        p.y = y + halfH;
        p.w = z;
    }
}

// Runs once per row, after TransformRow, since it replaces the depth by its reciprocal. With D =
// 7200 and z = 7200, f is 0.5 and a point 100 pixels right of the centre moves to 50. The pixel
// aspect scales the vertical distance only: at 8/9, 90 pixels become 80.
void CPzProject::ProjectRow(PzGridPoint* row, int32_t count, const PzCamera& camera) {
    const float halfW = camera.width / 2;
    const float halfH = camera.height / 2;
    for (int32_t n = 0; n < count; ++n) {
        PzGridPoint& p = row[n];
        const float f = camera.distance / (camera.distance + p.w);
        p.x = halfW + f * (p.x - halfW);
        p.y = halfH + camera.aspect * f * (p.y - halfH);
        p.w = 1 / (camera.distance + p.w);
    }
}

// The corners run clockwise in the source: top left, top right, bottom right, bottom left. The
// source rectangle comes from p0, p1 and p2; p3 adds just its depth and frame position.
int32_t CPzProject::DrawQuad(const PzGridPoint& p0, const PzGridPoint& p1, const PzGridPoint& p2,
                             const PzGridPoint& p3, int32_t level, CFxRenderTarget& target) {
    const FXSBuffer& image = slots[level];
    // A level without pixels draws nothing (RenderPass refuses a pass on such a level before it
    // starts, and the slots cannot change while a pass runs).
    if (image.pixels == nullptr) {
        return 0;
    }
    // The crop starts one pixel before the cell where there is room: u = 30.6 gives cx = 29 and a
    // left edge of 1.6. Near the image's edge it starts at the cell itself: u = 0.5 gives cx = 0.
    const int32_t cx = p0.u - 1 > 0 ? static_cast<int32_t>(p0.u - 1) : static_cast<int32_t>(p0.u);
    const int32_t cy = p0.v - 1 > 0 ? static_cast<int32_t>(p0.v - 1) : static_cast<int32_t>(p0.v);
    if (cx < 0 || cy < 0 || cx >= image.width || cy >= image.height) {
        return 0;
    }
    // Copies the description, not the pixels: the crop points into the level's memory and keeps
    // its stride, so nothing is to be freed for it.
    FXSBuffer crop = image;
    crop.width = image.width - cx;
    crop.height = image.height - cy;
    crop.pixels = morvith::RowAt(image.pixels, image.stride, cy) + 4 * static_cast<intptr_t>(cx);
    CFxFrameView source = FrameViewOf(crop, 0);
    source.bytes_per_pixel = 4;
    const float left = p0.u - static_cast<float>(cx);
    // RenderPass adds up u and v step by step, and rounding can carry the last ones slightly past
    // the image; the minimum keeps them inside the crop.
    const float right = std::min(p1.u - static_cast<float>(cx), static_cast<float>(image.width - cx));
    const float top = p0.v - static_cast<float>(cy);
    const float bottom = std::min(p2.v - static_cast<float>(cy), static_cast<float>(image.height - cy));
    map_vertex vertices[4] = {{left, top, p0.w, p0.x, p0.y},
                              {right, top, p1.w, p1.x, p1.y},
                              {right, bottom, p2.w, p2.x, p2.y},
                              {left, bottom, p3.w, p3.x, p3.y}};
    target.MapImage(vertices, 4, source);
    source.Release();
    return 0;
}

int32_t CPzProject::RenderFrame(float t, FXSBuffer* target, int32_t fieldMode, float aspectOverride,
                                CPzMyKernel* kernel) {
    if (kernel == nullptr) {
        return 0;
    }
    {
        // The image may be changing on another thread.
        std::lock_guard<std::mutex> lock(imageLock);
        // The lock must be released before RenderPass is called, because PassCount takes the same
        // mutex.
        UpdateGrid();
    }
    if (target == nullptr) {
        return 0;
    }
    // All rows are filled once, before either field is drawn; a fill between the two passes would
    // wipe out the first field.
    FillBackground(target, background[0], background[1], background[2], 0);
    if (fieldMode == 0) {
        return RenderPass(t, target, 0, aspectOverride, kernel);
    }
    // Half a frame's share of the clip: 1/300 with 150 frames. A frame count of zero gives
    // infinity here, and RenderPass then returns kPzInvalidSettings before using the time.
    const float step = 1.0f / (2.0f * static_cast<float>(settings.frames));
    const int32_t firstKind = fieldMode == 1 ? 1 : 2;
    const int32_t first = RenderPass(t, target, firstKind, aspectOverride, kernel);
    // 3 - firstKind is the other field. This pass runs even if the first one failed, and its error
    // takes precedence.
    const int32_t second = RenderPass(t + step, target, 3 - firstKind, aspectOverride, kernel);
    return second != 0 ? second : first;
}

int32_t CPzProject::RenderPass(float t, FXSBuffer* target, int32_t kind, float aspectOverride,
                               CPzMyKernel* kernel) {
    if (target == nullptr || target->pixels == nullptr) {
        return kPzMissing;
    }
    // Keeps the slots unchanged until the function returns. It is declared before the render
    // target and the grid, so it is destroyed after them.
    PassCount counted(*this);
    const FXSBuffer& source = slots[0];
    if (source.pixels == nullptr || kernel == nullptr) {
        return kPzMissing;
    }
    // The divisors tested next are the same ones used further down, even if the member is replaced
    // meanwhile.
    const PzRenderSettings copy = settings;
    if (copy.frames == 0 || copy.rateDenominator == 0 || copy.aspectDenominator == 0) {
        return kPzInvalidSettings;
    }
    const CPzKeyframeSet& keys = kernel->keys;
    const float pX = keys.Evaluate(kPzPosX, t);
    const float pY = keys.Evaluate(kPzPosY, t);
    const float s = keys.Evaluate(kPzScale, t);
    // A track value of 0 gives 10.45 frame widths and 100 gives 2.95, so a higher value brings the
    // camera closer and strengthens the perspective.
    const float k = 10.45f - 0.075f * keys.Evaluate(kPzDistance, t);
    float scale = s;
    // The plane is as wide as the frame before scaling. For a 1500 x 1000 image the factor 1.5
    // makes its height equal to the frame width at s = 1; a portrait image has its shorter side
    // there already.
    if (source.width > source.height) {
        scale *= static_cast<float>(source.width) / static_cast<float>(source.height);
    }
    float aspect = static_cast<float>(copy.aspectNumerator) / static_cast<float>(copy.aspectDenominator);
    if (aspectOverride > 0) {
        aspect = aspectOverride;
    }
    const float W = static_cast<float>(target->width);
    const float H = static_cast<float>(target->height);

    CFxRenderTarget renderTarget;
    renderTarget.view.Clear();
    renderTarget.spareView.Clear();
    // From here on, each way out of the function has to call Teardown.
    renderTarget.Init();
    bool ready = false;
    {
        std::lock_guard<std::mutex> lock(bitmapLock);
        ready =
            renderTarget.Setup(static_cast<uint16_t>(target->width), static_cast<uint16_t>(target->height),
                               target->format, kind != 0 ? kTargetFields : 0);
    }
    if (!ready) {
        g_app->ReportError(kErrorCannotInitialise);
        renderTarget.Teardown();
        return kPzFailed;
    }
    // An empty level is refused before anything is drawn; DrawQuad would otherwise skip its cells
    // silently and the pass would still report success.
    const int32_t level = ChooseLevel(Magnification(t));
    const FXSBuffer& image = slots[level];
    if (image.pixels == nullptr) {
        g_app->ReportError(kErrorNoMemory);
        renderTarget.Teardown();
        return kPzFailed;
    }
    // Kind 0 passes 0 and 3, kind 1 passes 2 and 2, kind 2 passes 3 and 1.
    renderTarget.SetTarget(FrameViewOf(*target, kind == 0 ? 0 : kind + 1), static_cast<uint32_t>(3 - kind));

    const float lw = static_cast<float>(image.width);
    const float lh = static_cast<float>(image.height);
    const float VWidth = static_cast<float>(copy.width);
    const float G = (W / VWidth) * (VWidth / lw) * lw;
    const float I = lh * W / lw;
    PzCamera camera{};
    camera.width = W;
    camera.height = H;
    // Position 0 puts the plane's left edge at the frame centre, 0.5 its middle and 1 its right
    // edge. With W = 720 and pX = 0.75, oX is 540, and TransformRow moves the plane's middle 180
    // pixels to the left before scaling.
    camera.oX = G * (pX - 0.5f) + W / 2;
    camera.oY = I * (pY - 0.5f) + H / 2;
    camera.aX = keys.Evaluate(kPzAngleA, t);
    camera.aY = keys.Evaluate(kPzAngleB, t);
    camera.aZ = keys.Evaluate(kPzAngle, t);
    camera.scale = scale;
    camera.aspect = aspect;
    camera.distance = W * k;
    cameraDistance = camera.distance;

    int32_t C = gridColumns;
    int32_t R = gridRows;
    // Tests the track's own value, without the landscape factor. A 72 x 52 grid becomes 24 x 17 up
    // to 15, 48 x 34 up to 25, and stays whole above that.
    if (s <= 15) {
        C /= 3;
        R /= 3;
    } else if (s <= 25) {
        C = 2 * C / 3;
        R = 2 * R / 3;
    }
    if (C < 2 || R < 2) {
        renderTarget.Teardown();
        return kPzMissing;
    }
    const float dx = G / static_cast<float>(C - 1);
    const float dy = I / static_cast<float>(R - 1);
    const float du = lw / static_cast<float>(C - 1);
    const float dv = lh / static_cast<float>(R - 1);

    GridRows rows(bitmapLock);
    if (!rows.Allocate(R, C)) {
        rows.Free();
        g_app->ReportError(kErrorNoMemory);
        renderTarget.Teardown();
        return kPzFailed;
    }
    // The plane is centred on the origin while u and v start at the image's top left corner; both
    // advance together, so a point keeps its source position through the camera transform.
    float y = -I / 2;
    float v = 0;
    for (int32_t r = 0; r < R; ++r, y += dy, v += dv) {
        float x = -G / 2;
        float u = 0;
        for (int32_t c = 0; c < C; ++c, x += dx, u += du) {
            rows[r][c] = {u, v, 0, x, y};
        }
    }
    for (int32_t r = 0; r < R; ++r) {
        TransformRow(rows[r], C, camera);
    }
    for (int32_t r = 0; r < R; ++r) {
        ProjectRow(rows[r], C, camera);
    }
    // For a frame 720 wide this is 0.004, so points closer to the camera than 250 units are
    // rejected.
    const float nearDepth = 2.88f / W;
    for (int32_t r = 0; r + 1 < R; ++r) {
        for (int32_t c = 0; c + 1 < C; ++c) {
            const PzGridPoint& p0 = rows[r][c];
            const PzGridPoint& p1 = rows[r][c + 1];
            const PzGridPoint& p2 = rows[r + 1][c + 1];
            const PzGridPoint& p3 = rows[r + 1][c];
            // One rejected corner drops the whole cell, as a point behind the camera would project
            // to the opposite side of the frame.
            if (Visible(p0.w, nearDepth) && Visible(p1.w, nearDepth) && Visible(p2.w, nearDepth) &&
                Visible(p3.w, nearDepth)) {
                DrawQuad(p0, p1, p2, p3, level, renderTarget);
            }
        }
    }
    if (!transparent) {
        const uint32_t edgeOptions = kernel->alphaOnly ? kEdgeAlphaOnly : 0;
        // Tested piece by piece, so a border that runs partly behind the camera keeps its visible
        // part.
        const auto segment = [&](const PzGridPoint& a, const PzGridPoint& b) {
            if (Visible(a.w, nearDepth) && Visible(b.w, nearDepth)) {
                const map_vertex pair[2] = {a, b};
                renderTarget.AntialiasEdges(pair, 2, false, edgeOptions);
            }
        };
        for (int32_t r = 0; r + 1 < R; ++r) {
            segment(rows[r][0], rows[r + 1][0]);
            segment(rows[r][C - 1], rows[r + 1][C - 1]);
        }
        for (int32_t c = 0; c + 1 < C; ++c) {
            segment(rows[0][c], rows[0][c + 1]);
            segment(rows[R - 1][c], rows[R - 1][c + 1]);
        }
    }
    {
        // Drawing ran without this lock; Setup, the grid's heap calls and Finish take it in turn,
        // each releasing it before the next.
        std::lock_guard<std::mutex> lock(bitmapLock);
        renderTarget.Finish();
    }
    rows.Free();
    renderTarget.Teardown();
    return kPzOk;
}

} // namespace panzoom
