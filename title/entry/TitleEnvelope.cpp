// The title envelope's writer and reader.
#include "title/entry/TitleEnvelope.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "base/ByteOrder.h"
#include "title/entry/EntryStartUp.h"
#include "title/entry/ExceptionBarrier.h"
#include "title/entry/TitleCaches.h"
#include "title/entry/TitleImplementation.h"
#include "title/layout/LayoutFactory.h"

namespace CG {

namespace {

// Writes a title as UTF-16 envelope text and builds a title back from such text by searching for
// element names. Going out, SerializeInto puts the head at the front of the caller's buffer and
// the tail at its very end, and the layout factory exports into the space-filled room between.
// Coming in, ReconstructTitle locks the host's data, brings it to little-endian and passes it to
// ParseTitleEnvelope, which tries the title cache, then cuts out the elements and imports the
// layout. Both directions store into that cache under the text's bytes, so a text has to be
// complete before it is cached.
constexpr char16_t kByteOrderMark = 0xFEFF;
constexpr char16_t kDeclaration[] = u"<?xml version=\"1.0\" encoding=\"UTF-16\" ?>";
constexpr char16_t kVersion[] = u"7.0";

// Assembles the unit from two bytes, so the text needs no alignment; the index counts units, not
// bytes, and the caller keeps it in range.
char16_t UnitAt(const uint8_t* text, int64_t index) {
    return char16_t(byteorder::GetLE16(text + index * 2));
}

bool IsSpace(char16_t unit) {
    return unit == u'\t' || unit == u'\n' || unit == u'\r' || unit == u' ';
}

// Only the value is escaped; the name goes out as it stands and must already be a valid tag name.
void Element(std::u16string& out, const char16_t* name, const std::u16string& value) {
    out += u'<';
    out += name;
    out += u'>';
    out += EscapeValue(value);
    out += u"</";
    out += name;
    out += u'>';
}

std::u16string Boolean(uint8_t value) {
    return value != 0 ? u"true" : u"false";
}

std::u16string Decimal(int32_t value) {
    const std::string digits = std::to_string(value); // as "%d" writes it
    return std::u16string(digits.begin(), digits.end());
}

int64_t FindUnit(char16_t unit, const uint8_t* text, int64_t from, int64_t units) {
    for (int64_t i = from; i < units; ++i)
        if (UnitAt(text, i) == unit) return i;
    return -1;
}

// A 32-bit count of bytes as whole units.
int64_t Units(int32_t count) {
    // An odd last byte is dropped, so 7 bytes give 3 units; a negative count gives 0, which makes
    // the searches find nothing.
    return count > 0 ? int64_t(count) / 2 : 0;
}

} // namespace

StaticDataBlock::StaticDataBlock(void* data, uint32_t size) {
    data_ = static_cast<uint8_t*>(data);
    // A null pointer forces the size to 0, whatever size was passed, so the block never claims
    // bytes it does not have.
    size_ = data != nullptr ? size : 0;
    release_ = nullptr;
}

std::u16string EscapeValue(const std::u16string& value) {
    std::u16string out;
    for (const char16_t unit : value) {
        // XML text cannot hold a NUL, so the value ends at the first one.
        if (unit == 0) break;
        if (unit == u'&')
            out += u"&amp;";
        else if (unit == u'<')
            out += u"&lt;";
        else if (unit == u'>')
            out += u"&gt;";
        else
            out += unit;
    }
    return out;
}

std::u16string EnvelopeHead(const MotionSettings& motion) {
    std::u16string out;
    out.reserve(512);
    // Held here as a plain unit; SerializeInto writes it low byte first, which gives the bytes FF
    // FE that IsLittleEndianText accepts.
    out += kByteOrderMark;
    out += kDeclaration;
    out += u"<Corvane_Root><Corvane_Title>";
    Element(out, u"Version", kVersion);
    out += u"<Motion_Settings>";
    Element(out, u"Play_Forward", Boolean(motion.Play_Forward));
    Element(out, u"Start_on_Screen", Boolean(motion.Start_on_Screen));
    Element(out, u"Pre_Roll", Decimal(motion.Pre_Roll));
    Element(out, u"Ease_In", Decimal(motion.Ease_In));
    Element(out, u"End_off_Screen", Boolean(motion.End_off_Screen));
    Element(out, u"Post_Roll", Decimal(motion.Post_Roll));
    Element(out, u"Ease_Out", Decimal(motion.Ease_Out));
    // The title element closes here, before the layout XML, so ParseTitleEnvelope has to look for
    // the layouts in the whole text and not in the title's span.
    out += u"</Motion_Settings></Corvane_Title>";
    return out;
}

std::u16string EnvelopeTail() {
    return u"</Corvane_Root>";
}

// Boyer-Moore-Horspool over 16-bit units, the shift table indexed by a unit's low byte.
int64_t FindUtf16Name(const char16_t* name, const uint8_t* text, int64_t units) {
    const int64_t length = int64_t(std::char_traits<char16_t>::length(name));
    if (length == 0 || units < length) return -1;
    std::array<int64_t, 256> shift;
    // The shift for a unit that is not in the name. It may be smaller than the name's length,
    // which only costs extra steps, but a larger one could jump over a match.
    shift.fill(std::min<int64_t>(length, 255));
    // The name's last unit is left out, or its shift would be 0 and the search would stand still.
    // For "Version" the shifts are V 6, e 5, r 4, s 3, i 2, o 1, and 7 for the rest. Units that
    // share a low byte share a slot; the later one wins with the smaller shift, so no match is
    // skipped.
    for (int64_t j = 0; j + 1 < length; ++j) shift[uint8_t(name[j] & 0xFF)] = length - 1 - j;
    for (int64_t at = 0; at + length <= units;) {
        int64_t i = length - 1;
        while (i >= 0 && UnitAt(text, at + i) == name[i]) --i;
        if (i < 0) return at;
        // Shifts by the unit under the name's last position, whichever unit failed to match: with
        // "Version", an "o" there moves the window by 1 and a "z" by 7.
        at += shift[uint8_t(UnitAt(text, at + length - 1) & 0xFF)];
    }
    return -1;
}

// On 0 *start is left as it was, so callers test the length before they use the pointer.
int32_t FindUtf16Element(const uint8_t** start, const char16_t* name, int32_t count, const uint8_t* text) {
    if (start == nullptr || name == nullptr || text == nullptr) return 0;
    const int64_t units = Units(count);
    const int64_t length = int64_t(std::char_traits<char16_t>::length(name));
    // The start tag: an occurrence directly behind "<" (one at the span's first unit has none).
    int64_t open = -1;
    for (int64_t from = 0; from < units;) {
        const int64_t hit = FindUtf16Name(name, text + from * 2, units - from);
        if (hit < 0) return 0;
        const int64_t at = from + hit;
        // Testing at > 0 first keeps the read from going before the text. A name in an end tag has
        // "/" in front of it and is passed over.
        if (at > 0 && UnitAt(text, at - 1) == u'<') {
            open = at - 1;
            break;
        }
        from = at + 1;
    }
    if (open < 0) return 0;
    // The end tag's search begins at this ">", behind the start tag's own name, which would
    // otherwise match as the end tag.
    const int64_t tagEnd = FindUnit(u'>', text, open, units);
    if (tagEnd < 0) return 0;
    // The end tag: an occurrence followed, after white space, by ">".
    for (int64_t from = tagEnd; from < units;) {
        const int64_t hit = FindUtf16Name(name, text + from * 2, units - from);
        if (hit < 0) return 0;
        int64_t after = from + hit + length;
        while (after < units && IsSpace(UnitAt(text, after))) ++after;
        if (after < units && UnitAt(text, after) == u'>') {
            *start = text + open * 2;
            // The length includes both tags: Ease_In holding 12 is 9 + 2 + 10 = 21 units, so 42
            // bytes.
            return int32_t((after - open + 1) * 2);
        }
        from = from + hit + 1;
    }
    return 0;
}

// Takes the first occurrence of the name without looking for "<" before it, so callers pass a span
// already cut to the enclosing element. The text runs from the next ">" to the "<" after it, with
// escapes left as written; an empty element gives an empty string and true. *value changes only on
// success.
bool ReadElementText(const char16_t* name, int32_t count, const uint8_t* text, std::u16string* value) {
    const int64_t units = Units(count);
    const int64_t at = FindUtf16Name(name, text, units);
    if (at < 0) return false;
    const int64_t close = FindUnit(u'>', text, at, units);
    if (close < 0) return false;
    const int64_t open = FindUnit(u'<', text, close + 1, units);
    if (open < 0) return false;
    value->clear();
    for (int64_t i = close + 1; i < open; ++i) value->push_back(UnitAt(text, i));
    return true;
}

// The return value tells whether the element is there, *value what it says. When the element is
// absent *value keeps what it held, which ParseTitleEnvelope allows for by testing the return
// value first.
bool ReadBoolean(const char16_t* name, int32_t count, const uint8_t* text, bool* value) {
    std::u16string found;
    if (!ReadElementText(name, count, text, &found)) return false;
    *value = false;
    // Too short to hold "true", so it reads as false while still counting as present.
    if (found.size() < 4) return true;
    for (size_t i = 0; i + 3 < found.size(); ++i) {
        const char16_t unit = found[i];
        // Only the first letter may be in either case: "True" is true, while "TRUE" matches
        // neither word and ends as false. The word may stand anywhere in the text, and the first
        // one found decides.
        if ((unit == u't' || unit == u'T') && found.compare(i + 1, 3, u"rue") == 0) {
            *value = true;
            return true;
        }
        if ((unit == u'f' || unit == u'F') && found.compare(i + 1, 4, u"alse") == 0) return true;
    }
    return true;
}

// Text without digits gives 0 and still returns true, since only a missing element counts as
// absent.
bool ReadInteger(const char16_t* name, int32_t count, const uint8_t* text, int32_t* value) {
    std::u16string found;
    if (!ReadElementText(name, count, text, &found)) return false;
    size_t i = 0;
    while (i < found.size() && (IsSpace(found[i]) || found[i] == u'\v' || found[i] == u'\f')) ++i;
    bool negative = false;
    // Steps over either sign, but only "-" sets the flag.
    if (i < found.size() && (found[i] == u'-' || found[i] == u'+')) negative = found[i++] == u'-';
    int64_t number = 0;
    for (; i < found.size() && found[i] >= u'0' && found[i] <= u'9'; ++i) {
        number = number * 10 + (found[i] - u'0');
        // Holding the number at 2^32 after each digit keeps the next multiplication by ten far
        // inside 64 bits, however many digits follow. 4294967299 becomes 4294967296 here and
        // 2147483647 in the clamp below, or -2147483648 with a minus sign.
        if (number > int64_t(1) << 32) number = int64_t(1) << 32; // beyond every 32-bit value
    }
    if (negative) number = -number;
    *value = int32_t(std::clamp<int64_t>(number, std::numeric_limits<int32_t>::min(),
                                         std::numeric_limits<int32_t>::max()));
    return true;
}

bool IsLittleEndianText(uint32_t count, const uint8_t* text) {
    if (count == 0 || text == nullptr) return true;
    if (text[0] == 0xFE) return false;
    // The count is tested before the second byte is read, so a lone FF is not read past. Text
    // without a mark, such as 3C 00, counts as little-endian.
    return !(text[0] == 0xFF && (count < 2 || text[1] != 0xFE));
}

// Running it twice restores the settings. Pre_Roll and Post_Roll stay where they are.
void SwapLegacyMotionSettings(MotionSettings* motion) {
    std::swap(motion->Start_on_Screen, motion->End_off_Screen);
    std::swap(motion->Ease_In, motion->Ease_Out);
}

int32_t CreateLayoutFromHeaderlessXml(Lumaret::Layout** layout, int32_t count, const uint8_t* text) {
    if (layout == nullptr || text == nullptr || count < 0) return kFailure;
    // One unit for the byte-order mark and 40 for the declaration without its NUL: 41 units, or 82
    // bytes, before the copied XML.
    constexpr size_t kHeadUnits = 1 + std::size(kDeclaration) - 1;
    static_assert(kHeadUnits == 41);
    std::vector<char16_t> buffer;
    try {
        // The byte count is used as a count of units, so the buffer is larger than needed: 1000
        // bytes of XML get 2512 bytes, of which 1082 are used. The rest stays zero.
        buffer.assign(size_t(count) + 256, 0);
    } catch (const std::bad_alloc&) {
        return kFailure;
    }
    auto* const bytes = reinterpret_cast<uint8_t*>(buffer.data());
    byteorder::PutLE16(bytes, kByteOrderMark);
    for (size_t i = 0; i + 1 < std::size(kDeclaration); ++i)
        byteorder::PutLE16(bytes + (i + 1) * 2, kDeclaration[i]);
    if (count != 0) std::memcpy(bytes + kHeadUnits * 2, text, size_t(count));
    Lumaret::LayoutFactory* const factory = GetLayoutFactory();
    if (factory == nullptr) return kFailure;
    // The block only points into the buffer, which therefore has to live until Import returns.
    StaticDataBlock block(bytes, uint32_t(count) + kHeadUnits * 2);
    return factory->Import(&block, layout);
}

Title* ParseTitleEnvelope(int32_t count, const uint8_t* text) {
    if (count <= 0 || text == nullptr) return nullptr;
    // Looked up under the whole text before any parsing, so a text that differs in a single byte
    // is parsed anew.
    if (Title* const cached = FindCachedTitle(count, text)) return cached;
    const uint8_t* title = nullptr;
    const int32_t titleBytes = FindUtf16Element(&title, u"Corvane_Title", count, text);
    if (titleBytes == 0) return nullptr;
    std::u16string version;
    // A missing version becomes the empty string, which differs from 7.0 and so takes the legacy
    // path below.
    if (!ReadElementText(u"Version", titleBytes, title, &version)) version.clear();
    const uint8_t* motionText = nullptr;
    const int32_t motionBytes = FindUtf16Element(&motionText, u"Motion_Settings", titleBytes, title);
    if (motionBytes == 0) return nullptr;
    MotionSettings motion;
    bool flag = true;
    // The one motion value that may be missing: the title then plays forward, and the envelope is
    // not refused. The others are gathered in present, and one missing among them ends in null.
    motion.Play_Forward = !ReadBoolean(u"Play_Forward", motionBytes, motionText, &flag) || flag ? 1 : 0;
    bool present = ReadBoolean(u"Start_on_Screen", motionBytes, motionText, &flag);
    motion.Start_on_Screen = present && flag ? 1 : 0;
    const bool endPresent = ReadBoolean(u"End_off_Screen", motionBytes, motionText, &flag);
    motion.End_off_Screen = endPresent && flag ? 1 : 0;
    present = present && endPresent;
    // The read stands before && so that it runs even when an earlier value was missing.
    present = ReadInteger(u"Pre_Roll", motionBytes, motionText, &motion.Pre_Roll) && present;
    present = ReadInteger(u"Post_Roll", motionBytes, motionText, &motion.Post_Roll) && present;
    present = ReadInteger(u"Ease_In", motionBytes, motionText, &motion.Ease_In) && present;
    present = ReadInteger(u"Ease_Out", motionBytes, motionText, &motion.Ease_Out) && present;
    // Uses the Play_Forward just read, so it must come after it. MakeRenderMotion exchanges a
    // backward title's ends again when drawing: a stored Ease_In of 5 becomes Ease_Out here and is
    // drawn as Ease_In 5.
    if (version != kVersion && motion.Play_Forward == 0) SwapLegacyMotionSettings(&motion);
    if (!present) return nullptr;
    const uint8_t* layouts = nullptr;
    const int32_t layoutBytes = FindUtf16Element(&layouts, u"LumaretLayouts", count, text);
    if (layoutBytes == 0) return nullptr;
    Lumaret::Layout* layout = nullptr;
    if (CreateLayoutFromHeaderlessXml(&layout, layoutBytes, layouts) != 0 || layout == nullptr)
        return nullptr;
    Title* made = nullptr;
    if (WrapLayoutInTitle(&made, layout) == 0 && made != nullptr) {
        // Set before the title is cached, because the cache keeps a clone and later changes to
        // this title would not reach it.
        made->SetMotionSettings(&motion);
        CacheTitle(count, text, made);
    }
    layout->Release(); // the title holds its own reference
    return made;
}

int32_t ReconstructTitle(Title** out, StoredTitleHandle* handle) {
    if (out == nullptr || handle == nullptr) return kBadArgument;
    uint32_t size = 0;
    if (handle->GetDataSize(&size) != 0) return kFailure;
    // Tested before LockData, so a handle already in use is refused without touching its lock.
    // *out is not written on any of these early returns.
    if (handle->locked != 0) return kFailure; // the lock answers 9: the data is locked already
    void* data = nullptr;
    if (handle->LockData(&data) != 0) return kFailure;
    handle->locked = 1;
    const auto* text = static_cast<const uint8_t*>(data);
    Title* title = nullptr;
    // Null data or a size beyond 32-bit signed range skips the parse but not the unlock below; the
    // title stays null and the call answers kFailure.
    if (text != nullptr && size <= uint32_t(std::numeric_limits<int32_t>::max())) {
        std::vector<uint8_t> swapped;
        int32_t count = int32_t(size);
        if (!IsLittleEndianText(size, text)) {
            try {
                // Whole units only: 7 bytes give 6 swapped ones. Bytes FE FF 00 3C become FF FE 3C
                // 00.
                swapped.resize(size & ~uint32_t(1));
                for (size_t i = 0; i < swapped.size(); i += 2) {
                    swapped[i] = text[i + 1];
                    swapped[i + 1] = text[i];
                }
                // Pointer and count change only after the whole swap, so a failed allocation
                // leaves both on the host's bytes.
                text = swapped.data();
                count = int32_t(swapped.size());
            } catch (const std::bad_alloc&) {
                swapped.clear(); // read the host's bytes as they are
            }
        }
        title = ParseTitleEnvelope(count, text);
    }
    *out = title;
    // The flag is cleared only when the unlock succeeds; otherwise the handle still counts as
    // locked and the next call is refused.
    if (handle->UnlockData(data) == 0) handle->locked = 0;
    return title != nullptr ? kSuccess : kFailure;
}

int32_t TitleImplementation::Serialize(int32_t capacity, uint8_t* buffer) {
    return Guarded(0, [&] { return SerializeInto(capacity, buffer); });
}

// Without a buffer it answers the bytes of head and tail alone, which SerializedSize adds to the
// layout's size. That figure follows the current motion values: Ease_In going from 9 to 10 adds 2
// bytes.
int32_t TitleImplementation::SerializeInto(int32_t capacity, uint8_t* buffer) {
    const std::u16string head = EnvelopeHead(motion_), tail = EnvelopeTail();
    const int64_t headBytes = int64_t(head.size()) * 2, tailBytes = int64_t(tail.size()) * 2;
    const int64_t envelope = headBytes + tailBytes;
    if (capacity <= 0 || buffer == nullptr) return int32_t(envelope);
    if (capacity < envelope) return 0; // no room for the envelope itself: nothing written
    for (size_t i = 0; i < head.size(); ++i) byteorder::PutLE16(buffer + i * 2, head[i]);
    // The layout's room: spaces under the layout XML, so that whatever it leaves stays well-formed.
    const int64_t room = capacity - envelope;
    uint8_t* const layoutBytes = buffer + headBytes;
    // Writes spaces as little-endian units, 20 00; in an odd room the last byte is 0 instead, so 5
    // bytes become 20 00 20 00 00.
    for (int64_t i = 0; i < room; ++i) layoutBytes[i] = (i % 2 == 0 && i + 1 < room) ? u' ' : 0;
    if (Lumaret::LayoutFactory* const factory = GetLayoutFactory()) {
        StaticDataBlock block(layoutBytes, uint32_t(room));
        // The export's result does not change the answer: without a factory the room keeps its
        // spaces, and the call still returns capacity.
        static_cast<void>(factory->Export(layout_, &block));
    }
    // Counted from the room and not from the exported length, so the tail ends exactly at capacity
    // and unused spaces lie before it.
    uint8_t* const end = buffer + headBytes + room;
    for (size_t i = 0; i < tail.size(); ++i) byteorder::PutLE16(end + i * 2, tail[i]);
    return capacity;
}

int32_t TitleImplementation::GetSerializedSize(uint32_t* count) {
    return Guarded(1, [&] { return SerializedSize(count); });
}

int32_t TitleImplementation::SerializedSize(uint32_t* count) {
    Lumaret::LayoutFactory* const factory = GetLayoutFactory();
    uint32_t layoutBytes = 0;
    if (count == nullptr || factory == nullptr || factory->GetExportSize(layout_, &layoutBytes) != 0)
        return 1;
    // Added in 64 bits, so the sum cannot wrap before it is held against the limit that
    // Serialize's signed capacity sets. *count is written only on success.
    const uint64_t total = uint64_t(layoutBytes) + uint64_t(SerializeInto(0, nullptr));
    if (total > uint64_t(std::numeric_limits<int32_t>::max())) return 1;
    *count = uint32_t(total);
    return 0;
}

int32_t TitleImplementation::SerializeAndCache(int32_t capacity, uint8_t* buffer) {
    if (capacity <= 0 || buffer == nullptr) return 4;
    return Guarded(1, [&] {
        uint32_t needed = 0;
        // Makes sure the layout fits as well; SerializeInto by itself checks only for the
        // envelope.
        if (SerializedSize(&needed) != 0 || needed > uint32_t(capacity)) return 1;
        // Cannot answer 0 here, since needed already includes the envelope. It runs before
        // CacheTitle because the key is made from all capacity bytes, padding included: the same
        // title in a larger buffer gets another key.
        static_cast<void>(SerializeInto(capacity, buffer));
        // A title that cannot be cached is still written.
        GuardedVoid([&] { CacheTitle(capacity, buffer, this); });
        return 0;
    });
}

} // namespace CG
