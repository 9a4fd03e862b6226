// The export-settings selector, whose dialogs leave the settings blob, and the export selector:
// the blob's preset and file set up an encode job, the input is agreed with the encoder, and pass
// by pass the host's rendered frames and audio are pushed into the encoder.
#pragma once

#include <cstdint>
#include <string>

namespace host {
struct SuiteAcquirer;
struct HostStandardParams;
struct CompileRecord;
struct RangeRecord;
} // namespace host

namespace sarnel {

// Messages of the run (string ids) shown through the host's error suite.
inline constexpr int32_t kMessageNothingToExport = 11001;
inline constexpr int32_t kMessageSettingsRefused = 11002;
inline constexpr int32_t kMessageAudioResetFailed = 11003;
inline constexpr int32_t kMessageRenderFailed = 11004;
inline constexpr int32_t kMessageAudioFailed = 11005;
inline constexpr int32_t kMessageExportFailed = 11006;

// What one pass p (from 1) of passes writes: audio and video, and whether the host's audio starts
// again before it (two audio passes, the last pass). The five MPEG format names write audio in
// pass 1 only; other formats write a medium in the last passes, as many as it has passes.
struct PassPlan {
    bool audio = false;
    bool video = false;
    bool resetAudio = false;
};
PassPlan PlanPass(const std::u16string& format, uint32_t pass, uint32_t passes, uint32_t videoPasses,
                  uint32_t audioPasses, bool exportVideo, bool exportAudio);

// Samples per audio write: the encoder's chunk, or for 0 and kUnknownAudioChunk (any) the samples
// per frame, truncated; at least 1 when there are samples at all (fewer samples than frames would
// otherwise make chunks of none, and the samples left after the frame loop would never be written).
uint32_t ExportAudioChunk(uint32_t encoderChunk, int64_t totalSamples, uint32_t frames);

// The suite of the name through the host's basic suite (null without one, or when the host
// refuses it).
const void* AcquireNamed(const host::SuiteAcquirer* basic, const char* name);

// The export selector over the host's compile record and the range of its second record (host time
// units): 0, 2 when the host or the user stopped it (or the progress answer of a pass's last frame,
// as the host gave it), 25 for a failure, each failure shown through the host. The compile record's
// settings blob must be the one the export-settings selector left; without one nothing is exported
// (message 11001, 25). The blob stays with the record. No exception leaves it.
int32_t RunExport(const host::HostStandardParams& parms, host::CompileRecord& compile,
                  const host::RangeRecord& range) noexcept;

inline constexpr int32_t kSettingsChosen = 0;
inline constexpr int32_t kSettingsCancelled = 2;
inline constexpr int32_t kSettingsFileRefused = 18;

// Frees the record's old blob (MqDisposePtr) first, then runs the options dialog and the save
// dialog owned by the host's main window; the chosen path goes to the host's file callback as a
// file record. kSettingsChosen with a new blob (the file record as the callback left it, the
// export range, the whole range, the preset bytes) and the path as the record's output file name;
// kSettingsCancelled for a cancelled or failed dialog (or host memory too short for the blob),
// kSettingsFileRefused when the callback answers non-zero or the host has none; the record then
// holds no blob and its output file name is left. The job's preferences are saved in every case.
int32_t RunExportSettings(const host::HostStandardParams& parms, host::CompileRecord& compile);

} // namespace sarnel
