// Rate-control and motion-search rules. Values are stored without the framework's listener; bit
// rates are in megabits per second.
#include "encoder/gildane/rules/RateRules.h"

#include <algorithm>

#include "encoder/gildane/properties/BooleanProperty.h"
#include "encoder/gildane/properties/ChoiceProperties.h"
#include "encoder/gildane/properties/NumericProperties.h"

namespace gildane {

using namespace Tondrel;

namespace {

// Recomputes the bit-rate, buffer and motion-search settings from the format, level, bitrate mode
// and quality. Two chains run through it. BitrateEncodingRule answers 1 for constant bitrate and 0
// otherwise, and that flag decides which rate properties are shown. QualityStep turns a quality
// into a step, from which OnlineEncodingRule and EncodingLevelRule derive the pair that the noise,
// motion-estimation and search rules take. Ranges are set before values, because a value outside a
// property's range is refused.
struct RateRange {
    double minimum;
    double maximum;
    double value;
};

// Ranges and defaults of keys 30, 9, 10, 11 by format and (MPEG-2) level.
struct RateRow {
    // The order is that of kKeys in BitrateRangesRule, which pairs the two by index.
    RateRange keys[4];
};

// The level is read only for MPEG-2; the other formats have one fixed row each.
RateRow RatesOf(uint32_t format, uint32_t level) {
    switch (format) {
    case kFormatMpeg1:
        return {{{0.192, 14, 1.7}, {0.192, 14, 1.856}, {0.192, 14, 1.7}, {0.192, 14, 1.5}}};
    case kFormatVcd:
        return {
            {{1.14, 1.151929, 1.15}, {1.14, 1.151929, 1.15}, {1.14, 1.151929, 1.15}, {1.14, 1.151929, 1.15}}};
    case kFormatSvcd:
        return {{{0.192, 2.646848, 2.325},
                 {0.192, 2.646848, 2.42},
                 {0.192, 2.646848, 2.376},
                 {0.192, 2.646848, 1.5}}};
    case kFormatDvd:
        return {{{3, 9, 6}, {1.5, 9, 8}, {1.5, 9, 4.2}, {1.5, 9, 1.5}}};
    default:
        break;
    }
    // MPEG-2: at High level the variable-bit-rate keys keep 14.
    const double constant = level == 4 ? 80 : level == 6 ? 60 : level == 10 ? 4 : 14;
    // The two limits differ only at level 4, where the first key may reach 80 and the other three
    // 14. At level 6 all four share 60.
    const double variable = level == 4 ? 14 : constant;
    return {{{0.192, constant, 6}, {0.192, variable, 6}, {0.192, variable, 4.2}, {0.192, variable, 1.5}}};
}

// Answers 0 when the target has no real property.
double RealValue(RuleTarget& target) {
    double value = 0;
    if (target.Real() != nullptr) target.Real()->GetValue(&value);
    return value;
}

void StoreReal(RuleTarget& target, double value) {
    // A value outside the range is refused; the property keeps what it holds.
    if (target.Real() != nullptr) (void)target.Real()->StoreValue(value);
}

void StoreRateInteger(RuleTarget& target, uint32_t value) {
    if (target.Integer() != nullptr) (void)target.Integer()->StoreValue(value);
}

// A property shown in one bitrate mode and hidden in the other: kinds 2 or 4 on a change of state,
// `unchanged` otherwise.
uint32_t ShowOrHide(RuleTarget& target, bool show, uint32_t unchanged) {
    // A fixed property does not count as shown here, so it goes through Show and becomes
    // adjustable.
    if (show) return target.State() == kStateShown ? unchanged : target.Show();
    return target.Hide(unchanged);
}

} // namespace

uint32_t BitrateEncodingRule(const RuleRun& run, uint32_t format) {
    RuleTarget target(run, 31);
    const uint32_t selected = format == kFormatMpeg1 || format == kFormatVcd ? 1 : 0;
    if (!target.Found()) return selected;
    if (format == kFormatVcd)
        target.Rebuild({{1, 94}}, 1);
    else
        target.Rebuild({{1, 94}, {0, 95}}, selected);
    target.Record(kChangeValue);
    // Reads the flag back from the rebuilt list and reduces it to 1 or 0, since later rules
    // compare it with both.
    return target.SelectedValue() == 1 ? 1 : 0;
}

// Shows key 30 for constant bitrate and keys 9, 10 and 11 otherwise. Hidden keys keep their old
// range until a later run shows them.
void BitrateRangesRule(const RuleRun& run, uint32_t format, uint32_t cbr, uint32_t level) {
    static constexpr uint32_t kKeys[] = {30, 9, 10, 11};
    const RateRow row = RatesOf(format, level);
    for (uint32_t i = 0; i < 4; ++i) {
        RuleTarget target(run, kKeys[i]);
        if (!target.Found() || target.Real() == nullptr) continue;
        const bool shown = i == 0 ? cbr != 0 : cbr != 1;
        const uint32_t kind = ShowOrHide(target, shown, kChangeValue);
        if (shown) {
            const RateRange& range = row.keys[i];
            double minimum = 0, maximum = 0;
            target.Real()->GetMinimum(&minimum);
            target.Real()->GetMaximum(&maximum);
            if (minimum != range.minimum || maximum != range.maximum) {
                (void)target.Real()->SetRange(range.minimum, range.maximum);
                // The value is replaced only when the old maximum lies outside the new range.
                // Going from MPEG-1 to SVCD, key 10 had maximum 14, above 2.646848, so it takes
                // 2.376. Going from DVD to MPEG-1, 9 lies within 0.192 to 14 and no default is
                // stored.
                if (maximum > range.maximum || maximum < range.minimum) StoreReal(target, range.value);
            }
        }
        target.Record(kind);
    }
}

// Only ever raises key 9: with x 6, a value of 4 becomes 6 and a value of 8 stays.
double RaiseMaximumBitrate(const RuleRun& run, double x) {
    RuleTarget target(run, 9);
    if (!target.Found()) return x;
    if (RealValue(target) < x) StoreReal(target, x);
    target.Record(kChangeValue);
    // Read back rather than answering x, because the store may have been refused or not needed.
    return RealValue(target);
}

// Moves key 10 into the given bounds; a bound of 0 or less means there is none. Without the key it
// answers the lower bound if there is one, else the upper.
double LimitTargetBitrate(const RuleRun& run, double lower, double upper) {
    RuleTarget target(run, 10);
    if (!target.Found()) return lower > 0 ? lower : upper;
    if (lower > 0 && lower > RealValue(target)) StoreReal(target, lower);
    // Reads the value again after the lower bound was applied, so the upper bound wins if the two
    // conflict: target 3 with lower 5 and upper 4 goes to 5 and then to 4.
    if (upper > 0 && upper < RealValue(target)) StoreReal(target, upper);
    target.Record(kChangeValue);
    return RealValue(target);
}

// The mirror of RaiseMaximumBitrate for key 11: it only ever lowers the value.
double LowerMinimumBitrate(const RuleRun& run, double x) {
    RuleTarget target(run, 11);
    if (!target.Found()) return x;
    if (RealValue(target) > x) StoreReal(target, x);
    target.Record(kChangeValue);
    return RealValue(target);
}

void EncodingPassesRule(const RuleRun& run, uint32_t cbr) {
    RuleTarget target(run, 27);
    if (!target.Found() || target.List() == nullptr) return;
    (void)target.List()->StoreIndex(cbr != 0 ? 0 : 1);
    // The selection is made by position before this, so it also holds while the list is hidden
    // under constant bitrate.
    target.Record(ShowOrHide(target, cbr == 0, kChangeValue));
}

void RateControlModeRule(const RuleRun& run, uint32_t cbr, uint32_t online, uint32_t encodingLevel) {
    RuleTarget target(run, 413);
    if (!target.Found() || target.List() == nullptr) return;
    (void)target.List()->StoreValue(online == 1 || encodingLevel >= 20 ? 1 : 0);
    if (cbr != 0) {
        // SetState reports no kind, so it is taken from the old state before that is overwritten.
        const uint32_t kind = target.State() == kStateHidden ? kChangeShown : kChangeValue;
        target.SetState(kStateFixed);
        target.Record(kind);
    } else {
        target.Record(target.Hide(kChangeValue));
    }
}

// Answers the maximum, which is also the value stored, even when the key is missing. MPEG-1 gets
// 10 to 1023; VCD is fixed at 20.
uint32_t VbvBufferRule(const RuleRun& run, uint32_t format, uint32_t level) {
    uint32_t minimum = 10, maximum = 112, state = kStateShown;
    if (format == kFormatMpeg1) {
        maximum = 1023;
    } else if (format == kFormatVcd) {
        minimum = maximum = 20;
        state = kStateFixed;
    } else if (format == kFormatSvcd || format == kFormatDvd) {
        // The maximum is still 112 from above, so the range closes to that single value.
        minimum = 112;
        state = kStateFixed;
    } else {
        maximum = level == 4 ? 597 : level == 6 ? 448 : level == 10 ? 29 : 112;
    }
    RuleTarget target(run, 408);
    if (!target.Found() || target.Integer() == nullptr) return maximum;
    (void)target.Integer()->SetRange(minimum, maximum);
    StoreRateInteger(target, maximum);
    target.SetState(state);
    target.Record(kChangeValue);
    return maximum;
}

// Constant bitrate leaves only 0; otherwise both values are offered and 1 is selected.
void ForceVbvDelayRule(const RuleRun& run, uint32_t cbr) {
    RuleTarget target(run, 415);
    if (!target.Found()) return;
    if (cbr != 0)
        target.Rebuild({{0, 158}}, 0);
    else
        target.Rebuild({{0, 158}, {1, 159}}, 1);
    target.Record(kChangeValue);
}

void FramePercentageRules(const RuleRun& run, uint32_t cbr) {
    for (uint32_t key : {448u, 449u}) {
        RuleTarget target(run, key);
        // Only visibility changes here, never a value, so an unchanged state is passed on as
        // kChangeNone.
        if (target.Found()) target.Record(ShowOrHide(target, cbr != 0, kChangeNone));
    }
}

// Maps quality 1 to 5 onto steps 0 to 50, rounding to the nearest: 1.0 gives 0, 3.0 gives 25 and
// 5.0 gives 50. The clamp also keeps a negative number out of the unsigned conversion.
uint32_t QualityStep(double quality) {
    quality = std::clamp(quality, 1.0, 5.0);
    return uint32_t((quality - 1.0) * 12.5 + 0.5);
}

uint32_t OnlineEncodingRule(const RuleRun& run, uint32_t step) {
    const uint32_t online = step < 30 ? 1 : 0;
    RuleTarget target(run, 240);
    if (!target.Found() || target.List() == nullptr) return online;
    (void)target.List()->StoreValue(online);
    target.Record(kChangeValue);
    return online;
}

// The steps form two bands that overlap in level: 0 to 29 give levels 2 to 31, and 30 to 50 give
// 11 to 31. A level is therefore meaningful only together with the online flag, which splits at
// the same step 30; change both together.
uint32_t EncodingLevelRule(const RuleRun& run, uint32_t step) {
    const uint32_t minimum = step < 30 ? 2 : 11;
    const uint32_t level = step < 30 ? step + 2 : step - 19;
    RuleTarget target(run, 241);
    if (!target.Found() || target.Integer() == nullptr) return level;
    uint32_t maximum = 0;
    // SetRange takes both ends, so the present maximum is read first and handed back unchanged.
    target.Integer()->GetMaximum(&maximum);
    (void)target.Integer()->SetRange(minimum, maximum);
    StoreRateInteger(target, level);
    target.Record(kChangeValue);
    return level;
}

void MotionEstimationRules(const RuleRun& run, uint32_t online, uint32_t encodingLevel) {
    {
        RuleTarget type(run, 460);
        if (type.Found()) {
            // Each four levels add one, and offline encoding adds 4 more: online level 31 gives 7,
            // offline level 11 gives 2 + 4 = 6.
            StoreRateInteger(type, (encodingLevel >> 2) + (online == 0 ? 4 : 0));
            type.Record(kChangeValue);
        }
    }
    RuleTarget halfPel(run, 461);
    if (!halfPel.Found()) return;
    if (halfPel.Boolean() != nullptr)
        (void)halfPel.Boolean()->StoreValue(online == 0 || encodingLevel >= 20 ? 1 : 0);
    halfPel.Record(kChangeValue);
}

void NoiseRule(const RuleRun& run, uint32_t online, uint32_t encodingLevel) {
    RuleTarget target(run, 414);
    if (!target.Found()) return;
    const uint32_t noise = online != 0 ? (encodingLevel < 8 ? 9 : 12) : (encodingLevel < 16 ? 7 : 5);
    StoreRateInteger(target, noise);
    target.Record(kChangeValue);
}

// Computes the search distance for one frame of separation, growing with picture size and encoding
// level. Online at width 720 and level 15, w is 752 and x is (8 * 11 + 15) >> 4 = 6; up to level 7
// both stay 1. The added constants round up.
SearchStep SearchBaseStep(const SearchInputs& in) {
    const int32_t w = int32_t(in.horizontal) + 32;
    const int32_t h = int32_t(in.vertical) + 32;
    const int32_t e = int32_t(in.encodingLevel);
    SearchStep step{1, 1, 127};
    if (in.online != 0) {
        if (e > 7) {
            step.x = ((e - 7) * (w >> 6) + 15) >> 4;
            step.y = ((e - 7) * (h >> 6) + 15) >> 4;
        }
    } else if (e > 22) {
        // The two offline formulas agree at level 23, where 12/256 equals 24/512; from there the
        // distance grows twice as fast per level.
        step.x = (w * (e - 11) + 255) >> 8;
        step.y = (h * (e - 11) + 255) >> 8;
    } else {
        step.x = (w * (e + 1) + 511) >> 9;
        step.y = (h * (e + 1) + 511) >> 9;
    }
    if (in.format == kFormatMpeg1 || in.format == kFormatVcd || in.level == 10) step.cap = 63;
    return step;
}

void SearchRangesRule(const RuleRun& run, const SearchInputs& in) {
    const SearchStep step = SearchBaseStep(in);
    const int32_t m = int32_t(in.m);
    // The cap applies to the product, not to the step: a step of 31 with M 3 gives 93, which
    // becomes 63 or stays 93 depending on the cap.
    const auto capped = [&](int32_t v) { return uint32_t(std::min(step.cap, v)); };
    const uint32_t p[2] = {capped(step.x * m), capped(step.y * m)};
    for (uint32_t i = 0; i < 2; ++i) {
        RuleTarget target(run, 452 + i);
        if (!target.Found()) continue;
        StoreRateInteger(target, p[i]);
        target.Record(kChangeValue);
    }
    static constexpr uint32_t kBase[] = {5556, 5657, 5758, 5859};
    // Seven B positions cover the largest M of 8. The first two values span b frames from the
    // earlier reference and the last two the m - b frames to the later one. With M 3 and x step 6,
    // b 1 gets 6 and 12, b 2 gets 12 and 6, and positions 3 to 7 are zeroed and hidden.
    for (int32_t b = 1; b <= 7; ++b) {
        const bool used = b < m;
        const uint32_t values[4] = {used ? capped(b * step.x) : 0, used ? capped(b * step.y) : 0,
                                    used ? capped((m - b) * step.x) : 0, used ? capped((m - b) * step.y) : 0};
        for (uint32_t i = 0; i < 4; ++i) {
            RuleTarget target(run, kBase[i] + uint32_t(b));
            if (!target.Found()) continue;
            StoreRateInteger(target, values[i]);
            // Bit 0 of the state marks a visible property. It is read before SetState, since the
            // kind recorded depends on whether visibility changed.
            const bool visible = (target.State() & 1) != 0;
            target.SetState(used ? kStateFixed : kStateHidden);
            target.Record(used ? (visible ? kChangeValue : kChangeShown)
                               : (visible ? kChangeHidden : kChangeValue));
        }
    }
}

} // namespace gildane
