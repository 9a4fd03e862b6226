// One open node of a chunk store: the in-memory copy of a node entry's directory, with look-up by
// name or id, creation of named values and child nodes, and typed reads with defaults.
#pragma once

#include <cstdint>
#include <vector>

namespace panzoom {

class CChunkStore;

// Directory block: header {slot count, named-slot count, strings offset = 12 + 12 x capacity}, the
// 12-byte slots {entry index, id, name offset}, then the strings area (one reserved byte, then the
// names in the order they were added). Named slots come first, sorted by unsigned bytes.
class CFxNode {
public:
    // Registers itself in the store's open list and reads the directory. A directory that cannot be
    // held or does not hold together leaves the node detached (Attached() false).
    CFxNode(CChunkStore* store, int32_t index);
    CFxNode(const CFxNode&) = delete;
    CFxNode& operator=(const CFxNode&) = delete;
    // Writes a dirty directory back, leaves the open list and closes the store when it was the last.
    virtual ~CFxNode();

    void AddRef() { ++references_; }
    // Drops one reference; at zero the node is destroyed (through its store while it has one).
    void Release();

    bool Attached() const { return store_ != nullptr && index_ >= 0; }
    int32_t Index() const { return index_; }
    CChunkStore* Store() const { return store_; }

    // The entry index of the named slot ("#" and hex digits: by id), or -1.
    int32_t FindValue(const char* name) const;
    // The store's size of an entry this node owns, else 0.
    uint32_t ValueSize(int32_t entry) const;
    // The child node (one reference) or null; an existing slot only with allowExisting, and only an
    // entry this node owns other than itself and the root.
    CFxNode* OpenChild(const char* name, bool allowExisting);
    // The entry written, or -1; an existing value is replaced only with allowOverwrite and the same type.
    int32_t SetValue(const char* name, int32_t type, const void* data, uint32_t length, bool allowOverwrite);
    uint32_t GetValue(int32_t entry, int32_t type, void* out, uint32_t size) const;
    // The bytes delivered (cut to bufferSize - 1 and terminated when longer), else the default copied
    // and its length, else 0.
    uint32_t GetString(int32_t entry, char* buffer, uint32_t bufferSize, const char* fallback) const;
    int32_t GetInt(int32_t entry, int32_t fallback) const;
    double GetDouble(int32_t entry, double fallback) const;

    // The directory as it stands, and the id the next creation starts from (not stored in the file).
    const std::vector<uint8_t>& Directory() const { return block_; }
    int32_t SlotCount() const;
    // Read-only look-ups the launcher makes: the entry index of the slot at a position (-1 out of
    // range), the type of an entry this node owns (0 for any other), and the entry of the slot whose id
    // is id, searched from the last slot to the first (-1 when none): the numeric form of "#" names.
    int32_t EntryAt(int32_t position) const;
    int32_t OwnedEntryType(int32_t entry) const;
    int32_t FindId(int32_t id) const;
    int32_t NamedCount() const;
    // The name of the named slot at a position (below NamedCount()), or null.
    const char* NameOfSlot(int32_t position) const;
    uint32_t SlotCapacity() const;
    int32_t IdCounter() const { return idCounter_; }
    void SetIdCounter(int32_t value) { idCounter_ = value; }

private:
    friend class CChunkStore;

    struct Slot {
        int32_t entry;
        int32_t id;
        uint32_t nameOffset;
    };

    bool Load();
    void Detach() { store_ = nullptr; }
    Slot SlotAt(int32_t position) const;
    uint32_t StringsOffset() const;
    // The name of a slot, or null when its offset or terminator lies outside the block.
    const char* NameAt(uint32_t nameOffset) const;
    // The slot position of a name, or -1. With wantPosition: the insertion position of a name that is
    // missing (the slot count for an id), -1 when it is there.
    int32_t FindSlot(const char* name, bool wantPosition) const;
    bool HasId(int32_t id) const;
    int32_t NextId();
    // Creates an entry (its value written first when data is given) and adds its slot; the entry or -1.
    int32_t CreateValue(int32_t type, const char* name, const void* data, uint32_t length);
    bool AddSlot(const char* name, int32_t entry, int32_t id);

    CChunkStore* store_ = nullptr;
    int32_t index_ = -1;
    int32_t references_ = 1;
    std::vector<uint8_t> block_;
    bool dirty_ = false;
    int32_t idCounter_ = -2;
};

// Parses "#" followed by hexadecimal digits (an optional "0x" after the "#"); false for any other name.
bool ParseChunkId(const char* name, int32_t* id);

} // namespace panzoom
