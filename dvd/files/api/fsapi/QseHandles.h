// Client handles on volumes and servers (QSE_VOLUME, QSE_SERVER) of the file-system access layer.
#pragma once

#include <cstdint>

#include "dvd/files/api/fsapi/BaseCommon.h"

class BASE_SERVER;
class BASE_VOLUME;
class FsHandle;
class rt_stream;

// A counted handle on a volume; copies share it, the last release destroys it. Every forwarder
// answers -16033 without a report when the handle is empty. No lock: one thread at a time.
class QSE_VOLUME : public COMMON_VOLUME {
public:
    QSE_VOLUME() noexcept = default;
    // The volume that the flavour of the type opens on the byte stream; empty when the type has
    // no flavour or the flavour opens none.
    QSE_VOLUME(int32_t volumeType, rt_stream* source);
    QSE_VOLUME(const QSE_VOLUME& other);
    QSE_VOLUME& operator=(const QSE_VOLUME& other);
    ~QSE_VOLUME();

    void reset();
    // No change for the same volume; otherwise releases the old one and holds the new one.
    void assign(BASE_VOLUME* volume);
    BASE_VOLUME* get() const noexcept { return volume_; }
    bool empty() const noexcept { return volume_ == nullptr; }

    // False when empty.
    virtual bool checkAttrib(uint32_t mask);
    int32_t mount();
    int32_t getName(char* buffer, uint32_t capacity);
    int32_t isRemote(int32_t* remote);
    int32_t isRemovable(int32_t* removable);
    int32_t getCapacity(uint32_t* blockSize, uint32_t* totalBlocks, uint32_t* freeBlocks, uint32_t* fourth);
    int32_t GetPartitionStart(uint32_t* start);
    int32_t unmount();
    int32_t lockVolume();
    int32_t unlockVolume();
    // A new empty entry of the volume's type filled with its root folder, assigned into `root`.
    int32_t getRootDir(FsHandle& root);

private:
    BASE_VOLUME* volume_ = nullptr; // counted
};

// A counted handle on a server. Each handle constructed with a type makes its own server object;
// copies share it. Every forwarder answers -16033 without a report when the handle is empty.
class QSE_SERVER : public COMMON_SERVER {
public:
    // Type 0 asks for the platform's local server: 4 on Windows NT, else 10. The server comes from
    // the server-factory registry; the handle is empty when there is none.
    explicit QSE_SERVER(int32_t serverType = 0);
    QSE_SERVER(const QSE_SERVER& other);
    QSE_SERVER& operator=(const QSE_SERVER& other);
    ~QSE_SERVER();

    BASE_SERVER* get() const noexcept { return server_; }
    bool empty() const noexcept { return server_ == nullptr; }

    // Resolves a full path; the entry the server hands out is assigned into `entry` (also when
    // the lookup fails; the handle is reset when there is none).
    int32_t lookup(const char* path, FsHandle& entry, uint32_t flags);
    virtual int32_t lookupw(const char16_t* path, FsHandle& entry);
    // The volume of the name (BASE_SERVER::lookupVolumeByName), assigned into `volume`.
    int32_t lookupVolumeByName(QSE_VOLUME& volume, const char* name, bool rescan, bool exactCase);
    int32_t resolveAlias(FsHandle& target, const char* alias, uint32_t flags);
    // Releases the local servers' shared volume table.
    int32_t releaseVolumes();

private:
    BASE_SERVER* server_ = nullptr; // counted
};
