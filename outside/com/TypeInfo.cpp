// Type information served from dispatch tables, the table-driven Invoke, and the thread's error
// information objects.
#include "outside/com/Automation.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>

namespace com {

// Answers type information and late-bound calls from static dispatch tables, and keeps one error
// object per thread. A TableTypeInfo only wraps its table and forwards to DispatchGetIDsOfNames
// and DispatchInvoke, which objects can also call directly with the same table. The error half is
// separate: CreateErrorInfo makes a counted object, SetErrorInfo stores it in the thread's slot,
// and GetErrorInfo moves it out again.
const GUID kIidISupportErrorInfo = {
    0xDF0B3D60, 0x548F, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
const GUID kIidIErrorInfo = {0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};

namespace {

const GUID kIidITypeInfo = {0x00020401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// 16-bit text of an ASCII table text.
BSTR AllocAscii(const char* text) {
    std::u16string wide;
    // A null text skips the loop and gives an empty string. The cast through uint8_t keeps a byte
    // such as 0xE9 at 0x00E9 where char is signed, instead of 0xFFE9.
    for (const char* at = text; at != nullptr && *at != 0; ++at) wide.push_back(char16_t(uint8_t(*at)));
    return SysAllocStringLen(wide.data(), uint32_t(wide.size()));
}

char16_t LowerAscii(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

// Compares without regard to ASCII case. Both texts must end together, so "LEVEL" matches "Level"
// but "Lev" does not.
bool SameName(const char16_t* given, const char* name) {
    size_t i = 0;
    for (; given[i] != 0 && name[i] != 0; ++i) {
        if (LowerAscii(given[i]) != LowerAscii(char16_t(uint8_t(name[i])))) return false;
    }
    return given[i] == 0 && name[i] == 0;
}

// The type information of one dispatch table. It keeps a reference to the table, so the table must
// outlive it; TypeInfoOf keeps these objects until static destruction.
class TableTypeInfo final : public ITypeInfo {
public:
    explicit TableTypeInfo(const DispatchTable& table) : table_(table) {}

    HRESULT QueryInterface(const GUID& iid, void** object) override {
        if (object == nullptr) return kEPointer;
        if (iid == kIidIUnknown || iid == kIidITypeInfo) {
            *object = static_cast<ITypeInfo*>(this);
            return kSOk;
        }
        *object = nullptr;
        return kENoInterface;
    }
    // Lives as long as the process: counts are kept only to be answered.
    uint32_t AddRef() override { return ++references_; }
    // Never falls below 1 and never deletes, because the map in TypeInfoOf owns the object.
    uint32_t Release() override { return references_ > 1 ? --references_ : 1; }

    HRESULT GetTypeAttr(TYPEATTR** attributes) override {
        if (attributes == nullptr) return kEPointer;
        auto* made = new (std::nothrow) TYPEATTR;
        if (made == nullptr) return kEOutOfMemory;
        made->guid = table_.iid;
        // Counts table entries, not dispatch ids: a property with a get and a put entry adds two.
        made->functionCount = uint16_t(table_.memberCount);
        made->flags = kTypeFlagDual | kTypeFlagOleAutomation;
        *attributes = made;
        return kSOk;
    }
    void ReleaseTypeAttr(TYPEATTR* attributes) override { delete attributes; }

    HRESULT GetIDsOfNames(char16_t** names, uint32_t count, int32_t* memberIds) override {
        return DispatchGetIDsOfNames(table_, names, count, memberIds);
    }

    HRESULT Invoke(void* instance, int32_t memberId, uint16_t flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, uint32_t* argumentError) override {
        return DispatchInvoke(table_, instance, memberId, flags, params, result, exception, argumentError);
    }

    HRESULT GetDocumentation(int32_t memberId, BSTR* name, BSTR* docString, uint32_t* helpContext,
                             BSTR* helpFile) override {
        const char* foundName = nullptr;
        const char* foundHelp = nullptr;
        // kDispidUnknown asks about the interface itself instead of one of its members.
        if (memberId == kDispidUnknown) {
            foundName = table_.name;
            foundHelp = table_.help;
        } else {
            // The first entry with the id wins, so for a property with both accessors the help
            // text comes from whichever stands first in the table.
            for (size_t i = 0; i < table_.memberCount; ++i) {
                if (table_.members[i].dispid == memberId) {
                    foundName = table_.members[i].name;
                    foundHelp = table_.members[i].help;
                    break;
                }
            }
            if (foundName == nullptr) return kTypeEElementNotFound;
        }
        if (name != nullptr) *name = AllocAscii(foundName);
        if (docString != nullptr) *docString = AllocAscii(foundHelp);
        if (helpContext != nullptr) *helpContext = 0;
        if (helpFile != nullptr) *helpFile = nullptr;
        return kSOk;
    }

private:
    const DispatchTable& table_;
    std::atomic<uint32_t> references_{1};
};

} // namespace

// Hands out one shared object per table address, made at the first request. The pointer is
// borrowed: no reference is added for the caller. The lock covers lookup and creation, so two
// threads asking at once get the same object.
ITypeInfo* TypeInfoOf(const DispatchTable* table) {
    if (table == nullptr) return nullptr;
    static std::mutex mutex;
    static std::map<const DispatchTable*, std::unique_ptr<TableTypeInfo>> made;
    std::lock_guard lock(mutex);
    std::unique_ptr<TableTypeInfo>& slot = made[table];
    if (!slot) slot = std::make_unique<TableTypeInfo>(*table);
    return slot.get();
}

HRESULT DispatchGetIDsOfNames(const DispatchTable& table, char16_t** names, uint32_t count,
                              int32_t* dispids) {
    if (names == nullptr || dispids == nullptr) return kEPointer;
    if (count == 0) return kSOk;
    HRESULT status = kSOk;
    // Set before the search, so that an unmatched or null name leaves a defined id behind.
    dispids[0] = kDispidUnknown;
    if (names[0] != nullptr) {
        for (size_t i = 0; i < table.memberCount; ++i) {
            if (SameName(names[0], table.members[i].name)) {
                dispids[0] = table.members[i].dispid;
                break;
            }
        }
    }
    if (dispids[0] == kDispidUnknown) status = kDispEUnknownName;
    // Names after the first would be parameter names, which are not looked up here. They make the
    // whole call answer kDispEUnknownName even when the member itself was found and dispids[0] is
    // valid.
    for (uint32_t i = 1; i < count; ++i) {
        dispids[i] = kDispidUnknown;
        status = kDispEUnknownName;
    }
    return status;
}

// Finds the entry by id and kind and lets its call function unpack the arguments. The instance
// travels as an untyped pointer, so it must point to the type that the table's call functions
// expect.
HRESULT DispatchInvoke(const DispatchTable& table, void* instance, int32_t dispid, uint16_t flags,
                       DISPPARAMS* params, VARIANT* result, EXCEPINFO* /*exception*/,
                       uint32_t* argumentError) {
    const bool put = (flags & (kDispatchPropertyPut | kDispatchPropertyPutRef)) != 0;
    // Method and property-get flags are interchangeable: either one reaches either kind of entry.
    const bool get = (flags & (kDispatchMethod | kDispatchPropertyGet)) != 0;
    for (size_t i = 0; i < table.memberCount; ++i) {
        const DispatchMember& member = table.members[i];
        if (member.dispid != dispid) continue;
        const bool fits = member.kind == MemberKind::PropertyPut ? put : get;
        // Goes on searching instead of failing, because a getter and a setter share one id. With
        // id 3 and a put flag, the get entry is passed over and the put entry after it is called.
        if (!fits || member.call == nullptr) continue;
        return member.call(instance, params, result, argumentError);
    }
    return kDispEMemberNotFound;
}

// ---- Error information.

namespace {

// An immutable, counted error object. It starts with one reference, which belongs to the creator,
// and the private destructor leaves Release as the way to destroy it.
class ErrorInfo final : public IErrorInfo {
public:
    ErrorInfo(const GUID& guid, const char16_t* source, const char16_t* description)
        : guid_(guid), source_(source != nullptr ? source : u""),
          description_(description != nullptr ? description : u"") {}

    HRESULT QueryInterface(const GUID& iid, void** object) override {
        if (object == nullptr) return kEPointer;
        if (iid == kIidIUnknown || iid == kIidIErrorInfo) {
            *object = static_cast<IErrorInfo*>(this);
            AddRef();
            return kSOk;
        }
        *object = nullptr;
        return kENoInterface;
    }
    uint32_t AddRef() override { return ++references_; }
    uint32_t Release() override {
        // Kept in a local because the member is gone after the delete.
        const uint32_t left = --references_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT GetGUID(GUID* guid) override {
        if (guid == nullptr) return kEPointer;
        *guid = guid_;
        return kSOk;
    }
    HRESULT GetSource(BSTR* source) override { return Copy(source_, source); }
    HRESULT GetDescription(BSTR* description) override { return Copy(description_, description); }

private:
    ~ErrorInfo() = default;
    // Gives the caller a new string to free, so the text outlives this object.
    static HRESULT Copy(const std::u16string& text, BSTR* out) {
        if (out == nullptr) return kEPointer;
        *out = SysAllocStringLen(text.data(), uint32_t(text.size()));
        return *out != nullptr ? kSOk : kEOutOfMemory;
    }

    GUID guid_;
    std::u16string source_;
    std::u16string description_;
    std::atomic<uint32_t> references_{1};
};

// The thread's error information; released when the thread ends.
struct ThreadErrorInfo {
    // Holds one reference of its own, or null.
    IErrorInfo* info = nullptr;
    ~ThreadErrorInfo() {
        if (info != nullptr) info->Release();
    }
};
// One slot per thread, so the calls below need no lock.
thread_local ThreadErrorInfo g_threadError;

} // namespace

HRESULT CreateErrorInfo(const GUID& guid, const char16_t* source, const char16_t* description,
                        IErrorInfo** info) {
    if (info == nullptr) return kEPointer;
    *info = new (std::nothrow) ErrorInfo(guid, source, description);
    return *info != nullptr ? kSOk : kEOutOfMemory;
}

HRESULT SetErrorInfo(uint32_t /*reserved*/, IErrorInfo* info) {
    // Taken before the old object is released: when the same object is set again, the slot's
    // reference may be its last. A null info just clears the slot.
    if (info != nullptr) info->AddRef();
    IErrorInfo* old = g_threadError.info;
    g_threadError.info = info;
    if (old != nullptr) old->Release();
    return kSOk;
}

HRESULT GetErrorInfo(uint32_t /*reserved*/, IErrorInfo** info) {
    if (info == nullptr) return kEPointer;
    *info = g_threadError.info;
    g_threadError.info = nullptr;
    return *info != nullptr ? kSOk : kSFalse;
}

} // namespace com
