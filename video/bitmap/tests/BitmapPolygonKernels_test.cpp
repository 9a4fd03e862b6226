// Polygon mapping through the real span kernels: perspective and affine quads from a seeded
// homography drawn onto 720 x 576 frames, against a slow mapping of the same quad (pixel centres,
// the homography in double, the footprint's offsets and limits, a plain box average); and degenerate,
// far and not-a-number polygons at every level, drawing nothing outside the bitmap.
#include <gtest/gtest.h>
#include <pixman.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ios>
#include <limits>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/StreamRest.h"
#include "video/bitmap/Kernels.h"
#include "video/bitmap/Zephrel.h"
#include "video/bitmap/tests/BitmapFrames.h"
#include "video/bitmap/tests/BitmapLevels.h"

namespace polygon_kernels_test {

constexpr int32_t kFrameWidth = 720, kFrameHeight = 576;

using bitmap_test::Create;
using bitmap_test::Image;
using bitmap_test::Weight16;

// A smooth still: every channel a product of slow waves, at most about 1.6 levels a source pixel.
void FillSmooth(bmp_image* image, std::mt19937& random) {
    std::uniform_real_distribution<double> phase(0, 6.28), rate(1.0 / 26, 1.0 / 19);
    double a[4], b[4], p[4], q[4];
    for (int k = 0; k < 4; ++k)
        a[k] = rate(random), b[k] = rate(random), p[k] = phase(random), q[k] = phase(random);
    // Waves along x (at pixel and at pair centres) and along y, tabled once.
    std::vector<double> across[4][2], down[4];
    for (int k = 0; k < 4; ++k) {
        for (int half = 0; half < 2; ++half)
            for (int32_t x = 0; x < image->width; ++x)
                across[k][half].push_back(std::sin((x + 0.5 * half) * a[k] + p[k]));
        for (int32_t y = 0; y < image->height; ++y) down[k].push_back(std::cos(y * b[k] + q[k]));
    }
    auto wave = [&](int k, int32_t x, int half, int32_t y) {
        return uint8_t(std::lround(128 + 30 * across[k][half][size_t(x)] * down[k][size_t(y)]));
    };
    for (int32_t y = 0; y < image->height; ++y) {
        uint8_t* row = image->pixels + intptr_t(y) * image->stride;
        for (int32_t x = 0; x < image->width; ++x)
            if (image->format == 1) {
                for (int k = 0; k < 4; ++k) row[4 * x + k] = wave(k, x, 0, y);
            } else {
                row[2 * x] = wave(0, x, 0, y);
                if (x % 2 == 0) row[2 * x + 1] = wave(1, x, 1, y), row[2 * x + 3] = wave(2, x, 1, y);
            }
    }
}

// The map from destination to source: (U, V, S) = H (x, y, 1), source position (U / S, V / S).
struct Homography {
    double h[8];
    double S(double x, double y) const { return h[6] * x + h[7] * y + 1; }
    double U(double x, double y) const { return (h[0] * x + h[1] * y + h[2]) / S(x, y); }
    double V(double x, double y) const { return (h[3] * x + h[4] * y + h[5]) / S(x, y); }
};

Homography RandomHomography(std::mt19937& random, double scale, bool perspective) {
    std::uniform_real_distribution<double> near(-0.04, 0.04), tilt(-2.5e-4, 2.5e-4);
    Homography m;
    m.h[0] = scale * (1 + near(random)), m.h[1] = scale * near(random),
    m.h[2] = 20 + 100 * std::fabs(near(random));
    m.h[3] = scale * near(random), m.h[4] = scale * (1 + near(random)),
    m.h[5] = 20 + 100 * std::fabs(near(random));
    m.h[6] = perspective ? tilt(random) : 0, m.h[7] = perspective ? tilt(random) : 0;
    return m;
}

// A convex quad with corners on quarter pixels, its top at row 32 and its bottom at row 288, so that
// its sides step by dyadic amounts a row and their crossings of every row are exact; its vertices
// carry the homography (w = S).
std::vector<map_vertex> QuadOf(const Homography& m, std::mt19937& random) {
    std::uniform_int_distribution<int> quarter(0, 160);
    const double corners[4][2] = {{60 + quarter(random) / 4.0, 32},
                                  {360 + quarter(random) / 4.0, 32},
                                  {360 + quarter(random) / 4.0, 288},
                                  {60 + quarter(random) / 4.0, 288}};
    std::vector<map_vertex> quad;
    for (const auto& c : corners)
        quad.push_back({float(m.U(c[0], c[1])), float(m.V(c[0], c[1])), float(m.S(c[0], c[1])), float(c[0]),
                        float(c[1])});
    return quad;
}

// What the filter choice gave: learnt from one call through recording kernels.
zephrel::SpanArgs g_seen;
int g_slot = -1;
template <int Slot> void Record(const zephrel::SpanArgs& span) {
    g_seen = span;
    g_slot = Slot;
}
template <size_t... Slots> void RecordAll(int set, std::index_sequence<Slots...>) {
    (zephrel::set_span_kernel(set, int(Slots), &Record<int(Slots)>), ...);
}

// The pixels whose centre lies inside the quad: on or right of the left edge, left of the right one.
std::vector<uint8_t> CentresInside(const std::vector<map_vertex>& quad) {
    std::vector<uint8_t> inside(720 * 576, 0);
    for (int32_t y = 0; y < 576; ++y) {
        const double yc = y + 0.5;
        std::vector<double> xs;
        for (size_t k = 0; k < quad.size(); ++k) {
            const map_vertex &a = quad[k], &b = quad[(k + 1) % quad.size()];
            const double top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
            if (!(yc >= top && yc < bottom)) continue;
            xs.push_back(a.x + (yc - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y));
        }
        if (xs.size() != 2) continue;
        std::sort(xs.begin(), xs.end());
        for (int32_t x = 0; x < 720; ++x)
            if (x + 0.5 >= xs[0] && x + 0.5 < xs[1]) inside[size_t(y) * 720 + size_t(x)] = 1;
    }
    return inside;
}

int64_t Overlap(int64_t a, int64_t n, int64_t b, int64_t m) {
    return std::max<int64_t>(0, std::min(a + n, b + m) - std::max(a, b));
}

// The box of `slot` with its corner at (ui, vi), averaged plainly over value(column, row).
template <typename Value>
int64_t BoxMean(int slot, int64_t ui, int64_t vi, Value value, int32_t widthScale = 1) {
    const int32_t widths[5] = {1, 2, 3, 4, 8}, heights[4] = {128, 192, 256, 512};
    const int64_t w = 128 * widths[(slot - 1) % 5] / widthScale, h = heights[(slot - 1) / 5];
    const int64_t x0 = (ui >> 9) / widthScale, y0 = vi >> 9;
    int64_t sum = 0;
    for (int64_t r = y0 / 128; r * 128 < y0 + h; ++r)
        for (int64_t c = x0 / 128; c * 128 < x0 + w; ++c)
            sum += Overlap(x0, w, 128 * c, 128) * Overlap(y0, h, 128 * r, 128) * value(c, r);
    return (sum + w * h / 2) / (w * h);
}

struct Case {
    int32_t format;
    double scale;
    bool perspective;
    int set;
};

class BitmapPolygonKernels : public BitmapLevels {};

TEST_F(BitmapPolygonKernels, QuadsMatchASlowMappingOfTheSameQuad) {
    std::mt19937 random(41111);
    const Case cases[] = {
        {1, 1.0, true, 3}, {1, 1.7, true, 3}, {1, 1.0, false, 2}, {0, 1.0, true, 1}, {0, 1.7, true, 1}};
    for (const Case& c : cases) {
        const Image src = Create(c.scale > 1 ? 720 : 500, c.scale > 1 ? 620 : 420, c.format);
        FillSmooth(src.get(), random);
        const Homography m = RandomHomography(random, c.scale, c.perspective);
        std::vector<map_vertex> quad = QuadOf(m, random);
        // The slot, offsets and limits the mapping chooses for this quad.
        RecordAll(c.set, std::make_index_sequence<zephrel::kSpanSlotCount>{});
        const Image probe = Create(720, 576, c.format);
        bmp_map_polygon(probe.get(), nullptr, nullptr, reinterpret_cast<uintptr_t>(src.get()), 0, quad.data(),
                        4, 0);
        ASSERT_GT(g_slot, 0);
        const zephrel::SpanArgs chosen = g_seen;
        const int slot = g_slot;
        const std::vector<uint8_t> inside = CentresInside(quad);
        for (int level : {0, 4}) {
            zephrel::select_kernels(level);
            const Image dst = Create(720, 576, c.format), weight = Create(720, 576, 2);
            bmp_map_polygon(dst.get(), weight.get(), nullptr, reinterpret_cast<uintptr_t>(src.get()), 0,
                            quad.data(), 4, 0);
            const int64_t tolerance = level <= 2 ? 1 : 2;
            int64_t worst = 0;
            std::vector<uint8_t> covered(720 * 576, 0);
            for (int32_t y = 0; y < 576; ++y)
                for (int32_t x = 0; x < 720; ++x) {
                    if (Weight16(weight.get(), x, y) == 0) continue;
                    covered[size_t(y) * 720 + size_t(x)] = 1;
                    if (x % 5 != 0 || y % 5 != 0) continue; // values on a lattice of the covered pixels
                    const double X = x + 0.5, Y = y + 0.5;
                    double u = m.U(X, Y) * 65536 + chosen.u_off, v = m.V(X, Y) * 65536 + chosen.v_off;
                    u = std::clamp(u, 0.0, double(chosen.u_max));
                    v = std::clamp(v, 0.0, double(chosen.v_max));
                    const int64_t ui = int64_t(u), vi = int64_t(v);
                    const uint8_t* out = dst->pixels + intptr_t(y) * dst->stride;
                    const uint8_t* s = src->pixels;
                    const intptr_t step = src->stride;
                    if (c.format == 1) {
                        for (int ch = 0; ch < 4; ++ch) {
                            const int64_t want = BoxMean(slot, ui, vi, [&](int64_t col, int64_t row) {
                                return int64_t(s[row * step + 4 * col + ch]);
                            });
                            worst = std::max(worst, std::abs(int64_t(out[4 * x + ch]) - want));
                        }
                    } else {
                        const int64_t luma = BoxMean(slot, ui, vi, [&](int64_t col, int64_t row) {
                            return int64_t(s[row * step + 2 * col]);
                        });
                        worst = std::max(worst, std::abs(int64_t(out[2 * x]) - luma));
                        if (x % 2 == 0)
                            for (int q = 0; q < 2; ++q) {
                                // Chroma by columns (each brings its pair's), the plain rule of odd widths.
                                const int64_t chroma = BoxMean(slot, ui, vi, [&](int64_t col, int64_t row) {
                                    return int64_t(s[row * step + 4 * (col >> 1) + 1 + 2 * q]);
                                });
                                worst = std::max(worst, std::abs(int64_t(out[2 * x + 1 + 2 * q]) - chroma));
                            }
                    }
                }
            EXPECT_EQ(std::mismatch(covered.begin(), covered.end(), inside.begin()).first - covered.begin(),
                      ptrdiff_t(covered.size()))
                << "the first pixel drawn or left against the centre rule; format " << c.format << " scale "
                << c.scale;
            EXPECT_LE(worst, tolerance)
                << "format " << c.format << " scale " << c.scale << " slot " << slot << " level " << level;
        }
    }
}

// What a viewer sees against pixman: its bilinear composite (edges padded) of the same still under the
// same matrix, as pixman holds it in 16.16, against slot 1 at about 1:1, in perspective and affine, at
// every processor level.
TEST_F(BitmapPolygonKernels, SlotOneAgreesWithPixmansBilinear) {
    std::mt19937 random(41120);
    const Image src = Create(500, 420, 1);
    FillSmooth(src.get(), random);
    // Opaque, as pixman's colour arithmetic takes its pixels for premultiplied by their alpha.
    for (int32_t y = 0; y < src->height; ++y)
        for (int32_t x = 0; x < src->width; ++x) src->pixels[intptr_t(y) * src->stride + 4 * x + 3] = 255;
    for (const bool perspective : {true, false}) {
        const Homography wanted = RandomHomography(random, 0.85, perspective);
        // The matrix scaled by 64 before it is held in 16.16, so that its perspective row keeps its
        // digits while every transformed coordinate stays below 32768 (pixman's 16.16 results); the
        // quad is made from the held matrix.
        const double rows[3][3] = {{wanted.h[0], wanted.h[1], wanted.h[2]},
                                   {wanted.h[3], wanted.h[4], wanted.h[5]},
                                   {wanted.h[6], wanted.h[7], 1.0}};
        pixman_transform_t transform;
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) transform.matrix[r][k] = pixman_double_to_fixed(rows[r][k] * 64);
        Homography m;
        const double last = pixman_fixed_to_double(transform.matrix[2][2]);
        for (int k = 0; k < 8; ++k) m.h[k] = pixman_fixed_to_double(transform.matrix[k / 3][k % 3]) / last;
        std::vector<map_vertex> quad = QuadOf(m, random);

        RecordAll(perspective ? 3 : 2, std::make_index_sequence<zephrel::kSpanSlotCount>{});
        const Image probe = Create(720, 576, 1);
        bmp_map_polygon(probe.get(), nullptr, nullptr, reinterpret_cast<uintptr_t>(src.get()), 0, quad.data(),
                        4, 0);
        ASSERT_EQ(g_slot, 1) << perspective;

        std::vector<uint32_t> theirs(720 * 576);
        pixman_image_t* from = pixman_image_create_bits(
            PIXMAN_a8r8g8b8, src->width, src->height, reinterpret_cast<uint32_t*>(src->pixels), src->stride);
        pixman_image_t* to = pixman_image_create_bits(PIXMAN_a8r8g8b8, 720, 576, theirs.data(), 720 * 4);
        ASSERT_TRUE(from != nullptr && to != nullptr);
        ASSERT_TRUE(pixman_image_set_transform(from, &transform));
        ASSERT_TRUE(pixman_image_set_filter(from, PIXMAN_FILTER_BILINEAR, nullptr, 0));
        pixman_image_set_repeat(from, PIXMAN_REPEAT_PAD);
        pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, 720, 576);
        pixman_image_unref(from);
        pixman_image_unref(to);

        for (int level = 0; level < zephrel::kLevelCount; ++level) {
            zephrel::select_kernels(level);
            const Image dst = Create(720, 576, 1), weight = Create(720, 576, 2);
            bmp_map_polygon(dst.get(), weight.get(), nullptr, reinterpret_cast<uintptr_t>(src.get()), 0,
                            quad.data(), 4, 0);
            int64_t worst = 0, covered = 0;
            for (int32_t y = 0; y < 576; ++y)
                for (int32_t x = 0; x < 720; ++x) {
                    if (Weight16(weight.get(), x, y) == 0) continue;
                    ++covered;
                    const uint8_t* ours = dst->pixels + intptr_t(y) * dst->stride + 4 * x;
                    const uint32_t pixel = theirs[size_t(y) * 720 + size_t(x)];
                    for (int ch = 0; ch < 4; ++ch)
                        worst = std::max<int64_t>(
                            worst, std::abs(int32_t(ours[ch]) - int32_t((pixel >> (8 * ch)) & 255)));
                }
            EXPECT_GT(covered, 60000);
            EXPECT_LE(worst, level <= 2 ? 3 : 4) << "level " << level << " perspective " << perspective;
        }
    }
}

// A folder of this process for the files an outside tool reads and writes; removed with the object.
struct ToolFolder {
    ToolFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() /
                               ("bitmap-kernels-" + std::to_string(getpid()) + "-XXXXXX"))
                                  .string();
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~ToolFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return streamrest::ReadRest(file);
}

// What a YUY2 reader makes of a frame we map: ffmpeg makes a still, we map it onto a frame at about
// 1:1 in perspective (set 1, slot 1), and ffmpeg reads our frame as yuyv422; its colours are those
// it reads from the still.
TEST_F(BitmapPolygonKernels, Yuy2FramesReadBackThroughFfmpeg) {
    ASSERT_EQ(std::system("command -v ffmpeg > /dev/null"), 0) << "ffmpeg is needed";
    const ToolFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string still = (folder.path / "still.yuv").string(),
                      ours = (folder.path / "ours.yuv").string();
    ASSERT_EQ(std::system(("ffmpeg -v error -threads 1 -f lavfi -i gradients=s=720x576:seed=7 -frames:v 1 "
                           "-pix_fmt yuyv422 -f rawvideo -y '" +
                           still + "'")
                              .c_str()),
              0);
    const std::vector<uint8_t> bytes = ReadFile(still);
    ASSERT_EQ(bytes.size(), size_t(720 * 576 * 2));
    const Image src = Create(720, 576, 0);
    for (int32_t y = 0; y < 576; ++y)
        std::copy_n(bytes.data() + size_t(y) * 1440, 1440, src->pixels + intptr_t(y) * src->stride);
    // The whole frame, one weight a hair above the others: the perspective kernels at 1:1.
    std::vector<map_vertex> quad = {
        {0, 0, 1, 0, 0}, {720, 0, 1, 720, 0}, {720, 576, 1.0000001f, 720, 576}, {0, 576, 1, 0, 576}};
    std::vector<uint8_t> rgb[2]; // the still's colours as ffmpeg reads them, then ours
    for (int level : {0, 4}) {
        zephrel::select_kernels(level);
        const Image dst = Create(720, 576, 0);
        bmp_map_polygon(dst.get(), nullptr, nullptr, reinterpret_cast<uintptr_t>(src.get()), 0, quad.data(),
                        4, 0);
        {
            std::ofstream file(ours, std::ios::binary);
            for (int32_t y = 0; y < 576; ++y)
                file.write(reinterpret_cast<const char*>(dst->pixels + intptr_t(y) * dst->stride), 1440);
        }
        for (int k = rgb[0].empty() ? 0 : 1; k < 2; ++k) {
            const std::string in = k == 0 ? still : ours, out = (folder.path / "frame.rgb").string();
            ASSERT_EQ(std::system(("ffmpeg -v error -threads 1 -f rawvideo -pix_fmt yuyv422 -s 720x576 -i '" +
                                   in + "' -f rawvideo -pix_fmt rgb24 -y '" + out + "'")
                                      .c_str()),
                      0);
            rgb[k] = ReadFile(out);
            ASSERT_EQ(rgb[k].size(), size_t(720 * 576 * 3));
        }
        int64_t worst = 0, total = 0;
        for (size_t at = 0; at < rgb[0].size(); ++at) {
            const int64_t d = std::abs(int64_t(rgb[0][at]) - int64_t(rgb[1][at]));
            worst = std::max(worst, d);
            total += d;
        }
        EXPECT_LE(worst, 4) << "level " << level;
        EXPECT_LT(double(total) / double(rgb[0].size()), 0.5) << "level " << level;
    }
}

// Writes the colour bytes (blue, green, red) of a 32-bit colour image as a binary PPM, keeping only
// the pixels `keep` marks (others black).
void WritePpm(const std::filesystem::path& path, const uint8_t* pixels, intptr_t stride,
              const std::vector<uint8_t>& keep) {
    std::ofstream file(path, std::ios::binary);
    file << "P6\n" << kFrameWidth << " " << kFrameHeight << "\n255\n";
    for (int32_t y = 0; y < kFrameHeight; ++y)
        for (int32_t x = 0; x < kFrameWidth; ++x) {
            const uint8_t* p = pixels + intptr_t(y) * stride + 4 * x;
            const bool on = keep.empty() || keep[size_t(y) * kFrameWidth + size_t(x)] != 0;
            const char rgb[3] = {char(on ? p[2] : 0), char(on ? p[1] : 0), char(on ? p[0] : 0)};
            file.write(rgb, 3);
        }
}

// ImageMagick's perspective distortion (bilinear interpolation, edges repeated) of a still (32-bit
// colour rows) by the quad's four point pairs, against our frame over the pixels `covered` marks:
// compare's PSNR over the frame with the rest black, and the PSNR over the covered pixels alone.
std::pair<std::string, double> ImageMagickPsnr(const uint8_t* still, intptr_t stillStride,
                                               const uint8_t* ours, intptr_t oursStride,
                                               const std::vector<map_vertex>& quad,
                                               const std::vector<uint8_t>& covered) {
    const ToolFolder folder;
    if (folder.path.empty()) return {"", 0};
    WritePpm(folder.path / "still.ppm", still, stillStride, {});
    WritePpm(folder.path / "ours.ppm", ours, oursStride, covered);
    std::string points;
    for (const map_vertex& vertex : quad)
        points += std::to_string(vertex.u) + "," + std::to_string(vertex.v) + " " + std::to_string(vertex.x) +
                  "," + std::to_string(vertex.y) + " ";
    const std::string in = (folder.path / "still.ppm").string(), im = (folder.path / "im.ppm").string();
    if (std::system(("convert '" + in + "' -virtual-pixel edge -filter point -interpolate bilinear " +
                     "-distort Perspective '" + points + "' '" + im + "'")
                        .c_str()) != 0)
        return {"", 0};
    // Their image with our mask: read it back and write it again with the uncovered pixels black.
    std::ifstream theirs(im, std::ios::binary);
    std::string magic;
    int32_t w = 0, h = 0, depth = 0;
    theirs >> magic >> w >> h >> depth;
    theirs.get();
    if (magic != "P6" || w != kFrameWidth || h != kFrameHeight || depth != 255) return {"", 0};
    std::vector<uint8_t> bgra(size_t(kFrameWidth) * kFrameHeight * 4);
    for (size_t i = 0; i < size_t(kFrameWidth) * kFrameHeight; ++i) {
        char rgb[3];
        theirs.read(rgb, 3);
        bgra[4 * i] = uint8_t(rgb[2]), bgra[4 * i + 1] = uint8_t(rgb[1]), bgra[4 * i + 2] = uint8_t(rgb[0]);
    }
    if (!theirs.good()) return {"", 0};
    WritePpm(folder.path / "theirs.ppm", bgra.data(), intptr_t(kFrameWidth) * 4, covered);
    const std::string psnr = (folder.path / "psnr").string();
    static_cast<void>(std::system(("compare -metric PSNR '" + (folder.path / "ours.ppm").string() + "' '" +
                                   (folder.path / "theirs.ppm").string() + "' null: 2> '" + psnr + "'")
                                      .c_str()));
    const std::vector<uint8_t> text = ReadFile(psnr);
    // The same measure over the covered pixels alone, which the black rest does not raise.
    double squares = 0;
    size_t count = 0;
    for (int32_t y = 0; y < kFrameHeight; ++y)
        for (int32_t x = 0; x < kFrameWidth; ++x) {
            if (!covered[size_t(y) * kFrameWidth + size_t(x)]) continue;
            for (int ch = 0; ch < 3; ++ch) {
                const double d = double(ours[intptr_t(y) * oursStride + 4 * x + ch]) -
                                 double(bgra[(size_t(y) * kFrameWidth + size_t(x)) * 4 + size_t(ch)]);
                squares += d * d;
                ++count;
            }
        }
    if (count == 0) return {"", 0};
    return {std::string(text.begin(), text.end()),
            squares == 0 ? 1000 : 10 * std::log10(255.0 * 255.0 * double(count) / squares)};
}

std::vector<uint8_t> Covered(const bmp_image* weight) {
    std::vector<uint8_t> covered(size_t(kFrameWidth) * kFrameHeight);
    for (int32_t y = 0; y < kFrameHeight; ++y)
        for (int32_t x = 0; x < kFrameWidth; ++x)
            covered[size_t(y) * kFrameWidth + size_t(x)] = Weight16(weight, x, y) != 0;
    return covered;
}

// ImageMagick's distortion of the still against slot 1 at about 1:1 in perspective.
TEST_F(BitmapPolygonKernels, SlotOneAgreesWithImageMagicksPerspectiveDistortion) {
    ASSERT_EQ(std::system("command -v convert compare > /dev/null"), 0) << "ImageMagick is needed";
    std::mt19937 random(41121);
    const Image src = Create(kFrameWidth, kFrameHeight, 1);
    FillSmooth(src.get(), random);
    const Homography m = RandomHomography(random, 0.85, true);
    std::vector<map_vertex> quad = QuadOf(m, random);
    const Image dst = Create(kFrameWidth, kFrameHeight, 1), weight = Create(kFrameWidth, kFrameHeight, 2);
    bmp_map_polygon(dst.get(), weight.get(), nullptr, reinterpret_cast<uintptr_t>(src.get()), 0, quad.data(),
                    4, 0);
    const auto [value, coveredPsnr] =
        ImageMagickPsnr(src->pixels, src->stride, dst->pixels, dst->stride, quad, Covered(weight.get()));
    ASSERT_FALSE(value.empty());
    EXPECT_TRUE(value.rfind("inf", 0) == 0 || std::atof(value.c_str()) >= 35.0) << value;
    EXPECT_GE(coveredPsnr, 35.0);
}

// The colours a YUY2 frame shows, as ffmpeg reads a yuyv422 frame into 32-bit colour rows.
std::vector<uint8_t> Yuy2AsColour(const ToolFolder& folder, const bmp_image* frame) {
    const std::string in = (folder.path / "frame.yuv").string(), out = (folder.path / "frame.rgb").string();
    {
        std::ofstream file(in, std::ios::binary);
        for (int32_t y = 0; y < kFrameHeight; ++y)
            file.write(reinterpret_cast<const char*>(frame->pixels + intptr_t(y) * frame->stride),
                       2 * kFrameWidth);
    }
    if (std::system(("ffmpeg -v error -threads 1 -f rawvideo -pix_fmt yuyv422 -s 720x576 -i '" + in +
                     "' -f rawvideo -pix_fmt rgb24 -y '" + out + "'")
                        .c_str()) != 0)
        return {};
    const std::vector<uint8_t> rgb = ReadFile(out);
    if (rgb.size() != size_t(kFrameWidth) * kFrameHeight * 3) return {};
    std::vector<uint8_t> bgra(size_t(kFrameWidth) * kFrameHeight * 4);
    for (size_t i = 0; i < size_t(kFrameWidth) * kFrameHeight; ++i)
        bgra[4 * i] = rgb[3 * i + 2], bgra[4 * i + 1] = rgb[3 * i + 1], bgra[4 * i + 2] = rgb[3 * i];
    return bgra;
}

// An affine quad of a smooth YUY2 still (set 0, slot 1 at about 1:1): ffmpeg's colours of our frame
// against ImageMagick's distortion, by the same point pairs, of ffmpeg's colours of the still. A
// frame's pair shares the chroma of its even pixel's footprint where the distortion interpolates the
// still's colours at every pixel, which costs about 2 dB against the 32-bit colour comparison (the
// perspective YUY2 kernels of the same quad score the same).
TEST_F(BitmapPolygonKernels, AffineYuy2AgreesWithImageMagicksDistortion) {
    ASSERT_EQ(std::system("command -v convert compare ffmpeg > /dev/null"), 0)
        << "ImageMagick and ffmpeg are needed";
    const ToolFolder folder;
    ASSERT_FALSE(folder.path.empty());
    std::mt19937 random(41140);
    const Image src = Create(kFrameWidth, kFrameHeight, 0);
    FillSmooth(src.get(), random);
    const Homography m = RandomHomography(random, 0.85, false);
    std::vector<map_vertex> quad = QuadOf(m, random);
    for (map_vertex& vertex : quad) vertex.w = 1; // equal weights: the affine kernels
    const std::vector<uint8_t> stillColours = Yuy2AsColour(folder, src.get());
    ASSERT_FALSE(stillColours.empty());
    for (int level : {0, 4}) {
        zephrel::select_kernels(level);
        const Image dst = Create(kFrameWidth, kFrameHeight, 0), weight = Create(kFrameWidth, kFrameHeight, 2);
        bmp_map_polygon(dst.get(), weight.get(), nullptr, reinterpret_cast<uintptr_t>(src.get()), 0,
                        quad.data(), 4, 0);
        const std::vector<uint8_t> ourColours = Yuy2AsColour(folder, dst.get());
        ASSERT_FALSE(ourColours.empty());
        const auto [value, coveredPsnr] =
            ImageMagickPsnr(stillColours.data(), 4 * kFrameWidth, ourColours.data(), 4 * kFrameWidth, quad,
                            Covered(weight.get()));
        ASSERT_FALSE(value.empty()) << level;
        EXPECT_GE(coveredPsnr, 32.0) << level;
    }
}

// Pixel-aligned 2:1 and 4:1 shrinks of an affine quad (set 2, slots 12 and 19, plain at every level)
// against pixman's separable convolution with an impulse reconstruction and a box sample, the
// rounded mean of each N x N block: equal, but for the last column and row, whose boxes the limits
// hold 1/4096 pixel inside the source.
TEST_F(BitmapPolygonKernels, AlignedShrinksArePixmansBlockMeans) {
    std::mt19937 random(41121);
    for (int32_t n : {2, 4}) {
        const int32_t w = 64, h = 48;
        const Image src = Create(w * n, h * n, 1);
        bitmap_test::FillBytes(src.get(), random);
        for (int32_t y = 0; y < src->height; ++y)
            for (int32_t x = 0; x < src->width; ++x) src->pixels[intptr_t(y) * src->stride + 4 * x + 3] = 255;
        std::vector<uint32_t> theirs(size_t(w) * h);
        pixman_image_t* from = pixman_image_create_bits(
            PIXMAN_a8r8g8b8, src->width, src->height, reinterpret_cast<uint32_t*>(src->pixels), src->stride);
        pixman_image_t* to = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, theirs.data(), w * 4);
        pixman_transform_t shrink;
        pixman_transform_init_scale(&shrink, pixman_int_to_fixed(n), pixman_int_to_fixed(n));
        pixman_image_set_transform(from, &shrink);
        int count = 0;
        pixman_fixed_t* parameters = pixman_filter_create_separable_convolution(
            &count, pixman_int_to_fixed(n), pixman_int_to_fixed(n), PIXMAN_KERNEL_IMPULSE,
            PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 1, 1);
        ASSERT_NE(parameters, nullptr);
        pixman_image_set_filter(from, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, parameters, count);
        std::free(parameters);
        pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, w, h);
        pixman_image_unref(from);
        pixman_image_unref(to);
        const float u = float(w * n), v = float(h * n);
        std::vector<map_vertex> quad = {
            {0, 0, 1, 0, 0}, {u, 0, 1, float(w), 0}, {u, v, 1, float(w), float(h)}, {0, v, 1, 0, float(h)}};
        for (int level = 0; level < zephrel::kLevelCount; ++level) {
            zephrel::select_kernels(level);
            const Image dst = Create(w, h, 1);
            bmp_map_polygon(dst.get(), nullptr, nullptr, reinterpret_cast<uintptr_t>(src.get()), 0,
                            quad.data(), 4, 0);
            for (int32_t y = 0; y + 1 < h; ++y)
                for (int32_t x = 0; x + 1 < w; ++x)
                    for (int ch = 0; ch < 4; ++ch)
                        ASSERT_EQ(dst->pixels[intptr_t(y) * dst->stride + 4 * x + ch],
                                  (theirs[size_t(y) * w + size_t(x)] >> (8 * ch)) & 255)
                            << n << ":1 at " << x << "," << y << " channel " << ch << " level " << level;
        }
    }
}

} // namespace polygon_kernels_test

namespace polygon_kernels_test {

// A destination (or plane) over rows of its own, with guard bytes before its first row, behind
// each row's width and after its last row: whatever a call writes outside the bitmap shows there.
struct GuardedImage {
    static constexpr uint8_t kGuard = 0x5A;
    static constexpr int32_t kMargin = 64;
    bmp_image record{};
    std::vector<uint8_t> block;
    int32_t rowBytes = 0;
    GuardedImage(int32_t width, int32_t height, int32_t format) {
        const int32_t bytes = format == 0 || format == 2 ? 2 : format == 7 ? 1 : 4;
        rowBytes = width * bytes + (format == 0 ? 2 * (width & 1) : 0); // a YUY2 row ends on a whole pair
        const int32_t stride = (rowBytes + 16 + 15) & ~15;
        block.assign(size_t(stride) * height + 2 * kMargin, kGuard);
        record = {width, height, stride, 8 * bytes, block.data() + kMargin, nullptr, 0, 0,
                  0,     bytes,  0,      format};
        for (int32_t y = 0; y < height; ++y)
            std::fill_n(record.pixels + intptr_t(y) * stride, rowBytes, uint8_t(0));
    }
    // The first guard byte that changed, or -1.
    ptrdiff_t ChangedGuard() const {
        for (size_t i = 0; i < block.size(); ++i) {
            const ptrdiff_t at = ptrdiff_t(i) - kMargin;
            const bool inside =
                at >= 0 && at < ptrdiff_t(record.stride) * record.height && at % record.stride < rowBytes;
            if (!inside && block[i] != kGuard) return at;
        }
        return -1;
    }
};

TEST_F(BitmapPolygonKernels, HostilePolygonsDrawNothingOutsideTheBitmap) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Far: a row beyond the smoothed scan's sub-rows in 32 bits (2^31 / 12288), refused whole; wide:
    // vertices within it whose sub-row spans still leave 32 bits.
    constexpr float kFar = 500000;
    constexpr float kWide = 100000;
    using Shape = std::vector<std::pair<float, float>>;
    std::vector<Shape> shapes = {
        {{-kWide, -kWide}, {kWide, -kWide}, {kWide, kWide}, {-kWide, kWide}}, // covers the frame
        {{5, 5}, {5, 5}, {5, 5}, {5, 5}},                                     // one point
        {{2, 3}, {20, 12}, {11, 7.5f}, {29, 16.5f}},                          // a line
        {{2, 2}, {30, 20}, {30, 2}, {2, 20}},                                 // a bow tie
        {{4, 4}, {4, 4}, {30, 9}, {12, 20}},                              // a triangle with a repeated corner
        {{-kFar, -kFar}, {kFar, -kFar}, {kFar, kFar}, {-kFar, kFar}},     // far beyond every edge
        {{-kFar, 3}, {kFar, 3.001f}, {kFar, 3.002f}, {-kFar, 3.003f}},    // a sliver across the frame
        {{36.9f, -kFar}, {36.99f, -kFar}, {36.99f, kFar}, {36.9f, kFar}}, // the last column's edge
        {{-0.5f, 22.6f}, {40, 22.6f}, {40, 23.4f}, {-0.5f, 23.4f}},       // the last row's edge
        {{10, 10}, {nan, 12}, {20, 20}, {10, 20}},                        // not a number
    };
    std::mt19937 random(23);
    std::uniform_real_distribution<float> near(-60, 100), far(-kWide, kWide);
    std::uniform_int_distribution<int> count(3, 9);
    for (int n = 0; n < 40; ++n) {
        Shape shape(size_t(count(random)));
        for (auto& [x, y] : shape)
            x = n % 3 == 0 ? far(random) : near(random), y = n % 3 == 0 ? far(random) : near(random);
        shapes.push_back(shape);
    }
    const bitmap_test::Image sources[2] = {Create(40, 30, 0), Create(40, 30, 1)};
    std::mt19937 fill(29);
    for (const auto& source : sources) FillSmooth(source.get(), fill);
    for (int level = 0; level <= 4; ++level) {
        zephrel::select_kernels(level);
        for (const int32_t format : {0, 1})
            for (const int32_t flags :
                 {0, zephrel::MAP_ANTIALIAS, zephrel::MAP_FIELD_ONLY | zephrel::MAP_ODD_FIELD,
                  zephrel::MAP_NEAREST, zephrel::MAP_COLOR_ARG | zephrel::MAP_FLAT_FILL,
                  zephrel::MAP_COLOR_ARG | zephrel::MAP_FLAT_FILL | zephrel::MAP_ANTIALIAS})
                for (const Shape& shape : shapes) {
                    GuardedImage dst(37, 23, format), weight(37, 23, 2), depth(37, 23, 3);
                    std::vector<map_vertex> vertices;
                    for (const auto& [x, y] : shape)
                        vertices.push_back({std::clamp(x, 0.0f, 39.0f), std::clamp(y, 0.0f, 29.0f), 1, x, y});
                    const bool flat = (flags & zephrel::MAP_FLAT_FILL) != 0;
                    bmp_map_polygon(&dst.record, &weight.record, flat ? nullptr : &depth.record,
                                    flat ? 0x00808080u : reinterpret_cast<uintptr_t>(sources[format].get()),
                                    flat ? 4096 : 0, vertices.data(), int32_t(vertices.size()), flags);
                    ASSERT_EQ(dst.ChangedGuard(), -1)
                        << "level " << level << " format " << format << " flags " << flags << " shape "
                        << (&shape - shapes.data());
                    ASSERT_EQ(weight.ChangedGuard(), -1)
                        << "level " << level << " shape " << (&shape - shapes.data());
                    ASSERT_EQ(depth.ChangedGuard(), -1)
                        << "level " << level << " shape " << (&shape - shapes.data());
                    if (&shape == shapes.data()) { // the frame's corners are drawn, in the field asked for
                        for (const auto& [x, y] :
                             {std::pair{0, 1}, std::pair{36, 1}, std::pair{0, 21}, std::pair{36, 21}})
                            ASSERT_EQ(Weight16(&weight.record, x, y), 4096)
                                << level << " " << format << " " << flags;
                    }
                }
    }
}

} // namespace polygon_kernels_test
