// AAF stand-in: definitions, enumerations, the dictionary with its preloaded meta-model, and the file.
#include "outside/aaf/Aaf.h"

#include "outside/win32/SystemTime.h"
#include "outside/win32/files/Files.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace aaf {

namespace {

// The failures tests asked for, one pending status per call (0: none).
std::atomic<HRESULT> gFailures[6];

// The status asked for the call, taken so that only this one call fails; 0 when none is pending.
HRESULT TakeFailure(FailingCall call) {
    return gFailures[int32_t(call)].exchange(0);
}

// One object answering several interfaces: one reference count, QueryInterface by table.
template <typename... Interfaces> class Object : public Interfaces... {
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
        if (left == 0) delete this;
        return left;
    }

protected:
    virtual ~Object() = default;
    // The interface pointer for iid, or null; IUnknown is the first interface.
    virtual void* Find(const com::GUID& iid) = 0;

private:
    std::atomic<uint32_t> references_{1};
};

bool StoreName(const std::u16string& name, char16_t* buffer, uint32_t bytes) {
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
template <typename Enum, typename Item, typename Stored> class Enumerator final : public Object<Enum> {
public:
    Enumerator(IUnknown* owner, const std::vector<Stored*>& items) : owner_(owner), items_(items) {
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
    ~Enumerator() override { owner_->Release(); }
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
                       bool optional, bool unique)
        : owner_(owner), type_(type), optional_(optional), unique_(unique) {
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
        *properties = new Enumerator<IEnumAAFPropertyDefs, IAAFPropertyDef, PropertyDefinition>(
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
        return AddProperty(id, name, type, isOptional != 0, isUniqueIdentifier != 0, property);
    }
    HRESULT RegisterOptionalPropertyDef(const AUID& id, const char16_t* name, IAAFTypeDef* type,
                                        IAAFPropertyDef** property) override {
        return AddProperty(id, name, type, true, false, property);
    }
    // A property of the meta-model.
    void Preload(const AUID& id, const char16_t* name, IAAFTypeDef* type, bool optional = false) {
        (void)AddProperty(id, name, type, optional, false, nullptr);
    }
    void SetRegistered() { registered_ = true; }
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
                        IAAFPropertyDef** property) {
        if (property) *property = nullptr;
        if (!name || !type) return com::kEPointer;
        if (byId_.count(id)) return kEDuplicate;
        auto* made = new PropertyDefinition(this, id, name, type, optional, unique);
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

class PropertyValue final : public Object<IAAFPropertyValue> {
public:
    PropertyValue(TypeDefinition* type, std::vector<uint8_t> bytes, IUnknown* object = nullptr);
    HRESULT GetType(IAAFTypeDef** type) override;
    TypeDefinition* type_;
    std::vector<uint8_t> bytes_;
    IUnknown* object_; // the referenced object, or the base value of a rename or indirect value
    std::vector<PropertyValue*> elements_; // of a set, or an array of references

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
    void SetBase(TypeDefinition* base) {
        base->AddRef();
        base_ = base;
    }
    void SetReferenced(ClassDefinition* referenced) {
        referenced->AddRef();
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
                bytes = PackAuid(e.id);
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
        } else if (base_ && base_->category_ == kCategoryInt) {
            *count = uint32_t(own->bytes_.size() / std::max<uint32_t>(base_->size_, 1));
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
    HRESULT GetCArray(IAAFPropertyValue* value, void* data, uint32_t bytes) override {
        return ReadBytes(value, data, bytes);
    }
    HRESULT GetElements(IAAFPropertyValue* value, void* text, uint32_t bytes) override {
        const PropertyValue* own = Own(value);
        if (!text) return com::kEPointer;
        if (!own) return kEWrongType;
        if (bytes < own->bytes_.size()) return kESmallBuffer;
        std::memcpy(text, own->bytes_.data(), own->bytes_.size());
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

    // Arrays: the element type is kept as the base.
    HRESULT Initialize(const AUID& id, IAAFTypeDef* elementType, uint32_t count,
                       const char16_t* name) override {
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
    // Integer elements join the bytes; other elements the list.
    HRESULT AppendElement(IAAFPropertyValue* array, IAAFPropertyValue* element) override {
        PropertyValue* own = Own(array);
        auto* item = static_cast<PropertyValue*>(element);
        if (!own || !item || item->type_ != base_) return kEWrongType;
        if (base_->category_ == kCategoryInt) {
            own->bytes_.insert(own->bytes_.end(), item->bytes_.begin(), item->bytes_.end());
        } else {
            item->AddRef();
            own->elements_.push_back(item);
        }
        return com::kSOk;
    }
    HRESULT SetElementValue(IAAFPropertyValue* array, uint32_t index, IAAFPropertyValue* element) override {
        PropertyValue* own = Own(array);
        auto* item = static_cast<PropertyValue*>(element);
        if (!own || !item || item->type_ != base_) return kEWrongType;
        if (index >= count_) return kEBadIndex;
        if (base_->category_ != kCategoryInt) return kEWrongType;
        std::copy(item->bytes_.begin(), item->bytes_.end(),
                  own->bytes_.begin() + size_t(index) * base_->size_);
        return com::kSOk;
    }
    // Sets.
    HRESULT GetElementType(IAAFTypeDef** elementType) override {
        return Hand<IAAFTypeDef>(base_, elementType);
    }
    HRESULT AddElement(IAAFPropertyValue* set, IAAFPropertyValue* element) override {
        PropertyValue* own = Own(set);
        auto* item = static_cast<PropertyValue*>(element);
        if (!own || !item || item->type_ != base_) return kEWrongType;
        item->AddRef();
        own->elements_.push_back(item);
        return com::kSOk;
    }
    // Records: members are packed in order.
    HRESULT SetValue(IAAFPropertyValue* record, uint32_t index, IAAFPropertyValue* member) override {
        PropertyValue* own = Own(record);
        auto* item = static_cast<PropertyValue*>(member);
        if (!own || !item) return kEWrongType;
        if (index >= members_.size()) return kEBadIndex;
        size_t offset = 0;
        for (uint32_t i = 0; i < index; ++i) offset += members_[i].type->size_;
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
            bytes = size_t(count_) * base_->size_;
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
    const TypeDefinition* Base() const { return base_; }
    const ClassDefinition* Referenced() const { return referenced_; }
    uint32_t Count() const { return count_; }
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
    static std::vector<uint8_t> PackAuid(const AUID& id) {
        std::vector<uint8_t> bytes;
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(id.data1 >> (8 * i)));
        for (int i = 0; i < 2; ++i) bytes.push_back(uint8_t(id.data2 >> (8 * i)));
        for (int i = 0; i < 2; ++i) bytes.push_back(uint8_t(id.data3 >> (8 * i)));
        bytes.insert(bytes.end(), id.data4, id.data4 + 8);
        return bytes;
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

PropertyValue::PropertyValue(TypeDefinition* type, std::vector<uint8_t> bytes, IUnknown* object)
    : type_(type), bytes_(std::move(bytes)), object_(object) {
    type_->AddRef();
    if (object_) object_->AddRef();
}
PropertyValue::~PropertyValue() {
    for (PropertyValue* element : elements_) element->Release();
    type_->Release();
    if (object_) object_->Release();
}
HRESULT PropertyValue::GetType(IAAFTypeDef** type) {
    return Hand<IAAFTypeDef>(type_, type);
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
        *value = static_cast<TypeDefinition*>(definition->Type())->EmptyValue();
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

// What the dump reaches every object's values through.
class StoreOwner {
public:
    virtual const PropertyStore& Properties() = 0;

protected:
    ~StoreOwner() = default;
};

// An object answering IAAFObject and the interfaces Others over one store.
template <typename... Others> class StoredObject : public Object<IAAFObject, Others...>, public StoreOwner {
public:
    explicit StoredObject(ClassDefinition* objectClass) : store_(objectClass) {}
    const PropertyStore& Properties() override { return store_; }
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

class HeaderObject final : public StoredObject<IAAFHeader> {
public:
    HeaderObject(ClassDefinition* headerClass, ClassDefinition* storageClass)
        : StoredObject(headerClass), storage_(new ContentStorageObject(storageClass)) {}
    HRESULT GetContentStorage(IAAFContentStorage** storage) override {
        return Hand<IAAFContentStorage>(storage_, storage);
    }
    HRESULT GetLastModified(TimeStamp* stamp) override {
        if (const HRESULT failure = TakeFailure(FailingCall::kGetLastModified)) return failure;
        if (!stamp) return com::kEPointer;
        *stamp = modified_;
        return com::kSOk;
    }
    void Stamp() {
        win32::SystemTime now;
        win32::GetSystemTime(&now);
        modified_.year = int16_t(now.year);
        modified_.month = uint8_t(now.month);
        modified_.day = uint8_t(now.day);
        modified_.hour = uint8_t(now.hour);
        modified_.minute = uint8_t(now.minute);
        modified_.second = uint8_t(now.second);
        modified_.fraction = uint8_t(now.milliseconds / 10);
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
};

// A definition object of one of the six kinds (Role is its interface).
template <typename Role> class DefinitionObject final : public Object<Role, IAAFDefObject> {
public:
    DefinitionObject(const AUID& id, const char16_t* name) {
        named_.id = id;
        named_.name = name;
    }
    HRESULT GetAUID(AUID* id) override { return named_.Auid(id); }
    HRESULT GetNameBufLen(uint32_t* bytes) override { return named_.NameLength(bytes); }
    HRESULT GetName(char16_t* name, uint32_t bytes) override { return named_.CopyName(name, bytes); }
    const AUID& Id() const { return named_.id; }

private:
    void* Find(const com::GUID& iid) override {
        if (iid == com::kIidIUnknown) return static_cast<Role*>(this);
        if (iid == kIidIAAFDefObject) return static_cast<IAAFDefObject*>(this);
        return nullptr;
    }
    Named named_;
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
    template <typename F> void ForEach(F each) const {
        for (const Concrete* item : items_) each(*item);
    }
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
        *out = new Enumerator<Enum, Interface, Concrete>(owner, items_);
        return com::kSOk;
    }

private:
    std::vector<Concrete*> items_;
    std::unordered_map<AUID, Concrete*, AuidHash> byId_; // the first item of each AUID
};

constexpr AUID Smpte(uint32_t data1, uint16_t data2, uint16_t data3, uint8_t b5, uint8_t b6, uint8_t b7) {
    return {data1, data2, data3, {0x06, 0x0E, 0x2B, 0x34, 0x02, b5, b6, b7}};
}
constexpr AUID ClassId(uint16_t data2, uint16_t data3) {
    return Smpte(0x0D010101, data2, data3, 0x06, 0x01, 0x01);
}
constexpr AUID TypeId(uint32_t data1) {
    return {data1, 0x0000, 0x0000, {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x04, 0x01, 0x01}};
}

class Dictionary final : public StoredObject<IAAFDictionary> {
public:
    Dictionary() : StoredObject(nullptr) {
        Preload();
        Store().Bind(classes_.Find(ClassId(0x0101, 0x2200)));
    }
    HRESULT AddRecord(const AUID& id, const char16_t* name, const RecordMemberForTesting* members,
                      uint32_t count) {
        if (types_.Find(id)) return kEDuplicate;
        std::vector<TypeDefinition*> found;
        uint32_t size = 0;
        for (uint32_t i = 0; i < count; ++i) {
            auto* type = static_cast<TypeDefinition*>(types_.Find(members[i].type));
            if (!type) return kENotFound;
            found.push_back(type);
            size += type->Size();
        }
        TypeDefinition* record = Type(id, name, kCategoryRecord, size);
        for (uint32_t i = 0; i < count; ++i) record->AddMember(members[i].name, found[i]);
        return com::kSOk;
    }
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
    // A header of the model's Header class, holding a content storage.
    template <typename F> void ForEachClass(F each) const { classes_.ForEach(each); }
    template <typename F> void ForEachType(F each) const { types_.ForEach(each); }
    HeaderObject* NewHeader() {
        return new HeaderObject(classes_.Find(ClassId(0x0101, 0x2F00)),
                                classes_.Find(ClassId(0x0101, 0x1800)));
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
    HRESULT GetClassDefs(IEnumAAFClassDefs** defs) override {
        return classes_.Enumerate(static_cast<IAAFDictionary*>(this), defs);
    }
    HRESULT LookupTypeDef(const AUID& id, IAAFTypeDef** typeDef) override {
        return types_.Lookup(id, typeDef);
    }
    HRESULT GetTypeDefs(IEnumAAFTypeDefs** defs) override {
        return types_.Enumerate(static_cast<IAAFDictionary*>(this), defs);
    }
    HRESULT LookupDataDef(const AUID& id, IAAFDataDef** def) override { return data_.Lookup(id, def); }
    HRESULT GetDataDefs(IEnumAAFDataDefs** defs) override {
        return data_.Enumerate(static_cast<IAAFDictionary*>(this), defs);
    }
    HRESULT LookupCodecDef(const AUID& id, IAAFCodecDef** def) override { return codecs_.Lookup(id, def); }
    HRESULT GetCodecDefs(IEnumAAFCodecDefs** defs) override {
        return codecs_.Enumerate(static_cast<IAAFDictionary*>(this), defs);
    }
    HRESULT LookupContainerDef(const AUID& id, IAAFContainerDef** def) override {
        return containers_.Lookup(id, def);
    }
    HRESULT GetContainerDefs(IEnumAAFContainerDefs** defs) override {
        return containers_.Enumerate(static_cast<IAAFDictionary*>(this), defs);
    }
    HRESULT LookupOperationDef(const AUID& id, IAAFOperationDef** def) override {
        return operations_.Lookup(id, def);
    }
    HRESULT GetOperationDefs(IEnumAAFOperationDefs** defs) override {
        return operations_.Enumerate(static_cast<IAAFDictionary*>(this), defs);
    }
    HRESULT LookupParameterDef(const AUID& id, IAAFParameterDef** def) override {
        return parameters_.Lookup(id, def);
    }
    HRESULT GetParameterDefs(IEnumAAFParameterDefs** defs) override {
        return parameters_.Enumerate(static_cast<IAAFDictionary*>(this), defs);
    }
    HRESULT LookupInterpolationDef(const AUID& id, IAAFInterpolationDef** def) override {
        return interpolations_.Lookup(id, def);
    }
    HRESULT GetInterpolationDefs(IEnumAAFInterpolationDefs** defs) override {
        return interpolations_.Enumerate(static_cast<IAAFDictionary*>(this), defs);
    }

private:
    void* Find(const com::GUID& iid) override {
        if (iid == com::kIidIUnknown || iid == kIidIAAFDictionary) return static_cast<IAAFDictionary*>(this);
        return iid == kIidIAAFObject ? static_cast<IAAFObject*>(this) : nullptr;
    }
    ClassDefinition* Class(uint16_t data2, uint16_t data3, const char16_t* name, ClassDefinition* parent,
                           bool concrete) {
        auto* made = new ClassDefinition(ClassId(data2, data3), name, parent, concrete);
        made->SetRegistered();
        classes_.Adopt(made);
        return made;
    }
    TypeDefinition* Type(const AUID& id, const char16_t* name, int32_t category, uint32_t size = 0,
                         bool isSigned = false) {
        auto* made = new TypeDefinition(id, name, category, size, isSigned);
        types_.Adopt(made);
        return made;
    }
    // The meta-model: the classes and types the converter names by AUID, under a root class.
    void Preload() {
        ClassDefinition* root = Class(0x0101, 0x0100, u"InterchangeObject", nullptr, false);
        Class(0x0101, 0x2F00, u"Header", root, true);
        Class(0x0101, 0x2200, u"Dictionary", root, true);
        Class(0x0101, 0x1800, u"ContentStorage", root, true);
        ClassDefinition* metaDictionary = Class(0x0225, 0x0000, u"MetaDictionary", root, true);
        ClassDefinition* definition = Class(0x0101, 0x1A00, u"DefinitionObject", root, false);
        ClassDefinition* dataDefinition = Class(0x0101, 0x1B00, u"DataDefinition", definition, true);
        Class(0x0101, 0x1C00, u"OperationDefinition", definition, true);
        Class(0x0101, 0x1D00, u"ParameterDefinition", definition, true);
        ClassDefinition* codecDefinition = Class(0x0101, 0x1F00, u"CodecDefinition", definition, true);
        Class(0x0101, 0x2000, u"ContainerDefinition", definition, true);
        Class(0x0101, 0x2100, u"InterpolationDefinition", definition, true);
        ClassDefinition* meta = Class(0x0224, 0x0000, u"MetaDefinition", root, false);
        ClassDefinition* classDefinition = Class(0x0201, 0x0000, u"ClassDefinition", meta, true);
        ClassDefinition* propertyDefinition = Class(0x0202, 0x0000, u"PropertyDefinition", meta, true);
        ClassDefinition* typeDefinition = Class(0x0203, 0x0000, u"TypeDefinition", meta, false);
        ClassDefinition* type = typeDefinition;
        Class(0x0205, 0x0000, u"TypeDefinitionStrongObjectReference", type, true);
        Class(0x0207, 0x0000, u"TypeDefinitionEnumeration", type, true);
        Class(0x0208, 0x0000, u"TypeDefinitionFixedArray", type, true);
        Class(0x0209, 0x0000, u"TypeDefinitionVariableArray", type, true);
        Class(0x020E, 0x0000, u"TypeDefinitionRename", type, true);

        TypeDefinition* uint8 = Type(TypeId(0x01010100), u"UInt8", kCategoryInt, 1);
        Type(TypeId(0x01010200), u"UInt16", kCategoryInt, 2);
        Type(TypeId(0x01010300), u"UInt32", kCategoryInt, 4);
        Type(TypeId(0x01010500), u"Int8", kCategoryInt, 1, true);
        TypeDefinition* int16 = Type(TypeId(0x01010600), u"Int16", kCategoryInt, 2, true);
        TypeDefinition* int32 = Type(TypeId(0x01010700), u"Int32", kCategoryInt, 4, true);
        TypeDefinition* int64 = Type(TypeId(0x01010800), u"Int64", kCategoryInt, 8, true);
        Type(TypeId(0x01100100), u"Character", kCategoryCharacter);
        TypeDefinition* auid = Type(TypeId(0x01030100), u"AUID", kCategoryRecord, 16);
        auid->AddMember(u"Data1", int32);
        auid->AddMember(u"Data2", int16);
        auid->AddMember(u"Data3", int16);
        auid->AddMember(u"Data4", uint8);
        TypeDefinition* mob = Type(TypeId(0x01030200), u"MobIDType", kCategoryRecord, 32);
        for (const char16_t* member :
             {u"SMPTELabel", u"length", u"instanceHigh", u"instanceMid", u"instanceLow"})
            mob->AddMember(member, uint8);
        mob->AddMember(u"material", auid);
        TypeDefinition* rational = Type(TypeId(0x03010100), u"Rational", kCategoryRecord, 8);
        rational->AddMember(u"Numerator", int32);
        rational->AddMember(u"Denominator", int32);
        TypeDefinition* stamp = Type(TypeId(0x03010700), u"TimeStamp", kCategoryRecord, 8);
        stamp->AddMember(u"date", int32);
        stamp->AddMember(u"time", int32);
        TypeDefinition* frame = Type(TypeId(0x03010800), u"Frame Layout", kCategoryRecord, 4);
        frame->AddMember(u"Field Count", int16);
        frame->AddMember(u"Line Count", int16);
        Type(TypeId(0x01100200), u"String", kCategoryString);
        TypeDefinition* boolean = Type(TypeId(0x01040100), u"Boolean", kCategoryEnum);
        boolean->SetBase(uint8);
        boolean->AddEnumerator(u"False", 0);
        boolean->AddEnumerator(u"True", 1);
        TypeDefinition* fade = Type(TypeId(0x02010100), u"FadeType", kCategoryEnum);
        fade->SetBase(int32);
        fade->AddEnumerator(u"None", 0);
        fade->AddEnumerator(u"Linear Amp", 1);
        fade->AddEnumerator(u"Linear Power", -2);
        TypeDefinition* usage = Type(TypeId(0x02010200), u"UsageType", kCategoryExtEnum, 16);
        usage->AddEnumerator(u"Usage_SubClip", 0,
                             {0x0D010102, 0x0101, 0x0100, {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x05}});
        TypeDefinition* position = Type(TypeId(0x01012001), u"PositionType", kCategoryRename);
        position->SetBase(int64);
        const struct {
            uint32_t data1;
            const char16_t* name;
            ClassDefinition* referenced;
        } weak[] = {
            {0x05010100, u"ClassDefinitionWeakReference", classDefinition},
            {0x05010300, u"TypeDefinitionWeakReference", typeDefinition},
            {0x05010400, u"DataDefinitionWeakReference", dataDefinition},
            {0x05010500, u"CodecDefinitionWeakReference", codecDefinition},
            {0x05010600, u"MetaDictionaryWeakReference", metaDictionary},
        };
        TypeDefinition* weakTypes[5] = {};
        for (size_t i = 0; i < 5; ++i) {
            weakTypes[i] = Type(TypeId(weak[i].data1), weak[i].name, kCategoryWeakObjRef);
            weakTypes[i]->SetReferenced(weak[i].referenced);
        }
        TypeDefinition* strong =
            Type(TypeId(0x05020100), u"InterchangeObjectStrongReference", kCategoryStrongObjRef);
        strong->SetReferenced(root);
        TypeDefinition* strongSet =
            Type(TypeId(0x05050100), u"InterchangeObjectStrongReferenceSet", kCategorySet);
        strongSet->SetBase(strong);
        Type(TypeId(0x05060100), u"InterchangeObjectStrongReferenceVector", kCategoryVariableArray)
            ->SetBase(strong);
        Type(TypeId(0x04100300), u"Indirect", kCategoryIndirect);
        TypeDefinition* string = static_cast<TypeDefinition*>(types_.Find(TypeId(0x01100200)));

        // The properties of the meta definitions.
        constexpr auto Property = [](uint32_t data1, uint16_t data2, uint8_t b7) {
            return AUID{data1, data2, 0x0000, {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01, b7}};
        };
        meta->Preload(Property(0x06010107, 0x1300, 0x02), u"Identification", auid);
        meta->Preload(Property(0x03020401, 0x0201, 0x02), u"Name", string);
        meta->Preload(Property(0x06010107, 0x1401, 0x02), u"Description", string, true);
        classDefinition->Preload(Property(0x06010107, 0x0100, 0x02), u"ParentClass", weakTypes[0]);
        classDefinition->Preload(Property(0x06010107, 0x0300, 0x02), u"IsConcrete", boolean);
        propertyDefinition->Preload(Property(0x06010107, 0x0400, 0x02), u"Type", auid);
        propertyDefinition->Preload(Property(0x03010202, 0x0100, 0x02), u"IsOptional", boolean);
        propertyDefinition->Preload(Property(0x06010107, 0x0600, 0x02), u"IsUniqueIdentifier", boolean, true);
        classes_.Find(ClassId(0x0101, 0x1800))
            ->Preload(Property(0x06010104, 0x0501, 0x02), u"Mobs", strongSet);
        // The meta-dictionary's definition lists and a class definition's properties.
        metaDictionary->Preload(Property(0x06010107, 0x0700, 0x02), u"ClassDefinitions", strongSet);
        metaDictionary->Preload(Property(0x06010107, 0x0800, 0x02), u"TypeDefinitions", strongSet);
        classDefinition->Preload(Property(0x06010107, 0x0200, 0x02), u"Properties", strongSet);
        TypeDefinition* uint32 = static_cast<TypeDefinition*>(types_.Find(TypeId(0x01010300)));
        auto* fixed = classes_.Find(ClassId(0x0208, 0x0000));
        fixed->Preload(Property(0x06010107, 0x0C00, 0x02), u"ElementType", weakTypes[1]);
        fixed->Preload(Property(0x03010203, 0x0300, 0x02), u"ElementCount", uint32);
        classes_.Find(ClassId(0x0209, 0x0000))
            ->Preload(Property(0x06010107, 0x0D00, 0x02), u"ElementType", weakTypes[1]);
        classes_.Find(ClassId(0x020E, 0x0000))
            ->Preload(Property(0x06010107, 0x1200, 0x02), u"RenamedType", weakTypes[1]);
        classes_.Find(ClassId(0x0205, 0x0000))
            ->Preload(Property(0x06010107, 0x0900, 0x02), u"ReferencedType", weakTypes[0]);

        data_.Adopt(new DefinitionObject<IAAFDataDef>(
            {0x6F3C8CE1, 0x6CEF, 0x11D2, {0x80, 0x7D, 0x00, 0x60, 0x08, 0x14, 0x3E, 0x6F}}, u"Picture"));
        data_.Adopt(new DefinitionObject<IAAFDataDef>(
            {0x78E1EBE1, 0x6CEF, 0x11D2, {0x80, 0x7D, 0x00, 0x60, 0x08, 0x14, 0x3E, 0x6F}}, u"Sound"));
    }

    Registry<IAAFClassDef, ClassDefinition> classes_;
    Registry<IAAFTypeDef, TypeDefinition> types_;
    Registry<IAAFDataDef, DefinitionObject<IAAFDataDef>> data_;
    Registry<IAAFCodecDef, DefinitionObject<IAAFCodecDef>> codecs_;
    Registry<IAAFContainerDef, DefinitionObject<IAAFContainerDef>> containers_;
    Registry<IAAFOperationDef, DefinitionObject<IAAFOperationDef>> operations_;
    Registry<IAAFParameterDef, DefinitionObject<IAAFParameterDef>> parameters_;
    Registry<IAAFInterpolationDef, DefinitionObject<IAAFInterpolationDef>> interpolations_;
};

// The dump's text: names with every unit outside printable ASCII as \uXXXX, AUIDs braced.
std::string Text(const std::u16string& name) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string text = "\"";
    for (char16_t unit : name) {
        if (unit >= 0x20 && unit < 0x7F && unit != u'"' && unit != u'\\') {
            text += char(unit);
        } else {
            text += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) text += kHex[(unit >> shift) & 0xF];
        }
    }
    return text + "\"";
}

std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char* const kHex = "0123456789abcdef";
    std::string text;
    for (uint8_t b : bytes) {
        text += kHex[b >> 4];
        text += kHex[b & 0xF];
    }
    return text.empty() ? "-" : text;
}

std::string DumpDefinitions(const Dictionary& dictionary) {
    std::string out;
    dictionary.ForEachClass([&](const ClassDefinition& c) {
        out += "class " + com::GuidToString(c.Id()) + " " + Text(c.Name()) + " parent " +
               (c.Parent() ? com::GuidToString(c.Parent()->Id()) : std::string("none")) +
               (c.Concrete() ? " concrete\n" : " abstract\n");
        for (const PropertyDefinition* p : c.Properties()) {
            AUID type;
            static_cast<TypeDefinition*>(p->Type())->GetAUID(&type);
            out += "  property " + com::GuidToString(p->Id()) + " " + Text(p->Name()) + " type " +
                   com::GuidToString(type) + (p->Optional() ? " optional" : "") +
                   (p->UniqueIdentifier() ? " unique" : "") + "\n";
        }
    });
    dictionary.ForEachType([&](const TypeDefinition& t) {
        out += "type " + com::GuidToString(t.Id()) + " " + Text(t.Name()) + " category " +
               std::to_string(t.Category());
        if (t.Base()) out += " of " + com::GuidToString(t.Base()->Id());
        if (t.Referenced()) out += " to " + com::GuidToString(t.Referenced()->Id());
        if (t.Category() == kCategoryFixedArray) out += " count " + std::to_string(t.Count());
        out += "\n";
    });
    return out;
}

// The objects and their values, walked with a stack of its own (object trees can be deep).
std::string DumpObjects(const std::vector<std::pair<std::string, StoreOwner*>>& roots) {
    struct Item {
        size_t depth;
        std::string label;
        StoreOwner* object;
        PropertyValue* value;
    };
    std::string out;
    std::vector<Item> stack;
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        stack.push_back({0, it->first, it->second, nullptr});
    std::set<const StoreOwner*> seen;
    while (!stack.empty()) {
        const Item item = stack.back();
        stack.pop_back();
        const std::string indent(item.depth * 2, ' ');
        if (item.object) {
            const PropertyStore& store = item.object->Properties();
            out += indent + item.label + " object " + (store.Class() ? Text(store.Class()->Name()) : "\"\"");
            if (!seen.insert(item.object).second) {
                out += " again\n";
                continue;
            }
            out += "\n";
            const auto& values = store.Values();
            for (auto it = values.rbegin(); it != values.rend(); ++it)
                stack.push_back({item.depth + 1, Text(static_cast<PropertyDefinition*>(it->first)->Name()),
                                 nullptr, it->second});
            continue;
        }
        const PropertyValue* value = item.value;
        out += indent + item.label + " = " + Text(value->type_->Name()) + " " + Hex(value->bytes_) + "\n";
        for (size_t i = value->elements_.size(); i-- > 0;)
            stack.push_back({item.depth + 1, "[" + std::to_string(i) + "]", nullptr, value->elements_[i]});
        if (!value->object_) continue;
        if (auto* inner = dynamic_cast<PropertyValue*>(value->object_)) {
            stack.push_back({item.depth + 1, "carries", nullptr, inner});
        } else if (auto* object = dynamic_cast<StoreOwner*>(value->object_)) {
            stack.push_back({item.depth + 1, "refers", object, nullptr});
        } else {
            AUID id;
            IAAFMetaDefinition* meta = nullptr;
            IAAFDefObject* def = nullptr;
            if (value->object_->QueryInterface(kIidIAAFMetaDefinition, reinterpret_cast<void**>(&meta)) >=
                0) {
                meta->GetAUID(&id);
                meta->Release();
            } else if (value->object_->QueryInterface(kIidIAAFDefObject, reinterpret_cast<void**>(&def)) >=
                       0) {
                def->GetAUID(&id);
                def->Release();
            }
            out += indent + "  names " + com::GuidToString(id) + "\n";
        }
    }
    return out;
}

class File final : public Object<IAAFFile> {
public:
    explicit File(std::u16string name) : name_(std::move(name)) { header_->Stamp(); }
    HRESULT GetDictionary(IAAFDictionary** dictionary) override {
        return Hand<IAAFDictionary>(dictionary_, dictionary);
    }
    HRESULT GetHeader(IAAFHeader** header) override {
        if (const HRESULT failure = TakeFailure(FailingCall::kGetHeader)) return failure;
        return Hand<IAAFHeader>(header_, header);
    }
    HRESULT Save() override {
        if (const HRESULT failure = TakeFailure(FailingCall::kSave)) return failure;
        if (closed_) return kEClosed;
        header_->Stamp();
        const TimeStamp& t = header_->Modified();
        char stamp[64];
        std::snprintf(stamp, sizeof stamp, "%d-%02u-%02u %02u:%02u:%02u.%02u", t.year, t.month, t.day, t.hour,
                      t.minute, t.second, t.fraction);
        std::string text = "AAF stand-in dump\nfile " + Text(name_) + "\nmodified " + stamp + "\n";
        text += DumpDefinitions(*dictionary_);
        text += DumpObjects(
            {{"Header", header_}, {"ContentStorage", header_->Storage()}, {"Dictionary", dictionary_}});
        win32::Handle file = win32::CreateFileW(name_.c_str(), win32::kGenericWrite, 0, nullptr,
                                                win32::kCreateAlways, 0, nullptr);
        if (file == win32::kInvalidHandleValue) return kEWriteFailed;
        uint32_t written = 0;
        const bool ok = win32::WriteFile(file, text.data(), uint32_t(text.size()), &written, nullptr) &&
                        written == text.size();
        win32::CloseHandle(file);
        return ok ? com::kSOk : kEWriteFailed;
    }
    HRESULT Close() override {
        if (closed_) return kEClosed;
        closed_ = true;
        return com::kSOk;
    }

private:
    ~File() override {
        header_->Release();
        dictionary_->Release();
    }
    void* Find(const com::GUID& iid) override {
        return iid == com::kIidIUnknown || iid == kIidIAAFFile ? static_cast<IAAFFile*>(this) : nullptr;
    }
    std::u16string name_;
    Dictionary* dictionary_ = new Dictionary();
    HeaderObject* header_ = dictionary_->NewHeader();
    bool closed_ = false;
};

} // namespace

HRESULT AAFFileOpenNewModify(const char16_t* fileName, uint32_t modeFlags,
                             const ProductIdentification* identification, IAAFFile** file) {
    (void)modeFlags;
    if (!file) return com::kEPointer;
    *file = nullptr;
    if (const HRESULT failure = TakeFailure(FailingCall::kOpenNewModify)) return failure;
    if (!fileName || !identification) return com::kEPointer;
    *file = new File(fileName);
    return com::kSOk;
}

namespace {

class PluginManager final : public Object<IAAFPluginManager> {
public:
    HRESULT RegisterSharedPlugins() override { return TakeFailure(FailingCall::kRegisterSharedPlugins); }

private:
    void* Find(const com::GUID& iid) override {
        return iid == com::kIidIUnknown ? static_cast<IAAFPluginManager*>(this) : nullptr;
    }
};

} // namespace

HRESULT AAFGetPluginManager(IAAFPluginManager** manager) {
    if (!manager) return com::kEPointer;
    *manager = nullptr;
    if (const HRESULT failure = TakeFailure(FailingCall::kGetPluginManager)) return failure;
    *manager = new PluginManager;
    return com::kSOk;
}

void FailNextCallForTesting(FailingCall call, HRESULT status) {
    gFailures[int32_t(call)] = status;
}

HRESULT AddRecordTypeForTesting(IAAFDictionary* dictionary, const AUID& id, const char16_t* name,
                                const RecordMemberForTesting* members, uint32_t count) {
    if (!dictionary || !name || (count && !members)) return com::kEPointer;
    // Every dictionary of this module is of the one class.
    return static_cast<Dictionary*>(dictionary)->AddRecord(id, name, members, count);
}

void ResetFailuresForTesting() {
    for (std::atomic<HRESULT>& failure : gFailures) failure = 0;
}

} // namespace aaf

// The entry points bound by name by a caller that loads the module.
extern "C" __attribute__((visibility("default"))) aaf::HRESULT
AAFFileOpenNewModify(const char16_t* fileName, uint32_t modeFlags,
                     const aaf::ProductIdentification* identification, aaf::IAAFFile** file) {
    return aaf::AAFFileOpenNewModify(fileName, modeFlags, identification, file);
}
extern "C" __attribute__((visibility("default"))) aaf::HRESULT
AAFGetPluginManager(aaf::IAAFPluginManager** manager) {
    return aaf::AAFGetPluginManager(manager);
}
