// The exports of the pan-and-zoom tool's global library Morvith, as its callers declare them when
// they bind them by name: the version handshake and the image buffers' allocation. Every export
// answers 1 for success and 0 for failure and keeps no error text.
#pragma once

#include "video/panzoom/global/image/FxsBuffer.h"
#include "video/panzoom/global/startup/Startup.h"

namespace gdi {
struct BitmapObject;
}
namespace win32 {
struct OpenFileName;
}
namespace morvith {
struct FXSTextDesc;
}

#include <cstdint>

#define MORVITH_API extern "C" __attribute__((visibility("default")))

// The handshake: 1 with the shared block for a record of size 20 and version 1.0 to 1.3, else 0 with
// the record untouched.
MORVITH_API int32_t FXSInitDll(morvith::FXSInitInfo* info);

// Allocates a buffer's pixels (size bytes, or with 0 the padded rows the record's size and format
// call for); 1 allocated, 0 not (the record unchanged).
MORVITH_API int32_t FXSAllocateBuffer(FXSBuffer* buffer, uint32_t size);
// Frees pixels FXSAllocateBuffer allocated, bottom-up buffers from the block's lowest address, and
// clears the pointer.
MORVITH_API void FXSReleaseBuffer(FXSBuffer* buffer);

// Decodes a still-image file into the buffer (see morvith::LoadImageBuffer); 1 loaded, 0 not.
MORVITH_API int32_t FXSLoadImageBuffer(FXSBuffer* buffer, const char* path);
// The file as a bottom-up 32-bit bitmap section the caller owns, or null.
MORVITH_API gdi::BitmapObject* FXSLoadImage(const char* path);
// The system's file-open dialog over the record, and its answer.
MORVITH_API int32_t FXSGetOpenFileName(win32::OpenFileName* record);

// The pixel aspect and underscan rectangle (left, top, right, bottom) of the first TV-format preset of
// the frame size (width in the low 16 bits, height in the high): 1 and both written, or 0 untouched.
MORVITH_API int32_t FXSCheckVideoFormat(uint32_t frameSize, float* pixelAspect, uint16_t* underscan);

// Registers (flags bit 0) or unregisters this process as the machine's scene or stage holder, with
// the shutdown routine another process's registration runs here first; 1 done, 0 not.
MORVITH_API int32_t FXSRegisterScene(int32_t (*routine)(uint32_t), uint32_t userData, uint32_t flags);
MORVITH_API int32_t FXSRegisterStage(int32_t (*routine)(uint32_t), uint32_t userData, uint32_t flags);

// The stage library: probing (a 256-byte path buffer or null), creating and destroying stages through
// it, and telling every process to reload it (see morvith::DetectStage and the functions beside it).
MORVITH_API int32_t FXSDetectStage(char* path);
MORVITH_API void* FXSCreateStage(void* parameters);
MORVITH_API int32_t FXSDestroyStage(void* stage);
MORVITH_API int32_t FXSUpdateStage();

// Rich text into and out of the caller's rich-edit control, and a text description rendered into a
// bottom-up 32-bit section the caller owns (see morvith::SetRichText and the functions beside it).
MORVITH_API int32_t FXSSetRichText(uint32_t control, const char* rtf);
MORVITH_API int32_t FXSGetRichText(uint32_t control, char* buffer, int32_t size);
MORVITH_API gdi::BitmapObject* FXSRenderText(const morvith::FXSTextDesc* description, int32_t width,
                                             int32_t height);

// The bubble-help service: create (0) and destroy (1) a help server, show a bubble (2), ask for a
// topic (3), show a tracking bubble (4); see morvith::FxHelpCall.
MORVITH_API intptr_t FxHelp(int32_t call, intptr_t server, intptr_t argument);
