// Key definitions of the typed tree and typed access to the fields of tree nodes through them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "dvd/tree/AVTree.h"

// One field of a schema: name, storage class, flags, default and the field's fixed slot in its
// schema's key table (-1 when the key is used only by name). Keys are built once at start-up,
// before any tree uses them, are read-only afterwards (any thread may read them) and live until
// the program ends. Every form stores its declared flags AND 0xFFF9, so keys hold no format bits
// (a key declared with 4 holds 0).
//
// Keys are declared through the factory functions below, one per declaration form:
//   const AVTreeKey kVersion = AVTreeKey::MakeInt("Version", 3, 0, 2);
class AVTreeKey : public AVTreeValue {
public:
    AVTreeKey(const AVTreeKey&) = delete;
    AVTreeKey& operator=(const AVTreeKey&) = delete;
    // Frees an owned default text (and element default text); releases the name.
    ~AVTreeKey();

    // Subtree keys: no default (null).
    static AVTreeKey MakeTree(std::string_view name, int32_t slotIndex);
    static AVTreeKey MakeArray(std::string_view name, int32_t slotIndex);
    // An array whose elements are nodes of the named class (kept as text after the slot index).
    static AVTreeKey MakeArray(std::string_view name, std::string_view elementClass, int32_t slotIndex);

    static AVTreeKey MakeBool(std::string_view name, bool defaultValue, uint16_t flags, int32_t slotIndex);
    // Reads the referenced default once, now; flags 0.
    static AVTreeKey MakeBoolRef(std::string_view name, const bool& defaultValue, int32_t slotIndex);

    // One form for signed, unsigned and enumerated 32-bit values; all store the same 32 bits.
    static AVTreeKey MakeInt(std::string_view name, int32_t defaultValue, uint16_t flags, int32_t slotIndex);
    static AVTreeKey MakeInt(std::string_view name, uint32_t defaultValue, uint16_t flags, int32_t slotIndex);
    template <class E, typename = std::enable_if_t<std::is_enum_v<E>>>
    static AVTreeKey MakeInt(std::string_view name, E defaultValue, uint16_t flags, int32_t slotIndex) {
        return MakeInt(name, static_cast<uint32_t>(defaultValue), flags, slotIndex);
    }
    static AVTreeKey MakeIntRef(std::string_view name, const int32_t& defaultValue, int32_t slotIndex);
    // The global's value now is the default; flags 0, slot index -1. The global must be built
    // before the key.
    static AVTreeKey MakeIntFromGlobal(std::string_view name, const int32_t& global);

    // The default as its low and high 32-bit words.
    static AVTreeKey MakeInt64(std::string_view name, uint32_t defaultLow, uint32_t defaultHigh,
                               uint16_t flags, int32_t slotIndex);
    static AVTreeKey MakeInt64(std::string_view name, int64_t defaultValue, uint16_t flags,
                               int32_t slotIndex);

    // The default's binary64 bits as low and high 32-bit words (0, 1072693248 is 1.0).
    static AVTreeKey MakeDouble(std::string_view name, uint32_t defaultLow, uint32_t defaultHigh,
                                uint16_t flags, int32_t slotIndex);
    static AVTreeKey MakeDouble(std::string_view name, double defaultValue, uint16_t flags,
                                int32_t slotIndex);

    // The default text is copied whole (embedded zero bytes kept). A string that cannot be
    // allocated raises KV_X 'KVer' 1.
    static AVTreeKey MakeString(std::string_view name, std::string_view defaultText, uint16_t flags,
                                int32_t slotIndex);
    static AVTreeKey MakeStringRef(std::string_view name, const std::string& defaultText, int32_t slotIndex);
    // The constant's text now is the default; flags 0, slot index -1.
    static AVTreeKey MakeStringFromGlobal(std::string_view name, const std::string& global);
    // A 16-bit default is stored as UTF-8, each unit encoded on its own.
    static AVTreeKey MakeWideString(std::string_view name, const std::u16string& defaultText, uint16_t flags,
                                    int32_t slotIndex);

    // Arrays whose elements are leaves of one class; the element default is the value of an
    // element that is not stored.
    static AVTreeKey MakeBoolArray(std::string_view name, bool elementDefault, uint16_t flags,
                                   int32_t slotIndex);
    static AVTreeKey MakeIntArray(std::string_view name, int32_t elementDefault, uint16_t flags,
                                  int32_t slotIndex);
    static AVTreeKey MakeDoubleArray(std::string_view name, uint32_t elementDefaultLow,
                                     uint32_t elementDefaultHigh, uint16_t flags, int32_t slotIndex);
    static AVTreeKey MakeStringArray(std::string_view name, std::string_view elementDefault, uint16_t flags,
                                     int32_t slotIndex);

    int32_t GetSlotIndex() const noexcept { return slotIndex_; }
    const AVTreeSlot& GetDefaultSlot() const noexcept { return value_; }
    // Storage class of a typed array's elements; StorageClass::None for other keys.
    int32_t GetElementClass() const noexcept { return elementClass_; }
    const AVTreeSlot& GetElementDefaultSlot() const noexcept { return elementDefault_; }
    // The element class name of a MakeArray(name, elementClass, slot) key; empty otherwise.
    const std::string& GetElementClassName() const noexcept { return elementClassName_; }

    // The default converted to T (bool, int32_t, uint32_t, int64_t, uint64_t, double, std::string,
    // std::u16string, or an enumeration read as uint32_t).
    template <class T> T GetDefault() const {
        if constexpr (std::is_enum_v<T>) {
            return static_cast<T>(GetDefaultValue<uint32_t>());
        } else {
            return GetDefaultValue<T>();
        }
    }

    // Writes the key's default into a slot of the key's class (a subtree slot is released and
    // nulled).
    static void CopyDefault(const AVTreeKey& key, AVTreeSlot& slot);

private:
    struct Init;
    AVTreeKey(std::string_view name, const Init& init);
    template <class T> T GetDefaultValue() const;

    int32_t slotIndex_ = -1;
    int32_t elementClass_ = StorageClass::None;
    AVTreeSlot elementDefault_;    // typed arrays; an owned string for arrays of string
    std::string elementClassName_; // arrays of a named element class
};

// Typed access to the field a key names in a tree node. T is bool, int32_t ("long"), uint32_t
// ("unsigned long"), an enumeration (stored as uint32_t), uint64_t (int64 class), double,
// std::string or std::u16string (stored as UTF-8). Values compare as T: numbers by value, strings
// by contents, 16-bit strings after conversion.
//
// The undo accessor names the log an edit is to be recorded in (unbound: not recorded). Edits go
// through the logged edits of the undo layer (AVUndo::LogSetChild for named children,
// AVUndo::LogSetChildAt for static slots), which record the change when the accessor is bound and
// feed change notification. Set without an accessor (null) writes a static slot directly.
struct FieldKey {
    // Static tree and a slot index: the slot. Otherwise the child named like the key converted
    // to T (a tree or array child raises the bad cast of AVTreeRef's reads), or the key's default
    // converted to T when there is no such child.
    template <class T> static T Get(const AVTreeKey& key, const AVTreeBase& tree) {
        if constexpr (std::is_enum_v<T>) {
            return static_cast<T>(GetValue<uint32_t>(key, tree));
        } else {
            return GetValue<T>(key, tree);
        }
    }
    // Static tree and a slot index: the slot is written (the key's class must be T's; format
    // flags are not applied) and the tree marked changed; with an accessor through the logged
    // edit of the child at the slot's index. Otherwise: the key's default removes the
    // child; the current value changes nothing; any other value replaces or inserts the child as
    // a new leaf named like the key, whose format bits are then set to formatFlags.
    template <class T>
    static void Set(const AVTreeKey& key, AVTreeBase& tree, const T& value, AVUndoAccessor* log = nullptr,
                    uint16_t formatFlags = 0) {
        if constexpr (std::is_enum_v<T>) {
            SetValue<uint32_t>(key, tree, static_cast<uint32_t>(value), log, formatFlags);
        } else {
            SetValue<T>(key, tree, value, log, formatFlags);
        }
    }

    // Typed arrays: element `index` of the array field, or the key's element default when the
    // array or the element does not exist.
    template <class T> static T GetElement(const AVTreeKey& key, const AVTreeBase& tree, uint32_t index);
    // Appends element-default leaves until the index exists, then sets the element.
    template <class T>
    static void SetElement(const AVTreeKey& key, AVTreeBase& tree, uint32_t index, const T& value,
                           AVUndoAccessor* log = nullptr);

    // The field returns to its default: a static slot is reset, a named child removed.
    static void Reset(const AVTreeKey& key, AVTreeBase& tree, AVUndoAccessor* log = nullptr);
    // True for a static tree and a key with a slot index; otherwise whether the named child exists.
    static bool Exists(const AVTreeKey& key, const AVTreeBase& tree);
    // The subtree of a tree key, created when missing (a child of another kind is replaced).
    static AVTree* Locate(const AVTreeKey& key, AVTreeBase& tree, AVUndoAccessor* log = nullptr);
    static AVTreeArray* LocateArray(const AVTreeKey& key, AVTreeBase& tree, AVUndoAccessor* log = nullptr);
    // Read-only: the subtree, or null when absent (a static slot whose subtree was never created
    // is absent) or of another kind.
    static AVTree* FindSubtree(const AVTreeKey& key, AVTreeBase& tree);
    static const AVTree* FindSubtree(const AVTreeKey& key, const AVTreeBase& tree);
    // By name only.
    static AVTreeArray* FindArray(const AVTreeKey& key, AVTreeBase& tree);
    static const AVTreeArray* FindArray(const AVTreeKey& key, const AVTreeBase& tree);
    // Sets `node` (a copy of it) as the field's child; the resulting child as an AVTree (null when
    // it is another kind). The caller keeps its node.
    static AVTree* InsertChild(const AVTreeKey& key, AVTreeBase& tree, const AVTreeBase* node,
                               AVUndoAccessor* log = nullptr);
    // text followed by the key's name.
    static std::string AppendName(const std::string& text, const AVTreeKey& key);

private:
    template <class T> static T GetValue(const AVTreeKey& key, const AVTreeBase& tree);
    template <class T>
    static void SetValue(const AVTreeKey& key, AVTreeBase& tree, const T& value, AVUndoAccessor* log,
                         uint16_t formatFlags);
};
