// Text utilities of the Toolbox over the user locale's comparison and formatting calls and the ANSI
// code page's double-byte test.
#include "foundation/toolbox/TextUtilities.h"

#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/OSUtilities.h"
#include "foundation/toolbox/ResourceManager.h"
#include "foundation/toolbox/TextDrawing.h"

#include "foundation/frame/Strings.h"

#include "outside/win32-ui/Monitors.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/Locale.h"
#include "outside/win32/SystemTime.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// Length-prefixed with no NUL at its end: the leading 3 is the character count, so it goes only to
// code that reads the length byte.
constexpr uint8_t kEllipsis[] = {3, '.', '.', '.'};
constexpr size_t kReplaceBuffer = 2048;

// One cached international copy: its bytes and the master pointer its handle points at (all bits set
// until loaded, then the bytes' address, or null for a missing resource).
template <size_t N> struct IntlCopy {
    std::array<uint8_t, N> bytes{};
    // Keeps "not tried yet" (all bits set) apart from "tried and missing" (null), so a resource
    // that was not found is not asked for on every call.
    Ptr master = reinterpret_cast<Ptr>(~uintptr_t{0});
};
IntlCopy<32> g_itl0;
IntlCopy<332> g_itl1;

// The answer is the address of the static master pointer, so it is never null: for a missing
// resource the handle is valid and what it points at is null. It is no Memory Manager block and
// must not be disposed of.
template <size_t N> Handle Loaded(IntlCopy<N>& copy, OSType type) {
    if (copy.master == reinterpret_cast<Ptr>(~uintptr_t{0})) {
        copy.master = nullptr;
        if (Handle resource = GetResource(type, 128); resource != nullptr) {
            const size_t size = static_cast<size_t>(std::max<Size>(GetHandleSize(resource), 0));
            copy.bytes.fill(0);
            // A longer resource is cut to N bytes; a shorter one leaves the rest zero from the
            // fill above.
            if (*resource != nullptr) std::memcpy(copy.bytes.data(), *resource, std::min(size, N));
            copy.master = reinterpret_cast<Ptr>(copy.bytes.data());
            ReleaseResource(resource);
        }
    }
    return &copy.master;
}

// Judges the byte alone. A trail byte may have a lead byte's value, so the answer only means
// something at a character boundary, which CharByte finds by walking from the start.
bool Lead(uint8_t byte) {
    return win32::IsDBCSLeadByte(byte);
}

// A length-prefixed copy of a run of bytes (at most 255), NUL-terminated after its characters.
struct Pascal {
    // The text may be null only when the length is zero or less. The array's 257 bytes are the
    // length byte, 255 characters and the NUL.
    Pascal(const void* text, int32_t length) {
        const int32_t n = std::clamp(length, 0, 255);
        bytes[0] = static_cast<uint8_t>(n);
        if (n > 0) std::memcpy(bytes.data() + 1, text, static_cast<size_t>(n));
        bytes[static_cast<size_t>(n) + 1] = 0;
    }
    uint8_t* get() { return bytes.data(); }
    // For C calls on an unchanged copy: DropLast and DropFirst lower the length byte without
    // moving the NUL, so afterwards this would read past the kept characters.
    const char* text() const { return reinterpret_cast<const char*>(bytes.data() + 1); }
    uint8_t length() const { return bytes[0]; }
    std::array<uint8_t, 257> bytes{};
};

// The Win32 calendar fields of Toolbox seconds: SecondsToDate's, the weekday one less (Win32 counts
// Sunday 0, the Toolbox 1).
win32::SystemTime CalendarOf(uint32_t seconds) {
    DateTimeRec date{};
    SecondsToDate(seconds, &date);
    win32::SystemTime t;
    t.year = static_cast<uint16_t>(date.year);
    t.month = static_cast<uint16_t>(date.month);
    t.dayOfWeek = static_cast<uint16_t>(date.dayOfWeek - 1);
    t.day = static_cast<uint16_t>(date.day);
    t.hour = static_cast<uint16_t>(date.hour);
    t.minute = static_cast<uint16_t>(date.minute);
    t.second = static_cast<uint16_t>(date.second);
    return t;
}

// The formatted text (up to the terminator) as a length-prefixed result; empty when nothing came.
void StoreFormatted(const char* buffer, int32_t written, uint8_t* result) {
    if (result == nullptr) return;
    result[0] = 0;
    if (written > 1) elvast::toolbox::AppendBytes(result, 255, buffer, written - 1);
}

// The abbreviated date picture: the locale's first long date picture with every run of 'M' and of 'd'
// kept to three letters.
char g_datePicture[256];
bool g_datePictureMade = false;

// Copies the picture while counting equal letters in a row, and skips the fourth and later ones:
// "dddd, MMMM d, yyyy" becomes "ddd, MMM d, yyyy". A change of letter or any other character
// starts the count again, so the single "d" stays.
bool TakeFirstLongDate(char* picture) {
    size_t out = 0;
    char run = 0;
    int runLength = 0;
    // The + 1 keeps a byte free for the terminator; a longer picture is cut.
    for (const char* p = picture; *p != '\0' && out + 1 < sizeof g_datePicture; ++p) {
        if (*p == 'M' || *p == 'd') {
            runLength = *p == run ? runLength + 1 : 1;
            run = *p;
            if (runLength > 3) continue;
        } else {
            run = 0;
            runLength = 0;
        }
        g_datePicture[out++] = *p;
    }
    g_datePicture[out] = '\0';
    g_datePictureMade = true;
    return false; // the first picture only
}

// Removes the last character of a length-prefixed text: both bytes of a double-byte character.
void DropLast(uint8_t* text) {
    const int16_t last = static_cast<int16_t>(text[0] - 1);
    const bool trail = CharByte(text + 1, last) == 1;
    text[0] = static_cast<uint8_t>(text[0] - (trail ? 2 : 1));
}

// Removes the first character of a length-prefixed text: both bytes of a double-byte character.
void DropFirst(uint8_t* text) {
    const uint8_t n = text[0] >= 2 && Lead(text[1]) ? 2 : 1;
    std::memmove(text + 1, text + 1 + n, static_cast<size_t>(text[0] - n));
    text[0] = static_cast<uint8_t>(text[0] - n);
}

} // namespace

// Copies what fits and drops the rest without a report: with 250 characters present, a maximum of
// 255 and 10 bytes to add, 5 are added. The maximum does not count the length byte, and no NUL is
// written.
void elvast::toolbox::AppendBytes(uint8_t* string, int32_t maxLength, const void* bytes, int32_t count) {
    if (string == nullptr || bytes == nullptr || count <= 0) return;
    // Negative when the string is already longer than the maximum; the test of n then leaves it as
    // it is.
    const int32_t room = std::clamp(maxLength, 0, 255) - string[0];
    const int32_t n = std::min(count, room);
    if (n <= 0) return;
    std::memmove(string + 1 + string[0], bytes, static_cast<size_t>(n));
    string[0] = static_cast<uint8_t>(string[0] + n);
}

void elvast::toolbox::AppendString(uint8_t* string, int32_t maxLength, const uint8_t* source) {
    if (source != nullptr) AppendBytes(string, maxLength, source + 1, source[0]);
}

// A null source gives an empty string. The source must be another string than the destination,
// whose length is cleared before the source is read.
void elvast::toolbox::CopyString(uint8_t* destination, const uint8_t* source) {
    if (destination == nullptr) return;
    destination[0] = 0;
    AppendString(destination, 255, source);
}

// Changes the first match at or after start and answers the match's offset plus the pattern
// length, or -1 when nothing was replaced: "cat" to "bird" in "a cat" answers 2 + 3 = 5.
// ReplaceEveryInHandle passes that answer back as the next start.
int32_t elvast::toolbox::ReplaceInHandle(Handle text, int32_t start, const char* pattern,
                                         int32_t patternLength, const char* replacement,
                                         int32_t replacementLength) {
    if (text == nullptr || *text == nullptr) return -1;
    const Size size = GetHandleSize(text);
    if (start >= size || pattern == nullptr || replacement == nullptr || patternLength <= 0) return -1;
    // Remembered so that the handle keeps its form: a text without a final NUL gets one for the
    // work here and loses it again after the change.
    const bool endedWithNul = (*text)[size - 1] == '\0';
    // The work buffer's bound: the text with its terminator, before and after the change.
    const size_t length = strnlen(*text, static_cast<size_t>(size));
    const size_t added = static_cast<size_t>(std::max(replacementLength, 0));
    if (length + 1 > kReplaceBuffer || length + added + 1 > kReplaceBuffer) return -1;
    if (!endedWithNul) {
        SetHandleSize(text, size + 1);
        if (MemError() != 0) return -1;
        (*text)[size] = '\0';
    }
    std::array<char, kReplaceBuffer> work{};
    std::memcpy(work.data(), *text, length + 1);
    // A negative start searches from 0, and one beyond the first NUL from the text's end.
    const size_t from = start > 0 ? std::min(static_cast<size_t>(start), length) : 0;
    // The search reads the pattern up to its NUL; patternLength only sets how many bytes are taken
    // out.
    const char* hit = std::strstr(work.data() + from, pattern);
    if (hit == nullptr) return -1;
    const size_t at = static_cast<size_t>(hit - work.data());
    const size_t skip = std::min(static_cast<size_t>(patternLength), length - at);
    std::string changed(work.data(), at);
    changed.append(replacement, added);
    changed.append(work.data() + at + skip);
    SetHandleSize(text, static_cast<Size>(changed.size() + 1));
    if (MemError() != 0) return -1;
    // The handle is dereferenced again because resizing may have moved its block; the new text was
    // built outside it for the same reason.
    std::memcpy(*text, changed.c_str(), changed.size() + 1);
    if (!endedWithNul) SetHandleSize(text, static_cast<Size>(changed.size()));
    return static_cast<int32_t>(at) + patternLength;
}

void elvast::toolbox::ReplaceEveryInHandle(Handle text, const char* pattern, const char* replacement) {
    if (pattern == nullptr || replacement == nullptr) return;
    const int32_t patternLength = static_cast<int32_t>(std::strlen(pattern));
    const int32_t replacementLength = static_cast<int32_t>(std::strlen(replacement));
    // The loop ends at the first -1, which stands for no further match but also for a text too
    // long for the work buffer or a failed resize. An empty pattern ends it on the first pass.
    for (int32_t at = 0; at >= 0;)
        at = ReplaceInHandle(text, at, pattern, patternLength, replacement, replacementLength);
}

// Handles given out earlier still point at the same master pointers, which hold the not-loaded
// mark again until GetIntlResource is called for that selector.
void elvast::toolbox::ResetIntlResourcesForTesting() {
    g_itl0 = IntlCopy<32>();
    g_itl1 = IntlCopy<332>();
}

// Converts in place without needing more room: the characters move up one byte over the old
// terminator, and the length takes the first byte. Text beyond 255 characters is cut.
ELVAST_C char* c2pstr(char* text) {
    if (text == nullptr) return nullptr;
    const size_t length = std::min<size_t>(std::strlen(text), 255);
    std::memmove(text + 1, text, length);
    text[0] = static_cast<char>(length);
    return text;
}

ELVAST_C char* p2cstr(uint8_t* text) {
    if (text == nullptr) return nullptr;
    // Read before the move, which overwrites the length byte with the first character.
    const uint8_t length = text[0];
    std::memmove(text, text + 1, length);
    text[length] = 0;
    return reinterpret_cast<char*>(text);
}

ELVAST_C uint8_t* pstrcpy(uint8_t* destination, const uint8_t* source) {
    if (destination == nullptr) return nullptr;
    if (source == nullptr) {
        destination[0] = 0;
        return destination;
    }
    return U_Pstrcpy(destination, source);
}

// Answers the number of characters, the minus sign included (3 for -42), even when there is no
// text to fill.
ELVAST_C int16_t NumToString(int32_t number, uint8_t* text) {
    char digits[16];
    const int n = std::snprintf(digits, sizeof digits, "%ld", static_cast<long>(number));
    if (text != nullptr) {
        text[0] = 0;
        elvast::toolbox::AppendBytes(text, 255, digits, n);
    }
    return static_cast<int16_t>(n);
}

// The copy supplies the NUL that strtol needs. Reading stops at the first character that is not
// part of a number: "12ab" gives 12, and a text without digits 0.
ELVAST_C int32_t StringToNum(const uint8_t* text, int32_t* number) {
    const int32_t value =
        text != nullptr ? static_cast<int32_t>(std::strtol(Pascal(text + 1, text[0]).text(), nullptr, 10))
                        : 0;
    if (number != nullptr) *number = value;
    return value;
}

ELVAST_C void UpperString(uint8_t*, Boolean) {}

ELVAST_C Boolean EqualString(const uint8_t* a, const uint8_t* b, Boolean caseSensitive,
                             Boolean diacriticalSensitive) {
    if (a == nullptr || b == nullptr) return 0;
    uint32_t flags = 0;
    if (!caseSensitive) flags |= win32::kNormIgnoreCase;
    if (!diacriticalSensitive) flags |= win32::kNormIgnoreSymbols;
    // A failed comparison returns 0, which is not kCstrEqual, so it counts as unequal.
    return win32::CompareStringA(win32::kLocaleUserDefault, flags, reinterpret_cast<const char*>(a + 1), a[0],
                                 reinterpret_cast<const char*>(b + 1), b[0]) == win32::kCstrEqual;
}

// A null string is compared as an empty one, so two nulls are equal here, while EqualString
// answers 0 for them.
ELVAST_C int16_t IUCompString(const uint8_t* a, const uint8_t* b) {
    const Pascal x(a != nullptr ? a + 1 : nullptr, a != nullptr ? a[0] : 0);
    const Pascal y(b != nullptr ? b + 1 : nullptr, b != nullptr ? b[0] : 0);
    const int32_t order = win32::lstrcmpA(x.text(), y.text());
    return static_cast<int16_t>(order < 0 ? -1 : order > 0 ? 1 : 0);
}

// Tells only equal (0) from different (1), not which comes first. Different lengths settle it
// before any byte is read, and letter case is ignored.
ELVAST_C int16_t IUMagIDString(const void* a, const void* b, int16_t lengthA, int16_t lengthB) {
    if (lengthA != lengthB) return 1;
    if (lengthA <= 0) return 0;
    if (a == nullptr || b == nullptr) return 1;
    return strncasecmp(static_cast<const char*>(a), static_cast<const char*>(b),
                       static_cast<size_t>(lengthA)) == 0
               ? 0
               : 1;
}

ELVAST_C int16_t CompareText(const void* a, const void* b, int16_t lengthA, int16_t lengthB, Handle) {
    // A negative length would make the Win32 call read up to a NUL, so it is taken as zero.
    const int32_t na = std::max<int32_t>(lengthA, 0);
    const int32_t nb = std::max<int32_t>(lengthB, 0);
    const int32_t order =
        win32::CompareStringA(win32::kLocaleUserDefault, win32::kNormIgnoreWidth | win32::kNormIgnoreKanaType,
                              static_cast<const char*>(a), na, static_cast<const char*>(b), nb);
    // The call answers 1, 2 or 3 for less, equal or greater, so taking off kCstrEqual (2) gives
    // -1, 0 or 1.
    if (order != 0) return static_cast<int16_t>(order - win32::kCstrEqual);
    // The comparison failed: the C runtime's collation of NUL-terminated copies.
    const std::string x(a != nullptr ? static_cast<const char*>(a) : "",
                        a != nullptr ? static_cast<size_t>(na) : 0);
    const std::string y(b != nullptr ? static_cast<const char*>(b) : "",
                        b != nullptr ? static_cast<size_t>(nb) : 0);
    const int fallback = std::strcoll(x.c_str(), y.c_str());
    return static_cast<int16_t>(fallback < 0 ? -1 : fallback > 0 ? 1 : 0);
}

// Answers -1 for a lead byte, 1 for a trail byte and 0 for a single byte, stepping whole
// characters from the start. For lead, trail, 'A': offset 1 is stepped over (0 to 2), giving 1,
// and offset 2 is landed on, giving 0. The text must begin at a character boundary and reach at
// least to the offset.
ELVAST_C int16_t CharByte(const void* text, int16_t offset) {
    if (text == nullptr || offset < 0) return 0;
    const uint8_t* bytes = static_cast<const uint8_t*>(text);
    int32_t at = 0;
    while (at < offset) at += Lead(bytes[at]) ? 2 : 1;
    if (at > offset) return 1;
    return Lead(bytes[at]) ? -1 : 0;
}

ELVAST_C int16_t CharacterByteType(const void* text, int16_t offset) {
    return CharByte(text, offset);
}

ELVAST_C int32_t GetScriptManagerVariable(int16_t selector) {
    return selector == 36 ? win32::GetSystemMetrics(win32::kSmDbcsEnabled) : 0;
}

// An unknown selector gives a null handle, a missing resource a handle to null; callers have to
// tell the two apart.
ELVAST_C Handle GetIntlResource(int16_t selector) {
    if (selector == 0) return Loaded(g_itl0, 0x69746C30); // 'itl0'
    if (selector == 1) return Loaded(g_itl1, 0x69746C31); // 'itl1'
    return nullptr;
}

ELVAST_C void IUDatePString(uint32_t seconds, int8_t form, uint8_t* result, Handle) {
    const win32::SystemTime date = CalendarOf(seconds);
    char buffer[256];
    int32_t written = 0;
    if (form == 0 || form == 1) {
        written = win32::GetDateFormatA(win32::kLocaleUserDefault,
                                        form == 0 ? win32::kDateShortDate : win32::kDateLongDate, &date,
                                        nullptr, buffer, sizeof buffer);
    } else {
        // Cleared first so that a picture left from an earlier call is not used when the
        // enumeration delivers none; the result is then empty.
        g_datePictureMade = false;
        if (win32::EnumDateFormatsA(TakeFirstLongDate, win32::kLocaleUserDefault, win32::kDateLongDate) &&
            g_datePictureMade)
            written = win32::GetDateFormatA(win32::kLocaleUserDefault, 0, &date, g_datePicture, buffer,
                                            sizeof buffer);
    }
    StoreFormatted(buffer, written, result);
}

ELVAST_C void IUDateString(uint32_t seconds, int8_t form, uint8_t* result) {
    GetIntlResource(0);
    IUDatePString(seconds, form, result, nullptr);
}

ELVAST_C void IUTimePString(uint32_t seconds, Boolean wantSeconds, uint8_t* result, Handle) {
    const win32::SystemTime time = CalendarOf(seconds);
    char buffer[256];
    const int32_t written =
        win32::GetTimeFormatA(win32::kLocaleUserDefault, wantSeconds ? 0 : win32::kTimeNoSeconds, &time,
                              nullptr, buffer, sizeof buffer);
    StoreFormatted(buffer, written, result);
}

ELVAST_C void IUTimeString(uint32_t seconds, Boolean wantSeconds, uint8_t* result) {
    GetIntlResource(0);
    IUTimePString(seconds, wantSeconds, result, nullptr);
}

// Answers 0 when the text already fits, 1 when it was shortened and -1 when it cannot be; text and
// length change only for 1. truncWhere 0 cuts at the end, 0x4000 in the middle.
ELVAST_C int16_t TruncText(int16_t width, char* text, int16_t* length, int16_t truncWhere) {
    if (width <= 0 || text == nullptr || length == nullptr) return -1;
    const int16_t ellipsisWidth = StringWidth(kEllipsis);
    Pascal copy(text, *length);
    // The shortened text, ellipsis included, may not have more bytes than this, so it fits back
    // into the caller's text.
    const int32_t capped = copy.length();
    // The text must be narrower than the width: one exactly as wide goes on to be shortened.
    if (StringWidth(copy.get()) < width) return 0;
    if (width < ellipsisWidth) return -1;
    const int32_t ellipsisLength = kEllipsis[0];
    uint8_t out[260] = {};
    if (truncWhere == 0) {
        uint8_t* s = copy.get();
        for (;;) {
            if (s[0] == 0) return -1;
            DropLast(s);
            if (s[0] == 0) return -1;
            // Both limits must hold. With a width of 40 and an ellipsis 12 wide, the kept part may
            // be 28 wide; in a 10-byte text it may also have at most 7 bytes.
            if (width >= ellipsisWidth + StringWidth(s) && capped >= s[0] + ellipsisLength) break;
        }
        elvast::toolbox::CopyString(out, s);
        elvast::toolbox::AppendString(out, 255, kEllipsis);
    } else if (truncWhere == 0x4000) {
        int32_t split = capped / 2;
        // Keeps both halves on character boundaries: 9 bytes split at 4, but at 5 when byte 4 is a
        // trail byte.
        if (CharByte(copy.text(), static_cast<int16_t>(split)) == 1)
            ++split; // past the double-byte character
        if (split >= capped) return -1;
        Pascal left(copy.text(), split);
        Pascal right(copy.text() + split, capped - split);
        uint8_t* l = left.get();
        uint8_t* r = right.get();
        // Each pass takes one character from either side of the split. Ten single-byte characters
        // start as 5 + 3 + 5 = 13 bytes, and the byte limit alone brings them to 3 + 3 + 3 = 9.
        while ((StringWidth(l) + StringWidth(r) + ellipsisWidth > width && l[0] > 0 && r[0] > 0) ||
               l[0] + ellipsisLength + r[0] > capped) {
            if (l[0] == 0) return -1;
            DropLast(l);
            // DropFirst must not be given an empty text.
            if (r[0] == 0) break;
            DropFirst(r);
        }
        if (l[0] == 0 || r[0] == 0) return -1;
        elvast::toolbox::CopyString(out, l);
        elvast::toolbox::AppendString(out, 255, kEllipsis);
        elvast::toolbox::AppendString(out, 255, r);
    } else {
        return -1;
    }
    const int16_t before = *length;
    std::memcpy(text, out + 1, out[0]);
    // The NUL is written only where the result is shorter than the old text; at equal length it
    // would land one byte beyond it. Callers must go by the length.
    if (out[0] < before) text[out[0]] = '\0';
    *length = out[0];
    return 1;
}
