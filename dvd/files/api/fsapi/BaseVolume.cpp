// BASE_VOLUME: default answers of the volume operations, name conversion and the volume dump.
#include "dvd/files/api/fsapi/BaseVolume.h"

#include <cstdio>
#include <cstring>

#include "dvd/files/api/fsapi/FsDump.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/files/api/fsapi/FsText.h"
#include "dvd/tree/diagnostics/DebugOutput.h"

namespace {
// Gives the operations of a volume their default answers. Some are served from stored fields, some
// simply report success, and the rest end in notImplementedHere, which logs the call and records
// the error. Many run guard first and return its failure before doing anything else. Several only
// forward, such as getRootFolder to getRootDir to getDirEntry, getNameW to getName and getRPCID to
// getRPCInfo, so a change to the inner operation shows in the outer one too.
constexpr const char* kVolumeSource = "api\\fsapi\\base\\base_volume";
} // namespace

BASE_VOLUME::BASE_VOLUME(int32_t type) : volumeType(type) {}

// Takes the root's IDs at construction; getRootDir passes root_dirid on to getDirEntry, and
// getRootIDs reports both.
BASE_VOLUME::BASE_VOLUME(int32_t type, int32_t rootDirID, int32_t rootParentID)
    : root_dirid(rootDirID), root_parid(rootParentID), volumeType(type) {}

BASE_VOLUME::~BASE_VOLUME() = default;

// Callers pass their own __LINE__, so the message names the place of the operation. The code is
// also stored through setRetval, which matters for callers such as getDevice that cannot return
// it.
int32_t BASE_VOLUME::notImplementedHere(const char* operation, int32_t line) {
    notImplemented(operation, kVolumeSource, line, __DATE__, __TIME__, VolumeTypeName(volumeType));
    return setRetval(kFsNotImplemented, false);
}

int32_t BASE_VOLUME::checkInit() {
    return kFsNoError;
}

int32_t BASE_VOLUME::setUserID(uint32_t) {
    if (const int32_t rc = guard()) return rc;
    return notImplementedHere("setUserID", __LINE__);
}

int32_t BASE_VOLUME::setGroupID(uint32_t) {
    if (const int32_t rc = guard()) return rc;
    return notImplementedHere("setGroupID", __LINE__);
}

// With no feature bits set, checkFeature answers false for every mask.
uint32_t BASE_VOLUME::getFeatures() {
    return 0;
}

// False stands for failure as well as for "no"; the reason is not part of the answer.
bool BASE_VOLUME::checkAttrib(uint32_t) {
    if (guard() != kFsNoError) return false;
    notImplementedHere("checkAttrib", __LINE__);
    return false;
}

// The out value is cleared before guard runs, so it is defined on the error paths too. The other
// operations here that preset their out values follow the same order.
int32_t BASE_VOLUME::getVolRefNum(int16_t* refNum) {
    *refNum = 0;
    if (const int32_t rc = guard()) return rc;
    return notImplementedHere("getVolRefNum", __LINE__);
}

// Succeeds without doing anything, so getCapacity with autoUpdate set simply goes on to the stored
// figures.
int32_t BASE_VOLUME::refresh() {
    return kFsNoError;
}

int32_t BASE_VOLUME::mount() {
    if (const int32_t rc = guard()) return rc;
    return notImplementedHere("mount", __LINE__);
}

int32_t BASE_VOLUME::purge() {
    if (const int32_t rc = guard()) return rc;
    return notImplementedHere("purge", __LINE__);
}

// Leaves `mounted` as it is, so isMounted gives the same answer afterwards.
int32_t BASE_VOLUME::unmount() {
    return kFsNoError;
}

int32_t BASE_VOLUME::lockVolume() {
    return kFsNoError;
}

int32_t BASE_VOLUME::unlockVolume() {
    return kFsNoError;
}

// Reports the stored state without guard and without asking the system.
int32_t BASE_VOLUME::isMounted(int32_t* isMountedOut) {
    *isMountedOut = mounted;
    return kFsNoError;
}

int32_t BASE_VOLUME::checkReady() {
    return guard();
}

// Parameters are checked before guard, so a bad buffer gives the parameter error in either case.
// When guard fails the buffer is left unwritten; BASE_SERVER::lookupVolumeByName clears its own
// beforehand.
int32_t BASE_VOLUME::getName(char* buffer, uint32_t capacity) {
    if (buffer == nullptr || capacity == 0) return setRetval(kFsParameterError, false);
    if (const int32_t rc = guard()) return rc;
    FsCopyName(buffer, capacity, name);
    return kFsNoError;
}

int32_t BASE_VOLUME::getNameW(char16_t* buffer, uint32_t capacity) {
    if (buffer == nullptr || capacity == 0) return setRetval(kFsParameterError, false);
    // Names pass through this buffer on their way to wide text, so at most 255 narrow characters
    // get through, however large the caller's buffer is.
    char narrow[256];
    if (const int32_t rc = getName(narrow, sizeof narrow)) {
        // getName may have written nothing, so the caller gets an empty string along with the
        // error.
        buffer[0] = u'\0';
        return rc;
    }
    FsCopyName(buffer, capacity, FsAnsiToWide(narrow));
    return kFsNoError;
}

int32_t BASE_VOLUME::spareOperation() {
    return kFsNoError;
}

// The out value is written only after guard succeeds; on failure it keeps the caller's content.
// isRemovable and getRootIDs work the same way.
int32_t BASE_VOLUME::getReserved(uint32_t* value) {
    if (const int32_t rc = guard()) return rc;
    *value = reserved;
    return kFsNoError;
}

int32_t BASE_VOLUME::setAccess(uint32_t) {
    if (const int32_t rc = guard()) return rc;
    return notImplementedHere("setAccess", __LINE__);
}

int32_t BASE_VOLUME::isRemote(int32_t* remote) {
    *remote = 0;
    if (const int32_t rc = guard()) return rc;
    return notImplementedHere("isRemote", __LINE__);
}

int32_t BASE_VOLUME::isRemovable(int32_t* isRemovableOut) {
    if (const int32_t rc = guard()) return rc;
    *isRemovableOut = removable;
    return kFsNoError;
}

int32_t BASE_VOLUME::getCapacity(uint32_t* blockSizeOut, uint32_t* totalOut, uint32_t* freeOut,
                                 uint32_t* fourthOut) {
    if (const int32_t rc = guard()) return rc;
    // With autoUpdate the figures are refreshed first. If that fails, the call returns before
    // writing any of the four values, so a caller never gets a partly filled set.
    if (autoUpdate) {
        if (const int32_t rc = refresh()) return rc;
    }
    *blockSizeOut = blockSize;
    *totalOut = totalBlocks;
    *freeOut = freeBlocks;
    *fourthOut = fourthCapacity;
    return kFsNoError;
}

// The preset is -1, not 0, and it is what the caller finds after this default, which always ends
// in an error.
int32_t BASE_VOLUME::getSCSIid(int32_t* id) {
    *id = -1;
    if (const int32_t rc = guard()) return rc;
    return notImplementedHere("getSCSIid", __LINE__);
}

// Does not run guard. Null is the only sign of failure the caller gets directly.
void* BASE_VOLUME::getDevice() {
    notImplementedHere("getDevice", __LINE__);
    return nullptr;
}

// Presets differ on purpose of use: getRPCID keeps the first value, 0, and drops the second, -1.
int32_t BASE_VOLUME::getRPCInfo(int32_t* first, int32_t* second) {
    *first = 0;
    *second = -1;
    if (const int32_t rc = guard()) return rc;
    return notImplementedHere("getRPCInfo", __LINE__);
}

// Fills the pair from a single value: `first` is always 0 and `second` takes the first result of
// getRPCInfo. With the default getRPCInfo the pair is therefore 0, 0 and the call returns an
// error.
int32_t BASE_VOLUME::getRPCID(FsRpcId* id) {
    id->first = 0;
    int32_t discarded = 0;
    return getRPCInfo(&id->second, &discarded);
}

int32_t BASE_VOLUME::getRootFolder(BASE_DIR_ENTRY* entry) {
    return getRootDir(entry);
}

// The root is looked up like any other directory, by its ID, so it works as soon as getDirEntry
// does.
int32_t BASE_VOLUME::getRootDir(BASE_DIR_ENTRY* entry) {
    return getDirEntry(root_dirid, entry);
}

int32_t BASE_VOLUME::getDirEntry(int32_t, BASE_DIR_ENTRY*) {
    if (const int32_t rc = guard()) return rc;
    return notImplementedHere("getDirEntry", __LINE__);
}

int32_t BASE_VOLUME::lookupUFID(uint32_t, BASE_DIR_ENTRY*) {
    if (const int32_t rc = guard()) return rc;
    return notImplementedHere("lookupUFID", __LINE__);
}

// Zero blocks are reported before any check, so a caller adding up allocations stays correct after
// a failure.
int32_t BASE_VOLUME::allocateBlocks(uint32_t, uint32_t, uint32_t* allocated) {
    *allocated = 0;
    if (const int32_t rc = guard()) return rc;
    return notImplementedHere("allocateBlocks", __LINE__);
}

int32_t BASE_VOLUME::getSectorInfo(uint32_t* first, uint32_t* second) {
    *first = 0;
    *second = 0;
    if (const int32_t rc = guard()) return rc;
    return notImplementedHere("getSectorInfo", __LINE__);
}

int32_t BASE_VOLUME::getSectorTags(uint32_t* first, uint32_t* second, uint8_t* third, uint8_t* fourth) {
    *first = 0;
    *second = 0;
    *third = 0;
    *fourth = 0;
    if (const int32_t rc = guard()) return rc;
    return notImplementedHere("getSectorTags", __LINE__);
}

int32_t BASE_VOLUME::setSectorInfo(uint32_t, uint32_t, const uint8_t*, const uint8_t*) {
    if (const int32_t rc = guard()) return rc;
    return notImplementedHere("setSectorInfo", __LINE__);
}

int32_t BASE_VOLUME::GetPartitionStart(uint32_t* start) {
    *start = 0;
    if (const int32_t rc = guard()) return rc;
    return notImplementedHere("GetPartitionStart", __LINE__);
}

int32_t BASE_VOLUME::GetPartitionSize(uint32_t* size) {
    *size = 0;
    if (const int32_t rc = guard()) return rc;
    return notImplementedHere("GetPartitionSize", __LINE__);
}

// Nothing is written to the two out values here, unlike in getSectorInfo, so they must not be read
// after an error.
int32_t BASE_VOLUME::getVolumePreformance(uint32_t*, uint32_t*) {
    if (const int32_t rc = guard()) return rc;
    return notImplementedHere("getVolumePreformance", __LINE__);
}

int32_t BASE_VOLUME::checkReadyAgain() {
    return guard();
}

// The second parameter is ignored: a volume prints only itself and does not descend into its
// directories. Servers call this with their own indent plus 6, which sets the volume's lines under
// theirs.
int32_t BASE_VOLUME::dump(int32_t indent, bool) {
    if (const int32_t rc = guard()) return rc;
    const FsDumpIndent pad(indent);
    const char* s = pad.text();
    DebugPrintf("%sBASE_VOLUME\n", s);
    DebugPrintf("%s   retval:             0x%08x\n", s, static_cast<uint32_t>(retval));
    DebugPrintf("%s   OSRetval:           0x%08x\n", s, static_cast<uint32_t>(OSRetval));
    DebugPrintf("%s   Volume Type:        %s\n", s, VolumeTypeName(volumeType));
    DebugPrintf("%s   autoUpdate:         %s\n", s, FsBoolText(autoUpdate));
    DebugPrintf("%s   fnoAccessors:       0x%08x\n", s, static_cast<uint32_t>(fnoAccessors));
    DebugPrintf("%s   mounted:            %s\n", s, FsBoolText(mounted != 0));
    DebugPrintf("%s   root_dirid:         0x%08x\n", s, static_cast<uint32_t>(root_dirid));
    DebugPrintf("%s   root_parid:         0x%08x\n", s, static_cast<uint32_t>(root_parid));
    // Asks getFeatures instead of printing a field, so the line shows the same bits that
    // checkFeature tests.
    DebugPrintf("%s   Volume Features:    0x%08x\n", s, getFeatures());
    return kFsNoError;
}

int32_t BASE_VOLUME::getRootIDs(int32_t* rootDirID, int32_t* rootParentID) {
    if (const int32_t rc = guard()) return rc;
    *rootDirID = root_dirid;
    *rootParentID = root_parid;
    return kFsNoError;
}

// One common bit is enough: features 4 with mask 6 give 4, hence true, although bit 2 is missing.
// A caller that needs several features together must test them one at a time. A mask of 0 gives
// false.
bool BASE_VOLUME::checkFeature(uint32_t mask) {
    return (getFeatures() & mask) != 0;
}
