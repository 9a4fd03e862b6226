// Tests of interned names: sharing, counts, the table's lifetime and growth, and use from
// several threads.
#include "dvd/platform/base/text/NameAtom.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The table is process-wide; these tests run in a program of their own, where no other code
// holds names, and each leaves the table empty again.
class NameAtomTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(NameTableExists()) << "names from elsewhere in the program are alive";
    }
};

TEST_F(NameAtomTest, EmptyTextIsTheNullHandle) {
    NameAtom empty = InternName("");
    EXPECT_TRUE(empty.IsNull());
    EXPECT_FALSE(NameTableExists());
    EXPECT_EQ("", GetNameString(empty));
    EXPECT_EQ(&GetNameString(empty), &GetNameString(NameAtom()));
    ReleaseName(empty);
    EXPECT_TRUE(empty.IsNull());
    EXPECT_EQ(NameAtom(), empty);
    EXPECT_TRUE(InternName(static_cast<const char*>(nullptr)).IsNull());
    EXPECT_FALSE(NameTableExists());
}

TEST_F(NameAtomTest, SameTextSameRecord) {
    NameAtom first = InternName("Name");
    NameAtom second = InternName(std::string("Name"));
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.Record(), second.Record());
    EXPECT_EQ(2, first.UseCount());
    NameAtom lower = InternName("name");
    EXPECT_NE(first, lower);
    EXPECT_EQ(1, lower.UseCount());
    EXPECT_EQ(2u, NameTableSize());
    EXPECT_EQ("Name", GetNameString(first));
    std::ostringstream out;
    WriteNameAtom(out, lower) << '|';
    EXPECT_EQ("name|", out.str());
}

TEST_F(NameAtomTest, CopyAssignRetainRelease) {
    NameAtom a = InternName("alpha");
    NameAtom b = InternName("beta");
    {
        NameAtom copy(a);
        EXPECT_EQ(2, a.UseCount());
        copy = b; // releases alpha, retains beta
        EXPECT_EQ(1, a.UseCount());
        EXPECT_EQ(2, b.UseCount());
        const NameAtom& same = copy;
        copy = same; // self-assignment changes nothing
        EXPECT_EQ(2, b.UseCount());
    }
    EXPECT_EQ(1, b.UseCount());
    NameAtom retained = RetainName(a);
    EXPECT_EQ(2, a.UseCount());
    ReleaseName(retained);
    EXPECT_TRUE(retained.IsNull());
    EXPECT_EQ(1, a.UseCount());
    NameAtom moved(std::move(b));
    EXPECT_EQ(1, moved.UseCount());
    EXPECT_EQ(2u, NameTableSize());
    ReleaseName(moved);
    EXPECT_EQ(1u, NameTableSize());
    NameAtom null;
    EXPECT_EQ(0, RetainName(null).UseCount());
}

TEST_F(NameAtomTest, LastReleaseFreesTheTable) {
    {
        NameAtom a = InternName("one");
        NameAtom b = InternName("two");
        EXPECT_TRUE(NameTableExists());
        EXPECT_EQ(12289u, NameTableBucketCount()); // the request for 10,007 buckets
        ReleaseName(a);
        EXPECT_TRUE(NameTableExists());
    }
    EXPECT_FALSE(NameTableExists());
    EXPECT_EQ(0u, NameTableBucketCount());
    NameAtom again = InternName("one");
    EXPECT_TRUE(NameTableExists());
    EXPECT_EQ(1, again.UseCount());
}

TEST_F(NameAtomTest, TableGrowsToTheNextPrime) {
    std::vector<NameAtom> names;
    names.reserve(12289);
    for (int i = 0; i < 12289; ++i) names.push_back(InternName("n" + std::to_string(i)));
    EXPECT_EQ(12289u, NameTableSize());
    EXPECT_EQ(12289u, NameTableBucketCount());
    // Room for one more is asked even when the text is already there.
    NameAtom existing = InternName("n0");
    EXPECT_EQ(24593u, NameTableBucketCount());
    EXPECT_EQ(names[0], existing);
    for (int i = 0; i < 12289; i += 997) {
        EXPECT_EQ(names[i], InternName("n" + std::to_string(i)));
    }
    names.clear();
    existing = NameAtom();
    EXPECT_FALSE(NameTableExists());
}

// Trees are built on several threads: interning, copying and releasing run concurrently.
TEST_F(NameAtomTest, SeveralThreadsShareTheTable) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    NameAtom shared = InternName("shared");
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &shared] {
            for (int i = 0; i < kRounds; ++i) {
                NameAtom mine = InternName("shared");
                NameAtom copy = shared;
                NameAtom own = InternName("t" + std::to_string(t) + "_" + std::to_string(i % 16));
                NameAtom common = InternName("common" + std::to_string(i % 8)); // made and freed often
                if (mine != copy || GetNameString(common).compare(0, 6, "common") != 0) std::abort();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(1, shared.UseCount());
    EXPECT_EQ(1u, NameTableSize());
    ReleaseName(shared);
    EXPECT_FALSE(NameTableExists());
}

} // namespace
