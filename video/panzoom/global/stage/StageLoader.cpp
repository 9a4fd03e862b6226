// Choosing, loading and forwarding to the stage library.
#include "video/panzoom/global/stage/StageLoader.h"

#include "outside/win32/Modules.h"
#include "outside/win32/Registry.h"
#include "video/panzoom/global/settings/Settings.h"
#include "video/panzoom/global/stage/Intercom.h"
#include "video/panzoom/global/startup/Startup.h"

#include <atomic>
#include <cstring>
#include <string>

namespace morvith {

namespace {

constexpr const char* kCandidates[] = {"KOLVETRA", "PARDISK", "VENMORAL"};
constexpr uint32_t kPathBytes = 256;
constexpr uint32_t kStageNameBytes = 20;
constexpr uint32_t kOptionBytes = 64;

using TestStageEntry = int32_t (*)();
using EnumOptionsEntry = int32_t (*)(uint32_t, uint32_t, uint8_t*);
using InitStageEntry = int32_t (*)(FXSStageInit*);
using CreateStageEntry = void* (*)(void*);
using DestroyStageEntry = int32_t (*)(void*);

win32::HMODULE g_library = nullptr;
CreateStageEntry g_create = nullptr;
DestroyStageEntry g_destroy = nullptr;
uint32_t g_seenCounter = 0;

// "<DestDir>\Stages\<name>.DLL"; empty without an installation folder.
std::string StagePath(const char* name) {
    char folder[kPathBytes] = {};
    uint32_t size = sizeof folder - 1;
    if (!ReadMachineValue(win32::kRegSz, nullptr, "DestDir", folder, &size, nullptr)) return {};
    folder[sizeof folder - 1] = '\0';
    return std::string(folder) + "\\Stages\\" + name + ".DLL";
}

void CopyPath(char* buffer, const std::string& path) {
    const size_t length = path.size() < kPathBytes - 1 ? path.size() : kPathBytes - 1;
    std::memcpy(buffer, path.data(), length);
    buffer[length] = '\0';
}

bool ReadOptions(const char* name, uint8_t* options) {
    uint32_t size = kOptionBytes;
    return ReadUserValue(win32::kRegBinary, name, "StageData", options, &size, nullptr) &&
           size == kOptionBytes;
}

// The library's own defaults when it gives them, stored as the stage's options.
bool AskOptions(win32::HMODULE library, const char* name, uint8_t* options) {
    const auto enumOptions =
        reinterpret_cast<EnumOptionsEntry>(win32::GetProcAddress(library, "FXSEnumOptions"));
    if (enumOptions == nullptr || enumOptions(0, 0, options) == 0) return false;
    WriteUserValue(win32::kRegBinary, name, "StageData", options, kOptionBytes);
    return true;
}

bool LoadStage() {
    char name[kStageNameBytes + 1] = {};
    uint32_t size = kStageNameBytes;
    std::string path;
    if (ReadUserValue(win32::kRegSz, nullptr, "Stage", name, &size, nullptr)) {
        name[kStageNameBytes] = '\0';
        path = StagePath(name);
    } else {
        char detected[kPathBytes] = {};
        if (DetectStage(detected) == 0) return false;
        path = detected;
        size = kStageNameBytes;
        if (!ReadUserValue(win32::kRegSz, nullptr, "Stage", name, &size, nullptr)) return false;
        name[kStageNameBytes] = '\0';
    }
    if (path.empty()) return false;
    win32::HMODULE library = win32::LoadLibraryA(path.c_str());
    if (library == nullptr) return false;
    const auto create = reinterpret_cast<CreateStageEntry>(win32::GetProcAddress(library, "FXSCreateStage"));
    const auto destroy =
        reinterpret_cast<DestroyStageEntry>(win32::GetProcAddress(library, "FXSDestroyStage"));
    const auto init = reinterpret_cast<InitStageEntry>(win32::GetProcAddress(library, "FXSInitStage"));
    FXSStageInit record;
    record.size = kStageInitSize;
    if (!ReadOptions(name, record.options) && !AskOptions(library, name, record.options))
        std::memset(record.options, 0, sizeof record.options);
    record.sharedBlock = Shared().sharedBlock;
    record.registerStage = RegisterStage;
    g_library = library;
    g_create = create;
    g_destroy = destroy;
    if (create != nullptr && destroy != nullptr && init != nullptr && init(&record) != 0) return true;
    UnloadStage();
    return false;
}

} // namespace

int32_t DetectStage(char* path) {
    char own[kPathBytes];
    char* buffer = path != nullptr ? path : own;
    for (const char* name : kCandidates) {
        CopyPath(buffer, StagePath(name));
        win32::HMODULE library = buffer[0] != '\0' ? win32::LoadLibraryA(buffer) : nullptr;
        if (library == nullptr) continue;
        const auto test = reinterpret_cast<TestStageEntry>(win32::GetProcAddress(library, "FXSTestStage"));
        if (test == nullptr || test() == 0) {
            win32::FreeLibrary(library);
            continue;
        }
        uint8_t options[kOptionBytes] = {};
        if (!ReadOptions(name, options)) AskOptions(library, name, options);
        win32::FreeLibrary(library);
        WriteUserValue(win32::kRegSz, nullptr, "Stage", name, static_cast<uint32_t>(std::strlen(name) + 1));
        return 1;
    }
    buffer[0] = '\0';
    return 0;
}

void UnloadStage() {
    const bool taken = StageLock();
    if (g_library != nullptr) win32::FreeLibrary(g_library);
    g_library = nullptr;
    g_create = nullptr;
    g_destroy = nullptr;
    StageUnlock(taken);
}

void* CreateStage(void* parameters) {
    // Another process's update: reload before creating. The counter is a plain shared word.
    const uint32_t counter = std::atomic_ref<uint32_t>(Shared().stageUpdateCounter).load();
    if (counter != g_seenCounter) {
        UnloadStage();
        g_seenCounter = counter;
    }
    if (g_library == nullptr && !LoadStage()) return nullptr;
    return g_create != nullptr ? g_create(parameters) : nullptr;
}

int32_t DestroyStage(void* stage) {
    return g_destroy != nullptr ? g_destroy(stage) : 0;
}

int32_t UpdateStage() {
    std::atomic_ref<uint32_t>(Shared().stageUpdateCounter).fetch_add(1);
    return RegisterStage(nullptr, 0, 1);
}

} // namespace morvith
