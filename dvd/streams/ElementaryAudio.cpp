// Elementary audio parsers: first frame, header fields and frame geometry of AC-3, DTS, MPEG audio
// and PCM files, and the AC-3 time-stamp records.
#include "dvd/streams/ElementaryAudio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/streams/MPEGAudioHeader.h"
#include "dvd/tree/diagnostics/DebugOutput.h"

namespace elementary_audio_internal {

// AC-3 nominal bit rates by frmsizecod / 2.
constexpr int32_t kAc3BitRates[19] = {32000,  40000,  48000,  56000,  64000,  80000,  96000,
                                      112000, 128000, 160000, 192000, 224000, 256000, 320000,
                                      384000, 448000, 512000, 576000, 640000};
// DTS core bit rates in bit/s by the 5-bit RATE field 0-28; 29 (open), 30 (variable) and 31
// (lossless) name no rate.
constexpr int32_t kDtsBitRates[29] = {32000,   56000,   64000,   96000,   112000,  128000,  192000,  224000,
                                      256000,  320000,  384000,  448000,  512000,  576000,  640000,  768000,
                                      960000,  1024000, 1152000, 1280000, 1344000, 1408000, 1411200, 1472000,
                                      1536000, 1920000, 2048000, 3072000, 3840000};
// DTS core sampling frequencies in Hz by the 4-bit SFREQ field; 0 where the code is invalid.
constexpr int32_t kDtsSampleRates[16] = {0,     8000, 16000, 32000, 0,     0,     11025, 22050,
                                         44100, 0,    0,     12000, 24000, 48000, 0,     0};
// Bytes from the DTS sync word to the end of the RATE field (bit 75).
constexpr int32_t kDtsHeaderBytesThroughRate = 10;
// DTS core channel count by AMODE (LFE not counted).
constexpr int32_t kDtsChannels[16] = {1, 2, 2, 2, 2, 3, 3, 4, 4, 5, 6, 6, 6, 7, 8, 8};
// Channels assumed for the user-defined DTS arrangements (AMODE 16 and above).
constexpr int32_t kDtsUserDefinedChannels = 2;

// Time-stamp rates by rate index 0-8: frames per second, whole frames numbered per second and
// frame numbers a drop-frame count skips per minute.
constexpr double kStampRates[9] = {0.0,  24000.0 / 1001.0, 24.0, 25.0, 30000.0 / 1001.0, 30.0,
                                   50.0, 60000.0 / 1001.0, 60.0};
// The fractional rates count up to the next whole number: at 30000/1001 frames per second the
// numbers still run from 0 to 29, so the numbered clock slowly drifts from real time unless
// numbers are dropped.
constexpr int32_t kStampWholeFrames[9] = {0, 24, 24, 25, 30, 30, 50, 60, 60};
// Zero where drop-frame counting has no meaning, so a drop flag set with such a rate changes
// nothing in the arithmetic. At the rates near 60 twice as many numbers go as at those near 30.
constexpr int32_t kStampDropPerMinute[9] = {0, 0, 0, 0, 2, 2, 0, 4, 4};

// The words that open and close a record made by MakeTimeStamp.
constexpr uint16_t kStampFirstWord = 0x0110;
constexpr uint16_t kStampLastWord = 0x0501;
// Eight 16-bit words. ReadHeader recognises records by finding a gap of exactly this size between
// coded frames.
constexpr int32_t kStampBytes = 16;
// The FindSync methods look no further than this from the given position, so kAudioNoSync from
// them speaks for this window and not for the rest of the file.
constexpr uint32_t kSyncSearchBytes = 2048;

// Reads n bits most significant first from a byte range; bits past its end read as 0.
class BoundedBitReader {
public:
    // Keeps the pointer without copying, so the bytes must outlive the reader.
    BoundedBitReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // Works for up to 32 bits; with more, the first ones would be shifted out. Since bits past the
    // end read as 0 and no error is raised, callers that care must check the length beforehand.
    uint32_t Get(int32_t n) {
        uint32_t v = 0;
        for (int32_t i = 0; i < n; ++i) {
            const size_t byte = bit_ >> 3;
            uint32_t b = 0;
            // Bit 0 of the count is the top bit of a byte: at bit 10 this takes byte 1 and shifts
            // by 7 - 2 = 5.
            if (byte < size_) b = (data_[byte] >> (7 - (bit_ & 7))) & 1u;
            v = (v << 1) | b;
            ++bit_;
        }
        return v;
    }
    // May move past the end of the range; later reads then simply give 0.
    void Skip(int32_t n) { bit_ += static_cast<size_t>(n); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t bit_ = 0;
};

// A nonzero byteOrder means high byte first. The bytes 0B 77 read as 0x0B77 with 1 and as 0x770B
// with 0; byteOrder_ in the streams uses the same convention.
uint16_t Read16(const uint8_t* p, uint8_t byteOrder) {
    return byteOrder ? static_cast<uint16_t>((p[0] << 8) | p[1]) : static_cast<uint16_t>((p[1] << 8) | p[0]);
}

uint32_t ReadBE32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// Offset of the first 16-bit word (in the byte order) at which (word AND mask) == pattern,
// looking at the length bytes from p only; -1 when none.
int32_t FindSync16(const uint8_t* p, int32_t length, uint16_t pattern, uint16_t mask, uint8_t byteOrder) {
    // Steps by single bytes, not by words, so a sync word at an odd offset is found too. The bound
    // keeps both bytes of the word inside the range, and a length of 0 or 1 gives -1.
    for (int32_t i = 0; i + 1 < length; ++i)
        if ((Read16(p + i, byteOrder) & mask) == pattern) return i;
    return -1;
}

// The same with the four bytes at each offset read as a big-endian word.
int32_t FindSync32(const uint8_t* p, int32_t length, uint32_t mask, uint32_t pattern) {
    // Note the argument order: the mask comes before the pattern here, but after it in FindSync16.
    // Four bytes must be left at the offset for it to be tried.
    for (int32_t i = 0; i + 3 < length; ++i)
        if ((ReadBE32(p + i) & mask) == pattern) return i;
    return -1;
}

// Swaps the bytes of count 16-bit words in place.
void SwapWords(uint8_t* p, int32_t count) {
    for (int32_t i = 0; i < count; ++i) std::swap(p[2 * i], p[2 * i + 1]);
}

// Packs two decimal digits into one byte, so the value must lie in 0 to 99: 59 gives 0x59.
uint16_t ToBcd(int64_t v) {
    return static_cast<uint16_t>(((v / 10) << 4) | (v % 10));
}

// The reverse of ToBcd: 0x59 gives 5 * 10 + 9 = 59. Nibbles above 9 are not rejected, so the
// caller checks the range of the result.
int32_t FromBcd(uint32_t v) {
    return static_cast<int32_t>((v >> 4) * 10 + (v & 15));
}

// Reads into buf what the source holds at pos; a short read at the end is no error.
int32_t ReadBytesAt(rt_stream* source, int64_t pos, uint8_t* buf, uint32_t n, uint32_t* got) {
    *got = 0;
    const int32_t rc = source->ReadAt(pos, buf, n, got);
    *got = std::min(*got, n);
    // Running into the end counts as success, so a caller learns of a short read from *got alone
    // and has to compare it with what it asked for.
    if (rc == kStreamNoMoreData) return kStreamOK;
    return rc;
}

} // namespace elementary_audio_internal

using namespace elementary_audio_internal;

// ----- parameter keeper -----

AC3_PARAM_KEEPER::AC3_PARAM_KEEPER(int32_t count) noexcept : count_(std::clamp(count, 0, kMaxParams)) {
    // -1 marks a parameter as not set. The whole array is filled, not just the first count_
    // entries, and a parameter stored as -1 would read back as missing.
    std::fill(std::begin(values_), std::end(values_), -1);
}

AC3_PARAM_KEEPER::~AC3_PARAM_KEEPER() = default;

// On failure *value is left untouched. Callers here rely on that: they start their variables at 0
// and ignore the return code, which makes 0 the default for a field that was not present.
int32_t AC3_PARAM_KEEPER::GetParam(int32_t index, int32_t* value) const {
    if (index < 0 || index >= count_) return kAudioOutOfRange;
    if (values_[index] == -1) return kAudioParamNotSet;
    *value = values_[index];
    return 0;
}

int32_t AC3_PARAM_KEEPER::SetParam(int32_t index, int32_t value) {
    if (index < 0 || index >= count_) return kAudioOutOfRange;
    values_[index] = value;
    return 0;
}

// ----- dvd_audio_stream -----

dvd_audio_stream::dvd_audio_stream(rt_stream* source) : frame_time_stream(source) {
    // One AC-3 frame at 48 kHz, 1536 / 48000 s, as a starting value until a derived class or
    // Recalculate sets its own.
    frameDuration_ = 0.032;
}

dvd_audio_stream::~dvd_audio_stream() = default;

bool dvd_audio_stream::IsSameFormat(dvd_audio_stream* other) {
    // Compares format codes only; pcm_stream adds channels, sample rate and sample size to the
    // test.
    return other != nullptr && other->GetFormatCode() == GetFormatCode();
}

// The rate is stored before Recalculate, which is overridden by the derived classes and works out
// their frame sizes from it. Range checks belong to the overrides, which run theirs first and then
// call this.
int32_t dvd_audio_stream::SetSampleRate(double hz) {
    sampleRate_ = hz;
    Recalculate();
    return 0;
}

int32_t dvd_audio_stream::SetTimecodeMode(int32_t mode) {
    timecodeMode_ = mode;
    return 0;
}

int32_t dvd_audio_stream::GetTimecodeMode() {
    return timecodeMode_;
}

int32_t dvd_audio_stream::GetFrameBytes() {
    return frameBytes_;
}

int32_t dvd_audio_stream::GetFramePrefixSize() {
    return prefixBytes_;
}

void dvd_audio_stream::Recalculate() {
    // A rate that is zero, negative or nearly zero counts as 48 kHz, so the division below stays
    // finite.
    const double rate = sampleRate_ < 0.1 ? 48000.0 : sampleRate_;
    frameDuration_ = GetSamplesPerFrame() / rate;
}

// Fills the work buffer from baseOffset_, so the index of a byte in it plus baseOffset_ is its
// place in the source, until a header reader moves baseOffset_.
int32_t dvd_audio_stream::LoadWork(uint32_t* got) {
    *got = 0;
    if (GetSource() == nullptr) return kAudioNoSource;
    // The constructors allocate the buffer without throwing; a failed allocation is reported here,
    // at first use.
    if (!work_) return kStreamOutOfMemory;
    // Clears the remains of an earlier load, so that bytes beyond a short read are 0 and cannot
    // pass for a sync word.
    std::memset(work_.get(), 0, kAudioWorkBytes);
    return ReadBytesAt(GetSource(), baseOffset_, work_.get(), kAudioWorkBytes, got);
}

// ----- bit_rate_stream -----

bit_rate_stream::bit_rate_stream(rt_stream* source) : dvd_audio_stream(source) {}

bit_rate_stream::~bit_rate_stream() = default;

// The size of the coded frame alone. Time-stamp records or other bytes between frames are counted
// in frameBytes_, which is the distance from one frame to the next.
int32_t bit_rate_stream::GetFrameBytes() {
    return codedFrameBytes_;
}

int32_t bit_rate_stream::GetBitRate() {
    return bitRate_;
}

void bit_rate_stream::Recalculate() {
    dvd_audio_stream::Recalculate();
    const double rate = sampleRate_ < 0.1 ? 48000.0 : sampleRate_;
    // Example: 448000 bit/s with 1536 samples at 48 kHz gives 448000 * 1536 / 384000 = 1792 bytes.
    bytesPerFrame_ = static_cast<double>(bitRate_) * GetSamplesPerFrame() / (rate * 8.0);
    // Rounds up to whole 16-bit words: at 44.1 kHz the same rate gives about 1950.5 bytes, half of
    // which plus 0.999 has the floor 976, so 1952 bytes. Adding 0.999 and not 1 keeps an exact
    // 1792 at 1792.
    codedFrameBytes_ = 2 * static_cast<int32_t>(std::floor(bytesPerFrame_ / 2.0 + 0.999));
}

int32_t bit_rate_stream::SetBitRate(int32_t bitsPerSecond) {
    bitRate_ = bitsPerSecond;
    Recalculate();
    return 0;
}

// ----- ac3_stream -----

ac3_stream::ac3_stream(rt_stream* source) : bit_rate_stream(source) {
    // A failed allocation leaves work_ null instead of throwing from the constructor; LoadWork and
    // ParseBSI test for it.
    work_.reset(new (std::nothrow) uint8_t[kAudioWorkBytes]());
    // The frame length of 384000 bit/s at 48 kHz, valid until a header or a setter says otherwise.
    codedFrameBytes_ = 1536;
    frameBytes_ = 1536;
    frameDuration_ = 1536.0 / sampleRate_;
}

ac3_stream::~ac3_stream() = default;

int32_t ac3_stream::SetSampleRate(double hz) {
    // The rate is refused before anything is stored, so a failed call leaves the stream as it was.
    if (hz != 48000.0 && hz != 44100.0 && hz != 32000.0) return kAudioOutOfRange;
    return bit_rate_stream::SetSampleRate(hz);
}

// Accepts just the nominal rates of the table. The index kept is the position in that table, which
// is frmsizecod / 2 of the frame header.
int32_t ac3_stream::SetBitRate(int32_t bitsPerSecond) {
    const auto* end = std::end(kAc3BitRates);
    const auto* it = std::find(std::begin(kAc3BitRates), end, bitsPerSecond);
    if (it == end) return kAudioOutOfRange;
    bitRateIndex_ = static_cast<int32_t>(it - std::begin(kAc3BitRates));
    return bit_rate_stream::SetBitRate(bitsPerSecond);
}

// Turns the coded length into the distance between frames. With records, each frame is preceded by
// 16 bytes: 1536 coded bytes give 1552, and prefixBytes_ tells the sync test how far into that
// unit the sync word lies. extraBytes_ must not include the record, or it would be counted twice.
void ac3_stream::Recalculate() {
    bit_rate_stream::Recalculate();
    frameBytes_ = codedFrameBytes_ + extraBytes_;
    if (tsRateIndex_ != 0 || untimedRecords_) {
        frameBytes_ += kStampBytes;
        prefixBytes_ = kStampBytes;
    } else {
        prefixBytes_ = 0;
    }
}

// Maps the engine's time-code mode to an index into the stamp rate tables and a drop flag. For
// example mode 3 gives index 4 with drop, mode 19 the same rate without. Mode 0 means no records.
int32_t ac3_stream::SetTimecodeMode(int32_t mode) {
    int32_t rate = 0;
    uint8_t drop = 0;
    switch (mode) {
    case 0:
        break;
    case 2:
        rate = 5;
        break;
    case 3:
        rate = 4;
        drop = 1;
        break;
    case 5:
        rate = 2;
        break;
    case 6:
        rate = 3;
        break;
    case 19:
        rate = 4;
        break;
    case 20:
        rate = 5;
        drop = 1;
        break;
    default:
        // Leaves before any member is assigned, so an unknown mode does not disturb the current
        // one.
        return kAudioOutOfRange;
    }
    timecodeMode_ = mode;
    tsRateIndex_ = rate;
    dropFrame_ = drop;
    // Last, because the distance between frames depends on whether tsRateIndex_ is now nonzero.
    Recalculate();
    return 0;
}

// The reverse of the mapping in SetTimecodeMode, used with the rate found in a record. Rate index
// 0 and those without a mode end up as mode 0, which returns success; ReadHeader has to note
// separately that such records are present.
int32_t ac3_stream::SetTimecodeModeFromRate(int32_t rateIndex, uint8_t dropFrame) {
    int32_t mode = 0;
    switch (rateIndex) {
    case 2:
        mode = 5;
        break;
    case 3:
        mode = 6;
        break;
    case 4:
        mode = dropFrame ? 3 : 19;
        break;
    case 5:
        mode = dropFrame ? 20 : 2;
        break;
    default:
        break;
    }
    return SetTimecodeMode(mode);
}

// Needs at least seven bytes in mixed order: the sync word as the file stores it, read with
// byteOrder_, but the bytes after it already in network order. FindFrames and ParsePeekedHeader
// swap exactly the three words after the sync word for this reason.
int32_t ac3_stream::ParseSyncInfo(const uint8_t* header) {
    if (Read16(header, byteOrder_) != 0x0B77) return kAudioNoSync;
    // The top two bits of this byte are the sampling code and 0 means 48 kHz, so a value above 63
    // is another rate. Streams at 44.1 or 32 kHz are turned down here, although SetSampleRate
    // would take them.
    if (header[4] > 63) return kAudioAc3NotAt48k;
    keeper_.SetParam(kAc3Acmod, header[6] >> 5);
    keeper_.SetParam(kAc3Bsid, header[5] >> 3);
    keeper_.SetParam(kAc3Bsmod, header[5] & 7);
    const int32_t rc = SetSampleRate(48000.0);
    if (rc != 0) return rc;
    const int32_t frmsizecod = header[4] & 63;
    if (frmsizecod > 37) return kAudioOutOfRange;
    // Two neighbouring codes share a rate: codes 28 and 29 both give entry 14, 384000 bit/s, and
    // so a frame of 1536 bytes at 48 kHz.
    return SetBitRate(kAc3BitRates[frmsizecod / 2]);
}

// Finds a frame with a valid header and then the sync word after it, which yields the distance
// between frames. The buffer is changed in place: on success the frame found is in network order
// and the bytes after it are still as in the file.
int32_t ac3_stream::FindFrames(uint8_t** position, int32_t length) {
    uint8_t* p = *position;
    // The header step touches bytes 0 to 7, so eight bytes must be there; the same test is
    // repeated after skipping to the sync word.
    if (length <= 7) return kAudioNotEnoughData;
    for (int32_t attempt = 0;; ++attempt) {
        const int32_t skipped = FindSync16(p, length, 0x0B77, 0xFFFF, byteOrder_);
        if (skipped < 0) return kAudioNoSync;
        p += skipped;
        length -= skipped;
        if (length <= 7) return kAudioNotEnoughData;
        if (byteOrder_ == 0) SwapWords(p + 2, 3);
        const int32_t rc = ParseSyncInfo(p);
        if (rc == 0) break;
        // Two candidates are tried: the first sync pattern may be chance data, a second bad one
        // ends the search. The words stay swapped on this path, so the caller must reload the
        // buffer before using it again.
        if (attempt == 1) return rc;
        // Put the words back as the file has them before searching on from the next byte.
        if (byteOrder_ == 0) SwapWords(p + 2, 3);
        ++p;
        --length;
    }
    // The sync word and the rest of the frame into network order, as far as the buffer holds it.
    if (byteOrder_ == 0) {
        SwapWords(p, 1);
        const int32_t inBuffer = std::min(codedFrameBytes_, length);
        // Bytes 2 to 7 were swapped before parsing and the sync word just now, so the rest starts
        // at byte 8; swapping from 0 again would undo both.
        if (inBuffer > 8) SwapWords(p + 8, (inBuffer - 8) / 2);
    }
    *position = p;
    if (codedFrameBytes_ <= 0 || length - codedFrameBytes_ < 8) return kAudioNotEnoughData;
    // Searched in the file's byte order, since the swapping stopped at the end of this frame. The
    // gap is 0 for frames packed back to back and 16 where a time-stamp record lies between them.
    const int32_t gap =
        FindSync16(p + codedFrameBytes_, length - codedFrameBytes_, 0x0B77, 0xFFFF, byteOrder_);
    if (gap < 0) return kAudioNoSync;
    frameBytes_ = codedFrameBytes_ + gap;
    return 0;
}

// Loads the buffer at baseOffset_, settles the byte order, finds the first frame, confirms it over
// a run of frames and detects time-stamp records. On success baseOffset_ points to the first unit
// of the stream, its record included, and the work buffer keeps the frame for ParseBSI.
int32_t ac3_stream::ReadHeader() {
    if (GetSource() == nullptr) return kAudioNoSource;
    uint32_t got = 0;
    int32_t rc = LoadWork(&got);
    if (rc != 0) return rc;
    workFilled_ = got;
    uint8_t* const work = work_.get();
    const auto length = static_cast<int32_t>(got);

    // The byte order of the first sync-word pair decides how the words are stored.
    int32_t order = -1;
    // Stops at the first pair in either order. That pair may be chance data, which is why the
    // opposite order gets a try further down.
    for (int32_t i = 0; i + 1 < length && order < 0; ++i) {
        if (work[i] == 0x0B && work[i + 1] == 0x77) order = 1;
        if (work[i] == 0x77 && work[i + 1] == 0x0B) order = 0;
    }
    if (order < 0) return kAudioNoSync;
    byteOrder_ = static_cast<uint8_t>(order);

    uint8_t* frame = work;
    rc = FindFrames(&frame, length);
    if (rc != 0) {
        // With less than a full buffer the failure is put down to a source that is too short, and
        // the other byte order is not tried.
        if (got < kAudioWorkBytes) return kAudioNotEnoughData;
        // FindFrames may have swapped words in place: start again from the file's bytes.
        rc = LoadWork(&got);
        if (rc != 0) return rc;
        byteOrder_ ^= 1;
        frame = work;
        rc = FindFrames(&frame, length);
        if (rc != 0) return rc;
    }
    // An index into the work buffer. It stays valid for ParseBSI although baseOffset_ is moved at
    // the end.
    headerIndex_ = static_cast<int32_t>(frame - work);
    // Must run before the time-code mode is set, as it steps by the frameBytes_ that FindFrames
    // measured and Recalculate would replace.
    rc = CheckFrameRun(baseOffset_ + headerIndex_);
    if (rc != 0) return rc;
    int32_t start = headerIndex_;

    extraBytes_ = frameBytes_ - codedFrameBytes_;
    untimedRecords_ = false;
    // A record is assumed only if the gap has exactly its size and as many bytes precede the first
    // sync word. Otherwise the gap stays in extraBytes_ as plain filler that is stepped over.
    if (extraBytes_ != kStampBytes || start < kStampBytes) {
        rc = SetTimecodeModeFromRate(0, 0);
        if (rc != 0) return rc;
    } else {
        // From here on Recalculate adds the 16 bytes itself; left in extraBytes_ they would give
        // 1568 instead of 1552 for a 1536-byte frame.
        extraBytes_ = 0;
        uint16_t record[8];
        // The record precedes the frame, so FindFrames has left it in file order and SwapTimeStamp
        // has to convert it.
        std::memcpy(record, work + start - kStampBytes, kStampBytes);
        SwapTimeStamp(record);
        double seconds = ParseTimeStamp(record, sampleRate_);
        if (seconds < 0.0) {
            DebugPrintf("Error parsing time stamp.\n");
            seconds = 0.0;
            // Set before the mode, because Recalculate reads it: with mode 0 this flag alone keeps
            // the record's 16 bytes in the frame distance.
            untimedRecords_ = true;
            rc = SetTimecodeModeFromRate(0, 0);
        } else {
            const int32_t rateIndex = (record[6] >> 2) & 15;
            const auto drop = static_cast<uint8_t>(record[6] & 1);
            // A rate the engine has no time-code mode for still leaves the records in the file.
            untimedRecords_ = rateIndex != 2 && rateIndex != 3 && rateIndex != 4 && rateIndex != 5;
            rc = SetTimecodeModeFromRate(rateIndex, drop);
        }
        if (rc != 0) return rc;
        startTime_ = seconds;
        // Steps back over the record, so that the first unit begins with it as later units do and
        // the sync word lies at prefixBytes_ from its start.
        start -= kStampBytes;
    }
    if (start > 0) baseOffset_ += start;
    return 0;
}

// Guards against sync patterns found by chance by looking at each distance of frameBytes_ from the
// first sync word, up to kFrameRunLength of them. Sampling code and frame size code have to stay
// the same, so a change of bit rate inside the run fails too.
int32_t ac3_stream::CheckFrameRun(int64_t firstSync) {
    // The sync word and the byte of fscod and frmsizecod, in the file's byte order.
    const uint32_t codeByte = byteOrder_ ? 4 : 5;
    uint8_t first[6];
    uint32_t got = 0;
    int32_t rc = ReadBytesAt(GetSource(), firstSync, first, 6, &got);
    if (rc != 0) return rc;
    if (got != 6) return kAudioNotEnoughData;
    // A distance shorter than a header would make the probes overlap the frame just tested.
    if (frameBytes_ < 8) return kAudioNoSync;
    for (int32_t frame = 1; frame <= kFrameRunLength; ++frame) {
        uint8_t next[6];
        rc = ReadBytesAt(GetSource(), firstSync + int64_t{frame} * frameBytes_, next, 6, &got);
        if (rc != 0) return rc;
        if (got != 6) return 0; // the source ends inside the run: what it holds is consistent
        if (Read16(next, byteOrder_) != 0x0B77 || next[codeByte] != first[codeByte]) return kAudioNoSync;
    }
    return 0;
}

// ParseBSI works on the buffer and headerIndex_ left by ReadHeader, so the order is fixed. The
// channel count follows from the coding mode: mode 7 has five channels, and with the low-frequency
// channel six; modes 0 and 2 have two.
int32_t ac3_stream::Parse() {
    int32_t rc = ReadHeader();
    if (rc != 0) return rc;
    rc = ParseBSI(&keeper_);
    if (rc != 0) return rc;
    int32_t acmod = 0;
    int32_t lfeon = 0;
    keeper_.GetParam(kAc3Acmod, &acmod);
    keeper_.GetParam(kAc3Lfeon, &lfeon);
    switch (acmod) {
    case 1:
        channels_ = 1;
        break;
    case 3:
    case 4:
        channels_ = 3;
        break;
    case 5:
    case 6:
        channels_ = 4;
        break;
    case 7:
        channels_ = 5;
        break;
    default:
        channels_ = 2;
        break;
    }
    if (lfeon) ++channels_;
    return 0;
}

// Reads the bit stream information in coded order. Several fields exist only for certain modes or
// after a flag bit, so leaving one out or reading one too many shifts all that follow.
int32_t ac3_stream::ParseBSI(AC3_PARAM_KEEPER* keeper) {
    if (keeper == nullptr || headerIndex_ < 0 || !work_) return kAudioNoSync;
    const uint8_t* from = work_.get() + headerIndex_;
    const int32_t left = static_cast<int32_t>(workFilled_) - headerIndex_;
    // FindFrames left the frame in network order.
    const int32_t at = FindSync16(from, left, 0x0B77, 0xFFFF, 1);
    if (at < 0) return kAudioNoSync;
    // Limited to the bytes loaded; a header cut off by the end of the buffer reads on as zeros.
    BoundedBitReader bits(from + at, static_cast<size_t>(left - at));
    if (bits.Get(16) != 0x0B77) return kAudioNoSync;
    bits.Skip(16 + 8); // crc1, fscod and frmsizecod
    int32_t rc = 0;
    // Keeps the first error of the keeper but goes on reading, so the bit position stays right for
    // the fields after it.
    auto put = [&](int32_t index, int32_t nbits) {
        const auto v = static_cast<int32_t>(bits.Get(nbits));
        if (rc == 0) rc = keeper->SetParam(index, v);
        return v;
    };
    put(kAc3Bsid, 5);
    put(kAc3Bsmod, 3);
    const int32_t acmod = put(kAc3Acmod, 3);
    // Three front channels, modes 3, 5 and 7, carry a centre mix level; mode 1 has the low bit set
    // too but is a lone centre. Mode 7 also has the surround level tested next, so both come
    // before the low-frequency flag.
    if ((acmod & 1) && acmod != 1) put(kAc3Cmixlev, 2);
    if (acmod & 4) put(kAc3Surmixlev, 2);
    if (acmod == 2) put(kAc3Dsurmod, 2);
    put(kAc3Lfeon, 1);
    put(kAc3Dialnorm, 5);
    // The flag is stored, the eight-bit gain word behind it is passed over. The language, mixing
    // and time-code flags below are the opposite case: just their values are stored, and they stay
    // unset when absent.
    if (put(kAc3Compre, 1)) bits.Skip(8);
    if (bits.Get(1)) put(kAc3Langcod, 8);
    if (bits.Get(1)) {
        put(kAc3Mixlevel, 5);
        put(kAc3Roomtyp, 2);
    }
    // Mode 0 holds two independent mono programmes, so the second has its own set of the same
    // fields.
    if (acmod == 0) {
        put(kAc3Dialnorm2, 5);
        if (put(kAc3Compr2e, 1)) bits.Skip(8);
        if (bits.Get(1)) put(kAc3Langcod2, 8);
        if (bits.Get(1)) {
            put(kAc3Mixlevel2, 5);
            put(kAc3Roomtyp2, 2);
        }
    }
    put(kAc3Copyrightb, 1);
    put(kAc3Origbs, 1);
    if (bits.Get(1)) put(kAc3Timecod1, 14);
    if (bits.Get(1)) put(kAc3Timecod2, 14);
    put(kAc3Addbsie, 1);
    return rc;
}

// Parses a header from the bytes the source has ready, without loading the work buffer. It relies
// on byteOrder_ as already established.
int32_t ac3_stream::ParsePeekedHeader() {
    rt_stream* source = GetSource();
    if (source == nullptr) return kAudioNoSource;
    uint32_t n = 256;
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t len1 = 0;
    uint32_t len2 = 0;
    const int32_t rc = source->GetReadRegions(&n, &p1, &len1, &p2, &len2);
    if (rc != 0) return rc;
    // The two regions are joined in a local copy: a header split between them becomes contiguous,
    // and the word swap below does not alter the source's buffer.
    uint8_t peeked[256];
    uint32_t total = 0;
    if (p1 != nullptr) {
        const uint32_t take = std::min<uint32_t>(len1, sizeof peeked);
        std::memcpy(peeked, p1, take);
        total = take;
    }
    if (p2 != nullptr && total < sizeof peeked) {
        const uint32_t take = std::min<uint32_t>(len2, sizeof peeked - total);
        std::memcpy(peeked + total, p2, take);
        total += take;
    }
    const int32_t at = FindSync16(peeked, static_cast<int32_t>(total), 0x0B77, 0xFFFF, byteOrder_);
    if (at < 0) return kAudioNoSync;
    if (static_cast<int32_t>(total) - at < 8) return kAudioNotEnoughData;
    if (byteOrder_ == 0) SwapWords(peeked + at + 2, 3);
    return ParseSyncInfo(peeked + at);
}

bool ac3_stream::IsSyncAt(int64_t position) {
    if (GetSource() == nullptr) return false;
    uint8_t b[2];
    uint32_t got = 0;
    // The position is that of the whole unit, so a record in front of the frame is stepped over. A
    // short read at the end of the file counts as no sync.
    if (ReadBytesAt(GetSource(), position + prefixBytes_, b, 2, &got) != 0 || got != 2) return false;
    return Read16(b, byteOrder_) == 0x0B77;
}

// Moves *position forward to the sync word itself, not to a record before it; on failure the
// position is unchanged.
int32_t ac3_stream::FindSync(int64_t* position) {
    if (GetSource() == nullptr) return kAudioNoSource;
    uint8_t buf[kSyncSearchBytes];
    uint32_t got = 0;
    const int32_t rc = ReadBytesAt(GetSource(), *position, buf, kSyncSearchBytes, &got);
    if (rc != 0) return rc;
    const int32_t at = FindSync16(buf, static_cast<int32_t>(got), 0x0B77, 0xFFFF, byteOrder_);
    if (at < 0) return kAudioNoSync;
    *position += at;
    return 0;
}

int32_t ac3_stream::GetParam(int32_t index, int32_t* value) {
    return keeper_.GetParam(index, value);
}

void ac3_stream::PrintInfo() {
    DebugPrintf("Frame size = $%x.\n", static_cast<unsigned>(codedFrameBytes_));
    DebugPrintf("Frame skip = $%x.\n", static_cast<unsigned>(frameBytes_));
    DebugPrintf("Sampling rate = %5.2f kHz.\n", sampleRate_);
    // Start at 0 because GetParam leaves them alone for parameters not yet parsed.
    int32_t bsid = 0;
    int32_t bsmod = 0;
    int32_t acmod = 0;
    keeper_.GetParam(kAc3Bsid, &bsid);
    keeper_.GetParam(kAc3Bsmod, &bsmod);
    keeper_.GetParam(kAc3Acmod, &acmod);
    if (bsid <= 8)
        DebugPrintf("Bit stream version %d.\n", bsid);
    else
        DebugPrintf("Bit stream version %d.  NOT COMPATIBLE WITH THIS DECODER!\n", bsid);
    static const char* const kServices[8] = {
        "Main Auduio Service: complete main.\n",    "Main Auduio Service: music & effects.\n",
        "Associated Service: visually impaired.\n", "Associated Service: hearing impaired.\n",
        "Associated Service: dialogue.\n",          "Associated Service: commentary.\n",
        "Associated Service: emergency.\n",         "Associated Service: voice over.\n"};
    // Service code 7 has two meanings: voice over in the one-channel mode 1, karaoke in the
    // others.
    if (bsmod == 7 && acmod != 1)
        DebugPrintf("Main Auduio Service: karaoke.\n");
    else
        DebugPrintf("%s", kServices[bsmod & 7]);
    static const char* const kConfigurations[8] = {
        "Channel configuration: CH1,CH2\n",   "Channel configuration: C\n",
        "Channel configuration: L,R\n",       "Channel configuration: L,C,R\n",
        "Channel configuration: L,R,S\n",     "Channel configuration: L,C,R,S\n",
        "Channel configuration: L,R,SL,SR\n", "Channel configuration: L,C,R,SL,SR\n"};
    DebugPrintf("%s", kConfigurations[acmod & 7]);
}

// Takes the two stored bytes of each word and rebuilds the value by byteOrder_, so the result is
// right whatever the byte order of the machine.
void ac3_stream::SwapTimeStamp(uint16_t* record) {
    for (int32_t i = 0; i < 8; ++i) {
        uint8_t b[2];
        std::memcpy(b, record + i, 2);
        record[i] = Read16(b, byteOrder_);
    }
}

// Writes the record for time t as eight word values in host form; WriteTimeStamps puts them into
// file order. The time is held as an hour, minute, second and frame number plus the samples by
// which that frame lies after t.
void ac3_stream::MakeTimeStamp(uint16_t* record, double t, uint8_t dropFrame, int32_t rateIndex,
                               double sampleRate) {
    std::fill(record, record + 8, uint16_t{0});
    record[0] = kStampFirstWord;
    record[7] = kStampLastWord;
    // An unsupported rate leaves a record with its first and last words set and zeros between; its
    // rate 0 makes ParseTimeStamp refuse it.
    if (rateIndex < 1 || rateIndex > 8) return;
    const double rate = kStampRates[rateIndex];
    const int64_t whole = kStampWholeFrames[rateIndex];
    const int64_t skip = dropFrame ? kStampDropPerMinute[rateIndex] : 0;
    // Rounded up to the first frame at or after t, so the sample offset below is not negative.
    // Example: t = 0.032 at 25 frames per second gives 0.8 and so frame 1.
    const int64_t n = std::max<int64_t>(0, static_cast<int64_t>(std::ceil(t * rate)));
    int64_t number = n;
    if (skip != 0) {
        const int64_t tenMinutes = 600 * whole - 9 * skip;
        const int64_t minute = 60 * whole - skip;
        // Skips numbers at the start of each minute but the tenth. At index 4 with drop,
        // tenMinutes is 17982 and minute is 1798: frame 1799 keeps its number, 00:00:59:29, while
        // frame 1800 gets 1800 + 2 * (1798 / 1798) = 1802, that is 00:01:00:02. Frame 17982
        // becomes 18000, exactly ten minutes.
        number = n + skip * (9 * (n / tenMinutes) + ((n % tenMinutes) - skip) / minute);
    }
    const int64_t seconds = number / whole;
    record[1] = ToBcd(seconds / 3600 % 24);
    record[2] = ToBcd(seconds / 60 % 60);
    record[3] = ToBcd(seconds % 60);
    record[4] = ToBcd(number % whole);
    // For frame 1 at 25 per second and t = 0.032 the difference is 0.008 s, about 384 samples at
    // 48 kHz. The clamp keeps the value within 16 bits.
    const double offset = (static_cast<double>(n) / rate - t) * sampleRate;
    record[5] = static_cast<uint16_t>(std::clamp(offset, 0.0, 65535.0));
    // Rate index from bit 2 up and the drop flag in bit 0: index 4 with drop gives 17.
    record[6] = static_cast<uint16_t>(rateIndex * 4 + (dropFrame ? 1 : 0));
}

// The reverse of MakeTimeStamp. A negative result means no usable time, and ReadHeader treats it
// as an error whether it comes from a bad field or from an offset larger than the time.
double ac3_stream::ParseTimeStamp(const uint16_t* record, double sampleRate) {
    const int32_t rateIndex = (record[6] >> 2) & 15;
    // Rate 0 names no frame rate: the frame count cannot be turned into a time.
    if (rateIndex < 1 || rateIndex > 8) return -1.0;
    const bool drop = (record[6] & 1) != 0;
    const int32_t hours = FromBcd(record[1] & 0x3F);
    const int32_t minutes = FromBcd(record[2] & 0x7F);
    const int32_t seconds = FromBcd(record[3] & 0x7F);
    const int32_t whole = kStampWholeFrames[rateIndex];
    // Frame numbers 40 to 59 of the 50 and 60 frame rates need a third bit of the tens digit.
    const int32_t frames = FromBcd(record[4] & (whole > 40 ? 0x7F : 0x3F));
    if (hours > 23 || minutes > 59 || seconds > 59 || frames > whole) return -1.0;
    int64_t count = frames + int64_t{hours * 3600 + minutes * 60 + seconds} * whole;
    // Takes out the numbers that were skipped: 54 minutes of each hour skip, as the six tenth
    // minutes do not. 00:01:00:02 at index 4 gives 1802 - 2 * (1 - 0) = 1800, the count
    // MakeTimeStamp began with.
    if (drop) count -= int64_t{kStampDropPerMinute[rateIndex]} * (hours * 54 + minutes - minutes / 10);
    // The offset says how far the frame lies after the audio, so it is subtracted. Without a
    // sample rate it cannot be converted and counts as 0.
    const double offset = sampleRate > 0.0 ? record[5] / sampleRate : 0.0;
    return static_cast<double>(count) / kStampRates[rateIndex] - offset;
}

// Writes one record per frame at the offset the frame has in the source. Records written before a
// failure stay there; a count of 0 or less writes nothing.
int32_t ac3_stream::WriteTimeStamps(int32_t firstFrame, int32_t count) {
    rt_stream* source = GetSource();
    if (source == nullptr) return kAudioNoSource;
    // A stream without a time-stamp rate has no records to write.
    if (tsRateIndex_ < 1 || tsRateIndex_ > 8) return kAudioOutOfRange;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t frame = firstFrame + i;
        double time = 0.0;
        int64_t position = 0;
        FrameToTime(&time, &frame);
        FrameToOffset(&position, &frame);
        uint16_t record[8];
        MakeTimeStamp(record, time, dropFrame_, tsRateIndex_, sampleRate_);
        // Stored in the file's byte order, as the reader expects them.
        uint8_t bytes[kStampBytes];
        for (int32_t w = 0; w < 8; ++w) {
            const auto hi = static_cast<uint8_t>(record[w] >> 8);
            const auto lo = static_cast<uint8_t>(record[w] & 0xFF);
            bytes[2 * w] = byteOrder_ ? hi : lo;
            bytes[2 * w + 1] = byteOrder_ ? lo : hi;
        }
        uint32_t written = 0;
        const int32_t rc = source->WriteAt(position, bytes, kStampBytes, &written);
        if (rc != 0) return rc;
        if (written != kStampBytes) return kStreamFailed;
    }
    return 0;
}

// Stops at the first setting that is refused, with the earlier ones already changed. A null source
// is no error and changes nothing.
int32_t ac3_stream::CopyFormatFrom(ac3_stream* other) {
    if (other == nullptr) return 0;
    int32_t rc = SetSampleRate(other->GetSampleRate());
    if (rc == 0) rc = SetTimecodeMode(other->GetTimecodeMode());
    if (rc == 0) rc = SetBitRate(other->GetBitRate());
    return rc;
}

// ----- dts_stream -----

dts_stream::dts_stream(rt_stream* source) : bit_rate_stream(source) {
    work_.reset(new (std::nothrow) uint8_t[kAudioWorkBytes]());
    // Unlike AC-3 there is no assumed frame length: it is 0 until a header or a bit rate provides
    // one.
    codedFrameBytes_ = 0;
    frameBytes_ = 0;
    startTime_ = 0.0;
    frameDuration_ = 512.0 / sampleRate_;
}

dts_stream::~dts_stream() = default;

int32_t dts_stream::SetSampleRate(double hz) {
    if (hz != 48000.0 && hz != 44100.0 && hz != 32000.0) return kAudioOutOfRange;
    return bit_rate_stream::SetSampleRate(hz);
}

// Accepts the rates of the table alone, which are also the ones ParseFrameHeader passes in.
int32_t dts_stream::SetBitRate(int32_t bitsPerSecond) {
    if (std::find(std::begin(kDtsBitRates), std::end(kDtsBitRates), bitsPerSecond) == std::end(kDtsBitRates))
        return kAudioOutOfRange;
    return bit_rate_stream::SetBitRate(bitsPerSecond);
}

// Reads no further than bit 75, so ten bytes from the sync word are enough: 32 + 14 + 14 + 6 + 4 +
// 5 bits.
int32_t dts_stream::ParseFrameHeader(const uint8_t* header) {
    BoundedBitReader bits(header, static_cast<size_t>(kDtsHeaderBytesThroughRate));
    if (bits.Get(32) != 0x7FFE8001u) return kAudioNoSync;
    bits.Skip(1 + 5 + 1 + 7);
    const auto fsize = static_cast<int32_t>(bits.Get(14));
    bits.Skip(6);
    const int32_t sampleRate = kDtsSampleRates[bits.Get(4)];
    const uint32_t rate = bits.Get(5);
    // An invalid sampling code, or a rate code that names no rate (open, variable, lossless).
    if (sampleRate == 0 || rate >= std::size(kDtsBitRates)) return kAudioOutOfRange;
    // Stricter than the table: a valid code for, say, 24000 Hz is refused here by SetSampleRate.
    int32_t rc = SetSampleRate(sampleRate);
    if (rc == 0) rc = SetBitRate(kDtsBitRates[rate]);
    if (rc != 0) return rc;
    // The header's frame length, not the one the nominal rate gives.
    codedFrameBytes_ = fsize + 1;
    frameBytes_ = codedFrameBytes_;
    return 0;
}

// The same search as for AC-3, but with big-endian sync words only and without changing the
// buffer, so nothing needs restoring between the two attempts.
int32_t dts_stream::FindFrames(uint8_t** position, int32_t length) {
    uint8_t* p = *position;
    if (length <= 7) return kAudioNotEnoughData;
    for (int32_t attempt = 0;; ++attempt) {
        const int32_t skipped = FindSync32(p, length, 0xFFFFFFFFu, 0x7FFE8001u);
        if (skipped < 0) return kAudioNoSync;
        p += skipped;
        length -= skipped;
        if (length < kDtsHeaderBytesThroughRate) return kAudioNotEnoughData;
        const int32_t rc = ParseFrameHeader(p);
        if (rc == 0) break;
        // A sync pattern inside other data: one more search from the next byte.
        if (attempt == 1) return rc;
        ++p;
        --length;
    }
    *position = p;
    if (length - codedFrameBytes_ < 8) return kAudioNotEnoughData;
    // Searching from the end of the frame finds filler between frames: the distance is the coded
    // length plus the gap.
    const int32_t gap = FindSync32(p + codedFrameBytes_, length - codedFrameBytes_, 0xFFFFFFFFu, 0x7FFE8001u);
    if (gap < 0) return kAudioNoSync;
    frameBytes_ = codedFrameBytes_ + gap;
    return 0;
}

int32_t dts_stream::ReadHeader() {
    if (GetSource() == nullptr) return kAudioNoSource;
    uint32_t got = 0;
    int32_t rc = LoadWork(&got);
    if (rc != 0) return rc;
    workFilled_ = got;
    uint8_t* frame = work_.get();
    rc = FindFrames(&frame, static_cast<int32_t>(got));
    // With a full buffer the parser's own error stands; with a short one the likelier cause, too
    // little data, is reported.
    if (rc != 0) return got == kAudioWorkBytes ? rc : kAudioNotEnoughData;
    headerIndex_ = static_cast<int32_t>(frame - work_.get());
    baseOffset_ += headerIndex_;
    return 0;
}

int32_t dts_stream::Parse() {
    int32_t rc = ReadHeader();
    if (rc != 0) return rc;
    BoundedBitReader bits(work_.get() + headerIndex_, workFilled_ - static_cast<uint32_t>(headerIndex_));
    if (bits.Get(32) != 0x7FFE8001u) return kAudioNoSync;
    static constexpr int32_t kWidths[kDtsParamCount] = {1, 5, 1, 7, 14, 6, 4, 5, 1, 1, 1, 1, 4,
                                                        1, 1, 2, 1, 16, 1, 4, 2, 3, 1, 1, 4};
    // The widths are in stream order, and the position in the table is also the parameter number,
    // so the table and the numbering must change together. The sync word has been consumed above.
    for (int32_t i = 0; i < kDtsParamCount; ++i) {
        rc = keeper_.SetParam(i, static_cast<int32_t>(bits.Get(kWidths[i])));
        if (rc != 0) return rc;
    }
    int32_t amode = 0;
    keeper_.GetParam(kDtsAmode, &amode);
    // The low-frequency channel is not added here: arrangement 9 gives 5 channels.
    channels_ = amode < 16 ? kDtsChannels[amode] : kDtsUserDefinedChannels;
    return 0;
}

// All 32 bits of the sync word must match; fewer than four bytes at the position count as no sync.
bool dts_stream::IsSyncAt(int64_t position) {
    if (GetSource() == nullptr) return false;
    uint8_t b[4];
    uint32_t got = 0;
    if (ReadBytesAt(GetSource(), position + prefixBytes_, b, 4, &got) != 0 || got != 4) return false;
    return ReadBE32(b) == 0x7FFE8001u;
}

int32_t dts_stream::FindSync(int64_t* position) {
    if (GetSource() == nullptr) return kAudioNoSource;
    uint8_t buf[kSyncSearchBytes];
    uint32_t got = 0;
    const int32_t rc = ReadBytesAt(GetSource(), *position, buf, kSyncSearchBytes, &got);
    if (rc != 0) return rc;
    const int32_t at = FindSync32(buf, static_cast<int32_t>(got), 0xFFFFFFFFu, 0x7FFE8001u);
    if (at < 0) return kAudioNoSync;
    *position += at;
    return 0;
}

// ----- mpeg_audio_stream -----

mpeg_audio_stream::mpeg_audio_stream(rt_stream* source) : bit_rate_stream(source) {
    work_.reset(new (std::nothrow) uint8_t[kAudioWorkBytes]());
    // The frame length of 384000 bit/s at 48 kHz in Layer II: 384000 * 1152 / 384000.
    codedFrameBytes_ = 1152;
    frameBytes_ = 1152;
    frameDuration_ = 1152.0 / sampleRate_;
}

mpeg_audio_stream::~mpeg_audio_stream() = default;

int32_t mpeg_audio_stream::SetSampleRate(double hz) {
    if (hz != 48000.0 && hz != 44100.0 && hz != 32000.0) return kAudioOutOfRange;
    return bit_rate_stream::SetSampleRate(hz);
}

namespace elementary_audio_internal {

// The layer field of a header as the tables take it: a reserved layer (0) counts as Layer II.
uint32_t TableLayer(int32_t layerBits) {
    return layerBits >= 1 && layerBits <= 3 ? static_cast<uint32_t>(layerBits) : kMPEGAudioLayerII;
}

} // namespace elementary_audio_internal

// Unlike the AC-3 and DTS versions this refuses no rate. A rate missing from the layer's row gets
// index 0, which is what a measured free-format rate needs. Entries 0 and 15 are left out of the
// search as they name no fixed rate.
int32_t mpeg_audio_stream::SetBitRate(int32_t bitsPerSecond) {
    const uint16_t* row = kMPEGAudioKbits[kMPEGAudioLayerI - TableLayer(layerBits_)];
    bitRateIndex_ = 0;
    for (int32_t i = 1; i < 15; ++i)
        if (int32_t{row[i]} * 1000 == bitsPerSecond) bitRateIndex_ = i;
    return bit_rate_stream::SetBitRate(bitsPerSecond);
}

int32_t mpeg_audio_stream::GetSamplesPerFrame() {
    return static_cast<int32_t>(MPEGAudioSamplesPerFrame(TableLayer(layerBits_)));
}

// Replaces the word-rounded length of the base class, as MPEG frames are counted in slots. Layer
// II at 192000 bit/s: 144 * 192000 / 48000 is exactly 576 bytes, but at 44100 Hz it is about
// 626.9, so the padded length of 627 is kept.
void mpeg_audio_stream::Recalculate() {
    bit_rate_stream::Recalculate();
    // Frames of one stream differ by the padding slot where the rates give no whole number of
    // slots (44.1 kHz): frame bytes are the padded length there, the exact length elsewhere.
    const uint32_t layer = TableLayer(layerBits_);
    const auto rate = static_cast<uint32_t>(std::lround(sampleRate_ < 0.1 ? 48000.0 : sampleRate_));
    const auto bitRate = static_cast<uint32_t>(std::max(bitRate_, 0));
    const uint32_t unpadded = MPEGAudioFrameLength(layer, bitRate, rate, 0);
    const uint64_t slotsTimesRate =
        uint64_t{MPEGAudioSamplesPerFrame(layer) / 8 / MPEGAudioSlotBytes(layer)} * bitRate;
    const bool padded = slotsTimesRate % rate != 0;
    codedFrameBytes_ = static_cast<int32_t>(unpadded + (padded ? MPEGAudioSlotBytes(layer) : 0));
    frameBytes_ = codedFrameBytes_;
}

// Example: FF FD A4 gives the word 0xFFFD with layer bits 2 (Layer II), then rate index 10,
// frequency code 1 and padding 0, which is 192 kbit/s at 48 kHz.
int32_t mpeg_audio_stream::ParseFrameHeader(const uint8_t* header) {
    const uint16_t word = Read16(header, 1);
    if ((word & 0xFFF0) != 0xFFF0) return kAudioNoSync;
    // The reserved layer has no frame length.
    if (((word >> 1) & 3) == 0) return kAudioOutOfRange;
    // Set before the bit rate, because both the rate table row and the frame length depend on the
    // layer.
    layerBits_ = (word >> 1) & 3;
    const int32_t bitRateIndex = header[2] >> 4;
    if (bitRateIndex > 14) return kAudioOutOfRange;
    int32_t rc = SetBitRate(static_cast<int32_t>(
        MPEGAudioBitRate(static_cast<uint32_t>(layerBits_), static_cast<uint32_t>(bitRateIndex))));
    if (rc != 0) return rc;
    const int32_t frequency = (header[2] >> 2) & 3;
    if (frequency > 2) return kAudioOutOfRange;
    rc = SetSampleRate(MPEGAudioSampleRate(static_cast<uint32_t>(frequency)));
    if (rc != 0) return rc;
    // Kept for FindFrames, which needs the true length of this one frame and not the padded length
    // from Recalculate.
    paddingBit_ = static_cast<uint8_t>((header[2] >> 1) & 1);
    // mode 3 is a single channel; stereo, joint stereo and dual channel carry two.
    channels_ = (header[3] >> 6) == 3 ? 1 : 2;
    return 0;
}

int32_t mpeg_audio_stream::FindFrames(uint8_t** position, int32_t length) {
    uint8_t* p = *position;
    if (length <= 3) return kAudioNotEnoughData;
    for (int32_t attempt = 0;; ++attempt) {
        const int32_t skipped = FindSync16(p, length, 0xFFF0, 0xFFF0, 1);
        if (skipped < 0) return kAudioNoSync;
        p += skipped;
        length -= skipped;
        if (length <= 3) return kAudioNotEnoughData;
        const int32_t rc = ParseFrameHeader(p);
        if (rc == 0) break;
        if (attempt == 1) return rc;
        ++p;
        --length;
    }
    *position = p;
    // The next frame carries the same header, except perhaps its padding bit, and starts where this
    // frame's length (its own padding slot included) ends; with free format the search starts at the
    // next byte.
    const uint32_t mask = 0xFFFFFDFFu;
    const uint32_t pattern = ReadBE32(p) & mask;
    const auto rate = static_cast<uint32_t>(std::lround(sampleRate_));
    const int32_t from =
        bitRate_ > 0
            ? static_cast<int32_t>(MPEGAudioFrameLength(static_cast<uint32_t>(layerBits_),
                                                        static_cast<uint32_t>(bitRate_), rate, paddingBit_))
            : 1;
    if (length - from < 4) return kAudioNotEnoughData;
    const int32_t gap = FindSync32(p + from, length - from, mask, pattern);
    if (gap < 0) return kAudioNoSync;
    frameBytes_ = from + gap;
    // Saved at once, since the SetBitRate call below recalculates frameBytes_ from the rounded
    // rate; CheckFrameRun needs the length as measured.
    freeFormatBytes_ = frameBytes_;
    if (bitRate_ == 0) {
        const auto measured =
            static_cast<int32_t>(sampleRate_ * frameBytes_ * 8.0 / static_cast<double>(GetSamplesPerFrame()));
        return SetBitRate(measured);
    }
    return 0;
}

int32_t mpeg_audio_stream::ReadHeader() {
    if (GetSource() == nullptr) return kAudioNoSource;
    uint32_t got = 0;
    int32_t rc = LoadWork(&got);
    if (rc != 0) return rc;
    uint8_t* frame = work_.get();
    rc = FindFrames(&frame, static_cast<int32_t>(got));
    if (rc != 0) return got == kAudioWorkBytes ? rc : kAudioNotEnoughData;
    // Moved before the run check, which starts reading at baseOffset_.
    baseOffset_ += frame - work_.get();
    return CheckFrameRun();
}

namespace elementary_audio_internal {

// Sync word, ID, layer and sampling frequency: the header fields every frame of a stream repeats.
constexpr uint32_t kMPEGAudioStreamFieldsMask = 0xFFFE0C00u;

// The lengths at which the frame of a header can end. The first is the stated length, its padding
// slot included; where the rates give a whole number of slots the stream's navigation steps every
// frame at the unpadded length and does not look at the padding bit, so a padded header may also end
// there (the second, else 0). Free format (rate index 0) takes the measured length of the first
// frame, corrected by the difference of the padding bits. Both 0 for a forbidden rate index.
struct MPEGAudioFrameEnds {
    uint32_t stated = 0;
    uint32_t unpadded = 0;
};

MPEGAudioFrameEnds MPEGAudioHeaderEnds(uint32_t header, uint32_t firstPadding, uint32_t freeFormatBytes) {
    const uint32_t layer = (header >> 17) & 3;
    const uint32_t rateIndex = (header >> 12) & 15;
    const uint32_t padding = (header >> 9) & 1;
    const uint32_t slot = MPEGAudioSlotBytes(layer);
    if (rateIndex == 0) {
        // A frame padded where the first was not is one slot longer, one without the first frame's
        // padding a slot shorter. The branch avoids subtracting below zero in unsigned arithmetic.
        if (padding >= firstPadding) return {freeFormatBytes + (padding - firstPadding) * slot, 0};
        return {freeFormatBytes > slot ? freeFormatBytes - slot : 0, 0};
    }
    const uint32_t bitRate = MPEGAudioBitRate(layer, rateIndex);
    const uint32_t sampleRate = MPEGAudioSampleRate((header >> 10) & 3);
    if (bitRate == 0 || sampleRate == 0) return {};
    const uint64_t slotsTimesRate = uint64_t{MPEGAudioSamplesPerFrame(layer) / 8 / slot} * bitRate;
    const bool whole = slotsTimesRate % sampleRate == 0;
    // Layer II, 192000 bit/s at 48 kHz with the padding bit set gives 577 and 576; at 44100 Hz it
    // gives 627 and 0, as the padding is real there.
    return {MPEGAudioFrameLength(layer, bitRate, sampleRate, padding),
            whole && padding != 0 ? MPEGAudioFrameLength(layer, bitRate, sampleRate, 0) : 0};
}

} // namespace elementary_audio_internal

// Follows the frames from header to header instead of stepping a fixed distance, since padding,
// and here also the bit rate, may change from frame to frame. Layer, sampling frequency and being
// free format or not must stay the same.
int32_t mpeg_audio_stream::CheckFrameRun() {
    uint8_t bytes[4];
    uint32_t got = 0;
    int32_t rc = ReadBytesAt(GetSource(), baseOffset_, bytes, 4, &got);
    if (rc != 0) return rc;
    if (got != 4) return kAudioNotEnoughData;
    const uint32_t first = ReadBE32(bytes);
    const uint32_t firstPadding = (first >> 9) & 1;
    const bool freeFormat = ((first >> 12) & 15) == 0;
    const auto freeBytes = static_cast<uint32_t>(std::max(freeFormatBytes_, 0));
    // 1 when a header of the stream starts at `at`, 0 when none does, -1 at the end of the source
    // or when the read fails (its code kept in rc).
    const auto headerAt = [&](int64_t at, uint32_t* header) -> int32_t {
        rc = ReadBytesAt(GetSource(), at, bytes, 4, &got);
        if (rc != 0 || got != 4) return -1;
        *header = ReadBE32(bytes);
        return (*header & kMPEGAudioStreamFieldsMask) == (first & kMPEGAudioStreamFieldsMask) &&
               (((*header >> 12) & 15) == 0) == freeFormat;
    };
    int64_t at = baseOffset_;
    uint32_t header = first;
    for (int32_t frame = 0; frame < kFrameRunLength; ++frame) {
        const MPEGAudioFrameEnds ends = MPEGAudioHeaderEnds(header, firstPadding, freeBytes);
        // A frame cannot be shorter than its own header; this also catches a forbidden rate index,
        // whose ends are 0.
        if (ends.stated < 4) return kAudioNoSync;
        uint32_t next = 0;
        // The stated length is tried first, the unpadded one only if no header is found there. The
        // read error is checked after each stage, because the lambda reports it and the end of the
        // source with the same -1.
        int32_t found = headerAt(at + ends.stated, &next);
        if (rc != 0) return rc;
        if (found == 1) {
            at += ends.stated;
        } else if (ends.unpadded >= 4 && headerAt(at + ends.unpadded, &next) == 1) {
            at += ends.unpadded;
            found = 1;
        }
        if (rc != 0) return rc;
        if (found == -1) return 0; // the source ends inside the run: what it holds is consistent
        if (found == 0) return kAudioNoSync;
        // The length of the next step comes from the header just found.
        header = next;
    }
    return 0;
}

bool mpeg_audio_stream::IsSyncAt(int64_t position) {
    if (GetSource() == nullptr) return false;
    uint8_t b[2];
    uint32_t got = 0;
    if (ReadBytesAt(GetSource(), position, b, 2, &got) != 0 || got != 2) return false;
    // Just twelve set bits are tested, so audio data can match by chance; it confirms an expected
    // frame start better than it finds one.
    return (Read16(b, 1) & 0xFFF0) == 0xFFF0;
}

// The match is as weak as in IsSyncAt, so the position found is a candidate until its header has
// been parsed.
int32_t mpeg_audio_stream::FindSync(int64_t* position) {
    if (GetSource() == nullptr) return kAudioNoSource;
    uint8_t buf[kSyncSearchBytes];
    uint32_t got = 0;
    const int32_t rc = ReadBytesAt(GetSource(), *position, buf, kSyncSearchBytes, &got);
    if (rc != 0) return rc;
    const int32_t at = FindSync16(buf, static_cast<int32_t>(got), 0xFFF0, 0xFFF0, 1);
    if (at < 0) return kAudioNoSync;
    *position += at;
    return 0;
}

// ----- pcm_stream -----

pcm_stream::pcm_stream(rt_stream* source, int64_t baseOffset) : dvd_audio_stream(source) {
    // PCM has no sync words or headers to look for: the caller states where the samples begin, and
    // no work buffer is allocated.
    baseOffset_ = baseOffset;
    startTime_ = 0.0;
    Recalculate();
}

pcm_stream::~pcm_stream() = default;

// 48 kHz gives 2, 3 or 4 for 16, 20 or 24 bits, and 96 kHz gives 10, 11 or 12. Other combinations
// share the code 0, so equal codes alone do not prove equal formats.
int32_t pcm_stream::GetFormatCode() {
    const int32_t step = bitsPerSample_ == 16 ? 0 : bitsPerSample_ == 20 ? 1 : bitsPerSample_ == 24 ? 2 : -1;
    if (step < 0) return 0;
    if (sampleRate_ == 48000.0) return 2 + step;
    if (sampleRate_ == 96000.0) return 10 + step;
    return 0;
}

// The code leaves out the channel count and is 0 for both 44.1 and 32 kHz, hence the direct
// comparisons. The base test comes first because it also rejects null.
bool pcm_stream::IsSameFormat(dvd_audio_stream* other) {
    return dvd_audio_stream::IsSameFormat(other) && other->GetChannels() == channels_ &&
           other->GetSampleRate() == sampleRate_ && other->GetBitsPerSample() == bitsPerSample_;
}

int32_t pcm_stream::SetSampleRate(double hz) {
    if (hz != 48000.0 && hz != 44100.0 && hz != 32000.0 && hz != 96000.0) return kAudioOutOfRange;
    return dvd_audio_stream::SetSampleRate(hz);
}

// Both values last 1/600 s at their rates, 80 / 48000 and 160 / 96000. Eighty samples also fill
// whole bytes at 20 bits: 200 per channel.
int32_t pcm_stream::GetSamplesPerFrame() {
    return sampleRate_ == 96000.0 ? 160 : 80;
}

// Derived from the current format and not stored: 48000 * 2 * 16 = 1536000 bit/s. The largest
// format accepted, 96 kHz with 8 channels of 24 bits, gives 18432000 and fits the type.
int32_t pcm_stream::GetBitRate() {
    return static_cast<int32_t>(std::lround(sampleRate_)) * channels_ * bitsPerSample_;
}

// Stereo with 16 bits at 48 kHz gives 80 * 2 * 16 / 8 = 320 bytes. The multiplication has to come
// before the division, or 20-bit samples would lose their half byte.
void pcm_stream::Recalculate() {
    frameDuration_ = GetSamplesPerFrame() / sampleRate_;
    frameBytes_ = GetSamplesPerFrame() * channels_ * bitsPerSample_ / 8;
}

// Checked before storing, so a refused size leaves the old format and frame size in force.
int32_t pcm_stream::SetBitsPerSample(int32_t bits) {
    if (bits != 16 && bits != 20 && bits != 24) return kAudioOutOfRange;
    bitsPerSample_ = bits;
    Recalculate();
    return 0;
}

// Frame bytes grow with the channel count while the frame duration stays, so offsets computed from
// the earlier frame size no longer hold after this call.
int32_t pcm_stream::SetChannels(int32_t channels) {
    if (channels < 1 || channels > 8) return kAudioOutOfRange;
    channels_ = channels;
    Recalculate();
    return 0;
}
