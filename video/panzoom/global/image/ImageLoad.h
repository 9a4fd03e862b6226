// Still-image files into image buffers and bitmaps, decoded by FreeImage (its own formats only, read
// through the file calls, so that Windows paths work) and converted and scaled by PixConvertScale.
#pragma once

#include <cstdint>

struct FXSBuffer;

namespace gdi {
struct BitmapObject;
}

namespace morvith {

// Starts and stops the decoder (counted: only the first start and the last stop do work). Process
// attach and detach call them; a program that links the parts without the library calls them too.
void ImageInit();
void ImageShutdown();

// The decoder's format and load flags for a file name, from its extension (compared without regard
// to case: three letters exactly, four on their first four); format -1 when the name has no '.',
// and -2 when the extension is none of the table's, so that the file's signature decides.
struct DecoderChoice {
    int32_t format = -1;
    int32_t flags = 0;
};
DecoderChoice ChooseDecoder(const char* path);

// Decodes the file into the buffer: into its pixels at its size when it has them (converted and
// scaled), else allocated to the image's size by the padding rule (bottom-up when its stride was
// negative). A 32-bit buffer whose image had alpha that is all 0 gets alpha 255. True when loaded;
// false for a null argument, a name without '.', an unknown signature, a file that does not decode
// or memory that cannot be had (a buffer allocated here stays allocated; the caller releases it).
bool LoadImageBuffer(FXSBuffer* buffer, const char* path);

// The image as a bottom-up 32-bit bitmap section the caller owns; null when it does not load.
gdi::BitmapObject* LoadImageBitmap(const char* path);

} // namespace morvith
