// One compile of the AVI exporter: uncompressed 24- or 32-bit frames, or DV frames compressed by the
// image renderer ('dsvn', 'dsvp'), and PCM audio pulled from the host, interleaved into the AVI writer,
// and the outcome turned into the compile answer (the file deleted on a failure, kept and finished on a
// stop or at its size limit).
#pragma once

#include "media/exporters/VfwCompileSettings.h"

#include <cstdint>
#include <functional>

namespace exporters {

// A frame rendered ahead for the threaded compile. answer is the render's (0, a stop, or a failure);
// the pixels are the frame's 32-bit B, G, R, A rows, bottom row first, valid until it is released.
struct QueuedFrame {
    int32_t frame = 0;
    int32_t answer = 0;
    const uint8_t* pixels = nullptr;
    int32_t rowBytes = 0;
    int32_t repeats = 0;
    uintptr_t token = 0; // the source's own, for the release
};
using FrameReady = std::function<void(const QueuedFrame&)>;

// What the job pulls from the host. Answers are suite results: 0, kSourceStop or kSourceWriteStop when
// the user stopped the export, anything else a failure.
class VfwCompileSource {
public:
    static constexpr int32_t kSourceStop = 2;
    static constexpr int32_t kSourceWriteStop = 7;
    virtual ~VfwCompileSource() = default;
    // The frame's 32-bit B, G, R, A pixels: *pixels its bottom row, each row *rowBytes long (negative
    // for rows stored top-down), valid until the next call; *repeats how many following frames show
    // the same picture.
    virtual int32_t Frame(int32_t frame, const uint8_t** pixels, int32_t* rowBytes, int32_t* repeats) = 0;
    // Reports the frame about to be written to the user.
    virtual int32_t Progress(int32_t /*frame*/) { return 0; }
    // The next sampleFrames samples of each channel (the host's channel order) into the buffers.
    virtual int32_t Audio(float** channels, int32_t sampleFrames) = 0;

    // 8-bit output. The record's palette (entries of R, G, B, 0; empty: none). The host's palette
    // builder: a builder (0: none), pictures added to it (0 or a failure), a palette of 256 colours made
    // from them with its 32,768-byte lookup table (0 or a failure), the builder disposed of; the
    // palette pass's end told; 32-bit pixels mapped to 8-bit through a lookup table.
    virtual std::vector<uint8_t> RecordPalette() { return {}; }
    virtual uint32_t NewPaletteBuilder() { return 0; }
    virtual int32_t AddToPalette(uint32_t /*builder*/, const uint8_t* /*pixels*/, int32_t /*rowBytes*/) {
        return 1;
    }
    virtual int32_t MakePalette(uint32_t /*builder*/, std::vector<uint8_t>* /*entries*/,
                                uint8_t* /*lookup*/) {
        return 1;
    }
    virtual void DisposePaletteBuilder(uint32_t /*builder*/) {}
    virtual void PalettePassDone() {}
    virtual void MapTo8(const uint8_t* pixels, int32_t rowBytes, uint8_t* out, int32_t outRowBytes,
                        int32_t width, int32_t height, const uint8_t* lookup);

    // The frame's source description: true for a stored frame of a source file (kind 2), whose bytes
    // StoredBytes gives as stored (valid until the next call; 0, or a suite answer).
    virtual bool StoredFrame(int32_t /*frame*/, host::SourceFrameInfo* /*info*/) { return false; }
    virtual int32_t StoredBytes(int32_t /*frame*/, const uint8_t** /*bytes*/, uint32_t* /*size*/) {
        return 1;
    }

    // Renders ahead for the threaded compile, when QueuesFrames(): SetFrameReady names the function
    // each queued frame is handed to (an empty one: none any more), which may be called on any thread,
    // also before QueueFrame returns; QueueFrame answers 0 when the frame was queued, else the suite
    // answer; ReleaseFrame gives a frame handed over back, from any thread. Other sources are asked
    // for their frames through Frame() on the writer's thread, and the job keeps copies.
    virtual bool QueuesFrames() const { return false; }
    virtual void SetFrameReady(FrameReady /*ready*/) {}
    virtual int32_t QueueFrame(int32_t /*frame*/) { return 1; }
    virtual void ReleaseFrame(const QueuedFrame& /*frame*/) {}
};

// A stored frame of an AVI source of the output's size, compression and depth is written as stored
// (recompression mode 1 recompresses every frame; mode 2 only under a data-rate limit); a stored delta
// frame only right after its predecessor in the same source, and never in the threaded mode.
// With optimise stills, the frames a rendered frame's repeat count covers are written as empty chunks.
// Frames compressed with every frame a key frame (DV, or a compressor without delta frames) are
// rendered up to 3 ahead through QueueFrame and compressed on worker threads: min(processors, 4) for
// DV, one for an installed compressor.
// Runs the compile into settings.path (a path the Windows file calls take) on a volume allowing
// maxFileSize bytes. Answers kCompileDone, kCompileStopped (the file kept), or on a failure (the file
// deleted) kCompileWriteFailed, kCompileCannotOpen, kCompileFailed (refused settings, a frame of
// another size, a source failure), kCompileCompressorFailed (a DV frame the codec refused) or
// kCompileNoMemory. pieceLimit is the size of the file's RIFF pieces on a volume allowing at least
// that much (the AVI writer's 2 GB; tests give small pieces).
int32_t RunCompile(const VfwCompileSettings& settings, VfwCompileSource& source, int64_t maxFileSize,
                   int64_t pieceLimit = 0x80000000LL);

} // namespace exporters
