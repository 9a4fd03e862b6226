// Loading a layout from its layout XML text: the reader runs with the layout marked as loading, and
// the layout is finished whether or not the read succeeded.
#pragma once

#include <cstdint>

#include "title/document/model/Layout.h"
#include "title/framework/DataBlocks.h"

namespace restrel {

// The layout XML reader: 0 on success, an error code otherwise.
using LayoutXmlReader = int32_t (*)(LayoutRecord* layout, Lumaret::DataBlock* block);

// 0 for a null layout or block (the layout untouched); else reads with the layout loading (no reader
// counts as a failed read), finishes the layout on every path and answers 1 when the read succeeded.
uint8_t LoadLayout(LayoutRecord* layout, Lumaret::DataBlock* block, LayoutXmlReader reader);

} // namespace restrel
