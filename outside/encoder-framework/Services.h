// The calling contract between the encoder framework, the export plug-ins that host it and the codec
// plug-ins it loads: interface identifiers, reference-counted objects, named services and status codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Tondrel {

// A 16-byte interface identifier: one 32-bit value, two 16-bit values and eight bytes. Two
// identifiers are equal only when all eleven parts are.
struct _VGUID {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};
};

constexpr bool operator==(const _VGUID& a, const _VGUID& b) {
    if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) return false;
    for (size_t i = 0; i < 8; ++i) {
        if (a.data4[i] != b.data4[i]) return false;
    }
    return true;
}

// {32849172-11D6-4014-9F64-DAD7749C181D}: answered by every object that crosses the framework.
inline constexpr _VGUID kIID_IVUnknown = {
    0x32849172, 0x11D6, 0x4014, {0x9F, 0x64, 0xDA, 0xD7, 0x74, 0x9C, 0x18, 0x1D}};
// The services manager's own identifier.
inline constexpr _VGUID kIID_IVServicesManager = {
    0x5B0C7E21, 0x3A4D, 0x4C11, {0x8E, 0x52, 0x61, 0x0F, 0x2D, 0x9A, 0x47, 0xB3}};

// Status codes: 32-bit, 0 for success, the high bit set for errors.
using VResult = uint32_t;
inline constexpr VResult kVOk = 0;
inline constexpr VResult kVErrNullPointer = 0xc0080001;    // a required pointer argument is null
inline constexpr VResult kVErrOutOfRange = 0xc0080002;     // index, media type or flag out of range
inline constexpr VResult kVErrNotFound = 0xc0080003;       // value not found or not accepted
inline constexpr VResult kVErrNoMemory = 0xc0010001;       // memory or an object could not be had
inline constexpr VResult kVErrEncoderLibrary = 0xc00b0002; // the encoder library failed or refused
inline constexpr VResult kVErrNoCodecsFolder = 0xc00c0009; // the host gave no codecs folder
inline constexpr VResult kVErrNoProject = 0xc00d0002;      // the host has no open project
inline constexpr VResult kVNoInterface = 0x400d0001;       // QueryInterface: not supported
inline constexpr VResult kVRangeNotAccepted = 0x400d0004;  // re-encode range arguments refused
inline constexpr VResult kVNotSupported = 0x40040001;      // operation not supported by this codec
inline constexpr VResult kVCapabilityUnknown = 0x40040002; // capability not known
inline constexpr VResult kVNoCodecBehind = 0x4005000a;     // tear-off object without its codec
inline constexpr VResult kVValueOutOfRange = 0x400e0004;   // value outside the property's range

constexpr bool VFailed(VResult result) {
    return (result & 0x80000000u) != 0;
}

// The three first slots of every object: QueryInterface stores the object and adds a reference
// for a known identifier (0), else stores null and answers kVNoInterface; AddRef and Release
// answer the new count, and Release at zero destroys the object.
class IVUnknown {
public:
    virtual VResult QueryInterface(const _VGUID& iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    ~IVUnknown() = default;
};

// Slots 3 and 4: services by exact name (the terminating NUL takes part in the comparison). zero
// must be 0. GetService stores the service table or object in *slot and answers 0, or leaves
// *slot null and answers kVErrNotFound for a name it does not know. ReleaseService does not
// touch the slot; the caller clears it.
class IVServicesManager : public IVUnknown {
public:
    virtual VResult GetService(const char* name, uint32_t zero, void** slot) = 0;
    virtual VResult ReleaseService(const char* name, uint32_t zero, void** slot) = 0;

protected:
    ~IVServicesManager() = default;
};

// The service names, spelled exactly.
inline constexpr char kMemoryServiceName[] = "Tonvel Memory Service";
inline constexpr char kErrorManagerServiceName[] = "Tonvel Error Manager Service";
inline constexpr char kStringResourceServiceName[] = "Tonvel String Resource Service";
inline constexpr char kHostServiceName[] = "Tonvel Host Service";
inline constexpr char kHintServiceName[] = "Tonvel Hint Service";
inline constexpr char kAdvanceHintServiceName[] = "Tonvel Advance Hint Service";

// Memory Service: plain functions. allocate answers null when nothing can be had; flags are 0.
// freeObject takes what was made as an object, freeBuffer raw buffers; both accept null.
struct MemoryService {
    void* (*allocate)(uint32_t size, uint32_t flags);
    void (*freeObject)(void* object);
    void (*freeBuffer)(void* buffer);
};

// Error Manager Service: an object; slot 3 answers how many reports it took, slot 4 takes a
// report (error code, severity: 2 from codecs, the narrow name of the reporting part or null,
// wide NUL-terminated message or null).
class IVErrorManager : public IVUnknown {
public:
    virtual uint32_t ReportCount() = 0;
    virtual VResult ReportError(VResult code, uint32_t severity, const char* source,
                                const char16_t* message) = 0;

protected:
    ~IVErrorManager() = default;
};

// A string table: slot 0 answers the number of strings, slot 1 the narrow text of an identifier
// (valid while the table lives; "" for an identifier it lacks), slots 2 and 3 add and drop a
// reference (the table is deleted at zero).
class IVStringTable {
public:
    virtual uint32_t Count() = 0;
    virtual const char* GetString(uint32_t id) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    ~IVStringTable() = default;
};

// The end of a default string array: a pointer whose value is 0xFFFFFFFF.
inline const char* StringArrayEnd() {
    return reinterpret_cast<const char*>(uintptr_t{0xFFFFFFFFu});
}

// String Resource Service: slot 0 makes a string table of one reference from (component name,
// resource identifier, default array indexed from 0 and ended by StringArrayEnd, path of a
// language file or null). A text of the language file replaces the default of its identifier.
// Null when the defaults are missing or memory is short.
struct StringResourceService {
    IVStringTable* (*create)(const char* component, uint32_t resourceId, const char* const* defaults,
                             const char* languageFile);
};

// Two-call text getter: with a null buffer stores the length in characters with the terminator
// in *count (0: no text); with a buffer of *count characters copies the text and its terminator.
using HostTextGetter = VResult (*)(char16_t* buffer, uint32_t* count);

// Host Service: slot 0 and 2 unused; 1 a host path; 3 base folder of the encoder components; 4
// writers, 5 codecs, 6 system presets folder (each ends with a backslash); 7 keeps a copy of a
// block of bytes for the host's next session, 8 gives it back by the two-call rule (a null buffer
// stores the size, a buffer of at least that size receives the bytes); 9 the language: code (0 English, 1
// German, 2 Spanish, 3 French, 4 Japanese, 5 Italian) and sub-code, or kVErrNotFound.
struct HostService {
    void* unused0;
    HostTextGetter hostPath;
    void* unused2;
    HostTextGetter baseFolder;
    HostTextGetter writersFolder;
    HostTextGetter codecsFolder;
    HostTextGetter systemPresetsFolder;
    VResult (*storeBytes)(const void* bytes, uint32_t size);
    VResult (*fetchBytes)(void* buffer, uint32_t* size);
    VResult (*language)(uint32_t* code, uint32_t* subCode);
};

// Hint Service: eleven slots of functions taking one or two pointers to 32-bit values (slot 2's
// first to a float); each stores a value about the project being exported and answers 0, or
// kVErrNoProject when none is open.
using HintFunction = VResult (*)(void* first, void* second);
struct HintService {
    HintFunction slots[11];
};

// Advance Hint Service: slot 0 takes two pointers to 32-bit values.
struct AdvanceHintService {
    HintFunction slots[1];
};

// The export plug-ins' provider: called once per service with the framework's own table (or,
// for the Error Manager, its object); writes its functions into the slots it fills and leaves
// the others as they are.
using ServiceProvider = VResult (*)(const char* name, uint32_t zero, void* table);

// Serves one two-call text: see HostTextGetter. kVErrNullPointer without count.
VResult CopyTextTwoCall(std::u16string_view text, char16_t* buffer, uint32_t* count);

} // namespace Tondrel
