// The image's file-system flavours: single instances that make the UDF, ISO 9660 and Joliet reader objects.
#include "dvd/image/udf/ImageFileSystems.h"

#include <new>
#include <utility>

#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/files/api/fsapi/dvd/udf/UdfVolume.h"
#include "dvd/files/api/fsapi/iso9660/Iso9660DirEntry.h"
#include "dvd/files/api/fsapi/iso9660/Iso9660Volume.h"

namespace {

// A new object, or null when memory runs out (also inside its constructor).
template <class T, class... Args> T* MakeOrNull(Args&&... args) {
    // Only std::bad_alloc turns into null; any other exception from a constructor passes on to the
    // caller. When the constructor throws, the new expression itself frees the storage, so the
    // handler has nothing to delete.
    try {
        return new T(std::forward<Args>(args)...);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

BASE_VOLUME* UDFFileSystem::openVolume(rt_stream* source) {
    auto* volume = MakeOrNull<UDF_VOLUME>(source);
    // A volume whose bridge could not be made is no volume.
    if (volume != nullptr && volume->bridge() == nullptr) {
        // The caller gets null and could not release the half-made volume, so it is deleted here.
        delete volume;
        return nullptr;
    }
    return volume;
}
BASE_VOLUME* UDFFileSystem::createVolume(char) {
    // Null is the fixed answer of both createVolume forms; a volume comes only from openVolume and
    // its stream.
    return nullptr;
}
BASE_VOLUME* UDFFileSystem::createVolume() {
    return nullptr;
}
BASE_DIR_ENTRY* UDFFileSystem::createDirEntry() {
    return MakeOrNull<UDF_DIR_ENTRY>();
}
BASE_EXT_ATTR* UDFFileSystem::createExtAttr() {
    return MakeOrNull<UDF_EXT_ATTR>();
}

BASE_VOLUME* DVDFileSystem::openVolume(rt_stream* source) {
    // Unlike the UDF flavour, no bridge is checked: null here means only that memory ran out.
    return MakeOrNull<DVD_VOLUME>(source);
}
BASE_VOLUME* DVDFileSystem::createVolume(char) {
    return nullptr;
}
BASE_VOLUME* DVDFileSystem::createVolume() {
    return nullptr;
}
BASE_DIR_ENTRY* DVDFileSystem::createDirEntry() {
    return MakeOrNull<DVD_DIR_ENTRY>();
}
BASE_EXT_ATTR* DVDFileSystem::createExtAttr() {
    return nullptr;
}

BASE_VOLUME* JolietFileSystem::openVolume(rt_stream* source) {
    return MakeOrNull<JOLIET_VOLUME>(source);
}
BASE_VOLUME* JolietFileSystem::createVolume(char) {
    return nullptr;
}
BASE_VOLUME* JolietFileSystem::createVolume() {
    return nullptr;
}
BASE_DIR_ENTRY* JolietFileSystem::createDirEntry() {
    return MakeOrNull<JOLIET_DIR_ENTRY>();
}
BASE_EXT_ATTR* JolietFileSystem::createExtAttr() {
    return nullptr;
}

UDFFileSystem& GetUdfFileSystem() {
    // A function-local static is built by the first call, and the language makes that construction
    // happen once even with several threads.
    static UDFFileSystem instance;
    return instance;
}

DVDFileSystem& GetDvdFileSystem() {
    static DVDFileSystem instance;
    return instance;
}

JolietFileSystem& GetJolietFileSystem() {
    static JolietFileSystem instance;
    return instance;
}

void RegisterDvdFileSystem() {
    // The registry receives the address of the static object, which keeps its place until the
    // program ends, so no one may delete it.
    registerFileSystem(kVolumeTypeDvdHfsFile, &GetDvdFileSystem());
}

void RegisterUdfFileSystem() {
    registerFileSystem(kVolumeTypeUdf, &GetUdfFileSystem());
}

void RegisterJolietFileSystem() {
    registerFileSystem(kVolumeTypeJoliet, &GetJolietFileSystem());
}
