// The chunk plans of the elementary-stream kinds of a VOB: how many header, private-header and payload
// bytes one 2048-byte pack of video, audio, subpicture, navigation or DIVX data takes, and which time
// stamps it carries.
#pragma once

#include <cstdint>
#include <memory>

#include "dvd/planning/ChunkPlan.h"

class AUByteCursor;
class ProgramStreamEntry;

// Video: 23 header bytes (26 in the stream's very first pack), data up to the end of the pack's VOBU.
// A pack in which an I picture starts carries its PTS and DTS in 10 more header bytes; an I picture that
// would start in a pack already holding two picture starts opens the next pack instead.
class VideoChunkPlan : public ChunkPlan {
public:
    std::unique_ptr<ChunkPlan> Clone() const override;
    // At most `budget` payload bytes. When the PTS room pushes the I picture's start out of the pack,
    // the pack ends right before that start (23 or 26 header bytes, no PTS) and the picture opens the
    // next pack with its PTS.
    void Plan(const ProgramStreamEntry* entry, const AUByteCursor& cursor, int32_t budget) override;
    bool AddAU(ChunkRequest& request, int32_t bytes) override;

private:
    bool mayTakePTS_ = true;
    int32_t ptsStart_ = 0; // payload offset of the picture start that gave the PTS
};

// AC-3, and the common layout of every audio kind: 28 header bytes with a PTS (31 while the stream's
// first unit is under the cursor), the private header, no unit started 2 s or more after the cursor's
// unit. A pack in which no unit starts is laid out again with 23 header bytes and no PTS. The PTS is
// the presentation time of the first unit that starts in the pack.
class AC3ChunkPlan : public AudioChunkPlan {
public:
    std::unique_ptr<ChunkPlan> Clone() const override;
    void Plan(const ProgramStreamEntry* entry, const AUByteCursor& cursor, int32_t budget) override;
    bool AddAU(ChunkRequest& request, int32_t bytes) override;
    int32_t PrivateHeaderSize() const override { return 4; }
};

class MPAChunkPlan : public AC3ChunkPlan {
public:
    std::unique_ptr<ChunkPlan> Clone() const override;
    int32_t PrivateHeaderSize() const override { return 0; }
};

class PCMChunkPlan : public AC3ChunkPlan {
public:
    std::unique_ptr<ChunkPlan> Clone() const override;
    int32_t PrivateHeaderSize() const override { return 7; }
};

class DTSChunkPlan : public AC3ChunkPlan {
public:
    std::unique_ptr<ChunkPlan> Clone() const override;
    int32_t PrivateHeaderSize() const override { return 4; }
};

// Subpicture: a 1-byte private header; a pack that begins a unit has 28 header bytes (31 for the
// stream's first unit) and that unit's PTS, any other 23. Bytes of two units never share a pack.
class SPUChunkPlan : public ChunkPlan {
public:
    std::unique_ptr<ChunkPlan> Clone() const override;
    void Plan(const ProgramStreamEntry* entry, const AUByteCursor& cursor, int32_t budget) override;
};

// Navigation: pack header, system header and PCI packet header (44 bytes), the 1-byte substream id, the
// unit under the cursor; no time stamps.
class NAVChunkPlan : public ChunkPlan {
public:
    std::unique_ptr<ChunkPlan> Clone() const override;
    void Plan(const ProgramStreamEntry* entry, const AUByteCursor& cursor, int32_t budget) override;
};

// DIVX: 23 header bytes and the unit under the cursor; no time stamps.
class DIVXChunkPlan : public ChunkPlan {
public:
    std::unique_ptr<ChunkPlan> Clone() const override;
    void Plan(const ProgramStreamEntry* entry, const AUByteCursor& cursor, int32_t budget) override;
};
