// The stream class codes of a stream record's "StreamClassType" and the kind tests over them.
#pragma once

#include <cstdint>

#include "dvd/model/SchemaEnums.h"

namespace Stream {

// The upper 16 bits of a class code are the major kind: 1 video, 2 still image, 3 audio,
// 4 subpicture and subtitle, 5 highlight information; 0 is unknown.
inline constexpr eStreamClassType MakeStreamClass(uint32_t code) noexcept {
    return static_cast<eStreamClassType>(code);
}

inline constexpr eStreamClassType eStreamClassUnknown = MakeStreamClass(0x00000);
inline constexpr eStreamClassType eStreamClassVideo = MakeStreamClass(0x10000);
inline constexpr eStreamClassType eStreamClassMPEGVideo = MakeStreamClass(0x10001);
inline constexpr eStreamClassType eStreamClassMPVEncoder = MakeStreamClass(0x10002);
inline constexpr eStreamClassType eStreamClassMPEGMap = MakeStreamClass(0x10003);
inline constexpr eStreamClassType eStreamClassDirectShowVideo = MakeStreamClass(0x10004);
inline constexpr eStreamClassType eStreamClassQuickTimeVideo = MakeStreamClass(0x10005);
inline constexpr eStreamClassType eStreamClassDVVideo = MakeStreamClass(0x10006);
inline constexpr eStreamClassType eStreamClassStill = MakeStreamClass(0x20000);
inline constexpr eStreamClassType eStreamClassStillBMP = MakeStreamClass(0x20001);
inline constexpr eStreamClassType eStreamClassStillPSD = MakeStreamClass(0x20002);
inline constexpr eStreamClassType eStreamClassStillJPEG = MakeStreamClass(0x20003);
inline constexpr eStreamClassType eStreamClassStillTGA = MakeStreamClass(0x20004);
inline constexpr eStreamClassType eStreamClassStillPNG = MakeStreamClass(0x20005);
inline constexpr eStreamClassType eStreamClassStillTIFF = MakeStreamClass(0x20006);
inline constexpr eStreamClassType eStreamClassStillGIF = MakeStreamClass(0x20007);
inline constexpr eStreamClassType eStreamClassStillPICT = MakeStreamClass(0x20008);
inline constexpr eStreamClassType eStreamClassStillMPEG = MakeStreamClass(0x20009);
inline constexpr eStreamClassType eStreamClassAudio = MakeStreamClass(0x30000);
inline constexpr eStreamClassType eStreamClassAudioWAV = MakeStreamClass(0x30001);
inline constexpr eStreamClassType eStreamClassAudioPCM = MakeStreamClass(0x30002);
inline constexpr eStreamClassType eStreamClassAudioMPEG = MakeStreamClass(0x30003);
inline constexpr eStreamClassType eStreamClassAudioAC3 = MakeStreamClass(0x30004);
inline constexpr eStreamClassType eStreamClassAudioDTS = MakeStreamClass(0x30005);
inline constexpr eStreamClassType eStreamClassAudioAIFF = MakeStreamClass(0x30006);
inline constexpr eStreamClassType eStreamClassAudioPCMMap = MakeStreamClass(0x30007);
inline constexpr eStreamClassType eStreamClassAudioMPEGMap = MakeStreamClass(0x30008);
inline constexpr eStreamClassType eStreamClassAudioAC3Map = MakeStreamClass(0x30009);
inline constexpr eStreamClassType eStreamClassSPU = MakeStreamClass(0x40000);
inline constexpr eStreamClassType eStreamClassMultiSPU = MakeStreamClass(0x40001);
inline constexpr eStreamClassType eStreamClassOGT = MakeStreamClass(0x40002);      // no name of its own
inline constexpr eStreamClassType eStreamClassMultiOGT = MakeStreamClass(0x40003); // no name of its own
inline constexpr eStreamClassType eStreamClassHLI = MakeStreamClass(0x50000);

// The class code with its low 16 bits cleared.
inline constexpr uint32_t StreamMajorType(uint32_t classType) noexcept {
    return classType & 0xFFFF0000u;
}
inline constexpr bool IsVideoClass(uint32_t classType) noexcept {
    return classType >= 0x10000u && classType <= 0x1FFFFu;
}
inline constexpr bool IsAudioClass(uint32_t classType) noexcept {
    return classType >= 0x30000u && classType <= 0x3FFFFu;
}
// Video or still image.
inline constexpr bool IsVideoOrStillClass(uint32_t classType) noexcept {
    return classType >= 0x10000u && classType <= 0x2FFFFu;
}

} // namespace Stream
