// The standard-parameters record's services and the host library's functions bound by name.
#include "media/support/HostServices.h"

#include "outside/host/HostRecords.h"
#include "outside/host/Ivrane.h"
#include "outside/win32/Modules.h"

#include <atomic>

namespace media {

// The initializer reads the current file before the body replaces it. Nested objects undo
// themselves in reverse order, so each one puts back the file its own constructor found.
ResourcesCurrent::ResourcesCurrent(int16_t file) : saved_(host::CurResFile()) {
    host::UseResFile(file);
}

ResourcesCurrent::~ResourcesCurrent() {
    host::UseResFile(saved_);
}

void* HostServices::GetClassData(uint32_t key) const {
    // Each pointer is tested before the next is followed, so the order of the tests matters. A
    // record with a callback table but a null classData in it stops at the third test.
    if (parms_ == nullptr || parms_->callbacks == nullptr || parms_->callbacks->classData == nullptr ||
        parms_->callbacks->classData->getClassData == nullptr)
        return nullptr;
    return parms_->callbacks->classData->getClassData(key);
}

bool HostServices::SetClassData(uint32_t key, void* block) const {
    if (parms_ == nullptr || parms_->callbacks == nullptr || parms_->callbacks->classData == nullptr ||
        parms_->callbacks->classData->setClassData == nullptr)
        return false;
    // The call gives back no status, so true says only that the host had a function to call.
    parms_->callbacks->classData->setClassData(key, block);
    return true;
}

const void* HostServices::AcquireSuite(const char* name, int32_t version) const {
    if (parms_ == nullptr || parms_->suites == nullptr || parms_->suites->utilities == nullptr)
        return nullptr;
    const host::SuiteAcquirer* acquirer = parms_->suites->utilities->suiteAcquirer;
    if (acquirer == nullptr || acquirer->acquireSuiteByName == nullptr) return nullptr;
    // Starts null so that a call reporting success without filling it still answers null.
    const void* suite = nullptr;
    if (acquirer->acquireSuiteByName(name, version, &suite) != host::kSuiteErrNone) return nullptr;
    return suite;
}

bool HostServices::SettingsQuery(int32_t selector, intptr_t* value) const {
    // A null value is refused here, before the host is asked to write through it.
    if (parms_ == nullptr || parms_->suites == nullptr || parms_->suites->utilities == nullptr ||
        parms_->suites->utilities->settingsQuery == nullptr || value == nullptr)
        return false;
    return parms_->suites->utilities->settingsQuery(selector, value) == host::kSuiteErrNone;
}

namespace hostlib {

namespace {

constexpr char kHostLibrary[] = "Marquel.dll";

enum Function {
    kGetClassData,
    kSetClassData,
    kGetMainWnd,
    kTraceEnabled,
    kTrace,
    kDisplayAssert,
    kFunctions
};
// Indexed by Function, so the order must follow the enum. A new function needs its enumerator
// before kFunctions and its name at the same position.
constexpr const char* kNames[kFunctions] = {"GetClassData",    "SetClassData", "GetMainWnd",
                                            "ZKLTraceEnabled", "ZKLTrace",     "ZKLDisplayAssert"};

// The library's handle (loaded once) and each function's address; a sentinel marks "looked up, missing".
std::atomic<void*> g_library{nullptr};
// Kept apart from the handle because a null handle alone can't tell "not tried" from "tried and
// failed". A failed load is therefore not repeated until ForgetForTesting.
std::atomic<bool> g_libraryTried{false};
std::atomic<void*> g_functions[kFunctions] = {};
void* const kMissing = reinterpret_cast<void*>(uintptr_t{1});

void* Library() {
    if (!g_libraryTried.exchange(true)) g_library = win32::LoadLibraryA(kHostLibrary);
    return g_library.load();
}

// A slot holds null before the first lookup, kMissing after a failed one, and otherwise the
// address. Callers see null for a missing function, never the sentinel.
void* Bound(Function function) {
    void* address = g_functions[function].load();
    if (address == nullptr) {
        void* library = Library();
        address = library != nullptr ? win32::GetProcAddress(library, kNames[function]) : nullptr;
        if (address == nullptr) address = kMissing;
        g_functions[function] = address;
    }
    return address == kMissing ? nullptr : address;
}

template <typename Signature> Signature As(Function function) {
    // Nothing checks the signature against the real function, so each caller must spell the exact
    // parameter and return types.
    return reinterpret_cast<Signature>(Bound(function));
}

} // namespace

bool LoadHostLibrary() {
    return Library() != nullptr;
}

intptr_t GetClassData(uint32_t key) {
    auto function = As<intptr_t (*)(uint32_t)>(kGetClassData);
    return function != nullptr ? function(key) : 0;
}

void SetClassData(uint32_t key, intptr_t value) {
    if (auto function = As<void (*)(uint32_t, intptr_t)>(kSetClassData)) function(key, value);
}

void* GetMainWnd() {
    auto function = As<void* (*)()>(kGetMainWnd);
    return function != nullptr ? function() : nullptr;
}

bool TraceEnabled(const char* category, int32_t volume) {
    auto function = As<uint8_t (*)(const char*, int32_t)>(kTraceEnabled);
    // The host answers with a byte, and whatever is not zero counts as true.
    return function != nullptr && function(category, volume) != 0;
}

void Trace(const char* message) {
    if (auto function = As<void (*)(const char*)>(kTrace)) function(message);
}

int32_t DisplayAssert(const char* title, const char* text, int32_t missingAnswer) {
    auto function = As<int32_t (*)(const char*, const char*)>(kDisplayAssert);
    return function != nullptr ? function(title, text) : missingAnswer;
}

void ForgetForTesting() {
    // The cached addresses point into the library, so they must be dropped together with the
    // handle; the next call then loads and looks up again.
    if (void* library = g_library.exchange(nullptr)) win32::FreeLibrary(library);
    g_libraryTried = false;
    for (auto& function : g_functions) function = nullptr;
}

} // namespace hostlib

} // namespace media
