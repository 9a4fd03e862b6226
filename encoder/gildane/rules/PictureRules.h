// The picture-format and GOP rules the property-change handlers run: each rebuilds one target of the
// settings tree (or one family of three per-frame lists) from the values it is given and answers
// the value later rules take from it.
#pragma once

#include <cstdint>

#include "encoder/gildane/rules/RuleTarget.h"

namespace gildane {

// Inputs: format 0-4, pal 0 or 1, rate the frame-rate code without bit 31, profile and level as
// the lists hold them.
uint32_t AspectRatioRule(const RuleRun& run, uint32_t format, uint32_t pal);
void FrameRateRule(const RuleRun& run, uint32_t format, uint32_t pal, uint32_t level);
void WidthRule(const RuleRun& run, uint32_t format);
void HeightRule(const RuleRun& run, uint32_t format, uint32_t pal);
// True when the format forces 3:2 pulldown.
bool PulldownRule(const RuleRun& run, uint32_t format, uint32_t pal, uint32_t rate);
uint32_t ProfileRule(const RuleRun& run, uint32_t format);
uint32_t LevelRule(const RuleRun& run, uint32_t format, uint32_t profile);
// 1 progressive; keep leaves a two-choice list of the MPEG-2 family as the user set it.
uint32_t ProgramSequenceRule(const RuleRun& run, uint32_t format, uint32_t rate, bool pulldownForced,
                             bool keep);
void FieldOrderRule(const RuleRun& run, uint32_t format, uint32_t sequence);
// 1 when progressive is selected.
uint32_t ProgressiveFrameRule(const RuleRun& run, uint32_t format, uint32_t rate, bool pulldownForced,
                              uint32_t sequence);
void FramePredictionRule(const RuleRun& run, uint32_t format, uint32_t progressive);
void IntraDcPrecisionRule(const RuleRun& run, uint32_t format, uint32_t profile);
void IntraVlcRule(const RuleRun& run, uint32_t format);
void QuantScaleTypeRule(const RuleRun& run, uint32_t format);
void AlternateScanRule(const RuleRun& run, uint32_t format);
// True when the sequence display extension is written.
bool WriteSdeRule(const RuleRun& run, uint32_t format);
void VideoFormatRule(const RuleRun& run, uint32_t format, uint32_t pal, bool sde);
// Both answer the display size set.
uint32_t HorizontalRule(const RuleRun& run, uint32_t format, uint32_t level, bool sde);
uint32_t VerticalRule(const RuleRun& run, uint32_t format, uint32_t pal, uint32_t level, bool sde);
void TransferRule(const RuleRun& run, uint32_t format, uint32_t pal, bool sde);
void ColourPrimariesRule(const RuleRun& run, uint32_t format, uint32_t pal, bool sde);
void MatrixRule(const RuleRun& run, uint32_t format, bool sde);
void EmbedSvcdRule(const RuleRun& run, uint32_t format);
// M, the B frames between reference frames.
uint32_t MFramesRule(const RuleRun& run, uint32_t format, uint32_t profile);
void NFramesRule(const RuleRun& run, uint32_t pal, uint32_t format, uint32_t m);

} // namespace gildane
