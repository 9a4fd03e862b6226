// One picture of a stream at a time: a full frame or a thumbnail, decoded from the stream's own MPEG
// data when it is readable, else rendered by the decoder set from the stream's source file.
#pragma once

#include <cstdint>

class CWinDecoders;
class DVDStream;
class WinPIPixmap;
struct PixelPoint;

namespace FrameGrab {

// Fills the picture with the frame at `seconds`. With `size` the picture becomes size.x x size.y at 24
// bits and the whole frame is stretched into it. A readable stream is decoded directly; any other is
// opened in `decoders` (a negative time then selects the source's first video stream) and the
// rectangle the decoders report is written back into the StreamInfo's "BoundingRect". KV_X 'DVer':
// -47009 for a proxy stream (no readable source file), -19901 past the end, -47010 when the decoders cannot
// make the picture, -47005 for a stream that is neither video, still nor audio.
void GetFrame(CWinDecoders& decoders, DVDStream& stream, double seconds, WinPIPixmap& picture,
              uint32_t openFlags, const PixelPoint* size);

// Fills the picture with a thumbnail: one eighth of the frame each way from a readable stream, else
// the full frame of GetFrame (open flags 0, no size). The errors of GetFrame.
void GetThumbnail(CWinDecoders& decoders, DVDStream& stream, double seconds, WinPIPixmap& picture);

// Decodes the picture at `seconds` from the stream's data with the built-in MPEG-2 frame decoder: the
// StreamInfo's "FrameRect" size at 24 bits, or one eighth of it for a thumbnail. -19901 when the
// stream cannot be positioned there; -47010 when the data does not decode.
void DecodePictureAt(DVDStream& stream, double seconds, bool thumbnail, WinPIPixmap& picture);

// Opens the stream's data file in the decoder set and selects the stream within it by "UniqueID"
// minus "DecoderIDOffset": video as a video source (`videoFlag` asks for frame access), stills with
// the open flags and size, audio as an audio source. -47005 for any other stream kind; the decoder
// set's own opening errors pass through.
void OpenSourceInDecoders(DVDStream& stream, CWinDecoders& decoders, bool videoFlag, uint32_t openFlags,
                          const PixelPoint* size);

} // namespace FrameGrab
