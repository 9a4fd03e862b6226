// Progress of a DVD build: the presenter interface the back end calls, the progress adapter over it, and
// the presenter that turns build phases into an overall percentage, a step percentage and a status text.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/operations/streams/Tickler.h"
#include "dvd/tree/diagnostics/ErrorText.h"

class CFeedBackThreadBase;
class CVolumeNode;

// The presenter as the back end sees it; every body does nothing, so a build can run without one.
class CBaseUI {
public:
    CBaseUI() = default;
    CBaseUI(const CBaseUI&) = delete;
    CBaseUI& operator=(const CBaseUI&) = delete;
    virtual ~CBaseUI() = default;

    // Announces build phase `code` (0 to 19); `volume` is read by phases 6 and 17 and may be null.
    virtual void SetPhase(uint32_t /*code*/, int32_t /*value*/, CVolumeNode* /*volume*/) {}
    virtual void ThirdNotice() {}
    virtual void SecondNotice() {}
    virtual void Refresh() {}
    // Progress of the current step, nominally 0 to 1.
    virtual void SetProgress(double /*fraction*/) {}
    // One step of the current phase is done.
    virtual void StepDone() {}
};

// Progress adapter that the planners' ticklers report into: Refresh and Progress pass to the presenter's
// Refresh and SetProgress, status texts are dropped. Without a presenter nothing is passed on. The
// presenter is not owned and must outlive the adapter.
class TickleImplBaseUI : public TickleImplBase {
public:
    explicit TickleImplBaseUI(CBaseUI* presenter = nullptr) noexcept : presenter_(presenter) {}
    ~TickleImplBaseUI() override;

    void Refresh() override;
    void Progress(double fraction) override;
    void SetStatusText(const std::string& text) override;

private:
    CBaseUI* presenter_;
};

// The build progress presenter over a status sink (not owned). Phases set the overall percentage (0 to 100)
// and how much each completed step adds: planning shares 30 points among the domains it plans, navigation
// 5 among the domains, writing 40 among the sectors. Every operation does nothing while there is no sink.
class CMainUI final : public CBaseUI {
public:
    explicit CMainUI(CFeedBackThreadBase* sink = nullptr) noexcept : sink_(sink) {}

    void SetSink(CFeedBackThreadBase* sink) noexcept { sink_ = sink; }

    // Phases 0 to 18 set the phase and its numbers (6 counts the domains to plan in the volume, 17 its
    // sectors to write; 7 to 14 only restart the step), then report them; 0 to 19 set the phase's status
    // text ('HLer' -800 - phase from the message files, else its default). Every code ends with Refresh.
    void SetPhase(uint32_t code, int32_t value, CVolumeNode* volume) override;
    void ThirdNotice() override;
    void SecondNotice() override;
    void Refresh() override;
    // A fraction from 0 to 1 becomes the step percent (others keep the last one); phases 6, 15 and 16 show
    // it, 17 also counts a step.
    void SetProgress(double fraction) override;
    // Adds the phase's share to the overall percentage and shows it.
    void StepDone() override;

private:
    CFeedBackThreadBase* sink_;
    CErrorMessageFinder messages_;
    uint32_t stepPercent_ = 0;
    float overall_ = 0;
    float steps_ = 0;
    float share_ = 0;
    uint32_t phase_ = 0;
    int32_t domainCount_ = 0;
    int32_t planningSteps_ = 0;
    uint32_t totalSectors_ = 0;
};
