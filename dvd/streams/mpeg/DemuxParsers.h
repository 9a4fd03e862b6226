// Demultiplexing push parsers: route the payload of chosen elementary streams of a program stream, a PES
// stream or a video elementary stream into shared output byte streams.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "dvd/platform/base/streams/CountedPtr.h"
#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/streams/mpeg/ProgramStreamParser.h"

class DemuxProgramStreamParser;
class DemuxPESParser;

// Recognises its input like every MPEGStreamParser and writes the payload of every routed elementary
// stream into that route's output stream. A route is keyed by (stream id, substream id): the substream
// id is 0 except for private stream 1 (0xBD), whose AC-3, LPCM and subpicture substreams are routed by
// their substream byte. Streams without a route are skipped. A video route receives its stream from the
// first sequence or GOP header on; everything before is dropped.
//
// Output streams are shared: each route holds one reference, and the stream is deleted (closed) when
// the last reference goes. Write failures of an output are not reported here; a short output is the
// symptom. Bad packets are reported through `Error` (-20400) and the parser resynchronises.
class DemuxMPEGStreamParser : public MPEGSystemStreamParser::MPEGStreamParser {
public:
    DemuxMPEGStreamParser();
    // Copies the routes (sharing their streams), not the sub-parsers (Clone moves those).
    DemuxMPEGStreamParser(const DemuxMPEGStreamParser& other);
    ~DemuxMPEGStreamParser() override;

    // Flushes the scanner, then ends the sub-parsers.
    void Finish() override;
    std::unique_ptr<MPEGSystemStreamParser::Base> Clone() override;

    // Sets or replaces the route of (streamId, substreamId); the previous stream of that key loses this
    // parser's reference. An empty holder is a route whose bytes go nowhere (the capture records the
    // failure). Routes set after the stream's output parser was made do not reach that parser.
    void Route(uint8_t streamId, uint8_t substreamId, const CountedPtr<rt_stream>& holder);
    size_t GetRouteCount() const noexcept { return routes_.size(); }
    // The stream routed for the key, or the empty holder.
    CountedPtr<rt_stream> GetRoute(uint8_t streamId, uint8_t substreamId) const;

    // The output parser of a stream: none without a route; for video ids (0xE0-0xEF) a DemuxVideoParser
    // writing to the route's stream, for any other id a capture of everything offered into it.
    virtual std::unique_ptr<MPEGSystemStreamParser::Base> CreateOutputParser(uint8_t streamId,
                                                                             uint8_t substreamId);
    // Bad stream data seen by this parser or by its PES sub-parsers. Base: nothing.
    void Error(int32_t code) override;

protected:
    MPEGSystemStreamParser::Base* GetProgramStreamParser() override;
    MPEGSystemStreamParser::Base* GetPESParser(uint8_t streamId) override;
    MPEGSystemStreamParser::Base* GetVideoESParser() override;

private:
    static uint16_t RouteKey(uint8_t streamId, uint8_t substreamId) noexcept {
        return uint16_t(uint16_t(streamId) << 8 | substreamId);
    }

    std::unique_ptr<DemuxProgramStreamParser> programStream_;
    std::unique_ptr<DemuxPESParser> pes_;
    std::unique_ptr<MPEGSystemStreamParser::Base> videoES_;
    bool videoESMade_ = false;
    std::map<uint16_t, CountedPtr<rt_stream>> routes_;
};

// The program stream walker of the demultiplexer: video (0xE0-0xEF) and MPEG audio (0xC0-0xDF) packets
// go to a DemuxPESParser each, private stream 1 (0xBD) to a DemuxPS1Parser; every other packet is
// skipped.
class DemuxProgramStreamParser : public MPEGSystemStreamParser::ProgramStreamParser {
public:
    explicit DemuxProgramStreamParser(DemuxMPEGStreamParser* demux) noexcept : demux_(demux) {}
    DemuxProgramStreamParser(const DemuxProgramStreamParser& other) = default;

    std::unique_ptr<MPEGSystemStreamParser::Base> Clone() override;
    // Points this parser and its sub-parsers at another demultiplexer (the owner's clone).
    void SetDemux(DemuxMPEGStreamParser* demux) noexcept;

protected:
    std::unique_ptr<MPEGSystemStreamParser::Base> CreateStreamParser(uint8_t streamId) override;

private:
    DemuxMPEGStreamParser* demux_;
};

// Follows the packets of one stream id and offers each packet's payload to the stream's output parser,
// asked of the demultiplexer on the first payload; without one the payload is skipped.
class DemuxPESParser : public MPEGSystemStreamParser::PESParser {
public:
    DemuxPESParser(uint8_t streamId, DemuxMPEGStreamParser* demux) noexcept
        : PESParser(streamId), demux_(demux) {}
    // Copies the state, not the output parser (Clone moves it).
    DemuxPESParser(const DemuxPESParser& other);
    ~DemuxPESParser() override;

    // Flushes the scanner, then ends the output parser.
    void Finish() override;
    std::unique_ptr<MPEGSystemStreamParser::Base> Clone() override;
    void SetDemux(DemuxMPEGStreamParser* demux) noexcept { demux_ = demux; }
    MPEGSystemStreamParser::Base* GetOutputParser() const noexcept { return output_.get(); }

protected:
    const uint8_t* Payload(const uint8_t* first, const uint8_t* last) override;
    void Error(int32_t code) override;

private:
    std::unique_ptr<MPEGSystemStreamParser::Base> output_;
    bool outputAsked_ = false;
    DemuxMPEGStreamParser* demux_;
};

// The private stream 1 parser of the demultiplexer: each substream's payload goes to the output parser
// the demultiplexer makes for (0xBD, substream id).
class DemuxPS1Parser : public MPEGSystemStreamParser::PS1PacketParser {
public:
    explicit DemuxPS1Parser(DemuxMPEGStreamParser* demux) noexcept : demux_(demux) {}
    DemuxPS1Parser(const DemuxPS1Parser& other) = default;

    std::unique_ptr<MPEGSystemStreamParser::Base> Clone() override;
    void SetDemux(DemuxMPEGStreamParser* demux) noexcept { demux_ = demux; }

protected:
    std::unique_ptr<MPEGSystemStreamParser::Base> CreateSubstreamParser(uint8_t substreamId) override;
    void Error(int32_t code) override;

private:
    DemuxMPEGStreamParser* demux_;
};

// Drops a video elementary stream up to its first sequence header (00 00 01 B3) or GOP header
// (00 00 01 B8) and passes everything from that start code on to its output parser.
class DemuxVideoParser : public MPEGSystemStreamParser::StateMachineBase {
public:
    explicit DemuxVideoParser(std::unique_ptr<MPEGSystemStreamParser::Base> output) noexcept
        : output_(std::move(output)) {}
    // Copies the state, not the output parser (Clone moves it).
    DemuxVideoParser(const DemuxVideoParser& other);
    ~DemuxVideoParser() override;

    // Flushes the scanner, then ends the output parser.
    void Finish() override;
    std::unique_ptr<MPEGSystemStreamParser::Base> Clone() override;
    bool IsStarted() const noexcept { return started_; }
    MPEGSystemStreamParser::Base* GetOutputParser() const noexcept { return output_.get(); }

protected:
    const uint8_t* Step(const uint8_t* first, const uint8_t* last) override;

private:
    std::unique_ptr<MPEGSystemStreamParser::Base> output_;
    bool started_ = false;
};

// Drops an AC-3 elementary stream up to its first frame header and passes everything from that frame on
// to its output parser. A stream restarted at a packet whose first-access-unit pointer names a byte
// inside a frame (a cut leaves such a packet) so still starts on a frame, which the packet's time stamp
// belongs to. A header is the sync word 0B 77 with a sample-rate code, frame-size code and bit-stream
// identification that AC-3 allows.
class DemuxAC3Parser : public MPEGSystemStreamParser::Base {
public:
    explicit DemuxAC3Parser(std::unique_ptr<MPEGSystemStreamParser::Base> output) noexcept
        : output_(std::move(output)) {}
    // Copies the state, not the output parser (Clone moves it).
    DemuxAC3Parser(const DemuxAC3Parser& other);
    ~DemuxAC3Parser() override;

    void Finish() override;
    std::unique_ptr<MPEGSystemStreamParser::Base> Clone() override;
    const uint8_t* Consume(const uint8_t* first, const uint8_t* last) override;
    bool IsStarted() const noexcept { return started_; }

private:
    static constexpr size_t kHeaderBytes = 6;
    void Pass(const uint8_t* first, const uint8_t* last);

    std::unique_ptr<MPEGSystemStreamParser::Base> output_;
    bool started_ = false;
    // The last bytes seen before the first header, fewer than kHeaderBytes.
    std::vector<uint8_t> held_;
};
