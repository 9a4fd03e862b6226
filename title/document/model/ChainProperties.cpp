// Chain properties over the flat interface.
#include "title/document/model/ChainProperties.h"

#include <cmath>

#include "title/document/model/TextPlacement.h"

namespace restrel {

namespace {

// Against the box as the getter reads it (the stored width times the screen aspect).
bool BoxDiffers(LayoutRecord& layout, TextChain& chain, const ChainProperty& record) {
    const Point2 size = ChainBoxSize(layout, chain, false);
    return record.Position[0] != chain.positionX || record.Position[1] != chain.positionY ||
           record.Size[0] != size.x || record.Size[1] != size.y;
}

bool HasVersion8(const ChainProperty& record) {
    return record.version >= kChainPropertyVersion;
}

} // namespace

uint8_t SetChainProperties(LayoutRecord* layout, int32_t chainKey, const ChainProperty* record) {
    TextChain* chain = layout && record ? FindChainOfObject(*layout, chainKey) : nullptr;
    if (!chain) return 0;
    ChangeScopes scopes(*layout);
    TE_RECORD* first = chain->lines.empty() ? nullptr : chain->lines.front();
    const bool box = first && first->enclosingType == kBoxText;
    // A box chain always wraps.
    bool changed = false;
    const uint8_t wrap = record->wordWrap ? 1 : 0;
    if (wrap == chain->wordWrap || (box && chain->wordWrap)) {
        changed = BoxDiffers(*layout, *chain, *record);
    } else {
        chain->wordWrap = box ? 1 : wrap;
        changed = true;
    }
    const bool boxGiven = HasVersion8(*record) && record->boxGiven;
    if (boxGiven && first) {
        static_cast<void>(SetBoxOrigin(*layout, *first, Point2{record->Position[0], record->Position[1]}));
        ResizeChainBox(*layout, *first, Point2{record->Size[0], record->Size[1]});
        StackLines(*layout, *chain);
    }
    chain->leading = record->leading;
    if (first && IsBoxOrBlockLine(*first) && boxGiven) {
        chain->lockedLinesX = chain->lockedLinesY = 1;
    } else {
        const uint8_t x = record->lockedLinesX ? 1 : 0, y = record->lockedLinesY ? 1 : 0;
        const bool locks = x != chain->lockedLinesX || y != chain->lockedLinesY;
        chain->lockedLinesX = x;
        chain->lockedLinesY = y;
        if (locks) StackLines(*layout, *chain);
    }
    if (box && HasVersion8(*record)) {
        const uint8_t grow = record->boxCanGrow ? 1 : 0;
        if (grow && !chain->boxCanGrow) {
            for (TE_RECORD* line : chain->lines)
                if (!LineFitsInBox(*layout, *chain, *line)) {
                    line->contentChanged = 1;
                    ChangeRecord shown = MakeChangeRecord(*line);
                    shown.kind = 1;
                    RecordObjectChange(*layout, shown);
                }
        }
        chain->boxCanGrow = grow;
        RecordObjectChange(*layout, MakeChangeRecord(*first));
    }
    // The implicit tab spacing and type are the chain's defaults row's: the getter does not hand them
    // out and a layout file always says 100 and left for them, so a record's values would be a
    // caller's zeros or guesses, kept until the next save and read put the row's values back.
    chain->tabModeStyle = record->tabModeStyle;
    if (changed)
        for (TE_RECORD* line : chain->lines) line->contentChanged = 1;
    return 1;
}

} // namespace restrel
