// The base of every MPEG video stream object: the encoder-parameter editor, the data file's
// extension, the average bit rate and the duration of one field.
#include "dvd/streams/MPEGVideoStream.h"

#include <cmath>
#include <limits>
#include <new>

#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// A stream size that does not fit the signed 64-bit arithmetic of the bit rate.
constexpr int32_t kVideoSizeOutOfRange = -19022;

} // namespace

DVDBaseStreamData* MPEGVideoStreamDataMaker::Make() const {
    return new MPEGVideoStreamData;
}

// One maker serves the streams built with the default argument. As a function-local static it
// exists from the first call, whatever the order in which other files' statics are set up.
const StreamDataMaker& MPEGVideoStream::DefaultMaker() {
    static const MPEGVideoStreamDataMaker maker;
    return maker;
}

MPEGVideoStream::MPEGVideoStream(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID,
                                 const StreamDataMaker& maker)
    : DVDBaseStream(session, uniqueID, maker), encoderParams_(new (std::nothrow) Stream::MPVEPARAMEditor) {
    if (!encoderParams_) ThrowKVErr(1);
}

// The editor is not shared with the source object: the copy binds its own. A failed allocation
// leaves it null here without a throw, and GetEncoderParams reports it when the editor is wanted.
MPEGVideoStream::MPEGVideoStream(const MPEGVideoStream& other)
    : DVDBaseStream(other), encoderParams_(new (std::nothrow) Stream::MPVEPARAMEditor) {}

MPEGVideoStream::~MPEGVideoStream() = default;

DVDBaseStream* MPEGVideoStream::Clone() const {
    return new MPEGVideoStream(*this);
}

bool MPEGVideoStream::IsDataAvailable() {
    return !IsProxy() && HasSourceFile();
}

int64_t MPEGVideoStream::GetAverageBitRate() {
    if (!HasSourceFile()) return 0;
    const uint64_t size = GetSize(false);
    // GetSize is unsigned while the result is signed, so a size above 2^63 - 1 is refused before
    // any arithmetic.
    if (size > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) ThrowDVDErr(kVideoSizeOutOfRange);
    const double duration = GetDuration();
    // Written as a negation so that NaN is refused along with 0 and negative durations.
    if (!(duration > 0.0)) return 0;
    // For example, 7,500,000 bytes over 10 seconds give 6,000,000 bits per second.
    const double rate = std::round(static_cast<double>(size) * 8.0 / duration);
    // 2^63 bits per second cannot come from a real stream; clamp rather than overflow.
    if (!(rate < 9223372036854775808.0)) return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(rate);
}

EditorBase& MPEGVideoStream::GetEncoderParams() {
    if (!encoderParams_) ThrowKVErr(1);
    return GetStreamFile().GetMPEGVideoParams(*encoderParams_);
}

std::string MPEGVideoStream::GetDataFileExtension() {
    return "mpg";
}

double MPEGVideoStream::GetFieldDuration() {
    const double rate = GetStreamInfo().GetFrameRate();
    if (!(rate > 0.0)) return 0.0;
    // Two fields make a frame, so 25 frames per second give 0.02 seconds.
    return 1.0 / (2.0 * rate);
}

uint64_t BytesAtBitRate(DVDBaseStream& stream, double seconds) {
    if (!(seconds > 0.0)) return 0;
    const double bytes = seconds * static_cast<double>(stream.GetStreamInfo().GetBitRate()) / 8.0;
    // The literal is 2^64; converting a double of that size or more to uint64_t would be
    // undefined, and NaN fails the test too.
    if (!(bytes < 18446744073709551616.0)) return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(bytes);
}

MPEGMotionVideoStream::MPEGMotionVideoStream(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID,
                                             const StreamDataMaker& maker)
    : MPEGVideoStream(session, uniqueID, maker) {}

MPEGMotionVideoStream::~MPEGMotionVideoStream() = default;

DVDBaseStream* MPEGMotionVideoStream::Clone() const {
    return new MPEGMotionVideoStream(*this);
}

void MPEGMotionVideoStream::CopyEncoderParams(const EditorBase&) {}
