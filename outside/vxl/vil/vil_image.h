// The vision library's image: a size, a pixel layout and a reader of rectangular sections, whatever
// holds the pixels.
#pragma once

enum vil_component_format {
    VIL_COMPONENT_FORMAT_UNSIGNED_INT, // 8-bit components
    VIL_COMPONENT_FORMAT_SIGNED_INT,   // 32-bit integer components
    VIL_COMPONENT_FORMAT_IEEE_FLOAT,   // 32-bit float components
};

class vil_image {
public:
    virtual ~vil_image() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Components per pixel (1 for grey).
    virtual int components() const = 0;
    virtual int bits_per_component() const = 0;
    virtual vil_component_format component_format() const = 0;
    // Copies the w x h pixels whose top-left is (x0, y0) into buf, rows top first, without gaps; false
    // (buf untouched) when the section does not lie inside the image.
    virtual bool get_section(void* buf, int x0, int y0, int w, int h) const = 0;

protected:
    static bool section_inside(const vil_image& image, int x0, int y0, int w, int h) {
        return x0 >= 0 && y0 >= 0 && w >= 0 && h >= 0 && x0 <= image.width() - w && y0 <= image.height() - h;
    }
};
