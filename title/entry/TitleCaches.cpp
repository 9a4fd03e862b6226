// The parsed-title and sequence-state caches.
#include "title/entry/TitleCaches.h"

#include <zlib.h>

#include <new>

#include "base/ByteOrder.h"
#include "title/layout/LayoutRenderer.h"

namespace CG {

namespace {

ByteKeyCache* titles = nullptr;
ByteKeyCache* states = nullptr;

} // namespace

ByteKeyCache::~ByteKeyCache() {
    for (Entry& entry : entries_) entry.value->Release();
}

const ByteKeyCache::Entry* ByteKeyCache::Find(const Key& key) const {
    const auto it = index_.find(key);
    return it != index_.end() ? &*it->second : nullptr;
}

void ByteKeyCache::Put(const Key& key, Lumaret::ReferenceCount* value, uint64_t content) {
    const auto it = index_.find(key);
    if (it != index_.end()) {
        it->second->value->Release();
        it->second->value = value;
        it->second->content = content;
        entries_.splice(entries_.begin(), entries_, it->second);
        return;
    }
    if (entries_.size() >= capacity_ && !entries_.empty()) {
        Entry& oldest = entries_.back();
        index_.erase(oldest.key);
        oldest.value->Release();
        entries_.pop_back();
    }
    entries_.push_front(Entry{key, value, content});
    index_.emplace(key, entries_.begin());
}

Title* ByteKeyCache::FindTitle(const Key& key) {
    const Entry* const entry = Find(key);
    auto* const title = entry != nullptr ? dynamic_cast<Title*>(entry->value) : nullptr;
    return title != nullptr ? title->Clone() : nullptr;
}

void ByteKeyCache::PutTitle(const Key& key, Title* title) {
    if (title == nullptr) return;
    Title* const clone = title->Clone();
    if (clone == nullptr) return;
    Put(key, clone);
}

Lumaret::SequenceRenderState* ByteKeyCache::FindSequenceState(const Key& key, uint64_t content) {
    const Entry* const entry = Find(key);
    if (entry == nullptr || entry->content != content) return nullptr;
    auto* const state = dynamic_cast<Lumaret::SequenceRenderState*>(entry->value);
    if (state != nullptr) state->AddRef();
    return state;
}

void ByteKeyCache::PutSequenceState(const Key& key, Lumaret::SequenceRenderState* state, uint64_t content) {
    if (state == nullptr) return;
    state->AddRef();
    Put(key, state, content);
}

bool CreateCaches() {
    if (titles == nullptr) titles = new (std::nothrow) ByteKeyCache(kTitleCacheCapacity);
    if (states == nullptr) states = new (std::nothrow) ByteKeyCache(kSequenceCacheCapacity);
    return titles != nullptr && states != nullptr;
}

void FreeCaches() {
    delete titles;
    titles = nullptr;
    delete states;
    states = nullptr;
}

ByteKeyCache* TitleCache() {
    return titles;
}

ByteKeyCache* SequenceCache() {
    return states;
}

bool TitleKey(int32_t count, const uint8_t* text, ByteKeyCache::Key* key) {
    if (text == nullptr || count < 0) return false;
    const uint64_t n = uint64_t(count);
    uLongf length = uLongf(n / 10 + n + 33);
    try {
        key->assign(size_t(length), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (compress(key->data(), &length, text, uLong(n)) != Z_OK) return false;
    key->resize(size_t(length));
    return true;
}

bool SequenceKey(int32_t keyLength, const uint8_t* keyBytes, int32_t renderMode, int32_t motionLength,
                 const MotionSettings& motion, ByteKeyCache::Key* key) {
    if (keyLength <= 0 || keyBytes == nullptr || keyLength > kMaxSequenceKeyBytes) return false;
    key->assign(keyBytes, keyBytes + keyLength);
    uint8_t tail[19];
    byteorder::PutLE32(tail, uint32_t(renderMode));
    byteorder::PutLE32(tail + 4, uint32_t(motionLength));
    tail[8] = motion.Play_Forward;
    tail[9] = motion.Start_on_Screen;
    tail[10] = motion.End_off_Screen;
    byteorder::PutLE32(tail + 11, uint32_t(motion.Ease_In));
    byteorder::PutLE32(tail + 15, uint32_t(motion.Ease_Out));
    key->insert(key->end(), tail, tail + sizeof tail);
    return true;
}

Title* FindCachedTitle(int32_t count, const uint8_t* text) {
    ByteKeyCache::Key key;
    if (titles == nullptr || !TitleKey(count, text, &key)) return nullptr;
    return titles->FindTitle(key);
}

void CacheTitle(int32_t count, const uint8_t* text, Title* title) {
    ByteKeyCache::Key key;
    if (titles == nullptr || !TitleKey(count, text, &key)) return;
    titles->PutTitle(key, title);
}

Lumaret::SequenceRenderState* FindCachedSequenceState(int32_t keyLength, const uint8_t* keyBytes,
                                                      int32_t renderMode, int32_t motionLength,
                                                      const MotionSettings& motion, uint64_t content) {
    ByteKeyCache::Key key;
    if (states == nullptr || !SequenceKey(keyLength, keyBytes, renderMode, motionLength, motion, &key))
        return nullptr;
    return states->FindSequenceState(key, content);
}

void CacheSequenceState(Lumaret::SequenceRenderState* state, int32_t keyLength, const uint8_t* keyBytes,
                        int32_t renderMode, int32_t motionLength, const MotionSettings& motion,
                        uint64_t content) {
    ByteKeyCache::Key key;
    if (states == nullptr || !SequenceKey(keyLength, keyBytes, renderMode, motionLength, motion, &key))
        return;
    states->PutSequenceState(key, state, content);
}

} // namespace CG
