// The rate-control and motion-search rules the property-change handlers run: bitrate mode and
// ranges, passes, rate control, VBV buffer, frame percentages, and the speed/quality settings with
// the motion-search windows.
#pragma once

#include <cstdint>

#include "encoder/gildane/rules/RuleTarget.h"

namespace gildane {

// 1 when CBR is selected.
uint32_t BitrateEncodingRule(const RuleRun& run, uint32_t format);
// Bitrate (Mbps), Maximum, Target and Minimum, in that order.
void BitrateRangesRule(const RuleRun& run, uint32_t format, uint32_t cbr, uint32_t level);
// Each answers the resulting value of its property (x when the tree lacks it). A bound of 0 or
// below is not applied.
double RaiseMaximumBitrate(const RuleRun& run, double x);
double LimitTargetBitrate(const RuleRun& run, double lower, double upper);
double LowerMinimumBitrate(const RuleRun& run, double x);
void EncodingPassesRule(const RuleRun& run, uint32_t cbr);
void RateControlModeRule(const RuleRun& run, uint32_t cbr, uint32_t online, uint32_t encodingLevel);
// The VBV buffer size set, in units of 2048 bytes.
uint32_t VbvBufferRule(const RuleRun& run, uint32_t format, uint32_t level);
void ForceVbvDelayRule(const RuleRun& run, uint32_t cbr);
void FramePercentageRules(const RuleRun& run, uint32_t cbr);
// The step of a Quality value: the value limited to 1..5, then (q - 1) * 12.5 + 0.5 towards zero.
uint32_t QualityStep(double quality);
// 1 online.
uint32_t OnlineEncodingRule(const RuleRun& run, uint32_t step);
// The encoding level set, 2..31.
uint32_t EncodingLevelRule(const RuleRun& run, uint32_t step);
void MotionEstimationRules(const RuleRun& run, uint32_t online, uint32_t encodingLevel);
void NoiseRule(const RuleRun& run, uint32_t online, uint32_t encodingLevel);

// The motion-search inputs and the windows they give.
struct SearchInputs {
    uint32_t format;
    uint32_t level;
    uint32_t online;
    uint32_t encodingLevel;
    uint32_t horizontal;
    uint32_t vertical;
    uint32_t m;
};
struct SearchStep {
    int32_t x;
    int32_t y;
    int32_t cap;
};
SearchStep SearchBaseStep(const SearchInputs& in);
void SearchRangesRule(const RuleRun& run, const SearchInputs& in);

} // namespace gildane
