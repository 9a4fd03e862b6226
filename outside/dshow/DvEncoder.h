// The system DV Video Encoder of the video graph stand-in: a filter whose "Input" takes 24-bit RGB
// video of 720 × 480 or 720 × 576 pixels (rows bottom-up) and whose "Output" gives DV frames ('dvsd',
// 120,000 or 144,000 bytes, the input's times) encoded by the DV codec module; its video format, DV
// format and resolution (IDVEnc) and, on systems whose encoder has it, the RGB-219 mode that says how it
// takes RGB input levels (IDVRGB219).
#pragma once

#include "outside/dshow/Graph.h"

#include <cstdint>

namespace dshow {

// Values of IDVEnc's video format, DV format and resolution.
inline constexpr int32_t kDvEncNtsc = 2000;
inline constexpr int32_t kDvEncPal = 2001;
inline constexpr int32_t kDvEncDvsd = 2007;
inline constexpr int32_t kDvEncFullResolution = 2012;

struct DvInfo;

struct IDVEnc : IUnknown {
    // Each output may be null; dvInfoWanted asks for the DV info record (not kept here: E_NOTIMPL).
    virtual HRESULT get_IFormatResolution(int32_t* videoFormat, int32_t* dvFormat, int32_t* resolution,
                                          uint8_t dvInfoWanted, DvInfo* info) = 0;
    // E_INVALIDARG for values other than the ones above; a DV info record is not taken (E_NOTIMPL).
    virtual HRESULT put_IFormatResolution(int32_t videoFormat, int32_t dvFormat, int32_t resolution,
                                          uint8_t dvInfoGiven, DvInfo* info) = 0;

protected:
    ~IDVEnc() = default;
};

struct IDVRGB219 : IUnknown {
    // Non-zero: RGB input runs from 16 to 235 (studio levels) rather than from 0 to 255.
    virtual HRESULT SetRGB219(int32_t on) = 0;

protected:
    ~IDVRGB219() = default;
};

// clang-format off
inline constexpr GUID kClsidDvVideoEnc {0x13AA3650, 0xBB6F, 0x11D0, {0xAF, 0xB9, 0x00, 0xAA, 0x00, 0xB6, 0x7A, 0x42}};
inline constexpr GUID kIidIDVEnc       {0x0CDED1AD, 0x4BEC, 0x4736, {0xBE, 0x4F, 0x89, 0xF0, 0x06, 0x9C, 0x8C, 0x32}};
inline constexpr GUID kIidIDVRGB219    {0x6F626A58, 0xDBDA, 0x46F6, {0xBF, 0xF0, 0x6C, 0xF8, 0xC3, 0x59, 0x8A, 0x79}};
// clang-format on

// Puts the encoder in the class table (RegisterSystemClasses does).
void RegisterDvVideoEncoder();

// Whether encoders made from now on offer IDVRGB219 (off at load, as on systems without it).
void SetDvEncoderRgb219(bool offered);

// What the most recent encoder was told, for tests: its format, DV format, resolution and RGB-219
// state (-1 until set).
struct DvEncoderSettings {
    int32_t videoFormat = kDvEncNtsc;
    int32_t dvFormat = kDvEncDvsd;
    int32_t resolution = kDvEncFullResolution;
    int32_t rgb219 = -1;
};
DvEncoderSettings LastDvEncoderSettings();

} // namespace dshow
