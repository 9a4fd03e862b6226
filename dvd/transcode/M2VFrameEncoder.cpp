// The engine's MPEG-2 still encoder object.
#include "dvd/transcode/M2VFrameEncoder.h"

#include <cstdio>
#include <exception>

#include "dvd/platform/base/system/SimpleException.h"
#include "dvd/transcode/FileDeleter.h"
#include "dvd/transcode/FileWrapper.h"
#include "dvd/transcode/MallocDog.h"
#include "dvd/transcode/mpeg2enc/StillEncodeCore.h"

namespace {

// Counts the terminating null. The constructor allocates exactly this much, and SetErrorText cuts
// longer text to fit.
constexpr size_t kErrorTextSize = 256;

// Row of the DVD size table: width, heights for 525 and 625 lines (0: none), and the restrictions.
struct DvdStillSize {
    int32_t width;
    int32_t ntscHeights[2];
    int32_t palHeights[2];
    bool mpeg2Only;
    bool narrowOnly;
};

// Each width has a single row, which lets DvdAllows decide at the first match. Widths 720 and 480
// need MPEG-2, and 352 and below refuse 16:9; only 704 carries neither restriction.
constexpr DvdStillSize kDvdStillSizes[] = {
    {720, {480, 0}, {576, 0}, true, false}, {704, {480, 0}, {576, 0}, false, false},
    {480, {480, 0}, {576, 0}, true, false}, {352, {480, 240}, {576, 288}, false, true},
    {176, {112, 0}, {144, 0}, false, true}, {96, {64, 0}, {80, 0}, false, true},
};

bool DvdAllows(int32_t ntsc, int32_t mpeg2, int32_t width, int32_t height, int32_t wide) {
    if (ntsc != 0 && ntsc != 1) return false;
    for (const DvdStillSize& row : kDvdStillSizes) {
        if (row.width != width) continue;
        const int32_t* heights = ntsc == 1 ? row.ntscHeights : row.palHeights;
        // A second height of 0 means there is no alternative and must not match a requested height
        // of 0. For width 352 with ntsc 1, 480 and 240 pass and 288 is refused.
        if (height != heights[0] && (heights[1] == 0 || height != heights[1])) return false;
        if (row.mpeg2Only && mpeg2 != 1) return false;
        if (row.narrowOnly && wide != 0) return false;
        return true;
    }
    return false;
}

} // namespace

M2VFrameEncoder::M2VFrameEncoder() : errorText(new char[kErrorTextSize]) {
    // new char[] leaves the buffer uninitialised, so it is terminated before anything can read it.
    ClearErrorText();
    (void)SetMode(1, 1, 720, 480, 0, 0, false);
}

M2VFrameEncoder::~M2VFrameEncoder() {
    ReleasePictureInputPlanes();
}

void M2VFrameEncoder::SetErrorText(const char* text) {
    // The text goes through "%s" so that a percent sign in an exception message is not read as a
    // format. Null becomes an empty text.
    std::snprintf(errorText.get(), kErrorTextSize, "%s", text ? text : "");
}

int32_t M2VFrameEncoder::SetMode(int32_t ntsc, int32_t mpeg2, int32_t width, int32_t height, int32_t wide,
                                 uint32_t bitRate, bool progressive) {
    if (!DvdAllows(ntsc, mpeg2, width, height, wide)) {
        SetErrorText("Illegal mode and size for DVD.");
        return -1;
    }
    StillEncodeState& s = GetStillEncodeState();
    s.verticalSize = height;
    s.displayVerticalSize = height;
    s.horizontalSize = width;
    s.progressiveSequence = progressive;
    if (wide == 1) {
        s.aspectCode = 3;
        s.displayHorizontalSize = 540;
    } else if (wide == 0) {
        // The aspect field describes the display ratio in MPEG-2 but the pixel shape in MPEG-1, so
        // 4:3 needs a separate MPEG-1 code for each line standard: 12 with ntsc 1, 8 with ntsc 0.
        s.aspectCode = mpeg2 != 0 ? 2 : (ntsc == 1 ? 12 : 8);
        s.displayHorizontalSize = width;
    } else {
        return -1;
    }
    if (mpeg2 != 0 && mpeg2 != 1) return -1;
    s.mpeg1 = mpeg2 == 0;
    s.videoFormat = ntsc == 1 ? 2 : 1;
    s.frameRateCode = ntsc == 1 ? 4 : 3;
    // Reads s.mpeg1, so it must follow the assignment above. A bitRate of 0 gives 9,000,000 for
    // MPEG-2 and 5,000,000 for MPEG-1.
    s.bitRate = bitRate != 0 ? double(bitRate) : (s.mpeg1 ? 5000000.0 : 9000000.0);
    ClearErrorText();
    return 0;
}

int32_t M2VFrameEncoder::SetQuality(int8_t quality) {
    if (quality <= 0 || quality >= 32) {
        SetErrorText("Illegal quality setting.");
        return -1;
    }
    GetStillEncodeState().quality = quality;
    ClearErrorText();
    return 0;
}

int32_t M2VFrameEncoder::SetOutputFile(const std::string& path) {
    // Copying the string can run out of memory; the exception is turned into the -1 result that
    // callers test for.
    try {
        outputPath = path;
    } catch (const std::exception& error) {
        SetErrorText(error.what());
        return -1;
    }
    ClearErrorText();
    return 0;
}

int32_t M2VFrameEncoder::EncodeFrame(WinPIPixmap* pixmap) {
    MallocDog dog;
    // Declared outside the try block so that the handler can close the file before deleting it.
    std::unique_ptr<FileWrapper> file;
    StillEncodeState& s = GetStillEncodeState();
    try {
        ResetStillParameters();
        file = std::make_unique<FileWrapper>(outputPath.c_str(), "wb");
        if (file->GetFile() == nullptr)
            throw simple_exception("Couldn't create file for MPEG video.", kModuleFrameEncoder, __LINE__);
        // The shared state only borrows this handle, which the wrapper owns. Both the success and
        // the failure path set it back to null before the wrapper closes, so the process-wide
        // record never keeps a dead handle.
        s.output = file->GetFile();
        // Whole runs of macroblocks per write; a still is a few hundred kilobytes.
        std::setvbuf(s.output, nullptr, _IOFBF, size_t(1) << 16);
        InitStillEncode();
        EncodeStillSequence(pixmap);
        // A full disc or a failed flush shows only in the stream's error flag or at close: a still
        // cut short must fail like one that could not be started, and leave no file.
        const bool writeFailed = std::ferror(s.output) != 0;
        s.output = nullptr;
        // Close stands first in the condition so that it runs even when a write has already
        // failed. The error flag had to be read earlier, because the handle is gone after closing.
        if (file->Close() != 0 || writeFailed)
            throw simple_exception("Couldn't write file for MPEG video.", kModuleFrameEncoder, __LINE__);
        file.reset();
    } catch (const std::exception& error) {
        s.output = nullptr;
        // The file must be closed before FileDeleter runs, since Windows normally refuses to
        // delete a file that is still open.
        file.reset();
        { FileDeleter deleter(outputPath); }
        SetErrorText(error.what());
        return -1;
    }
    ClearErrorText();
    return 0;
}
