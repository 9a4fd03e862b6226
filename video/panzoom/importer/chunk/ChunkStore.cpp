// Index, entries and open nodes of a chunk store; the data itself moves through the derived stores.
#include "video/panzoom/importer/chunk/ChunkStore.h"

#include "video/panzoom/importer/chunk/FxNode.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <string>

namespace panzoom {

bool ChunkTypeHasData(int32_t type) {
    return type == kChunkNode || type == kChunkBinary || type == kChunkString || type == kChunkWideString;
}

CChunkStore::~CChunkStore() {
    // The derived destructors have closed the store; whatever nodes are left lose their store.
    for (CFxNode* node : openNodes_) {
        node->Detach();
    }
}

bool CChunkStore::DataInArea(const ChunkEntry& entry) const {
    return uint64_t{entry.offset} + entry.size <= dataBytes_;
}

bool CChunkStore::ResizeIndex(size_t count) {
    try {
        if (count > entries_.capacity()) {
            entries_.reserve((count / 8 + 1) * 8);
        }
        entries_.resize(count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool CChunkStore::OpenRoot() {
    if (entries_.empty() && !readOnly_) {
        if (!ResizeIndex(1)) {
            return false;
        }
        entries_[0] = {kChunkNode, -1, 0, 0};
        firstFree_ = 1;
    }
    flags_ = 0;
    if (entries_.empty()) {
        return true; // read-only and empty: no root
    }
    root_ = OpenNode(0);
    return root_ != nullptr;
}

void CChunkStore::Shutdown() {
    if (open_ && !ReleaseRoot()) {
        Close();
    }
}

int CChunkStore::ReleaseRoot() {
    if (root_ != nullptr) {
        CFxNode* root = root_;
        root_ = nullptr;
        ReleaseNode(root);
    } else if (open_ && openNodes_.empty()) {
        Close();
    }
    return open_ ? 0 : 1;
}

void CChunkStore::Close() {
    for (CFxNode* node : openNodes_) {
        node->Detach();
    }
    openNodes_.clear();
    openNodes_.shrink_to_fit();
    entries_.clear();
    entries_.shrink_to_fit();
    root_ = nullptr;
    flags_ = 0;
    firstFree_ = 0;
    dataBytes_ = 0;
    open_ = false;
    readOnly_ = true;
}

int32_t CChunkStore::NewEntry(int32_t type, int32_t owner) {
    if (!open_ || readOnly_ || type < kChunkNode || type > kChunkWideString) {
        return -1;
    }
    int32_t index = std::max(firstFree_, 0);
    while (index < EntryCount() && entries_[static_cast<size_t>(index)].type != kChunkFree) {
        ++index;
    }
    if (index == EntryCount()) {
        if (index == INT32_MAX || !ResizeIndex(entries_.size() + 1)) {
            return -1;
        }
    }
    entries_[static_cast<size_t>(index)] = {type, owner, 0, 0};
    flags_ |= kChunkIndexChanged;
    firstFree_ = index + 1;
    return index;
}

int CChunkStore::DeleteEntry(int32_t index) {
    if (!open_ || readOnly_ || !ValidIndex(index)) {
        return 0;
    }
    ChunkEntry& entry = entries_[static_cast<size_t>(index)];
    if (entry.type == kChunkNode) {
        for (const CFxNode* node : openNodes_) {
            if (node->Index() == index) {
                return 0;
            }
        }
        // A directory whose slot count is not 0 still lists children.
        if (entry.size >= 4) {
            uint8_t head[4] = {};
            if (!ReadData(index, head, 4) || (head[0] | head[1] | head[2] | head[3]) != 0) {
                return 0;
            }
        }
    }
    if (ChunkTypeHasData(entry.type) && entry.size != 0) {
        ReleaseData(index);
    }
    entries_[static_cast<size_t>(index)] = {kChunkFree, 0, 0, 0};
    firstFree_ = std::min(firstFree_, index);
    flags_ |= kChunkIndexChanged;
    return 1;
}

int32_t CChunkStore::EntryType(int32_t index) const {
    return open_ && ValidIndex(index) ? entries_[static_cast<size_t>(index)].type : 0;
}

int32_t CChunkStore::EntryOwner(int32_t index) const {
    return open_ && ValidIndex(index) ? entries_[static_cast<size_t>(index)].owner : 0;
}

uint32_t CChunkStore::ValueSize(int32_t index) const {
    if (!open_ || !ValidIndex(index)) {
        return 0;
    }
    const ChunkEntry& entry = entries_[static_cast<size_t>(index)];
    switch (entry.type) {
    case kChunkInt:
        return 4;
    case kChunkInline8:
    case kChunkDouble:
        return 8;
    default:
        // A size the index declares counts only when the file holds its bytes: readers size their
        // buffers from it.
        return ChunkTypeHasData(entry.type) && DataInArea(entry) ? entry.size : 0;
    }
}

uint32_t CChunkStore::GetValue(int32_t index, int32_t type, void* out, uint32_t size) {
    if (!open_ || !ValidIndex(index) || out == nullptr) {
        return 0;
    }
    const ChunkEntry& entry = entries_[static_cast<size_t>(index)];
    if (entry.type != type || type == kChunkFree) {
        return 0;
    }
    if (type == kChunkInt) {
        if (size < 4) {
            return 0;
        }
        const int32_t value = static_cast<int32_t>(entry.offset);
        std::memcpy(out, &value, 4);
        return 4;
    }
    if (type == kChunkInline8 || type == kChunkDouble) {
        if (size < 8) {
            return 0;
        }
        const uint64_t value = (uint64_t{entry.size} << 32) | entry.offset;
        std::memcpy(out, &value, 8);
        return 8;
    }
    const uint32_t length = std::min(size, entry.size);
    if (length == 0 || !DataInArea(entry) || !ReadData(index, out, length)) {
        return 0;
    }
    return length;
}

int CChunkStore::SetValue(int32_t index, int32_t type, const void* data, uint32_t length) {
    if (!open_ || readOnly_ || !ValidIndex(index) || data == nullptr) {
        return 0;
    }
    ChunkEntry& entry = entries_[static_cast<size_t>(index)];
    if (entry.type != type || type == kChunkFree) {
        return 0;
    }
    switch (type) {
    case kChunkInt: {
        int32_t value = 0;
        std::memcpy(&value, data, 4);
        entry.offset = static_cast<uint32_t>(value);
        entry.size = 0;
        flags_ |= kChunkIndexChanged;
        return 1;
    }
    case kChunkInline8:
    case kChunkDouble: {
        uint64_t value = 0;
        std::memcpy(&value, data, 8);
        entry.offset = static_cast<uint32_t>(value);
        entry.size = static_cast<uint32_t>(value >> 32);
        flags_ |= kChunkIndexChanged;
        return 1;
    }
    case kChunkString:
        length = static_cast<uint32_t>(std::strlen(static_cast<const char*>(data)) + 1);
        break;
    case kChunkWideString:
        length = static_cast<uint32_t>(
            2 * (std::char_traits<char16_t>::length(static_cast<const char16_t*>(data)) + 1));
        break;
    default:
        break;
    }
    return WriteData(index, data, length) ? 1 : 0;
}

CFxNode* CChunkStore::OpenNode(int32_t index) {
    if (!open_ || !ValidIndex(index) || entries_[static_cast<size_t>(index)].type != kChunkNode) {
        return nullptr;
    }
    for (auto it = openNodes_.rbegin(); it != openNodes_.rend(); ++it) {
        if ((*it)->Index() == index) {
            (*it)->AddRef();
            return *it;
        }
    }
    CFxNode* node = nullptr;
    try {
        node = new CFxNode(this, index);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (!node->Attached()) {
        // Not registered, or its directory could not be read: it goes without touching the store.
        RemoveOpenNode(node);
        node->Detach();
        delete node;
        return nullptr;
    }
    return node;
}

void CChunkStore::ReleaseNode(CFxNode* node) {
    if (node != nullptr) {
        node->Release();
    }
}

void CChunkStore::AddOpenNode(CFxNode* node) {
    if (openNodes_.size() == openNodes_.capacity()) {
        openNodes_.reserve(openNodes_.capacity() + 10);
    }
    openNodes_.push_back(node);
}

void CChunkStore::RemoveOpenNode(CFxNode* node) {
    auto it = std::find(openNodes_.begin(), openNodes_.end(), node);
    if (it != openNodes_.end()) {
        openNodes_.erase(it);
    }
}

} // namespace panzoom
