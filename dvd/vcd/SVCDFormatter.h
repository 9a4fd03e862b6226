// The (S)VCD formatter: its volume plan, the per-track pack plans, the track sector writers the
// image's content streams read, the project queries of its build and the writing of the files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dvd/platform/streams/CountedPtr.h"
#include "dvd/vcd/plan/SVCDMuxPlanner.h"

class DREditor;
class EditorBase;
class PGCEditor;
class SVCDTrackSectorWriter;
class SVCDVolumePlan;
class Tickler;

// Lays out one (S)VCD. This form works over a volume plan it does not own (may be null) and the
// per-track lists below, one list per element of the project's "SVCDTracks", indexed alike.
class CSVCDFormatter {
public:
    explicit CSVCDFormatter(SVCDVolumePlan* plan) noexcept;
    // The formatter of one build of the project: makes and owns its volume plan, set up in the
    // project's folder under the volume name (a name "DVDVolume" becomes "SVDVolume" on an SVCD and
    // "VCDVolume" on a VCD; the volume folder is rebuilt), and starts the project's "SVCD" node
    // afresh keeping "VCDCompliance" and "HasDefaultMenu" (the latter only when exactly one menu
    // has buttons). File and editor errors pass through.
    explicit CSVCDFormatter(const DREditor& project);
    CSVCDFormatter(const CSVCDFormatter&) = delete;
    CSVCDFormatter& operator=(const CSVCDFormatter&) = delete;
    virtual ~CSVCDFormatter();

    // The track sector writer of the MPEG track or segment item file `fileName` (a bare file name as
    // the volume plan names it), in a counted holder whose last owner frees it. Segment items are
    // numbered in "SVCDTracks" order, each taking as many numbers as it has 150-sector units. A name
    // that is no track file raises KV_X 'DVer' -19024; a track without its lists 'KVer' 1.
    virtual CountedPtr<SVCDTrackSectorWriter> OpenTrackFile(const std::string& fileName);
    // Writes every track into its AVSEQ or ITEM file in "SVCDTracks" order with progress over all
    // sectors. Writer and file errors raise their KV_X.
    void WriteTrackData(const Tickler& progress);
    // The disc's size in sectors: 450, plus each segment item's sectors rounded up to 150, plus each
    // MPEG track's sectors and 225 (VCD) or 150 (SVCD).
    uint32_t GetTotalSectors();
    SVCDVolumePlan* GetVolumePlan() const noexcept { return plan_; }
    // The program chains whose MenuButtonCount is not 0.
    int32_t CountMenusWithButtons();

    // Makes the track list: first every VTSM menu chain with buttons, then every title chain, in
    // program-chain order (AddTracksForPGC). 0.
    int32_t BuildTracks();
    // Plans every track of "SVCDTracks" into the per-track lists below (replacing them), adds its
    // "AVTrack" elements and stores its sector count. A track whose data would arrive late is still
    // planned as far as it goes and the others after it too; then KV_X 'DVer' -50000 ("Bitrate is
    // too high and VCD formatting failed") is raised once. Otherwise the last track's status (0).
    // Errors of the planners and session files pass through.
    int32_t Multiplex(const Tickler& progress);

    // Gives every MPEG track its "StartSector" and its entry points their "SectorAddress", counting
    // from "FirstSegmentAddress" + 150 x "MaxSegmentNumber" + 150 (SVCD) or 180 (VCD) with a gap of 150
    // (SVCD) or 225 (VCD) after each track; offsets beyond a track's entry points are ignored. Then
    // the control-file writers prepare their records: INFO, LOT, LOT_X (VCD), ENTRIES, SEARCH with
    // the scan points and TRACKS (SVCD), PSD, PSD_X (VCD). The tickler is not used.
    void AssignStartSectors(const Tickler& progress);

    // Appends the chain's segment play items (a menu or a slideshow with video: one item per still,
    // one for motion video) or its one MPEG track to the project's "SVCDTracks", numbering them with
    // the counters below, and stores both counts on the "SVCD" node. On a VCD two 704-pixel-wide
    // pictures raise KV_X 'DVer' -50002 before anything is appended; a segment whose session file
    // yields no stream object raises 'KVer' 1. Needs a plan.
    void AddTracksForPGC(PGCEditor& pgc, uint32_t pgcIndex);

    // Segment play items and MPEG tracks made so far; the button count given to menu items (0).
    uint32_t spItemCount = 0;
    uint32_t avTrackCount = 0;
    uint32_t menuButtonCount = 0;
    // Bytes added to the video buffer of motion menus and titles when they are multiplexed: the
    // smallest allowance with which the chain last multiplexed fits (VCDMuxFitter); 0 when none did,
    // and then the chain's video is marked for transcoding.
    uint32_t bufferAllowance = 0;

    // Per track: the pack plan, the entry-point and half-second scan offsets, the I-picture sectors
    // and the five-second points, as the multiplex planner made them.
    std::vector<std::vector<SVCDPackInfo>> sectorPlans;
    std::vector<std::vector<uint32_t>> entryOffsets;
    std::vector<std::vector<uint32_t>> scanOffsets;
    std::vector<std::vector<uint32_t>> iPictureOffsets;
    std::vector<std::vector<uint32_t>> fiveSecondOffsets;

    // The index among the project's program chains of the first whose node name is the editor's; -1
    // when none is. Needs a plan.
    int32_t FindPGCIndex(const EditorBase& editor);
    // Whether the chain plays as a movie: its video's first segment is motion video (stream class
    // 0x1xxxx) or the chain is a dummy movie; otherwise its slideshow flag. A segment whose stream
    // cannot be opened raises the session-file manager's error, no stream object KV_X 'KVer' 1.
    bool IsMoviePGC(PGCEditor& pgc);
    // Writes the plan's control files of the volume's kind in their order: INFO, LOT, LOT_X (VCD),
    // ENTRIES, SEARCH and TRACKS (SVCD), PSD, PSD_X (VCD).
    void WriteControlFiles();

private:
    // The writer of track j; 'KVer' 1 when the lists hold no entry for it.
    SVCDTrackSectorWriter* MakeSectorWriter(uint32_t j);
    static uint32_t SegmentUnits(uint32_t sectors) { return (sectors + 149) / 150; }

    std::unique_ptr<SVCDVolumePlan> ownedPlan_;
    SVCDVolumePlan* plan_;
};

// The number of buttons of a menu chain (VMGM or VTSM): the items with a highlight layer of the menu
// behind its menu track; 0 for any other chain and for a menu without a menu session file.
uint32_t MenuButtonCount(PGCEditor& pgc);
