// Jacket pictures: the frame taken, scaled, encoded as stills and wrapped into program streams.
#include "dvd/operations/compilation/JacketPictures.h"

#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "dvd/files/FileCopy.h"
#include "dvd/files/FileError.h"
#include "dvd/files/FileSpec.h"
#include "dvd/ifo/StillFormats.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/planning/PackHeaders.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/preview/decoders/WinDecoders.h"
#include "dvd/session/streams/EditorMacros.h"
#include "dvd/session/streams/ProjectFiles.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/transcode/MPEGStillEncoder.h"

namespace {

// Turns one frame of the project's jacket stream into three stills and wraps each into 2048-byte
// packs. The frame is taken once and scaled anew for each size; each still is written to disk
// first and then read back for wrapping. An error stops the run and leaves the sizes already
// finished in place.
constexpr std::size_t kJacketPackBytes = 2048;
constexpr std::size_t kJacketPackHeaderBytes = 14;
constexpr std::size_t kJacketPESHeaderBytes = 9;
constexpr std::size_t kFirstPayload = 2012; // after the PTS, DTS and buffer extension
// 2048 - 14 - 9 = 2025; the first pack loses 13 more bytes to its header data.
constexpr std::size_t kLaterPayload = 2025;
// A shortfall above 7 goes into a filler packet instead, whose 6-byte header then always fits.
// With a capacity of 2025, 2018 remaining bytes get 7 stuffing bytes, while 2017 get a filler
// packet of 8 bytes.
constexpr std::size_t kMaxStuffing = 7;
// 27 MHz ticks per pack at 1,260,000 bytes/s.
constexpr double kTicksPerPack = 2048.0 * 27000000.0 / 1260000.0;
constexpr int64_t kTicksPer90kHz = 300;

} // namespace

// Each round emits one full pack and takes its payload from the front of what remains, so an empty
// still gives an empty result.
std::vector<uint8_t> MakeJacketPacks(bool ntsc, const uint8_t* still, std::size_t size) {
    std::vector<uint8_t> out;
    std::size_t remaining = size;
    double clock = 0.0;
    while (remaining > 0) {
        // The clock is zero only in the first round, as each pack advances it.
        const bool first = clock == 0.0;
        const std::size_t capacity = first ? kFirstPayload : kLaterPayload;
        std::size_t payload = capacity;
        std::size_t stuffing = 0;
        std::size_t filler = 0;
        if (remaining < capacity) {
            payload = remaining;
            if (remaining >= capacity - kMaxStuffing)
                stuffing = capacity - remaining;
            else
                filler = capacity - remaining;
        } else if (remaining > capacity && remaining - capacity < 4) {
            // Leaves the last pack at least two bytes.
            stuffing = remaining - capacity;
            // With 2026 bytes left and a capacity of 2025, one stuffing byte cuts the payload to
            // 2024 and leaves 2 bytes for the last pack.
            payload = capacity - stuffing;
        }

        const std::size_t at = out.size();
        out.resize(at + kJacketPackBytes, 0);
        // Taken anew in each round, because the resize may move the buffer.
        uint8_t* pack = out.data() + at;
        WritePackHeader(pack);
        // The clock keeps its fraction and is cut only here, so rounding does not add up: a pack
        // lasts about 43885.71 ticks, and seven last 307200.
        WriteSCR(pack, static_cast<int64_t>(clock));
        uint8_t* pes = pack + kJacketPackHeaderBytes;
        WritePESHeader(pes);
        pes[3] = 0xE0;
        if (first) {
            // The two times lie one frame apart: 3003 ticks of 90 kHz for NTSC, 3600 for PAL.
            AddPTSDTS(pes, (ntsc ? 83003 : 83600) * kTicksPer90kHz, 80000 * kTicksPer90kHz);
            AddVideoBufferExtension(pes);
        }
        // The payload start depends on the header data length, so the time stamps and extension
        // must be added before this.
        uint8_t* cursor = pes + kJacketPESHeaderBytes + GetPESHeaderDataLength(pes);
        std::memset(cursor, 0xFF, stuffing);
        IncreasePESHeaderDataLength(pes, static_cast<uint8_t>(stuffing));
        cursor += stuffing;
        std::memcpy(cursor, still + (size - remaining), payload);
        cursor += payload;
        // Counts the bytes after the length field. A full first pack gives 3 + 13 + 2012 = 2028,
        // and with 14 + 6 bytes before them that makes 2048.
        SetPESPacketLength(pes, static_cast<uint16_t>(3 + GetPESHeaderDataLength(pes) + payload));
        if (filler != 0) {
            const uint8_t head[4] = {0x00, 0x00, 0x01, 0xE8};
            std::memcpy(cursor, head, sizeof head);
            // The length leaves out the packet's own 6 header bytes.
            WriteU16BE(cursor + 4, static_cast<uint16_t>(filler - 6));
            std::memset(cursor + 6, 0xFF, filler - 6);
        }
        remaining -= payload;
        clock += kTicksPerPack;
    }
    return out;
}

// Holds the whole still and all its packs in memory; the old output is removed only after the
// packs are built.
void WriteJacketProgramStream(bool ntsc, const FileSpec& input, const FileSpec& output) {
    std::unique_ptr<uint8_t[]> data;
    uint32_t size = 0;
    GetBinaryFileData(input, data, size);
    const std::vector<uint8_t> packs = MakeJacketPacks(ntsc, data.get(), size);
    FileSpec out = output;
    // Nothing there yet (-16019) is the usual case.
    if (const int32_t error = out.Remove(); error != 0 && error != -16019) ThrowFileError(error, output);
    out.CreateFile();
    WriteFileData(out, packs.data(), static_cast<uint32_t>(packs.size()));
}

namespace {

// Width is shared by both TV standards; name and height are chosen by standard.
struct JacketSize {
    const char* ntscName;
    const char* palName;
    int32_t width;
    int32_t ntscHeight;
    int32_t palHeight;
};
// Large, medium and small, in the order they are made.
constexpr std::array<JacketSize, 3> kJacketSizes{{
    {"J00___5L", "J00___6L", 720, 480, 576},
    {"J00___5M", "J00___6M", 176, 112, 144},
    {"J00___5S", "J00___6S", 96, 64, 80},
}};
// The decoders' own frame choice for a source opened for frames.
constexpr double kDefaultFrameTime = -1.0;

// One frame of the stream as a 32-bit picture (empty when the stream has no picture).
void TakeJacketFrame(DREditor& root, const std::string& entry, uint32_t id, DVDStream& stream,
                     WinPIPixmap& frame) {
    const FileSpec data(stream.GetDataPath());
    if (stream.IsDataAvailable()) {
        DREditorMacros::RetrieveFrame(root, entry, id, 0.0, &frame);
        return;
    }
    // Returning here leaves the frame at 0 x 0, which the caller checks before drawing.
    if (!stream.IsVideoOrStill()) return;
    CWinDecoders decoders;
    if (stream.IsVideo())
        decoders.OpenForFrames(data, FileSpec(), true);
    else
        decoders.OpenStill(data, 0);
    (void)decoders.GrabFrame(&frame, kDefaultFrameTime, nullptr, nullptr);
}

} // namespace

bool MakeJacketPictures(DREditor& root) {
    StreamRefEditor reference = root.GetJacket_P();
    const std::string entry = reference.GetSFRef();
    const auto id = static_cast<uint32_t>(reference.GetStreamID());
    if (entry.empty() || id == 0) return false;

    // Declared outside the block below, so the picture outlives the session manager, which is
    // released before encoding starts.
    WinPIPixmap frame(0, 0, 32);
    {
        BasicSessionFileMgr manager(root, entry, id);
        TakeJacketFrame(root, entry, id, manager.GetStream(), frame);
    }
    const bool ntsc = root.GetOverview().GetIsNTSC();
    const FileSpec video = ProjectFolders::Video(root);
    for (const JacketSize& size : kJacketSizes) {
        FileSpec still = video.GetChild(std::string(ntsc ? size.ntscName : size.palName) + ".M2V");
        // Nothing there yet (-16019) is the usual case.
        if (const int32_t error = still.Remove(); error != 0 && error != -16019) ThrowFileError(error, still);
        // Positive here for the drawing rectangle and the encoder settings; only the pixmap takes
        // it negated, to get its rows top down.
        const int32_t height = ntsc ? size.ntscHeight : size.palHeight;
        // The still encoder takes 32-bit pictures with their rows top down (as the menu compiler hands
        // them over); the decoders may give 24-bit frames of either row order.
        WinPIPixmap scaled(size.width, -height, 32);
        // Without a source picture the drawing is skipped, yet the still is encoded and wrapped
        // all the same.
        if (frame.GetWidth() > 0 && frame.GetHeight() > 0)
            scaled.Draw(&frame, PixelRect{0, 0, size.width, height},
                        PixelRect{0, 0, frame.GetWidth(), frame.GetHeight()}, 0);
        StillEncodeSettings settings;
        settings.videoMode = ntsc ? 2 : 1;
        settings.aspect = 1;
        settings.format = 1;
        settings.width = size.width;
        settings.height = height;
        MPEGStillEncoder().EncodeFile(still, settings, scaled);
        // Must follow the encoding, since it reads the finished still file.
        WrapJacketStill(root, still);
    }
    return true;
}

// Only the base name carries over: "J00___5L.M2V" becomes "J00___5L.MP2" in the jacket folder.
void WrapJacketStill(DREditor& root, const FileSpec& still) {
    const FileSpec output = ProjectFolders::Jacket(root).GetChild(still.GetBaseName() + ".MP2");
    WriteJacketProgramStream(root.GetOverview().GetIsNTSC(), still, output);
}
