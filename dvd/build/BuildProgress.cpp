// The progress adapter over the presenter and the build progress presenter.
#include "dvd/build/BuildProgress.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dvd/build/VolumeTree.h"
#include "dvd/image/ImageFeedBack.h"
#include "dvd/vocabulary/BuildStatusMessages.h"

TickleImplBaseUI::~TickleImplBaseUI() = default;

void TickleImplBaseUI::Refresh() {
    if (presenter_ != nullptr) presenter_->Refresh();
}

void TickleImplBaseUI::Progress(double fraction) {
    if (presenter_ != nullptr) presenter_->SetProgress(fraction);
}

void TickleImplBaseUI::SetStatusText(const std::string& /*text*/) {}

namespace {

// What a phase does to the presenter's numbers. A share is divided by the phase's count when that is
// above 0.
enum class PhaseCount : uint8_t { kNone, kPlanningSteps, kDomains, kSectors };
struct PhaseRow {
    bool setsNumbers; // false: phase, overall, share and steps stay (the planning sub-phases 7 to 14)
    bool keepsOverall;
    float overall;
    float share;
    PhaseCount count;
};
constexpr uint32_t kPhaseRows = 19; // phases 0 to 18; 19 only sets its text
constexpr PhaseRow kPhases[kPhaseRows] = {
    {true, true, 0, 0, PhaseCount::kNone},             // 0 no project
    {true, false, 0, 0, PhaseCount::kNone},            // 1 ready
    {true, false, 0, 0, PhaseCount::kNone},            // 2 reading
    {true, false, 5, 0, PhaseCount::kNone},            // 3 initializing
    {true, false, 10, 0, PhaseCount::kNone},           // 4 verifying
    {true, false, 15, 0, PhaseCount::kNone},           // 5 analysing
    {true, false, 20, 30, PhaseCount::kPlanningSteps}, // 6 planning
    {false, true, 0, 0, PhaseCount::kNone},            // 7 blocks
    {false, true, 0, 0, PhaseCount::kNone},            // 8 VOB
    {false, true, 0, 0, PhaseCount::kNone},            // 9 video
    {false, true, 0, 0, PhaseCount::kNone},            // 10 VOBU
    {false, true, 0, 0, PhaseCount::kNone},            // 11 audio and subpictures
    {false, true, 0, 0, PhaseCount::kNone},            // 12 interleaving
    {false, true, 0, 0, PhaseCount::kNone},            // 13 multiplexing
    {false, true, 0, 0, PhaseCount::kNone},            // 14 audio zone
    {true, false, 50, 5, PhaseCount::kDomains},        // 15 building navigation
    {true, false, 55, 5, PhaseCount::kDomains},        // 16 verifying navigation
    {true, false, 60, 40, PhaseCount::kSectors},       // 17 writing
    {true, false, 100, 0, PhaseCount::kNone},          // 18 completed
};

// A percentage as the sink takes it: truncated to an unsigned 16-bit value.
int32_t PercentOf(float value) {
    if (!(value > 0)) return 0;
    return static_cast<int32_t>(std::min(value, float{std::numeric_limits<uint16_t>::max()}));
}

// Domains the planning sweep plans: the manager's menus when it has any, per title set its menus when it
// has any and its titles.
int32_t PlanningStepsOf(const CVolumeNode& volume) {
    int32_t steps = volume.ManagerHasNoMenus() ? 0 : 1;
    for (const CVTSNode& titleSet : volume.TitleSets()) steps += titleSet.Menu().vobs.IsEmpty() ? 1 : 2;
    return steps;
}

// Sectors to write: the manager's menus and every title domain.
uint32_t TotalSectorsOf(const CVolumeNode& volume) {
    uint64_t sectors = volume.ManagerHasNoMenus() ? 0 : volume.Manager().Menu().vobs.SectorCount();
    for (const CVTSNode& titleSet : volume.TitleSets()) sectors += titleSet.Title().vobs.SectorCount();
    return static_cast<uint32_t>(std::min<uint64_t>(sectors, std::numeric_limits<uint32_t>::max()));
}

} // namespace

void CMainUI::SetPhase(uint32_t code, int32_t /*value*/, CVolumeNode* volume) {
    if (sink_ == nullptr) return;
    if (code < kPhaseRows && kPhases[code].setsNumbers) {
        const PhaseRow& row = kPhases[code];
        phase_ = code;
        if (!row.keepsOverall) overall_ = row.overall;
        float count = 0;
        switch (row.count) {
        case PhaseCount::kNone:
            break;
        case PhaseCount::kPlanningSteps:
            planningSteps_ = volume != nullptr ? PlanningStepsOf(*volume) : 0;
            domainCount_ = volume != nullptr ? 1 + static_cast<int32_t>(volume->TitleSetCount()) : 0;
            count = static_cast<float>(planningSteps_);
            break;
        case PhaseCount::kDomains:
            count = static_cast<float>(domainCount_);
            break;
        case PhaseCount::kSectors:
            totalSectors_ = volume != nullptr ? TotalSectorsOf(*volume) : 0;
            count = static_cast<float>(totalSectors_);
            break;
        }
        steps_ = count;
        share_ = count > 0 ? row.share / count : row.share;
    }

    switch (code) {
    case 0:
        sink_->SetOverallRange(0, 100);
        sink_->FifthNotice();
        break;
    case 1:
        sink_->FifthNotice();
        break;
    case 2:
        sink_->FirstNotice();
        sink_->SecondNotice();
        sink_->FourthNotice();
        break;
    case 18:
        sink_->ThirdNotice();
        sink_->FifthNotice();
        break;
    default:
        break;
    }

    if (code >= 2 && code <= 4) {
        sink_->SetOverallPercent(PercentOf(overall_));
        sink_->Restart();
    } else if (code <= 1 || code == 5 || code == 6 || (code >= 15 && code <= 18)) {
        sink_->SetOverallPercent(PercentOf(overall_));
        sink_->SetRange(0, 100);
        sink_->SetPosition(0);
    } else if (code >= 7 && code <= 14) {
        sink_->SetRange(0, 100);
        sink_->SetPosition(0);
    }

    if (code < static_cast<uint32_t>(BuildStatusMessages::kBuildPhaseCount))
        sink_->SetText(
            messages_.GetMessage(BuildStatusMessages::BuildPhaseMessage(static_cast<int32_t>(code))));
    sink_->Refresh(1);
}

void CMainUI::ThirdNotice() {
    if (sink_ != nullptr) sink_->ThirdNotice();
}

void CMainUI::SecondNotice() {
    if (sink_ != nullptr) sink_->SecondNotice();
}

void CMainUI::Refresh() {
    if (sink_ != nullptr) sink_->Refresh(1);
}

void CMainUI::SetProgress(double fraction) {
    if (sink_ == nullptr) return;
    if (fraction >= 0 && fraction <= 1) stepPercent_ = static_cast<uint16_t>(fraction * 100);
    switch (phase_) {
    case 2:
    case 3:
        sink_->Refresh(1);
        break;
    case 17:
        StepDone();
        [[fallthrough]];
    case 6:
    case 15:
    case 16:
        sink_->SetPosition(static_cast<int32_t>(stepPercent_));
        sink_->Refresh(1);
        break;
    default:
        break;
    }
}

void CMainUI::StepDone() {
    if (sink_ == nullptr) return;
    overall_ += share_;
    sink_->SetOverallPercent(PercentOf(overall_));
}
