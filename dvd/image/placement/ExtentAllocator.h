// The placement of every file of a disc image: first sectors of file data and resource areas, the DVD
// and (S)VCD orders, the layer break of a two-layer DVD, and the final overlap check.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dvd/image/DirEntryInfo.h"
#include "dvd/schemas/image/ImageEditors.h"

namespace DravelCore {
class SVCDEditorBase;
}

// Disc addresses an (S)VCD build recorded in its control files (sectors counted from the start of the
// disc, 150 before the image's sector 0): where the segment area starts, and the start sector of each
// MPEG track in the order of the track folder.
struct RecordedCDAddresses {
    uint32_t firstSegmentAddress = 0;
    std::vector<uint32_t> trackStartSectors;
};

// The addresses of the project's "SVCD" node: "FirstSegmentAddress" and the "StartSector" of every
// track that is not a segment item, in "SVCDTracks" order.
RecordedCDAddresses ReadRecordedCDAddresses(DravelCore::SVCDEditorBase& svcd);

// Places the files of one image directory tree. Sectors are 2048-byte logical sectors of the image.
// Extents already written stay in the tree when an error is thrown.
class ExtentAllocator {
public:
    // `firstFreeSector`: the first sector after the volume structures. The options are read from
    // `script` when the placement runs.
    ExtentAllocator(const Image::ImageScript& script, uint32_t firstFreeSector);
    ~ExtentAllocator();
    ExtentAllocator(const ExtentAllocator&) = delete;
    ExtentAllocator& operator=(const ExtentAllocator&) = delete;

    // An (S)VCD image places its control files, segment items and tracks at the sectors the build
    // recorded (image sector = disc address - 150); they must be given before AssignExtents of an
    // (S)VCD tree, which otherwise raises KV_X ('KVer', 1).
    void SetRecordedCDAddresses(const RecordedCDAddresses& addresses);

    // Gives every file of the tree below `root` its extent (and resource extent), then plans the layer
    // break of a two-layer DVD. Errors (KV_X 'DVer'): -27303 for files of AUDIO_TS or VIDEO_TS outside
    // the DVD order; -27313 when a two-layer volume fits on one layer; -27317 (a file error naming the
    // file) when the break would fall inside an AV file; -19024 (naming the file) when a file would
    // end beyond sector 2^32 or a recorded (S)VCD address lies below what is already placed; the
    // standard runtime error "Entry Not Found" when the PSD (or an SVCD's SEARCH.DAT or TRACKS.SVD)
    // is missing from the control folder.
    void AssignExtents(Image::DirEntry& root);

    // Fills `files` with every file below `root` (folders left out), sorted by extent, and raises the
    // file error -19024 ("Internal Software Error") naming the first of two files that overlap.
    void CheckExtents(Image::DirEntry& root, std::vector<Image::DirEntryInfo>& files);

    // The next free sector (after AssignExtents: the end of the data).
    uint32_t GetCounter() const noexcept { return counter_; }
    // The first sector of layer 1 (0 unless a two-layer DVD was planned).
    uint32_t GetLayerBreak() const noexcept { return layerBreak_; }
    // The sectors every file was moved by while the layer break was planned.
    uint32_t GetShift() const noexcept { return shift_; }
    // The first information file of a DVD folder had an extent already (a second layout).
    bool IsFixed() const noexcept { return fixed_; }

private:
    void PlaceFile(Image::DirEntry& entry, uint32_t requested);
    bool PlaceNamed(Image::DirEntry& folder, const std::string& name, uint32_t requested);
    void Advance(Image::DirEntry& entry, uint64_t sectors);
    void PlaceVideo(Image::DirEntry& folder);
    void PlaceAudio(Image::DirEntry& folder);
    void PlaceTitleSets(Image::DirEntry& folder, const std::string& prefix, const std::string& extension);
    void RequireAllPlaced(Image::DirEntry& folder);
    void PlaceRequested(Image::DirEntry& entry, uint64_t sector);
    void PlaceCD(Image::DirEntry& root, bool isSVCD);
    void PlaceByLevel(Image::DirEntry& root);
    void PlanLayerBreak(Image::DirEntry& root);

    uint32_t counter_;
    uint32_t layerBreak_ = 0;
    uint32_t shift_ = 0;
    bool fixed_ = false;
    Image::ImageScript script_;
    std::unique_ptr<Image::DirEntryInfo> audio_;
    std::unique_ptr<Image::DirEntryInfo> video_;
    std::unique_ptr<Image::DirEntryInfo> control_;
    std::unique_ptr<Image::DirEntryInfo> tracks_;
    std::unique_ptr<Image::DirEntryInfo> segments_;
    bool hasRecorded_ = false;
    RecordedCDAddresses recorded_;
};
