// Text direction, alignment and caret lines.
#include "title/document/model/TextOrientation.h"

#include "title/document/model/ChainObjects.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/TextPlacement.h"

namespace restrel {

uint8_t GetCaretLine(LayoutRecord* layout, uint32_t id, int32_t offset, double* bottom, double* top,
                     double* angle) {
    if (!layout || !bottom || !top) return 0;
    const TextPosition at = TextPosition::FromId(*layout, id, offset, false);
    TE_RECORD* line = LookupTextObject(*layout, at.objectId);
    if (!line || at.objectOffset >= int32_t(line->characters.size())) return 0;
    TextChain* chain = FindChainOfTextObject(*layout, line->GetId(), nullptr);
    if (chain && !LineFitsInBox(*layout, *chain, *line)) return 0;
    // The character before the caret gives the size; at a line's start the first one does.
    const uint32_t n = uint32_t(at.objectOffset);
    const uint32_t reference = n > 0 ? n - 1 : 0;
    const auto [upper, lower] = CaretSegment(*layout, *line, n, line->characters[reference].textDescription);
    bottom[0] = lower.x;
    bottom[1] = lower.y;
    top[0] = upper.x;
    top[1] = upper.y;
    if (angle)
        *angle = line->enclosingType == kSplineText ? LocateCharacter(*layout, *line, n).second
                                                    : -EffectiveAngle(*line);
    return 1;
}

} // namespace restrel
