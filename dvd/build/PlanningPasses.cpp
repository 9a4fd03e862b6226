// The planning sweeps over a volume's domains: block and VOB layout, then access units, VOBUs, multiplex
// and search links per domain, with the size limits of the domains' VOB files.
#include "dvd/build/PlanningPasses.h"

#include <functional>
#include <ostream>

#include "dvd/build/BlockLists.h"
#include "dvd/build/BuildLogs.h"
#include "dvd/build/BuildProgress.h"
#include "dvd/build/MuxDriver.h"
#include "dvd/build/VolumePlanDump.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/planning/AUPasses.h"
#include "dvd/planning/AccessorAUReader.h"
#include "dvd/planning/BlockPlanner.h"
#include "dvd/planning/EditOnDiscLayout.h"
#include "dvd/planning/GOPGrouping.h"
#include "dvd/planning/VOBPlanner.h"
#include "dvd/planning/VobuSearch.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Presenter phases of the sweeps.
constexpr uint32_t kPhaseBlocks = 7;
constexpr uint32_t kPhaseVOBs = 8;
constexpr uint32_t kPhaseVideoAUs = 9;
constexpr uint32_t kPhaseVOBUs = 10;
constexpr uint32_t kPhaseOtherAUs = 11;
constexpr uint32_t kPhaseMultiplex = 13;
// Debug channels and plan dump kinds.
constexpr int kPlanningChannel = 69;
constexpr int kBlockDumpChannel = 46;
constexpr int kDumpBlockPlan = 3;
constexpr int kDumpVOBPlan = 4;
constexpr int kDumpGOPGrouping = 5;
constexpr int kDumpFirstAUs = 9;
constexpr int kDumpSecondAUs = 10;
constexpr int kDumpMuxPlan = 14;

// The presenter is optional in PlanningContext, so the null test is kept here instead of at each
// pass.
void SetPhase(CBaseUI* presenter, uint32_t code) {
    if (presenter != nullptr) presenter->SetPhase(code, 0, nullptr);
}

void Say(const LogChannelScope& log, const char* text) {
    if (log.IsEnabled()) log.Stream() << text;
}

// Every domain of the volume in planning order with what the size check needs: VMGM, then per title set
// its menus (when it has language units) and its titles.
void ForEachDomain(
    CVolumeNode& volume,
    const std::function<void(DomainContent&, uint64_t limit, const std::string& message)>& visit) {
    // VMGM is visited even when it has no language units, unlike the menus of the title sets
    // below.
    visit(volume.Manager().Menu(), kMenuDomainSectorLimit, "Material in VMGM exceeds the one Gig limit.");
    int n = 0;
    for (CVTSNode& titleSet : volume.TitleSets()) {
        // Counted before the menu test, so messages number title sets from 1 whether or not
        // earlier sets have menus.
        ++n;
        // Both sweeps use this walk, so a menu domain skipped here is neither laid out nor
        // stream-planned.
        if (!titleSet.Menu().nav.LUs().empty())
            visit(titleSet.Menu(), kMenuDomainSectorLimit,
                  "Material in VTSM for title set " + std::to_string(n) + " exceeds the one Gig limit.");
        visit(titleSet.Title(), kTitleDomainSectorLimit,
              "Material in VTS title for title set " + std::to_string(n) + " exceeds the nine Gig limit.");
    }
}

} // namespace

void CheckDomainSize(uint64_t sectors, uint64_t limit, const std::string& message) {
    // The limit itself is still allowed: 524272 sectors pass and 524273 throw. At 2048 bytes a
    // sector that is 16 sectors short of 1 GiB, and the title limit is nine times as much.
    if (sectors > limit) ThrowDVDErrMsg(-1, message.c_str());
}

void VolumePlanner::RunAll(const std::string& editPath) {
    // Limit and message go unused here, because sectors are counted only after the multiplex of
    // the stream-planning sweep.
    ForEachDomain(*context_.volume,
                  [this](DomainContent& domain, uint64_t, const std::string&) { Run(domain); });
    // Runs after the walk, so the import finds every visited domain laid out; a throw in one of
    // them skips it.
    ImportEditOnDiscLayout(*context_.volume, editPath);
}

void VolumePlanner::Run(DomainContent& domain) {
    LogChannelScope log(kPlanningChannel, "Starting BlockPlanner\n");
    TickleImplBaseUI progress(context_.presenter);
    const Tickler tickler(&progress);
    // Carries the block plans from BlockPlanner to VobPlanner and is dropped when this domain is
    // done. What lasts is written to domain.vobs.
    BlockPlanCollection collection;
    SetPhase(context_.presenter, kPhaseBlocks);
    BlockPlanner().Run(context_.volume->ProjectTree(), domain, domain.vobs, collection, tickler);
    {
        // The braces close this dump before the next planner starts.
        LogFileScope dump(kDumpBlockPlan, "After execution of BlockPlanner");
        if (dump.IsEnabled()) {
            dump.Stream() << "BlockPlan collection" << std::endl;
            DumpBlockPlanCollection(dump.Stream(), collection);
            dump.Stream() << std::endl;
        }
    }
    Say(log, "Starting VobPlanner\n");
    SetPhase(context_.presenter, kPhaseVOBs);
    VobPlanner().Run(collection, domain.vobs, domain);
    LogFileScope dump(kDumpVOBPlan, "After execution of VOBPlanner");
    if (dump.IsEnabled()) {
        // Dumps the whole volume, not just this domain, so domains later in the walk show up as
        // not yet laid out.
        DumpVolumePlan(dump.Stream(), *context_.volume);
        dump.Stream() << std::endl;
    }
}

// Expects domain.vobs as VolumePlanner::Run left it. The passes hand their results on through
// domain.vobs, so their order matters: packs are placed by access units and VOBU times, and both
// must exist before the multiplex.
void PlannerDriver::Run(DomainContent& domain, int32_t muxMode) {
    LogChannelScope log(kPlanningChannel, "Starting BlockPlanner\n");
    TickleImplBaseUI progress(context_.presenter);
    const Tickler tickler(&progress);
    // One factory serves both access-unit passes, so it has to live until the second is done.
    const AccessorReaderFactory readers(*context_.volume);

    Say(log, "Starting FirstPassAUPlanner\n");
    SetPhase(context_.presenter, kPhaseVideoAUs);
    FirstPassAUPlanner(domain, readers, tickler);
    {
        LogFileScope dump(kDumpFirstAUs, "After execution of FirstAUPlanner");
        if (dump.IsEnabled()) DumpAccessUnitLists(dump.Stream(), domain.vobs);
    }
    Say(log, "Starting VobuPlanner\n");
    SetPhase(context_.presenter, kPhaseVOBUs);
    VobuPlanner(domain.vobs);
    {
        LogFileScope dump(kDumpGOPGrouping, "After execution of GOPGrouping");
        if (dump.IsEnabled()) {
            DumpVolumePlan(dump.Stream(), *context_.volume);
            dump.Stream() << std::endl;
        }
    }
    Say(log, "Starting SecondPassAUPlanner\n");
    SetPhase(context_.presenter, kPhaseOtherAUs);
    SecondPassAUPlanner(domain, readers, tickler);
    {
        LogFileScope dump(kDumpSecondAUs, "After execution of SecondAUPlanner");
        if (dump.IsEnabled()) DumpAccessUnitLists(dump.Stream(), domain.vobs);
    }
    Say(log, "Starting MuxPlanner\n");
    SetPhase(context_.presenter, kPhaseMultiplex);
    // Every nonzero muxMode counts as true; only 0 stops after the packs.
    MultiplexTitleSet(domain.vobs, tickler, muxMode != 0);
    {
        LogFileScope dump(kDumpMuxPlan, "After execution of MuxPlanner");
        if (dump.IsEnabled()) DumpTitlePacks(dump.Stream(), domain.vobs);
    }
    // DVD search links are distances in sectors, so they can be computed only once the packs have
    // settled how many sectors each VOBU takes.
    ComputeSearchIndices(domain.vobs);
    // The block dump has a channel of its own and can be switched on without the planning
    // messages.
    LogChannelScope blocks(kBlockDumpChannel);
    if (blocks.IsEnabled()) {
        domain.vobs.DumpBlocks(blocks.Stream());
        blocks.Stream() << std::endl;
    }
}

void StreamPlanner::Run(int32_t muxMode) {
    // The driver holds nothing but the context, so one instance serves all domains.
    PlannerDriver driver(context_);
    ForEachDomain(*context_.volume, [&](DomainContent& domain, uint64_t limit, const std::string& message) {
        driver.Run(domain, muxMode);
        // Checked right after the domain's multiplex, when its sector count is known. A throw ends
        // the sweep: StepDone is not reported for this domain and the later ones are not planned.
        CheckDomainSize(domain.vobs.SectorCount(), limit, message);
        if (context_.presenter != nullptr) context_.presenter->StepDone();
    });
}
