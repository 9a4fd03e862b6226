// Tests of the frame cache: names, use order, trimming, current files, folder errors, odd values, the thread.
#include "dvd/files/FrameCache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ios>
#include <iterator>
#include <map>
#include <string>

#include <unistd.h>

#include "base/StreamRest.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/platform/base/text/NameAtom.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"
#include "dvd/tree/editors/FieldEditor.h"
#include "dvd/vocabulary/FrameCacheKeys.h"

namespace {

namespace CK = TesmarCacheBase::TesmarCacheKeys;
namespace NK = TesmarCacheBase::NameListKeys;

CacheData Block(uint32_t size, uint8_t fill) {
    auto* block = new CacheBlock();
    block->bytes.reset(new uint8_t[size + 1]);
    std::memset(block->bytes.get(), fill, size + 1);
    block->size = size;
    return CacheData(block);
}

class FrameCacheTest : public filespectest::FileSpecDrive {
protected:
    void SetUp() override {
        FileSpecDrive::SetUp();
        node_ = NodePtr(new AVTree(InternName("Cache")));
        cache_ = TesmarCacheEditor(EditorLocator{node_->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr});
        TesmarCacheSettings s;
        s.baseFolder = FileSpec("T:\\cache");
        s.referenceFolder = FileSpec("T:\\");
        s.fileExtension = ".bmp";
        s.minDisk = 1000;
        s.maxDisk = 2000;
        s.minRam = 100;
        s.maxRam = 1000000;
        cache_.Initialize(s);
    }
    void TearDown() override {
        cache_.KillCleanupThread();
        cache_ = TesmarCacheEditor();
        node_.Reset();
        FileSpecDrive::TearDown();
    }
    uint32_t U(const AVTreeKey& key) { return StdFieldEditor<uint32_t>(cache_, key).Get(); }
    void SetU(const AVTreeKey& key, uint32_t v) { StdFieldEditor<uint32_t>(cache_, key).Set(v); }
    std::filesystem::path DataHost() const { return Host() / "cache" / "CacheDataFiles"; }
    std::string HostBytes(const std::string& relative) const {
        std::ifstream in(Host() / relative, std::ios::binary);
        if (!in) return "<missing>";
        return std::string(streamrest::ReadRest(in));
    }
    // The whole lines of `out` that begin with `start`, each with its line end.
    static std::string Lines(const std::string& out, const std::string& start) {
        std::string found;
        for (size_t at = 0; at < out.size();) {
            size_t end = out.find('\n', at);
            end = end == std::string::npos ? out.size() : end + 1;
            if (out.compare(at, start.size(), start) == 0) found += out.substr(at, end - at);
            at = end;
        }
        return found;
    }
    // An element as a project file brings it: "NameList" element and its use-list entry.
    AVTree* AddStoredElement(const std::string& name, uint32_t stamp, uint32_t size) {
        AVTree* names = AVTreeBase::GetChildTree(*node_->AsMultiNode(), InternName("elName"), nullptr);
        AVTree* uses = AVTreeBase::GetChildTree(*node_->AsMultiNode(), InternName("elLRU"), nullptr);
        AVTree* element = names->NewChildTree(name.c_str());
        TesmarCacheEditor view(EditorLocator{element, nullptr, AVUndoAccessor(), nullptr});
        StdFieldEditor<std::string>(view, NK::Name).Set(name);
        StdFieldEditor<uint32_t>(view, NK::LRU).Set(stamp);
        StdFieldEditor<uint32_t>(view, NK::Size).Set(size);
        AVTree* entry = uses->NewChildTree(TesmarCacheEditor::LRUKey(stamp).c_str());
        TesmarCacheEditor entryView(EditorLocator{entry, nullptr, AVUndoAccessor(), nullptr});
        StdFieldEditor<std::string>(entryView, TesmarCacheBase::LRUListKeys::Name).Set(name);
        StdFieldEditor<uint32_t>(entryView, TesmarCacheBase::LRUListKeys::LRU).Set(stamp);
        return element;
    }

    NodePtr node_;
    TesmarCacheEditor cache_;
};

TEST(FrameCacheNames, FixedWidthDigits) {
    EXPECT_EQ(TesmarCacheEditor::ElementName(1234567890u, 7u), "N_12345678900000000007");
    EXPECT_EQ(TesmarCacheEditor::LRUKey(42u), "N_0000000042");
    EXPECT_TRUE(TesmarCacheEditor::IsGeneratedName("N_12345678900000000007"));
    for (const char* bad : {"..\\..\\x", "N_1234", "N_1234567890000000000a", "C:\\N_12345678900000000007"}) {
        EXPECT_FALSE(TesmarCacheEditor::IsGeneratedName(bad)) << bad;
    }
    for (const char* bad : {"a/b", "a\\b", "c:x", "..", "x..y"})
        EXPECT_FALSE(TesmarCacheEditor::IsSafeExtension(bad)) << bad;
    EXPECT_TRUE(TesmarCacheEditor::IsSafeExtension("bmp"));
}

TEST_F(FrameCacheTest, TwoAddsDifferInTheStampAndGetMovesToTheEnd) {
    std::string a, b;
    cache_.Add(a, Block(10, 1));
    cache_.Add(b, Block(20, 2));
    ASSERT_EQ(a.size(), 22u);
    EXPECT_NE(a.substr(12), b.substr(12));
    EXPECT_EQ(U(CK::TotalRamSize), 30u);
    CacheData got;
    cache_.Get(got, a);
    ASSERT_NE(got.Get(), nullptr);
    EXPECT_EQ(got->size, 10u);
    EditorLocator lru = cache_.FindChild("elLRU");
    ASSERT_NE(lru.node, nullptr);
    EXPECT_EQ(lru.node->ChildCount(), 2u);
    EXPECT_EQ(lru.node->GetChildRefAt(1)->GetName().Text(), "N_0000000003");
}

TEST_F(FrameCacheTest, CleanUpPassReleasesOldestThenReloads) {
    std::string a, b;
    cache_.Add(a, Block(100, 1));
    cache_.Add(b, Block(100, 2));
    debugcapture::Start();
    cache_.CleanUpPass();
    EXPECT_EQ(debugcapture::Take(), "Deleting 1 elements from Ram 0 elements from Disk\n");
    EXPECT_EQ(U(CK::TotalRamSize), 100u);
    EXPECT_EQ(U(CK::TotalDiskSize), 100u);
    EXPECT_TRUE(std::filesystem::exists(DataHost() / (a + ".bmp")));
    CacheData got;
    cache_.Get(got, a); // read back from its file
    ASSERT_NE(got.Get(), nullptr);
    EXPECT_EQ(got->bytes[99], 1);
    EXPECT_EQ(U(CK::TotalRamSize), 200u);
    // A missing file removes the element.
    got.Release();
    cache_.Flush();
    debugcapture::Start();
    cache_.CleanUpPass();
    debugcapture::Take();
    std::filesystem::remove(DataHost() / (b + ".bmp"));
    std::filesystem::remove(DataHost() / (a + ".bmp"));
    CacheData none;
    cache_.Get(none, a);
    cache_.Get(none, b);
    EXPECT_EQ(none.Get(), nullptr);
}

TEST_F(FrameCacheTest, DiskPhaseDeletesOldestAndStopsOnAnInconsistentTree) {
    std::string a;
    cache_.Add(a, Block(600, 1));
    cache_.Flush();
    SetU(CK::TotalDiskSize, 5000); // more than the elements account for
    debugcapture::Start();
    cache_.CleanUpPass();
    EXPECT_EQ(debugcapture::Take(), "Deleting 0 elements from Ram 1 elements from Disk\n");
    EXPECT_EQ(U(CK::TotalDiskSize), 0u);
    EXPECT_FALSE(std::filesystem::exists(DataHost() / (a + ".bmp")));
}

// The cache on either back end (true: Windows 95/98, whose lookups resolve ".." in a name).
class FrameCacheBackEnds : public FrameCacheTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        win32::SetWindows9xForTesting(GetParam()); // before the cache's folders are looked up
        FrameCacheTest::SetUp();
    }
    // Path -> content of every file below the drive's folder ("<dir>" for a folder).
    std::map<std::string, std::string> DriveFiles() const {
        std::map<std::string, std::string> files;
        for (const auto& item : std::filesystem::recursive_directory_iterator(Host())) {
            std::string content = "<dir>";
            if (item.is_regular_file()) {
                std::ifstream in(item.path(), std::ios::binary);
                content = streamrest::ReadRest(in);
            }
            files[item.path().lexically_relative(Host()).string()] = content;
        }
        return files;
    }
};

INSTANTIATE_TEST_SUITE_P(Twins, FrameCacheBackEnds, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Win98" : "Nt";
                         });

// A project file may bring any "Name" and "FileExtension". Aimed at T:\victim.txt from the data
// folder T:\cache\CacheDataFiles, neither reaches the disk through any operation: the victim keeps
// its bytes, Get hands none of them out, and no file appears or goes anywhere on the drive.
TEST_P(FrameCacheBackEnds, CraftedNamesAndExtensionsNeverReachAFile) {
    EXPECT_EQ(dynamic_cast<WIN98_DIR_ENTRY*>(cache_.GetDataFolder().GetHandle().get()) != nullptr,
              GetParam());
    // Two elements of each kind: one whose block lives only in its file, one held in memory.
    const struct {
        const char* value;
        std::string stored, held; // "Name"s
        const char* extension;
        const char* flushRaised;
    } values[] = {
        {"extension", TesmarCacheEditor::ElementName(1000000000u, 50u),
         TesmarCacheEditor::ElementName(1000000000u, 51u), "bmp\\..\\..\\..\\victim.txt", "KV_X DVer -16071"},
        {"name", "..\\..\\victim", "..\\..\\..\\victim", "txt", "no error"},
    };
    // Each call answers the bytes it handed out.
    const struct {
        const char* call;
        bool flush;
        std::string (*run)(TesmarCacheEditor&, const std::string&);
    } calls[] = {
        {"Get", false,
         [](TesmarCacheEditor& c, const std::string& n) {
             CacheData data;
             c.Get(data, n);
             return data.Get() == nullptr
                        ? std::string()
                        : std::string(reinterpret_cast<const char*>(data->bytes.get()), data->size);
         }},
        {"Remove", false,
         [](TesmarCacheEditor& c, const std::string& n) {
             c.Remove(n);
             return std::string();
         }},
        {"Flush", true,
         [](TesmarCacheEditor& c, const std::string&) {
             c.Flush();
             return std::string();
         }},
        // Both elements are the oldest beyond a disk minimum of 0.
        {"CleanUpPass", false,
         [](TesmarCacheEditor& c, const std::string&) {
             c.CleanUpPass();
             return std::string();
         }},
    };
    for (const auto& value : values) {
        for (const auto& call : calls) {
            SCOPED_TRACE(testing::Message() << value.value << " " << call.call);
            cache_.Clear();
            std::ofstream(Host() / "victim.txt", std::ios::binary) << "keep";
            // The victim's size: its bytes would pass for the stored block.
            AddStoredElement(value.stored, 50u, 4u);
            auto* held = new TesmarCacheBase::InternalClientCache();
            held->data = Block(4, 0x55);
            TesmarCacheEditor(
                EditorLocator{AddStoredElement(value.held, 51u, 4u), nullptr, AVUndoAccessor(), nullptr})
                .SetCache(held);
            StdFieldEditor<std::string>(cache_, CK::FileExtension).Set(value.extension);
            SetU(CK::MinDiskSize, 0);
            SetU(CK::TotalDiskSize, 8);
            (void)cache_.GetDataFolder(); // made again after Clear, before any element file
            const std::map<std::string, std::string> before = DriveFiles();

            debugcapture::Start();
            std::string handedOut;
            const std::string raised =
                filespectest::RaisedBy([&] { handedOut = call.run(cache_, value.stored); });
            debugcapture::Take();
            EXPECT_EQ(raised, call.flush ? value.flushRaised : "no error");
            EXPECT_EQ(handedOut, "");
            EXPECT_EQ(DriveFiles(), before);
            StdFieldEditor<std::string>(cache_, CK::FileExtension).Set("bmp");
        }
    }
}

// A project as loaded names its cache folder only in "CacheDirectory": Clear empties no folder
// it did not choose itself, and still forgets the elements and totals.
TEST_F(FrameCacheTest, ClearOfALoadedProjectLeavesTheFolderItNamesAlone) {
    MakeHostFile("Documents/letter.txt", "dear");
    TesmarCacheSettings s;
    s.baseFolder = FileSpec("T:\\Documents");
    s.referenceFolder = FileSpec("T:\\");
    s.fileExtension = "bmp";
    // Limits that keep the element: with all of them 0, Add wakes the clean-up thread, whose
    // passes may write the block out and delete its file again before Flush stops it.
    s.minDisk = 1000;
    s.maxDisk = 2000;
    s.minRam = 100;
    s.maxRam = 1000000;
    cache_.Initialize(s);
    std::string name;
    cache_.Add(name, Block(10, 1));
    cache_.Flush();
    ASSERT_TRUE(std::filesystem::exists(Host() / "Documents" / "CacheDataFiles" / (name + ".bmp")));
    // What a project file brings: the tree without the session's storage object.
    node_->AsMultiNode()->RemoveChild("InternalStorage");

    cache_.Clear();
    EXPECT_EQ(HostBytes("Documents/letter.txt"), "dear");
    EXPECT_TRUE(std::filesystem::exists(Host() / "Documents" / "CacheDataFiles" / (name + ".bmp")));
    EXPECT_EQ(cache_.FindChild("elName").node->ChildCount(), 0u);
    EXPECT_EQ(U(CK::TotalDiskSize), 0u);
    EXPECT_EQ(U(CK::TotalRamSize), 0u);
}

// Clear removes the links it finds in the cache folder, never what they point to.
TEST_P(FrameCacheBackEnds, ClearRemovesLinksButNotTheirTargets) {
    const std::filesystem::path outside = top_ / "outside";
    std::filesystem::create_directories(outside);
    std::ofstream(outside / "keep.txt", std::ios::binary) << "outside";
    ASSERT_EQ(symlink(outside.c_str(), (DataHost() / "folder-link").c_str()), 0);
    ASSERT_EQ(symlink((outside / "keep.txt").c_str(), (Host() / "cache" / "file-link").c_str()), 0);

    cache_.Clear();
    std::ifstream in(outside / "keep.txt", std::ios::binary);
    EXPECT_EQ(std::string(streamrest::ReadRest(in)), "outside");
    EXPECT_TRUE(std::filesystem::is_directory(Host() / "cache"));
    EXPECT_TRUE(std::filesystem::is_empty(Host() / "cache"));
}

TEST_F(FrameCacheTest, ThreadStartsAndIsKilledAndRestarted) {
    SetU(CK::MaxRamSize, 10);
    debugcapture::Start();
    std::string a;
    cache_.Add(a, Block(50, 1)); // over the maximum: starts the thread
    cache_.KillCleanupThread();
    cache_.StartCleanupThread();
    cache_.KillCleanupThread();
    const std::string out = debugcapture::Take();
    EXPECT_NE(out.find("TesmarCacheThread <- Start\n"), std::string::npos);
    EXPECT_NE(out.find("KillCleanupThread - start\n"), std::string::npos);
    EXPECT_NE(out.find("KillCleanupThread - end\n"), std::string::npos);
}

// Blocks of `sizes` added oldest first, then the first one read again (it becomes the newest)
// when `touchFirst`; the memory total is then the sum of the sizes. Released blocks are written to
// their files: a file exists exactly for a block no longer held in memory.
TEST_F(FrameCacheTest, MemoryPhaseReleasesOldestFirstDownToMinRamSize) {
    const struct {
        uint32_t minRam;
        bool touchFirst;
        const char* released; // one mark per block in the order added: R released, M kept
        const char* out;
    } rows[] = {
        {1000, false, "MMMM", ""}, // at the minimum already: no pass, no message
        {999, false, "RMMM", "Deleting 1 elements from Ram 0 elements from Disk\n"},
        {500, false, "RRRM", "Deleting 3 elements from Ram 0 elements from Disk\n"},
        {0, false, "RRRR", "Deleting 4 elements from Ram 0 elements from Disk\n"},
        {999, true, "MRMM", "Deleting 1 elements from Ram 0 elements from Disk\n"},
        {600, true, "MRRM", "Deleting 2 elements from Ram 0 elements from Disk\n"},
    };
    const uint32_t sizes[] = {100, 200, 300, 400};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "min " << row.minRam << (row.touchFirst ? " touched" : ""));
        cache_.Clear();
        SetU(CK::MinDiskSize, 1000000);
        SetU(CK::MinRamSize, row.minRam);
        std::string names[4];
        for (int i = 0; i < 4; ++i) cache_.Add(names[i], Block(sizes[i], static_cast<uint8_t>(i + 1)));
        if (row.touchFirst) {
            EXPECT_TRUE(cache_.Contains(names[0]));
        }
        debugcapture::Start();
        cache_.CleanUpPass();
        EXPECT_EQ(debugcapture::Take(), row.out);
        uint32_t kept = 0, written = 0;
        for (int i = 0; i < 4; ++i) {
            const bool released = row.released[i] == 'R';
            EXPECT_EQ(std::filesystem::exists(DataHost() / (names[i] + ".bmp")), released) << i;
            (released ? written : kept) += sizes[i];
        }
        EXPECT_EQ(U(CK::TotalRamSize), kept);
        EXPECT_EQ(U(CK::TotalDiskSize), written);
    }
}

// Four flushed blocks of 300 bytes (1200 on disk and in memory): the pass deletes the oldest
// elements with their files until the disk total is at most "MinDiskSize".
TEST_F(FrameCacheTest, DiskPhaseDeletesOldestDownToMinDiskSize) {
    const struct {
        uint32_t minDisk;
        uint32_t deleted;
    } rows[] = {{1200, 0}, {1199, 1}, {900, 1}, {899, 2}, {500, 3}, {0, 4}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "min " << row.minDisk);
        cache_.Clear();
        SetU(CK::MinRamSize, 1000000);
        std::string names[4];
        for (auto& name : names) cache_.Add(name, Block(300, 7));
        cache_.Flush();
        ASSERT_EQ(U(CK::TotalDiskSize), 1200u);
        SetU(CK::MinDiskSize, row.minDisk);
        debugcapture::Start();
        cache_.CleanUpPass();
        const std::string expected =
            row.deleted == 0
                ? std::string()
                : "Deleting 0 elements from Ram " + std::to_string(row.deleted) + " elements from Disk\n";
        EXPECT_EQ(debugcapture::Take(), expected);
        EXPECT_EQ(U(CK::TotalDiskSize), 1200u - 300u * row.deleted);
        EXPECT_EQ(U(CK::TotalRamSize), 1200u - 300u * row.deleted);
        EXPECT_EQ(cache_.FindChild("elName").node->ChildCount(), 4u - row.deleted);
        EXPECT_EQ(cache_.FindChild("elLRU").node->ChildCount(), 4u - row.deleted);
        for (uint32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(std::filesystem::exists(DataHost() / (names[i] + ".bmp")), i >= row.deleted) << i;
        }
    }
}

// The file of an element is written once; while its modification date is the stored "ModDate" it
// is current and neither a later flush nor a release by the pass writes it again. A file whose
// date changed is stale and is written anew. The file's bytes are replaced behind the cache's back
// (its date restored) so that a rewrite shows.
TEST_F(FrameCacheTest, CurrentFileIsNotWrittenAgain) {
    const struct {
        bool release; // written by the pass's release, else by Flush
        bool stale;   // the file's date moved away from "ModDate"
    } rows[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << (row.release ? "release" : "flush") << (row.stale ? " stale" : ""));
        cache_.Clear();
        SetU(CK::MinDiskSize, 1000000);
        SetU(CK::MinRamSize, 1000000);
        std::string a, b;
        cache_.Add(a, Block(100, 'a'));
        cache_.Add(b, Block(100, 'b'));
        cache_.Flush();
        ASSERT_EQ(U(CK::TotalDiskSize), 200u);
        const auto file = DataHost() / (a + ".bmp");
        ASSERT_EQ(std::filesystem::file_size(file), 100u);
        auto date = std::filesystem::last_write_time(file);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(100, 'Z');
        if (row.stale) date -= std::chrono::hours(1);
        std::filesystem::last_write_time(file, date);

        debugcapture::Start();
        if (row.release) {
            SetU(CK::MinRamSize, 100);
            cache_.CleanUpPass(); // releases a, the oldest
        } else {
            EXPECT_TRUE(cache_.Contains(a)); // marks the cache dirty
            cache_.Flush();
        }
        debugcapture::Take();
        std::ifstream in(file, std::ios::binary);
        const std::string bytes(streamrest::ReadRest(in));
        EXPECT_EQ(bytes, std::string(100, row.stale ? 'a' : 'Z'));
        if (!row.stale) {
            EXPECT_EQ(U(CK::TotalDiskSize), 200u);
        }
        EXPECT_EQ(U(CK::TotalRamSize), row.release ? 100u : 200u);
    }
}

// A folder error inside Get, Contains or Remove writes one line naming the stored folder path,
// forgets the folders and answers the empty result; the next access makes the folders again.
// Clear forgets the data folder, so the next file access looks for it afresh: the cache folder
// has meanwhile become a file, where the data folder can be neither found nor made.
TEST_F(FrameCacheTest, FolderErrorWritesItsLineAndTheFoldersAreMadeAgain) {
    const struct {
        const char* call;
        void (*run)(TesmarCacheEditor&, const std::string&);
    } rows[] = {
        {"Get",
         [](TesmarCacheEditor& c, const std::string& n) {
             CacheData data;
             c.Get(data, n);
             EXPECT_EQ(data.Get(), nullptr);
         }},
        {"Contains", [](TesmarCacheEditor& c, const std::string& n) { EXPECT_FALSE(c.Contains(n)); }},
        {"Remove", [](TesmarCacheEditor& c, const std::string& n) { c.Remove(n); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.call);
        cache_.Clear();
        const std::string stored = TesmarCacheEditor::ElementName(1000000000u, 7u);
        AddStoredElement(stored, 7u, 10u); // its block lives only in its file
        std::filesystem::remove_all(Host() / "cache");
        std::ofstream(Host() / "cache") << "not a folder";

        debugcapture::Start();
        row.run(cache_, stored);
        // Besides the engine's echo of the error itself.
        EXPECT_EQ(Lines(debugcapture::Take(), "Error accessing"),
                  "Error accessing cache file directory: T:\\cache Initializing directory\n");

        std::filesystem::remove(Host() / "cache");
        std::string name;
        cache_.Add(name, Block(50, 3));
        cache_.Flush();
        EXPECT_TRUE(std::filesystem::exists(DataHost() / (name + ".bmp")));
    }
}

// Element values from a project file claiming 2 GiB - 1 and 4 GiB - 1 bytes, with a short file or
// none: Get reads nothing, drops the element and its file, and the totals stop at 0.
TEST_F(FrameCacheTest, HugeSizeOfAStoredElementAllocatesNothing) {
    const struct {
        uint32_t size;
        bool file;
        uint32_t diskAfter; // of 500
    } rows[] = {{0x7FFFFFFFu, true, 0}, {0xFFFFFFFFu, true, 0}, {0xFFFFFFFFu, false, 500}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.size << (row.file ? " file" : ""));
        cache_.Clear();
        const std::string name = TesmarCacheEditor::ElementName(1000000000u, 99u);
        const std::string key = TesmarCacheEditor::LRUKey(99u);
        AddStoredElement(name, 99u, row.size);
        std::filesystem::create_directories(DataHost());
        if (row.file) std::ofstream(DataHost() / (name + ".bmp"), std::ios::binary) << std::string(16, 'x');
        SetU(CK::TotalDiskSize, 500);

        CacheData data;
        cache_.Get(data, name);
        EXPECT_EQ(data.Get(), nullptr);
        EXPECT_FALSE(cache_.FindChild("elName").node->Find(name.c_str()).IsValid());
        EXPECT_FALSE(cache_.FindChild("elLRU").node->Find(key.c_str()).IsValid());
        EXPECT_FALSE(std::filesystem::exists(DataHost() / (name + ".bmp")));
        EXPECT_EQ(U(CK::TotalDiskSize), row.diskAfter);
        EXPECT_EQ(U(CK::TotalRamSize), 0u);
    }
}

// Sums of such sizes are taken in 64 bits and held at the 32-bit maximum; subtractions stop at 0.
TEST_F(FrameCacheTest, HugeSizesInMemoryAreSummedWithoutWrapping) {
    const std::string big = TesmarCacheEditor::ElementName(1000000000u, 1u);
    const std::string bigger = TesmarCacheEditor::ElementName(1000000000u, 2u);
    for (AVTree* element :
         {AddStoredElement(big, 1u, 0x7FFFFFFFu), AddStoredElement(bigger, 2u, 0xFFFFFFFFu)}) {
        auto* held = new TesmarCacheBase::InternalClientCache();
        held->data = Block(8, 0); // only the count matters here; the bytes are never read
        TesmarCacheEditor(EditorLocator{element, nullptr, AVUndoAccessor(), nullptr}).SetCache(held);
    }
    cache_.Recount();
    EXPECT_EQ(U(CK::TotalRamSize), 0xFFFFFFFFu); // 0x7FFFFFFE when summed in 32 bits
    EXPECT_EQ(U(CK::TotalDiskSize), 0u);
    cache_.Remove(bigger);
    EXPECT_EQ(U(CK::TotalRamSize), 0u);
    cache_.Remove(big);
    EXPECT_EQ(U(CK::TotalRamSize), 0u); // 0x80000001 when wrapping
}

TEST_F(FrameCacheTest, AddOnAnUninitialisedCacheGivesNoName) {
    NodePtr other(new AVTree(InternName("Other")));
    TesmarCacheEditor fresh(EditorLocator{other->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr});
    std::string name = "x";
    fresh.Add(name, Block(4, 0));
    EXPECT_EQ(name, "");
}

} // namespace
