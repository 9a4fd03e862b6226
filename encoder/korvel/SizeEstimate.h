// The Encoding page's size estimate (MB of video and audio for the chosen preset and range) and
// the maximum bit rate that fills the disc in the selected recorder, shown in the page's controls.
#pragma once

#include <cstdint>

namespace Tondrel {
class CPort;
}

namespace korvel {

// Control ids of the page that the computation reads and writes.
inline constexpr int32_t kIdMaxBitrate = 1034;   // check box "最大码率"
inline constexpr int32_t kIdForceVbr = 1035;     // check box "强制可变码率"
inline constexpr int32_t kIdComputedRate = 1043; // static: audio + video Mbit/s, "%0.2f"

// The fields of the Encoding page's settings block that the estimate uses and sets.
struct SizeEstimateState {
    int32_t exportRange = 0;     // 1: the work area, else the entire sequence
    double entireDuration = 0;   // seconds
    double workAreaDuration = 0; // seconds
    uint8_t maxBitrate = 0;
    uint8_t forceVBR = 0;
    double videoBitrate = 5.0; // Mbit/s
    double estimatedSize = 0;  // MB
    int32_t recomputed = 0;    // set by each computation, cleared by the dialog after a command

    // The duration of the exported range, seconds.
    double Duration() const { return exportRange == 1 ? workAreaDuration : entireDuration; }
};

// Video and audio of the range at the preset's rates (its defaults 1.536 and 4.072 Mbit/s when the
// preset is null or unreadable), with multiplexing overhead; MB.
double EstimateRequiredSize(const SizeEstimateState& state, Tondrel::CPort* preset);

// The fitted video rate and the estimate with maximum bit rate on: the larger of the rate that
// fills capacityMB and the floor (1.5 Mbit/s for variable rate, else 3.0), capped so that audio
// plus video stays below 9.0. A zero duration fits infinitely and takes the cap.
struct FittedRate {
    double video = 0;    // Mbit/s
    double estimate = 0; // MB
};
FittedRate FitBitRate(double duration, double audioRate, double capacityMB, bool variable);

// Reads the state of 1034 (and of 1035 when 1034 is checked), enables or disables and clears 1035,
// shows the total rate in 1043 (empty when off) and sets the block's rate, estimate and recomputed
// flag. The caller switches the preset list to the custom entry when 1034 is checked. Controls the
// dialog lacks read as unchecked.
void ComputeBitRate(uint32_t dialog, SizeEstimateState& state, Tondrel::CPort* preset, double capacityMB);

} // namespace korvel
