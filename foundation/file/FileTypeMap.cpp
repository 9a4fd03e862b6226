// File types and creators from names: the extension table, mapping routines and setting a type.
#include "foundation/file/FileTypeMap.h"

#include "foundation/file/FileNames.h"
#include "foundation/file/FilePackage.h"
#include "foundation/file/FileSpecs.h"
#include "foundation/frame/Memory.h"
#include "foundation/frame/Strings.h"
#include "foundation/toolbox/FileManager.h"
#include "foundation/toolbox/Stubs.h"

#include <cstring>

namespace elvast::file {
namespace {

constexpr int32_t kRoutineSetFileType = 10;
constexpr int32_t kRoutineAddExtensionMap = 94;
constexpr int32_t kRoutineAddMapFunc = 95;
constexpr int32_t kRoutineRemoveMapFunc = 96;
constexpr int32_t kMessageDirectoryType = 65;
constexpr int32_t kMessageTableLabel = 96;
constexpr int32_t kMessageTableFull = 97;
constexpr int32_t kMessageRoutinesFull = 98;
constexpr int32_t kMessageRoutineMissing = 99;
constexpr int32_t kActionGettingType = 22;
constexpr int32_t kActionSettingType = 23;

// One table entry (20 bytes): the extension text, zero-padded, then its type and creator.
struct ExtensionEntry {
    char ext[12];
    int32_t type;
    int32_t creator; // 0: the entry leaves the creator as it is
};
static_assert(sizeof(ExtensionEntry) == 20, "an extension entry");
constexpr int32_t kTableBytes = 2560;
static_assert(kMostExtensionEntries * sizeof(ExtensionEntry) <= kTableBytes, "the table holds every entry");

struct MapSlot {
    FILE_FiletypeMapProc routine;
    void* user;
};

Handle g_table = nullptr;
int16_t g_entryCount = 0;
MapSlot g_slots[kMostMapRoutines] = {};
bool g_routinesUsed = false; // set by the first registration, never cleared

ExtensionEntry* Entries() {
    return reinterpret_cast<ExtensionEntry*>(*g_table);
}

} // namespace

int32_t AddExtensionMap(const char* ext, int32_t type, int32_t creator) {
    if (g_table == nullptr) {
        g_table = U_AllocateHandleClear(kLocationBase + kRoutineAddExtensionMap, Text(kMessageTableLabel),
                                        kTableBytes);
        if (g_table == nullptr) return kOutOfMemory;
        g_entryCount = 0;
    }
    if (ext == nullptr || ext[0] == '\0') return 0;
    if (g_entryCount >= kMostExtensionEntries) {
        ReportMessage(kRoutineAddExtensionMap, 8, kMessageTableFull);
        return kTableFull;
    }
    ExtensionEntry& entry = Entries()[g_entryCount];
    std::memset(&entry, 0, sizeof entry);
    U_CopyString(ext, kLongestMappedExtension + 1, entry.ext);
    U_StringToLower(entry.ext);
    entry.type = type;
    entry.creator = creator;
    ++g_entryCount;
    return 0;
}

int32_t AddFiletypeMapFunc(FILE_FiletypeMapProc routine, void* user) {
    g_routinesUsed = true;
    for (MapSlot& slot : g_slots)
        if (slot.routine == nullptr) {
            slot = MapSlot{routine, user};
            return 0;
        }
    ReportMessage(kRoutineAddMapFunc, 8, kMessageRoutinesFull);
    return kTableFull;
}

int32_t RemoveFiletypeMapFunc(FILE_FiletypeMapProc routine, void* user) {
    for (MapSlot& slot : g_slots)
        if (slot.routine != nullptr && slot.routine == routine && slot.user == user) {
            slot = MapSlot{};
            return 0;
        }
    ReportMessage(kRoutineRemoveMapFunc, 4, kMessageRoutineMissing);
    return 0;
}

int32_t MapExtension(const char* name, const char* ext, Handle spec, int32_t* type, int32_t* creator,
                     Boolean* found) {
    int32_t typeStore = 0;
    int32_t creatorStore = 0;
    Boolean foundStore = 0;
    if (type == nullptr) type = &typeStore;
    if (creator == nullptr) creator = &creatorStore;
    if (found == nullptr) found = &foundStore;
    *found = 0;
    if (ext == nullptr) return 0;
    if (g_routinesUsed)
        for (int32_t slot = kMostMapRoutines - 1; slot >= 0; --slot) {
            // A copy: the routine may register or remove routines while it runs.
            const MapSlot called = g_slots[slot];
            if (called.routine == nullptr) continue;
            Boolean answered = 0;
            static_cast<void>(called.routine(called.user, spec, name, ext, type, creator, &answered));
            if (answered != 0) {
                *found = 1;
                return 0;
            }
        }
    if (g_table == nullptr) return 0;
    for (int32_t index = g_entryCount - 1; index >= 0; --index) {
        const ExtensionEntry& entry = Entries()[index];
        if (U_strcmp(entry.ext, ext) != 0) continue;
        FILEp_SpecRec* record = ValidRecord(spec);
        *type = entry.type;
        if (record != nullptr) record->fileType = entry.type;
        if (entry.creator != 0) {
            *creator = entry.creator;
            if (record != nullptr) record->creator = entry.creator;
        }
        *found = 1;
        return 0;
    }
    return 0;
}

void MapRecordExtension(Handle spec) {
    FILEp_SpecRec* record = ValidRecord(spec);
    if (record == nullptr) return;
    char name[kNameTextSize];
    char ext[kNameTextSize];
    int32_t length = 0;
    if (InqName(spec, kNameOnly, name) != 0 || ExtFromName(name, ext, &length) != 0 || length == 0) return;
    int32_t type = record->fileType;
    int32_t creator = record->creator;
    Boolean found = 0;
    static_cast<void>(MapExtension(name, ext, spec, &type, &creator, &found));
    // Looked up again: a routine may have disposed of the file record.
    record = ValidRecord(spec);
    if (found == 0 || record == nullptr) return;
    record->fileType = type;
    record->creator = creator;
}

int32_t InqFileTypeFromName(const char* name, int32_t* type, int32_t* creator, Boolean* found) {
    if (found != nullptr) *found = 0;
    char ext[kLongestName + 1];
    int32_t length = 0;
    const int32_t result = ExtFromName(name, ext, &length);
    if (result != 0 || length == 0) return result;
    return MapExtension(name, ext, nullptr, type, creator, found);
}

int32_t SetFileType(int32_t type, int32_t creator, Handle spec) {
    FILEp_SpecRec* record = CheckedRecord(kRoutineSetFileType, spec);
    if (record == nullptr) return kDamaged;
    const int32_t lookup = LookUpTypeCreator(spec);
    if (lookup != 0) return lookup;
    if (record->fileType == kDirectoryType) {
        ReportMessage(kRoutineSetFileType, 8, kMessageDirectoryType);
        return kIsDirectory;
    }
    SpecAccess access(spec);
    FInfo information{};
    const OSErr read = HGetFInfo(record->volume, record->parentId, record->name, &information);
    if (read != 0) return ReportSysError(kRoutineSetFileType, read, kActionGettingType, record->name);
    information.fdType = static_cast<OSType>(type);
    information.fdCreator = static_cast<OSType>(creator);
    const OSErr written = HSetFInfo(record->volume, record->parentId, record->name, &information);
    if (written != 0) return ReportSysError(kRoutineSetFileType, written, kActionSettingType, record->name);
    record->fileType = type;
    record->creator = creator;
    return 0;
}

void ForgetTypeMapForTesting() {
    if (g_table != nullptr) static_cast<void>(U_FreeHandle(g_table));
    g_table = nullptr;
    g_entryCount = 0;
    for (MapSlot& slot : g_slots) slot = MapSlot{};
}

} // namespace elvast::file
