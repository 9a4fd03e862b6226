// User-locale settings of the Windows kernel stand-in, and comparison and date and time formatting in
// that locale over glibc's locale data.
#include "outside/win32/Locale.h"

#include "outside/win32/CodePages.h"
#include "outside/win32/LastError.h"
#include "outside/win32/SystemTime.h"
#include "outside/win32/files/FileErrors.h"

#include <langinfo.h>
#include <locale.h>
#include <wctype.h>

#include <cstring>
#include <cwchar>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace win32 {
namespace {

// Answers locale settings, compares texts and formats dates and times for one user locale that the
// whole process shares under a mutex. Setting texts come from a table of overrides backed by
// built-in defaults, while day and month names, case folding and collation come from a glibc
// locale opened on first use. A comparison widens its ANSI texts, folds them by the flags and
// collates them; formatting expands a picture into ANSI text and hands it over through Deliver.
// The two ForTesting calls change the state that later calls see.
struct UserLocale {
    std::mutex mutex;
    // Holds overrides only; a type without an entry takes its text from DefaultSettings.
    std::map<uint32_t, std::string> settings;
    std::string glibcName = "C";
    locale_t handle = nullptr; // opened on first use for glibcName; null when glibc cannot open it
    bool opened = false;
};

// The keys also serve as the list of accepted setting types: GetLocaleInfoA and
// SetUserLocaleInfoForTesting check against them, and SettingLocked relies on that, as its at()
// throws for a type not listed.
const std::map<uint32_t, std::string>& DefaultSettings() {
    static const std::map<uint32_t, std::string> settings = {{kLocaleSDecimal, "."},
                                                             {kLocaleSThousand, ","},
                                                             {kLocaleSShortDate, "M/d/yyyy"},
                                                             {kLocaleSLongDate, "dddd, MMMM d, yyyy"},
                                                             {kLocaleS1159, "AM"},
                                                             {kLocaleS2359, "PM"},
                                                             {kLocaleSTimeFormat, "h:mm:ss tt"}};
    return settings;
}

UserLocale& TheUserLocale() {
    static UserLocale locale;
    return locale;
}

bool KnownLocale(uint32_t locale) {
    return locale == kLocaleUserDefault || locale == kLocaleSystemDefault;
}

// The setting's text; the caller holds the mutex.
std::string SettingLocked(UserLocale& user, uint32_t type) {
    const auto set = user.settings.find(type);
    // Presence decides, not content: an override set to an empty text still hides the default.
    return set != user.settings.end() ? set->second : DefaultSettings().at(type);
}

std::string Setting(uint32_t type) {
    UserLocale& user = TheUserLocale();
    std::lock_guard lock(user.mutex);
    return SettingLocked(user, type);
}

// The glibc locale of the user locale, opened once per choice; null when glibc has no such locale.
locale_t GlibcLocale() {
    UserLocale& user = TheUserLocale();
    std::lock_guard lock(user.mutex);
    // The attempt is remembered even when it fails, so a name glibc cannot open gives null without
    // another newlocale call until SetUserLocaleNamesForTesting clears opened.
    if (!user.opened) {
        user.handle = newlocale(LC_ALL_MASK, user.glibcName.c_str(), static_cast<locale_t>(nullptr));
        user.opened = true;
    }
    return user.handle;
}

// Bytes of the ANSI code page as UTF-32 code points (by way of 16-bit text; pairs are joined).
std::wstring Widen(const char* text, int32_t count) {
    std::wstring wide;
    if (count <= 0) return wide;
    std::vector<char16_t> units(static_cast<size_t>(count) * 2 + 2);
    const int32_t made =
        MultiByteToWideChar(kCodePageAnsi, text, count, units.data(), static_cast<int32_t>(units.size()));
    for (int32_t i = 0; i < made; ++i) {
        const char32_t unit = units[static_cast<size_t>(i)];
        // wchar_t has 32 bits with glibc, so one element holds a joined pair: 0xD83D 0xDE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A high unit with no low unit after it is kept
        // as it stands.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < made && units[static_cast<size_t>(i) + 1] >= 0xDC00 &&
            units[static_cast<size_t>(i) + 1] < 0xE000) {
            wide.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) +
                                                (units[static_cast<size_t>(i) + 1] - 0xDC00)));
            ++i;
        } else {
            wide.push_back(static_cast<wchar_t>(unit));
        }
    }
    return wide;
}

// UTF-32 text in the ANSI code page (characters outside the 16-bit range become '?').
std::string Narrow(const wchar_t* text) {
    std::vector<char16_t> units;
    for (; text != nullptr && *text != 0; ++text)
        units.push_back(static_cast<uint32_t>(*text) < 0x10000 ? static_cast<char16_t>(*text) : u'?');
    if (units.empty()) return std::string();
    // The first call only measures, and its answer sizes the string for the second. The length is
    // passed because units has no terminator.
    const int32_t needed =
        WideCharToMultiByte(kCodePageAnsi, units.data(), static_cast<int32_t>(units.size()), nullptr, 0);
    std::string narrow(static_cast<size_t>(needed), '\0');
    WideCharToMultiByte(kCodePageAnsi, units.data(), static_cast<int32_t>(units.size()), narrow.data(),
                        needed);
    return narrow;
}

// Applies the flags to one character at a time, and the order matters: width comes first, so that
// a full-width '!' (U+FF01) is already plain when the symbol test drops it, and a full-width 'A'
// (U+FF21) becomes 0x41 before it is lowered to 'a'.
std::wstring Fold(std::wstring text, uint32_t flags, locale_t locale) {
    std::wstring folded;
    for (wchar_t c : text) {
        if ((flags & kNormIgnoreWidth) != 0 && c >= 0xFF01 && c <= 0xFF5E)
            c = static_cast<wchar_t>(c - 0xFEE0);
        // The ideographic space lies outside the shifted range above and needs a step of its own.
        if ((flags & kNormIgnoreWidth) != 0 && c == 0x3000) c = L' ';
        // Katakana moves onto the hiragana 0x60 below it, so U+30A2 and U+3042 compare as equal.
        if ((flags & kNormIgnoreKanaType) != 0 && c >= 0x30A1 && c <= 0x30F6)
            c = static_cast<wchar_t>(c - 0x60);
        // Symbols and spaces are left out altogether, so "co-op" folds to the same text as "coop".
        if ((flags & kNormIgnoreSymbols) != 0 && (iswpunct_l(static_cast<wint_t>(c), locale) != 0 ||
                                                  iswspace_l(static_cast<wint_t>(c), locale) != 0))
            continue;
        if ((flags & kNormIgnoreCase) != 0)
            c = static_cast<wchar_t>(towlower_l(static_cast<wint_t>(c), locale));
        folded.push_back(c);
    }
    return folded;
}

// The collation order of two texts that may hold NUL characters: the collation stops at a NUL, so
// the pieces between them are collated one after another; when all pieces of the shorter list agree,
// the text with fewer pieces comes first.
int CollateWhole(const std::wstring& x, const std::wstring& y, locale_t locale) {
    size_t atX = 0, atY = 0;
    for (;;) {
        const int order = wcscoll_l(x.c_str() + atX, y.c_str() + atY, locale);
        if (order != 0) return order;
        const size_t endX = x.find(L'\0', atX), endY = y.find(L'\0', atY);
        // For "a\0b" against "a" the first pieces tie, endX is 1 and endY is npos, so the answer
        // is 1: the longer list comes last.
        if (endX == std::wstring::npos || endY == std::wstring::npos)
            return endX == endY ? 0 : endX == std::wstring::npos ? -1 : 1;
        // After a NUL at the very end the new start equals the text's size, where c_str() still
        // has its terminator, so the last piece is read as empty.
        atX = endX + 1;
        atY = endY + 1;
    }
}

// A day or month name of the glibc locale (item from _NL_WDAY_1 and the like), in the ANSI code page.
std::string Name(locale_t locale, nl_item item) {
    // glibc returns the _NL_W items as wide characters behind a char pointer, hence the cast;
    // Narrow then converts them whatever character set the locale itself uses.
    return Narrow(reinterpret_cast<const wchar_t*>(nl_langinfo_l(item, locale)));
}

// The width is a minimum and nothing is cut: 7 with two digits gives "07", 123 stays "123".
std::string Padded(unsigned value, int digits) {
    std::string text = std::to_string(value);
    while (static_cast<int>(text.size()) < digits) text.insert(text.begin(), '0');
    return text;
}

// Expands a date or time picture; false for a field the time cannot give (month or day of the week out
// of range).
bool Expand(const std::string& picture, const SystemTime& t, bool date, bool noSeconds, locale_t locale,
            std::string& out) {
    size_t afterField = 0; // the output's length after the last field, before separators
    for (size_t i = 0; i < picture.size();) {
        const char c = picture[i];
        if (c == '\'') {
            // Quoted text is copied unread, with a doubled quote standing for one, so 'o''clock'
            // gives o'clock. Without a closing quote it runs to the end of the picture.
            for (++i; i < picture.size(); ++i) {
                if (picture[i] == '\'') {
                    if (i + 1 < picture.size() && picture[i + 1] == '\'') {
                        out.push_back('\'');
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                out.push_back(picture[i]);
            }
            continue;
        }
        // The length of a run of one letter picks the field's form: for the 5th, d gives "5" and
        // dd "05", ddd gives the short day name, and four or more the full one.
        size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c) ++run;
        // Letters of the other kind are no fields: an 'h' in a date picture is copied out like a
        // separator.
        const bool dateField = date && (c == 'd' || c == 'M' || c == 'y');
        const bool timeField = !date && (c == 'h' || c == 'H' || c == 'm' || c == 's' || c == 't');
        if (!dateField && !timeField) {
            out.append(run, c);
            i += run;
            continue;
        }
        const int digits = run >= 2 ? 2 : 1;
        switch (c) {
        case 'd':
            if (run <= 2) {
                out += Padded(t.day, digits);
            } else {
                // The value is added to an item number, so one above 6 would reach an item that is
                // no day name. Day 0 takes the first item, which glibc gives to Sunday.
                if (t.dayOfWeek > 6) return false;
                out +=
                    Name(locale, static_cast<nl_item>((run == 3 ? _NL_WABDAY_1 : _NL_WDAY_1) + t.dayOfWeek));
            }
            break;
        case 'M':
            if (run <= 2) {
                out += Padded(t.month, digits);
            } else {
                // Months count from 1, so March is the first item plus 2. Only the name forms need
                // this check; the numeric forms print the value as given.
                if (t.month < 1 || t.month > 12) return false;
                out +=
                    Name(locale, static_cast<nl_item>((run == 3 ? _NL_WABMON_1 : _NL_WMON_1) + t.month - 1));
            }
            break;
        case 'y':
            // For 2005, y gives "5", yy gives "05" and longer runs give "2005".
            out += run <= 2 ? Padded(t.year % 100u, digits) : Padded(t.year, 4);
            break;
        case 'h':
            // Hours 0 and 12 both show as 12, and 13 shows as 1.
            out += Padded(t.hour % 12 == 0 ? 12u : t.hour % 12u, digits);
            break;
        case 'H':
            out += Padded(t.hour, digits);
            break;
        case 'm':
            out += Padded(t.minute, digits);
            break;
        case 's':
            if (noSeconds) {
                // Dropping the seconds also drops what was written since the last field: "h:mm:ss
                // tt" at 9:05 has reached "9:05:", is cut back to "9:05" and ends as "9:05 AM".
                out.resize(afterField);
                i += run;
                continue;
            }
            out += Padded(t.second, digits);
            break;
        default: { // 't'
            // Setting locks the user mutex, which is not recursive, so Expand must be called
            // without holding it.
            const std::string designator = Setting(t.hour < 12 ? kLocaleS1159 : kLocaleS2359);
            out += run == 1 ? designator.substr(0, 1) : designator;
        }
        }
        afterField = out.size();
        i += run;
    }
    return true;
}

// Size 0 asks for the length with its terminator: "9:05 AM" answers 8. A buffer that is too small
// gets nothing written, not a shortened text.
int32_t Deliver(const std::string& text, char* buffer, int32_t size) {
    const int32_t needed = static_cast<int32_t>(text.size()) + 1;
    if (size == 0) return needed;
    if (size < needed || buffer == nullptr) {
        SetLastError(kErrorInsufficientBuffer);
        return 0;
    }
    std::memcpy(buffer, text.c_str(), static_cast<size_t>(needed));
    return needed;
}

int32_t Format(uint32_t locale, uint32_t flags, const SystemTime* when, const char* picture, char* buffer,
               int32_t size, bool date) {
    const uint32_t known = date ? (kDateShortDate | kDateLongDate) : kTimeNoSeconds;
    // Null stands for an unknown locale as well as for one glibc cannot open; both end in
    // kErrorInvalidParameter.
    locale_t glibc = KnownLocale(locale) ? GlibcLocale() : nullptr;
    // The date flags choose between stored pictures, so they cannot go with a picture from the
    // caller. kTimeNoSeconds can, since Expand applies it to whichever picture is used.
    if (glibc == nullptr || (flags & ~known) != 0 || size < 0 || (date && picture != nullptr && flags != 0)) {
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    SystemTime now;
    if (when == nullptr) GetLocalTime(&now);
    const SystemTime& t = when != nullptr ? *when : now;
    std::string pictureText;
    // Without a picture, no date flag means the short date, and the long one wins when both flags
    // are set.
    if (picture != nullptr)
        pictureText = picture;
    else
        pictureText = Setting(!date                          ? kLocaleSTimeFormat
                              : (flags & kDateLongDate) != 0 ? kLocaleSLongDate
                                                             : kLocaleSShortDate);
    std::string out;
    // The text is built in full before Deliver runs, so a field that fails leaves the caller's
    // buffer untouched. Testing date keeps a date flag from being read as kTimeNoSeconds, whose
    // bit it may share.
    if (!Expand(pictureText, t, date, (flags & kTimeNoSeconds) != 0 && !date, glibc, out)) {
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    return Deliver(out, buffer, size);
}

} // namespace

int32_t GetLocaleInfoA(uint32_t locale, uint32_t type, char* data, int32_t size) {
    // A null data is accepted only with size 0, the call that asks for the length.
    if (!KnownLocale(locale) || DefaultSettings().count(type) == 0 || size < 0 ||
        (size > 0 && data == nullptr)) {
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    return Deliver(Setting(type), data, size);
}

void SetUserLocaleInfoForTesting(uint32_t type, const char* text) {
    if (DefaultSettings().count(type) == 0) return;
    UserLocale& user = TheUserLocale();
    std::lock_guard lock(user.mutex);
    // A null text removes the override, which brings the default back.
    if (text != nullptr)
        user.settings[type] = text;
    else
        user.settings.erase(type);
}

void SetUserLocaleNamesForTesting(const char* glibcLocale) {
    UserLocale& user = TheUserLocale();
    std::lock_guard lock(user.mutex);
    if (user.handle != nullptr) freelocale(user.handle);
    user.handle = nullptr;
    // The new name is not tried here: the next GlibcLocale call opens it, and a name glibc lacks
    // shows up as a failure of the calls that need it. Setting texts stay as they are.
    user.opened = false;
    user.glibcName = glibcLocale != nullptr ? glibcLocale : "C";
}

int32_t CompareStringA(uint32_t locale, uint32_t flags, const char* a, int32_t countA, const char* b,
                       int32_t countB) {
    constexpr uint32_t kKnownFlags =
        kNormIgnoreCase | kNormIgnoreNonSpace | kNormIgnoreSymbols | kNormIgnoreKanaType | kNormIgnoreWidth;
    if ((flags & ~kKnownFlags) != 0) {
        SetLastError(kErrorInvalidFlags);
        return 0;
    }
    locale_t glibc = KnownLocale(locale) ? GlibcLocale() : nullptr;
    if (glibc == nullptr || a == nullptr || b == nullptr) {
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    // A negative count means the text ends at its NUL. An explicit count may take in NULs, which
    // is why CollateWhole works piece by piece.
    if (countA < 0) countA = static_cast<int32_t>(std::strlen(a));
    if (countB < 0) countB = static_cast<int32_t>(std::strlen(b));
    const std::wstring x = Fold(Widen(a, countA), flags, glibc);
    const std::wstring y = Fold(Widen(b, countB), flags, glibc);
    const int order = CollateWhole(x, y, glibc);
    return order < 0 ? kCstrLessThan : order > 0 ? kCstrGreaterThan : kCstrEqual;
}

int32_t lstrcmpA(const char* a, const char* b) {
    const int32_t order = CompareStringA(kLocaleUserDefault, 0, a, -1, b, -1);
    // Taking away kCstrEqual turns the three answers into a negative, zero or positive order. The
    // 0 of a failed comparison is passed on as 0 and so does not read as "less".
    return order == 0 ? 0 : order - kCstrEqual;
}

int32_t GetDateFormatA(uint32_t locale, uint32_t flags, const SystemTime* date, const char* picture,
                       char* buffer, int32_t size) {
    return Format(locale, flags, date, picture, buffer, size, true);
}

int32_t GetTimeFormatA(uint32_t locale, uint32_t flags, const SystemTime* time, const char* picture,
                       char* buffer, int32_t size) {
    return Format(locale, flags, time, picture, buffer, size, false);
}

bool EnumDateFormatsA(DateFormatEnumProcA callback, uint32_t locale, uint32_t flags) {
    // Exactly one of the two flags must be given; none or both together are refused.
    if (callback == nullptr || !KnownLocale(locale) || (flags != kDateShortDate && flags != kDateLongDate)) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    // The callback gets a writable copy that lives only until it returns, and the mutex is already
    // released, so the callback may itself call the functions here.
    std::string picture = Setting(flags == kDateLongDate ? kLocaleSLongDate : kLocaleSShortDate);
    callback(picture.data());
    return true;
}

} // namespace win32
