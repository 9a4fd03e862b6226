// Engine start and end through the engine's exports, found by name in the library loaded on first
// use (one load per process, kept until the process ends, as a delay-loaded library is).
#include "encoder/korvel/DiscBuilder.h"

#include <cstring>

#include "dvd/api/DravelAPI.h"
#include "outside/com/Com.h"
#include "outside/win32/Modules.h"

namespace korvel {

namespace {

win32::HMODULE EngineModule() {
    static win32::HMODULE module = nullptr;
    if (module == nullptr) module = win32::LoadLibraryA(kEngineLibrary);
    return module;
}

template <typename Function> Function EngineExport(const char* name) {
    win32::HMODULE module = EngineModule();
    return module != nullptr ? reinterpret_cast<Function>(win32::GetProcAddress(module, name)) : nullptr;
}

} // namespace

int32_t DiscBuilder::InitializeEngine() {
    comStarted_ = com::CoInitialize(nullptr) >= 0;
    const auto initialize = EngineExport<decltype(&DR_Initialize)>("DR_Initialize");
    const auto setName = EngineExport<decltype(&DR_SetApplicationName)>("DR_SetApplicationName");
    if (initialize == nullptr || setName == nullptr) {
        lastError_ = std::string("the engine library ") + kEngineLibrary + " cannot be loaded";
        started_ = true;
        return 1;
    }
    const int32_t result = initialize();
    char name[sizeof kApplicationName];
    std::memcpy(name, kApplicationName, sizeof name);
    setName(DR_String{name, uint32_t(std::strlen(name)), 0});
    started_ = true;
    if (result != 0) FetchEngineError();
    return result;
}

void DiscBuilder::FetchEngineError() {
    const auto lastError = EngineExport<decltype(&DR_GetLastErrorMessage)>("DR_GetLastErrorMessage");
    if (lastError == nullptr) return;
    char buffer[1024] = {};
    DR_String record{buffer, 1023, 0};
    lastError(&record);
    buffer[sizeof buffer - 1] = '\0';
    lastError_ = buffer;
}

void DiscBuilder::ShutdownEngine() {
    if (started_) {
        if (const auto deinitialize = EngineExport<decltype(&DR_Deinitialize)>("DR_Deinitialize"))
            deinitialize();
        started_ = false;
    }
    if (comStarted_) com::CoUninitialize();
    comStarted_ = false;
}

} // namespace korvel
