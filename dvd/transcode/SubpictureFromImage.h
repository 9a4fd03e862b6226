// Sets up a subpicture display command from an image and encodes the image into a subpicture stream.
#pragma once

#include <cstdint>

class DVDStream;
class FileSpec;
class PIPixmap;

// Colour (palette index) and contrast of the four subpicture pixel kinds, in the order background,
// pattern, emphasis 1, emphasis 2.
struct SubpictureInks {
    uint32_t colour[4] = {};
    uint32_t contrast[4] = {};
};

// Replaces the stream's display-command entries with one entry (the inks, the display area of the
// image placed at `topLine` and `leftColumn` on a 525- or 625-line screen, image offset 0, and the
// display status: start when `show` is false, forced start when it is true), hands the image to the
// stream as its subpicture source and encodes it into `output`. A stream without subpicture
// parameters and a null image raise 'KVer' 1; the stream's own errors pass on.
void EncodeSubpictureFromImage(DVDStream& stream, PIPixmap* image, const FileSpec& output, bool lines525,
                               bool show, const SubpictureInks& inks, int32_t topLine, int32_t leftColumn,
                               int32_t rowOffset, int32_t argument, int32_t heightOverride,
                               int32_t widthOverride);
