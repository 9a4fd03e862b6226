// Tracked memory: the category table of a birth, tracked handles with their lock counts, statistics,
// and the leak report at death.
#include "foundation/frame/Tracked.h"

#include "foundation/frame/Catalogue.h"
#include "foundation/frame/Internal.h"
#include "foundation/frame/Memory.h"
#include "foundation/frame/Reporting.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kTableMagic = 0x11951;
constexpr uint32_t kIdKey = 0x31415926;
constexpr int32_t kGrowth = 10;
constexpr uint64_t kTrackedHeader = 8;

struct HogTable {
    uint32_t magic;
    int32_t count;
    int32_t capacity;
    Handle entries;
};

struct HogEntry {
    int32_t liveHandles;
    int32_t bytes;
    Handle name;
};

// The 8-byte header at the start of a tracked handle's block; read and written field by field.
struct TrackedHeader {
    int32_t lockCount;
    int32_t index;
};

Handle g_table = nullptr;
bool g_reporting = false;

HogTable* Table() {
    if (g_table == nullptr || *g_table == nullptr) return nullptr;
    auto* table = reinterpret_cast<HogTable*>(*g_table);
    return table->magic == kTableMagic ? table : nullptr;
}

HogEntry* Entries(HogTable& table) {
    return reinterpret_cast<HogEntry*>(*table.entries);
}

HogEntry* EntryOfId(uint32_t id) {
    HogTable* table = Table();
    const uint32_t index = id ^ kIdKey;
    if (table == nullptr || index >= static_cast<uint32_t>(table->count)) return nullptr;
    return &Entries(*table)[index];
}

TrackedHeader ReadHeader(Handle handle) {
    TrackedHeader header;
    std::memcpy(&header.lockCount, *handle, 4);
    std::memcpy(&header.index, *handle + 4, 4);
    return header;
}

void WriteHeader(Handle handle, const TrackedHeader& header) {
    std::memcpy(*handle, &header.lockCount, 4);
    std::memcpy(*handle + 4, &header.index, 4);
}

// The entry of a tracked handle, or null after the "bad tracked memory ID" report with code.
HogEntry* EntryOfHandle(Handle handle, int32_t code) {
    HogTable* table = Table();
    if (handle != nullptr && *handle != nullptr && table != nullptr) {
        uint64_t size = 0;
        if (U_GetHandleSize(handle, &size) == 0 && size >= kTrackedHeader) {
            const int32_t index = ReadHeader(handle).index;
            if (index >= 0 && index < table->count) return &Entries(*table)[index];
        }
    }
    Up_ReportErrString(code, 8, Up_EnglishString(115));
    return nullptr;
}

int32_t DataSize(Handle handle, uint64_t* size) {
    uint64_t whole = 0;
    const int32_t result = U_GetHandleSize(handle, &whole);
    *size = whole >= kTrackedHeader ? whole - kTrackedHeader : 0;
    return result;
}

} // namespace

int32_t elvast::CreateTrackedMemoryTable() {
    g_table = U_AllocateHandleClear(0x17001F, Up_EnglishString(113), sizeof(HogTable));
    Handle entries = U_AllocateHandleClear(0x17001F, Up_EnglishString(113), sizeof(HogEntry) * kGrowth);
    if (g_table == nullptr || entries == nullptr) {
        if (g_table != nullptr) U_FreeHandle(g_table);
        if (entries != nullptr) U_FreeHandle(entries);
        g_table = nullptr;
        return kOutOfMemory;
    }
    auto* table = reinterpret_cast<HogTable*>(*g_table);
    table->magic = kTableMagic;
    table->count = 0;
    table->capacity = kGrowth;
    table->entries = entries;
    return 0;
}

void elvast::ReportAndFreeTrackedMemoryTable() {
    HogTable* table = Table();
    if (table == nullptr) return;
    HogEntry* entries = Entries(*table);
    if (g_reporting && table->count > 0) {
        char text[1024];
        std::snprintf(text, sizeof text, "Tracked Memory leaks detected\r");
        bool leaked = false;
        for (int32_t i = 0; i < table->count; ++i) {
            if (entries[i].liveHandles == 0) continue;
            leaked = true;
            const size_t used = std::strlen(text);
            std::snprintf(text + used, sizeof text - used, "%s: %1ld bytes leaked\r", *entries[i].name,
                          static_cast<long>(entries[i].bytes));
        }
        if (leaked) Up_ReportErrString(0x170026, 4, text);
    }
    for (int32_t i = 0; i < table->count; ++i) U_FreeHandle(entries[i].name);
    U_FreeHandle(table->entries);
    U_FreeHandle(g_table);
    g_table = nullptr;
}

ELVAST_C int32_t U_RegisterHog(const char* name, uint32_t* id) {
    HogTable* table = Table();
    if (table == nullptr || name == nullptr || id == nullptr) return elvast::kBadParameter;
    if (table->count >= table->capacity) {
        const uint64_t bytes = sizeof(HogEntry) * static_cast<uint64_t>(table->capacity + kGrowth);
        const int32_t result = U_ResizeHandle(0x170020, bytes, Up_EnglishString(113), &table->entries);
        if (result != 0) return result;
        table->capacity += kGrowth;
    }
    const size_t length = std::strlen(name) + 1;
    Handle copy = U_AllocateHandle(0x170020, Up_EnglishString(114), length);
    if (copy == nullptr) return elvast::kOutOfMemory;
    std::memcpy(*copy, name, length);
    Entries(*table)[table->count] = HogEntry{0, 0, copy};
    *id = static_cast<uint32_t>(table->count) ^ kIdKey;
    ++table->count;
    return 0;
}

ELVAST_C int32_t U_NewHogHandle(uint32_t id, int32_t code, const char* name, uint64_t size, uint32_t flags,
                                Handle* handle) {
    if (handle == nullptr) return elvast::kBadParameter;
    *handle = nullptr;
    HogEntry* entry = EntryOfId(id);
    if (entry == nullptr) {
        Up_ReportErrString(code, 8, Up_EnglishString(115));
        return elvast::kDamaged;
    }
    const bool clear = (flags & 1) != 0;
    const uint64_t whole = size + kTrackedHeader;
    Handle made = nullptr;
    if ((flags & 2) != 0)
        made = clear ? U_AllocateHandleClearQuiet(whole) : U_AllocateHandleQuiet(whole);
    else
        made = clear ? U_AllocateHandleClear(code, name, whole) : U_AllocateHandle(code, name, whole);
    if (made == nullptr) return elvast::kOutOfMemory;
    WriteHeader(made, TrackedHeader{0, static_cast<int32_t>(id ^ kIdKey)});
    ++entry->liveHandles;
    entry->bytes += static_cast<int32_t>(size);
    *handle = made;
    return 0;
}

ELVAST_C int32_t U_LockHogHandle(Handle handle, Ptr* data) {
    if (EntryOfHandle(handle, 0x170022) == nullptr) return elvast::kDamaged;
    TrackedHeader header = ReadHeader(handle);
    ++header.lockCount;
    WriteHeader(handle, header);
    if (data != nullptr) *data = *handle + kTrackedHeader;
    return 0;
}

ELVAST_C int32_t U_UnlockHogHandle(Handle handle) {
    if (EntryOfHandle(handle, 0x170023) == nullptr) return elvast::kDamaged;
    TrackedHeader header = ReadHeader(handle);
    header.lockCount = header.lockCount - 1 <= 0 ? 0 : header.lockCount - 1;
    WriteHeader(handle, header);
    return 0;
}

ELVAST_C int32_t U_GetHogHandleSize(Handle handle, uint64_t* size) {
    if (EntryOfHandle(handle, 0x170024) == nullptr) return elvast::kDamaged;
    uint64_t data = 0;
    const int32_t result = DataSize(handle, &data);
    if (size != nullptr) *size = data;
    return result;
}

ELVAST_C int32_t U_ResizeHogHandle(int32_t code, const char* name, uint64_t size, Handle* handle) {
    if (handle == nullptr) return elvast::kBadParameter;
    HogEntry* entry = EntryOfHandle(*handle, 0x170025);
    if (entry == nullptr) return elvast::kDamaged;
    if (ReadHeader(*handle).lockCount != 0) {
        Up_ReportErrString(0x170025, 8, Up_EnglishString(116));
        return elvast::kLockedHandle;
    }
    uint64_t oldSize = 0;
    int32_t result = DataSize(*handle, &oldSize);
    if (result != 0) return result;
    result = U_ResizeHandle(code, size + kTrackedHeader, name, handle);
    if (result == 0) entry->bytes += static_cast<int32_t>(size) - static_cast<int32_t>(oldSize);
    return result;
}

ELVAST_C int32_t U_FreeHogHandle(Handle handle) {
    HogEntry* entry = EntryOfHandle(handle, 0x170021);
    if (entry == nullptr) return elvast::kDamaged;
    uint64_t size = 0;
    const int32_t result = DataSize(handle, &size);
    if (result != 0) return result;
    --entry->liveHandles;
    entry->bytes -= static_cast<int32_t>(size);
    return U_FreeHandle(handle);
}

ELVAST_C int32_t U_GetHogStats(uint32_t id, int32_t* liveHandles, int32_t* bytes) {
    const HogEntry* entry = EntryOfId(id);
    if (entry == nullptr) {
        Up_ReportErrString(0x170027, 8, Up_EnglishString(115));
        return elvast::kDamaged;
    }
    if (liveHandles != nullptr) *liveHandles = entry->liveHandles;
    if (bytes != nullptr) *bytes = entry->bytes;
    return 0;
}

ELVAST_C int32_t U_SetHogReportingOn(Boolean on) {
    g_reporting = on != 0;
    return 0;
}

ELVAST_C int32_t U_NewHandleFromHogHandle(Handle hogHandle, Handle* copy) {
    if (copy == nullptr) return elvast::kBadParameter;
    *copy = nullptr;
    uint64_t size = 0;
    int32_t result = U_GetHogHandleSize(hogHandle, &size);
    if (result != 0) return result;
    *copy = U_AllocateHandle(0, "conversion handle", size);
    if (*copy == nullptr) return elvast::kOutOfMemory;
    Ptr data = nullptr;
    result = U_LockHogHandle(hogHandle, &data);
    if (result == 0 && size != 0) std::memcpy(**copy, data, size);
    const int32_t unlocked = U_UnlockHogHandle(hogHandle);
    return result != 0 ? result : unlocked;
}

ELVAST_C int32_t U_NewHogHandleFromHandle(uint32_t id, Handle handle, Handle* hogHandle) {
    if (hogHandle == nullptr) return elvast::kBadParameter;
    uint64_t size = 0;
    int32_t result = U_GetHandleSize(handle, &size);
    if (result != 0) return result;
    result = U_NewHogHandle(id, 0, "conversion handle", size, 0, hogHandle);
    if (result != 0) return result;
    Ptr data = nullptr;
    result = U_LockHogHandle(*hogHandle, &data);
    if (result == 0 && size != 0) std::memcpy(data, *handle, size);
    const int32_t unlocked = U_UnlockHogHandle(*hogHandle);
    return result != 0 ? result : unlocked;
}
