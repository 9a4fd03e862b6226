// Frame cache: the "TesmarCache" schema, its editor, element files and the clean-up thread.
#include "dvd/files/FrameCache.h"

#include <cstdio>
#include <ctime>
#include <iterator>
#include <new>
#include <vector>

#include "dvd/files/FileError.h"
#include "dvd/files/FileRef.h"
#include "dvd/files/api/fsapi/WinDirEntry.h"
#include "dvd/platform/base/system/Clock.h"
#include "dvd/platform/base/text/NameAtom.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/editors/FieldEditor.h"
#include "dvd/vocabulary/FrameCacheKeys.h"

namespace CK = TesmarCacheBase::TesmarCacheKeys;
namespace NK = TesmarCacheBase::NameListKeys;
namespace LK = TesmarCacheBase::LRUListKeys;
using TesmarCacheBase::InternalClientCache;
using TesmarCacheBase::InternalStorage;

namespace TesmarCacheBase {
namespace {
constinit const SchemaChild kCacheChildren[] = {
    {&CK::CacheDirectory, SchemaChildKind::Tree, &FileReference::FileReferenceEditorBase::kSchema, nullptr},
};
} // namespace
constinit const SchemaClass TesmarCacheEditorBase::kSchema{"TesmarCacheBase::TesmarCacheEditorBase",
                                                           &CK::kGroup, std::begin(kCacheChildren),
                                                           std::end(kCacheChildren)};

// The clone gets its own fresh mutex; the lock is not among the copied members, so a copy never
// shares locking with the object it came from.
AVUndo::ClientCache* InternalStorage::Clone() const {
    auto* copy = new InternalStorage();
    copy->baseFolder = baseFolder;
    copy->basePathText = basePathText;
    copy->dataFolder = dataFolder;
    copy->dirty = dirty;
    return copy;
}

// The clean-up thread, kept as the client cache of the cache node.
class TesmarCacheThread : public TesmarThread, public AVUndo::ClientCache {
public:
    // Keeps the locator rather than an editor, because Run builds a new editor for each pass and
    // drops it again before it waits.
    explicit TesmarCacheThread(const TesmarCacheEditor& cache)
        : TesmarThread(1, 0, 4), wake_(1), locator_(cache.GetLocator()) {}
    ~TesmarCacheThread() override {
        // The flag must be set before the signal, so that a thread woken from its wait sees it and
        // leaves the loop. The join comes before the members are destroyed, since Run still uses
        // the semaphore, the locator and the flags.
        stop_ = true;
        (void)wake_.Signal();
        StopAndJoin();
    }
    ClientCache* Clone() const override { return nullptr; } // a thread is never copied

    // Set at the very end of Run. StartCleanupThread reads it to decide whether to replace the
    // thread, and KillCleanupThread polls it.
    std::atomic<bool> finished_{false};
    std::atomic<bool> stop_{false};
    TesmarSemaphore wake_;

protected:
    // Runs passes until asked to stop, then returns: the object may be destroyed only after that.
    void Run() override {
        DebugPrintf("TesmarCacheThread <- Start\n");
        // An exception from a pass ends the thread but not the process. Control still reaches the
        // line that sets finished_, without which KillCleanupThread would wait forever.
        try {
            while (!stop_ && !StopRequested()) {
                TesmarCacheEditor cache;
                {
                    // Editors register with their node: make them under the cache lock.
                    InternalStorage& storage = StorageOf();
                    storage.lock.Lock();
                    cache = TesmarCacheEditor(locator_);
                    storage.lock.Unlock();
                }
                // The node may no longer give a usable editor; there is then nothing to trim and
                // the thread ends.
                if (!cache.IsValid()) break;
                cache.CleanUpPass();
                {
                    // Assigning an empty editor lets go of the node while the lock is held. Left
                    // to the destructor at the end of the loop body, that would happen outside the
                    // lock.
                    InternalStorage& storage = StorageOf();
                    storage.lock.Lock();
                    cache = TesmarCacheEditor();
                    storage.lock.Unlock();
                }
                // Checked again before the wait, so a stop asked for during the pass does not
                // depend on one more signal.
                if (stop_ || StopRequested()) break;
                (void)wake_.Wait();
            }
        } catch (...) {
            DebugPrintf("TesmarCacheThread <- Caught exception\n");
        }
        DebugPrintf("TesmarCacheThread <- Finish\n");
        // Last use of the object's members in Run: once this is true, KillCleanupThread goes on to
        // drop the thread object.
        finished_ = true;
    }

private:
    InternalStorage& StorageOf() {
        // The storage object outlives the thread: the thread is stopped before the node goes.
        return *storage_;
    }

public:
    InternalStorage* storage_ = nullptr; // set by the starter; lives on the "InternalStorage" node
    EditorLocator locator_;
};

} // namespace TesmarCacheBase

using TesmarCacheBase::TesmarCacheThread;

namespace {
constexpr int32_t kFileNotFound = -16019;
constexpr int32_t kNotADirectory = -16039;
constexpr int32_t kBadCacheValue = -16071; // "Parameter Error"

// A plain editor over one element node, for the field editors.
class NodeView : public EditorBase {
public:
    // The locator carries just the node and a default AVUndoAccessor, so edits made through a
    // NodeView do not use the accessor of the cache editor.
    explicit NodeView(AVTreeMultiNode* node)
        : EditorBase(EditorLocator{node, nullptr, AVUndoAccessor(), nullptr}) {}
    EditorBase* Clone() const override { return new NodeView(*this); }
};

uint32_t GetNum(AVTree& node, const AVTreeKey& key) {
    return StdFieldEditor<uint32_t>(NodeView(&node), key).Get();
}
void SetNum(AVTree& node, const AVTreeKey& key, uint32_t value) {
    StdFieldEditor<uint32_t>(NodeView(&node), key).Set(value);
}
std::string GetText(AVTree& node, const AVTreeKey& key) {
    return StdFieldEditor<std::string>(NodeView(&node), key).Get();
}

// Null when the element has no client cache or one of another type, so callers must check it or
// call HoldsData first.
InternalClientCache* DataCache(AVTree& element) {
    return dynamic_cast<InternalClientCache*>(NodeView(&element).GetCache());
}
// Tests the block, not the cache object: after WriteElement releases a block, the
// InternalClientCache stays on the element with empty data.
bool HoldsData(AVTree& element) {
    InternalClientCache* cache = DataCache(element);
    return cache != nullptr && cache->data.Get() != nullptr;
}
// Reuses the element's InternalClientCache if there is one, and shares the caller's block rather
// than copying its bytes. Totals are left to the caller.
void SetData(AVTree& element, const CacheData& data) {
    NodeView view(&element);
    InternalClientCache* cache = DataCache(element);
    if (cache == nullptr) {
        cache = new InternalClientCache();
        view.SetCache(cache);
    }
    cache->data = data;
}

// Holds the cache lock for its scope.
class CacheCritical {
public:
    // Scopes may nest on one thread because the lock is recursive: SetDirectories holds it while
    // Recount takes it again. Being tied to the scope, it is also released on early returns and
    // exceptions.
    explicit CacheCritical(InternalStorage& storage) : storage_(storage) { storage_.lock.Lock(); }
    ~CacheCritical() { storage_.lock.Unlock(); }
    CacheCritical(const CacheCritical&) = delete;
    CacheCritical& operator=(const CacheCritical&) = delete;

private:
    InternalStorage& storage_;
};
} // namespace

TesmarCacheEditor::TesmarCacheEditor() = default;
TesmarCacheEditor::TesmarCacheEditor(const TesmarCacheEditor& other) = default;
TesmarCacheEditor::TesmarCacheEditor(const EditorLocator& locator) : TesmarCacheEditorBase(locator) {}
TesmarCacheEditor::~TesmarCacheEditor() = default;

// The largest uint32_t has 10 digits, so the text is exactly 22 characters and is never cut.
// Seconds 50 and stamp 7 give "N_00000000500000000007". The stamp keeps elements added within one
// second apart.
std::string TesmarCacheEditor::ElementName(uint32_t seconds, uint32_t stamp) {
    char text[32];
    std::snprintf(text, sizeof text, "N_%010u%010u", seconds, stamp);
    return text;
}

// Zero padding makes text order agree with number order: "N_0000000009" sorts before
// "N_0000000010".
std::string TesmarCacheEditor::LRUKey(uint32_t stamp) {
    char text[16];
    std::snprintf(text, sizeof text, "N_%010u", stamp);
    return text;
}

// Requires the exact shape ElementName produces, so an accepted name cannot hold a dot, a
// separator or a drive colon.
bool TesmarCacheEditor::IsGeneratedName(const std::string& name) {
    if (name.size() != 22 || name.compare(0, 2, "N_") != 0) return false;
    for (size_t i = 2; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
    }
    return true;
}

// An empty extension and one with single dots, such as "a.b", are accepted; "a..b" is refused.
bool TesmarCacheEditor::IsSafeExtension(const std::string& extension) {
    if (extension.find("..") != std::string::npos) return false;
    for (char c : extension) {
        if (c == '\\' || c == '/' || c == ':' || c == '\0') return false;
    }
    return true;
}

// Makes the storage object on first use and hangs it on the "InternalStorage" child. Editors on
// the same cache node therefore find the same lock and folder specs. A failed allocation is turned
// into the tree's own error.
InternalStorage& TesmarCacheEditor::Storage() {
    EditorLocator locator = GetChildTree(CK::InternalStorage);
    NodeView view(locator.node);
    auto* storage = dynamic_cast<InternalStorage*>(view.GetCache());
    if (storage == nullptr) {
        storage = new (std::nothrow) InternalStorage();
        if (storage == nullptr) ThrowKVErr(1);
        view.SetCache(storage);
    }
    return *storage;
}

// Called with "elName" for the elements, keyed by element name, and with "elLRU" for the use
// entries, keyed by LRUKey of the stamp. The two lists must be kept in step.
AVTree* TesmarCacheEditor::Set(const char* which) {
    return AVTreeBase::GetChildTree(*GetNode(), InternName(which), &GetAccessor());
}

uint32_t TesmarCacheEditor::GetU(const AVTreeKey& key) const {
    return GetField<StdFieldEditor<uint32_t>>(key);
}
void TesmarCacheEditor::SetU(const AVTreeKey& key, uint32_t value) {
    SetField<StdFieldEditor<uint32_t>>(key, value);
}
// Works in signed 64 bits and clamps, so a total cannot wrap: 100 with a delta of -300 becomes 0,
// not a huge number that would set off a needless clean-up.
void TesmarCacheEditor::AddU(const AVTreeKey& key, int64_t delta) {
    int64_t value = int64_t{GetU(key)} + delta;
    if (value < 0) value = 0;
    if (value > int64_t{UINT32_MAX}) value = UINT32_MAX;
    SetU(key, static_cast<uint32_t>(value));
}

bool TesmarCacheEditor::IsInitialized() const {
    return GetField<StdFieldEditor<bool>>(CK::Initialized);
}

// A higher stamp means a more recent use. The counter is an unsigned read, add and write, so
// callers hold the cache lock, and after 4294967295 it wraps to 0.
uint32_t TesmarCacheEditor::NextLRU() {
    const uint32_t next = GetU(CK::CurrentLRU) + 1;
    SetU(CK::CurrentLRU, next);
    return next;
}

FileSpec TesmarCacheEditor::GetBaseFolder() {
    InternalStorage& storage = Storage();
    // The remembered folder is tested on each call, so one deleted while the program runs is
    // looked up, and if need be created, again.
    if (!storage.baseFolder.IsSet() || !storage.baseFolder.Exists()) {
        FileRef ref(GetChildTree(CK::CacheDirectory));
        if (!ref.ExistsFrom(storage.referenceFolder, kResolveAlias)) {
            FileSpec folder(ref.GetFullPath());
            // The second step creates the last folder itself if building the tree has not already
            // made it.
            folder.CreateFolderTree();
            if (!folder.Exists()) folder.CreateFolder();
        }
        FileSpec found;
        ref.ResolveFrom(found, storage.referenceFolder, kResolveAlias, GetLocateChooser());
        storage.baseFolder = found;
    }
    return storage.baseFolder;
}

FileSpec TesmarCacheEditor::GetDataFolder() {
    InternalStorage& storage = Storage();
    if (!storage.dataFolder.IsSet() || !storage.dataFolder.Exists()) {
        FileSpec data = GetBaseFolder().GetChild(TesmarCacheBase::kCacheDataFolderName);
        if (!data.Exists()) data.CreateFolder();
        // A plain file may already have the data folder's name; it is reported instead of being
        // remembered as a folder.
        if (!data.IsFolder()) ThrowFileError(kNotADirectory, data);
        storage.dataFolder = data;
    }
    return storage.dataFolder;
}

FileSpec TesmarCacheEditor::ElementFile(const std::string& name) {
    // Both come from the project tree as a file brought it, checked here on every use: a name or
    // an extension that could step out of the data folder never reaches a lookup.
    const std::string extension = GetField<StdFieldEditor<std::string>>(CK::FileExtension);
    // These checks come before GetDataFolder, which may create folders, so a bad value leaves the
    // disk unchanged.
    if (!IsGeneratedName(name) || !IsSafeExtension(extension)) ThrowDVDErr(kBadCacheValue);
    return GetDataFolder().GetChild(name + "." + extension);
}

void TesmarCacheEditor::SetDirectories(const FileSpec& base, const FileSpec& reference) {
    // Must come before the lock is taken below: stopping the thread means waiting for it, and it
    // needs the lock to finish its pass.
    KillCleanupThread();
    if (!base.IsSet()) ThrowDVDErr(kFileNotFound);
    FileSpec folder = base;
    if (!folder.Exists()) folder.CreateFolder();
    if (!folder.IsFolder()) ThrowFileError(kNotADirectory, folder);
    InternalStorage& storage = Storage();
    CacheCritical hold(storage);
    storage.referenceFolder = reference;
    storage.baseFolder = folder;
    storage.basePathText = folder.GetPath();
    SetU(CK::TotalDiskSize, 0);
    // The temporary is made just for the effect of its constructor on the "CacheDirectory" node.
    FileRef(GetChildTree(CK::CacheDirectory), folder, reference);
    FileSpec data = folder.GetChild(TesmarCacheBase::kCacheDataFolderName);
    if (!data.Exists() && !folder.IsReadOnly()) data.CreateFolder();
    if (data.Exists()) {
        if (!data.IsFolder()) ThrowFileError(kNotADirectory, data);
        storage.dataFolder = data;
    }
    // The elements stay while the folder under them changes, so the totals have to be worked out
    // again from the files found there.
    Recount();
}

// Rebuilds both totals from what is present. An element of size 100 with its block in memory and a
// 100-byte file adds 100 to each; if the file has 80 bytes, it adds to the memory total alone.
void TesmarCacheEditor::Recount() {
    CacheCritical hold(Storage());
    uint64_t ram = 0, disk = 0;
    AVTree* names = Set("elName");
    const bool safeExtension = IsSafeExtension(GetField<StdFieldEditor<std::string>>(CK::FileExtension));
    std::vector<std::string> dropped;
    for (uint32_t i = 0; i < names->ChildCount(); ++i) {
        AVTree* element = AVTreeBase::GetChildTreeAt(*names, i);
        if (element == nullptr || !IsGeneratedName(GetText(*element, NK::Name))) {
            // Removal waits until the loop is over, because taking children out during the walk
            // would shift the indexes. The key in the list is used, since the element's own name
            // field is the one that failed the test.
            dropped.push_back(names->GetChildRefAt(i)->GetName().Text());
            continue;
        }
        const uint32_t size = GetNum(*element, NK::Size);
        if (HoldsData(*element)) ram += size;
        if (!safeExtension) continue; // no file can be named: none is counted
        FileSpec file = ElementFile(GetText(*element, NK::Name));
        // The same size test as in LoadElement, so a file that could not be loaded is not counted.
        if (file.Exists() && file.GetSize() == size) disk += size;
    }
    for (const std::string& name : dropped) names->RemoveChild(name);
    // The sums are kept in 64 bits and capped here, as many elements together can exceed what the
    // 32-bit field holds.
    SetU(CK::TotalDiskSize, static_cast<uint32_t>(disk > UINT32_MAX ? UINT32_MAX : disk));
    SetU(CK::TotalRamSize, static_cast<uint32_t>(ram > UINT32_MAX ? UINT32_MAX : ram));
}

void TesmarCacheEditor::Initialize(const TesmarCacheSettings& s) {
    SetDirectories(s.baseFolder, s.referenceFolder);
    CacheCritical hold(Storage());
    std::string extension = s.fileExtension;
    // ElementFile adds its own dot, so ".dat" is stored as "dat".
    if (!extension.empty() && extension[0] == '.') extension.erase(0, 1);
    if (!IsSafeExtension(extension)) ThrowDVDErr(-16071);
    SetField<StdFieldEditor<std::string>>(CK::FileExtension, extension);
    SetU(CK::Creator, s.creator);
    SetU(CK::Type, s.type);
    SetU(CK::MinDiskSize, s.minDisk);
    SetU(CK::MaxDiskSize, s.maxDisk);
    SetU(CK::MinRamSize, s.minRam);
    SetU(CK::MaxRamSize, s.maxRam);
    // Set after the extension has passed its check and the limits are stored. If an earlier step
    // throws, this call has not marked the cache as initialised, though the folders may already
    // have changed.
    SetField<StdFieldEditor<bool>>(CK::Initialized, true);
    Storage().dirty = true;
}

void TesmarCacheEditor::SetLimits(uint32_t minDisk, uint32_t maxDisk, uint32_t minRam, uint32_t maxRam) {
    bool wake = false;
    {
        CacheCritical hold(Storage());
        SetU(CK::MinDiskSize, minDisk);
        SetU(CK::MaxDiskSize, maxDisk);
        SetU(CK::MinRamSize, minRam);
        SetU(CK::MaxRamSize, maxRam);
        // Just decides under the lock; the thread is started after the scope ends. With a minDisk
        // of 100 and 150 bytes on disk a pass is requested, as it is when memory use is above
        // maxRam.
        wake = GetU(CK::TotalDiskSize) > minDisk || GetU(CK::TotalRamSize) > maxRam;
    }
    if (wake) StartCleanupThread();
}

// Forgets the resolved folders so that the next GetBaseFolder or GetDataFolder resolves them
// afresh. The path text is kept, because Clear works from it.
void TesmarCacheEditor::FolderError() {
    InternalStorage& storage = Storage();
    DebugPrintf("Error accessing cache file directory: %s Initializing directory\n",
                storage.basePathText.c_str());
    storage.baseFolder = FileSpec();
    storage.dataFolder = FileSpec();
}

// Puts the block in memory only; its file is written later by Flush or by a clean-up pass. The
// block is shared with the caller, so changing its bytes afterwards changes the cached data too.
void TesmarCacheEditor::Add(std::string& name, const CacheData& data) {
    name.clear();
    if (!IsInitialized() || data.Get() == nullptr) return;
    bool over = false;
    {
        CacheCritical hold(Storage());
        try {
            // Marked before the first edit, so that a failure part way through still leaves the
            // cache due for a flush.
            Storage().dirty = true;
            const uint32_t stamp = NextLRU();
            const std::string elementName = ElementName(static_cast<uint32_t>(std::time(nullptr)), stamp);
            AVTree* names = Set("elName");
            if (names->Find(elementName.c_str()).IsValid()) names->RemoveChild(elementName);
            AVTree* element = names->NewChildTree(elementName.c_str());
            SetNum(*element, NK::LRU, stamp);
            StdFieldEditor<std::string>(NodeView(element), NK::Name).Set(elementName);
            SetNum(*element, NK::Size, data->size);
            SetData(*element, data);
            AddU(CK::TotalRamSize, data->size);
            // With a maximum of 1000 and 900 bytes held, adding 200 gives 1100 and starts a pass,
            // which then trims down to "MinRamSize", not just below the maximum.
            over = GetU(CK::MaxRamSize) < GetU(CK::TotalRamSize);
            AVTree* uses = Set("elLRU");
            const std::string key = LRUKey(stamp);
            // A stamp can come up again, for instance after the counter wraps, so an old entry
            // under the same key gives way.
            if (uses->Find(key.c_str()).IsValid()) uses->RemoveChild(key);
            AVTree* entry = uses->NewChildTree(key.c_str());
            SetNum(*entry, LK::LRU, stamp);
            StdFieldEditor<std::string>(NodeView(entry), LK::Name).Set(elementName);
            name = elementName;
        } catch (const KV_X&) {
            FolderError();
            name.clear();
            return;
        }
    }
    if (over) StartCleanupThread();
}

// Makes the element the most recently used. With stamp 4 and the counter at 9, entry
// "N_0000000004" is replaced by "N_0000000010". The caller holds the cache lock.
void TesmarCacheEditor::Touch(AVTree& element) {
    AVTree* uses = Set("elLRU");
    const std::string oldKey = LRUKey(GetNum(element, NK::LRU));
    const uint32_t stamp = NextLRU();
    if (uses->Find(oldKey.c_str()).IsValid()) uses->RemoveChild(oldKey);
    AVTree* entry = uses->NewChildTree(LRUKey(stamp).c_str());
    SetNum(*entry, LK::LRU, stamp);
    StdFieldEditor<std::string>(NodeView(entry), LK::Name).Set(GetText(element, NK::Name));
    // Written after the old key has been read, and needed to keep the element and its use entry
    // matched: RemoveLocked finds the entry through this stamp.
    SetNum(element, NK::LRU, stamp);
}

// Brings a released block back from its file. False means the file cannot supply the data, and Get
// then removes the element.
bool TesmarCacheEditor::LoadElement(AVTree& element) {
    const std::string name = GetText(element, NK::Name);
    if (!IsGeneratedName(name)) return false;
    const uint32_t size = GetNum(element, NK::Size);
    FileSpec file = ElementFile(name);
    // Comparing sizes before allocating means a wrong size in the element cannot cause a large
    // allocation without a file of that size.
    if (!file.Exists() || file.GetSize() != size) return false;
    CacheBlock* block = new (std::nothrow) CacheBlock();
    if (block == nullptr) ThrowKVErr(1);
    // Takes ownership at once, so the returns and throws below free the block.
    CacheData data(block);
    // The addition is done in 64 bits; in 32 bits a size of 4294967295 would wrap to 0.
    block->bytes.reset(new (std::nothrow) uint8_t[uint64_t{size} + 1]);
    if (!block->bytes) ThrowKVErr(1);
    block->size = size;
    uint32_t mode = kWinOpenRead;
    FsChannelHandle channel;
    if (file.GetHandle().open(&mode, channel) != 0) return false;
    uint32_t count = 0;
    const int32_t rc = channel.read(block->bytes.get(), size, &count, 0, nullptr);
    (void)channel.close();
    // A short read counts as a failure. The block is attached and the total raised only once all
    // bytes are in.
    if (rc != 0 || count != size) return false;
    SetData(element, data);
    AddU(CK::TotalRamSize, size);
    return true;
}

// Writes the block unless an up-to-date file exists, then drops it from memory if `release` is
// set. A write error throws before the release step, so the block stays in memory. The caller
// holds the cache lock.
void TesmarCacheEditor::WriteElement(AVTree& element, bool release) {
    if (!HoldsData(element)) return;
    const uint32_t size = GetNum(element, NK::Size);
    const std::string name = GetText(element, NK::Name);
    FileSpec data = GetDataFolder();
    if (!data.IsReadOnly() && IsGeneratedName(name)) {
        FileSpec file = ElementFile(name);
        // The file is current if its modification date equals the one recorded after the last
        // write; otherwise it is replaced.
        if (!(file.Exists() &&
              static_cast<uint32_t>(file.GetModifiedDate()) == GetNum(element, NK::ModDate))) {
            if (file.Exists()) (void)file.Remove();
            file.CreateFile();
            uint32_t mode = kWinOpenWrite;
            FsChannelHandle channel;
            if (file.GetHandle().open(&mode, channel) != 0) ThrowFileError(-16000, file);
            const int32_t rc = channel.write(DataCache(element)->data->bytes.get(), size, 0, nullptr);
            (void)channel.close();
            if (rc != 0) ThrowFileError(rc, file);
            AddU(CK::TotalDiskSize, size);
            (void)file.SetTypeCreator(GetU(CK::Type), GetU(CK::Creator));
            FileSpec again(file.GetPath());
            // Recorded after the write and the type change, so that the next comparison sees the
            // date the finished file has.
            SetNum(element, NK::ModDate, static_cast<uint32_t>(again.GetModifiedDate()));
        }
    }
    if (release) {
        // Converted before negating: an unsigned 100 negated in 32 bits would become 4294967196.
        // This also runs when nothing was written, as with a read-only data folder.
        AddU(CK::TotalRamSize, -int64_t{size});
        DataCache(element)->data.Release();
    }
}

// Returns the block from memory or reloads it from the file, and counts as a use. An unknown name
// leaves `data` empty and is not an error.
void TesmarCacheEditor::Get(CacheData& data, const std::string& name) {
    data.Release();
    if (!IsInitialized() || name.empty()) return;
    bool over = false;
    bool gone = false;
    {
        CacheCritical hold(Storage());
        try {
            AVTree* names = Set("elName");
            AVTree* element = AVTreeBase::GetChildTree(*names, InternName(name), nullptr);
            if (!names->Find(name.c_str()).IsValid() || element == nullptr) return;
            Storage().dirty = true;
            // Reached with an element whose block was released earlier; if its file is missing or
            // unfit, the element is of no more use and is removed after this scope.
            if (!HoldsData(*element) && !LoadElement(*element)) {
                gone = true;
            } else {
                Touch(*element);
                // A reload can push memory use over the maximum just as Add can.
                over = GetU(CK::MaxRamSize) < GetU(CK::TotalRamSize);
                // The caller shares ownership, so the bytes stay valid even if the clean-up thread
                // releases the element's block right afterwards.
                data = DataCache(*element)->data;
            }
        } catch (const KV_X&) {
            FolderError();
            data.Release();
            return;
        }
    }
    if (gone) {
        Remove(name);
        return;
    }
    if (over) StartCleanupThread();
}

// Not a plain lookup: through Get it may load the file, makes the element the most recent, may
// start a clean-up, and removes an element whose file cannot be loaded.
bool TesmarCacheEditor::Contains(const std::string& name) {
    CacheData data;
    Get(data, name);
    return data.Get() != nullptr;
}

// Expects the cache lock to be held. Size, stored name and stamp are read from the element first,
// because removing it from the list at the end takes them away.
void TesmarCacheEditor::RemoveLocked(const std::string& name) {
    AVTree* names = Set("elName");
    if (!names->Find(name.c_str()).IsValid()) return;
    AVTree* element = AVTreeBase::GetChildTree(*names, InternName(name), nullptr);
    Storage().dirty = true;
    const uint32_t size = GetNum(*element, NK::Size);
    if (HoldsData(*element)) AddU(CK::TotalRamSize, -int64_t{size});
    const std::string stored = GetText(*element, NK::Name);
    if (IsGeneratedName(stored)) {
        FileSpec file = ElementFile(stored);
        if (file.Exists()) {
            (void)file.Remove();
            AddU(CK::TotalDiskSize, -int64_t{size});
        }
    }
    AVTree* uses = Set("elLRU");
    const std::string key = LRUKey(GetNum(*element, NK::LRU));
    if (uses->Find(key.c_str()).IsValid()) uses->RemoveChild(key);
    names->RemoveChild(name);
}

void TesmarCacheEditor::Remove(const std::string& name) {
    if (!IsInitialized() || name.empty()) return;
    CacheCritical hold(Storage());
    try {
        RemoveLocked(name);
    } catch (const KV_X&) {
        FolderError();
    }
}

// Writes out the blocks still in memory and keeps them there. If a write throws, the cache stays
// dirty and a later Flush tries again.
void TesmarCacheEditor::Flush() {
    KillCleanupThread();
    CacheCritical hold(Storage());
    if (!Storage().dirty) return;
    AVTree* names = Set("elName");
    for (uint32_t i = 0; i < names->ChildCount(); ++i) {
        if (AVTree* element = AVTreeBase::GetChildTreeAt(*names, i)) WriteElement(*element, false);
    }
    Storage().dirty = false;
}

void TesmarCacheEditor::Clear() {
    KillCleanupThread();
    CacheCritical hold(Storage());
    InternalStorage& storage = Storage();
    storage.dirty = true;
    // Only a folder this session chose is emptied: the "CacheDirectory" of a project as loaded
    // may name any folder at all.
    if (!storage.basePathText.empty()) {
        FileSpec base(storage.basePathText);
        // An existing read-only folder is left alone on disk, while the elements and totals below
        // are still cleared.
        if (!base.Exists() || !base.IsReadOnly()) {
            (void)base.RemoveTree(); // a link is removed itself, never what it points to
            FileSpec again(storage.basePathText);
            again.CreateFolderTree();
            again.CreateFolder();
            storage.baseFolder = again;
            // Left unset so that GetDataFolder creates the data folder again when it is next
            // needed.
            storage.dataFolder = FileSpec();
        }
    }
    SetU(CK::TotalDiskSize, 0);
    SetU(CK::TotalRamSize, 0);
    // Restarting the stamps goes together with emptying both lists; the next stamp is 1.
    SetU(CK::CurrentLRU, 0);
    NodeView(Set("elName")).Clear();
    NodeView(Set("elLRU")).Clear();
}

void TesmarCacheEditor::FlushAndClear() {
    Flush();
    // The qualified call passes over this class's own Clear, which would delete the files Flush
    // has just written.
    EditorBase::Clear();
}

// Chooses what goes under one hold of the lock, then does the file work with a separate hold per
// element and a yield in between, so that another thread can use the cache meanwhile.
void TesmarCacheEditor::CleanUpPass() {
    std::vector<std::string> deleteFiles; // names of elements whose files go
    std::vector<std::string> release;     // names of elements whose blocks are written out
    {
        CacheCritical hold(Storage());
        if (!IsInitialized()) return;
        if (GetU(CK::TotalDiskSize) <= GetU(CK::MinDiskSize) &&
            GetU(CK::TotalRamSize) <= GetU(CK::MinRamSize))
            return;
        // A forecast of the memory total. The blocks chosen in the memory phase leave the real
        // total only when WriteElement releases them.
        uint32_t running = GetU(CK::TotalRamSize);
        AVTree* names = Set("elName");
        AVTree* uses = Set("elLRU");
        // Disk phase: stops on an empty use list; entries without an element are erased.
        while (GetU(CK::MinDiskSize) < GetU(CK::TotalDiskSize)) {
            if (uses->ChildCount() == 0) {
                // With no entries left nothing more can be deleted, so the total is reset;
                // otherwise the loop condition would stay true.
                SetU(CK::TotalDiskSize, 0);
                break;
            }
            AVTree* entry = AVTreeBase::GetChildTreeAt(*uses, 0);
            const std::string name = entry ? GetText(*entry, LK::Name) : std::string();
            AVTree* element = name.empty() || !names->Find(name.c_str()).IsValid()
                                  ? nullptr
                                  : AVTreeBase::GetChildTree(*names, InternName(name), nullptr);
            if (element != nullptr) {
                const uint32_t size = GetNum(*element, NK::Size);
                if (HoldsData(*element)) {
                    AddU(CK::TotalRamSize, -int64_t{size});
                    running = running > size ? running - size : 0;
                }
                AddU(CK::TotalDiskSize, -int64_t{size});
                // Only the name is queued; the element leaves the list now, so Get no longer finds
                // it while its file waits to be deleted.
                if (IsGeneratedName(GetText(*element, NK::Name)))
                    deleteFiles.push_back(GetText(*element, NK::Name));
                names->RemoveChild(name);
            }
            // Done whether or not an element was found. Each turn thus shortens the list, which is
            // what guarantees that the loop ends.
            uses->Erase(uses->GetChildRefAt(0));
        }
        // Memory phase.
        for (uint32_t i = 0; i < uses->ChildCount() && GetU(CK::MinRamSize) < running; ++i) {
            AVTree* entry = AVTreeBase::GetChildTreeAt(*uses, i);
            if (entry == nullptr) continue;
            const std::string name = GetText(*entry, LK::Name);
            if (name.empty() || !names->Find(name.c_str()).IsValid()) continue;
            AVTree* element = AVTreeBase::GetChildTree(*names, InternName(name), nullptr);
            if (!HoldsData(*element)) continue;
            release.push_back(name);
            const uint32_t size = GetNum(*element, NK::Size);
            running = running > size ? running - size : 0;
        }
    }
    DebugPrintf("Deleting %zu elements from Ram %zu elements from Disk\n", release.size(),
                deleteFiles.size());
    for (const std::string& name : deleteFiles) {
        // One file that fails must not keep the rest from being deleted.
        try {
            CacheCritical hold(Storage()); // the folder specs live in the storage object
            FileSpec data = GetDataFolder();
            FileSpec file = ElementFile(name);
            if (!data.IsReadOnly() && file.Exists()) (void)file.Remove();
        } catch (const KV_X&) {
        }
        Yield();
    }
    for (const std::string& name : release) {
        {
            CacheCritical hold(Storage());
            AVTree* names = Set("elName");
            // The lock was free since the choice was made, so the element may have been removed in
            // between and has to be looked up again.
            if (names->Find(name.c_str()).IsValid()) {
                // An exception here leaves the pass and ends the thread through the handler in
                // Run; the next StartCleanupThread then makes a new one.
                WriteElement(*AVTreeBase::GetChildTree(*names, InternName(name), nullptr), true);
            } else {
                DebugPrintf("Element : %s already deleted\n", name.c_str());
            }
        }
        Yield();
    }
}

void TesmarCacheEditor::StartCleanupThread() {
    InternalStorage& storage = Storage();
    // Held over both the test and the replacement, so two callers cannot each make a thread.
    CacheCritical hold(storage);
    auto* thread = dynamic_cast<TesmarCacheThread*>(EditorBase::GetCache());
    if (thread == nullptr || thread->finished_) {
        auto* made = new TesmarCacheThread(*this);
        // Must be set before Resume, because Run dereferences it on its first pass.
        made->storage_ = &storage;
        SetCache(made); // destroys a finished thread
        made->Resume();
    } else {
        (void)thread->wake_.Signal();
    }
}

// Stops the thread and waits until it is done. Do not call it with the cache lock held or from the
// clean-up thread itself: the wait would not end, as the thread needs the lock to finish and sets
// finished_ only on leaving Run.
void TesmarCacheEditor::KillCleanupThread() {
    // While the thread runs, its storage is reached through the thread: making an editor on the
    // storage node here would register it with the node outside the cache lock, beside the thread's own.
    auto* running = dynamic_cast<TesmarCacheThread*>(EditorBase::GetCache());
    InternalStorage& storage =
        running != nullptr && running->storage_ != nullptr ? *running->storage_ : Storage();
    TesmarCacheThread* thread = nullptr;
    {
        CacheCritical hold(storage);
        // Read again under the lock, as the pointer above was fetched without it.
        thread = dynamic_cast<TesmarCacheThread*>(EditorBase::GetCache());
        if (thread == nullptr) return;
        DebugPrintf("KillCleanupThread - start\n");
        thread->stop_ = true;
    }
    // Signals repeatedly, outside the lock, so a thread in its wait is woken and one in the middle
    // of a pass can take the lock and finish.
    while (!thread->finished_) {
        (void)thread->wake_.Signal();
        Yield();
    }
    {
        CacheCritical hold(storage);
        // Drops the thread object, whose destructor joins; without this the next start would still
        // find the finished thread here.
        SetCache(nullptr);
    }
    DebugPrintf("KillCleanupThread - end\n");
}
