// Fonts of the module and of a layout, and the resolution of wanted fonts.
#include "title/document/model/Fonts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>

#include "title/document/model/Bytes.h"
#include "title/document/model/Module.h"

namespace restrel {

namespace {

// A name of a caller's description, read only within its field: a name without its terminator ends
// at the field's end.
std::u16string Name(const uint8_t* at, size_t units) {
    std::u16string name;
    for (size_t i = 0; i < units; ++i) {
        // Units are stored low byte first: the bytes 0x41 0x00 give the letter A.
        const char16_t unit = char16_t(at[2 * i] | at[2 * i + 1] << 8);
        if (unit == 0) break;
        name.push_back(unit);
    }
    return name;
}
void SetName(uint8_t* at, size_t units, const std::u16string& name) {
    // Clearing the whole field first, then copying at most units - 1 characters, guarantees a
    // terminator: a 64-unit field takes 63 characters and cuts the rest. It also leaves no old
    // bytes behind a short name.
    std::memset(at, 0, 2 * units);
    for (size_t i = 0; i < name.size() && i + 1 < units; ++i) {
        at[2 * i] = uint8_t(name[i]);
        at[2 * i + 1] = uint8_t(name[i] >> 8);
    }
}

const FontEngineCalls& Calls() {
    return EngineCalls();
}

// Negative indexes are refused, so the -1 of a failed look-up can be passed in directly.
bool HaveFont(int32_t index) {
    const ModuleState& module = Module();
    return index >= 0 && size_t(index) < module.fonts.size();
}

int32_t ModuleFontCount() {
    return int32_t(Module().fonts.size());
}

} // namespace

void CreateFontEngine() {
    ModuleState& module = Module();
    module.engine = Calls().createEngine(0, 0);
    // Without an engine the pointer stays null, and the functions below that need the engine test
    // for that and give up.
    if (!module.engine) {
        ReportMessage("Error loading ZFT file");
        if (module.settings) module.settings->fontCount = 0;
        return;
    }
    ++module.made.engines;
    // The answer is dropped because it only tells whether the table came out empty, which is no
    // reason to fail here.
    static_cast<void>(BuildModuleFontTable());
}

// Fills module.fonts in the engine's list order and maps each key to its index. True means there
// are no fonts, not that the build succeeded. Rebuilding discards the line metrics kept in the old
// entries and may move a font to another index, so a stored index must be checked against its key
// before use.
bool BuildModuleFontTable() {
    ModuleState& module = Module();
    module.fonts.clear();
    module.fontIds.clear();
    if (!module.engine) return true;
    static_cast<void>(Calls().rebuildFontList(module.engine, 0));
    // A negative count is taken as zero, since the cast to size_t would otherwise ask for an
    // enormous table.
    const int32_t count = std::max(0, Calls().getFontCount(module.engine, 0));
    module.fonts.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        EngineDescription description{};
        // A font whose description cannot be read keeps its blank entry, so the indexes after it
        // still equal the engine's positions. It gets no entry in fontIds.
        if (!Calls().getFontInfo(module.engine, i, description.data(), 0)) continue;
        ModuleFontEntry& entry = module.fonts[size_t(i)];
        std::copy_n(description.begin() + kFontReferenceOffset, kFontReferenceSize, entry.reference.begin());
        entry.key = Word(description.data(), fontpart::kKey);
        // If two fonts report the same key, the later index wins.
        module.fontIds[entry.key] = i;
    }
    ++module.made.fontTables;
    if (module.settings) module.settings->fontCount = count;
    return count == 0;
}

void DestroyFontEngine() {
    ModuleState& module = Module();
    module.fonts.clear();
    module.fontIds.clear();
    if (module.engine) {
        Calls().destroyEngine(module.engine);
        ++module.freed.engines;
    }
    // With the pointer cleared, a second call neither destroys the engine again nor counts it
    // twice.
    module.engine = nullptr;
}

// Brings a font number to one form. With bit 15 set, bits 11 to 14 are set too and the low 16 bits
// are read as signed: 0x8001 becomes 0xF801, which is -2047, and 0xFFFF becomes -1. Numbers with
// bit 15 clear pass through unchanged.
int32_t NormaliseFontKey(int32_t key) {
    if (key & 0x8000) return int32_t(int16_t(uint16_t(key) | 0x7800));
    return key;
}

int32_t ResolveFontKey(LayoutFontEntry& entry, uint32_t key) {
    ModuleState& module = Module();
    if (HaveFont(entry.moduleIndex) && module.fonts[size_t(entry.moduleIndex)].key == key)
        return entry.moduleIndex;
    // The cached index was stale, so the key is looked up and the entry corrected for next time.
    // When the key is unknown the entry stays as it was and the answer is -1.
    const auto found = module.fontIds.find(key);
    if (found == module.fontIds.end()) return -1;
    entry.moduleIndex = found->second;
    return found->second;
}

// The cached index is checked against the entry's key at every look-up, so a mapping made before
// the module table was rebuilt in another order still finds its font.
int32_t FontIndexOfNumber(LayoutRecord& layout, int32_t number) {
    // Only the low 16 bits count, read as signed, so a number held as 65535 finds the map entry
    // -1.
    const int32_t key = NormaliseFontKey(int32_t(int16_t(uint16_t(number))));
    const auto found = layout.tables.fonts.find(key);
    if (found == layout.tables.fonts.end()) return -1;
    return ResolveFontKey(found->second, found->second.fontKey);
}

// Answers the layout's number for a module font, adding a map entry when the font has none.
// Numbers made here are negative; 1 comes back when the index is not in the module table or no
// number is free. As the font map may change, iterators into it must not be kept across this call.
int32_t FontNumberOfIndex(LayoutRecord& layout, int32_t index) {
    if (!HaveFont(index)) return 1;
    const uint32_t key = Module().fonts[size_t(index)].key;
    // An entry with the same key is reused, so asking twice for a font does not use up two
    // numbers.
    for (const auto& [number, entry] : layout.tables.fonts)
        if (entry.fontKey == key) return number;
    const int32_t number = FindFreeFontKey(layout);
    if (number == 0) return 1;
    // FindFreeFontKey may offer a number that is still mapped but no longer used. This assignment
    // then gives it another font, and the open font is invalidated along with it.
    layout.tables.fonts[number] = LayoutFontEntry{key, uint16_t(number), index};
    InvalidateOpenFont(layout);
    return number;
}

int32_t FontNumberOfIndexClamped(LayoutRecord& layout, int32_t index) {
    // With five fonts, 9 becomes 4 and -3 becomes 0. The inner max keeps the upper bound from
    // falling below the lower one when the table is empty; index 0 then finds no font and the
    // answer is 1.
    return FontNumberOfIndex(layout, std::clamp(index, 0, std::max(0, ModuleFontCount() - 1)));
}

namespace {

// The module font table's line metrics are filled by whichever layout opens a font first, and layouts
// may be measured and drawn on two threads at once: the two values are read and written under a lock.
std::mutex& FontMetricsLock() {
    static std::mutex lock;
    return lock;
}

// Both values are read under one lock, so a reader cannot pair the ascent of one write with the
// descent of another.
std::pair<int32_t, int32_t> EntryMetrics(const ModuleFontEntry& entry) {
    std::lock_guard<std::mutex> hold(FontMetricsLock());
    return {entry.ascent, entry.descent};
}

void SetEntryMetrics(ModuleFontEntry& entry, int32_t ascent, int32_t descent) {
    std::lock_guard<std::mutex> hold(FontMetricsLock());
    entry.ascent = ascent;
    entry.descent = descent;
}

} // namespace

// Makes sure the layout's state holds an open handle for the text's font and style, and that its
// line metrics are in the state and the module table. A null description, or a font number that
// does not resolve, takes the first module font. False means no state, no engine, no font at the
// index or a failed open.
bool OpenLayoutFont(LayoutRecord& layout, const TextDescriptionRecord* td, bool glyphSwitch) {
    ModuleState& module = Module();
    LayoutState* state = layout.state.get();
    if (!state || !module.engine) return false;
    uint32_t flags = 0;
    int32_t index = 0;
    if (td) {
        if (td->italic) flags |= kItalicStyle;
        if (td->bold) flags |= kBoldStyle;
        index = std::max(0, FontIndexOfNumber(layout, td->fontKey));
    }
    if (glyphSwitch) flags |= kGlyphSwitch;
    if (!HaveFont(index)) return false;
    ModuleFontEntry& entry = module.fonts[size_t(index)];
    if ((flags & kBoldStyle) && !(Calls().getFamilyStyles(module.engine, int32_t(entry.key)) & 2))
        flags &= ~kBoldStyle;
    // The handle is kept only if index, size and flags all match. The pointer is tested first
    // because a failed open leaves it null while the other fields still describe the font before
    // it.
    const bool same = state->openFont && state->openFontIndex == index &&
                      state->openFontSize == kOpenFontSize && state->openFontStyle == flags;
    if (same) {
        const auto [a, d] = EntryMetrics(entry);
        // A matching handle is not enough: after a table rebuild the entry has lost its metrics.
        // Unless ascent plus descent lies within 256 of the open size, they are read again from
        // the handle already open.
        if (std::abs(a + d - kOpenFontSize) < 256) return true;
    } else {
        // The old handle is released before the new one is stored over it, as the state holds one
        // font at a time.
        if (state->openFont) Calls().releaseFont(module.engine, state->openFont);
        state->openFont = Calls().openFont(module.engine, entry.reference.data(), kOpenFontSize, flags);
        if (!state->openFont) return false;
        state->openFontIndex = index;
        state->openFontSize = kOpenFontSize;
        state->openFontStyle = flags;
    }
    uint8_t metrics[20] = {};
    Calls().getFontMetrics(state->openFont, metrics);
    state->fontAscent = int32_t(Word(metrics, 0));
    state->fontDescent = int32_t(Word(metrics, 4));
    SetEntryMetrics(entry, state->fontAscent, state->fontDescent);
    return true;
}

bool GetFontMetrics(LayoutRecord& layout, const TextDescriptionRecord& td, int32_t& ascent, int32_t& descent,
                    bool glyphSwitch) {
    const int32_t index = std::max(0, FontIndexOfNumber(layout, td.fontKey));
    if (!HaveFont(index)) return false;
    const ModuleFontEntry& entry = Module().fonts[size_t(index)];
    // A sum below 1 means that no layout has measured this font yet. Opening it fills the shared
    // entry, which is why the values are fetched again below; later callers skip the opening.
    if (const auto [a, d] = EntryMetrics(entry); a + d < 1)
        static_cast<void>(OpenLayoutFont(layout, &td, glyphSwitch));
    // When the sum is not positive the outputs are still overwritten, so a caller must go by the
    // answer. With no font at the index they stay untouched.
    std::tie(ascent, descent) = EntryMetrics(entry);
    return ascent + descent > 0;
}

double BaselineOffset(LayoutRecord& layout, const TextDescriptionRecord& td, bool glyphSwitch) {
    int32_t ascent = 0, descent = 0;
    // The ascent's share of the line height: a height of 0.1 with ascent 800 and descent 200 gives
    // 0.1 * 800 / 1001, about 0.08, before the leading is added.
    if (GetFontMetrics(layout, td, ascent, descent, glyphSwitch))
        return td.txHeight * ascent / (double(ascent) + descent + 1.0) + td.leading;
    return td.txHeight - td.leading;
}

void FixMissingFont(LayoutRecord& layout, TE_RECORD& line, uint32_t textDescription) {
    TextDescriptionRecord* td = layout.tables.textDescriptions.Find(textDescription);
    // A description whose font still resolves is left alone, so the call can be repeated without
    // effect.
    if (!td || FontIndexOfNumber(layout, td->fontKey) >= 0) return;
    const int32_t number = FontNumberOfIndex(layout, 0);
    // The map may have grown: the record is found again.
    layout.tables.textDescriptions.Find(textDescription)->fontKey = number;
    // The bit is added to whatever is already marked in the line.
    line.remeasure |= 2;
}

// Writes a text description into a type spec. The caller must have set the version word
// beforehand, as it decides whether the baseline shift is written. The measures go in before the
// font is looked up, so on false the spec is already partly filled.
bool FillTypeSpec(LayoutRecord* layout, TypeSpecBytes& spec, const TextDescriptionRecord& td,
                  bool fromTable) {
    uint8_t* at = spec.data();
    SetDouble(at, typespec::kWidth, td.txWidth);
    SetDouble(at, typespec::kHeight, td.txHeight);
    SetDouble(at, typespec::kKern, td.txKern);
    SetDouble(at, typespec::kLeading, td.leading);
    SetDouble(at, typespec::kSlant, td.txSlant);
    SetDouble(at, typespec::kSCaps, td.txSCaps);
    SetWord(at, typespec::kUnderline, uint32_t(td.txUnderline));
    SetWord(at, typespec::kSCapsOn, uint32_t(td.txSCapsOn));
    SetWord(at, typespec::kLinked, td.linked ? 1u : 0u);
    SetWord(at, typespec::kFontMissing, td.missingFont ? 1u : 0u);
    if (Word(at, typespec::kVersion) > 2) SetDouble(at, typespec::kBaselineShift, td.baselineShift);
    uint8_t* font = at + typespec::kFont;
    if (layout && td.missingFont != 0 && fromTable) {
        // missingFont counts from 1, with 0 for none: 1 names the first stored description. The
        // stored font part is handed back as it was wanted, not the font that stands in for it.
        if (td.missingFont > layout->defaults.missingFonts.size()) return false;
        const FontPart& part = layout->defaults.missingFonts[td.missingFont - 1];
        std::copy(part.begin(), part.end(), font);
    } else {
        const int32_t index = layout ? std::max(0, FontIndexOfNumber(*layout, td.fontKey)) : 0;
        ModuleState& module = Module();
        if (!HaveFont(index) || !module.engine) return false;
        EngineDescription description{};
        if (!Calls().getFontInfoByKey(module.engine, module.fonts[size_t(index)].key, description.data()))
            return false;
        std::copy_n(description.begin(), kFontPartSize, font);
        // This has to follow the copy, which covers the whole font part and would overwrite the
        // type word.
        SetWord(font, fontpart::kFontType, module.fonts[size_t(index)].TypeWord());
    }
    // Bold and italic come from the text itself in both branches, replacing those of the stored or
    // engine description.
    SetWord(font, fontpart::kBold, td.bold ? 1u : 0u);
    SetWord(font, fontpart::kItalic, td.italic ? 1u : 0u);
    return true;
}

bool MatchFontDescription(EngineDescription& result, const uint8_t* wanted) {
    ModuleState& module = Module();
    if (!module.engine) return false;
    EngineDescription copy{};
    // mapFont writes into its description, so it gets a copy and the caller's bytes stay intact;
    // the key it leaves there selects the full description.
    std::copy_n(wanted, kFontPartSize, copy.begin());
    if (Calls().mapFont(module.engine, copy.data(), nullptr) == 0) return false;
    if (!Calls().getFontInfoByKey(module.engine, Word(copy.data(), fontpart::kKey), result.data()))
        return false;
    for (size_t word : {fontpart::kItalic, fontpart::kBold}) {
        // A style that was wanted but that the matched font lacks is kept as 5: wanted bold 1 and
        // found 0 gives 5. Its low bit is set, so FillTextDescription still marks the text bold.
        if ((Word(wanted, word) & 5) && !(Word(result.data(), word) & 1)) SetWord(result.data(), word, 5);
    }
    return true;
}

// Tries the font of the layout's default text description, then a match for the module's default
// type spec, then settles for 0. That 0 is given even when the table is empty, so callers must
// check it with HaveFont.
int32_t GetDefaultFontIndex(LayoutRecord& layout) {
    if (const TextDescriptionRecord* td =
            layout.tables.textDescriptions.Find(layout.tables.defaultTextDescription)) {
        const int32_t index = FontIndexOfNumber(layout, td->fontKey);
        if (index >= 0) return index;
    }
    EngineDescription match{};
    if (MatchFontDescription(match, Module().defaultTypeSpec.data() + typespec::kFont)) {
        const auto found = Module().fontIds.find(Word(match.data(), fontpart::kKey));
        if (found != Module().fontIds.end() && found->second >= 0) return found->second;
    }
    return 0;
}

bool ResolveMissingFont(const uint8_t* wanted, LayoutRecord& layout, EngineDescription& result,
                        uint32_t& index) {
    ModuleState& module = Module();
    const std::u16string family = Name(wanted + fontpart::kFamilyName, fontpart::kNameUnits);
    bool found = false, substituted = false;
    if (!family.empty()) {
        // Every field but the name is zero, so details of the wanted font that failed the full
        // match no longer take part.
        FontPart byFamily{};
        SetName(byFamily.data() + fontpart::kFamilyName, fontpart::kNameUnits, family);
        if (MatchFontDescription(result, byFamily.data())) {
            FontPart& missing = layout.defaults.missingFonts.emplace_back();
            std::copy_n(wanted, kFontPartSize, missing.begin());
            index = uint32_t(layout.defaults.missingFonts.size());
            return true;
        }
        char16_t substitute[64] = {};
        if (module.engine && Calls().findSubstituteName(module.engine, family.c_str(), substitute)) {
            FontPart bySubstitute{};
            // The search covers 63 units, so a name without a terminator is cut there instead of
            // running past the buffer.
            SetName(bySubstitute.data() + fontpart::kFamilyName, fontpart::kNameUnits,
                    std::u16string(substitute, std::find(substitute, substitute + 63, u'\0')));
            SetWord(bySubstitute.data(), fontpart::kBold, Word(wanted, fontpart::kBold));
            SetWord(bySubstitute.data(), fontpart::kItalic, Word(wanted, fontpart::kItalic));
            substituted = found = MatchFontDescription(result, bySubstitute.data());
        }
    }
    if (!found) {
        const int32_t fallback = GetDefaultFontIndex(layout);
        found = module.engine && HaveFont(fallback) &&
                Calls().getFontInfoByKey(module.engine, module.fonts[size_t(fallback)].key, result.data());
    }
    // A substitute leaves index untouched, so ResolveTypeSpec keeps its 0 and the text is not
    // marked as having a missing font.
    if (!substituted) {
        FontPart& missing = layout.defaults.missingFonts.emplace_back();
        std::copy_n(wanted, kFontPartSize, missing.begin());
        index = uint32_t(layout.defaults.missingFonts.size());
    }
    return found;
}

void FillTextDescription(LayoutRecord& layout, const EngineDescription& resolved, TextDescriptionRecord& td,
                         const TypeSpecBytes& spec) {
    const auto found = Module().fontIds.find(Word(resolved.data(), fontpart::kKey));
    // A key the module table does not know is passed on as -1, for which FontNumberOfIndex answers
    // 1.
    td.fontKey = FontNumberOfIndex(layout, found == Module().fontIds.end() ? -1 : found->second);
    td.bold = int32_t(Word(resolved.data(), fontpart::kBold) & 1);
    td.italic = int32_t(Word(resolved.data(), fontpart::kItalic) & 1);
    const uint8_t* at = spec.data();
    td.txWidth = Double(at, typespec::kWidth);
    td.txHeight = Double(at, typespec::kHeight);
    td.txKern = Double(at, typespec::kKern);
    td.leading = Double(at, typespec::kLeading);
    td.txSlant = Double(at, typespec::kSlant);
    td.txSCaps = Double(at, typespec::kSCaps);
    td.txUnderline = Word(at, typespec::kUnderline) ? 1 : 0;
    td.txSCapsOn = Word(at, typespec::kSCapsOn) ? 1 : 0;
    td.linked = Word(at, typespec::kLinked) ? 1 : 0;
    // Specs of version 2 or lower leave the description's baseline shift as it was.
    if (Word(at, typespec::kVersion) > 2) td.baselineShift = Double(at, typespec::kBaselineShift);
}

bool ResolveTypeSpec(LayoutRecord& layout, TextDescriptionRecord& td, const TypeSpecBytes& spec,
                     bool substitution) {
    uint32_t missing = 0;
    EngineDescription resolved{};
    const uint8_t* wanted = spec.data() + typespec::kFont;
    if (!MatchFontDescription(resolved, wanted)) {
        // On failure the description has not been touched yet, since it is filled only after a
        // font is settled.
        if (!substitution || !ResolveMissingFont(wanted, layout, resolved, missing)) return false;
    }
    FillTextDescription(layout, resolved, td, spec);
    // A direct match stores 0 here, which clears a mark left by an earlier font.
    td.missingFont = missing;
    return true;
}

bool IsFontKeyUsed(LayoutRecord& layout, int32_t key) {
    // Both sides are normalised, so 65535 and -1 count as the same number. Descriptions with no
    // uses left still hold their number here.
    for (const auto& entry : layout.tables.textDescriptions.entries)
        if (NormaliseFontKey(entry.record.fontKey) == NormaliseFontKey(key)) return true;
    return false;
}

int32_t FindFreeFontKey(LayoutRecord& layout) {
    const int32_t n = ModuleFontCount();
    // With four module fonts this tries -1, -2 and -3. A number that is mapped but that no
    // description uses counts as free. With one font or none nothing is tried and the answer is 0,
    // meaning failure.
    for (int32_t k = -1; k > -n; --k) {
        if (!layout.tables.fonts.count(k) || !IsFontKeyUsed(layout, k)) return k;
    }
    return 0;
}

void CleanFontMap(LayoutRecord& layout) {
    // The test uses the number stored in the entry, held as 16 unsigned bits and turned back to
    // signed, not the map's own key.
    std::erase_if(layout.tables.fonts, [&](const auto& item) {
        return !IsFontKeyUsed(layout, int32_t(int16_t(item.second.fontNumber)));
    });
}

void RepairFontMapping(LayoutRecord& layout) {
    InvalidateOpenFont(layout);
    // Cleaning first is harmless to the check below, because it removes only numbers that no
    // description uses.
    CleanFontMap(layout);
    bool repaired = false;
    for (auto& entry : layout.tables.textDescriptions.entries) {
        TextDescriptionRecord& td = entry.record;
        // A description that neither holders nor contents use is skipped, so it cannot trigger the
        // message.
        if (td.holderUses + td.contentUses == 0) continue;
        const int32_t key = NormaliseFontKey(int32_t(int16_t(uint16_t(td.fontKey))));
        // Only negative numbers are repaired; a number of 0 or above without a map entry stays as
        // it is.
        if (key < 0 && !layout.tables.fonts.count(key)) {
            td.fontKey = kDefaultFontKey;
            repaired = true;
        }
    }
    // Reported once, however many descriptions were changed.
    if (repaired) ReportMessage("Font Mapping Error - Layout Repaired.");
}

} // namespace restrel
