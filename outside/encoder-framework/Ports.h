// Ports of the encoder framework (a file, or a fixed memory block) and byte-ordered read and write
// streams over a port.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "outside/encoder-framework/Services.h"

namespace Tondrel {

// The host path of a file named by a Windows path (resolved through the kernel stand-in's drive
// map) whose folder exists; "" for a missing folder, a bad path or a folder's own path.
std::string HostPathOfFile(std::u16string_view windowsPath);

// A byte store with a position. Reads answer the bytes they could give in *got (a short read at
// the end is no error); writes all or nothing.
class CPort {
public:
    virtual ~CPort() = default;
    virtual VResult Read(void* buffer, uint32_t size, uint32_t* got) = 0;
    virtual VResult Write(const void* buffer, uint32_t size) = 0;
    virtual VResult Seek(uint64_t position) = 0;
    virtual uint64_t Tell() const = 0;
    virtual uint64_t Size() const = 0;
};

// A file by its Windows path. Open for reading (kVErrNotFound when missing) or writing (made or
// emptied; kVErrNotFound when its folder is missing).
class CFilePort final : public CPort {
public:
    CFilePort() = default;
    ~CFilePort() override;
    CFilePort(const CFilePort&) = delete;
    CFilePort& operator=(const CFilePort&) = delete;
    VResult Open(const char* windowsPath, bool write);
    void Close();
    VResult Read(void* buffer, uint32_t size, uint32_t* got) override;
    VResult Write(const void* buffer, uint32_t size) override;
    VResult Seek(uint64_t position) override;
    uint64_t Tell() const override;
    uint64_t Size() const override;

private:
    std::FILE* file_ = nullptr;
};

// A memory block of fixed capacity that the port does not own; Size is the bytes written or given.
// Writes beyond the capacity fail with kVErrOutOfRange and write nothing.
class CStaticRamFilePort final : public CPort {
public:
    CStaticRamFilePort(uint8_t* block, uint32_t capacity, uint32_t filled);
    VResult Read(void* buffer, uint32_t size, uint32_t* got) override;
    VResult Write(const void* buffer, uint32_t size) override;
    VResult Seek(uint64_t position) override;
    uint64_t Tell() const override { return position_; }
    uint64_t Size() const override { return size_; }

private:
    uint8_t* block_;
    uint32_t capacity_;
    uint32_t size_;
    uint32_t position_ = 0;
};

enum class ByteOrder { kLittle, kBig };

// Fixed-width reads; kVErrOutOfRange when the port ends first (the value is then 0).
class CReadStream {
public:
    CReadStream(CPort& port, ByteOrder order) : port_(port), order_(order) {}
    VResult ReadU8(uint8_t* value);
    VResult ReadU16(uint16_t* value);
    VResult ReadU32(uint32_t* value);
    VResult ReadU64(uint64_t* value);
    VResult ReadBytes(void* buffer, uint32_t size);
    // Bytes left between the position and the port's size.
    uint64_t Remaining() const;

private:
    VResult ReadOrdered(uint64_t* value, int bytes);
    CPort& port_;
    ByteOrder order_;
};

class CWriteStream {
public:
    CWriteStream(CPort& port, ByteOrder order) : port_(port), order_(order) {}
    VResult WriteU8(uint8_t value);
    VResult WriteU16(uint16_t value);
    VResult WriteU32(uint32_t value);
    VResult WriteU64(uint64_t value);
    VResult WriteBytes(const void* buffer, uint32_t size);

private:
    VResult WriteOrdered(uint64_t value, int bytes);
    CPort& port_;
    ByteOrder order_;
};

} // namespace Tondrel
