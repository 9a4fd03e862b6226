// Walks the VOBUs of a planned VOB across its cells, forwards and backwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class CCellNode;
class CVNode;
class CVobuNode;

// A position among the VOBUs of one VOB: a cell index and a VOBU index within it. The VOB's cells and
// VOBUs must not be added to or removed while the iterator is used.
class VOBUIterator {
public:
    // fromEnd false: the first VOBU of the first cell; true: one past the last VOBU of the last cell.
    // KV_X 'DVer' -1 "VOBUIterator constructed on an unplanned VOB." when that cell holds no VOBU (or
    // the VOB has no cell).
    VOBUIterator(CVNode& vob, bool fromEnd);

    // The VOBU under the iterator; KV_X 'DVer' -1 "VOBUIterator dereferenced at its end." at an end.
    CVobuNode& Current() const;
    CVobuNode* operator->() const { return &Current(); }
    CVobuNode& operator*() const { return Current(); }
    CCellNode& Cell() const;
    std::size_t CellIndex() const noexcept { return cell_; }

    // Forward: past a cell's last VOBU into the next cell's first (setting the at-cell-start flag), but
    // past the last cell stays one past its last VOBU. Nothing more at that end.
    VOBUIterator& Next();
    // Backward: from a cell's first VOBU to the previous cell's last (setting the flag). Nothing at the
    // first VOBU of the first cell.
    VOBUIterator& Previous();
    VOBUIterator& operator++() { return Next(); }
    VOBUIterator& operator--() { return Previous(); }
    VOBUIterator operator++(int);
    VOBUIterator operator--(int);

    bool AtBegin() const noexcept { return cell_ == 0 && vobu_ == 0; }
    // One past the last VOBU of the cell it is in.
    bool AtEnd() const;
    // The last move crossed into a new cell.
    bool AtCellStart() const noexcept { return cellStart_ != 0; }

    bool operator==(const VOBUIterator& other) const noexcept {
        return vob_ == other.vob_ && cell_ == other.cell_ && vobu_ == other.vobu_;
    }

private:
    std::size_t VOBUsIn(std::size_t cell) const;

    CVNode* vob_;
    std::size_t cell_ = 0;
    std::size_t vobu_ = 0;
    uint8_t cellStart_ = 0;
};

// A VOBU iterator with a position count, or an empty one.
class LeafIterator {
public:
    LeafIterator() = default;
    LeafIterator(CVNode& vob, bool fromEnd);
    LeafIterator(const LeafIterator& other);
    LeafIterator& operator=(const LeafIterator& other);

    void Next();
    void Previous();
    // KV_X 'DVer' -1 "Dereferenced NULL LeafIterator." without an iterator.
    CVobuNode& Current() const;
    bool AtBegin() const;
    bool AtEnd() const;
    int32_t Position() const noexcept { return position_; }

private:
    std::unique_ptr<VOBUIterator> it_;
    int32_t position_ = 0;
};
