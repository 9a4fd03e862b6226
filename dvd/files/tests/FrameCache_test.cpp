// Tests of the frame cache: names, use order, loading, trimming, unsafe project values and the thread.
#include "dvd/files/FrameCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/platform/text/NameAtom.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/editors/FieldEditor.h"
#include "dvd/vocabulary/FrameCacheKeys.h"

namespace {

namespace CK = TesmarCacheBase::TesmarCacheKeys;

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
    std::filesystem::path DataHost() { return Host() / "cache" / "CacheDataFiles"; }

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
    testing::internal::CaptureStdout();
    cache_.CleanUpPass();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Deleting 1 elements from Ram 0 elements from Disk\n");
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
    testing::internal::CaptureStdout();
    cache_.CleanUpPass();
    testing::internal::GetCapturedStdout();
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
    testing::internal::CaptureStdout();
    cache_.CleanUpPass();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Deleting 0 elements from Ram 1 elements from Disk\n");
    EXPECT_EQ(U(CK::TotalDiskSize), 0u);
    EXPECT_FALSE(std::filesystem::exists(DataHost() / (a + ".bmp")));
}

TEST_F(FrameCacheTest, CraftedNamesNeverReachTheDisk) {
    const auto victim = Host() / "victim.txt";
    std::ofstream(victim) << "keep";
    AVTree* names = AVTreeBase::GetChildTree(*node_->AsMultiNode(), InternName("elName"), nullptr);
    AVTree* element = names->NewChildTree("evil");
    StdFieldEditor<std::string>(TesmarCacheEditor(EditorLocator{element, nullptr, AVUndoAccessor(), nullptr}),
                                TesmarCacheBase::NameListKeys::Name)
        .Set("..\\..\\victim");
    cache_.Recount();
    cache_.Remove("evil");
    EXPECT_TRUE(std::filesystem::exists(victim));
    EXPECT_FALSE(cache_.Contains("evil"));
}

TEST_F(FrameCacheTest, ThreadStartsAndIsKilledAndRestarted) {
    SetU(CK::MaxRamSize, 10);
    testing::internal::CaptureStdout();
    std::string a;
    cache_.Add(a, Block(50, 1)); // over the maximum: starts the thread
    cache_.KillCleanupThread();
    cache_.StartCleanupThread();
    cache_.KillCleanupThread();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("TesmarCacheThread <- Start\n"), std::string::npos);
    EXPECT_NE(out.find("KillCleanupThread - start\n"), std::string::npos);
    EXPECT_NE(out.find("KillCleanupThread - end\n"), std::string::npos);
}

TEST_F(FrameCacheTest, AddOnAnUninitialisedCacheGivesNoName) {
    NodePtr other(new AVTree(InternName("Other")));
    TesmarCacheEditor fresh(EditorLocator{other->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr});
    std::string name = "x";
    fresh.Add(name, Block(4, 0));
    EXPECT_EQ(name, "");
}

} // namespace
