// The painter set's ownership of its painters and its grid record.
#include "title/glyphs/paint/Painter.h"

namespace glyphs {

CPainter::~CPainter() {
    for (CColorApplicator*& painter : slots) {
        delete painter;
        painter = nullptr;
    }
}

void CPainter::AttachGrid(uint16_t* attached, int32_t width, int32_t height) {
    grid = attached;
    gridWidth = width;
    gridHeight = height;
    unitsPerRow = 4 * width;
    wordsPerRow = 2 * width;
    row = attached;
}

} // namespace glyphs
