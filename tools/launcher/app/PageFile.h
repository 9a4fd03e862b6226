// Reading the page file: a child node held for one look, and typed reads by name in which a value of
// another type counts as missing.
#pragma once

#include "video/panzoom/importer/chunk/ChunkStore.h"
#include "video/panzoom/importer/chunk/FxNode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace launcher {

// The most pixels a page, trigger or bitmap may have: 32-bit pixels within 2^31 - 1 bytes.
inline constexpr int64_t kMostPixels = (int64_t{1} << 31) / 4 - 1;

inline int32_t GetLeInt32(const uint8_t* bytes) {
    return int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                   uint32_t(bytes[3]) << 24);
}

// x + y held to the 32-bit range (rectangles from a page file's x and width).
inline int32_t SaturatedSum(int32_t x, int32_t y) {
    const int64_t sum = int64_t(x) + y;
    return int32_t(sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : sum);
}

// Typed reads by name on a node (not owned); a value of another type counts as missing.
class NodeReader {
public:
    explicit NodeReader(panzoom::CFxNode* node) : node_(node) {}

    explicit operator bool() const { return node_ != nullptr; }
    panzoom::CFxNode* get() const { return node_; }
    panzoom::CFxNode* operator->() const { return node_; }

    bool Has(const char* name, int32_t type) const { return Entry(name, type) >= 0; }
    // A string value cut to at most `most` characters, else the fallback.
    std::string String(const char* name, uint32_t most, const char* fallback) const {
        const int32_t entry = Entry(name, panzoom::kChunkString);
        if (entry < 0) return fallback;
        std::vector<char> buffer(size_t(most) + 1, '\0');
        if (node_->GetString(entry, buffer.data(), most + 1, nullptr) == 0) return fallback;
        return buffer.data();
    }
    // A string value whole (up to its first NUL); "" when there is none.
    std::string WholeString(const char* name) const {
        const int32_t entry = Entry(name, panzoom::kChunkString);
        if (entry < 0) return "";
        const uint32_t size = node_->ValueSize(entry);
        return size == 0 ? std::string() : String(name, size, "");
    }
    int32_t Int(const char* name, int32_t fallback) const {
        const int32_t entry = Entry(name, panzoom::kChunkInt);
        return entry < 0 ? fallback : node_->GetInt(entry, fallback);
    }
    // A binary value whole; false when there is none.
    bool Binary(const char* name, std::vector<uint8_t>* bytes) const {
        const int32_t entry = Entry(name, panzoom::kChunkBinary);
        if (entry < 0) return false;
        bytes->assign(node_->ValueSize(entry), 0);
        if (bytes->empty()) return true;
        return node_->GetValue(entry, panzoom::kChunkBinary, bytes->data(), uint32_t(bytes->size())) ==
               bytes->size();
    }

protected:
    int32_t Entry(const char* name, int32_t type) const {
        if (node_ == nullptr) return -1;
        const int32_t entry = node_->FindValue(name);
        return entry >= 0 && node_->OwnedEntryType(entry) == type ? entry : -1;
    }

    panzoom::CFxNode* node_ = nullptr;
};

// A child node of a parent (exact, case-sensitive name), opened only when it is there and is a node
// (the page file is never written), released when this ends.
class PageNode : public NodeReader {
public:
    PageNode(panzoom::CFxNode* parent, const char* name) : NodeReader(nullptr) {
        if (parent == nullptr) return;
        const int32_t entry = parent->FindValue(name);
        if (entry >= 0 && parent->OwnedEntryType(entry) == panzoom::kChunkNode)
            node_ = parent->OpenChild(name, true);
    }
    // A node opened by the caller, released when this ends.
    explicit PageNode(panzoom::CFxNode* taken) : NodeReader(taken) {}
    ~PageNode() {
        if (node_ != nullptr) node_->Release();
    }
    PageNode(const PageNode&) = delete;
    PageNode& operator=(const PageNode&) = delete;
};

} // namespace launcher
