// Message records with which the media checks reject what a DVD, VCD or SVCD cannot carry.
#include "dvd/vocabulary/MediaComplianceMessages.h"

#include "dvd/tree/diagnostics/KV_X.h"

// clang-format off
namespace MediaComplianceMessages {
// The bound of 39 is written out: a further record without raising it does not compile, while
// removing one without lowering it leaves an empty record at the end. Codes descend but have gaps,
// so an index cannot be computed from a code: -26512 is at index 12, yet -26530 follows at index
// 13. Records are therefore to be found by code. Those about VCD and SVCD carry kDomainDVD too, so
// the domain does not tell the disc formats apart. Limits such as 1,856,000 bps are plain text,
// and a changed limit in a check needs its sentence changed here.
const TesmarMessage kComplianceMessages[39] = {
    {-26500, kDomainDVD, "You cannot use both MPEG-1 and MPEG-2 files in the same DVD project."},
    {-26501, kDomainDVD, "You cannot use both NTSC and PAL MPEG files in the same DVD project."},
    {-26502, kDomainDVD, "Your project has audio but no video. You must have at least one video clip attached to a button."},
    {-26503, kDomainDVD, "Audio files must be in stereo format."},
    {-26504, kDomainDVD, "You cannot use both mono and stereo WAV files in the same DVD  project."},
    {-26505, kDomainDVD, "The data rate of this file is too high for DVD. You must replace this clip with one of a lower data rate."},
    {-26506, kDomainDVD, "Buttons with links cannot overlap in a menu."},
    {-26507, kDomainDVD, "You cannot have more than 36 buttons in a menu."},
    {-26508, kDomainDVD, "This project exceeds the target output size specified in the Project Settings.  Continue building anyway?"},
    {-26509, kDomainDVD, "This file does not contain any video streams."},
    {-26510, kDomainDVD, "MPEG1 Audio files must have a sample rate of 48k."},
    {-26511, kDomainDVD, "MPEG1 Audio files must have layer 1 or layer 2 encoding."},
    {-26512, kDomainDVD, "The content of this project (after transcoding) exceeds the 650 MB of available space on the CD-R. You must remove some video or audio to fit this project onto a CD-R."},
    {-26530, kDomainDVD, "AC3 audio must have a bit rate between 64 kbps and 448 kbps."},
    {-26531, kDomainDVD, "AC3 audio must have a sampling rate of 48 kHz."},
    {-26532, kDomainDVD, "Video cannot have a width or height of zero."},
    {-26533, kDomainDVD, "Invalid PCM parameters."},
    {-26549, kDomainDVD, "Talquor requires MPEG2 video."},
    {-26550, kDomainDVD, "MPEG1 NTSC video must have a resolution of 352x240."},
    {-26551, kDomainDVD, "MPEG1 PAL video must have a resolution of 352x288."},
    {-26552, kDomainDVD, "MPEG2 NTSC video must have a resolution of 720x480, 704x480, or 352x480.  The 352x240 resolution is supported with progressive sequence turned on."},
    {-26553, kDomainDVD, "MPEG2 NTSC video with a resolution of 352x240 must have progressive sequence turned on."},
    {-26554, kDomainDVD, "MPEG2 PAL video must have a resolution of 720x576, 704x576, or 352x576.  The 352x288 resolution is supported with progressive sequence turned on."},
    {-26555, kDomainDVD, "MPEG2 PAL video with a resolution of 352x288 must have progressive sequence turned on."},
    {-26556, kDomainDVD, "MPEG2 HD video must have a resolution of 1280x720."},
    {-26557, kDomainDVD, "MPEG1 video must have an aspect ratio of 4:3."},
    {-26558, kDomainDVD, "MPEG2 video must have an aspect ratio of 4:3 or 16:9."},
    {-26559, kDomainDVD, "MPEG1 video bitrate must not exceed 1,856,000 bps."},
    {-26560, kDomainDVD, "MPEG2 video bitrate must not excced 9,800,000 bps"},
    {-26561, kDomainDVD, "Every GOP header must be preceded by a sequence header."},
    {-26562, kDomainDVD, "Missing or erroneous system header.  The audio in this stream could not be recoverd."},
    {-26570, kDomainDVD, "The TV system for MPEG video must be either NTSC or PAL."},
    {-26571, kDomainDVD, "Unrecognized stream format."},
    {-26582, kDomainDVD, "MPEG1 audio bitrate with one channel must be between 64,000 bps and 192,000 bps."},
    {-26583, kDomainDVD, "MPEG1 audio bitrate with two channels must be between 64,000 bps and 384,000 bps."},
    {-26584, kDomainDVD, "A video duration of zero is invalid."},
    {-26585, kDomainDVD, "SVCD does not support MPEG1 video."},
    {-26586, kDomainDVD, "VCD does not support MPEG2 video."},
    {-26587, kDomainDVD, "VCD or SVCD does not support such stream type."},
};
} // namespace MediaComplianceMessages
// clang-format on
