// Sector estimates of a DVD volume's structure files before it is built: IFO and backup sizes from the
// project, domain sizes from the volume's program chains (or a given size source), and the totals with
// the file system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "dvd/model/DREditor.h"

class CVolumeNode;
class FsHandle;

// Blocks of `blockSize` bytes a file takes: its data rounded up to whole blocks, plus its resource
// part rounded up the same way when the volume offers resource forks (feature 256) and the size
// can be read. Answers the file-system error code (0 on success); `blocks` is then set.
int32_t FileSectors(FsHandle& file, uint32_t blockSize, uint64_t& blocks);
// Blocks and files of a folder tree: every file below adds FileSectors and 1. A plain file gives
// FileSectors and no count. A folder that is a link is neither descended into nor counted, so that
// a link cannot send the walk outside the tree or round a loop. The walk keeps its own list (no
// recursion); the first file-system error stops it and is answered.
int32_t FolderSectors(FsHandle& folder, uint32_t blockSize, uint64_t& blocks, uint64_t& files);

// One estimator per formatter run, over a project root and its volume's title-set count. Every domain
// estimate is asked once and then answered from its cache. All figures are 2048-byte sectors.
class StructureEstimator {
public:
    // The domains whose program chains are sized.
    enum class Domain { VMGMenus, VTSMenus, VTSTitles };
    // Sectors of a domain (the title-set index counts from 0; 0 for the manager's menus). Errors pass
    // out of the estimate that asked.
    using DomainSizer = std::function<int32_t(Domain domain, std::size_t titleSet)>;

    StructureEstimator(const DREditor& root, std::size_t titleSetCount, DomainSizer sizer);
    // Domains sized from the volume's navigation: every program chain node of the domain (all language
    // units) adds the stream sectors of the project chain its Ref names (EstimateStreamListSectors over
    // the node's play time, multiplier 1.0, no motion-menu counting); a Ref naming no chain adds
    // nothing. An engine error while a node is estimated passes out with its message replaced by
    // "Error accessing ", the node's context (time 0, the Ref as name) and a line end. The volume
    // must outlive the estimator.
    StructureEstimator(const DREditor& root, CVolumeNode& volume);

    // 3, plus 6 with manager menu language units, plus 3 with parental management ("initialHasPTL");
    // with more than two title sets, 3 n + that - 6.
    int32_t VMGIFOSectors();
    // VMGIFOSectors + 16.
    int32_t VMGBackupSectors();
    // 11 with menu language units, else 5; with more than 9 title search pointers t, that + 4 t - 36.
    int32_t VTSIFOSectors(std::size_t titleSet);
    int32_t VMGMenuSectors();
    int32_t VTSMenuSectors(std::size_t titleSet);
    int32_t VTSTitleSectors(std::size_t titleSet);
    // The data files of the volume's "dvdROMPath" (0 when it is empty): "dvdROMbudget" when it is
    // not 0, else the folder's blocks plus its file count, which are stored there as the new
    // budget. A folder that cannot be read counts 0 and stores nothing.
    int32_t DVDROMSectors();
    // Manager IFO, menus and backup, then per title set its IFO, menus, titles and backup, then the
    // DVD-ROM files.
    int32_t TotalSectors();
    // 5 n + 278.
    int32_t FileSystemSectors();
    int32_t TotalWithFileSystemSectors();

private:
    int32_t Cached(std::optional<int32_t>& slot, Domain domain, std::size_t titleSet);

    DREditor root_;
    std::size_t titleSetCount_;
    DomainSizer sizer_;
    std::optional<int32_t> vmgMenu_;
    std::vector<std::optional<int32_t>> vtsMenu_;
    std::vector<std::optional<int32_t>> vtsTitle_;
};
