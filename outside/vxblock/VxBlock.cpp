// Device-lock stand-in over a lock table file, entered into the kernel stand-in's module table.
#include "outside/vxblock/VxBlock.h"

#include "outside/win32/Modules.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string_view>

namespace vxblock {

namespace {

constexpr const char kModuleName[] = "VXBLOCK.dll";
constexpr size_t kMaxOwnerCharacters = kOwnerBufferBytes - 1;

std::mutex g_mutex;
std::filesystem::path g_tableFile;
std::vector<Call> g_calls;

using Table = std::map<char, std::string>;

// The upper-case letter, or 0 for a character that names no drive.
char DriveOf(char letter) {
    if (letter >= 'a' && letter <= 'z') return char(letter - 'a' + 'A');
    return letter >= 'A' && letter <= 'Z' ? letter : 0;
}

// Reads the table; a missing file is an empty table, lines that are not "<A-Z>\t<owner>" are skipped.
Table Load() {
    Table table;
    std::ifstream in(g_tableFile, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() < 2 || line[1] != '\t' || DriveOf(line[0]) != line[0]) continue;
        table[line[0]] = line.substr(2, kMaxOwnerCharacters);
    }
    return table;
}

void Save(const Table& table) {
    std::ofstream out(g_tableFile, std::ios::binary | std::ios::trunc);
    for (const auto& [drive, owner] : table) out << drive << '\t' << owner << '\n';
}

// The owner named in a buffer: up to its terminator, at most 255 characters; line breaks, which the
// table cannot hold, end it.
std::string OwnerOf(const char* buffer) {
    if (buffer == nullptr) return "";
    const size_t length = strnlen(buffer, kMaxOwnerCharacters);
    const std::string_view text(buffer, length);
    return std::string(text.substr(0, text.find_first_of("\r\n")));
}

} // namespace

int32_t LockUnlockCd(int32_t lock, char driveLetter, char* ownerBuffer) {
    std::lock_guard guard(g_mutex);
    g_calls.push_back({"LockUnlockCd", lock, driveLetter});
    const char drive = DriveOf(driveLetter);
    Table table = Load();
    if (lock == 0) {
        if (drive != 0 && table.erase(drive) != 0) Save(table);
        return 1;
    }
    if (drive == 0) return 0;
    const std::string owner = OwnerOf(ownerBuffer);
    const auto held = table.find(drive);
    if (held != table.end()) return held->second == owner ? 1 : 0;
    table[drive] = owner;
    Save(table);
    return 1;
}

void QueryCd(char driveLetter, char* ownerBuffer) {
    std::lock_guard guard(g_mutex);
    g_calls.push_back({"QueryCd", -1, driveLetter});
    if (ownerBuffer == nullptr) return;
    const char drive = DriveOf(driveLetter);
    const Table table = Load();
    const auto held = drive == 0 ? table.end() : table.find(drive);
    const std::string owner = held == table.end() ? std::string() : held->second;
    std::memcpy(ownerBuffer, owner.c_str(), owner.size() + 1); // at most 255 characters and the terminator
}

bool Install(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder, error)) return false;
    {
        std::lock_guard guard(g_mutex);
        g_tableFile = std::filesystem::path(folder) / "vxblock.locks";
    }
    const win32::ModuleExport exports[] = {
        {0, "LockUnlockCd", reinterpret_cast<void*>(&LockUnlockCd)},
        {0, "QueryCd", reinterpret_cast<void*>(&QueryCd)},
    };
    return win32::RegisterModule(kModuleName, exports, std::size(exports));
}

void Uninstall() {
    win32::UnregisterModule(kModuleName);
}

std::vector<Call> GetCalls() {
    std::lock_guard guard(g_mutex);
    return g_calls;
}

void ClearCalls() {
    std::lock_guard guard(g_mutex);
    g_calls.clear();
}

} // namespace vxblock
