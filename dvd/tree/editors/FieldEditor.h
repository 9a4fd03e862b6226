// Field editors: typed, range-checked access to the one value a key definition names in a tree node.
#pragma once

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>

#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/editors/EditorBase.h"

// Raises std::range_error "FieldEditor<>::Set() : field <key name> out of range".
[[noreturn]] void ThrowFieldOutOfRange(const AVTreeKey& key);

// The value types a field editor may have: bool, int32_t (the engine's 32-bit "long" and "int"),
// uint32_t ("unsigned long"), uint64_t, double, std::string, std::u16string, and enumerations
// (stored as 32-bit ints, with the codes of the schema that declares the field).
//
// A field editor is an editor over the locator of the editor it is made from, plus the field's key
// (a static object, not owned). Like every editor it registers with its node's cache while it
// lives: schema accessors build one on the stack per call.
template <class T> class BaseFieldEditor : public EditorBase {
public:
    using ValueType = T;

    BaseFieldEditor(const EditorBase& editor, const AVTreeKey& key) : EditorBase(editor), key_(&key) {}
    BaseFieldEditor(const BaseFieldEditor& other) = default;
    BaseFieldEditor& operator=(const BaseFieldEditor& other) = default;
    ~BaseFieldEditor() override = default;

    // Slots 0 to 4 as EditorBase (Clone stays pure here; GetClassName is "EditorBase").

    // 5: the static slot's value, else the named child's, else the key's default, converted to T.
    // An unbound editor or an array node raises BadEditorExcept; a stored value that cannot be
    // read as T raises the tree's bad cast.
    virtual T Get() const { return FieldKey::Get<T>(*key_, AsTree()); }
    // 6: a value IsValueValid rejects raises std::range_error (ThrowFieldOutOfRange) before
    // anything else, even on an unbound editor; then the node must be a tree (as Get) and the
    // value is stored: a static slot in place; in a dynamic node the key's default removes the
    // child, an unchanged value writes nothing, another value replaces the child with a leaf
    // carrying the key's format bits.
    virtual void Set(const T& value) {
        if (!IsValueValid(value)) ThrowFieldOutOfRange(*key_);
        FieldKey::Set<T>(*key_, AsTree(), value, Log(), FormatFlags());
    }
    virtual T GetMin() const = 0;                        // 7
    virtual T GetMax() const = 0;                        // 8
    virtual bool IsValueValid(const T& value) const = 0; // 9
    // 10: the key's name equals the text exactly (case-sensitive).
    virtual bool IsField(std::string_view name) const { return key_->GetNameText() == name; }
    // 11: the set holds the key's name.
    virtual bool IsFieldIn(const std::set<std::string>& names) const {
        return names.count(key_->GetNameText()) != 0;
    }

    const AVTreeKey& GetKey() const noexcept { return *key_; }

protected:
    // The log the edit is recorded in (this editor's accessor; the edits only read it).
    AVUndoAccessor* Log() const noexcept { return const_cast<AVUndoAccessor*>(&GetAccessor()); }
    // The key's flags AND 6: the format bits a stored leaf takes.
    uint16_t FormatFlags() const noexcept { return static_cast<uint16_t>(key_->GetFlags() & 6); }

private:
    const AVTreeKey* key_;
};

// The bounds of StdFieldEditor: the type's numeric limits (for double the smallest positive
// normalised value, not the most negative one), empty texts for strings, 0 and 0 for enumerations.
template <class T> struct StdFieldBounds {
    static T Min() {
        if constexpr (std::is_enum_v<T> || std::is_class_v<T>) {
            return T{};
        } else {
            return std::numeric_limits<T>::min();
        }
    }
    static T Max() {
        if constexpr (std::is_enum_v<T> || std::is_class_v<T>) {
            return T{};
        } else {
            return std::numeric_limits<T>::max();
        }
    }
};

// Accepts every value.
template <class T> class StdFieldEditor : public BaseFieldEditor<T> {
public:
    using BaseFieldEditor<T>::BaseFieldEditor;
    EditorBase* Clone() const override { return new StdFieldEditor(*this); }
    T GetMin() const override { return StdFieldBounds<T>::Min(); }
    T GetMax() const override { return StdFieldBounds<T>::Max(); }
    bool IsValueValid(const T&) const override { return true; }
};

// Accepts the closed range [Min, Max].
template <class T, T Min, T Max> class LimitsFieldEditor : public BaseFieldEditor<T> {
public:
    using BaseFieldEditor<T>::BaseFieldEditor;
    EditorBase* Clone() const override { return new LimitsFieldEditor(*this); }
    T GetMin() const override { return Min; }
    T GetMax() const override { return Max; }
    bool IsValueValid(const T& value) const override {
        if constexpr (Min == std::numeric_limits<T>::lowest()) {
            return !(Max < value);
        } else {
            return !(value < Min) && !(Max < value);
        }
    }
};

// Accepts doubles in the closed range [Min, Max] given by two 32-bit integers.
template <int32_t Min, int32_t Max> class DoubleLimitsFieldEditor : public BaseFieldEditor<double> {
public:
    using BaseFieldEditor<double>::BaseFieldEditor;
    EditorBase* Clone() const override { return new DoubleLimitsFieldEditor(*this); }
    double GetMin() const override { return static_cast<double>(Min); }
    double GetMax() const override { return static_cast<double>(Max); }
    // NaN is rejected.
    bool IsValueValid(const double& value) const override {
        return value >= static_cast<double>(Min) && value <= static_cast<double>(Max);
    }
};

// The rule a RuleFieldEditor defers to. Not owned by the editor.
template <class T> class FieldRule {
public:
    virtual ~FieldRule() = default;
    // Told of a value after it was stored.
    virtual void Apply(const T& value) = 0;              // 0
    virtual T GetMin() const = 0;                        // 1
    virtual T GetMax() const = 0;                        // 2
    virtual bool IsValueValid(const T& value) const = 0; // 3
};

// Bounds and checks from an optional rule; without a rule, the type's numeric limits (as
// StdFieldEditor) and every value accepted. The schemas' generated accessors pass no rule.
template <class T> class RuleFieldEditor : public BaseFieldEditor<T> {
public:
    RuleFieldEditor(const EditorBase& editor, const AVTreeKey& key, FieldRule<T>* rule = nullptr)
        : BaseFieldEditor<T>(editor, key), rule_(rule) {}
    RuleFieldEditor(const RuleFieldEditor& other) = default;
    RuleFieldEditor& operator=(const RuleFieldEditor& other) = default;

    // The copy has no rule.
    EditorBase* Clone() const override {
        auto* copy = new RuleFieldEditor(*this);
        copy->rule_ = nullptr;
        return copy;
    }
    // Stores as BaseFieldEditor, then tells the rule.
    void Set(const T& value) override {
        BaseFieldEditor<T>::Set(value);
        if (rule_ != nullptr) rule_->Apply(value);
    }
    T GetMin() const override { return rule_ != nullptr ? rule_->GetMin() : std::numeric_limits<T>::min(); }
    T GetMax() const override { return rule_ != nullptr ? rule_->GetMax() : std::numeric_limits<T>::max(); }
    bool IsValueValid(const T& value) const override {
        return rule_ != nullptr ? rule_->IsValueValid(value) : true;
    }

    FieldRule<T>* GetRule() const noexcept { return rule_; }

private:
    FieldRule<T>* rule_; // not owned; may be null
};

// The operations of a key whose value is an array of leaves of one storage class with an element
// default (AVTreeKey::MakeStringArray, MakeBoolArray, MakeIntArray, MakeDoubleArray); T is the
// elements' value type. The array child is found by slot when the node is bound and the key has
// one, else by name. Writes are logged edits through the accessor given (null or unbound: made
// unrecorded), so that one undo of the caller's action takes them all back.
template <class T> struct ArrayFieldKey {
    using ValueType = T;

    // The element count of the array child; 0 when there is none.
    static uint32_t Count(const AVTreeKey& key, const AVTreeBase& node);
    // The element at the index (FieldKey::GetElement): the key's element default when there is no
    // array or the index is not below the count. An element of another storage class is converted
    // by the tree; one that cannot be raises the tree's bad cast.
    static T At(const AVTreeKey& key, const AVTreeBase& node, uint32_t index);
    // Element `index` becomes `value`: the array child is located (created empty when absent, a
    // child of another kind replaced), element-default leaves are appended until it has `index`
    // elements, an element at the index is erased, then a leaf holding the value is inserted at
    // the index. Each step is a logged edit. The array never shrinks.
    static void SetAt(const AVTreeKey& key, AVTreeBase& node, uint32_t index, const T& value,
                      const AVUndoAccessor* log);
    // Appends element-default leaves, or erases elements from the end, until the array has
    // `count` elements; each step a logged edit. Nothing is created for a count of 0.
    static void Resize(const AVTreeKey& key, AVTreeBase& node, uint32_t count, const AVUndoAccessor* log);
};

// Arrays of text (the project root's "FEversions"), of bools (a program chain's "UOP") and of
// unsigned 32-bit values (an MPEG map entry's "PictureStart").
using StringArrayKey = ArrayFieldKey<std::string>;
using BoolArrayKey = ArrayFieldKey<bool>;
using ValueArrayKey = ArrayFieldKey<uint32_t>;

// The standard instances are made once, in FieldEditor.cpp; enumerations are made where they are
// used.
extern template class BaseFieldEditor<bool>;
extern template class BaseFieldEditor<int32_t>;
extern template class BaseFieldEditor<uint32_t>;
extern template class BaseFieldEditor<uint64_t>;
extern template class BaseFieldEditor<double>;
extern template class BaseFieldEditor<std::string>;
extern template class BaseFieldEditor<std::u16string>;
extern template class StdFieldEditor<bool>;
extern template class StdFieldEditor<int32_t>;
extern template class StdFieldEditor<uint32_t>;
extern template class StdFieldEditor<uint64_t>;
extern template class StdFieldEditor<double>;
extern template class StdFieldEditor<std::string>;
extern template class StdFieldEditor<std::u16string>;
extern template class LimitsFieldEditor<uint32_t, 0, 2>;
extern template class DoubleLimitsFieldEditor<0, 1>;
extern template class DoubleLimitsFieldEditor<1, 2147483647>;
extern template class RuleFieldEditor<uint32_t>;
extern template class RuleFieldEditor<double>;
extern template struct ArrayFieldKey<bool>;
extern template struct ArrayFieldKey<int32_t>;
extern template struct ArrayFieldKey<uint32_t>;
extern template struct ArrayFieldKey<double>;
extern template struct ArrayFieldKey<std::string>;
