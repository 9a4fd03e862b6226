// FileChannel: the engine's handle on an open file of the file-system access layer.
#pragma once

#include <cstdint>

#include "dvd/files/api/fsapi/FsHandle.h"

struct FsAsyncRequest;

// Open modes passed to FileSpec::Open: the low bits choose the access, 0x200 the data part of a
// file and 0x400 its resource part.
inline constexpr int32_t kFileOpenRead = 1;
inline constexpr int32_t kFileOpenWrite = 2;
inline constexpr int32_t kFileOpenDataRead = 0x201;
inline constexpr int32_t kFileOpenDataWrite = 0x202;
inline constexpr int32_t kFileOpenResourceRead = 0x401;
inline constexpr int32_t kFileOpenResourceWrite = 0x402;

// A value type over a counted channel handle: copies share the channel object, and destroying a
// FileChannel releases its reference (the file stays open while another reference exists; the
// last one closes it). A default channel holds no channel.
//
// Every operation that reaches the channel and fails throws a plain KV_X in the 'MFer' domain with
// the layer's code and no path; on a FileChannel without a channel that code is -16033. The
// feature queries never throw. No lock: one thread at a time.
class FileChannel {
public:
    FileChannel();
    // Shares the handle's channel.
    explicit FileChannel(const FsChannelHandle& handle);
    FileChannel(const FileChannel& other);
    FileChannel& operator=(const FileChannel& other) { return Assign(other); }
    // Shares the other's channel, releasing the one held before.
    FileChannel& Assign(const FileChannel& other);
    FileChannel& Assign(const FsChannelHandle& handle);

    virtual ~FileChannel();
    // Both share one channel object (two opens of the same file are different channels).
    virtual bool operator==(const FileChannel& other) const;
    virtual bool operator!=(const FileChannel& other) const;
    virtual FsChannelHandle& GetHandle() const;
    // The channel's volume has all the given feature bits; false without a channel.
    virtual bool VolumeSupports(uint32_t bits) const;
    // 0 without a channel.
    virtual uint32_t GetVolumeFeatures() const;
    // Passed to a channel setting that every local channel accepts without effect; 0.
    virtual int64_t SetOption(int32_t value);
    // A channel query that every local channel answers with false.
    virtual bool GetFlag() const;
    // The flags word the channel was opened with.
    virtual int32_t GetOpenFlags() const;
    // Byte position.
    virtual int64_t GetPos() const;
    // Whence 0 counts from the start of the file, 1 from the position, 2 from the end; the new
    // position.
    virtual int64_t SetPos(int64_t offset, int32_t whence);
    // Length in bytes of the opened part of the file.
    virtual int64_t GetEof() const;
    virtual void SetEof(int64_t length);
    // Reads up to `length` bytes; *bytesRead (may be null) gets the count, below `length` only at
    // the end of the file. The two trailing integers are 0 from every caller. 0 (failures throw).
    virtual int64_t Read(void* buffer, uint32_t length, uint32_t* bytesRead, int32_t reserved = 0,
                         int32_t reserved2 = 0);
    // Writes `length` bytes at the position; `reserved` is 0 and `request` null from every caller
    // (a synchronous write). 0 (failures throw).
    virtual int64_t Write(const void* buffer, uint32_t length, int32_t reserved = 0,
                          FsAsyncRequest* request = nullptr);
    virtual void Close();
    // 0 (failures throw).
    virtual int64_t Flush();
    virtual int64_t Purge();

private:
    mutable FsChannelHandle channel_;
};
