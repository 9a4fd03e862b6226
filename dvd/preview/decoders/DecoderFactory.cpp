// The decoder factories and the engine's factory list.
#include "dvd/preview/decoders/DecoderFactory.h"

#include "dvd/transcode/dshow/DirectShowDecoder.h"
#include "dvd/transcode/quicktime/QuickTimeDecoder.h"
#include "outside/quicktime/Startup.h"

#include <new>

namespace {

// Written only by engine start-up and shut-down, read in between: no lock.
std::vector<std::unique_ptr<DecoderFactory>> gFactories;
bool gQuickTimeReady = false;
void* gInstance = nullptr;

// How QuickTime finds a graphics exporter for BMP.
constexpr uint32_t kComponentFlagsMask = 0x20000000;

} // namespace

bool DecoderFactory::Initialize() {
    return true;
}

void DecoderFactory::Terminate() {}

void DecoderFactory::SetInstance(void* instance) {
    instance_ = instance;
}

std::unique_ptr<AVDecoderAPI>& DecoderFactory::CreateDecoder(std::unique_ptr<AVDecoderAPI>& decoder) {
    decoder.reset();
    return decoder;
}

bool DSDecoderFactory::Initialize() {
    return true;
}

void DSDecoderFactory::Terminate() {}

std::unique_ptr<AVDecoderAPI>& DSDecoderFactory::CreateDecoder(std::unique_ptr<AVDecoderAPI>& decoder) {
    decoder.reset(new (std::nothrow) DirectShowDecoder(instance_));
    return decoder;
}

bool QTDecoderFactory::Initialize() {
    if (gQuickTimeReady) return true;
    const bool media = qt::InitializeQTML(0) == qt::noErr;
    const bool movies = media && qt::EnterMovies() == qt::noErr;
    if (movies) {
        qt::ComponentDescription bmp;
        bmp.componentType = qt::GraphicsExporterComponentType;
        bmp.componentSubType = qt::kQTFileTypeBMP;
        bmp.componentManufacturer = 0;
        bmp.componentFlags = 0;
        bmp.componentFlagsMask = kComponentFlagsMask;
        gQuickTimeReady = qt::FindNextComponent(nullptr, &bmp) != nullptr;
    }
    if (!gQuickTimeReady) {
        if (movies) qt::ExitMovies();
        if (media) qt::TerminateQTML();
    }
    return gQuickTimeReady;
}

void QTDecoderFactory::Terminate() {
    if (!gQuickTimeReady) return;
    qt::ExitMovies();
    qt::TerminateQTML();
    gQuickTimeReady = false;
}

std::unique_ptr<AVDecoderAPI>& QTDecoderFactory::CreateDecoder(std::unique_ptr<AVDecoderAPI>& decoder) {
    decoder.reset(new (std::nothrow) QuickTimeDecoder(instance_));
    return decoder;
}

void BuildDecoderFactories() {
    // A factory that cannot be allocated is left out, as an unusable toolkit is.
    std::unique_ptr<DecoderFactory> quickTime(new (std::nothrow) QTDecoderFactory);
    if (quickTime != nullptr && quickTime->Initialize()) AddDecoderFactory(std::move(quickTime));
    std::unique_ptr<DecoderFactory> directShow(new (std::nothrow) DSDecoderFactory);
    if (directShow != nullptr && directShow->Initialize()) AddDecoderFactory(std::move(directShow));
}

void SetDecoderInstance(void* instance) {
    for (const auto& factory : gFactories) factory->SetInstance(instance);
    gInstance = instance;
}

void DestroyDecoderFactories() {
    for (const auto& factory : gFactories) factory->Terminate();
    gFactories.clear();
}

void AddDecoderFactory(std::unique_ptr<DecoderFactory> factory) {
    if (factory != nullptr) gFactories.push_back(std::move(factory));
}

const std::vector<std::unique_ptr<DecoderFactory>>& DecoderFactories() {
    return gFactories;
}

void* DecoderInstance() {
    return gInstance;
}
