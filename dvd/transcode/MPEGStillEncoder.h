// The engine's MPEG still encoder: settings record and driver that turns one picture into an MPEG still
// file through a fresh M2VFrameEncoder, with progress and cancel.
#pragma once

#include <cstdint>

#include "dvd/ifo/StillFormats.h"
#include "dvd/transcode/StreamEncoder.h"

class FileSpec;
class M2VFrameEncoder;
class WinPIPixmap;

class MPEGStillEncoder : public StillEncoder {
public:
    MPEGStillEncoder() = default;
    ~MPEGStillEncoder() override;

    // Stores the mode and the height that goes with it at the current width: 480 (mode 2) or 576 (any
    // other mode) for widths 480, 704 and 720, else 240 or 288.
    void SetVideoMode(int32_t mode);
    // Gives the frame encoder the quality, mode and output path. Settings outside the accepted values
    // raise 'DVer' -19909 "Parameters not set properly for encode" with the context "incorrect video
    // mode", "incorrect aspect" or "incorrect format" before the encoder is touched; a refused quality
    // raises its result with "incorrect quality"; a refused mode raises its result with the encoder's
    // text, so that nothing is encoded at another size than asked.
    void ApplySettings(M2VFrameEncoder& encoder, const FileSpec& output);
    // Encodes the picture into the output file (an existing file is deleted first). Progress 10, 30 and
    // 100 of 100 go to the callback when there is one; a non-zero answer at 10 or 30 raises -19012
    // " User canceled". A failed encode raises its result with " Error encoding still.". On every
    // error the output file is deleted.
    void EncodeFile(const FileSpec& output, WinPIPixmap* picture, StreamEncodeProgressProc progress,
                    void* userData);
    // The still-encoder seam: takes the settings into the fields, then encodes without progress.
    void EncodeFile(const FileSpec& file, const StillEncodeSettings& settings, WinPIPixmap& picture) override;

    int32_t videoMode = 2; // 2: 525 lines (NTSC), 1: 625 lines (PAL)
    int32_t aspect = 1;    // 2: 16:9; 1, 7 and 11: 4:3
    int32_t format = 1;    // 1: MPEG-2, 0: MPEG-1
    int32_t width = 720;
    int32_t height = 480;
    bool progressive = false;
    int8_t quality = 1;   // 1 (finest) .. 31
    uint32_t bitRate = 0; // bits per second; 0 for the frame encoder's default
};
