// FreeType's smooth renderer over polygon loops, the outside judge of the adornment rasteriser: one
// contour of line segments per loop, even-odd fill, anti-aliased into an 8-bit bitmap whose top row
// is the loops' row 0 (their y grows downwards).
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "title/editing/tools/AdornmentGeometry.h"

namespace tools_tests {

class FreeTypeLoops {
public:
    FreeTypeLoops(const std::vector<std::vector<Lumaret::Implementation::Point>>& loops, int width,
                  int height)
        : pixels_(size_t(width) * size_t(height)) {
        FT_Init_FreeType(&library_);
        for (const auto& loop : loops) {
            for (const auto& p : loop) {
                points_.push_back({FT_Pos(std::lround(p.x * 64)), FT_Pos(std::lround((height - p.y) * 64))});
                tags_.push_back(FT_CURVE_TAG_ON);
            }
            ends_.push_back(short(points_.size() - 1));
        }
        outline_.n_points = short(points_.size());
        outline_.n_contours = short(ends_.size());
        outline_.points = points_.data();
        outline_.tags = tags_.data();
        outline_.contours = ends_.data();
        outline_.flags = FT_OUTLINE_EVEN_ODD_FILL;
        bitmap_.rows = unsigned(height);
        bitmap_.width = unsigned(width);
        bitmap_.pitch = width;
        bitmap_.buffer = pixels_.data();
        bitmap_.num_grays = 256;
        bitmap_.pixel_mode = FT_PIXEL_MODE_GRAY;
        params_.target = &bitmap_;
        params_.source = &outline_;
        params_.flags = FT_RASTER_FLAG_AA;
    }
    ~FreeTypeLoops() {
        if (library_ != nullptr) FT_Done_FreeType(library_);
    }
    FreeTypeLoops(const FreeTypeLoops&) = delete;
    FreeTypeLoops& operator=(const FreeTypeLoops&) = delete;

    // Clears the bitmap and renders into it; false when FreeType refused.
    bool Render() {
        std::memset(pixels_.data(), 0, pixels_.size());
        return library_ != nullptr && FT_Outline_Render(library_, &outline_, &params_) == 0;
    }
    const std::vector<uint8_t>& Pixels() const { return pixels_; }

private:
    FT_Library library_ = nullptr;
    std::vector<FT_Vector> points_;
    std::vector<char> tags_;
    std::vector<short> ends_;
    FT_Outline outline_{};
    std::vector<uint8_t> pixels_;
    FT_Bitmap bitmap_{};
    FT_Raster_Params params_{};
};

} // namespace tools_tests
