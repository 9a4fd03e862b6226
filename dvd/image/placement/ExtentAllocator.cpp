// The placement of every file of a disc image: DVD and (S)VCD orders, level-by-level placement of the
// other files, the layer break of a two-layer DVD and the overlap check.
#include "dvd/image/placement/ExtentAllocator.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "dvd/files/FileError.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/model/SvcdModelSchemas.h"
#include "dvd/model/SvcdTrackListSchemas.h"
#include "dvd/schemas/image/ImageOptions.h"
#include "dvd/schemas/image/MasterOptions.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"
#include "dvd/vocabulary/ImageBuilderMessages.h"

namespace {

constexpr uint32_t kEccBlock = 16;             // sectors of one ECC block
constexpr uint32_t kLayer0Sectors8cm = 649414; // layer-0 capacity of an 8 cm disc
constexpr uint32_t kLayer0Sectors12cm = 2084960;
constexpr uint32_t kCDAddressOffset = 150; // disc address of the image's sector 0
constexpr uint32_t kCDItemUnit = 150;      // segment items occupy whole units of this many sectors

const TesmarMessage& PlacementMessage(int32_t code) {
    for (const TesmarMessage& record : ImageBuilderMessages::kImageBuilderMessages) {
        if (record.GetCode() == code) return record;
    }
    ThrowKVErr(1); // every code asked for is in the table
}

[[noreturn]] void PlacementFileError(int32_t code, const Image::DirEntry& entry) {
    ThrowFileErrorMessageForPath(PlacementMessage(code), Image::GetFullPath(entry));
}

uint64_t RoundUp(uint64_t value, uint64_t step) {
    return (value + step - 1) / step * step;
}

// Calls visit(file) for every file (not folder) below `root`, depth first in entry order; the open
// folders are kept in a list.
template <class Visit> void PlacementWalkFiles(Image::DirEntry& root, Visit&& visit) {
    struct Open {
        Image::DirEntryArray entries;
        uint32_t next;
    };
    std::vector<Open> open;
    open.push_back({root.GetEntries(), 0});
    while (!open.empty()) {
        if (open.back().next >= open.back().entries.GetCount()) {
            open.pop_back();
            continue;
        }
        Image::DirEntry child = open.back().entries.GetAt(open.back().next++);
        if (child.GetIsDirectory()) {
            open.push_back({child.GetEntries(), 0});
        } else if (!visit(child)) {
            return;
        }
    }
}

// Calls visit(file) for every file below `root`, level by level: the root's own files first, then the
// files of the folders one level down in tree order, and so on.
template <class Visit> void PlacementWalkLevels(Image::DirEntry& root, Visit&& visit) {
    std::vector<Image::DirEntry> level{root};
    while (!level.empty()) {
        std::vector<Image::DirEntry> next;
        for (Image::DirEntry& folder : level) {
            Image::DirEntryArray entries = folder.GetEntries();
            const uint32_t count = entries.GetCount();
            for (uint32_t i = 0; i < count; ++i) {
                Image::DirEntry child = entries.GetAt(i);
                if (child.GetIsDirectory()) {
                    next.push_back(child);
                } else {
                    visit(child);
                }
            }
        }
        level.swap(next);
    }
}

} // namespace

RecordedCDAddresses ReadRecordedCDAddresses(DravelCore::SVCDEditorBase& svcd) {
    RecordedCDAddresses addresses;
    addresses.firstSegmentAddress = svcd.GetFirstSegmentAddress();
    EditorArray<SVCDTrackEditor> tracks(svcd.GetSVCDTracksNode());
    const uint32_t count = tracks.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        const SVCDTrackEditor track = tracks.GetAt(i);
        if (!track.GetIsSPItem()) addresses.trackStartSectors.push_back(track.GetStartSector());
    }
    return addresses;
}

ExtentAllocator::ExtentAllocator(const Image::ImageScript& script, uint32_t firstFreeSector)
    : counter_(firstFreeSector), script_(script) {
    try {
        audio_ = std::make_unique<Image::DirEntryInfo>();
        video_ = std::make_unique<Image::DirEntryInfo>();
        control_ = std::make_unique<Image::DirEntryInfo>();
        tracks_ = std::make_unique<Image::DirEntryInfo>();
        segments_ = std::make_unique<Image::DirEntryInfo>();
    } catch (const std::bad_alloc&) {
        ThrowKVErr(1);
    }
}

ExtentAllocator::~ExtentAllocator() = default;

void ExtentAllocator::SetRecordedCDAddresses(const RecordedCDAddresses& addresses) {
    recorded_ = addresses;
    hasRecorded_ = true;
}

void ExtentAllocator::Advance(Image::DirEntry& entry, uint64_t sectors) {
    const uint64_t end = uint64_t{counter_} + sectors;
    if (end > UINT32_MAX) PlacementFileError(-19024, entry);
    counter_ = static_cast<uint32_t>(end);
}

void ExtentAllocator::PlaceFile(Image::DirEntry& entry, uint32_t requested) {
    const uint32_t sectors = entry.GetSectors();
    const uint32_t extent = entry.GetExtent();
    if (extent != 0) {
        const uint64_t end = uint64_t{extent} + sectors;
        if (end > UINT32_MAX) PlacementFileError(-19024, entry);
        counter_ = std::max(counter_, static_cast<uint32_t>(end));
    } else if (requested > 0) {
        entry.SetExtent(requested);
        if (requested > counter_) {
            counter_ = requested;
            Advance(entry, sectors);
        }
    } else {
        entry.SetExtent(counter_);
        Advance(entry, sectors);
    }
    // One sector of header plus the resource bytes and 50 more, in whole sectors.
    const uint32_t resourceBytes = static_cast<uint32_t>(entry.GetResourceSize());
    if (resourceBytes != 0 && entry.GetResourceExtent() == 0) {
        entry.SetResourceExtent(counter_);
        Advance(entry, (uint64_t{resourceBytes} + 2098 + 2047) / 2048);
    }
}

bool ExtentAllocator::PlaceNamed(Image::DirEntry& folder, const std::string& name, uint32_t requested) {
    Image::DirEntry found;
    if (!folder.GetEntries().Lookup(name, found, false)) return false;
    PlaceFile(found, requested);
    return true;
}

void ExtentAllocator::RequireAllPlaced(Image::DirEntry& folder) {
    Image::DirEntryArray entries = folder.GetEntries();
    const uint32_t count = entries.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        if (entries.GetAt(i).GetExtent() == 0) ThrowTesmarMessage(PlacementMessage(-27303));
    }
}

void ExtentAllocator::PlaceTitleSets(Image::DirEntry& folder, const std::string& prefix,
                                     const std::string& extension) {
    for (int n = 1; n <= 99; ++n) {
        char number[4];
        std::snprintf(number, sizeof number, "%02d", n);
        const std::string base = prefix + number + "_";
        if (!PlaceNamed(folder, base + "0.IFO", 0)) break; // title sets are numbered without gaps
        PlaceNamed(folder, base + "0.VOB", 0);
        for (char c = '1'; c <= '9'; ++c) {
            if (!PlaceNamed(folder, base + c + extension, 0)) break;
        }
        counter_ += kEccBlock; // always, also on a second layout
        PlaceNamed(folder, base + "0.BUP", 0);
    }
    RequireAllPlaced(folder);
}

void ExtentAllocator::PlaceVideo(Image::DirEntry& folder) {
    Image::DirEntry ifo;
    if (folder.GetEntries().Lookup("VIDEO_TS.IFO", ifo, false) && ifo.GetExtent() != 0) fixed_ = true;
    PlaceNamed(folder, "VIDEO_TS.IFO", 0);
    PlaceNamed(folder, "VIDEO_TS.VOB", 0);
    if (!fixed_) counter_ += kEccBlock;
    PlaceNamed(folder, "VIDEO_TS.BUP", 0);
    PlaceTitleSets(folder, "VTS_", ".VOB");
}

void ExtentAllocator::PlaceAudio(Image::DirEntry& folder) {
    Image::DirEntry ifo;
    if (folder.GetEntries().Lookup("AUDIO_PP.IFO", ifo, false) && ifo.GetExtent() != 0) fixed_ = true;
    PlaceNamed(folder, "AUDIO_PP.IFO", 0);
    PlaceNamed(folder, "AUDIO_TS.IFO", 0);
    PlaceNamed(folder, "AUDIO_TS.VOB", 0);
    if (!fixed_) counter_ += kEccBlock;
    PlaceNamed(folder, "AUDIO_TS.BUP", 0);
    PlaceNamed(folder, "AUDIO_SV.IFO", 0);
    PlaceNamed(folder, "AUDIO_SV.VOB", 0);
    if (folder.GetEntries().Contains("AUDIO_SV.BUP", false)) {
        if (!fixed_) counter_ += kEccBlock;
        PlaceNamed(folder, "AUDIO_SV.BUP", 0);
    }
    PlaceTitleSets(folder, "ATS_", ".AOB");
}

// A file at a sector the (S)VCD build recorded. A file placed before keeps its extent; a recorded
// sector below what is already placed would overlap it.
void ExtentAllocator::PlaceRequested(Image::DirEntry& entry, uint64_t sector) {
    if (entry.GetExtent() == 0 && (sector < counter_ || sector == 0 || sector > UINT32_MAX))
        PlacementFileError(-19024, entry);
    PlaceFile(entry, static_cast<uint32_t>(sector));
}

void ExtentAllocator::PlaceCD(Image::DirEntry& root, bool isSVCD) {
    Image::DirEntryArray top = root.GetEntries();
    top.Lookup(isSVCD ? "SVCD" : "VCD", *control_, false);
    top.Lookup(isSVCD ? "MPEG2" : "MPEGAV", *tracks_, false);
    top.Lookup("SEGMENT", *segments_, false);
    if (!hasRecorded_) ThrowKVErr(1);
    const uint64_t firstSegment = recorded_.firstSegmentAddress;

    // The control files at their fixed disc addresses: INFO 300, ENTRIES 301, LOT 302-333, PSD 334.
    const std::string suffix = isSVCD ? ".SVD" : ".VCD";
    if (control_->IsValid()) {
        const struct {
            const char* name;
            uint32_t address;
        } fixed[] = {{"INFO", 300}, {"ENTRIES", 301}, {"LOT", 302}};
        for (const auto& file : fixed) {
            Image::DirEntry entry;
            if (control_->GetEntries().Lookup(file.name + suffix, entry, false))
                PlaceRequested(entry, file.address - kCDAddressOffset);
        }
        Image::DirEntry psd = control_->GetEntries().FindByName("PSD" + suffix);
        PlaceRequested(psd, 334 - kCDAddressOffset);
    }
    // Segment items from the first segment address, each in whole 150-sector units.
    if (segments_->IsValid()) {
        uint64_t sector = firstSegment >= kCDAddressOffset ? firstSegment - kCDAddressOffset : 0;
        Image::DirEntryArray items = segments_->GetEntries();
        const uint32_t count = items.GetCount();
        for (uint32_t i = 0; i < count; ++i) {
            Image::DirEntry item = items.GetAt(i);
            PlaceRequested(item, sector);
            sector += RoundUp(item.GetSectors(), kCDItemUnit);
        }
    }
    // Each MPEG track at its recorded start sector.
    if (tracks_->IsValid()) {
        Image::DirEntryArray files = tracks_->GetEntries();
        const uint32_t count = files.GetCount();
        for (uint32_t i = 0; i < count; ++i) {
            Image::DirEntry track = files.GetAt(i);
            if (i >= recorded_.trackStartSectors.size() || recorded_.trackStartSectors[i] < kCDAddressOffset)
                PlacementFileError(-19024, track);
            PlaceRequested(track, recorded_.trackStartSectors[i] - kCDAddressOffset);
        }
    }
    // The SVCD's search and track tables have no recorded address: after the tracks.
    if (isSVCD && control_->IsValid()) {
        Image::DirEntry search = control_->GetEntries().FindByName("SEARCH.DAT");
        PlaceFile(search, 0);
        Image::DirEntry table = control_->GetEntries().FindByName("TRACKS.SVD");
        PlaceFile(table, 0);
    }
}

void ExtentAllocator::PlaceByLevel(Image::DirEntry& root) {
    PlacementWalkLevels(root, [this](Image::DirEntry& file) { PlaceFile(file, 0); });
}

void ExtentAllocator::AssignExtents(Image::DirEntry& root) {
    Image::ImageOptions options;
    script_.GetOptions(options);
    const uint32_t type = static_cast<uint32_t>(options.GetProjectType());
    if (type == 0) {
        Image::DirEntryArray top = root.GetEntries();
        if (top.Lookup("AUDIO_TS", *audio_, false)) PlaceAudio(*audio_);
        if (top.Lookup("VIDEO_TS", *video_, false)) PlaceVideo(*video_);
    } else if (type == 1 || type == 2) {
        PlaceCD(root, type == 1);
    }
    PlaceByLevel(root);
    if (type == 0) PlanLayerBreak(root);
}

void ExtentAllocator::PlanLayerBreak(Image::DirEntry& root) {
    Image::ImageOptions options;
    script_.GetOptions(options);
    Image::MasterOptions master;
    options.GetMaster(master);
    if (master.GetLayerCount() != 2) return;
    Image::LayerOptions layers;
    master.GetLayers(layers);

    const uint32_t capacity =
        static_cast<uint32_t>(master.GetDiscSize()) == 1 ? kLayer0Sectors8cm : kLayer0Sectors12cm;
    const uint64_t layer0 = capacity / kEccBlock * kEccBlock;
    uint64_t layerBreak = layer0;
    const std::string breakFile = layers.GetLayerBreakFileName();
    if (breakFile.empty()) {
        // The file whose data or resource area holds the last sector of layer 0's capacity.
        bool found = false;
        PlacementWalkFiles(root, [&](Image::DirEntry& file) {
            const uint64_t extent = file.GetExtent();
            const uint64_t sectors = file.GetSectors();
            const uint64_t resource = file.GetResourceExtent();
            const uint64_t resourceSectors =
                (uint64_t{static_cast<uint32_t>(file.GetResourceSize())} + 4145) / 2048;
            const bool inData = layer0 >= extent && layer0 < extent + sectors;
            const bool inResource = layer0 >= resource && layer0 < resource + resourceSectors;
            if (!inData && !inResource) return true;
            if (file.GetIsAV()) PlacementFileError(-27317, file);
            found = true;
            return false;
        });
        if (!found) ThrowTesmarMessage(PlacementMessage(-27313));
    } else {
        Image::DirEntry file;
        const bool inAudio = audio_->IsValid() && audio_->GetEntries().Lookup(breakFile, file, false);
        if (inAudio || (video_->IsValid() && video_->GetEntries().Lookup(breakFile, file, false)))
            layerBreak = uint64_t{layers.GetLayerBreakLogicalBlock()} + file.GetExtent();
    }

    uint64_t counter = counter_;
    uint64_t pad = 0;
    if (layers.GetIsOppositeTrackPath()) {
        // Layer 1 runs back from the end: it may not hold more than layer 0.
        const uint64_t end = RoundUp(counter + 1, kEccBlock);
        if (layerBreak < end && end - layerBreak > layerBreak) {
            pad = (end - layerBreak) - layerBreak;
            layerBreak += pad;
            counter += pad;
        }
    }
    const uint64_t rounded = RoundUp(layerBreak, kEccBlock);
    counter += rounded - layerBreak;
    const uint64_t shift = pad + (rounded - layerBreak);
    if (counter > UINT32_MAX) ThrowTesmarMessage(PlacementMessage(-19024));
    layerBreak_ = static_cast<uint32_t>(rounded);
    counter_ = static_cast<uint32_t>(counter);
    shift_ = static_cast<uint32_t>(shift);
    if (shift_ == 0) return;
    PlacementWalkLevels(root, [this](Image::DirEntry& file) {
        file.SetExtent(file.GetExtent() + shift_);
        if (file.GetResourceExtent() != 0) file.SetResourceExtent(file.GetResourceExtent() + shift_);
    });
}

void ExtentAllocator::CheckExtents(Image::DirEntry& root, std::vector<Image::DirEntryInfo>& files) {
    files.clear();
    // In extent order, equal extents in walk order: each extent is read once, as the walk passes,
    // and the pairs are sorted rather than editors (two field reads and editor copies per
    // comparison); one editor per file is made, in the final order.
    std::vector<std::pair<uint32_t, uint32_t>> order; // extent, walk position
    std::vector<EditorLocator> walked;
    PlacementWalkFiles(root, [&](Image::DirEntry& file) {
        order.emplace_back(file.GetExtent(), static_cast<uint32_t>(walked.size()));
        walked.push_back(file.GetLocator());
        return true;
    });
    std::sort(order.begin(), order.end());
    files.reserve(walked.size());
    for (const auto& entry : order) files.emplace_back(walked[entry.second]);
    for (size_t i = 1; i < files.size(); ++i) {
        const uint64_t end = uint64_t{order[i - 1].first} + files[i - 1].GetSectors();
        if (order[i].first < end) PlacementFileError(-19024, files[i - 1]);
    }
}
