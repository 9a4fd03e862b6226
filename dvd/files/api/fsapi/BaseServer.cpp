// BASE_SERVER and BASE_LOCAL_SERVER: default answers, volume lookup by name, shared volume table, dumps.
#include "dvd/files/api/fsapi/BaseServer.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "dvd/files/PathText.h"
#include "dvd/files/api/fsapi/BaseVolume.h"
#include "dvd/files/api/fsapi/FsDump.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/files/api/fsapi/FsText.h"
#include "dvd/tree/diagnostics/DebugOutput.h"

namespace {

// Supplies default behaviour for volume servers and keeps one volume table shared by the local
// servers of the process. BASE_SERVER answers many operations through notImplementedHere and has a
// table of its own; BASE_LOCAL_SERVER sends the table operations to the shared one instead. A name
// lookup goes from lookupVolumeByName to getVolumes, which in a local server runs rescanVolumes on
// request or while the count is 0. Slots hold counted references but pointers handed out carry
// none, so the lock must span finding a volume and taking a reference to it.
constexpr const char* kServerSource = "api\\fsapi\\base\\base_server";
constexpr const char* kLocalServerSource = "api\\fsapi\\base\\base_local_server";
// Room for 31 characters and the terminator.
constexpr uint32_t kServerVolumeNameCapacity = 32;
constexpr std::size_t kMaxServerName = 32;

// The shared table of the local servers; null until a typed local server is constructed, and
// again after releaseVolumes. Both only under SharedTableMutex.
BASE_VOLUME** gSharedVolumes = nullptr;
// Kept apart from the slots: setVolume does not change it, and a slot below the count may still be
// null, so loops over the table test each pointer.
int32_t gSharedCount = 0;

// Recursive because locked operations nest: lookupVolumeByName holds the lock while getVolumes
// takes it again, and a plain mutex would deadlock there. Being local to the function, it is built
// on first use, whichever static object asks first.
std::recursive_mutex& SharedTableMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

// The shared table, allocated empty when there is none; null only when memory runs out.
BASE_VOLUME** EnsureSharedTable() {
    // The caller holds the table lock, otherwise two threads could both see null and allocate.
    if (gSharedVolumes == nullptr) {
        // The trailing parentheses set every slot to null. ReplaceVolume reads the old slot value
        // and releases it, so an uninitialised pointer here would be fatal.
        gSharedVolumes = new (std::nothrow) BASE_VOLUME*[kFsMaxServerVolumes]();
        gSharedCount = 0;
    }
    return gSharedVolumes;
}

// Releases the shared table when the engine's static objects are destroyed (the mutex, a
// function-local static made before this object, outlives it).
struct SharedTableRelease {
    ~SharedTableRelease() {
        // The default constructor is chosen because it leaves the table alone; the one taking a
        // type would allocate a table just to have it freed.
        BASE_LOCAL_SERVER temporary;
        (void)temporary.releaseVolumes();
    }
} gSharedTableRelease;

// Puts `volume` into `slot`, holding it; the old volume there is released.
void ReplaceVolume(BASE_VOLUME*& slot, BASE_VOLUME* volume) {
    // Storing the same volume again leaves its reference count unchanged.
    if (slot == volume) return;
    BASE_VOLUME* old = slot;
    // The slot gets its new value before the old volume is released, so it no longer points to the
    // old one if that release destroys it.
    slot = volume;
    if (volume != nullptr) volume->addReference();
    FsReleaseObject(old);
}

// Folds a to z only, independent of locale: 'a' (97) becomes 'A' (65). Other bytes pass through,
// so accented letters match only when their bytes are identical.
char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

} // namespace

// Blocks while another thread holds the lock; on a thread that already holds it, this just adds a
// level, which the matching destructor takes off again.
FsSharedTableLock::FsSharedTableLock() {
    SharedTableMutex().lock();
}

FsSharedTableLock::~FsSharedTableLock() {
    SharedTableMutex().unlock();
}

// ---- BASE_SERVER

BASE_SERVER::BASE_SERVER(int32_t type) : serverType(type) {}

// Covers the server's own table only. Shared volumes survive the end of a local server and go in
// BASE_LOCAL_SERVER::releaseVolumes.
BASE_SERVER::~BASE_SERVER() {
    for (BASE_VOLUME*& volume : volumes) {
        FsReleaseObject(volume);
        volume = nullptr;
    }
}

// Callers pass their own __LINE__, so the message points at the operation and not at this helper.
// A null source selects the BASE_SERVER text.
int32_t BASE_SERVER::notImplementedHere(const char* operation, int32_t line, const char* source) {
    notImplemented(operation, source != nullptr ? source : kServerSource, line, __DATE__, __TIME__,
                   ServerTypeName(serverType));
    return setRetval(kFsNotImplemented, false);
}

int32_t BASE_SERVER::checkInit() {
    return kFsNoError;
}

int32_t BASE_SERVER::getServerType() {
    return serverType;
}

// The answer is written before guard runs, so it is false even when guard reports an error.
int32_t BASE_SERVER::serverFlag(bool* answer) {
    *answer = false;
    return guard();
}

// numVols is not updated here, and dump goes by numVols when it walks the table.
int32_t BASE_SERVER::setVolume(int32_t index, BASE_VOLUME* volume) {
    if (index < 0 || index >= kFsMaxServerVolumes) return setRetval(kFsParameterError, false);
    ReplaceVolume(volumes[index], volume);
    return kFsNoError;
}

int32_t BASE_SERVER::init(const char*, uint32_t) {
    return notImplementedHere("init", __LINE__);
}

int32_t BASE_SERVER::init(const char16_t*, const char*, const char*, uint32_t, uint32_t, uint32_t) {
    return notImplementedHere("init", __LINE__);
}

int32_t BASE_SERVER::init(const char*, const char*, const char*) {
    return notImplementedHere("init", __LINE__);
}

int32_t BASE_SERVER::init() {
    return notImplementedHere("init()", __LINE__);
}

// The server's own table keeps its volumes until the destructor runs; the local server overrides
// this to empty the shared table.
int32_t BASE_SERVER::releaseVolumes() {
    return kFsNoError;
}

// Like the other unimplemented defaults of this class, this leaves the out parameters unwritten,
// so a caller must look at the result before reading them.
int32_t BASE_SERVER::getAddr(char*, uint32_t*) {
    return notImplementedHere("getAddr", __LINE__);
}

int32_t BASE_SERVER::login(const char*, const char*) {
    return notImplementedHere("login", __LINE__);
}

int32_t BASE_SERVER::logout() {
    return notImplementedHere("logout", __LINE__);
}

int32_t BASE_SERVER::setPassword(const char*, const char*, const char*) {
    return notImplementedHere("setPassword", __LINE__);
}

int32_t BASE_SERVER::getUserID(const char*, uint32_t*) {
    return notImplementedHere("getUserID", __LINE__);
}

int32_t BASE_SERVER::getGroupID(const char*, uint32_t*) {
    return notImplementedHere("getGroupID", __LINE__);
}

int32_t BASE_SERVER::getUserName(uint32_t, char*, uint32_t) {
    return notImplementedHere("getUserName", __LINE__);
}

int32_t BASE_SERVER::getGroupName(uint32_t, char*, uint32_t) {
    return notImplementedHere("getGroupName", __LINE__);
}

int32_t BASE_SERVER::getNumberOfVolumes(int32_t*, bool) {
    return notImplementedHere("getNumberOfVolumes", __LINE__);
}

int32_t BASE_SERVER::getVolumes(int32_t*, BASE_VOLUME* const**, bool) {
    return notImplementedHere("getVolumes", __LINE__);
}

int32_t BASE_SERVER::lookupVolume(int32_t, BASE_VOLUME**, bool) {
    return notImplementedHere("lookupVolume", __LINE__);
}

// On any failure *volume is left unwritten, so the result code decides whether it may be used.
int32_t BASE_SERVER::lookupVolumeByName(BASE_VOLUME** volume, const char* path, bool rescan, bool exactCase) {
    if (const int32_t rc = checkInit()) return rc;
    // The table and its volumes stay as they are while they are searched.
    const FsSharedTableLock held;
    if (volume == nullptr || path == nullptr) return setRetval(kFsParameterError, false);
    // Only the volume part counts: for "Data\dir\file" the length is 4, and the full path can be
    // compared directly because the comparison stops after that many characters.
    const int32_t length = static_cast<int32_t>(GetRootNameOfPath(path).size());
    // Limits the search to two passes. With rescan false, the first pass uses the table as it
    // stands and the second follows a forced rescan; with rescan true, the first pass is already
    // the last.
    bool rescanned = rescan;
    int32_t count = 0;
    BASE_VOLUME* const* table = nullptr;
    int32_t rc = getVolumes(&count, &table, rescan);
    while (rc == kFsNoError) {
        // The table can be null when its allocation failed, and the capacity check bounds the
        // index whatever count an override of getVolumes reports.
        for (int32_t i = 0; table != nullptr && i < count && i < kFsMaxServerVolumes; ++i) {
            BASE_VOLUME* candidate = table[i];
            if (candidate == nullptr) continue;
            char volumeName[kServerVolumeNameCapacity] = {};
            // A volume that cannot give its name is passed over, so one failing volume does not
            // end the search.
            if (candidate->getName(volumeName, kServerVolumeNameCapacity) != kFsNoError) continue;
            // The length test rejects prefixes: for the path "Da\x", compareNames looks at 2
            // characters and would accept a volume called "Data".
            if (static_cast<int32_t>(std::strlen(volumeName)) == length &&
                compareNames(path, volumeName, length, exactCase) == 0) {
                *volume = candidate;
                return kFsNoError;
            }
        }
        if (rescanned) return setRetval(kFsVolumeNotFound, false);
        rescanned = true;
        // Count and table are both fetched again, since a rescan may change either.
        rc = getVolumes(&count, &table, true);
    }
    // Reached when getVolumes fails on either pass; its code goes back unchanged, so a failed scan
    // is not reported as a missing volume.
    return rc;
}

int32_t BASE_SERVER::getSystemVolume(BASE_VOLUME**) {
    return notImplementedHere("getSystemVolume", __LINE__);
}

int32_t BASE_SERVER::lookup(const char*, BASE_DIR_ENTRY**, uint32_t) {
    return notImplementedHere("lookup", __LINE__);
}

int32_t BASE_SERVER::lookupw(const char16_t*, BASE_DIR_ENTRY**) {
    return notImplementedHere("lookupw", __LINE__);
}

int32_t BASE_SERVER::lookupFileChannel(const char*, uint32_t, BASE_FILE_CHANNEL**, uint32_t*) {
    return notImplementedHere("lookupFileChannel", __LINE__);
}

int32_t BASE_SERVER::isOffLine(bool*) {
    return notImplementedHere("isOffLine", __LINE__);
}

// Clips the stored name to 32 characters, so a full-length name needs a capacity of 33 to arrive
// whole.
int32_t BASE_SERVER::getName(char* buffer, uint32_t capacity) {
    if (buffer == nullptr || capacity == 0) return setRetval(kFsParameterError, false);
    FsCopyName(buffer, capacity, name.substr(0, kMaxServerName));
    return kFsNoError;
}

int32_t BASE_SERVER::spareValueA() {
    return 2147483647;
}

int32_t BASE_SERVER::spareValueB() {
    return 0;
}

int32_t BASE_SERVER::dump(int32_t indent, bool recurse) {
    if (const int32_t rc = guard()) return rc;
    const FsDumpIndent pad(indent);
    const char* s = pad.text();
    DebugPrintf("%sBASE_SERVER\n", s);
    DebugPrintf("%s   retval:             0x%08x\n", s, static_cast<uint32_t>(retval));
    DebugPrintf("%s   OSRetval:           0x%08x\n", s, static_cast<uint32_t>(OSRetval));
    DebugPrintf("%s   fnoAccessors:       0x%08x\n", s, static_cast<uint32_t>(fnoAccessors));
    DebugPrintf("%s   name:               %s\n", s, name.substr(0, kMaxServerName).c_str());
    DebugPrintf("%s   numVols:            0x%08x\n", s, static_cast<uint32_t>(numVols));
    DebugPrintf("%s   Server Type:        %s\n", s, ServerTypeName(serverType));
    if (recurse && numVols > 0) {
        // Stops at the table's capacity even if numVols is larger.
        for (int32_t i = 0; i < numVols && i < kFsMaxServerVolumes; ++i) {
            if (volumes[i] != nullptr) volumes[i]->dump(indent + 6, recurse);
        }
    }
    return kFsNoError;
}

int32_t BASE_SERVER::resolveAlias(BASE_DIR_ENTRY**, const char*, uint32_t) {
    return notImplementedHere("resolveAlias", __LINE__);
}

// The result is good for equality only: the exact form gives the signed order of strncmp, the
// folding form just 0 or 1. A length of 0 or less counts as equal without reading either string.
// Without `exact`, "DATA\x" and "data" with length 4 give 0.
int32_t BASE_SERVER::compareNames(const char* a, const char* b, int32_t length, bool exact) {
    if (length <= 0) return 0;
    if (exact) return std::strncmp(a, b, static_cast<std::size_t>(length));
    for (int32_t i = 0; i < length; ++i) {
        // Tested before the terminator check, so a `b` that ends sooner differs here and is not
        // read past its end.
        if (UpperAscii(a[i]) != UpperAscii(b[i])) return 1;
        // Both strings end at this position, so they are equal even though `length` is not used
        // up.
        if (a[i] == '\0') break;
    }
    return 0;
}

// ---- BASE_LOCAL_SERVER

BASE_LOCAL_SERVER::BASE_LOCAL_SERVER() : BASE_SERVER(0) {}

// A failed allocation is not reported here; later uses call EnsureSharedTable again and get
// another try.
BASE_LOCAL_SERVER::BASE_LOCAL_SERVER(int32_t type) : BASE_SERVER(type) {
    const FsSharedTableLock held;
    EnsureSharedTable();
}

// The lock taken here ends on return, so a caller that goes on to use the pointer must hold its
// own FsSharedTableLock.
BASE_VOLUME** BASE_LOCAL_SERVER::sharedVolumes() {
    const FsSharedTableLock held;
    return EnsureSharedTable();
}

int32_t BASE_LOCAL_SERVER::sharedVolumeCount() noexcept {
    const FsSharedTableLock held;
    return gSharedCount;
}

// Clamps to 0..32: -1 becomes 0 and 40 becomes 32. The local dump indexes the table by this count
// with no other bound, so the clamp keeps it inside the array.
void BASE_LOCAL_SERVER::setSharedVolumeCount(int32_t count) noexcept {
    const FsSharedTableLock held;
    gSharedCount = count < 0 ? 0 : (count > kFsMaxServerVolumes ? kFsMaxServerVolumes : count);
}

int32_t BASE_LOCAL_SERVER::setVolume(int32_t index, BASE_VOLUME* volume) {
    if (index < 0 || index >= kFsMaxServerVolumes) return setRetval(kFsParameterError, false);
    const FsSharedTableLock held;
    BASE_VOLUME** table = EnsureSharedTable();
    if (table == nullptr) return setRetval(kFsOutOfMemory, false);
    ReplaceVolume(table[index], volume);
    return kFsNoError;
}

// Table pointers obtained earlier from getVolumes or sharedVolumes are invalid after this call.
int32_t BASE_LOCAL_SERVER::releaseVolumes() {
    const FsSharedTableLock held;
    if (gSharedVolumes != nullptr) {
        for (int32_t i = 0; i < kFsMaxServerVolumes; ++i) {
            BASE_VOLUME* volume = gSharedVolumes[i];
            // The slot is emptied first, so code that reaches the table during the release does
            // not find a volume being destroyed.
            gSharedVolumes[i] = nullptr;
            FsReleaseObject(volume);
        }
        delete[] gSharedVolumes;
        gSharedVolumes = nullptr;
    }
    // A count of 0 also makes the next getVolumes scan again, even without its rescan flag.
    gSharedCount = 0;
    return kFsNoError;
}

int32_t BASE_LOCAL_SERVER::getAddr(char*, uint32_t* address) {
    *address = 0;
    return guard();
}

int32_t BASE_LOCAL_SERVER::login(const char*, const char*) {
    return guard();
}

int32_t BASE_LOCAL_SERVER::logout() {
    return guard();
}

// Goes through getVolumes and drops the table, so it scans under the same conditions.
int32_t BASE_LOCAL_SERVER::getNumberOfVolumes(int32_t* count, bool rescan) {
    if (const int32_t rc = guard()) return rc;
    BASE_VOLUME* const* table = nullptr;
    return getVolumes(count, &table, rescan);
}

int32_t BASE_LOCAL_SERVER::getVolumes(int32_t* count, BASE_VOLUME* const** table, bool rescan) {
    if (const int32_t rc = guard()) return rc;
    const FsSharedTableLock held;
    // While the count stays 0, each call scans again. Without a scan, retval keeps the value it
    // already has, and that is returned. After a failed scan the count and table are still handed
    // out, so the result must be checked.
    if (rescan || gSharedCount == 0) retval = rescanVolumes();
    *count = gSharedCount;
    *table = EnsureSharedTable();
    return retval;
}

int32_t BASE_LOCAL_SERVER::isOffLine(bool* offLine) {
    *offLine = false;
    return guard();
}

// A local server has no name to give. Unlike the base version, a null buffer or zero capacity is
// not an error here.
int32_t BASE_LOCAL_SERVER::getName(char* buffer, uint32_t capacity) {
    if (buffer != nullptr && capacity > 0) buffer[0] = '\0';
    return guard();
}

int32_t BASE_LOCAL_SERVER::dump(int32_t indent, bool recurse) {
    if (const int32_t rc = guard()) return rc;
    const FsDumpIndent pad(indent);
    const char* s = pad.text();
    const FsSharedTableLock held;
    DebugPrintf("%sBASE_LOCAL_SERVER\n", s);
    DebugPrintf("%s   staticNumVols:      0x%08x\n", s, static_cast<uint32_t>(gSharedCount));
    DebugPrintf("%s   Server Type:        %s\n", s, ServerTypeName(serverType));
    // Reads the pointer directly instead of through EnsureSharedTable, so dumping does not
    // allocate a table.
    if (recurse && gSharedVolumes != nullptr) {
        for (int32_t i = 0; i < gSharedCount; ++i) {
            if (gSharedVolumes[i] != nullptr) gSharedVolumes[i]->dump(indent + 6, recurse);
        }
    }
    return kFsNoError;
}

// getVolumes calls this with the table lock held; an override can still use setVolume and
// setSharedVolumeCount, because the lock is recursive.
int32_t BASE_LOCAL_SERVER::rescanVolumes() {
    return notImplementedHere("rescanVolumes", __LINE__, kLocalServerSource);
}

int32_t BASE_LOCAL_SERVER::setWorkingDir(const char*) {
    return notImplementedHere("setWorkingDir", __LINE__, kLocalServerSource);
}
