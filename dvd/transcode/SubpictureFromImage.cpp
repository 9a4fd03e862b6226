// Sets up a subpicture display command from an image and encodes it.
#include "dvd/transcode/SubpictureFromImage.h"

#include <algorithm>

#include "dvd/files/FileSpec.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/schemas/stream/SubpictureParams.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/diagnostics/KV_X.h"

// Empties the track list taken from the stream's parameters, appends one entry and fills it, then
// hands the image over and encodes. The display area and the first image row both follow from
// topLine through the same two cases, so a change to one needs the matching change to the other.
void EncodeSubpictureFromImage(DVDStream& stream, PIPixmap* image, const FileSpec& output, bool lines525,
                               bool show, const SubpictureInks& inks, int32_t topLine, int32_t leftColumn,
                               int32_t rowOffset, int32_t argument, int32_t heightOverride,
                               int32_t widthOverride) {
    auto* params = dynamic_cast<Stream::SPUParamsEditor*>(&stream.GetEncoderParams());
    if (params == nullptr || image == nullptr) ThrowKVErr(kErrOutOfMemory);
    Stream::SPUTracksEditor tracks;
    params->GetSPUTracks(tracks);
    // Erasing from the end keeps the remaining indices valid.
    for (uint32_t count = tracks.GetDataCount(); count > 0; --count) tracks.EraseDataAt(count - 1);
    Stream::DataEditor entry;
    tracks.AppendData(entry);

    entry.SetColorValues(inks.colour[0], inks.colour[1], inks.colour[2], inks.colour[3]);
    entry.SetContrastValues(inks.contrast[0], inks.contrast[1], inks.contrast[2], inks.contrast[3]);

    const int32_t height = heightOverride > 0 ? heightOverride : image->GetHeight();
    const int32_t width = widthOverride > 0 ? widthOverride : image->GetWidth();
    // The area starts on an even line, 2 at the lowest. With topLine 37 and height 100, top is 36,
    // rows 101 and bottom 136, the picture's own last line.
    const bool below = topLine >= 2;
    const bool odd = below && (topLine % 2) != 0;
    const int32_t top = below ? (odd ? topLine - 1 : topLine) : 2;
    int32_t rows = height;
    if (odd) rows += 1;
    if (!below) rows += topLine - rowOffset - 2;
    const int32_t lastLine = lines525 ? 480 : 575;
    // Both far edges are inclusive, hence the -1; column 100 with width 700 is cut to right 719.
    const int32_t bottom = top + std::min(rows, lastLine - top) - 1;
    const int32_t right = std::min(leftColumn + width, 720) - 1;
    entry.SetDisplayAreaValues(uint32_t(top), uint32_t(leftColumn), uint32_t(bottom), uint32_t(right));
    entry.SetImageOffsetValue(0);
    entry.SetDisplayCommand(show ? 0 : 1);

    const int32_t imageRow = odd ? -1 : below ? rowOffset : rowOffset - topLine + 2;
    stream.SetSourcePixmap(image, imageRow, argument, heightOverride, widthOverride);
    stream.EncodeSubpicture(output, nullptr, nullptr);
}
