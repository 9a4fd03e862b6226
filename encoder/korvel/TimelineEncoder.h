// The first phase of an export to DVD: the timeline's frames and audio pushed into the framework's
// push encoder, chapter times collected at markers, the codecs' files renamed to fixed names.
#pragma once

#include <cstdint>

#include "encoder/shared/InputRules.h"
#include "outside/encoder-framework/Services.h"

namespace Tondrel {
class CPushEncoder;
}

namespace korvel {

class ExportSession;

inline constexpr int32_t kEncodeDone = 3;   // the passes ran to their end (also after a cancel)
inline constexpr int32_t kEncodeFailed = 4; // encoding failed; the codecs' files are not renamed

// On the worker thread, with the session's encoder, settings, suites and compile record. An empty
// range fails.
int32_t EncodeTimeline(ExportSession& session);

// Adapt a private copy of the host's 621-byte output record to what the encoder takes; 0 or an
// error (a negative value ends encoding).
Tondrel::VResult FitVideoToEncoder(Tondrel::CPushEncoder& encoder, uint8_t* output);
Tondrel::VResult FitAudioToEncoder(Tondrel::CPushEncoder& encoder, uint8_t* output);
// Fits the output record (changed in place) and describes the source to the encoder; 0 on success.
Tondrel::VResult SetEncoderInputs(ExportSession& session, uint8_t* output, bool video, bool audio);
// The factor from the host's frames to the encoder's: the encoder's rate over the host's.
float FrameFactor(ExportSession& session, const uint8_t* output);

// Offsets of the output record (little-endian, packed).
inline constexpr size_t kOutExportVideo = encoder_shared::record::kExportVideo;
inline constexpr size_t kOutExportAudio = encoder_shared::record::kExportAudio;
inline constexpr size_t kOutVideoSubtype = encoder_shared::record::kVideoSubtype;
inline constexpr size_t kOutAudioSubtype = encoder_shared::record::kAudioSubtype;
inline constexpr size_t kOutWidth = encoder_shared::record::kWidth;
inline constexpr size_t kOutHeight = encoder_shared::record::kHeight;
inline constexpr size_t kOutRateValue = encoder_shared::record::kRateValue;
inline constexpr size_t kOutRateScale = encoder_shared::record::kRateScale;
inline constexpr size_t kOutFieldType = encoder_shared::record::kFieldOrder;
inline constexpr size_t kOutSampleRate = encoder_shared::record::kSampleRate; // 64-bit float
inline constexpr size_t kOutSampleType = encoder_shared::record::kSampleType;
inline constexpr size_t kOutChannelLayout = encoder_shared::record::kLayout;
inline constexpr size_t kOutChunkSize = encoder_shared::record::kChunk;
inline constexpr size_t kOutInterleaving = encoder_shared::record::kInterleaved;
inline constexpr uint32_t kSubtypeRaw = 0x52415720; // 'RAW '

double OutputDouble(const uint8_t* output, size_t offset);
void SetOutputDouble(uint8_t* output, size_t offset, double value);

} // namespace korvel
