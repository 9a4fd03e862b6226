// The video compressors and the colour space converter of the video graph stand-in: compressor
// filters over libavcodec's Motion JPEG encoder, with the compression and compress-dialog interfaces
// a compressor may offer, registered in the video compressor category; and the system colour
// converter over libswscale, which turns one uncompressed video format into another.
#pragma once

#include "outside/dshow/Devices.h"
#include "outside/dshow/Graph.h"

#include <cstdint>
#include <string>

namespace dshow {

// Capabilities a compressor's output pin reports through IAMVideoCompression::GetInfo.
inline constexpr int32_t kCompressionCanQuality = 0x01;
inline constexpr int32_t kCompressionCanKeyFrame = 0x04;

// The compression settings of a compressor's output pin.
struct IAMVideoCompression : IUnknown {
    virtual HRESULT put_KeyFrameRate(int32_t rate) = 0;
    virtual HRESULT get_KeyFrameRate(int32_t* rate) = 0;
    // A fraction from 0 (lowest) to 1 (best).
    virtual HRESULT put_Quality(double quality) = 0;
    virtual HRESULT get_Quality(double* quality) = 0;
    // Each output may be null; the texts and their lengths are not given here (both null). The
    // defaults are written only when the compressor has them (the caller presets its own).
    virtual HRESULT GetInfo(char16_t* version, int32_t* versionLength, char16_t* description,
                            int32_t* descriptionLength, int32_t* defaultKeyFrameRate,
                            int32_t* defaultPFramesPerKey, double* defaultQuality, int32_t* capabilities) = 0;

protected:
    ~IAMVideoCompression() = default;
};

inline constexpr int32_t kCompressDialogConfig = 0x01;
inline constexpr int32_t kCompressDialogAbout = 0x02;
inline constexpr int32_t kCompressDialogQueryConfig = 0x04;
inline constexpr int32_t kCompressDialogQueryAbout = 0x08;

// A compressor's own configuration and about boxes and the state its configuration box edits.
struct IAMVfwCompressDialogs : IUnknown {
    // A query answers S_OK when the box exists (S_FALSE otherwise); a box shown answers S_OK.
    virtual HRESULT ShowDialog(int32_t dialog, intptr_t parent) = 0;
    // With a null state, *size is set to the state's size; else up to *size bytes are copied.
    virtual HRESULT GetState(void* state, int32_t* size) = 0;
    virtual HRESULT SetState(const void* state, int32_t size) = 0;

protected:
    ~IAMVfwCompressDialogs() = default;
};

// clang-format off
inline constexpr GUID kIidIAMVideoCompression    {0xC6E13343, 0x30AC, 0x11D0, {0xA1, 0x8C, 0x00, 0xA0, 0xC9, 0x11, 0x89, 0x56}};
inline constexpr GUID kIidIAMVfwCompressDialogs  {0xD8D715A3, 0x6E5E, 0x11D0, {0xB3, 0xF0, 0x00, 0xAA, 0x00, 0x37, 0x61, 0xC5}};
inline constexpr GUID kClsidColorSpaceConverter  {0x1643E180, 0x90F5, 0x11CE, {0x97, 0xD5, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
// clang-format on

// A stand-in compressor: "Input" takes uncompressed video of the formats it names, "Output" gives
// Motion JPEG ('MJPG') of the input's size and frame time, or of the format set through the output
// pin's IAMStreamConfig. withQuality: the output pin offers IAMVideoCompression with quality and
// key-frame control; withDialogs: the filter offers IAMVfwCompressDialogs with both boxes, whose
// state (4 bytes) is the quality the configuration box picks.
struct CompressorTraits {
    bool takesRgb = true; // 24- and 32-bit RGB
    bool takesYuy2 = false;
    bool withQuality = true;
    bool withDialogs = true;
};
IBaseFilter* MakeStandInCompressor(const CompressorTraits& traits);

// Puts the stand-in compressors in the video compressor category, in this order: "Stand-in MJPEG"
// ("mjpg", both interfaces, RGB), "Stand-in YUV MJPEG" ("mjpy", YUY2 only, no quality or dialogs),
// the system DV Video Encoder ("dvsd", under its class id, bound to the DV encoder of DvEncoder.h), and
// "Stand-in H.261" ("m261", a Motion JPEG compressor under that handler).
// ClearDevices removes them.
void AddStandInCompressors();

// Boxes shown through IAMVfwCompressDialogs since the last call, each "config" or "about".
std::string TakeShownCompressorBoxes();

// Puts the colour converter in the class table (RegisterSystemClasses does).
void RegisterVideoCompressors();

} // namespace dshow
