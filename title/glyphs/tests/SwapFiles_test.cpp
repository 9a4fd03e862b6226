// Tests of the character swap files: names from the set's prefix and a counter that never goes back,
// the file layout (L, then the record), reading back without asking the outline callback, the set gone
// at termination, and every failure (refused open, short writes by the fault switch and by a real
// file-size limit, truncated, empty, missing, lengthened or altered files) ending in a record produced
// again under a new name with no file left behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/ByteOrder.h"
#include "base/StreamRest.h"
#include "outside/morlane/Morlane.h"
#include "title/glyphs/outline/OutlineCache.h"
#include "title/glyphs/outline/OutlineRecord.h"
#include "title/glyphs/tests/OutlineBlocks.h"
#include "title/glyphs/tests/OutlineCachesFixture.h"

namespace swap_files_test {

using namespace glyphs;
using namespace glyphs_test;

struct Served {
    Bytes block = LinePolygon({{0, 0}, {10, 0}, {5, 8}, {1, 6}});
    std::atomic<int32_t> calls{0};
};

int32_t Serve(void* context, uint16_t, uint8_t*, int32_t size, uint8_t* buffer, const GRFixedMatrix*) {
    auto* s = static_cast<Served*>(context);
    ++s->calls;
    if (size > 0 && buffer != nullptr)
        std::memcpy(buffer, s->block.data(), std::min(size_t(size), s->block.size()));
    return int32_t(s->block.size());
}

using Bytes8 = std::vector<uint8_t>;

Bytes8 ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return streamrest::ReadRest(in);
}

void WriteAll(const std::filesystem::path& path, const Bytes8& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class SwapFiles : public OutlineCachesFixture {
protected:
    // The files of every set below the test's folder, by name.
    std::map<std::string, std::filesystem::path> Files() const {
        std::map<std::string, std::filesystem::path> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(swapRoot_))
            if (entry.is_regular_file()) files[entry.path().filename().string()] = entry.path();
        return files;
    }
    CharacterTicket Ticket(uint16_t code) {
        return MakeCharacterTicket(&served_, 0, 100, &Serve, code, 8, 0);
    }
    static std::string Prefix() {
        char text[65] = {};
        EXPECT_NE(morlane::MLGetSwapPrefixText(morlane::MLGetSwapPrefix(), text), 0);
        return text;
    }
    // The one file the set holds; empty when it holds none or more.
    std::string OnlyFile() const {
        const auto files = Files();
        return files.size() == 1 ? files.begin()->first : std::string();
    }
    Served served_;
};

TEST_F(SwapFiles, ReleasedRecordGoesToItsFileAndComesBackUnasked) {
    const OutlinePair first = GetSwappedCharacter(Ticket('A'));
    ASSERT_NE(first.handle, nullptr);
    EXPECT_EQ(served_.calls, 2);
    const Bytes8 record(first.handle, first.handle + first.size);
    EXPECT_TRUE(Files().empty()) << "nothing written while held";
    EXPECT_TRUE(ReturnSwappedCharacter(first));
    const std::string name = OnlyFile();
    ASSERT_FALSE(name.empty());
    const std::string prefix = Prefix() + "Character_";
    ASSERT_EQ(name.rfind(prefix, 0), 0u) << name;
    const Bytes8 file = ReadAll(Files().begin()->second);
    ASSERT_EQ(file.size(), 4 + record.size());
    EXPECT_EQ(byteorder::GetLE32(file.data()), uint32_t(record.size()));
    EXPECT_EQ(Bytes8(file.begin() + 4, file.end()), record);

    // Read back: the same bytes, no call of the outline callback; a second release writes nothing
    // (every write would now fail and take the file with it).
    const OutlinePair again = GetSwappedCharacter(Ticket('A'));
    ASSERT_NE(again.handle, nullptr);
    EXPECT_EQ(Bytes8(again.handle, again.handle + again.size), record);
    EXPECT_EQ(served_.calls, 2);
    morlane::SetSwapFaultsForTesting(false, 0);
    EXPECT_TRUE(ReturnSwappedCharacter(again));
    static_cast<void>(ReturnSwappedCharacter(again)); // past the last holder: changes nothing
    morlane::SetSwapFaultsForTesting(false, -1);
    EXPECT_EQ(OnlyFile(), name);
    EXPECT_EQ(ReadAll(Files().begin()->second), file);

    // The next entry takes the next number.
    const OutlinePair other = GetSwappedCharacter(Ticket('B'));
    ASSERT_NE(other.handle, nullptr);
    EXPECT_TRUE(ReturnSwappedCharacter(other));
    const int64_t number = std::stoll(name.substr(prefix.size()));
    EXPECT_EQ(Files().count(prefix + std::to_string(number + 1)), 1u);
    EXPECT_EQ(Files().size(), 2u);

    // Termination removes every file and the set's folder.
    EXPECT_TRUE(TerminateOutlineCaches());
    EXPECT_TRUE(std::filesystem::is_empty(swapRoot_));
}

TEST_F(SwapFiles, EveryFailureProducesTheRecordAgainUnderANewName) {
    // Each row harms the first write (by the fault switch) or the written file; the next request then
    // produces the record from the callback, and its release writes a file under a new name.
    using Harm = std::function<void(const std::filesystem::path&, int32_t)>;
    const struct Row {
        const char* name;
        bool failOpen;
        int64_t writeLimit; // -2: L / 2 + 4
        Harm harm;
    } rows[] = {
        {"open refused", true, -1, nullptr},
        {"short length item", false, 2, nullptr},
        {"short record", false, -2, nullptr},
        {"truncated", false, -1,
         [](const auto& p, int32_t L) { std::filesystem::resize_file(p, 4 + L / 2); }},
        {"empty", false, -1, [](const auto& p, int32_t) { std::filesystem::resize_file(p, 0); }},
        {"missing", false, -1, [](const auto& p, int32_t) { std::filesystem::remove(p); }},
        {"longer", false, -1,
         [](const auto& p, int32_t) {
             Bytes8 b = ReadAll(p);
             b.push_back(0);
             WriteAll(p, b);
         }},
        {"length altered", false, -1,
         [](const auto& p, int32_t L) {
             Bytes8 b = ReadAll(p);
             byteorder::PutLE32(b.data(), uint32_t(L - 8));
             b.resize(b.size() - 8);
             WriteAll(p, b);
         }},
        {"size field altered", false, -1,
         [](const auto& p, int32_t L) {
             Bytes8 b = ReadAll(p);
             byteorder::PutLE32(b.data() + 4 + 32, uint32_t(L + 100));
             WriteAll(p, b);
         }},
        {"shape offset altered", false, -1,
         [](const auto& p, int32_t) {
             Bytes8 b = ReadAll(p);
             byteorder::PutLE32(b.data() + 4 + 64, 0x7FFFFFF0u);
             WriteAll(p, b);
         }},
        {"point count altered", false, -1,
         [](const auto& p, int32_t) {
             Bytes8 b = ReadAll(p);
             const uint32_t shape = byteorder::GetLE32(b.data() + 4 + 64);
             byteorder::PutLE32(b.data() + 4 + shape + 8, 0x10000000u);
             WriteAll(p, b);
         }},
        {"triangle index altered", false, -1,
         [](const auto& p, int32_t) {
             Bytes8 b = ReadAll(p);
             const uint32_t shape = byteorder::GetLE32(b.data() + 4 + 64);
             const uint32_t indices = byteorder::GetLE32(b.data() + 4 + shape + 4);
             byteorder::PutLE32(b.data() + 4 + indices, 5000000u);
             WriteAll(p, b);
         }},
    };
    uint16_t code = 0x100;
    for (const Row& row : rows) {
        ++code;
        const int32_t calls = served_.calls;
        const OutlinePair made = GetSwappedCharacter(Ticket(code));
        ASSERT_NE(made.handle, nullptr) << row.name;
        const Bytes8 record(made.handle, made.handle + made.size);
        morlane::SetSwapFaultsForTesting(row.failOpen,
                                         row.writeLimit == -2 ? made.size / 2 + 4 : row.writeLimit);
        EXPECT_TRUE(ReturnSwappedCharacter(made)) << row.name;
        morlane::SetSwapFaultsForTesting(false, -1);
        std::string first = OnlyFile();
        if (row.harm) {
            ASSERT_FALSE(first.empty()) << row.name;
            row.harm(Files().begin()->second, made.size);
        } else {
            EXPECT_TRUE(Files().empty()) << row.name << ": a file that was not written in full is deleted";
        }
        const OutlinePair again = GetSwappedCharacter(Ticket(code));
        ASSERT_NE(again.handle, nullptr) << row.name;
        EXPECT_EQ(Bytes8(again.handle, again.handle + again.size), record) << row.name;
        EXPECT_EQ(served_.calls, calls + 4) << row.name << ": produced again";
        EXPECT_TRUE(Files().empty()) << row.name << ": the file that failed to read is deleted";
        EXPECT_TRUE(ReturnSwappedCharacter(again)) << row.name;
        const std::string second = OnlyFile();
        EXPECT_FALSE(second.empty()) << row.name;
        EXPECT_NE(second, first) << row.name;
        // The new file reads back.
        const OutlinePair last = GetSwappedCharacter(Ticket(code));
        EXPECT_EQ(served_.calls, calls + 4) << row.name;
        EXPECT_TRUE(ReturnSwappedCharacter(last));
        EXPECT_EQ(OnlyFile(), second) << row.name;
        // The next row counts only its own files; this entry is not asked again.
        for (const auto& file : Files()) std::filesystem::remove(file.second);
    }
}

// A real disk refusal: a child process under a file-size limit (SIGXFSZ ignored, so the write itself
// fails) writes the length item but not the whole record.
TEST_F(SwapFiles, FileSizeLimitInAChildLeavesNoFile) {
    const OutlinePair probe = ProduceOutlineRecord(Ticket('Z'));
    ASSERT_NE(probe.handle, nullptr);
    const int32_t size = probe.size;
    FreeOutlineRecord(probe.handle);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{rlim_t(4 + size / 2), rlim_t(4 + size / 2)};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(10);
        const OutlinePair made = GetSwappedCharacter(Ticket('Z'));
        if (made.handle == nullptr) _exit(11);
        const int32_t calls = served_.calls;
        ReturnSwappedCharacter(made);
        if (!Files().empty()) _exit(12);
        const OutlinePair again = GetSwappedCharacter(Ticket('Z'));
        if (again.handle == nullptr || served_.calls != calls + 2) _exit(13);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace swap_files_test
