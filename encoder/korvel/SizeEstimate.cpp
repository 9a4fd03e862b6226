// The size estimate and maximum bit rate of the Encoding page.
#include "encoder/korvel/SizeEstimate.h"

#include <cstdio>
#include <limits>

#include "encoder/korvel/PresetQueries.h"
#include "outside/win32-ui/Windows.h"

namespace korvel {
namespace {

// Works out how many MB an export takes and, with the maximum bit rate on, which video rate fills
// the disc. ComputeBitRate drives the rest: it reads the check boxes, then passes the preset's
// rates to FitBitRate or leaves the estimate to EstimateRequiredSize, and writes the outcome to
// the state block and the controls. Those two calculate only and touch no control.
constexpr double kRateWhenOff = 5.0;   // Mbit/s
constexpr double kRateCeiling = 9.0;   // audio plus video, Mbit/s
constexpr double kMBPerMbit = 0.125;   // audio size without overhead
constexpr double kVideoShare = 0.9375; // of the room left after the audio
constexpr double kMbitPerMB = 8.0;
constexpr double kVariableFloor = 1.5;                  // Mbit/s
constexpr double kConstantFloor = 3.0;                  // Mbit/s
// Equals kMBPerMbit / kVideoShare (0.125 / 0.9375), so a fitted video rate estimates to exactly
// the room it was given; change the three together.
constexpr double kMBPerMbitMuxed = 0.13333333333333333; // with multiplexing overhead

void Rates(Tondrel::CPort* preset, double* audio, double* video) {
    *audio = kDefaultAudioRate;
    *video = kDefaultVideoRate;
    if (preset) PresetBitrates(*preset, audio, video);
}

bool Checked(uint32_t dialog, int32_t id) {
    return win32::SendDlgItemMessageA(dialog, id, win32::kBmGetCheck, 0, 0) == win32::kBstChecked;
}

} // namespace

double EstimateRequiredSize(const SizeEstimateState& state, Tondrel::CPort* preset) {
    double audio = 0;
    double video = 0;
    Rates(preset, &audio, &video);
    const double duration = state.Duration();
    return duration * audio * kMBPerMbitMuxed + duration * video * kMBPerMbitMuxed;
}

// For 7200 s, 1.536 Mbit/s of audio and 4400 MB, the audio takes 1382.4 MB and the remaining
// 3017.6 MB give 3.143 Mbit/s of video; the estimate comes back to 4400 MB.
FittedRate FitBitRate(double duration, double audioRate, double capacityMB, bool variable) {
    const double audioSize = duration * audioRate * kMBPerMbit;
    // A zero duration leaves the whole disc for no time: infinitely fast, so the cap applies.
    double fitted = duration > 0 ? (capacityMB - audioSize) * kVideoShare / duration * kMbitPerMB
                                 : std::numeric_limits<double>::infinity();
    const double floor = variable ? kVariableFloor : kConstantFloor;
    // The negated test sends NaN to the floor too. A raised rate no longer fits the disc, so the
    // estimate then exceeds capacityMB.
    if (!(fitted > floor)) fitted = floor;
    FittedRate result;
    // The cap comes after the floor and wins: audio at 1.536 leaves video at most 7.464.
    result.video = fitted + audioRate < kRateCeiling ? fitted : kRateCeiling - audioRate;
    result.estimate = duration * result.video * kMBPerMbitMuxed + audioSize;
    return result;
}

void ComputeBitRate(uint32_t dialog, SizeEstimateState& state, Tondrel::CPort* preset, double capacityMB) {
    state.videoBitrate = kRateWhenOff;
    state.maxBitrate = Checked(dialog, kIdMaxBitrate) ? 1 : 0;
    const win32::Hwnd force = win32::GetDlgItem(dialog, kIdForceVbr);
    if (!state.maxBitrate) {
        win32::EnableWindow(force, false);
        win32::SendMessageA(force, win32::kBmSetCheck, win32::kBstUnchecked, 0);
        state.forceVBR = 0;
        win32::SetDlgItemTextA(dialog, kIdComputedRate, "");
        // Uses the preset's own rates, not the 5.0 stored above.
        state.estimatedSize = EstimateRequiredSize(state, preset);
    } else {
        state.videoBitrate = kRateCeiling;
        win32::EnableWindow(force, true);
        state.forceVBR = Checked(dialog, kIdForceVbr) ? 1 : 0;
        double audio = 0;
        double video = 0;
        Rates(preset, &audio, &video);
        const bool variable = state.forceVBR || (preset && PresetIsVariableBitrate(*preset));
        const FittedRate fit = FitBitRate(state.Duration(), audio, capacityMB, variable);
        state.videoBitrate = fit.video;
        char shown[64];
        std::snprintf(shown, sizeof shown, "%0.2f", audio + fit.video);
        win32::SetDlgItemTextA(dialog, kIdComputedRate, shown);
        state.estimatedSize = fit.estimate;
    }
    state.recomputed = 1;
}

} // namespace korvel
