// The builder of one program chain's information record (PGCI): set up from the planned program-chain
// node and the project's program chain of the same name, run once when its table is built and finished
// once after the volume has been placed.
#pragma once

#include <cstdint>
#include <memory>

class CPGCNode;
class CVolumeNode;
class PGCEditor;
class PGCI;

class PGCInfoBuilder {
public:
    // Information-file kinds.
    static constexpr int32_t kManager = 1;
    static constexpr int32_t kTitleSet = 2;

    // Keeps the arguments (none is owned) and binds an editor to the project's program chain whose name
    // is the node's Ref (an unbound editor when the project has none: its first use then raises the
    // editor framework's error).
    PGCInfoBuilder(CVolumeNode& context, PGCI& record, CPGCNode& node, bool ntsc, int32_t kind);
    PGCInfoBuilder(const PGCInfoBuilder&) = delete;
    PGCInfoBuilder& operator=(const PGCInfoBuilder&) = delete;
    // Deletes the editor.
    ~PGCInfoBuilder();

    // The steps, in this order: CheckTimeInterval, FillGeneralInformation, the command table and program
    // map sizes, BuildCellTables. Errors propagate.
    void Run();
    // After placement: a chain without cell playback table gets a zero palette; then its commands are
    // compiled into its command table.
    void Finish();

    // Keeps the chain's "timeInterval" only for a sequential title chain of a one-chain title type whose
    // duration holds the interval at least once; otherwise the interval becomes 0 and user operation 0
    // (time play and time search) is prohibited. Changes the project.
    void CheckTimeInterval();
    // PGC_GI: playback time, user operations, stream controls, next / previous / go-up chain numbers,
    // playback mode, still time and palette.
    void FillGeneralInformation();
    // C_PBIT and C_POSIT from the node's programs and cells.
    void BuildCellTables();

    CVolumeNode& Context() const noexcept { return context_; }
    PGCI& Record() const noexcept { return record_; }
    CPGCNode& Node() const noexcept { return node_; }
    PGCEditor& Editor() const noexcept { return *editor_; }
    bool IsNTSC() const noexcept { return ntsc_; }
    int32_t Kind() const noexcept { return kind_; }

private:
    CVolumeNode& context_;
    PGCI& record_;
    CPGCNode& node_;
    std::unique_ptr<PGCEditor> editor_;
    bool ntsc_;
    int32_t kind_;
};
