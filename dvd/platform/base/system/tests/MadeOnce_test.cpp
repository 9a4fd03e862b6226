// outsidetool::MadeOnce: test media made once and copied to each caller, kept in the shared folder that
// CORVANE_TEST_MEDIA names or in a folder of the process; a failed command keeps nothing.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ios>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "dvd/platform/base/system/tests/OutsideTools.h"

namespace {

// The files in a folder, by name, but for the lock files beside the kept names.
std::vector<std::string> Listing(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        if (entry.path().extension() != ".lock") names.push_back(entry.path().filename().string());
    return names;
}

// A scratch folder with a run counter in it, and the shared-media variable set to a folder there
// (`Share`) or unset (`Unshare`); the variable as the test found it comes back at the end.
class MadeOnceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.IsMade());
        if (const char* value = std::getenv(outsidetool::kSharedMediaVariable)) saved_ = value;
    }
    void TearDown() override {
        if (saved_)
            setenv(outsidetool::kSharedMediaVariable, saved_->c_str(), 1);
        else
            unsetenv(outsidetool::kSharedMediaVariable);
    }
    std::string Share(const std::string& name = "shared") {
        const std::string folder = scratch_.Path(name);
        setenv(outsidetool::kSharedMediaVariable, folder.c_str(), 1);
        return folder;
    }
    void Unshare() { unsetenv(outsidetool::kSharedMediaVariable); }
    // A command that adds a line to the counter and writes `text` to the path appended to it, then
    // exits with `exitStatus`.
    std::string Counting(const std::string& text, int exitStatus = 0) const {
        return "sh -c 'echo run >> \"$0\"; printf " + text + " > \"$1\"; echo printed; exit " +
               std::to_string(exitStatus) + "' '" + Counter() + "'";
    }
    std::string Counter() const { return scratch_.Path("runs.txt"); }
    size_t Runs() const {
        std::ifstream in(Counter());
        size_t lines = 0;
        for (std::string line; std::getline(in, line);) ++lines;
        return lines;
    }
    std::string Out(const std::string& name) const { return scratch_.Path(name); }

    outsidetool::ScratchFolder scratch_{"made-once-test-"};
    std::optional<std::string> saved_;
};

// The same cases with the shared folder and without: made once across two calls, each copied; a
// failed command keeps and copies nothing (leaves nothing in the shared folder), and the next call
// runs it again.
class MadeOnceBothWays : public MadeOnceTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        MadeOnceTest::SetUp();
        if (GetParam())
            shared_ = Share();
        else
            Unshare();
    }
    std::string shared_; // the shared folder, when there is one
};

TEST_P(MadeOnceBothWays, TheSecondCallCopiesWithoutRunningTheCommand) {
    int status = -2;
    std::string log;
    outsidetool::MadeOnce(Counting("made"), Out("first.bin"), &status, &log);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(log, "printed\n");
    EXPECT_EQ(outsidetool::ReadWhole(Out("first.bin")), "made");
    status = -2;
    outsidetool::MadeOnce(Counting("made"), Out("second.bin"), &status, &log);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(log, "") << "nothing ran, so nothing was printed";
    EXPECT_EQ(outsidetool::ReadWhole(Out("second.bin")), "made");
    EXPECT_EQ(Runs(), 1u);
}

TEST_P(MadeOnceBothWays, AnotherExtensionIsMadeAgain) {
    outsidetool::MadeOnce(Counting("made"), Out("clip.mpg"));
    int status = -2;
    outsidetool::MadeOnce(Counting("made"), Out("clip.m2v"), &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(outsidetool::ReadWhole(Out("clip.m2v")), "made");
    EXPECT_EQ(Runs(), 2u);
}

TEST_P(MadeOnceBothWays, AFailedCommandKeepsNothingAndRunsAgain) {
    int status = 0;
    std::string log;
    outsidetool::MadeOnce(Counting("half", 3), Out("failed.bin"), &status, &log);
    EXPECT_NE(status, 0);
    EXPECT_EQ(log, "printed\n");
    EXPECT_FALSE(std::filesystem::exists(Out("failed.bin")));
    status = 0;
    outsidetool::MadeOnce(Counting("half", 3), Out("failed.bin"), &status);
    EXPECT_NE(status, 0);
    EXPECT_FALSE(std::filesystem::exists(Out("failed.bin")));
    EXPECT_EQ(Runs(), 2u);
    if (!shared_.empty()) {
        EXPECT_TRUE(Listing(shared_).empty()) << "no temporary name is left either";
    }
}

INSTANTIATE_TEST_SUITE_P(SharedOrNot, MadeOnceBothWays, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "SharedFolder" : "ProcessFolder";
                         });

TEST_F(MadeOnceTest, TheSharedFolderKeepsTheMadeFileAndLaterCallsCopyIt) {
    const std::string shared = Share();
    outsidetool::MadeOnce(Counting("made"), Out("first.mpg"));
    const std::vector<std::string> kept = Listing(shared);
    ASSERT_EQ(kept.size(), 1u) << "the temporary name is renamed into place";
    EXPECT_EQ(std::filesystem::path(kept[0]).extension(), ".mpg");
    EXPECT_EQ(outsidetool::ReadWhole(shared + "/" + kept[0]), "made");
    // Another process finds the file there: what a later call copies is the kept file.
    std::ofstream(shared + "/" + kept[0], std::ios::binary) << "kept";
    int status = -2;
    outsidetool::MadeOnce(Counting("made"), Out("second.mpg"), &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(outsidetool::ReadWhole(Out("second.mpg")), "kept");
    EXPECT_EQ(Runs(), 1u);
}

TEST_F(MadeOnceTest, WhatIsMadeIsTheSharedFolderOfTheCallNotOfTheProcess) {
    // Made without the variable, then with two shared folders: each folder is a store of its own.
    Unshare();
    outsidetool::MadeOnce(Counting("made"), Out("one.bin"));
    Share("first");
    outsidetool::MadeOnce(Counting("made"), Out("two.bin"));
    Share("second");
    outsidetool::MadeOnce(Counting("made"), Out("three.bin"));
    Share("first");
    outsidetool::MadeOnce(Counting("made"), Out("four.bin"));
    EXPECT_EQ(Runs(), 3u);
    for (const char* name : {"one.bin", "two.bin", "three.bin", "four.bin"})
        EXPECT_EQ(outsidetool::ReadWhole(Out(name)), "made");
}

TEST_F(MadeOnceTest, ThreadsAskingAtOnceAllGetTheFileMadeOnce) {
    Share();
    constexpr int kThreads = 4;
    std::vector<int> statuses(kThreads, -2);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            outsidetool::MadeOnce(Counting("made"), Out("copy" + std::to_string(i) + ".bin"), &statuses[i]);
        });
    for (auto& thread : threads) thread.join();
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(statuses[i], 0);
        EXPECT_EQ(outsidetool::ReadWhole(Out("copy" + std::to_string(i) + ".bin")), "made");
    }
    EXPECT_EQ(Runs(), 1u);
}

TEST(ToolStamp, ChangesWithTheToolAndIsEmptyForNoTool) {
    outsidetool::ScratchFolder scratch("tool-stamp-test-");
    ASSERT_TRUE(scratch.IsMade());
    const std::string tool = scratch.Path("tool");
    std::ofstream(tool) << "#!/bin/sh\n";
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    const std::string before = outsidetool::ToolStamp(tool + " -v");
    EXPECT_FALSE(before.empty());
    std::ofstream(tool, std::ios::app) << "exit 0\n";
    EXPECT_NE(outsidetool::ToolStamp(tool + " -v"), before);
    EXPECT_EQ(outsidetool::ToolStamp(scratch.Path("absent") + " -v"), "");
    EXPECT_FALSE(outsidetool::ToolStamp("sh -c true").empty()) << "found on the search path";
}

} // namespace
