// The emulation's profile settings over the kernel stand-in's private profile files.
#include "foundation/toolbox/Profile.h"
#include "foundation/toolbox/Errors.h"

#include "outside/win32/LastError.h"
#include "outside/win32/Profile.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kProfileSection = "Jostrum";
char g_prefsFile[260] = "";

// The value as a decimal number within 32 bits; false when it holds no digits after the blanks and
// an optional sign.
bool ParseProfileInteger(const char* text, int32_t* value) {
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = false;
    if (*text == '-' || *text == '+') negative = *text++ == '-';
    if (*text < '0' || *text > '9') return false;
    int64_t number = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        if (number <= INT32_MAX) number = number * 10 + (*text - '0');
    if (negative) number = -number;
    *value = number > INT32_MAX ? INT32_MAX : number < INT32_MIN ? INT32_MIN : static_cast<int32_t>(number);
    return true;
}

} // namespace

ELVAST_C void EMUL_SetJMPrefsFile(const char* fileName) {
    if (fileName == nullptr) fileName = "";
    std::snprintf(g_prefsFile, sizeof g_prefsFile, "%s", fileName);
}

ELVAST_C const char* EMUL_GetJMPrefsFile() {
    return g_prefsFile;
}

void elvast::toolbox::GetProfileText(const char* key, char* buffer, uint32_t size) {
    win32::GetPrivateProfileStringA(kProfileSection, key, "", buffer, size, g_prefsFile);
}

OSErr elvast::toolbox::SetProfileText(const char* key, const char* text) {
    if (win32::WritePrivateProfileStringA(kProfileSection, key, text, g_prefsFile)) return 0;
    return EMUL_ConvertError(win32::GetLastError());
}

OSErr elvast::toolbox::SetProfileNumber(const char* key, int64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    return SetProfileText(key, text);
}

ELVAST_C OSErr EMUL_SetProfileInt(const char* key, int32_t value) {
    return elvast::toolbox::SetProfileNumber(key, value);
}

ELVAST_C int32_t EMUL_GetRequiredProfileInt(const char* key, int32_t defaultValue) {
    char text[16];
    elvast::toolbox::GetProfileText(key, text, sizeof text);
    if (text[0] == '\0') {
        (void)EMUL_SetProfileInt(key, defaultValue); // a read-only file still answers the default
        elvast::toolbox::GetProfileText(key, text, sizeof text);
    }
    int32_t value = defaultValue;
    return ParseProfileInteger(text, &value) ? value : defaultValue;
}
