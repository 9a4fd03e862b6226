// Frames of the AVI importer: decoded under the media-utility library's lock and copied into the host's
// pixel buffer (one field, the whole frame, through one temporary buffer, or in strips of 32 rows), and
// stored frames handed out for smart rendering.
#include "media/importers/trevane/VfwImport.h"

#include "outside/host/Ivrane.h"
#include "outside/vfw/WaveFormat.h"
#include "outside/win32/GlobalMemory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace trevane {

namespace {

// Turns a time into a frame number, has the library decode that frame and brings the pixels into
// the host's buffer, or hands out a stored frame undecoded. ImportFrame describes the decoded
// picture in a Decoded and passes it to CopyInto, which picks a route by depth, size and field and
// leaves the change to 32 bits to ConvertRows. The private data carries the open AVI and the frame
// reader from call to call, so EnsureOpen has to succeed before either is used. The pixel lock and
// the library's lock are held from before the decoding until after the copy.
constexpr int32_t kStripWidth = 4000;
constexpr int32_t kStripRows = 32;
// A frame exactly 800 wide already goes through the strips.
constexpr int32_t kTemporaryBelowWidth = 800;

// The decoded frame as aviGetFrame describes it: bottom-up rows of its depth.
struct Decoded {
    // Borrowed, and pointing at the picture's bottom row; it is valid until ImportFrame frees the
    // decoded block.
    const uint8_t* bits = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
    int32_t rowBytes = 0;
    // Points into ImportFrame's format block and is read at depth 8 only.
    const uint8_t* colourTable = nullptr;

    // The address of picture row y (from the top).
    const uint8_t* Row(int32_t y) const { return bits + size_t(height - 1 - y) * size_t(rowBytes); }
};

// Converts rows of the decoded frame into 32-bit rows (steps may be negative); false for a depth with no
// conversion.
bool ConvertRows(const Decoded& frame, const uint8_t* from, int32_t fromStep, uint8_t* to, int32_t toStep,
                 int32_t width, int32_t rows) {
    // A false answer means that nothing was written to the target rows, so callers must not copy
    // from them.
    switch (frame.depth) {
    case 32:
        host::Copy32(from, fromStep, to, toStep, width, rows);
        return true;
    case 24:
        host::DepthCon24To32(from, fromStep, to, toStep, width, rows);
        return true;
    case 16:
        host::DepthCon16To32(from, fromStep, to, toStep, width, rows);
        return true;
    case 8:
        host::DepthCon8To32(from, fromStep, to, toStep, width, rows, frame.colourTable);
        return true;
    default:
        return false;
    }
}

// The bottom row of the destination box in the host buffer (rows bottom-up).
uint8_t* BoxBottom(host::Vrpix* destination, const host::Rect& box) {
    // Nothing is clipped here, so BoxInside must have passed first. With bounds.bottom 480 and
    // box.bottom 100 the address lies 380 rows after the start of the pixels, and box.left 10 adds
    // 40 bytes.
    const host::Rect bounds = host::vrpixGetBounds(destination);
    return host::vrpixGetPixels(destination) +
           size_t(bounds.bottom - box.bottom) * size_t(host::vrpixGetRowbytes(destination)) +
           size_t(box.left) * 4;
}

// Guards the routes that write straight into the host's pixels; an empty or inverted box fails
// too.
bool BoxInside(host::Vrpix* destination, const host::Rect& box) {
    const host::Rect bounds = host::vrpixGetBounds(destination);
    return box.left >= 0 && box.top >= 0 && box.right <= bounds.right && box.bottom <= bounds.bottom &&
           box.left < box.right && box.top < box.bottom;
}

// Copies the decoded frame into the destination box.
void CopyInto(const Decoded& frame, host::Vrpix* destination, const host::Rect& box, int32_t fieldBase) {
    const int32_t boxWidth = box.right - box.left;
    const int32_t boxHeight = box.bottom - box.top;
    const int32_t destinationStep = host::vrpixGetRowbytes(destination);
    // Depths 16 and 8 take the buffered routes even when the sizes match.
    const bool direct = frame.depth == 32 || frame.depth == 24;
    if (fieldBase != 0 && direct && boxWidth == frame.width && boxHeight == frame.height / 2 &&
        BoxInside(destination, box)) {
        // One field: every other source row, one row in for field base 2.
        const uint8_t* first = frame.bits + (fieldBase == 2 ? frame.rowBytes : 0);
        // Doubling the step skips the other field. For 480 rows and a 240-row box, field base 2
        // reads memory rows 1, 3 to 479, and another non-zero base reads 0, 2 to 478.
        ConvertRows(frame, first, 2 * frame.rowBytes, BoxBottom(destination, box), destinationStep, boxWidth,
                    boxHeight);
        return;
    }
    // Sizes match, so one conversion writes the box without scaling; a field request with a
    // full-height box lands here as well.
    if (direct && boxWidth == frame.width && boxHeight == frame.height && BoxInside(destination, box)) {
        ConvertRows(frame, frame.bits, frame.rowBytes, BoxBottom(destination, box), destinationStep, boxWidth,
                    boxHeight);
        return;
    }
    const host::Rect source{0, 0, frame.width, frame.height};
    if (frame.width < kTemporaryBelowWidth) {
        // When this buffer cannot be made, control falls through to the strips, which need fewer
        // rows at a time.
        if (host::Vrpix* temporary = host::vrpixNew(frame.width, frame.height)) {
            if (ConvertRows(frame, frame.bits, frame.rowBytes, host::vrpixGetPixels(temporary),
                            host::vrpixGetRowbytes(temporary), frame.width, frame.height))
                host::vrpixCopy(temporary, &source, destination, &box);
            // Reached for an unconvertible depth too: the box is left alone and the strips, which
            // would fail the same way, are not tried.
            host::vrpixDispose(temporary);
            return;
        }
    }
    // Strips of 32 rows, each band mapped from the frame onto the box.
    host::Vrpix* strip = host::vrpixNew(std::max(kStripWidth, frame.width), kStripRows);
    if (strip == nullptr) return;
    const int32_t stripStep = host::vrpixGetRowbytes(strip);
    // The strip is bottom-up, so its top picture row is the last in memory, 31 steps after the
    // first.
    uint8_t* stripTop = host::vrpixGetPixels(strip) + size_t(kStripRows - 1) * size_t(stripStep);
    for (int32_t top = 0; top < frame.height; top += kStripRows) {
        // The last strip may be short: 100 rows are taken as 32, 32, 32 and 4.
        const int32_t rows = std::min(kStripRows, frame.height - top);
        // Picture rows downward: upward in both bottom-up buffers.
        if (!ConvertRows(frame, frame.Row(top), -frame.rowBytes, stripTop, -stripStep, frame.width, rows))
            break;
        // MapRect rewrites the band in place from frame to box coordinates. For 480 rows shown in
        // a 240-row box at top 0, rows 32 to 64 become 16 to 32.
        host::Rect band{0, top, frame.width, top + rows};
        host::MapRect(&band, &source, &box);
        // Limits the copy to what this pass filled, since the strip can be wider than the frame
        // and the last pass fills fewer rows.
        const host::Rect part{0, 0, frame.width, rows};
        host::vrpixCopy(strip, &part, destination, &band);
    }
    host::vrpixDispose(strip);
}

} // namespace

int32_t ImportFrame(intptr_t fileRef, host::ImportFrameRec* request) {
    if (request == nullptr || request->privateData == nullptr) return host::kImportOk;
    if (request->pixelBuffer == nullptr) return host::kImportNoMemory;
    auto& file = *static_cast<VfwImportPrivate*>(request->privateData);
    host::SetAGlobal(kGlobalReading, 1);
    const host::Rect box{request->left, request->top, request->left + request->width,
                         request->top + request->height};
    // A host without a frame duration asks for no frame.
    if (request->frameDuration <= 0 || request->time < 0) return host::kImportNothing;
    // Whole division rounds down, so time 250 with duration 100 gives frame 2.
    const int32_t frame = request->time / request->frameDuration;
    if (!EnsureOpen(file, fileRef)) return host::kImportNothing;
    host::Vrpix* destination = host::pwGetVrpix(request->pixelBufferIndex);
    if (destination == nullptr) return host::kImportNoMemory;
    // Allocated before the locks are taken, so that a failure can return with nothing to undo.
    auto* format = static_cast<uint8_t*>(host::MqNewPtr(host::kAviFrameFormatBytes));
    if (format == nullptr) return host::kImportNoMemory;
    // From here to the unlocking there must be no early return; the two locks are given back in
    // reverse order.
    host::vrpixLock(destination);
    host::GetAVIMutex();
    const int32_t fieldBase = host::GetPixFieldbase(destination);
    void* bits = nullptr;
    // Non-zero after the call means that the bits are a global memory block this function has to
    // free.
    int32_t freeBits = 0;
    // Made once and kept in the private data for later frames, until Release ends it.
    if (file.frameReader == nullptr) host::aviGetFrameInit(file.avi, &file.frameReader);
    const host::Rect source{0, 0, 0, 0};
    // Bits equal to the destination's own pixels need no copy, so that case skips the block as a
    // failed decode does.
    if (file.frameReader != nullptr &&
        host::aviGetFrame(file.frameReader, frame, format, host::vrpixGetPixels(destination), &bits,
                          &freeBits, fieldBase != 0 ? 1 : 0, &source, host::GetAGlobal(kGlobalPassed),
                          file.hostFileId) == 0 &&
        bits != nullptr && bits != host::vrpixGetPixels(destination)) {
        Decoded decoded;
        decoded.bits = static_cast<const uint8_t*>(bits);
        decoded.width = int32_t(vfw::Le32(format + 4));
        decoded.height = std::abs(int32_t(vfw::Le32(format + 8)));
        decoded.depth = vfw::Le16(format + 14);
        // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, which round up to 16
        // bytes. The product is 64-bit so that a large width does not overflow it.
        decoded.rowBytes = int32_t((int64_t(decoded.width) * decoded.depth + 31) / 32 * 4);
        decoded.colourTable = format + 40;
        // The rows must be all there (a block of the system's global memory knows its size).
        const size_t needed = size_t(decoded.rowBytes) * size_t(decoded.height);
        if (decoded.width > 0 && decoded.height > 0 && (freeBits == 0 || win32::GlobalSize(bits) >= needed)) {
            host::BenchmarkSet(4, 0);
            CopyInto(decoded, destination, box, fieldBase);
            host::BenchmarkSet(4, 1);
        }
    }
    if (freeBits != 0) win32::GlobalFree(bits);
    // Freed only after CopyInto, because the colour table lies inside this block.
    host::MqDisposePtr(format);
    host::ReleaseAVIMutex();
    host::vrpixUnlock(destination);
    return host::kImportOk;
}

int32_t GetCompressedFrame(const host::ImportCompressedFrameRequest* request,
                           host::ImportCompressedFrameRec* frame) {
    if (request == nullptr || frame == nullptr || request->privateData == nullptr)
        return host::kImportNothing;
    auto& file = *static_cast<VfwImportPrivate*>(request->privateData);
    if (!EnsureOpen(file, request->fileRef)) return host::kImportNothing;
    // Goes in as the wanted frame and comes back as the key frame the library found for it.
    int32_t key = request->frame;
    int32_t size = 0;
    if (host::aviFindKeyFrame(file.avi, &key) != 0 ||
        host::aviReadFrame(file.avi, request->frame, nullptr, &size, nullptr) != 0)
        return host::kImportNothing;
    // On success the block passes to the host through the record's format field.
    void* header = host::MqNewPtr(40);
    if (header == nullptr) return host::kImportNothing;
    std::memcpy(header, file.videoFormat, 40);
    frame->size = size;
    // Frame 37 with key frame 30 is a delta; frame 30, being its own key, is not.
    frame->isDelta = key != request->frame ? 1 : 0;
    frame->keyFrame = key;
    frame->format = header;
    return host::kImportOk;
}

int32_t ReadRawFrame(const host::ImportRawFrameRequest* request, void** cell) {
    if (request == nullptr || cell == nullptr || request->privateData == nullptr) return host::kImportNothing;
    auto& file = *static_cast<VfwImportPrivate*>(request->privateData);
    if (!EnsureOpen(file, request->fileRef)) return host::kImportNothing;
    // The first read passes no buffer and fetches just the size; the second fills a block of that
    // size.
    int32_t size = 0;
    if (host::aviReadFrame(file.avi, request->frame, nullptr, &size, nullptr) != 0)
        return host::kImportNothing;
    void* block = host::MqNewPtr(size);
    if (block == nullptr) return host::kImportNoMemory;
    if (host::aviReadFrame(file.avi, request->frame, block, &size, nullptr) != 0) {
        // The cell is not yet written here, so the block would be lost if it were not freed.
        host::MqDisposePtr(block);
        return host::kImportNothing;
    }
    *cell = block;
    return host::kImportOk;
}

} // namespace trevane
