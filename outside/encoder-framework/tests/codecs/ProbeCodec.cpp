// Probe codec module for the framework's tests: an iterator of one video codec whose codec object
// records the calls it gets and encodes the pushed frames to an MPEG-2 elementary stream with the
// ffmpeg program (one thread, one slice, bit-exact; two B pictures between reference pictures, as
// MPEG-2 codecs write them, so that muxing meets reordered pictures; pictures shown at 4:3, as a DVD
// frame is), and an entry that always
// fails.
#include <signal.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "outside/encoder-framework/CodecInfoDefaults.h"
#include "outside/encoder-framework/CodecMarkers.h"
#include "outside/encoder-framework/Codecs.h"
#include "outside/encoder-framework/Ports.h"
#include "outside/encoder-framework/UnknownImpl.h"
#include "outside/win32/files/WinPath.h"

// Exports C entry points that lead a host from an iterator to a codec that really encodes.
// VGetCodecIterator makes the iterator, CreateCodec the codec, and the caller then sets the video
// input properties and the output path. BeginPass turns these into an ffmpeg command and opens a
// pipe to it, WriteSample sends each frame down the pipe row by row, and EndPass closes it and
// turns the exit status into a result. Many of the calls add a line to one journal shared by the
// whole module, which ProbeCodecJournal hands over and empties.
#define PROBE_CODEC_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace Tondrel;

// Shared by every object of the module, so the lines of several codecs mix in the order of their
// calls.
std::vector<std::string> g_journal;
// Backs the pointer that ProbeCodecJournal returns, so it has to outlive that call.
std::string g_journalText;

void Note(std::string line) {
    g_journal.push_back(std::move(line));
}

// The probe's video input properties: every video value stored as given, audio not served.
class ProbeInputProps final : public VUnknownImpl<IVInputProps, &kIID_IVInputProps> {
public:
    VResult GetMediaType(uint32_t* type) override { return Give(type, kMediaVideo); }
    VResult SetVideoFrameSize(uint32_t width, uint32_t height) override {
        width_ = width;
        height_ = height;
        Note("size " + std::to_string(width) + "x" + std::to_string(height));
        return kVOk;
    }
    VResult GetVideoFrameSize(uint32_t* width, uint32_t* height) override {
        // Both pointers are checked before either is written, so a refused call changes nothing.
        if (width == nullptr || height == nullptr) return kVErrNullPointer;
        *width = width_;
        *height = height_;
        return kVOk;
    }
    VResult SetColorSpace(uint32_t code) override {
        // Any code is stored and noted; whether it can be encoded is decided only in BeginPass.
        colour_ = code;
        Note("colour " + std::to_string(code));
        return kVOk;
    }
    VResult GetColorSpace(uint32_t* code) override { return Give(code, colour_); }
    VResult SetVideoFrameRate(float rate) override {
        rate_ = rate;
        char text[32];
        // Three decimals tell the NTSC rates from the whole ones in the journal: 30000/1001 reads
        // "rate 29.970", 30 reads "rate 30.000".
        std::snprintf(text, sizeof text, "rate %.3f", double(rate));
        Note(text);
        return kVOk;
    }
    VResult GetVideoFrameRate(float* rate) override {
        if (rate == nullptr) return kVErrNullPointer;
        *rate = rate_;
        return kVOk;
    }
    VResult SetVideoInputType(uint32_t type) override {
        inputType_ = type;
        return kVOk;
    }
    VResult GetVideoInputType(uint32_t* type) override { return Give(type, inputType_); }
    VResult SetVideoDuration(TonvelTimeCode duration) override {
        duration_ = duration;
        // The whole time code is stored, but only its form and first value reach the journal.
        Note("duration " + std::to_string(duration.form) + " " + std::to_string(duration.values[0]));
        return kVOk;
    }
    VResult GetVideoDuration(TonvelTimeCode* duration) override {
        if (duration == nullptr) return kVErrNullPointer;
        *duration = duration_;
        return kVOk;
    }
    VResult SetVideoTopFieldFirst(uint8_t topFirst) override {
        topFirst_ = topFirst;
        return kVOk;
    }
    VResult GetVideoTopFieldFirst(uint8_t* topFirst) override {
        if (topFirst == nullptr) return kVErrNullPointer;
        *topFirst = topFirst_;
        return kVOk;
    }
    VResult SetAudioFrequency(uint32_t) override { return kVNotSupported; }
    VResult GetAudioFrequency(uint32_t*) override { return kVNotSupported; }
    VResult SetAudioSampleSize(uint32_t) override { return kVNotSupported; }
    VResult GetAudioSampleSize(uint32_t*) override { return kVNotSupported; }
    VResult SetNumAudioChannels(uint32_t) override { return kVNotSupported; }
    VResult GetNumAudioChannels(uint32_t*) override { return kVNotSupported; }
    VResult SetAudioChannel(uint32_t) override { return kVNotSupported; }
    VResult GetAudioChannel(uint32_t*) override { return kVNotSupported; }
    VResult SetAudioChunkSize(uint32_t) override { return kVNotSupported; }
    VResult GetAudioChunkSize(uint32_t*) override { return kVNotSupported; }
    VResult SetAudioInterleaving(uint32_t) override { return kVNotSupported; }
    VResult GetAudioInterleaving(uint32_t*) override { return kVNotSupported; }
    VResult SetAudioDuration(TonvelTimeCode) override { return kVNotSupported; }
    VResult GetAudioDuration(TonvelTimeCode*) override { return kVNotSupported; }
    VResult ReservedAudio30(void*) override { return kVNotSupported; }
    VResult ReservedAudio31(void*) override { return kVNotSupported; }
    VResult GetExtraValue(uint32_t* value) override { return Give(value, extra_); }
    void Destroy(uint32_t flags) override {
        // The low bit of flags decides: 1 deletes the object, 0 leaves it alone.
        if ((flags & 1) != 0) delete this;
    }
    VResult SetExtraValue(uint32_t value) override {
        extra_ = value;
        return kVOk;
    }

    // These fields are public because the codec reads them directly, in GetInputCaps, BeginPass
    // and WriteSample.
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    uint32_t colour_ = kColourBgra32;
    // Zero matches no MPEG rate, so BeginPass fails until a rate has been set. The colour needs no
    // such call, as its default can be encoded.
    float rate_ = 0;
    uint32_t extra_ = 0; // kProbeBadLists: the codec's lists count more entries than they hold

private:
    ~ProbeInputProps() override = default;
    static VResult Give(uint32_t* out, uint32_t value) {
        if (out == nullptr) return kVErrNullPointer;
        *out = value;
        return kVOk;
    }
    uint32_t inputType_ = 1;
    TonvelTimeCode duration_;
    uint8_t topFirst_ = 0;
};

// The extra input value that makes the probe answer capability lists cut short.
constexpr uint32_t kProbeBadLists = 0xBAD;

// ffmpeg's name of an MPEG frame rate near rate; "" for a rate MPEG-2 has not.
std::string MpegRate(float rate) {
    constexpr struct {
        double fps;
        const char* text;
    } kRates[] = {{24000.0 / 1001, "24000/1001"}, {24, "24"}, {25, "25"},
                  {30000.0 / 1001, "30000/1001"}, {30, "30"}, {50, "50"},
                  {60000.0 / 1001, "60000/1001"}, {60, "60"}};
    for (const auto& row : kRates) {
        // The tolerance must stay below the gap between neighbours: 24000/1001 and 24 are about
        // 0.024 apart. A rate of 29.97 is within 0.0001 of 30000/1001 and 0.03 from 30, so it gets
        // "30000/1001".
        if (std::fabs(row.fps - double(rate)) < 0.01) return row.text;
    }
    return {};
}

// The codec's extras tear-off: every slot but the framework's queries forwards to the codec, as
// the framework's extras do. It holds a reference to its codec.
class ProbeExtras final : public VUnknownImpl<IVCodecExtras, &kIID_IVCodecExtras> {
public:
    // Paired with the Release in the destructor: the codec stays alive while someone holds only
    // its extras.
    explicit ProbeExtras(IVCodecInfo* codec) : codec_(codec) { codec_->AddRef(); }
    VResult SetIndexPath(const char16_t* path) override { return codec_->SetIndexPath(path); }
    VResult GetIndexPath(char16_t* buffer, uint32_t* length) override {
        return codec_->GetIndexPath(buffer, length);
    }
    VResult SetAlternateOutputPath(const char16_t* path) override {
        return codec_->SetAlternateOutputPath(path);
    }
    VResult GetAlternateOutputPath(char16_t* buffer, uint32_t* length) override {
        return codec_->GetAlternateOutputPath(buffer, length);
    }
    VResult GetDvdCompliance(uint8_t* compliant) override { return codec_->GetDvdCompliance(compliant); }
    VResult SetReencodeRange(TonvelTimeCode first, TonvelTimeCode second, void* spare,
                             uint8_t option) override {
        return codec_->SetReencodeRange(first, second, spare, option);
    }
    VResult ClearReencodeRange() override { return codec_->ClearReencodeRange(); }
    VResult Query(uint32_t, void*, void*, uint32_t*) override { return kVNotSupported; }
    VResult AddUserData(const void* buffer, uint32_t size, uint32_t flags) override {
        return codec_->AddUserData(buffer, size, flags);
    }
    VResult RemoveUserData(uint32_t index) override { return codec_->RemoveUserData(index); }
    VResult GetUserDataCount(uint32_t* count) override { return codec_->GetUserDataCount(count); }
    VResult GetUserData(uint32_t index, void* buffer, uint32_t* size, uint32_t* flags) override {
        return codec_->GetUserData(index, buffer, size, flags);
    }
    VResult GetSettingsFileExtension(char16_t* buffer, uint32_t* length) override {
        return codec_->GetSettingsFileExtension(buffer, length);
    }
    VResult LoadSettingsFile(const char16_t* path) override { return codec_->LoadSettingsFile(path); }
    void Destroy(uint32_t) override {}

private:
    ~ProbeExtras() override { codec_->Release(); }
    IVCodecInfo* codec_;
};

// The probe's marker list: notes each timeline object it is given (kind, position form and first
// value, texts) and keeps none; it takes every kind but 4.
class ProbeMarkers final : public VUnknownImpl<IVMarkerList, &kIID_IVMarkerList> {
public:
    VResult AddTimelineObject(const TonvelTimelineObject* marker, TonvelTimeCode position) override {
        if (marker == nullptr) return kVErrNullPointer;
        // Tests a bit, not the whole value: kind 5 is refused like kind 4, while kind 3 is taken.
        if ((marker->kind & 4) != 0) return kVNotSupported;
        // A null text becomes an empty string. Each unit is cut to its low byte, so ASCII text
        // comes through unchanged.
        const auto narrow = [](const char16_t* text) {
            std::string out;
            for (; text != nullptr && *text != 0; ++text) out.push_back(char(*text));
            return out;
        };
        Note("marker " + std::to_string(marker->kind) + " at " + std::to_string(position.form) + "/" +
             std::to_string(position.values[0]) + " '" + narrow(marker->note) + "' '" +
             narrow(marker->firstText) + "'");
        return kVOk;
    }
    VResult GetMarkerCount(uint32_t* count) override { return count != nullptr ? kVOk : kVErrNullPointer; }
    // No marker is kept, so every index is out of range, here and in GetMarker.
    VResult RemoveMarker(uint32_t) override { return kVErrOutOfRange; }
    VResult GetMarker(uint32_t, void*, uint32_t*, TonvelTimeCode*) override { return kVErrOutOfRange; }
    VResult IsKindSupported(uint32_t, uint32_t, uint8_t*, uint32_t) override { return kVNotSupported; }
    void Destroy(uint32_t) override {}

private:
    ~ProbeMarkers() override = default;
};

// An open pass is marked by pipe_: BeginPass sets it, WriteSample needs it and EndPass clears it.
// The codec owns one reference each to its input properties and its marker list and adds another
// when it hands one out, so either may outlive the codec.
class ProbeVideoCodec final : public CCodecInfoDefaults {
public:
    ProbeVideoCodec() : props_(new ProbeInputProps) {}

    // The codec's identifiers, and a new extras tear-off for the extras identifier.
    VResult QueryInterface(const _VGUID& iid, void** out) override {
        // Each query for the extras makes a separate object, so two queries give different
        // pointers. Other identifiers go to the base class.
        if (out != nullptr && iid == kIID_IVCodecExtras) {
            *out = static_cast<IVCodecExtras*>(new ProbeExtras(this));
            return kVOk;
        }
        return CCodecInfoDefaults::QueryInterface(iid, out);
    }
    VResult SetIndexPath(const char16_t* path) override { return KeepPath("index", path, &index_); }
    VResult GetIndexPath(char16_t* buffer, uint32_t* length) override {
        return CopyTextTwoCall(index_, buffer, length);
    }

    VResult GetFormatCount(uint32_t* count) override {
        if (count == nullptr) return kVErrNullPointer;
        *count = 1;
        return kVOk;
    }
    VResult GetName(char16_t* buffer, uint32_t* length) override {
        return CopyTextTwoCall(u"Probe Video", buffer, length);
    }
    VResult GetMarkerList(IVUnknown** markers) override {
        if (markers == nullptr) return kVErrNullPointer;
        // This reference is for the caller; the codec's own one is released in its destructor.
        markers_->AddRef();
        *markers = markers_;
        return kVOk;
    }
    VResult GetFourCC(uint32_t* tag) override {
        if (tag == nullptr) return kVErrNullPointer;
        *tag = 0x4D435664; // 'MCVd'
        return kVOk;
    }
    VResult GetInputCount(uint32_t mediaType, uint32_t index, uint32_t* count) override {
        if (count == nullptr) return kVErrNullPointer;
        if (mediaType != kMediaVideo || index != 0) return kVErrOutOfRange;
        *count = 1;
        return kVOk;
    }
    VResult GetInputProps(uint32_t mediaType, uint32_t index, IVInputProps** props) override {
        if (props == nullptr) return kVErrNullPointer;
        *props = nullptr;
        // The output was cleared first, so a caller who asks for audio or a second input gets null
        // along with the error.
        if (mediaType != kMediaVideo || index != 0) return kVErrOutOfRange;
        props_->AddRef();
        *props = props_;
        return kVOk;
    }
    VResult SetOutputPath(const char16_t* path) override { return KeepPath("output", path, &output_); }
    VResult GetOutputPath(char16_t* buffer, uint32_t* length) override {
        if (length == nullptr) return 1;
        return CopyTextTwoCall(output_, buffer, length);
    }
    // The answers of an MPEG-2 video codec set to DVD at NTSC.
    VResult GetInputCaps(uint32_t code, void*, void* buffer, uint32_t* size, void* preferred,
                         uint32_t* preferredSize) override {
        // The answer is gathered in a byte vector and copied out at the end. With a null buffer
        // the call gives only the size, so a caller can ask for that first.
        if (size == nullptr) return kVErrNullPointer;
        // Stays 0 for the codes that have no preferred value; prefer raises it to 4 for those that
        // do.
        if (preferredSize != nullptr) *preferredSize = 0;
        std::vector<uint8_t> answer;
        // Appends each value as four bytes in the machine's own order, so three values make a
        // 12-byte answer.
        const auto words = [&answer](std::initializer_list<uint32_t> values) {
            for (uint32_t value : values) {
                const size_t at = answer.size();
                answer.resize(at + 4);
                std::memcpy(answer.data() + at, &value, 4);
            }
        };
        // Copies four bytes whatever the type, which fits both values passed here, a uint32_t and
        // a float. Either output may be null.
        const auto prefer = [&](const void* value) {
            if (preferred != nullptr) std::memcpy(preferred, value, 4);
            if (preferredSize != nullptr) *preferredSize = 4;
        };
        switch (code) {
        case kCodecCapsInputs:
            words({1});
            break;
        case kCodecCapsColourSpaces: {
            words({kColourBgr24 | kColourBgra32 | kColourI420 | kColourYv12});
            const uint32_t best = kColourBgr24;
            prefer(&best);
            break;
        }
        case kCodecCapsFrameRate: {
            // Lowest and highest rate, as two floats in 8 bytes. The preferred 29.97 is one that
            // MpegRate can name.
            const float range[2] = {23.0f, 30.0f};
            answer.resize(8);
            std::memcpy(answer.data(), range, 8);
            const float best = 29.97f;
            prefer(&best);
            break;
        }
        case kCodecCapsFrameSize:
            // The first word counts the width and height pairs that follow. With kProbeBadLists it
            // says 5 while the answer still holds one pair, so a reader must check the count
            // against the size it got.
            words({props_->extra_ == kProbeBadLists ? 5u : 1u, 720, 480});
            break;
        default:
            // Takes only codes with a single bit set, from 0x4000 to 0x200000: code & (code - 1)
            // clears the lowest set bit and leaves 0 just for those. 0x8000 passes, 0x6000 does
            // not.
            if (code >= 0x4000 && code <= 0x200000 && (code & (code - 1)) == 0) {
                // One byte, yes or no. The mask has the bit of 0x4000 and those from 0x40000 to
                // 0x200000, so 0x4000 answers 1 and 0x8000 answers 0.
                answer.push_back((0x003C4000u & code) != 0 ? 1 : 0);
                break;
            }
            // Leaves before the size and the buffer are written; only the preferred size has been
            // set, to 0.
            return kVCapabilityUnknown;
        }
        *size = uint32_t(answer.size());
        if (buffer != nullptr) std::memcpy(buffer, answer.data(), answer.size());
        return kVOk;
    }
    VResult BeginPass(uint32_t pass) override {
        // Noted ahead of the checks, so a refused pass shows in the journal too.
        Note("begin " + std::to_string(pass));
        // One pass at a time: a second BeginPass needs an EndPass first.
        if (pipe_ != nullptr) return kVErrOutOfRange;
        const std::string host = HostPathOfFile(output_);
        const std::string rate = MpegRate(props_->rate_);
        // ffmpeg's name for the byte order of the frames. Any other colour leaves null, which
        // fails the pass below.
        const char* pixels = props_->colour_ == kColourBgra32  ? "bgra"
                             : props_->colour_ == kColourBgr24 ? "bgr24"
                                                               : nullptr;
        if (host.empty() || rate.empty() || pixels == nullptr || props_->width_ == 0 || props_->height_ == 0)
            return kVErrEncoderLibrary;
        // Kept for WriteSample, which needs it for the length of a row.
        bytesPerPixel_ = props_->colour_ == kColourBgra32 ? 4 : 3;
        // A failed ffmpeg must give an error from the writes, not end the process.
        signal(SIGPIPE, SIG_IGN);
        // The options before -i describe the raw frames on standard input, which carry no header:
        // a wrong size, rate or pixel format would not be noticed but would garble the picture.
        // Those after it describe the output.
        const std::string command = "ffmpeg -v error -y -f rawvideo -pix_fmt " + std::string(pixels) +
                                    " -s " + std::to_string(props_->width_) + "x" +
                                    std::to_string(props_->height_) + " -r " + rate +
                                    " -i - -threads 1 -c:v mpeg2video -slices 1 -bitexact " +
                                    "-b:v 4M -bf 2 -aspect 4:3 -f mpeg2video '" + host + "'";
        // popen succeeds once the shell has started, even if ffmpeg then can't run. That failure
        // shows later, in a short write or in the status that EndPass gets.
        pipe_ = popen(command.c_str(), "w");
        frames_ = 0;
        return pipe_ != nullptr ? kVOk : kVErrEncoderLibrary;
    }
    VResult WriteSample(uint32_t mediaType, uint32_t stream, const void* const* data, const uint32_t*,
                        const int32_t* pitch, uint32_t flags, TonvelTimeCode time) override {
        // Only the first plane is read, as both formats that BeginPass takes are packed.
        if (data == nullptr || data[0] == nullptr || pitch == nullptr) return kVErrNullPointer;
        if (mediaType != kMediaVideo || stream != 0) return kVErrOutOfRange;
        if (pipe_ == nullptr) return kVErrEncoderLibrary;
        // Noted before the rows are written, so a frame whose write fails is in the journal but
        // not in the count that EndPass notes.
        Note("frame " + std::to_string(time.form) + " " + std::to_string(time.values[0]) + " flags " +
             std::to_string(flags));
        // The bytes of pixels in a row, without padding: 320 pixels of BGRA make 1280, even if the
        // pitch is larger. ffmpeg expects the rows back to back.
        const size_t rowBytes = size_t(props_->width_) * bytesPerPixel_;
        const auto* top = static_cast<const uint8_t*>(data[0]);
        for (uint32_t y = 0; y < props_->height_; ++y) {
            // The signed type lets the pitch be negative, for pictures stored bottom up: with a
            // pitch of -1280, row 1 lies 1280 bytes before row 0. Multiplying the uint32_t
            // directly would wrap to a huge offset.
            const uint8_t* row = top + std::ptrdiff_t(y) * pitch[0];
            if (std::fwrite(row, 1, rowBytes, pipe_) != rowBytes) return kVErrEncoderLibrary;
        }
        ++frames_;
        return kVOk;
    }
    VResult EndPass(void*) override {
        Note("end " + std::to_string(frames_));
        if (pipe_ == nullptr) return kVErrOutOfRange;
        // pclose waits for ffmpeg to exit, so the output file is finished when this returns. Any
        // status but 0 counts as a failed encode.
        const int status = pclose(pipe_);
        // Lets the same codec begin another pass.
        pipe_ = nullptr;
        return status == 0 ? kVOk : kVErrEncoderLibrary;
    }

private:
    // Keeps a path the codec is given and notes it under its name.
    static VResult KeepPath(const char* name, const char16_t* path, std::u16string* kept) {
        // A refused null leaves the path kept earlier in place and adds no journal line.
        if (path == nullptr) return kVErrNullPointer;
        *kept = path;
        Note(std::string(name) + " " + win32::detail::WideToAnsi(*kept));
        return kVOk;
    }
    ~ProbeVideoCodec() override {
        // Tells a test when the codec really went away, that is, when its last reference was
        // released.
        Note("destroy");
        // A pass left open is still closed and waited for, but its result is lost.
        if (pipe_ != nullptr) pclose(pipe_);
        props_->Release();
        markers_->Release();
    }
    ProbeInputProps* props_;
    ProbeMarkers* markers_ = new ProbeMarkers;
    std::u16string output_;
    std::u16string index_;
    FILE* pipe_ = nullptr;
    uint32_t bytesPerPixel_ = 4;
    uint32_t frames_ = 0;
};

class ProbeIterator final : public VUnknownImpl<IVCodecIterator, &kIID_IVCodecIterator> {
public:
    explicit ProbeIterator(IVServicesManager* services) : services_(services) {
        // The iterator may be made without a services manager, so each use of the pointer checks
        // for null.
        if (services_ != nullptr) services_->AddRef();
    }
    VResult GetMediaType(uint32_t* type) override {
        if (type == nullptr) return kVErrNullPointer;
        *type = 1;
        return kVOk;
    }
    VResult GetMediaTypeName(uint32_t index, char16_t* buffer, uint32_t* length) override {
        if (length == nullptr) return kVErrNullPointer;
        if (index != 0) return kVErrOutOfRange;
        return CopyTextTwoCall(u"Video", buffer, length);
    }
    VResult Reserved5(void*) override { return kVOk; }
    VResult Reserved6(void*, void*, void*) override { return kVOk; }
    VResult GetCodecCount(uint32_t* count) override {
        if (count == nullptr) return kVErrNullPointer;
        *count = 1;
        return kVOk;
    }
    VResult CreateCodec(uint32_t index, IVUnknown** codec) override {
        if (codec == nullptr) return kVErrNullPointer;
        if (index != 0) return kVErrOutOfRange;
        // With nothrow, a failure to allocate the codec object becomes a result code instead of an
        // exception thrown at the host.
        ProbeVideoCodec* made = new (std::nothrow) ProbeVideoCodec;
        if (made == nullptr) return kVErrNoMemory;
        // Only a codec that initialised gets a "create" line and reaches the caller; a failed one
        // is given up here and the output stays untouched.
        if (const VResult result = made->Initialise(); result != kVOk) {
            made->Release();
            return result;
        }
        Note("create");
        *codec = made;
        return kVOk;
    }
    void Destroy(uint32_t flags) override {
        if (services_ != nullptr) services_->Release();
        // Cleared because the delete below runs the destructor, which would otherwise release the
        // services manager a second time.
        services_ = nullptr;
        if ((flags & 1) != 0) delete this;
    }

private:
    ~ProbeIterator() override {
        if (services_ != nullptr) services_->Release();
    }
    IVServicesManager* services_;
};

} // namespace

PROBE_CODEC_EXPORT VResult VGetCodecIterator(IVCodecIterator** iterator, IVServicesManager* services,
                                             IVUnknown* /*registry*/) {
    if (iterator == nullptr) return kVErrNullPointer;
    // The new iterator belongs to the caller. On either error the output is left as it was.
    IVCodecIterator* made = new (std::nothrow) ProbeIterator(services);
    if (made == nullptr) return kVErrNoMemory;
    *iterator = made;
    return kVOk;
}

// Has the signature of VGetCodecIterator, so a host can load it in the same way and meet a module
// whose entry fails.
PROBE_CODEC_EXPORT VResult VFailingIterator(IVCodecIterator**, IVServicesManager*, IVUnknown*) {
    return kVErrNoMemory;
}

// The calls the probe's codec objects got since the last call, one per line.
PROBE_CODEC_EXPORT const char* ProbeCodecJournal() {
    // Ends the life of the text returned last time, so a caller must copy what it wants to keep.
    // The journal is emptied too: two calls in a row give the lines, then an empty string.
    g_journalText.clear();
    for (const std::string& line : g_journal) g_journalText += line + "\n";
    g_journal.clear();
    return g_journalText.c_str();
}
