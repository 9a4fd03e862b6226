// Tests of the node pool: size classes, chunks, the keep count and use from several threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "dvd/tree/AVTree.h"
#include "dvd/tree/NodePool.h"

namespace {

// Drives the node pool through allocate and free calls and judges it by the chunk and free-block
// counts of each size class. Most tests build a pool of their own, so its counts start from
// nothing; two tests near the end use the process-wide pool and therefore avoid asserting its
// chunk counts. Each block goes back with the same size it was requested with, because Free is
// told the size. Tests that share a pool between threads join them before looking at the result.
constexpr uint32_t kChunk = NodePool::kBlocksPerChunk;

// Summing over every class lets a test show that a request opened no chunk in an unexpected class,
// which a single ChunkCount call would miss.
std::size_t TotalChunks(const NodePool& pool) {
    std::size_t total = 0;
    for (uint32_t i = 0; i < NodePool::kSizeClassCount; ++i) total += pool.ChunkCount(i);
    return total;
}

TEST(NodePool, SizeClassOfEveryBoundary) {
    struct Row {
        std::size_t size;
        int32_t sizeClass; // -1: general heap
    };
    // Pooled sizes follow (size - 1) / 8: 24 gives 23 / 8 = 2, 25 gives 24 / 8 = 3, and 64 gives
    // 63 / 8 = 7. Zero and anything above 64 have no class.
    const Row rows[] = {{0, -1}, {1, 0},  {8, 0},  {9, 1},  {16, 1}, {24, 2},  {25, 3},
                        {32, 3}, {33, 4}, {56, 6}, {57, 7}, {64, 7}, {65, -1}, {4096, -1}};
    for (const Row& row : rows) {
        EXPECT_EQ(NodePool::SizeClassOf(row.size), row.sizeClass) << "size " << row.size;
        // Rows with -1 have no block size to ask for, so only real class indexes are passed on.
        if (row.sizeClass >= 0) {
            EXPECT_GE(NodePool::BlockSizeOf(row.sizeClass), row.size);
        }
    }
}

TEST(NodePool, SixtyFourIsPooledZeroAndSixtyFiveComeFromTheHeap) {
    NodePool pool;
    void* pooled = pool.Allocate(64);
    EXPECT_EQ(pool.ChunkCount(7), 1u);
    void* empty = pool.Allocate(0);
    void* large = pool.Allocate(65);
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(large, nullptr);
    // The single chunk is the one opened for the 64-byte request, so neither the zero-byte nor the
    // 65-byte request took a chunk from any class.
    EXPECT_EQ(TotalChunks(pool), 1u);
    std::memset(large, 0x5A, 65);
    pool.Free(large, 65);
    pool.Free(empty, 0);
    pool.Free(pooled, 64);
}

TEST(NodePool, TwentyFiveToThirtyTwoShareOneClass) {
    NodePool pool;
    std::vector<void*> blocks;
    for (std::size_t size = 25; size <= 32; ++size) {
        void* block = pool.Allocate(size);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 8, 0u);
        // Writes 32 bytes even into the block requested with 25, which relies on the class handing
        // out full 32-byte blocks.
        std::memset(block, 0xA5, 32);
        blocks.push_back(block);
    }
    EXPECT_EQ(pool.ChunkCount(3), 1u);
    EXPECT_EQ(TotalChunks(pool), 1u);
    // Blocks never handed out count as free too: eight sizes are live, so the one chunk has its
    // capacity minus 8.
    EXPECT_EQ(pool.FreeBlockCount(3), kChunk - 8);
    for (std::size_t i = 0; i < blocks.size(); ++i) pool.Free(blocks[i], 25 + i);
}

TEST(NodePool, OneChunkHoldsFiftyThousandBlocksTheNextAddsASecond) {
    NodePool pool;
    std::vector<void*> blocks(kChunk + 1);
    // Fills the first chunk exactly: nothing is free, yet no second chunk exists until one more
    // block is requested.
    for (uint32_t i = 0; i < kChunk; ++i) blocks[i] = pool.Allocate(8);
    EXPECT_EQ(pool.ChunkCount(0), 1u);
    EXPECT_EQ(pool.FreeBlockCount(0), 0u);
    blocks[kChunk] = pool.Allocate(8);
    EXPECT_EQ(pool.ChunkCount(0), 2u);
    for (void* block : blocks) pool.Free(block, 8);
}

TEST(NodePool, KeepCountZeroReleasesEveryWhollyFreeChunk) {
    NodePool pool;
    pool.SetKeepCount(0);
    std::vector<void*> blocks(kChunk + 10);
    // Size 40 falls in class 4 because 39 / 8 = 4. The ten blocks beyond a full chunk force a
    // second one.
    for (void*& block : blocks) block = pool.Allocate(40);
    EXPECT_EQ(pool.ChunkCount(4), 2u);
    for (void* block : blocks) pool.Free(block, 40);
    EXPECT_EQ(pool.ChunkCount(4), 0u);
    // A pool that has given back all its chunks must still be able to open a new one, and a single
    // free then releases it again.
    void* again = pool.Allocate(40);
    EXPECT_EQ(pool.ChunkCount(4), 1u);
    pool.Free(again, 40);
    EXPECT_EQ(pool.ChunkCount(4), 0u);
}

TEST(NodePool, KeepCountOneKeepsTheLastChunkAndFindsItsBlocksByScanning) {
    NodePool pool;
    // The rest of this test depends on the default of 1, since it never sets the keep count.
    EXPECT_EQ(pool.GetKeepCount(), 1u);
    std::vector<void*> blocks(kChunk + 1);
    for (void*& block : blocks) block = pool.Allocate(16);
    EXPECT_EQ(pool.ChunkCount(1), 2u);
    // The first chunk becomes wholly free while two are held: released.
    for (uint32_t i = 0; i < kChunk; ++i) pool.Free(blocks[i], 16);
    EXPECT_EQ(pool.ChunkCount(1), 1u);
    // The last chunk becomes wholly free: kept, and its free list is emptied.
    pool.Free(blocks[kChunk], 16);
    EXPECT_EQ(pool.ChunkCount(1), 1u);
    EXPECT_EQ(pool.FreeBlockCount(1), kChunk);
    // The next allocation finds the kept chunk's blocks again instead of adding one.
    void* block = pool.Allocate(16);
    EXPECT_EQ(pool.ChunkCount(1), 1u);
    EXPECT_EQ(pool.FreeBlockCount(1), kChunk - 1);
    pool.Free(block, 16);
}

TEST(NodePool, FreedBlocksAreReusedWithinTheirChunk) {
    NodePool pool;
    void* a = pool.Allocate(48);
    void* b = pool.Allocate(48);
    pool.Free(a, 48);
    // Block b is still live here, so the chunk never became wholly free and a is still on its free
    // list. Freeing b first would lead through the scan instead.
    void* c = pool.Allocate(48);
    EXPECT_EQ(c, a);
    EXPECT_NE(b, c);
    pool.Free(b, 48);
    pool.Free(c, 48);
}

// Blocks come from untouched chunk memory, from the free list and from the scan after a chunk
// became wholly free, in any mix: no block is handed out twice (each holds its own stamp until it
// is freed), and the free counts add up.
TEST(NodePool, MixedUseAcrossChunksNeverHandsOutABlockTwice) {
    for (uint32_t keep : {0u, 1u}) {
        NodePool pool;
        pool.SetKeepCount(keep);
        std::vector<std::pair<uint64_t*, uint64_t>> live;
        uint64_t stamp = 0;
        auto allocate = [&](int count) {
            for (int i = 0; i < count; ++i) {
                auto* block = static_cast<uint64_t*>(pool.Allocate(8));
                // ASSERT macros return from the enclosing function, here only the lambda; the test
                // body goes on after a failure.
                ASSERT_EQ(reinterpret_cast<uintptr_t>(block) % 8, 0u);
                *block = ++stamp;
                live.emplace_back(block, stamp);
            }
        };
        // Frees about `percent` of the live blocks, picked by a hash of their stamp and a round
        // number so that every round frees a different scattered set.
        uint64_t round = 0;
        auto freeSome = [&](uint64_t percent) {
            ++round;
            std::vector<std::pair<uint64_t*, uint64_t>> kept;
            for (const auto& [block, value] : live) {
                // Stamp 1 in round 1 gives 7920 * 2654435761, which leaves 20 modulo 100, so it is
                // freed at 70 percent. No remainder reaches 100, so freeSome(100) frees
                // everything.
                if (((value + round * 7919) * 2654435761u) % 100 >= percent) {
                    kept.emplace_back(block, value);
                    continue;
                }
                // If a second owner had received this block, its later stamp would have
                // overwritten this one. The check must come before Free, which ends the test's
                // claim on the memory.
                ASSERT_EQ(*block, value) << "a block handed out twice";
                pool.Free(block, 8);
            }
            live = std::move(kept);
        };
        auto expectCounts = [&] {
            // Invariant: free blocks are the capacity of all held chunks minus the live blocks.
            // With two and a half chunks live in three, half a chunk is free.
            EXPECT_EQ(pool.FreeBlockCount(0), pool.ChunkCount(0) * kChunk - live.size()) << "keep " << keep;
        };
        allocate(2 * kChunk + kChunk / 2);
        EXPECT_EQ(pool.ChunkCount(0), 3u);
        freeSome(70);
        expectCounts();
        // About three quarters of a chunk is live after the 70 percent round, so this refill meets
        // scattered holes rather than untouched memory.
        allocate(kChunk);
        expectCounts();
        freeSome(50);
        allocate(kChunk / 2);
        expectCounts();
        freeSome(100);
        // With nothing live, the pool holds exactly as many chunks as it may keep: none or one.
        EXPECT_EQ(pool.ChunkCount(0), keep) << "keep " << keep;
        // Both keep counts end at one chunk: with 0 a new chunk is opened, with 1 the kept one is
        // used again.
        allocate(3);
        EXPECT_EQ(pool.ChunkCount(0), 1u);
        expectCounts();
        freeSome(100);
    }
}

TEST(NodePool, TheProgramPoolServesNodesAndTakesItsKeepCount) {
    CreateNodePool();
    // The global pool outlives this test, so its setting is saved and put back for whatever runs
    // later.
    const uint32_t before = NodePool::Global().GetKeepCount();
    SetNodePoolKeepCount(0);
    EXPECT_EQ(NodePool::Global().GetKeepCount(), 0u);
    SetNodePoolKeepCount(before);
    // A node type that grew past the pooled limit would stop compiling here instead of silently
    // moving to the general heap.
    static_assert(sizeof(AVTreeLeaf) <= NodePool::kMaxPooledSize);
    static_assert(sizeof(AVTree) <= NodePool::kMaxPooledSize);
    static_assert(sizeof(AVTreeArray) <= NodePool::kMaxPooledSize);
}

// Four threads allocate, fill, check and free blocks of every size class from one pool.
TEST(NodePool, FourThreadsShareOnePool) {
    NodePool pool;
    // Keeping no chunks makes the final total of zero a complete check that every block came back.
    pool.SetKeepCount(0);
    auto work = [&pool](uint32_t seed) {
        std::mt19937 random(seed);
        std::vector<std::pair<unsigned char*, std::size_t>> held;
        for (int step = 0; step < 20000; ++step) {
            // Testing for empty first also keeps the modulo by held.size() below from dividing by
            // zero. About two steps in three allocate, so the held set keeps growing.
            if (held.empty() || random() % 3 != 0) {
                const std::size_t size = 1 + random() % 64;
                auto* block = static_cast<unsigned char*>(pool.Allocate(size));
                // Each thread fills with its own seed, 1 to 4, so a block shared by two threads
                // shows up as a foreign byte.
                std::memset(block, static_cast<int>(seed), size);
                held.emplace_back(block, size);
            } else {
                const std::size_t i = random() % held.size();
                const auto [block, size] = held[i];
                for (std::size_t b = 0; b < size; ++b) ASSERT_EQ(block[b], static_cast<unsigned char>(seed));
                pool.Free(block, size);
                // The last entry fills the gap, which avoids shifting the vector. The binding
                // above is a copy, so overwriting the slot does not disturb it.
                held[i] = held.back();
                held.pop_back();
            }
        }
        for (const auto& [block, size] : held) pool.Free(block, size);
    };
    std::vector<std::thread> threads;
    for (uint32_t t = 1; t <= 4; ++t) threads.emplace_back(work, t);
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(TotalChunks(pool), 0u);
}

// Trees built and dropped on four threads at once go through the program's pool.
TEST(NodePool, FourThreadsBuildTreesThroughTheProgramPool) {
    auto work = [](int seed) {
        for (int round = 0; round < 50; ++round) {
            NodePtr root = new AVTree(InternName("root"));
            AVTreeArray* items = root->NewChildArray("Items");
            // Seeds keep the values of the threads apart: seed 3 writes 3000 to 3099.
            for (int i = 0; i < 100; ++i) items->AddChild(new AVTreeLeaf(NameAtom(), seed * 1000 + i));
            NodePtr copy = root->Clone();
            ASSERT_TRUE(AVTreeRef(copy.Get()).Equals(AVTreeRef(root.Get())));
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) threads.emplace_back(work, t);
    for (std::thread& thread : threads) thread.join();
}

} // namespace
