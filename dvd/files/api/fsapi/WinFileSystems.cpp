// The local file-system flavours: factories of the Windows volumes and entries, and their registration.
#include "dvd/files/api/fsapi/WinFileSystems.h"

#include <new>

#include "dvd/files/api/fsapi/WinDirEntry.h"
#include "dvd/files/api/fsapi/WinLocalServer.h"
#include "dvd/files/api/fsapi/WinVolume.h"

// Makes the local Windows volumes and entries on request and hands both flavours to the registry.
// Each flavour pairs one volume class with its matching entry class and keeps no state of its own,
// so one shared instance can serve every caller. The accessors build that instance on first use.
BASE_VOLUME* WIN98FileSystem::openVolume(rt_stream*) {
    return nullptr;
}

BASE_VOLUME* WIN98FileSystem::createVolume(char driveLetter) {
    return new (std::nothrow) WIN98_VOLUME(driveLetter);
}

BASE_VOLUME* WIN98FileSystem::createVolume() {
    return new (std::nothrow) WIN98_VOLUME();
}

BASE_DIR_ENTRY* WIN98FileSystem::createDirEntry() {
    return new (std::nothrow) WIN98_DIR_ENTRY();
}

BASE_EXT_ATTR* WIN98FileSystem::createExtAttr() {
    return nullptr;
}

BASE_VOLUME* NTFileSystem::openVolume(rt_stream*) {
    return nullptr;
}

BASE_VOLUME* NTFileSystem::createVolume(char driveLetter) {
    return new (std::nothrow) NTFS_VOLUME(driveLetter);
}

BASE_VOLUME* NTFileSystem::createVolume() {
    return new (std::nothrow) NTFS_VOLUME();
}

BASE_DIR_ENTRY* NTFileSystem::createDirEntry() {
    return new (std::nothrow) NTFS_DIR_ENTRY();
}

BASE_EXT_ATTR* NTFileSystem::createExtAttr() {
    return nullptr;
}

// The flavour objects are never destroyed: entries made late in the process's exit may still
// ask for them.
WIN98FileSystem& TheWin98FileSystem() {
    // Initialised once even when threads race for the first call; a plain pointer has no
    // destructor to run at exit.
    static WIN98FileSystem* flavour = new WIN98FileSystem();
    return *flavour;
}

NTFileSystem& TheNtFileSystem() {
    static NTFileSystem* flavour = new NTFileSystem();
    return *flavour;
}

void InstallWindowsFileSystems() {
    // Both flavours are filled in whichever platform is running; installLocalFileSystems makes the
    // choice.
    LocalFileSystems local;
    local.ntFileSystem = &TheNtFileSystem();
    // Only the function's address is stored, so no server is made here.
    local.ntServerFactory = &MakeNtLocalServer;
    local.win98FileSystem = &TheWin98FileSystem();
    local.win98ServerFactory = &MakeWin98LocalServer;
    installLocalFileSystems(local);
}
