// A probe effect for the test host's tests: it keeps a global block with its module instance, defines
// one slider with a custom interface, keeps a 16-byte sequence block, renders the next frame of its
// input layer through the host's copy, writes its about text and draws a red square when asked.
#include <cstring>

#include "outside/jostrum/Effect.h"

using namespace jostrum;

namespace {

ErrorCode Render(InputRecord* in, World* output) {
    const HostCallbacks& host = *in->callbacks;
    ParamDef next;
    ErrorCode error = host.checkoutParam(in->effectRef, 0, in->currentTime + in->timeStep, in->timeStep,
                                         in->timeScale, &next);
    if (error != kErrNone) return error;
    error = host.copy(in->effectRef, &next.layer, output, nullptr, nullptr);
    const ErrorCode checkin = host.checkinParam(in->effectRef, &next);
    if (error == kErrNone) error = checkin;
    if (error == kErrNone) error = host.progress(in->effectRef, 1, 1);
    return error;
}

ErrorCode Draw(InputRecord* in, EventRecord* event) {
    gdi::HDC dc = nullptr;
    const ErrorCode error = in->callbacks->drawingDc(in->effectRef, event->context, &dc);
    if (error != kErrNone) return error;
    // A red square of 4 x 4 at the control's corner, through a DIB.
    gdi::BitmapInfoHeader header;
    header.size = sizeof header;
    header.width = 4;
    header.height = -4;
    header.planes = 1;
    header.bitCount = 32;
    uint32_t red[16];
    for (uint32_t& pixel : red) pixel = 0x00FF0000u;
    gdi::SetDIBitsToDevice(dc, event->frame.left, event->frame.top, 4, 4, 0, 0, 0, 4, red, &header,
                           gdi::kDibRgbColors);
    event->outFlags |= kEventOutHandled;
    return kErrNone;
}

} // namespace

extern "C" __attribute__((visibility("default"))) ErrorCode ProbeEntry(int32_t command, InputRecord* in,
                                                                       OutputRecord* out, ParamDef* params[],
                                                                       World* output,
                                                                       void* extra) __asm__("main");

ErrorCode ProbeEntry(int32_t command, InputRecord* in, OutputRecord* out, ParamDef* params[], World* output,
                     void* extra) {
    const HostCallbacks& host = *in->callbacks;
    switch (command) {
    case kCommandAbout:
        host.print(out->message, sizeof out->message, "%s %d", "probe", 7);
        return kErrNone;
    case kCommandGlobalSetup: {
        out->version = 0x10203;
        out->globalData = host.newHandle(8);
        if (out->globalData == nullptr) return kErrOutOfMemory;
        return host.platformData(in->effectRef, kPlatformModuleInstance, *out->globalData);
    }
    case kCommandGlobalSetdown:
        host.disposeHandle(out->globalData);
        out->globalData = nullptr;
        return kErrNone;
    case kCommandParamsSetup: {
        ParamDef slider;
        slider.type = kParamSlider;
        std::strcpy(slider.name, "Level");
        slider.id = 1;
        slider.slider.validMax = slider.slider.sliderMax = 10;
        slider.slider.defaultValue = slider.slider.value = 3;
        const ErrorCode error = host.addParam(in->effectRef, -1, &slider);
        if (error != kErrNone) return error;
        CustomUiInfo ui;
        ui.eventMask = kEventMaskEffectWindow;
        out->paramCount = 2;
        return host.registerUi(in->effectRef, &ui);
    }
    case kCommandSequenceSetup:
        out->sequenceData = host.newHandle(16);
        return out->sequenceData != nullptr ? kErrNone : kErrNoSequenceMemory;
    case kCommandSequenceSetdown:
        host.disposeHandle(out->sequenceData);
        out->sequenceData = nullptr;
        return kErrNone;
    case kCommandRender:
        return params[0]->layer.data != nullptr ? Render(in, output) : kErrFailed;
    case kCommandEvent:
        return Draw(in, static_cast<EventRecord*>(extra));
    default:
        return kErrNone;
    }
}
