// Key definitions and typed field access through them.
#include "dvd/tree/AVTreeKey.h"

#include <bit>
#include <cstring>
#include <new>

#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/tree/TreeInternal.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/undo/LoggedEdits.h"

// Everything a declaration form fixes besides the name.
struct AVTreeKey::Init {
    // The class picks the constructor's switch case, so each factory has to set it, directly or
    // through the factory it forwards to.
    int32_t storageClass = StorageClass::None;
    uint16_t flags = 0;
    // UsesSlot compares with exactly -1; a different negative index would pass that test and then
    // be cast to a huge uint32_t.
    int32_t slotIndex = -1;
    AVTreeSlot defaultBits;       // scalar classes other than string
    // The three views in this struct only borrow their text. The constructor copies it, so the
    // text must stay alive until the constructor returns.
    std::string_view defaultText; // string class
    // None also covers arrays with no typed elements. GetElement and SetElement then use T()
    // instead of the element default.
    int32_t elementClass = StorageClass::None;
    AVTreeSlot elementBits;            // element default other than string
    std::string_view elementText;      // element default of arrays of string
    std::string_view elementClassName; // arrays of a named element class
};

namespace {

// The caller owns the result. Failure to allocate either the string object or its characters ends
// in the same ThrowKVErr code, and the object is deleted before that second throw because nothing
// else holds it yet.
std::string* NewText(std::string_view text) {
    auto* copy = new (std::nothrow) std::string();
    if (copy == nullptr) ThrowKVErr(kErrOutOfMemory);
    try {
        copy->assign(text);
    } catch (const std::bad_alloc&) {
        delete copy;
        ThrowKVErr(kErrOutOfMemory);
    }
    return copy;
}

AVTreeSlot Bits(uint64_t raw) {
    AVTreeSlot slot;
    slot.raw = raw;
    return slot;
}

// The high word is widened before the shift, because shifting a 32-bit value by 32 is undefined.
// Words(0, 1072693248) gives 0x3FF0000000000000, the binary64 bits of 1.0.
uint64_t Words(uint32_t low, uint32_t high) {
    return (static_cast<uint64_t>(high) << 32) | low;
}

// A header of an element class, for reading a typed array's element default.
struct ElementHeader : AVTreeValueHeader {
    // An element default is kept inside a key whose own class is Array, so the key can't describe
    // it to SlotAs. This header, with an empty name and zero flags, supplies the element's class
    // instead.
    explicit ElementHeader(int32_t storageClass) : AVTreeValueHeader(NameAtom(), storageClass, 0) {}
};

} // namespace

// The base is built first with the storage class, and the String case below depends on that: it
// assigns through value_.stringValue, which must already point to a string.
AVTreeKey::AVTreeKey(std::string_view name, const Init& init)
    : AVTreeValue(InternName(name), init.storageClass, static_cast<uint16_t>(init.flags & kKeyFlagMask)),
      slotIndex_(init.slotIndex), elementClass_(init.elementClass), elementClassName_(init.elementClassName) {
    switch (init.storageClass) {
    case StorageClass::String:
        value_.stringValue->assign(init.defaultText);
        break;
    case StorageClass::Bool:
    case StorageClass::Int:
    case StorageClass::Int64:
    case StorageClass::Float:
        // One raw copy serves all four scalar classes because the factory has already laid the
        // default out in the form of its class.
        value_.raw = init.defaultBits.raw;
        break;
    default:
        break; // subtrees: no default
    }
    // elementDefault_ holds either an owned string pointer or plain bits, and elementClass_ alone
    // tells which. The destructor repeats this test, so the two must change together.
    if (elementClass_ == StorageClass::String) {
        elementDefault_.stringValue = NewText(init.elementText);
    } else {
        elementDefault_.raw = init.elementBits.raw;
    }
}

AVTreeKey::~AVTreeKey() {
    // Without the test, the bits of a bool, int or double element default would be deleted as if
    // they were a pointer.
    if (elementClass_ == StorageClass::String) delete elementDefault_.stringValue;
}

AVTreeKey AVTreeKey::MakeTree(std::string_view name, int32_t slotIndex) {
    Init init;
    init.storageClass = StorageClass::Tree;
    init.slotIndex = slotIndex;
    // AVTreeKey can't be copied, so the factories return an unnamed temporary that is built
    // directly in the caller's object. Returning a named local key would not compile.
    return AVTreeKey(name, init);
}

AVTreeKey AVTreeKey::MakeArray(std::string_view name, int32_t slotIndex) {
    Init init;
    init.storageClass = StorageClass::Array;
    init.slotIndex = slotIndex;
    return AVTreeKey(name, init);
}

AVTreeKey AVTreeKey::MakeArray(std::string_view name, std::string_view elementClass, int32_t slotIndex) {
    Init init;
    init.storageClass = StorageClass::Array;
    init.slotIndex = slotIndex;
    // Only the name is kept here; elementClass stays None, so the key counts as an array without
    // an element default.
    init.elementClassName = elementClass;
    return AVTreeKey(name, init);
}

AVTreeKey AVTreeKey::MakeBool(std::string_view name, bool defaultValue, uint16_t flags, int32_t slotIndex) {
    Init init;
    init.storageClass = StorageClass::Bool;
    init.flags = flags;
    init.slotIndex = slotIndex;
    init.defaultBits = Bits(defaultValue ? 1 : 0);
    return AVTreeKey(name, init);
}

AVTreeKey AVTreeKey::MakeBoolRef(std::string_view name, const bool& defaultValue, int32_t slotIndex) {
    return MakeBool(name, defaultValue, 0, slotIndex);
}

AVTreeKey AVTreeKey::MakeInt(std::string_view name, int32_t defaultValue, uint16_t flags, int32_t slotIndex) {
    // The cast keeps the 32 bits (-1 becomes 0xFFFFFFFF) and also selects the unsigned overload;
    // without it this function would call itself forever.
    return MakeInt(name, static_cast<uint32_t>(defaultValue), flags, slotIndex);
}

AVTreeKey AVTreeKey::MakeInt(std::string_view name, uint32_t defaultValue, uint16_t flags,
                             int32_t slotIndex) {
    AVTreeSlot bits;
    // The value is written through the 32-bit member, while the constructor copies raw, so this
    // relies on both members sharing storage.
    bits.intValue = defaultValue;
    Init init;
    init.storageClass = StorageClass::Int;
    init.flags = flags;
    init.slotIndex = slotIndex;
    init.defaultBits = bits;
    return AVTreeKey(name, init);
}

AVTreeKey AVTreeKey::MakeIntRef(std::string_view name, const int32_t& defaultValue, int32_t slotIndex) {
    return MakeInt(name, defaultValue, 0, slotIndex);
}

AVTreeKey AVTreeKey::MakeIntFromGlobal(std::string_view name, const int32_t& global) {
    return MakeInt(name, global, 0, -1);
}

AVTreeKey AVTreeKey::MakeInt64(std::string_view name, uint32_t defaultLow, uint32_t defaultHigh,
                               uint16_t flags, int32_t slotIndex) {
    Init init;
    init.storageClass = StorageClass::Int64;
    init.flags = flags;
    init.slotIndex = slotIndex;
    // For example, low 5 and high 0 give 5, and both words 0xFFFFFFFF give the bits of -1.
    init.defaultBits = Bits(Words(defaultLow, defaultHigh));
    return AVTreeKey(name, init);
}

AVTreeKey AVTreeKey::MakeInt64(std::string_view name, int64_t defaultValue, uint16_t flags,
                               int32_t slotIndex) {
    Init init;
    init.storageClass = StorageClass::Int64;
    init.flags = flags;
    init.slotIndex = slotIndex;
    init.defaultBits = Bits(static_cast<uint64_t>(defaultValue));
    return AVTreeKey(name, init);
}

AVTreeKey AVTreeKey::MakeDouble(std::string_view name, uint32_t defaultLow, uint32_t defaultHigh,
                                uint16_t flags, int32_t slotIndex) {
    Init init;
    init.storageClass = StorageClass::Float;
    init.flags = flags;
    init.slotIndex = slotIndex;
    init.defaultBits = Bits(Words(defaultLow, defaultHigh));
    return AVTreeKey(name, init);
}

AVTreeKey AVTreeKey::MakeDouble(std::string_view name, double defaultValue, uint16_t flags,
                                int32_t slotIndex) {
    Init init;
    init.storageClass = StorageClass::Float;
    init.flags = flags;
    init.slotIndex = slotIndex;
    // The bit pattern is kept as it is, including a NaN payload or negative zero. A numeric cast
    // would turn 1.5 into 1.
    init.defaultBits = Bits(std::bit_cast<uint64_t>(defaultValue));
    return AVTreeKey(name, init);
}

AVTreeKey AVTreeKey::MakeString(std::string_view name, std::string_view defaultText, uint16_t flags,
                                int32_t slotIndex) {
    Init init;
    init.storageClass = StorageClass::String;
    init.flags = flags;
    init.slotIndex = slotIndex;
    init.defaultText = defaultText;
    return AVTreeKey(name, init);
}

AVTreeKey AVTreeKey::MakeStringRef(std::string_view name, const std::string& defaultText, int32_t slotIndex) {
    return MakeString(name, defaultText, 0, slotIndex);
}

AVTreeKey AVTreeKey::MakeStringFromGlobal(std::string_view name, const std::string& global) {
    return MakeString(name, global, 0, -1);
}

AVTreeKey AVTreeKey::MakeWideString(std::string_view name, const std::u16string& defaultText, uint16_t flags,
                                    int32_t slotIndex) {
    // This local must outlive the constructor call below, since init.defaultText is only a view of
    // it.
    const std::string utf8 = WideToUtf8(defaultText);
    Init init;
    init.storageClass = StorageClass::String;
    init.flags = flags;
    init.slotIndex = slotIndex;
    init.defaultText = utf8;
    return AVTreeKey(name, init);
}

AVTreeKey AVTreeKey::MakeBoolArray(std::string_view name, bool elementDefault, uint16_t flags,
                                   int32_t slotIndex) {
    Init init;
    init.storageClass = StorageClass::Array;
    init.flags = flags;
    init.slotIndex = slotIndex;
    init.elementClass = StorageClass::Bool;
    // The flags above belong to the array key itself; the element default carries none.
    init.elementBits = Bits(elementDefault ? 1 : 0);
    return AVTreeKey(name, init);
}

AVTreeKey AVTreeKey::MakeIntArray(std::string_view name, int32_t elementDefault, uint16_t flags,
                                  int32_t slotIndex) {
    AVTreeSlot bits;
    bits.intValue = static_cast<uint32_t>(elementDefault);
    Init init;
    init.storageClass = StorageClass::Array;
    init.flags = flags;
    init.slotIndex = slotIndex;
    init.elementClass = StorageClass::Int;
    init.elementBits = bits;
    return AVTreeKey(name, init);
}

AVTreeKey AVTreeKey::MakeDoubleArray(std::string_view name, uint32_t elementDefaultLow,
                                     uint32_t elementDefaultHigh, uint16_t flags, int32_t slotIndex) {
    Init init;
    init.storageClass = StorageClass::Array;
    init.flags = flags;
    init.slotIndex = slotIndex;
    init.elementClass = StorageClass::Float;
    init.elementBits = Bits(Words(elementDefaultLow, elementDefaultHigh));
    return AVTreeKey(name, init);
}

AVTreeKey AVTreeKey::MakeStringArray(std::string_view name, std::string_view elementDefault, uint16_t flags,
                                     int32_t slotIndex) {
    Init init;
    init.storageClass = StorageClass::Array;
    init.flags = flags;
    init.slotIndex = slotIndex;
    init.elementClass = StorageClass::String;
    init.elementText = elementDefault;
    return AVTreeKey(name, init);
}

// The key is its own header here: it passes itself to SlotAs to say which class value_ has.
// Enumerations are turned into uint32_t by GetDefault before they get here.
template <class T> T AVTreeKey::GetDefaultValue() const {
    return SlotAs<T>(*this, value_);
}

void AVTreeKey::CopyDefault(const AVTreeKey& key, AVTreeSlot& slot) {
    // Assign is used rather than a copy of raw because a string slot holds a pointer to an owned
    // string; copying the bits would leave the key and the slot sharing one string.
    AVTreeValue::Assign(key, slot, nullptr, key.value_);
}

// ---- Field access ----------------------------------------------------------------------------------

namespace {

// Turns a leaf passed as the container into a TreeBadCast, so callers can use the reference
// without a null check.
AVTreeMultiNode& MultiNodeOf(AVTreeBase& tree) {
    AVTreeMultiNode* node = tree.AsMultiNode();
    if (node == nullptr) throw TreeBadCast("node is not array or tree");
    return *node;
}

const AVTreeMultiNode& MultiNodeOf(const AVTreeBase& tree) {
    // The const_cast selects the overload above, which would otherwise not be reached from here;
    // the return type puts the const back.
    return MultiNodeOf(const_cast<AVTreeBase&>(tree));
}

bool UsesSlot(const AVTreeKey& key, const AVTreeBase& tree) {
    // Both conditions are needed: a key with a slot index is still looked up by name in a tree
    // without a static container. MultiNodeOf runs first, so a leaf throws even when the key's
    // index is -1.
    return MultiNodeOf(tree).HasStaticContainer() && key.GetSlotIndex() != -1;
}

// The named child becomes a copy of `value`, or is removed when value is null, through the logged
// edit: recorded in `log` when it is bound, and fed to change notification. A named static slot is
// assigned (or reset) in place.
AVTreeRef SetNamedChild(AVTreeMultiNode& tree, const NameAtom& name, const AVTreeBase* value,
                        AVUndoAccessor* log) {
    // An unbound reference is how LogSetChild is told to remove the child. The const_cast is there
    // because AVTreeRef takes a non-const pointer.
    const AVTreeRef ref = value != nullptr ? AVTreeRef(const_cast<AVTreeBase*>(value)) : AVTreeRef();
    return AVUndo::LogSetChild(tree, name, ref, log);
}

// Returns a bare new node, so each caller must hand it on at once, to a NodePtr or to AddChild.
template <class T> AVTreeBase* NewLeaf(const NameAtom& name, const T& value) {
    return new AVTreeLeaf(name, value);
}

} // namespace

template <class T> T FieldKey::GetValue(const AVTreeKey& key, const AVTreeBase& tree) {
    // The key's default isn't consulted on this path; a slot goes back to it only through Reset.
    if (UsesSlot(key, tree)) return tree.GetAt<T>(static_cast<uint32_t>(key.GetSlotIndex()));
    const AVTreeBase::ConstChildIterator it = tree.FindConst(key.GetName());
    if (it.IsValid()) return RefAs<T>(it->Unconst());
    return key.GetDefault<T>();
}

template <class T>
void FieldKey::SetValue(const AVTreeKey& key, AVTreeBase& tree, const T& value, AVUndoAccessor* log,
                        uint16_t formatFlags) {
    if (UsesSlot(key, tree)) {
        const auto index = static_cast<uint32_t>(key.GetSlotIndex());
        if (log == nullptr) {
            tree.SetAt<T>(index, value);
            return;
        }
        // Through the logged edit of the child at the slot's index, which assigns the leaf's value.
        const NodePtr leaf = NewLeaf(NameAtom(), value);
        // The reference points at the node held by `leaf`, so that NodePtr has to stay in scope
        // for the whole call.
        AVUndo::LogSetChildAt(MultiNodeOf(tree), index, AVTreeRef(leaf.Get()), log);
        return;
    }
    // A named field at its default is stored as no child at all, so this test comes before the
    // comparison with the current value; otherwise a child that explicitly holds the default would
    // stay. With default 3, setting 5 inserts a leaf, setting 5 again stops at the next test, and
    // setting 3 removes the leaf, after which GetValue yields 3 from the key.
    if (key.GetDefault<T>() == value) {
        Reset(key, tree, log);
        return;
    }
    // On equality the child keeps its existing format flags, whatever formatFlags says. A double
    // NaN never compares equal, so setting one replaces the child each time. If the child is a
    // tree or array, this read throws and the child stays.
    if (GetValue<T>(key, tree) == value) return;
    const NodePtr leaf = NewLeaf(key.GetName(), value);
    const AVTreeRef child = SetNamedChild(MultiNodeOf(tree), key.GetName(), leaf.Get(), log);
    // The flags go on the child returned by the edit, not on `leaf`, because the tree holds a copy
    // of it.
    child.SetFormatFlags(formatFlags);
}

template <class T> T FieldKey::GetElement(const AVTreeKey& key, const AVTreeBase& tree, uint32_t index) {
    const AVTreeArray* array = FindArray(key, tree);
    // A missing array and an index past its end get the same answer. With an int array key whose
    // element default is 7 and two stored elements, index 5 reads as 7.
    if (array == nullptr || index >= array->ChildCount()) {
        if (key.GetElementClass() == StorageClass::None) return T();
        return SlotAs<T>(ElementHeader(key.GetElementClass()), key.GetElementDefaultSlot());
    }
    AVTreeRef element;
    array->GetChildRef(index, element);
    return RefAs<T>(element);
}

template <class T>
void FieldKey::SetElement(const AVTreeKey& key, AVTreeBase& tree, uint32_t index, const T& value,
                          AVUndoAccessor* log) {
    AVTreeArray* array = LocateArray(key, tree, log);
    // The references built in the loop take this header's address, so it is a named local that
    // lasts through the loop.
    const ElementHeader header(key.GetElementClass());
    // Runs until the count exceeds index. With one element stored and index 3, it adds leaves 1, 2
    // and 3, and the last of them is then overwritten with the value.
    while (array->ChildCount() <= index) {
        if (key.GetElementClass() == StorageClass::None) {
            array->AddChild(NewLeaf(NameAtom(), T()));
        } else {
            // The new leaf is built from a temporary reference that pairs the key's own default
            // slot with the element header, so the default needs no conversion to T.
            array->AddChild(new AVTreeLeaf(
                AVTreeRef(nullptr, const_cast<AVTreeSlot*>(&key.GetElementDefaultSlot()), &header, nullptr)));
        }
    }
    array->SetAt<T>(index, value);
}

void FieldKey::Reset(const AVTreeKey& key, AVTreeBase& tree, AVUndoAccessor* log) {
    AVTreeMultiNode& node = MultiNodeOf(tree);
    if (UsesSlot(key, tree)) {
        // The slot returns to its key's default (an index past the table raises std::out_of_range).
        AVUndo::LogSetChildAt(node, static_cast<uint32_t>(key.GetSlotIndex()), AVTreeRef(), log);
        return;
    }
    // The lookup keeps a reset of an absent child from reaching the logged edit at all.
    if (node.Find(key.GetName()).IsValid()) SetNamedChild(node, key.GetName(), nullptr, log);
}

bool FieldKey::Exists(const AVTreeKey& key, const AVTreeBase& tree) {
    if (UsesSlot(key, tree)) return true;
    return tree.FindConst(key.GetName()).IsValid();
}

AVTree* FieldKey::Locate(const AVTreeKey& key, AVTreeBase& tree, AVUndoAccessor* log) {
    AVTreeMultiNode& node = MultiNodeOf(tree);
    // Nothing is created on the slot path, and `log` isn't used.
    if (UsesSlot(key, tree)) return node.At(static_cast<uint32_t>(key.GetSlotIndex())).AsTree();
    AVTreeChildIterator it = node.Find(key.GetName());
    // Both a missing child and one of another kind fall through to the creation below, which puts
    // an empty tree under the key's name.
    if (AVTree* found = it.AsTree()) return found;
    const NodePtr empty = new AVTree(key.GetName());
    // The returned pointer must come from the edit's result. `empty` is only the pattern for the
    // copy, and edits made to it would not reach the tree.
    return SetNamedChild(node, key.GetName(), empty.Get(), log).AsTree();
}

// Works like Locate, but for arrays. SetElement depends on it to have an array to append to.
AVTreeArray* FieldKey::LocateArray(const AVTreeKey& key, AVTreeBase& tree, AVUndoAccessor* log) {
    AVTreeMultiNode& node = MultiNodeOf(tree);
    if (UsesSlot(key, tree)) return node.At(static_cast<uint32_t>(key.GetSlotIndex())).AsArray();
    AVTreeChildIterator it = node.Find(key.GetName());
    if (AVTreeArray* found = it.AsArray()) return found;
    const NodePtr empty = new AVTreeArray(key.GetName());
    return SetNamedChild(node, key.GetName(), empty.Get(), log).AsArray();
}

const AVTree* FieldKey::FindSubtree(const AVTreeKey& key, const AVTreeBase& tree) {
    const AVTreeBase::ConstChildIterator it =
        UsesSlot(key, tree) ? tree.GetChildRefAt(static_cast<uint32_t>(key.GetSlotIndex()))
                            : tree.FindConst(key.GetName());
    // Checked before the kind, so a slot whose subtree was never created yields null just like a
    // name with no child.
    if (AVTreeBase::IsAbsent(it)) return nullptr;
    return it.AsTree();
}

AVTree* FieldKey::FindSubtree(const AVTreeKey& key, AVTreeBase& tree) {
    // The static_cast selects the const overload; without it this function would call itself.
    // Casting the const away is sound because the caller's tree is not const.
    return const_cast<AVTree*>(FindSubtree(key, static_cast<const AVTreeBase&>(tree)));
}

const AVTreeArray* FieldKey::FindArray(const AVTreeKey& key, const AVTreeBase& tree) {
    const AVTreeBase::ConstChildIterator it = tree.FindConst(key.GetName());
    if (AVTreeBase::IsAbsent(it)) return nullptr;
    return it.AsArray();
}

AVTreeArray* FieldKey::FindArray(const AVTreeKey& key, AVTreeBase& tree) {
    // The casts do the same work as in the non-const FindSubtree.
    return const_cast<AVTreeArray*>(FindArray(key, static_cast<const AVTreeBase&>(tree)));
}

AVTree* FieldKey::InsertChild(const AVTreeKey& key, AVTreeBase& tree, const AVTreeBase* node,
                              AVUndoAccessor* log) {
    AVTreeMultiNode& multi = MultiNodeOf(tree);
    AVTreeRef child;
    if (UsesSlot(key, tree)) {
        // A null node resets a slot to its default, while on the named path below it removes the
        // child.
        const AVTreeRef value = node != nullptr ? AVTreeRef(const_cast<AVTreeBase*>(node)) : AVTreeRef();
        child = AVUndo::LogSetChildAt(multi, static_cast<uint32_t>(key.GetSlotIndex()), value, log);
    } else {
        child = SetNamedChild(multi, key.GetName(), node, log);
    }
    // The class is tested first because the node may be a leaf or an array, for which the edit
    // still takes place but the result is null.
    return child.GetStorageClass() == StorageClass::Tree ? child.AsTree() : nullptr;
}

std::string FieldKey::AppendName(const std::string& text, const AVTreeKey& key) {
    return text + key.GetNameText();
}

// The template bodies are in this source file, so other sources can link only against the types
// instantiated below; a new T needs its own line. Get, Set and GetDefault map enumerations to
// uint32_t in the header, but GetElement and SetElement don't, so those two must be called with a
// listed type.
#define CORVANE_FIELD_TYPED(T)                                                                               \
    template T AVTreeKey::GetDefaultValue<T>() const;                                                        \
    template T FieldKey::GetValue<T>(const AVTreeKey&, const AVTreeBase&);                                   \
    template void FieldKey::SetValue<T>(const AVTreeKey&, AVTreeBase&, const T&, AVUndoAccessor*, uint16_t); \
    template T FieldKey::GetElement<T>(const AVTreeKey&, const AVTreeBase&, uint32_t);                       \
    template void FieldKey::SetElement<T>(const AVTreeKey&, AVTreeBase&, uint32_t, const T&, AVUndoAccessor*);
CORVANE_FIELD_TYPED(bool)
CORVANE_FIELD_TYPED(int32_t)
CORVANE_FIELD_TYPED(uint32_t)
CORVANE_FIELD_TYPED(int64_t)
CORVANE_FIELD_TYPED(uint64_t)
CORVANE_FIELD_TYPED(double)
CORVANE_FIELD_TYPED(std::string)
CORVANE_FIELD_TYPED(std::u16string)
#undef CORVANE_FIELD_TYPED
