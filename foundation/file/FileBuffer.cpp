// The file buffer: allocation, resizing and release, direction switches, flushing and restarting,
// and the buffered read, write and positioning steps.
#include "foundation/file/FileBuffer.h"

#include "foundation/file/FileAccess.h"
#include "foundation/file/FileAsync.h"
#include "foundation/file/FilePackage.h"
#include "foundation/file/FileSpecs.h"
#include "foundation/frame/Reporting.h"
#include "foundation/frame/Tracked.h"

#include <algorithm>
#include <cstring>

namespace elvast::file {
namespace {

constexpr int32_t kBufRoutineSetBuffer = 63;
constexpr int32_t kBufRoutineAllocate = 115;
constexpr int32_t kBufRoutineRelease = 116;
constexpr int32_t kBufRoutineRead = 122;
constexpr int32_t kBufActionReading = 16;
constexpr int32_t kBufLabelMemory = 112;
constexpr int32_t kBufLabelRecord = 113;
// Platform code of a read that found the end of the file.
constexpr int32_t kBufEndOfFile = -39;

// The memory classes, registered on the first allocation (again after ForgetMemoryClasses).
bool g_bufClassesRegistered = false;
uint32_t g_bufMemoryClass = 0;
uint32_t g_bufRecordClass = 0;

// The address holds only until the memory is resized or freed, so it is fetched again where that
// may have happened.
uint8_t* BufferBytes(const FILEp_BufferData& buffer) {
    return TrackedData(buffer.memory);
}

int32_t RegisterClasses() {
    if (g_bufClassesRegistered) return 0;
    if (const int32_t result = U_RegisterHog("File Buffer", &g_bufMemoryClass); result != 0) return result;
    if (const int32_t result = U_RegisterHog("File Buffer Data", &g_bufRecordClass); result != 0)
        return result;
    g_bufClassesRegistered = true;
    return 0;
}

// The fill counts valid bytes in both directions, so the mode has to be tested too: bytes that
// were read are never written back.
bool Dirty(const FILEp_BufferData& buffer) {
    return buffer.mode == kBufferWriting && buffer.fill > 0;
}

// Drops whatever the buffer holds, so unwritten bytes must have been dealt with before the call.
void StartAt(FILEp_BufferData& buffer, int32_t position) {
    buffer.start = position;
    buffer.cursor = 0;
    buffer.fill = 0;
}

// Makes a new buffer of size bytes (-1: the default) with its record.
int32_t Allocate(Handle spec, int32_t size) {
    FILEp_SpecRec& record = *ValidRecord(spec);
    if (record.bufferData != nullptr) {
        U_ReportFailedVerification(kLocationBase + kBufRoutineAllocate, kInvalidParameter, nullptr,
                                   "file buffer already allocated.");
        return kInvalidParameter;
    }
    // Only -1 stands for the default. Other sizes below 1 are refused, which SetBuffer answers by
    // leaving the file unbuffered.
    if (size == -1) size = kDefaultBufferSize;
    if (size <= 0) return ReportError(kBufRoutineAllocate, kInvalidParameter, nullptr);
    if (const int32_t result = RegisterClasses(); result != 0) return result;
    Handle data = nullptr;
    int32_t result = U_NewHogHandle(g_bufRecordClass, kLocationBase + kBufRoutineAllocate,
                                    Text(kBufLabelRecord), sizeof(FILEp_BufferData), 1, &data);
    if (result != 0) return result;
    Handle memory = nullptr;
    result = U_NewHogHandle(g_bufMemoryClass, kLocationBase + kBufRoutineAllocate, Text(kBufLabelMemory),
                            static_cast<uint64_t>(size), 1, &memory);
    if (result != 0) {
        // The record is not yet attached to the file, so it has to be freed here when its memory
        // cannot be made.
        static_cast<void>(U_FreeHogHandle(data));
        return result;
    }
    auto* buffer = reinterpret_cast<FILEp_BufferData*>(TrackedData(data));
    buffer->sentinel = kFILEBufferSentinel;
    buffer->memory = memory;
    buffer->capacity = size;
    record.bufferData = data;
    return 0;
}

// Resizes the memory to size bytes: the capacity becomes its real size (0 when keepNoRoom).
int32_t ResizeMemory(FILEp_BufferData& buffer, int64_t size, bool keepNoRoom) {
    // Callers add up the size in 64 bits, so a sum too large for the 32-bit capacity is caught
    // here instead of wrapping.
    if (size > INT32_MAX) return ReportError(kBufRoutineAllocate, kInvalidParameter, nullptr);
    const int32_t result = U_ResizeHogHandle(kLocationBase + kBufRoutineAllocate, Text(kBufLabelMemory),
                                             static_cast<uint64_t>(size), &buffer.memory);
    if (result != 0) return result;
    uint64_t real = 0;
    static_cast<void>(U_GetHogHandleSize(buffer.memory, &real));
    // The real size may exceed the request and is used in full. A capacity of 0 keeps the handle,
    // so BufferOf still finds the buffer, but leaves no room for any request.
    buffer.capacity = keepNoRoom ? 0 : static_cast<int32_t>(std::min<uint64_t>(real, INT32_MAX));
    ++buffer.resizes;
    return 0;
}

// New room for the setting (-1: the default, > 0 that many bytes, 0: one byte and no capacity).
int32_t Resize(Handle spec, FILEp_BufferData& buffer) {
    // The flush comes first because the new memory may be smaller than what the buffer holds.
    if (const int32_t flushed = Flush(spec); flushed != 0) return flushed;
    const int32_t setting = ValidRecord(spec)->bufferSize;
    const int32_t size = setting == -1 ? kDefaultBufferSize : setting > 0 ? setting : 1;
    return ResizeMemory(buffer, size, setting == 0);
}

// Switches the buffer to reading or writing: a change writes out and restarts the buffer.
int32_t SwitchMode(Handle spec, FILEp_BufferData& buffer, int32_t mode) {
    // An unchanged mode returns without flushing, and so without collecting a write in flight;
    // BufferedWrite does that itself beforehand.
    if (buffer.mode == mode) return 0;
    if (buffer.mode != kBufferNone) ++buffer.directionChanges;
    // The flush has to run under the old mode, since both Dirty and BufferedInqPos depend on it.
    // On first use it writes nothing but sets the buffer's start to the file's position.
    const int32_t result = FlushBuffer(spec, nullptr);
    buffer.mode = mode;
    return result;
}

// Room for a write of count bytes at the logical position, for a buffer that carries an
// asynchronous write.
int32_t GrowForWrite(Handle spec, FILEp_BufferData& buffer, int32_t count) {
    const int64_t offset = buffer.cursor;
    if (offset < 0 || offset > buffer.capacity) return Flush(spec);
    if (count + offset <= buffer.capacity) return 0;
    const int32_t increment = ValidRecord(spec)->asyncIncrement;
    // The increment leaves room for later writes. With 8192 bytes of capacity, the cursor at 8000
    // and 500 bytes to write, 8500 are needed and, with an increment of 8192, 16692 are asked for.
    return ResizeMemory(buffer, count + offset + (increment < 0 ? kDefaultBufferSize : increment), false);
}

// A request the buffer does not take: what it holds is written out first. True when that failed
// (the failure in *result, nothing moved).
bool FlushFailed(Handle spec, int32_t* count, int32_t* result) {
    *result = FlushBuffer(spec, nullptr);
    // On success *count is left as it was, so the direct path still sees the whole request.
    if (*result == 0) return false;
    if (count != nullptr) *count = 0;
    return true;
}

} // namespace

uint8_t* TrackedData(Handle handle) {
    Ptr data = nullptr;
    if (handle == nullptr || U_LockHogHandle(handle, &data) != 0) return nullptr;
    // The lock serves only to get the address and is dropped at once. Code that needs the bytes to
    // stay put must hold its own lock, as LockWriteSources does.
    static_cast<void>(U_UnlockHogHandle(handle));
    return reinterpret_cast<uint8_t*>(data);
}

FILEp_BufferData* BufferOf(Handle spec) {
    const FILEp_SpecRec* record = ValidRecord(spec);
    if (record == nullptr || record->bufferData == nullptr) return nullptr;
    auto* buffer = reinterpret_cast<FILEp_BufferData*>(TrackedData(record->bufferData));
    // A buffer without capacity still passes this test; the capacity checks in BufferedRead and
    // BufferedWrite turn requests away from it.
    if (buffer == nullptr || buffer->sentinel != kFILEBufferSentinel || buffer->memory == nullptr)
        return nullptr;
    return buffer;
}

int32_t SetBuffer(Handle spec, int32_t size) {
    // With the switch off not even the setting is recorded.
    if (!FileBuffering()) return 0;
    FILEp_SpecRec* record = CheckedRecord(kBufRoutineSetBuffer, spec);
    if (record == nullptr) return kDamaged;
    // Stored before anything else, because Resize takes the new size from the record and not from
    // a parameter.
    record->bufferSize = size;
    if (size != 0) {
        U_DeferredState state{};
        // Reports are deferred over the attempt because a failure here is answered by going
        // unbuffered, not passed to the caller.
        static_cast<void>(U_DeferredReportingStart(16, &state));
        FILEp_BufferData* buffer = BufferOf(spec);
        const int32_t result = buffer != nullptr ? Resize(spec, *buffer) : Allocate(spec, size);
        const int32_t ended = U_DeferredReportingEnd(0, nullptr, &state);
        if (result == 0 && ended == 0) return 0;
        // No buffer to be had: the file goes unbuffered, and asynchronous writes, which need one, stop.
        if (const int32_t unbuffered = SetBuffer(spec, 0); unbuffered != 0) return unbuffered;
        SetFileAsynch(0);
        return 0;
    }
    int32_t result = Flush(spec);
    if (result == 0) {
        if (FILEp_BufferData* buffer = BufferOf(spec); buffer != nullptr) result = Resize(spec, *buffer);
    }
    return result;
}

// Bytes gathered but not written are not flushed here, only a write in flight is collected; a
// caller that wants them kept flushes first.
int32_t ReleaseBuffer(Handle spec) {
    FILEp_SpecRec* record = CheckedRecord(kBufRoutineRelease, spec);
    if (record == nullptr) return kDamaged;
    if (record->bufferData == nullptr) return 0;
    // The platform may still be writing from the memory.
    const int32_t result = CollectPendingWrite(spec);
    // Read without BufferOf's checks, so that a record with no memory or a wrong sentinel is freed
    // as well.
    auto* buffer = reinterpret_cast<FILEp_BufferData*>(TrackedData(record->bufferData));
    if (buffer != nullptr) {
        if (buffer->memory != nullptr) static_cast<void>(U_FreeHogHandle(buffer->memory));
        std::memset(buffer, 0, sizeof *buffer);
    }
    static_cast<void>(U_FreeHogHandle(record->bufferData));
    record->bufferData = nullptr;
    return result;
}

int32_t FlushBuffer(Handle spec, int32_t* written) {
    if (written != nullptr) *written = 0;
    FILEp_BufferData* buffer = BufferOf(spec);
    if (buffer == nullptr) return 0;
    // The bytes of a write in flight are not touched until it is collected.
    if (const int32_t collected = CollectPendingWrite(spec); collected != 0) return collected;
    int32_t logical = 0;
    // The logical position is taken before the real one moves and before the buffer is emptied,
    // since in writing mode it exists only as start plus cursor.
    if (const int32_t result = InqPos(spec, &logical); result != 0) return result;
    int32_t result = 0;
    if (Dirty(*buffer)) {
        // The whole fill goes out from the buffer's start, wherever the cursor is. With start
        // 1000, fill 300 and cursor 120, 300 bytes are written at 1000 and the position returns to
        // 1120.
        result = DirectSetPos(spec, 1, buffer->start);
        if (result == 0) {
            int32_t count = buffer->fill;
            result = DirectWrite(spec, &count, BufferBytes(*buffer));
            if (written != nullptr) *written = count;
        }
        // The file may have grown, even by a write that failed part way, so the remembered sizes
        // are dropped in both cases.
        ValidRecord(spec)->dataSize = -1;
        ValidRecord(spec)->resourceSize = -1;
    }
    const int32_t back = DirectSetPos(spec, 1, logical);
    // A failed write outranks a failed repositioning.
    if (result == 0) result = back;
    // The fill is emptied in every case: a failed write is reported once and not tried again.
    StartAt(*buffer, logical);
    return result;
}

int32_t RestartBuffer(Handle spec) {
    FILEp_BufferData* buffer = BufferOf(spec);
    if (buffer == nullptr) return 0;
    // Unwritten bytes are written out instead of dropped; that path also leaves the buffer empty,
    // at the logical position.
    if (Dirty(*buffer)) return FlushBuffer(spec, nullptr);
    int32_t position = 0;
    if (const int32_t result = DirectInqPos(spec, &position); result != 0) return result;
    StartAt(*buffer, position);
    return 0;
}

bool BufferedRead(Handle spec, int32_t* count, void* out, int32_t* result) {
    FILEp_BufferData* buffer = BufferOf(spec);
    if (buffer == nullptr) return false;
    // A request that would fill the buffer gains nothing from it and goes direct. With a capacity
    // of 0 this holds for each request, which is how an unbuffered file is served.
    if (*count >= buffer->capacity) return FlushFailed(spec, count, result);
    const int32_t wanted = *count;
    *count = 0;
    if ((*result = SwitchMode(spec, *buffer, kBufferReading)) != 0) return true;
    int32_t size = 0;
    if ((*result = InqSize(spec, kSizeData, &size)) != 0) return true;
    int32_t position = 0;
    if ((*result = DirectInqPos(spec, &position)) != 0) return true;
    uint8_t* bytes = BufferBytes(*buffer);
    auto* into = static_cast<uint8_t*>(out);
    int32_t copied = 0;
    // Each pass either copies bytes already held or refills the buffer at the current position.
    // With 8192 bytes of capacity, 100 wanted and 50 left in the file, the first pass reads 50,
    // the second copies them, and the end of the file is reported with *count 50.
    for (;;) {
        const int32_t offset = position - buffer->start;
        if (offset >= 0 && offset < buffer->fill) {
            const int32_t taken = std::min(buffer->fill - offset, wanted - copied);
            std::memcpy(into + copied, bytes + offset, static_cast<size_t>(taken));
            buffer->cursor = offset + taken;
            position += taken;
            copied += taken;
            // While reading, the real position follows the logical one byte for byte, which is why
            // BufferedInqPos leaves reading mode to the direct path.
            if ((*result = DirectSetPos(spec, 1, position)) != 0) break;
            // A fill below the capacity was cut short by the end of the file, so there is nothing
            // more to fetch.
            if (copied == wanted || buffer->fill != buffer->capacity) break;
            continue;
        }
        // Limited to what is left of the file; a position at or past the end gives 0 and stops the
        // loop.
        const int32_t room = std::max(0, std::min(buffer->capacity, size - position));
        if (room == 0) {
            StartAt(*buffer, position);
            break;
        }
        int32_t got = room;
        const int32_t read = DirectRead(spec, &got, bytes);
        // Reaching the end of the file is no failure here: the bytes that did arrive are used, and
        // a shortage is reported after the loop.
        if (read != 0 && read != kBufEndOfFile) {
            *result = read;
            break;
        }
        // The read has moved the real position past the fetched bytes; it is put back because the
        // caller has not consumed them yet.
        if ((*result = DirectSetPos(spec, 1, position)) != 0) break;
        StartAt(*buffer, position);
        buffer->fill = got;
        if (got == 0) break; // the file is shorter than its cached size said
    }
    *count = copied;
    if (*result == 0 && copied < wanted) {
        *result = ReportSysError(kBufRoutineRead, kBufEndOfFile, kBufActionReading, ValidRecord(spec)->name);
    }
    return true;
}

bool BufferedWrite(Handle spec, int32_t* count, const void* in, int32_t* result) {
    FILEp_BufferData* buffer = BufferOf(spec);
    if (buffer == nullptr) return false;
    // With asyncWrite set, large requests are gathered as well, because the buffer has to hold
    // everything until FlushAsync.
    if (*count >= buffer->capacity && buffer->asyncWrite == 0) return FlushFailed(spec, count, result);
    const int32_t wanted = *count;
    *count = 0;
    // The memory may still be the source of a write in flight.
    if ((*result = CollectPendingWrite(spec)) != 0) return true;
    if ((*result = SwitchMode(spec, *buffer, kBufferWriting)) != 0) return true;
    if (buffer->asyncWrite != 0) {
        U_DeferredState state{};
        static_cast<void>(U_DeferredReportingStart(16, &state));
        const int32_t grown = GrowForWrite(spec, *buffer, wanted);
        const int32_t ended = U_DeferredReportingEnd(0, nullptr, &state);
        if (grown != 0 || ended != 0) {
            // No room to gather the write: the file goes unbuffered and writes directly from now on.
            if ((*result = SetBuffer(spec, 0)) != 0) return true;
            SetFileAsynch(0);
            *count = wanted;
            return FlushFailed(spec, count, result);
        }
    }
    const auto* from = static_cast<const uint8_t*>(in);
    int32_t position = buffer->start + buffer->cursor;
    int32_t written = 0;
    // With capacity 100, 90 bytes held from position 0 and 30 more to write, 10 are copied, the
    // full 100 go out, and the other 20 start a new fill at position 100.
    while (written < wanted) {
        const int32_t offset = position - buffer->start;
        if (offset >= 0 && offset < buffer->capacity) {
            const int32_t taken = std::min(buffer->capacity - offset, wanted - written);
            // The address is asked for on each pass, since the flush between passes may go through
            // other buffer routines.
            std::memcpy(BufferBytes(*buffer) + offset, from + written, static_cast<size_t>(taken));
            buffer->cursor = offset + taken;
            position += taken;
            written += taken;
            // The maximum keeps the bytes behind the cursor when an earlier part of the buffer is
            // overwritten.
            buffer->fill = std::max(buffer->fill, buffer->cursor);
        } else if (Dirty(*buffer)) {
            const int32_t held = buffer->fill;
            int32_t flushed = 0;
            *result = FlushBuffer(spec, &flushed);
            // Bytes were counted when copied, so any that the flush failed to write are taken off
            // again. The fill may include bytes of earlier calls, so the sum can drop below 0;
            // *count is therefore held at 0 or more.
            written += flushed - held;
            if (*result != 0) break;
        } else {
            break; // no room and nothing to write out: cannot be reached with a capacity
        }
    }
    FILEp_SpecRec* record = ValidRecord(spec);
    record->dataSize = -1;
    record->resourceSize = -1;
    *count = std::max(0, written);
    return true;
}

bool BufferedInqPos(Handle spec, int32_t* position, int32_t* result) {
    const FILEp_BufferData* buffer = BufferOf(spec);
    // Only in writing mode does the real position lag behind, at the buffer's start, so only then
    // is the answer worked out here.
    if (buffer == nullptr || buffer->mode != kBufferWriting) return false;
    if (position != nullptr) *position = buffer->start + buffer->cursor;
    *result = 0;
    return true;
}

bool BufferedSetPos(Handle spec, int32_t mode, int32_t offset, int32_t* result) {
    FILEp_BufferData* buffer = BufferOf(spec);
    if (buffer == nullptr) return false;
    if (buffer->mode != kBufferNone && mode >= 0 && mode <= 3) {
        // Worked out in 64 bits, so base plus offset cannot overflow before it is compared with
        // the buffer.
        int64_t target = offset;
        // Mode 1 is absolute, 2 counts from the end of the data, 3 from the logical position, and
        // 0 stays at that position and ignores the offset.
        if (mode != 1) {
            int32_t base = 0;
            *result = mode == 2 ? InqSize(spec, kSizeData, &base) : InqPos(spec, &base);
            if (*result != 0) return true;
            target = mode == 0 ? base : int64_t(base) + offset;
        }
        const int64_t inside = target - buffer->start;
        const bool reading = buffer->mode == kBufferReading;
        // A writer may stand just past the last byte, where the next write appends without a gap;
        // a reader needs a byte there. With start 1000 and fill 300, writing accepts 1000 to 1300
        // and reading 1000 to 1299.
        if (inside >= 0 && (reading ? inside < buffer->fill : inside <= buffer->fill)) {
            buffer->cursor = static_cast<int32_t>(inside);
            *result = reading ? DirectSetPos(spec, 1, static_cast<int32_t>(target)) : 0;
            return true;
        }
    }
    // The target lies outside the buffer, so what it holds is written out and the direct path then
    // does the move.
    return FlushFailed(spec, nullptr, result);
}

void ForgetMemoryClassesForTesting() {
    // Clearing the flag makes the next Allocate register both classes afresh; buffers that exist
    // are not touched.
    g_bufClassesRegistered = false;
}

} // namespace elvast::file
