// OLE Automation stand-in: BSTR, VARIANT handling, one-dimensional SAFEARRAYs, DATE conversion,
// IDispatch and a table-driven ITypeInfo, and the thread's error information.
#pragma once

#include "outside/com/Com.h"

#include <cstddef>
#include <cstdint>

namespace com {

// Results of the Automation calls.
inline constexpr HRESULT kDispEUnknownInterface = int32_t(0x80020001);
inline constexpr HRESULT kDispEMemberNotFound = int32_t(0x80020003);
inline constexpr HRESULT kDispEParamNotFound = int32_t(0x80020004);
inline constexpr HRESULT kDispETypeMismatch = int32_t(0x80020005);
inline constexpr HRESULT kDispEUnknownName = int32_t(0x80020006);
inline constexpr HRESULT kDispEBadParamCount = int32_t(0x8002000E);
inline constexpr HRESULT kDispEBadIndex = int32_t(0x8002000B);
inline constexpr HRESULT kDispEArrayIsLocked = int32_t(0x8002000D);
inline constexpr HRESULT kTypeEElementNotFound = int32_t(0x8002802B);

// ---- BSTR. Allocation failures and lengths above 0x3FFFFFFF units give null.

BSTR SysAllocString(const char16_t* text);                    // up to the terminator; null gives null
BSTR SysAllocStringLen(const char16_t* text, uint32_t units); // text may be null: zero-filled
void SysFreeString(BSTR text);                                // null is allowed
uint32_t SysStringLen(BSTR text);                             // 0 for null

// ---- VARIANT.

void VariantInit(VARIANT* value);
// Frees what the variant owns (BSTR, interface reference, array; nothing for by-reference values)
// and makes it empty.
HRESULT VariantClear(VARIANT* value);
// Clears *target, then copies source into it with new references and copies of owned contents.
HRESULT VariantCopy(VARIANT* target, const VARIANT* source);

// ---- SAFEARRAY: one dimension, elements of VT_I4, VT_UI1 or VT_BSTR.

struct SAFEARRAY {
    uint16_t vt = kVtEmpty;    // element type
    uint32_t elementBytes = 0; // size of one element
    int32_t lowerBound = 0;    // index of the first element
    uint32_t count = 0;        // number of elements
    void* data = nullptr;      // count elements
    int32_t locks = 0;         // SafeArrayDestroy refuses a locked array
};

// Null for another element type, more than 0x10000000 elements or no memory.
SAFEARRAY* SafeArrayCreateVector(uint16_t vt, int32_t lowerBound, uint32_t count);
// Frees the elements (BSTRs too) and the array; null is allowed.
HRESULT SafeArrayDestroy(SAFEARRAY* array);
// Copies one element out (a new BSTR for BSTR arrays) or in (a copy of the BSTR). kDispEBadIndex
// outside the array, kEInvalidArg for a null array, index or value.
HRESULT SafeArrayGetElement(SAFEARRAY* array, const int32_t* index, void* value);
HRESULT SafeArrayPutElement(SAFEARRAY* array, const int32_t* index, const void* value);
HRESULT SafeArrayGetVartype(SAFEARRAY* array, uint16_t* vt);

// ---- DATE. The calendar date and time of a SYSTEMTIME (day of week ignored on the way in,
// filled on the way out). Years 100 to 9999; answers 0 (false) outside them.

struct SYSTEMTIME {
    uint16_t wYear = 0;
    uint16_t wMonth = 0;
    uint16_t wDayOfWeek = 0; // 0 Sunday
    uint16_t wDay = 0;
    uint16_t wHour = 0;
    uint16_t wMinute = 0;
    uint16_t wSecond = 0;
    uint16_t wMilliseconds = 0;
};

int32_t SystemTimeToVariantTime(const SYSTEMTIME* time, DATE* date);
int32_t VariantTimeToSystemTime(DATE date, SYSTEMTIME* time);

// ---- IDispatch and type information.

inline constexpr uint16_t kDispatchMethod = 0x1;
inline constexpr uint16_t kDispatchPropertyGet = 0x2;
inline constexpr uint16_t kDispatchPropertyPut = 0x4;
inline constexpr uint16_t kDispatchPropertyPutRef = 0x8;
inline constexpr int32_t kDispidPropertyPut = -3;
inline constexpr int32_t kDispidUnknown = -1;
inline constexpr uint32_t kLocaleUserDefault = 0x0400;

// Arguments of an Invoke: argc values in reverse order (arguments[0] is the last argument), the
// named ones first.
struct DISPPARAMS {
    VARIANT* arguments = nullptr;
    int32_t* namedIds = nullptr;
    uint32_t argumentCount = 0;
    uint32_t namedCount = 0;
};

struct EXCEPINFO {
    uint16_t code = 0;
    BSTR source = nullptr;
    BSTR description = nullptr;
    HRESULT scode = kSOk;
};

struct TYPEATTR {
    GUID guid;
    uint16_t functionCount = 0; // members of the interface itself (a get and a put count twice)
    uint16_t flags = 0;         // kTypeFlagDual | kTypeFlagOleAutomation for dual interfaces
};
inline constexpr uint16_t kTypeFlagDual = 0x40;
inline constexpr uint16_t kTypeFlagOleAutomation = 0x100;

struct ITypeInfo;

extern const GUID kIidIDispatch;
extern const GUID kIidNull;

struct IDispatch : IUnknown {
    virtual HRESULT GetTypeInfoCount(uint32_t* count) = 0;
    virtual HRESULT GetTypeInfo(uint32_t index, uint32_t locale, ITypeInfo** info) = 0;
    virtual HRESULT GetIDsOfNames(const GUID& iid, char16_t** names, uint32_t count, uint32_t locale,
                                  int32_t* dispids) = 0;
    virtual HRESULT Invoke(int32_t dispid, const GUID& iid, uint32_t locale, uint16_t flags,
                           DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                           uint32_t* argumentError) = 0;

protected:
    ~IDispatch() = default;
};

struct ITypeInfo : IUnknown {
    virtual HRESULT GetTypeAttr(TYPEATTR** attributes) = 0;
    virtual void ReleaseTypeAttr(TYPEATTR* attributes) = 0;
    // Names compare without regard to ASCII case; only names[0] (the member) is looked up, further
    // names (arguments) answer kDispidUnknown and the call kDispEUnknownName.
    virtual HRESULT GetIDsOfNames(char16_t** names, uint32_t count, int32_t* memberIds) = 0;
    // Calls the member on instance, an interface pointer of the interface this information describes.
    virtual HRESULT Invoke(void* instance, int32_t memberId, uint16_t flags, DISPPARAMS* params,
                           VARIANT* result, EXCEPINFO* exception, uint32_t* argumentError) = 0;
    // kDispidUnknown (-1) as memberId describes the interface itself. Any out pointer may be null.
    virtual HRESULT GetDocumentation(int32_t memberId, BSTR* name, BSTR* docString, uint32_t* helpContext,
                                     BSTR* helpFile) = 0;

protected:
    ~ITypeInfo() = default;
};

// One member of a dual interface: its DISPID, kind, name, help string and the call that unpacks the
// arguments of an Invoke and calls the member through the interface's virtual table (see
// DispatchCall.h). A property's get and put are two rows with one DISPID.
enum class MemberKind : uint8_t { Method, PropertyGet, PropertyPut };
using MemberCall = HRESULT (*)(void* instance, DISPPARAMS* params, VARIANT* result, uint32_t* argumentError);
struct DispatchMember {
    int32_t dispid;
    MemberKind kind;
    const char* name;
    const char* help;
    MemberCall call;
};

// The type information of one interface, as rows in virtual-table order.
struct DispatchTable {
    GUID iid;
    const char* name;
    const char* help;
    const DispatchMember* members;
    size_t memberCount;
};

// The type information object of a table (one per table for the process's life; its reference
// counts do nothing). Null table gives null.
ITypeInfo* TypeInfoOf(const DispatchTable* table);
// IDispatch's members served from a table, for classes that implement them by forwarding.
HRESULT DispatchGetIDsOfNames(const DispatchTable& table, char16_t** names, uint32_t count, int32_t* dispids);
HRESULT DispatchInvoke(const DispatchTable& table, void* instance, int32_t dispid, uint16_t flags,
                       DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception, uint32_t* argumentError);

// ---- Error information: one object per thread, taken by GetErrorInfo.

extern const GUID kIidISupportErrorInfo;
extern const GUID kIidIErrorInfo;

struct ISupportErrorInfo : IUnknown {
    virtual HRESULT InterfaceSupportsErrorInfo(const GUID& iid) = 0;

protected:
    ~ISupportErrorInfo() = default;
};

struct IErrorInfo : IUnknown {
    virtual HRESULT GetGUID(GUID* guid) = 0;
    virtual HRESULT GetSource(BSTR* source) = 0;           // a new BSTR the caller frees
    virtual HRESULT GetDescription(BSTR* description) = 0; // a new BSTR the caller frees

protected:
    ~IErrorInfo() = default;
};

// Makes an error-information object (texts copied; null texts read as empty).
HRESULT CreateErrorInfo(const GUID& guid, const char16_t* source, const char16_t* description,
                        IErrorInfo** info);
// Makes info (may be null: none) the thread's error information, with a reference of its own.
HRESULT SetErrorInfo(uint32_t reserved, IErrorInfo* info);
// Hands the thread's error information over (kSFalse and null when there is none) and clears it.
HRESULT GetErrorInfo(uint32_t reserved, IErrorInfo** info);

} // namespace com
