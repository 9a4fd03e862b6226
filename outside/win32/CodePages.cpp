// Windows code-page conversion stand-in over glibc iconv, with Windows' extra 1252 mappings.
#include "outside/win32/CodePages.h"

#include "outside/win32/files/WinPath.h"

#include <iconv.h>

#include <atomic>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>

namespace win32 {
namespace {

struct CodePageRow {
    uint32_t number;
    const char* iconvName;
};

// One row per code page the engine converts; the ANSI default is the first.
constexpr CodePageRow kCodePages[] = {
    {1252, "CP1252"}, {932, "CP932"}, {936, "CP936"}, {949, "CP949"}, {950, "CP950"},
};

constexpr const char* kUnitEncoding = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

std::atomic<uint32_t> gAnsiCodePage{kCodePages[0].number};

const char* IconvName(uint32_t codePage) {
    for (const CodePageRow& row : kCodePages) {
        if (row.number == codePage) return row.iconvName;
    }
    return nullptr;
}

uint32_t ResolveCodePage(uint32_t codePage) {
    return IsValidCodePage(codePage) ? codePage : gAnsiCodePage.load(std::memory_order_relaxed);
}

// Windows' 1252 table keeps the C1 control units U+0080..U+009F as the bytes of the same value
// (five of those bytes are unassigned, the others best-fit); iconv has no mapping for them.
bool IsCp1252ControlUnit(uint32_t codePage, char16_t unit) {
    return codePage == 1252 && unit >= 0x80 && unit <= 0x9F;
}
bool IsCp1252UnassignedByte(uint32_t codePage, unsigned char byte) {
    return codePage == 1252 && (byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D);
}

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Opening and closing descriptors load and unload the C library's conversion modules, which two
// threads must not do at once; the conversions themselves run in parallel.
std::mutex g_iconvOpenLock;

// An iconv descriptor of one thread for one direction between the 16-bit units and one code page,
// opened at its first use on that thread and closed when the thread ends: opening one costs more
// than converting a path, and a descriptor is never shared between threads. Each conversion starts
// from the initial shift state (Reset).
class Iconv {
public:
    Iconv(const char* to, const char* from) {
        std::lock_guard<std::mutex> hold(g_iconvOpenLock);
        cd_ = iconv_open(to, from);
    }
    ~Iconv() {
        if (!ok()) return;
        std::lock_guard<std::mutex> hold(g_iconvOpenLock);
        iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    // Converts as much as possible; returns false with errno set when it stopped early.
    bool Run(const char*& in, std::size_t& inLeft, char*& out, std::size_t& outLeft) {
        char* inPtr = const_cast<char*>(in);
        const std::size_t result = iconv(cd_, &inPtr, &inLeft, &out, &outLeft);
        in = inPtr;
        return result != static_cast<std::size_t>(-1);
    }
    void Reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t cd_;
};

// The descriptors of one thread, by code page and direction; closed when the thread ends.
struct ThreadDescriptors {
    static constexpr std::size_t kPages = std::size(kCodePages);
    ~ThreadDescriptors();
    std::unique_ptr<Iconv> slots[kPages][2];
};

// Set once this thread's descriptors are closed: a conversion made after that (by a destructor of
// another thread-local or, on the main thread, of a static object at exit) opens a descriptor for
// itself. Trivially destructible, so it can still be read then.
thread_local bool t_descriptorsClosed = false;

ThreadDescriptors::~ThreadDescriptors() {
    t_descriptorsClosed = true;
}

// A descriptor for one conversion: this thread's own, or one opened for that conversion alone once
// the thread's are closed.
struct IconvLease {
    Iconv* descriptor = nullptr;
    std::unique_ptr<Iconv> own;
};

// This thread's descriptor from the units to the code page (encode) or back, ready for a new
// conversion; none when iconv cannot convert that way.
IconvLease ThreadIconv(uint32_t codePage, bool encode) {
    IconvLease lease;
    for (std::size_t row = 0; row < ThreadDescriptors::kPages; ++row) {
        if (kCodePages[row].number != codePage) continue;
        const char* page = kCodePages[row].iconvName;
        const auto open = [&] {
            return encode ? std::make_unique<Iconv>(page, kUnitEncoding)
                          : std::make_unique<Iconv>(kUnitEncoding, page);
        };
        if (t_descriptorsClosed) {
            lease.own = open();
            if (lease.own->ok()) lease.descriptor = lease.own.get();
            return lease;
        }
        thread_local ThreadDescriptors descriptors;
        std::unique_ptr<Iconv>& slot = descriptors.slots[row][encode ? 1 : 0];
        if (!slot) slot = open();
        if (!slot->ok()) return lease;
        slot->Reset();
        lease.descriptor = slot.get();
        return lease;
    }
    return lease;
}

bool Encode(uint32_t codePage, const char16_t* source, std::size_t units, const char* defaultChar,
            std::string& out) {
    const IconvLease lease = ThreadIconv(codePage, true);
    if (lease.descriptor == nullptr) return false;
    Iconv& cd = *lease.descriptor;
    std::size_t index = 0;
    char buffer[512];
    while (index < units) {
        const char* in = reinterpret_cast<const char*>(source + index);
        std::size_t inLeft = (units - index) * sizeof(char16_t);
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        const bool done = cd.Run(in, inLeft, outPtr, outLeft);
        const int error = errno;
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        index = units - inLeft / sizeof(char16_t);
        if (done || error == E2BIG) continue;
        // EILSEQ or EINVAL: the character at `index` has no form in the code page (or is an
        // unpaired surrogate): it becomes the default character, a valid pair counting as one.
        const char16_t unit = source[index];
        std::size_t skip = 1;
        if (IsHighSurrogate(unit) && index + 1 < units && IsLowSurrogate(source[index + 1])) skip = 2;
        if (IsCp1252ControlUnit(codePage, unit))
            out.push_back(static_cast<char>(unit));
        else if (defaultChar != nullptr && *defaultChar != '\0')
            out.append(defaultChar);
        else
            out.push_back('?');
        index += skip;
        cd.Reset();
    }
    return true;
}

bool Decode(uint32_t codePage, const char* source, std::size_t bytes, std::u16string& out) {
    const IconvLease lease = ThreadIconv(codePage, false);
    if (lease.descriptor == nullptr) return false;
    Iconv& cd = *lease.descriptor;
    std::size_t index = 0;
    char16_t buffer[256];
    while (index < bytes) {
        const char* in = source + index;
        std::size_t inLeft = bytes - index;
        char* outPtr = reinterpret_cast<char*>(buffer);
        std::size_t outLeft = sizeof buffer;
        const bool done = cd.Run(in, inLeft, outPtr, outLeft);
        const int error = errno;
        out.append(buffer,
                   static_cast<std::size_t>(outPtr - reinterpret_cast<char*>(buffer)) / sizeof(char16_t));
        index = bytes - inLeft;
        if (done || error == E2BIG) continue;
        // EILSEQ or EINVAL: an invalid or cut byte sequence; one byte becomes the default character.
        const unsigned char byte = static_cast<unsigned char>(source[index]);
        out.push_back(IsCp1252UnassignedByte(codePage, byte) ? char16_t(byte) : u'?');
        index += 1;
        cd.Reset();
    }
    return true;
}

template <typename Unit> std::size_t TerminatedLength(const Unit* text) {
    std::size_t length = 0;
    while (text[length] != 0) ++length;
    return length;
}

// Windows' answer for a result of `size` units into a destination of `capacity` units.
template <typename Result, typename Unit>
int32_t Deliver(const Result& result, Unit* destination, int32_t capacity) {
    if (result.size() > static_cast<std::size_t>(INT32_MAX)) return 0;
    const auto size = static_cast<int32_t>(result.size());
    if (capacity == 0) return size;
    if (destination == nullptr || capacity < size) return 0;
    for (int32_t i = 0; i < size; ++i) destination[i] = static_cast<Unit>(result[i]);
    return size;
}

} // namespace

namespace {
std::atomic<uint16_t> g_systemLanguage{0x0409};
} // namespace

uint16_t GetSystemDefaultLangID() noexcept {
    return g_systemLanguage.load();
}

void SetSystemDefaultLangIDForTesting(uint16_t language) noexcept {
    g_systemLanguage.store(language);
}

uint32_t GetACP() noexcept {
    return gAnsiCodePage.load(std::memory_order_relaxed);
}

bool SetAnsiCodePage(uint32_t codePage) noexcept {
    if (!IsValidCodePage(codePage)) return false;
    gAnsiCodePage.store(codePage, std::memory_order_relaxed);
    return true;
}

bool IsValidCodePage(uint32_t codePage) noexcept {
    return IconvName(codePage) != nullptr;
}

int32_t WideCharToMultiByte(uint32_t codePage, const char16_t* source, int32_t sourceUnits, char* destination,
                            int32_t destinationBytes, const char* defaultChar) {
    if (source == nullptr || sourceUnits == 0 || sourceUnits < -1 || destinationBytes < 0) return 0;
    const std::size_t units =
        sourceUnits == -1 ? TerminatedLength(source) + 1 : static_cast<std::size_t>(sourceUnits);
    std::string result;
    if (!Encode(ResolveCodePage(codePage), source, units, defaultChar, result)) return 0;
    return Deliver(result, destination, destinationBytes);
}

int32_t MultiByteToWideChar(uint32_t codePage, const char* source, int32_t sourceBytes, char16_t* destination,
                            int32_t destinationUnits) {
    if (source == nullptr || sourceBytes == 0 || sourceBytes < -1 || destinationUnits < 0) return 0;
    const std::size_t bytes =
        sourceBytes == -1 ? TerminatedLength(source) + 1 : static_cast<std::size_t>(sourceBytes);
    std::u16string result;
    if (!Decode(ResolveCodePage(codePage), source, bytes, result)) return 0;
    return Deliver(result, destination, destinationUnits);
}

bool IsDBCSLeadByteEx(uint32_t codePage, uint8_t byte) noexcept {
    switch (ResolveCodePage(codePage)) {
    case 932:
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:
    case 949:
    case 950:
        return byte >= 0x81 && byte <= 0xFE;
    default:
        return false;
    }
}

bool IsDBCSLeadByte(uint8_t byte) noexcept {
    return IsDBCSLeadByteEx(kCodePageAnsi, byte);
}

uint32_t CharUpperBuffW(char16_t* text, uint32_t length) noexcept {
    if (text == nullptr) return 0;
    for (uint32_t i = 0; i < length; ++i) text[i] = detail::UpperUnit(text[i]);
    return length;
}

} // namespace win32
