// Test-only subclasses of the layer's bases over an in-memory folder tree, with flavour and local server.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dvd/files/api/fsapi/BaseDirEntry.h"
#include "dvd/files/api/fsapi/BaseFileChannel.h"
#include "dvd/files/api/fsapi/BaseServer.h"
#include "dvd/files/api/fsapi/BaseVolume.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/files/api/fsapi/FsRegistry.h"

namespace fstest {

// The volume type the test flavour is registered at (no other flavour uses it in these tests).
inline constexpr int32_t kTestType = kVolumeTypeUdf;

// Live objects of each test class, to check that holders destroy exactly once.
struct LiveCounts {
    int volumes = 0;
    int entries = 0;
    int channels = 0;
    int servers = 0;
};
// The local static of an inline function is one object for the whole program, so test files that
// include this header share these counts. They carry on from test to test: an object left alive in
// one test still shows in the checks of the next.
inline LiveCounts& Live() {
    static LiveCounts counts;
    return counts;
}

// A volume whose refresh result, features and capacity the test chooses. The setters write
// straight into the base's fields, so the base's own getters can be checked against known values.
class TestVolume : public BASE_VOLUME {
public:
    TestVolume(int32_t type, const std::string& volumeName, uint32_t features = 0)
        : BASE_VOLUME(type), features_(features) {
        name = volumeName;
        ++Live().volumes;
    }
    // Gives the root identifiers explicitly; the name is left as the base makes it and features_
    // stays 0.
    TestVolume(int32_t type, int32_t rootDirID, int32_t rootParentID)
        : BASE_VOLUME(type, rootDirID, rootParentID) {
        ++Live().volumes;
    }
    // The override shows that the base destructor is virtual, so a holder that deletes through a
    // BASE_VOLUME pointer is counted too.
    ~TestVolume() override { --Live().volumes; }

    uint32_t getFeatures() override { return features_; }
    // Counts the call before answering, so a refresh told to fail is counted as well. The capacity
    // fields are not touched.
    int32_t refresh() override {
        ++refreshCalls;
        return refreshResult;
    }
    void setCapacity(uint32_t block, uint32_t total, uint32_t free, uint32_t fourth) {
        blockSize = block;
        totalBlocks = total;
        freeBlocks = free;
        fourthCapacity = fourth;
    }
    void setAutoUpdate(bool on) { autoUpdate = on; }
    void setMounted(int32_t value) { mounted = value; }
    void setRemovable(int32_t value) { removable = value; }
    void setFeatures(uint32_t features) { features_ = features; }

    int refreshCalls = 0;
    int32_t refreshResult = kFsNoError;

private:
    uint32_t features_ = 0;
};

// One node of the in-memory tree the test entries stand for.
struct Node {
    std::string name;
    bool folder = false;
    int32_t dirID = 0;
    Node* parent = nullptr; // null for the root
    std::vector<std::unique_ptr<Node>> children;

    // The new child is owned by this node; the pointer returned is only borrowed. It stays valid
    // when more children are added, because the vector then moves the unique_ptrs and not the
    // nodes. The children point back at this node, so it must stay at its address once it has
    // some. Names are not checked for duplicates.
    Node* add(const std::string& childName, bool childFolder, int32_t childID) {
        children.push_back(std::make_unique<Node>());
        Node* child = children.back().get();
        child->name = childName;
        child->folder = childFolder;
        child->dirID = childID;
        child->parent = this;
        return child;
    }
};

// An entry over a Node. getParent, getEntries (the batch form) and moveEntry behave as a back end
// would; writeInfo succeeds unless told to use the base answer.
class TestEntry : public BASE_DIR_ENTRY {
public:
    explicit TestEntry(int32_t type = kTestType) : BASE_DIR_ENTRY(type) { ++Live().entries; }
    ~TestEntry() override { --Live().entries; }

    // Makes the entry stand for the node on the volume.
    void standFor(Node* node, BASE_VOLUME* onVolume) {
        // Only borrowed: the tree must outlive the entries that stand for it.
        node_ = node;
        SetVolume(onVolume);
        // Name, folder flag and identifier are copied, so a later change to the node shows only
        // after another standFor.
        name = node->name;
        isFolder = node->folder;
        dirID = node->dirID;
        fexists = true;
    }
    Node* node() const { return node_; }

    int32_t writeInfo() override {
        ++writeInfoCalls;
        return writeSucceeds ? kFsNoError : BASE_DIR_ENTRY::writeInfo();
    }
    int32_t writeAccessInfo() override {
        ++writeAccessCalls;
        return writeSucceeds ? kFsNoError : BASE_DIR_ENTRY::writeAccessInfo();
    }
    // Only counts. The cached information is not read again from the node, so values set through
    // the setters below survive a refresh.
    int32_t refresh() override {
        ++refreshCalls;
        return kFsNoError;
    }
    int32_t getParent(BASE_DIR_ENTRY* parent) override {
        // The base's checks go first, and a code other than 0 from them ends the call with the
        // target unchanged.
        if (const int32_t rc = BASE_DIR_ENTRY::getParent(parent)) return rc;
        // The cast gives null for a null pointer as well as for an entry of another class, so one
        // test below covers both.
        auto* target = dynamic_cast<TestEntry*>(parent);
        if (target == nullptr || node_ == nullptr) return setRetval(kFsParameterError, false);
        // The root has no parent node and answers itself, so a walk upwards must stop by
        // recognising the root, not by waiting for an error.
        target->standFor(node_->parent != nullptr ? node_->parent : node_, volume);
        return kFsNoError;
    }
    // On entry count is the number of slots offered, on success the number filled. With three
    // children, index 2 and count 2, slot 0 gets the last child, the next position ends the loop
    // and count becomes 1. An index at or past the end is no error: it answers kFsNoError with
    // count 0. When a code is returned early, count keeps the caller's value.
    int32_t getEntries(int32_t index, int32_t* count, BASE_DIR_ENTRY* const* entries) override {
        // Recorded before any check, so refused calls appear in the list too.
        batchSizes.push_back(*count);
        if (const int32_t rc = guard()) return rc;
        if (const int32_t rc = folderOnly()) return rc;
        // Only the start index of the batch is compared. With failEntriesAt 4, a call for four
        // entries from index 2 still fills children 4 and 5; the call that starts at 6 fails.
        if (failEntriesAt >= 0 && index >= failEntriesAt) return setRetval(kFsFileLocked, false);
        int32_t filled = 0;
        for (int32_t i = 0; i < *count; ++i) {
            const std::size_t at = static_cast<std::size_t>(index + i);
            if (index + i < 0 || at >= node_->children.size()) break;
            dynamic_cast<TestEntry*>(entries[i])->standFor(node_->children[at].get(), volume);
            ++filled;
        }
        *count = filled;
        return kFsNoError;
    }
    // Records the request and answers success; the node tree itself is not changed. A call refused
    // by guard or folderOnly leaves the earlier record in place.
    int32_t moveEntry(const char* childName, BASE_DIR_ENTRY* moved, BASE_DIR_ENTRY* destination,
                      const char* newName, uint32_t flags) override {
        if (const int32_t rc = guard()) return rc;
        if (const int32_t rc = folderOnly()) return rc;
        // A std::string cannot be built from a null pointer, so null names are stored as empty
        // ones and the record does not tell the two apart.
        LastMove() = {childName != nullptr ? childName : "", moved, destination,
                      newName != nullptr ? newName : "",     flags, this};
        return kFsNoError;
    }
    // Names are compared exactly and the flags are ignored, so a case-blind lookup is not imitated
    // here. The first child with the name wins; when none matches, the entry is left as it was.
    int32_t lookup(const char* childName, BASE_DIR_ENTRY* entry, uint32_t) override {
        if (const int32_t rc = guard()) return rc;
        if (const int32_t rc = folderOnly()) return rc;
        for (auto& child : node_->children) {
            if (child->name == childName) {
                dynamic_cast<TestEntry*>(entry)->standFor(child.get(), volume);
                return kFsNoError;
            }
        }
        return setRetval(kFsFileNotFound, false);
    }

    // Direct access to the cached information, as a back end fills it.
    void setFolder(bool folder) { isFolder = folder; }
    void setName(const std::string& text) { name = text; }
    void setAttributeWord(uint16_t word) { attributes = word; }
    uint16_t attributeWord() const { return attributes; }
    void setDates(int32_t creation, int32_t modified, int32_t backup) {
        creationDate = creation;
        modifiedDate = modified;
        backupDate = backup;
    }
    int32_t cachedCreationDate() const { return creationDate; }
    int32_t cachedModifiedDate() const { return modifiedDate; }
    int32_t cachedBackupDate() const { return backupDate; }
    void setSizeWords(uint32_t high, uint32_t low) {
        logicalSizeHigh = high;
        logicalSizeLow = low;
    }
    void setAccessWord(uint32_t word) { access = word; }
    uint32_t accessWord() const { return access; }
    void setFinderBytes(const uint8_t* finder, const uint8_t* extended) {
        // The sizes are fixed, so both sources must be real buffers of at least these lengths.
        std::memcpy(finderInfo, finder, kFinderInfoBytes);
        std::memcpy(extendedFinderInfo, extended, kExtendedFinderInfoBytes);
    }
    void setCounts(uint32_t entries, uint32_t files) {
        entryCount = entries;
        fileCount = files;
    }
    void setAutoUpdateFlag(bool on) { fautoUpdate = on; }

    // The latest moveEntry call of any test entry (the folder asked may be a temporary).
    struct MoveCall {
        // moveEntry fills these fields by position. Keep the order in step with it: moved and
        // destination have the same type, so the compiler would not notice a swap.
        std::string childName;
        BASE_DIR_ENTRY* moved;
        BASE_DIR_ENTRY* destination;
        std::string newName;
        uint32_t flags;
        BASE_DIR_ENTRY* folder;
    };
    // One record for the whole process, kept until the next accepted move. The pointers in it are
    // for comparing only, as their objects may be gone by then.
    static MoveCall& LastMove() {
        static MoveCall call{};
        return call;
    }
    bool writeSucceeds = true;
    int writeInfoCalls = 0;
    int writeAccessCalls = 0;
    int refreshCalls = 0;
    // A negative value turns the failure off; 0 makes even the first batch fail.
    int32_t failEntriesAt = -1;
    // The count asked for in each getEntries call, in call order, which shows how a caller splits
    // a listing into batches.
    std::vector<int32_t> batchSizes;

private:
    // Null until standFor, which must come before getEntries or lookup; getParent answers
    // kFsParameterError without it.
    Node* node_ = nullptr;
};

class TestChannel : public BASE_FILE_CHANNEL {
public:
    TestChannel(BASE_VOLUME* onVolume, uint32_t openFlags, int32_t type = kTestType)
        : BASE_FILE_CHANNEL(type, onVolume, 7, openFlags) {
        ++Live().channels;
    }
    ~TestChannel() override { --Live().channels; }

    // Answers the length set by the test, or the base's own answer while hasEof is false.
    int32_t getEof(uint64_t* length) override {
        if (!hasEof) return BASE_FILE_CHANNEL::getEof(length);
        *length = eof;
        return kFsNoError;
    }
    // Reports a full read but writes nothing to the buffer and leaves fPos alone, so only the
    // count and the number of reads mean anything.
    int32_t read(void*, uint32_t length, uint32_t* count, uint32_t, FsAsyncRequest*) override {
        ++reads;
        *count = length;
        return kFsNoError;
    }
    // Only counts; the channel object lives on until its holder lets go of it.
    int32_t close() override {
        ++closes;
        return kFsNoError;
    }
    void setPosition(uint64_t position) { fPos = position; }
    uint64_t position() const { return fPos; }

    bool hasEof = false;
    uint64_t eof = 0;
    int reads = 0;
    int closes = 0;
};

// An entry whose open hands out a TestChannel, and whose resolveAlias hands out a given target.
class OpeningEntry : public TestEntry {
public:
    int32_t open(uint32_t mode, BASE_FILE_CHANNEL** channel, uint32_t* granted) override {
        // Both out values are cleared before guard, so a refused open leaves a null channel and a
        // granted mode of 0. The granted pointer may be null.
        if (granted != nullptr) *granted = 0;
        *channel = nullptr;
        if (const int32_t rc = guard()) return rc;
        *channel = new TestChannel(volume, mode);
        // The granted mode differs from the one asked, for example 0x1001 for mode 1, so a test
        // can tell which of the two a caller passes on.
        if (granted != nullptr) *granted = mode | 0x1000;
        return kFsNoError;
    }
    int32_t resolveAlias(BASE_DIR_ENTRY** target) override {
        *target = aliasTarget;
        if (aliasTarget != nullptr) aliasTarget->addReference(); // the caller's reference
        return kFsNoError;
    }
    // Borrowed without a reference of its own, so the test keeps the target alive. While it is
    // null, resolveAlias still answers success, with a null target.
    BASE_DIR_ENTRY* aliasTarget = nullptr;
};

// The flavour of kTestType: makes TestEntry objects (or none when told so).
class TestFileSystem : public BaseFileSystem {
public:
    // Ignores the stream and hands out the same object each time, null unless the test set one.
    BASE_VOLUME* openVolume(rt_stream*) override { return openedVolume; }
    BASE_VOLUME* createVolume(char driveLetter) override {
        return new TestVolume(kTestType, std::string(1, driveLetter) + ":");
    }
    BASE_VOLUME* createVolume() override { return new TestVolume(kTestType, ""); }
    BASE_DIR_ENTRY* createDirEntry() override {
        // Counted even when the answer is null, so refused requests show as well.
        ++entriesMade;
        return makeEntries ? new TestEntry(kTestType) : nullptr;
    }
    BASE_EXT_ATTR* createExtAttr() override { return nullptr; }

    // The flavour object is shared by the whole process, so a test that changes these fields
    // should put them back.
    bool makeEntries = true;
    int entriesMade = 0;
    BASE_VOLUME* openedVolume = nullptr;
};

// The single flavour object of the tests, registered at kTestType on first use.
inline TestFileSystem& TheTestFileSystem() {
    // The lambda runs on the first call only. If something else is registered at kTestType later,
    // calling this again does not bring the flavour back.
    static TestFileSystem* flavour = [] {
        static TestFileSystem instance;
        registerFileSystem(kTestType, &instance);
        return &instance;
    }();
    return *flavour;
}

// A local server whose scan replaces the shared table with new volumes named from `drives`.
class TestLocalServer : public BASE_LOCAL_SERVER {
public:
    explicit TestLocalServer(int32_t type = kServerTypeNtLocal) : BASE_LOCAL_SERVER(type) {
        ++Live().servers;
    }
    ~TestLocalServer() override { --Live().servers; }

    // With Drives() holding "C:" and "D:", slots 0 and 1 get new volumes, the remaining slots
    // become null and the shared count is 2.
    int32_t rescanVolumes() override {
        ++Scans();
        int32_t index = 0;
        for (const std::string& drive : Drives()) {
            setVolume(index++, new TestVolume(kTestType, drive));
        }
        // Without this, a scan with fewer drives than the last one would leave the earlier volumes
        // in the upper slots.
        for (int32_t rest = index; rest < kFsMaxServerVolumes; ++rest) setVolume(rest, nullptr);
        setSharedVolumeCount(index);
        return kFsNoError;
    }

    // Process-wide, as the table: the names the next scans list, and the number of scans made.
    static std::vector<std::string>& Drives() {
        // Shared by all servers and kept between tests, so a test sets the list it needs before it
        // scans.
        static std::vector<std::string> drives;
        return drives;
    }
    static int& Scans() {
        static int scans = 0;
        return scans;
    }
    // The live table and not a copy: its slots change with the next scan.
    static BASE_VOLUME** Table() { return sharedVolumes(); }
};

} // namespace fstest
