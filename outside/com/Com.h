// COM stand-in: GUIDs, result codes, the unknown interface, in-process activation from a class table,
// VARIANT and the COM error that failed calls raise.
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

// Counts initialisations of the calling process; every call succeeds (kSFalse after the first).
HRESULT CoInitialize(void* reserved);
void CoUninitialize();
// Looks the class up in the in-process class table. kRegdbEClassNotReg for an unknown class,
// kClassENoAggregation with an outer object, kCoENotInitialized before CoInitialize; *object is
// null on failure.
HRESULT CoCreateInstance(const GUID& clsid, IUnknown* outer, uint32_t context, const GUID& iid,
                         void** object);
// The in-process class table that takes the place of the registry's class entries: a module
// registers its classes when it is loaded (or when a test sets it up).
void RegisterInprocClass(const GUID& clsid, ClassFactoryFunction factory);
void UnregisterInprocClass(const GUID& clsid);
// Forgets every registration and initialisation, for tests.
void ResetForTesting();

// Variant types used here.
inline constexpr uint16_t kVtEmpty = 0;
inline constexpr uint16_t kVtI4 = 3;
inline constexpr uint16_t kVtUI4 = 19;
inline constexpr uint16_t kVtByRef = 0x4000;

// A tagged value. A by-reference value (kVtByRef set) carries a full pointer, never cut to 32 bits.
struct VARIANT {
    uint16_t vt = kVtEmpty;
    union {
        int32_t lVal;
        uint32_t ulVal;
        void* byref;
    };
    VARIANT() : byref(nullptr) {}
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
