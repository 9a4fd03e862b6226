// A chain's properties as the caller writes them in one record: wrap, box, leading, locks, growth and
// tab mode (the layout queries read them).
#pragma once

#include <cstdint>

#include "title/document/model/Layout.h"

namespace restrel {

uint8_t SetChainProperties(LayoutRecord* layout, int32_t chainKey, const ChainProperty* record);

} // namespace restrel
