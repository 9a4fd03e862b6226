// Enumerations that the stream schemas' accessors are typed with, declared with their 32-bit storage.
//
// Any stored number is kept and read back unchanged, also one that names no enumerator; the
// enumerators listed are the numbers the engine itself produces, stores by default or tests.
#pragma once

#include <cstdint>

#include "dvd/model/SchemaEnums.h"

// Picture aspect ratio: 2 marks 16:9 pictures; every other number counts as 4:3.
enum eAspectRatioType : uint32_t;
// 0 MPEG-1, 1 MPEG-2.
enum eMPEGType : uint32_t;
// video_format: 1 PAL (576 lines), 2 NTSC (480 lines).
enum eVideoFormatType : uint32_t;
// picture_structure minus one.
enum ePictureStruct : uint32_t;
// frame_rate_code: 1 23.976 ... 4 29.97 ... 8 60 pictures per second.
enum eMPEGFrameRateCode : uint32_t;
enum eChromaFormatType : uint32_t;
enum eColorPrimariesType : uint32_t;
enum eEncodeCompliance : uint32_t;
enum ePrecisionType : uint32_t;
enum eEncodeStyle : uint32_t;
enum eFilmContent : uint32_t;
enum eFieldFrameType : uint32_t;
enum eIntraVLCType : uint32_t;
enum eTelecineType : uint32_t;
enum eMPEGLevelType : uint32_t;
enum eMatrixCoefficientsType : uint32_t;
enum eMPEGEncoderPassType : uint32_t;
enum eMPEGProfileType : uint32_t;
enum eQScaleType : uint32_t;
enum eScanType : uint32_t;
enum eExternalInvTelecineType : uint32_t;
enum eEncodeStopAfterPass : uint32_t;
enum eTransferCharacteristicsType : uint32_t;
enum eVBRBitrateControl : uint32_t;
enum eEncodeVBREffort : uint32_t;
// Output audio format: 0 PCM, 2 MPEG audio; any other number sets up no audio conversion.
enum eAudioSelector : uint32_t;
// PCM sample layout: 1 passes samples through; every other number swaps them.
enum ePCMAudioFormat : uint32_t;
// Time-code mode: 2 "30 NDF", 3 "29.97 DF", 6 "PAL", 19 "29.97 NDF", 20 "30 DF".
enum tc_mode : uint32_t;

namespace M1ATypes {
// MPEG audio layer: 0 Layer I, 1 Layer II, 2 Layer III.
enum eMPEGAudioLayer : uint32_t;
} // namespace M1ATypes

namespace AC3Types {
enum CodingMode : uint32_t;
enum BitStreamModes : uint32_t;
enum CenterDownMix : uint32_t;
enum Characteristic : uint32_t;
enum RoomType : uint32_t;
enum SurroundMode : uint32_t;
enum SurroundDownMix : uint32_t;
} // namespace AC3Types

namespace Stream {
// Kind of file a stream was described from: 9 an elementary stream inside a program stream.
enum eStreamFileType : uint32_t;
} // namespace Stream
