// The framework's push encoder: the caller loads a preset, names the output and pushes frames and
// samples pass by pass into the preset's codec objects (a video codec from the host's codecs
// folder, the framework's own audio codecs over libavcodec); after the last pass its writer muxes
// the codecs' files into the output with libavformat, unless the writer mode keeps them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "outside/encoder-framework/Capabilities.h"
#include "outside/encoder-framework/CodecInfo.h"
#include "outside/encoder-framework/CodecMarkers.h"
#include "outside/encoder-framework/Presets.h"
#include "outside/encoder-framework/Services.h"

namespace Tondrel {

// Audio codec codes of a preset's "Audio" component ("codec", text): MPEG-1 Layer II and 16-bit PCM.
inline constexpr char kAudioCodecMpeg[] = "MCAu";
inline constexpr char kAudioCodecPcm[] = "PCMA";
// The "Writer" component's key "250": mode 7 leaves the codecs' own files and muxes nothing. The
// DVD writer (profile "MPEG2-DVD") answers 7 as its own mode, also when the preset names none, and
// still muxes its program stream: 7 there only tells the export that the output is a DVD title.
inline constexpr int32_t kWriterModeCodecFiles = 7;
inline constexpr char kWriterProfileDvd[] = "MPEG2-DVD";
// The video codec settings' key of the number of passes.
inline constexpr uint32_t kVideoPassesKey = 27;

// What the encoder keeps of a timeline object: its own copies of the texts.
struct TimelineEntry {
    TonvelTimeCode start;
    TonvelTimeCode secondTime;
    uint32_t kind = 0;
    std::u16string note;
    std::u16string firstText;
    std::u16string secondText;
};

class CAudioCodec;
class CCodecLoader;
class CMuxWriter;
class IVDependencyRegistry;
class IVPropertyCollection;

// The preset's components: "Audio" ("codec" text, "bitrate" in bits per second), "Video" ("codec":
// the four-character tag of a codec in the host's codecs folder, the first video codec there when
// absent; "passes" 1 or 2, default 1), "Video Tree" (the codec's own settings, handed to it when it
// is made) and "Writer" ("250": the writer mode; "profile", "width" and
// "height": the name and video frame size of the writer's format profile, WriterObjects.h). Not thread-safe:
// one thread drives an encoder at a time. Codec objects and the writer handed out must be released before the
// encoder is destroyed (the video codec's module is freed with it).
class CPushEncoder {
public:
    CPushEncoder();
    virtual ~CPushEncoder();
    CPushEncoder(const CPushEncoder&) = delete;
    CPushEncoder& operator=(const CPushEncoder&) = delete;

    // Makes the services manager with the caller's provider (may be null).
    VResult Init(ServiceProvider provider);
    IVServicesManager* Services() const { return services_; }

    // A new preset drops the codec objects and the writer of the previous one.
    VResult LoadPreset(const char* windowsPath);
    VResult LoadPreset(CPort& port);
    // The output file (a Windows path). The codecs write "<output without extension>.m2v" (video)
    // and ".mp2" or ".pcm.wav" (audio: MPEG audio, or PCM in a wave file) beside it. kVErrOutOfRange,
    // and nothing changed, for a path with a letter the ANSI code page lacks (the files are written
    // through the code-page file calls).
    VResult SetOutputDestination(const char16_t* windowsPath);
    VResult IsMediaPresent(uint32_t mediaType, bool* present) const;
    // The video codec's own "Encoding Passes" (its settings' key 27) when it has them, else the
    // preset's "passes"; 0 without video.
    uint32_t GetNumPassesVideo();
    uint32_t GetNumPassesAudio() const;
    // Takes a medium out of the loaded preset with its codec object (the caller's references stay
    // valid): it is then neither present nor encoded. kVOk also when the preset lacks it;
    // kVErrOutOfRange for another media type or during a pass, kVErrNotFound before a preset.
    VResult RemoveMedia(uint32_t mediaType);
    // The input properties of a media type; null for another type.
    CInputProps* GetInputProps(uint32_t mediaType);
    // Capability codes of Capabilities.h. Video codes go to the video codec under its own codes,
    // audio codes to the audio codec. With a null buffer *size receives the size in bytes the answer
    // needs; with a buffer *size must be at least that (else kVErrOutOfRange and the needed size).
    // count (may be null) receives 1 when preferred (4 bytes, may be null) received a preferred
    // value, else 0. kVErrNotFound when the preset lacks the medium; the codec's answer otherwise
    // (kVCapabilityUnknown for a code nobody knows); kVErrOutOfRange for a codec list whose count
    // exceeds its size.
    VResult GetInputCaps(uint32_t code, void* buffer, uint32_t* size, void* preferred, uint32_t* count);
    // A codec's answer to one capability code, scripted by a test: the status, and with kVOk the
    // answer's bytes and the preferred 32-bit value when there is one.
    struct ScriptedCaps {
        VResult result = kVOk;
        std::vector<uint8_t> answer;
        std::optional<uint32_t> preferred;
    };
    // From now on GetInputCaps takes this answer for the code in place of asking the codec of the
    // code's medium (which is then not made for it); its checks of the medium, the list counts and
    // the caller's buffer still apply. For the encoder's life, across presets.
    void ScriptInputCaps(uint32_t code, ScriptedCaps answer);

    // The codec object of a media type with a new reference for the caller (made on first use):
    // kVErrNotFound when the preset lacks the medium or no codec matches, a loader's or codec's
    // failure as is.
    virtual VResult AcquireCodec(uint32_t mediaType, IVCodecInfo** codec);
    // The writer of the loaded preset and output, holding the preset's codec objects, with a new
    // reference for the caller.
    virtual VResult AcquireWriter(IVWriter** writer);

    // Keeps a timeline object for the output, in call order, with copies of its texts (the caller's
    // may go right after). The video codec's marker list gets them all once, when its first pass
    // begins (objects added later do not reach that codec); the writers of this framework put none
    // into their files; the objects stay until the next preset. kVErrNullPointer for none, kVErrOutOfRange
    // for another size, kVErrNotFound before a preset.
    VResult AddTimelineObject(const TonvelTimelineObject* object, TonvelTimeCode start);
    const std::vector<TimelineEntry>& TimelineObjects() const { return timeline_; }

    // Numbered properties (Presets.h: component 4 audio, 5 the video codec's settings, 6 the writer,
    // with their data types). Component 5 is the video codec's own settings tree when the codec has
    // one (CodecSettings.h: a value set there runs the codec's rules and reaches its passes); the
    // preset's "Video" values stand for the settings of a codec without a tree. Otherwise
    // GetProperty as GetNumberedProperty, or kVErrNotFound with *size 0 before a preset is loaded.
    // SetProperty changes the loaded preset as SetNumberedProperty (flags must be 0, else
    // kVErrOutOfRange); a writer property takes effect with the next writer, so the writer made so
    // far is dropped; refused during a pass.
    virtual VResult GetProperty(uint32_t component, uint32_t id, uint32_t* type, void* value, uint32_t* size);
    virtual VResult SetProperty(uint32_t component, uint32_t id, const void* value, uint32_t size,
                                uint32_t flags);

    // Pass numbers start at 1 up to the larger of the video and audio pass counts; audio runs in
    // pass 1 only. Video frames: buffers[0] points at the top row, strides[0] is the signed step
    // between rows, bit 0 of flags a chapter point. Audio samples are interleaved signed 16-bit
    // values of the input properties' channel count (1 or 2) at their frequency: buffers[0] with
    // sizes[0] bytes. time may be null.
    VResult BeginWriting(uint32_t pass);
    VResult WriteSample(uint32_t mediaType, uint32_t stream, const void* const* buffers,
                        const uint32_t* sizes, const int32_t* strides, const TonvelTimeCode* time,
                        uint32_t flags);
    VResult EndWriting(uint32_t pass);

    // The text of the last failure (UTF-8), "" after success.
    const std::string& GetErrorMessage() const { return error_; }
    // The same text, wide, by the two-call rule of CopyTextTwoCall, for the status the last failure
    // answered; any other status (and success) has no text: *length 0. kVErrNullPointer without
    // length.
    VResult GetErrorMessage(VResult code, char16_t* buffer, uint32_t* length) const;
    // The Windows paths of the files left after the last pass.
    const std::vector<std::string>& OutputFiles() const { return outputs_; }

private:
    VResult Fail(VResult code, std::string message);
    // Fail with the text the codec reported through the Error Manager for the code since the count
    // reportsBefore, else with message.
    VResult CodecFail(VResult code, uint32_t reportsBefore, std::string message);
    void ClearError();
    VResult MakeAudioCodec();
    VResult MakeVideoCodec();
    bool HasVideo() const;
    // The video codec's settings collection with one reference (the codec is made for it); null
    // without video, when the codec cannot be made or has no settings tree.
    IVPropertyCollection* VideoSettings();
    // Hands the preset's "Video Tree" (PresetReader.h) to the codec through its preset slot when the
    // preset has one; the codec's status otherwise kVOk.
    VResult LoadVideoTree(IVCodecInfo* codec) const;
    VResult MakeWriter();
    VResult BeginVideoPass(uint32_t pass);
    // Adds the timeline objects kept so far, in call order, to the video codec's marker list (a
    // codec without one takes none); kinds the list does not take are left out, an error status
    // of the list is answered.
    VResult GiveTimelineToCodec();
    // Whether the writer made leaves the codecs' files in place of muxing them (needs the writer).
    bool KeepsCodecFiles() const;
    uint32_t TotalPasses();
    void DropCodecs();
    // Removes the codecs' own files of an output whose passes began and whose last pass did not
    // end, unless the writer keeps the codecs' files as the output.
    void DiscardUnfinished();

    IVServicesManager* services_ = nullptr;
    IVDependencyRegistry* registry_ = nullptr;
    std::unique_ptr<CCodecLoader> loader_;
    bool presetLoaded_ = false;
    Preset preset_;
    std::string output_; // Windows path
    CInputProps audioProps_;
    CInputProps videoProps_;
    IVCodecInfo* video_ = nullptr;
    CAudioCodec* audio_ = nullptr;
    CMuxWriter* writer_ = nullptr;
    uint32_t pass_ = 0;
    bool videoInPass_ = false;
    bool audioInPass_ = false;
    std::string error_;
    VResult errorCode_ = kVOk; // the status that error_ explains
    std::vector<std::string> outputs_;
    std::vector<TimelineEntry> timeline_;
    bool timelineGiven_ = false; // the video codec made has the timeline objects
    bool outputBegun_ = false;   // a pass of the current output began and its last pass has not ended
    std::map<uint32_t, ScriptedCaps> scriptedCaps_;
};

} // namespace Tondrel
