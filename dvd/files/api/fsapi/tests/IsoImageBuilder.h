// Test helper: small ISO 9660 images laid out byte by byte from the standard's field tables, held in memory.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/ByteOrder.h"
#include "dvd/platform/io/FileStreams.h"

namespace isoimage {

constexpr uint32_t kSector = 2048;

inline void PutBoth16(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
    at[2] = static_cast<uint8_t>(value >> 8);
    at[3] = static_cast<uint8_t>(value);
}

inline void PutBe32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

inline void PutBoth32(uint8_t* at, uint32_t value) {
    byteorder::PutLE32(at, value);
    PutBe32(at + 4, value);
}

// A directory record: extent, data length, flags (2 = directory), identifier bytes, recording date
// (years since 1900, month, day, hour, minute, second, zone).
inline std::vector<uint8_t> Record(uint32_t extent, uint32_t length, uint8_t flags,
                                   const std::string& identifier,
                                   const uint8_t (&date)[7] = {100, 1, 1, 0, 0, 0, 0}) {
    const std::size_t size = (33 + identifier.size() + 1) / 2 * 2;
    std::vector<uint8_t> record(size, 0);
    record[0] = static_cast<uint8_t>(size);
    PutBoth32(&record[2], extent);
    PutBoth32(&record[10], length);
    std::memcpy(&record[18], date, 7);
    record[25] = flags;
    PutBoth16(&record[28], 1);
    record[32] = static_cast<uint8_t>(identifier.size());
    std::memcpy(&record[33], identifier.data(), identifier.size());
    return record;
}

// Identifier of UCS-2 big-endian units for a Joliet record.
inline std::string Ucs2(const std::string& ascii) {
    std::string units;
    for (char c : ascii) {
        units.push_back('\0');
        units.push_back(c);
    }
    return units;
}

// An image of `sectors` plain sectors with a primary descriptor at 16 whose root directory lies at
// `rootSector` (one sector long), a set terminator at `terminatorSector` and an empty path table at 19.
class Image {
public:
    explicit Image(uint32_t sectors = 40, uint32_t rootSector = 20, uint32_t terminatorSector = 17)
        : bytes(std::size_t{sectors} * kSector, 0) {
        uint8_t* d = Sector(16);
        Descriptor(d, 1, sectors);
        std::memcpy(d + 40, "TESTVOL", 7);
        std::memset(d + 47, ' ', 25);
        SetRoot(d, rootSector, kSector);
        uint8_t* t = Sector(terminatorSector);
        t[0] = 255;
        std::memcpy(t + 1, "CD001", 5);
        t[6] = 1;
    }

    uint8_t* Sector(uint32_t n) { return bytes.data() + std::size_t{n} * kSector; }

    // The common fields of a primary (1) or supplementary (2) descriptor.
    static void Descriptor(uint8_t* d, uint8_t type, uint32_t sectors) {
        d[0] = type;
        std::memcpy(d + 1, "CD001", 5);
        d[6] = 1;
        PutBoth32(d + 80, sectors);
        PutBoth16(d + 120, 1);
        PutBoth16(d + 124, 1);
        PutBoth16(d + 128, kSector);
        PutBoth32(d + 132, 10);
        byteorder::PutLE32(d + 140, 19);
        PutBe32(d + 148, 19);
        d[881] = 1;
    }

    static void SetRoot(uint8_t* d, uint32_t sector, uint32_t length) {
        const std::vector<uint8_t> root = Record(sector, length, 2, std::string(1, '\0'));
        std::memcpy(d + 156, root.data(), 34);
    }

    // Writes records one after another into the sector from the byte `at` on; answers the byte after.
    uint32_t Put(uint32_t sector, uint32_t at, const std::vector<uint8_t>& record) {
        std::memcpy(Sector(sector) + at, record.data(), record.size());
        return at + static_cast<uint32_t>(record.size());
    }

    // A directory at `sector` of `blocks` blocks with self and parent records (parent at `parent`).
    uint32_t Directory(uint32_t sector, uint32_t parent, uint32_t blocks = 1) {
        uint32_t at = Put(sector, 0, Record(sector, blocks * kSector, 2, std::string(1, '\0')));
        return Put(sector, at, Record(parent, kSector, 2, std::string(1, '\1')));
    }

    // A Joliet descriptor at `sector` whose root is `rootSector`, with `escape` at `escapeAt`.
    void Joliet(uint32_t sector, uint32_t rootSector, const std::string& escape, uint32_t escapeAt) {
        uint8_t* d = Sector(sector);
        Descriptor(d, 2, static_cast<uint32_t>(bytes.size() / kSector));
        const std::string name = Ucs2("JVOL");
        std::memcpy(d + 40, name.data(), name.size());
        std::memcpy(d + 88 + escapeAt, escape.data(), escape.size());
        SetRoot(d, rootSector, kSector);
    }

    // The image copied into frames of header + 2048 + trailer bytes (the header filled with 0xAA).
    std::vector<uint8_t> Framed(uint32_t header, uint32_t trailer) const {
        std::vector<uint8_t> out;
        for (std::size_t s = 0; s < bytes.size() / kSector; ++s) {
            out.insert(out.end(), header, 0xAA);
            out.insert(out.end(), bytes.begin() + s * kSector, bytes.begin() + (s + 1) * kSector);
            out.insert(out.end(), trailer, 0x55);
        }
        return out;
    }

    std::vector<uint8_t> bytes;
};

// A byte stream over a copy of the bytes (a string stream), readable and writable.
class MemoryDevice {
public:
    explicit MemoryDevice(const std::vector<uint8_t>& bytes)
        : buffer_(std::string(bytes.begin(), bytes.end()), std::ios::in | std::ios::out | std::ios::binary),
          stream_(std::make_unique<ios_rt_stream>(&buffer_, &buffer_)) {}
    rt_stream* get() { return stream_.get(); }
    std::string Bytes() const { return buffer_.str(); }

private:
    std::stringstream buffer_;
    std::unique_ptr<ios_rt_stream> stream_;
};

} // namespace isoimage
