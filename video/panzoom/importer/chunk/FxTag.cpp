// Tag operations: each resolves its name in the tag's node and reads or writes one typed value.
#include "video/panzoom/importer/chunk/FxTag.h"

#include "video/panzoom/importer/chunk/ChunkStore.h"
#include "video/panzoom/importer/chunk/FxNode.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace panzoom {

// Gives name-based access to one node: each call resolves the name to an entry index through Find
// and passes that index to the node's typed read, while setters hand the name itself to the node's
// SetValue. The tag owns one reference to its node and gives it back here, which may destroy the
// node and write its directory. With a null node, reads give their fallback or 0 and setters give
// 0.
CFxTag::~CFxTag() {
    if (node_ != nullptr) {
        node_->Release();
    }
}

int32_t CFxTag::Find(const char* name) const {
    return node_ != nullptr ? node_->FindValue(name) : -1;
}

uint32_t CFxTag::GetSize(const char* name) {
    return node_ != nullptr ? node_->ValueSize(Find(name)) : 0;
}

std::unique_ptr<IFxTag> CFxTag::OpenTag(const char* name) {
    CFxNode* child = node_ != nullptr ? node_->OpenChild(name, true) : nullptr;
    if (child == nullptr) {
        return nullptr;
    }
    try {
        // OpenChild returned one reference, which the new tag takes over. If the tag cannot be
        // allocated, nobody else would release it, so the handler does.
        return std::make_unique<CFxTag>(child);
    } catch (const std::bad_alloc&) {
        child->Release();
        return nullptr;
    }
}

uint32_t CFxTag::GetString(const char* name, char* buffer, uint32_t bufferSize, const char* fallback) {
    if (node_ == nullptr) {
        if (buffer == nullptr || bufferSize == 0 || fallback == nullptr) {
            return 0;
        }
        const size_t copied = std::min<size_t>(std::strlen(fallback), bufferSize - 1);
        std::memcpy(buffer, fallback, copied);
        buffer[copied] = 0;
        return static_cast<uint32_t>(copied);
    }
    return node_->GetString(Find(name), buffer, bufferSize, fallback);
}

int CFxTag::SetString(const char* name, const char* text) {
    if (node_ == nullptr || text == nullptr) {
        return 0;
    }
    // The terminating zero is stored as well, so "abc" takes 4 bytes and an empty text 1. Entry
    // indexes start at 0, hence the test for >= 0.
    return node_->SetValue(name, kChunkString, text, static_cast<uint32_t>(std::strlen(text) + 1), true) >= 0;
}

int32_t CFxTag::GetInt(const char* name, int32_t fallback) {
    return node_ != nullptr ? node_->GetInt(Find(name), fallback) : fallback;
}

int CFxTag::SetInt(const char* name, int32_t value) {
    return node_ != nullptr && node_->SetValue(name, kChunkInt, &value, 4, true) >= 0;
}

double CFxTag::GetDouble(const char* name, double fallback) {
    return node_ != nullptr ? node_->GetDouble(Find(name), fallback) : fallback;
}

int CFxTag::SetDouble(const char* name, double value) {
    return node_ != nullptr && node_->SetValue(name, kChunkDouble, &value, 8, true) >= 0;
}

int CFxTag::GetBinary(const char* name, void* buffer, uint32_t length) {
    // A length of 0 is refused first, since a missing value also delivers 0 bytes and would
    // compare as equal.
    return node_ != nullptr && length != 0 &&
           node_->GetValue(Find(name), kChunkBinary, buffer, length) == length;
}

int CFxTag::SetBinary(const char* name, const void* data, uint32_t length) {
    return node_ != nullptr && node_->SetValue(name, kChunkBinary, data, length, true) >= 0;
}

} // namespace panzoom
