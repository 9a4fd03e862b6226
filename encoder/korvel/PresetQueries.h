// Stateless questions about an encoder preset given as a stream: its media, bit rates, field order,
// name and codecs. None reports an error: each answers its default when the preset cannot be read.
#pragma once

#include <cstdint>

namespace Tondrel {
class CPort;
class IVCodecInfo;
} // namespace Tondrel

namespace korvel {

// True when the preset has no video, or video but no audio; false when it has both or cannot be
// loaded.
bool PresetLacksVideoOrAudio(Tondrel::CPort& stream);
// Audio and video rates in Mbit/s; 1.536 and 4.072 unless the preset says otherwise.
void PresetBitrates(Tondrel::CPort& stream, double* audio, double* video);
// True when the video "Bitrate Encoding" (property 31) is 0.
bool PresetIsVariableBitrate(Tondrel::CPort& stream);
// 0 without a "Field Order" property (323), 1 for upper field first, 2 otherwise (also unreadable).
int32_t PresetFieldOrder(Tondrel::CPort& stream);
// The preset's name, at most 256 characters and a terminator; nothing for a null buffer.
void PresetName(Tondrel::CPort& stream, char16_t* buffer);
// The name of the preset's codec of a media type (0 audio, 1 video) into 260 characters; empty
// when the preset cannot be loaded or lacks the codec.
void PresetCodecName(Tondrel::CPort& stream, uint32_t mediaType, char16_t* buffer);
// The preset's codec object of a media type with a reference for the caller; null when none. The
// caller releases it before the session ends (DropPresetCodecEncoders).
Tondrel::IVCodecInfo* PresetCodecInfo(Tondrel::CPort& stream, uint32_t mediaType);
// At the session's end, after every codec object handed out is released: frees what they needed.
void DropPresetCodecEncoders();

inline constexpr double kDefaultAudioRate = 1.536;
inline constexpr double kDefaultVideoRate = 4.072;

} // namespace korvel
