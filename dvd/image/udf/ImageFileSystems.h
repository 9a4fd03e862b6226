// The file-system flavours that read the volumes of a disc image: UDF (type 10), ISO 9660 (type 6) and Joliet
// (type 15).
#pragma once

#include "dvd/files/api/fsapi/FsRegistry.h"

// Each flavour exists once, made on first request and kept until the program ends; it holds no data.
// Objects it makes start with a count of 0 and belong to the caller; an allocation failure answers
// null. None of them makes a volume from a drive letter or without arguments.

// UDF_VOLUME over the stream, UDF_DIR_ENTRY, UDF_EXT_ATTR.
class UDFFileSystem : public BaseFileSystem {
public:
    BASE_VOLUME* openVolume(rt_stream* source) override;
    BASE_VOLUME* createVolume(char driveLetter) override;
    BASE_VOLUME* createVolume() override;
    BASE_DIR_ENTRY* createDirEntry() override;
    BASE_EXT_ATTR* createExtAttr() override;
};

// DVD_VOLUME over the stream, DVD_DIR_ENTRY; no extended attributes.
class DVDFileSystem : public BaseFileSystem {
public:
    BASE_VOLUME* openVolume(rt_stream* source) override;
    BASE_VOLUME* createVolume(char driveLetter) override;
    BASE_VOLUME* createVolume() override;
    BASE_DIR_ENTRY* createDirEntry() override;
    BASE_EXT_ATTR* createExtAttr() override;
};

// JOLIET_VOLUME over the stream, JOLIET_DIR_ENTRY; no extended attributes.
class JolietFileSystem : public BaseFileSystem {
public:
    BASE_VOLUME* openVolume(rt_stream* source) override;
    BASE_VOLUME* createVolume(char driveLetter) override;
    BASE_VOLUME* createVolume() override;
    BASE_DIR_ENTRY* createDirEntry() override;
    BASE_EXT_ATTR* createExtAttr() override;
};

UDFFileSystem& GetUdfFileSystem();
DVDFileSystem& GetDvdFileSystem();
JolietFileSystem& GetJolietFileSystem();

// Enter the flavour in the file-system registry: DVD under 6 ("VT_DVD_HFS_FILE"), UDF under 10
// ("VT_UDF"), Joliet under 15 ("VT_JOLIET"). Registering again puts the same instance back.
void RegisterDvdFileSystem();
void RegisterUdfFileSystem();
void RegisterJolietFileSystem();
