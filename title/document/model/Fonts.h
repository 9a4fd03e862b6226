// Fonts of the module and of a layout: the module font table built from the font engine, the layout's
// font map from layout font numbers to module fonts (by engine key, so a layout survives a change of
// the installed fonts), the layout's open font, the fill of a type specification, and the resolution
// of wanted fonts with the font-map repair.
#pragma once

#include <array>
#include <cstdint>

#include "title/document/model/FontEngineCalls.h"
#include "title/document/model/Layout.h"
#include "title/document/model/Resources.h"

namespace restrel {

using EngineDescription = std::array<uint8_t, kEngineDescriptionSize>;

// Style flags of an open font.
enum FontStyle : uint32_t { kItalicStyle = 1, kBoldStyle = 2, kGlyphSwitch = 8 };
inline constexpr int32_t kOpenFontSize = 2048;
inline constexpr int32_t kDefaultFontKey = 1;

void CreateFontEngine();
void DestroyFontEngine();

// A layout font number widened as it is compared with font-map keys: a negative 16-bit number gets
// bits 11 to 14 set.
int32_t NormaliseFontKey(int32_t key);
// The module font index of a layout font number; -1 when the layout has no such number or its key
// names no installed font.
int32_t FontIndexOfNumber(LayoutRecord& layout, int32_t number);
int32_t ResolveFontKey(LayoutFontEntry& entry, uint32_t key);
// The layout's number of a module font, inserting a mapping when there is none; 1 for an index out of
// range or when no number is free.
int32_t FontNumberOfIndex(LayoutRecord& layout, int32_t index);
int32_t FontNumberOfIndexClamped(LayoutRecord& layout, int32_t index);

// Opens the font of td (null: the default font, regular) in the layout's open-font slot; the same
// font with the same flags is not opened again. False when the engine cannot open it.
bool OpenLayoutFont(LayoutRecord& layout, const TextDescriptionRecord* td, bool glyphSwitch);
bool GetFontMetrics(LayoutRecord& layout, const TextDescriptionRecord& td, int32_t& ascent, int32_t& descent,
                    bool glyphSwitch);

// The baseline's distance below the top of a line of td: txHeight x ascent / (ascent + descent + 1)
// + leading with the font's metrics, txHeight - leading without.
double BaselineOffset(LayoutRecord& layout, const TextDescriptionRecord& td, bool glyphSwitch);
// A description whose font number names no installed font takes module font 0's; the line is measured
// again.
void FixMissingFont(LayoutRecord& layout, TE_RECORD& line, uint32_t textDescription);

// Copies td's values and its font into the type spec; false when the engine does not know the font's
// key or td's missing-font index lies past the list.
bool FillTypeSpec(LayoutRecord* layout, TypeSpecBytes& spec, const TextDescriptionRecord& td, bool fromTable);

// Resolution of wanted fonts.
bool MatchFontDescription(EngineDescription& result, const uint8_t* wanted);
bool ResolveTypeSpec(LayoutRecord& layout, TextDescriptionRecord& td, const TypeSpecBytes& spec,
                     bool substitution);
bool ResolveMissingFont(const uint8_t* wanted, LayoutRecord& layout, EngineDescription& result,
                        uint32_t& index);
int32_t GetDefaultFontIndex(LayoutRecord& layout);
void FillTextDescription(LayoutRecord& layout, const EngineDescription& resolved, TextDescriptionRecord& td,
                         const TypeSpecBytes& spec);
bool IsFontKeyUsed(LayoutRecord& layout, int32_t key);
int32_t FindFreeFontKey(LayoutRecord& layout);
void CleanFontMap(LayoutRecord& layout);
void RepairFontMapping(LayoutRecord& layout);

} // namespace restrel
