// In-process activation: the process's initialisation count, the class table that CoCreateInstance
// looks classes up in first, and the registry's class entries with the servers behind them.
#include "outside/com/Com.h"
#include "outside/com/Server.h"
#include "outside/win32/Registry.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace com {

namespace {

struct ClassEntry {
    GUID clsid;
    ClassFactoryFunction factory;
};

struct AnnouncedServer {
    std::string file;
    DllGetClassObjectFunction getClassObject;
};

struct ActivationState {
    std::mutex mutex;
    int32_t initialisations = 0; // of all threads
    std::map<std::thread::id, int32_t> threadInitialisations;
    std::vector<ClassEntry> classes;
    std::vector<AnnouncedServer> servers;
};

ActivationState& State() {
    static ActivationState state;
    return state;
}

// The server file that the registry names for the class; empty when the class is not registered.
std::string RegisteredServerFile(const GUID& clsid) {
    const std::string key = "CLSID\\" + GuidToString(clsid) + "\\InprocServer32";
    win32::HKey opened = nullptr;
    if (win32::RegOpenKeyExA(win32::kHKeyClassesRoot, key.c_str(), 0, win32::kKeyRead, &opened) != 0)
        return {};
    std::string file;
    uint32_t size = 0;
    uint32_t type = 0;
    if (win32::RegQueryValueExA(opened, nullptr, nullptr, &type, nullptr, &size) == 0 &&
        type == win32::kRegSz && size > 0 && size < 4096) {
        file.resize(size);
        if (win32::RegQueryValueExA(opened, nullptr, nullptr, nullptr,
                                    reinterpret_cast<uint8_t*>(file.data()), &size) != 0)
            file.clear();
        while (!file.empty() && file.back() == '\0') file.pop_back();
    }
    win32::RegCloseKey(opened);
    return file;
}

// The class factory entry of a server file: an announced server, else the file loaded (and kept
// loaded) and its exported DllGetClassObject.
DllGetClassObjectFunction ServerEntry(const std::string& file) {
    {
        ActivationState& state = State();
        std::lock_guard lock(state.mutex);
        for (const AnnouncedServer& server : state.servers) {
            if (server.file == file) return server.getClassObject;
        }
    }
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    return reinterpret_cast<DllGetClassObjectFunction>(dlsym(library, "DllGetClassObject"));
}

} // namespace

void AnnounceServer(const char* file, DllGetClassObjectFunction getClassObject) {
    if (file == nullptr) return;
    ActivationState& state = State();
    std::lock_guard lock(state.mutex);
    for (AnnouncedServer& server : state.servers) {
        if (server.file == file) {
            server.getClassObject = getClassObject;
            return;
        }
    }
    state.servers.push_back({file, getClassObject});
}

void WithdrawServer(const char* file, DllGetClassObjectFunction getClassObject) {
    if (file == nullptr) return;
    ActivationState& state = State();
    std::lock_guard lock(state.mutex);
    std::erase_if(state.servers, [&](const AnnouncedServer& server) {
        return server.file == file && server.getClassObject == getClassObject;
    });
}

std::string ModuleFileOf(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
    char resolved[PATH_MAX];
    if (realpath(info.dli_fname, resolved) == nullptr) return info.dli_fname;
    return resolved;
}

HRESULT CoInitialize(void* /*reserved*/) {
    ActivationState& state = State();
    std::lock_guard lock(state.mutex);
    ++state.initialisations;
    return state.threadInitialisations[std::this_thread::get_id()]++ == 0 ? kSOk : kSFalse;
}

void CoUninitialize() {
    ActivationState& state = State();
    std::lock_guard lock(state.mutex);
    const auto mine = state.threadInitialisations.find(std::this_thread::get_id());
    if (mine == state.threadInitialisations.end() || mine->second == 0) return;
    if (--mine->second == 0) state.threadInitialisations.erase(mine);
    --state.initialisations;
}

int32_t CoInitializeCountOfThread() {
    ActivationState& state = State();
    std::lock_guard lock(state.mutex);
    const auto mine = state.threadInitialisations.find(std::this_thread::get_id());
    return mine != state.threadInitialisations.end() ? mine->second : 0;
}

HRESULT CoCreateInstance(const GUID& clsid, IUnknown* outer, uint32_t context, const GUID& iid,
                         void** object) {
    if (object == nullptr) return kEPointer;
    *object = nullptr;
    ClassFactoryFunction factory = nullptr;
    {
        ActivationState& state = State();
        std::lock_guard lock(state.mutex);
        if (state.initialisations == 0) return kCoENotInitialized;
        if ((context & kClsctxInprocServer) == 0) return kRegdbEClassNotReg;
        for (const ClassEntry& entry : state.classes) {
            if (entry.clsid == clsid) factory = entry.factory;
        }
        if (factory != nullptr && outer != nullptr) return kClassENoAggregation;
    }
    if (factory == nullptr) {
        const std::string file = RegisteredServerFile(clsid);
        if (file.empty()) return kRegdbEClassNotReg;
        const DllGetClassObjectFunction entry = ServerEntry(file);
        if (entry == nullptr) return kRegdbEClassNotReg;
        IClassFactory* classFactory = nullptr;
        HRESULT result = entry(clsid, kIidIClassFactory, reinterpret_cast<void**>(&classFactory));
        if (Failed(result) || classFactory == nullptr) return Failed(result) ? result : kEUnexpected;
        result = classFactory->CreateInstance(outer, iid, object);
        classFactory->Release();
        if (Failed(result)) *object = nullptr;
        return result;
    }
    // The factory runs outside the table's lock: it may create further objects.
    const HRESULT result = factory(iid, object);
    if (Failed(result)) *object = nullptr;
    return result;
}

void RegisterInprocClass(const GUID& clsid, ClassFactoryFunction factory) {
    ActivationState& state = State();
    std::lock_guard lock(state.mutex);
    for (ClassEntry& entry : state.classes) {
        if (entry.clsid == clsid) {
            entry.factory = factory;
            return;
        }
    }
    state.classes.push_back({clsid, factory});
}

const GUID kIidIClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const GUID kIidIConnectionPointContainer = {
    0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
const GUID kIidIConnectionPoint = {
    0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

void UnregisterInprocClass(const GUID& clsid) {
    ActivationState& state = State();
    std::lock_guard lock(state.mutex);
    std::erase_if(state.classes, [&](const ClassEntry& entry) { return entry.clsid == clsid; });
}

void ResetForTesting() {
    ActivationState& state = State();
    std::lock_guard lock(state.mutex);
    state.initialisations = 0;
    state.threadInitialisations.clear();
    state.classes.clear();
    state.servers.clear();
}

} // namespace com
