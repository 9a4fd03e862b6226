// The progress sink of the image builds: a feedback interface of thirteen operations and the form that
// reports a step's range, position and text to a status object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class TesmarStatus;

// A build's progress sink. The operations are called from the build's thread in the order the presenter
// announces phases; every body here does nothing (GetText answers an empty text). Not deleted through
// this base: each owner destroys the concrete sink it made.
class CFeedBackThreadBase {
public:
    CFeedBackThreadBase() = default;
    CFeedBackThreadBase(const CFeedBackThreadBase&) = delete;
    CFeedBackThreadBase& operator=(const CFeedBackThreadBase&) = delete;

    // Phase-boundary notifications.
    virtual void FirstNotice() {}
    virtual void SecondNotice() {}
    virtual void ThirdNotice() {}
    // The range and value of the overall percentage.
    virtual void SetOverallRange(int32_t /*low*/, int32_t /*high*/) {}
    virtual void SetOverallPercent(int32_t /*percent*/) {}
    // The range of the current step, a position in it, and the step started again.
    virtual void SetRange(int32_t /*start*/, int32_t /*end*/) {}
    virtual void SetPosition(int32_t /*position*/) {}
    virtual void Restart() {}
    virtual void FourthNotice() {}
    virtual void FifthNotice() {}
    // The status text shown with the step.
    virtual void SetText(const std::string& /*text*/) {}
    virtual void GetText(std::string& text) { text.clear(); }
    virtual void Refresh(int32_t /*flag*/) {}

protected:
    ~CFeedBackThreadBase() = default;
};

// The sink of the image formatter over a status object: a step's range becomes the status total, its
// position the status progress, its text the status message. SetPosition, Restart and SetText then ask
// the status object whether the user cancelled, so its cancel exception passes out of them. The
// notifications, the overall range and percentage and Refresh do nothing.
class imageFeedBack final : public CFeedBackThreadBase {
public:
    // Reports to status when given, else to a parent-less status object of its own.
    explicit imageFeedBack(TesmarStatus* status = nullptr);
    ~imageFeedBack();

    // Stores the range; the status total becomes end - start.
    void SetRange(int32_t start, int32_t end) override;
    // The status progress becomes position - start.
    void SetPosition(int32_t position) override;
    // The status total becomes end - start again, which clears its progress and restarts its clock.
    void Restart() override;
    void SetText(const std::string& text) override;
    void GetText(std::string& text) override;

    // The status object reported to.
    TesmarStatus& Status() const noexcept { return *status_; }

private:
    std::unique_ptr<TesmarStatus> ownStatus_;
    TesmarStatus* status_;
    int32_t start_ = 0;
    int32_t end_ = 0;
};
