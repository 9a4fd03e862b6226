// The AAF stand-in's objects in memory: definitions and their enumerations, property values and
// stored objects, the header and the dictionary; shared by the module's sources (Model.cpp holds the
// meta-model, Save.cpp and Open.cpp the file's layout), not by its callers.
#pragma once

#include "outside/aaf/Aaf.h"

#include "outside/win32/DebuggerOutput.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace aaf::detail {

// What is deleted through Dispose.
class Disposable {
public:
    virtual ~Disposable() = default;
};

// Deletes an object whose last reference went. Deleting one object releases what it holds, which may
// delete those in turn: on this thread such objects queue up and the outermost call deletes them one
// after another, so that a tree of objects and values as deep as a file may make it takes no deeper
// stack than one deletion.
inline void Dispose(Disposable* object) {
    thread_local std::vector<Disposable*> queue;
    thread_local bool disposing = false;
    if (disposing) {
        queue.push_back(object);
        return;
    }
    disposing = true;
    delete object;
    while (!queue.empty()) {
        Disposable* next = queue.back();
        queue.pop_back();
        delete next;
    }
    disposing = false;
}

// One object answering several interfaces: one reference count, QueryInterface by table.
template <typename... Interfaces> class Object : public Interfaces..., public Disposable {
public:
    HRESULT QueryInterface(const com::GUID& iid, void** object) override {
        if (!object) return com::kEPointer;
        *object = Find(iid);
        if (!*object) return com::kENoInterface;
        AddRef();
        return com::kSOk;
    }
    uint32_t AddRef() override { return ++references_; }
    uint32_t Release() override {
        const uint32_t left = --references_;
        if (left == 0) Dispose(this);
        return left;
    }

protected:
    ~Object() override = default;
    // The interface pointer for iid, or null; IUnknown is the first interface.
    virtual void* Find(const com::GUID& iid) = 0;

private:
    std::atomic<uint32_t> references_{1};
};

inline bool StoreName(const std::u16string& name, char16_t* buffer, uint32_t bytes) {
    if (!buffer || bytes < (name.size() + 1) * 2) return false;
    std::memcpy(buffer, name.c_str(), (name.size() + 1) * 2);
    return true;
}

template <typename T> HRESULT Hand(T* item, T** out) {
    if (!out) return com::kEPointer;
    *out = item;
    if (item) item->AddRef();
    return item ? com::kSOk : kENotFound;
}

// An AUID as the files and records hold it: Data1, Data2, Data3 little-endian, then Data4.
inline std::vector<uint8_t> PackedAuid(const AUID& id) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(id.data1 >> (8 * i)));
    for (int i = 0; i < 2; ++i) bytes.push_back(uint8_t(id.data2 >> (8 * i)));
    for (int i = 0; i < 2; ++i) bytes.push_back(uint8_t(id.data3 >> (8 * i)));
    bytes.insert(bytes.end(), id.data4, id.data4 + 8);
    return bytes;
}

// A name for the debug log: its ASCII units, '?' for the others.
inline std::string Narrow(const std::u16string& text) {
    std::string out;
    for (char16_t unit : text) out.push_back(unit < 0x80 ? char(unit) : '?');
    return out;
}

// Whether a value of the type category is held as its stored bytes: the kinds of fixed size.
inline bool HeldAsBytes(int32_t category) {
    return category == kCategoryInt || category == kCategoryCharacter || category == kCategoryEnum ||
           category == kCategoryExtEnum || category == kCategoryRecord || category == kCategoryFixedArray;
}

// The AUID and name shared by every definition.
struct Named {
    AUID id;
    std::u16string name;
    HRESULT Auid(AUID* out) const {
        if (!out) return com::kEPointer;
        *out = id;
        return com::kSOk;
    }
    HRESULT NameLength(uint32_t* bytes) const {
        if (!bytes) return com::kEPointer;
        *bytes = uint32_t((name.size() + 1) * 2);
        return com::kSOk;
    }
    HRESULT CopyName(char16_t* buffer, uint32_t bytes) const {
        return StoreName(name, buffer, bytes) ? com::kSOk : kESmallBuffer;
    }
};

// AUIDs as keys of the definition indexes.
struct AuidHash {
    size_t operator()(const AUID& id) const {
        uint64_t h = (uint64_t(id.data1) << 32) ^ (uint64_t(id.data2) << 16) ^ id.data3;
        for (uint8_t b : id.data4) h = h * 1099511628211u ^ b;
        return size_t(h ^ (h >> 29));
    }
};

// Hands out the items of a list that only ever grows (items are appended, never removed or
// reordered), in order, one new reference each, also items appended after the enumeration began.
// It keeps the list's owner alive instead of copying the list, so making one costs the same however
// long the list is.
template <typename Enum, typename Item, typename Stored> class ListEnumerator final : public Object<Enum> {
public:
    ListEnumerator(IUnknown* owner, const std::vector<Stored*>& items) : owner_(owner), items_(items) {
        owner_->AddRef();
    }
    HRESULT NextOne(Item** next) override {
        if (!next) return com::kEPointer;
        *next = nullptr;
        if (next_ >= items_.size()) return kENoMoreObjects;
        *next = items_[next_++];
        (*next)->AddRef();
        return com::kSOk;
    }

private:
    ~ListEnumerator() override { owner_->Release(); }
    void* Find(const com::GUID& iid) override {
        return iid == com::kIidIUnknown ? static_cast<Enum*>(this) : nullptr;
    }
    IUnknown* owner_;
    const std::vector<Stored*>& items_;
    size_t next_ = 0;
};

class PropertyDefinition final : public Object<IAAFPropertyDef, IAAFMetaDefinition> {
public:
    // The owner is the class the property was registered with; it outlives the property's use.
    PropertyDefinition(const void* owner, const AUID& id, const char16_t* name, IAAFTypeDef* type,
                       bool optional, bool unique, uint16_t pid)
        : owner_(owner), type_(type), optional_(optional), unique_(unique), pid_(pid) {
        named_.id = id;
        named_.name = name;
        type_->AddRef();
    }
    HRESULT GetTypeDef(IAAFTypeDef** type) override { return Hand(type_, type); }
    HRESULT GetAUID(AUID* id) override { return named_.Auid(id); }
    HRESULT GetNameBufLen(uint32_t* bytes) override { return named_.NameLength(bytes); }
    HRESULT GetName(char16_t* name, uint32_t bytes) override { return named_.CopyName(name, bytes); }
    const AUID& Id() const { return named_.id; }
    bool Optional() const { return optional_; }
    const std::u16string& Name() const { return named_.name; }
    IAAFTypeDef* Type() const { return type_; }
    bool UniqueIdentifier() const { return unique_; }
    const void* Owner() const { return owner_; }
    // The property's local identification in a file: fixed for the meta-model's own properties, 0
    // for one registered here until a save gives it one of the file's dynamic ones.
    uint16_t Pid() const { return pid_; }
    void SetPid(uint16_t pid) { pid_ = pid; }

private:
    ~PropertyDefinition() override { type_->Release(); }
    void* Find(const com::GUID& iid) override {
        if (iid == com::kIidIUnknown || iid == kIidIAAFPropertyDef)
            return static_cast<IAAFPropertyDef*>(this);
        if (iid == kIidIAAFMetaDefinition) return static_cast<IAAFMetaDefinition*>(this);
        return nullptr;
    }
    Named named_;
    const void* owner_;
    IAAFTypeDef* type_;
    bool optional_;
    bool unique_;
    uint16_t pid_;
};

class ClassDefinition final : public Object<IAAFClassDef, IAAFMetaDefinition> {
public:
    ClassDefinition() = default;
    ClassDefinition(const AUID& id, const char16_t* name, ClassDefinition* parent, bool concrete) {
        (void)Initialize(id, parent, name, concrete);
    }
    HRESULT Initialize(const AUID& id, IAAFClassDef* parent, const char16_t* name,
                       int32_t isConcrete) override {
        if (!name) return com::kEPointer;
        if (initialized_) return kEAlreadyInitialized;
        initialized_ = true;
        named_.id = id;
        named_.name = name;
        concrete_ = isConcrete != 0;
        parent_ = parent;
        if (parent_) parent_->AddRef();
        return com::kSOk;
    }
    HRESULT GetParent(IAAFClassDef** parent) override { return Hand(parent_, parent); }
    HRESULT GetPropertyDefs(IEnumAAFPropertyDefs** properties) override {
        if (!properties) return com::kEPointer;
        *properties = new ListEnumerator<IEnumAAFPropertyDefs, IAAFPropertyDef, PropertyDefinition>(
            static_cast<IAAFClassDef*>(this), properties_);
        return com::kSOk;
    }
    HRESULT LookupPropertyDef(const AUID& id, IAAFPropertyDef** property) override {
        const auto found = byId_.find(id);
        return Hand<IAAFPropertyDef>(found == byId_.end() ? nullptr : found->second, property);
    }
    HRESULT RegisterNewPropertyDef(const AUID& id, const char16_t* name, IAAFTypeDef* type,
                                   int32_t isOptional, int32_t isUniqueIdentifier,
                                   IAAFPropertyDef** property) override {
        if (registered_) return kERegistered;
        return AddProperty(id, name, type, isOptional != 0, isUniqueIdentifier != 0, 0, property);
    }
    HRESULT RegisterOptionalPropertyDef(const AUID& id, const char16_t* name, IAAFTypeDef* type,
                                        IAAFPropertyDef** property) override {
        return AddProperty(id, name, type, true, false, 0, property);
    }
    // A property of the meta-model or of a file being read, with its local identification.
    HRESULT Preload(const AUID& id, const char16_t* name, IAAFTypeDef* type, bool optional, bool unique,
                    uint16_t pid) {
        return AddProperty(id, name, type, optional, unique, pid, nullptr);
    }
    // The property whose value identifies an object of the class in a set, the class's own or an
    // ancestor's; null when there is none.
    const PropertyDefinition* UniqueIdentifier() const {
        for (const ClassDefinition* c = this; c; c = c->Parent())
            for (const PropertyDefinition* own : c->properties_)
                if (own->UniqueIdentifier()) return own;
        return nullptr;
    }
    // The property of that AUID, the class's own or an ancestor's; null when there is none.
    PropertyDefinition* FindProperty(const AUID& id) const {
        for (const ClassDefinition* c = this; c; c = c->Parent()) {
            const auto found = c->byId_.find(id);
            if (found != c->byId_.end()) return found->second;
        }
        return nullptr;
    }
    bool Registered() const { return registered_; }
    void SetRegistered() { registered_ = true; }
    // The parent of a class read from a file, once every class of the file is known.
    void SetParent(ClassDefinition* parent) {
        if (parent) parent->AddRef();
        if (parent_) parent_->Release();
        parent_ = parent;
    }
    const std::u16string& Name() const { return named_.name; }
    const ClassDefinition* Parent() const { return static_cast<const ClassDefinition*>(parent_); }
    bool Concrete() const { return concrete_; }
    const std::vector<PropertyDefinition*>& Properties() const { return properties_; }
    // Whether the property is the class's own or an ancestor's: a walk up the (short) chain of
    // parents, whatever the number of properties.
    bool Has(const PropertyDefinition* property) const {
        for (const ClassDefinition* c = this; c; c = static_cast<const ClassDefinition*>(c->parent_))
            if (property->Owner() == c) return true;
        return false;
    }
    // Drops the references to other definitions, which can form cycles through the properties' types.
    void Detach() {
        for (PropertyDefinition* own : properties_) own->Release();
        properties_.clear();
        byId_.clear();
        if (parent_) parent_->Release();
        parent_ = nullptr;
    }
    HRESULT GetAUID(AUID* id) override { return named_.Auid(id); }
    HRESULT GetNameBufLen(uint32_t* bytes) override { return named_.NameLength(bytes); }
    HRESULT GetName(char16_t* name, uint32_t bytes) override { return named_.CopyName(name, bytes); }
    bool Initialized() const { return initialized_; }
    const AUID& Id() const { return named_.id; }

private:
    ~ClassDefinition() override { Detach(); }
    HRESULT AddProperty(const AUID& id, const char16_t* name, IAAFTypeDef* type, bool optional, bool unique,
                        uint16_t pid, IAAFPropertyDef** property) {
        if (property) *property = nullptr;
        if (!name || !type) return com::kEPointer;
        if (byId_.count(id)) return kEDuplicate;
        auto* made = new PropertyDefinition(this, id, name, type, optional, unique, pid);
        properties_.push_back(made);
        byId_.emplace(id, made);
        if (property) {
            made->AddRef();
            *property = made;
        }
        return com::kSOk;
    }
    std::vector<PropertyDefinition*> properties_; // in registration order
    std::unordered_map<AUID, PropertyDefinition*, AuidHash> byId_;
    bool registered_ = false;
    void* Find(const com::GUID& iid) override {
        if (iid == com::kIidIUnknown || iid == kIidIAAFClassDef) return static_cast<IAAFClassDef*>(this);
        if (iid == kIidIAAFMetaDefinition) return static_cast<IAAFMetaDefinition*>(this);
        return nullptr;
    }
    Named named_;
    bool initialized_ = false;
    bool concrete_ = false;
    IAAFClassDef* parent_ = nullptr;
};

class TypeDefinition;
// A rename's base type (defined below).
inline const TypeDefinition* Unrenamed(const TypeDefinition* type);

class PropertyValue final : public Object<IAAFPropertyValue> {
public:
    PropertyValue(TypeDefinition* type, std::vector<uint8_t> bytes, IUnknown* object = nullptr);
    HRESULT GetType(IAAFTypeDef** type) override;
    TypeDefinition* type_;
    std::vector<uint8_t> bytes_;
    IUnknown* object_; // the referenced object, or the base value of a rename or indirect value
    // Of a set or variable array whose elements are packed (TypeDefinition::PackedInLists) nothing:
    // their bytes follow one another in bytes_. Of other lists, the elements.
    std::vector<PropertyValue*> elements_;

private:
    ~PropertyValue() override;
    void* Find(const com::GUID& iid) override {
        return iid == com::kIidIUnknown ? static_cast<IAAFPropertyValue*>(this) : nullptr;
    }
};

// A type of any category; it answers the interface of its category only.
class TypeDefinition final
    : public Object<IAAFTypeDef, IAAFMetaDefinition, IAAFTypeDefRecord, IAAFTypeDefInt, IAAFTypeDefEnum,
                    IAAFTypeDefExtEnum, IAAFTypeDefString, IAAFTypeDefObjectRef, IAAFTypeDefRename,
                    IAAFTypeDefFixedArray, IAAFTypeDefVariableArray, IAAFTypeDefStrongObjRef, IAAFTypeDefSet,
                    IAAFTypeDefIndirect> {
public:
    struct Member {
        std::u16string name;
        TypeDefinition* type;
    };
    struct Enumerator {
        std::u16string name;
        int64_t value;
        AUID id; // of an extendible enumerator
    };
    // size: bytes of an integer or packed record; base: the element type of an enumeration or the
    // base of a rename; referenced: the class an object reference refers to.
    TypeDefinition(const AUID& id, const char16_t* name, int32_t category, uint32_t size = 0,
                   bool isSigned = false)
        : category_(category), size_(size), signed_(isSigned) {
        named_.id = id;
        named_.name = name;
    }
    // A type made by CreateMetaInstance, of a category, waiting for its Initialize.
    explicit TypeDefinition(int32_t category)
        : category_(category), size_(0), signed_(false), initialized_(false) {}
    bool Initialized() const { return initialized_; }
    uint32_t Size() const { return size_; }
    void AddMember(const char16_t* name, TypeDefinition* type) {
        type->AddRef();
        members_.push_back({name, type});
    }
    // The type's element (or base, or renamed) type, and a reference's class; null leaves it unset.
    void SetBase(TypeDefinition* base) {
        if (!base) return;
        base->AddRef();
        if (base_) base_->Release();
        base_ = base;
    }
    void SetReferenced(ClassDefinition* referenced) {
        if (!referenced) return;
        referenced->AddRef();
        if (referenced_) referenced_->Release();
        referenced_ = referenced;
    }
    void AddEnumerator(const char16_t* name, int64_t value, const AUID& id = {}) {
        enumerators_.push_back({name, value, id});
    }

    HRESULT GetTypeCategory(int32_t* category) override {
        if (!category) return com::kEPointer;
        *category = category_;
        return com::kSOk;
    }
    HRESULT GetAUID(AUID* id) override { return named_.Auid(id); }
    HRESULT GetNameBufLen(uint32_t* bytes) override { return named_.NameLength(bytes); }
    HRESULT GetName(char16_t* name, uint32_t bytes) override { return named_.CopyName(name, bytes); }

    // Records.
    HRESULT GetMemberNameBufLen(uint32_t index, uint32_t* bytes) override {
        if (!bytes) return com::kEPointer;
        if (index >= members_.size()) return kEBadIndex;
        *bytes = uint32_t((members_[index].name.size() + 1) * 2);
        return com::kSOk;
    }
    HRESULT GetMemberName(uint32_t index, char16_t* name, uint32_t bytes) override {
        if (index >= members_.size()) return kEBadIndex;
        return StoreName(members_[index].name, name, bytes) ? com::kSOk : kESmallBuffer;
    }
    HRESULT GetMemberType(uint32_t index, IAAFTypeDef** type) override {
        if (!type) return com::kEPointer;
        if (index >= members_.size()) return kEBadIndex;
        return Hand<IAAFTypeDef>(members_[index].type, type);
    }
    HRESULT CreateValueFromStruct(const void* data, uint32_t bytes, IAAFPropertyValue** value) override {
        return MakeBytes(data, bytes, value);
    }
    HRESULT GetStruct(IAAFPropertyValue* value, void* data, uint32_t bytes) override {
        return ReadBytes(value, data, bytes);
    }

    // Integers.
    HRESULT GetSize(uint32_t* bytes) override {
        if (!bytes) return com::kEPointer;
        *bytes = size_;
        return com::kSOk;
    }
    HRESULT CreateValue(const void* integer, uint32_t bytes, IAAFPropertyValue** value) override {
        return MakeBytes(integer, bytes, value);
    }
    HRESULT GetInteger(IAAFPropertyValue* value, void* integer, uint32_t bytes) override {
        return ReadBytes(value, integer, bytes);
    }
    HRESULT IsSigned(int32_t* isSigned) override {
        if (!isSigned) return com::kEPointer;
        *isSigned = signed_ ? 1 : 0;
        return com::kSOk;
    }

    // Enumerations, plain and extendible.
    HRESULT Initialize(const AUID& id, IAAFTypeDef* elementType, const int64_t* values,
                       const char16_t* const* names, uint32_t count, const char16_t* typeName) override {
        if (count && (!values || !names)) return com::kEPointer;
        for (uint32_t i = 0; i < count; ++i)
            if (!names[i]) return com::kEPointer;
        if (elementType && static_cast<TypeDefinition*>(elementType)->category_ != kCategoryInt)
            return kEWrongType;
        const HRESULT hr = Name(id, elementType, typeName);
        if (hr < 0) return hr;
        for (uint32_t i = 0; i < count; ++i) AddEnumerator(names[i], values[i]);
        SetBase(static_cast<TypeDefinition*>(elementType));
        return com::kSOk;
    }
    HRESULT CreateValueFromName(const char16_t* name, IAAFPropertyValue** value) override {
        if (!name || !value) return com::kEPointer;
        *value = nullptr;
        for (const Enumerator& e : enumerators_) {
            if (e.name != name) continue;
            std::vector<uint8_t> bytes;
            if (category_ == kCategoryExtEnum) {
                bytes = PackedAuid(e.id);
            } else {
                for (uint32_t i = 0; i < base_->size_; ++i)
                    bytes.push_back(uint8_t(uint64_t(e.value) >> (8 * i)));
            }
            *value = new PropertyValue(this, std::move(bytes));
            return com::kSOk;
        }
        return kEUnknownEnumerator;
    }
    HRESULT GetIntegerValue(IAAFPropertyValue* value, int64_t* integer) override {
        const PropertyValue* own = Own(value);
        if (!integer) return com::kEPointer;
        if (!own) return kEWrongType;
        uint64_t read = 0;
        for (size_t i = 0; i < own->bytes_.size(); ++i) read |= uint64_t(own->bytes_[i]) << (8 * i);
        const unsigned bits = unsigned(own->bytes_.size() * 8);
        if (base_->signed_ && bits < 64 && (read >> (bits - 1)) & 1) read |= ~uint64_t(0) << bits;
        *integer = int64_t(read);
        return com::kSOk;
    }

    // Strings.
    HRESULT CreateValueFromCString(const void* text, uint32_t bytes, IAAFPropertyValue** value) override {
        if (!text || !value) return com::kEPointer;
        *value = nullptr;
        if (bytes % 2) return kEWrongType;
        std::vector<uint8_t> kept;
        const auto* units = static_cast<const uint8_t*>(text);
        for (uint32_t i = 0; i + 1 < bytes && (units[i] || units[i + 1]); i += 2)
            kept.insert(kept.end(), {units[i], units[i + 1]});
        *value = new PropertyValue(this, std::move(kept));
        return com::kSOk;
    }
    // Units of a string, elements of an array.
    HRESULT GetCount(IAAFPropertyValue* value, uint32_t* count) override {
        const PropertyValue* own = Own(value);
        if (!count) return com::kEPointer;
        if (!own) return kEWrongType;
        if (category_ == kCategoryString) {
            *count = uint32_t(own->bytes_.size() / 2);
        } else if (base_ && base_->PackedInLists()) {
            *count = uint32_t(own->bytes_.size() / base_->StoredSize());
        } else {
            *count = uint32_t(own->elements_.size());
        }
        return com::kSOk;
    }
    HRESULT CreateValueFromCArray(const void* data, uint32_t bytes, IAAFPropertyValue** value) override {
        if (!value) return com::kEPointer;
        *value = nullptr;
        if (!data && bytes) return com::kEPointer;
        if (base_->category_ != kCategoryInt) return kEWrongType;
        const uint32_t size = base_->size_;
        if (bytes % size || (category_ == kCategoryFixedArray && bytes != uint64_t(count_) * size))
            return kEWrongType;
        const auto* from = static_cast<const uint8_t*>(data);
        *value = new PropertyValue(this,
                                   bytes ? std::vector<uint8_t>(from, from + bytes) : std::vector<uint8_t>{});
        return com::kSOk;
    }
    // The bytes of arrays of integers; a variable array of other elements gives none (its elements
    // may be held packed, but are not integers).
    HRESULT GetCArray(IAAFPropertyValue* value, void* data, uint32_t bytes) override {
        if (category_ == kCategoryVariableArray && base_ && base_->category_ != kCategoryInt)
            return Own(value) && bytes == 0 ? com::kSOk : kEWrongType;
        return ReadBytes(value, data, bytes);
    }
    HRESULT GetElements(IAAFPropertyValue* value, void* text, uint32_t bytes) override {
        const PropertyValue* own = Own(value);
        if (!text) return com::kEPointer;
        if (!own) return kEWrongType;
        if (bytes < own->bytes_.size()) return kESmallBuffer;
        if (!own->bytes_.empty()) std::memcpy(text, own->bytes_.data(), own->bytes_.size());
        return com::kSOk;
    }

    // Object references.
    HRESULT GetObjectType(IAAFClassDef** referenced) override {
        return Hand<IAAFClassDef>(referenced_, referenced);
    }
    HRESULT CreateValue(IUnknown* object, IAAFPropertyValue** value) override {
        if (!object || !value) return com::kEPointer;
        *value = new PropertyValue(this, {}, object);
        return com::kSOk;
    }
    HRESULT GetObject(IAAFPropertyValue* value, const com::GUID& iid, IUnknown** object) override {
        const PropertyValue* own = Own(value);
        if (!object) return com::kEPointer;
        *object = nullptr;
        if (!own || !own->object_) return kEWrongType;
        return own->object_->QueryInterface(iid, reinterpret_cast<void**>(object));
    }

    // Renames (Initialize is the arrays' one: the base is kept like an element type).
    HRESULT GetBaseType(IAAFTypeDef** base) override { return Hand<IAAFTypeDef>(base_, base); }
    HRESULT CreateValue(IAAFPropertyValue* base, IAAFPropertyValue** value) override {
        if (!base || !value) return com::kEPointer;
        *value = nullptr;
        auto* inner = static_cast<PropertyValue*>(base);
        if (inner->type_ != base_) return kEWrongType;
        *value = new PropertyValue(this, inner->bytes_, static_cast<IAAFPropertyValue*>(inner));
        return com::kSOk;
    }

    HRESULT GetBaseValue(IAAFPropertyValue* value, IAAFPropertyValue** base) override {
        PropertyValue* own = Own(value);
        if (!base) return com::kEPointer;
        *base = nullptr;
        if (!own || !own->object_) return kEWrongType;
        return own->object_->QueryInterface(com::kIidIUnknown, reinterpret_cast<void**>(base));
    }

    // Arrays: the element type is kept as the base. A fixed array's value is its elements' bytes one
    // after another, held in 32 bits: elements whose values vary in size (strings, variable arrays,
    // references), which would be stored as no bytes at all, and elements whose bytes pass 32 bits
    // are a bad argument, and the type stays uninitialised.
    HRESULT Initialize(const AUID& id, IAAFTypeDef* elementType, uint32_t count,
                       const char16_t* name) override {
        const uint32_t elementBytes =
            elementType ? static_cast<TypeDefinition*>(elementType)->StoredSize() : 1;
        if (elementBytes == 0 || uint64_t(count) * elementBytes > UINT32_MAX) return com::kEInvalidArg;
        const HRESULT hr = Initialize(id, elementType, name);
        if (hr >= 0) count_ = count;
        return hr;
    }
    HRESULT Initialize(const AUID& id, IAAFTypeDef* elementType, const char16_t* name) override {
        const HRESULT hr = Name(id, elementType, name);
        if (hr >= 0) SetBase(static_cast<TypeDefinition*>(elementType));
        return hr;
    }
    HRESULT GetType(IAAFTypeDef** elementType) override { return Hand<IAAFTypeDef>(base_, elementType); }
    HRESULT GetCount(uint32_t* count) override {
        if (!count) return com::kEPointer;
        *count = category_ == kCategoryRecord ? uint32_t(members_.size()) : count_;
        return com::kSOk;
    }
    HRESULT CreateEmptyValue(IAAFPropertyValue** value) override {
        if (!value) return com::kEPointer;
        *value = EmptyValue();
        return com::kSOk;
    }
    // Packed elements join the bytes (a copy of the element as it is now); others the list.
    HRESULT AppendElement(IAAFPropertyValue* array, IAAFPropertyValue* element) override {
        return AddToList(Own(array), element);
    }
    HRESULT SetElementValue(IAAFPropertyValue* array, uint32_t index, IAAFPropertyValue* element) override {
        PropertyValue* own = Own(array);
        auto* item = static_cast<PropertyValue*>(element);
        if (!own || !item || item->type_ != base_) return kEWrongType;
        if (index >= count_) return kEBadIndex;
        if (base_->category_ != kCategoryInt) return kEWrongType;
        // The value's bytes, not the count, bound the element: a count whose bytes pass 32 bits
        // leaves a value shorter than it names.
        if ((uint64_t(index) + 1) * base_->size_ > own->bytes_.size()) return kEBadIndex;
        std::copy(item->bytes_.begin(), item->bytes_.end(),
                  own->bytes_.begin() + size_t(index) * base_->size_);
        return com::kSOk;
    }
    // Element `index` of a variable array: for packed elements a new value of the element type.
    HRESULT GetElementValue(IAAFPropertyValue* array, uint32_t index, IAAFPropertyValue** element) override {
        PropertyValue* own = Own(array);
        if (!element) return com::kEPointer;
        *element = nullptr;
        if (!own || !base_) return kEWrongType;
        if (!base_->PackedInLists()) {
            if (index >= own->elements_.size()) return kEBadIndex;
            return Hand<IAAFPropertyValue>(own->elements_[index], element);
        }
        const uint32_t size = base_->StoredSize();
        if ((uint64_t(index) + 1) * size > own->bytes_.size()) return kEBadIndex;
        *element = base_->ValueOfElement(std::span(own->bytes_).subspan(size_t(index) * size, size));
        return com::kSOk;
    }
    // Sets.
    HRESULT GetElementType(IAAFTypeDef** elementType) override {
        return Hand<IAAFTypeDef>(base_, elementType);
    }
    // The elements of a set, in the order they were added (packed ones each a new value); the
    // enumeration keeps the set alive.
    HRESULT GetElements(IAAFPropertyValue* set, IEnumAAFPropertyValues** elements) override;
    HRESULT AddElement(IAAFPropertyValue* set, IAAFPropertyValue* element) override {
        return AddToList(Own(set), element);
    }
    // Records: members are packed in order.
    HRESULT SetValue(IAAFPropertyValue* record, uint32_t index, IAAFPropertyValue* member) override {
        PropertyValue* own = Own(record);
        auto* item = static_cast<PropertyValue*>(member);
        if (!own || !item) return kEWrongType;
        if (index >= members_.size()) return kEBadIndex;
        size_t offset = 0;
        for (uint32_t i = 0; i < index; ++i) offset += members_[i].type->StoredSize();
        if (item->type_ != members_[index].type || offset + item->bytes_.size() > own->bytes_.size())
            return kEWrongType;
        std::copy(item->bytes_.begin(), item->bytes_.end(), own->bytes_.begin() + offset);
        return com::kSOk;
    }
    // Indirect values carry the actual value.
    HRESULT CreateValueFromActualValue(IAAFPropertyValue* actual, IAAFPropertyValue** value) override {
        if (!actual || !value) return com::kEPointer;
        auto* inner = static_cast<PropertyValue*>(actual);
        *value = new PropertyValue(this, inner->bytes_, static_cast<IAAFPropertyValue*>(inner));
        return com::kSOk;
    }
    HRESULT GetActualValue(IAAFPropertyValue* value, IAAFPropertyValue** actual) override {
        return GetBaseValue(value, actual);
    }
    // A new empty value: zero bytes for records and fixed integer arrays, nothing for the others.
    PropertyValue* EmptyValue() {
        size_t bytes = 0;
        if (category_ == kCategoryRecord || category_ == kCategoryInt) bytes = size_;
        if (category_ == kCategoryFixedArray && base_ && base_->category_ == kCategoryInt)
            bytes = StoredSize();
        return new PropertyValue(this, std::vector<uint8_t>(bytes, 0));
    }

    // Strong references.
    HRESULT Initialize(const AUID& id, IAAFClassDef* referenced, const char16_t* name) override {
        const HRESULT hr = Name(id, referenced, name);
        if (hr >= 0) SetReferenced(static_cast<ClassDefinition*>(referenced));
        return hr;
    }

    const AUID& Id() const { return named_.id; }
    const std::u16string& Name() const { return named_.name; }
    int32_t Category() const { return category_; }
    TypeDefinition* Base() const { return base_; }
    ClassDefinition* Referenced() const { return referenced_; }
    uint32_t Count() const { return count_; }
    void SetCount(uint32_t count) { count_ = count; }
    // The bytes of a record read from a file, once its members are known.
    void SetSize(uint32_t size) { size_ = size; }
    bool Signed() const { return signed_; }
    const std::vector<Member>& Members() const { return members_; }
    const std::vector<Enumerator>& Enumerators() const { return enumerators_; }
    // The bytes of a value of a type of fixed size (integers, characters, enumerations, records,
    // fixed arrays and renames of such); 0 for a type whose values vary in size. Types refer to one
    // another without cycles (the reader refuses those), so the walk ends.
    uint32_t StoredSize() const {
        switch (category_) {
        case kCategoryInt:
        case kCategoryRecord:
            return size_;
        case kCategoryCharacter:
            return 2;
        case kCategoryExtEnum:
            return 16;
        case kCategoryEnum:
        case kCategoryRename:
            return base_ ? base_->StoredSize() : 0;
        case kCategoryFixedArray:
            return base_ ? count_ * base_->StoredSize() : 0;
        default:
            return 0;
        }
    }
    // Whether a set or variable array of elements of this type holds them packed, their bytes one
    // after another in the list value's bytes, instead of a value object each (which costs about a
    // hundred times a byte): true for the types of fixed size held as bytes, and renames of them.
    // Such an element is a copy: it is made again from its bytes each time it is asked for.
    bool PackedInLists() const {
        const TypeDefinition* held = Unrenamed(this);
        return held && HeldAsBytes(held->category_) && StoredSize() > 0;
    }
    // A new value of this type (one PackedInLists) from an element's bytes: of a rename, carrying a
    // value of its base made from the same bytes.
    PropertyValue* ValueOfElement(std::span<const uint8_t> bytes) {
        std::vector<uint8_t> held(bytes.begin(), bytes.end());
        if (category_ != kCategoryRename) return new PropertyValue(this, std::move(held));
        PropertyValue* inner = base_->ValueOfElement(bytes);
        auto* value = new PropertyValue(this, std::move(held), static_cast<IAAFPropertyValue*>(inner));
        inner->Release();
        return value;
    }
    // Drops the references to other definitions, which can form cycles through a referenced class.
    void Detach() {
        for (Member& m : members_) m.type->Release();
        members_.clear();
        if (base_) base_->Release();
        base_ = nullptr;
        if (referenced_) referenced_->Release();
        referenced_ = nullptr;
    }

private:
    ~TypeDefinition() override { Detach(); }
    // The first step of every Initialize: the definition it refers to and the name must be given,
    // and the type must not have been initialised before.
    HRESULT Name(const AUID& id, const void* referred, const char16_t* name) {
        if (!referred || !name) return com::kEPointer;
        if (initialized_) return kEAlreadyInitialized;
        named_.id = id;
        named_.name = name;
        initialized_ = true;
        return com::kSOk;
    }
    void* Find(const com::GUID& iid) override {
        if (iid == com::kIidIUnknown || iid == kIidIAAFTypeDef) return static_cast<IAAFTypeDef*>(this);
        if (iid == kIidIAAFMetaDefinition) return static_cast<IAAFMetaDefinition*>(this);
        const bool reference = category_ == kCategoryStrongObjRef || category_ == kCategoryWeakObjRef;
        if (iid == kIidIAAFTypeDefRecord && category_ == kCategoryRecord)
            return static_cast<IAAFTypeDefRecord*>(this);
        if (iid == kIidIAAFTypeDefInt && category_ == kCategoryInt) return static_cast<IAAFTypeDefInt*>(this);
        if (iid == kIidIAAFTypeDefEnum && category_ == kCategoryEnum)
            return static_cast<IAAFTypeDefEnum*>(this);
        if (iid == kIidIAAFTypeDefExtEnum && category_ == kCategoryExtEnum)
            return static_cast<IAAFTypeDefExtEnum*>(this);
        if (iid == kIidIAAFTypeDefString && category_ == kCategoryString)
            return static_cast<IAAFTypeDefString*>(this);
        if (iid == kIidIAAFTypeDefObjectRef && reference) return static_cast<IAAFTypeDefObjectRef*>(this);
        if (iid == kIidIAAFTypeDefRename && category_ == kCategoryRename)
            return static_cast<IAAFTypeDefRename*>(this);
        if (iid == kIidIAAFTypeDefFixedArray && category_ == kCategoryFixedArray)
            return static_cast<IAAFTypeDefFixedArray*>(this);
        if (iid == kIidIAAFTypeDefVariableArray && category_ == kCategoryVariableArray)
            return static_cast<IAAFTypeDefVariableArray*>(this);
        if (iid == kIidIAAFTypeDefStrongObjRef && category_ == kCategoryStrongObjRef)
            return static_cast<IAAFTypeDefStrongObjRef*>(this);
        if (iid == kIidIAAFTypeDefSet && category_ == kCategorySet) return static_cast<IAAFTypeDefSet*>(this);
        if (iid == kIidIAAFTypeDefIndirect && category_ == kCategoryIndirect)
            return static_cast<IAAFTypeDefIndirect*>(this);
        return nullptr;
    }
    // An element of the element type added to a set or appended to a variable array.
    HRESULT AddToList(PropertyValue* list, IAAFPropertyValue* element) {
        auto* item = static_cast<PropertyValue*>(element);
        if (!list || !item || item->type_ != base_) return kEWrongType;
        if (base_->PackedInLists()) {
            // A rename's bytes are those of the base value it carries, as a save writes them.
            const PropertyValue* held = item;
            while (held->type_->category_ == kCategoryRename)
                if (const auto* inner = dynamic_cast<const PropertyValue*>(held->object_))
                    held = inner;
                else
                    break;
            if (held->bytes_.size() != base_->StoredSize()) return kEWrongType;
            list->bytes_.insert(list->bytes_.end(), held->bytes_.begin(), held->bytes_.end());
        } else {
            item->AddRef();
            list->elements_.push_back(item);
        }
        return com::kSOk;
    }
    // The value when it is one of this type's.
    PropertyValue* Own(IAAFPropertyValue* value) {
        auto* own = static_cast<PropertyValue*>(value);
        return own && own->type_ == this ? own : nullptr;
    }
    HRESULT MakeBytes(const void* data, uint32_t bytes, IAAFPropertyValue** value) {
        if (!data || !value) return com::kEPointer;
        *value = nullptr;
        if (bytes != size_) return kEWrongType;
        const auto* from = static_cast<const uint8_t*>(data);
        *value = new PropertyValue(this, std::vector<uint8_t>(from, from + bytes));
        return com::kSOk;
    }
    HRESULT ReadBytes(IAAFPropertyValue* value, void* data, uint32_t bytes) {
        const PropertyValue* own = Own(value);
        if (!data && bytes) return com::kEPointer;
        if (!own || bytes != own->bytes_.size()) return kEWrongType;
        if (bytes) std::memcpy(data, own->bytes_.data(), bytes);
        return com::kSOk;
    }
    Named named_;
    int32_t category_;
    uint32_t size_;
    bool signed_;
    std::vector<Member> members_;
    std::vector<Enumerator> enumerators_;
    TypeDefinition* base_ = nullptr;
    ClassDefinition* referenced_ = nullptr;
    bool initialized_ = true;
    uint32_t count_ = 0;
};

inline PropertyValue::PropertyValue(TypeDefinition* type, std::vector<uint8_t> bytes, IUnknown* object)
    : type_(type), bytes_(std::move(bytes)), object_(object) {
    type_->AddRef();
    if (object_) object_->AddRef();
}
inline PropertyValue::~PropertyValue() {
    for (PropertyValue* element : elements_) element->Release();
    type_->Release();
    if (object_) object_->Release();
}
inline HRESULT PropertyValue::GetType(IAAFTypeDef** type) {
    return Hand<IAAFTypeDef>(type_, type);
}

// Hands out the elements of a list of packed elements, in order, each a new value made from its bytes,
// also elements added after the enumeration began (a list's bytes only grow). It keeps the list alive.
class PackedEnumerator final : public Object<IEnumAAFPropertyValues> {
public:
    explicit PackedEnumerator(PropertyValue* list) : list_(list) { list_->AddRef(); }
    HRESULT NextOne(IAAFPropertyValue** next) override {
        if (!next) return com::kEPointer;
        *next = nullptr;
        TypeDefinition* element = list_->type_->Base();
        const size_t size = element->StoredSize();
        if (list_->bytes_.size() / size <= next_) return kENoMoreObjects;
        *next = element->ValueOfElement(std::span(list_->bytes_).subspan(next_ * size, size));
        ++next_;
        return com::kSOk;
    }

private:
    ~PackedEnumerator() override { list_->Release(); }
    void* Find(const com::GUID& iid) override {
        return iid == com::kIidIUnknown ? static_cast<IEnumAAFPropertyValues*>(this) : nullptr;
    }
    PropertyValue* list_;
    size_t next_ = 0;
};

inline HRESULT TypeDefinition::GetElements(IAAFPropertyValue* set, IEnumAAFPropertyValues** elements) {
    PropertyValue* own = Own(set);
    if (!elements) return com::kEPointer;
    *elements = nullptr;
    if (!own) return kEWrongType;
    if (base_ && base_->PackedInLists())
        *elements = new PackedEnumerator(own);
    else
        *elements = new ListEnumerator<IEnumAAFPropertyValues, IAAFPropertyValue, PropertyValue>(
            static_cast<IAAFPropertyValue*>(own), own->elements_);
    return com::kSOk;
}

// Property values of an object by property, in the order they were first set.
class PropertyStore {
public:
    // The class may come later through Bind (the dictionary's own class is made with it).
    explicit PropertyStore(ClassDefinition* objectClass) { Bind(objectClass); }
    void Bind(ClassDefinition* objectClass) {
        if (!objectClass) return;
        objectClass->AddRef();
        if (class_) class_->Release();
        class_ = objectClass;
    }
    PropertyStore(const PropertyStore&) = delete;
    PropertyStore& operator=(const PropertyStore&) = delete;
    ~PropertyStore() {
        for (auto& [property, value] : values_) value->Release();
        if (class_) class_->Release();
    }
    HRESULT IsPresent(IAAFPropertyDef* property, int32_t* present) {
        if (!property || !present) return com::kEPointer;
        if (!class_->Has(static_cast<PropertyDefinition*>(property))) return kEForeignProperty;
        *present = Find(property) ? 1 : 0;
        return com::kSOk;
    }
    HRESULT Get(IAAFPropertyDef* property, IAAFPropertyValue** value) {
        if (!property || !value) return com::kEPointer;
        *value = nullptr;
        if (!class_->Has(static_cast<PropertyDefinition*>(property))) return kEForeignProperty;
        return Hand<IAAFPropertyValue>(Find(property), value);
    }
    HRESULT Set(IAAFPropertyDef* property, IAAFPropertyValue* value) {
        if (!property || !value) return com::kEPointer;
        auto* definition = static_cast<PropertyDefinition*>(property);
        if (!class_->Has(definition)) return kEForeignProperty;
        auto* given = static_cast<PropertyValue*>(value);
        if (static_cast<IAAFTypeDef*>(given->type_) != definition->Type()) return kEWrongType;
        given->AddRef();
        const auto [at, added] = index_.emplace(property, values_.size());
        if (!added) {
            values_[at->second].second->Release();
            values_[at->second].second = given;
            return com::kSOk;
        }
        values_.emplace_back(property, given);
        return com::kSOk;
    }
    HRESULT CreateOptional(IAAFPropertyDef* property, IAAFPropertyValue** value) {
        if (!property || !value) return com::kEPointer;
        *value = nullptr;
        auto* definition = static_cast<PropertyDefinition*>(property);
        if (!class_->Has(definition)) return kEForeignProperty;
        auto* type = static_cast<TypeDefinition*>(definition->Type());
        // A value is stored in at most 65,535 bytes: one of more (a fixed array of a large count, and
        // so of a count from a description or a file) could never be saved, and its zeros would take
        // memory the count alone asks for.
        if (type->StoredSize() > 0xFFFF) {
            win32::OutputDebugStringA(("AAF: cannot make a value of " + Narrow(type->Name()) + ": its " +
                                       std::to_string(type->StoredSize()) +
                                       " bytes pass the 65535 a value holds\n")
                                          .c_str());
            return kENotStorable;
        }
        *value = type->EmptyValue();
        return com::kSOk;
    }

private:
    PropertyValue* Find(IAAFPropertyDef* property) const {
        const auto found = index_.find(property);
        return found == index_.end() ? nullptr : values_[found->second].second;
    }
    ClassDefinition* class_ = nullptr;
    std::vector<std::pair<IAAFPropertyDef*, PropertyValue*>> values_;
    std::unordered_map<IAAFPropertyDef*, size_t> index_; // of each property's entry in values_

public:
    const ClassDefinition* Class() const { return class_; }
    const std::vector<std::pair<IAAFPropertyDef*, PropertyValue*>>& Values() const { return values_; }
};

// What the file's writer reaches every object's values through.
class StoreOwner {
public:
    virtual const PropertyStore& Properties() = 0;
    virtual PropertyStore& MutableProperties() = 0;

protected:
    ~StoreOwner() = default;
};

// An object answering IAAFObject and the interfaces Others over one store.
template <typename... Others> class StoredObject : public Object<IAAFObject, Others...>, public StoreOwner {
public:
    explicit StoredObject(ClassDefinition* objectClass) : store_(objectClass) {}
    const PropertyStore& Properties() override { return store_; }
    PropertyStore& MutableProperties() override { return store_; }
    HRESULT GetDefinition(IAAFClassDef** classDef) override {
        return Hand<IAAFClassDef>(const_cast<ClassDefinition*>(store_.Class()), classDef);
    }
    HRESULT IsPropertyPresent(IAAFPropertyDef* property, int32_t* present) override {
        return store_.IsPresent(property, present);
    }
    HRESULT GetPropertyValue(IAAFPropertyDef* property, IAAFPropertyValue** value) override {
        return store_.Get(property, value);
    }
    HRESULT SetPropertyValue(IAAFPropertyDef* property, IAAFPropertyValue* value) override {
        return store_.Set(property, value);
    }
    HRESULT CreateOptionalPropertyValue(IAAFPropertyDef* property, IAAFPropertyValue** value) override {
        return store_.CreateOptional(property, value);
    }

protected:
    PropertyStore& Store() { return store_; }
    void* FindObject(const com::GUID& iid) {
        return iid == com::kIidIUnknown || iid == kIidIAAFObject ? static_cast<IAAFObject*>(this) : nullptr;
    }

private:
    PropertyStore store_;
};

class InstanceObject final : public StoredObject<> {
public:
    using StoredObject::StoredObject;

private:
    void* Find(const com::GUID& iid) override { return FindObject(iid); }
};

class ContentStorageObject final : public StoredObject<IAAFContentStorage> {
public:
    using StoredObject::StoredObject;

private:
    void* Find(const com::GUID& iid) override {
        return iid == kIidIAAFContentStorage ? static_cast<IAAFContentStorage*>(this) : FindObject(iid);
    }
};

// The file's header; it holds the content storage. Its last-modified stamp is kept both as a
// TimeStamp for GetLastModified and, once the dictionary has given it the property, as the header's
// LastModified value.
class HeaderObject final : public StoredObject<IAAFHeader> {
public:
    HeaderObject(ClassDefinition* headerClass, ClassDefinition* storageClass)
        : StoredObject(headerClass), storage_(new ContentStorageObject(storageClass)) {}
    HRESULT GetContentStorage(IAAFContentStorage** storage) override {
        return Hand<IAAFContentStorage>(storage_, storage);
    }
    HRESULT GetLastModified(TimeStamp* stamp) override;
    // The clock's time (win32::GetSystemTime, which tests can freeze), in UTC.
    static TimeStamp Now();
    void Stamp() { SetModified(Now()); }
    void SetModified(const TimeStamp& stamp);
    // The property and type of the stamp's value (both owned by the dictionary, which outlives the
    // header).
    void BindLastModified(PropertyDefinition* property, TypeDefinition* type) {
        lastModified_ = property;
        stampType_ = type;
    }
    const TimeStamp& Modified() const { return modified_; }
    ContentStorageObject* Storage() const { return storage_; }

private:
    ~HeaderObject() override { storage_->Release(); }
    void* Find(const com::GUID& iid) override {
        return iid == kIidIAAFHeader ? static_cast<IAAFHeader*>(this) : FindObject(iid);
    }
    ContentStorageObject* storage_;
    TimeStamp modified_;
    PropertyDefinition* lastModified_ = nullptr;
    TypeDefinition* stampType_ = nullptr;
};

// The six kinds of definition object, each a set of the dictionary (in this order of the file's
// dictionary properties).
enum class DefinitionKind : uint8_t { kOperation, kParameter, kData, kCodec, kContainer, kInterpolation };
inline constexpr DefinitionKind kDefinitionKinds[] = {
    DefinitionKind::kOperation, DefinitionKind::kParameter, DefinitionKind::kData,
    DefinitionKind::kCodec,     DefinitionKind::kContainer, DefinitionKind::kInterpolation};

// What every definition object answers, whatever its kind.
class DefinitionNamed {
public:
    DefinitionNamed(DefinitionKind kind, const AUID& id, const char16_t* name) : kind_(kind) {
        named_.id = id;
        named_.name = name;
    }
    const AUID& Id() const { return named_.id; }
    const std::u16string& Name() const { return named_.name; }
    DefinitionKind Kind() const { return kind_; }

protected:
    ~DefinitionNamed() = default;
    Named named_;

private:
    DefinitionKind kind_;
};

// A definition object of one of the six kinds (Role is its interface).
template <typename Role>
class DefinitionObject final : public Object<Role, IAAFDefObject>, public DefinitionNamed {
public:
    DefinitionObject(DefinitionKind kind, const AUID& id, const char16_t* name)
        : DefinitionNamed(kind, id, name) {}
    HRESULT GetAUID(AUID* id) override { return named_.Auid(id); }
    HRESULT GetNameBufLen(uint32_t* bytes) override { return named_.NameLength(bytes); }
    HRESULT GetName(char16_t* name, uint32_t bytes) override { return named_.CopyName(name, bytes); }
    void Detach() {}

private:
    void* Find(const com::GUID& iid) override {
        if (iid == com::kIidIUnknown) return static_cast<Role*>(this);
        if (iid == kIidIAAFDefObject) return static_cast<IAAFDefObject*>(this);
        return nullptr;
    }
};

// Definitions of one kind in registration order; owns one reference to each.
template <typename Interface, typename Concrete> class Registry {
public:
    Registry() = default;
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;
    ~Registry() {
        for (Concrete* item : items_) item->Release();
    }
    // Takes over the creator's reference.
    void Adopt(Concrete* item) {
        items_.push_back(item);
        byId_.emplace(item->Id(), item);
    }
    const std::vector<Concrete*>& Items() const { return items_; }
    void DetachAll() {
        for (Concrete* item : items_) item->Detach();
    }
    Concrete* Find(const AUID& id) const {
        const auto found = byId_.find(id);
        return found == byId_.end() ? nullptr : found->second;
    }
    HRESULT Lookup(const AUID& id, Interface** out) const { return Hand<Interface>(Find(id), out); }
    // An enumeration over the registry itself, which owner (the dictionary) keeps alive.
    template <typename Enum> HRESULT Enumerate(IUnknown* owner, Enum** out) const {
        if (!out) return com::kEPointer;
        *out = new ListEnumerator<Enum, Interface, Concrete>(owner, items_);
        return com::kSOk;
    }

private:
    std::vector<Concrete*> items_;
    std::unordered_map<AUID, Concrete*, AuidHash> byId_; // the first item of each AUID
};

// Identifiers of the SMPTE labels the meta-model uses.
constexpr AUID ClassId(uint16_t data2, uint16_t data3) {
    return {0x0D010101, data2, data3, {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x06, 0x01, 0x01}};
}
constexpr AUID TypeId(uint32_t data1) {
    return {data1, 0x0000, 0x0000, {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x04, 0x01, 0x01}};
}
// A property label: version byte 1 or 2 of the dictionary that registered it.
constexpr AUID PropertyId(uint32_t data1, uint16_t data2, uint8_t version = 0x02) {
    return {data1, data2, 0x0000, {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01, version}};
}

// Classes the file's layout knows by AUID.
inline constexpr AUID kInterchangeObjectClass = ClassId(0x0101, 0x0100);
inline constexpr AUID kHeaderClass = ClassId(0x0101, 0x2F00);
inline constexpr AUID kContentStorageClass = ClassId(0x0101, 0x1800);
inline constexpr AUID kDictionaryClass = ClassId(0x0101, 0x2200);
inline constexpr AUID kIdentificationClass = ClassId(0x0101, 0x3000);
inline constexpr AUID kMetaDictionaryClass = ClassId(0x0225, 0x0000);
inline constexpr AUID kClassDefinitionClass = ClassId(0x0201, 0x0000);
inline constexpr AUID kPropertyDefinitionClass = ClassId(0x0202, 0x0000);
// The class of a definition object of that kind, and the local identification of the dictionary's
// set of them.
AUID DefinitionClass(DefinitionKind kind);
uint16_t DefinitionSetPid(DefinitionKind kind);
// The class of a type definition of that category (TypeDefinitionInteger ... TypeDefinitionCharacter);
// the nil AUID for a category without one.
AUID TypeDefinitionClass(int32_t category);

class Dictionary final : public StoredObject<IAAFDictionary> {
public:
    Dictionary() : StoredObject(nullptr) {
        Preload();
        Store().Bind(classes_.Find(kDictionaryClass));
    }
    HRESULT AddRecord(const AUID& id, const char16_t* name, const RecordMemberForTesting* members,
                      uint32_t count);
    HRESULT AddTestTypes();
    // A header of the model's Header class holding a content storage. A header for a new file is
    // given the identification: its byte order, stamp, content storage, dictionary, versions and
    // identification list are set; one for a file being read is left empty.
    HeaderObject* NewHeader(const ProductIdentification* identification);

    HRESULT CreateInstance(const AUID& classId, const com::GUID& iid, IUnknown** object) override {
        if (!object) return com::kEPointer;
        *object = nullptr;
        ClassDefinition* objectClass = classes_.Find(classId);
        if (!objectClass) return kEUnknownClass;
        auto* made = new InstanceObject(objectClass);
        const HRESULT hr = made->QueryInterface(iid, reinterpret_cast<void**>(object));
        made->Release();
        return hr;
    }
    ~Dictionary() override {
        classes_.DetachAll();
        types_.DetachAll();
    }
    HRESULT CreateMetaInstance(const AUID& classId, const com::GUID& iid, IUnknown** object) override {
        if (!object) return com::kEPointer;
        *object = nullptr;
        IUnknown* made = nullptr;
        if (classId == ClassId(0x0201, 0x0000)) {
            made = static_cast<IAAFClassDef*>(new ClassDefinition());
        } else if (classId == ClassId(0x0207, 0x0000)) {
            made = static_cast<IAAFTypeDef*>(new TypeDefinition(kCategoryEnum));
        } else if (classId == ClassId(0x020E, 0x0000)) {
            made = static_cast<IAAFTypeDef*>(new TypeDefinition(kCategoryRename));
        } else if (classId == ClassId(0x0208, 0x0000)) {
            made = static_cast<IAAFTypeDef*>(new TypeDefinition(kCategoryFixedArray));
        } else if (classId == ClassId(0x0209, 0x0000)) {
            made = static_cast<IAAFTypeDef*>(new TypeDefinition(kCategoryVariableArray));
        } else if (classId == ClassId(0x0205, 0x0000)) {
            made = static_cast<IAAFTypeDef*>(new TypeDefinition(kCategoryStrongObjRef));
        } else {
            return kEUnknownClass;
        }
        const HRESULT hr = made->QueryInterface(iid, reinterpret_cast<void**>(object));
        made->Release();
        return hr;
    }
    HRESULT RegisterClassDef(IAAFClassDef* classDef) override {
        if (!classDef) return com::kEPointer;
        auto* made = static_cast<ClassDefinition*>(classDef);
        if (!made->Initialized()) return kENotInitialized;
        if (classes_.Find(made->Id())) return kEDuplicate;
        made->AddRef();
        made->SetRegistered();
        classes_.Adopt(made);
        return com::kSOk;
    }
    HRESULT RegisterTypeDef(IAAFTypeDef* typeDef) override {
        if (!typeDef) return com::kEPointer;
        auto* made = static_cast<TypeDefinition*>(typeDef);
        if (!made->Initialized()) return kENotInitialized;
        if (types_.Find(made->Id())) return kEDuplicate;
        made->AddRef();
        types_.Adopt(made);
        return com::kSOk;
    }
    HRESULT LookupClassDef(const AUID& id, IAAFClassDef** classDef) override {
        return classes_.Lookup(id, classDef);
    }
    HRESULT GetClassDefs(IEnumAAFClassDefs** defs) override { return classes_.Enumerate(Self(), defs); }
    HRESULT LookupTypeDef(const AUID& id, IAAFTypeDef** typeDef) override {
        return types_.Lookup(id, typeDef);
    }
    HRESULT GetTypeDefs(IEnumAAFTypeDefs** defs) override { return types_.Enumerate(Self(), defs); }
    HRESULT LookupDataDef(const AUID& id, IAAFDataDef** def) override { return data_.Lookup(id, def); }
    HRESULT GetDataDefs(IEnumAAFDataDefs** defs) override { return data_.Enumerate(Self(), defs); }
    HRESULT LookupCodecDef(const AUID& id, IAAFCodecDef** def) override { return codecs_.Lookup(id, def); }
    HRESULT GetCodecDefs(IEnumAAFCodecDefs** defs) override { return codecs_.Enumerate(Self(), defs); }
    HRESULT LookupContainerDef(const AUID& id, IAAFContainerDef** def) override {
        return containers_.Lookup(id, def);
    }
    HRESULT GetContainerDefs(IEnumAAFContainerDefs** defs) override {
        return containers_.Enumerate(Self(), defs);
    }
    HRESULT LookupOperationDef(const AUID& id, IAAFOperationDef** def) override {
        return operations_.Lookup(id, def);
    }
    HRESULT GetOperationDefs(IEnumAAFOperationDefs** defs) override {
        return operations_.Enumerate(Self(), defs);
    }
    HRESULT LookupParameterDef(const AUID& id, IAAFParameterDef** def) override {
        return parameters_.Lookup(id, def);
    }
    HRESULT GetParameterDefs(IEnumAAFParameterDefs** defs) override {
        return parameters_.Enumerate(Self(), defs);
    }
    HRESULT LookupInterpolationDef(const AUID& id, IAAFInterpolationDef** def) override {
        return interpolations_.Lookup(id, def);
    }
    HRESULT GetInterpolationDefs(IEnumAAFInterpolationDefs** defs) override {
        return interpolations_.Enumerate(Self(), defs);
    }

    // What the file's writer and reader use.
    const std::vector<ClassDefinition*>& Classes() const { return classes_.Items(); }
    const std::vector<TypeDefinition*>& Types() const { return types_.Items(); }
    ClassDefinition* FindClass(const AUID& id) const { return classes_.Find(id); }
    TypeDefinition* FindType(const AUID& id) const { return types_.Find(id); }
    // Takes over the creator's reference; kEDuplicate for a known AUID.
    HRESULT AdoptClass(ClassDefinition* made);
    HRESULT AdoptType(TypeDefinition* made);
    // The definitions of one kind, in registration order.
    std::vector<DefinitionNamed*> Definitions(DefinitionKind kind) const;
    DefinitionNamed* FindDefinition(DefinitionKind kind, const AUID& id) const;
    // A new definition of the kind; false when one of that AUID is there already.
    bool AddDefinition(DefinitionKind kind, const AUID& id, const char16_t* name);
    // The definition object of a weak reference's target, as the IUnknown its values hold.
    IUnknown* DefinitionUnknown(DefinitionNamed* definition) const;

private:
    void* Find(const com::GUID& iid) override {
        if (iid == com::kIidIUnknown || iid == kIidIAAFDictionary) return static_cast<IAAFDictionary*>(this);
        return iid == kIidIAAFObject ? static_cast<IAAFObject*>(this) : nullptr;
    }
    IUnknown* Self() { return static_cast<IAAFDictionary*>(this); }
    // The meta-model's classes, properties, types and definitions (Model.cpp).
    void Preload();

    Registry<IAAFClassDef, ClassDefinition> classes_;
    Registry<IAAFTypeDef, TypeDefinition> types_;
    Registry<IAAFDataDef, DefinitionObject<IAAFDataDef>> data_;
    Registry<IAAFCodecDef, DefinitionObject<IAAFCodecDef>> codecs_;
    Registry<IAAFContainerDef, DefinitionObject<IAAFContainerDef>> containers_;
    Registry<IAAFOperationDef, DefinitionObject<IAAFOperationDef>> operations_;
    Registry<IAAFParameterDef, DefinitionObject<IAAFParameterDef>> parameters_;
    Registry<IAAFInterpolationDef, DefinitionObject<IAAFInterpolationDef>> interpolations_;
};

// A rename's base type, renames of renames too (types are acyclic; the reader refuses chains deeper
// than 64).
inline const TypeDefinition* Unrenamed(const TypeDefinition* type) {
    for (int depth = 0; type && type->Category() == kCategoryRename && depth < 64; ++depth)
        type = type->Base();
    return type;
}

// A failure of the file's writer or reader: the status the call answers and, for the debug log, what
// was wrong.
struct ContainerError {
    HRESULT code;
    std::string what;
};

// The bytes of an AAF file holding the dictionary's definitions and the header's objects (Save.cpp).
// Gives every property registered here that has none a local identification of the file's dynamic
// range. Throws ContainerError for what cannot be written (a set of two objects of one key, a weak
// reference to an object that is not a definition).
std::vector<uint8_t> SaveContainer(Dictionary& dictionary, HeaderObject& header);
// Reads an AAF file's bytes into a dictionary made for it and its header (Open.cpp): the file's
// definitions join the dictionary, its objects the header. Throws ContainerError (kENotAafFile,
// kEBadFile, kEUnsupported, kEMissingObject) for what it refuses.
void OpenContainer(std::span<const uint8_t> bytes, Dictionary& dictionary, HeaderObject& header);

// The status asked for the call (FailNextCallForTesting), taken so that only this one call fails;
// 0 when none is pending (Aaf.cpp).
HRESULT TakeFailure(FailingCall call);

} // namespace aaf::detail
