// A chain's properties as the caller reads and writes them in one record: wrap, box, leading, locks,
// growth and tab mode.
#pragma once

#include <cstdint>

#include "title/document/model/Layout.h"

namespace restrel {

uint8_t GetChainProperties(LayoutRecord* layout, int32_t chainKey, ChainProperty* record);
uint8_t SetChainProperties(LayoutRecord* layout, int32_t chainKey, const ChainProperty* record);

} // namespace restrel
