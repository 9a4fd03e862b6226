// The per-layout chain default rows and a chain's leading, tab mode and tab stops as the flat interface
// reads and writes them. Rows are 0 to 7; a larger row is no row of the layout: setters write nothing to
// it and getters fill nothing from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "title/document/model/Layout.h"

namespace restrel {

// Fills the record from the row (its Alignment only when the stored value is 0 to 3); nothing for a null
// layout or record or a row out of range.
void GetChainDefaults(LayoutRecord* layout, uint32_t row, TextChainDefaults* record);
// Stores the record in the row: Alignment not in rows 6 and 7 and only when 0 to 3, the locks only in
// rows 0 and 1, booleans as 0 or 1.
void WriteChainDefaults(LayoutRecord* layout, uint32_t row, const TextChainDefaults* record);
// As SetChainDefaults when the record is given; with a tab array (16-byte tab records) the row's stops
// become the count stops the array holds. A record with version 0 leaves its stop (0, 0.0).
void WriteChainDefaultsEx(LayoutRecord* layout, uint32_t row, const TextChainDefaults* record,
                          const uint8_t* tabs, uint32_t count);

// As GetChainDefaults when the record is given; with a tab array the first min(*count, stops) stops as
// 16-byte tab records. *count becomes the row's number of stops, which is answered (0 for no row).
uint32_t GetChainDefaultsWithTabs(LayoutRecord* layout, uint32_t row, TextChainDefaults* record,
                                  uint8_t* tabs, uint32_t* count);

// The enclosing object type of the chain's first line; 0 (nothing written) for no chain, a chain without
// lines or a null output.
uint8_t GetChainEnclosingType(LayoutRecord* layout, int32_t key, int32_t* type);

// Moves a box or block line to the end of the chain's lines: it takes the chain's key, enclosing type
// and text direction from the chain's first line and that line's id as its second id, and leaves its
// render group; an emptied old chain is deleted. 0 for no such line or chain.
uint8_t MoveTextObjectToChain(LayoutRecord* layout, int32_t key, uint32_t id);

// Stores the leading; a chain of more than one line has its lines placed again and answers 1, a chain of
// one line answers 0.
uint8_t SetChainLeading(LayoutRecord* layout, int32_t key, double leading);
uint8_t GetChainLeading(LayoutRecord* layout, int32_t key, double* leading);

// The tab mode; every line of the chain is measured again and its list change noted with flag 2.
uint8_t SetChainTabMode(LayoutRecord* layout, int32_t key, int32_t mode);
uint8_t GetChainTabMode(LayoutRecord* layout, int32_t key, int32_t* mode);

// Resizes the chain's stops (new ones (0, 0.0)) when the count differs: every text object is laid out
// again and the list change noted with flag 1.
uint8_t SetChainTabCount(LayoutRecord* layout, int32_t key, uint32_t count);
// Stores one stop: index = count appends, a larger index fails. A changed stop has every line of the
// chain measured again; every success notes the list change with flag 4.
uint8_t SetChainTab(LayoutRecord* layout, int32_t key, uint32_t index, const uint8_t* record);

// The ids of a chain's lines when the snapshot was taken; lines added later are not seen.
class ChainLineSnapshot {
public:
    ChainLineSnapshot();
    ~ChainLineSnapshot();
    // False (and nothing taken) when no chain has the key or the chain has no lines.
    bool Take(LayoutRecord* layout, int32_t key);
    // 0 at the end.
    uint32_t Current() const;
    void Next();

private:
    std::vector<uint32_t> ids_;
    size_t index_ = 0;
};

} // namespace restrel
