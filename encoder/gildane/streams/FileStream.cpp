// The buffered file stream: reserve/commit into its buffer, direct writes, numbered continuation
// files and the aux messages that ask for its counts and path.
#include "encoder/gildane/streams/FileStream.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "encoder/gildane/streams/NavigationPatch.h"
#include "outside/vivezudadev/BufStream.h"
#include "outside/win32/CRuntime.h"

namespace gildane {

using vivezudadev::bufstream;

namespace {

// The path field holds 255 characters and the terminator.
constexpr size_t kPathCapacity = 256;

// Collects output in a memory buffer and writes it to a file, which can be split into a numbered
// series on the way. The writer asks Reserve for room, fills it and calls Commit; buffered bytes
// go to the file when room runs out, before a direct write, at a split and at close. The callbacks
// share this state: buffer[0, fill) holds committed bytes not yet passed to fwrite, and
// bytesWritten counts them at commit already. Open builds the state and the callback table, Close
// frees the state, and Destroy frees the stream too.
struct FileState {
    std::FILE* file = nullptr;
    uint8_t* buffer = nullptr;
    uint32_t capacity = 0;
    uint32_t fill = 0;
    uint64_t bytesWritten = 0; // to the current file
    uint32_t continuationFiles = 0;
    char path[kPathCapacity] = {};
    int32_t counter = -1; // position of the three-digit counter in path, unset before the first split
    NavigationCollector navigation;
};

FileState* StateOf(bufstream* stream) {
    return stream == nullptr ? nullptr : static_cast<FileState*>(stream->state);
}

// Writes the buffered bytes; false on a short write (the fill is kept for the caller to decide).
bool Flush(FileState& state) {
    // With nothing buffered this succeeds even when no file is open, as after a split whose open
    // failed.
    if (state.fill == 0) return true;
    if (state.file == nullptr) return false;
    return std::fwrite(state.buffer, 1, state.fill, state.file) == state.fill;
}

uint32_t FreeSpace(bufstream* stream) {
    FileState* state = StateOf(stream);
    return state == nullptr ? 0 : state->capacity - state->fill;
}

uint8_t* Reserve(bufstream* stream, uint32_t n) {
    FileState* state = StateOf(stream);
    if (state == nullptr) return nullptr;
    // The sum needs 64 bits: with fill 16 and n 0xFFFFFFF8 a 32-bit sum would wrap to 8 and seem
    // to fit.
    if (uint64_t{state->fill} + n <= state->capacity) return state->buffer + state->fill;
    // More than the whole buffer can never be had: the writer would run past its end.
    if (n > state->capacity) return nullptr;
    if (!Flush(*state)) return nullptr;
    // Reached only when fwrite took every byte; after a short write the fill stays and the caller
    // gets null.
    state->fill = 0;
    return state->buffer;
}

uint32_t Commit(bufstream* stream, uint32_t n) {
    FileState* state = StateOf(stream);
    if (state == nullptr) return 0;
    // Reserve itself moves nothing, so this step makes the bytes count. n must not exceed what the
    // preceding Reserve was asked for, because fill is advanced without a check against capacity.
    state->fill += n;
    state->bytesWritten += n;
    return n;
}

uint32_t WriteBytes(bufstream* stream, const uint8_t* data, uint32_t n) {
    FileState* state = StateOf(stream);
    if (state == nullptr) return 0;
    // Buffered bytes go out first so that the direct data lands behind them in the file.
    const bool flushed = Flush(*state);
    state->fill = 0;
    if (!flushed || state->file == nullptr) return 0;
    const size_t written = n == 0 ? 0 : std::fwrite(data, 1, n, state->file);
    // Counts what fwrite really took, even when a short write makes the answer 0.
    state->bytesWritten += written;
    return written == n ? n : 0;
}

uint32_t ChunkSize(bufstream* stream) {
    FileState* state = StateOf(stream);
    return state == nullptr ? 0 : state->capacity;
}

int32_t SplitFile(bufstream* stream) {
    FileState* state = StateOf(stream);
    if (state == nullptr) return -1;
    // The next name first: past "999", or with no room for the counter, the current file stays
    // open and nothing already written is touched.
    char next[kPathCapacity];
    std::memcpy(next, state->path, kPathCapacity);
    int32_t counter = state->counter;
    if (!AdvanceSplitPath(next, kPathCapacity, &counter)) return -1;
    // The next file uses the same buffer, so the old file must receive its bytes before it is
    // closed.
    Flush(*state);
    if (state->file != nullptr) std::fclose(state->file);
    state->file = nullptr;
    state->fill = 0;
    std::memcpy(state->path, next, kPathCapacity);
    state->counter = counter;
    state->file = win32::OpenFileA(state->path, "wb");
    // After a failed open, path and counter already name the new file while file is null;
    // WriteBytes then answers 0.
    if (state->file == nullptr) return -1;
    ++state->continuationFiles;
    state->bytesWritten = 0;
    state->navigation.Split(state->path);
    return 0;
}

int32_t AuxInfo(bufstream* stream, uint32_t value, uint32_t id, void* record, uint32_t recordSize) {
    FileState* state = StateOf(stream);
    if (state == nullptr) return 0;
    // Only the low byte counts as the size: 0x108 is read as 8, and no record is taken as longer
    // than 255 bytes.
    const uint32_t size = recordSize & 0xFF;
    switch (id) {
    case vivezudadev::kAuxBytesWritten:
        if (record != nullptr && size == 8) {
            auto* out = static_cast<uint8_t*>(record);
            // Stored lowest byte first, one at a time, so the record needs no alignment.
            for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(state->bytesWritten >> (8 * i));
        }
        return 0;
    case vivezudadev::kAuxFlush:
        if (state->file != nullptr) std::fflush(state->file);
        return 0;
    case vivezudadev::kAuxSplit:
        // The message is answered 0 whatever the split gave; the split_file callback is the one
        // that reports failure.
        SplitFile(stream);
        return 0;
    case vivezudadev::kAuxContinuationFiles:
        if (record != nullptr && size == 4) {
            auto* out = static_cast<uint8_t*>(record);
            for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(state->continuationFiles >> (8 * i));
        }
        return 0;
    case vivezudadev::kAuxCurrentPath: {
        const size_t length = std::strlen(state->path);
        // The terminator needs a byte as well: a record of 255 bytes takes a path of up to 254
        // characters.
        if (record == nullptr || length >= size) return -1;
        std::memcpy(record, state->path, length + 1);
        return 0;
    }
    default:
        // The navigation messages of a program stream; every other id is answered 0.
        state->navigation.Handle(value, id, record, recordSize, state->path);
        return 0;
    }
}

void Close(bufstream* stream, int32_t /*abort*/) {
    FileState* state = StateOf(stream);
    if (state == nullptr) return;
    Flush(*state);
    if (state->file != nullptr) std::fclose(state->file);
    // Every file written is complete now: its navigation packs are rewritten in place.
    state->navigation.Patch();
    delete[] state->buffer;
    delete state;
    // A later Close returns at once on the null state, and Destroy skips closing.
    stream->state = nullptr;
}

void Destroy(bufstream* stream) {
    if (stream == nullptr) return;
    if (stream->state != nullptr) Close(stream, 0);
    delete stream;
}

void Report(StreamMessageCallback callback, const char* format, const char* path) {
    if (callback == nullptr) return;
    char text[512];
    // The format must take exactly one string. Text beyond 511 characters is cut, and the callback
    // must copy what it wants to keep, since the array ends with this call.
    std::snprintf(text, sizeof text, format, path);
    callback(text);
}

bufstream* Open(const char* path, uint32_t bufferSize, StreamMessageCallback callback, bool reopen) {
    if (path == nullptr) path = "";
    auto* state = new (std::nothrow) FileState;
    if (state == nullptr) {
        Report(callback, "Unable to allocate memory for buffstream file %s.", path);
        return nullptr;
    }
    // A path that does not fit the path field is refused like a file that cannot be opened.
    const bool fits = std::strlen(path) < kPathCapacity;
    if (fits && reopen) {
        // "r+b" keeps the existing bytes but needs the file to exist; "wb" creates it when that
        // fails. Old bytes behind the newly written data stay in the file.
        state->file = win32::OpenFileA(path, "r+b");
        if (state->file == nullptr) state->file = win32::OpenFileA(path, "wb");
    } else if (fits) {
        state->file = win32::OpenFileA(path, "wb");
    }
    if (state->file == nullptr) {
        Report(callback, "BUFSTRM:Unable to open file %s for writing.", path);
        delete state;
        return nullptr;
    }
    if (reopen && std::fseek(state->file, 0, SEEK_SET) != 0) {
        Report(callback, "BUFSTRM:Unable to position file pointer to beginning of file %s.", path);
        std::fclose(state->file);
        delete state;
        return nullptr;
    }
    // A size of 0 still allocates one byte, but capacity stays 0: Reserve then refuses every n
    // above 0 and data has to go through WriteBytes.
    state->buffer = new (std::nothrow) uint8_t[bufferSize == 0 ? 1 : bufferSize];
    // One null test covers both allocations, as no stream is tried without a buffer.
    auto* stream = state->buffer == nullptr ? nullptr : new (std::nothrow) bufstream{};
    if (stream == nullptr) {
        std::fclose(state->file);
        if (callback != nullptr) {
            char text[96];
            std::snprintf(text, sizeof text, "Unable to allocate memory for bitstream buffer=%d",
                          static_cast<int>(bufferSize));
            callback(text);
        }
        delete[] state->buffer;
        delete state;
        return nullptr;
    }
    state->capacity = bufferSize;
    std::memcpy(state->path, path, std::strlen(path) + 1);
    stream->free_space = &FreeSpace;
    stream->reserve = &Reserve;
    stream->commit = &Commit;
    stream->write_bytes = &WriteBytes;
    stream->chunk_size = &ChunkSize;
    stream->aux_info = &AuxInfo;
    stream->split_file = &SplitFile;
    stream->close = &Close;
    stream->destroy = &Destroy;
    stream->flags = 1;
    stream->state = state;
    return stream;
}

} // namespace

bufstream* bufstream_open_file(const char* path, uint32_t bufferSize, StreamMessageCallback callback) {
    return Open(path, bufferSize, callback, false);
}

bufstream* bufstream_reopen_file(const char* path, uint32_t bufferSize, StreamMessageCallback callback) {
    return Open(path, bufferSize, callback, true);
}

// Works on local copies and touches path and *counter only after the last check that can fail. For
// "clip.mpg" with counter -1, the position becomes 4 and the result "clip001.mpg"; the next call
// finds the digits at 4 and gives "clip002.mpg".
bool AdvanceSplitPath(char* path, size_t capacity, int32_t* counter) {
    if (path == nullptr || counter == nullptr || capacity == 0) return false;
    const size_t length = strnlen(path, capacity);
    // No terminator within capacity; refused before strstr could read past the end.
    if (length == capacity) return false;
    int32_t position = *counter;
    size_t newLength = length;
    if (position < 0) {
        const char* found = std::strstr(path, "000");
        if (found != nullptr) {
            position = static_cast<int32_t>(found - path);
        } else {
            // Three digits and the terminator must fit: a capacity of 256 admits a length of up to
            // 252.
            if (length + 3 >= capacity) return false;
            const char* dot = std::strrchr(path, '.');
            position = static_cast<int32_t>(dot == nullptr ? length : size_t(dot - path));
            newLength = length + 3;
        }
    }
    // Holds by itself for a counter just found or inserted; it catches a stored position for which
    // the given path is too short.
    if (size_t(position) + 3 > newLength) return false;
    const bool inserted = newLength != length;
    char digits[3] = {'0', '0', '0'};
    if (!inserted) std::memcpy(digits, path + position, 3);
    // Count up the last digit, carrying into the ones before it; "999" has no successor.
    int digit = 2;
    while (digit >= 0 && digits[digit] == '9') digits[digit--] = '0';
    // "199" turns its nines into zeros and then 1 into 2, giving "200"; "999" runs out of digits
    // here, with path still unwritten.
    if (digit < 0) return false;
    ++digits[digit];
    // Opens the gap before the digits are copied, which would otherwise overwrite the extension.
    // The + 1 takes the terminator along, and memmove is needed because the ranges overlap.
    if (inserted) std::memmove(path + position + 3, path + position, length - position + 1);
    std::memcpy(path + position, digits, 3);
    *counter = position;
    return true;
}

} // namespace gildane
