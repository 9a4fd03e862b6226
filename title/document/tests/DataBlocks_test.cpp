// Data blocks: sizes, offsets and copies at the block's edges, direct access counts, the non-locking
// tokens, a failed allocation, and what a block answers once its locking is disabled while it dies.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "title/framework/DataBlocks.h"

namespace data_block_test {

// Hands the base class an allocator that returns null for any request, so a test can hold a block
// whose storage never came: asked for 64 bytes, it reports a size of 0.
class FailingHeapBlock : public HeapDataBlock {
public:
    explicit FailingHeapBlock(uint32_t size)
        : HeapDataBlock(size, [](size_t, size_t) -> void* { return nullptr; }) {}
};

// Records, from its destructor (after locking was disabled), what every operation answers.
class ProbedHeapBlock : public HeapDataBlock {
public:
    ProbedHeapBlock(uint32_t size, std::vector<uint64_t>& answers) : HeapDataBlock(size), answers_(answers) {}
    // A derived destructor runs before its base's, so the HeapDataBlock part still exists while
    // these calls are made. Each answer goes to the caller's vector, because the block can't be
    // asked once it is gone.
    ~ProbedHeapBlock() override {
        uint8_t byte = 7;
        Lumaret::DataBlock* self = this;
        // Read and write locks answer differently on a live block (1 and 2), so each Lock is
        // reached through its own base pointer.
        Lumaret::ThreadSafetyRead* read = this;
        Lumaret::ThreadSafetyWrite* write = this;
        answers_.push_back(self->GetSize());
        answers_.push_back(self->Read(&byte, 1));
        answers_.push_back(self->ReadAt(0, &byte, 1));
        // The address is stored as an integer, so a null pointer counts as 0 like the other
        // answers.
        answers_.push_back(reinterpret_cast<uintptr_t>(self->LockData()));
        answers_.push_back(self->Write(&byte, 1));
        answers_.push_back(self->WriteAt(0, &byte, 1));
        answers_.push_back(read->Lock());
        answers_.push_back(write->Lock());
    }

private:
    // The caller's vector is written while the block dies, so it has to outlive the block.
    std::vector<uint64_t>& answers_;
};

TEST(DataBlocks, NewBlockIsZeroedAndCopiesStopAtItsEnd) {
    Lumaret::DataBlock* block = new HeapDataBlock(16);
    EXPECT_EQ(block->GetSize(), 16u);
    EXPECT_EQ(block->GetReferenceCount(), 1);
    std::array<uint8_t, 32> out{};
    // The buffer is twice the block's size and filled with a nonzero byte, which tells copied
    // zeros from bytes left untouched.
    out.fill(0xAA);
    EXPECT_EQ(block->Read(out.data(), 32), 16u);
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(out[i], 0) << i;
    EXPECT_EQ(out[16], 0xAA) << "nothing past the block's size is copied";

    const std::array<uint8_t, 10> bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Offset 15 of 16 leaves room for one byte, so one of the ten is stored.
    EXPECT_EQ(block->WriteAt(15, bytes.data(), 10), 1u);
    EXPECT_EQ(block->WriteAt(16, bytes.data(), 10), 0u);
    // In 32 bits this offset plus 10 wraps round to 9, which would pass a plain check of the end
    // against the size; the answer must still be 0.
    EXPECT_EQ(block->WriteAt(0xFFFFFFFFu, bytes.data(), 10), 0u);
    // Write starts at offset 0 and covers bytes 0 to 9, so byte 15 keeps the 1 stored above for
    // the read below.
    EXPECT_EQ(block->Write(bytes.data(), 10), 10u);
    EXPECT_EQ(block->GetSize(), 16u) << "a block never grows";

    EXPECT_EQ(block->ReadAt(16, out.data(), 10), 0u);
    out.fill(0);
    EXPECT_EQ(block->ReadAt(15, out.data(), 10), 1u);
    EXPECT_EQ(out[0], 1) << "the byte WriteAt(15) stored";
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(block->ReadAt(2, out.data(), 3), 3u);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[2], 5);
    // False means the last reference went; the block destroys itself, so the test must not delete
    // it.
    EXPECT_FALSE(block->Release());
}

TEST(DataBlocks, DirectAccessIsCountedOnlyForTheBlocksOwnAddress) {
    HeapDataBlock* block = new HeapDataBlock(8);
    uint8_t* data = static_cast<uint8_t*>(block->LockData());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(block->LockData(), data);
    EXPECT_EQ(block->AccessCount(), 2);
    uint8_t other = 0;
    block->UnlockData(&other);
    block->UnlockData(data + 1);
    EXPECT_EQ(block->AccessCount(), 2) << "a foreign address leaves the count";
    block->UnlockData(data);
    EXPECT_EQ(block->AccessCount(), 1);
    data[3] = 0x5C;
    uint8_t read = 0;
    EXPECT_EQ(block->ReadAt(3, &read, 1), 1u);
    EXPECT_EQ(read, 0x5C);
    EXPECT_EQ(block->Write(&other, 1), 1u) << "an open access refuses nothing";
    block->Release();
}

TEST(DataBlocks, LocksAreTheNonLockingTokens) {
    HeapDataBlock* block = new HeapDataBlock(4);
    auto* read = static_cast<Lumaret::ThreadSafetyRead*>(block);
    auto* write = static_cast<Lumaret::ThreadSafetyWrite*>(block);
    EXPECT_EQ(read->Lock(), 1u);
    EXPECT_EQ(read->TryLock(), 1u);
    EXPECT_EQ(write->Lock(), 2u);
    EXPECT_EQ(write->TryLock(), 2u);
    EXPECT_TRUE(read->Unlock(1));
    // No Lock returned 99, yet Unlock accepts it: the token isn't matched against anything.
    EXPECT_TRUE(write->Unlock(99));
    EXPECT_EQ(block->AddRef(), 2);
    EXPECT_TRUE(block->Release());
    EXPECT_FALSE(block->Release());
}

TEST(DataBlocks, FailedAllocationLeavesAnEmptyValidBlock) {
    Lumaret::DataBlock* block = new FailingHeapBlock(64);
    uint8_t byte = 1;
    EXPECT_EQ(block->GetSize(), 0u);
    EXPECT_EQ(block->LockData(), nullptr);
    EXPECT_EQ(block->Read(&byte, 1), 0u);
    EXPECT_EQ(block->ReadAt(0, &byte, 1), 0u);
    EXPECT_EQ(block->Write(&byte, 1), 0u);
    EXPECT_EQ(block->WriteAt(0, &byte, 1), 0u);
    EXPECT_FALSE(block->Release());
}

TEST(DataBlocks, EveryOperationAnswersNothingOnceLockingIsDisabled) {
    std::vector<uint64_t> answers;
    Lumaret::DataBlock* block = new ProbedHeapBlock(8, answers);
    ASSERT_EQ(block->GetSize(), 8u);
    EXPECT_FALSE(block->Release());
    // The parentheses matter: this is eight zeros, one for each probe in the destructor, while
    // braces would make the two elements 8 and 0. A new probe needs this count raised.
    EXPECT_EQ(answers, std::vector<uint64_t>(8, 0));
}

} // namespace data_block_test
