// Local Windows servers: WIN98_LOCAL_SERVER (8-bit paths) and NT_LOCAL_SERVER (wide paths), drive scan and
// lookup.
#pragma once

#include <cstdint>

#include "dvd/files/api/fsapi/BaseServer.h"

class BASE_DIR_ENTRY;
class BASE_VOLUME;

// A network path given to a local server (-16074, kFsNetworkPath) and a path without a drive
// (-16049) are returned without being stored; a path with two backslashes in a row gives -16071.
// Both servers are constructed with server type 4 (ST_NT_LOCAL) and share the process-wide volume
// table of BASE_LOCAL_SERVER: a scan keeps the volume objects of drives that are still there, so
// entries and channels that hold them stay valid. No lock: scans and lookups run on one thread at
// a time.
//
// The virtual operations are declared in the slot order of BASE_LOCAL_SERVER.
class WIN98_LOCAL_SERVER : public BASE_LOCAL_SERVER {
public:
    WIN98_LOCAL_SERVER();

    // After checkInit: finds the volume of the system folder by name (exact case); failures of
    // reading the folder are logged as "getSystemVolume".
    int32_t getSystemVolume(BASE_VOLUME** volume) override;
    // Checks the 8-bit path, makes it absolute (260 bytes; longer gives -16021) and hands out a
    // new WIN98_DIR_ENTRY (count 0) that the caller owns from then on, even when a later step
    // fails. 0, or -16019 for a path that does not exist yet (the entry is usable for
    // createFile). `flags` is not used.
    int32_t lookup(const char* path, BASE_DIR_ENTRY** entry, uint32_t flags) override;
    // Rebuilds the shared table from the drive letters Windows reports: 'C' to 'Z' on the first
    // scan of the class in the process, 'A' to 'Z' on every later one. A drive already in the
    // table keeps its volume object; a volume whose drive went away is deleted when nobody holds
    // it, else unmounted. 0, or -16033 when a volume could not be made (the letters after it are
    // not listed, and "getVolumes:  Out of memory\n" goes to standard output).
    int32_t rescanVolumes() override;
    // The process's current folder; failures logged as "setWorkingDir", a null path -16071.
    int32_t setWorkingDir(const char* path) override;

    // Scans made by this class in the process.
    static int32_t scanCount() noexcept;
    // Makes the next scan of the class the first one again (tests of the first scan).
    static void resetScanCountForTesting() noexcept;
};

// The wide twin: lookup converts the 8-bit path (at most 1023 characters, else -16021) and runs
// lookupw; paths are used as given (never made absolute) and the entries made are NTFS_DIR_ENTRY.
class NT_LOCAL_SERVER : public BASE_LOCAL_SERVER {
public:
    NT_LOCAL_SERVER();

    // As WIN98_LOCAL_SERVER's, with a 1024-byte buffer.
    int32_t getSystemVolume(BASE_VOLUME** volume) override;
    int32_t lookup(const char* path, BASE_DIR_ENTRY** entry, uint32_t flags) override;
    // The checks of lookup on the wide path, the attributes of its long-path form (logged as
    // "lookupw"), a new NTFS_DIR_ENTRY handed out at once, the volume found by the path converted
    // to 8-bit (1024 bytes; longer gives -16021).
    int32_t lookupw(const char16_t* path, BASE_DIR_ENTRY** entry) override;
    // Volumes made are NTFS_VOLUME.
    int32_t rescanVolumes() override;
    int32_t setWorkingDir(const char* path) override;

    static int32_t scanCount() noexcept;
    static void resetScanCountForTesting() noexcept;
};

// Server factories of the registries: a new server (count 0), or null when memory runs out.
BASE_SERVER* MakeWin98LocalServer();
BASE_SERVER* MakeNtLocalServer();
