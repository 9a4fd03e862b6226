// Helpers of the corner detector's tests: the parameters the stabiliser sets, seeded noise pictures,
// an image that cannot be read as grey, and binary grey PNM files read and written byte by byte.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>

#include "outside/vxl/vil/vil_image.h"
#include "video/stabiliser/zqp/HarrisDetector.h"

namespace zqp_test {

// The settings with which the stabiliser's feature library builds its detector.
inline zqp_harris_params StabiliserParams(int32_t wanted) {
    zqp_harris_params params;
    params.verbose = false;
    params.fit_by_differences = true;
    params.num_corners = wanted;
    params.adaptive = true;
    params.sigma_gradient = 1.0f;
    params.sigma_integration = 1.0f;
    params.use_relative_threshold = false;
    params.use_absolute_threshold = true;
    params.absolute_threshold = 1e-5f;
    params.use_harris_measure = false;
    params.spread = true;
    params.tile_size = 64;
    params.corners_per_tile = 40;
    params.dump_buffers = false;
    return params;
}

// Independent 8-bit values from a seeded generator.
inline zqp_byte_buffer Noise(int width, int height, unsigned seed) {
    zqp_byte_buffer image(width, height);
    std::mt19937 random(seed);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) image[r][c] = uint8_t(random() & 0xFF);
    return image;
}

// An image of several components, which the 8-bit grey conversion refuses.
class UnreadableImage : public vil_image {
public:
    int width() const override { return 64; }
    int height() const override { return 64; }
    int components() const override { return 3; }
    int bits_per_component() const override { return 8; }
    vil_component_format component_format() const override { return VIL_COMPONENT_FORMAT_UNSIGNED_INT; }
    bool get_section(void*, int, int, int, int) const override { return true; }
};

// A binary grey PNM file (P5, 8-bit); an empty image when the file is not one.
inline zqp_byte_buffer ReadPgm(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    file >> magic >> width >> height >> maximum;
    file.get();
    zqp_byte_buffer image;
    if (magic != "P5" || maximum != 255 || width <= 0 || height <= 0) return image;
    image.resize(width, height);
    file.read(reinterpret_cast<char*>(image.get_buffer()), std::streamsize(width) * height);
    if (!file) image.resize(0, 0);
    return image;
}

inline bool WritePgm(const std::string& path, const zqp_byte_buffer& image) {
    std::ofstream file(path, std::ios::binary);
    file << "P5\n" << image.width() << " " << image.height() << "\n255\n";
    file.write(reinterpret_cast<const char*>(image.get_buffer()),
               std::streamsize(image.width()) * image.height());
    return bool(file);
}

} // namespace zqp_test
