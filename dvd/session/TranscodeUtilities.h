// Pieces of the audio re-encode: the encoder the target parameters ask for, added to a filter net,
// and the WAV header of a PCM result.
#pragma once

#include <cstdint>
#include <utility>

class FileSpec;
class rt_stream;

namespace Stream {
class AudioEncParamsEditor;
}

namespace TesmarPipes {
class FilterNet;
struct IDataPin;
struct ODataPin;
} // namespace TesmarPipes

namespace TranscodeUtilities {

// Class codes of the imported results.
inline constexpr uint32_t kMPEGAudioClass = 0x30003;
inline constexpr uint32_t kWAVClass = 0x30001;
inline constexpr uint32_t kRawPCMClass = 0x30002;

// By the target's "AudioFormat" and "PCMFormat": 2, MPEG-1 Layer II at "AudioBitRate" and
// "AudioSamplingRate" (".mpeg", class 0x30003); 0 with "PCMFormat" 1, PCM passed through into a WAV
// file (".wav", 0x30001); 0 otherwise, PCM byte-swapped into raw big-endian samples of
// "AudioBitsPerChannel", "AudioSamplingRate" and "AudioChannels" (".bin", 0x30002). The encoder is
// added to the net (which owns it), `output` gets the extension and `importClass` the class, and the
// encoder's input and output pins are answered. Any other "AudioFormat" adds nothing, leaves both
// as they are and answers null pins. The encoders' configuration errors pass on.
std::pair<TesmarPipes::IDataPin*, TesmarPipes::ODataPin*>
BuildAudioEncodeChain(TesmarPipes::FilterNet& net, FileSpec& output, uint32_t& importClass,
                      Stream::AudioEncParamsEditor& target);

// The canonical 44-byte RIFF/WAVE header of PCM (format 1), little-endian, at the stream's write
// position: data size = channels x (bits / 8) x frames, RIFF size = data size + 36. Answers the
// stream's write result. The sizes are the header's 32-bit fields (their low 32 bits).
[[nodiscard]] int32_t WriteWavHeader(rt_stream& stream, uint32_t channels, uint32_t sampleRate, uint32_t bits,
                                     uint64_t frames);

} // namespace TranscodeUtilities
