// The store of a tag-tree chunk file: a flat index of typed entries over a data area, the nodes that
// are open on it, and the typed reads and writes of single entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace panzoom {

class CFxNode;

// Entry types of the index.
inline constexpr int32_t kChunkFree = 0;
inline constexpr int32_t kChunkNode = 1;
inline constexpr int32_t kChunkInt = 2;
inline constexpr int32_t kChunkInline8 = 3;
inline constexpr int32_t kChunkDouble = 4;
inline constexpr int32_t kChunkBinary = 5;
inline constexpr int32_t kChunkString = 6;
inline constexpr int32_t kChunkWideString = 7;

// Store flags: the index changed (write it back), the data area holds dead space (compact it).
inline constexpr uint32_t kChunkIndexChanged = 0x1;
inline constexpr uint32_t kChunkDeadSpace = 0x4;

// One 16-byte index entry as it is held in memory. For types 1, 5, 6 and 7 offset and size place the
// data (offset from the data offset); type 2 keeps its value in offset; types 3 and 4 the low and
// high four bytes of theirs in offset and size.
struct ChunkEntry {
    int32_t type = kChunkFree;
    int32_t owner = 0;
    uint32_t offset = 0;
    uint32_t size = 0;
};

// True for the types that keep their bytes in the data area.
bool ChunkTypeHasData(int32_t type);

// The abstract store. Every entry operation fails (0, -1 or null) while the store is not open.
// A store and its nodes belong to one thread at a time.
class CChunkStore {
public:
    CChunkStore() = default;
    CChunkStore(const CChunkStore&) = delete;
    CChunkStore& operator=(const CChunkStore&) = delete;
    virtual ~CChunkStore();

    // Drops the store's reference to the root node; non-zero when the store is closed afterwards.
    virtual int ReleaseRoot();
    // 0 for the abstract store, 1 for a file, 2 for memory.
    virtual int Kind() const { return 0; }
    // Frees the index and the open list and clears the counts and the open flag. Nodes still open
    // are detached and may no longer be used.
    virtual void Close();
    // The store-specific data movers; false on any failure.
    virtual bool ReadData(int32_t index, void* buffer, uint32_t length) = 0;
    virtual bool WriteData(int32_t index, const void* data, uint32_t length) = 0;
    virtual void ReleaseData(int32_t index) = 0;

    // The new entry's index, or -1 (store closed or read-only, type not 1 to 7, no memory).
    int32_t NewEntry(int32_t type, int32_t owner);
    // 1, or 0 for an index out of range, a read-only store, or a node that is open or not empty.
    int DeleteEntry(int32_t index);
    int32_t EntryType(int32_t index) const;
    int32_t EntryOwner(int32_t index) const;
    // 4 for type 2, 8 for types 3 and 4, the stored size for types 1, 5, 6, 7 (0 when the data area
    // does not hold that many bytes at the entry's place), else 0.
    uint32_t ValueSize(int32_t index) const;
    // The bytes delivered into out, or 0; type must be the entry's type. An entry whose declared
    // data reaches past the data area delivers nothing.
    uint32_t GetValue(int32_t index, int32_t type, void* out, uint32_t size);
    // 1 or 0. Type 6 takes the NUL-terminated text of data (length is not read) and stores it with its
    // NUL; type 7 the same for 16-bit units; types 1 and 5 store length bytes.
    int SetValue(int32_t index, int32_t type, const void* data, uint32_t length);
    // The node of a node entry with one more reference (shared while open), or null.
    CFxNode* OpenNode(int32_t index);
    // Drops one reference of a node of this store; at zero the node is destroyed.
    void ReleaseNode(CFxNode* node);

    bool IsOpen() const { return open_; }
    bool IsReadOnly() const { return readOnly_; }
    int32_t EntryCount() const { return static_cast<int32_t>(entries_.size()); }
    uint32_t Flags() const { return flags_; }
    // The root node the store holds while it is open (null for a read-only store without entries).
    CFxNode* Root() const { return root_; }
    size_t OpenNodeCount() const { return openNodes_.size(); }

protected:
    friend class CFxNode;

    bool ValidIndex(int32_t index) const { return index >= 0 && index < EntryCount(); }
    // False when the entry's data would reach past the bytes the data area holds (a size that a file
    // declares is checked before anything is allocated for it).
    bool DataInArea(const ChunkEntry& entry) const;
    // Makes the root entry of an empty writable store, then (in every case) clears the flags and opens
    // the root. False when the root cannot be made or opened.
    bool OpenRoot();
    // Closes a store that is still open: releases the root and closes when that did not. For the
    // destructors of the derived stores (the base destructor can no longer reach their movers).
    void Shutdown();
    // Index capacity in steps of 8 entries; false without memory.
    bool ResizeIndex(size_t count);

    void AddOpenNode(CFxNode* node);
    void RemoveOpenNode(CFxNode* node);

    bool readOnly_ = true;
    bool open_ = false;
    std::vector<ChunkEntry> entries_;
    uint32_t flags_ = 0;
    CFxNode* root_ = nullptr;
    std::vector<CFxNode*> openNodes_;
    int32_t firstFree_ = 0;
    // Bytes the data area holds: everything behind the data offset of a file, the used bytes of memory.
    uint64_t dataBytes_ = 0;
};

} // namespace panzoom
