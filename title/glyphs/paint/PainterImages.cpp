// Attaching painter images found in the caches; making new ones is the image makers' work.
#include "title/glyphs/paint/PainterImages.h"

#include "title/glyphs/paint/Painter.h"

namespace glyphs {

CImage* MakeBevelImage(CColorApplicator& painter, CPainter&, CImage* found) {
    if (found != nullptr) painter.AttachImage(found);
    return nullptr;
}

CImage* MakeSoftShadowImage(CPainter& set, CImage* found, int32_t) {
    CColorApplicator* shadow = set.slots[kSoftShadowSlot];
    if (shadow == nullptr || found == nullptr) return nullptr;
    shadow->AttachImage(found);
    shadow->SetImageMarginX(found->marginX);
    shadow->SetImageMarginY(found->marginY);
    shadow->SetImageWidth(found->width);
    shadow->SetImageHeight(found->height);
    return nullptr;
}

CImage* MakeParameterImage(CStackPainter& painter, int32_t, int32_t block, CImage* found) {
    if (found != nullptr && block >= 0 && block < 4) {
        if (painter.context.masks[block] != found) ReleaseImage(painter.context.masks[block]);
        painter.context.masks[block] = found;
    }
    return nullptr;
}

} // namespace glyphs
