// MPEG map builder: the parsers that report to it, stream records, entries and the end-of-parse pass.
#include "dvd/streams/mpeg/MPEGMapBuilder.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>
#include <vector>

#include "dvd/operations/streams/AudioFrameSizePredictor.h"
#include "dvd/platform/base/streams/RingStream.h"
#include "dvd/platform/base/system/MovieTime.h"
#include "dvd/streams/MPEGAudioHeader.h"
#include "dvd/streams/MPEGKeyInfo.h"
#include "dvd/streams/StreamClassTypes.h"
#include "dvd/streams/StreamErrors.h"
#include "dvd/streams/mpeg/EntryTimes.h"
#include "dvd/streams/mpeg/GOPBuilder.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// A 32-bit map field that was never set.
constexpr uint32_t kMapUnset = 0xFFFFFFFF;
// Units of 1/1,323,000,000 s per second, and per 90 kHz tick.
constexpr uint64_t kAudioTimeUnits = 1323000000;
constexpr uint64_t kAudioUnitsPer90k = 14700;
constexpr uint64_t kMapTicksPer90k = 300;
// Field durations in 27 MHz ticks.
constexpr uint64_t kField25Hz = 540000;
constexpr uint64_t kField30Hz = 450450;
// Limits of what one start-code unit adds to an entry's "HeaderData".
constexpr size_t kPictureCapture = 10;
constexpr size_t kUserDataCapture = 128;
constexpr size_t kSequenceCapture = 140;
constexpr size_t kExtensionCapture = 16384;
constexpr size_t kSequenceEndCapture = 4;
constexpr size_t kGOPCapture = 8;
constexpr int32_t kFieldDetectRing = 16384;
// extension_start_code_identifier of the sequence extension.
constexpr uint8_t kSequenceExtensionId = 1;

bool IsVideoId(uint8_t id) noexcept {
    return id >= 0xE0 && id <= 0xEF;
}
bool IsMPEGAudioId(uint8_t id) noexcept {
    return id >= 0xC0 && id <= 0xDF;
}
bool IsAC3Substream(uint8_t id) noexcept {
    return id >= 0x80 && id <= 0x87;
}
bool IsLPCMSubstream(uint8_t id) noexcept {
    return id >= 0xA0 && id <= 0xA7;
}
// Video start codes whose units are headers: picture, user data, sequence header, extension, sequence
// end, GOP.
bool IsHeaderUnit(uint8_t id) noexcept {
    return id == 0x00 || id == 0xB2 || id == 0xB3 || id == 0xB5 || id == 0xB7 || id == 0xB8;
}

// The length of the MPEG audio frame whose 4-byte header starts at p, or 0 when the bytes are no header
// whose length can be known (no sync word, a reserved layer or sampling frequency, free format).
uint32_t MapAudioFrameLength(const uint8_t* p) noexcept {
    if (p[0] != 0xFF || (p[1] & 0xF0) != 0xF0) return 0;
    const uint32_t layer = uint32_t(p[1] >> 1) & 3;
    const uint32_t bitRate = MPEGAudioBitRate(layer, uint32_t(p[2] >> 4));
    const uint32_t sampleRate = MPEGAudioSampleRate(uint32_t(p[2] >> 2) & 3);
    if (layer == 0 || bitRate == 0 || sampleRate == 0) return 0;
    return MPEGAudioFrameLength(layer, bitRate, sampleRate, uint32_t(p[2] >> 1) & 1);
}

// Offset of the first MPEG audio frame among the bytes whose end holds the next frame's header of the
// same version, layer and sampling frequency: a sync word inside a frame's data is seldom followed by
// another one where its length says. The size when no frame is confirmed so.
size_t FirstConfirmedAudioFrame(const std::vector<uint8_t>& bytes) noexcept {
    for (size_t at = 0; at + 4 <= bytes.size(); ++at) {
        const uint32_t length = MapAudioFrameLength(bytes.data() + at);
        if (length == 0 || at + length + 4 > bytes.size()) continue;
        const uint8_t* next = bytes.data() + at + length;
        if (MapAudioFrameLength(next) != 0 && (next[1] & 0x0E) == (bytes[at + 1] & 0x0E) &&
            (next[2] & 0x0C) == (bytes[at + 2] & 0x0C))
            return at;
    }
    return bytes.size();
}

// Audio time (1/1,323,000,000 s) rounded to 90 kHz.
uint64_t AudioTimeTo90k(uint64_t t) noexcept {
    return (t + kAudioUnitsPer90k / 2) / kAudioUnitsPer90k;
}

// Offset of the first sequence header start code in the bytes, or bytes.size() when there is none.
size_t FindSequenceHeader(const std::string& bytes) noexcept {
    for (size_t i = 0; i + 3 < bytes.size(); ++i) {
        if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1 && uint8_t(bytes[i + 3]) == 0xB3)
            return i;
    }
    return bytes.size();
}

bool HasSequenceHeaderBytes(const std::string& bytes) noexcept {
    return FindSequenceHeader(bytes) < bytes.size();
}

// The picture size a sequence header among the bytes names (12 bits of width, then 12 of height, after
// its start code); 0 when the bytes hold no whole one.
uint32_t SequencePictureSize(const std::string& bytes) noexcept {
    const size_t at = FindSequenceHeader(bytes);
    if (at + 7 > bytes.size()) return 0;
    return uint32_t(uint8_t(bytes[at + 4])) << 16 | uint32_t(uint8_t(bytes[at + 5])) << 8 |
           uint32_t(uint8_t(bytes[at + 6]));
}

// How far a group of pictures may start from where the pictures before it end, by the stream's own
// time stamps, before the stream counts as two joined ones: 1 s in 27 MHz ticks.
constexpr int64_t kTimeStampJumpLimit = 27000000;

} // namespace

// ---------------------------------------------------------------------------------------------------
// The parsers that report to the builder. Each holds a pointer to the builder (not owned).

namespace MPEGSystemStreamParser {

// The builder a reporting parser reports to; a copy of the builder re-points its parsers at itself.
class MPMapBuilderLink {
public:
    explicit MPMapBuilderLink(MPEGMapBuilder* builder) noexcept : builder_(builder) {}
    MPMapBuilderLink(const MPMapBuilderLink&) = default;
    virtual ~MPMapBuilderLink() = default;
    void SetBuilder(MPEGMapBuilder* builder) noexcept { builder_ = builder; }

protected:
    MPEGMapBuilder* builder_;
};

class MPMapBuilderPSParser : public ProgramStreamParser, public MPMapBuilderLink {
public:
    explicit MPMapBuilderPSParser(MPEGMapBuilder* builder) noexcept : MPMapBuilderLink(builder) {}
    MPMapBuilderPSParser(const MPMapBuilderPSParser&) = default;
    std::unique_ptr<Base> Clone() override {
        auto copy = std::make_unique<MPMapBuilderPSParser>(*this);
        copy->TakeStreamParsers(*this);
        return copy;
    }

protected:
    void Error(int32_t code) override { builder_->Error(code); }
    void OnMPEG1PackHeader(const uint8_t*, const uint8_t*) override {
        builder_->OnPackHeader(GetPackStart());
    }
    void OnMPEG2PackHeader(const uint8_t*, const uint8_t*) override {
        builder_->OnPackHeader(GetPackStart());
    }
    std::unique_ptr<Base> CreateStreamParser(uint8_t streamId) override;
};

// A packet parser of the builder: its errors go to the builder, which hears of every packet header
// before the parser reads it.
template <class Parser> class MPMapBuilderPacketParser : public Parser, public MPMapBuilderLink {
public:
    template <class... Args>
    explicit MPMapBuilderPacketParser(MPEGMapBuilder* builder, Args... args) noexcept
        : Parser(args...), MPMapBuilderLink(builder) {}

protected:
    void Error(int32_t code) override { builder_->Error(code); }
    void ParseMPEG1Header(const uint8_t* first, const uint8_t* last) override {
        builder_->OnPESHeader(this->GetPacketStart(), this->GetStreamId());
        Parser::ParseMPEG1Header(first, last);
    }
    void ParseMPEG2Header(const uint8_t* first, const uint8_t* last) override {
        builder_->OnPESHeader(this->GetPacketStart(), this->GetStreamId());
        Parser::ParseMPEG2Header(first, last);
    }
};

class MPMapBuilderPESParser : public MPMapBuilderPacketParser<PESParser> {
public:
    MPMapBuilderPESParser(MPEGMapBuilder* builder, uint8_t streamId) noexcept
        : MPMapBuilderPacketParser(builder, streamId) {}
    MPMapBuilderPESParser(const MPMapBuilderPESParser&) = default;
    std::unique_ptr<Base> Clone() override { return std::make_unique<MPMapBuilderPESParser>(*this); }

protected:
    void OnPTS(uint64_t pts) override { builder_->OnStreamPTS(pts); }
    const uint8_t* Payload(const uint8_t* first, const uint8_t* last) override {
        if (PacketEnd() < GetPosition()) {
            Error(kBadStreamData);
            return PESParser::Payload(first, last);
        }
        Base* parser = builder_->GetStreamParser({GetStreamId(), 0});
        if (holdingFirstAudio_) return FrameFirstAudio(parser, first);
        const uint64_t rest = PacketEnd() - GetPosition();
        // The first packet of an MPEG audio stream may start inside a frame: its payload but the last byte
        // is held, so that the stream is framed from the first sync word that the next header confirms.
        if (IsMPEGAudioId(GetStreamId()) && parser->bytesOffered == 0 && !firstAudioSeen_ && rest > 1 &&
            GetHeader().size() + rest - 1 <= kHeaderLimit) {
            firstAudioSeen_ = true;
            holdingFirstAudio_ = true;
            Capture(HeaderCapture(), int64_t(rest - 1));
            return first;
        }
        builder_->SetPacketStart(parser->bytesOffered);
        Capture(parser, int64_t(rest));
        return first;
    }

private:
    // The held payload goes to the stream's parser with the bytes before its first confirmed frame
    // zeroed (no sync word in them; positions stay those of the stream), within this packet, so that the
    // first frame takes this packet's time stamp; then the packet's last byte follows. Without a
    // confirmed frame the bytes go as they are.
    const uint8_t* FrameFirstAudio(Base* parser, const uint8_t* first) {
        holdingFirstAudio_ = false;
        const std::vector<uint8_t>& header = GetHeader();
        std::vector<uint8_t> held(header.begin() +
                                      std::ptrdiff_t(std::min<size_t>(GetHeaderLength(), header.size())),
                                  header.end());
        const size_t start = FirstConfirmedAudioFrame(held);
        if (start < held.size()) std::fill_n(held.begin(), start, uint8_t(0));
        builder_->SetPacketStart(parser->bytesOffered);
        parser->bytesOffered += held.size();
        const uint8_t* p = held.data();
        const uint8_t* const end = held.data() + held.size();
        for (int stalls = 0; p < end && stalls < 2;) {
            const uint8_t* q = parser->Consume(p, end);
            stalls = q <= p ? stalls + 1 : 0;
            if (q > p) p = q;
        }
        Capture(parser, int64_t(PacketEnd() - GetPosition()));
        return first;
    }

    bool firstAudioSeen_ = false;
    bool holdingFirstAudio_ = false;
};

class MPMapBuilderPS1Parser : public MPMapBuilderPacketParser<PS1PacketParser> {
public:
    explicit MPMapBuilderPS1Parser(MPEGMapBuilder* builder) noexcept : MPMapBuilderPacketParser(builder) {}
    MPMapBuilderPS1Parser(const MPMapBuilderPS1Parser& other)
        : MPMapBuilderPacketParser(other), lastPTS_(other.lastPTS_) {}
    std::unique_ptr<Base> Clone() override {
        auto copy = std::make_unique<MPMapBuilderPS1Parser>(*this);
        copy->TakeSubstreamParsers(*this);
        return copy;
    }

protected:
    void OnPTS(uint64_t pts) override { lastPTS_ = pts; }
    // The builder owns the substream parsers.
    Base* GetSubstreamParser(uint8_t substreamId) override {
        return builder_->GetSubstreamESParser(substreamId);
    }
    bool IsSubstreamKnown(uint8_t substreamId) override { return builder_->HasESParser(substreamId); }
    void OnLPCMHeader(const LPCMSubstreamHeader& header) override {
        SetInfoReported(builder_->OnLPCMHeader(header, lastPTS_));
    }
    void OnAC3Header(const AC3SubstreamHeader& header) override {
        SetInfoReported(builder_->OnAC3Header(header, lastPTS_));
    }

private:
    uint64_t lastPTS_ = 0;
};

class MPMapBuilderPS2Parser : public PS2PacketParser, public MPMapBuilderLink {
public:
    explicit MPMapBuilderPS2Parser(MPEGMapBuilder* builder) noexcept : MPMapBuilderLink(builder) {}
    MPMapBuilderPS2Parser(const MPMapBuilderPS2Parser&) = default;
    std::unique_ptr<Base> Clone() override { return std::make_unique<MPMapBuilderPS2Parser>(*this); }

protected:
    void Error(int32_t code) override { builder_->Error(code); }
    void OnPCI(const PCIRecord& pci) override { builder_->OnPCI(pci); }
    void OnDSI(const DSIRecord& dsi) override { builder_->OnDSI(dsi); }
};

class MPMapBuilderVideoParser : public VideoElementaryParser, public MPMapBuilderLink {
public:
    explicit MPMapBuilderVideoParser(MPEGMapBuilder* builder) noexcept : MPMapBuilderLink(builder) {}
    MPMapBuilderVideoParser(const MPMapBuilderVideoParser&) = default;
    std::unique_ptr<Base> Clone() override { return std::make_unique<MPMapBuilderVideoParser>(*this); }

protected:
    void Error(int32_t code) override { builder_->Error(code); }
    Base* CaptureFor(uint8_t startCodeId) override {
        return builder_->OnVideoStartCode(startCodeId, GetPosition());
    }
};

class MPMapBuilderAudioParser : public AudioElementaryParser, public MPMapBuilderLink {
public:
    explicit MPMapBuilderAudioParser(MPEGMapBuilder* builder) noexcept : MPMapBuilderLink(builder) {}
    MPMapBuilderAudioParser(const MPMapBuilderAudioParser&) = default;
    std::unique_ptr<Base> Clone() override { return std::make_unique<MPMapBuilderAudioParser>(*this); }

protected:
    void Error(int32_t code) override { builder_->Error(code); }
    void OnFrame(const AudioFrame& frame) override { builder_->OnMPEGAudioFrame(frame); }
};

class MPMapBuilderAC3FrameParser : public AC3FrameParser, public MPMapBuilderLink {
public:
    explicit MPMapBuilderAC3FrameParser(MPEGMapBuilder* builder) : MPMapBuilderLink(builder) {}
    MPMapBuilderAC3FrameParser(const MPMapBuilderAC3FrameParser&) = default;
    std::unique_ptr<Base> Clone() override {
        return std::unique_ptr<Base>(new MPMapBuilderAC3FrameParser(*this));
    }
    void SetBuilder(MPEGMapBuilder* builder) noexcept { builder_ = builder; }

    // The stream has ended: a reader failure now means no frame was found in the whole stream.
    void Finish() override {
        ended_ = true;
        AC3FrameParser::Finish();
    }

protected:
    // A window the reader cannot take (the stream's first packet may start inside a frame, as a cut
    // leaves it) slides on to the next; only a stream that never shows a frame is refused.
    void Error(int32_t code) override {
        if (ended_) builder_->Error(code);
    }
    void OnFrame(const AC3StreamInfo& info) override { builder_->OnAC3StreamInfo(info); }

private:
    bool ended_ = false;
};

std::unique_ptr<Base> MPMapBuilderPSParser::CreateStreamParser(uint8_t streamId) {
    if (IsVideoId(streamId) || IsMPEGAudioId(streamId))
        return std::make_unique<MPMapBuilderPESParser>(builder_, streamId);
    if (streamId == 0xBD) return std::make_unique<MPMapBuilderPS1Parser>(builder_);
    if (streamId == 0xBF) return std::make_unique<MPMapBuilderPS2Parser>(builder_);
    return nullptr;
}

} // namespace MPEGSystemStreamParser

using namespace MPEGSystemStreamParser;

// ---------------------------------------------------------------------------------------------------
// Construction

MPEGMapBuilder::StreamRecord::StreamRecord() : pendingPTS(kNoPTS), headerSink(&headerData, 32768) {}

MPEGMapBuilder::StreamRecord::~StreamRecord() = default;

MPEGMapBuilder::MPEGMapBuilder(const Stream::SessionFileEditor& editor) : session(editor) {
    initialLastUniqueID = session.GetLastUniqueID();
    initialStreamFileCount = session.GetStreamFileCount();
    session.SetCurrentVersion(6);
}

MPEGMapBuilder::~MPEGMapBuilder() {
    try {
        EndOnce();
    } catch (...) {
        DebugStream() << "Error in ~MPEGMapBuilder()." << std::endl;
    }
}

void MPEGMapBuilder::Finish() {
    FinishMap(false);
}

void MPEGMapBuilder::Complete() {
    FinishMap(true);
}

MPEGMapBuilder::MPEGMapBuilder(const MPEGMapBuilder& source, TakeState)
    : MPEGStreamParser(source), session(source.session) {}

std::unique_ptr<Base> MPEGMapBuilder::Clone() {
    std::unique_ptr<MPEGMapBuilder> copy(new MPEGMapBuilder(*this, TakeState{}));
    copy->kind = kind;
    copy->vobs = std::move(vobs);
    copy->entryType = entryType;
    copy->entryBytePos = entryBytePos;
    copy->lastEntryType = lastEntryType;
    copy->lastEntryIndex = lastEntryIndex;
    copy->navPackPos = navPackPos;
    copy->vobuStartPTM = vobuStartPTM;
    copy->vobuEndPTM = vobuEndPTM;
    copy->vobuSeqEndPTM = vobuSeqEndPTM;
    copy->vobId = vobId;
    copy->cellId = cellId;
    copy->navPackLBN = navPackLBN;
    copy->vobuEndAddress = vobuEndAddress;
    copy->firstRefEnd = firstRefEnd;
    copy->secondRefEnd = secondRefEnd;
    copy->thirdRefEnd = thirdRefEnd;
    copy->cellElapsedTime = cellElapsedTime;
    copy->firstNavEntryDone = firstNavEntryDone;
    copy->ptsBase = ptsBase;
    copy->packPos = packPos;
    copy->pesPos = pesPos;
    copy->esPacketStart = esPacketStart;
    copy->currentStreamId = currentStreamId;
    copy->currentSubstreamId = currentSubstreamId;
    copy->initialStreamFileCount = initialStreamFileCount;
    copy->initialLastUniqueID = initialLastUniqueID;
    copy->psParser = std::move(psParser);
    copy->filesMade = std::move(filesMade);
    // The parsers keep their addresses (only their owners moved) and now report to the copy. This
    // builder is left without them: it swallows whatever it is offered from now on.
    copy->RebindParsers(copy.get());
    chosen_ = nullptr;
    recognised_ = true;
    PassAll(nullptr);
    return copy;
}

void MPEGMapBuilder::RebindParsers(MPEGMapBuilder* to) {
    auto rebind = [to](Base* parser) {
        if (auto* link = dynamic_cast<MPMapBuilderLink*>(parser)) link->SetBuilder(to);
    };
    if (psParser) {
        rebind(psParser.get());
        for (int id = ProgramStreamParser::kFirstStreamId; id <= 0xFF; ++id)
            rebind(psParser->GetStreamParser(uint8_t(id)));
    }
    for (auto& vob : vobs)
        for (auto& stream : vob.second.streams) rebind(stream.second->esParser.get());
}

// ---------------------------------------------------------------------------------------------------
// Parsers and records

void MPEGMapBuilder::Error(int32_t code) {
    if (code != 0) throw KV_X(kDomainDVD, code);
}

bool MPEGMapBuilder::EndedInsideUnit() const noexcept {
    return psParser && psParser->EndsInsideUnit();
}

std::string MPEGMapBuilder::GetPackDamage() const {
    return psParser ? psParser->GetDamage() : std::string();
}

Base* MPEGMapBuilder::GetProgramStreamParser() {
    if (!psParser) psParser = std::make_unique<MPMapBuilderPSParser>(this);
    return psParser.get();
}

Base* MPEGMapBuilder::GetPESParser(uint8_t /*streamId*/) {
    return nullptr;
}

Base* MPEGMapBuilder::GetVideoESParser() {
    kind = 4;
    currentStreamId = 0xE0;
    currentSubstreamId = 0;
    return GetStreamParser({0xE0, 0});
}

void MPEGMapBuilder::OnGOPTimes(GOPBuilder& /*builder*/) {}

MPEGMapBuilder::StreamRecord& MPEGMapBuilder::GetStreamRecord(uint32_t vob, StreamKey key) {
    std::unique_ptr<StreamRecord>& slot = vobs[vob].streams[key];
    if (!slot) slot = std::make_unique<StreamRecord>();
    return *slot;
}

void MPEGMapBuilder::MakeStreamFile(StreamRecord& record, uint32_t vob, StreamKey key) {
    if (record.hasFile) return;
    record.fileIndex = session.GetStreamFileCount();
    session.CreateStreamFile(record.file);
    record.hasFile = true;
    filesMade.push_back(&record);
    record.file.GetStreamInfo(record.info);
    record.file.GetMPEGMap(record.map);
    record.map.SetStreamID(key.first);
    record.map.SetSubstreamID(key.second);
    record.map.SetVOBID(vob);
    record.info.SetStreamFileType(static_cast<Stream::eStreamFileType>(9));
    const uint8_t id = key.first;
    const uint8_t sub = key.second;
    if (IsVideoId(id) && sub == 0) {
        record.info.SetStreamClassType(Stream::eStreamClassMPEGMap);
        record.info.SetSuggestedIndex(id & 0x0F);
    } else if (IsMPEGAudioId(id) && sub == 0) {
        record.info.SetStreamClassType(Stream::eStreamClassAudioMPEGMap);
        record.info.SetSuggestedIndex(id & 0x1F);
    } else if (id == 0xBD && IsAC3Substream(sub)) {
        record.info.SetStreamClassType(Stream::eStreamClassAudioAC3Map);
        record.info.SetSuggestedIndex(5);
    } else if (id == 0xBD && IsLPCMSubstream(sub)) {
        record.info.SetStreamClassType(Stream::eStreamClassAudioPCMMap);
        record.info.SetSuggestedIndex(5);
    } else if (id == 0xBD && sub >= 0x20 && sub <= 0x3F) {
        record.info.SetStreamClassType(Stream::eStreamClassSPU);
        record.info.SetSuggestedIndex(29);
    }
    char name[16];
    std::snprintf(name, sizeof name, "V%04x%02x%02x", unsigned(vob & 0xFFFF), unsigned(id), unsigned(sub));
    record.info.SetName(name);
    if (record.ac3InfoHeld) WriteAC3Info(record);
}

void MPEGMapBuilder::WriteAC3Info(StreamRecord& record) {
    record.info.SetBitRate(record.ac3Info.bitRate);
    record.info.SetSampleRate(record.ac3Info.sampleRate);
    record.info.SetNumChannels(record.ac3Info.channelCount);
}

Base* MPEGMapBuilder::GetStreamParser(StreamKey key) {
    StreamRecord& record = GetStreamRecord(vobId, key);
    if (!record.esParser) {
        const uint8_t id = key.first;
        if (IsVideoId(id)) {
            record.esParser = std::make_unique<MPMapBuilderVideoParser>(this);
        } else if (IsMPEGAudioId(id)) {
            record.esParser = std::make_unique<MPMapBuilderAudioParser>(this);
        } else if (id == 0xBD && IsAC3Substream(key.second)) {
            record.esParser = std::make_unique<MPMapBuilderAC3FrameParser>(this);
        } else {
            record.esParser = std::make_unique<Base>();
        }
    }
    return record.esParser.get();
}

Base* MPEGMapBuilder::GetSubstreamESParser(uint8_t substreamId) {
    if (!IsAC3Substream(substreamId) && !IsLPCMSubstream(substreamId)) return nullptr;
    currentSubstreamId = substreamId;
    return GetStreamParser({0xBD, substreamId});
}

bool MPEGMapBuilder::HasESParser(uint8_t substreamId) {
    auto vob = vobs.find(vobId);
    if (vob == vobs.end()) return false;
    auto stream = vob->second.streams.find({currentStreamId, substreamId});
    return stream != vob->second.streams.end() && stream->second->esParser != nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Callbacks

void MPEGMapBuilder::OnPackHeader(uint64_t packStart) {
    packPos = packStart;
    if (kind != 1) kind = 2;
}

void MPEGMapBuilder::OnPESHeader(uint64_t packetStart, uint8_t streamId) {
    pesPos = packetStart;
    currentStreamId = streamId;
    currentSubstreamId = 0;
}

void MPEGMapBuilder::OnStreamPTS(uint64_t pts) {
    CurrentRecord().pendingPTS = pts;
}

void MPEGMapBuilder::OnPCI(const PCIRecord& pci) {
    if (!(pci.vobuStartPTM < pci.vobuEndPTM)) return;
    navPackPos = packPos;
    vobuStartPTM = pci.vobuStartPTM;
    vobuEndPTM = pci.vobuEndPTM;
    vobuSeqEndPTM = pci.vobuSeqEndPTM;
    kind = 1;
}

void MPEGMapBuilder::OnDSI(const DSIRecord& dsi) {
    if (kind != 1) return;
    if (dsi.vobuFirstRefEndAddress == 0 && firstRefEnd != 0) {
        // The GOP of the previous navigation unit ends at this navigation pack.
        auto vob = vobs.find(vobId);
        if (vob != vobs.end()) {
            auto video = vob->second.streams.find({0xE0, 0});
            if (video != vob->second.streams.end() && video->second->esParser && video->second->hasFile) {
                StreamRecord& r = *video->second;
                Stream::EntryArray entries = r.map.GetEntryPoints();
                if (entries.GetCount() > 0)
                    entries.GetAt(entries.GetCount() - 1)
                        .SetGOPEnd(uint32_t(r.esParser->bytesOffered - r.entryStart));
            }
        }
    }
    navPackLBN = dsi.navPackLBN;
    vobuEndAddress = dsi.vobuEndAddress;
    vobId = dsi.vobId;
    cellId = dsi.cellId;
    firstRefEnd = dsi.vobuFirstRefEndAddress;
    secondRefEnd = dsi.vobuSecondRefEndAddress;
    thirdRefEnd = dsi.vobuThirdRefEndAddress;
    cellElapsedTime = dsi.cellElapsedTime;
    firstNavEntryDone = false;

    VOBRecord& vob = vobs[vobId];
    if (vob.lastVobuEnd == kMapUnset) vob.lastVobuEnd = 0;
    vob.ptsOffset += uint64_t(int64_t(int32_t(vobuStartPTM - vob.lastVobuEnd)));
    vob.lastVobuEnd = vobuEndPTM;
    ptsBase = vob.ptsOffset;

    if (firstRefEnd != 0) {
        CloseOtherEntries();
    } else {
        AddEntry(1, navPackPos);
        lastEntryType = 0;
    }
}

bool MPEGMapBuilder::OnLPCMHeader(const LPCMSubstreamHeader& header, uint64_t lastPTS) {
    if (lastPTS < ptsBase) return false;
    currentStreamId = 0xBD;
    currentSubstreamId = header.substreamId;
    StreamRecord& r = CurrentRecord();
    r.pendingPTS = lastPTS;
    r.firstAccessUnit = header.firstAccessUnit;
    if (!r.entryOpen) {
        MakeEntry({0xBD, header.substreamId});
        uint32_t sampleSize = 0;
        switch (header.quantization) {
        case 0:
            sampleSize = 16;
            break;
        case 1:
            sampleSize = 20;
            break;
        case 2:
            sampleSize = 24;
            break;
        default:
            Error(kBadStreamData);
            return true;
        }
        uint32_t sampleRate = 0;
        if (header.samplingFrequency == 0) {
            sampleRate = 48000;
        } else if (header.samplingFrequency == 1) {
            sampleRate = 96000;
        } else {
            Error(kBadStreamData);
            return true;
        }
        const uint32_t channels = uint32_t(header.channels) + 1;
        r.info.SetSampleSize(sampleSize);
        r.info.SetNumChannels(channels);
        r.info.SetSampleRate(sampleRate);
        r.info.SetBitRate(sampleSize * channels * sampleRate);
    }
    return true;
}

bool MPEGMapBuilder::OnAC3Header(const AC3SubstreamHeader& header, uint64_t lastPTS) {
    if (lastPTS < ptsBase) return false;
    currentStreamId = 0xBD;
    currentSubstreamId = header.substreamId;
    StreamRecord& r = CurrentRecord();
    r.pendingPTS = lastPTS;
    r.firstAccessUnit = header.firstAccessUnit;
    if (!r.entryOpen) MakeEntry({0xBD, header.substreamId});
    return true;
}

void MPEGMapBuilder::OnAC3StreamInfo(const AC3StreamInfo& info) {
    StreamRecord& r = CurrentRecord();
    // Held for the stream file when the stream has none yet (no entry so far).
    r.ac3Info = info;
    r.ac3InfoHeld = true;
    if (r.hasFile) WriteAC3Info(r);
}

bool MPEGMapBuilder::OnMPEGAudioFrame(const AudioFrame& frame) {
    StreamRecord& r = CurrentRecord();
    if (r.pendingPTS < ptsBase) return false;
    if (!r.frameSizes) {
        uint64_t samples = 0;
        switch (frame.layer) {
        case 3:
            samples = 384;
            break;
        case 1:
        case 2:
            samples = 1152;
            break;
        default:
            Error(kStreamNotSupported);
            return false;
        }
        if (frame.sampleRate == 0) {
            Error(kBadStreamData);
            return false;
        }
        r.frameDuration = samples * kAudioTimeUnits / frame.sampleRate;
        r.frameSizes = std::make_unique<AudioFrameSizePredictor>(uint32_t(samples * frame.bitRate / 8),
                                                                 frame.sampleRate);
    }
    r.frameSizes->AddFrame(frame.frameLength);
    r.firstAccessUnit = uint16_t(frame.framePosition - esPacketStart);
    if (!r.entryOpen) {
        MakeEntry({currentStreamId, currentSubstreamId});
        r.info.SetBitRate(frame.bitRate);
        r.info.SetSampleRate(frame.sampleRate);
        r.info.SetNumChannels(frame.channelCount);
        // Layer I, II, III are stored as 0, 1, 2.
        r.info.SetLayer(static_cast<M1ATypes::eMPEGAudioLayer>(3 - frame.layer));
    }
    r.entryAudioTime += r.frameDuration;
    return true;
}

Base* MPEGMapBuilder::OnVideoStartCode(uint8_t id, uint64_t pos) {
    StreamRecord& r = CurrentRecord();
    size_t limit = kExtensionCapture;
    bool extensionFollows = false;
    if (r.lastStartCode == 0xB7 && id != 0xB3) {
        // After a sequence end (and before the first sequence header) header units are only captured;
        // slices and system start codes are not, so that the entry's "HeaderData" holds headers only.
        if (!IsHeaderUnit(id)) return nullptr;
    } else {
        if (r.extensionAt != kNoExtension) {
            // The unit after the sequence header has ended: extension identifier 1 (in the high four
            // bits of its fifth byte) is the sequence extension of MPEG-2 video.
            r.mpeg2 = r.headerData.size() > r.extensionAt + 4 &&
                      (uint8_t(r.headerData[r.extensionAt + 4]) >> 4) == kSequenceExtensionId;
            r.extensionAt = kNoExtension;
        }
        if (r.lastStartCode == 0xB3) {
            r.mpeg2 = false;
            extensionFollows = id == 0xB5;
        }
        r.lastStartCode = id;
        if (id == 0x00) {
            if (r.entryOpen && !r.entriesEnded) {
                Stream::EntryEditor& entry = r.lastEntry;
                entry.SetPictureStart(r.pictureCount, uint32_t(pos - r.entryStart));
                if (entry.GetPTS() == kMapUnset && r.pendingPTS != kNoPTS) {
                    entry.SetPTS(uint32_t(r.pendingPTS - ptsBase));
                    entry.SetPTSPictureNumber(r.pictureCount);
                }
            }
            r.pendingPTS = kNoPTS;
            r.pictureCount += 1;
            if (!r.mpeg2) r.lastSlice = 0;
            limit = kPictureCapture;
        } else if (id >= 0x01 && id <= 0xAF) {
            // MPEG-2 slices start on a new row of macroblocks, so their ids repeat or go on by one (01
            // starts a picture); an MPEG-1 slice may span rows, so its ids may skip but never go back
            // within a picture.
            const bool inOrder =
                r.mpeg2 ? id == 0x01 || id == r.lastSlice || id == r.lastSlice + 1 : id >= r.lastSlice;
            if (!inOrder) Error(kBadStreamData);
            r.lastSlice = id;
            return nullptr;
        } else if (id == 0xB2) {
            limit = kUserDataCapture;
        } else if (id == 0xB3) {
            AddEntry(2, pos);
            r.sequenceHeaderCount += 1;
            limit = kSequenceCapture;
        } else if (id == 0xB5) {
            limit = kExtensionCapture;
        } else if (id == 0xB7) {
            if (r.entryOpen && !r.entriesEnded) {
                r.lastEntry.SetPictureStart(r.pictureCount, uint32_t(pos - r.entryStart));
                r.pictureCount += 1;
            }
            limit = kSequenceEndCapture;
        } else if (id == 0xB8) {
            AddEntry(3, pos);
            if (r.hasFile && !r.entriesEnded) {
                Stream::EntryArray entries = r.map.GetEntryPoints();
                if (entries.GetCount() > 0)
                    entries.GetAt(entries.GetCount() - 1).SetGOPHeaderOffset(uint32_t(pos - r.entryStart));
            }
            r.gopCount += 1;
            limit = kGOPCapture;
        } else {
            return nullptr;
        }
    }
    // Bytes captured while no entry is open, or after the stream's entries ended, can never reach an
    // entry: keep none of them.
    if (r.entriesEnded) return nullptr;
    if (!r.entryOpen) r.headerData.clear();
    if (extensionFollows) r.extensionAt = r.headerData.size();
    r.headerSink.SetLimit(r.headerData.size() + limit);
    return &r.headerSink;
}

// ---------------------------------------------------------------------------------------------------
// Entries

void MPEGMapBuilder::AddEntry(uint32_t type, uint64_t pos) {
    bool make = false;
    if (type == 1) {
        make = true;
    } else if (type == 2) {
        make = lastEntryType != 1;
    } else if (type == 3) {
        make = lastEntryType != 1 && lastEntryType != 2;
    }
    if (make) {
        entryType = type;
        switch (kind) {
        case 1:
            if (!firstNavEntryDone) {
                entryType = 1;
                entryBytePos = navPackPos;
                firstNavEntryDone = true;
            } else {
                entryBytePos = packPos;
            }
            break;
        case 2:
            entryBytePos = packPos;
            break;
        case 3:
            entryBytePos = pesPos;
            break;
        case 4:
            entryBytePos = pos;
            break;
        default:
            Error(kBadStreamData);
            return;
        }
        CloseOtherEntries();
        const StreamKey key = type == 1 ? StreamKey{0xE0, 0} : StreamKey{currentStreamId, currentSubstreamId};
        if (EndsPicturelessEntry(type, key)) {
            lastEntryType = type;
            return;
        }
        MakeEntry(key);
    }
    if (type == 2 || (type == 3 && lastEntryType == 3)) {
        StreamRecord& r = CurrentRecord();
        if (r.entriesEnded) {
            lastEntryType = type;
            return;
        }
        if (r.hasFile) {
            Stream::EntryArray entries = r.map.GetEntryPoints();
            const uint32_t count = entries.GetCount();
            if (count >= 2) entries.GetAt(count - 2).SetGOPEnd(uint32_t(pos - r.entryStart));
        }
        r.entryStart = pos;
    }
    lastEntryType = type;
}

bool MPEGMapBuilder::EndsPicturelessEntry(uint32_t type, StreamKey key) {
    if (type == 1) return false;
    StreamRecord& r = GetStreamRecord(vobId, key);
    if (r.entriesEnded) return true;
    if (!r.hasFile || !r.entryOpen || r.pictureCount != 0) return false;
    // Only an entry of headers (a sequence or GOP header's) is timed by its pictures; a navigation
    // entry is timed by its own fields and needs none.
    const uint32_t openType = r.lastEntry.GetEntryType();
    if (openType != 2 && openType != 3) return false;
    // The entry keeps the headers it captured, as the next entry's start would have stored them.
    if (!r.headerData.empty()) r.lastEntry.SetHeaderData(r.headerData);
    r.headerData.clear();
    r.entriesEnded = true;
    return true;
}

void MPEGMapBuilder::CloseEntry(StreamRecord& r) {
    if (r.entryOpen) {
        const uint64_t duration = AudioTimeTo90k(r.entryAudioTime);
        if (duration != 0) {
            Stream::EntryArray entries = r.map.GetEntryPoints();
            if (entries.GetCount() > 0)
                entries.GetAt(entries.GetCount() - 1).SetVideoDuration(uint32_t(duration));
        }
    }
    r.entryOpen = false;
    r.headerData.clear();
    r.pictureCount = 0;
    r.entryAudioTime = 0;
}

void MPEGMapBuilder::CloseOtherEntries() {
    auto vob = vobs.find(vobId);
    if (vob == vobs.end()) return;
    for (auto& stream : vob->second.streams) {
        if (IsVideoId(stream.first.first)) continue;
        CloseEntry(*stream.second);
    }
}

void MPEGMapBuilder::MakeEntry(StreamKey key) {
    StreamRecord& r = GetStreamRecord(vobId, key);
    MakeStreamFile(r, vobId, key);
    Stream::EntryArray entries = r.map.GetEntryPoints();
    if (r.entryOpen && !r.headerData.empty() && entries.GetCount() > 0)
        entries.GetAt(entries.GetCount() - 1).SetHeaderData(r.headerData);
    r.headerData.clear();
    r.pictureCount = 0;
    r.entryAudioTime = 0;
    Stream::EntryEditor entry = entries.AppendNew();
    entry.SetEntryType(entryType);
    if (!IsVideoId(key.first)) entry.SetPTS(uint32_t(r.pendingPTS - ptsBase));
    entry.SetBytePos(entryBytePos);
    entry.SetSPTM(uint32_t(vobuStartPTM - ptsBase));
    entry.SetCellID(cellId);
    entry.SetFirstAccessUnitPtr(r.firstAccessUnit);
    r.map.SetEPTM(uint32_t(vobuEndPTM - ptsBase));
    if (entryType == 1) {
        entry.SetVOBUSPTM(vobuStartPTM);
        entry.SetVOBUEPTM(vobuEndPTM);
        entry.SetVOBUSEPTM(vobuSeqEndPTM);
        entry.SetVOBUEA(vobuEndAddress);
        entry.SetVOBULBN(navPackLBN);
        entry.SetVOBU1STREFEA(firstRefEnd);
        entry.SetVOBU2NDREFEA(secondRefEnd);
        entry.SetVOBU3RDREFEA(thirdRefEnd);
        entry.SetCELTM(cellElapsedTime);
    }
    r.entryOpen = true;
    r.lastEntry = entry;
    lastEntryIndex = entries.GetCount() - 1;
}

// ---------------------------------------------------------------------------------------------------
// End of the parse

void MPEGMapBuilder::FinishMap(bool complete) {
    StateMachineBase::Finish();
    if (psParser) psParser->EndOnce();
    // What a parser reports while it ends (a last start code, the first AC-3 frame found only now) goes to
    // its own stream: the current key is the parser's, not that of the last packet read.
    for (auto& vob : vobs) {
        for (auto& stream : vob.second.streams) {
            if (!stream.second->esParser) continue;
            vobId = vob.first;
            currentStreamId = stream.first.first;
            currentSubstreamId = stream.first.second;
            stream.second->esParser->EndOnce();
        }
    }

    for (auto& vob : vobs) {
        for (auto& stream : vob.second.streams) {
            StreamRecord& r = *stream.second;
            if (!r.hasFile) continue;
            Stream::EntryArray entries = r.map.GetEntryPoints();
            if (r.esParser) {
                if (entries.GetCount() > 0)
                    entries.GetAt(entries.GetCount() - 1)
                        .SetGOPEnd(uint32_t(r.esParser->bytesOffered - r.entryStart));
                r.info.SetSize(r.esParser->bytesOffered);
            }
            if (r.entryOpen && entries.GetCount() > 0 && !r.headerData.empty())
                entries.GetAt(entries.GetCount() - 1).SetHeaderData(r.headerData);
            CloseEntry(r);
            const uint32_t classType = uint32_t(r.info.GetStreamClassType());
            const uint32_t bitRate = r.info.GetBitRate();
            const double duration = bitRate == 0 ? 0.0 : double(r.info.GetSize()) * 8.0 / double(bitRate);
            if (classType == uint32_t(Stream::eStreamClassAudioMPEGMap)) {
                r.info.SetDuration(duration);
                Stream::AudioFramesizeArray sizes = r.map.GetAudioFramesizes();
                while (sizes.GetCount() > 0) sizes.Erase(sizes.GetCount() - 1);
                if (r.frameSizes) {
                    for (const AudioFrameSizePredictor::ResyncPoint& point :
                         r.frameSizes->GetResyncPoints()) {
                        Stream::AudioFramesizeEditor node = sizes.AppendNew();
                        node.SetFrameIndex(point.frameIndex);
                        node.SetPhase(point.accumulator);
                    }
                }
            } else if (classType == uint32_t(Stream::eStreamClassMPEGMap)) {
                FinishVideoMap(r, complete);
            } else if (classType == uint32_t(Stream::eStreamClassAudioPCMMap) ||
                       classType == uint32_t(Stream::eStreamClassAudioAC3Map)) {
                r.info.SetDuration(duration);
            }
            r.map.SetMPEGStreamType(kind);
        }
    }

    if (kind != 4) {
        for (auto& vob : vobs) {
            for (auto& stream : vob.second.streams) {
                StreamRecord& r = *stream.second;
                if (!r.hasFile) continue;
                Stream::EntryArray entries = r.map.GetEntryPoints();
                if (entries.GetCount() == 0) continue;
                const uint32_t pts = entries.GetAt(0).GetPTS();
                if (pts != kMapUnset) r.info.SetStartTime(double(pts) / 90000.0);
            }
        }
    }

    // Stream files of this parse without entries go, last first, so that the indices of the files still
    // to be looked at do not move. A stream file is made with its first entry, so this finds none unless
    // a pass above took every entry of a file.
    Stream::StreamFileArray files = session.GetStreamFileArray();
    for (auto it = filesMade.rbegin(); it != filesMade.rend(); ++it) {
        StreamRecord& r = **it;
        if (r.removed || r.map.GetEntryPoints().GetCount() > 0) continue;
        files.Erase(r.fileIndex);
        r.removed = true;
    }
    uint32_t id = initialLastUniqueID;
    for (StreamRecord* r : filesMade) {
        if (r->removed) continue;
        id += 1;
        r->info.SetUniqueID(id);
    }
    session.SetLastUniqueID(id);
}

void MPEGMapBuilder::DetectFieldDuration(StreamRecord& record, uint64_t& fieldDuration,
                                         bool& progressiveSequence) {
    Stream::EntryArray entries = record.map.GetEntryPoints();
    const std::string header = entries.GetAt(0).GetHeaderData();
    ring_rt_stream ring(kFieldDetectRing);
    const uint32_t n = uint32_t(std::min<size_t>(header.size(), size_t(kFieldDetectRing)));
    uint32_t written = 0;
    ring.Write(header.data(), n, &written);
    MPEGKeyInfo keyInfo;
    ReadKeyInfoFromStream(&ring, keyInfo, nullptr, nullptr);
    WriteKeyInfo(keyInfo, record.info);
    record.info.SetMissingSeqHdr(!HasSequenceHeaderBytes(header));
    fieldDuration = keyInfo.frameRateCode == 1 ? kField25Hz : kField30Hz;
    progressiveSequence = keyInfo.progressiveSequence;
}

void MPEGMapBuilder::FinishVideoMap(StreamRecord& record, bool complete) {
    Stream::EntryArray entries = record.map.GetEntryPoints();
    const uint32_t count = entries.GetCount();
    if (count == 0) return;
    uint64_t u = kField30Hz;
    bool progressive = false;
    DetectFieldDuration(record, u, progressive);
    uint64_t running = 0;
    uint64_t gopBytes = 0;
    int64_t previousCell = -1;
    uint32_t firstPTS = 0;
    uint32_t failedAt = count;
    // Where two streams were joined, a group's pictures do not start, by the stream's own clock, where the
    // group before them ended. Each group is measured against the one before it on that clock (the map
    // lays the groups end to end from wherever the stream's clock starts). The entries keep the low 32
    // bits of the 33-bit time stamps, so the comparison is modulo 2^32 of 90 kHz (in 27 MHz ticks), which
    // also takes a stream across the stamps' own wrap. A group without a stamp of its own is timed from
    // the running time and so continues the one before it.
    constexpr int64_t kStampWrap = (int64_t(1) << 32) * int64_t(kMapTicksPer90k);
    const auto onClock = [](int64_t time) { return (time % kStampWrap + kStampWrap) % kStampWrap; };
    bool stamped = false;    // the entry being timed has a stamp of its own
    bool haveEnd = false;    // a group was timed before it
    int64_t previousEnd = 0; // where the group before ended, on the stream's clock modulo the wrap
    auto onGOPTimes = [this, &onClock, &stamped, &haveEnd, &previousEnd](GOPBuilder& builder) {
        // A group stamped near the clock's start may time its first pictures before 0.
        const int64_t start = int64_t(builder.GetInPresentionOrder(0).pts);
        int64_t end = start;
        for (const GOPPicture& picture : builder.GetPictures())
            end = std::max(end, int64_t(picture.pts + picture.duration));
        if (stamped && haveEnd) {
            int64_t jump = onClock(start - previousEnd);
            if (jump > kStampWrap / 2) jump -= kStampWrap;
            if ((jump > kTimeStampJumpLimit || jump < -kTimeStampJumpLimit) && kind == 2 &&
                discontinuity == nullptr)
                discontinuity = "the time stamps jump: two streams were joined";
        }
        haveEnd = true;
        previousEnd = onClock(end);
        OnGOPTimes(builder);
    };
    const uint32_t firstSize = SequencePictureSize(entries.GetAt(0).GetHeaderData());
    for (uint32_t i = 0; i < count; ++i) {
        Stream::EntryEditor entry = entries.GetAt(i);
        if (complete && entry.GetEntryType() != 1 && entry.GetGOPEnd() == 0) break;
        const uint32_t size = SequencePictureSize(entry.GetHeaderData());
        if (size != 0 && firstSize != 0 && size != firstSize && kind == 2 && discontinuity == nullptr)
            discontinuity = "the picture size changes";
        stamped = entry.GetPTS() != kMapUnset;
        const int32_t result =
            EntryTimes(entry, running, gopBytes, u, progressive, i + 1 == count, onGOPTimes);
        if (result != 0) {
            record.map.SetEPTM(uint32_t(running / kMapTicksPer90k));
            if (i == 0) throw KV_X(kDomainDVD, result);
            failedAt = i;
            break;
        }
        if (i == 0) firstPTS = entry.GetPTS();
        if (int64_t(entry.GetCellID()) != previousCell) {
            // 32-bit stored times: the difference is taken modulo their range (a wrap between them)
            const double seconds = double(int32_t(entry.GetPTS() - firstPTS)) / 90000.0;
            Stream::ChapterPointEditor point;
            record.file.AddChapterPoint(FuzzyTime(seconds, 0.000005), point);
            point.SetType(2);
            point.SetThumbnailOffset(0.0);
            point.SetTime(seconds);
            previousCell = int64_t(entry.GetCellID());
        }
    }
    if (!complete && failedAt < count) {
        for (uint32_t i = count; i > failedAt; --i) entries.Erase(i - 1);
    }
    if (record.map.GetEPTM() == kMapUnset) record.map.SetEPTM(uint32_t(running / kMapTicksPer90k));
    // 32-bit stored times: the span is taken modulo their range (the stream may cross the wrap)
    const double duration = double(uint32_t(record.map.GetEPTM() - entries.GetAt(0).GetSPTM())) / 90000.0;
    record.info.SetDuration(duration);
    record.info.SetSize(gopBytes);
    record.info.SetBitRate(duration > 0.0 ? uint32_t(double(gopBytes) * 8.0 / duration) : 0);
    record.info.SetMissingSeqHdr(record.gopCount != record.sequenceHeaderCount);
}
