// The message catalogue, the English texts of error numbers, version words and their checks.
#include "foundation/frame/Catalogue.h"

#include "foundation/frame/Reporting.h"

#include <cstdio>
#include <cstring>

namespace {

// The position in this table is the index: the macro drops the index written in
// CatalogueTexts.def. Rows must therefore stay in index order without gaps.
constexpr const char* kCatalogue[] = {
#define CATALOGUE_TEXT(index, text) text,
#include "foundation/frame/CatalogueTexts.def"
#undef CATALOGUE_TEXT
};
// Catches a lost or added row, but not two swapped ones. The bound 117 in Up_EnglishString must
// follow this count.
static_assert(sizeof kCatalogue / sizeof kCatalogue[0] == 118);

// Both ends are inclusive. An exact number is stored with equal ends, so one comparison serves
// both kinds of row.
struct SystemErrorRow {
    int32_t lowest;
    int32_t highest;
    int32_t index;
};

constexpr SystemErrorRow kSystemErrors[] = {
#define SYSTEM_ERROR_EXACT(number, index) {number, number, index},
#define SYSTEM_ERROR_RANGE(lowest, highest, index) {lowest, highest, index},
#include "foundation/frame/SystemErrorTexts.def"
#undef SYSTEM_ERROR_EXACT
#undef SYSTEM_ERROR_RANGE
};

struct LibraryErrorRow {
    int32_t error;
    int32_t index;
};

constexpr LibraryErrorRow kLibraryErrors[] = {
#define LIBRARY_ERROR(error, index) {error, index},
#include "foundation/frame/LibraryErrorTexts.def"
#undef LIBRARY_ERROR
};

constexpr int32_t kUVersion = 0x390003;
constexpr int32_t kStrVersion = 0x30019;

U_StringCallback g_stringCallback = nullptr;
void* g_stringReference = nullptr;
bool g_strFirstCheckDone = false;
int32_t g_strFirstCheck = 0;

// Removes a final '.' from a non-empty pending message.
void DropFinalStop(char* message) {
    const size_t length = std::strlen(message);
    if (length != 0 && message[length - 1] == '.') message[length - 1] = '\0';
}

// Only equality passes, so a newer client fails just as an older one does. The message goes into
// Up_G_buffer first, because Up_ReportError is handed only the code and the severity.
int32_t CheckPackageVersion(int32_t code, const char* package, int32_t libraryVersion,
                            int32_t clientVersion) {
    if (clientVersion == libraryVersion) return 0;
    Up_G_err_buf = 0;
    std::snprintf(
        Up_G_buffer, sizeof Up_G_buffer,
        "Plug-in version mismatch detected (did you install over an older version of Jostrum?). Try "
        "uninstalling and re-installing. (\"%s package\" v%ld != \"%s\" v%ld)",
        package, static_cast<long>(libraryVersion), package, static_cast<long>(clientVersion));
    Up_ReportError(code, 16);
    return elvast::kVersionMismatch;
}

} // namespace

ELVAST_C const char* Up_EnglishString(int32_t index) {
    // The override is asked before the range check, so it can also supply texts for indexes
    // outside 0 to 117.
    if (g_stringCallback != nullptr) {
        const char* text = g_stringCallback(g_stringReference, index);
        if (text != nullptr) return text;
    }
    if (index < 0 || index > 117) return "unknown string";
    return kCatalogue[index];
}

ELVAST_C int32_t U_SetStringCallback(U_StringCallback callback, void* reference) {
    g_stringCallback = callback;
    g_stringReference = callback != nullptr ? reference : nullptr;
    return 0;
}

ELVAST_C const char* U_GetErrEnglish(int32_t error) {
    for (const LibraryErrorRow& row : kLibraryErrors)
        if (row.error == error) return Up_EnglishString(row.index);
    return Up_EnglishString(0);
}

ELVAST_C const char* U_GetSysEnglish(int32_t osError) {
    // The first matching row wins, so a narrow row must stand before a wider range that contains
    // it. A number in no row gets text 0.
    for (const SystemErrorRow& row : kSystemErrors)
        if (osError >= row.lowest && osError <= row.highest) return Up_EnglishString(row.index);
    return Up_EnglishString(0);
}

ELVAST_C int32_t Up_CoSAEnglishError(int32_t error) {
    char message[512];
    // Copied out because Up_G_buffer is both a source and the destination of the final snprintf,
    // where overlapping arguments are undefined.
    std::snprintf(message, sizeof message, "%s", Up_G_buffer);
    DropFinalStop(message);
    char text[512];
    std::snprintf(text, sizeof text, "%s", U_GetErrEnglish(error));
    // Chosen before the fallback below fills text, so a bare hexadecimal number is not preceded by
    // text 106. Error 26 without a text appends " (1A)".
    const char* separator = message[0] != '\0' && text[0] != '\0' ? Up_EnglishString(106) : "";
    if (text[0] == '\0') std::snprintf(text, sizeof text, " (%lX)", static_cast<unsigned long>(error));
    std::snprintf(Up_G_buffer, sizeof Up_G_buffer, Up_EnglishString(107), message, separator, text);
    return 0;
}

ELVAST_C int32_t Up_SysEnglishError(int32_t osError) {
    char message[512];
    std::snprintf(message, sizeof message, "%s", Up_G_buffer);
    DropFinalStop(message);
    const char* text = U_GetSysEnglish(osError);
    // The two formats take different arguments: 108 gets message, text and number, 109 only
    // message and number. An override of either must keep its placeholders.
    if (text[0] != '\0')
        std::snprintf(Up_G_buffer, sizeof Up_G_buffer, Up_EnglishString(108), message, text,
                      static_cast<long>(osError));
    else
        std::snprintf(Up_G_buffer, sizeof Up_G_buffer, Up_EnglishString(109), message,
                      static_cast<long>(osError));
    return 0;
}

ELVAST_C int32_t U_PkgObjectVersion() {
    return kUVersion;
}

ELVAST_C int32_t STR_PkgObjectVersion() {
    return kStrVersion;
}

ELVAST_C int32_t U_CheckVersions(int32_t code, int32_t clientVersion) {
    // 0x390003 >> 16 is 0x39, so a matching client passes 57.
    return CheckPackageVersion(code, "U", kUVersion >> 16, clientVersion);
}

// The result of the U check is handed out by the first call alone, and only if STR's own check
// passes. Later calls answer for STR only.
ELVAST_C int32_t STR_CheckVersions(int32_t code, int32_t clientVersion) {
    int32_t first = 0;
    if (!g_strFirstCheckDone) {
        g_strFirstCheckDone = true;
        g_strFirstCheck = U_CheckVersions(0x1C0001, 57);
        first = g_strFirstCheck;
    }
    const int32_t result = CheckPackageVersion(code, "STR", kStrVersion >> 16, clientVersion);
    return result != 0 ? result : first;
}

// Unpacks bit fields from the top down. For example 0x190A05 holds major 3, minor 2, bug fix 1,
// stage 1 and build 5, which gives "3.2.1x5"; stage 3 would leave out the "x5".
ELVAST_C int32_t U_AsciiVersion(uint32_t version, char* text) {
    if (text == nullptr) return elvast::kBadParameter;
    const unsigned platform = (version >> 22) & 0xF;
    const unsigned major = (version >> 19) & 0x7;
    const unsigned minor = (version >> 15) & 0xF;
    const unsigned bugFix = (version >> 11) & 0xF;
    const unsigned stage = (version >> 9) & 0x3;
    const unsigned build = version & 0x1FF;
    int length = std::snprintf(text, 64, "%u.%u", major, minor);
    if (bugFix != 0) length += std::snprintf(text + length, 64 - length, ".%u", bugFix);
    if (stage != 3) length += std::snprintf(text + length, 64 - length, "%c%u", 'x', build);
    if ((version & 0x80000000u) != 0) {
        // This byte overwrites the terminator, so a new one must follow before the suffix is
        // appended.
        text[length++] = static_cast<char>(0xBC);
        text[length] = '\0';
    }
    if (platform >= 1) {
        // Platforms 1 to 10 use texts 55 to 64, and 11 to 15 share text 65.
        const int32_t index = platform <= 10 ? 54 + static_cast<int32_t>(platform) : 65;
        std::snprintf(text + length, 64 - length, " (%s)", Up_EnglishString(index));
    }
    return 0;
}

namespace elvast {
void ResetVersionCheckForTesting() {
    g_strFirstCheckDone = false;
    g_strFirstCheck = 0;
}
} // namespace elvast
