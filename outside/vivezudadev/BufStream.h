// The output byte stream the encoder library writes its elementary stream and side information
// into: a record of nine operations supplied by the library's host, with flags and private state.
#pragma once

#include <cstdint>

namespace vivezudadev {

// Owned by whoever opened it until its destroy operation frees it. The operations are called on
// one thread at a time; after close only destroy may be called.
struct bufstream {
    // Bytes that can still be reserved without flushing.
    uint32_t (*free_space)(bufstream* stream);
    // Where n bytes may be written; null on a write error or when n exceeds the buffer.
    uint8_t* (*reserve)(bufstream* stream, uint32_t n);
    // n bytes were written at the reserved pointer.
    uint32_t (*commit)(bufstream* stream, uint32_t n);
    // Writes n bytes of data; n, or 0 on a write error.
    uint32_t (*write_bytes)(bufstream* stream, const uint8_t* data, uint32_t n);
    // The preferred write size in bytes.
    uint32_t (*chunk_size)(bufstream* stream);
    // Side information by id; recordSize counts only in its low byte; record may be null.
    int32_t (*aux_info)(bufstream* stream, uint32_t value, uint32_t id, void* record, uint32_t recordSize);
    // Continues in the next file of a numbered series; 0 or -1.
    int32_t (*split_file)(bufstream* stream);
    // Flushes and closes; abort is not looked at by the host's streams.
    void (*close)(bufstream* stream, int32_t abort);
    // Closes when still open, then frees the record.
    void (*destroy)(bufstream* stream);
    uint32_t reserved[3];
    // 1 for a file stream, 0 for an index stream.
    uint32_t flags;
    // The stream's private state; null once closed.
    void* state;
};

// Aux ids the host's file stream answers.
inline constexpr uint32_t kAuxBytesWritten = 0xF0010;       // record: 8 bytes, the current file's count
inline constexpr uint32_t kAuxFlush = 0xF0020;              // flushes the runtime's buffers of the file
inline constexpr uint32_t kAuxSplit = 0xF0040;              // split_file
inline constexpr uint32_t kAuxContinuationFiles = 0xF00001; // record: 4 bytes
inline constexpr uint32_t kAuxCurrentPath = 0xF00002;       // record: the path with its terminator

// Aux messages the encoder library sends about its elementary stream. Records are little-endian
// words at the byte offsets named; a record shorter than its size here is ignored.
inline constexpr uint32_t kAuxPicture = 0x100;      // 12 bytes: word 8, the picture's field flag
inline constexpr uint32_t kAuxSequence = 0x1B3;     // 20 bytes: word 4 frame-rate code, word 16 pulldown
inline constexpr uint32_t kAuxAccessUnit = 0xF0001; // 32 bytes, after the picture's bytes are committed
inline constexpr uint32_t kAuxUserData = 0x200001;  // a UserDataRecord
inline constexpr uint32_t kSequenceRecordSize = 20;
inline constexpr uint32_t kPictureRecordSize = 12;
inline constexpr uint32_t kAccessUnitRecordSize = 32;
// Access-unit record: word 0 the picture's bytes, 16-bit word 6 the unit flags, 64-bit word 24
// the picture's PTS in 27 MHz units.
inline constexpr uint32_t kUnitSequenceHeader = 0x1; // the unit begins with a sequence header
inline constexpr uint32_t kUnitGop = 0x2;            // a GOP header begins a new unit
// User data for the index: length bytes at bytes, read during the call only.
struct UserDataRecord {
    uint32_t length = 0;
    const uint8_t* bytes = nullptr;
};

} // namespace vivezudadev
