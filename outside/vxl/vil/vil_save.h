// The vision library's image saving, the format chosen by the file name's extension.
#pragma once

#include "outside/vxl/vil/vil_image.h"

// Writes an 8-bit grey image: ".pgm" and ".pnm" as binary PNM (P5), ".png" through libpng (the extension
// in any case). False for any other extension, another pixel layout, an image without pixels, or a file
// that cannot be written (then no file is left).
[[nodiscard]] bool vil_save(const vil_image& image, const char* filename);
