// File specifications: making, validating, disposing, names, locations and platform references.
#include "foundation/file/FileSpecs.h"

#include "foundation/file/FilePackage.h"
#include "foundation/frame/Memory.h"
#include "foundation/frame/Strings.h"
#include "foundation/toolbox/ResourceManager.h"

#include <cstring>
#include <unordered_set>

namespace elvast::file {
namespace {

constexpr int32_t kMessageDamagedSpec = 58;
constexpr int32_t kMessageNoTarget = 56;
constexpr int32_t kMessageSpecLabel = 57;
constexpr int32_t kMessageBadLocation = 30;
constexpr int32_t kMessageNoName = 46;
constexpr int32_t kMessageNotOpen = 53;
constexpr int32_t kMessageResourceNotOpen = 54;
constexpr int32_t kMessageClosedPermission = 55;
constexpr int32_t kMessageBadReferenceKind = 13;
constexpr int32_t kActionClosingResource = 5;

// The handles whose records the package may read: those it made and not yet freed, and the
// caller-owned ones it initialised and not yet disposed of. A disposed handle whose record was
// freed is never read again, so disposing of it twice answers 2 without touching freed memory.
std::unordered_set<Handle>& KnownSpecs() {
    static std::unordered_set<Handle> specs;
    return specs;
}

// The length-prefixed name as text (room for 256 bytes).
void NameText(const uint8_t* name, char* text) {
    std::memcpy(text, name + 1, name[0]);
    text[name[0]] = '\0';
}

void Invalidate(FILEp_SpecRec& record) {
    record.head = 0;
    record.tail = 0;
}

// Points a self-contained location's name or path at its own buffer.
bool RepairPointers(FILEp_FlatLoc& location) {
    if (location.kind == kFILELocDirAndName) {
        location.name = reinterpret_cast<uint8_t*>(location.buffer);
        return true;
    }
    if (location.kind == kFILELocPath) {
        location.path = location.buffer;
        return true;
    }
    return false;
}

// Fills the record's identity from a location; the record is initialised and its handle made.
int32_t FillFromLocation(FILEp_SpecRec& record, const FILEp_FlatLoc* location) {
    if (location == nullptr) return ReportError(kRoutineNew, kInvalidLocation, nullptr);
    switch (location->kind) {
    case kFILELocDirAndName:
        if (location->name == nullptr || location->name[0] == 0) {
            ReportMessage(kRoutineNew, 8, kMessageNoName);
            return kInvalidLocation;
        }
        record.volume = location->vRefNum;
        record.parentId = location->parID;
        std::memcpy(record.name, location->name, static_cast<size_t>(location->name[0]) + 1);
        return 0;
    case kFILELocPath:
    case kFILELocResFile:
    case kFILELocSaveDialog:
    case kFILELocOpenDialog:
        // Paths and open resource files come with the File Manager's volume and catalogue calls,
        // the dialog kinds with interactive open and save.
        return ReportError(kRoutineNew, kUnimplemented, "FILE_New");
    default:
        ReportMessage(kRoutineNew, 8, kMessageBadLocation);
        return kInvalidLocation;
    }
}

} // namespace

FILEp_SpecRec* ValidRecord(Handle spec) {
    if (spec == nullptr || KnownSpecs().count(spec) == 0 || *spec == nullptr) return nullptr;
    auto* record = reinterpret_cast<FILEp_SpecRec*>(*spec);
    if (record->head != kFILESpecHead || record->tail != kFILESpecTail) return nullptr;
    return record;
}

FILEp_SpecRec* CheckedRecord(int32_t routine, Handle spec) {
    FILEp_SpecRec* record = ValidRecord(spec);
    if (record == nullptr) ReportError(routine, kDamaged, nullptr);
    return record;
}

SpecAccess::SpecAccess(Handle spec) : spec_(spec) {
    ++reinterpret_cast<FILEp_SpecRec*>(*spec_)->useDepth;
}

SpecAccess::~SpecAccess() {
    auto* record = reinterpret_cast<FILEp_SpecRec*>(*spec_);
    if (record->useDepth == 1) static_cast<void>(U_CheckHandleFromHeap(spec_));
    --record->useDepth;
}

void ResetNameFacts(FILEp_SpecRec& record) {
    record.fileType = record.creator = -1;
    record.dataSize = record.resourceSize = -1;
    record.itemCount = -1;
    record.directoryId = -1;
    record.dataRef = record.resourceRef = -1;
    record.dataOpen = 0;
    record.resourceOrigin = 0;
    record.permission = record.resourcePermission = 0;
    record.openFlags = 0;
    record.resourceOpens = 0;
    record.bufferSize = FileBuffering() ? -1 : 0;
}

int32_t New(const FILEp_FlatLoc* location, Handle reinit, Handle* out) {
    if ((reinit != nullptr) == (out != nullptr)) {
        ReportMessage(kRoutineNew, 8, kMessageNoTarget);
        if (out != nullptr) *out = nullptr;
        return kNoTarget;
    }
    Handle spec = reinit;
    if (reinit != nullptr) {
        if (*reinit == nullptr) return ReportError(kRoutineNew, kDamaged, nullptr);
        if (ValidRecord(reinit) != nullptr) ReportMessage(kRoutineNew, 4, kMessageDamagedSpec);
    } else {
        *out = nullptr;
        spec = U_AllocateHandleClear(kLocationBase + kRoutineNew, Text(kMessageSpecLabel),
                                     sizeof(FILEp_SpecRec));
        if (spec == nullptr) return kOutOfMemory;
    }
    auto* record = reinterpret_cast<FILEp_SpecRec*>(*spec);
    std::memset(record, 0, sizeof *record);
    record->callerOwned = reinit != nullptr ? 1 : 0;
    record->parentId = -1;
    ResetNameFacts(*record);
    record->head = kFILESpecHead;
    record->tail = kFILESpecTail;
    int32_t result = 0;
    {
        SpecAccess access(spec);
        result = FillFromLocation(*record, location);
    }
    if (result != 0) {
        Invalidate(*record);
        KnownSpecs().erase(spec);
        if (reinit == nullptr) static_cast<void>(U_FreeHandle(spec));
        return result;
    }
    KnownSpecs().insert(spec);
    if (out != nullptr) *out = spec;
    return 0;
}

int32_t Dispose(Handle spec) {
    FILEp_SpecRec* record = CheckedRecord(kRoutineDispose, spec);
    if (record == nullptr) return kDamaged;
    int32_t result = 0;
    {
        SpecAccess access(spec);
        if (record->resourceOpens > 0 && (record->resourceOrigin & 2) == 0) {
            CloseResFile(record->resourceRef);
            result = ReportSysError(kRoutineDispose, ResError(), kActionClosingResource, record->name);
            if (result == 0) {
                record->resourceOpens = 0;
                record->resourceRef = -1;
                record->resourcePermission = 0;
            }
        }
    }
    for (Handle* owned : {&record->bufferData, &record->asyncData})
        if (*owned != nullptr) {
            static_cast<void>(U_FreeHandle(*owned));
            *owned = nullptr;
        }
    Invalidate(*record);
    KnownSpecs().erase(spec);
    if (record->callerOwned == 0) {
        const int32_t freed = U_FreeHandle(spec);
        if (result == 0) result = freed;
    }
    return result;
}

int32_t CopyFlatLoc(const FILEp_FlatLoc* source, FILEp_FlatLoc* destination) {
    if (source == nullptr || destination == nullptr)
        return ReportError(kRoutineCopyFlatLoc, kInvalidParameter, nullptr);
    std::memmove(destination, source, sizeof *destination);
    if (RepairPointers(*destination)) return 0;
    ReportMessage(kRoutineCopyFlatLoc, 8, kMessageBadLocation);
    return kInvalidLocation;
}

int32_t UpdateFlatLoc(FILEp_FlatLoc* location) {
    if (location != nullptr) static_cast<void>(RepairPointers(*location));
    return 0;
}

int32_t InqLocSpec(Handle spec, int32_t form, FILEp_FlatLoc* location) {
    FILEp_SpecRec* record = CheckedRecord(kRoutineInqLocSpec, spec);
    if (record == nullptr) return kDamaged;
    if (form != 0) {
        ReportMessage(kRoutineInqLocSpec, 8, kMessageBadLocation);
        return kUnsupportedForm;
    }
    if (location == nullptr || location->name == nullptr)
        return ReportError(kRoutineInqLocSpec, kInvalidParameter, nullptr);
    SpecAccess access(spec);
    location->kind = kFILELocDirAndName;
    location->vRefNum = record->volume;
    location->parID = record->parentId;
    std::memmove(location->name, record->name, static_cast<size_t>(record->name[0]) + 1);
    return 0;
}

int32_t InqBestLoc(Handle spec, FILEp_FlatLoc* location) {
    if (ValidRecord(spec) == nullptr) return ReportError(kRoutineInqBestLoc, kDamaged, nullptr);
    if (location == nullptr) return ReportError(kRoutineInqBestLoc, kInvalidParameter, nullptr);
    location->name = reinterpret_cast<uint8_t*>(location->buffer);
    return InqLocSpec(spec, 0, location);
}

int32_t InqName(Handle spec, int32_t kind, char* out) {
    FILEp_SpecRec* record = CheckedRecord(kRoutineInqName, spec);
    if (record == nullptr) return kDamaged;
    if (kind != kNameOnly) return 0;
    if (out == nullptr) return ReportError(kRoutineInqName, kInvalidParameter, nullptr);
    SpecAccess access(spec);
    char text[256];
    NameText(record->name, text);
    const char* last = U_strrchr(text, '\\');
    std::strcpy(out, last != nullptr ? last + 1 : text);
    return 0;
}

int32_t InqSeparator(char* separator) {
    if (separator != nullptr) *separator = '\\';
    return 0;
}

int32_t InqPlatDepRef(Handle spec, int32_t kind, void* out) {
    FILEp_SpecRec* record = CheckedRecord(kRoutineInqPlatDepRef, spec);
    if (record == nullptr) return kDamaged;
    SpecAccess access(spec);
    char name[256];
    NameText(record->name, name);
    int16_t word = 0;
    switch (kind) {
    case 0:
        if (record->dataOpen == 0) {
            ReportMessage(kRoutineInqPlatDepRef, 8, kMessageNotOpen, name);
            return kFileClosed;
        }
        word = record->dataRef;
        break;
    case 3:
        if (record->resourceOpens <= 0) {
            ReportMessage(kRoutineInqPlatDepRef, 8, kMessageResourceNotOpen, name);
            return kFileClosed;
        }
        word = record->resourceRef;
        break;
    case 5:
        word = record->volume;
        break;
    default:
        ReportMessage(kRoutineInqPlatDepRef, 8, kMessageBadReferenceKind, name);
        return kUnknownReferenceKind;
    }
    if (out != nullptr) std::memcpy(out, &word, sizeof word);
    return 0;
}

int32_t InqPerm(Handle spec, int32_t* permission) {
    FILEp_SpecRec* record = CheckedRecord(kRoutineInqPerm, spec);
    if (record == nullptr) return kDamaged;
    if (record->dataOpen == 0) {
        ReportMessage(kRoutineInqPerm, 8, kMessageClosedPermission);
        return kFileClosed;
    }
    if (permission != nullptr) *permission = record->permission;
    return 0;
}

} // namespace elvast::file
