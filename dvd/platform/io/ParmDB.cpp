// Opening the parameter store in its profile or registry form, and integer reads with defaults.
#include "dvd/platform/io/ParmDB.h"

#include "dvd/files/PathText.h"
#include "outside/win32/Profile.h"
#include "outside/win32/Registry.h"
#include "outside/win32/files/Files.h"

namespace {

constexpr const char* kSoftwareKey = "Software";
constexpr const char* kMakerKey = "Tesmar";

} // namespace

CParmDB::CParmDB(const std::string& name, bool useProfile) : root_(win32::kHKeyCurrentUser), name_(name) {
    if (useProfile) {
        profileMode_ = true;
        open_ = win32::GetFileAttributesA(name_.c_str()) != win32::kInvalidFileAttributes;
        return;
    }
    profileMode_ = false;
    const std::string path = JoinPath(JoinPath(kSoftwareKey, kMakerKey), name_);
    // RegCreateKeyA also makes the missing levels of the path, so a name never used before still
    // opens, and its reads then find no value and give their defaults.
    open_ = win32::RegCreateKeyA(root_, path.c_str(), &key_) == win32::kErrorSuccess;
    if (!open_) key_ = nullptr;
}

CParmDB::~CParmDB() {
    // open_ is also true for an existing profile file, which has no key, so both flags are tested.
    if (!profileMode_ && open_) win32::RegCloseKey(key_);
}

uint32_t CParmDB::GetInt(const char* valueName, int32_t defaultValue) const {
    const auto fallback = static_cast<uint32_t>(defaultValue);
    if (!open_) return fallback;
    if (profileMode_) {
        return win32::GetPrivateProfileIntA(section_.c_str(), valueName, defaultValue, name_.c_str());
    }
    uint8_t buffer[4] = {};
    uint32_t size = sizeof buffer;
    uint32_t type = win32::kRegNone;
    const uint32_t status = win32::RegQueryValueExA(key_, valueName, nullptr, &type, buffer, &size);
    // A value longer than the buffer makes the query itself fail; a shorter one is caught by the
    // size test.
    if (status != win32::kErrorSuccess || type != win32::kRegDword || size != sizeof buffer) return fallback;
    // REG_DWORD bytes are stored low byte first: hex 10 27 00 00 gives 0x2710, or 10000. Widening
    // before the shift keeps a high byte of 0x80 or more out of an int's sign bit.
    return uint32_t(buffer[0]) | uint32_t(buffer[1]) << 8 | uint32_t(buffer[2]) << 16 |
           uint32_t(buffer[3]) << 24;
}
