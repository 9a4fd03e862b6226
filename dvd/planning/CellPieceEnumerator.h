// The cell pieces one block of a VOB set contributes to a cell address table.
#pragma once

#include <cstdint>

class BSPMolecule;
class CBlockNode;

// Stores one piece into a cell address table record: (record, piece number, VOB identifier, cell
// identifier, first sector, last sector).
using CellPieceStore = void (*)(BSPMolecule& record, uint32_t piece, uint32_t vobId, uint32_t cellId,
                                uint32_t firstSector, uint32_t lastSector);

// A block that is neither interleaved nor multi-angle contributes one piece per cell. An interleaved or
// multi-angle block contributes one piece per interleaved unit and cell it touches, each with the
// unit's whole sector range (when a VOB's first cell has no VOBUs, one piece per cell). The block is a
// view that must outlive the enumerator.
class CellPieceEnumerator {
public:
    // The next piece is number piecesBefore + 1.
    CellPieceEnumerator(const CBlockNode& block, uint32_t piecesBefore);

    // The number of pieces Enumerate stores.
    uint32_t CountPieces() const;
    // Calls store once per piece, numbering pieces on from the next piece number.
    void Enumerate(CellPieceStore store, BSPMolecule& record);

    uint32_t NextPiece() const noexcept { return next_; }

private:
    const CBlockNode& block_;
    uint32_t next_;
};

// The body of a store function: clears the table's piece and sets its VOB and cell identifiers and its
// first and last sectors.
template <class Piece>
void StoreCellPiece(Piece& piece, uint32_t vobId, uint32_t cellId, uint32_t firstSector,
                    uint32_t lastSector) {
    piece.Clear();
    piece.vobId.Set(vobId);
    piece.cellId.Set(cellId);
    piece.firstSector.Set(firstSector);
    piece.lastSector.Set(lastSector);
}
