// Weighted tasks over the progress window's two bars.
#include "encoder/korvel/ProgressController.h"

#include <cmath>

namespace korvel {

void ProgressController::SetUp(win32::Hwnd owner, int32_t copies) {
    window_.SetCopyCount(copies);
    copies_ = copies;
    owner_ = owner;
    started_ = false;
    stage_ = -1;
    // No copy is shown yet, so the first Advance with a copy number other than 0 updates the
    // counter.
    shownCopy_ = 0;
}

void ProgressController::AddTask(const std::string& label, int32_t first, int32_t last, int32_t weight) {
    tasks_.push_back(ProgressTask{label, first, last, weight != 0 ? weight : 1});
}

void ProgressController::SetStage(int32_t k) {
    if (!started_) {
        started_ = true;
        window_.SetTotalRange(0, 100);
    }
    // An unknown stage leaves the current task running, though the overall bar has been set up by
    // then.
    if (k < 0 || size_t(k) >= tasks_.size()) return;
    stage_ = k;
    const ProgressTask& task = tasks_[size_t(k)];
    window_.StartTask(task.label, task.first, task.last);
    position_ = 0;
    // Steps of the task per percent of the overall bar: 0 to 99 with weight 25 gives 100 / 25 = 4.
    // The floor of 1 applies when the weight exceeds the steps, and the 64-bit subtraction avoids
    // overflow.
    stepsPerTick_ = std::fmax(float(int64_t(task.last) - task.first + 1) / float(task.weight), 1.0f);
}

void ProgressController::Advance(int32_t copy, int32_t step, int32_t position) {
    if (copy != shownCopy_) {
        shownCopy_ = copy;
        window_.SetCurrentCopy(copy);
    }
    window_.AdvanceTask(step, position);
    if (position == -1) {
        position_ += step;
        // With 4 steps per tick and single steps, the overall bar moves at 4, 8, 12 and so on.
        const auto tick = int32_t(std::trunc(stepsPerTick_));
        if (step != 0 && tick != 0 && position_ % tick == 0) window_.AdvanceTotal(1);
    } else if (position > position_) {
        // The added quarter lets a tick fall slightly early: at 4 steps per tick, a move of 3
        // gives 0.75 + 0.25 = 1. A move of 2 gives 0, and position_ then stays put so that the
        // distance adds up for the next call.
        const auto n = int32_t(std::trunc(float(position - position_) / stepsPerTick_ + 0.25f));
        if (n != 0) {
            position_ = position;
            window_.AdvanceTotal(n);
        }
    }
}

} // namespace korvel
