// The two local file-system flavours (WIN98FileSystem, NTFileSystem) and their registration.
#pragma once

#include "dvd/files/api/fsapi/FsRegistry.h"

// Makes WIN98_VOLUME and WIN98_DIR_ENTRY objects (volume type 19). Single static instance
// (TheWin98FileSystem); new objects start with count 0; null when memory runs out.
class WIN98FileSystem final : public BaseFileSystem {
public:
    // Null: local volumes are not opened on byte streams.
    BASE_VOLUME* openVolume(rt_stream* source) override;
    // A new volume initialised for the drive letter.
    BASE_VOLUME* createVolume(char driveLetter) override;
    BASE_VOLUME* createVolume() override;
    BASE_DIR_ENTRY* createDirEntry() override;
    // Null.
    BASE_EXT_ATTR* createExtAttr() override;
};

// Makes NTFS_VOLUME and NTFS_DIR_ENTRY objects (volume type 14), as WIN98FileSystem.
class NTFileSystem final : public BaseFileSystem {
public:
    BASE_VOLUME* openVolume(rt_stream* source) override;
    BASE_VOLUME* createVolume(char driveLetter) override;
    BASE_VOLUME* createVolume() override;
    BASE_DIR_ENTRY* createDirEntry() override;
    BASE_EXT_ATTR* createExtAttr() override;
};

WIN98FileSystem& TheWin98FileSystem();
NTFileSystem& TheNtFileSystem();

// Plugs the local Windows back ends into the registries (installLocalFileSystems, FsRegistry.h):
// the running platform's flavour is registered (NT at 14 with NT_LOCAL_SERVER at 4, else 95/98
// at 19 with WIN98_LOCAL_SERVER at 10) and server type 0 makes the platform's local server. The
// engine's start-up calls it once, before the layer is used.
void InstallWindowsFileSystems();
