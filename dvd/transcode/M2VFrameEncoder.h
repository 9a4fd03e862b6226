// The engine's MPEG-2 still encoder object: settings, picture sizes and modes, and one encode of a
// pixmap into a one-picture MPEG-2 (or MPEG-1) video elementary stream.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class WinPIPixmap;

// The settings live in the encoding core's one process-wide record, so every encoder object shares
// them (a quality set through one object stays in force for the next) and one encode runs at a time.
// Results are 0 for success and -1 for a failure whose text is in errorText.
class M2VFrameEncoder {
public:
    // SetMode(1, 1, 720, 480, 0, 0, false); the quality is not touched.
    M2VFrameEncoder();
    M2VFrameEncoder(const M2VFrameEncoder&) = delete;
    M2VFrameEncoder& operator=(const M2VFrameEncoder&) = delete;
    // Frees the core's picture-input planes.
    virtual ~M2VFrameEncoder();

    // ntsc 1 = 525 lines at 29.97 Hz, 0 = 625 lines at 25 Hz; mpeg2 1 = MPEG-2, 0 = MPEG-1; wide 1 =
    // 16:9, 0 = 4:3; bitRate in bits per second, 0 for the format's default. A size, system or format
    // that DVD does not allow is refused with "Illegal mode and size for DVD." and nothing stored; a wide
    // or mpeg2 value outside 0..1 answers -1 with errorText unchanged and the sizes already stored.
    [[nodiscard]] int32_t SetMode(int32_t ntsc, int32_t mpeg2, int32_t width, int32_t height, int32_t wide,
                                  uint32_t bitRate, bool progressive);
    // 1 (finest) .. 31 (coarsest), for every encoder of the process; else "Illegal quality setting.".
    [[nodiscard]] int32_t SetQuality(int8_t quality);
    [[nodiscard]] int32_t SetOutputFile(const std::string& path);
    // Encodes the pixmap (32 bits per pixel, at least the set size, line y at GetRowAddress(y)) into
    // outputPath. After a failure no file is left at outputPath.
    [[nodiscard]] int32_t EncodeFrame(WinPIPixmap* pixmap);

    std::string outputPath;
    // Text of the last failure, at most 255 characters; empty after every successful call.
    std::unique_ptr<char[]> errorText;

private:
    void SetErrorText(const char* text);
    void ClearErrorText() { errorText[0] = '\0'; }
};
