// The ring of pack slots a VOB's packs are built in, written to VOB files in blocks of 16 packs, and the
// splitting of a VOB set into files of at most 524,272 packs (VTS_nn_1.VOB, VTS_nn_2.VOB ...).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// Packs in one VOB file (0x7FFF0, just under 1 GiB of 2048-byte packs).
inline constexpr uint32_t kVobFilePacks = 0x7FFF0;

class VobPackWriter;

// One pack handed to a packer between VobPackWriter::AcquireSlot and VobPackWriter::ReleaseSlot.
struct PackSlot {
    VobPackWriter* writer = nullptr;
    uint8_t* pack = nullptr;   // the 2048 bytes of the pack
    uint8_t* prefix = nullptr; // the 6-byte sector prefix in front of the pack; null in 2048-byte mode
    uint32_t index = 0;        // packs acquired before this one since the writer was made
};

// Builds packs in place in a ring of 32 slots (zero-filled once, at creation: a packer overwrites the
// whole pack) and writes them unbuffered, 16 at a time, to the open file. Used from one thread.
class VobPackWriter {
public:
    // withSectorPrefix: every slot is 2054 bytes, the 6-byte sector prefix first. packsPerFile is the
    // split limit; kVobFilePacks on every real VOB set.
    explicit VobPackWriter(bool withSectorPrefix, uint32_t packsPerFile = kVobFilePacks);
    VobPackWriter(const VobPackWriter&) = delete;
    VobPackWriter& operator=(const VobPackWriter&) = delete;
    // Flushes the completed packs and closes the file; a failing flush drops the pending packs.
    ~VobPackWriter();

    // Opens fileName (a Windows path) for writing, truncating it, and tags it 'dVVO'/'ZmTq'. KV_X 'DVer'
    // -1 "Could not open file.  File Name = " + the name when it cannot be made.
    void Open(const std::string& fileName);
    // The next pack's slot. KV_X 'DVer' -1 when all 32 slots are out and unwritten (the caller released
    // too little; the slot would overwrite a pack not yet written).
    PackSlot AcquireSlot();
    // Marks the slot filled; writes every whole half of the ring whose 16 packs are all filled, in order.
    // Write failures and a VOB set that outgrows its files throw KV_X 'DVer' -1 (see WritePacks).
    void ReleaseSlot(const PackSlot& slot);
    // Writes the filled packs up to the first one handed out and not released, then closes the file.
    void Close();

    uint32_t SlotSize() const { return slotSize_; }
    // The name of the file being written (the last piece after a split).
    const std::string& FileName() const { return fileName_; }
    uint32_t PacksInFile() const { return packsInFile_; }

private:
    void Flush();
    void WritePacks(uint32_t slot, uint32_t count);
    void OpenFile();
    void CloseFile();

    std::FILE* file_ = nullptr;
    std::string fileName_;
    uint32_t packsInFile_ = 0;
    uint32_t packsPerFile_;
    uint32_t slotSize_;
    std::unique_ptr<uint8_t[]> ring_;
    uint32_t handedOut_ = 0;
    uint32_t complete_ = 0;
    uint32_t base_ = 0;
    uint32_t nextToWrite_ = 0;
    uint32_t next_ = 0;
};
