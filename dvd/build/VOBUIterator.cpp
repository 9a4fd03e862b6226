// VOBU and leaf iterators over the cells of a planned VOB.
#include "dvd/build/VOBUIterator.h"

#include "dvd/build/VobNodes.h"
#include "dvd/tree/diagnostics/KV_X.h"

// Steps through a VOB's VOBUs as a pair of indices, the cell and the VOBU within it, over a node
// tree it points to but does not own. Each move compares the indices with the tree's current
// sizes. LeafIterator wraps such an iterator on the heap, adds a signed count of its moves from
// the starting point, and also works without one.
VOBUIterator::VOBUIterator(CVNode& vob, bool fromEnd) : vob_(&vob) {
    const std::size_t cells = vob.Cells().size();
    if (cells == 0) ThrowDVDErrMsg(-1, "VOBUIterator constructed on an unplanned VOB.");
    cell_ = fromEnd ? cells - 1 : 0;
    if (VOBUsIn(cell_) == 0) ThrowDVDErrMsg(-1, "VOBUIterator constructed on an unplanned VOB.");
    vobu_ = fromEnd ? VOBUsIn(cell_) : 0;
}

std::size_t VOBUIterator::VOBUsIn(std::size_t cell) const {
    return vob_->Cells()[cell].VOBUs().size();
}

CVobuNode& VOBUIterator::Current() const {
    if (vobu_ >= VOBUsIn(cell_)) ThrowDVDErrMsg(-1, "VOBUIterator dereferenced at its end.");
    return vob_->Cells()[cell_].VOBUs()[vobu_];
}

CCellNode& VOBUIterator::Cell() const {
    return vob_->Cells()[cell_];
}

bool VOBUIterator::AtEnd() const {
    return vobu_ >= VOBUsIn(cell_);
}

VOBUIterator& VOBUIterator::Next() {
    cellStart_ = 0;
    if (vobu_ >= VOBUsIn(cell_)) return *this;
    // With cells of 2, 0 and 3 VOBUs, a step from cell 0, VOBU 1 makes the index 2, passes through
    // the empty cell 1 and lands on cell 2, VOBU 0.
    ++vobu_;
    // Cells without VOBUs are stepped over; the last cell keeps the past-the-end position.
    while (vobu_ >= VOBUsIn(cell_) && cell_ + 1 < vob_->Cells().size()) {
        ++cell_;
        vobu_ = 0;
        cellStart_ = 1;
    }
    return *this;
}

VOBUIterator& VOBUIterator::Previous() {
    cellStart_ = 0;
    if (vobu_ > 0) {
        --vobu_;
        return *this;
    }
    // The search runs on a copy of the index, so the position stays unchanged when every earlier
    // cell is empty.
    std::size_t cell = cell_;
    while (cell > 0) {
        --cell;
        if (VOBUsIn(cell) > 0) {
            cell_ = cell;
            vobu_ = VOBUsIn(cell) - 1;
            cellStart_ = 1;
            return *this;
        }
    }
    return *this;
}

VOBUIterator VOBUIterator::operator++(int) {
    VOBUIterator old = *this;
    Next();
    return old;
}

VOBUIterator VOBUIterator::operator--(int) {
    VOBUIterator old = *this;
    Previous();
    return old;
}

LeafIterator::LeafIterator(CVNode& vob, bool fromEnd) : it_(std::make_unique<VOBUIterator>(vob, fromEnd)) {}

// Copies deeply: both iterators then move independently over the same VOB.
LeafIterator::LeafIterator(const LeafIterator& other)
    : it_(other.it_ ? std::make_unique<VOBUIterator>(*other.it_) : nullptr), position_(other.position_) {}

LeafIterator& LeafIterator::operator=(const LeafIterator& other) {
    if (this != &other) {
        it_ = other.it_ ? std::make_unique<VOBUIterator>(*other.it_) : nullptr;
        position_ = other.position_;
    }
    return *this;
}

// The count changes on every call, even when the wrapped iterator stays at its end.
void LeafIterator::Next() {
    ++position_;
    if (it_) it_->Next();
}

void LeafIterator::Previous() {
    --position_;
    if (it_) it_->Previous();
}

CVobuNode& LeafIterator::Current() const {
    if (!it_) ThrowDVDErrMsg(-1, "Dereferenced NULL LeafIterator.");
    return it_->Current();
}

bool LeafIterator::AtBegin() const {
    return it_ ? it_->AtBegin() : position_ == 0;
}

// Without an iterator, a count of 0 is the beginning and any other count is the end.
bool LeafIterator::AtEnd() const {
    return it_ ? it_->AtEnd() : position_ != 0;
}
