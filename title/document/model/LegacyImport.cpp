// The import of the older binary layout format into the model: header, file and name lists, header text
// styles, pages of draw records and free text, characters and logos; then the layout is normalised, its
// rotated lines re-anchored and the whole recalculated.
#include "title/document/model/LegacyImport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <utility>

#include "outside/win32/CodePages.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/files/Kernel.h"
#include "title/document/model/Bytes.h"
#include "title/document/model/ChangeScopes.h"
#include "title/document/model/Fonts.h"
#include "title/document/model/GraphicKinds.h"
#include "title/document/model/LayoutBuilding.h"
#include "title/document/model/LegacyLooks.h"
#include "title/document/model/Looks.h"
#include "title/document/model/Module.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/Pruning.h"
#include "title/document/model/References.h"
#include "title/document/model/Rescaling.h"
#include "title/document/model/Styles.h"
#include "title/document/model/TableRecords.h"
#include "title/document/model/TextChains.h"
#include "title/document/model/TextPlacement.h"
#include "title/document/rendering/GraphicPaths.h"

namespace restrel {

namespace {

// The header: the fixed fields and tables before the heap.
struct LegacyHeader {
    // Byte offsets into the image, whose words are read low byte first. The tables lie end to end
    // where one size gives the next offset: the graphic colours hold 6 rows of 32 four-byte
    // entries, so 102 + 768 = 870, where the graphic values begin.
    static constexpr size_t kWidthAt = 6, kHeightAt = 8, kEffectAt = 10;
    static constexpr size_t kBackgroundModeAt = 30, kBackgroundColour1At = 32, kBackgroundColour2At = 36;
    static constexpr size_t kRampStartAt = 40, kRampEndAt = 42, kRampAngleAt = 48, kPictureFlagAt = 54;
    static constexpr size_t kVerticalPagesAt = 60, kPictureModeAt = 61, kDrawHeadsAt = 62;
    static constexpr size_t kGraphicColoursAt = 102, kGraphicValuesAt = 870;
    static constexpr size_t kFreeTextHeadsAt = 2414;
    static constexpr size_t kTextColoursAt = 2454, kTextValuesAt = 3606;
    static constexpr size_t kTextStylesAt = 4374;
    static constexpr size_t kTabPositionsAt = 5142, kTabJustificationsAt = 5174;
    static constexpr size_t kLogoCodesAt = 5215;
    static constexpr size_t kListAAt = 5240, kPageCounterAt = 5242;
    static constexpr size_t kLookCountAt = 5310, kLookListAt = 5312;
    static constexpr size_t kOwnLookMaskAt = 5340, kAspectAt = 5348, kListBAt = 5374;
};

// The 24 text styles of 32 bytes fill 4374 up to 5142, where the tab positions start. 32 look
// entries is also the row length by which Look strides through the colour and value tables.
constexpr int kPages = 10, kTextStyles = 24, kTabEntries = 16, kLookEntries = 32;

// The heap's records: their sizes, next fields and the fields read by offset.
struct LegacyDrawRecord {
    static constexpr size_t kSize = 32, kNext = 30;
};
// The header's text styles have this same layout as the heap's text lines, so TextPair reads both.
// Several fields are packed: the look key shares its byte with a flag in bit 7, and the flags word
// holds bold, italic, underline, group and rotation.
struct LegacyTextRecord {
    static constexpr size_t kSize = 32, kNext = 30;
    static constexpr size_t kFontAt = 0, kCharWidthAt = 2, kCharHeightAt = 4, kLookKeyAt = 6, kLeadingAt = 7;
    static constexpr size_t kTrackingAt = 13, kSmallCapsAt = 14, kSlantAt = 15, kFlagsAt = 16, kIdAt = 18;
    static constexpr size_t kBaselineAt = 22, kXAt = 24, kCharsAt = 28;
};
// One character: its code at +0, advance at +2, signed left offset at +4 and signed kerning at +5.
struct LegacyCharRecord {
    static constexpr size_t kSize = 8, kNext = 6;
};
// One point: x at +0 and y at +2, in sixteenths.
struct LegacyPointRecord {
    static constexpr size_t kSize = 8, kNext = 6;
};
// List A: a 7-byte head (next, number at +4, kind at +6) and its data from +7.
struct LegacyFileRecord {
    // The size covers the head alone, so a walk checks that 7 bytes lie in the image; the name or
    // look that follows may run on to the image's end.
    static constexpr size_t kHeadSize = 7, kNext = 0, kNumberAt = 4, kKindAt = 6;
    static constexpr uint8_t kExtendedLook = 8;
};
// List B: 75 bytes of text, the kind at +75 and the number at +76.
struct LegacyNameRecord {
    static constexpr size_t kSize = 80, kNext = 78, kTextBytes = 75, kKindAt = 75, kNumberAt = 76;
};
constexpr size_t kLookSize = kLegacyLookRecordSize, kLookNext = 62;

// Stands in a draw record's look number byte; ConvertPage skips such a record but still follows
// its next link.
constexpr uint8_t kDeletedLook = 63;
// Draw record primitives beside the graphic ones.
constexpr uint32_t kBoxTextPrimitive = 13, kPathTextPrimitive = 14, kPolylinePrimitive = 10,
                   kClosedPolylinePrimitive = 11;
constexpr uint32_t kPathAttribute = 1; // the path flag of a graphic that took its points

// Asks for the length first, then converts into a string of exactly that size. Empty input and a
// failed conversion both give an empty string, so callers cannot tell the two apart.
std::u16string Widen(const std::string& bytes, uint32_t codePage) {
    if (bytes.empty()) return {};
    const int32_t size = int32_t(std::min<size_t>(bytes.size(), 0x7FFFFFFF));
    const int32_t units = win32::MultiByteToWideChar(codePage, bytes.data(), size, nullptr, 0);
    if (units <= 0) return {};
    std::u16string out(size_t(units), u'\0');
    win32::MultiByteToWideChar(codePage, bytes.data(), size, out.data(), units);
    return out;
}

// One character code of the image: a byte below 256, else lead and trail byte; one UTF-16 unit.
char16_t WidenCode(uint16_t code, uint32_t codePage) {
    // Code 0x8140 becomes the bytes 0x81, 0x40 in that order. A code the code page cannot convert
    // becomes a question mark, so the character keeps its place in the line; of a longer result
    // the first unit is kept.
    std::string bytes;
    if (code < 256)
        bytes.push_back(char(code));
    else
        bytes = {char(code >> 8), char(code & 0xFF)};
    const std::u16string unit = Widen(bytes, codePage);
    return unit.empty() ? u'?' : unit.front();
}

// Writes the name as 16-bit units, low byte first, and no terminator. The name field must
// therefore be zero beforehand; a name too long is cut to leave the last unit free.
void PutFamily(uint8_t* part, const std::u16string& family) {
    const size_t units = std::min(family.size(), fontpart::kNameUnits - 1);
    for (size_t i = 0; i < units; ++i) {
        part[fontpart::kFamilyName + 2 * i] = uint8_t(family[i]);
        part[fontpart::kFamilyName + 2 * i + 1] = uint8_t(family[i] >> 8);
    }
}

// Converts one image into one layout and is run once. The image is a private copy, so the steps
// may write to it: text ids are zeroed and text heads exchanged there without touching the
// caller's bytes.
class Importer {
public:
    Importer(LayoutRecord& layout, const uint8_t* image, size_t length, uint32_t codePage)
        : layout_(layout), image_(image, length), codePage_(codePage) {}

    // The order matters. Header sets the aspect and tabs that later steps use, the lists give the
    // names that lines and graphics look up, TextStyles fills the cache that page text draws on,
    // Background needs the file references, and Finish gives back the uses held meanwhile.
    void Run() {
        Reset();
        Header();
        FileList();
        NameList();
        TextStyles();
        for (int page = 0; page < kPages; ++page) ConvertPage(page);
        Background();
        Finish();
    }

private:
    // Leaves a layout without pages, background or default text style, so nothing of the earlier
    // content mixes with the import. ConvertPage relies on the empty page list, since it takes the
    // page count as the new layer number.
    void Reset() {
        ClearLayout(layout_);
        layout_.tables.backgroundShader = 0;
        layout_.tables.backgroundOn = 0;
        layout_.tables.defaultStyle = 0;
        layout_.tables.defaultTextDescription = 0;
        layout_.defaults.graphics = GraphicObjectDefaults{};
        DropChainIndex(layout_);
        layout_.pages.clear();
        ResetIdentifierSets(layout_);
    }

    void Header() {
        layout_.pXPIXELS = image_.U16(LegacyHeader::kWidthAt);
        layout_.pYLINES = image_.U16(LegacyHeader::kHeightAt);
        layout_.EffectType = image_.U16(LegacyHeader::kEffectAt);
        std::vector<TabStop> tabs;
        for (int i = 0; i < kTabEntries; ++i) {
            // The first five tabs are kept even at position 0; from the sixth entry on, a position
            // of 0 means an unused entry and is left out.
            const int16_t position = image_.I16(LegacyHeader::kTabPositionsAt + 2 * size_t(i));
            if (position == 0 && i >= 5) continue;
            tabs.push_back(
                {image_.I16(LegacyHeader::kTabJustificationsAt + 2 * size_t(i)), double(position)});
        }
        // Every default row gets the same tabs, which is why NewChain can copy them from row 0.
        for (ChainDefaultRow& row : layout_.defaults.chainDefaults) row.tabs = tabs;
        // Widths and horizontal point positions are divided by this value, so it must not be zero.
        // Without a usable stored value, a 720 by 486 frame gets 10/9, a 720 by 576 frame 0.9375
        // and other widths 1.
        const double stored = image_.F32(LegacyHeader::kAspectAt);
        // NaN, infinite and small or negative values take the frame's usual aspect.
        if (std::isfinite(stored) && stored >= 0.1)
            aspect_ = stored;
        else if (layout_.pXPIXELS != 720)
            aspect_ = 1.0;
        else
            aspect_ = layout_.pYLINES < 513 ? 10.0 / 9.0 : 0.9375;
        layout_.pSCREENAR = aspect_;
    }

    // Kinds 1 and 2 are filed one above their stored number, so number 0 becomes id 1. The logo
    // numbers of graphics and characters are shifted by the same one, which makes the two meet.
    // The path is widened with code page 0, the system's ANSI page, not with the text's code page.
    void AddFile(int16_t number, uint8_t kind, const std::string& name) {
        const uint16_t id = uint16_t(number + (kind == 1 || kind == 2 ? 1 : 0));
        const auto reference = AccessFileReference(layout_, kind, id, 1);
        if (reference != layout_.tables.fileReferences.end()) reference->second.fileString = Widen(name, 0);
    }

    void FileList() {
        const int16_t head = image_.I16(LegacyHeader::kListAAt);
        // For list A a head of 0 means no list, though index 0 is elsewhere a valid heap record.
        if (head == 0) return;
        LegacyWalk walk(image_, head, LegacyFileRecord::kHeadSize, LegacyFileRecord::kNext);
        for (size_t at = 0; walk.Next(at);) {
            const uint8_t kind = image_.U8(at + LegacyFileRecord::kKindAt);
            // Other kinds are passed over here; the extended looks of kind 8 are searched for
            // later, when a text record asks for one.
            if (kind <= 2)
                AddFile(image_.I16(at + LegacyFileRecord::kNumberAt), kind,
                        image_.Text(at + LegacyFileRecord::kHeadSize, kLegacyImageSize));
        }
    }

    // List B mixes three sorts of entry by kind: file names up to 2, fonts at 4 and object names
    // at 5. Anything else is ignored.
    void NameList() {
        LegacyWalk walk(image_, image_.I16(LegacyHeader::kListBAt), LegacyNameRecord::kSize,
                        LegacyNameRecord::kNext);
        for (size_t at = 0; walk.Next(at);) {
            const uint8_t kind = image_.U8(at + LegacyNameRecord::kKindAt);
            const int16_t number = image_.I16(at + LegacyNameRecord::kNumberAt);
            if (kind <= 2) {
                AddFile(number, kind, image_.Text(at, LegacyNameRecord::kTextBytes));
            } else if (kind == 4) {
                // A font entry starts with its style byte. When the next byte is a control value
                // below 32, the family name begins at byte 4, otherwise at byte 1; the limit
                // shrinks by the same amount, so the read stops before the kind byte at 75.
                const size_t start = image_.U8(at + 1) < 32 ? 4 : 1;
                Font(number, image_.U8(at),
                     Widen(image_.Text(at + start, LegacyNameRecord::kTextBytes - start), codePage_));
            } else if (kind == 5) {
                // The cut to 74 comes after widening, so it counts UTF-16 units and not bytes.
                const std::u16string name =
                    Widen(image_.Text(at, LegacyNameRecord::kTextBytes), codePage_).substr(0, 74);
                if (LayoutTag* tag = AccessObjectTag(layout_, kObjectTagKind, uint16_t(number), 1))
                    tag->fileString = name;
                // Kept here as well as in the layout's tags: Line and Graphic copy the name to
                // their object, and Text starts a new chain at a named line.
                names_[uint16_t(number)] = name;
            }
        }
    }

    // The font under the number: the name mapped, else its substitute mapped, else the module's first
    // font, unresolved.
    void Font(int16_t number, uint8_t style, const std::u16string& family) {
        // The style byte uses bit 3 for bold and bit 2 for italic, so 12 asks for both. These are
        // the same bit places as in a text record's flags.
        FontPart wanted{};
        PutFamily(wanted.data(), family);
        SetWord(wanted.data(), fontpart::kBold, (style & 8) ? 1 : 0);
        SetWord(wanted.data(), fontpart::kItalic, (style & 4) ? 1 : 0);
        ModuleState& module = Module();
        EngineDescription mapped{};
        bool found = !family.empty() && MatchFontDescription(mapped, wanted.data());
        // The substitute is asked for when the name itself has no match, and needs both a running
        // engine and a name to look up.
        if (!found && module.engine && !family.empty()) {
            char16_t substitute[64] = {};
            if (EngineCalls().findSubstituteName(module.engine, family.c_str(), substitute)) {
                // Ends the buffer whatever the engine wrote, since PutFamily takes it as a
                // zero-terminated string.
                substitute[63] = u'\0';
                FontPart other = wanted;
                // PutFamily writes no terminator, so the old name must be cleared first: "Sans"
                // written over "Grotesque" would otherwise read "Sansesque".
                std::fill_n(other.begin() + fontpart::kFamilyName, 2 * fontpart::kNameUnits, uint8_t(0));
                PutFamily(other.data(), substitute);
                found = MatchFontDescription(mapped, other.data());
            }
        }
        // An entry is stored whether or not a font was found, so the number stays known to the
        // layout. It is filed under NormaliseFontKey of the number, the same mapping TextPair
        // applies to a record's font field; a repeated number replaces the earlier entry.
        LayoutFontEntry entry;
        entry.fontNumber = uint16_t(number);
        if (found)
            entry.fontKey = Word(mapped.data(), fontpart::kKey);
        else if (!module.fonts.empty())
            entry.fontKey = module.fonts.front().key;
        layout_.tables.fonts[NormaliseFontKey(number)] = entry;
    }

    // A look record of the look list by key, or one built from a header look table for look `index`
    // (0 to 31) with the key; none for an index outside the tables.
    std::optional<LegacyLookRecord> Look(int32_t key, size_t colours, size_t values, int32_t index) const {
        // The look list has priority over the header's tables. When the list is there but lacks
        // the key, the search falls through to the tables.
        if (image_.I16(LegacyHeader::kLookCountAt) != 0) {
            LegacyWalk walk(image_, image_.I16(LegacyHeader::kLookListAt), kLookSize, kLookNext);
            for (size_t at = 0; walk.Next(at);) {
                // Compared as signed 16-bit values: a key of 0xFFF7 matches a stored -9.
                if (image_.I16(at + 2) != int16_t(key)) continue;
                uint8_t bytes[kLookSize];
                image_.Copy(at, bytes, kLookSize);
                return ReadLegacyLookRecord(bytes);
            }
        }
        if (index < 0 || index >= kLookEntries) return std::nullopt;
        LegacyLookRecord look;
        look.key = int16_t(key);
        // The tables are stored field by field, with 32 entries to a row. For g = 1, l = 2 and
        // index 5 the row is 5, so the entry is 5 * 32 + 5 = 165 and lies 660 bytes into the
        // colour table.
        for (size_t g = 0; g < 2; ++g)
            for (size_t l = 0; l < 3; ++l)
                look.colours[g][l] = image_.U32(colours + 4 * ((g * 3 + l) * kLookEntries + size_t(index)));
        // The values follow the same scheme with 12 rows of two-byte entries: s = 3, l = 2 and
        // index 5 give entry 11 * 32 + 5 = 357, at byte 714.
        for (size_t s = 0; s < 4; ++s)
            for (size_t l = 0; l < 3; ++l)
                look.values[s][l] = image_.I16(values + 2 * ((s * 3 + l) * kLookEntries + size_t(index)));
        return look;
    }

    // The extended look (list A, kind 8) numbered `number`, copied from +7 with bytes past the image
    // read as 0; false when list A has none.
    bool ExtendedLook(int16_t number, uint8_t (&out)[kLegacyExtendedLookSize]) const {
        // The buffer is left untouched when nothing is found, so TextPair can call again with a
        // second number and the same buffer.
        const int16_t head = image_.I16(LegacyHeader::kListAAt);
        if (head == 0) return false;
        LegacyWalk walk(image_, head, LegacyFileRecord::kHeadSize, LegacyFileRecord::kNext);
        for (size_t at = 0; walk.Next(at);) {
            if (image_.U8(at + LegacyFileRecord::kKindAt) != LegacyFileRecord::kExtendedLook ||
                image_.I16(at + LegacyFileRecord::kNumberAt) != number)
                continue;
            image_.Copy(at + LegacyFileRecord::kHeadSize, out, kLegacyExtendedLookSize);
            return true;
        }
        return false;
    }

    // Takes one extra use of a description and a style, so that a pair in the cache stays alive
    // while no line refers to it yet. A use goes on the list only if it was really taken, because
    // Finish releases exactly what the lists hold. An id of 0 means none.
    void HoldUntilTheEnd(uint32_t td, uint32_t style) {
        if (td != 0 && RetainTextDescription(&layout_, td, 1)) heldTextDescriptions_.push_back(td);
        if (style != 0 && RetainStyle(&layout_, style, kContentUse)) heldStyles_.push_back(style);
    }

    // The text description and style of the text record at `at`: made from it when it has a look of its
    // own, else the pair cached under its look key (none when absent).
    std::pair<uint32_t, uint32_t> TextPair(size_t at, int32_t lookId) {
        // The key is the low five bits, 0 to 31. A record has its own look when the header's mask
        // has the key's bit set, when bit 7 of the key byte is set, or when the key is below 8.
        // Key byte 0x0A with mask bit 10 clear therefore goes to the cache.
        const uint32_t key = image_.U8(at + LegacyTextRecord::kLookKeyAt) & 0x1F;
        const bool own = (image_.U32(LegacyHeader::kOwnLookMaskAt) >> key & 1) ||
                         (image_.U8(at + LegacyTextRecord::kLookKeyAt) & 0x80) || key < 8;
        if (!own) {
            // Filled in the main by TextStyles before the first page is converted. A key no style
            // has provided gives the pair 0, 0, that is, neither description nor style.
            const auto cached = cache_.find(key);
            return cached != cache_.end() ? cached->second : std::pair<uint32_t, uint32_t>{0, 0};
        }
        const uint32_t td = CreateTextDescription(&layout_, 0);
        if (TextDescriptionRecord* record = layout_.tables.textDescriptions.Find(td)) {
            const int16_t height = image_.I16(at + LegacyTextRecord::kCharHeightAt);
            const int8_t tracking = int8_t(image_.U8(at + LegacyTextRecord::kTrackingAt));
            const uint8_t caps = image_.U8(at + LegacyTextRecord::kSmallCapsAt);
            const uint16_t flags = image_.U16(at + LegacyTextRecord::kFlagsAt);
            record->fontKey = NormaliseFontKey(image_.I16(at + LegacyTextRecord::kFontAt));
            // Widths lose the pixel aspect, heights do not: a stored 40 at an aspect of 10/9
            // becomes 36.
            record->txWidth = double(image_.I16(at + LegacyTextRecord::kCharWidthAt)) / aspect_;
            record->txHeight = height;
            record->leading = int8_t(image_.U8(at + LegacyTextRecord::kLeadingAt));
            // Only the low seven bits are the small capitals value; bit 7 is a separate flag that
            // decides the tracking unit below and the kind of look further down.
            record->txSCaps = caps & 0x7F;
            record->txSCapsOn = (caps & 0x7F) != 0;
            record->txSlant = int8_t(image_.U8(at + LegacyTextRecord::kSlantAt));
            record->txUnderline = (flags >> 6) & 1;
            record->bold = (flags >> 3) & 1;
            record->italic = (flags >> 2) & 1;
            if (caps & 0x80) {
                // With the flag set, tracking is plain eighths: 12 gives 1.5.
                record->txKern = tracking / 8.0;
            } else {
                // m is a multiple of 256 of at most 2048; a height that gives none takes no tracking.
                const int32_t m = std::min((int32_t(height) * 8 + 255) / 256 * 256, 2048);
                // Tracking is scaled up for small characters. At height 40, m is (320 + 255) / 256
                // * 256 = 512 in whole numbers, so a tracking of 4 gives 2048 / 512 * 4 / 8 = 2.
                // From height 249 on, m is 2048 and the factor is 1.
                record->txKern = m > 0 ? 2048.0 / m * tracking / 8.0 : 0.0;
            }
        }
        // A record with bit 7 of +14 takes an extended look of list A; the look record still gives the
        // colours and values the extended look refers to.
        uint32_t style = 0;
        uint8_t bytes[LegacyTextRecord::kSize];
        image_.Copy(at, bytes, LegacyTextRecord::kSize);
        const auto look =
            Look(lookId, LegacyHeader::kTextColoursAt, LegacyHeader::kTextValuesAt, int32_t(key));
        if (image_.U8(at + LegacyTextRecord::kSmallCapsAt) & 0x80) {
            uint8_t extended[kLegacyExtendedLookSize];
            // The look numbered by the record's own id is tried first, then the one shared under
            // the complement of its key: key 10 looks for -11. If neither exists, the style stays
            // 0.
            if (ExtendedLook(int16_t(lookId), extended) || ExtendedLook(int16_t(~key), extended)) {
                if (const auto made = ExtendedLookFromRecord(look.value_or(LegacyLookRecord{}), extended,
                                                             double(int8_t(bytes[11])), &layout_))
                    style = StyleFromLook(layout_, *made, 0);
            }
        } else if (look) {
            style = StyleFromLook(layout_, TextLookFromRecord(*look, bytes, &layout_), 0);
        }
        HoldUntilTheEnd(td, style);
        // Only a record with id 0 enters the cache, which is why TextStyles clears the ids of the
        // header's styles. The first pair stored under a key stays; later ones do not replace it.
        if (image_.U16(at + LegacyTextRecord::kIdAt) == 0) cache_.emplace(key, std::pair{td, style});
        return {td, style};
    }

    void TextStyles() {
        for (int i = 0; i < kTextStyles; ++i) {
            const size_t at = LegacyHeader::kTextStylesAt + LegacyTextRecord::kSize * size_t(i);
            // Id 0 marks the record as a shared style, so TextPair puts its pair in the cache.
            image_.PutI16(at + LegacyTextRecord::kIdAt, 0);
            // As a signed 16-bit number the look id is -9 - i, running from -9 to -32. That equals
            // the complement of 8 + i, the number TextPair tries for a shared extended look under
            // key 8 + i.
            const auto [td, style] = TextPair(at, 0xFFF7 - i);
            if (i == 0) {
                // The layout's defaults hold a use of their own.
                SetDefaultTextDescription(&layout_, td);
                SetDefaultStyle(&layout_, style);
            }
        }
    }

    // The logo a character code shows, or 0.
    uint32_t LogoOfCode(uint16_t code) {
        // One header bit chooses which code range stands for logos: 0xFF00 to 0xFFFF when set,
        // 0xE800 to 0xE8FF when clear. Either range counts from 1 to 256, so 0xE800 is logo 1,
        // which leaves 0 free to mean an ordinary character.
        const bool high = image_.U8(LegacyHeader::kLogoCodesAt) & 1;
        int32_t index = 0;
        if (high && code >= 0xFF00)
            index = code - 0xFEFF;
        else if (!high && code >= 0xE800 && code <= 0xE8FF)
            index = code - 0xE7FF;
        return index != 0 ? NewLogo(uint32_t(index)) : 0;
    }

    // Takes the file reference number already shifted by one, to match AddFile. Each call makes a
    // logo of its own, even for a number used before.
    uint32_t NewLogo(uint32_t index) {
        const uint32_t logo = CreateLogo(&layout_);
        if (LogoRecord* record = FindLogo(&layout_, logo)) {
            record->fileReference = index;
            record->alphaScale = 1.0;
            record->mixToShader = 1.0;
            record->pixelAspect = aspect_;
        }
        return logo;
    }

    // Coordinates are sixteenths, with the horizontal one also freed of the pixel aspect: a stored
    // (320, 160) at an aspect of 10/9 becomes (18, 10). A negative head gives no points.
    std::vector<Point2> Points(int16_t head) const {
        std::vector<Point2> points;
        LegacyWalk walk(image_, head, LegacyPointRecord::kSize, LegacyPointRecord::kNext);
        for (size_t at = 0; walk.Next(at);)
            points.push_back({image_.I16(at) / aspect_ / 16.0, image_.I16(at + 2) / 16.0});
        return points;
    }

    // The chain takes its leading from the text record that opens it. The key is returned even if
    // the chain cannot be found, so callers look it up again and test the result.
    int32_t NewChain(size_t first, uint8_t wordWrap) {
        const int32_t key = CreateTextChain(layout_, layer_);
        if (TextChain* chain = FindChainOfObject(layout_, key)) {
            chain->wordWrap = wordWrap;
            chain->leading = int8_t(image_.U8(first + LegacyTextRecord::kLeadingAt));
            chain->tabs = layout_.defaults.chainDefaults[0].tabs;
            chain->tabModeStyle = 0;
        }
        return key;
    }

    // The text of a list of text records: its chains' keys (the last made last).
    std::vector<int32_t> Text(int16_t head, uint8_t wordWrap) {
        std::vector<int32_t> chains;
        LegacyWalk walk(image_, head, LegacyTextRecord::kSize, LegacyTextRecord::kNext);
        size_t at = 0;
        // A head that reaches no record makes no chain at all.
        if (!walk.Next(at)) return chains;
        chains.push_back(NewChain(at, wordWrap));
        // The first record decides the group, bit 5 of the flags, for the whole list; records
        // carrying the other value are skipped.
        const uint16_t group = image_.U16(at + LegacyTextRecord::kFlagsAt) >> 5 & 1;
        const bool vertical = verticalPage_;
        do {
            // In a do-while loop, continue goes to the condition, so the walk still moves on to
            // the next record.
            if ((image_.U16(at + LegacyTextRecord::kFlagsAt) >> 5 & 1) != group) continue;
            const uint16_t id = image_.U16(at + LegacyTextRecord::kIdAt);
            TextChain* chain = FindChainOfObject(layout_, chains.back());
            // In group 0 a named record opens a new chain, unless the current chain is still
            // empty. Three records of which the third is named thus give two chains, with two
            // lines and one.
            if (group == 0 && names_.count(id) && chain != nullptr && !chain->lines.empty()) {
                chains.push_back(NewChain(at, wordWrap));
                chain = FindChainOfObject(layout_, chains.back());
            }
            if (chain == nullptr) break;
            // A taken id gets a fresh one: no two records under one key.
            const uint32_t lineId = CreateTextObject(layout_, layer_, id, chains.back());
            TE_RECORD* line = lineId != 0 ? LookupTextObject(layout_, lineId) : nullptr;
            // A line that could not be made is left out and the rest of the list still goes on,
            // whereas a missing chain ends it.
            if (line == nullptr) continue;
            Line(*line, at, group, vertical);
        } while (walk.Next(at));
        return chains;
    }

    void Line(TE_RECORD& line, size_t at, uint16_t group, bool vertical) {
        const int16_t font = image_.I16(at + LegacyTextRecord::kFontAt);
        // A negative font number hides a direction code in bits 11 to 14 of its complement: -2049
        // has the complement 2048, which gives code 1.
        if (font < 0) line.directionCode = uint16_t(~font >> 11 & 0xF);
        // The rotation fills the top nine bits of the flags, so it ranges from 0 to 511; flags of
        // 0x2D00 give 90.
        line.rotation = double(image_.U16(at + LegacyTextRecord::kFlagsAt) >> 7);
        if (vertical) {
            line.verticalText = 1;
            line.txBase = image_.I16(at + LegacyTextRecord::kXAt);
            // On a vertical page the two stored coordinates change places, and the baseline is
            // measured from the right edge: 100 in a 720 wide frame puts the line at 620.
            line.XPos = double(layout_.pXPIXELS) - image_.I16(at + LegacyTextRecord::kBaselineAt);
        } else {
            line.txBase = image_.I16(at + LegacyTextRecord::kBaselineAt);
            line.XPos = image_.I16(at + LegacyTextRecord::kXAt);
        }
        line.remeasure = 3;
        if (const auto name = names_.find(line.id); name != names_.end()) line.name = name->second;
        const auto [td, style] = TextPair(at, line.id);
        // A line keeps one closing character at its end. It must exist before the text goes in,
        // because the insertion below counts back from it, and it gets the line's own style and
        // description.
        if (line.characters.empty()) line.characters.emplace_back();
        SetCharacterReferences(layout_, line.characters.back(), style, td);
        std::vector<TextCharacter> built;
        LegacyWalk characters(image_, image_.I16(at + LegacyTextRecord::kCharsAt), LegacyCharRecord::kSize,
                              LegacyCharRecord::kNext);
        for (size_t c = 0; characters.Next(c);) {
            const uint16_t code = image_.U16(c);
            TextCharacter& record = built.emplace_back();
            record.advance = image_.I16(c + 2);
            record.leftOffset = int8_t(image_.U8(c + 4));
            record.kerning = int8_t(image_.U8(c + 5));
            if (const uint32_t logo = LogoOfCode(code)) {
                // A logo character carries its logo in a separate field, and its code becomes 160,
                // the no-break space.
                record.logoReference = int32_t(logo);
                record.code = 160;
            } else {
                record.code = WidenCode(code, codePage_);
            }
            SetCharacterReferences(layout_, record, style, td);
        }
        // Style runs (flags bit 4) would take the line's own style and range on every step: they change
        // nothing, so their list is not walked.
        if (group == 0 && !vertical) {
            TextCharacter tab;
            tab.code = 9;
            const TextCharacter& first = built.empty() ? line.characters.back() : built.front();
            SetCharacterReferences(layout_, tab, first.style, first.textDescription);
            built.insert(built.begin(), tab);
        }
        // Goes in before the closing character, which stays last.
        line.characters.insert(line.characters.end() - 1, built.begin(), built.end());
        // Each further record of a group 0 list begins a new line, so this one gets a hard end;
        // the record whose next field is -1 ends the text and gets none.
        if (group == 0 && image_.I16(at + LegacyTextRecord::kNext) != -1) SetLineHardEnd(line);
    }

    // Byte 0 holds the primitive in its low half and the attributes in its high half. The object
    // is made first and then filled in stages, with early returns for records that carry less.
    void Graphic(size_t at) {
        const uint8_t first = image_.U8(at);
        uint32_t primitive = first & 0x0F;
        const double width = image_.I16(at + 26), height = image_.I16(at + 28);
        const uint32_t id = CreateGraphicObject(layout_, layer_, image_.I16(at + 22), image_.I16(at + 24),
                                                primitive, image_.U16(at + 10));
        GE_RECORD* graphic = id != 0 ? LookupGraphicObject(layout_, id) : nullptr;
        if (graphic == nullptr) return;
        graphic->attributes = first >> 4;
        graphic->rotation = 0.0;
        std::fill(std::begin(graphic->fillets), std::end(graphic->fillets), 0.0);
        graphic->size = {width / aspect_, height};
        // A record without an id keeps just its place, size and attributes: no logo, rotation,
        // look, points or name.
        if (image_.U16(at + 10) == 0) return;
        // The stored logo number is signed and shifted by one like those of characters, so 0 names
        // file reference 1 and -1 names reference 0.
        if (primitive == kLogoPrimitive) graphic->logo = NewLogo(uint32_t(int8_t(image_.U8(at + 20)) + 1));
        if (primitive == 0) return;
        // One word holds the angle in its low 9 bits and a fillet in its high 7: 0x0A5A is angle
        // 90 and fillet 5.
        const uint16_t angleAndFillet = image_.U16(at + 16);
        graphic->rotation = angleAndFillet & 0x1FF;
        if (primitive == kRoundCornerRectangle || primitive == kClippedCornerRectangle) {
            // A zero side gives no fillet rather than a division by zero.
            const double fillet = int8_t(image_.U8(at + 2));
            // The corner size becomes a percentage of half the side, the first four values against
            // the width and the last four against the height. A corner of 15 on a 300 by 100 shape
            // gives 10 and 30. The stored width is used here, before the aspect is divided out.
            for (int i = 0; i < 4; ++i) graphic->fillets[i] = width != 0 ? fillet / width * 200.0 : 0.0;
            for (int i = 4; i < 8; ++i) graphic->fillets[i] = height != 0 ? fillet / height * 200.0 : 0.0;
        } else {
            std::fill(std::begin(graphic->fillets), std::end(graphic->fillets), double(angleAndFillet >> 9));
        }
        // Look numbers 1 to 32 name the header's table; 63 is deleted, and 33 to 62 lie past the table.
        const int32_t lookNumber = image_.U8(at + 1);
        if (const auto look = Look(graphic->id, LegacyHeader::kGraphicColoursAt,
                                   LegacyHeader::kGraphicValuesAt, lookNumber - 1)) {
            uint8_t bytes[LegacyDrawRecord::kSize];
            image_.Copy(at, bytes, LegacyDrawRecord::kSize);
            // The look is built while the primitive is still the stored one; the change to a path
            // comes after it.
            const uint32_t style =
                StyleFromLook(layout_, GraphicLookFromRecord(*look, bytes, primitive, &layout_), 0);
            // The graphic takes the style only together with a use of it, so the count matches the
            // references. Style 0 means none was made.
            if (style != 0 && RetainStyle(&layout_, style, kContentUse)) graphic->style = style;
        }
        // Polylines and shapes drawn from control points are all turned into one kind, a filled
        // Bezier path.
        if (primitive == kPolylinePrimitive || primitive == kClosedPolylinePrimitive ||
            IsControlPointPrimitive(primitive)) {
            const std::vector<Point2> points = Points(image_.I16(at + 8));
            // Chosen by the stored primitive, so this has to come before the primitive is
            // overwritten.
            graphic->controlPoints = primitive == kClosedPolylinePrimitive ? ClosedPathControlPoints(points)
                                                                           : OpenPathControlPoints(points);
            graphic->primitive = primitive = kFilledBezier;
            graphic->attributes |= kPathAttribute;
            // Works from the control points and primitive just set, so it comes after both.
            RebuildGraphicPath(*graphic, aspect_);
        }
        if (const auto name = names_.find(graphic->id); name != names_.end()) graphic->name = name->second;
    }

    // Converts the text with word wrap on, then places each resulting chain in the same box; a
    // text split into several chains repeats the box's position and size.
    void BoxText(size_t at) {
        const std::vector<int32_t> chains = Text(image_.I16(at + 12), 1);
        const double x = image_.I16(at + 22), y = image_.I16(at + 24);
        for (const int32_t key : chains) {
            TextChain* chain = FindChainOfObject(layout_, key);
            if (chain == nullptr) continue;
            chain->positionX = x;
            chain->positionY = y;
            chain->sizeX = image_.I16(at + 26) / aspect_;
            chain->sizeY = image_.I16(at + 28);
            chain->lockedLinesX = chain->lockedLinesY = 1;
            // Line positions are stored relative to the box, so its corner is added: a line at 20
            // in a box at 100 ends up at 120.
            for (TE_RECORD* line : chain->lines) {
                line->txBase += y;
                line->XPos += x;
                line->enclosingType = kBoxText;
            }
            // Done once the lines have moved, since the anchor is worked out from the chain's
            // first line.
            if (!chain->lines.empty()) ComputeAnchor(layout_, *chain->lines.front(), false);
        }
    }

    // Places the path on the last line of the last chain; any earlier lines stay as ordinary text.
    void PathText(size_t at) {
        const std::vector<int32_t> chains = Text(image_.I16(at + 12), 0);
        if (chains.empty()) return;
        TextChain* chain = FindChainOfObject(layout_, chains.back());
        if (chain == nullptr || chain->lines.empty()) return;
        TE_RECORD& line = *chain->lines.back();
        line.enclosingType = kSplineText;
        line.cursor = {double(image_.I16(at + 22)), double(image_.I16(at + 24))};
        line.size = {double(image_.I16(at + 26)), double(image_.I16(at + 28))};
        // The path's points hang on the draw record at +8, apart from the text list at +12.
        line.controlPoints = OpenPathControlPoints(Points(image_.I16(at + 8)));
        RebuildGraphicPath(line, aspect_);
    }

    static bool IsTextRecord(uint32_t primitive) {
        return primitive == kBoxTextPrimitive || primitive == kPathTextPrimitive;
    }

    // The group bit of the text whose head is given; none for a head that reaches no record.
    std::optional<uint16_t> GroupOf(int16_t head) const {
        size_t at = 0;
        // Having no record is kept distinct from group 0, so such a head compares unequal to
        // either wanted value.
        if (!image_.Record(head, LegacyTextRecord::kSize, at)) return std::nullopt;
        return uint16_t(image_.U16(at + LegacyTextRecord::kFlagsAt) >> 5 & 1);
    }

    // When the page's free text carries the other group bit, the first text draw record from `from` on
    // whose head carries the wanted one exchanges its head with it. A page without free text keeps its
    // draw records' texts.
    void OfferFreeTextHead(int page, int16_t from, uint16_t wanted) {
        const size_t freeHead = LegacyHeader::kFreeTextHeadsAt + 2 * size_t(page);
        const std::optional<uint16_t> group = GroupOf(image_.I16(freeHead));
        // Nothing to do when the free text is missing or already has the wanted group.
        if (!group || *group == wanted) return;
        LegacyWalk draws(image_, from, LegacyDrawRecord::kSize, LegacyDrawRecord::kNext);
        for (size_t at = 0; draws.Next(at);) {
            // Draw records other than the two text kinds are passed over, as are texts whose head
            // reaches no record.
            if (!IsTextRecord(image_.U8(at) & 0x0F) || GroupOf(image_.I16(at + 12)) != wanted) continue;
            const int16_t head = image_.I16(at + 12);
            // The exchange is written into the image copy, so the later reads by BoxText, PathText
            // and ConvertPage see the new heads without being told.
            image_.PutI16(at + 12, image_.I16(freeHead));
            image_.PutI16(freeHead, head);
            return;
        }
    }

    // The background: a shader; a picture texture from file reference (0, 0) for modes 1 and 2; a ramp
    // between the two colours and the background on for any non-zero mode.
    void Background() {
        const uint32_t shader = CreateShader(&layout_, 0);
        ShaderRecord* record = layout_.tables.shaders.Find(shader);
        if (record == nullptr) return;
        layout_.tables.backgroundShader = shader;
        const uint8_t mode = image_.U8(LegacyHeader::kBackgroundModeAt);
        bool textured = false;
        const auto picture = layout_.tables.fileReferences.find(0);
        if ((mode == 1 || mode == 2) && picture != layout_.tables.fileReferences.end()) {
            // The background picture is filed a second time, as a texture file, because the
            // texture refers to it by that number; if that fails, no texture is made and the ramp
            // alone remains.
            const uint16_t file =
                AddFileReference(&layout_, picture->second.fileString.c_str(), kTextureFile);
            const uint32_t texture = layout_.tables.textures.FirstFreeId(1);
            if (TextureRecord* made = file != 0 ? layout_.tables.textures.Insert(texture) : nullptr) {
                made->id = texture;
                made->textureNameRef = file;
                made->pixelAspect = layout_.pSCREENAR;
                made->scaleX = made->scaleY = 1.0;
                // The picture is tiled unless bit 0 of the header's picture flag is set.
                made->tileX = made->tileY = (image_.U16(LegacyHeader::kPictureFlagAt) & 1) ? 0 : 1;
                made->compositeRule = image_.U8(LegacyHeader::kPictureModeAt) != 0 ? 4 : 0;
                made->textureOn = 1;
                record->textureRef = texture;
                textured = true;
            }
        }
        // With mode 0 the shader exists and is referred to, but the background stays off as Reset
        // left it.
        if (mode == 0) return;
        // The lowest byte of the packed value is the third component and the top byte the fourth,
        // which is forced to 0 when a picture was set. The textured flag is captured by value, so
        // it has to be settled before this point.
        const auto colour = [textured](uint32_t packed) {
            return ColorSpec{uint8_t(packed >> 16), uint8_t(packed >> 8), uint8_t(packed),
                             textured ? uint8_t(0) : uint8_t(packed >> 24)};
        };
        record->colorOption = 0;
        record->rampType = 1;
        record->colors[0] = colour(image_.U32(LegacyHeader::kBackgroundColour1At));
        record->colors[2] = colour(image_.U32(LegacyHeader::kBackgroundColour2At));
        // The two ramp ends use different zero points. The start runs from -192 at 0 percent to 63
        // at 100 percent, the end below from -64 to 191.
        record->rampPosTop = (image_.I16(LegacyHeader::kRampStartAt) + 192) * 100.0 / 255.0;
        record->rampPosBottom = (image_.I16(LegacyHeader::kRampEndAt) + 64) * 100.0 / 255.0;
        // The angle is stored in half steps: 90 becomes 45.
        record->rampAngle = image_.I16(LegacyHeader::kRampAngleAt) / 2.0;
        layout_.tables.backgroundOn = 1;
    }

    void ConvertPage(int page) {
        image_.PutI16(LegacyHeader::kPageCounterAt, int16_t(page));
        // Counts the pages kept so far, not the stored page number. If page 3 turns out empty and
        // is dropped, page 4 takes layer 3.
        layer_ = uint32_t(layout_.pages.size());
        layout_.pages.push_back(std::make_unique<restrel::Page>());
        // The header has one bit per page in a single byte, so the last two of the ten pages are
        // horizontal.
        verticalPage_ = page <= 7 && (image_.U8(LegacyHeader::kVerticalPagesAt) >> page & 1);
        const int16_t head = image_.I16(LegacyHeader::kDrawHeadsAt + 2 * size_t(page));
        // Must come before the walk, because the text records read their heads while it runs. The
        // aim is to leave the free text with a list of group 0.
        OfferFreeTextHead(page, head, 0);
        LegacyWalk draws(image_, head, LegacyDrawRecord::kSize, LegacyDrawRecord::kNext);
        for (size_t at = 0; draws.Next(at);) {
            if (image_.U8(at + 1) == kDeletedLook) continue;
            const uint32_t primitive = image_.U8(at) & 0x0F;
            if (primitive == kPathTextPrimitive)
                PathText(at);
            else if (primitive == kBoxTextPrimitive)
                BoxText(at);
            else if (primitive != 0)
                Graphic(at);
            if (IsTextRecord(primitive)) OfferFreeTextHead(page, image_.I16(at + LegacyDrawRecord::kNext), 0);
        }
        // Free text comes after the draw records; its head is read here, after any exchange, and
        // not at the start of the page.
        Text(image_.I16(LegacyHeader::kFreeTextHeadsAt + 2 * size_t(page)), 0);
        const restrel::Page& made = *layout_.pages.back();
        const bool empty = made.drawObjects.empty() &&
                           std::all_of(made.chains.begin(), made.chains.end(),
                                       [](const TextChain& chain) { return chain.lines.empty(); });
        // The first page stays even when empty, so the layout has at least one. A later empty page
        // is taken back: its chain ids are released and the chain index dropped before the page
        // itself goes.
        if (empty && layout_.pages.size() > 1) {
            for (const TextChain& chain : made.chains) ReleaseChainId(layout_, uint32_t(chain.key));
            DropChainIndex(layout_);
            layout_.pages.pop_back();
        }
    }

    // Gives back the uses taken by HoldUntilTheEnd, now that the lines hold their own. A style
    // that no line took up is deleted here, so this must follow the last use of the cache.
    void Finish() {
        for (const uint32_t td : heldTextDescriptions_) ReleaseTextDescription(&layout_, td, 1);
        for (const uint32_t style : heldStyles_)
            if (ReleaseStyle(&layout_, style, kContentUse)) DeleteStyleIfUnused(layout_, style);
        RebuildIdentifierSets(layout_);
    }

    LayoutRecord& layout_;
    // A full-size, zero-filled copy of the input.
    LegacyImage image_;
    const uint32_t codePage_;
    // Set by Header and used as a divisor by nearly all later steps.
    double aspect_ = 1.0;
    // The layer and the vertical flag belong to the page being converted; ConvertPage sets both
    // before any object is made.
    uint32_t layer_ = 0;
    bool verticalPage_ = false;
    // Object names by object id, from list B.
    std::map<uint16_t, std::u16string> names_;
    // Text description and style by look key, 0 to 31.
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> cache_;
    // One entry for each use taken, so an id may appear more than once and is then released as
    // often.
    std::vector<uint32_t> heldTextDescriptions_, heldStyles_;
};

// A line turned about the middle of its bounds instead of its origin.
void ReanchorRotatedLines(LayoutRecord& layout) {
    for (const auto& page : layout.pages)
        for (TextChain& chain : page->chains)
            for (TE_RECORD* line : chain.lines) {
                // Path text and vertical lines keep their positions, and a line that is not turned
                // needs no change.
                if (line->enclosingType == kSplineText || line->verticalText ||
                    std::fabs(line->rotation) <= 1e-6)
                    continue;
                const Bounds bounds = line->GetBounds(layout, 5);
                // Moves the origin so that turning about it gives the same picture as turning
                // about the middle. The pivot lies on the baseline, halfway between left and
                // right: with bounds from 100 to 300, a half turn moves an origin at 100 to 300.
                const Point2 turned =
                    TurnPoint({line->XPos, line->txBase}, {(bounds.left + bounds.right) / 2.0, line->txBase},
                              -line->rotation, layout.pSCREENAR);
                line->XPos = turned.x;
                line->txBase = turned.y;
            }
}

} // namespace

// The copy has a fixed size: shorter input is filled up with zeros, longer input is cut, and a
// null pointer gives an image of zeros.
LegacyImage::LegacyImage(const uint8_t* bytes, size_t length) : bytes_(kLegacyImageSize, 0) {
    if (bytes != nullptr) std::copy_n(bytes, std::min(length, kLegacyImageSize), bytes_.begin());
}

float LegacyImage::F32(size_t at) const {
    const uint32_t bits = U32(at);
    // Copies the bits instead of casting the pointer, which would break the language's aliasing
    // rules.
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A write that would cross the end of the image is dropped without a sign.
void LegacyImage::PutI16(size_t at, int16_t value) {
    if (at + 1 >= bytes_.size()) return;
    bytes_[at] = uint8_t(uint16_t(value));
    bytes_[at + 1] = uint8_t(uint16_t(value) >> 8);
}

// Indices count units of 8 bytes from the heap's start, so index 5 lies 40 bytes into it and a
// 32-byte record spans four indices. The whole record must fit; on failure the offset is left as
// it was.
bool LegacyImage::Record(int32_t index, size_t size, size_t& offset) const {
    if (index < 0) return false;
    const size_t start = kLegacyHeapStart + 8 * size_t(index);
    if (start + size > bytes_.size()) return false;
    offset = start;
    return true;
}

// Ends at a zero byte, at the limit or at the image's end, whichever comes first, so a name that
// fills its field needs no terminator.
std::string LegacyImage::Text(size_t at, size_t limit) const {
    std::string text;
    for (size_t i = 0; i < limit && at + i < bytes_.size() && bytes_[at + i] != 0; ++i)
        text.push_back(char(bytes_[at + i]));
    return text;
}

void LegacyImage::Copy(size_t at, uint8_t* out, size_t size) const {
    for (size_t i = 0; i < size; ++i) out[i] = U8(at + i);
}

// Keeps one mark for each index at which a record can start, so a list may be as long as the heap
// allows but visits no record twice.
LegacyWalk::LegacyWalk(const LegacyImage& image, int32_t head, size_t recordSize, size_t nextField)
    : image_(image), index_(head), size_(recordSize), nextField_(nextField),
      visited_((kLegacyImageSize - kLegacyHeapStart) / 8 + 1, false) {}

bool LegacyWalk::Next(size_t& offset) {
    size_t at = 0;
    // Record is tested first: it refuses negative and too large indices, which makes the index
    // valid for the marks. A link back to a visited record ends the walk, so a circular list
    // cannot loop for ever.
    if (!image_.Record(index_, size_, at) || visited_[size_t(index_)]) return false;
    visited_[size_t(index_)] = true;
    offset = at;
    // The link is taken before the caller sees the record, so changing this record's next field
    // during its turn does not alter the path.
    index_ = image_.I16(at + nextField_);
    return true;
}

int32_t ImportLegacyLayout(LayoutRecord& layout, const uint8_t* image, size_t length, uint32_t codePage) {
    const auto side = [&](size_t at) {
        // Reads a word low byte first, and 0 when the input is missing or too short to hold it.
        return image != nullptr && at + 1 < length ? image[at] | image[at + 1] << 8 : 0;
    };
    // Checked on the raw input before the importer runs, because its first step clears the layout;
    // a refused image leaves the layout as it was.
    if (uint32_t(side(LegacyHeader::kWidthAt)) > kMaxFrameSide ||
        uint32_t(side(LegacyHeader::kHeightAt)) > kMaxFrameSide)
        return -1;
    // The loading state covers the conversion alone and is lifted before the layout is normalised
    // and recalculated.
    SetLoading(layout, true);
    Importer(layout, image, length, codePage).Run();
    SetLoading(layout, false);
    const FrameSize frame{double(layout.pXPIXELS), double(layout.pYLINES), layout.pSCREENAR};
    NormaliseLoadedLayout(layout, &frame, 0);
    // Comes after normalising, since it asks the lines for their bounds, and before the
    // recalculation, which then sees the final positions.
    ReanchorRotatedLines(layout);
    return RecalculateLayout(&layout);
}

// Returns 1 when the layout was imported, 0 when the file cannot be opened or the import gives -1.
uint8_t ImportLegacyLayoutFile(LayoutRecord& layout, const char* path, uint32_t codePage) {
    const win32::Handle file = win32::CreateFileA(path, win32::kGenericRead, win32::kFileShareRead, nullptr,
                                                  win32::kOpenExisting, 0, nullptr);
    if (file == win32::kInvalidHandleValue) return 0;
    // At most one image's worth is read, so further bytes in a longer file are ignored. The
    // buffer's full size is passed on whatever was read, and an empty file counts as an image of
    // zeros.
    std::vector<uint8_t> bytes(kLegacyImageSize, 0);
    uint32_t read = 0;
    // A short or failed read leaves the rest zero: what was read is imported.
    static_cast<void>(win32::ReadFile(file, bytes.data(), uint32_t(bytes.size()), &read, nullptr));
    win32::CloseHandle(file);
    return ImportLegacyLayout(layout, bytes.data(), bytes.size(), codePage) == -1 ? 0 : 1;
}

} // namespace restrel
