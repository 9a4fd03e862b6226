// The (S)VCD volume plan: folders, file names, the control-file writers and the directory entries.
#include "dvd/vcd/plan/SVCDVolumePlan.h"

#include <cstdio>

#include "dvd/files/FileSpec.h"
#include "dvd/files/PathText.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/session/streams/ProjectFiles.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/vcd/control/SVCDBaseWriter.h"

namespace {

// Settles where a volume's files lie and what they are called, and describes the same layout as
// disc-image entries. SetUp fixes the root and volume name that the path methods build on, and can
// clear and recreate the folders. FillDirectory takes its sizes from the project's SVCD element,
// so these must be filled in before it runs. WriterForFile leads from a control file's name to the
// writer the plan owns for it. The volume kind, read once from the project, selects names
// throughout.
constexpr uint32_t kItemSectorUnit = 150; // segment items are numbered in units of 150 sectors
constexpr uint32_t kControlSectorBytes = 2048;
constexpr uint32_t kLotSectors = 32;

// `number` in `width` decimal digits, padded with '0' on the left.
std::string Padded(uint32_t number, int width) {
    // The width is a minimum: 7 in four digits gives "0007", but 100 in two digits gives "100" and
    // a longer file name. The buffer holds any 32-bit number at the widths used here.
    char text[16];
    std::snprintf(text, sizeof text, "%0*u", width, number);
    return text;
}

// A new entry at the end of `entries`, named and marked as a folder or not.
Image::DirEntry AppendEntry(Image::DirEntryArray entries, const std::string& name, bool folder) {
    Image::DirEntry entry = entries.Append();
    entry.SetName(name);
    entry.SetIsDirectory(folder);
    return entry;
}

void AppendFile(Image::DirEntryArray entries, const std::string& name, uint32_t sectors) {
    AppendEntry(entries, name, false).SetSectors(sectors);
}

void AppendTrackFile(Image::DirEntryArray entries, const std::string& name, uint32_t sectors,
                     uint32_t payload) {
    // Track files also record their payload per sector, because they hold 2324 bytes in each where
    // the control files are counted in 2048.
    Image::DirEntry entry = AppendEntry(entries, name, false);
    entry.SetSectors(sectors);
    entry.SetSectorSize(payload);
}

} // namespace

// Members are initialised in the order of their declaration, so project_ must stay declared before
// isSVCD_, which reads it. The writers receive this plan's address, so they are made last.
SVCDVolumePlan::SVCDVolumePlan(const DREditor& project)
    : project_(project), isSVCD_(project_.GetProjectType() == 1) {
    volumeName_ = isSVCD_ ? "SVCDVolume" : "VCDVolume";
    info_ = std::make_unique<SVCDInfoWriter>(this);
    lot_ = std::make_unique<SVCDLotWriter>(this);
    lotX_ = std::make_unique<SVCDLotXWriter>(this);
    search_ = std::make_unique<SVCDSearchWriter>(this);
    entries_ = std::make_unique<SVCDEntriesWriter>(this);
    tracks_ = std::make_unique<SVCDTracksWriter>(this);
    psd_ = std::make_unique<SVCDPSDWriter>(this);
    psdX_ = std::make_unique<SVCDPSDXWriter>(this);
}

// The writers were given a pointer to this plan, so they go while its other members still exist.
// The destructor is defined here because the header only forward-declares the writer types, and
// unique_ptr needs them complete to delete them.
SVCDVolumePlan::~SVCDVolumePlan() {
    psdX_.reset();
    psd_.reset();
    tracks_.reset();
    entries_.reset();
    search_.reset();
    lotX_.reset();
    lot_.reset();
    info_.reset();
}

void SVCDVolumePlan::SetUp(const FileSpec* folder, const std::string& volumeName, bool create) {
    if (folder != nullptr && folder->IsSet()) {
        root_ = folder->GetPath();
    } else {
        root_ = project_.GetDirectoryReferencePath();
        if (root_.empty()) root_ = ProjectFolders::TempBuilds(project_).GetPath();
    }
    volumeName_ = volumeName;
    // Without `create` only the root and name are set, for finding the paths of a volume; the name
    // is not checked and the disk is not touched.
    if (!create) return;
    // The name is project text: a climbing or compound name would make the removal below reach
    // outside the root folder.
    CheckVolumeFolderName(volumeName_);
    // With an empty name the volume's folders lie directly in the root, and removing that would
    // take unrelated content along.
    if (!volumeName_.empty()) {
        FileSpec volume(JoinPath(root_, volumeName_));
        volume.RemoveTree();
    }
    // Must come first: it makes the volume folder as a parent, and the calls after it add single
    // folders inside that.
    CreateFolderTree(GetFolderPath(ControlFolder()));
    CreateFolderIfMissing(GetFolderPath(TrackFolder()));
    CreateFolderIfMissing(GetFolderPath("SEGMENT"));
    CreateFolderIfMissing(GetFolderPath("EXT"));
}

std::string SVCDVolumePlan::GetFolderPath(const std::string& sub) const {
    if (volumeName_.empty()) return JoinPath(root_, sub);
    return JoinPath(JoinPath(root_, volumeName_), sub);
}

std::string SVCDVolumePlan::GetControlFilePath(const std::string& name) const {
    return JoinPath(GetFolderPath(ControlFolder()), name);
}

std::string SVCDVolumePlan::GetExtFilePath(const std::string& name) const {
    return JoinPath(GetFolderPath("EXT"), name);
}

std::string SVCDVolumePlan::GetItemFileName(uint32_t n) const {
    // Callers pass n from zero, but for items it counts units of 150 sectors and not files.
    // Whoever writes an item file must pass the same unit count that FillDirectory reaches, or the
    // directory names a file that is not on disk.
    return "ITEM" + Padded(n + 1, 4) + (isSVCD_ ? ".MPG" : ".DAT");
}

std::string SVCDVolumePlan::GetTrackFileName(uint32_t n) const {
    return "AVSEQ" + Padded(n + 1, 2) + (isSVCD_ ? ".MPG" : ".DAT");
}

std::string SVCDVolumePlan::GetItemFilePath(uint32_t n) const {
    return JoinPath(GetFolderPath("SEGMENT"), GetItemFileName(n));
}

std::string SVCDVolumePlan::GetTrackFilePath(uint32_t n) const {
    return JoinPath(GetFolderPath(TrackFolder()), GetTrackFileName(n));
}

void SVCDVolumePlan::SetBuildProjectFile() {
    // Needs root_, so SetUp comes first. With a volume name set, the file lies beside the volume
    // folder, so removing that folder's tree leaves it alone.
    project_.SetProjectFile(FileSpec(JoinPath(root_, "build.dr")));
}

// Each of the four folders is tested separately and skipped as a whole when present, so files
// missing from an existing folder are not added.
void SVCDVolumePlan::FillDirectory(Image::DirEntry& volumeRoot) {
    volumeRoot.SetName(volumeName_);
    SVCDEditor svcd = project_.GetSVCD();
    Image::DirEntryArray top = volumeRoot.GetEntries();

    if (!top.Contains(ControlFolder(), true)) {
        Image::DirEntryArray files = AppendEntry(top, ControlFolder(), true).GetEntries();
        AppendFile(files, isSVCD_ ? "INFO.SVD" : "INFO.VCD", 1);
        AppendFile(files, isSVCD_ ? "ENTRIES.SVD" : "ENTRIES.VCD", 1);
        AppendFile(files, isSVCD_ ? "LOT.SVD" : "LOT.VCD", kLotSectors);
        // Whole sectors plus one, so at least one sector is given: 0 or 2047 bytes take 1, 2048
        // bytes take 2.
        AppendFile(files, isSVCD_ ? "PSD.SVD" : "PSD.VCD", svcd.GetPSDSize() / kControlSectorBytes + 1);
        if (isSVCD_) {
            AppendFile(files, "SEARCH.DAT", svcd.GetSearchSectorCount());
            AppendFile(files, "TRACKS.SVD", svcd.GetTracksSectorCount());
        }
    }

    const uint32_t trackCount = svcd.GetSVCDTrackCount();
    if (!top.Contains(TrackFolder(), true)) {
        Image::DirEntryArray files = AppendEntry(top, TrackFolder(), true).GetEntries();
        EditorArray<SVCDTrackEditor> tracks = svcd.GetSVCDTracks();
        uint32_t number = 0;
        for (uint32_t i = 0; i < trackCount; ++i) {
            const SVCDTrackEditor track = tracks.GetAt(i);
            // Skipped before the number is advanced, so MPEG tracks are numbered without gaps:
            // item, track, item, track gives AVSEQ01 and AVSEQ02.
            if (track.GetIsSPItem()) continue;
            AppendTrackFile(files, GetTrackFileName(number++), track.GetNoOfSectors(), sectorPayload_);
        }
    }

    if (!top.Contains("SEGMENT", true)) {
        Image::DirEntryArray files = AppendEntry(top, "SEGMENT", true).GetEntries();
        EditorArray<SVCDTrackEditor> tracks = svcd.GetSVCDTracks();
        uint32_t units = 0;
        for (uint32_t i = 0; i < trackCount; ++i) {
            const SVCDTrackEditor track = tracks.GetAt(i);
            if (!track.GetIsSPItem()) continue;
            const uint32_t sectors = track.GetNoOfSectors();
            AppendTrackFile(files, GetItemFileName(units), sectors, sectorPayload_);
            // Rounded up to whole units, so item numbers can jump: an item of 151 sectors fills 2
            // units, and after ITEM0001 comes ITEM0003.
            units += (sectors + kItemSectorUnit - 1) / kItemSectorUnit;
        }
    }

    if (!top.Contains("EXT", true)) {
        Image::DirEntryArray files = AppendEntry(top, "EXT", true).GetEntries();
        // An SVCD still gets the "EXT" folder, but with no files listed in it.
        if (!isSVCD_) {
            AppendFile(files, "LOT_X.VCD", kLotSectors);
            AppendFile(files, "PSD_X.VCD", svcd.GetPSD_XSize() / kControlSectorBytes + 1);
        }
    }
}

// This and the getters below lend a pointer that the plan keeps owning; it is valid until the plan
// is destroyed. The extended LOT and PSD writers exist on an SVCD too, although WriterForFile does
// not hand them out there.
SVCDBaseWriter* SVCDVolumePlan::GetInfoWriter() {
    return info_.get();
}
SVCDBaseWriter* SVCDVolumePlan::GetLotWriter() {
    return lot_.get();
}
SVCDBaseWriter* SVCDVolumePlan::GetLotXWriter() {
    return lotX_.get();
}
SVCDBaseWriter* SVCDVolumePlan::GetSearchWriter() {
    return search_.get();
}
SVCDBaseWriter* SVCDVolumePlan::GetEntriesWriter() {
    return entries_.get();
}
SVCDBaseWriter* SVCDVolumePlan::GetTracksWriter() {
    return tracks_.get();
}
SVCDBaseWriter* SVCDVolumePlan::GetPSDWriter() {
    return psd_.get();
}
SVCDBaseWriter* SVCDVolumePlan::GetPSDXWriter() {
    return psdX_.get();
}

// Goes through the virtual getters, so a derived plan's replacements are found by name as well.
SVCDBaseWriter* SVCDVolumePlan::WriterForFile(const std::string& fileName) {
    const std::string base = GetBaseName(fileName);
    // The first four names are matched without their extension, so "INFO.SVD" and "INFO.VCD" both
    // lead here whatever the volume kind.
    if (base == "INFO") return GetInfoWriter();
    if (base == "ENTRIES") return GetEntriesWriter();
    if (base == "LOT") return GetLotWriter();
    if (base == "PSD") return GetPSDWriter();
    if (isSVCD_) {
        // From here the full name must match exactly, in upper case, and belong to the volume's
        // kind: "LOT_X.VCD" on an SVCD gives null.
        if (fileName == "SEARCH.DAT") return GetSearchWriter();
        if (fileName == "TRACKS.SVD") return GetTracksWriter();
    } else {
        if (fileName == "LOT_X.VCD") return GetLotXWriter();
        if (fileName == "PSD_X.VCD") return GetPSDXWriter();
    }
    return nullptr;
}
