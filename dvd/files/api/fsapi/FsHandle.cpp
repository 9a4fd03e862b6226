// FsHandle, FsChannelHandle, FsEnumerationHold and FsLookupSnapshot: client handles and scopes of the access
// layer.
#include "dvd/files/api/fsapi/FsHandle.h"

#include <atomic>
#include <new>

#include "dvd/files/api/fsapi/BaseDirEntry.h"
#include "dvd/files/api/fsapi/BaseFileChannel.h"
#include "dvd/files/api/fsapi/BaseVolume.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/files/api/fsapi/FsRegistry.h"
#include "dvd/files/api/fsapi/QseHandles.h"

namespace {

// The answer of every operation through an empty handle.
constexpr int32_t kEmptyHandle = kFsOutOfMemory;
// getName capacity of moveEntry: at most 510 characters.
constexpr uint32_t kMoveNameCapacity = 511;

// A fresh entry held by this scope (one reference) and released at its end.
class FreshEntry {
public:
    // Creation can yield null, in which case no reference is taken and get() returns null; each
    // user checks that before passing the entry on.
    explicit FreshEntry(int32_t volumeType) : entry_(createDirEntryOfType(volumeType)) {
        if (entry_ != nullptr) entry_->addReference();
    }
    // A copy would release the same single reference a second time.
    FreshEntry(const FreshEntry&) = delete;
    FreshEntry& operator=(const FreshEntry&) = delete;
    // Drops only this scope's reference. An entry that a handle took over through assign lives on,
    // because assign added a reference of its own.
    ~FreshEntry() { FsReleaseObject(entry_); }
    // Borrowed: the pointer is good only while this scope lives, unless the receiver adds its own
    // reference.
    BASE_DIR_ENTRY* get() const { return entry_; }

private:
    BASE_DIR_ENTRY* entry_;
};

} // namespace

// ---- FsHandle

FsHandle::FsHandle(int32_t volumeType) : entry_(createDirEntryOfType(volumeType)) {
    // When no entry could be created the handle stays empty, and its operations then answer -16033
    // instead of the constructor reporting a failure.
    if (entry_ != nullptr) entry_->addReference();
}

// Both handles share one entry rather than a clone, so a setting such as the auto-update flag
// changed through one shows through the other.
FsHandle::FsHandle(const FsHandle& other) : entry_(other.entry_) {
    if (entry_ != nullptr) entry_->addReference();
}

// The integer is ignored. The handle adds its own reference, so the caller still has to release
// any reference it holds.
FsHandle::FsHandle(int32_t, BASE_DIR_ENTRY* entry) : entry_(entry) {
    if (entry_ != nullptr) entry_->addReference();
}

FsHandle& FsHandle::operator=(const FsHandle& other) {
    assign(other.entry_);
    return *this;
}

FsHandle::~FsHandle() {
    reset();
}

// The member is cleared before the release, so the handle is already empty if releasing destroys
// the entry, and a second reset has nothing left to drop.
void FsHandle::reset() {
    BASE_DIR_ENTRY* entry = entry_;
    entry_ = nullptr;
    FsReleaseObject(entry);
}

void FsHandle::assign(BASE_DIR_ENTRY* entry) {
    // Must come before reset: if this handle held the last reference, resetting would destroy the
    // very entry about to be stored. It also makes self-assignment harmless.
    if (entry == entry_) return;
    // The old entry is released before the new one is referenced, so the caller must keep the new
    // entry alive by another reference during the call, as lookup and getParent do with
    // FreshEntry.
    reset();
    entry_ = entry;
    if (entry_ != nullptr) entry_->addReference();
}

void FsHandle::assign(const FsHandle& other) {
    assign(other.entry_);
}

// Probes the entry with its quiet flag on, then puts back the earlier value, so an entry that was
// already quiet stays quiet. The flag belongs to the shared entry, so other handles to it see the
// change during the probe.
int32_t FsHandle::checkInit() {
    if (entry_ == nullptr) return kEmptyHandle;
    const bool wasQuiet = entry_->isQuiet();
    entry_->setQuiet(true);
    const int32_t rc = entry_->checkInit();
    entry_->setQuiet(wasQuiet);
    return rc;
}

// 0 for an empty handle matches no named volume type.
int32_t FsHandle::getVolumeType() const {
    return entry_ != nullptr ? entry_->getVolumeType() : 0;
}

int32_t FsHandle::getVolume(QSE_VOLUME& volume) {
    if (entry_ == nullptr) return kEmptyHandle;
    BASE_VOLUME* entryVolume = nullptr;
    const int32_t rc = entry_->getVolume(&entryVolume);
    // Assigned whatever the result, with null when the entry supplied no volume, so the caller's
    // earlier volume is replaced even on failure. Only an empty handle leaves it alone.
    volume.assign(entryVolume);
    return rc;
}

uint32_t FsHandle::getVolumeFeatures() {
    return entry_ != nullptr ? entry_->getVolumeFeatures() : 0;
}

// False covers both an empty handle and a missing feature; checkInit tells the two apart.
bool FsHandle::hasVolumeFeature(uint32_t mask) {
    return entry_ != nullptr && entry_->hasVolumeFeature(mask);
}

// Like the other plain forwards below, an empty handle returns -16033 without touching the out
// arguments, so callers must test the result before reading them.
int32_t FsHandle::getName(char* buffer, uint32_t capacity) {
    return entry_ != nullptr ? entry_->getName(buffer, capacity) : kEmptyHandle;
}

int32_t FsHandle::getNameW(char16_t* buffer, uint32_t capacity) {
    return entry_ != nullptr ? entry_->getNameW(buffer, capacity) : kEmptyHandle;
}

// Capacity comes first here, the reverse of getName.
int32_t FsHandle::getPath(uint32_t capacity, char* buffer) {
    return entry_ != nullptr ? entry_->getPath(capacity, buffer) : kEmptyHandle;
}

int32_t FsHandle::getPathW(uint32_t capacity, char16_t* buffer) {
    return entry_ != nullptr ? entry_->getPathW(capacity, buffer) : kEmptyHandle;
}

int32_t FsHandle::isDirectory(bool* directory) {
    return entry_ != nullptr ? entry_->isDirectory(directory) : kEmptyHandle;
}

int32_t FsHandle::isRoot(bool* root) {
    return entry_ != nullptr ? entry_->isRoot(root) : kEmptyHandle;
}

// The entry fills in a new object of its own volume type, which the caller's handle then takes
// over. Passing this same handle as the parent works, because entry_ is last used before the
// assignment.
int32_t FsHandle::getParent(FsHandle& parent) {
    if (entry_ == nullptr) return kEmptyHandle;
    const FreshEntry fresh(entry_->getVolumeType());
    if (fresh.get() == nullptr) return kFsOutOfMemory;
    const int32_t rc = entry_->getParent(fresh.get());
    // Happens on failure too, so a non-empty parent handle does not prove success; the result code
    // does.
    parent.assign(fresh.get());
    return rc;
}

int32_t FsHandle::getCreationDate(int32_t* date) {
    return entry_ != nullptr ? entry_->getCreationDate(date) : kEmptyHandle;
}

int32_t FsHandle::setCreationDate(int32_t date) {
    return entry_ != nullptr ? entry_->setCreationDate(date) : kEmptyHandle;
}

int32_t FsHandle::getModifiedDate(int32_t* date) {
    return entry_ != nullptr ? entry_->getModifiedDate(date) : kEmptyHandle;
}

int32_t FsHandle::setModifiedDate(int32_t date) {
    return entry_ != nullptr ? entry_->setModifiedDate(date) : kEmptyHandle;
}

int32_t FsHandle::getBackupDate(int32_t* date) {
    return entry_ != nullptr ? entry_->getBackupDate(date) : kEmptyHandle;
}

int32_t FsHandle::setBackupDate(int32_t date) {
    return entry_ != nullptr ? entry_->setBackupDate(date) : kEmptyHandle;
}

int32_t FsHandle::GetAccess(uint32_t* access) {
    return entry_ != nullptr ? entry_->GetAccess(access) : kEmptyHandle;
}

int32_t FsHandle::getAttributes(uint16_t* attributes) {
    return entry_ != nullptr ? entry_->getAttributes(attributes) : kEmptyHandle;
}

int32_t FsHandle::setAttributes(uint16_t attributes) {
    return entry_ != nullptr ? entry_->setAttributes(attributes) : kEmptyHandle;
}

int32_t FsHandle::getAttributeFlags(bool* system, bool* hidden, bool* readOnly) {
    return entry_ != nullptr ? entry_->getAttributeFlags(system, hidden, readOnly) : kEmptyHandle;
}

int32_t FsHandle::getFinderInfo(uint8_t* finderInfo, uint8_t* extendedInfo) {
    return entry_ != nullptr ? entry_->getFinderInfo(finderInfo, extendedInfo) : kEmptyHandle;
}

int32_t FsHandle::setFinderInfo(const uint8_t* finderInfo, const uint8_t* extendedInfo) {
    return entry_ != nullptr ? entry_->setFinderInfo(finderInfo, extendedInfo) : kEmptyHandle;
}

int32_t FsHandle::remove() {
    return entry_ != nullptr ? entry_->remove() : kEmptyHandle;
}

int32_t FsHandle::getMediaByteLocation(uint64_t* location) {
    return entry_ != nullptr ? entry_->getMediaByteLocation(location) : kEmptyHandle;
}

int32_t FsHandle::getLogicalSize(uint64_t* size) {
    return entry_ != nullptr ? entry_->getLogicalSize(size) : kEmptyHandle;
}

int32_t FsHandle::getRsrcLogicalSize(uint64_t* size) {
    return entry_ != nullptr ? entry_->getRsrcLogicalSize(size) : kEmptyHandle;
}

int32_t FsHandle::setLogicalSize(uint64_t size) {
    return entry_ != nullptr ? entry_->setLogicalSize(size) : kEmptyHandle;
}

// Gives the caller a new FsChannelHandle that the caller must delete. Here `granted` is passed
// straight to the entry, while the other overload returns it through `mode`.
int32_t FsHandle::open(uint32_t mode, FsChannelHandle** channel, uint32_t* granted) {
    if (entry_ == nullptr) return kEmptyHandle;
    if (channel == nullptr) return kFsParameterError;
    *channel = nullptr;
    BASE_FILE_CHANNEL* opened = nullptr;
    const int32_t rc = entry_->open(mode, &opened, granted);
    // Tests the channel rather than the result, so a channel delivered along with a non-zero
    // result still reaches the caller.
    if (opened != nullptr) {
        *channel = new (std::nothrow) FsChannelHandle(opened);
        if (*channel == nullptr) {
            // The channel arrives without a reference for this caller; the handle's constructor
            // would normally add one. Adding it here gives the release below something to drop,
            // after close has ended the open that nobody could use.
            opened->addReference();
            (void)opened->close();
            FsReleaseObject(opened);
            return kFsOutOfMemory;
        }
    }
    return rc;
}

// `mode` carries the wanted mode in and the granted mode out, and must not be null. On a failed
// open it is still overwritten, with 0 if the entry granted nothing, so a retry has to set it
// again.
int32_t FsHandle::open(uint32_t* mode, FsChannelHandle& channel) {
    if (entry_ == nullptr) return kEmptyHandle;
    BASE_FILE_CHANNEL* opened = nullptr;
    uint32_t granted = 0;
    const int32_t rc = entry_->open(*mode, &opened, &granted);
    // A failed open that yields no channel empties the caller's handle, dropping the channel it
    // held before.
    channel.assign(opened);
    *mode = granted;
    return rc;
}

int32_t FsHandle::createDirectory(const char* name) {
    return entry_ != nullptr ? entry_->createDirectory(name) : kEmptyHandle;
}

int32_t FsHandle::createFile(uint32_t permissions) {
    return entry_ != nullptr ? entry_->createFile(permissions) : kEmptyHandle;
}

// An empty target is passed on as a null entry, not answered with -16033 here.
int32_t FsHandle::createAliasFile(const FsHandle& target) {
    return entry_ != nullptr ? entry_->createAliasFile(target.entry_) : kEmptyHandle;
}

int32_t FsHandle::exists(bool* existsOut) {
    return entry_ != nullptr ? entry_->exists(existsOut) : kEmptyHandle;
}

// An entry is moved by its parent directory, so this first gets the entry's own name and its
// parent, then asks the parent to move the child of that name. Any non-zero result on the way ends
// the move before anything is changed.
int32_t FsHandle::moveEntry(const FsHandle* destination, const char* newName, uint32_t flags) {
    if (entry_ == nullptr) return kEmptyHandle;
    char childName[kMoveNameCapacity];
    if (const int32_t rc = entry_->getName(childName, kMoveNameCapacity)) return rc;
    FsHandle parent;
    if (const int32_t rc = getParent(parent)) return rc;
    if (parent.entry_ == nullptr) return kEmptyHandle;
    // Receives the entry at its new place but is dropped on return; this handle keeps the entry
    // object it had.
    const FreshEntry moved(entry_->getVolumeType());
    if (moved.get() == nullptr) return kFsOutOfMemory;
    // A null destination and an empty destination handle look the same to the parent: both arrive
    // as null.
    return parent.entry_->moveEntry(childName, moved.get(),
                                    destination != nullptr ? destination->entry_ : nullptr, newName, flags);
}

// Works as getParent does: the result handle is replaced even when the lookup fails, so the return
// value must be checked first.
int32_t FsHandle::lookup(const char* name, FsHandle& entry, uint32_t flags) {
    if (entry_ == nullptr) return kEmptyHandle;
    const FreshEntry fresh(entry_->getVolumeType());
    if (fresh.get() == nullptr) return kFsOutOfMemory;
    const int32_t rc = entry_->lookup(name, fresh.get(), flags);
    entry.assign(fresh.get());
    return rc;
}

int32_t FsHandle::copyInfo(const FsHandle& source) {
    if (entry_ == nullptr || source.entry_ == nullptr) return kEmptyHandle;
    return entry_->copyInfo(source.entry_);
}

// Reads one entry per round and resumes where `index` stands. With three entries numbered 0 to 2,
// index 0 and count 2, it fills two handles and leaves index 2. A second call asking for 2 fills
// one, sees the end at 3, and leaves count 1 and index 4.
int32_t FsHandle::getEntries(int32_t* index, int32_t* count, FsHandle* entries) {
    if (entry_ == nullptr) return kEmptyHandle;
    const int32_t wanted = *count;
    *count = 0;
    // Comes before the check of `entries`, so asking for nothing succeeds even with a null array.
    if (wanted <= 0) return kFsNoError;
    if (entries == nullptr) return kFsParameterError;
    for (;;) {
        // Each round needs its own object, because the handle filled in the previous round still
        // refers to the last one.
        const FreshEntry fresh(entry_->getVolumeType());
        if (fresh.get() == nullptr) return kFsOutOfMemory;
        // Advances before the read, so the index also moves past a position that failed or was the
        // end.
        const int32_t current = (*index)++;
        int32_t found = 1; // in: one entry wanted; out: 0 when there are no more
        BASE_DIR_ENTRY* const batch[1] = {fresh.get()};
        // On failure `count` still holds the number of handles already filled, and those stay
        // valid.
        if (const int32_t rc = entry_->getEntries(current, &found, batch)) return rc;
        if (found == 0) return kFsNoError;
        entries[*count].assign(fresh.get());
        // Stops as soon as the request is met, without probing for a further entry; a full count
        // therefore does not say whether more remain.
        if (++*count >= wanted) return kFsNoError;
    }
}

int32_t FsHandle::getEntryCount(uint32_t* count) {
    return entry_ != nullptr ? entry_->getEntryCount(count) : kEmptyHandle;
}

int32_t FsHandle::getFileCount(uint32_t* count) {
    return entry_ != nullptr ? entry_->getFileCount(count) : kEmptyHandle;
}

int32_t FsHandle::getAlias(std::string* alias) {
    return entry_ != nullptr ? entry_->getAlias(alias) : kEmptyHandle;
}

int32_t FsHandle::isAlias(bool* alias) {
    return entry_ != nullptr ? entry_->isAlias(alias) : kEmptyHandle;
}

int32_t FsHandle::isLink(bool* link) {
    return entry_ != nullptr ? entry_->isLink(link) : kEmptyHandle;
}

int32_t FsHandle::resolveAlias(FsHandle& target) {
    if (entry_ == nullptr) return kEmptyHandle;
    BASE_DIR_ENTRY* resolved = nullptr;
    const int32_t rc = entry_->resolveAlias(&resolved);
    // When nothing was resolved the target keeps its old entry, unlike in lookup and getParent.
    if (resolved != nullptr) {
        // Assigning first gives the target its own reference; releasing first could destroy the
        // entry before it was stored.
        target.assign(resolved);
        FsReleaseObject(resolved); // the reference the entry gave to its caller
    }
    return rc;
}

// False for an empty handle, on which setAutoUpdate silently does nothing.
bool FsHandle::getAutoUpdate() const {
    return entry_ != nullptr && entry_->getAutoUpdate();
}

void FsHandle::setAutoUpdate(bool on) {
    if (entry_ != nullptr) entry_->setAutoUpdate(on);
}

// ---- FsChannelHandle

FsChannelHandle::FsChannelHandle(BASE_FILE_CHANNEL* channel) : channel_(channel) {
    // FsHandle::open relies on this reference, since it passes on a newly opened channel without
    // adding one.
    if (channel_ != nullptr) channel_->addReference();
}

// Copies share one channel, so closing it through one handle closes it for the others as well.
FsChannelHandle::FsChannelHandle(const FsChannelHandle& other) : channel_(other.channel_) {
    if (channel_ != nullptr) channel_->addReference();
}

FsChannelHandle& FsChannelHandle::operator=(const FsChannelHandle& other) {
    assign(other.channel_);
    return *this;
}

FsChannelHandle::~FsChannelHandle() {
    reset();
}

// Gives up the reference without calling close; a caller that needs the result of closing must
// call close first.
void FsChannelHandle::reset() {
    BASE_FILE_CHANNEL* channel = channel_;
    channel_ = nullptr;
    FsReleaseObject(channel);
}

void FsChannelHandle::assign(BASE_FILE_CHANNEL* channel) {
    // Keeps a channel whose only reference is this handle's from being released just before it is
    // stored again.
    if (channel == channel_) return;
    reset();
    channel_ = channel;
    if (channel_ != nullptr) channel_->addReference();
}

int32_t FsChannelHandle::getOpenFlags(uint32_t* flags) {
    return channel_ != nullptr ? channel_->getOpenFlags(flags) : kEmptyHandle;
}

int32_t FsChannelHandle::setPos(int64_t* position, int32_t mode) {
    return channel_ != nullptr ? channel_->setPos(position, mode) : kEmptyHandle;
}

int32_t FsChannelHandle::getPos(uint64_t* position) {
    return channel_ != nullptr ? channel_->getPos(position) : kEmptyHandle;
}

int32_t FsChannelHandle::setEof(uint64_t length) {
    return channel_ != nullptr ? channel_->setEof(length) : kEmptyHandle;
}

int32_t FsChannelHandle::getEof(uint64_t* length) {
    return channel_ != nullptr ? channel_->getEof(length) : kEmptyHandle;
}

// With an empty handle the request is never touched: `pending` keeps its value and the callback
// does not run, so a caller must check for -16033 before waiting.
int32_t FsChannelHandle::read(void* buffer, uint32_t length, uint32_t* count, uint32_t reserved,
                              FsAsyncRequest* request) {
    return channel_ != nullptr ? channel_->read(buffer, length, count, reserved, request) : kEmptyHandle;
}

int32_t FsChannelHandle::write(const void* buffer, uint32_t length, uint32_t reserved,
                               FsAsyncRequest* request) {
    return channel_ != nullptr ? channel_->write(buffer, length, reserved, request) : kEmptyHandle;
}

// The handle keeps its reference, so it is not empty afterwards and later calls still reach the
// closed channel.
int32_t FsChannelHandle::close() {
    return channel_ != nullptr ? channel_->close() : kEmptyHandle;
}

int32_t FsChannelHandle::flush() {
    return channel_ != nullptr ? channel_->flush() : kEmptyHandle;
}

int32_t FsChannelHandle::purge() {
    return channel_ != nullptr ? channel_->purge() : kEmptyHandle;
}

// Any one bit is enough: mask 0x88 is true for a volume with only 0x08. A mask of 0 is always
// false.
bool FsChannelHandle::hasVolumeFeature(uint32_t mask) {
    return (getVolumeFeatures() & mask) != 0;
}

uint32_t FsChannelHandle::getVolumeFeatures() {
    if (channel_ == nullptr) return 0;
    // Borrowed for this one call, so no reference is taken. A channel without a volume reports no
    // features.
    BASE_VOLUME* volume = channel_->getVolumePtr();
    return volume != nullptr ? volume->getFeatures() : 0;
}

int32_t FsChannelHandle::spareSetting(int32_t value) {
    return channel_ != nullptr ? channel_->spareSetting(value) : kEmptyHandle;
}

int32_t FsChannelHandle::spareQuery(bool* answer) {
    return channel_ != nullptr ? channel_->spareQuery(answer) : kEmptyHandle;
}

int32_t FsChannelHandle::getOpenState(uint32_t* state) {
    return channel_ != nullptr ? channel_->getOpenState(state) : kEmptyHandle;
}

// ---- FsEnumerationHold

FsEnumerationHold::FsEnumerationHold(BASE_DIR_ENTRY* entry) : entry_(entry) {
    if (entry_ == nullptr) return;
    // Keeps the entry alive until the destructor has cleared the flag, even if every handle to it
    // goes away meanwhile.
    entry_->addReference();
    // With nested holds only the one that found the flag clear sets it and later clears it. Holds
    // on an entry must therefore end in reverse order, or the flag drops while an inner hold is
    // still active.
    if (!entry_->getEnumerationHold()) {
        entry_->setEnumerationHold(true);
        setHere_ = true;
    }
}

// An empty handle gives a null entry, and the hold then does nothing.
FsEnumerationHold::FsEnumerationHold(const FsHandle& handle) : FsEnumerationHold(handle.get()) {}

FsEnumerationHold::~FsEnumerationHold() {
    if (entry_ == nullptr) return;
    // Must precede the release, which may destroy the entry.
    if (setHere_) entry_->setEnumerationHold(false);
    FsReleaseObject(entry_);
}

// ---- FsLookupSnapshot

namespace {

// Shared by all threads, so two threads do not get the same snapshot number.
std::atomic<uint64_t> gLastSnapshot{0};
// 0 means that no snapshot is open on this thread.
thread_local uint64_t tSnapshot = 0;

} // namespace

FsLookupSnapshot::FsLookupSnapshot() noexcept {
    // A nested snapshot keeps the outer number and leaves `outermost_` unset, so its end does not
    // close the outer one.
    if (tSnapshot != 0) return;
    // fetch_add returns the old value, so the first snapshot is 1 and 0 stays free to mean none.
    // Relaxed order is enough because only the uniqueness of the number matters, not the
    // visibility of other data.
    tSnapshot = gLastSnapshot.fetch_add(1, std::memory_order_relaxed) + 1;
    outermost_ = true;
}

// Must run on the thread that constructed the object, since it clears that thread's own number.
FsLookupSnapshot::~FsLookupSnapshot() {
    if (outermost_) tSnapshot = 0;
}

// Two equal non-zero answers on a thread mean the same outermost scope is still open, so results
// tagged with the number can be matched to it.
uint64_t FsLookupSnapshot::Current() noexcept {
    return tSnapshot;
}
