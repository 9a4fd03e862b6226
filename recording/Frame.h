// What every class of the disc-recording module shares: the object base (reference counts,
// aggregation, IDispatch from the interface's member table, ISupportErrorInfo), the class table and
// registration, the conversions of arguments and answers, and error information.
#pragma once

#include "outside/com/Automation.h"
#include "outside/com/Com.h"
#include "outside/com/DispatchCall.h"
#include "recording/GuidText.h"
#include "recording/VariantAddress.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <type_traits>

namespace recording {

// The type library.
inline constexpr com::GUID LIBID_ILBRANELib = ParseGuid("{EB6682BF-0206-4D49-83D4-33EDDF08230A}");
inline constexpr const char* kTypeLibraryHelp = "Ilbrane 1.0 Type Library";
inline constexpr const char* kModuleName = "Ilbrane";

// ---- The module's string table (error descriptions); null for an id it does not hold.

inline constexpr int32_t kStringTocSession = 101;
inline constexpr int32_t kStringInterfaceInit = 102;
inline constexpr int32_t kStringMediumNotValid = 103;
inline constexpr int32_t kStringEngineInit = 104;
const char* ModuleString(int32_t id);

// ---- Conversions of arguments and answers.

// A VARIANT_BOOL argument is true only as VARIANT_TRUE; 1 is false.
inline bool IsTrue(com::VARIANT_BOOL value) {
    return value == com::kVariantTrue;
}
// Stores an answer in an out parameter; a null one is refused with E_POINTER.
template <class T> com::HRESULT StoreOut(T* out, T value) {
    if (out == nullptr) return com::kEPointer;
    *out = value;
    return com::kSOk;
}
// A library answer: non-zero is VARIANT_TRUE.
inline com::VARIANT_BOOL FromAnswer(int32_t answer) {
    return answer != 0 ? com::kVariantTrue : com::kVariantFalse;
}
// A library answer where only 1 means true.
inline com::VARIANT_BOOL FromExactlyOne(int32_t answer) {
    return answer == 1 ? com::kVariantTrue : com::kVariantFalse;
}
// 16-bit text to the library's 8-bit text in the conversion code page (the thread's ANSI code page,
// chosen at the first conversion). A null BSTR is the empty text; the whole text is converted.
std::string NarrowFromBstr(const char16_t* text);
// The library's 8-bit text to a new BSTR in the system ANSI code page: the whole text (a null text
// is empty). Null only when memory runs out.
com::BSTR BstrFromNarrow(const std::string& text);
// A fixed-width text field of a library record: up to its terminator, never past `width` bytes.
com::BSTR BstrFromField(const char* field, size_t width);

// Publishes the string `stringId` of the module's table as the thread's error information, with the
// versioned ProgID of the class as its source and GUID_NULL as its interface; answers E_FAIL.
com::HRESULT PublishError(const com::GUID& clsid, int32_t stringId);

// ---- The class table.

using CreateFunction = com::HRESULT (*)(com::IUnknown* outer, const com::GUID& iid, void** object);

struct ClassRow {
    const char* name; // "CdxDeviceMgr"; ProgIDs "Ilbrane.<name>" and "Ilbrane.<name>.1"
    com::GUID clsid;
    const char* interfaceName;
    com::GUID iid;
    int32_t memberCount;   // the interface's own members (a get and a put count twice)
    int32_t script;        // resource number of the registration script
    CreateFunction create; // null while the class has no implementation in this module
};

// The 29 creatable classes in registration order, then the three declared-only ones.
const ClassRow* ClassTable(size_t* count);
const ClassRow* DeclaredOnlyClasses(size_t* count);
// The row of a creatable class; null for any other id.
const ClassRow* FindClass(const com::GUID& clsid);

// Objects of the module alive in the process; class factories locked by LockServer.
int32_t LiveObjectCount();

// The server's entry points (exported by the deliverable under their own names).
com::HRESULT ModuleGetClassObject(const com::GUID& clsid, const com::GUID& iid, void** object);
com::HRESULT ModuleCanUnloadNow();
// Writes every class's registration keys in table order and the type library's keys, naming the
// file that holds this code as the server; announces the server to the activation layer. Answers the
// first failure.
com::HRESULT ModuleRegisterServer();
com::HRESULT ModuleUnregisterServer();
// Tells the activation layer that the file holding this code is loaded (done when it loads).
void AnnounceModule();
// Withdraws that announcement (done when the file unloads).
void WithdrawModule();
// Enters the creatable classes into the activation layer's in-process class table, for programs
// that link the module's classes without registering them.
void RegisterClasses();

// ---- The object base.

// Counts and aggregation of one object. With an outer object every IUnknown call of the object's
// interfaces goes to the outer object; the inner unknown that the creator hands the outer object
// answers the object's own interfaces and owns its life.
class ObjectCore {
public:
    explicit ObjectCore(com::IUnknown* outer);
    ObjectCore(const ObjectCore&) = delete;
    ObjectCore& operator=(const ObjectCore&) = delete;

    com::IUnknown* Controlling() { return outer_ != nullptr ? outer_ : &inner_; }
    com::IUnknown* Inner() { return &inner_; }
    com::HRESULT InnerQueryInterface(const com::GUID& iid, void** object);
    uint32_t InnerAddRef() { return references_.fetch_add(1) + 1; }
    uint32_t InnerRelease();

protected:
    virtual ~ObjectCore();
    // The object's interface for iid (IUnknown excluded), without a new reference; null when none.
    virtual void* FindInterface(const com::GUID& iid) = 0;

private:
    struct InnerUnknown final : com::IUnknown {
        ObjectCore* core = nullptr;
        com::HRESULT QueryInterface(const com::GUID& iid, void** object) override {
            return core->InnerQueryInterface(iid, object);
        }
        uint32_t AddRef() override { return core->InnerAddRef(); }
        uint32_t Release() override { return core->InnerRelease(); }
    };

    com::IUnknown* const outer_;
    InnerUnknown inner_;
    std::atomic<uint32_t> references_{0};
};

// The member table of a dual interface; each interface's table is defined beside its class with
// CDX_DISPATCH_TABLE.
template <class Interface> const com::DispatchTable& TableOf();

// ---- Objects of this module.

// Every live object of this module is enrolled by the address of its dual interface under that
// interface's kind (each interface has one class here). An interface argument counts as one of the
// module's objects only when it is enrolled under the kind its parameter names; nothing is called on
// an argument that is not, so an object of another class or module, or one already destroyed, is
// refused without being touched. Thread-safe.
void EnrolObject(const void* address, const void* kind);
void WithdrawObject(const void* address);
bool IsEnrolled(const void* address, const void* kind);
// One writable byte per interface: its address is the kind (writable, so that no two are merged).
template <class Interface> inline char objectKindTag = 0;

template <class Interface> bool IsModuleObject(Interface* object) {
    return object != nullptr && IsEnrolled(object, &objectKindTag<Interface>);
}
// True when any of the interface arguments is set but is no object of this module: a method refuses
// such a call with E_INVALIDARG before it does anything.
template <class... Interfaces> bool AnyForeign(Interfaces*... objects) {
    return ((objects != nullptr && !IsModuleObject(objects)) || ...);
}

template <class Interface> class ComObject;

// The argument as the class of this module that implements Interface; null for a null or foreign
// object.
template <class Class, class Interface> Class* ModuleObjectOf(Interface* object) {
    static_assert(std::is_base_of_v<ComObject<Interface>, Class>, "Class must implement Interface");
    return IsModuleObject(object) ? static_cast<Class*>(object) : nullptr;
}

// A class of the module: Interface is its dual interface. It answers IUnknown, IDispatch, Interface
// and ISupportErrorInfo (and what FindMore adds).
template <class Interface>
class ComObject : public Interface, public com::ISupportErrorInfo, public ObjectCore {
public:
    explicit ComObject(com::IUnknown* outer) : ObjectCore(outer) {
        EnrolObject(static_cast<Interface*>(this), &objectKindTag<Interface>);
    }

    com::HRESULT QueryInterface(const com::GUID& iid, void** object) override {
        return Controlling()->QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return Controlling()->AddRef(); }
    uint32_t Release() override { return Controlling()->Release(); }

    com::HRESULT GetTypeInfoCount(uint32_t* count) override {
        if (count == nullptr) return com::kEPointer;
        *count = 1;
        return com::kSOk;
    }
    com::HRESULT GetTypeInfo(uint32_t index, uint32_t /*locale*/, com::ITypeInfo** info) override {
        if (info == nullptr) return com::kEPointer;
        *info = nullptr;
        if (index != 0) return com::kDispEBadIndex;
        *info = com::TypeInfoOf(&TableOf<Interface>());
        (*info)->AddRef();
        return com::kSOk;
    }
    com::HRESULT GetIDsOfNames(const com::GUID& iid, char16_t** names, uint32_t count, uint32_t /*locale*/,
                               int32_t* dispids) override {
        if (iid != com::kIidNull) return com::kDispEUnknownInterface;
        return com::DispatchGetIDsOfNames(TableOf<Interface>(), names, count, dispids);
    }
    com::HRESULT Invoke(int32_t dispid, const com::GUID& iid, uint32_t /*locale*/, uint16_t flags,
                        com::DISPPARAMS* params, com::VARIANT* result, com::EXCEPINFO* exception,
                        uint32_t* argumentError) override {
        if (iid != com::kIidNull) return com::kDispEUnknownInterface;
        return com::DispatchInvoke(TableOf<Interface>(), static_cast<Interface*>(this), dispid, flags, params,
                                   result, exception, argumentError);
    }

    com::HRESULT InterfaceSupportsErrorInfo(const com::GUID& iid) override {
        return iid == TableOf<Interface>().iid ? com::kSOk : com::kSFalse;
    }

protected:
    ~ComObject() override { WithdrawObject(static_cast<Interface*>(this)); }
    // Further interfaces of a class (connection points and the like).
    virtual void* FindMore(const com::GUID& /*iid*/) { return nullptr; }

private:
    void* FindInterface(const com::GUID& iid) override {
        if (iid == com::kIidIDispatch || iid == TableOf<Interface>().iid)
            return static_cast<Interface*>(this);
        if (iid == com::kIidISupportErrorInfo) return static_cast<com::ISupportErrorInfo*>(this);
        return FindMore(iid);
    }
};

// Makes an object of Class (constructed with the outer object) and answers its interface iid. With
// an outer object iid must be IUnknown and the inner unknown is answered.
template <class Class> com::HRESULT CreateObject(com::IUnknown* outer, const com::GUID& iid, void** object) {
    if (object == nullptr) return com::kEPointer;
    *object = nullptr;
    if (outer != nullptr && iid != com::kIidIUnknown) return com::kClassENoAggregation;
    Class* made = new (std::nothrow) Class(outer);
    if (made == nullptr) return com::kEOutOfMemory;
    ObjectCore& core = *made;
    core.InnerAddRef();
    const com::HRESULT result = core.InnerQueryInterface(iid, object);
    core.InnerRelease(); // the reference QueryInterface added stays with the caller
    return result;
}

// Creates a module object by CLSID through the activation layer, as methods that answer objects do
// (the module must be registered); answers the creation result.
// An object that the class id's registration makes elsewhere (another module's class) is released
// and refused with E_FAIL, since the callers fill it as their own class.
template <class Interface>
com::HRESULT CreateByClass(const com::GUID& clsid, const com::GUID& iid, Interface** object) {
    void* made = nullptr;
    const com::HRESULT result = com::CoCreateInstance(clsid, nullptr, com::kClsctxInprocServer, iid, &made);
    *object = com::Succeeded(result) ? static_cast<Interface*>(made) : nullptr;
    if (*object != nullptr && !IsModuleObject(*object)) {
        static_cast<com::IUnknown*>(*object)->Release();
        *object = nullptr;
        return com::kEFail;
    }
    return result;
}

} // namespace recording

// Rows of recording/members/<Interface>.def, included inside a com::DispatchMember array.
#define CDX_METHOD(Interface, dispid, name, help)                                                            \
    {dispid, com::MemberKind::Method, #name, help, &com::DispatchCallOf<&Interface::name>},
#define CDX_GET(Interface, dispid, name, help)                                                               \
    {dispid, com::MemberKind::PropertyGet, #name, help, &com::DispatchCallOf<&Interface::get_##name>},
#define CDX_PUT(Interface, dispid, name, help)                                                               \
    {dispid, com::MemberKind::PropertyPut, #name, help, &com::DispatchCallOf<&Interface::put_##name>},

// Defines TableOf<Interface> over a member array made of those rows.
#define CDX_DISPATCH_TABLE(Interface, members, help)                                                         \
    template <> const com::DispatchTable& recording::TableOf<Interface>() {                                  \
        static const com::DispatchTable table = {IID_##Interface, #Interface, help, members,                 \
                                                 sizeof members / sizeof(com::DispatchMember)};              \
        return table;                                                                                        \
    }
