// Alias records: making, flattening, reading back and resolving them.
#include "foundation/file/FileAliases.h"

#include "foundation/file/FileNames.h"
#include "foundation/file/FilePackage.h"
#include "foundation/file/FileSpecs.h"
#include "foundation/frame/Memory.h"
#include "foundation/frame/Reporting.h"
#include "foundation/frame/Strings.h"
#include "foundation/toolbox/FileManager.h"
#include "outside/win32/files/Files.h"

#include <cstring>
#include <unordered_set>

namespace elvast::file {
namespace {

constexpr int32_t kMessageAliasLabel = 31;
constexpr int32_t kMessageMakingLabel = 32;
constexpr int32_t kMessageResolveWhich = 37;
constexpr int32_t kMessageAliasDataLabel = 36;
constexpr int32_t kMessagePathTooLong = 94;
constexpr int32_t kMessageReadLabel = 95;
constexpr int32_t kMessageFullPathTooLong = 100;
constexpr int32_t kMessageNoSeparator = 101;
constexpr int32_t kMessagePlatformLabel = 102;
constexpr int32_t kMessageVolumeTooLong = 103;
constexpr int32_t kMessageComponentTooLong = 104;
constexpr int32_t kActionReading = 16;
constexpr int32_t kActionWriting = 24;
constexpr int32_t kRoutineResolveFinderAlias = 78;

// The other platform's alias data: its limits and fixed offsets.
constexpr size_t kLongestColonForm = 255;
constexpr size_t kLongestVolumeText = 27;
constexpr size_t kLongestComponent = 31;
constexpr size_t kPlatformFixedSize = 158;
constexpr size_t kVolumeLengthAt = 10;
constexpr size_t kVolumeTextAt = 11;
constexpr size_t kNameLengthAt = 50;
constexpr size_t kNameAt = 51;
constexpr size_t kPathTagAt = 150;
constexpr size_t kPathAt = 154;

// One process-wide flag: only the first volume or component too long for the other platform is
// warned about.
bool g_platformWarned = false;

// The alias handles the package made and has not disposed of: a disposed handle's record is freed
// and never read again.
std::unordered_set<Handle>& KnownAliases() {
    static std::unordered_set<Handle> aliases;
    return aliases;
}

void PutBig16(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value >> 8);
    at[1] = static_cast<uint8_t>(value);
}

void PutBig32(uint8_t* at, uint32_t value) {
    PutBig16(at, value >> 16);
    PutBig16(at + 2, value);
}

uint32_t GetBig16(const uint8_t* at) {
    return uint32_t(at[0]) << 8 | at[1];
}

uint32_t GetBig32(const uint8_t* at) {
    return GetBig16(at) << 16 | GetBig16(at + 2);
}

FILEp_AliasRec* ValidAlias(Handle alias) {
    if (alias == nullptr || KnownAliases().count(alias) == 0 || *alias == nullptr) return nullptr;
    auto* record = reinterpret_cast<FILEp_AliasRec*>(*alias);
    if (record->head != kAliasSentinel || record->tail != kAliasSentinel) return nullptr;
    return record;
}

FILEp_AliasRec* CheckedAlias(int32_t routine, Handle alias) {
    FILEp_AliasRec* record = ValidAlias(alias);
    if (record == nullptr) ReportError(routine, kDamaged, nullptr);
    return record;
}

Handle NewRecord(int32_t routine, int32_t label) {
    Handle alias = U_AllocateHandleClear(kLocationBase + routine, Text(label), sizeof(FILEp_AliasRec));
    if (alias != nullptr) KnownAliases().insert(alias);
    return alias;
}

// Frees a record that is being made or disposed of, and its platform data.
void FreeRecord(Handle alias) {
    auto* record = reinterpret_cast<FILEp_AliasRec*>(*alias);
    if (record->platformData != nullptr) static_cast<void>(U_FreeHandle(record->platformData));
    record->platformData = nullptr;
    record->head = record->tail = 0;
    KnownAliases().erase(alias);
    static_cast<void>(U_FreeHandle(alias));
}

void Seal(FILEp_AliasRec& record) {
    record.head = record.tail = kAliasSentinel;
}

// The warning about a text too long for the other platform, given once per process.
void WarnOnce(int32_t message, const char* text) {
    if (g_platformWarned) return;
    g_platformWarned = true;
    ReportMessage(kRoutinePlatformAlias, 4, message, text);
}

// The colon form of a full path: a drive path without its colon, a network path without its
// server, backslashes turned into colons, a directory's form ending in a colon.
void ColonForm(const char* fullPath, bool directory, char* form) {
    char path[kAliasPathSize];
    U_CopyString(fullPath, sizeof path, path);
    const char* from = path;
    if (path[0] != '\0' && path[1] == ':') {
        std::memmove(path + 1, path + 2, std::strlen(path + 2) + 1);
    } else if (path[0] == '\\' && path[1] == '\\') {
        const char* afterServer = U_strchr(path + 2, '\\');
        from = afterServer != nullptr ? afterServer + 1 : path + std::strlen(path);
    }
    std::strcpy(form, from);
    for (char* at = form; (at = U_strchr(at, '\\')) != nullptr; ++at) *at = ':';
    const size_t length = std::strlen(form);
    if (directory && length < kAliasPathSize - 1 && (length == 0 || form[length - 1] != ':'))
        std::strcpy(form + length, ":");
}

// The base directory of relative descriptions made from the referring item: the item itself when
// it is a root, else its parent; its path ends in a backslash. False when it has no path.
bool RelativeBase(Handle referring, char* base) {
    if (FullPath(referring, base) != 0) return false;
    if (IsRootQuietly(referring)) return U_ConcatString("\\", kAliasPathSize, base) == 0;
    char* last = U_strrchr(base, '\\');
    if (last == nullptr) return false;
    last[1] = '\0';
    return true;
}

// The relative description of the record's path from the referring item, when both lie on one
// volume and levels and offset each fit their byte; otherwise the record keeps none (a cut value
// would lead to another file).
void SetRelative(Handle referring, FILEp_AliasRec& record) {
    record.flags = static_cast<int16_t>(record.flags & ~kAliasHasRelative);
    char base[kAliasPathSize];
    if (!RelativeBase(referring, base)) return;
    int32_t same = 0;
    int32_t levels = 0;
    int32_t offset = 0;
    static_cast<void>(CompareRelativePaths(base, record.fullPath, &same, &levels, &offset));
    if (same == 0 || levels < 0 || levels > 255 || offset < 0 || offset > 255) return;
    record.levels = static_cast<uint8_t>(levels);
    record.offset = static_cast<uint8_t>(offset);
    record.flags = static_cast<int16_t>(record.flags | kAliasHasRelative);
}

// A new file record of an existing item at a path; null when nothing is there.
Handle SpecIfExists(const char* path) {
    if (path[0] == '\0' || win32::GetFileAttributesA(path) == win32::kInvalidFileAttributes) return nullptr;
    char text[kAliasPathSize];
    U_CopyString(path, sizeof text, text);
    FILEp_FlatLoc location{};
    location.kind = kFILELocPath;
    location.path = text;
    Handle spec = nullptr;
    if (New(&location, nullptr, &spec) != 0) return nullptr;
    return spec;
}

bool SameIgnoringCase(const char* a, const char* b) {
    char first[kAliasPathSize];
    char second[kAliasPathSize];
    U_CopyString(a, sizeof first, first);
    U_CopyString(b, sizeof second, second);
    U_StringToLower(first);
    U_StringToLower(second);
    return std::strcmp(first, second) == 0;
}

// The record's name as text for reports.
void SpecName(const FILEp_SpecRec& record, char* name) {
    std::memcpy(name, record.name + 1, record.name[0]);
    name[record.name[0]] = '\0';
}

// The open data fork of a file record, or 0 after reporting it closed.
int16_t OpenReference(int32_t routine, const FILEp_SpecRec& record, int32_t* result) {
    if (record.dataOpen != 0) return record.dataRef;
    char name[256];
    SpecName(record, name);
    *result = ReportError(routine, kFileClosed, name);
    return 0;
}

// The bytes from the position of an open file to its end; the position stays.
int32_t BytesLeft(int16_t reference, int64_t* left) {
    int32_t position = 0;
    int32_t end = 0;
    OSErr error = GetFPos(reference, &position);
    if (error == 0) error = SetFPos(reference, 2, 0);
    if (error == 0) error = GetFPos(reference, &end);
    const OSErr back = SetFPos(reference, 1, position);
    if (error == 0) error = back;
    *left = int64_t(end) - position;
    return error;
}

// Reads count bytes at the position, reporting a failure.
int32_t ReadBytes(const FILEp_SpecRec& record, int16_t reference, int32_t count, void* buffer) {
    int32_t moved = count;
    const OSErr error = FSRead(reference, &moved, buffer);
    return ReportSysError(kRoutineReadAliasRec, error, kActionReading, record.name);
}

// The whole length a flattened header declares (0 when its lengths are refused).
int64_t DeclaredLength(const uint8_t* header) {
    const auto flags = static_cast<int16_t>(GetBig16(header + 2));
    const auto platformLength = static_cast<int32_t>(GetBig32(header + 8));
    if (platformLength < 0) return 0;
    return kFlatHeaderSize + int64_t(header[12]) + platformLength +
           ((flags & kAliasHasRelative) != 0 ? 2 : 0);
}

// The refusal of a form whose version is newer than this package reads: 1 after the report.
int32_t RefuseNewer(int32_t routine) {
    Up_ReportErrString(kLocationBase + routine, 8, "alias record too new.");
    return 1;
}

} // namespace

void ResetAliasWarningsForTesting() {
    g_platformWarned = false;
}

int32_t MakePlatformAliasData(const char* fullPath, bool directory, Handle* out) {
    *out = nullptr;
    char form[kAliasPathSize];
    ColonForm(fullPath, directory, form);
    const size_t length = std::strlen(form);
    if (length >= kLongestColonForm + 1) {
        ReportMessage(kRoutinePlatformAlias, 8, kMessageFullPathTooLong);
        return kTableFull;
    }
    const char* firstColon = U_strchr(form, ':');
    if (firstColon == nullptr) {
        ReportMessage(kRoutinePlatformAlias, 8, kMessageNoSeparator);
        return kInvalidParameter;
    }
    const size_t volumeLength = static_cast<size_t>(firstColon - form) + 1;
    char text[kAliasPathSize];
    if (volumeLength > kLongestVolumeText) {
        std::memcpy(text, form, volumeLength);
        text[volumeLength] = '\0';
        WarnOnce(kMessageVolumeTooLong, text);
        return kTableFull;
    }
    // The texts between colons, from the end.
    for (size_t end = length; end > volumeLength;) {
        size_t start = end;
        while (start > volumeLength && form[start - 1] != ':') --start;
        if (end - start > kLongestComponent) {
            std::memcpy(text, form + start, end - start);
            text[end - start] = '\0';
            WarnOnce(kMessageComponentTooLong, text);
            return kTableFull;
        }
        end = start - 1;
    }
    const char* lastColon = U_strrchr(form, ':');
    const char* name = lastColon + 1;
    const size_t nameLength = std::strlen(name);
    const size_t size = length + kPlatformFixedSize + (length % 2);
    Handle data =
        U_AllocateHandleClear(kLocationBase + kRoutinePlatformAlias, Text(kMessagePlatformLabel), size);
    if (data == nullptr) return kOutOfMemory;
    auto* bytes = reinterpret_cast<uint8_t*>(*data);
    const uint8_t mark[4] = {0x45, 0x4B, 0x41, 0x46}; // 0x46414B45 in this host's byte order
    std::memcpy(bytes, mark, sizeof mark);
    PutBig16(bytes + 4, static_cast<uint32_t>(size));
    PutBig16(bytes + 6, 2);
    PutBig16(bytes + 8, directory || (length > 0 && form[length - 1] == ':') ? 1 : 0);
    bytes[kVolumeLengthAt] = static_cast<uint8_t>(volumeLength - 1);
    std::memcpy(bytes + kVolumeTextAt, form, volumeLength);
    PutBig16(bytes + 44, 0xFFFF);
    PutBig32(bytes + 46, 0xFFFFFFFF);
    bytes[kNameLengthAt] = static_cast<uint8_t>(nameLength);
    std::memcpy(bytes + kNameAt, name, nameLength);
    PutBig32(bytes + 114, 0xFFFFFFFF);
    PutBig16(bytes + 130, 0xFFFF);
    PutBig16(bytes + 132, 0xFFFF);
    PutBig16(bytes + kPathTagAt, 2);
    PutBig16(bytes + kPathTagAt + 2, static_cast<uint32_t>(length));
    std::memcpy(bytes + kPathAt, form, length + 1);
    PutBig16(bytes + kPathAt + length + (length % 2), 0xFFFF); // the end tag; its length stays 0
    *out = data;
    return 0;
}

int32_t NewAliasRecFromPath(const char* path, int32_t style, int32_t fileType, Handle* out) {
    if (path == nullptr || out == nullptr || (style != kColonSeparated && style != kBackslashSeparated)) {
        U_ReportFailedVerification(kLocationBase + kRoutineNewAliasRecFromPath, 874, nullptr,
                                   "FILE_NewAliasRecFromPath: invalid parameters.");
        if (out != nullptr) *out = nullptr;
        return kInvalidParameter;
    }
    *out = nullptr;
    Handle alias = NewRecord(kRoutineNewAliasRecFromPath, kMessageMakingLabel);
    if (alias == nullptr) return kOutOfMemory;
    auto* record = reinterpret_cast<FILEp_AliasRec*>(*alias);
    U_CopyString(path, kAliasPathSize, record->fullPath);
    if (style == kColonSeparated)
        for (char* at = record->fullPath; (at = U_strchr(at, ':')) != nullptr; ++at) *at = '\\';
    record->fileType = fileType;
    record->flags = kAliasHasPath;
    Seal(*record);
    *out = alias;
    return 0;
}

int32_t NewAliasRec(Handle spec, Handle referring, Handle* out) {
    if (out == nullptr) return ReportError(kRoutineNewAliasRec, kInvalidParameter, nullptr);
    *out = nullptr;
    FILEp_SpecRec* item = CheckedRecord(kRoutineNewAliasRec, spec);
    if (item == nullptr || (referring != nullptr && CheckedRecord(kRoutineNewAliasRec, referring) == nullptr))
        return kDamaged;
    Handle alias = NewRecord(kRoutineNewAliasRec, kMessageMakingLabel);
    if (alias == nullptr) return kOutOfMemory;
    auto* record = reinterpret_cast<FILEp_AliasRec*>(*alias);
    int32_t result = FullPath(spec, record->fullPath);
    if (result == 0) result = LookUpTypeCreator(spec);
    if (result == 0) {
        const bool directory = item->fileType == kDirectoryType;
        result = MakePlatformAliasData(record->fullPath, directory, &record->platformData);
        if (result != 0)
            result = MakePlatformAliasData(kPlaceholderAliasPath, directory, &record->platformData);
    }
    if (result != 0) {
        FreeRecord(alias);
        return result;
    }
    record->flags = kAliasHasPath | kAliasHasPlatformData;
    record->fileType = item->fileType;
    if (referring != nullptr && reinterpret_cast<FILEp_SpecRec*>(*referring)->volume == item->volume &&
        !IsRootQuietly(spec))
        SetRelative(referring, *record);
    Seal(*record);
    *out = alias;
    return 0;
}

int32_t DisposeAliasRec(Handle alias) {
    if (CheckedAlias(kRoutineDisposeAliasRec, alias) == nullptr) return kDamaged;
    FreeRecord(alias);
    return 0;
}

int32_t FlattenAliasRec(Handle alias, Handle* flat, int32_t* length) {
    FILEp_AliasRec* record = CheckedAlias(kRoutineFlattenAliasRec, alias);
    if (record == nullptr) return kDamaged;
    if (flat == nullptr) return ReportError(kRoutineFlattenAliasRec, kInvalidParameter, nullptr);
    *flat = nullptr;
    char path[kAliasPathSize];
    std::memcpy(path, record->fullPath, sizeof path);
    path[kAliasPathSize - 1] = '\0';
    int16_t flags =
        static_cast<int16_t>(record->flags & (kAliasHasPath | kAliasHasPlatformData | kAliasHasRelative));
    if (path[0] != '\0' && path[1] == ':') flags = static_cast<int16_t>(flags | kFlatDrivePath);
    if (path[0] == '\\' && path[1] == '\\') flags = static_cast<int16_t>(flags | kFlatNetworkPath);
    size_t pathLength = 0;
    if ((flags & kAliasHasPath) != 0) {
        if (std::strlen(path) > kLongestFlatPath) {
            ReportMessage(kRoutineFlattenAliasRec, 4, kMessagePathTooLong, path);
            U_TruncateString(kLongestFlatPath, path);
        }
        pathLength = std::strlen(path) + 2;
    }
    const bool platform = (flags & kAliasHasPlatformData) != 0 && record->platformData != nullptr;
    uint64_t platformLength = 0;
    if (platform && U_GetHandleSize(record->platformData, &platformLength) != 0) platformLength = 0;
    const bool relative = (flags & kAliasHasRelative) != 0;
    const size_t total = kFlatHeaderSize + pathLength + platformLength + (relative ? 2 : 0);
    Handle form =
        U_AllocateHandleClear(kLocationBase + kRoutineFlattenAliasRec, "flattened alias record", total);
    if (form == nullptr) return kOutOfMemory;
    auto* bytes = reinterpret_cast<uint8_t*>(*form);
    bytes[0] = static_cast<uint8_t>(kFlatVersion);
    PutBig16(bytes + 2, static_cast<uint16_t>(flags));
    PutBig32(bytes + 4, static_cast<uint32_t>(record->fileType));
    PutBig32(bytes + 8, static_cast<uint32_t>(platformLength));
    bytes[12] = static_cast<uint8_t>(pathLength);
    uint8_t* at = bytes + kFlatHeaderSize;
    if (pathLength != 0) {
        at[0] = ':';
        std::memcpy(at + 1, path, pathLength - 1); // the path and its zero byte
        for (size_t i = 1; i + 1 < pathLength; ++i)
            if (at[i] == '\\' && U_CharByte(path, static_cast<int16_t>(i - 1)) <= 0) at[i] = ':';
        at += pathLength;
    }
    if (platformLength != 0) std::memcpy(at, *record->platformData, platformLength);
    at += platformLength;
    if (relative) {
        at[0] = record->levels;
        at[1] = record->offset;
    }
    *flat = form;
    if (length != nullptr) *length = static_cast<int32_t>(total);
    return 0;
}

int32_t UnflattenAliasBytes(const uint8_t* data, int64_t size, Handle* out) {
    if (out == nullptr) return ReportError(kRoutineUnflattenAliasRec, kInvalidParameter, nullptr);
    *out = nullptr;
    if (data == nullptr || size < kFlatHeaderSize)
        return ReportError(kRoutineUnflattenAliasRec, kInvalidParameter, nullptr);
    if (static_cast<int8_t>(data[0]) > kFlatVersion) return RefuseNewer(kRoutineUnflattenAliasRec);
    const auto flags = static_cast<int16_t>(GetBig16(data + 2));
    const bool hasPath = (flags & kAliasHasPath) != 0;
    if ((flags & kAliasHasRelative) != 0 && !hasPath) {
        Up_ReportErrString(kLocationBase + kRoutineUnflattenAliasRec, 8,
                           "relative aliases require full path.");
        return 1;
    }
    // Every declared length is checked against what the form holds before anything is made.
    const size_t pathLength = data[12];
    const int64_t declared = DeclaredLength(data);
    if (declared == 0 || declared > size || (hasPath && pathLength < 2) ||
        (hasPath && std::memchr(data + kFlatHeaderSize + 1, 0, pathLength - 1) == nullptr))
        return ReportError(kRoutineUnflattenAliasRec, kInvalidParameter, nullptr);
    char path[kAliasPathSize] = {};
    if (hasPath) {
        const char colon = static_cast<char>(data[kFlatHeaderSize]);
        std::memcpy(path, data + kFlatHeaderSize + 1, pathLength - 1); // at most 254 bytes
        for (char* at = path; *at != '\0'; ++at)
            if (*at == colon && U_CharByte(path, static_cast<int16_t>(at - path)) <= 0) *at = '\\';
        // The drive colon goes back at the second position. A one-character path keeps its end there:
        // the bytes after its zero byte are no part of it.
        if ((flags & kFlatDrivePath) != 0 && path[0] != '\0') {
            if (path[1] == '\0') path[2] = '\0';
            path[1] = ':';
        }
    }
    const auto platformLength = static_cast<size_t>(GetBig32(data + 8));
    const uint8_t* relative = data + kFlatHeaderSize + pathLength + platformLength;
    if ((flags & kAliasHasRelative) != 0 && relative[1] > std::strlen(path))
        return ReportError(kRoutineUnflattenAliasRec, kInvalidParameter, nullptr);
    Handle alias = NewRecord(kRoutineUnflattenAliasRec, kMessageAliasLabel);
    if (alias == nullptr) return kOutOfMemory;
    auto* record = reinterpret_cast<FILEp_AliasRec*>(*alias);
    std::memcpy(record->fullPath, path, sizeof path);
    if ((flags & kAliasHasPlatformData) != 0) {
        record->platformData = U_AllocateHandle(kLocationBase + kRoutineUnflattenAliasRec,
                                                Text(kMessageAliasDataLabel), platformLength);
        if (record->platformData == nullptr) {
            FreeRecord(alias);
            return kOutOfMemory;
        }
        if (platformLength != 0)
            std::memcpy(*record->platformData, data + kFlatHeaderSize + pathLength, platformLength);
    }
    if ((flags & kAliasHasRelative) != 0) {
        record->levels = relative[0];
        record->offset = relative[1];
    }
    record->flags = static_cast<int16_t>(flags & ~(kFlatDrivePath | kFlatNetworkPath));
    record->fileType = static_cast<int32_t>(GetBig32(data + 4));
    Seal(*record);
    *out = alias;
    return 0;
}

int32_t UnflattenAliasRec(Handle flat, Handle* out) {
    if (out != nullptr) *out = nullptr;
    if (flat == nullptr || *flat == nullptr)
        return ReportError(kRoutineUnflattenAliasRec, kInvalidParameter, nullptr);
    uint64_t size = 0;
    const int32_t sized = U_GetHandleSize(flat, &size);
    if (sized != 0) return sized;
    return UnflattenAliasBytes(reinterpret_cast<const uint8_t*>(*flat), static_cast<int64_t>(size), out);
}

int32_t WriteAliasRec(Handle spec, Handle alias, int32_t* written) {
    FILEp_SpecRec* item = CheckedRecord(kRoutineWriteAliasRec, spec);
    if (item == nullptr) return kDamaged;
    int32_t result = 0;
    const int16_t reference = OpenReference(kRoutineWriteAliasRec, *item, &result);
    if (result != 0) return result;
    Handle flat = nullptr;
    int32_t length = 0;
    result = FlattenAliasRec(alias, &flat, &length);
    if (result != 0) return result;
    int32_t moved = length;
    result =
        ReportSysError(kRoutineWriteAliasRec, FSWrite(reference, &moved, *flat), kActionWriting, item->name);
    if (result == 0 && written != nullptr) *written = moved;
    static_cast<void>(U_FreeHandle(flat));
    return result;
}

int32_t ReadAliasRec(Handle spec, Handle* out) {
    if (out == nullptr) return ReportError(kRoutineReadAliasRec, kInvalidParameter, nullptr);
    *out = nullptr;
    FILEp_SpecRec* item = CheckedRecord(kRoutineReadAliasRec, spec);
    if (item == nullptr) return kDamaged;
    int32_t result = 0;
    const int16_t reference = OpenReference(kRoutineReadAliasRec, *item, &result);
    if (result != 0) return result;
    int64_t left = 0;
    result = ReportSysError(kRoutineReadAliasRec, BytesLeft(reference, &left), kActionReading, item->name);
    if (result != 0) return result;
    if (left < kFlatHeaderSize) return ReportError(kRoutineReadAliasRec, kInvalidParameter, nullptr);
    uint8_t header[kFlatHeaderSize];
    result = ReadBytes(*item, reference, kFlatHeaderSize, header);
    if (result != 0) return result;
    if (static_cast<int8_t>(header[0]) > kFlatVersion) return RefuseNewer(kRoutineReadAliasRec);
    // The whole form must lie within the file before room is made for it.
    const int64_t declared = DeclaredLength(header);
    if (declared == 0 || declared > left)
        return ReportError(kRoutineReadAliasRec, kInvalidParameter, nullptr);
    Handle whole = U_AllocateHandle(kLocationBase + kRoutineReadAliasRec, Text(kMessageReadLabel),
                                    static_cast<uint64_t>(declared));
    if (whole == nullptr) return kOutOfMemory;
    std::memcpy(*whole, header, sizeof header);
    result = ReadBytes(*item, reference, static_cast<int32_t>(declared - kFlatHeaderSize),
                       *whole + kFlatHeaderSize);
    if (result == 0) result = UnflattenAliasRec(whole, out);
    static_cast<void>(U_FreeHandle(whole));
    return result;
}

int32_t ResolveAliasRec(Handle referring, Handle alias, int32_t flags, Handle* out, int32_t* result) {
    if (result != nullptr) *result = kAliasUnresolved;
    if (out != nullptr) *out = nullptr;
    FILEp_AliasRec* record = CheckedAlias(kRoutineResolveAliasRec, alias);
    if (record == nullptr) return kDamaged;
    if (out == nullptr) return ReportError(kRoutineResolveAliasRec, kInvalidParameter, nullptr);
    if (referring != nullptr && CheckedRecord(kRoutineResolveAliasRec, referring) == nullptr) return kDamaged;
    Handle found = nullptr;
    bool moved = false;
    if (referring != nullptr && (record->flags & kAliasHasRelative) != 0) {
        U_DeferredState state{};
        static_cast<void>(U_DeferredReportingStart(16, &state));
        char from[kAliasPathSize];
        char path[kAliasPathSize];
        if (FullPath(referring, from) == 0 &&
            ResolveRelativePaths(from, record->fullPath, record->levels, record->offset, path) == 0) {
            found = SpecIfExists(path);
            moved = !SameIgnoringCase(path, record->fullPath);
        }
        static_cast<void>(U_DeferredReportingEnd(0, nullptr, &state));
    }
    if (found == nullptr && (record->flags & kAliasHasPath) != 0) {
        found = SpecIfExists(record->fullPath);
        moved = false;
    }
    if (found == nullptr) {
        if ((flags & kResolveReportMissing) == 0) return 0;
        Up_ReportErrString(kLocationBase + kRoutineResolveAliasRec, 8, "unable to resolve file alias.");
        return kFileNotFound;
    }
    *out = found;
    if (result != nullptr) *result = moved ? kAliasFoundMoved : kAliasFoundAtStoredPath;
    return 0;
}

int32_t InqAliasRecName(Handle alias, char* name) {
    FILEp_AliasRec* record = CheckedAlias(kRoutineInqAliasRecName, alias);
    if (record == nullptr) return kDamaged;
    if (name == nullptr) return ReportError(kRoutineInqAliasRecName, kInvalidParameter, nullptr);
    const char* last = U_strrchr(record->fullPath, '\\');
    U_CopyString(last != nullptr ? last + 1 : record->fullPath, kLongestName + 1, name);
    return 0;
}

int32_t InqAliasRecType(Handle alias, int32_t* type) {
    FILEp_AliasRec* record = CheckedAlias(kRoutineInqAliasRecType, alias);
    if (type != nullptr) *type = record != nullptr ? record->fileType : -1;
    return record != nullptr ? 0 : kDamaged;
}

int32_t InqAliasRecFullPath(Handle alias, char* path) {
    FILEp_AliasRec* record = CheckedAlias(kRoutineInqAliasRecFullPath, alias);
    if (path != nullptr) {
        path[0] = '\0';
        if (record != nullptr) U_CopyString(record->fullPath, kAliasPathSize, path);
    }
    return record != nullptr ? 0 : kDamaged;
}

int32_t ResolveFinderAlias(int32_t /*flags*/, Handle spec, Boolean* was, Boolean* changed) {
    if (was != nullptr) *was = 0;
    if (changed != nullptr) *changed = 0;
    FILEp_SpecRec* item = CheckedRecord(kRoutineResolveFinderAlias, spec);
    if (item == nullptr) return kDamaged;
    if (item->dataOpen != 0 || item->resourceOpens > 0) {
        return ReportError(kRoutineResolveFinderAlias, kFileOpen, Text(kMessageResolveWhich));
    }
    return 0;
}

} // namespace elvast::file
