// Stage and scene registration between this process and a forked second one: who runs which
// shutdown routine, in which order, the records afterwards, and holders that are gone.
#include "video/panzoom/global/stage/Intercom.h"

#include "outside/win32/RemoteCalls.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using morvith::FxIntercomRecord;
using morvith::IntercomBlock;
using morvith::RegisterScene;
using morvith::RegisterStage;

// What ran in this process, in order: one letter per routine.
std::string g_ran;
int32_t StageRoutine(uint32_t) {
    g_ran += 't';
    return 1;
}
int32_t SceneRoutine(uint32_t) {
    g_ran += 's';
    return 1;
}
int32_t OtherRoutine(uint32_t) {
    g_ran += 'o';
    return 1;
}

// A routine that does not end until the test lets it (a byte on this pipe end).
int g_letGo = -1;
int32_t HangingRoutine(uint32_t) {
    char go = 0;
    if (read(g_letGo, &go, 1) == 1) g_ran += 'h';
    return 1;
}

uint64_t Word(morvith::ShutdownRoutine routine) {
    return reinterpret_cast<uintptr_t>(routine);
}

// A second process that registers as told ('t' the stage, 'h' the stage with a routine that hangs
// until let go, 's' the scene), answers "ready", runs its routines when asked to, and
// on "q" reports what ran and ends (with "x": ends at once, leaving its records behind).
class SecondProcess {
public:
    explicit SecondProcess(const char* registrations) {
        int toChild[2], fromChild[2], letGo[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0 || pipe(letGo) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(toChild[1]);
            close(fromChild[0]);
            close(letGo[1]);
            g_letGo = letGo[0];
            morvith::InitIntercom();
            bool ok = true;
            for (const char* r = registrations; *r != '\0'; ++r)
                ok = ok && (*r == 't'   ? RegisterStage(StageRoutine, 1, 1)
                            : *r == 'h' ? RegisterStage(HangingRoutine, 3, 1)
                                        : RegisterScene(SceneRoutine, 2, 1)) == 1;
            const char ready = ok ? 'r' : 'f';
            if (write(fromChild[1], &ready, 1) != 1) _exit(2);
            char order = 0;
            if (read(toChild[0], &order, 1) != 1 || order == 'x') _exit(0);
            morvith::ReleaseIntercom();
            const std::string report = g_ran + ".";
            const bool sent = write(fromChild[1], report.data(), report.size()) == ssize_t(report.size());
            _exit(sent ? 0 : 3);
        }
        close(toChild[0]);
        close(fromChild[1]);
        close(letGo[0]);
        letGo_ = letGo[1];
        toChild_ = toChild[1];
        fromChild_ = fromChild[0];
        char ready = 0;
        ready_ = read(fromChild_, &ready, 1) == 1 && ready == 'r';
    }
    ~SecondProcess() {
        if (pid_ > 0 && !ended_) End('q');
        if (toChild_ >= 0) close(toChild_);
        if (letGo_ >= 0) close(letGo_);
        if (fromChild_ >= 0) close(fromChild_);
    }
    bool Ready() const { return ready_; }
    // Lets a hanging routine end.
    void LetGo() {
        const char go = 'g';
        EXPECT_EQ(write(letGo_, &go, 1), 1);
    }
    uint32_t Id() const { return static_cast<uint32_t>(pid_); }
    // Ends it ('q': tidily, reporting what ran; 'x': at once) and answers its report.
    std::string End(char order) {
        ended_ = true;
        std::string report;
        if (write(toChild_, &order, 1) != 1) return report;
        char c = 0;
        while (order == 'q' && read(fromChild_, &c, 1) == 1 && c != '.') report += c;
        int status = 0;
        waitpid(pid_, &status, 0);
        return report;
    }

private:
    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    int letGo_ = -1;
    bool ready_ = false;
    bool ended_ = false;
};

class IntercomTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("CORVANE_WIN32_NAMESPACE", ("intercom-" + std::to_string(getpid())).c_str(), 1);
        g_ran.clear();
    }
    void TearDown() override {
        morvith::ReleaseIntercom();
        morvith::SetShutdownWaitForTesting(0);
        unsetenv("CORVANE_WIN32_NAMESPACE");
        // A process that ended without letting go leaves its shared objects: those of this test's
        // namespace go with it.
        const std::string prefix =
            "corvane-" + std::to_string(getuid()) + "-intercom-" + std::to_string(getpid()) + "-";
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", ignored))
            if (entry.path().filename().string().rfind(prefix, 0) == 0)
                std::filesystem::remove(entry.path(), ignored);
    }
};

TEST_F(IntercomTest, WithinOneProcessTheSameRegistrationRunsNothingAndAnotherRunsTheOldRoutine) {
    ASSERT_EQ(morvith::InitIntercom(), 1);
    const uint32_t self = win32::GetCurrentProcessId();
    EXPECT_EQ(RegisterStage(StageRoutine, 5, 1), 1);
    EXPECT_EQ(RegisterStage(StageRoutine, 5, 1), 1);
    EXPECT_EQ(g_ran, "");
    EXPECT_EQ(RegisterStage(OtherRoutine, 6, 1), 1);
    EXPECT_EQ(g_ran, "t");
    EXPECT_EQ(morvith::SharedRecord(IntercomBlock::Stage), (FxIntercomRecord{Word(OtherRoutine), 6, self}));
    // Evicting as the reload does: this process with no routine.
    EXPECT_EQ(RegisterStage(nullptr, 0, 1), 1);
    EXPECT_EQ(g_ran, "to");
    EXPECT_EQ(morvith::SharedRecord(IntercomBlock::Stage), (FxIntercomRecord{0, 0, self}));
    EXPECT_EQ(RegisterStage(nullptr, 0, 0), 1);
    EXPECT_EQ(morvith::SharedRecord(IntercomBlock::Stage), FxIntercomRecord{});
}

TEST_F(IntercomTest, TakingTheStageFromAnotherProcessRunsItsSceneThenItsStageRoutineThere) {
    SecondProcess other("st");
    ASSERT_TRUE(other.Ready());
    ASSERT_EQ(morvith::InitIntercom(), 1);
    const uint32_t self = win32::GetCurrentProcessId();
    EXPECT_EQ(morvith::SharedRecord(IntercomBlock::Stage),
              (FxIntercomRecord{Word(StageRoutine), 1, other.Id()}));
    EXPECT_EQ(RegisterStage(OtherRoutine, 9, 1), 1);
    EXPECT_EQ(g_ran, "") << "nothing runs here";
    EXPECT_EQ(morvith::SharedRecord(IntercomBlock::Scene), (FxIntercomRecord{0, 0, self}));
    EXPECT_EQ(morvith::SharedRecord(IntercomBlock::Stage), (FxIntercomRecord{Word(OtherRoutine), 9, self}));
    EXPECT_EQ(other.End('q'), "st");
}

TEST_F(IntercomTest, AHolderRunsOnlyTheRoutineItRegistered) {
    SecondProcess other("t");
    ASSERT_TRUE(other.Ready());
    ASSERT_EQ(morvith::InitIntercom(), 1);
    // A record naming the holder but another address is refused there: nothing of it runs.
    EXPECT_EQ(morvith::IntercomShutdown({Word(OtherRoutine), 1, other.Id()}), 1);
    EXPECT_EQ(morvith::IntercomShutdown({Word(StageRoutine), 1, other.Id()}), 1);
    // Releasing here leaves the other process's record alone.
    morvith::ReleaseIntercom();
    ASSERT_EQ(morvith::InitIntercom(), 1);
    EXPECT_EQ(morvith::SharedRecord(IntercomBlock::Stage),
              (FxIntercomRecord{Word(StageRoutine), 1, other.Id()}));
    EXPECT_EQ(other.End('q'), "t");
}

TEST_F(IntercomTest, AHolderThatDoesNotEndInTimeFailsTheRegistrationAndKeepsTheRecords) {
    SecondProcess other("h");
    ASSERT_TRUE(other.Ready());
    ASSERT_EQ(morvith::InitIntercom(), 1);
    // The routine cannot end before the test lets it, so any wait runs out: a short one here.
    morvith::SetShutdownWaitForTesting(20);
    const FxIntercomRecord held{Word(HangingRoutine), 3, other.Id()};
    EXPECT_EQ(RegisterStage(OtherRoutine, 4, 1), 0);
    EXPECT_EQ(morvith::SharedRecord(IntercomBlock::Stage), held);
    EXPECT_EQ(morvith::SharedRecord(IntercomBlock::Scene),
              (FxIntercomRecord{0, 0, win32::GetCurrentProcessId()}));
    other.LetGo();
    EXPECT_EQ(other.End('q'), "h");
}

TEST_F(IntercomTest, AGoneHolderFailsRegistrationUntilSomeoneUnregisters) {
    SecondProcess other("t");
    ASSERT_TRUE(other.Ready());
    other.End('x');
    ASSERT_EQ(morvith::InitIntercom(), 1);
    const FxIntercomRecord left{Word(StageRoutine), 1, other.Id()};
    EXPECT_EQ(morvith::SharedRecord(IntercomBlock::Stage), left);
    EXPECT_EQ(RegisterStage(OtherRoutine, 2, 1), 0);
    EXPECT_EQ(morvith::SharedRecord(IntercomBlock::Stage), left);
    EXPECT_EQ(RegisterStage(nullptr, 0, 0), 1);
    EXPECT_EQ(RegisterStage(OtherRoutine, 2, 1), 1);
    // Releasing clears a record only while it is still the one this process wrote.
    morvith::ReleaseIntercom();
    ASSERT_EQ(morvith::InitIntercom(), 1);
    EXPECT_EQ(morvith::SharedRecord(IntercomBlock::Stage), FxIntercomRecord{});
}

} // namespace
