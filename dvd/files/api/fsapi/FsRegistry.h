// File-system flavours and the registries that pick the classes the layer makes, by volume and server type.
#pragma once

#include <cstdint>

#include "dvd/files/api/fsapi/BaseCommon.h"

class BASE_DIR_ENTRY;
class BASE_EXT_ATTR;
class BASE_SERVER;
class BASE_VOLUME;
class rt_stream;

// Factory of the volumes, directory entries and extended attributes of one kind of file system.
// Flavour objects are single static instances, registered once and never destroyed. New objects
// start with a reference count of 0 (the taker adds its reference); an allocation failure
// answers null.
class BaseFileSystem : public COMMON_SERVER {
public:
    // A volume read from a disc or image byte stream; null where the flavour opens none (the local
    // flavours).
    virtual BASE_VOLUME* openVolume(rt_stream* source) = 0;
    // A volume for a drive letter (the local flavours).
    virtual BASE_VOLUME* createVolume(char driveLetter) = 0;
    virtual BASE_VOLUME* createVolume() = 0;
    // A new, empty entry (no volume yet).
    virtual BASE_DIR_ENTRY* createDirEntry() = 0;
    // Null except for flavours with extended attributes (the UDF reader).
    virtual BASE_EXT_ATTR* createExtAttr() = 0;

protected:
    BaseFileSystem() = default;
    ~BaseFileSystem() = default;
};

// Makes a new server object (count 0), or null when it cannot.
using ServerFactory = BASE_SERVER* (*)();

// The file-system registry: 20 entries, indexed by volume type 0..19. Registering replaces the
// entry (null clears it); a type outside 0..19 throws std::out_of_range("indexing FileSystems").
void registerFileSystem(int32_t volumeType, BaseFileSystem* flavour);
// The flavour of the type; null for a type outside 0..19 or without one (type 0 never has one).
BaseFileSystem* findFileSystem(int32_t volumeType) noexcept;
// A new, empty entry (count 0) from the type's flavour; null without a flavour or when it makes none.
BASE_DIR_ENTRY* createDirEntryOfType(int32_t volumeType);

// The server-factory registry: 11 entries, indexed by server type 0..10. A type outside 0..10
// throws std::out_of_range("indexing Servers").
void registerServerFactory(int32_t serverType, ServerFactory factory);
// A new server from the type's factory; null for a type outside 0..10, without a factory, or
// when the factory makes none.
BASE_SERVER* createServer(int32_t serverType) noexcept;

// The local Windows back ends plug in here: the single flavour object and the server factory of
// each twin. Null members are allowed (that twin is missing).
struct LocalFileSystems {
    BaseFileSystem* ntFileSystem = nullptr;     // NTFileSystem, volume type 14
    ServerFactory ntServerFactory = nullptr;    // makes an NT_LOCAL_SERVER
    BaseFileSystem* win98FileSystem = nullptr;  // WIN98FileSystem, volume type 19
    ServerFactory win98ServerFactory = nullptr; // makes a WIN98_LOCAL_SERVER
};

// The seam the local Windows back ends plug into. On its first use the file-system registry registers the
// flavour of the running platform (IsWindowsNT): on Windows NT the NT flavour at 14 with its server factory
// at 4, otherwise the 95/98 flavour at 19 with its factory at 10. The server registry starts with the
// platform factory at 0, 4 and 10, which picks the NT or the 95/98 factory by IsWindowsNT at each call. When
// the file-system registry is already in use, the platform's flavour is registered at once. Meant to run
// once, before the layer is used.
void installLocalFileSystems(const LocalFileSystems& backEnds);
