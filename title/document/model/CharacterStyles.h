// The style and text description of characters: read one, a run or a chain's characters, and set them
// for a range (cut into one run per line), character by character, or for every character of a chain
// that shares one. Every reference a character holds is one content use of its resource.
#pragma once

#include <cstdint>
#include <vector>

#include "title/document/model/Layout.h"

namespace restrel {

// One line's share of a range.
struct RangeRun {
    uint16_t line = 0;
    int32_t start = 0;
    int32_t length = 0;
    bool operator==(const RangeRun&) const = default;
};
// The range of count records from (id, offset), stepped along the chain, one run per line it meets.
std::vector<RangeRun> SplitRange(LayoutRecord& layout, uint32_t id, int32_t offset, int32_t count);

// The character takes the style (text description) when it exists and differs from its own: the new one
// is retained, the old released, and the line marked; false when nothing changed.
bool SetCharacterStyle(LayoutRecord& layout, TE_RECORD& line, uint32_t index, uint32_t style);
bool SetCharacterTextDescription(LayoutRecord& layout, TE_RECORD& line, uint32_t index,
                                 uint32_t textDescription);

uint8_t GetCharStyle(LayoutRecord* layout, uint32_t id, uint32_t* style, int32_t index);
uint8_t GetCharTextDescription(LayoutRecord* layout, uint32_t id, uint32_t* textDescription, int32_t index);
int32_t GetChainCharStyles(LayoutRecord* layout, uint32_t id, int32_t offset, int32_t count, uint32_t* styles,
                           uint32_t* textDescriptions);
int32_t GetCharStyles(LayoutRecord* layout, uint32_t chainKey, int32_t chainOffset, int32_t count,
                      uint32_t* styles, uint32_t* textDescriptions, int32_t* lineEnds);
uint8_t SetRangeStyle(LayoutRecord* layout, uint32_t id, uint32_t style, int32_t offset, int32_t count);
uint8_t SetRangeTextDescription(LayoutRecord* layout, uint32_t id, uint32_t textDescription, int32_t offset,
                                int32_t count);
int32_t SetCharStyles(LayoutRecord* layout, uint32_t chainKey, int32_t chainOffset, int32_t count,
                      const uint32_t* styles, const uint32_t* textDescriptions);
uint8_t ReplaceChainStyle(LayoutRecord* layout, uint32_t id, uint32_t style, int32_t offset);
uint8_t ReplaceChainAttributes(LayoutRecord* layout, uint32_t chainKey, uint32_t style,
                               uint32_t textDescription, int32_t chainOffset);

} // namespace restrel
