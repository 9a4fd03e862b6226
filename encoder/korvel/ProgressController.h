// Between the export worker, the engine's progress and the burn progress window: three weighted
// tasks turned into one overall percentage, the user's cancel request passed back, errors shown and
// the window closed at the end.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "encoder/korvel/DiscBuilder.h"
#include "encoder/korvel/ProgressWindow.h"

namespace korvel {

struct ProgressTask {
    std::string label;
    int32_t first = 0;
    int32_t last = 0;
    int32_t weight = 1; // at least 1
};

class ProgressController final : public BurnProgress {
public:
    explicit ProgressController(std::atomic<bool>& cancelRequest) : window_(cancelRequest) {}

    // The window's copy count (which clears an old cancel request); stage -1, nothing started.
    void SetUp(win32::Hwnd owner, int32_t copies);
    // Appends a task; weight 0 becomes 1.
    void AddTask(const std::string& label, int32_t first, int32_t last, int32_t weight);
    // The first call sets the overall bar to 0..100; a task k that exists becomes the current one,
    // its bar restarted.
    void SetStage(int32_t k);
    // Steps of the current task: to position (or by step when position is -1), the overall bar by
    // the task's share.
    void Advance(int32_t copy, int32_t step, int32_t position) override;
    bool IsCancelled(bool ask) override { return window_.AskCancel(ask); }
    void ShowError(const std::string& title, const std::string& text) { window_.Finish(title, text); }
    void CloseWindow() { window_.Close(1); }
    // On the host's thread: shows the window modally over owner until it closes; its end result.
    intptr_t RunWindow() { return window_.Run(owner_); }

    CProgressWindow& Window() { return window_; }
    const std::vector<ProgressTask>& Tasks() const { return tasks_; }
    int32_t Stage() const { return stage_; }
    int32_t Copies() const { return copies_; }
    float StepsPerTick() const { return stepsPerTick_; }

private:
    std::vector<ProgressTask> tasks_;
    int32_t copies_ = 1;
    int32_t shownCopy_ = 0;
    int32_t stage_ = -1;
    bool started_ = false;
    int32_t position_ = 0;
    float stepsPerTick_ = 1.0f;
    CProgressWindow window_;
    win32::Hwnd owner_ = 0;
};

} // namespace korvel
