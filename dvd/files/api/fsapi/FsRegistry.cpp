// The registries of file-system flavours and server factories, filled on first use.
#include "dvd/files/api/fsapi/FsRegistry.h"

#include <new>
#include <stdexcept>

#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/platform/base/system/Clock.h"

namespace {

// Keeps two process-wide tables, flavours indexed by volume type and factories indexed by server
// type, from which new directory entries and servers are made. Every registration and every search
// first runs its table's prepare step, which fills in the defaults once, so a caller's own
// registration lands after them and is not wiped. The running platform's flavour comes from a
// stored set of back ends: installed before the flavour table is first used, the set is only
// stored; installed later, it is registered at once.
constexpr int32_t kFileSystemCount = 20;
constexpr int32_t kServerCount = 11;

// Process-wide and unlocked, as the rest of the layer's shared state: the registries are filled
// at start-up, before threads use the layer.
struct Registries {
    BaseFileSystem* fileSystems[kFileSystemCount] = {};
    ServerFactory servers[kServerCount] = {};
    bool fileSystemsReady = false;
    bool serversReady = false;
    LocalFileSystems local;
};

Registries& TheRegistries() {
    static Registries registries;
    return registries;
}

// Entries 0, 4 and 10 until a flavour registers its own: the local server of the running platform.
BASE_SERVER* MakePlatformLocalServer() {
    const LocalFileSystems& local = TheRegistries().local;
    // Read from the stored back ends at each call, so a set installed after the server table was
    // prepared still takes effect here.
    const ServerFactory factory = IsWindowsNT() ? local.ntServerFactory : local.win98ServerFactory;
    return factory != nullptr ? factory() : nullptr;
}

void PrepareServers() {
    Registries& registries = TheRegistries();
    if (registries.serversReady) return;
    registries.serversReady = true;
    for (ServerFactory& entry : registries.servers) entry = nullptr;
    registries.servers[kServerTypePlatformLocal] = &MakePlatformLocalServer;
    registries.servers[kServerTypeNtLocal] = &MakePlatformLocalServer;
    registries.servers[kServerTypeWin98Local] = &MakePlatformLocalServer;
}

// The flavour of the running platform, with its server factory in the same step.
void RegisterPlatformFlavour() {
    const LocalFileSystems& local = TheRegistries().local;
    if (IsWindowsNT()) {
        // A null member leaves its slot as it was: without an NT factory, for example, slot 4 goes
        // on holding MakePlatformLocalServer from PrepareServers.
        if (local.ntFileSystem != nullptr) registerFileSystem(kVolumeTypeNtfs, local.ntFileSystem);
        if (local.ntServerFactory != nullptr) {
            registerServerFactory(kServerTypeNtLocal, local.ntServerFactory);
        }
    } else {
        if (local.win98FileSystem != nullptr) {
            registerFileSystem(kVolumeTypeWin98, local.win98FileSystem);
        }
        if (local.win98ServerFactory != nullptr) {
            registerServerFactory(kServerTypeWin98Local, local.win98ServerFactory);
        }
    }
}

void PrepareFileSystems() {
    Registries& registries = TheRegistries();
    if (registries.fileSystemsReady) return;
    // Must be set before the flavour is registered: registerFileSystem calls this function again,
    // and with the flag still clear the two would recurse without end.
    registries.fileSystemsReady = true;
    for (BaseFileSystem*& entry : registries.fileSystems) entry = nullptr;
    RegisterPlatformFlavour();
}

} // namespace

void registerFileSystem(int32_t volumeType, BaseFileSystem* flavour) {
    PrepareFileSystems();
    if (volumeType < 0 || volumeType >= kFileSystemCount) {
        throw std::out_of_range("indexing FileSystems");
    }
    TheRegistries().fileSystems[volumeType] = flavour;
}

BaseFileSystem* findFileSystem(int32_t volumeType) noexcept {
    PrepareFileSystems();
    if (volumeType < 0 || volumeType >= kFileSystemCount) return nullptr;
    return TheRegistries().fileSystems[volumeType];
}

BASE_DIR_ENTRY* createDirEntryOfType(int32_t volumeType) {
    BaseFileSystem* flavour = findFileSystem(volumeType);
    return flavour != nullptr ? flavour->createDirEntry() : nullptr;
}

void registerServerFactory(int32_t serverType, ServerFactory factory) {
    PrepareServers();
    if (serverType < 0 || serverType >= kServerCount) throw std::out_of_range("indexing Servers");
    TheRegistries().servers[serverType] = factory;
}

BASE_SERVER* createServer(int32_t serverType) noexcept {
    PrepareServers();
    if (serverType < 0 || serverType >= kServerCount) return nullptr;
    const ServerFactory factory = TheRegistries().servers[serverType];
    if (factory == nullptr) return nullptr;
    // The function is noexcept, so a factory may let only std::bad_alloc escape; an exception of
    // another type would end the program.
    try {
        return factory();
    } catch (const std::bad_alloc&) {
        return nullptr; // a factory that allocates with plain new: no server
    }
}

void installLocalFileSystems(const LocalFileSystems& backEnds) {
    Registries& registries = TheRegistries();
    registries.local = backEnds;
    // This replaces a flavour or factory that a caller registered earlier in the running
    // platform's slots.
    if (registries.fileSystemsReady) RegisterPlatformFlavour();
}
