// The (S)VCD formatter: its volume plan, the per-track pack plans, the track sector writers the
// image's content streams read, the project queries of its build and the writing of the files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dvd/platform/base/streams/CountedPtr.h"
#include "dvd/vcd/control/SVCDUnits.h"
#include "dvd/vcd/plan/SVCDMuxPlanner.h"

class DREditor;
class EditorBase;
class ListIDEditor;
class PGCEditor;
class SVCDPlayListEditor;
class SVCDSelectListEditor;
class SVCDTrackSectorWriter;
class SVCDVolumePlan;
class Tickler;

// Where the next list of the play sequence goes: the last list ID given out (IDs start at 1) and the
// next free positions, in 8-byte units, in the play sequence file and its extended form (VCD).
struct SVCDListPositions {
    uint32_t listCounter = 0;
    uint32_t psdOffset = 0;
    uint32_t psdXOffset = 0;
};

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
    // planned as far as it goes, its chain's sources are marked for transcoding at the project's
    // rates (a video the fit check marked keeps the disc kind's rate), and the tracks after it are
    // planned too; then KV_X 'DVer' -50000 ("Bitrate is too high and VCD formatting failed") is raised
    // once. Otherwise the last track's status (0).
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

    // Fills the play sequence of the "SVCD" node: a selection list per menu with buttons, per chapter
    // a menu leads to (no default menu) and a play list per title entry a menu leads to, the list-ID
    // table, the links between the lists, "MaxListID", "MaxSegmentNumber", "PSDSize", "PSD_XSize"
    // and "FirstSegmentAddress", and the timing of every list. A project whose menus chain through
    // next or previous references gets the chained shape instead. Editor errors pass through (a
    // button whose command names no program chain, a chain without its track).
    void BuildPlaySequence();
    // The play sequence of a main menu, its chain of index pages (nine selections a page) and one
    // slideshow: one play list per picture and one for the whole show. A project without a first-play
    // target, another menu, a slideshow or enough index pages raises KV_X 'DVer' -50003 before any
    // list is made.
    void BuildChainedPlaySequence();
    // Whether a menu visited by the project's menu iterator has a next or previous reference.
    bool HasPGCChaining();

    // Empties the play sequence's lists, resets the positions and play-item counters and enters the
    // list-ID table's first element. Then, at the end: "MaxListID", "MaxSegmentNumber" (the segment
    // items' 150-sector units), "PSDSize" and "PSD_XSize" ((offset + 1) x 8 bytes) and
    // "FirstSegmentAddress" (the PSD's 2048-byte sectors + 334, rounded up to a multiple of 150).
    void StartPlaySequence(SVCDListPositions& at);
    void FinishPlaySequence(const SVCDListPositions& at);
    // Each appends a list to the "SVCD" node, binds `out` to it, gives it the next list ID and a
    // "ListID" element at the current positions, and advances the positions by its size. The
    // chain's first track (for AddItemPlayList, its segment item of that stream number) is looked up
    // in "SVCDTracks"; a missing one raises the list's index error.
    void AddMenuSelectList(PGCEditor& pgc, uint32_t pgcIndex, SVCDListPositions& at,
                           SVCDSelectListEditor& out);
    void AddEntrySelectList(PGCEditor& pgc, uint32_t pgcIndex, uint32_t entryIndex, SVCDListPositions& at,
                            SVCDSelectListEditor& out);
    void AddTitlePlayList(PGCEditor& pgc, uint32_t pgcIndex, uint32_t entryIndex, SVCDListPositions& at,
                          SVCDPlayListEditor& out);
    void AddItemPlayList(PGCEditor& pgc, uint32_t pgcIndex, uint32_t entryIndex, SVCDListPositions& at,
                         SVCDPlayListEditor& out);

    // The first menu (program-chain order) one of whose buttons has a command to this chain and entry
    // point (node names compared exactly); an unbound editor when none has.
    PGCEditor FindMenuLinkingTo(PGCEditor& pgc, const EditorBase& entryPoint);
    // The "ListID" element of the menu's first selection list; unbound when it has none.
    ListIDEditor GetMenuListID(PGCEditor& menu);
    // The menu's selections, return, next, previous and time-out links from its buttons in selection
    // order. A button whose first command names no program chain raises the editors' error.
    void LinkMenuSelectList(PGCEditor& menu);
    // Return, time-out, next and previous links of the chapter selection list of title entry `entry`.
    void LinkEntrySelectList(PGCEditor& title, uint32_t titleIndex, uint32_t entry);
    // Links from the end of a title to the chain its first post command names.
    void LinkTitlePlayList(PGCEditor& title);

    // Play-item numbers of the next MPEG track, entry and segment play item of the play sequence.
    uint32_t nextTrackItem = 2;
    uint32_t nextEntryItem = 100;
    uint32_t nextSegmentItem = 1000;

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
    static uint32_t SegmentUnits(uint32_t sectors) { return SVCDSegmentUnits(sectors); }

    std::unique_ptr<SVCDVolumePlan> ownedPlan_;
    SVCDVolumePlan* plan_;
};

// The folder name of the project's volume in a build: its "DVDVolume" volume name (narrowed), except
// that the default name "DVDVolume" becomes "SVDVolume" on an SVCD (project type 1) and "VCDVolume"
// otherwise.
std::string SVCDBuildVolumeName(DREditor& project);

// The number of buttons of a menu chain (VMGM or VTSM): the items with a highlight layer of the menu
// behind its menu track; 0 for any other chain and for a menu without a menu session file.
uint32_t MenuButtonCount(PGCEditor& pgc);
