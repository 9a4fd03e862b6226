// The AVI writing filters of the video graph stand-in: the AVI Mux, which muxes its inputs' video
// and 16-bit PCM samples with libavformat's AVI muxer and sends the file's bytes downstream with their file
// positions as sample times, and the File Writer, which writes them at those positions into the file
// named through IFileSinkFilter (a Windows path).
#pragma once

#include "outside/dshow/FileSink.h"
#include "outside/dshow/MediaSubtypes.h"

namespace dshow {

// The mux's master stream and index choice, kept as set.
struct IConfigAviMux : IUnknown {
    virtual HRESULT SetMasterStream(int32_t stream) = 0;
    virtual HRESULT GetMasterStream(int32_t* stream) = 0;
    virtual HRESULT SetOutputCompatibilityIndex(int32_t oldIndex) = 0;
    virtual HRESULT GetOutputCompatibilityIndex(int32_t* oldIndex) = 0;

protected:
    ~IConfigAviMux() = default;
};

inline constexpr int32_t kInterleaveNone = 0, kInterleaveCapture = 1, kInterleaveFull = 2,
                         kInterleaveNoneBuffered = 3;

// Interleaving of the streams (kept as set: libavformat interleaves two streams by their times).
struct IConfigInterleaving : IUnknown {
    virtual HRESULT put_Mode(int32_t mode) = 0;
    virtual HRESULT get_Mode(int32_t* mode) = 0;
    virtual HRESULT put_Interleaving(const int64_t* leaving, const int64_t* preroll) = 0;
    virtual HRESULT get_Interleaving(int64_t* leaving, int64_t* preroll) = 0;

protected:
    ~IConfigInterleaving() = default;
};

inline constexpr uint32_t kFileOverwrite = 1;

// The file writer's open mode: kFileOverwrite empties an existing file, 0 writes over its bytes.
struct IFileSinkFilter2 : IFileSinkFilter {
    virtual HRESULT SetMode(uint32_t flags) = 0;
    virtual HRESULT GetMode(uint32_t* flags) = 0;

protected:
    ~IFileSinkFilter2() = default;
};

// clang-format off
inline constexpr GUID kIidIConfigAviMux      {0x5ACD6AA0, 0xF482, 0x11CE, {0x8B, 0x67, 0x00, 0xAA, 0x00, 0xA3, 0xF1, 0xA6}};
inline constexpr GUID kIidIConfigInterleaving{0xBEE3D220, 0x157B, 0x11D0, {0xBD, 0x23, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};
inline constexpr GUID kIidIFileSinkFilter2   {0x00855B90, 0xCE1B, 0x11D0, {0xBD, 0x4F, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};
inline constexpr GUID kClsidAviMux           {0xE2510970, 0xF137, 0x11CE, {0x8B, 0x67, 0x00, 0xAA, 0x00, 0xA3, 0xF1, 0xA6}};
inline constexpr GUID kClsidFileWriter       {0x8596E5F0, 0x0DA5, 0x11D0, {0xBD, 0x21, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};
inline constexpr Guid kSubtypeDvsd           {0x64737664, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
// clang-format on

// Puts the mux ("Input 01" and "Input 02" to "AVI Out") and the file writer ("in") in the class table
// (RegisterSystemClasses does).
void RegisterAviWriting();

} // namespace dshow
