// BASE_VOLUME: one mounted file system, with default answers for every volume operation.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/files/api/fsapi/BaseCommon.h"

class BASE_DIR_ENTRY;

// Feature bits of a volume (getFeatures).
inline constexpr uint32_t kVolumeFeatureLargeFiles = 0x01; // positions of 4 GiB and more
inline constexpr uint32_t kVolumeFeatureFileAccess = 0x08; // access information on files
inline constexpr uint32_t kVolumeFeatureFinderInfo = 0x80; // finder information

// The first value of getRPCID is always 0; the second comes from getRPCInfo.
struct FsRpcId {
    int32_t first;
    int32_t second;
};

// Operations marked "guarded" first run checkInit (see BASE_COMMON::guard); operations marked
// "not implemented" write the "not implemented" line (source "api\fsapi\base\base_volume", the
// volume type's name) and return setRetval(-16063). Out arguments named "out first" are set
// before anything can fail. The virtual operations are declared in their slot order.
class BASE_VOLUME : public BASE_COMMON, public COMMON_VOLUME {
public:
    // Root directory identifier 0, root parent identifier -1.
    explicit BASE_VOLUME(int32_t volumeType);
    BASE_VOLUME(int32_t volumeType, int32_t rootDirID, int32_t rootParentID);

    // 0: a volume may always be used.
    int32_t checkInit() override;
    // Guarded; not implemented.
    virtual int32_t setUserID(uint32_t userID);
    // Guarded; not implemented.
    virtual int32_t setGroupID(uint32_t groupID);
    // Reports -16052 when references are still counted.
    virtual ~BASE_VOLUME();
    // The feature word (kVolumeFeature...); 0 here.
    virtual uint32_t getFeatures();
    // False when checkInit fails; otherwise not implemented (-16063 stored) and false.
    virtual bool checkAttrib(uint32_t mask);
    // Out first 0; guarded; not implemented.
    virtual int32_t getVolRefNum(int16_t* refNum);
    // 0.
    virtual int32_t refresh();
    // Guarded; not implemented.
    virtual int32_t mount();
    // Guarded; not implemented.
    virtual int32_t purge();
    // 0 (back ends dismount and unlock the drive).
    virtual int32_t unmount();
    // 0 (back ends lock the drive).
    virtual int32_t lockVolume();
    // 0; only back ends give it meaning (the imager calls it around ejecting the medium).
    virtual int32_t unlockVolume();
    // The mounted flag (not guarded); 0.
    virtual int32_t isMounted(int32_t* mounted);
    // Guarded; 0.
    virtual int32_t checkReady();
    // Guarded; the stored name, at most capacity - 1 bytes, zero-filled up to capacity - 1.
    virtual int32_t getName(char* buffer, uint32_t capacity);
    // The 8-bit name (getName, 256 bytes) converted from the ANSI code page, at most
    // capacity - 1 units, zero-filled up to capacity - 1.
    virtual int32_t getNameW(char16_t* buffer, uint32_t capacity);
    // 0; no flavour of the engine gives it meaning.
    virtual int32_t spareOperation();
    // Guarded; the reserved value (0 in every volume of the engine).
    virtual int32_t getReserved(uint32_t* value);
    // Guarded; not implemented.
    virtual int32_t setAccess(uint32_t access);
    // Out first 0; guarded; not implemented.
    virtual int32_t isRemote(int32_t* remote);
    // Guarded; the removable flag.
    virtual int32_t isRemovable(int32_t* removable);
    // Guarded; with the auto-update flag set, refresh first (its failure is returned); then the
    // block size, total blocks, free blocks and the fourth value.
    virtual int32_t getCapacity(uint32_t* blockSize, uint32_t* totalBlocks, uint32_t* freeBlocks,
                                uint32_t* fourth);
    // Out first -1; guarded; not implemented.
    virtual int32_t getSCSIid(int32_t* id);
    // Not implemented (not guarded); null.
    virtual void* getDevice();
    // Outs first 0 and -1; guarded; not implemented.
    virtual int32_t getRPCInfo(int32_t* first, int32_t* second);
    // First word 0, second word the first value of getRPCInfo (its other value is discarded).
    virtual int32_t getRPCID(FsRpcId* id);
    // Forwards to getRootDir.
    virtual int32_t getRootFolder(BASE_DIR_ENTRY* entry);
    // getDirEntry of the root directory identifier.
    virtual int32_t getRootDir(BASE_DIR_ENTRY* entry);
    // Guarded; not implemented.
    virtual int32_t getDirEntry(int32_t dirID, BASE_DIR_ENTRY* entry);
    // Guarded; not implemented.
    virtual int32_t lookupUFID(uint32_t ufid, BASE_DIR_ENTRY* entry);
    // Out first 0; guarded; not implemented.
    virtual int32_t allocateBlocks(uint32_t firstBlock, uint32_t blockCount, uint32_t* allocated);
    // The sector layout of an image volume: header and trailer bytes around each 2048-byte sector.
    // Outs first 0; guarded; not implemented.
    virtual int32_t getSectorInfo(uint32_t* headerSize, uint32_t* trailerSize);
    // Sizes and copies of the header bytes (up to 12) and trailer bytes (up to 8). Outs first 0
    // (the first byte of each buffer); guarded; not implemented.
    virtual int32_t getSectorTags(uint32_t* headerSize, uint32_t* trailerSize, uint8_t* header,
                                  uint8_t* trailer);
    // Guarded; not implemented.
    virtual int32_t setSectorInfo(uint32_t headerSize, uint32_t trailerSize, const uint8_t* header,
                                  const uint8_t* trailer);
    // Out first 0; guarded; not implemented.
    virtual int32_t GetPartitionStart(uint32_t* start);
    // Out first 0; guarded; not implemented.
    virtual int32_t GetPartitionSize(uint32_t* size);
    // Guarded; not implemented.
    virtual int32_t getVolumePreformance(uint32_t* first, uint32_t* second);
    // Guarded; 0 (a second entry of checkReady).
    virtual int32_t checkReadyAgain();
    // Guarded; prints the volume's lines to standard output (below). Back ends print their own
    // lines after calling it. The indent is capped at 263 spaces.
    virtual int32_t dump(int32_t indent, bool recurse);

    // Guarded; the root directory and root parent identifiers.
    int32_t getRootIDs(int32_t* rootDirID, int32_t* rootParentID);
    // True when the feature word has any bit of the mask.
    bool checkFeature(uint32_t mask);
    int32_t getVolumeType() const noexcept { return volumeType; }

protected:
    // The "not implemented" line for the operation, then setRetval(-16063).
    int32_t notImplementedHere(const char* operation, int32_t line);

    bool autoUpdate = true; // getCapacity refreshes first
    int32_t mounted = 0;    // non-zero once mounted
    uint32_t blockSize = 0;
    std::string name; // as the back end stored it
    uint32_t reserved = 0;
    int32_t removable = 0; // non-zero for a medium that is not a fixed disk
    uint32_t totalBlocks = 0;
    uint32_t freeBlocks = 0;
    uint32_t fourthCapacity = 0;
    int32_t root_dirid = 0;
    int32_t root_parid = -1;
    int32_t volumeType = 0;
};
