// A quick look at the start of an MPEG file: whether it is a program stream, what the sequence header
// and extension of each video stream say, and how many MPEG audio streams it carries.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dvd/streams/mpeg/ElementaryParsers.h"
#include "dvd/streams/mpeg/ProgramStreamParser.h"

class FileSpec;
class rt_stream;

namespace MPEGStreamIdentifier {

// What one video stream id showed, in the order the ids first appeared.
struct VideoStreamInfo {
    // Horizontal size, vertical size, aspect-ratio code, frame-rate code, bit-rate value, VBV buffer
    // size, constrained-parameters flag.
    int32_t sequenceHeader[7] = {};
    // Profile and level, progressive sequence, chroma format, horizontal and vertical size extensions,
    // bit-rate extension, VBV buffer size extension, low delay, frame-rate extension n and d.
    int32_t sequenceExtension[10] = {};
    uint8_t mpeg1 = 1;         // until a sequence extension is seen
    uint8_t singlePicture = 1; // until a second picture header is seen
    uint8_t gopWithoutSequenceHeader =
        0; // a GOP header followed an earlier one with no sequence header between
    uint8_t reserved = 0;
};
static_assert(sizeof(VideoStreamInfo) == 72, "the record is 72 bytes");

// The outputs every parser of one identification writes.
struct IdentifyOutputs {
    bool programStream = false;
    uint16_t* audioCount = nullptr;
    std::vector<VideoStreamInfo>* videoStreams = nullptr;
};

// Writes the sequence header, sequence extension, picture and GOP findings into its record.
class VideoParser : public MPEGSystemStreamParser::VideoElementaryParser {
public:
    VideoParser(IdentifyOutputs* outputs, size_t record) noexcept : outputs_(outputs), record_(record) {}
    VideoParser(const VideoParser&) = default;
    std::unique_ptr<MPEGSystemStreamParser::Base> Clone() override;

protected:
    void OnSequenceHeader(const MPEGSystemStreamParser::SequenceHeader& header) override;
    void OnSequenceExtension(const MPEGSystemStreamParser::SequenceExtension& extension) override;
    void OnPictureHeader(const MPEGSystemStreamParser::PictureHeader& header) override;
    void OnGOPHeader(const MPEGSystemStreamParser::GOPHeader& header) override;
    void Error(int32_t code) override;

private:
    VideoStreamInfo& Record() const { return (*outputs_->videoStreams)[record_]; }

    IdentifyOutputs* outputs_;
    size_t record_; // index into the list, which grows while parsing
    bool pictureSeen_ = false;
    bool gopSeen_ = false;
};

// Routes the payload of each packet of a video stream into its video parser.
class VideoPESParser : public MPEGSystemStreamParser::PESParser {
public:
    VideoPESParser(uint8_t streamId, IdentifyOutputs* outputs, size_t record) noexcept
        : PESParser(streamId), video_(outputs, record) {}
    VideoPESParser(const VideoPESParser&) = default;
    void Finish() override;
    std::unique_ptr<MPEGSystemStreamParser::Base> Clone() override;

protected:
    const uint8_t* Payload(const uint8_t* first, const uint8_t* last) override;
    void Error(int32_t code) override;

private:
    VideoParser video_;
};

// MPEG audio packets: skipped.
class PESParser : public MPEGSystemStreamParser::PESParser {
public:
    explicit PESParser(uint8_t streamId) noexcept : MPEGSystemStreamParser::PESParser(streamId) {}
    PESParser(const PESParser&) = default;
    std::unique_ptr<MPEGSystemStreamParser::Base> Clone() override;

protected:
    void Error(int32_t code) override;
};

// Private stream 1: every substream skipped.
class PS1Parser : public MPEGSystemStreamParser::PS1PacketParser {
public:
    PS1Parser() = default;
    PS1Parser(const PS1Parser& other) : PS1PacketParser(other) {}
    std::unique_ptr<MPEGSystemStreamParser::Base> Clone() override;

protected:
    MPEGSystemStreamParser::Base* GetSubstreamParser(uint8_t substreamId) override;
    void Error(int32_t code) override;
};

// Private stream 2.
class PS2Parser : public MPEGSystemStreamParser::PS2PacketParser {
public:
    PS2Parser() = default;
    PS2Parser(const PS2Parser&) = default;
    std::unique_ptr<MPEGSystemStreamParser::Base> Clone() override;

protected:
    void Error(int32_t code) override;
};

// Gives each stream id a parser the first time it appears.
class ProgramStreamParser : public MPEGSystemStreamParser::ProgramStreamParser {
public:
    explicit ProgramStreamParser(IdentifyOutputs* outputs) noexcept : outputs_(outputs) {}
    ProgramStreamParser(const ProgramStreamParser& other) = default;
    std::unique_ptr<MPEGSystemStreamParser::Base> Clone() override;
    void SetOutputs(IdentifyOutputs* outputs) noexcept { outputs_ = outputs; }
    // Moves the other parser's stream parsers here (for the owner's clone); they keep writing into the
    // same video list and audio count.
    void MoveStreamParsersFrom(ProgramStreamParser& other) noexcept { TakeStreamParsers(other); }

protected:
    std::unique_ptr<MPEGSystemStreamParser::Base> CreateStreamParser(uint8_t streamId) override;
    void Error(int32_t code) override;

private:
    IdentifyOutputs* outputs_;
};

// The top parser: a pack header marks a program stream and hands the input to the program-stream parser;
// an elementary stream or a lone PES packet is taken unread.
class MPEGStreamParser : public MPEGSystemStreamParser::MPEGStreamParser {
public:
    MPEGStreamParser() : program_(&outputs_) {}
    MPEGStreamParser(const MPEGStreamParser& other);
    ~MPEGStreamParser() override;
    void Finish() override;
    std::unique_ptr<MPEGSystemStreamParser::Base> Clone() override;

    // True when the file's first megabyte (of sector payloads, for a RIFF CDXA file) holds an MPEG
    // program stream. Never throws: an unreadable file answers false.
    static bool Identify(const FileSpec& file);
    // Builds the input stream over the file and parses it; a stream that cannot be created raises
    // KV_X 'KVer' 1.
    void ParseFile(const FileSpec& file, std::vector<VideoStreamInfo>& videoStreams, uint16_t& audioCount);
    // Feeds at most 1,048,576 bytes of the stream, in views of at most 65,536 bytes of its buffer.
    void ParseBlocks(rt_stream& stream, std::vector<VideoStreamInfo>& videoStreams, uint16_t& audioCount);

    bool IsProgramStream() const noexcept { return outputs_.programStream; }

protected:
    MPEGSystemStreamParser::Base* GetProgramStreamParser() override;
    MPEGSystemStreamParser::Base* GetPESParser(uint8_t streamId) override;
    MPEGSystemStreamParser::Base* GetVideoESParser() override;
    void Error(int32_t code) override;

private:
    IdentifyOutputs outputs_;
    ProgramStreamParser program_;
};

} // namespace MPEGStreamIdentifier
