// BASE_DIR_ENTRY: default answers of the entry operations, the full-path walk, copyInfo and dump.
#include "dvd/files/api/fsapi/BaseDirEntry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dvd/files/api/fsapi/BaseVolume.h"
#include "dvd/files/api/fsapi/FsDump.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/files/api/fsapi/FsRegistry.h"
#include "dvd/files/api/fsapi/FsText.h"
#include "dvd/tree/diagnostics/DebugOutput.h"

namespace {

constexpr const char* kDirEntrySource = "api\\fsapi\\base\\base_dir_ent";
constexpr std::size_t kMaxPathLevels = 32;
constexpr uint32_t kNameBufferSize = 256;
constexpr uint32_t kPathLengthBuffer = 1024;

// `capacity` is at most kNameBufferSize: the callers' buffers have that size.
int32_t NameOf(BASE_DIR_ENTRY* entry, char* buffer, uint32_t capacity) {
    return entry->getName(buffer, capacity);
}
int32_t NameOf(BASE_DIR_ENTRY* entry, char16_t* buffer, uint32_t capacity) {
    return entry->getNameW(buffer, capacity);
}
int32_t NameOf(BASE_VOLUME* volume, char* buffer, uint32_t capacity) {
    return volume->getName(buffer, capacity);
}
int32_t NameOf(BASE_VOLUME* volume, char16_t* buffer, uint32_t capacity) {
    return volume->getNameW(buffer, capacity);
}

// The shape of the narrow path and of the base's wide path.
constexpr FsPathShape kBasePathShape{kNameBufferSize, u'\\', false, kPathLengthBuffer};

// The names from `self` up to (not including) its volume's root folder, then the volume name,
// joined downwards with the shape's separator; each name and the volume name are read into
// `shape.nameCapacity` units. The parents met on the way are made here and destroyed here; `self`
// itself is not counted, so an entry nobody holds survives the walk.
template <class Char>
int32_t JoinEntryPath(BASE_DIR_ENTRY& self, const FsPathShape& shape, std::basic_string<Char>& joined) {
    std::vector<std::basic_string<Char>> names;
    BASE_DIR_ENTRY* current = &self;
    bool ownsCurrent = false;
    const auto dropCurrent = [&]() {
        if (ownsCurrent) FsReleaseObject(current);
        ownsCurrent = false;
    };

    bool folder = false;
    bool finished = false;
    if (self.isDirectory(&folder) == kFsNoError && folder) {
        if (self.isRoot(&finished) != kFsNoError) finished = false;
    }
    while (!finished) {
        if (names.size() == kMaxPathLevels) {
            if (shape.stopAtLimit) break;
            dropCurrent();
            return kFsNameTooLong;
        }
        Char nameBuffer[kNameBufferSize];
        if (const int32_t rc = NameOf(current, nameBuffer, shape.nameCapacity)) {
            dropCurrent();
            return rc;
        }
        names.emplace_back(nameBuffer);
        BASE_DIR_ENTRY* parent = createDirEntryOfType(self.getVolumeType());
        if (parent == nullptr) {
            dropCurrent();
            return kFsOutOfMemory;
        }
        parent->addReference();
        const int32_t parentResult = current->getParent(parent);
        dropCurrent();
        current = parent;
        ownsCurrent = true;
        if (parentResult != kFsNoError) {
            dropCurrent();
            return parentResult;
        }
        if (const int32_t rc = current->isRoot(&finished)) {
            dropCurrent();
            return rc;
        }
    }
    dropCurrent();

    BASE_VOLUME* volume = self.getVolumePtr();
    if (volume == nullptr) return kFsNotInitialized;
    Char volumeName[kNameBufferSize];
    if (const int32_t rc = NameOf(volume, volumeName, shape.nameCapacity)) return rc;
    joined = volumeName;
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        joined += static_cast<Char>(shape.separator);
        joined += *name;
    }
    return kFsNoError;
}

template <class Char> void CopyPath(const std::basic_string<Char>& path, uint32_t capacity, Char* buffer) {
    const std::size_t count = path.size() < capacity - 1 ? path.size() : capacity - 1;
    std::memcpy(buffer, path.data(), count * sizeof(Char));
    buffer[count] = Char(0);
}

} // namespace

BASE_DIR_ENTRY::BASE_DIR_ENTRY(int32_t type) : volumeType(type) {}

BASE_DIR_ENTRY::~BASE_DIR_ENTRY() {
    FsReleaseObject(volume);
}

int32_t BASE_DIR_ENTRY::notImplementedHere(const char* operation, int32_t line) {
    notImplemented(operation, kDirEntrySource, line, __DATE__, __TIME__, VolumeTypeName(volumeType));
    return setRetval(kFsNotImplemented, false);
}

int32_t BASE_DIR_ENTRY::folderOnly() {
    return isFolder ? kFsNoError : setRetval(kFsNotADirectory, false);
}

int32_t BASE_DIR_ENTRY::fileOnly() {
    return isFolder ? setRetval(kFsNotAFile, false) : kFsNoError;
}

BASE_DIR_ENTRY* BASE_DIR_ENTRY::newEntryOfSameType() const {
    return createDirEntryOfType(volumeType);
}

int32_t BASE_DIR_ENTRY::checkInit() {
    return volume != nullptr ? kFsNoError : setRetval(kFsNotInitialized, false);
}

int32_t BASE_DIR_ENTRY::writeInfo() {
    return notImplementedHere("writeInfo", __LINE__);
}

int32_t BASE_DIR_ENTRY::writeAccessInfo() {
    return notImplementedHere("writeAccessInfo", __LINE__);
}

void BASE_DIR_ENTRY::setEnumerationHold(bool hold) {
    fenumerationHold = hold;
}

BASE_VOLUME* BASE_DIR_ENTRY::getVolumePtr() {
    return volume;
}

int32_t BASE_DIR_ENTRY::getVolume(BASE_VOLUME** volumeOut) {
    *volumeOut = volume;
    return kFsNoError;
}

uint32_t BASE_DIR_ENTRY::getVolumeFeatures() {
    return volume != nullptr ? volume->getFeatures() : 0;
}

bool BASE_DIR_ENTRY::hasVolumeFeature(uint32_t mask) {
    return volume != nullptr && (volume->getFeatures() & mask) != 0;
}

int32_t BASE_DIR_ENTRY::refresh() {
    return kFsNoError;
}

int32_t BASE_DIR_ENTRY::isRoot(bool* root) {
    *root = false;
    if (const int32_t rc = guard()) return rc;
    if (!isFolder) return kFsNoError;
    int32_t rootDirID = 0;
    int32_t rootParentID = 0;
    if (const int32_t rc = volume->getRootIDs(&rootDirID, &rootParentID)) {
        return setRetval(rc, false);
    }
    *root = dirID == rootDirID;
    return kFsNoError;
}

bool BASE_DIR_ENTRY::flavourFlag() {
    return false;
}

int32_t BASE_DIR_ENTRY::getPathLength(uint32_t* length) {
    *length = 0;
    if (const int32_t rc = guard()) return rc;
    char path[kPathLengthBuffer];
    if (const int32_t rc = getPath(kPathLengthBuffer, path)) return rc;
    *length = static_cast<uint32_t>(std::strlen(path));
    return kFsNoError;
}

int32_t BASE_DIR_ENTRY::getPathLengthW(uint32_t* length) {
    *length = 0;
    if (const int32_t rc = guard()) return rc;
    char16_t path[kPathLengthBuffer];
    const uint32_t room = std::min(pathShapeW().lengthCapacity, kPathLengthBuffer);
    if (const int32_t rc = getPathW(room, path)) return rc;
    *length = static_cast<uint32_t>(std::char_traits<char16_t>::length(path));
    return kFsNoError;
}

int32_t BASE_DIR_ENTRY::getPath(uint32_t capacity, char* buffer) {
    if (buffer == nullptr || capacity == 0) return setRetval(kFsParameterError, false);
    buffer[0] = '\0';
    if (const int32_t rc = guard()) return rc;
    std::string path;
    if (const int32_t rc = JoinEntryPath(*this, kBasePathShape, path)) return setRetval(rc, false);
    CopyPath(path, capacity, buffer);
    return kFsNoError;
}

int32_t BASE_DIR_ENTRY::getPathW(uint32_t capacity, char16_t* buffer) {
    if (buffer == nullptr || capacity == 0) return setRetval(kFsParameterError, false);
    buffer[0] = u'\0';
    if (const int32_t rc = guard()) return rc;
    std::u16string path;
    FsPathShape shape = pathShapeW();
    shape.nameCapacity = std::min(std::max(shape.nameCapacity, 1u), kNameBufferSize);
    if (const int32_t rc = JoinEntryPath(*this, shape, path)) return setRetval(rc, false);
    CopyPath(path, capacity, buffer);
    return kFsNoError;
}

FsPathShape BASE_DIR_ENTRY::pathShapeW() const {
    return kBasePathShape;
}

int32_t BASE_DIR_ENTRY::getName(char* buffer, uint32_t capacity) {
    if (buffer == nullptr || capacity == 0) return setRetval(kFsParameterError, false);
    if (const int32_t rc = guard()) return rc;
    FsCopyName(buffer, capacity, name);
    return kFsNoError;
}

int32_t BASE_DIR_ENTRY::getNameW(char16_t* buffer, uint32_t capacity) {
    if (buffer == nullptr || capacity == 0) return setRetval(kFsParameterError, false);
    char narrow[kNameBufferSize];
    if (const int32_t rc = getName(narrow, kNameBufferSize)) {
        buffer[0] = u'\0';
        return rc;
    }
    FsCopyName(buffer, capacity, FsAnsiToWide(narrow));
    return kFsNoError;
}

int32_t BASE_DIR_ENTRY::isDirectory(bool* directory) {
    if (const int32_t rc = guard()) return rc;
    *directory = isFolder;
    return kFsNoError;
}

int32_t BASE_DIR_ENTRY::getParent(BASE_DIR_ENTRY*) {
    return guard();
}

int32_t BASE_DIR_ENTRY::getDirID(int32_t* dirIDOut) {
    if (const int32_t rc = guard()) return rc;
    *dirIDOut = dirID;
    return kFsNoError;
}

namespace {

// A write-through setter: store, write, put the old value back when the write fails.
template <class T, class Write> int32_t WriteThrough(T& field, T value, Write write) {
    const T old = field;
    field = value;
    const int32_t rc = write();
    if (rc != kFsNoError) field = old;
    return rc;
}

} // namespace

int32_t BASE_DIR_ENTRY::getCreationDate(int32_t* date) {
    *date = 0;
    if (const int32_t rc = guard()) return rc;
    *date = creationDate;
    return kFsNoError;
}

int32_t BASE_DIR_ENTRY::setCreationDate(int32_t date) {
    if (const int32_t rc = guard()) return rc;
    return WriteThrough(creationDate, date, [this] { return writeInfo(); });
}

int32_t BASE_DIR_ENTRY::getBackupDate(int32_t* date) {
    *date = 0;
    if (const int32_t rc = guard()) return rc;
    *date = backupDate;
    return kFsNoError;
}

int32_t BASE_DIR_ENTRY::setBackupDate(int32_t date) {
    if (const int32_t rc = guard()) return rc;
    return WriteThrough(backupDate, date, [this] { return writeInfo(); });
}

int32_t BASE_DIR_ENTRY::getModifiedDate(int32_t* date) {
    *date = 0;
    if (const int32_t rc = guard()) return rc;
    *date = modifiedDate;
    return kFsNoError;
}

int32_t BASE_DIR_ENTRY::setModifiedDate(int32_t date) {
    if (const int32_t rc = guard()) return rc;
    return WriteThrough(modifiedDate, date, [this] { return writeInfo(); });
}

int32_t BASE_DIR_ENTRY::setUserAndGroupID(uint32_t user, uint32_t group) {
    if (const int32_t rc = guard()) return rc;
    if (!hasVolumeFeature(0x08) && !isFolder) return setRetval(kFsNotADirectory, false);
    const uint32_t oldUser = userID;
    const uint32_t oldGroup = groupID;
    userID = user;
    groupID = group;
    const int32_t rc = writeAccessInfo();
    if (rc != kFsNoError) {
        userID = oldUser;
        groupID = oldGroup;
    }
    return rc;
}

int32_t BASE_DIR_ENTRY::GetAccess(uint32_t* accessOut) {
    *accessOut = 0;
    if (const int32_t rc = guard()) return rc;
    if (!hasVolumeFeature(0x08) && !isFolder) return setRetval(kFsNotADirectory, true);
    *accessOut = access;
    return kFsNoError;
}

int32_t BASE_DIR_ENTRY::setAccess(uint32_t newAccess) {
    if (const int32_t rc = guard()) return rc;
    if (!hasVolumeFeature(0x08) && !isFolder) return setRetval(kFsNotADirectory, false);
    return WriteThrough(access, newAccess, [this] { return writeAccessInfo(); });
}

int32_t BASE_DIR_ENTRY::getPermissionFlags(bool* first, bool* second, bool* third) {
    *first = false;
    *second = false;
    *third = false;
    if (const int32_t rc = guard()) return rc;
    uint16_t word = 0;
    if (const int32_t rc = getAttributes(&word)) return rc;
    *first = (word & 0x100) != 0;
    *second = (word & 0x80) != 0;
    *third = (word & 0x40) != 0;
    return kFsNoError;
}

int32_t BASE_DIR_ENTRY::getAttributes(uint16_t* word) {
    *word = 0;
    if (const int32_t rc = guard()) return rc;
    *word = attributes;
    return kFsNoError;
}

int32_t BASE_DIR_ENTRY::setAttributes(uint16_t word) {
    if (const int32_t rc = guard()) return rc;
    if ((word & ~kFsSettableAttributes) != 0) return notImplementedHere("setAttributes", __LINE__);
    return WriteThrough(attributes, word, [this] { return writeInfo(); });
}

int32_t BASE_DIR_ENTRY::getFinderInfo(uint8_t* finder, uint8_t* extended) {
    if (const int32_t rc = guard()) return rc;
    if (!hasVolumeFeature(0x80)) return notImplementedHere("getFinderInfo", __LINE__);
    if (finder != nullptr) std::memcpy(finder, finderInfo, kFinderInfoBytes);
    if (extended != nullptr) std::memcpy(extended, extendedFinderInfo, kExtendedFinderInfoBytes);
    return kFsNoError;
}

int32_t BASE_DIR_ENTRY::setFinderInfo(const uint8_t* finder, const uint8_t* extended) {
    if (const int32_t rc = guard()) return rc;
    if (!hasVolumeFeature(0x80)) return notImplementedHere("setFinderInfo", __LINE__);
    uint8_t oldFinder[kFinderInfoBytes];
    uint8_t oldExtended[kExtendedFinderInfoBytes];
    std::memcpy(oldFinder, finderInfo, kFinderInfoBytes);
    std::memcpy(oldExtended, extendedFinderInfo, kExtendedFinderInfoBytes);
    if (finder != nullptr) std::memcpy(finderInfo, finder, kFinderInfoBytes);
    if (extended != nullptr) std::memcpy(extendedFinderInfo, extended, kExtendedFinderInfoBytes);
    const int32_t rc = writeInfo();
    if (rc != kFsNoError) {
        std::memcpy(finderInfo, oldFinder, kFinderInfoBytes);
        std::memcpy(extendedFinderInfo, oldExtended, kExtendedFinderInfoBytes);
    }
    return rc;
}

int32_t BASE_DIR_ENTRY::spareOperationA(int32_t) {
    return kFsNoError;
}

int32_t BASE_DIR_ENTRY::spareOperationB(int32_t) {
    return kFsNoError;
}

int32_t BASE_DIR_ENTRY::remove() {
    if (const int32_t rc = guard()) return rc;
    return notImplementedHere("remove", __LINE__);
}

int32_t BASE_DIR_ENTRY::getMediaByteLocation(uint64_t*) {
    return notImplementedHere("getMediaByteLocation", __LINE__);
}

int32_t BASE_DIR_ENTRY::getLogicalSize(uint64_t* size) {
    if (const int32_t rc = guard()) return rc;
    if (fautoUpdate) {
        if (const int32_t rc = refresh()) return setRetval(rc, false);
    }
    if (const int32_t rc = fileOnly()) return rc;
    *size = (static_cast<uint64_t>(logicalSizeHigh) << 32) | logicalSizeLow;
    return kFsNoError;
}

int32_t BASE_DIR_ENTRY::getRsrcLogicalSize(uint64_t*) {
    if (const int32_t rc = fileOnly()) return rc;
    if (const int32_t rc = guard()) return rc;
    return notImplementedHere("getRsrcLogicalSize", __LINE__);
}

int32_t BASE_DIR_ENTRY::setLogicalSize(uint64_t) {
    if (const int32_t rc = guard()) return rc;
    return notImplementedHere("setLogicalSize", __LINE__);
}

int32_t BASE_DIR_ENTRY::open(uint32_t, BASE_FILE_CHANNEL** channel, uint32_t* granted) {
    if (granted != nullptr) *granted = 0;
    if (channel != nullptr) *channel = nullptr;
    if (const int32_t rc = guard()) return rc;
    return notImplementedHere("open", __LINE__);
}

bool BASE_DIR_ENTRY::getEnumerationHold() {
    return fenumerationHold;
}

int32_t BASE_DIR_ENTRY::getEntryCount(uint32_t* count) {
    *count = 0;
    if (const int32_t rc = guard()) return rc;
    if (const int32_t rc = folderOnly()) return rc;
    *count = entryCount;
    return kFsNoError;
}

int32_t BASE_DIR_ENTRY::getFileCount(uint32_t* count) {
    *count = 0;
    if (const int32_t rc = guard()) return rc;
    if (const int32_t rc = folderOnly()) return rc;
    *count = fileCount;
    return kFsNoError;
}

int32_t BASE_DIR_ENTRY::createDirectory(const char*) {
    if (const int32_t rc = guard()) return rc;
    return notImplementedHere("createDirectory", __LINE__);
}

int32_t BASE_DIR_ENTRY::createDirectory(const char*, int32_t, BASE_DIR_ENTRY*, uint32_t) {
    if (const int32_t rc = guard()) return rc;
    if (const int32_t rc = folderOnly()) return rc;
    return notImplementedHere("createDirectory", __LINE__);
}

int32_t BASE_DIR_ENTRY::createFile(int32_t, const char*, uint32_t, BASE_DIR_ENTRY*) {
    if (const int32_t rc = guard()) return rc;
    return notImplementedHere("createFile", __LINE__);
}

int32_t BASE_DIR_ENTRY::createFile(uint32_t) {
    if (const int32_t rc = guard()) return rc;
    return notImplementedHere("createFile", __LINE__);
}

int32_t BASE_DIR_ENTRY::createFile(const char*, uint32_t, BASE_DIR_ENTRY*, uint32_t) {
    if (const int32_t rc = guard()) return rc;
    if (const int32_t rc = folderOnly()) return rc;
    return notImplementedHere("createFile", __LINE__);
}

int32_t BASE_DIR_ENTRY::createAliasFile(BASE_DIR_ENTRY*) {
    if (const int32_t rc = guard()) return rc;
    return notImplementedHere("createAliasFile", __LINE__);
}

int32_t BASE_DIR_ENTRY::moveEntry(const char*, BASE_DIR_ENTRY*, BASE_DIR_ENTRY*, const char*, uint32_t) {
    if (const int32_t rc = guard()) return rc;
    if (const int32_t rc = folderOnly()) return rc;
    return notImplementedHere("moveEntry", __LINE__);
}

int32_t BASE_DIR_ENTRY::lookup(const char*, BASE_DIR_ENTRY*, uint32_t) {
    if (const int32_t rc = guard()) return rc;
    if (const int32_t rc = folderOnly()) return rc;
    return notImplementedHere("lookup", __LINE__);
}

int32_t BASE_DIR_ENTRY::lookupw(const char16_t*, BASE_DIR_ENTRY*) {
    if (const int32_t rc = guard()) return rc;
    if (const int32_t rc = folderOnly()) return rc;
    return notImplementedHere("lookupw", __LINE__);
}

int32_t BASE_DIR_ENTRY::copyInfo(BASE_DIR_ENTRY* source) {
    if (const int32_t rc = guard()) return rc;
    if (source == nullptr) return setRetval(kFsParameterError, false);
    if (const int32_t rc = source->checkInit()) return setRetval(rc, false);
    int32_t date = 0;
    if (const int32_t rc = source->getModifiedDate(&date)) return setRetval(rc, false);
    modifiedDate = date;
    if (const int32_t rc = source->getCreationDate(&date)) return setRetval(rc, false);
    creationDate = date;
    if (const int32_t rc = source->getBackupDate(&date)) return setRetval(rc, false);
    backupDate = date;
    if (hasVolumeFeature(0x80) && source->hasVolumeFeature(0x80)) {
        if (const int32_t rc = source->getFinderInfo(finderInfo, extendedFinderInfo)) {
            return setRetval(rc, false);
        }
    }
    uint16_t word = 0;
    if (const int32_t rc = source->getAttributes(&word)) return setRetval(rc, false);
    return setAttributes(word);
}

int32_t BASE_DIR_ENTRY::getEntries(int32_t, int32_t*, BASE_DIR_ENTRY* const*) {
    if (const int32_t rc = guard()) return rc;
    if (const int32_t rc = folderOnly()) return rc;
    return notImplementedHere("getEntries", __LINE__);
}

int32_t BASE_DIR_ENTRY::getEAEntries(int32_t, int32_t*, BASE_EXT_ATTR**) {
    if (const int32_t rc = guard()) return rc;
    if (isFolder) return setRetval(kFsNotAFile, false);
    return notImplementedHere("getEAEntries", __LINE__);
}

int32_t BASE_DIR_ENTRY::dump(int32_t indent, bool recurse) {
    if (const int32_t rc = guard()) return rc;
    const FsDumpIndent pad(indent);
    const char* s = pad.text();
    DebugPrintf("%sBASE_DIR_ENTRY\n", s);
    DebugPrintf("%s   retval:             0x%08x\n", s, static_cast<uint32_t>(retval));
    DebugPrintf("%s   OSRetval:           0x%08x\n", s, static_cast<uint32_t>(OSRetval));
    DebugPrintf("%s   Volume Type:        %s\n", s, VolumeTypeName(volumeType));
    DebugPrintf("%s   fautoUpdate:        %s\n", s, FsBoolText(fautoUpdate));
    DebugPrintf("%s   fnoAccessors:       0x%08x\n", s, static_cast<uint32_t>(fnoAccessors));
    if (recurse && volume != nullptr) return volume->dump(indent + 6, recurse);
    return kFsNoError;
}

int32_t BASE_DIR_ENTRY::getURL(std::string* url) {
    url->clear();
    if (const int32_t rc = guard()) return rc;
    return notImplementedHere("getURL", __LINE__);
}

int32_t BASE_DIR_ENTRY::getAlias(std::string* alias) {
    alias->clear();
    if (const int32_t rc = guard()) return rc;
    return notImplementedHere("getAlias", __LINE__);
}

int32_t BASE_DIR_ENTRY::isAlias(bool* alias) {
    *alias = false;
    if (const int32_t rc = guard()) return rc;
    return notImplementedHere("isAlias", __LINE__);
}

int32_t BASE_DIR_ENTRY::resolveAlias(BASE_DIR_ENTRY** target) {
    *target = nullptr;
    if (const int32_t rc = guard()) return rc;
    return notImplementedHere("resolveAlias", __LINE__);
}

int32_t BASE_DIR_ENTRY::isLink(bool* link) {
    *link = false;
    return guard();
}

void BASE_DIR_ENTRY::SetVolume(BASE_VOLUME* newVolume) {
    if (newVolume == volume) return;
    BASE_VOLUME* old = volume;
    volume = newVolume;
    if (volume != nullptr) volume->addReference();
    FsReleaseObject(old);
}

int32_t BASE_DIR_ENTRY::getAttributeFlags(bool* system, bool* hidden, bool* readOnly) {
    *system = false;
    *hidden = false;
    *readOnly = false;
    if (const int32_t rc = guard()) return rc;
    uint16_t word = 0;
    if (const int32_t rc = getAttributes(&word)) return rc;
    *system = (word & kFsAttributeSystem) != 0;
    *hidden = (word & kFsAttributeHidden) != 0;
    *readOnly = (word & kFsAttributeLocked) != 0;
    return kFsNoError;
}

int32_t BASE_DIR_ENTRY::exists(bool* existsOut) {
    if (const int32_t rc = guard()) return rc;
    *existsOut = fexists;
    return kFsNoError;
}
