// Sector estimates of one program chain from the project model alone, before anything is compiled.
#pragma once

#include <cstdint>

class DREditor;
class PGCEditor;

namespace PGCSizeEstimate {

// 27 MHz ticks per second: the unit of segment times in the estimates.
inline constexpr int64_t kTicksPerSecond = 27000000;
// 2048-byte sectors of a DVD project, 2352-byte CD sectors of an (S)VCD project.
inline constexpr uint32_t kDVDSectorBytes = 2048;
inline constexpr uint32_t kCDSectorBytes = 2352;

// Sectors the chain will occupy: EstimateVCDPGCSectors for a VCD project (type 2),
// EstimateStreamPGCSectors for DVD and SVCD projects. Session-file and model errors pass out.
uint64_t EstimatePGCSectors(PGCEditor& pgc);

// A VCD chain in 2352-byte sectors (75 a second), counting started two-second units u(d) of its
// play time d: a title that is no slideshow 225 + 150 u(d); a slideshow of n slides, m of them under
// the audio, of average time a: 150 (n - m) + 150 u(m a); a motion menu 150 u(d); any other chain
// 150. A motion menu's video segments add MotionMenuSectors of the running video time.
uint64_t EstimateVCDPGCSectors(PGCEditor& pgc);

// A DVD or SVCD chain from its tracks' streams: each track's bytes (scaled by the DVD pack factors
// on DVD, plus 529,200 bytes per video track on SVCD) rounded up to sectors, plus 2.5 sectors a
// second of play time on DVD. Streams with a source file (or any stream of a motion menu) count:
// when they break a rule of the disc format (CollectParamViolations) and will be re-encoded, their
// play time at the project's encode rates (the menu video rate for a motion menu; a still 229,376
// bytes, a highlight 694); otherwise the bytes of their segments' time ranges. A stream whose
// session file cannot be opened adds nothing. A track of a kind outside video, still, audio,
// subpicture and highlight raises KV_X ('DVer', -19023) on DVD.
uint64_t EstimateStreamPGCSectors(PGCEditor& pgc);

// The stream part of EstimateStreamPGCSectors for `seconds` of play time: the chain's tracks at the
// given pack multiplier (video and audio on DVD), the motion-menu rates and counting when
// `motionMenu` is set, plus 2.5 sectors a second on DVD; no motion-menu allowance.
uint64_t EstimateStreamListSectors(DREditor& project, PGCEditor& pgc, double seconds, double multiplier,
                                   bool motionMenu);

// Sectors of motion-menu video of that length: the project type's menu video rate (6,000,000 bit/s
// DVD, 2,788,800 SVCD, 1,394,400 VCD) over the time, times 2048/2005, in 2048-byte sectors rounded
// up.
uint64_t MotionMenuSectors(DREditor& project, int64_t ticks);

} // namespace PGCSizeEstimate
