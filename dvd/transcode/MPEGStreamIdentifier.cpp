// The MPEG stream identifier: specialised system-stream parsers over the first megabyte of a file.
#include "dvd/transcode/MPEGStreamIdentifier.h"

#include <exception>
#include <new>

#include "dvd/files/FileSpec.h"
#include "dvd/platform/base/streams/BufferedStream.h"
#include "dvd/platform/base/streams/SectorStreams.h"
#include "dvd/platform/base/streams/SimpleStreams.h"
#include "dvd/platform/io/FileStreams.h"
#include "dvd/streams/mpeg/MPEGMapBuilder.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace MPEGStreamIdentifier {

namespace {

constexpr uint64_t kIdentifyLimit = 1048576;
constexpr uint32_t kIdentifyView = 65536;
constexpr int32_t kIdentifyBuffer = 131072;

} // namespace

// ---- VideoParser

std::unique_ptr<MPEGSystemStreamParser::Base> VideoParser::Clone() {
    return std::make_unique<VideoParser>(*this);
}

void VideoParser::OnSequenceHeader(const MPEGSystemStreamParser::SequenceHeader& h) {
    const uint32_t values[7] = {
        h.horizontalSizeValue, h.verticalSizeValue,  h.aspectRatioInformation,   h.frameRateCode,
        h.bitRateValue,        h.vbvBufferSizeValue, h.constrainedParametersFlag};
    // The position in the array is the only label a value has, so the order of the list above must
    // stay in step with whatever reads sequenceHeader.
    for (int32_t i = 0; i < 7; ++i) Record().sequenceHeader[i] = int32_t(values[i]);
    // A new sequence header entitles the next group of pictures to start without being flagged.
    // Sequence, GOP, sequence, GOP leaves gopWithoutSequenceHeader alone; sequence, GOP, GOP sets
    // it.
    gopSeen_ = false;
}

void VideoParser::OnSequenceExtension(const MPEGSystemStreamParser::SequenceExtension& e) {
    const uint32_t values[10] = {e.profileAndLevelIndication,
                                 e.progressiveSequence,
                                 e.chromaFormat,
                                 e.horizontalSizeExtension,
                                 e.verticalSizeExtension,
                                 e.bitRateExtension,
                                 e.vbvBufferSizeExtension,
                                 e.lowDelay,
                                 e.frameRateExtensionN,
                                 e.frameRateExtensionD};
    for (int32_t i = 0; i < 10; ++i) Record().sequenceExtension[i] = int32_t(values[i]);
    // Only MPEG-2 has a sequence extension, so its arrival is what rules out MPEG-1.
    Record().mpeg1 = 0;
}

void VideoParser::OnPictureHeader(const MPEGSystemStreamParser::PictureHeader& /*header*/) {
    // The first picture header only sets pictureSeen_; the second one clears singlePicture.
    if (pictureSeen_) Record().singlePicture = 0;
    pictureSeen_ = true;
}

void VideoParser::OnGOPHeader(const MPEGSystemStreamParser::GOPHeader& /*header*/) {
    if (gopSeen_) Record().gopWithoutSequenceHeader = 1;
    gopSeen_ = true;
}

// Parse errors are dropped here, and what the record already holds stays as it is.
void VideoParser::Error(int32_t /*code*/) {}

// ---- VideoPESParser

void VideoPESParser::Finish() {
    StateMachineBase::Finish();
    // The embedded video parser gets its data only through Capture in Payload, so the end of the
    // stream has to be passed on to it from here.
    video_.EndOnce();
}

std::unique_ptr<MPEGSystemStreamParser::Base> VideoPESParser::Clone() {
    return std::make_unique<VideoPESParser>(*this);
}

const uint8_t* VideoPESParser::Payload(const uint8_t* first, const uint8_t* /*last*/) {
    const uint64_t end = PacketEnd();
    // Guards the unsigned subtraction below, which would wrap. With the packet end at 100 and the
    // position at 104 the packet fails; with both at 100 the video parser is given 0 bytes.
    if (end < GetPosition()) {
        FailPacket(); // the header ran past the packet: reported with -20400 to the empty hook
        return first;
    }
    Capture(&video_, int64_t(end - GetPosition()));
    return first;
}

void VideoPESParser::Error(int32_t /*code*/) {}

// ---- PESParser, PS1Parser, PS2Parser

std::unique_ptr<MPEGSystemStreamParser::Base> PESParser::Clone() {
    return std::make_unique<PESParser>(*this);
}

void PESParser::Error(int32_t /*code*/) {}

std::unique_ptr<MPEGSystemStreamParser::Base> PS1Parser::Clone() {
    auto copy = std::make_unique<PS1Parser>(*this);
    copy->TakeSubstreamParsers(*this);
    return copy;
}

MPEGSystemStreamParser::Base* PS1Parser::GetSubstreamParser(uint8_t /*substreamId*/) {
    // No sub-stream gets a parser, so audio carried inside this private stream does not add to
    // audioCount.
    return nullptr;
}

void PS1Parser::Error(int32_t /*code*/) {}

std::unique_ptr<MPEGSystemStreamParser::Base> PS2Parser::Clone() {
    return std::make_unique<PS2Parser>(*this);
}

void PS2Parser::Error(int32_t /*code*/) {}

// ---- ProgramStreamParser

std::unique_ptr<MPEGSystemStreamParser::Base> ProgramStreamParser::Clone() {
    auto copy = std::make_unique<ProgramStreamParser>(*this);
    copy->TakeStreamParsers(*this);
    return copy;
}

std::unique_ptr<MPEGSystemStreamParser::Base> ProgramStreamParser::CreateStreamParser(uint8_t streamId) {
    if (streamId >= 0xE0 && streamId <= 0xEF) {
        outputs_->videoStreams->push_back(VideoStreamInfo());
        // The parser keeps an index, not a pointer, because a later push_back may move the
        // vector's elements. The second video stream found gets index 1. Entries must not be
        // removed or reordered while parsing.
        return std::make_unique<VideoPESParser>(streamId, outputs_, outputs_->videoStreams->size() - 1);
    }
    if (streamId >= 0xC0 && streamId <= 0xDF) {
        // Counts parsers as they are created, for stream ids 0xC0 to 0xDF only.
        ++*outputs_->audioCount;
        return std::make_unique<PESParser>(streamId);
    }
    if (streamId == 0xBD) return std::make_unique<PS1Parser>();
    if (streamId == 0xBF) return std::make_unique<PS2Parser>();
    // Any other stream id gets no parser and leaves no trace in the outputs.
    return nullptr;
}

void ProgramStreamParser::Error(int32_t /*code*/) {}

// ---- MPEGStreamParser

MPEGStreamParser::MPEGStreamParser(const MPEGStreamParser& other)
    : MPEGSystemStreamParser::MPEGStreamParser(other), outputs_(other.outputs_), program_(other.program_) {
    // The copied program_ still refers to the other object's outputs_, so it is pointed at this
    // one's. The pointers inside outputs_ are copied as they are, so both objects report into the
    // same caller's list and count.
    program_.SetOutputs(&outputs_);
}

MPEGStreamParser::~MPEGStreamParser() = default;

void MPEGStreamParser::Finish() {
    StateMachineBase::Finish();
    program_.EndOnce();
}

std::unique_ptr<MPEGSystemStreamParser::Base> MPEGStreamParser::Clone() {
    auto copy = std::make_unique<MPEGStreamParser>(*this);
    // The sub-parsers move with the embedded program-stream parser's state.
    copy->program_.MoveStreamParsersFrom(program_);
    // The copied chosen_ would still point into the source object; it has to follow to the clone's
    // own embedded parser.
    if (chosen_ == &program_) copy->chosen_ = &copy->program_;
    return copy;
}

MPEGSystemStreamParser::Base* MPEGStreamParser::GetProgramStreamParser() {
    // Being asked for this parser is itself the identification, so the flag is set here and not
    // when the first stream turns up.
    outputs_.programStream = true;
    return &program_;
}

MPEGSystemStreamParser::Base* MPEGStreamParser::GetPESParser(uint8_t /*streamId*/) {
    // Null here and for a bare video stream below means that only program streams are examined.
    return nullptr;
}

MPEGSystemStreamParser::Base* MPEGStreamParser::GetVideoESParser() {
    return nullptr;
}

void MPEGStreamParser::Error(int32_t /*code*/) {}

void MPEGStreamParser::ParseBlocks(rt_stream& stream, std::vector<VideoStreamInfo>& videoStreams,
                                   uint16_t& audioCount) {
    videoStreams.clear();
    audioCount = 0;
    outputs_.programStream = false;
    // The outputs point straight at the caller's objects, which must stay alive as long as this
    // parser may still report.
    outputs_.videoStreams = &videoStreams;
    outputs_.audioCount = &audioCount;
    // Tested before each view: with full views of 65536 bytes the loop ends after 16. bytesOffered
    // is not reset here, so each input needs a fresh parser.
    while (bytesOffered < kIdentifyLimit) {
        uint32_t n = kIdentifyView;
        void* view = nullptr;
        // A read error and the end of the data both just end the loop; what was found so far still
        // counts.
        if (stream.GetReadSpan(&n, &view) != 0 || n == 0 || view == nullptr) break;
        const uint8_t* p = static_cast<const uint8_t*>(view);
        const uint8_t* const last = p + n;
        bytesOffered += n;
        // A parser that yields gives control back; offer the rest until all is taken or nothing moves.
        int32_t stalls = 0;
        while (p < last && stalls < 2) {
            const uint8_t* q = Consume(p, last);
            // One call without progress is tolerated, since a parser may change state without
            // taking bytes. A second in a row gives up the rest of this view, which prevents an
            // endless loop.
            stalls = q <= p ? stalls + 1 : 0;
            if (q > p) p = q;
        }
        // Moves past the whole view, including bytes the parser did not take, so the next view
        // starts on new data.
        if (stream.SkipRead(int64_t(n)) != 0) break;
    }
    // Every exit from the loop leads here, so the parsers are ended for short or unreadable input
    // as well.
    EndOnce();
}

void MPEGStreamParser::ParseFile(const FileSpec& file, std::vector<VideoStreamInfo>& videoStreams,
                                 uint16_t& audioCount) {
    // Each stream reads through a raw pointer to the one declared before it. Destruction runs in
    // reverse order, so no layer outlives its source; keep this order.
    std::unique_ptr<universal_file_rt_stream> fileStream;
    std::unique_ptr<offset_rt_stream> offset;
    std::unique_ptr<sector_pad_check_rt_stream> sectors;
    std::unique_ptr<buffered_rt_stream> buffered;
    try {
        FileSpec spec(file);
        fileStream = std::make_unique<universal_file_rt_stream>(&spec, kFileStreamRead, false);
        rt_stream* top = fileStream.get();
        CDXALayout layout;
        // For a CD-XA file two layers are put in between: one starts at the first sector, the
        // other uses the sector layout to pass on the data without headers and trailers. Other
        // files are read directly.
        if (MPEGMapBuilder::DetectCDXA(file, layout)) {
            (void)fileStream->SetReadPos(int64_t(layout.dataStart));
            offset = std::make_unique<offset_rt_stream>(fileStream.get(), int64_t(layout.dataStart));
            sectors = std::make_unique<sector_pad_check_rt_stream>(
                offset.get(), int32_t(layout.sectorHeaderSize), int32_t(layout.sectorDataSize),
                int32_t(layout.sectorTrailerSize), layout.syncPattern, layout.syncLength);
            top = sectors.get();
        }
        buffered = std::make_unique<buffered_rt_stream>(top, kIdentifyBuffer, 0);
    } catch (const std::bad_alloc&) {
        // Only a failed allocation is translated; other exceptions, such as one from opening the
        // file, pass through unchanged.
        throw KV_X(kDomainKV, 1);
    }
    ParseBlocks(*buffered, videoStreams, audioCount);
}

bool MPEGStreamParser::Identify(const FileSpec& file) {
    try {
        // The list and the count are needed only as targets for the parser. They are declared
        // before it so that they outlive it.
        std::vector<VideoStreamInfo> videoStreams;
        uint16_t audioCount = 0;
        MPEGStreamParser parser;
        parser.ParseFile(file, videoStreams, audioCount);
        return parser.IsProgramStream();
    } catch (...) {
        // Any failure counts as "not a program stream", so callers cannot tell an unreadable file
        // from one of another kind.
        return false;
    }
}

} // namespace MPEGStreamIdentifier
