// Resource tables read in place from a loaded module's exported table symbol, whose size the
// dynamic loader's symbol entry gives, or from the resource section of a module mapped as data.
#include "outside/win32/Resources.h"

#include "outside/win32/CodePages.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <unordered_map>

#include "outside/win32/AsciiCase.h"
#include "outside/win32/LastError.h"
#include "outside/win32/ModulePaths.h"
#include "outside/win32/files/WinPath.h"

namespace win32 {

struct ResourceInfo {
    ResourceEntry entry;
};

namespace {

uint32_t ReadLe32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

constexpr size_t kTableHeaderBytes = 16;
constexpr size_t kTableEntryBytes = 20;

std::mutex g_resourceMutex;
// Every resource handle given out, one per distinct resource (stable addresses).
std::deque<ResourceInfo> g_infos;
std::map<std::tuple<const uint8_t*, uint32_t, uint32_t, std::string, uint32_t>, const ResourceInfo*>
    g_interned;

// A module's table parsed once, with its resources found by type and identifier. The key of a named
// type is its name in ASCII upper case (names compare without regard to letter case), of a numeric
// one the empty name and its number.
using TypeKey = std::pair<uint32_t, std::string>;
struct TypeKeyHash {
    size_t operator()(const TypeKey& key) const { return std::hash<std::string>()(key.second) ^ key.first; }
};
struct ParsedTable {
    size_t size = 0;
    std::vector<ResourceEntry> entries;
    std::vector<const ResourceInfo*> handles; // each entry's handle, interned when parsed
    // For each type, the entries of each identifier (its copies in several languages), in table order.
    std::unordered_map<TypeKey, std::unordered_map<uint32_t, std::vector<size_t>>, TypeKeyHash> byType;
};
// Parsed tables by their first byte, and the table each loaded module's symbol was found at (the
// symbol look-up costs more than the rest of a look-up). FreeLibrary forgets a module's table and
// its symbol, so that a module loaded later at the same address is looked up and parsed anew.
std::mutex g_tableMutex;
std::map<const uint8_t*, std::shared_ptr<const ParsedTable>> g_tables;
std::map<HMODULE, std::pair<const uint8_t*, size_t>> g_symbols;

bool IsIntResource(const char* name) {
    return reinterpret_cast<uintptr_t>(name) <= 0xFFFF;
}

// The table of a module and its size; false when it exports none.
bool ModuleTable(HMODULE module, const uint8_t** table, size_t* size) {
    if (detail::DataModuleBytes(module, table, size)) return *size != 0;
    if ((reinterpret_cast<uintptr_t>(module) & 1) != 0) return false; // a data image since freed
    {
        std::lock_guard lock(g_tableMutex);
        if (const auto found = g_symbols.find(module); found != g_symbols.end()) {
            *table = found->second.first;
            *size = found->second.second;
            return true;
        }
    }
    // The executable's handle is opened for the look-up only: the executable stays loaded.
    void* handle = module != nullptr ? module : dlopen(nullptr, RTLD_NOW);
    void* symbol = handle != nullptr ? dlsym(handle, kResourceTableSymbol) : nullptr;
    if (module == nullptr && handle != nullptr) dlclose(handle);
    if (symbol == nullptr) return false;
    Dl_info info = {};
    void* found = nullptr;
    if (dladdr1(symbol, &info, &found, RTLD_DL_SYMENT) == 0 || found == nullptr) return false;
    const auto* entry = static_cast<const ElfW(Sym)*>(found);
    *table = static_cast<const uint8_t*>(symbol);
    *size = entry->st_size;
    std::lock_guard lock(g_tableMutex);
    g_symbols[module] = {*table, *size};
    return true;
}

std::string UpperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

const ResourceInfo* Intern(const ResourceEntry& entry);

// The parsed table of a module; null when it has no usable table.
std::shared_ptr<const ParsedTable> ModuleResources(HMODULE module) {
    const uint8_t* table = nullptr;
    size_t size = 0;
    if (!ModuleTable(module, &table, &size)) return nullptr;
    {
        std::lock_guard lock(g_tableMutex);
        if (const auto found = g_tables.find(table); found != g_tables.end() && found->second->size == size)
            return found->second;
    }
    std::optional<std::vector<ResourceEntry>> entries = ParseResourceTable(table, size);
    if (!entries) return nullptr;
    auto parsed = std::make_shared<ParsedTable>();
    parsed->size = size;
    parsed->entries = std::move(*entries);
    for (size_t i = 0; i < parsed->entries.size(); ++i) {
        const ResourceEntry& entry = parsed->entries[i];
        parsed->handles.push_back(Intern(entry));
        const TypeKey type{entry.typeName.empty() ? entry.typeId : 0, UpperAscii(entry.typeName)};
        parsed->byType[type][entry.id].push_back(i);
    }
    std::lock_guard lock(g_tableMutex);
    g_tables[table] = parsed;
    return parsed;
}

const ResourceInfo* Intern(const ResourceEntry& entry) {
    std::lock_guard lock(g_resourceMutex);
    const auto key = std::make_tuple(entry.data, entry.size, entry.typeId, entry.typeName, entry.id);
    if (const auto found = g_interned.find(key); found != g_interned.end()) return found->second;
    const ResourceInfo* info = &g_infos.emplace_back(ResourceInfo{entry});
    g_interned.emplace(key, info);
    return info;
}

// "#123" and MAKEINTRESOURCE(123) give 123; other names none.
std::optional<uint32_t> NumericName(const char* name) {
    if (IsIntResource(name)) return uint32_t(reinterpret_cast<uintptr_t>(name));
    if (name[0] != '#' || name[1] == '\0') return std::nullopt;
    uint32_t value = 0;
    for (const char* c = name + 1; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9' || value > 0xFFFF) return std::nullopt;
        value = value * 10 + uint32_t(*c - '0');
    }
    return value;
}

// The key of a type as FindResourceA takes it: numeric ("#6" or MAKEINTRESOURCE(6)) or a name.
TypeKey KeyOfType(const char* type) {
    if (const std::optional<uint32_t> numeric = NumericName(type)) return {*numeric, std::string()};
    return {0, UpperAscii(type)};
}

bool TypeMatches(const ResourceEntry& entry, const char* type) {
    if (const std::optional<uint32_t> numeric = NumericName(type))
        return entry.typeName.empty() && entry.typeId == *numeric;
    return !entry.typeName.empty() && detail::EqualAsciiNoCase(entry.typeName, type);
}

uint64_t ReadLe(const uint8_t* bytes, size_t count) {
    uint64_t value = 0;
    for (size_t i = count; i-- > 0;) value = value << 8 | bytes[i];
    return value;
}

// Bytes [offset, offset + count) of an open file; false when the file is shorter.
bool ReadAt(std::ifstream& file, uint64_t offset, size_t count, uint8_t* out) {
    file.clear();
    file.seekg(std::streamoff(offset));
    file.read(reinterpret_cast<char*>(out), std::streamsize(count));
    return file && size_t(file.gcount()) == count;
}

} // namespace

const uint8_t* detail::ResourceTableOf(HMODULE module) {
    const uint8_t* table = nullptr;
    size_t size = 0;
    return ModuleTable(module, &table, &size) ? table : nullptr;
}

void detail::ForgetResourceTable(const uint8_t* table) {
    if (table == nullptr) return;
    std::lock_guard lock(g_tableMutex);
    g_tables.erase(table);
    for (auto symbol = g_symbols.begin(); symbol != g_symbols.end();)
        symbol = symbol->second.first == table ? g_symbols.erase(symbol) : std::next(symbol);
}

std::optional<std::vector<uint8_t>> detail::ReadResourceSection(const std::string& hostPath,
                                                                uint32_t* error) {
    std::ifstream file(hostPath, std::ios::binary);
    if (!file) {
        *error = kErrorModNotFound;
        return std::nullopt;
    }
    *error = kErrorBadExeFormat;
    file.seekg(0, std::ios::end);
    const auto end = file.tellg();
    if (end < 0) return std::nullopt;
    const auto fileSize = uint64_t(end);
    // The ELF header: magic, class 2 (64-bit), data 1 (little-endian); the section header table's
    // offset, entry size, count and the index of the section-name section.
    uint8_t header[64];
    if (!ReadAt(file, 0, sizeof header, header) ||
        std::memcmp(header,
                    "\x7F"
                    "ELF",
                    4) != 0 ||
        header[4] != 2 || header[5] != 1)
        return std::nullopt;
    const uint64_t tableOffset = ReadLe(header + 0x28, 8);
    const size_t entrySize = size_t(ReadLe(header + 0x3A, 2));
    const size_t count = size_t(ReadLe(header + 0x3C, 2));
    const size_t namesIndex = size_t(ReadLe(header + 0x3E, 2));
    constexpr size_t kSectionHeaderBytes = 64;
    if (count == 0) return std::vector<uint8_t>();
    if (entrySize < kSectionHeaderBytes || namesIndex >= count || tableOffset > fileSize ||
        uint64_t(count) * entrySize > fileSize - tableOffset)
        return std::nullopt;
    std::vector<uint8_t> sections(count * entrySize);
    if (!ReadAt(file, tableOffset, sections.size(), sections.data())) return std::nullopt;
    // A section's name offset, type, file offset and size; false when its bytes lie outside the
    // file (a section without file bytes, type 8, has none to read).
    const auto section = [&](size_t index, uint64_t* name, uint64_t* offset, uint64_t* size) {
        const uint8_t* row = sections.data() + index * entrySize;
        *name = ReadLe(row, 4);
        *offset = ReadLe(row + 0x18, 8);
        *size = ReadLe(row + 0x20, 8);
        if (ReadLe(row + 4, 4) == 8) *size = 0;
        return *offset <= fileSize && *size <= fileSize - *offset;
    };
    uint64_t unused = 0, namesOffset = 0, namesSize = 0;
    if (!section(namesIndex, &unused, &namesOffset, &namesSize)) return std::nullopt;
    std::vector<uint8_t> names(static_cast<size_t>(namesSize));
    if (!ReadAt(file, namesOffset, names.size(), names.data())) return std::nullopt;
    const size_t wantedLength = std::strlen(kResourceSection) + 1;
    for (size_t index = 0; index < count; ++index) {
        uint64_t name = 0, offset = 0, size = 0;
        if (!section(index, &name, &offset, &size)) return std::nullopt;
        if (name >= names.size() || names.size() - name < wantedLength ||
            std::memcmp(names.data() + name, kResourceSection, wantedLength) != 0)
            continue;
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        if (!ReadAt(file, offset, bytes.size(), bytes.data())) return std::nullopt;
        return bytes;
    }
    return std::vector<uint8_t>();
}

std::optional<std::vector<ResourceEntry>> ParseResourceTable(const uint8_t* table, size_t size) {
    if (table == nullptr || size < kTableHeaderBytes || std::memcmp(table, "CVRS", 4) != 0)
        return std::nullopt;
    if (ReadLe32(table + 4) != kResourceTableVersion) return std::nullopt;
    const size_t total = ReadLe32(table + 8);
    const size_t count = ReadLe32(table + 12);
    if (total < kTableHeaderBytes || total > size) return std::nullopt;
    if (count > (total - kTableHeaderBytes) / kTableEntryBytes) return std::nullopt;
    std::vector<ResourceEntry> entries;
    entries.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* row = table + kTableHeaderBytes + i * kTableEntryBytes;
        ResourceEntry entry;
        entry.typeId = ReadLe32(row);
        const size_t nameOffset = ReadLe32(row + 4);
        const uint32_t idAndLanguage = ReadLe32(row + 8);
        entry.id = idAndLanguage & 0xFFFF;
        entry.language = uint16_t(idAndLanguage >> 16);
        const size_t dataOffset = ReadLe32(row + 12);
        entry.size = ReadLe32(row + 16);
        if (dataOffset > total || entry.size > total - dataOffset) return std::nullopt;
        if (nameOffset != 0) {
            if (nameOffset >= total) return std::nullopt;
            const void* end = std::memchr(table + nameOffset, '\0', total - nameOffset);
            if (end == nullptr || end == table + nameOffset) return std::nullopt;
            entry.typeName.assign(reinterpret_cast<const char*>(table + nameOffset));
        }
        entry.data = table + dataOffset;
        entries.push_back(std::move(entry));
    }
    return entries;
}

HRSRC FindResourceA(HMODULE module, const char* name, const char* type) {
    const std::shared_ptr<const ParsedTable> resources = ModuleResources(module);
    if (!resources) {
        SetLastError(kErrorResourceDataNotFound);
        return nullptr;
    }
    if (name == nullptr || type == nullptr) {
        SetLastError(kErrorResourceNameNotFound);
        return nullptr;
    }
    const auto ofType = resources->byType.find(KeyOfType(type));
    if (ofType == resources->byType.end()) {
        SetLastError(kErrorResourceTypeNotFound);
        return nullptr;
    }
    if (const std::optional<uint32_t> id = NumericName(name)) {
        const auto found = ofType->second.find(*id);
        if (found != ofType->second.end()) {
            // The copy in the system's language, else US English, else the first.
            const std::vector<size_t>& copies = found->second;
            for (const uint16_t language : {GetSystemDefaultLangID(), uint16_t{0x0409}})
                for (const size_t index : copies)
                    if (resources->entries[index].language == language) return resources->handles[index];
            return resources->handles[copies.front()];
        }
    }
    SetLastError(kErrorResourceNameNotFound);
    return nullptr;
}

HRSRC FindResourceExA(HMODULE module, const char* type, const char* name, uint16_t language) {
    const std::shared_ptr<const ParsedTable> resources = ModuleResources(module);
    if (!resources) {
        SetLastError(kErrorResourceDataNotFound);
        return nullptr;
    }
    if (name == nullptr || type == nullptr) {
        SetLastError(kErrorResourceNameNotFound);
        return nullptr;
    }
    const std::optional<uint32_t> id = NumericName(name);
    bool typeSeen = false;
    for (size_t i = 0; i < resources->entries.size(); ++i) {
        const ResourceEntry& entry = resources->entries[i];
        if (!TypeMatches(entry, type)) continue;
        typeSeen = true;
        if (id && entry.id == *id && entry.language == language) return resources->handles[i];
    }
    SetLastError(typeSeen ? kErrorResourceNameNotFound : kErrorResourceTypeNotFound);
    return nullptr;
}

bool EnumResourceNamesA(HMODULE module, const char* type, EnumResourceNameProc callback, intptr_t parameter) {
    const std::shared_ptr<const ParsedTable> resources = ModuleResources(module);
    if (!resources) {
        SetLastError(kErrorResourceDataNotFound);
        return false;
    }
    bool typeSeen = false;
    for (const ResourceEntry& entry : resources->entries) {
        if (type == nullptr || !TypeMatches(entry, type)) continue;
        typeSeen = true;
        if (callback == nullptr || !callback(module, type, MakeIntResourceA(uint16_t(entry.id)), parameter))
            break;
    }
    if (!typeSeen) SetLastError(kErrorResourceTypeNotFound);
    return typeSeen;
}

const void* LoadResource(HMODULE /*module*/, HRSRC resource) {
    return resource != nullptr ? resource->entry.data : nullptr;
}

const void* LockResource(const void* loaded) {
    return loaded;
}

uint32_t SizeofResource(HMODULE /*module*/, HRSRC resource) {
    return resource != nullptr ? resource->entry.size : 0;
}

int32_t LoadStringA(HMODULE module, uint32_t id, char* buffer, int32_t size) {
    if (buffer == nullptr || size <= 0 || id > 0xFFFF) {
        SetLastError(kErrorResourceNameNotFound);
        return 0;
    }
    buffer[0] = '\0';
    // Strings come in bundles of 16: bundle (id / 16) + 1 holds id as its entry id % 16.
    HRSRC bundle = FindResourceA(module, MakeIntResourceA(uint16_t((id >> 4) + 1)),
                                 MakeIntResourceA(kResourceTypeString));
    if (bundle == nullptr) return 0;
    const uint8_t* at = bundle->entry.data;
    const uint8_t* end = at + bundle->entry.size;
    std::u16string text;
    for (uint32_t index = 0; index <= (id & 15); ++index) {
        if (end - at < 2) {
            SetLastError(kErrorResourceNameNotFound);
            return 0;
        }
        const size_t units = size_t(at[0]) | size_t(at[1]) << 8;
        at += 2;
        if (size_t(end - at) / 2 < units) {
            SetLastError(kErrorResourceNameNotFound);
            return 0;
        }
        if (index == (id & 15)) {
            for (size_t i = 0; i < units; ++i) text.push_back(char16_t(at[2 * i] | at[2 * i + 1] << 8));
        }
        at += 2 * units;
    }
    if (text.empty()) {
        SetLastError(kErrorResourceNameNotFound);
        return 0;
    }
    const std::string narrow = detail::WideToAnsi(text);
    const size_t copied = std::min(narrow.size(), size_t(size - 1));
    std::memcpy(buffer, narrow.data(), copied);
    buffer[copied] = '\0';
    return int32_t(copied);
}

} // namespace win32
