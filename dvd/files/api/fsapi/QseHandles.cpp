// QSE_VOLUME and QSE_SERVER: counted client handles on volumes and servers.
#include "dvd/files/api/fsapi/QseHandles.h"

#include "dvd/files/api/fsapi/BaseDirEntry.h"
#include "dvd/files/api/fsapi/BaseServer.h"
#include "dvd/files/api/fsapi/BaseVolume.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/files/api/fsapi/FsHandle.h"
#include "dvd/files/api/fsapi/FsRegistry.h"
#include "dvd/platform/base/system/Clock.h"

namespace {

// Implements the volume and server handles as counted pointers: whatever a handle stores gets a
// reference through Hold and gives it back through FsReleaseObject. Calls go straight to the held
// object, and an empty handle answers with the same code as a failed allocation, so a caller can't
// tell the two apart by the result. Entries and volumes that come back through raw pointers are
// put into the caller's handle before the call returns, so the caller never handles a bare count.
constexpr int32_t kEmptyQseHandle = kFsOutOfMemory;

template <class T> void Hold(T* object) {
    if (object != nullptr) object->addReference();
}

// Assigns an entry handed out with no reference of its own (count 0 when new) into a handle.
void HandOver(FsHandle& handle, BASE_DIR_ENTRY* entry) {
    if (entry == nullptr) {
        handle.reset();
        return;
    }
    // The temporary reference keeps the entry alive while assign releases what the handle held
    // before. A new entry goes from 0 to 1 here, to 2 in assign and back to 1, leaving the handle
    // as sole owner; if the handle already held this entry, its count ends unchanged.
    entry->addReference();
    handle.assign(entry);
    FsReleaseObject(entry);
}

} // namespace

// ---- QSE_VOLUME

QSE_VOLUME::QSE_VOLUME(int32_t volumeType, rt_stream* source) {
    BaseFileSystem* flavour = findFileSystem(volumeType);
    if (flavour != nullptr) volume_ = flavour->openVolume(source);
    Hold(volume_);
}

QSE_VOLUME::QSE_VOLUME(const QSE_VOLUME& other) : COMMON_VOLUME(), volume_(other.volume_) {
    Hold(volume_);
}

QSE_VOLUME& QSE_VOLUME::operator=(const QSE_VOLUME& other) {
    assign(other.volume_);
    return *this;
}

QSE_VOLUME::~QSE_VOLUME() {
    reset();
}

void QSE_VOLUME::reset() {
    BASE_VOLUME* volume = volume_;
    // The member is cleared before the release, so the handle is already empty while the volume is
    // being destroyed.
    volume_ = nullptr;
    FsReleaseObject(volume);
}

void QSE_VOLUME::assign(BASE_VOLUME* volume) {
    // Without this test, assigning the volume a handle already holds with the only reference would
    // destroy it in reset and then store the dead pointer.
    if (volume == volume_) return;
    reset();
    volume_ = volume;
    Hold(volume_);
}

bool QSE_VOLUME::checkAttrib(uint32_t mask) {
    return volume_ != nullptr && volume_->checkAttrib(mask);
}

int32_t QSE_VOLUME::mount() {
    return volume_ != nullptr ? volume_->mount() : kEmptyQseHandle;
}

int32_t QSE_VOLUME::getName(char* buffer, uint32_t capacity) {
    return volume_ != nullptr ? volume_->getName(buffer, capacity) : kEmptyQseHandle;
}

int32_t QSE_VOLUME::isRemote(int32_t* remote) {
    return volume_ != nullptr ? volume_->isRemote(remote) : kEmptyQseHandle;
}

int32_t QSE_VOLUME::isRemovable(int32_t* removable) {
    return volume_ != nullptr ? volume_->isRemovable(removable) : kEmptyQseHandle;
}

int32_t QSE_VOLUME::getCapacity(uint32_t* blockSize, uint32_t* totalBlocks, uint32_t* freeBlocks,
                                uint32_t* fourth) {
    return volume_ != nullptr ? volume_->getCapacity(blockSize, totalBlocks, freeBlocks, fourth)
                              : kEmptyQseHandle;
}

int32_t QSE_VOLUME::GetPartitionStart(uint32_t* start) {
    return volume_ != nullptr ? volume_->GetPartitionStart(start) : kEmptyQseHandle;
}

int32_t QSE_VOLUME::unmount() {
    return volume_ != nullptr ? volume_->unmount() : kEmptyQseHandle;
}

int32_t QSE_VOLUME::lockVolume() {
    return volume_ != nullptr ? volume_->lockVolume() : kEmptyQseHandle;
}

int32_t QSE_VOLUME::unlockVolume() {
    return volume_ != nullptr ? volume_->unlockVolume() : kEmptyQseHandle;
}

int32_t QSE_VOLUME::getRootDir(FsHandle& root) {
    if (volume_ == nullptr) return kEmptyQseHandle;
    BaseFileSystem* flavour = findFileSystem(volume_->getVolumeType());
    BASE_DIR_ENTRY* entry = flavour != nullptr ? flavour->createDirEntry() : nullptr;
    if (entry == nullptr) return kFsOutOfMemory;
    // Held before the volume sees it, so that a reference taken and dropped during the call can't
    // bring the count back to 0 and destroy the entry.
    entry->addReference();
    const int32_t rc = volume_->getRootDir(entry);
    // Done whatever the result, so after a failed call `root` holds the new entry and no longer
    // its old one; the two early returns above leave `root` untouched.
    root.assign(entry);
    FsReleaseObject(entry);
    return rc;
}

// ---- QSE_SERVER

QSE_SERVER::QSE_SERVER(int32_t serverType) {
    // Type 0 is turned into 4 or 10 before the search, so a factory registered for that type is
    // used directly and slot 0 is not consulted.
    if (serverType == kServerTypePlatformLocal) {
        serverType = IsWindowsNT() ? kServerTypeNtLocal : kServerTypeWin98Local;
    }
    server_ = createServer(serverType);
    Hold(server_);
}

QSE_SERVER::QSE_SERVER(const QSE_SERVER& other) : COMMON_SERVER(), server_(other.server_) {
    Hold(server_);
}

QSE_SERVER& QSE_SERVER::operator=(const QSE_SERVER& other) {
    if (other.server_ != server_) {
        BASE_SERVER* old = server_;
        server_ = other.server_;
        // The new server is held before the old one is released, in case the old one held its last
        // other reference.
        Hold(server_);
        FsReleaseObject(old);
    }
    return *this;
}

QSE_SERVER::~QSE_SERVER() {
    BASE_SERVER* server = server_;
    server_ = nullptr;
    FsReleaseObject(server);
}

int32_t QSE_SERVER::lookup(const char* path, FsHandle& entry, uint32_t flags) {
    if (server_ == nullptr) return kEmptyQseHandle;
    BASE_DIR_ENTRY* found = nullptr;
    const int32_t rc = server_->lookup(path, &found, flags);
    // Runs on failure too: an entry for a missing path still reaches the caller, who can create
    // the file through it.
    HandOver(entry, found);
    return rc;
}

int32_t QSE_SERVER::lookupw(const char16_t* path, FsHandle& entry) {
    if (server_ == nullptr) return kEmptyQseHandle;
    BASE_DIR_ENTRY* found = nullptr;
    const int32_t rc = server_->lookupw(path, &found);
    HandOver(entry, found);
    return rc;
}

int32_t QSE_SERVER::lookupVolumeByName(QSE_VOLUME& volume, const char* name, bool rescan, bool exactCase) {
    if (server_ == nullptr) return kEmptyQseHandle;
    // The handle takes its reference before a rescan on another thread may drop the volume.
    const FsSharedTableLock held;
    BASE_VOLUME* found = nullptr;
    const int32_t rc = server_->lookupVolumeByName(&found, name, rescan, exactCase);
    // When no volume is found the handle keeps its old one, unlike lookup, which resets the entry
    // handle.
    if (found != nullptr) volume.assign(found);
    return rc;
}

int32_t QSE_SERVER::resolveAlias(FsHandle& target, const char* alias, uint32_t flags) {
    if (server_ == nullptr) return kEmptyQseHandle;
    BASE_DIR_ENTRY* found = nullptr;
    const int32_t rc = server_->resolveAlias(&found, alias, flags);
    // Here too, a null result leaves `target` as it was.
    if (found != nullptr) HandOver(target, found);
    return rc;
}

int32_t QSE_SERVER::releaseVolumes() {
    return server_ != nullptr ? server_->releaseVolumes() : kEmptyQseHandle;
}
