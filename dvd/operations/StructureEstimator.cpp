// Structure estimates of a DVD volume in their least form.
#include "dvd/operations/StructureEstimator.h"

#include <utility>

#include "dvd/model/VMGEditor.h"
#include "dvd/model/VTSEditor.h"

// Adds up the sectors a volume will need, from two kinds of figures. IFO sizes are worked out from
// the project on every call, while the domain sizes are asked of the sizer once and kept in slots,
// one per title set for menus and for titles. The slot vectors are sized here, so the title-set
// count is fixed for the estimator's life.
StructureEstimator::StructureEstimator(const DREditor& root, std::size_t titleSetCount, DomainSizer sizer)
    : root_(root), titleSetCount_(titleSetCount), sizer_(std::move(sizer)), vtsMenu_(titleSetCount),
      vtsTitle_(titleSetCount) {}

int32_t StructureEstimator::VMGIFOSectors() {
    VMGEditor vmg = root_.GetVMG();
    int32_t sectors = 3;
    if (vmg.GetMenuLUCount() > 0) sectors += 6;
    if (vmg.GetInitialHasPTL()) sectors += 3;
    const int32_t n = static_cast<int32_t>(titleSetCount_);
    // Both branches agree at n = 2, where 3 n - 6 is 0. Five title sets with manager menus and no
    // parental management give 15 + 9 - 6 = 18.
    return n <= 2 ? sectors : 3 * n + sectors - 6;
}

int32_t StructureEstimator::VMGBackupSectors() {
    return VMGIFOSectors() + 16;
}

int32_t StructureEstimator::VTSIFOSectors(std::size_t titleSet) {
    VTSEditor vts = root_.GetVTSAt(static_cast<uint32_t>(titleSet));
    const int32_t base = vts.GetMenuLUCount() > 0 ? 11 : 5;
    const int32_t pointers = static_cast<int32_t>(vts.GetTitleSRPCount());
    // The step is smooth as well: 9 pointers would add 0, and 12 pointers on a base of 11 give 11
    // + 48 - 36 = 23.
    return pointers <= 9 ? base : base + 4 * pointers - 36;
}

int32_t StructureEstimator::Cached(std::optional<int32_t>& slot, Domain domain, std::size_t titleSet) {
    // An empty slot means not asked yet, so a size of 0 is cached like any other. If the sizer
    // throws, the slot stays empty and the next call asks again. Without a sizer the size is 0.
    if (!slot) slot = sizer_ ? sizer_(domain, titleSet) : 0;
    return *slot;
}

int32_t StructureEstimator::VMGMenuSectors() {
    return Cached(vmgMenu_, Domain::VMGMenus, 0);
}

int32_t StructureEstimator::VTSMenuSectors(std::size_t titleSet) {
    // `at` throws std::out_of_range for an index past the title-set count, before the sizer is
    // asked.
    return Cached(vtsMenu_.at(titleSet), Domain::VTSMenus, titleSet);
}

int32_t StructureEstimator::VTSTitleSectors(std::size_t titleSet) {
    return Cached(vtsTitle_.at(titleSet), Domain::VTSTitles, titleSet);
}

int32_t StructureEstimator::TotalSectors() {
    // One title set without menus, parental management or a sizer, and with up to 9 pointers,
    // gives 3 + 0 + 19 + 2 * 5 = 32.
    int32_t total = VMGIFOSectors() + VMGMenuSectors() + VMGBackupSectors();
    for (std::size_t i = 0; i < titleSetCount_; ++i)
        total += 2 * VTSIFOSectors(i) + VTSMenuSectors(i) + VTSTitleSectors(i);
    return total;
}

int32_t StructureEstimator::FileSystemSectors() {
    return 5 * static_cast<int32_t>(titleSetCount_) + 278;
}

int32_t StructureEstimator::TotalWithFileSystemSectors() {
    return TotalSectors() + FileSystemSectors();
}
