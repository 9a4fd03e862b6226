// User-locale settings of the Windows kernel stand-in.
#include "outside/win32/Locale.h"

#include "outside/win32/LastError.h"
#include "outside/win32/files/FileErrors.h"

#include <cstring>
#include <mutex>
#include <string>

namespace win32 {
namespace {

struct UserLocale {
    std::mutex mutex;
    std::string decimal = ".";
    std::string thousand = ",";
};

UserLocale& TheUserLocale() {
    static UserLocale locale;
    return locale;
}

} // namespace

int32_t GetLocaleInfoA(uint32_t locale, uint32_t type, char* data, int32_t size) {
    if ((locale != kLocaleUserDefault && locale != kLocaleSystemDefault) ||
        (type != kLocaleSDecimal && type != kLocaleSThousand) || size < 0 || (size > 0 && data == nullptr)) {
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    UserLocale& user = TheUserLocale();
    std::lock_guard lock(user.mutex);
    const std::string& text = type == kLocaleSDecimal ? user.decimal : user.thousand;
    const int32_t needed = static_cast<int32_t>(text.size()) + 1;
    if (size == 0) return needed;
    if (size < needed) {
        SetLastError(kErrorInsufficientBuffer);
        return 0;
    }
    std::memcpy(data, text.c_str(), static_cast<size_t>(needed));
    return needed;
}

void SetUserLocaleInfoForTesting(uint32_t type, const char* text) {
    UserLocale& user = TheUserLocale();
    std::lock_guard lock(user.mutex);
    if (type == kLocaleSDecimal) user.decimal = text != nullptr ? text : ".";
    if (type == kLocaleSThousand) user.thousand = text != nullptr ? text : ",";
}

} // namespace win32
