// Copying objects and runs of text from one layout into another, bringing one layout's text up to date
// with another's, and giving grouped objects private copies of their styles and text descriptions.
// Copies carry the styles, text descriptions and logos they use into the destination once per copy
// operation: a copy context remembers what was carried over already.
#pragma once

#include <cstdint>
#include <map>

#include "title/document/model/Layout.h"

namespace restrel {

struct CopyContext {
    std::map<uint32_t, uint32_t> styles;           // source style id -> destination style id
    std::map<uint32_t, uint32_t> textDescriptions; // source id -> destination id
    std::map<int32_t, int32_t> chains;             // source chain key -> destination chain key
    std::map<uint32_t, uint32_t> groups;           // source group id -> destination group id
    uint32_t lastGroup = 0;                        // the first destination group entered in groups
    uint32_t insertionStyle = 0;                   // reused instead of an equal carried-over style
    uint32_t insertionTextDescription = 0;
};

// The destination style for a source style, held once more (kind 1); 0 when the source has no such
// style or none could be made.
uint32_t MapStyle(LayoutRecord& destination, LayoutRecord& source, uint32_t style, CopyContext& context);
// The same for a text description; held once more only with retain.
uint32_t MapTextDescription(LayoutRecord& destination, LayoutRecord& source, uint32_t textDescription,
                            CopyContext& context, bool retain);
// A new logo of the destination with the source logo's settings, its image file referred to in the
// destination as well; 0 when the source has no such logo.
uint32_t CopyLogoEntryFrom(LayoutRecord& destination, LayoutRecord& source, uint32_t logo);

// Told of each copied object: the source id, the copy's id (0 when none was made) and the caller's data.
using CopiedObjectCallback = void (*)(uint32_t source, uint32_t copy, void* data);

// Flat-interface calls.
void CopyObjectsFrom(LayoutRecord* destination, uint32_t layer, LayoutRecord* source, const uint16_t* first,
                     const uint16_t* last, uint32_t option, CopiedObjectCallback callback, void* data);
// Positions are (line id, offset) pairs walked as a caret's are; the outputs may be null.
uint8_t CopyTextRangeFrom(LayoutRecord* destination, uint32_t object, int32_t offset, LayoutRecord* source,
                          uint32_t startId, int32_t startOffset, uint32_t endId, int32_t endOffset,
                          uint16_t* copyStartId, int32_t* copyStartOffset, uint16_t* copyEndId,
                          int32_t* copyEndOffset);
// Flag 1 copies the source's unpaired chains into layer 0, flag 2 deletes the destination's.
void UpdateLayoutFrom(LayoutRecord* destination, LayoutRecord* source, uint32_t flags);
void UnlinkGroupedResources(LayoutRecord* layout);

} // namespace restrel
