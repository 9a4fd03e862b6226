// Demultiplexing push parsers: routing table, program stream and PES sub-parsers, video start gate.
#include "dvd/streams/mpeg/DemuxParsers.h"

using MPEGSystemStreamParser::Base;
using MPEGSystemStreamParser::RTStreamCaptureParser;

// ---------------------------------------------------------------------------------------------------
// DemuxMPEGStreamParser

DemuxMPEGStreamParser::DemuxMPEGStreamParser() = default;

// videoESMade_ is copied although videoES_ is not. Clone fills videoES_ right afterwards, so the
// flag and the parser agree again in the clone.
DemuxMPEGStreamParser::DemuxMPEGStreamParser(const DemuxMPEGStreamParser& other)
    : MPEGStreamParser(other), videoESMade_(other.videoESMade_), routes_(other.routes_) {}

DemuxMPEGStreamParser::~DemuxMPEGStreamParser() = default;

// The clone carries on in the middle of the stream, so it takes the live sub-parsers instead of
// making new ones that would have lost their state.
std::unique_ptr<Base> DemuxMPEGStreamParser::Clone() {
    auto copy = std::make_unique<DemuxMPEGStreamParser>(*this);
    copy->programStream_ = std::move(programStream_);
    copy->pes_ = std::move(pes_);
    copy->videoES_ = std::move(videoES_);
    // The program stream and PES parsers keep a raw pointer to their demultiplexer. Left
    // unchanged, they would go on asking this object for outputs and reporting errors to it, even
    // after it is destroyed.
    if (copy->programStream_) copy->programStream_->SetDemux(copy.get());
    if (copy->pes_) copy->pes_->SetDemux(copy.get());
    // The chosen parser moved with the clone; this parser swallows whatever it is still offered.
    chosen_ = nullptr;
    // Needed only once the input kind is known; before that no sub-parser has been chosen.
    if (recognised_) PassAll(nullptr);
    return copy;
}

void DemuxMPEGStreamParser::Finish() {
    // The flush has to come first, because bytes the scanner still holds can belong to a
    // sub-parser that is ended below.
    StateMachineBase::Finish();
    if (programStream_) programStream_->EndOnce();
    if (pes_) pes_->EndOnce();
    if (videoES_) videoES_->EndOnce();
}

void DemuxMPEGStreamParser::Route(uint8_t streamId, uint8_t substreamId,
                                  const CountedPtr<rt_stream>& holder) {
    // Assigning the handle releases the previous stream of the key and shares the new one.
    routes_[RouteKey(streamId, substreamId)] = holder;
}

CountedPtr<rt_stream> DemuxMPEGStreamParser::GetRoute(uint8_t streamId, uint8_t substreamId) const {
    // A lookup with find adds no entry, so asking for an unknown key leaves GetRouteCount
    // unchanged.
    const auto it = routes_.find(RouteKey(streamId, substreamId));
    return it == routes_.end() ? CountedPtr<rt_stream>() : it->second;
}

std::unique_ptr<Base> DemuxMPEGStreamParser::CreateOutputParser(uint8_t streamId, uint8_t substreamId) {
    const auto it = routes_.find(RouteKey(streamId, substreamId));
    if (it == routes_.end()) return nullptr;
    // The capture gets the stream that is routed at this moment, which is why a later Route call
    // does not change it.
    auto capture = std::make_unique<RTStreamCaptureParser>(it->second);
    if (streamId >= 0xE0 && streamId <= 0xEF) return std::make_unique<DemuxVideoParser>(std::move(capture));
    // Substreams 0x80 to 0x87 of private stream 1 are AC-3 and wait for a first frame header.
    // Another substream, such as 0xA0, gets the bare capture and is written from its first byte.
    if (streamId == 0xBD && substreamId >= 0x80 && substreamId <= 0x87)
        return std::make_unique<DemuxAC3Parser>(std::move(capture));
    return capture;
}

// The PES and private stream 1 sub-parsers call this too, so one override in a subclass hears of
// their bad packets as well.
void DemuxMPEGStreamParser::Error(int32_t code) {
    MPEGStreamParser::Error(code);
}

Base* DemuxMPEGStreamParser::GetProgramStreamParser() {
    if (!programStream_) programStream_ = std::make_unique<DemuxProgramStreamParser>(this);
    return programStream_.get();
}

// The stream id matters only on the first call; later calls get the parser made then.
Base* DemuxMPEGStreamParser::GetPESParser(uint8_t streamId) {
    if (!pes_) pes_ = std::make_unique<DemuxPESParser>(streamId, this);
    return pes_.get();
}

Base* DemuxMPEGStreamParser::GetVideoESParser() {
    // A separate flag is needed because null is a valid result: without a route for (0xE0, 0) the
    // question is asked once and videoES_ stays empty.
    if (!videoESMade_) {
        videoESMade_ = true;
        videoES_ = CreateOutputParser(0xE0, 0);
    }
    return videoES_.get();
}

// ---------------------------------------------------------------------------------------------------
// DemuxProgramStreamParser

std::unique_ptr<Base> DemuxProgramStreamParser::Clone() {
    auto copy = std::make_unique<DemuxProgramStreamParser>(*this);
    copy->TakeStreamParsers(*this);
    return copy;
}

void DemuxProgramStreamParser::SetDemux(DemuxMPEGStreamParser* demux) noexcept {
    demux_ = demux;
    // The counter is wider than a byte on purpose: a uint8_t would wrap from 0xFF to 0 and the
    // loop would never end. Ids without a parser give null, which dynamic_cast passes through.
    for (unsigned id = kFirstStreamId; id <= 0xFF; ++id) {
        Base* parser = GetStreamParser(uint8_t(id));
        if (auto* pes = dynamic_cast<DemuxPESParser*>(parser)) pes->SetDemux(demux);
        if (auto* ps1 = dynamic_cast<DemuxPS1Parser*>(parser)) ps1->SetDemux(demux);
    }
}

// Routes are not looked at here. An unrouted audio or video stream still gets a PES parser, which
// finds out at its first payload that it has no output.
std::unique_ptr<Base> DemuxProgramStreamParser::CreateStreamParser(uint8_t streamId) {
    if (streamId >= 0xC0 && streamId <= 0xEF) return std::make_unique<DemuxPESParser>(streamId, demux_);
    if (streamId == 0xBD) return std::make_unique<DemuxPS1Parser>(demux_);
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// DemuxPESParser

DemuxPESParser::DemuxPESParser(const DemuxPESParser& other)
    : PESParser(other), outputAsked_(other.outputAsked_), demux_(other.demux_) {}

DemuxPESParser::~DemuxPESParser() = default;

// outputAsked_ stays set in this parser. Once the output has been handed over, later packets here
// find output_ empty and are skipped instead of asking for a second output.
std::unique_ptr<Base> DemuxPESParser::Clone() {
    auto copy = std::make_unique<DemuxPESParser>(*this);
    copy->output_ = std::move(output_);
    // A payload count in progress went to the moved output: this parser skips the rest instead.
    if (GetPending() >= 0) Skip(GetPending());
    return copy;
}

void DemuxPESParser::Finish() {
    StateMachineBase::Finish();
    if (output_) output_->EndOnce();
}

const uint8_t* DemuxPESParser::Payload(const uint8_t* first, const uint8_t* /*last*/) {
    // The flag, not output_, records that the question was asked, so an unrouted stream is not
    // looked up again for each packet.
    if (!outputAsked_) {
        outputAsked_ = true;
        if (demux_ != nullptr) output_ = demux_->CreateOutputParser(GetStreamId(), 0);
    }
    const uint64_t end = PacketEnd();
    // A header that runs beyond its own packet would make the count below negative: with the end
    // at 100 and the position at 104 it would be -4. An end equal to the position is a valid empty
    // payload.
    if (end < GetPosition()) {
        FailPacket();
        return first;
    }
    if (output_) {
        // Only the count is set up here. Returning first unmoved leaves the payload bytes to the
        // capture or skip: an end of 2060 at position 2034 gives 26 bytes.
        Capture(output_.get(), int64_t(end - GetPosition()));
    } else {
        Skip(int64_t(end - GetPosition()));
    }
    return first;
}

void DemuxPESParser::Error(int32_t code) {
    if (demux_ != nullptr) demux_->Error(code);
}

// ---------------------------------------------------------------------------------------------------
// DemuxPS1Parser

std::unique_ptr<Base> DemuxPS1Parser::Clone() {
    auto copy = std::make_unique<DemuxPS1Parser>(*this);
    copy->TakeSubstreamParsers(*this);
    return copy;
}

std::unique_ptr<Base> DemuxPS1Parser::CreateSubstreamParser(uint8_t substreamId) {
    // Without a demultiplexer there is nobody to ask for a route, so the substream gets no parser.
    if (demux_ == nullptr) return nullptr;
    return demux_->CreateOutputParser(0xBD, substreamId);
}

void DemuxPS1Parser::Error(int32_t code) {
    if (demux_ != nullptr) demux_->Error(code);
}

// ---------------------------------------------------------------------------------------------------
// DemuxVideoParser

DemuxVideoParser::DemuxVideoParser(const DemuxVideoParser& other)
    : StateMachineBase(other), started_(other.started_) {}

DemuxVideoParser::~DemuxVideoParser() = default;

// A gate that has not opened needs no extra step for this parser: when its start code arrives,
// Step calls PassAll with the output that is now empty.
std::unique_ptr<Base> DemuxVideoParser::Clone() {
    auto copy = std::make_unique<DemuxVideoParser>(*this);
    copy->output_ = std::move(output_);
    // The output moved to the clone: this parser no longer passes anything on.
    if (started_) PassAll(nullptr);
    return copy;
}

void DemuxVideoParser::Finish() {
    StateMachineBase::Finish();
    if (output_) output_->EndOnce();
}

const uint8_t* DemuxVideoParser::Step(const uint8_t* first, const uint8_t* /*last*/) {
    if (!started_ && IsStartCodePending()) {
        const uint8_t id = GetStartCodeId();
        // A picture start code (00) does not open the gate, since its picture could not be decoded
        // without the headers before it; the search goes on to the next start code.
        if (id == 0xB3 || id == 0xB8) started_ = true;
    }
    if (started_) {
        // The pending start code goes out through the output first.
        PassAll(output_.get());
    } else {
        FindStartCode();
    }
    return first;
}

// ---------------------------------------------------------------------------------------------------
// DemuxAC3Parser

namespace {

// A frame header at p (kHeaderBytes bytes): sync word, a sample-rate code other than the reserved 3, a
// frame-size code below 38 and a bit-stream identification of AC-3 (at most 10).
bool IsAC3FrameHeader(const uint8_t* p) noexcept {
    // With p[4] = 0x1C the rate code is 0 and the size code 28, which passes; 0xE6 has rate code 3
    // and fails. p[5] = 0x40 gives identification 8. The checksum bytes p[2] and p[3] are not
    // looked at.
    return p[0] == 0x0B && p[1] == 0x77 && (p[4] >> 6) != 3 && (p[4] & 0x3F) < 38 && (p[5] >> 3) <= 10;
}

} // namespace

DemuxAC3Parser::DemuxAC3Parser(const DemuxAC3Parser& other)
    : Base(other), started_(other.started_), held_(other.held_) {}

DemuxAC3Parser::~DemuxAC3Parser() = default;

// held_ is copied, so the clone can complete a header that was split across the cloning. This
// parser keeps running without an output, and Pass then drops its bytes.
std::unique_ptr<Base> DemuxAC3Parser::Clone() {
    auto copy = std::make_unique<DemuxAC3Parser>(*this);
    copy->output_ = std::move(output_);
    return copy;
}

void DemuxAC3Parser::Finish() {
    // Bytes before a first header are no frame: they are dropped.
    held_.clear();
    if (output_) output_->EndOnce();
}

void DemuxAC3Parser::Pass(const uint8_t* first, const uint8_t* last) {
    if (!output_ || !(first < last)) return;
    // Counted once for the whole range, even when the output takes it in several pieces.
    output_->bytesOffered += uint64_t(last - first);
    while (first < last) {
        const uint8_t* taken = output_->Consume(first, last);
        // An output that takes nothing ends the loop, which would otherwise repeat forever; the
        // rest of the range is dropped.
        if (taken <= first) break;
        first = taken;
    }
}

const uint8_t* DemuxAC3Parser::Consume(const uint8_t* first, const uint8_t* last) {
    if (started_) {
        Pass(first, last);
        return last;
    }
    // held_ is a sliding window that survives between calls. If four header bytes end one call and
    // two begin the next, the sixth byte completes the test.
    for (const uint8_t* p = first; p < last; ++p) {
        held_.push_back(*p);
        if (held_.size() < kHeaderBytes) continue;
        if (IsAC3FrameHeader(held_.data())) {
            started_ = true;
            // The held header bytes go out before the rest of the input, so the output sees the
            // frame from its sync word on without a gap.
            Pass(held_.data(), held_.data() + held_.size());
            held_.clear();
            Pass(p + 1, last);
            return last;
        }
        // Only the oldest byte goes, because a header may begin at the very next one: in 0B 0B 77
        // the sync word starts at the second byte.
        held_.erase(held_.begin());
    }
    return last;
}
