// Child paths: reaching a nested child by a text of names and indices, and naming a node by its path.
// Paths look like "Tracks/1/Name", "Tracks[1].Name" or "Tracks.1{Name}".
#include "dvd/tree/AVTree.h"
#include "dvd/tree/NameChars.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Iterator = AVTreeBase::ChildIterator;

// A component (name or index) is cut after this many characters; the rest starts the next component.
constexpr std::size_t kMaxComponent = 63;

using treechars::IsDigit;
using treechars::IsNameChar;
using treechars::IsNameStart;

bool IsStorage(const Iterator& item, int32_t storageClass) {
    return item.GetRef().GetStorageClass() == storageClass;
}
bool IsTreeOrArray(const Iterator& item) {
    return IsStorage(item, StorageClass::Tree) || IsStorage(item, StorageClass::Array);
}

// Reads one component at path[i] (advancing i past it) and looks it up among the children of the item
// reached so far, which must be a tree or an array. A static tree or array slot gets its empty subtree
// here. Yields an invalid iterator when nothing is found or no component starts at i.
Iterator LookUpComponent(const Iterator& item, std::string_view path, std::size_t& i) {
    if (i >= path.size()) return Iterator();
    AVTreeMultiNode* node = item.GetRef().AsMultiNode();
    const std::size_t end = std::min(path.size(), i + kMaxComponent);
    if (IsNameStart(path[i])) {
        char name[kMaxComponent + 1];
        std::size_t length = 0;
        while (i < end && IsNameChar(path[i])) name[length++] = path[i++];
        name[length] = '\0';
        return node->Find(name);
    }
    if (IsDigit(path[i])) {
        // Indices beyond 32 bits saturate, which no container reaches.
        uint32_t index = 0;
        bool overflow = false;
        for (; i < end && IsDigit(path[i]); ++i) {
            const uint32_t digit = static_cast<uint32_t>(path[i] - '0');
            if (index > (UINT32_MAX - digit) / 10) overflow = true;
            if (!overflow) index = index * 10 + digit;
        }
        return node->GetChildRefAt(overflow ? UINT32_MAX : index);
    }
    return Iterator();
}

// Walks the path from `start`; an invalid iterator when it leads to no existing child. Lookups may
// raise the not-unique error of an array holding several children of a name.
Iterator WalkPath(AVTreeBase& start, std::string_view path) {
    Iterator current{AVTreeRef(&start)};
    std::size_t i = 0;
    // An item reached by a lookup is a child of its container exactly when its reference is not empty.
    while (!current.GetRef().IsEmpty() && i < path.size()) {
        const char c = path[i];
        if (IsNameChar(c)) {
            if (!IsTreeOrArray(current)) return Iterator();
            current = LookUpComponent(current, path, i);
        } else if (c == '[' || c == '{') {
            const bool wantArray = c == '[';
            ++i;
            if (!IsStorage(current, wantArray ? StorageClass::Array : StorageClass::Tree)) return Iterator();
            current = LookUpComponent(current, path, i);
            if (current.GetRef().IsEmpty()) return Iterator();
            if (i >= path.size() || path[i] != (wantArray ? ']' : '}')) return Iterator();
            ++i;
        } else if (c == '/' || c == '.') {
            ++i;
            if (!IsTreeOrArray(current)) return Iterator();
        } else {
            return Iterator();
        }
    }
    return current.GetRef().IsEmpty() ? Iterator() : current;
}

// The read-only lookups walk the same way as the writable ones: besides the subtrees of static slots
// that every walk creates (and the name index an array builds for lookups), a walk changes nothing.
Iterator WalkConstPath(const AVTreeBase& start, std::string_view path) {
    return WalkPath(const_cast<AVTreeBase&>(start), path);
}

[[noreturn]] void RaiseNotFound(std::string_view path) {
    throw std::runtime_error("Named item (" + std::string(path) + ") not found in container");
}

std::string_view PathOf(const char* path) {
    return path != nullptr ? std::string_view(path) : std::string_view();
}

} // namespace

AVTreeBase::ChildIterator AVTreeBase::FindPath(std::string_view path) {
    return WalkPath(*this, path);
}

AVTreeBase::ConstChildIterator AVTreeBase::FindConstPath(std::string_view path) const {
    return WalkConstPath(*this, path);
}

bool AVTreeBase::HasPath(std::string_view path) const {
    const Iterator found = WalkConstPath(*this, path);
    const AVTreeRef& ref = found.GetRef();
    if (ref.IsEmpty()) return false;
    // Only a static slot can be absent; a node reached by the walk is present.
    if (ref.Node() != nullptr) return true;
    return !IsAbsent(ConstChildIterator(found));
}

std::string AVTreeBase::GetPathText() const {
    // Built from the root down without recursion, so that deep trees cannot exhaust the stack.
    std::vector<const AVTreeBase*> chain;
    for (const AVTreeBase* node = this; node != nullptr; node = node->GetParent()) chain.push_back(node);
    std::string text = chain.back()->GetNameText();
    for (std::size_t k = chain.size() - 1; k-- > 0;) {
        const AVTreeBase* node = chain[k];
        text += '/';
        if (!node->GetName().IsNull()) {
            text += node->GetNameText();
        } else {
            char digits[16];
            const uint32_t index = node->GetParent()->IndexOf(ConstAVTreeRef(node));
            const auto result = std::to_chars(digits, digits + sizeof digits, index);
            text.append(digits, result.ptr);
        }
    }
    return text;
}

AVTreeRef AVTreeMultiNode::GetChild(const char* path) {
    const Iterator found = WalkPath(*this, PathOf(path));
    if (found.GetRef().IsEmpty()) RaiseNotFound(PathOf(path));
    return found.GetRef();
}

AVTreeRef AVTreeMultiNode::GetChild(const std::string& path) {
    const Iterator found = WalkPath(*this, path);
    if (found.GetRef().IsEmpty()) RaiseNotFound(path);
    return found.GetRef();
}

ConstAVTreeRef AVTreeMultiNode::GetConstChild(const char* path) const {
    const Iterator found = WalkConstPath(*this, PathOf(path));
    if (found.GetRef().IsEmpty()) RaiseNotFound(PathOf(path));
    return found.GetRef();
}

ConstAVTreeRef AVTreeMultiNode::GetConstChild(const std::string& path) const {
    const Iterator found = WalkConstPath(*this, path);
    if (found.GetRef().IsEmpty()) RaiseNotFound(path);
    return found.GetRef();
}
