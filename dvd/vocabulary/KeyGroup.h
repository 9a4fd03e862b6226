// The frame of the engine vocabulary: prototype slots, name records, key groups and the list of all groups.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class AVTreeKey;
class EditorBase;

// Deletes a prototype editor. The editor classes sit above the vocabulary, so whoever installs a
// prototype hands over the way to delete it with it.
using PrototypeDeleter = void (*)(EditorBase* editor) noexcept;

// The prototype editor of a node type or element class. Null at load (constant-initialised, no
// start-up code); the schema classes fill it at engine initialisation. The slot owns the editor:
// a replacement deletes the earlier one, and so does unload. No lock: it is set only while no
// other engine thread runs.
class PrototypeSlot {
public:
    constexpr PrototypeSlot() noexcept = default;
    PrototypeSlot(const PrototypeSlot&) = delete;
    PrototypeSlot& operator=(const PrototypeSlot&) = delete;
    ~PrototypeSlot();

    EditorBase* Get() const noexcept { return editor_; }
    // Takes `editor` (null empties the slot) with its deleter, then deletes the editor held before
    // unless it is the same one. An editor without a deleter is never deleted by the slot.
    void Reset(EditorBase* editor = nullptr, PrototypeDeleter deleter = nullptr) noexcept;

private:
    EditorBase* editor_ = nullptr;
    PrototypeDeleter deleter_ = nullptr;
};

// A node-name or element-name record: the name under which the tree stores such nodes (a plain
// copy of its literal, not interned) and a prototype editor. An element-name record's prototype
// is the container editor that the schema classes register for the array or set; a node-name
// record's prototype stays null. Unload deletes the prototype first, then frees the text.
class NameRecord {
public:
    explicit NameRecord(const char* text) : text_(text) {}
    NameRecord(const NameRecord&) = delete;
    NameRecord& operator=(const NameRecord&) = delete;

    const std::string& Text() const noexcept { return text_; }
    const char* c_str() const noexcept { return text_.c_str(); }
    PrototypeSlot& Prototype() noexcept { return prototype_; }
    EditorBase* GetPrototype() const noexcept { return prototype_.Get(); }

private:
    const std::string text_;
    PrototypeSlot prototype_;
};

// The element-name record of one array or set key of a group; the key is null for an element name
// a group makes without a key of its own.
struct ElementRecord {
    const AVTreeKey* key;
    NameRecord* name;
};

// Everything a node type declares: its node-name record, its prototype slot, its key table (the
// addresses of its keys in slot order, as AVTreeMultiNode::SetStatic takes them) and the
// element-name records of its array and set keys. Constant-initialised; a type without keys has
// an empty table.
struct KeyGroup {
    const NameRecord* nodeName;
    PrototypeSlot* prototype;
    const AVTreeKey* const* firstKey;
    const AVTreeKey* const* lastKey;
    const ElementRecord* firstElement;
    const ElementRecord* lastElement;

    const AVTreeKey* const* begin() const noexcept { return firstKey; }
    const AVTreeKey* const* end() const noexcept { return lastKey; }
    std::size_t size() const noexcept { return static_cast<std::size_t>(lastKey - firstKey); }
};

// One row of an enumeration that a key stores as text: the text and the enumeration's code.
struct EnumText {
    const char* text;
    int32_t code;
};

// One entry of the list of every key group of the vocabulary: the source unit that declares the
// group, the schema namespace the group belongs to, and the group.
struct KeyGroupEntry {
    const char* unit;
    const char* schema;
    const KeyGroup* group;
};

// The key units (PreferenceKeys.h, TrackKeys.h, ...) declare one namespace <schema>::<node>Keys
// per node type, holding its prototype slot kPrototype, its node-name record kNodeName, one
// AVTreeKey per key named exactly as the key is stored, the element-name record <key>Element of
// each array and set key, and kGroup. Each unit builds its groups at load in that order and
// destroys them in reverse order at unload; nothing in a group depends on another unit.

// Every key group, unit by unit in declaration order. Constant data; any thread may read it.
const KeyGroupEntry* AllKeyGroupsBegin() noexcept;
const KeyGroupEntry* AllKeyGroupsEnd() noexcept;
