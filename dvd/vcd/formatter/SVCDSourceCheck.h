// The check of a (S)VCD project's sources before any track is planned or any file written.
#pragma once

#include <cstdint>

#include "dvd/vcd/control/SVCDUnits.h"

class DREditor;

// Longest time a project may give (seconds): far beyond any disc, and times in the planners' finest
// clock (1,323 MHz) stay well inside 64 bits.
inline constexpr double kSVCDLongestTime = 1.0e7;

// Checks every track of the project's "SVCDTracks" (made by the track list) against the disc kind
// (`svcd`): at most 98 MPEG tracks; every time of their program chains (play times, segment starts
// and lengths, entry points) finite, not negative and at most kSVCDLongestTime; the video of an MPEG
// track MPEG-1 352x240 or 352x288 on a VCD, MPEG-2 480x480, 480x576, 352x240 or 352x288 on an SVCD;
// its audio MPEG-1 Layer II at 44.1 kHz whose stored bit rate is the rate its first frame header
// gives (the stream sizes its frames from the stored rate).
// The first failure raises KV_X 'DVer' kSVCDSourceRefused with that text (the formatter's multiplex
// phase writes it to the build log as an "Error:" line); nothing of the project changes. Session files that
// cannot be opened raise the session manager's own error.
void CheckSVCDSources(DREditor& project, bool svcd);
// Before a build of a (S)VCD project does anything: the titles that become MPEG tracks (every title
// chain but the slideshows and those of stills, which become segment play items) must fit the disc,
// else RefuseSVCDMpegTracks refuses. Nothing for a DVD project.
void CheckSVCDTrackCount(DREditor& project);
