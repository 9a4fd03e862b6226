// The compound file (structured storage) under the AAF stand-in's files: a tree of storages and
// streams written as one file of 4096-byte sectors, and read back from a file of 512- or 4096-byte
// sectors, each refusing what it cannot hold or trust.
#pragma once

#include "outside/com/Com.h"

#include <cstdint>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace aaf::cfb {

// What the reader refuses (a file that is not a compound file, a truncated one, chains that loop or
// point past the end, a directory that lies), and what the writer cannot write (a name too long, or
// one its storage holds already).
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A directory entry's name holds at most 31 units of 16 bits.
inline constexpr size_t kMaxNameUnits = 31;

// Builds the tree in memory and writes it whole. Entries are numbered in the order they are added,
// the root storage 0. Work and memory grow linearly with the entries and the bytes of the streams.
class Writer {
public:
    Writer();
    // A storage or a stream below the storage `parent`; names must differ among one storage's children,
    // letter case aside (the format's names compare without it), and hold at most kMaxNameUnits units
    // (Error otherwise).
    uint32_t AddStorage(uint32_t parent, std::u16string name, const com::GUID& clsid);
    void AddStream(uint32_t parent, std::u16string name, std::vector<uint8_t> bytes);
    void SetClass(uint32_t storage, const com::GUID& clsid);
    // The whole file: header sector, streams, mini stream, mini allocation table, directory and
    // allocation tables, version 4 with 4096-byte sectors and 64-byte mini sectors.
    std::vector<uint8_t> Finish();

private:
    struct Entry {
        std::u16string name;
        uint8_t type; // 1 storage, 2 stream, 5 root
        com::GUID clsid{};
        std::vector<uint8_t> bytes{};
        std::vector<uint32_t> children{};
        uint32_t left = 0xFFFFFFFF, right = 0xFFFFFFFF, child = 0xFFFFFFFF;
        bool red = false;
        uint32_t start = 0xFFFFFFFE;
    };
    uint32_t Add(uint32_t parent, std::u16string name, uint8_t type);
    void Tree(uint32_t storage);
    std::vector<Entry> entries_;
    std::set<std::pair<uint32_t, std::u16string>> names_; // parent, name in upper case
};

// Reads a whole compound file held in memory (the bytes must outlive the reader). The constructor
// checks the header, the allocation tables and the directory tree and throws Error for anything
// inconsistent; work and memory are bounded by the size of the bytes.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes);
    static constexpr uint32_t kRoot = 0;
    static constexpr uint32_t kNone = 0xFFFFFFFF;
    // The child of that name below a storage, kNone when there is none.
    uint32_t Child(uint32_t storage, std::u16string_view name) const;
    bool IsStorage(uint32_t entry) const;
    const com::GUID& Class(uint32_t entry) const;
    // A stream's bytes, its chain of sectors followed and checked (no sector twice, none past the end,
    // the chain as long as the size); throws Error.
    std::vector<uint8_t> Stream(uint32_t entry) const;
    size_t EntryCount() const { return entries_.size(); }

private:
    struct Entry {
        std::u16string name;
        uint8_t type = 0;
        com::GUID clsid{};
        uint32_t left = kNone, right = kNone, child = kNone;
        uint32_t start = 0;
        uint64_t size = 0;
    };
    std::vector<uint32_t> Chain(const std::vector<uint32_t>& table, uint32_t first, uint64_t count,
                                const char* what) const;
    // A sector's bytes (the last one of the file may be cut short); WholeSector refuses one that is.
    std::span<const uint8_t> Sector(uint32_t index) const;
    std::span<const uint8_t> WholeSector(uint32_t index) const;
    std::span<const uint8_t> bytes_;
    uint32_t sectorSize_ = 0;
    uint64_t sectorCount_ = 0;
    std::vector<uint32_t> fat_;
    std::vector<uint32_t> miniFat_;
    std::vector<uint8_t> miniStream_;
    std::vector<Entry> entries_;
    std::vector<std::unordered_map<std::u16string, uint32_t>> children_; // by storage entry
};

} // namespace aaf::cfb
