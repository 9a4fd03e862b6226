// Version stamps, the warning box and the version resource reader.
#include "audio/framework/VersionInfo.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "audio/framework/FrameworkVariant.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32/FileVersion.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"

namespace audio {

namespace {

// Each library's own stamp; a test may make one carry another.
struct LibraryStamp {
    VersionStamp own;
    // Null selects the library's own stamp; otherwise equals() compares with the stamp pointed to.
    std::atomic<const VersionStamp*> override{nullptr};
    bool equals(const VersionStamp& stamp) const {
        const VersionStamp* other = override.load();
        return stamp == (other != nullptr ? *other : own);
    }
};

LibraryStamp g_menthira{{2003, 1, 14, 0}};
LibraryStamp g_kavrona{{2003, 4, 30, 0}};
VersionStamp g_menthiraTest;
VersionStamp g_kavronaTest;

void SetTestStamp(LibraryStamp& library, VersionStamp& storage, const VersionStamp* stamp) {
    if (stamp == nullptr) {
        library.override.store(nullptr);
        return;
    }
    // The stamp is copied into static storage, so the caller's object may go away after the call.
    // The pointer is stored after the copy because equals() reads through it.
    storage = *stamp;
    library.override.store(&storage);
}

// The module file that holds this code, at most 254 characters.
std::string OwnModuleFile() {
    // Looking up this function's own address finds the module that contains it, which in a plug-in
    // DLL is the DLL and not the host program.
    std::string path = win32::ModulePathOfAddress(reinterpret_cast<const void*>(&OwnModuleFile));
    if (path.empty()) {
        char buffer[255] = {};
        // A null module handle names the executable of the process, so this fallback can name a
        // different file from the lookup by address.
        if (win32::GetModuleFileNameA(nullptr, buffer, sizeof buffer) == 0) return {};
        path = buffer;
    }
    if (path.size() > 254) path.resize(254);
    return path;
}

// Assembling the value byte by byte works at any alignment and does not depend on the machine's
// byte order.
uint32_t ReadLittle32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void WriteLittle32(uint8_t* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

std::string FormatStamp(const VersionStamp& stamp) {
    // Four 32-bit numbers of up to 11 characters, three two-character separators and the
    // terminator need at most 51 bytes.
    char text[64];
    std::snprintf(text, sizeof text, "%d. %d. %d. %d", stamp.year, stamp.month, stamp.day, stamp.build);
    return text;
}

bool menthira::isStampEqual(const VersionStamp& stamp) {
    return g_menthira.equals(stamp);
}

void menthira::setStampForTesting(const VersionStamp* stamp) {
    SetTestStamp(g_menthira, g_menthiraTest, stamp);
}

bool kavrona::isStampEqual(const VersionStamp& stamp) {
    // A build with the earlier library carries that library's stamp.
    if (CurrentFrameworkVariant().earlyLibrary && g_kavrona.override.load() == nullptr)
        return stamp == kEarlyKavronaStamp;
    // A test stamp also gets here in an early-library build, so it takes precedence over the early
    // stamp.
    return g_kavrona.equals(stamp);
}

void kavrona::setStampForTesting(const VersionStamp* stamp) {
    SetTestStamp(g_kavrona, g_kavronaTest, stamp);
}

void assertMessage(bool condition, const char* text, const char* caption) {
    if (condition) return;
    win32::MessageBoxA(0, text, caption != nullptr ? caption : "Assertion",
                       win32::kMbOk | win32::kMbSystemModal);
}

void checkVersion(bool equal, const char* format, const VersionStamp& expected, const char* caption) {
    if (equal) return;
    const std::string stamp = FormatStamp(expected);
    std::string text(format);
    const size_t at = text.find("%s");
    // Only the first %s is replaced, as plain text; other percent signs stay literal, and a format
    // without %s is shown unchanged.
    if (at != std::string::npos) text.replace(at, 2, stamp);
    assertMessage(false, text.c_str(), caption);
}

void checkEffectLibraryVersion() {
    // The same variant flag picks the stamp in kavrona::isStampEqual, so without a test stamp both
    // sides agree and no box appears.
    const VersionStamp& expected =
        CurrentFrameworkVariant().earlyLibrary ? kEarlyKavronaStamp : kExpectedKavronaStamp;
    checkVersion(kavrona::isStampEqual(expected), "Please use version: %s", expected, "Kavrona");
}

// Works on a local block and moves it into block_ only after every step has succeeded. Any early
// return leaves block_ empty, which is how queryString knows there is nothing to search.
CVersionInfo::CVersionInfo() {
    const std::string file = OwnModuleFile();
    if (file.empty()) return;
    uint32_t handle = 0;
    const uint32_t size = win32::GetFileVersionInfoSizeA(file.c_str(), &handle);
    if (size == 0) return;
    std::vector<uint8_t> block(size, 0);
    if (!win32::GetFileVersionInfoA(file.c_str(), handle, size, block.data())) return;
    void* entry = nullptr;
    uint32_t length = 0;
    if (!win32::VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &entry, &length) || length < 4)
        return;
    // Language in the upper half, code page in the lower one, as the string paths name them.
    auto* bytes = static_cast<uint8_t*>(entry);
    const uint32_t stored = ReadLittle32(bytes);
    // Stored bytes 09 04 E4 04 read as 0x04E40409 and become 0x040904E4, language 0409 before code
    // page 04E4.
    translation_ = (stored << 16) | (stored >> 16);
    // entry points into the local block, so the block kept afterwards holds the swapped value too.
    WriteLittle32(bytes, translation_);
    block_ = std::move(block);
}

std::string CVersionInfo::stringPath(const char* key) const {
    char path[128];
    // Zero padding keeps the translation at eight hex digits, as in
    // "\StringFileInfo\040904e4\FileVersion". A path longer than 127 characters is cut off.
    std::snprintf(path, sizeof path, "\\StringFileInfo\\%08lx\\%s", static_cast<unsigned long>(translation_),
                  key);
    return path;
}

bool CVersionInfo::queryString(const char* key, std::string& text) const {
    // Clearing first means each failing return leaves the caller with an empty text instead of an
    // old one.
    text.clear();
    if (block_.empty()) return false;
    void* value = nullptr;
    uint32_t length = 0;
    if (!win32::VerQueryValueA(const_cast<uint8_t*>(block_.data()), stringPath(key).c_str(), &value,
                               &length) ||
        value == nullptr)
        return false;
    // value points into block_, so the text is copied out up to its terminating zero and does not
    // depend on this object's lifetime.
    text = static_cast<const char*>(value);
    return true;
}

bool CVersionInfo::getFileVersion(std::string& text) const {
    return queryString("FileVersion", text);
}

bool CVersionInfo::getLegalNotice(std::string& text) const {
    return queryString("LegalCopyright", text);
}

} // namespace audio
