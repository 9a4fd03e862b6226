// libFuzzer target of the MPEG program-stream and elementary-stream parsers: any bytes, pushed whole and in
// block sizes the input chooses, through the recogniser, the program stream parser with PES, private
// stream 1 and 2 parsers (video packets handed on to the video elementary parser, audio packets to the
// audio frame finder), and through both elementary parsers directly. Findings: a crash, a hang, a header
// buffer beyond 2048 bytes, bytes not accounted, or reports that depend on how the input was split.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dvd/streams/mpeg/ElementaryParsers.h"
#include "dvd/streams/mpeg/ProgramStreamParser.h"
#include "dvd/streams/mpeg/tests/PackWalker.h"

namespace {

using namespace MPEGSystemStreamParser;

// Everything the parsers report, in order, as numbers.
using FuzzLog = std::vector<uint64_t>;

// Traps instead of using assert, so a failed check still ends the run in a build with NDEBUG.
void FuzzCheck(bool condition) {
    if (!condition) __builtin_trap();
}

// Writes to a log it does not own, which must outlive it. Picture, sequence and error reports go
// into the same list in the order they occur, so a change of order between two runs shows up as
// well as a change of value.
class FuzzVideo : public VideoElementaryParser {
public:
    explicit FuzzVideo(FuzzLog* log) : log_(log) {}
    std::unique_ptr<Base> Clone() override { return nullptr; }
    size_t largestHeader = 0;

protected:
    // The header's size is sampled on entry, before the base step can clear or refill it, so the
    // maximum covers what captures added since the step before.
    const uint8_t* Step(const uint8_t* first, const uint8_t* last) override {
        largestHeader = std::max(largestHeader, GetHeader().size());
        return VideoElementaryParser::Step(first, last);
    }
    // The code is sign-extended, so -1 is logged as 64 set bits.
    void Error(int32_t code) override { log_->push_back(uint64_t(int64_t(code))); }
    void OnPictureHeader(const PictureHeader& h) override {
        // Both fields share one entry: temporal reference 5 with coding type 2 gives 5 * 8 + 2 =
        // 42. The coding type has three bits, so the two cannot overlap.
        log_->push_back(h.temporalReference << 3 | h.pictureCodingType);
    }
    void OnSequenceHeader(const SequenceHeader& h) override {
        // The height takes the low 12 bits: 720 by 480 is logged as 720 * 4096 + 480 = 2949600.
        log_->push_back(h.horizontalSizeValue << 12 | h.verticalSizeValue);
    }
    void OnGOPHeader(const GOPHeader& h) override { log_->push_back(h.timeCodePictures); }
    void OnPictureCodingExtension(const PictureCodingExtension& e) override {
        log_->push_back(e.pictureStructure);
    }
    void OnUserData(BitExtractor& bits) override {
        // The header also holds the 4-byte start code, so user data can fill at most the rest.
        // With a limit of 2048 bytes that is 2044 * 8 = 16352 bits.
        FuzzCheck(bits.Available() <= 8 * (StateMachineBase::kHeaderLimit - 4));
        log_->push_back(bits.Available());
    }

private:
    FuzzLog* log_;
};

class FuzzAudio : public AudioElementaryParser {
public:
    explicit FuzzAudio(FuzzLog* log) : log_(log) {}
    std::unique_ptr<Base> Clone() override { return nullptr; }

protected:
    void OnFrame(const AudioFrame& frame) override {
        // A frame cannot be shorter than its own 4-byte header.
        FuzzCheck(frame.frameLength >= 4 && frame.sampleRate > 0);
        log_->push_back(frame.framePosition);
        log_->push_back(frame.frameLength);
    }
    void Error(int32_t code) override { log_->push_back(uint64_t(int64_t(code))); }

private:
    FuzzLog* log_;
};

// A PES parser that hands its payload to an elementary parser it owns.
class FuzzPES : public PESParser {
public:
    // Ids from 0xE0 up get a video parser and lower ones an audio parser. Both share this object's
    // log, so time stamps and payload reports stay interleaved as they happened.
    FuzzPES(uint8_t id, FuzzLog* log) : PESParser(id), log_(log) {
        if (id >= 0xE0) {
            elementary_ = std::make_unique<FuzzVideo>(log);
        } else {
            elementary_ = std::make_unique<FuzzAudio>(log);
        }
    }
    std::unique_ptr<Base> Clone() override { return nullptr; }
    // The packet layer ends first, then the parser it feeds, so whatever the payload's last bytes
    // give is logged last.
    void Finish() override {
        PESParser::Finish();
        elementary_->EndOnce();
    }

protected:
    void OnPTS(uint64_t pts) override { log_->push_back(pts); }
    void OnDTS(uint64_t dts) override { log_->push_back(dts); }
    void Error(int32_t code) override { log_->push_back(uint64_t(int64_t(code))); }
    const uint8_t* Payload(const uint8_t* first, const uint8_t*) override {
        FuzzCheck(GetHeader().size() <= kHeaderLimit);
        // The packet's stated length can end inside its own header. With the end at 20 and the
        // position at 23 the capture would be asked for -3 bytes, so that case skips instead.
        if (PacketEnd() < GetPosition()) {
            SkipToPacketEnd();
        } else {
            Capture(elementary_.get(), int64_t(PacketEnd() - GetPosition()));
        }
        // Nothing is consumed here; the payload bytes are left for the capture just set up.
        return first;
    }

private:
    FuzzLog* log_;
    std::unique_ptr<StateMachineBase> elementary_;
};

class FuzzPS1 : public PS1PacketParser {
public:
    explicit FuzzPS1(FuzzLog* log) : log_(log) {}
    std::unique_ptr<Base> Clone() override { return nullptr; }

protected:
    void Error(int32_t code) override { log_->push_back(uint64_t(int64_t(code))); }
    void OnAC3Header(const AC3SubstreamHeader& h) override { log_->push_back(h.firstAccessUnit); }
    void OnLPCMHeader(const LPCMSubstreamHeader& h) override { log_->push_back(h.frameNumber); }
    std::unique_ptr<Base> CreateSubstreamParser(uint8_t id) override {
        // A substream such as 0x20 gets a plain Base, which writes nothing to this log; 0x80 and
        // above get the audio parser.
        if (id < 0x80) return std::make_unique<Base>();
        return std::make_unique<FuzzAudio>(log_);
    }

private:
    FuzzLog* log_;
};

// One field stands for each record, so a record missed, repeated or read differently in that field
// changes the log.
class FuzzPS2 : public PS2PacketParser {
public:
    explicit FuzzPS2(FuzzLog* log) : log_(log) {}
    std::unique_ptr<Base> Clone() override { return nullptr; }

protected:
    void OnPCI(const PCIRecord& p) override { log_->push_back(p.vobuStartPTM); }
    void OnDSI(const DSIRecord& d) override { log_->push_back(d.vobuEndAddress); }

private:
    FuzzLog* log_;
};

// The parsers created here keep the address of this object's log, so it must not be copied or
// moved while they live. The log is also destroyed before the base class part, so their
// destructors must not write to it.
class FuzzProgramStream : public ProgramStreamParser {
public:
    FuzzLog log;
    std::unique_ptr<Base> Clone() override { return nullptr; }

protected:
    void OnMPEG1PackHeader(const uint8_t*, const uint8_t*) override { log.push_back(GetPackStart()); }
    void OnMPEG2PackHeader(const uint8_t*, const uint8_t*) override { log.push_back(GetPackStart()); }
    void OnSystemHeader(const SystemHeader& h) override { log.push_back(h.rateBound); }
    void Error(int32_t code) override { log.push_back(uint64_t(int64_t(code))); }
    std::unique_ptr<Base> CreateStreamParser(uint8_t id) override {
        if (id == 0xBD) return std::make_unique<FuzzPS1>(&log);
        if (id == 0xBF) return std::make_unique<FuzzPS2>(&log);
        // Of this range, 0xC0 to 0xDF become audio and 0xE0 to 0xEF video inside FuzzPES.
        if (id >= 0xC0 && id <= 0xEF) return std::make_unique<FuzzPES>(id, &log);
        return nullptr;
    }
};

// The recogniser, owning one parser of each kind.
class FuzzRecogniser : public MPEGStreamParser {
public:
    FuzzLog log;
    FuzzProgramStream program;
    FuzzVideo video{&log};
    std::unique_ptr<FuzzPES> pes;
    std::unique_ptr<Base> Clone() override { return nullptr; }
    // The program and video parsers are ended even if they were never given a byte; the PES parser
    // exists only once it was asked for.
    void Finish() override {
        MPEGStreamParser::Finish();
        program.EndOnce();
        video.EndOnce();
        if (pes) pes->EndOnce();
    }

protected:
    Base* GetProgramStreamParser() override { return &program; }
    Base* GetVideoESParser() override { return &video; }
    Base* GetPESParser(uint8_t id) override {
        // A further call destroys the parser made before, so an earlier returned pointer is valid
        // only until then.
        pes = std::make_unique<FuzzPES>(id, &log);
        return pes.get();
    }
};

// A pending start code has been recognised but not yet counted in the position. A 10-byte stream
// ending in one stands at 6, and 6 + 4 = 10.
uint64_t FuzzAccounted(const StateMachineBase& parser) {
    return parser.GetPosition() + (parser.IsStartCodePending() ? 4 : 0);
}

// Runs each parser over the stream in the given blocks; answers everything they reported.
FuzzLog FuzzRun(const uint8_t* stream, size_t length, const std::vector<size_t>& blocks) {
    // Each parser starts fresh in its own scope and the logs are joined in a fixed order, so the
    // results of two runs can be compared entry by entry.
    FuzzLog all;
    {
        FuzzProgramStream program;
        pushtest::Feed(program, stream, blocks);
        FuzzCheck(FuzzAccounted(program) == length);
        all = program.log;
    }
    {
        FuzzRecogniser recogniser;
        pushtest::Feed(recogniser, stream, blocks);
        FuzzCheck(FuzzAccounted(recogniser) == length);
        // The recogniser keeps two logs, so the order of entries between them is not compared,
        // only the order within each.
        all.insert(all.end(), recogniser.program.log.begin(), recogniser.program.log.end());
        all.insert(all.end(), recogniser.log.begin(), recogniser.log.end());
        FuzzCheck(recogniser.video.largestHeader <= StateMachineBase::kHeaderLimit);
    }
    {
        FuzzLog log;
        FuzzVideo video(&log);
        pushtest::Feed(video, stream, blocks);
        FuzzCheck(FuzzAccounted(video) == length);
        FuzzCheck(video.largestHeader <= StateMachineBase::kHeaderLimit);
        all.insert(all.end(), log.begin(), log.end());
    }
    {
        FuzzLog log;
        FuzzAudio audio(&log);
        pushtest::Feed(audio, stream, blocks);
        // The audio parser holds nothing back.
        FuzzCheck(audio.GetPosition() == length);
        all.insert(all.end(), log.begin(), log.end());
    }
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first 4 bytes choose the block sizes; the rest is the stream.
    uint32_t seed = 0;
    for (size_t i = 0; i < 4 && i < size; ++i) seed = seed << 8 | data[i];
    // An input shorter than 4 bytes goes wholly into the seed and leaves an empty stream, which
    // the parsers must also accept.
    const uint8_t* stream = data + (size < 4 ? size : 4);
    const size_t length = size - size_t(stream - data);
    // The braces make a list of one block holding the whole stream, the reference for the split
    // run.
    const FuzzLog whole = FuzzRun(stream, length, {length});
    const FuzzLog pieces = FuzzRun(stream, length, pushtest::RandomBlocks(length, seed, 4096));
    FuzzCheck(whole == pieces);
    return 0;
}
