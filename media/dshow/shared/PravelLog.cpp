// Pravel bound by name through the kernel stand-in's module loading.
#include "media/dshow/shared/PravelLog.h"

#include "outside/win32/DebuggerOutput.h"
#include "outside/win32/Modules.h"

namespace media::dshow {

namespace {

// Gives null for a missing export, so a bound pointer must be tested before it is called. Function
// must match the export's real signature, as the cast checks nothing.
template <typename Function> Function Bind(void* module, const char* name) {
    return reinterpret_cast<Function>(win32::GetProcAddress(module, name));
}

} // namespace

void PravelLog::Load(void* instance) {
    // A second call does nothing while the library is loaded; after a failed load module_ is still
    // null, so the next call tries again.
    if (module_ != nullptr) return;
    module_ = win32::LoadLibraryA("pravel.dll");
    if (module_ == nullptr) {
        win32::OutputDebugStringA(kPravelMissingText);
        return;
    }
    initialize_ = Bind<Initialize>(module_, "PravelInitialize");
    terminate_ = Bind<Terminate>(module_, "PravelTerminate");
    setLevel_ = Bind<SetLevel>(module_, "PravelSetLevel");
    getLevel_ = Bind<GetLevel>(module_, "PravelGetLevel");
    logA_ = Bind<LogA>(module_, "PravelLogMessageA");
    logW_ = Bind<LogW>(module_, "PravelLogMessageW");
    if (initialize_ != nullptr) initialize_(instance);
}

void PravelLog::Unload() {
    if (module_ == nullptr) return;
    // Must run before FreeLibrary, since the function's code lives in the library.
    if (terminate_ != nullptr) terminate_();
    win32::FreeLibrary(module_);
    *this = PravelLog();
}

bool PravelLog::Enabled(const char* category, int32_t threshold) const {
    // The level must exceed the threshold: level 3 passes threshold 2 but not 3.
    return module_ != nullptr && getLevel_ != nullptr && getLevel_(category) > threshold;
}

void PravelLog::Message(const char* category, int32_t level, const std::string& text) const {
    if (module_ == nullptr) return;
    if (logA_ != nullptr) {
        logA_(category, level, text.c_str());
    } else {
        // Without the export the text still reaches the debugger, but category and level are lost.
        win32::OutputDebugStringA(text.c_str());
    }
}

} // namespace media::dshow
