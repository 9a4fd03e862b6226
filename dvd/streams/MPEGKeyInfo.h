// Key information of an MPEG video file (first sequence header, GOP header and picture) for its
// stream record, and the conversion of a GOP time code to a start time.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/platform/base/system/MovieTime.h"
#include "dvd/streams/mpeg/MPEGFileParser.h"

class rt_stream;
namespace Stream {
class StreamInfoEditor;
}

// Error codes raised (KV_X 'DVer') besides the parser's own.
inline constexpr int32_t kKeyInfoRateNotSupported = -19017;
inline constexpr int32_t kKeyInfoNotMPEG = -20400;
inline constexpr int32_t kKeyInfoProgramStream = -20407;

struct MPEGKeyInfo {
    // 0 = 29.97, 1 = 25, 2 = 30, 3 = 24 frames per second.
    int32_t frameRateCode = 0;
    // Engine time-code mode: 3 "29.97 DF", 19 "29.97 NDF", 2 "30 NDF", 20 "30 DF", 5 film, 6 PAL.
    int32_t timecodeMode = 0;
    // Time code of the first GOP header.
    MovieSeconds startTime;
    // aspect_ratio_information - 1.
    int32_t aspectCode = 0;
    // 1 = 625-line, 2 = 525-line.
    int32_t tvSystem = 0;
    // 1 when the sequence header is followed by a sequence extension.
    int32_t mpeg2 = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    // No second picture start code follows the first picture.
    bool isStill = false;
    bool progressiveSequence = false;
    // Units of 400 bit/s.
    uint32_t bitRateValue = 0;
};

// Each reader opens a file parser and fills keyInfo; pictureInfo and codingValues (either may be
// null) receive the first picture's header and coding extension. Failures throw KV_X 'DVer' with
// the parser's code and a text, or -19017, -20407, -20400.
void ReadKeyInfoFromStream(rt_stream* stream, MPEGKeyInfo& keyInfo, PictureHeaderInfo* pictureInfo,
                           PictureCodingValues* codingValues);
void ReadKeyInfoFromPath(const char* path, MPEGKeyInfo& keyInfo, PictureHeaderInfo* pictureInfo,
                         PictureCodingValues* codingValues);
// As the stream form, refusing a program stream (-20407) and a stream without any start code (-20400).
void ReadKeyInfoFromVideoStream(rt_stream* stream, MPEGKeyInfo& keyInfo, PictureHeaderInfo* pictureInfo,
                                PictureCodingValues* codingValues);
void GetKeyInfoFromMPEG(CMPEGFileParser& parser, MPEGKeyInfo& keyInfo, PictureHeaderInfo* pictureInfo,
                        PictureCodingValues* codingValues);

// Seconds of one frame by frameRateCode (0 for an unknown code).
double KeyInfoFrameDuration(int32_t frameRateCode);

// Writes BitRate, StartTime, FrameRate, FrameRect, AspectRatio, Compression, ProgSeq, TVSystem and
// TCFormat of the stream record.
void WriteKeyInfo(const MPEGKeyInfo& keyInfo, Stream::StreamInfoEditor& streamInfo);

// The GOP time code as "%2d:%2d:%2d:%2d" (hours, minutes, seconds, pictures).
std::string GOPTimeCodeText(const GOPHeaderInfo& gop);
// The GOP time code as movie time: time-code mode 6 for frameRateCode 1, else 3 with drop_frame_flag
// and 19 without; a bad time code throws KV_X 'DVer' from the time-code conversion.
void GOPTimeToMovieSeconds(const GOPHeaderInfo& gop, int32_t frameRateCode, MovieSeconds& seconds);
