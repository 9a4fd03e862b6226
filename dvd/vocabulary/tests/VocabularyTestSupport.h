// Shared pieces of the vocabulary tests: the group list as a range, text-format round trips, typed values.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <variant>

#include "dvd/platform/base/text/NameAtom.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/vocabulary/KeyGroup.h"

namespace vocabtest {

struct GroupRange {
    const KeyGroupEntry* begin() const { return AllKeyGroupsBegin(); }
    const KeyGroupEntry* end() const { return AllKeyGroupsEnd(); }
};
inline GroupRange AllGroups() {
    return {};
}

// "unit/node" of a group, for failure messages.
inline std::string Label(const KeyGroupEntry& entry) {
    return std::string(entry.unit) + "/" + entry.group->nodeName->Text();
}

inline std::string WriteText(const AVTreeBase& root) {
    std::ostringstream out;
    out << root;
    return out.str();
}

inline NodePtr ParseText(const std::string& text) {
    std::istringstream in(text);
    return NodePtr(ParseAVTreeText(in));
}

// An empty named tree with a count held by the returned handle.
inline NodePtr NewTree(const std::string& name) {
    return NodePtr(new AVTree(InternName(name)));
}

// A value of one of the classes a key reads as.
using Value = std::variant<bool, int32_t, int64_t, double, std::string, std::u16string>;

inline Value Read(const AVTreeKey& key, const AVTreeBase& tree, const Value& as) {
    return std::visit(
        [&](const auto& v) -> Value { return FieldKey::Get<std::decay_t<decltype(v)>>(key, tree); }, as);
}

inline void Write(const AVTreeKey& key, AVTreeBase& tree, const Value& value) {
    std::visit([&](const auto& v) { FieldKey::Set<std::decay_t<decltype(v)>>(key, tree, v); }, value);
}

// The key's default in the class of its storage (wide strings and strings as 8-bit text); false
// for trees and arrays.
inline Value DefaultOf(const AVTreeKey& key) {
    switch (key.GetStorageClass()) {
    case StorageClass::Bool:
        return key.GetDefault<bool>();
    case StorageClass::Int:
        return key.GetDefault<int32_t>();
    case StorageClass::Int64:
        return key.GetDefault<int64_t>();
    case StorageClass::Float:
        return key.GetDefault<double>();
    case StorageClass::String:
        return key.GetDefault<std::string>();
    default:
        return false;
    }
}

inline bool IsScalar(const AVTreeKey& key) {
    return !key.IsTreeOrArray();
}

// Whether the node holds the key's value: a named child, or a static slot away from its default.
inline bool Stores(const AVTreeBase& node, const AVTreeKey& key) {
    if (node.AsMultiNode()->HasStaticContainer()) {
        return !AVTreeBase::IsAbsent(node.GetChildRefAt(static_cast<uint32_t>(key.GetSlotIndex())));
    }
    return node.FindConst(key.GetName()).IsValid();
}

} // namespace vocabtest
