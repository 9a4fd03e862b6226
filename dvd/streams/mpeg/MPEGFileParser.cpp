// The MPEG video file parser over a windowed bit reader.
#include "dvd/streams/mpeg/MPEGFileParser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "dvd/platform/base/streams/BitReader.h"
#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/platform/io/FileStreams.h"
#include "dvd/streams/mpeg/SliceParser.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

constexpr int32_t kMPEGOutOfMemory = -19021;
constexpr int32_t kMPEGFileNotFound = -19911;
// Skips up to this many bytes are read through the window; longer ones reload it.
constexpr uint64_t kFileParserShortSkip = 256;

constexpr float kFileParserFrameRates[9] = {0.0f, 23.976f, 24.0f, 25.0f, 29.97f, 30.0f, 50.0f, 59.94f, 60.0f};

} // namespace

// The engine-wide values as a new parser leaves them: every value 0, a frame picture.
SliceCodingValues ClearedSliceValues() noexcept {
    SliceCodingValues values;
    values.mpeg2 = 0;
    values.pictureCodingType = 0;
    values.forwardFCode = 0;
    values.backwardFCode = 0;
    for (auto& row : values.fCode) row[0] = row[1] = 0;
    values.framePredFrameDct = 0;
    values.chromaFormat = 0;
    return values;
}

SliceCodingValues& MPEGSliceValues() noexcept {
    static SliceCodingValues values = ClearedSliceValues();
    return values;
}

CMPEGFileParser::CMPEGFileParser(const char* path, MPEGProgressCallback progress, void* user)
    : progress_(progress), user_(user) {
    Init();
    if (path == nullptr) ThrowDVDErrMsg(kMPEGFileNotFound, "CMPEGFileParser: no path");
    if (std::strlen(path) > kMPEGMaxPathLength)
        ThrowDVDErrMsg(kMPEGFileNotFound, "CMPEGFileParser: the path is longer than 1023 characters");
    path_ = path;
    // Throws KV_X 'DVer' with the file layer's code when the file cannot be opened.
    file_ = std::make_unique<universal_file_rt_stream>(path, 8);
    if (const int32_t rc = file_->GetError(); rc < 0) ThrowDVDErr(rc);
    Attach(file_.get());
}

CMPEGFileParser::CMPEGFileParser(rt_stream* stream, MPEGProgressCallback progress, void* user)
    : progress_(progress), user_(user) {
    Init();
    Attach(stream);
}

CMPEGFileParser::~CMPEGFileParser() = default;

void CMPEGFileParser::Init() {
    MPEGSliceValues() = ClearedSliceValues();
    verbosity_ = 1;
}

int32_t CMPEGFileParser::Attach(rt_stream* stream) {
    try {
        reader_ = std::make_unique<StreamBitReader>(stream, StreamBitReader::Start::kFirstByte);
    } catch (...) {
        reader_.reset();
        error_ = kMPEGOutOfMemory;
        return error_;
    }
    start_ = uint64_t(std::max<int64_t>(0, reader_->GetPosition()));
    fileSize_ = uint64_t(std::max<int64_t>(0, reader_->GetEndPosition()));
    const uint32_t high = uint32_t(fileSize_ >> 32);
    progressShift_ = high == 0 ? 0 : uint32_t(31 - __builtin_clz(high));
    return 0;
}

int32_t CMPEGFileParser::ReportProgress() {
    if (progress_ == nullptr) return 0;
    return progress_(GetPosition() >> progressShift_, fileSize_ >> progressShift_, user_);
}

uint64_t CMPEGFileParser::GetPosition() {
    if (!reader_) return 0;
    return uint64_t(std::max<int64_t>(0, reader_->GetPosition()));
}

uint64_t CMPEGFileParser::GetFileSize() {
    return fileSize_;
}

uint64_t CMPEGFileParser::GetBytesLeft() {
    if (!reader_) return 0;
    const int64_t end = reader_->GetEndPosition();
    const int64_t at = reader_->GetPosition();
    return end > at ? uint64_t(end - at) : 0;
}

void CMPEGFileParser::Align() {
    if (reader_) reader_->AlignToByte();
}

uint32_t CMPEGFileParser::Bits(int32_t n) {
    if (!reader_) return 0;
    const uint32_t v = reader_->GetBits(n);
    if (reader_->GetBitsLeft() == 0) reader_->AlignToByte();
    return v;
}

void CMPEGFileParser::Skip(uint64_t n) {
    if (!reader_ || n == 0) return;
    Align();
    n = std::min(n, GetBytesLeft());
    if (n <= kFileParserShortSkip) {
        for (; n >= 4; n -= 4) Bits(32);
        for (; n > 0; --n) Bits(8);
        return;
    }
    reader_->Seek(int64_t(GetPosition() + n));
}

uint32_t CMPEGFileParser::Peek32() {
    if (!reader_) return 0;
    Align();
    return reader_->PeekBits(32);
}

int32_t CMPEGFileParser::PeekStartCode() {
    if (!reader_) return kMPEGNoMoreData;
    Align();
    while (GetBytesLeft() >= 4) {
        const uint32_t word = reader_->PeekBits(32);
        if ((word >> 8) == 1) return int32_t(word);
        // 00 00 01 cannot begin at the next byte unless this one is 0 and the next two are 0 and 1 or 0
        // and 0: step by as much as the word allows.
        Bits(8);
    }
    return kMPEGNoMoreData;
}

int32_t CMPEGFileParser::PeekStartCodeWithin(uint64_t limit) {
    if (!reader_) return kMPEGNoMoreData;
    Align();
    const uint64_t from = GetPosition();
    while (GetBytesLeft() >= 4) {
        if (GetPosition() - from >= limit) return kMPEGHeaderMissing;
        const uint32_t word = reader_->PeekBits(32);
        if ((word >> 8) == 1) return int32_t(word);
        Bits(8);
    }
    return kMPEGNoMoreData;
}

int32_t CMPEGFileParser::FindStartCode(int32_t code) {
    if (GetBytesLeft() < 4) return kMPEGHeaderMissing;
    for (;;) {
        const int32_t found = PeekStartCode();
        if (found == code) return 0;
        if (found < 0) return kMPEGNoMoreData;
        Bits(32);
        if (GetBytesLeft() < 4) return found;
    }
}

bool CMPEGFileParser::Expect(int32_t code) {
    if (!reader_ || GetBytesLeft() < 4) return false;
    if (int32_t(Peek32()) != code) return false;
    Bits(32);
    return true;
}

int32_t CMPEGFileParser::ReadSequenceInfo(SequenceHeaderInfo& record, SequenceExtensionInfo& extension) {
    const int32_t rc = ParseSequenceHeader(record);
    extension = extension_;
    return rc;
}

int32_t CMPEGFileParser::ParseSequenceHeader(SequenceHeaderInfo& record) {
    Align();
    const uint64_t position = GetPosition();
    if (!Expect(kMPEGSequenceHeaderCode)) return kMPEGHeaderMissing;
    record = SequenceHeaderInfo();
    record.position = position;
    record.horizontalSize = Bits(12);
    record.verticalSize = Bits(12);
    record.aspectRatio = int32_t(Bits(4));
    const uint32_t frameRateCode = Bits(4);
    record.frameRate = frameRateCode < 9 ? kFileParserFrameRates[frameRateCode] : 0.0f;
    const uint32_t bitRateValue = Bits(18);
    Bits(1);
    record.vbvBufferSize = Bits(10) * 16384;
    Bits(1); // constrained_parameters_flag
    if (Bits(1)) {
        for (int i = 0; i < 16; ++i) Bits(32);
    }
    if (Bits(1)) {
        for (int i = 0; i < 16; ++i) Bits(32);
    }
    Align();

    const int32_t next = PeekStartCode();
    if (next < 0) return kMPEGHeaderMissing;
    extension_ = SequenceExtensionInfo();
    if (next == kMPEGExtensionCode) {
        Bits(32);
        if (Bits(4) != 1) return kMPEGHeaderMissing;
        Bits(8); // profile_and_level_indication
        extension_.progressiveSequence = Bits(1);
        chromaFormat_ = Bits(2);
        Bits(2);
        Bits(2);
        extension_.bitRateExtension = Bits(12);
        Bits(1);
        Bits(8); // vbv_buffer_size_extension
        Bits(1); // low_delay
        extension_.frameRateExtensionN = Bits(2);
        extension_.frameRateExtensionD = Bits(5);
        Align();
        record.frameRate = record.frameRate * float(extension_.frameRateExtensionN + 1) /
                           float(extension_.frameRateExtensionD + 1);
        record.bitRate = extension_.bitRateExtension << 18 | bitRateValue;
        record.mpeg2 = 1;
        // Further sequence extensions (display, scalable) are stepped over.
        while (PeekStartCode() == kMPEGExtensionCode) Bits(32);
    } else {
        chromaFormat_ = 1;
        record.bitRate = bitRateValue;
        record.mpeg2 = 0;
    }
    mpeg2_ = record.mpeg2;
    MPEGSliceValues().mpeg2 = uint8_t(record.mpeg2);
    MPEGSliceValues().chromaFormat = uint8_t(chromaFormat_);
    if (verbosity_ >= 1)
        DebugPrintf("%llu Sequence Header %llu\n", static_cast<unsigned long long>(position),
                    static_cast<unsigned long long>(record.bitRate) * 400ull);
    lastSequence_ = record;
    return 0;
}

int32_t CMPEGFileParser::ParseGOPHeader(GOPHeaderInfo& record) {
    Align();
    const uint64_t position = GetPosition();
    if (!Expect(kMPEGGOPCode)) return kMPEGHeaderMissing;
    const uint32_t word = Bits(32);
    record = GOPHeaderInfo();
    record.position = position;
    record.dropFrameFlag = uint8_t(word >> 31);
    record.hours = uint8_t(word >> 26 & 0x1F);
    record.minutes = uint8_t(word >> 20 & 0x3F);
    record.seconds = uint8_t(word >> 13 & 0x3F);
    record.pictures = uint8_t(word >> 7 & 0x3F);
    record.closedGop = uint8_t(word >> 6 & 1);
    record.brokenLink = uint8_t(word >> 5 & 1);
    gopTimeCode_ = word >> 7;
    gopPictures_ = record.pictures;
    return 0;
}

int32_t CMPEGFileParser::ParsePictureHeaderAndReset(PictureHeaderInfo& record, PictureCodingValues& values,
                                                    PictureDisplayOffsets& offsets, bool& firstFlag,
                                                    bool& secondFlag) {
    firstFlag = false;
    secondFlag = false;
    return ParsePictureHeader(record, values, offsets);
}

int32_t CMPEGFileParser::ParsePictureHeaderOnly(PictureHeaderInfo& record, PictureCodingValues& values) {
    PictureDisplayOffsets scratch;
    return ParsePictureHeader(record, values, scratch);
}

int32_t CMPEGFileParser::ParsePictureHeader(PictureHeaderInfo& record, PictureCodingValues& values,
                                            PictureDisplayOffsets& offsets) {
    Align();
    const uint64_t position = GetPosition();
    if (!Expect(kMPEGPictureCode)) return kMPEGHeaderMissing;
    SliceCodingValues& slice = MPEGSliceValues();
    record = PictureHeaderInfo();
    values = PictureCodingValues();
    record.position = position;
    record.temporalReference = uint16_t(Bits(10));
    record.pictureCodingType = uint8_t(Bits(3));
    record.vbvDelay = uint16_t(Bits(16));
    record.fields = 2;
    pictureCodingType_ = record.pictureCodingType;
    slice.pictureCodingType = record.pictureCodingType;
    // Until a coding extension says otherwise: a frame picture with frame prediction (MPEG-1).
    slice.pictureStructure = 3;
    slice.framePredFrameDct = 1;
    if (record.pictureCodingType == 2 || record.pictureCodingType == 3) {
        slice.fullPelForward = uint8_t(Bits(1));
        slice.forwardFCode = uint8_t(Bits(3));
    }
    if (record.pictureCodingType == 3) {
        slice.fullPelBackward = uint8_t(Bits(1));
        slice.backwardFCode = uint8_t(Bits(3));
    }
    Align();

    if (PeekStartCode() == kMPEGExtensionCode) {
        Bits(32);
        if (Bits(4) != 8) return kMPEGHeaderMissing;
        slice.fCode[0][0] = uint8_t(Bits(4));
        slice.fCode[0][1] = uint8_t(Bits(4));
        slice.fCode[1][0] = uint8_t(Bits(4));
        slice.fCode[1][1] = uint8_t(Bits(4));
        Bits(2); // intra_dc_precision
        values.pictureStructure = uint8_t(Bits(2));
        values.topFieldFirst = uint8_t(Bits(1));
        slice.framePredFrameDct = uint8_t(Bits(1));
        slice.concealmentMotionVectors = uint8_t(Bits(1));
        Bits(1); // q_scale_type
        slice.intraVlcFormat = uint8_t(Bits(1));
        Bits(1); // alternate_scan
        values.repeatFirstField = uint8_t(Bits(1));
        slice.chroma420Type = uint8_t(Bits(1));
        values.progressiveFrame = uint8_t(Bits(1));
        values.extensionPresent = 1;
        slice.pictureStructure = values.pictureStructure;
        Align();
    }

    const bool progressiveSequence = extension_.progressiveSequence != 0;
    const bool fieldPicture = values.pictureStructure == 1 || values.pictureStructure == 2;
    if (fieldPicture) {
        record.fields = 1;
    } else if (!progressiveSequence) {
        record.fields = values.progressiveFrame && values.repeatFirstField ? 3 : 2;
    } else if (!values.repeatFirstField) {
        record.fields = 2;
    } else {
        record.fields = values.topFieldFirst ? 6 : 4;
    }

    // Extensions and user data after the picture: the first picture display extension gives the frame
    // centre offsets.
    bool displaySeen = false;
    for (;;) {
        const int32_t next = PeekStartCode();
        if (next != kMPEGExtensionCode && next != kMPEGUserDataCode) break;
        Bits(32);
        if (next != kMPEGExtensionCode || displaySeen || GetBytesLeft() == 0) continue;
        if ((reader_->PeekBits(4)) < 7) continue;
        displaySeen = true;
        uint32_t count;
        if (progressiveSequence) {
            count = !values.repeatFirstField ? 1 : values.topFieldFirst ? 3 : 2;
        } else {
            count = fieldPicture ? 1 : values.repeatFirstField ? 3 : 2;
        }
        offsets = PictureDisplayOffsets();
        offsets.count = count;
        Bits(4);
        for (uint32_t i = 0; i < count; ++i) {
            offsets.horizontal[i] = uint16_t(Bits(16));
            Bits(1);
            offsets.vertical[i] = uint16_t(Bits(16));
            Bits(1);
        }
        Align();
    }

    if (lastSequence_.frameRate > 30.0f) {
        if (record.fields != 2)
            throw std::runtime_error("Only support 2 field pictures at 50fps and 59.94fps");
        record.fields = 1;
    }
    return 0;
}

int32_t CMPEGFileParser::ParseFirstSlice() {
    Bits(32);
    return 0;
}

int32_t CMPEGFileParser::ParseSlice(int32_t expectedSliceStartCode, SliceResult* result,
                                    int32_t expectedMacroblocks) {
    Align();
    if (!Expect(expectedSliceStartCode)) return kMPEGHeaderMissing;
    SliceResult scratch;
    CMPEGSliceParser slice(reader_.get(), MPEGSliceValues());
    return slice.Slice(result != nullptr ? result : &scratch, expectedMacroblocks);
}

int32_t CMPEGFileParser::ReadUserData(uint8_t* buffer, bool& found) {
    found = false;
    while (PeekStartCode() == kMPEGExtensionCode) Bits(32);
    if (PeekStartCode() != kMPEGUserDataCode) return 0;
    Bits(32);
    size_t n = 0;
    while (GetBytesLeft() > 0) {
        if (GetBytesLeft() >= 3 && (reader_->PeekBits(24)) == 1) break;
        const uint8_t byte = uint8_t(Bits(8));
        if (n < 256 && buffer != nullptr) buffer[n] = byte;
        ++n;
        if (n >= 256) break;
    }
    found = true;
    return 0;
}
