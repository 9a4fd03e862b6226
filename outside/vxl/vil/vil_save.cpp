// Image saving: binary PNM written field by field, PNG through libpng.
#include "outside/vxl/vil/vil_save.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Saves an image by choosing the format from the lower-cased extension, reading the whole image
// into one packed byte buffer and passing that buffer to a format writer. The checks and the pixel
// read come before the file is opened for writing, so a refused image leaves an existing file of
// that name as it was. vil_save opens and closes the file; the writers only fill it and report
// success.
std::string LowerExtension(const char* filename) {
    const std::string name(filename);
    const std::size_t dot = name.rfind('.');
    // A slash after the last dot means the dot belongs to a directory: "out.v1/frame" has no
    // extension.
    if (dot == std::string::npos || name.find('/', dot) != std::string::npos) return {};
    std::string extension = name.substr(dot + 1);
    // The lambda takes unsigned char because tolower is undefined for the negative values that a
    // plain char can hold.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension;
}

bool WritePnm(FILE* file, const vil_image& image, const std::vector<unsigned char>& pixels) {
    const std::string header =
        "P5\n" + std::to_string(image.width()) + " " + std::to_string(image.height()) + "\n255\n";
    return std::fwrite(header.data(), 1, header.size(), file) == header.size() &&
           std::fwrite(pixels.data(), 1, pixels.size(), file) == pixels.size();
}

bool WritePng(FILE* file, const vil_image& image, const std::vector<unsigned char>& pixels) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this setjmp, which then returns nonzero, so a
    // failure in the calls below ends in this cleanup. Keep objects with destructors out of the
    // code after it, as the jump would skip them.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::size_t row_bytes = std::size_t(image.width());
    for (int r = 0; r < image.height(); ++r)
        png_write_row(png, const_cast<png_bytep>(pixels.data() + std::size_t(r) * row_bytes));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool vil_save(const vil_image& image, const char* filename) {
    if (filename == nullptr) return false;
    const std::string extension = LowerExtension(filename);
    const bool pnm = extension == "pgm" || extension == "pnm";
    if (!pnm && extension != "png") return false;
    if (image.components() != 1 || image.bits_per_component() != 8 ||
        image.component_format() != VIL_COMPONENT_FORMAT_UNSIGNED_INT || image.width() <= 0 ||
        image.height() <= 0)
        return false;
    std::vector<unsigned char> pixels(std::size_t(image.width()) * std::size_t(image.height()));
    if (!image.get_section(pixels.data(), 0, 0, image.width(), image.height())) return false;
    FILE* file = std::fopen(filename, "wb");
    if (file == nullptr) return false;
    bool written = pnm ? WritePnm(file, image, pixels) : WritePng(file, image, pixels);
    // fclose comes first in the expression so that the file is closed even after a failed write.
    // Its result counts because buffered bytes may be written out only then.
    written = std::fclose(file) == 0 && written;
    if (!written) std::remove(filename);
    return written;
}
