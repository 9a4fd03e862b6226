// Everything of one of Sarnel's host calls: the push encoder, the remembered names and preferences,
// and the records the framework's service calls describe. While it lives it is the module's
// current job.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "encoder/sarnel/PreferenceStore.h"
#include "outside/encoder-framework/CodecInfo.h"

namespace host {
struct CompileRecord;
}
namespace Tondrel {
class CPushEncoder;
}

namespace sarnel {

// The result of LoadPresetBytes without an encoder or without bytes.
inline constexpr Tondrel::VResult kNoPreset = 0xFFFFFFFF;
// The audio chunk size when the encoder has no audio or cannot tell.
inline constexpr uint32_t kUnknownAudioChunk = 0x40000000;
inline constexpr size_t kMaxAudioPlanes = 10;
// The result of SetInputProperties for a record of field order 1, which no encoder takes.
inline constexpr Tondrel::VResult kFieldOrderNotAccepted = 0xFFFFFFFF;

// Time code form 3: a frame index or count.
Tondrel::TonvelTimeCode FrameTimeCode(uint32_t frames);
// Time code form 1: trunc(sampleOffset / sampleRate x 10,000,000) hundred-nanosecond units, low half
// first; 0 for a rate that is not positive or an offset below 0, the largest count past it.
Tondrel::TonvelTimeCode SampleTimeCode(int64_t sampleOffset, double sampleRate);

// The lists of one planar audio write: channel i at base + i x b, n x b bytes, stride c x b. At most
// kMaxAudioPlanes channels are listed.
struct AudioPlanes {
    std::vector<const void*> addresses;
    std::vector<uint32_t> sizes;
    std::vector<int32_t> strides;
};
AudioPlanes MakeAudioPlanes(const uint8_t* base, uint32_t samples, uint32_t channels,
                            uint32_t bytesPerSample);

class EncodeJob {
public:
    // Initialises COM for the calling thread, makes the push encoder and initialises it with
    // Sarnel's services, loads the preferences (the format and preset names) and becomes the current
    // job. compile is the host's record of this call; the hints describe its output record until
    // SetWorkingRecord names another.
    explicit EncodeJob(host::CompileRecord* compile);
    // Stops being the current job, uninitialises COM and saves the preferences.
    ~EncodeJob();
    EncodeJob(const EncodeJob&) = delete;
    EncodeJob& operator=(const EncodeJob&) = delete;

    host::CompileRecord* Compile() const { return compile_; }
    // The output record the hint services read (null: none); the caller keeps it alive.
    const uint8_t* WorkingRecord() const { return workingRecord_; }
    void SetWorkingRecord(const uint8_t* record) { workingRecord_ = record; }
    Tondrel::CPushEncoder* Encoder() const { return encoder_.get(); }
    PreferenceStore& Preferences() { return preferences_; }
    // The owner of Sarnel's own message boxes and dialogs: a window handle of the user-interface
    // stand-in, 0 for none.
    uint32_t ParentWindow() const { return parentWindow_; }
    void SetParentWindow(uint32_t window) { parentWindow_ = window; }
    JobNames& Names() { return names_; }
    // The output file's extension without its dot (empty: none), as the writer names it.
    std::u16string& Extension() { return extension_; }
    // The export range chosen in the save dialog: 0 the whole sequence or clip, 1 the work area or
    // in to out.
    int32_t ExportRange() const { return exportRange_; }
    void SetExportRange(int32_t range) { exportRange_ = range; }
    // The output path the save dialog accepted (narrow, ANSI code page); empty before.
    const std::string& ChosenPath() const { return chosenPath_; }

    // The save dialog's file-type filter: "<format>(*.<extension>)" and "*.<extension>", or
    // "All Files(*.*)" and "*.*" without a format name or extension; each text zero-terminated and
    // an empty text closing the list, at most 256 bytes.
    std::string BuildFileFilter() const;
    // Asks for the output file in the save dialog (owned by the parent window, else the active
    // window) until the path is shorter than 240 characters and its file name shorter than the
    // writer's longest (capability 0x1000000; none for a failure or "any"), showing message 11009
    // or 11010 and a shortened suggestion for a path that is not. 0 with ChosenPath() set, 1 for a
    // cancel (the chosen path stays as it was).
    int32_t ChooseOutputFile();

    // The encoder options dialog owned by the window, element group 1 enabled by the switch: on OK
    // the chosen preset's bytes become the job's and the encoder reads them, and the job takes the
    // dialog's format and preset names and the writer's extension. 1, with the job as it was, for
    // a cancel or a failure (the failure's text shown in a box owned by the parent window).
    int32_t RunOptionsDialog(uint32_t owner, bool enable);
    // The writer's file extension without its dot; empty when the encoder has no writer or none.
    std::u16string ReadFileExtension() const;

    // Keeps a copy of the preset bytes and has the encoder read the preset from it. kNoPreset, with
    // the encoder untouched, for a size of 0 or less or no bytes; else the encoder's result.
    Tondrel::VResult LoadPresetBytes(int32_t size, const void* bytes);
    const std::vector<uint8_t>& PresetBytes() const { return presetBytes_; }
    // The path, narrow in the ANSI code page, as the encoder's output.
    Tondrel::VResult SetOutputPath(const std::string& path);

    bool HasVideo() const;
    bool HasAudio() const;
    uint32_t VideoPasses() const;
    uint32_t AudioPasses() const;
    // The encoder's audio chunk in sample frames; kUnknownAudioChunk without audio.
    uint32_t AudioChunkSize();
    // True without audio or when the encoder cannot tell; else the interleaving capability (its
    // preferred value when it gives one, else bit 0 of its flags).
    bool UsesInterleavedAudio();
    void SetAudioChunk(uint32_t frames);
    // Stores the count and gives it (form 3) as the video and audio durations of the media present;
    // kVErrNotFound when the encoder has no input properties for one.
    Tondrel::VResult SetDurations(uint32_t frames);
    uint32_t FrameCount() const { return frameCount_; }

    // Bends the working record to the encoder's input capabilities (when negotiate is on) and gives
    // the result to the encoder as its video and audio input properties; a medium the record does
    // not export is removed from the encoder. The first failing answer is the result (the record
    // keeps the changes made before it): kVErrNotFound for no colour space with bit 7, no usable
    // sample size or a layout outside 1 to 3, kFieldOrderNotAccepted for field order 1, kMessageShown for a
    // channel layout the encoder cannot take (its message shown through the host).
    Tondrel::VResult SetInputProperties(uint8_t* record, bool negotiate);
    // Frame rate, frame size and, for the MPEG-2 formats, pixel aspect from the video codec's
    // capabilities and settings (for a codec that takes any size, "Windows Media" reads the size
    // from the video stream of the writer's profile, other formats from the codec's keys 1 and 2);
    // the capability answers' failures are the result.
    Tondrel::VResult AdaptVideoToCaps(uint8_t* record);
    // Sample type, interleaving, channel layout, sample rate and chunk from the audio capabilities.
    Tondrel::VResult AdaptAudioToCaps(uint8_t* record);

    // Writes the field order the output format implies into the record (at byte 585): 0 for the
    // MPEG-1, RealMedia and QuickTime formats; for MPEG-2 formats from the video codec's progressive
    // flag (key 416: 1 gives 0) and field order (key 323: 1 upper first gives 2, else 3); for
    // "Windows Media" from its interlaced flag (key 117: non-zero 3, zero 0). A failing read gives 0;
    // a key of another data type, or another format, leaves the record. Always 0.
    Tondrel::VResult SetFieldOrder(uint8_t* record);

    // Passes go to the encoder with their low 16 bits.
    Tondrel::VResult BeginWriting(uint32_t pass);
    Tondrel::VResult EndWriting(uint32_t pass);
    // One picture: the top row at address, size bytes, stride the signed step between rows.
    Tondrel::VResult WriteVideoFrame(const void* address, uint32_t size, int32_t stride, uint32_t frameIndex);
    // Interleaved samples timed by their offset at the working record's sample rate.
    Tondrel::VResult WriteAudioInterleaved(const void* address, uint32_t bytes, int64_t sampleOffset);
    // One plane list per channel as MakeAudioPlanes lays them out, timed as above.
    Tondrel::VResult WriteAudioPlanes(const uint8_t* base, uint32_t samples, uint32_t channels,
                                      uint32_t bytesPerSample, int64_t sampleOffset);

    // Shows the encoder's text for a status it answered, narrowed to the ANSI code page with "x" for
    // the characters it lacks: through the host's error suite (with the compile record's host value)
    // or in a box titled "Error" owned by the parent window. Nothing for kMessageShown (the message
    // was shown already), for a status the encoder has no text for, or, through the host, when no
    // error suite was acquired.
    void ReportError(Tondrel::VResult code, bool throughHost);

private:
    std::unique_ptr<Tondrel::CPushEncoder> encoder_;
    JobNames names_;
    PreferenceStore preferences_;
    std::vector<uint8_t> presetBytes_;
    host::CompileRecord* compile_ = nullptr;
    const uint8_t* workingRecord_ = nullptr;
    uint32_t parentWindow_ = 0;
    uint32_t frameCount_ = 0;
    std::u16string extension_;
    int32_t exportRange_ = 0;
    std::string chosenPath_;
};

} // namespace sarnel
