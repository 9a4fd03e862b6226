// The two caches of the entry: the last 16 envelope texts with the titles read or written for them
// (keyed by the zlib-compressed text), and the last 2 roll or crawl render states (keyed by the host's
// sequence key and the render's working motion, and kept for the content of the title that made them).
// Not locked: every call comes from the host's one calling thread.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <vector>

#include "title/entry/Veskar.h"

namespace Lumaret {
class SequenceRenderState;
}

namespace CG {

// A cache of fixed capacity from byte strings to reference-counted values; entries in insertion (or
// replacement) order, newest first; the oldest goes when a new key comes to a full cache. Each entry
// holds one reference on its value. Lookups do not reorder. A render state's entry also names the
// content of the title it was made for (a title's content id): a lookup for other content misses, and
// storing under the key replaces the state.
class ByteKeyCache {
public:
    using Key = std::vector<uint8_t>;

    explicit ByteKeyCache(size_t capacity) : capacity_(capacity) {}
    ByteKeyCache(const ByteKeyCache&) = delete;
    ByteKeyCache& operator=(const ByteKeyCache&) = delete;
    // Evicts every entry.
    ~ByteKeyCache();

    // A clone of the cached title (one reference for the caller), or null.
    Title* FindTitle(const Key& key);
    // A clone of the title is kept (a failed clone changes nothing).
    void PutTitle(const Key& key, Title* title);
    // The cached state made for that content, with a reference added for the caller, or null.
    Lumaret::SequenceRenderState* FindSequenceState(const Key& key, uint64_t content);
    void PutSequenceState(const Key& key, Lumaret::SequenceRenderState* state, uint64_t content);

    size_t Count() const { return entries_.size(); }

private:
    struct Entry {
        Key key;
        Lumaret::ReferenceCount* value;
        uint64_t content = 0; // render states: the content they were made for
    };
    const Entry* Find(const Key& key) const;
    // Stores a value that already holds the reference the entry takes.
    void Put(const Key& key, Lumaret::ReferenceCount* value, uint64_t content = 0);

    size_t capacity_;
    std::list<Entry> entries_; // newest first
    std::map<Key, std::list<Entry>::iterator> index_;
};

inline constexpr size_t kTitleCacheCapacity = 16;
inline constexpr size_t kSequenceCacheCapacity = 2;
// The host's key bytes of a render key are at most this many.
inline constexpr int32_t kMaxSequenceKeyBytes = 64 - 19;

// Made by CG_Startup, freed by CG_Shutdown; true when both exist.
bool CreateCaches();
void FreeCaches();
// The caches themselves, null when absent (for tests).
ByteKeyCache* TitleCache();
ByteKeyCache* SequenceCache();

// The key of an envelope text: its bytes compressed by zlib at the default level; false when
// compression fails (nothing is looked up or stored then).
bool TitleKey(int32_t count, const uint8_t* text, ByteKeyCache::Key* key);
// The key of a render: the host's bytes, the render mode (32-bit little-endian), the motion length,
// Play_Forward, Start_on_Screen, End_off_Screen, Ease_In and Ease_Out of the working copy; false
// (no key) for no bytes or more than kMaxSequenceKeyBytes.
bool SequenceKey(int32_t keyLength, const uint8_t* keyBytes, int32_t renderMode, int32_t motionLength,
                 const MotionSettings& motion, ByteKeyCache::Key* key);

Title* FindCachedTitle(int32_t count, const uint8_t* text);
void CacheTitle(int32_t count, const uint8_t* text, Title* title);
// The render state kept under the key for a title of that content id, or null.
Lumaret::SequenceRenderState* FindCachedSequenceState(int32_t keyLength, const uint8_t* keyBytes,
                                                      int32_t renderMode, int32_t motionLength,
                                                      const MotionSettings& motion, uint64_t content);
void CacheSequenceState(Lumaret::SequenceRenderState* state, int32_t keyLength, const uint8_t* keyBytes,
                        int32_t renderMode, int32_t motionLength, const MotionSettings& motion,
                        uint64_t content);

} // namespace CG
