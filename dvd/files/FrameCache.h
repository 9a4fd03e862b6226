// Frame cache: blocks of bytes kept under generated names in memory and in files, trimmed by a thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "dvd/files/FileSpec.h"
#include "dvd/platform/base/streams/CountedPtr.h"
#include "dvd/platform/base/system/Locks.h"
#include "dvd/platform/base/system/Threads.h"
#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/tree/undo/TreeCache.h"

// One cached block: `size` bytes (the array holds one more).
struct CacheBlock {
    std::unique_ptr<uint8_t[]> bytes;
    uint32_t size = 0;
};
using CacheData = CountedPtr<CacheBlock>;

namespace TesmarCacheBase {

class TesmarCacheEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    TesmarCacheEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit TesmarCacheEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

// Storage object of the cache, the client cache of its "InternalStorage" child.
class InternalStorage : public AVUndo::ClientCache {
public:
    InternalStorage() = default;
    ClientCache* Clone() const override;

    TesmarMutex lock;         // the cache lock, recursive for its owner
    FileSpec baseFolder;      // the cache folder
    std::string basePathText; // its path as SetDirectories chose it; empty until then
    FileSpec dataFolder;      // "CacheDataFiles" in the cache folder
    FileSpec referenceFolder; // the folder "CacheDirectory" is relative to
    bool dirty = false;
};

// Data of one "NameList" element, its client cache; copies share the block.
class InternalClientCache : public AVUndo::ClientCache {
public:
    ClientCache* Clone() const override { return new InternalClientCache(*this); }
    CacheData data;
};

class TesmarCacheThread;

} // namespace TesmarCacheBase

// Settings of TesmarCacheEditor::Initialize.
struct TesmarCacheSettings {
    FileSpec baseFolder;
    FileSpec referenceFolder;
    std::string fileExtension; // with or without one leading "."
    uint32_t creator = 0;
    uint32_t type = 0;
    uint32_t minDisk = 0, maxDisk = 0, minRam = 0, maxRam = 0; // bytes
};

// The hand-written editor of a "TesmarCache" node. Every operation that reads or edits the cache's
// nodes takes the cache lock, so the clean-up thread and one engine thread may use the cache at
// the same time; editors themselves must not be shared between threads.
//
// Project files bring the cache's values: only element names the cache makes ("N_" and 20
// digits) and an extension without separators, ':' or ".." are ever turned into file paths; any
// other element is dropped without touching the disk, and with any other extension every
// operation that would reach an element file fails with KV_X ('DVer', -16071) instead (the
// clean-up pass deletes no file then). Totals never go below 0.
class TesmarCacheEditor : public TesmarCacheBase::TesmarCacheEditorBase {
public:
    TesmarCacheEditor();
    TesmarCacheEditor(const TesmarCacheEditor& other);
    TesmarCacheEditor& operator=(const TesmarCacheEditor& other) = default;
    explicit TesmarCacheEditor(const EditorLocator& locator);
    ~TesmarCacheEditor() override;
    EditorBase* Clone() const override { return new TesmarCacheEditor(*this); }

    virtual void Initialize(const TesmarCacheSettings& settings);
    virtual void SetLimits(uint32_t minDisk, uint32_t maxDisk, uint32_t minRam, uint32_t maxRam);
    // Stops the clean-up thread first. An unset base throws KV_X ('DVer', -16019); a folder that
    // is a file throws FileError -16039.
    virtual void SetDirectories(const FileSpec& base, const FileSpec& reference);
    virtual void FlushAndClear();
    virtual void Flush();
    // Removes the cache folder with everything in it and makes it again empty, but only the
    // folder SetDirectories (or Initialize) chose in this session: a project as loaded only has
    // its elements and totals cleared, whatever folder its "CacheDirectory" names.
    virtual void Clear();
    virtual bool IsInitialized() const;
    // `name` becomes the new element's name ("" when not initialised or on a folder error).
    virtual void Add(std::string& name, const CacheData& data);
    // `data` becomes the element's block, or empty.
    virtual void Get(CacheData& data, const std::string& name);
    virtual bool Contains(const std::string& name);
    virtual void Remove(const std::string& name);

    void KillCleanupThread();
    void StartCleanupThread();
    FileSpec GetBaseFolder();
    FileSpec GetDataFolder();
    uint32_t NextLRU();
    void Recount();
    // One trimming pass: deletes oldest elements down to "MinDiskSize", writes out and releases
    // the oldest blocks in memory down to "MinRamSize".
    void CleanUpPass();

    // "N_" + 10 digits of `seconds` + 10 digits of `stamp`; "N_" + 10 digits of `stamp`.
    static std::string ElementName(uint32_t seconds, uint32_t stamp);
    static std::string LRUKey(uint32_t stamp);
    // A name the cache makes, and an extension safe to put in a file name.
    static bool IsGeneratedName(const std::string& name);
    static bool IsSafeExtension(const std::string& extension);

    TesmarCacheBase::InternalStorage& Storage();

private:
    friend class TesmarCacheBase::TesmarCacheThread;
    AVTree* Set(const char* which);
    uint32_t GetU(const AVTreeKey& key) const;
    void SetU(const AVTreeKey& key, uint32_t value);
    void AddU(const AVTreeKey& key, int64_t delta);
    bool LoadElement(AVTree& element);
    void WriteElement(AVTree& element, bool release);
    void Touch(AVTree& element);
    void RemoveLocked(const std::string& name);
    void FolderError();
    // The element's file in the data folder; a name the cache does not make, or an unsafe
    // "FileExtension", throws KV_X ('DVer', -16071) before any lookup.
    FileSpec ElementFile(const std::string& name);
};
