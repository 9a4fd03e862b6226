// Private profile reads and writes of the Windows kernel stand-in, over the file calls.
#include "outside/win32/Profile.h"
#include "outside/win32/AsciiCase.h"

#include "outside/win32/LastError.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/files/WinPath.h"

#include <cstring>

#include <string>
#include <string_view>
#include <vector>

namespace win32 {

namespace {

// Answers profile calls straight from the file's text, with no state kept between calls: each one
// that needs the file reads it whole, at most 16 MiB, and scans it line by line. FindProfileKey
// turns a section and key into byte offsets, which the readers use to take a value and the string
// writer uses to cut or splice the text before writing it all back. The structure calls lay
// hexadecimal digits and a checksum over string values, and the system profile calls pass a fixed
// file name. Offsets and views point into one loaded text and stop being valid once it is edited.
constexpr uint32_t kMaxProfileBytes = 16u << 20;

using detail::EqualAsciiNoCase;

// Answers a view into the same characters, so the result lives no longer than its argument. The
// carriage return counts as blank because EachLine cuts lines at the newline alone, which leaves
// it on lines ending in CR LF.
std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// The whole file, or false when it cannot be opened or read or is too large.
bool ReadWholeFile(const char* fileName, std::string& contents) {
    const Handle file = CreateFileA(fileName, kGenericRead, kFileShareRead | kFileShareWrite, nullptr,
                                    kOpenExisting, kFileAttributeNormal, nullptr);
    if (file == kInvalidHandleValue) return false;
    uint32_t sizeHigh = 0;
    const uint32_t size = GetFileSize(file, &sizeHigh);
    // The size arrives in two halves, and the low one alone can mislead: a file of 4 GiB and 10
    // bytes has a low half of 10 and a high half of 1.
    bool ok = size != kInvalidFileSize && sizeHigh == 0 && size <= kMaxProfileBytes;
    if (ok) {
        contents.resize(size);
        uint32_t read = 0;
        ok = size == 0 || ReadFile(file, contents.data(), size, &read, nullptr);
        // Keeps the bytes that were really read, should the file have become shorter since its
        // size was taken; a failed read leaves the text empty.
        contents.resize(ok ? read : 0);
    }
    CloseHandle(file);
    return ok;
}

// Reads blanks, one optional sign, then digits up to the first other character: "12abc" gives 12,
// "-5" gives 0, and "4294967296" is held at 0xFFFFFFFF.
uint32_t ParseLeadingNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    uint64_t value = 0;
    bool any = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        any = true;
        // Stops growing once past 32 bits, so the 64-bit value cannot wrap however many digits
        // follow; the largest it can reach is 42949672959.
        if (value <= UINT32_MAX) value = value * 10 + uint64_t(text[i] - '0');
    }
    if (!any || negative) return 0;
    return value > UINT32_MAX ? UINT32_MAX : uint32_t(value);
}

// Where the first section named `section` and the first key named `key` of the sections of that name
// lie in the file's text: offsets of whole lines (each with its line end). A missing part is npos.
struct ProfilePlace {
    size_t headerBegin = std::string_view::npos; // the section's header line
    // Belongs to the first section of the name only, while the key below may lie in a later
    // section of the same name.
    size_t sectionEnd = std::string_view::npos;  // after its last line (the next header or the end)
    size_t keyBegin = std::string_view::npos;    // the key's line
    size_t keyEnd = std::string_view::npos;
    // A view into the searched text, to be used before that text is changed or freed.
    std::string_view value; // the key's value, trimmed
};

// Calls visit(begin, next, trimmed line) for each line of the text; next is where the line after it
// begins.
template <typename Visit> void EachLine(std::string_view contents, Visit visit) {
    size_t at = 0;
    while (at < contents.size()) {
        const size_t newline = contents.find('\n', at);
        const size_t next = newline == contents.npos ? contents.size() : newline + 1;
        // The newline is cut off only where there is one. In "a=1\r\nb" the first visit gets 0, 5
        // and "a=1", the second 5, 6 and "b".
        visit(at, next, Trim(contents.substr(at, next - at - (newline == contents.npos ? 0 : 1))));
        at = next;
    }
}

// Finds everything in one pass. For section A and key x in "[A]\nx=1\n[B]\n" the header begins at
// 0, the key's line runs from 4 to 8, and the section ends at 8. With a null key only the section
// is located.
ProfilePlace FindProfileKey(std::string_view contents, const char* section, const char* key) {
    const std::string_view wantedSection = Trim(section);
    const std::string_view wantedKey = key != nullptr ? Trim(key) : std::string_view();
    ProfilePlace place;
    bool inSection = false;
    EachLine(contents, [&](size_t at, size_t next, std::string_view line) {
        if (!line.empty() && line.front() == '[') {
            // Must come before inSection is set anew, since it asks whether the section now ending
            // was a wanted one. A later section of the same name leaves the first end as it is.
            if (inSection && place.sectionEnd == contents.npos) place.sectionEnd = at;
            const size_t close = line.find(']');
            // Text after the closing bracket is ignored. A header without one still ends the
            // section before it, and the lines below it belong to no section.
            inSection =
                close != line.npos && EqualAsciiNoCase(Trim(line.substr(1, close - 1)), wantedSection);
            if (inSection && place.headerBegin == contents.npos) place.headerBegin = at;
        } else if (inSection && key != nullptr && place.keyBegin == contents.npos && !line.empty() &&
                   line.front() != ';') {
            const size_t equals = line.find('=');
            if (equals != line.npos && EqualAsciiNoCase(Trim(line.substr(0, equals)), wantedKey)) {
                place.keyBegin = at;
                place.keyEnd = next;
                place.value = Trim(line.substr(equals + 1));
            }
        }
    });
    // No header followed the section, so it runs to the end of the text.
    if (place.headerBegin != contents.npos && place.sectionEnd == contents.npos)
        place.sectionEnd = contents.size();
    return place;
}

// The key names of the sections named `section`, in file order.
std::vector<std::string> SectionKeys(std::string_view contents, const char* section) {
    std::vector<std::string> names;
    const std::string_view wanted = Trim(section);
    bool inSection = false;
    EachLine(contents, [&](size_t, size_t, std::string_view line) {
        if (!line.empty() && line.front() == '[') {
            const size_t close = line.find(']');
            // Set again at each header, so the keys of all sections with this name are gathered,
            // and a key written twice is listed twice.
            inSection = close != line.npos && EqualAsciiNoCase(Trim(line.substr(1, close - 1)), wanted);
        } else if (inSection && !line.empty() && line.front() != ';') {
            const size_t equals = line.find('=');
            if (equals != line.npos) names.emplace_back(Trim(line.substr(0, equals)));
        }
    });
    return names;
}

// The section names of the file, in file order, each name once (sections of one name read as one),
// the empty name left out.
std::vector<std::string> SectionNames(std::string_view contents) {
    std::vector<std::string> names;
    EachLine(contents, [&](size_t, size_t, std::string_view line) {
        if (line.empty() || line.front() != '[') return;
        const size_t close = line.find(']');
        if (close == line.npos) return;
        const std::string_view name = Trim(line.substr(1, close - 1));
        if (name.empty()) return; // in the list it would read as its end
        // The first spelling met is the one listed; a later one differing only in ASCII case is
        // dropped.
        for (const std::string& known : names)
            if (EqualAsciiNoCase(known, name)) return;
        names.emplace_back(name);
    });
    return names;
}

// A text of the caller (code page) as the file's host text; null stays null.
struct HostText {
    explicit HostText(const char* ansi) : present(ansi != nullptr), text(detail::AnsiToHost(ansi)) {}
    // The pointer leads into this object's own text, so the object must outlive each use of it.
    const char* get() const { return present ? text.c_str() : nullptr; }
    bool present;
    std::string text;
};

// Copies names (host text) into buffer in the code page, each ended by a zero and the list by a second
// one; names that do not fit are left out whole, and so are names with a letter the code page lacks
// (said on the debug output). Answers the characters without the last zero.
uint32_t CopyNameList(const std::vector<std::string>& hostNames, char* buffer, uint32_t size) {
    std::vector<std::string> names;
    for (const std::string& hostName : hostNames) {
        std::string name;
        char32_t missing = 0;
        if (detail::HostToAnsiExact(hostName, name, &missing))
            names.push_back(std::move(name));
        else
            detail::RefuseHostText("GetPrivateProfileStringA", "the name", hostName, missing);
    }
    size_t used = 0;
    for (const std::string& name : names) {
        // The 2 is room for the name's zero and the list's. With size 8, "ab" and "cde" both fit
        // and the answer is 7; with size 7 the list stops after "ab" and the answer is 3. Shorter
        // names after the first that does not fit are not tried.
        if (used + name.size() + 2 > size) break;
        std::memcpy(buffer + used, name.data(), name.size());
        used += name.size();
        buffer[used++] = '\0';
    }
    // The test above keeps used below size, provided size is not 0, which the caller has ruled
    // out. An empty list gets two zeros where the buffer has room for them, and answers 0.
    buffer[used] = '\0';
    if (used + 1 < size) buffer[used + 1] = '\0';
    return uint32_t(used);
}

// Replaces the file as a whole, so the caller passes the complete new text and not just the
// changed part. A write of fewer bytes than asked counts as a failure.
bool WriteWholeFile(const char* fileName, std::string_view contents) {
    const Handle file =
        CreateFileA(fileName, kGenericWrite, 0, nullptr, kCreateAlways, kFileAttributeNormal, nullptr);
    if (file == kInvalidHandleValue) return false;
    uint32_t written = 0;
    const bool ok =
        contents.empty() || (WriteFile(file, contents.data(), uint32_t(contents.size()), &written, nullptr) &&
                             written == contents.size());
    // Taken before the handle is closed, because closing may change the last error the caller is
    // to see.
    const uint32_t error = GetLastError();
    CloseHandle(file);
    if (!ok) SetLastError(error);
    return ok;
}

} // namespace

uint32_t GetPrivateProfileIntA(const char* section, const char* key, int32_t defaultValue,
                               const char* fileName) {
    // A negative default comes back as its unsigned bit pattern: -1 is answered as 0xFFFFFFFF.
    const auto fallback = static_cast<uint32_t>(defaultValue);
    if (section == nullptr || key == nullptr || fileName == nullptr) return fallback;
    std::string contents;
    if (!ReadWholeFile(fileName, contents)) return fallback;
    // The converted names last until the end of this statement, which is enough: the place found
    // refers to contents, not to them.
    const ProfilePlace place = FindProfileKey(contents, HostText(section).get(), HostText(key).get());
    return place.keyBegin == std::string_view::npos ? fallback : ParseLeadingNumber(place.value);
}

uint32_t GetPrivateProfileStringA(const char* sectionText, const char* keyText, const char* defaultValue,
                                  char* buffer, uint32_t size, const char* fileName) {
    if (buffer == nullptr || size == 0) return 0;
    const HostText sectionName(sectionText), keyName(keyText);
    const char* section = sectionName.get();
    const char* key = keyName.get();
    std::string contents;
    // A null key asks for a list. A null file name or an unreadable file gives an empty list here,
    // and the default text is not used.
    if (key == nullptr) {
        std::vector<std::string> names;
        if (fileName != nullptr && ReadWholeFile(fileName, contents))
            names = section != nullptr ? SectionKeys(contents, section) : SectionNames(contents);
        return CopyNameList(names, buffer, size);
    }
    // The default is the caller's own text; a value found is the file's host text.
    std::string_view text = Trim(defaultValue != nullptr ? defaultValue : "");
    // Declared outside the block below because text may become a view of it and is still read
    // after that block.
    std::string value;
    if (section != nullptr && key != nullptr && fileName != nullptr && ReadWholeFile(fileName, contents)) {
        const ProfilePlace place = FindProfileKey(contents, section, key);
        char32_t missing = 0;
        if (place.keyBegin != std::string_view::npos &&
            !detail::HostToAnsiExact(place.value, value, &missing)) {
            detail::RefuseHostText("GetPrivateProfileStringA", std::string("the value of ") + key,
                                   place.value, missing);
            // A value that cannot be converted does not fall back to the default, so the caller
            // can tell it from a missing key by the last error.
            buffer[0] = '\0';
            return 0;
        }
        if (place.keyBegin != std::string_view::npos) text = value;
    }
    // Size 0 was turned away at the top, so size - 1 cannot wrap. With size 4, "hello" is copied
    // as "hel" and the answer is 3.
    const size_t copied = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), copied);
    buffer[copied] = '\0';
    return uint32_t(copied);
}

// Loads the text, makes one edit in it by the offsets found, and writes it back whole. The offsets
// hold for a single edit only. Removing something that is not there succeeds without writing the
// file.
bool WritePrivateProfileStringA(const char* sectionText, const char* keyText, const char* valueText,
                                const char* fileName) {
    const HostText sectionName(sectionText), keyName(keyText), valueHost(valueText);
    const char* section = sectionName.get();
    const char* key = keyName.get();
    const char* value = valueHost.get();
    if (section == nullptr && key == nullptr && value == nullptr && fileName != nullptr) return true; // flush
    if (section == nullptr || fileName == nullptr) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    std::string contents;
    if (!ReadWholeFile(fileName, contents)) {
        // ReadWholeFile gives the same false for each of its failures, so a second open separates
        // a file that opens but was not read, such as one over the size limit, from one that does
        // not open, which is taken as empty text.
        const Handle probe = CreateFileA(fileName, kGenericRead, kFileShareRead | kFileShareWrite, nullptr,
                                         kOpenExisting, kFileAttributeNormal, nullptr);
        if (probe != kInvalidHandleValue) { // there but unreadable or too large: never overwritten
            CloseHandle(probe);
            SetLastError(kErrorInvalidParameter);
            return false;
        }
        contents.clear();
    }
    const ProfilePlace place = FindProfileKey(contents, section, key);
    // An empty line stands for removal, which lets the replacement below serve both for setting
    // and for deleting a key.
    const std::string line =
        key != nullptr && value != nullptr ? std::string(key) + "=" + value + "\r\n" : "";
    if (place.headerBegin == std::string_view::npos) {
        if (key == nullptr || value == nullptr) return true; // nothing to remove
        // Ends an unfinished last line first, or the new header would be joined to it and not be
        // seen as a header.
        if (!contents.empty() && contents.back() != '\n') contents += "\r\n";
        contents += "[" + std::string(section) + "]\r\n" + line;
    } else if (key == nullptr) {
        contents.erase(place.headerBegin, place.sectionEnd - place.headerBegin);
    } else if (place.keyBegin != std::string_view::npos) {
        // A key on an unended last line is rewritten without a line end too, so "x=1" at the end
        // of the file becomes "x=2" and gains no CR LF.
        const bool lastLine = place.keyEnd == contents.size() && contents.back() != '\n';
        contents.replace(place.keyBegin, place.keyEnd - place.keyBegin,
                         lastLine && !line.empty() ? line.substr(0, line.size() - 2) : line);
    } else {
        if (value == nullptr) return true;
        std::string insert = line;
        // Reached when the section ends the file without a newline; the new key needs a line of
        // its own.
        if (place.sectionEnd > 0 && contents[place.sectionEnd - 1] != '\n') insert = "\r\n" + insert;
        contents.insert(place.sectionEnd, insert);
    }
    return WriteWholeFile(fileName, contents);
}

bool GetPrivateProfileStructA(const char* section, const char* key, void* buffer, uint32_t size,
                              const char* fileName) {
    if (section == nullptr || key == nullptr || fileName == nullptr || (buffer == nullptr && size != 0)) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    std::string contents;
    if (!ReadWholeFile(fileName, contents)) return false;
    const ProfilePlace place = FindProfileKey(contents, section, key);
    if (place.keyBegin == std::string_view::npos) {
        SetLastError(kErrorFileNotFound);
        return false;
    }
    // Widened to 64 bits before adding, as the largest 32-bit size plus one would otherwise wrap
    // to 0. A size of 2 calls for 6 digits.
    if (place.value.size() != (uint64_t(size) + 1) * 2) {
        SetLastError(kErrorBadLength);
        return false;
    }
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    // One byte more than the caller's structure, for the checksum stored last; the buffer is
    // filled from here only after each digit and the checksum have passed.
    std::vector<uint8_t> bytes(size_t(size) + 1);
    uint8_t sum = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const int high = digit(place.value[2 * i]), low = digit(place.value[2 * i + 1]);
        if (high < 0 || low < 0) {
            SetLastError(kErrorInvalidData);
            return false;
        }
        bytes[i] = uint8_t(high * 16 + low);
        // The checksum byte itself stays out of the sum.
        if (i < size) sum = uint8_t(sum + bytes[i]);
    }
    if (bytes[size] != sum) {
        SetLastError(kErrorInvalidData);
        return false;
    }
    if (size != 0) std::memcpy(buffer, bytes.data(), size);
    return true;
}

// Stores the bytes 12 FF as "12FF11": their sum is 0x111, of which the low byte 11 is kept. Size 0
// stores only the checksum, "00".
bool WritePrivateProfileStructA(const char* section, const char* key, const void* data, uint32_t size,
                                const char* fileName) {
    // Null data with a size removes the key, by way of the null value.
    if (data == nullptr && size != 0) return WritePrivateProfileStringA(section, key, nullptr, fileName);
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve((size_t(size) + 1) * 2);
    uint8_t sum = 0;
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (uint32_t i = 0; i < size; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
        sum = uint8_t(sum + bytes[i]);
    }
    text += kDigits[sum >> 4];
    text += kDigits[sum & 15];
    return WritePrivateProfileStringA(section, key, text.c_str(), fileName);
}

} // namespace win32

namespace win32 {

// Null section or key asks for a list here as well, since the arguments are passed on unchanged.
uint32_t GetProfileStringA(const char* section, const char* key, const char* defaultValue, char* buffer,
                           uint32_t size) {
    return GetPrivateProfileStringA(section, key, defaultValue, buffer, size, kSystemProfileFile);
}

// All three null answers true without touching the file, as the fixed file name is never null.
bool WriteProfileStringA(const char* section, const char* key, const char* value) {
    return WritePrivateProfileStringA(section, key, value, kSystemProfileFile);
}

} // namespace win32
