// Morvith, the pan-and-zoom tool's global library: its exports over the library's parts, and the
// process attach and detach that run while the library is loaded and unloaded.
#include "video/panzoom/global/Morvith.h"

#include "outside/win32-ui/FileDialogs.h"
#include "outside/win32/Modules.h"
#include "video/panzoom/global/help/FxHelp.h"
#include "video/panzoom/global/image/ImageLoad.h"
#include "video/panzoom/global/image/PixConvert.h"
#include "video/panzoom/global/presets/TvFormats.h"
#include "video/panzoom/global/skin/ZuiSkin.h"
#include "video/panzoom/global/stage/Intercom.h"
#include "video/panzoom/global/stage/StageLoader.h"
#include "video/panzoom/global/text/RichText.h"

MORVITH_API int32_t FXSInitDll(morvith::FXSInitInfo* info) {
    return morvith::InitDll(info);
}

MORVITH_API int32_t FXSAllocateBuffer(FXSBuffer* buffer, uint32_t size) {
    return morvith::AllocateBuffer(buffer, size) ? 1 : 0;
}

MORVITH_API void FXSReleaseBuffer(FXSBuffer* buffer) {
    morvith::ReleaseBuffer(buffer);
}

MORVITH_API int32_t FXSLoadImageBuffer(FXSBuffer* buffer, const char* path) {
    return morvith::LoadImageBuffer(buffer, path) ? 1 : 0;
}

MORVITH_API gdi::BitmapObject* FXSLoadImage(const char* path) {
    return morvith::LoadImageBitmap(path);
}

MORVITH_API int32_t FXSGetOpenFileName(win32::OpenFileName* record) {
    return win32::GetOpenFileNameA(record) ? 1 : 0;
}

MORVITH_API int32_t FXSCheckVideoFormat(uint32_t frameSize, float* pixelAspect, uint16_t* underscan) {
    return morvith::CheckVideoFormat(frameSize, pixelAspect, underscan) ? 1 : 0;
}

MORVITH_API int32_t FXSRegisterScene(int32_t (*routine)(uint32_t), uint32_t userData, uint32_t flags) {
    return morvith::RegisterScene(routine, userData, flags);
}

MORVITH_API int32_t FXSRegisterStage(int32_t (*routine)(uint32_t), uint32_t userData, uint32_t flags) {
    return morvith::RegisterStage(routine, userData, flags);
}

MORVITH_API int32_t FXSDetectStage(char* path) {
    return morvith::DetectStage(path);
}

MORVITH_API void* FXSCreateStage(void* parameters) {
    return morvith::CreateStage(parameters);
}

MORVITH_API int32_t FXSDestroyStage(void* stage) {
    return morvith::DestroyStage(stage);
}

MORVITH_API int32_t FXSUpdateStage() {
    return morvith::UpdateStage();
}

MORVITH_API int32_t FXSSetRichText(uint32_t control, const char* rtf) {
    return morvith::SetRichText(control, rtf);
}

MORVITH_API int32_t FXSGetRichText(uint32_t control, char* buffer, int32_t size) {
    return morvith::GetRichText(control, buffer, size);
}

MORVITH_API gdi::BitmapObject* FXSRenderText(const morvith::FXSTextDesc* description, int32_t width,
                                             int32_t height) {
    return morvith::RenderText(description, width, height);
}

MORVITH_API intptr_t FxHelp(int32_t call, intptr_t server, intptr_t argument) {
    return morvith::FxHelpCall(call, server, argument);
}

namespace {

// Process attach. The pixel routine set and the skin library are settled first, as the library's
// static data would settle them (the order of that data across sources is not fixed: both are
// asked here again, and neither does its work twice).
__attribute__((constructor)) void MorvithAttach() {
    morvith::PixInit();
    zui::Bind();
    morvith::ProcessAttach(win32::ModuleOfAddress(reinterpret_cast<const void*>(&FXSInitDll)));
}

__attribute__((destructor)) void MorvithDetach() {
    morvith::ProcessDetach();
}

} // namespace
