// Tests of the planning sweeps: the domain size limits and their messages, and the domains the stream
// sweep visits and reports.
#include "dvd/build/PlanningPasses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dvd/build/BuildProgress.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Turns the outcome into one string, the error code and message or "passes", so that a table row
// can hold either result.
std::string SizeCheckText(uint64_t sectors, uint64_t limit, const std::string& message) {
    try {
        CheckDomainSize(sectors, limit, message);
    } catch (const KV_X& e) {
        return std::to_string(e.GetError()) + " " + e.what();
    }
    return "passes";
}

TEST(PlanningPasses, DomainSizeLimits) {
    // The limits are inclusive: 524272 sectors pass and one more fails. The message goes in with
    // the call and must come back unchanged in the error.
    const struct {
        uint64_t sectors;
        uint64_t limit;
        const char* message;
        const char* result;
    } cases[] = {
        {524272, kMenuDomainSectorLimit, "Material in VMGM exceeds the one Gig limit.", "passes"},
        {524273, kMenuDomainSectorLimit, "Material in VMGM exceeds the one Gig limit.",
         "-1 Material in VMGM exceeds the one Gig limit."},
        {4718448, kTitleDomainSectorLimit, "x", "passes"},
        {4718449, kTitleDomainSectorLimit,
         "Material in VTS title for title set 2 exceeds the nine Gig limit.",
         "-1 Material in VTS title for title set 2 exceeds the nine Gig limit."},
        {0, kMenuDomainSectorLimit, "x", "passes"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SizeCheckText(c.sectors, c.limit, c.message), c.result) << c.sectors;
    // 0x7FFF0 is 524272 sectors, which at 2048 bytes each is 32 KiB short of 1 GiB. The title
    // limit is nine times that, 4718448.
    EXPECT_EQ(kMenuDomainSectorLimit, 0x7FFF0u);
    EXPECT_EQ(kTitleDomainSectorLimit, 9 * 0x7FFF0u);
}

// Counts the presenter calls the sweeps make.
class CountingPresenter : public CBaseUI {
public:
    // Keeps only the phase code, so the record shows the order of the phases but not the domain
    // they ran for.
    void SetPhase(uint32_t code, int32_t, CVolumeNode*) override { phases.push_back(code); }
    void StepDone() override { ++steps; }
    std::vector<uint32_t> phases;
    int steps = 0;
};

TEST(PlanningPasses, EachDomainIsPlannedAndCountedOnce) {
    CVolumeNode volume;
    // The language unit is what makes this title set's menu domain count; title set B has none and
    // adds only its titles.
    volume.AppendTitleSet("A").Menu().nav.AppendLU(); // a title set with menus
    volume.AppendTitleSet("B");                       // one without
    CountingPresenter presenter;
    PlanningContext context{&volume, &presenter};
    StreamPlanner(context).Run(1);
    EXPECT_EQ(presenter.steps, 4); // VMGM, VTSM 1, VTS 1 titles, VTS 2 titles
    const std::vector<uint32_t> perDomain = {9, 10, 11, 13};
    // Stops here on a wrong count, 16 being expected, because the loop below indexes by it.
    ASSERT_EQ(presenter.phases.size(), 4 * perDomain.size());
    // With i % 4 the same four codes must come in the same order for each domain, one domain
    // finished before the next begins.
    for (size_t i = 0; i < presenter.phases.size(); ++i)
        EXPECT_EQ(presenter.phases[i], perDomain[i % 4]) << i;

    // The presenter is optional: a null one must not be called. This run also goes over a volume
    // that has been planned once already.
    PlanningContext silent{&volume, nullptr};
    EXPECT_NO_THROW(StreamPlanner(silent).Run(1));
}

} // namespace
