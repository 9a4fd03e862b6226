// Sector estimates of a DVD volume's structure files before it is built: IFO and backup sizes from the
// project, domain sizes from a size source, and the totals with the file system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "dvd/model/DREditor.h"

// One estimator per formatter run, over a project root and its volume's title-set count. Every domain
// estimate is asked once and then answered from its cache. All figures are 2048-byte sectors.
//
// Least form: the sectors of a domain's program chains come from the size source given at
// construction (the formatter's stream estimates are not part of it), and the DVD-ROM part of the disc
// is not counted.
class StructureEstimator {
public:
    // The domains whose program chains are sized.
    enum class Domain { VMGMenus, VTSMenus, VTSTitles };
    // Sectors of a domain (the title-set index counts from 0; 0 for the manager's menus). Errors pass
    // out of the estimate that asked.
    using DomainSizer = std::function<int32_t(Domain domain, std::size_t titleSet)>;

    StructureEstimator(const DREditor& root, std::size_t titleSetCount, DomainSizer sizer);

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
    // Manager IFO, menus and backup, then per title set its IFO, menus, titles and backup.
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
