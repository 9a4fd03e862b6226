// Structure estimates of a DVD volume: IFO sizes, per-chain domain sizes and the totals.
#include "dvd/operations/compilation/StructureEstimator.h"

#include <sstream>
#include <utility>
#include <vector>

#include "dvd/build/NavNodes.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/files/api/fsapi/FsHandle.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/VMGEditor.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/model/VolInfoEditor.h"
#include "dvd/operations/compilation/PGCError.h"
#include "dvd/operations/compilation/PGCSizeEstimate.h"
#include "dvd/operations/compilation/PlaybackTime.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Estimates, before a DVD volume is built, how many sectors its parts will take, and adds them up.
// IFO sizes come from short formulas over counts in the project and are worked out on each call,
// while domain sizes go through a sizer function whose answers are kept in one slot per domain.
// The default sizer walks a domain's program chain nodes in the volume and sums the stream sectors
// of the project chains they name. DVD-ROM data is measured by a folder walk, and the result is
// stored as a budget that later calls read first.
constexpr uint32_t kResourceForkFeature = 256;
constexpr int32_t kFolderBatch = 16;
constexpr uint32_t kDVDROMBlockBytes = 2048;

// Rounds up: with 2048-byte blocks, 2048 bytes give 1 and 2049 give 2. blockSize must not be 0,
// which FileSectors checks before it calls.
uint64_t WholeBlocks(uint64_t bytes, uint32_t blockSize) {
    return (bytes + blockSize - 1) / blockSize;
}

// The stream sectors of one domain's program chain nodes, as the per-node constructor describes.
int32_t DomainNodeSectors(DREditor& project, const DomainContent& domain) {
    const int32_t videoType = domain.video.VideoFormat == 1 ? kVideoType25 : kVideoType30;
    uint64_t sectors = 0;
    for (const CLUNode& unit : domain.nav.LUs()) {
        for (const CPGCNode& node : unit.PGCs()) {
            try {
                PGCEditor pgc = project.GetPGCByName(node.Ref);
                if (!pgc.IsValid()) continue;
                const double seconds = static_cast<double>(node.PlayTime()) /
                                       static_cast<double>(PGCSizeEstimate::kTicksPerSecond);
                sectors += PGCSizeEstimate::EstimateStreamListSectors(project, pgc, seconds, 1.0, false);
            } catch (KV_X& error) {
                // The error is caught by reference and passed on with a bare throw, so the caller
                // receives the same object with the new text.
                std::ostringstream text;
                text << "Error accessing " << PGCInfo(0, node.Ref, node.Ref, videoType) << '\n';
                error.SetMessage(text.str());
                throw;
            }
        }
    }
    return static_cast<int32_t>(sectors);
}

} // namespace

int32_t FileSectors(FsHandle& file, uint32_t blockSize, uint64_t& blocks) {
    if (blockSize == 0) return kFsParameterError;
    uint64_t size = 0;
    if (const int32_t error = file.getLogicalSize(&size)) return error;
    blocks = WholeBlocks(size, blockSize);
    uint64_t resource = 0;
    // The two parts are rounded separately, so 1 byte in each takes 2 blocks. A resource size that
    // cannot be read is no error here: the data blocks stand alone.
    if (file.hasVolumeFeature(kResourceForkFeature) && file.getRsrcLogicalSize(&resource) == kFsNoError)
        blocks += WholeBlocks(resource, blockSize);
    return kFsNoError;
}

// An error in mid-walk leaves partial sums in blocks and files, so a caller must drop both when
// the answer is not 0.
int32_t FolderSectors(FsHandle& folder, uint32_t blockSize, uint64_t& blocks, uint64_t& files) {
    blocks = 0;
    files = 0;
    bool directory = false;
    if (const int32_t error = folder.isDirectory(&directory)) return error;
    if (!directory) return FileSectors(folder, blockSize, blocks);
    std::vector<FsHandle> pending{folder};
    while (!pending.empty()) {
        // Copied before pop_back destroys the element; the pushes below may also move the vector's
        // storage.
        FsHandle current = pending.back();
        pending.pop_back();
        for (int32_t index = 0;;) {
            FsHandle batch[kFolderBatch];
            int32_t count = kFolderBatch;
            // index carries the position from one batch to the next, so it is set to 0 once per
            // folder, while count is set back to the batch size before each call.
            if (const int32_t error = current.getEntries(&index, &count, batch)) return error;
            for (int32_t i = 0; i < count; ++i) {
                bool sub = false;
                if (const int32_t error = batch[i].isDirectory(&sub)) return error;
                if (sub) {
                    bool link = false;
                    if (const int32_t error = batch[i].isLink(&link)) return error;
                    if (!link) pending.push_back(batch[i]);
                    continue;
                }
                uint64_t fileBlocks = 0;
                if (const int32_t error = FileSectors(batch[i], blockSize, fileBlocks)) return error;
                blocks += fileBlocks;
                ++files;
            }
            // A short batch ends the folder. With exactly 16 entries the first batch is full, and
            // a second call is needed to learn that nothing follows.
            if (count < kFolderBatch) break;
        }
    }
    return kFsNoError;
}

StructureEstimator::StructureEstimator(const DREditor& root, std::size_t titleSetCount, DomainSizer sizer)
    : root_(root), titleSetCount_(titleSetCount), sizer_(std::move(sizer)), vtsMenu_(titleSetCount),
      vtsTitle_(titleSetCount) {}

// The sizer holds its own copy of the project but only a reference to the volume. It is mutable
// because DomainNodeSectors takes the project by non-const reference.
StructureEstimator::StructureEstimator(const DREditor& root, CVolumeNode& volume)
    : StructureEstimator(root, volume.TitleSetCount(),
                         [project = root, &volume](Domain domain, std::size_t titleSet) mutable -> int32_t {
                             switch (domain) {
                             case Domain::VMGMenus:
                                 return DomainNodeSectors(project, volume.Manager().Menu());
                             case Domain::VTSMenus:
                                 return DomainNodeSectors(project, volume.TitleSets().at(titleSet).Menu());
                             case Domain::VTSTitles:
                                 break;
                             }
                             return DomainNodeSectors(project, volume.TitleSets().at(titleSet).Title());
                         }) {}

int32_t StructureEstimator::VMGIFOSectors() {
    VMGEditor vmg = root_.GetVMG();
    int32_t sectors = 3;
    if (vmg.GetMenuLUCount() > 0) sectors += 6;
    if (vmg.GetInitialHasPTL()) sectors += 3;
    const int32_t n = static_cast<int32_t>(titleSetCount_);
    // The two forms meet at n = 2, and each further title set adds 3. With menus and no parental
    // management, 2 sets give 9 and 3 sets give 9 + 9 - 6 = 12.
    return n <= 2 ? sectors : 3 * n + sectors - 6;
}

int32_t StructureEstimator::VMGBackupSectors() {
    return VMGIFOSectors() + 16;
}

int32_t StructureEstimator::VTSIFOSectors(std::size_t titleSet) {
    VTSEditor vts = root_.GetVTSAt(static_cast<uint32_t>(titleSet));
    const int32_t base = vts.GetMenuLUCount() > 0 ? 11 : 5;
    const int32_t pointers = static_cast<int32_t>(vts.GetTitleSRPCount());
    // The added term is 0 at 9 pointers and grows by 4 for each one more: 12 pointers without
    // menus give 5 + 48 - 36 = 17.
    return pointers <= 9 ? base : base + 4 * pointers - 36;
}

// An empty slot means not asked yet, so an estimate of 0 is cached like any other. If the sizer
// throws, the slot stays empty and the next call asks again. Without a sizer the estimate is 0.
int32_t StructureEstimator::Cached(std::optional<int32_t>& slot, Domain domain, std::size_t titleSet) {
    if (!slot) slot = sizer_ ? sizer_(domain, titleSet) : 0;
    return *slot;
}

int32_t StructureEstimator::VMGMenuSectors() {
    return Cached(vmgMenu_, Domain::VMGMenus, 0);
}

int32_t StructureEstimator::VTSMenuSectors(std::size_t titleSet) {
    return Cached(vtsMenu_.at(titleSet), Domain::VTSMenus, titleSet);
}

int32_t StructureEstimator::VTSTitleSectors(std::size_t titleSet) {
    return Cached(vtsTitle_.at(titleSet), Domain::VTSTitles, titleSet);
}

int32_t StructureEstimator::DVDROMSectors() {
    VolInfoEditor volume = root_.GetVolInfo();
    const std::string path = volume.GetDvdROMPath();
    if (path.empty()) return 0;
    // A stored budget wins over the folder, so files added after it was stored do not count until
    // it is 0 again.
    if (const uint64_t budget = volume.GetDvdROMbudget()) return static_cast<int32_t>(budget);
    uint64_t blocks = 0;
    uint64_t files = 0;
    try {
        FileSpec folder(path);
        if (!folder.Exists()) return 0;
        if (FolderSectors(folder.GetHandle(), kDVDROMBlockBytes, blocks, files) != kFsNoError) return 0;
    } catch (const KV_X&) {
        return 0; // a folder that cannot be reached counts nothing
    }
    // Files of 1 and 5000 bytes take 1 + 3 blocks and count 2, which stores 6.
    volume.SetDvdROMbudget(blocks + files);
    return static_cast<int32_t>(blocks + files);
}

// The title set IFO is doubled for its backup, while the manager's backup has a size of its own.
// One title set without menus, parental management or DVD-ROM path, with up to 9 pointers and 1000
// title sectors, gives 3 + 19 + 10 + 1000 = 1032.
int32_t StructureEstimator::TotalSectors() {
    int32_t total = VMGIFOSectors() + VMGMenuSectors() + VMGBackupSectors();
    for (std::size_t i = 0; i < titleSetCount_; ++i)
        total += 2 * VTSIFOSectors(i) + VTSMenuSectors(i) + VTSTitleSectors(i);
    return total + DVDROMSectors();
}

int32_t StructureEstimator::FileSystemSectors() {
    return 5 * static_cast<int32_t>(titleSetCount_) + 278;
}

int32_t StructureEstimator::TotalWithFileSystemSectors() {
    return TotalSectors() + FileSystemSectors();
}
