// Re-encodes of one source stream's used span for the disc: video through the plug-in transcoder,
// audio through the decoders and a filter net, with the encoder choice and the WAV header of a PCM
// result.
#pragma once

#include <cstdint>
#include <utility>

class DVDSession;
class DVDStream;
class FileSpec;
class Tickler;
class rt_stream;

namespace Stream {
class AudioEncParamsEditor;
class MPVEPARAMEditor;
} // namespace Stream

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

// Re-encodes the span [in, out] seconds of the audio source into the folder `folder` (the file named
// after the folder, its extension made by BuildAudioEncodeChain) and imports the result as the first
// stream of `session`. Status text "Transcoding Audio" (the 'HLer' -3001 text) and the source's data
// path. The source is decoded by a decoder set of this call at the target's rate when its own rate is
// that rate (or the converter cannot be set up: the reason goes to standard output), else at its own
// rate through a sample-rate converter; WAV data is padded or its header rewritten (FinishWavData).
// A raw PCM result's stream gets the target's rate, bits and channels. Decoder, encoder, file and
// cancel errors pass on; an "AudioFormat" other than 0 and 2 throws KV_X ('DVer', -26571).
void TranscodeAudioStream(DVDStream& source, const DVDSession& session, const FileSpec& folder,
                          Stream::AudioEncParamsEditor& target, double in, double out,
                          const Tickler& tickler);

// Re-encodes the span [in, out] seconds of the video source into an MPEG video elementary stream
// (the file named after `folder` with ".m2v", in it) through the registry's current plug-in
// transcoder, and imports it as the first stream of `session` (class 0x10001). The transcoder takes
// the target's first static settings: NTSC unless "VIDEOFORMAT" is 1, MPEG-2 unless "MPEGFORMAT" is
// 0, "SRCHDIM" x "SRCVDIM", wide when "ASPECTRATIO" is 2, "PROGRESSIVESEQ" and "MEANBITRATE" (the
// parameters' defaults where the settings are missing; they are then created in `target`). Status
// texts "Transcoding Video" and "Importing Video" ('HLer' -3000 and -3002) with the source's data
// path; progress through the tickler, whose cancel ends the encode as KV_X ('DVer', -19012) with no
// output left behind. Afterwards the source's navigation is built. Without a transcoder registry the
// transcoder's KV_X ('KVer', 1) passes on, as do encoder, file and import errors (a failed encode
// removes its output file first).
void TranscodeVideoStream(DVDStream& source, const DVDSession& session, const FileSpec& folder,
                          Stream::MPVEPARAMEditor& target, double in, double out, const Tickler& tickler);

// Ends the WAV data written after a WriteWavHeader whose header starts at `headerStart`, with the
// stream's write position at the end of what the decoder delivered. Short of the `frames` the header
// declared, zero bytes are appended (writes of at most 1,024 bytes) up to that length; past them, the
// header is written again at `headerStart` with the whole frames delivered, so that its sizes match
// the final length (a part frame at the end is not counted), and the write position returns to the
// end. Answers the first failing write result, else 0.
[[nodiscard]] int32_t FinishWavData(rt_stream& stream, int64_t headerStart, uint32_t channels,
                                    uint32_t sampleRate, uint32_t bits, uint64_t frames);

} // namespace TranscodeUtilities
