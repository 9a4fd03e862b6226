// AAF stand-in: definitions, enumerations, the dictionary with its preloaded meta-model, and the file.
#include "outside/aaf/Aaf.h"

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace aaf {

const com::GUID kIidIAAFObject = {0xB1A213AB, 0x1A7D, 0x11D2, {0xBF, 0x78, 0x00, 0x10, 0x4B, 0xC9, 0x15, 0x6D}};
const com::GUID kIidIAAFMetaDefinition = {0xCEE32174, 0x0C10, 0x11D4, {0x80, 0x14, 0x00, 0x10, 0x4B, 0xC9, 0x15, 0x6D}};
const com::GUID kIidIAAFClassDef = {0xDFBD6525, 0x1D81, 0x11D2, {0xBF, 0x96, 0x00, 0x60, 0x97, 0x11, 0x62, 0x12}};
const com::GUID kIidIAAFDefObject = {0xDFBD6527, 0x1D81, 0x11D2, {0xBF, 0x96, 0x00, 0x60, 0x97, 0x11, 0x62, 0x12}};
const com::GUID kIidIAAFTypeDef = {0xDFBD6523, 0x1D81, 0x11D2, {0xBF, 0x96, 0x00, 0x60, 0x97, 0x11, 0x62, 0x12}};
const com::GUID kIidIAAFTypeDefInt = {0x809C8CA2, 0x9884, 0x11D2, {0x84, 0x1F, 0x00, 0x60, 0x08, 0x32, 0xAC, 0xB8}};
const com::GUID kIidIAAFTypeDefRecord = {0x809C8CA6, 0x9884, 0x11D2, {0x84, 0x1F, 0x00, 0x60, 0x08, 0x32, 0xAC, 0xB8}};
const com::GUID kIidIAAFTypeDefEnum = {0x307E9E64, 0xDCB2, 0x11D2, {0x84, 0x29, 0x00, 0x60, 0x08, 0x32, 0xAC, 0xB8}};
const com::GUID kIidIAAFTypeDefVariableArray = {0x307E9E66, 0xDCB2, 0x11D2, {0x84, 0x29, 0x00, 0x60, 0x08, 0x32, 0xAC, 0xB8}};
const com::GUID kIidIAAFTypeDefString = {0x307E9E68, 0xDCB2, 0x11D2, {0x84, 0x29, 0x00, 0x60, 0x08, 0x32, 0xAC, 0xB8}};
const com::GUID kIidIAAFTypeDefRename = {0x307E9E6A, 0xDCB2, 0x11D2, {0x84, 0x29, 0x00, 0x60, 0x08, 0x32, 0xAC, 0xB8}};
const com::GUID kIidIAAFTypeDefObjectRef = {0xC3274644, 0x9467, 0x11D2, {0x84, 0x1F, 0x00, 0x60, 0x08, 0x32, 0xAC, 0xB8}};
const com::GUID kIidIAAFTypeDefFixedArray = {0xC3274646, 0x9467, 0x11D2, {0x84, 0x1F, 0x00, 0x60, 0x08, 0x32, 0xAC, 0xB8}};
const com::GUID kIidIAAFTypeDefSet = {0x381E1F22, 0xE7BB, 0x11D2, {0x84, 0x2A, 0x00, 0x60, 0x08, 0x32, 0xAC, 0xB8}};
const com::GUID kIidIAAFTypeDefStrongObjRef = {0x381E1F26, 0xE7BB, 0x11D2, {0x84, 0x2A, 0x00, 0x60, 0x08, 0x32, 0xAC, 0xB8}};
const com::GUID kIidIAAFTypeDefExtEnum = {0xA5456F01, 0x0EF2, 0x11D3, {0x84, 0x2E, 0x00, 0x60, 0x08, 0x32, 0xAC, 0xB8}};
const com::GUID kIidIAAFTypeDefIndirect = {0xFE717CA8, 0xF04C, 0x11D3, {0x80, 0x0B, 0x00, 0x10, 0x4B, 0xC9, 0x15, 0x6D}};
const com::GUID kIidIAAFPropertyDef = {0x4A7A0001, 0xAAF0, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};
const com::GUID kIidIAAFDictionary = {0x4A7A0001, 0xAAF0, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}};
const com::GUID kIidIAAFFile = {0x4A7A0001, 0xAAF0, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03}};

namespace {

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

class TypeDefinition final : public Object<IAAFTypeDef, IAAFMetaDefinition, IAAFTypeDefRecord> {
public:
    struct Member {
        std::u16string name;
        TypeDefinition* type;
    };
    TypeDefinition(const AUID& id, const char16_t* name, int32_t category, std::vector<Member> members = {})
        : category_(category), members_(std::move(members)) {
        named_.id = id;
        named_.name = name;
        for (Member& m : members_) m.type->AddRef();
    }
    HRESULT GetTypeCategory(int32_t* category) override {
        if (!category) return com::kEPointer;
        *category = category_;
        return com::kSOk;
    }
    HRESULT GetAUID(AUID* id) override { return named_.Auid(id); }
    HRESULT GetNameBufLen(uint32_t* bytes) override { return named_.NameLength(bytes); }
    HRESULT GetName(char16_t* name, uint32_t bytes) override { return named_.CopyName(name, bytes); }
    HRESULT GetCount(uint32_t* count) override {
        if (!count) return com::kEPointer;
        *count = uint32_t(members_.size());
        return com::kSOk;
    }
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
    const AUID& Id() const { return named_.id; }

private:
    ~TypeDefinition() override {
        for (Member& m : members_) m.type->Release();
    }
    void* Find(const com::GUID& iid) override {
        if (iid == com::kIidIUnknown || iid == kIidIAAFTypeDef) return static_cast<IAAFTypeDef*>(this);
        if (iid == kIidIAAFMetaDefinition) return static_cast<IAAFMetaDefinition*>(this);
        if (iid == kIidIAAFTypeDefRecord && category_ == kCategoryRecord)
            return static_cast<IAAFTypeDefRecord*>(this);
        return nullptr;
    }
    Named named_;
    int32_t category_;
    std::vector<Member> members_;
};

// Hands out the items it was made with, in order, one new reference each.
template <typename Enum, typename Item> class Enumerator final : public Object<Enum> {
public:
    explicit Enumerator(std::vector<Item*> items) : items_(std::move(items)) {
        for (Item* item : items_) item->AddRef();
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
    ~Enumerator() override {
        for (Item* item : items_) item->Release();
    }
    void* Find(const com::GUID& iid) override {
        return iid == com::kIidIUnknown ? static_cast<Enum*>(this) : nullptr;
    }
    std::vector<Item*> items_;
    size_t next_ = 0;
};

class ClassDefinition final : public Object<IAAFClassDef, IAAFMetaDefinition> {
public:
    ClassDefinition() = default;
    ClassDefinition(const AUID& id, const char16_t* name, ClassDefinition* parent, bool concrete) {
        (void)Initialize(id, parent, name, concrete);
    }
    HRESULT Initialize(const AUID& id, IAAFClassDef* parent, const char16_t* name, int32_t isConcrete) override {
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
        *properties = new Enumerator<IEnumAAFPropertyDefs, IAAFPropertyDef>({});
        return com::kSOk;
    }
    HRESULT GetAUID(AUID* id) override { return named_.Auid(id); }
    HRESULT GetNameBufLen(uint32_t* bytes) override { return named_.NameLength(bytes); }
    HRESULT GetName(char16_t* name, uint32_t bytes) override { return named_.CopyName(name, bytes); }
    bool Initialized() const { return initialized_; }
    const AUID& Id() const { return named_.id; }

private:
    ~ClassDefinition() override {
        if (parent_) parent_->Release();
    }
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
    void Adopt(Concrete* item) { items_.push_back(item); }
    Concrete* Find(const AUID& id) const {
        for (Concrete* item : items_)
            if (item->Id() == id) return item;
        return nullptr;
    }
    HRESULT Lookup(const AUID& id, Interface** out) const { return Hand<Interface>(Find(id), out); }
    template <typename Enum> HRESULT Enumerate(Enum** out) const {
        if (!out) return com::kEPointer;
        *out = new Enumerator<Enum, Interface>(std::vector<Interface*>(items_.begin(), items_.end()));
        return com::kSOk;
    }

private:
    std::vector<Concrete*> items_;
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

class Dictionary final : public Object<IAAFDictionary> {
public:
    Dictionary() { Preload(); }
    HRESULT CreateMetaInstance(const AUID& classId, const com::GUID& iid, IUnknown** object) override {
        if (!object) return com::kEPointer;
        *object = nullptr;
        if (classId != ClassId(0x0201, 0x0000)) return kEUnknownClass;
        auto* made = new ClassDefinition();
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
        classes_.Adopt(made);
        return com::kSOk;
    }
    HRESULT LookupClassDef(const AUID& id, IAAFClassDef** classDef) override { return classes_.Lookup(id, classDef); }
    HRESULT GetClassDefs(IEnumAAFClassDefs** defs) override { return classes_.Enumerate(defs); }
    HRESULT LookupTypeDef(const AUID& id, IAAFTypeDef** typeDef) override { return types_.Lookup(id, typeDef); }
    HRESULT GetTypeDefs(IEnumAAFTypeDefs** defs) override { return types_.Enumerate(defs); }
    HRESULT LookupDataDef(const AUID& id, IAAFDataDef** def) override { return data_.Lookup(id, def); }
    HRESULT GetDataDefs(IEnumAAFDataDefs** defs) override { return data_.Enumerate(defs); }
    HRESULT LookupCodecDef(const AUID& id, IAAFCodecDef** def) override { return codecs_.Lookup(id, def); }
    HRESULT GetCodecDefs(IEnumAAFCodecDefs** defs) override { return codecs_.Enumerate(defs); }
    HRESULT LookupContainerDef(const AUID& id, IAAFContainerDef** def) override { return containers_.Lookup(id, def); }
    HRESULT GetContainerDefs(IEnumAAFContainerDefs** defs) override { return containers_.Enumerate(defs); }
    HRESULT LookupOperationDef(const AUID& id, IAAFOperationDef** def) override { return operations_.Lookup(id, def); }
    HRESULT GetOperationDefs(IEnumAAFOperationDefs** defs) override { return operations_.Enumerate(defs); }
    HRESULT LookupParameterDef(const AUID& id, IAAFParameterDef** def) override { return parameters_.Lookup(id, def); }
    HRESULT GetParameterDefs(IEnumAAFParameterDefs** defs) override { return parameters_.Enumerate(defs); }
    HRESULT LookupInterpolationDef(const AUID& id, IAAFInterpolationDef** def) override {
        return interpolations_.Lookup(id, def);
    }
    HRESULT GetInterpolationDefs(IEnumAAFInterpolationDefs** defs) override { return interpolations_.Enumerate(defs); }

private:
    void* Find(const com::GUID& iid) override {
        return iid == com::kIidIUnknown || iid == kIidIAAFDictionary ? static_cast<IAAFDictionary*>(this) : nullptr;
    }
    ClassDefinition* Class(uint16_t data2, uint16_t data3, const char16_t* name, ClassDefinition* parent,
                           bool concrete) {
        auto* made = new ClassDefinition(ClassId(data2, data3), name, parent, concrete);
        classes_.Adopt(made);
        return made;
    }
    TypeDefinition* Type(const AUID& id, const char16_t* name, int32_t category,
                         std::vector<TypeDefinition::Member> members = {}) {
        auto* made = new TypeDefinition(id, name, category, std::move(members));
        types_.Adopt(made);
        return made;
    }
    // The meta-model: the classes and types the converter names by AUID, under a root class.
    void Preload() {
        ClassDefinition* root = Class(0x0101, 0x0100, u"InterchangeObject", nullptr, false);
        Class(0x0101, 0x2F00, u"Header", root, true);
        Class(0x0101, 0x2200, u"Dictionary", root, true);
        Class(0x0101, 0x1800, u"ContentStorage", root, true);
        Class(0x0225, 0x0000, u"MetaDictionary", root, true);
        ClassDefinition* definition = Class(0x0101, 0x1A00, u"DefinitionObject", root, false);
        Class(0x0101, 0x1B00, u"DataDefinition", definition, true);
        Class(0x0101, 0x1C00, u"OperationDefinition", definition, true);
        Class(0x0101, 0x1D00, u"ParameterDefinition", definition, true);
        Class(0x0101, 0x1F00, u"CodecDefinition", definition, true);
        Class(0x0101, 0x2000, u"ContainerDefinition", definition, true);
        Class(0x0101, 0x2100, u"InterpolationDefinition", definition, true);
        ClassDefinition* meta = Class(0x0224, 0x0000, u"MetaDefinition", root, false);
        Class(0x0201, 0x0000, u"ClassDefinition", meta, true);
        Class(0x0202, 0x0000, u"PropertyDefinition", meta, true);
        ClassDefinition* type = Class(0x0203, 0x0000, u"TypeDefinition", meta, false);
        Class(0x0205, 0x0000, u"TypeDefinitionStrongObjectReference", type, true);
        Class(0x0207, 0x0000, u"TypeDefinitionEnumeration", type, true);
        Class(0x0208, 0x0000, u"TypeDefinitionFixedArray", type, true);
        Class(0x0209, 0x0000, u"TypeDefinitionVariableArray", type, true);
        Class(0x020E, 0x0000, u"TypeDefinitionRename", type, true);

        TypeDefinition* uint8 = Type(TypeId(0x01010100), u"UInt8", kCategoryInt);
        Type(TypeId(0x01010200), u"UInt16", kCategoryInt);
        Type(TypeId(0x01010300), u"UInt32", kCategoryInt);
        TypeDefinition* int16 = Type(TypeId(0x01010600), u"Int16", kCategoryInt);
        TypeDefinition* int32 = Type(TypeId(0x01010700), u"Int32", kCategoryInt);
        Type(TypeId(0x01010800), u"Int64", kCategoryInt);
        Type(TypeId(0x01030100), u"AUID", kCategoryRecord,
             {{u"Data1", int32}, {u"Data2", int16}, {u"Data3", int16}, {u"Data4", uint8}});
        Type(TypeId(0x01030200), u"MobIDType", kCategoryRecord,
             {{u"SMPTELabel", uint8}, {u"length", uint8}, {u"instanceHigh", uint8}, {u"instanceMid", uint8},
              {u"instanceLow", uint8}, {u"material", uint8}});
        Type(TypeId(0x03010100), u"Rational", kCategoryRecord, {{u"Numerator", int32}, {u"Denominator", int32}});
        Type(TypeId(0x03010700), u"TimeStamp", kCategoryRecord, {{u"date", int32}, {u"time", int32}});
        Type(TypeId(0x01100200), u"String", kCategoryString);
        Type(TypeId(0x01040100), u"Boolean", kCategoryEnum);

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

class File final : public Object<IAAFFile> {
public:
    explicit File(std::u16string name) : name_(std::move(name)) {}
    HRESULT GetDictionary(IAAFDictionary** dictionary) override { return Hand<IAAFDictionary>(dictionary_, dictionary); }

private:
    ~File() override { dictionary_->Release(); }
    void* Find(const com::GUID& iid) override {
        return iid == com::kIidIUnknown || iid == kIidIAAFFile ? static_cast<IAAFFile*>(this) : nullptr;
    }
    std::u16string name_;
    Dictionary* dictionary_ = new Dictionary();
};

} // namespace

HRESULT AAFFileOpenNewModify(const char16_t* fileName, uint32_t modeFlags,
                             const ProductIdentification* identification, IAAFFile** file) {
    (void)modeFlags;
    if (!file) return com::kEPointer;
    *file = nullptr;
    if (!fileName || !identification) return com::kEPointer;
    *file = new File(fileName);
    return com::kSOk;
}

} // namespace aaf
