// The builder of one program chain's information record (PGCI) from the planned volume tree and the
// project's program chain: general part, command table, program map, cell playback and cell position
// tables.
#pragma once

#include <cstdint>
#include <memory>

class CPGCNode;
class CVolumeNode;
class PGCEditor;
class PGCI;

// Made by the table builders, one per program chain they put into a table, and held until their finish
// step. Run once when made, Finish once after the volume's sectors are known. The record, the node and
// the volume are views that must outlive the builder; the program-chain editor is owned. Not copyable.
class PGCInfoBuilder {
public:
    // Information-file kinds.
    static constexpr int32_t kManagerFile = 1;
    static constexpr int32_t kTitleSetFile = 2;

    // Stores the arguments and binds an owned editor to the project's program chain named as the node
    // (unbound when the project has none of that name). `ntsc`: the domain's video format code is 2.
    PGCInfoBuilder(CVolumeNode& context, PGCI& pgci, CPGCNode& node, bool ntsc, int32_t kind);
    ~PGCInfoBuilder();
    PGCInfoBuilder(const PGCInfoBuilder&) = delete;
    PGCInfoBuilder& operator=(const PGCInfoBuilder&) = delete;

    // The first pass, in this order: CheckTimeInterval, FillGeneralInformation, SizeCommandTable and
    // SizeProgramMap (CommandTables.h), BuildCellTables.
    void Run();
    // The final pass: without a cell playback table the 16 palette entries become Y, Cr, Cb 0; then
    // every command is compiled into the command table (CompileCommandTable).
    void Finish();

    // Whether the chain keeps the time-search interval the project gave it.
    void CheckTimeInterval();
    // The general part PGC_GI.
    void FillGeneralInformation();
    // The cell playback and cell position tables, one entry per cell entry of the planned chain: block
    // type and mode, flags, playback time, the sectors of the cell's VOBUs, VOB and cell identifiers.
    // More than 255 cells raise pgc_error "More than 255 cells in PGC." with the chain's context; a chain
    // without cells gets neither table.
    void BuildCellTables();

    CVolumeNode& Context() const noexcept { return context_; }
    PGCI& Record() const noexcept { return pgci_; }
    CPGCNode& Node() const noexcept { return node_; }
    PGCEditor& Chain() const noexcept { return *pgc_; }
    bool IsNTSC() const noexcept { return ntsc_; }
    int32_t FileKind() const noexcept { return kind_; }

private:
    CVolumeNode& context_;
    PGCI& pgci_;
    CPGCNode& node_;
    std::unique_ptr<PGCEditor> pgc_;
    bool ntsc_;
    int32_t kind_;
};
