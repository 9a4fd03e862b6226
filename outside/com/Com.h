// COM stand-in: GUIDs, result codes, the unknown interface, in-process activation (a class table, or
// the registry's class entries and the servers' DllGetClassObject), VARIANT and the COM error that
// failed calls raise.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace com {

using HRESULT = int32_t;

inline constexpr HRESULT kSOk = 0;
inline constexpr HRESULT kSFalse = 1;
inline constexpr HRESULT kENotImpl = int32_t(0x80004001);
inline constexpr HRESULT kENoInterface = int32_t(0x80004002);
inline constexpr HRESULT kEPointer = int32_t(0x80004003);
inline constexpr HRESULT kEFail = int32_t(0x80004005);
inline constexpr HRESULT kEOutOfMemory = int32_t(0x8007000E);
inline constexpr HRESULT kEInvalidArg = int32_t(0x80070057);
inline constexpr HRESULT kClassENoAggregation = int32_t(0x80040110);
inline constexpr HRESULT kRegdbEClassNotReg = int32_t(0x80040154);
inline constexpr HRESULT kCoENotInitialized = int32_t(0x800401F0);
inline constexpr HRESULT kClassEClassNotAvailable = int32_t(0x80040111);
inline constexpr HRESULT kEUnexpected = int32_t(0x8000FFFF);

inline bool Succeeded(HRESULT hr) {
    return hr >= 0;
}
inline bool Failed(HRESULT hr) {
    return hr < 0;
}

// Activation contexts; only in-process servers exist here.
inline constexpr uint32_t kClsctxInprocServer = 0x1;

struct GUID {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};
};
bool operator==(const GUID& a, const GUID& b);
inline bool operator!=(const GUID& a, const GUID& b) {
    return !(a == b);
}
// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces optional, either letter case); a zero GUID
// for any other text.
GUID GuidFromString(const char* text);
// The braced upper-case form.
std::string GuidToString(const GUID& guid);

// A fresh GUID from the generator (libuuid's random form unless SetGuidGenerator chose another);
// kEPointer for a null pointer, the generator's failure otherwise (*guid is then zero).
HRESULT CoCreateGuid(GUID* guid);
// Replaces the generator process-wide (tests make it fail); null puts libuuid back. Answers the
// previous one.
using GuidGenerator = HRESULT (*)(GUID* guid);
GuidGenerator SetGuidGenerator(GuidGenerator generator);

extern const GUID kIidIUnknown;

// The base of every interface: reference counts and interface lookup.
struct IUnknown {
    virtual HRESULT QueryInterface(const GUID& iid, void** object) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};

// Makes an object of a registered class and asks it for iid; answers its result.
using ClassFactoryFunction = HRESULT (*)(const GUID& iid, void** object);

// Counts initialisations per thread; every call succeeds (kSFalse after the thread's first).
// CoUninitialize undoes one of the calling thread's, none below zero. Activation needs any thread
// of the process to be initialised.
HRESULT CoInitialize(void* reserved);
void CoUninitialize();
// The calling thread's initialisations not yet undone, for tests.
int32_t CoInitializeCountOfThread();
// Looks the class up in the in-process class table, then in the registry's class entries
// (HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32 names the server file, whose DllGetClassObject
// gives the class factory; a server announced by AnnounceServer in Server.h is used as loaded,
// another is loaded from its file). kRegdbEClassNotReg for a class found in neither,
// kClassENoAggregation with an outer object for a class of the in-process table,
// kCoENotInitialized before CoInitialize; *object is null on failure.
HRESULT CoCreateInstance(const GUID& clsid, IUnknown* outer, uint32_t context, const GUID& iid,
                         void** object);
// The in-process class table that takes the place of the registry's class entries: a module
// registers its classes when it is loaded (or when a test sets it up).
void RegisterInprocClass(const GUID& clsid, ClassFactoryFunction factory);
void UnregisterInprocClass(const GUID& clsid);
// Forgets every registration and initialisation, for tests.
void ResetForTesting();

// Automation scalar types. A BSTR is 16-bit text whose byte length sits in the 4 bytes before it
// (SysAllocString and friends in Automation.h); null stands for the empty text. A VARIANT_BOOL is
// true only as kVariantTrue (-1). A DATE counts days since 30 December 1899, the fraction the time
// of day.
using BSTR = char16_t*;
enum VARIANT_BOOL : int16_t {};
inline constexpr VARIANT_BOOL kVariantTrue = VARIANT_BOOL(-1);
inline constexpr VARIANT_BOOL kVariantFalse = VARIANT_BOOL(0);
using DATE = double;
struct IDispatch;
struct SAFEARRAY;

// Variant types used here.
inline constexpr uint16_t kVtEmpty = 0;
inline constexpr uint16_t kVtI2 = 2;
inline constexpr uint16_t kVtI4 = 3;
inline constexpr uint16_t kVtDate = 7;
inline constexpr uint16_t kVtBstr = 8;
inline constexpr uint16_t kVtDispatch = 9;
inline constexpr uint16_t kVtError = 10;
inline constexpr uint16_t kVtBool = 11;
inline constexpr uint16_t kVtVariant = 12;
inline constexpr uint16_t kVtUnknown = 13;
inline constexpr uint16_t kVtUI1 = 17;
inline constexpr uint16_t kVtUI4 = 19;
inline constexpr uint16_t kVtI8 = 20;
inline constexpr uint16_t kVtUI8 = 21;
inline constexpr uint16_t kVtArray = 0x2000;
inline constexpr uint16_t kVtByRef = 0x4000;

// A tagged value. A by-reference value (kVtByRef set) carries a full pointer, never cut to 32 bits;
// so does an address carried as kVtUI8. Owned contents (BSTR, interfaces, arrays) are released by
// VariantClear (Automation.h), not by the destructor.
struct VARIANT {
    uint16_t vt = kVtEmpty;
    union {
        int32_t lVal;
        uint32_t ulVal;
        int64_t llVal;
        uint64_t ullVal;
        int16_t iVal;
        uint8_t bVal;
        VARIANT_BOOL boolVal;
        DATE date;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SAFEARRAY* parray;
        HRESULT scode;
        void* byref;
    };
    VARIANT() : ullVal(0) {}
};

// What a failed call of a wrapped interface raises: the result, the interface and its id. The
// interface pointer is kept as given, without a reference of its own: read it only while the caller
// still holds the interface.
class _com_error : public std::exception {
public:
    _com_error(HRESULT result, IUnknown* source, const GUID& iid);
    HRESULT Error() const { return result_; }
    IUnknown* Source() const { return source_; }
    const GUID& Iid() const { return iid_; }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    HRESULT result_;
    IUnknown* source_;
    GUID iid_;
    std::string text_;
};

// Raises _com_error when result is a failure; returns it otherwise.
HRESULT CheckResult(HRESULT result, IUnknown* source, const GUID& iid);

} // namespace com
