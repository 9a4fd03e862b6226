// The writers of the (S)VCD control files: the shared writer interface and the eight writers a volume
// plan owns, one per file (INFO, LOT, LOT_X, SEARCH, ENTRIES, TRACKS, PSD, PSD_X).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "dvd/platform/base/geometry/Rectangles.h"

class SVCDVolumePlan;
class PGCEditor;
class PLAY_LIST;
class SELECT_LIST;
class SVCDPlayListEditor;
class SVCDSelectListEditor;
class SVD_ENTRIES;
class SVD_INFO;
class SVD_LOT;
class SVD_SEARCH;
class SVD_TRACKS;

// One control file. Prepare builds the content from the plan's project once every sector address of
// the volume is known; WriteTo, Write and GetSize may then be called any number of times and always
// give the same bytes. A writer lives as long as its plan and is never copied.
class SVCDBaseWriter {
public:
    explicit SVCDBaseWriter(SVCDVolumePlan* plan) noexcept : plan(plan) {}
    SVCDBaseWriter(const SVCDBaseWriter&) = delete;
    SVCDBaseWriter& operator=(const SVCDBaseWriter&) = delete;
    virtual ~SVCDBaseWriter();

    virtual void Prepare() = 0;
    // Exactly the file's bytes, into a binary stream.
    virtual void WriteTo(std::ostream& out) = 0;
    // The file at its path in the volume folder, created or truncated.
    virtual void Write() = 0;
    // The number of bytes WriteTo writes.
    virtual uint32_t GetSize() = 0;

protected:
    // The file's bytes (WriteTo) into the file at `path`, created or truncated; with `emptyFirst` the
    // file is first created empty and closed, then opened for appending (the two-step form of the play
    // sequence files: the result is the same). A file that cannot be created or written raises KV_X
    // ('DVer', the file layer's code, or -19013 for a short write).
    void WriteFileAt(const std::string& path, bool emptyFirst);
    // The file name of the volume's kind: `svcdName` for an SVCD, else `vcdName`.
    std::string NameForKind(const char* svcdName, const char* vcdName) const;

    SVCDVolumePlan* plan; // the owning plan (not owned)
};

// The writers of the volume's files, one class per file; each writes its own file name in the control
// folder ("EXT" for LOT_X and PSD_X). A writer that owns a record makes it, attached to its own zeroed
// buffer, in its constructor (KV_X 'KVer' 1 when it cannot be made); until Prepare the record holds
// zeros. Prepare builds the content from the project's "SVCD" description.
#define SVCD_WRITER_OPERATIONS                                                                               \
    void Prepare() override;                                                                                 \
    void WriteTo(std::ostream& out) override;                                                                \
    void Write() override;                                                                                   \
    uint32_t GetSize() override;

// INFO.SVD / INFO.VCD: one 2048-byte sector. Prepare sets the project's "AlbumSetSeqNumber" to 0. A
// volume of more MPEG tracks than the video standard bits describe (104), or whose segment items need
// more segments than the table holds (1980), is refused with KV_X 'DVer' -1 before anything changes.
class SVCDInfoWriter : public SVCDBaseWriter {
public:
    explicit SVCDInfoWriter(SVCDVolumePlan* plan);
    ~SVCDInfoWriter() override;
    SVCD_WRITER_OPERATIONS

private:
    std::unique_ptr<SVD_INFO> record_;
};

// ENTRIES.SVD / ENTRIES.VCD: one 2048-byte sector of at most 500 entry points; more are refused with
// KV_X 'DVer' -1 naming the limit.
class SVCDEntriesWriter : public SVCDBaseWriter {
public:
    explicit SVCDEntriesWriter(SVCDVolumePlan* plan);
    ~SVCDEntriesWriter() override;
    SVCD_WRITER_OPERATIONS

private:
    std::unique_ptr<SVD_ENTRIES> record_;
};

// LOT.SVD / LOT.VCD: the 65536-byte list-ID offset table from the "ListIDOffset" of each "SVCDLot"
// entry (0xFFFF for list ids without an entry; the last word is always 0).
class SVCDLotWriter : public SVCDBaseWriter {
public:
    explicit SVCDLotWriter(SVCDVolumePlan* plan);
    ~SVCDLotWriter() override;
    SVCD_WRITER_OPERATIONS

protected:
    // Fills the table from "ListIDOffsetX" when `extended`, else from "ListIDOffset".
    void PrepareTable(bool extended);

private:
    std::unique_ptr<SVD_LOT> record_;
};

// LOT_X.VCD in "EXT", from "ListIDOffsetX"; a VCD's file only.
class SVCDLotXWriter : public SVCDLotWriter {
public:
    using SVCDLotWriter::SVCDLotWriter;
    void Prepare() override;
    void Write() override;
};

// PSD.SVD / PSD.VCD: the play sequence descriptor. Prepare turns the project's selection and play lists
// (by list id, from 1 up to the "SVCDLot" count) into records; each selection list of a menu takes the
// menu's button rectangles in selection order, and carries them as an area block after the list on
// an SVCD and in the extended file. Every list is padded to a multiple of 8 bytes; the end list closes
// the file.
class SVCDPSDWriter : public SVCDBaseWriter {
public:
    explicit SVCDPSDWriter(SVCDVolumePlan* plan);
    ~SVCDPSDWriter() override;
    SVCD_WRITER_OPERATIONS

protected:
    // The writer of PSD_X.VCD: list type 0x1A for selection lists, the X offsets, areas on every menu.
    SVCDPSDWriter(SVCDVolumePlan* plan, bool extendedFile);

    // The button rectangles of the menu chain `pgc`, in selection order, in pixels of the default
    // menu frame; none when the menu behind its background session file is not valid.
    virtual void CollectButtonBounds(PGCEditor& pgc, std::vector<PixelRect>& out);

private:
    // A selection list with its area block (empty when the list carries no areas).
    struct SelectionEntry {
        std::shared_ptr<SELECT_LIST> list;
        std::vector<uint8_t> areas;
    };
    void AddSelectionList(SVCDSelectListEditor& source);
    void AddPlayList(SVCDPlayListEditor& source);

    std::vector<SelectionEntry> selectionLists;
    std::vector<std::shared_ptr<PLAY_LIST>> playLists;
    uint8_t endList[8] = {};
    bool isSVCD;
    bool extended = false;
};

// PSD_X.VCD in "EXT"; a VCD's file only.
class SVCDPSDXWriter : public SVCDPSDWriter {
public:
    explicit SVCDPSDXWriter(SVCDVolumePlan* plan) : SVCDPSDWriter(plan, true) {}
};

// SEARCH.DAT; an SVCD's file only, 13 + 3 n bytes, not padded. Its content comes from the volume's
// scan points, so Prepare does nothing and PrepareScanPoints takes its place; that also stores the
// file's sector count as the project's "SearchSectors".
class SVCDSearchWriter : public SVCDBaseWriter {
public:
    explicit SVCDSearchWriter(SVCDVolumePlan* plan);
    ~SVCDSearchWriter() override;
    SVCD_WRITER_OPERATIONS
    // Scan points at the absolute sector addresses, in the order given.
    virtual void PrepareScanPoints(const std::vector<uint32_t>& sectors);

private:
    std::unique_ptr<SVD_SEARCH> record_;
};

// TRACKS.SVD; an SVCD's file only: playing time and stream contents of each MPEG track, padded to
// whole 2048-byte sectors. Prepare stores the file's sector count as the project's "TracksSectors".
class SVCDTracksWriter : public SVCDBaseWriter {
public:
    explicit SVCDTracksWriter(SVCDVolumePlan* plan);
    ~SVCDTracksWriter() override;
    SVCD_WRITER_OPERATIONS

private:
    std::unique_ptr<SVD_TRACKS> record_;
};

#undef SVCD_WRITER_OPERATIONS
