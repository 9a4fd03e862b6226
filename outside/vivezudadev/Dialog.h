// The settings dialog library "mpg_dlg.dll" of the encoder library stand-in: its parameter block,
// the defaults it fills in and the settings files it reads.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vivezudadev {

// The parameter block: the settings record at its start, then the dialog's own values; the two a
// host reads are 32-bit little-endian at unaligned offsets.
inline constexpr size_t kDialogBlockSize = 1037;
inline constexpr size_t kDialogOnline = 1021;
inline constexpr size_t kDialogLevel = 1025;

// Ordinals of "mpg_dlg.dll" and their signatures (plain C calls).
inline constexpr uint16_t kOrdinalDialogDefaults = 8;
inline constexpr uint16_t kOrdinalReadSettings = 11;
using DialogDefaultsFunction = void (*)(uint8_t* block, uint32_t videoType, uint32_t pal);
using ReadSettingsFunction = uint32_t (*)(uint8_t* block, const char* path);

// Ordinal 8: the encoder library's defaults for the type and standard in the record, offline
// encoding at level 16 in the dialog's values, the rest of the block zero.
void FillDialogDefaults(uint8_t* block, uint32_t videoType, uint32_t pal);

// Ordinal 11: reads a settings file (a profile file at a Windows path) written by the dialog into
// the block filled with defaults. Its section "MPEG Video Settings" must name the standard the
// defaults were filled for ("Standard=NTSC" or "PAL"; a block whose frame-rate code is 3 is PAL);
// then every key present replaces its field: VideoType, Pulldown, NFrames, MFrames, AspectRatio,
// FrameRateCode, BitrateMode, VbvBufferSize, Profile, Level, ProgramSequence (integers),
// ConstantBitrate, MaximumBitrate, TargetBitrate, MinimumBitrate (bits per second) and the
// dialog's OnlineEncoding and EncodingLevel. 0 when read; 1 for a missing or unreadable file, one
// without the section or standard, or a standard other than the block's; the block is then as it
// was. A null block or path gives 1.
uint32_t ReadSettingsFile(uint8_t* block, const char* path);

} // namespace vivezudadev
