// Reads the key values of an MPEG video file through the file parser and writes them into a stream
// record.
#include "dvd/streams/MPEGKeyInfo.h"

#include <cmath>
#include <cstdio>

#include "dvd/platform/base/system/Timecode.h"
#include "dvd/schemas/RectSchema.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace mpeg_key_info_internal {

// Raises the parser's code with the text when it is not 0.
void CheckParserResult(int32_t code, const char* text) {
    if (code != 0) ThrowDVDErrMsg(code, text);
}

} // namespace mpeg_key_info_internal

using namespace mpeg_key_info_internal;

// The answer 0.0 for an unknown code is a marker, not a duration: callers must test it before
// dividing, as WriteKeyInfo does. Code 0 gives 1001 / 30000, about 0.033367 s.
double KeyInfoFrameDuration(int32_t frameRateCode) {
    switch (frameRateCode) {
    case 0:
        return 1001.0 / 30000.0;
    case 1:
        return 0.04;
    case 2:
        return 1.0 / 30.0;
    case 3:
        return 1.0 / 24.0;
    default:
        return 0.0;
    }
}

// The fields are padded with blanks, not zeros: 1 h, 2 min, 3 s, picture 4 becomes " 1: 2: 3: 4".
// GOPTimeToMovieSeconds feeds this text to TCString2Seconds, so the layout must stay one which
// that conversion reads.
std::string GOPTimeCodeText(const GOPHeaderInfo& gop) {
    char text[32];
    std::snprintf(text, sizeof text, "%2d:%2d:%2d:%2d", gop.hours, gop.minutes, gop.seconds, gop.pictures);
    return text;
}

void GOPTimeToMovieSeconds(const GOPHeaderInfo& gop, int32_t frameRateCode, MovieSeconds& seconds) {
    // Code 1 wins over the drop-frame flag, which counts only for the other codes. Film (3) and 30
    // fps (2) also take a 29.97 mode here, so this mode can differ from keyInfo.timecodeMode.
    const TCMode mode = frameRateCode == 1 ? kTCModePAL : gop.dropFrameFlag ? kTCMode2997DF : kTCMode2997NDF;
    const std::string text = GOPTimeCodeText(gop);
    double value = 0.0;
    TCString2Seconds(&value, text.c_str(), mode, nullptr);
    seconds.SetTime(value, frameRateCode == 1 ? kVideoRatePAL : kVideoRateNTSC, mode);
}

// The headers are taken in file order: sequence, GOP, first picture, then a probe for a second
// picture. The rate fields are stored before the picture is read, so a throw from there leaves
// keyInfo partly filled.
void GetKeyInfoFromMPEG(CMPEGFileParser& parser, MPEGKeyInfo& keyInfo, PictureHeaderInfo* pictureInfo,
                        PictureCodingValues* codingValues) {
    PictureHeaderInfo localPicture;
    PictureCodingValues localCoding; // preset 3, 0, 1, 0, 0
    // The parser takes references, so a null argument is replaced by a local whose values are
    // dropped on return.
    if (pictureInfo == nullptr) pictureInfo = &localPicture;
    if (codingValues == nullptr) codingValues = &localCoding;

    CheckParserResult(parser.FindStartCode(kMPEGSequenceHeaderCode), "Error finding sequence header");
    SequenceHeaderInfo sequence;
    SequenceExtensionInfo extension;
    CheckParserResult(parser.ReadSequenceInfo(sequence, extension), "Error parsing sequence header");
    CheckParserResult(parser.FindStartCode(kMPEGGOPCode), "Error parsing group_start_code");
    GOPHeaderInfo gop;
    CheckParserResult(parser.ParseGOPHeader(gop), "Error parsing group_of_pictures_header");

    // Rounding to hundredths makes the rate an exact switch key: 30000/1001 gives 2997 and
    // 60000/1001 gives 5994. A rate of 24000/1001 gives 2398, which has no case and is refused.
    const auto rate = static_cast<int32_t>(std::lround(static_cast<double>(sequence.frameRate) * 100.0));
    switch (rate) {
    case 2400:
        keyInfo.frameRateCode = 3;
        keyInfo.tvSystem = 2;
        keyInfo.timecodeMode = 5;
        break;
    case 2500:
    // Double rates share the code of their half, so 50 pictures a second is recorded like 25 and
    // KeyInfoFrameDuration answers 0.04 for both.
    case 5000:
        keyInfo.frameRateCode = 1;
        keyInfo.tvSystem = 1;
        keyInfo.timecodeMode = 6;
        break;
    case 2997:
    case 5994:
        keyInfo.frameRateCode = 0;
        keyInfo.tvSystem = 2;
        keyInfo.timecodeMode = gop.dropFrameFlag ? 3 : 19;
        break;
    case 3000:
    case 6000:
        keyInfo.frameRateCode = 2;
        keyInfo.tvSystem = 2;
        keyInfo.timecodeMode = gop.dropFrameFlag ? 20 : 2;
        break;
    default: {
        // The reason goes with the error to the caller, which names the file; a library writes nothing
        // to its caller's standard output.
        char why[96];
        if (sequence.frameRate > 0)
            std::snprintf(why, sizeof why, "the picture rate %.3f a second is not supported",
                          static_cast<double>(sequence.frameRate));
        else
            std::snprintf(why, sizeof why, "the sequence header names no picture rate");
        ThrowDVDErrMsg(kKeyInfoRateNotSupported, why);
    }
    }

    CheckParserResult(parser.FindStartCode(kMPEGPictureCode), "Error parsing group_start_code");
    PictureDisplayOffsets offsets;
    const int32_t rc = parser.ParsePictureHeader(*pictureInfo, *codingValues, offsets);
    if (rc != 0) ThrowDVDErr(rc);

    // This needs the frameRateCode chosen by the switch above, since it decides between PAL and
    // 29.97 counting.
    GOPTimeToMovieSeconds(gop, keyInfo.frameRateCode, keyInfo.startTime);
    // The header field counts from 1, the record from 0: a coded 3 is stored as 2.
    keyInfo.aspectCode = sequence.aspectRatio - 1;
    keyInfo.mpeg2 = sequence.mpeg2;
    keyInfo.width = static_cast<uint16_t>(sequence.horizontalSize);
    keyInfo.height = static_cast<uint16_t>(sequence.verticalSize);
    // The flag exists only in the MPEG-2 sequence extension, so without one the answer is false
    // whatever the extension struct holds.
    keyInfo.progressiveSequence = sequence.mpeg2 != 0 && extension.progressiveSequence != 0;
    keyInfo.bitRateValue = sequence.bitRate;
    // The search goes on from behind the first picture header, so it must stay the last parser
    // call. Result 0 means a second picture was found. A frame coded as two field pictures has two
    // picture headers and therefore does not count as a still.
    keyInfo.isStill = parser.FindStartCode(kMPEGPictureCode) != 0;
}

void ReadKeyInfoFromStream(rt_stream* stream, MPEGKeyInfo& keyInfo, PictureHeaderInfo* pictureInfo,
                           PictureCodingValues* codingValues) {
    CMPEGFileParser parser(stream);
    // The constructor reports a failed open through GetErrorCode, so the code is checked before
    // the parser is used.
    CheckParserResult(parser.GetErrorCode(), "Error creating a file parser");
    GetKeyInfoFromMPEG(parser, keyInfo, pictureInfo, codingValues);
}

void ReadKeyInfoFromPath(const char* path, MPEGKeyInfo& keyInfo, PictureHeaderInfo* pictureInfo,
                         PictureCodingValues* codingValues) {
    CMPEGFileParser parser(path);
    CheckParserResult(parser.GetErrorCode(), "Error creating a file parser");
    GetKeyInfoFromMPEG(parser, keyInfo, pictureInfo, codingValues);
}

void ReadKeyInfoFromVideoStream(rt_stream* stream, MPEGKeyInfo& keyInfo, PictureHeaderInfo* pictureInfo,
                                PictureCodingValues* codingValues) {
    CMPEGFileParser parser(stream);
    CheckParserResult(parser.GetErrorCode(), "Error creating a file parser");
    // The first start code is examined before the general reading, so that a program stream and
    // data without start codes raise their own codes instead of "Error finding sequence header".
    const int32_t first = parser.PeekStartCode();
    if (first == kMPEGPackCode) ThrowDVDErr(kKeyInfoProgramStream);
    // No start code at all: the parser's end of data (-1 from the peek, -26399 from a search).
    if (first == kMPEGHeaderMissing || first == kMPEGNoMoreData) ThrowDVDErr(kKeyInfoNotMPEG);
    GetKeyInfoFromMPEG(parser, keyInfo, pictureInfo, codingValues);
}

void WriteKeyInfo(const MPEGKeyInfo& keyInfo, Stream::StreamInfoEditor& streamInfo) {
    // A value of 15000 becomes 6,000,000 bit/s. The product is 32-bit unsigned and holds values up
    // to 10,737,418 units.
    streamInfo.SetBitRate(keyInfo.bitRateValue * 400u);
    streamInfo.SetStartTime(keyInfo.startTime.GetSeconds());
    // An unknown rate code has no frame duration: the rate is then written as 0, not as infinity.
    const double duration = KeyInfoFrameDuration(keyInfo.frameRateCode);
    streamInfo.SetFrameRate(duration > 0.0 ? 1.0 / duration : 0.0);
    RectEditor rect;
    streamInfo.GetFrameRect(rect);
    // Left and top are 0, so right and bottom equal the picture size: 720 x 480 is stored as 0, 0,
    // 720, 480.
    rect.SetLeft(0);
    rect.SetTop(0);
    rect.SetRight(keyInfo.width);
    rect.SetBottom(keyInfo.height);
    streamInfo.SetAspectRatio(static_cast<eAspectRatioType>(keyInfo.aspectCode));
    streamInfo.SetCompression(static_cast<eMPEGType>(keyInfo.mpeg2));
    streamInfo.SetProgSeq(keyInfo.progressiveSequence);
    streamInfo.SetTVSystem(static_cast<eVideoFormatType>(keyInfo.tvSystem));
    streamInfo.SetTCFormat(static_cast<uint32_t>(keyInfo.timecodeMode));
}
