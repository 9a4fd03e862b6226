// The limits of a DVD-Video disc that a project must keep before its build writes anything.
#include "dvd/build/DiscLimits.h"

#include <string>

#include "dvd/model/DREditor.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

constexpr uint32_t kLimitsDVDProject = 0;

[[noreturn]] void RefuseDVDCount(uint64_t count, const char* what, uint32_t limit) {
    throw KV_X(kDomainDVD, kDVDProjectRefused,
               "The project makes " + std::to_string(count) + " " + what + ": a DVD holds at most " +
                   std::to_string(limit));
}

} // namespace

void CheckDVDTitleLimits(DREditor& project) {
    if (static_cast<uint32_t>(project.GetProjectType()) != kLimitsDVDProject) return;
    const uint32_t titleSets = project.GetVTSCount();
    // Summed in 64 bits, so adding up the counts of many title sets cannot wrap round to a small
    // number that would pass the limit.
    uint64_t titles = 0;
    for (uint32_t i = 0; i < titleSets; ++i) titles += project.GetVTSAt(i).GetTitleSRPCount();
    // Titles are tested before title sets, so a project over both limits is refused for its
    // titles. Exactly 99 passes and 100 throws.
    if (titles > kDVDMaxTitles) RefuseDVDCount(titles, "titles", kDVDMaxTitles);
    if (titleSets > kDVDMaxTitleSets) RefuseDVDCount(titleSets, "title sets", kDVDMaxTitleSets);
}
