// Still-picture formats and the blank still streams a project keeps per format in its "dummy" session
// files, for program chains that have no video of their own.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

class BasicSessionFileMgr;
class DREditor;
class DVDStream;
class FileSpec;
class WinPIPixmap;

// A picture format: MPEG type (0 MPEG-1, 1 MPEG-2), TV system (1 PAL, 2 NTSC), aspect ratio (0 square,
// 1 4:3, 2 16:9), width and height.
struct StillFormat {
    int32_t mpegType = 1;
    int32_t tvSystem = 2;
    int32_t aspectRatio = 1;
    uint16_t width = 720;
    uint16_t height = 480;

    friend bool operator==(const StillFormat& a, const StillFormat& b) noexcept {
        return a.mpegType == b.mpegType && a.tvSystem == b.tvSystem && a.aspectRatio == b.aspectRatio &&
               a.width == b.width && a.height == b.height;
    }
    friend bool operator!=(const StillFormat& a, const StillFormat& b) noexcept { return !(a == b); }
};

// Writes the format's text, which also names its blank still file: "mp1"/"mp2", "1x1"/"4x3"/"16x9",
// "PAL"/"NTSC", width, "x", height, without separators; a value outside a table writes nothing for
// that part (the defaults read mp24x3NTSC720x480).
void StillFormatText(std::ostream& out, const StillFormat& format);
std::string StillFormatText(const StillFormat& format);

// The format of a stream, from its stream information.
StillFormat StillFormatOfStream(const DVDStream& stream);

// The project's session-file entry "dummy" (created when missing), opened.
std::unique_ptr<BasicSessionFileMgr> OpenDummySessionFiles(DREditor& project);

// A new 32-bit picture of that size; null when it cannot be allocated.
std::unique_ptr<WinPIPixmap> CreateStillPixmap(uint16_t width, uint16_t height);

// What the still encoder is given besides the picture: video mode (the TV system), aspect ratio, MPEG
// type, size, progressive sequence and quality (1 finest).
struct StillEncodeSettings {
    int32_t videoMode = 2;
    int32_t aspect = 1;
    int32_t format = 1;
    int32_t width = 720;
    int32_t height = 480;
    bool progressive = false;
    uint8_t quality = 1;
};

// The MPEG still encoder behind FindOrCreateBlankStill: encodes the picture as a one-picture MPEG file,
// deleting an existing file first. Its errors (settings it refuses, a failed encode) pass to the caller.
class StillEncoder {
public:
    virtual ~StillEncoder();
    virtual void EncodeFile(const FileSpec& file, const StillEncodeSettings& settings,
                            WinPIPixmap& picture) = 0;
};

// The blank still of the format: the first stream of the project's "dummy" session files whose format
// equals it (streams that fail to open are skipped), else a new black still encoded into the project's
// "Video" folder as <format text>.mpg and imported into the "dummy" session. `name` receives "dummy",
// `streamID` the stream's unique identifier. Errors of the encoder, the import and the file system pass
// to the caller.
void FindOrCreateBlankStill(std::string& name, uint32_t& streamID, const StillFormat& format,
                            DREditor& project, StillEncoder& encoder);
