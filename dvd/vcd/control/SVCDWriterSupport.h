// What the control-file writers share beyond their interface: making and checking their records,
// resetting a record to its file's defaults, and the sector count of a file size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "dvd/ifo/BSPMolecule.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vcd/control/SVCDUnits.h"

inline constexpr uint32_t kSVCDControlSector = 2048;

// More MPEG tracks than a disc holds (kSVCDMaxMpegTracks: a CD holds 99 tracks and track 1 is the
// file system) raise KV_X 'DVer' kSVCDSourceRefused naming the count and the limit; nothing else.
inline void RefuseSVCDMpegTracks(uint64_t mpegTracks) {
    if (mpegTracks <= kSVCDMaxMpegTracks) return;
    throw KV_X(kDomainDVD, kSVCDSourceRefused,
               "The project makes " + std::to_string(mpegTracks) + " MPEG tracks: a disc holds at most " +
                   std::to_string(kSVCDMaxMpegTracks));
}

// A new record attached to its own zeroed buffer; KV_X 'KVer' 1 when it cannot be made.
template <class Record> std::unique_ptr<Record> MakeSVCDWriterRecord() {
    std::unique_ptr<Record> record;
    try {
        record = std::make_unique<Record>();
    } catch (const std::bad_alloc&) {
        ThrowKVErr(1);
    }
    uint8_t* own = nullptr;
    record->Bind(&own, nullptr);
    return record;
}

// The writer's record; KV_X 'KVer' 1 when it is missing.
template <class Record> Record& SVCDWriterRecord(const std::unique_ptr<Record>& record) {
    if (!record) ThrowKVErr(1);
    return *record;
}

// The record's fixed part back to zeros, then its fields to their cleared values (the file's
// defaults); list lengths are left to the caller.
inline void ResetSVCDRecord(BSPMolecule& record) {
    std::memset(record.Data(), 0, record.FixedSize());
    record.Clear();
}

// Whole 2048-byte sectors that hold `bytes` (0 for 0).
constexpr uint32_t SVCDSectorsFor(uint64_t bytes) {
    return static_cast<uint32_t>((bytes + kSVCDControlSector - 1) / kSVCDControlSector);
}

// The list becomes n new entries, each attached to its own zeroed buffer with `parent` as parent.
template <class Entry>
void MakeSVCDRecordEntries(std::vector<Entry>& list, std::size_t n, BSPMolecule& parent) {
    list.clear();
    list.resize(n);
    for (Entry& entry : list) {
        uint8_t* own = nullptr;
        entry.Bind(&own, &parent);
    }
}
