// The entry's life cycle over the fake environment, one scenario per child process (the start-up runs
// once per process): the start-up thread, CG_Startup's wait, the caches and bridge made once, the
// two-step shut-down, the host table and the image bridge's answers.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "title/entry/EntryStartUp.h"
#include "title/entry/TitleCaches.h"
#include "title/entry/TitleImplementation.h"
#include "title/entry/Veskar.h"
#include "title/entry/tests/FakeEnvironment.h"

namespace entry_tests {
namespace {

// The host's table: each operation records its arguments and gives the answer the test set.
class RecordingHost final : public CG::RequiredFunctions {
public:
    // Adds one entry to the transcript in calls; the word sized appears only when both out
    // pointers arrived non-null. Neither size is written, so tests can look only at the answer and
    // the transcript.
    uint8_t GetImageInfo(const char* name, int32_t* width, int32_t* height) override {
        calls += std::string("info ") + name + (width != nullptr && height != nullptr ? " sized;" : ";");
        return infoAnswer;
    }
    uint8_t ReadImage(const char* name, uint8_t* pixels, int32_t stride, int32_t value1, int32_t value2,
                      int32_t width, int32_t height) override {
        // Values are written in parameter order, with the pixel pointer reduced to 1 or 0, so two
        // swapped arguments change the text as long as the test passes different numbers.
        calls += std::string("read ") + name + " " + std::to_string(pixels != nullptr) + " " +
                 std::to_string(stride) + " " + std::to_string(value1) + " " + std::to_string(value2) + " " +
                 std::to_string(width) + " " + std::to_string(height) + ";";
        return readAnswer;
    }
    int32_t ResolveFileReference(const char16_t*, char16_t*, int32_t capacity, uint8_t* changed) override {
        calls += "file " + std::to_string(capacity) + ";";
        // The flag is raised although the answer is 0: reporting a change and asking for a
        // replacement are separate signals.
        if (changed != nullptr) *changed = 1;
        return 0;
    }
    int32_t ResolveFontName(const char16_t*, char16_t*, int32_t capacity, uint8_t*) override {
        calls += "font " + std::to_string(capacity) + ";";
        return 0;
    }
    // 0 is the host's success answer, so a fresh host succeeds until a test sets something else.
    uint8_t infoAnswer = 0, readAnswer = 0;
    std::string calls;
};

// A scenario's check: the first failure is printed and ends the child with 1.
struct Failed {};
// Throws instead of returning, so the rest of the scenario is skipped. Call it only on the
// scenario's own thread, where InChild catches Failed; thrown inside a HeldCall thread it would
// terminate the child.
void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "failed: %s\n", what);
    throw Failed{};
}

// Runs the scenario in a child process; true when it passed.
bool InChild(const std::function<void()>& scenario) {
    // Empties the stdio buffers before the fork; otherwise the child would inherit pending output
    // and print it a second time.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        int code = 0;
        try {
            // Done in the child, so that each scenario starts from the fake's defaults and the
            // parent's copy stays untouched.
            ResetFake();
            scenario();
        } catch (const Failed&) {
            code = 1;
        }
        // _exit flushes no stdio buffers, hence the explicit flush. It is used because a normal
        // exit would also run the exit handlers and static destructors inherited from the test
        // runner.
        std::fflush(nullptr);
        _exit(code);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return false;
    // A child ended by a signal, such as an abort or a crash, did not exit normally and counts as
    // failed, whatever its checks had found.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A call made on another thread while the fake's StartUp is held: whether it had returned by the
// time StartUp was entered, and whether StartUp had finished when it returned.
template <class Result> struct HeldCall {
    // Atomic because the scenario reads it while the call may still be running. The other results
    // are plain and may be read only after thread.join().
    std::atomic<bool> returned{false};
    bool finishedAtReturn = false;
    Result result{};
    std::thread thread;
    explicit HeldCall(Result (*call)()) {
        // Started in the body, once every member is initialised, because the lambda writes through
        // this. The object must outlive the thread, and the scenario has to join it: destroying a
        // joinable std::thread terminates the process.
        thread = std::thread([this, call] {
            result = call();
            // Sampled straight after the call returns, so an entry that did not wait is caught
            // even if StartUp finishes before the scenario looks.
            finishedAtReturn = Fake().startUpFinished;
            returned = true;
        });
    }
};

struct Scenario {
    const char* name;
    std::function<void()> run;
};

const Scenario kScenarios[] = {
    {"thread start-up twice starts one thread",
     [] {
         Check(CG_ThreadVexilStartUp() != 0, "first answer nonzero");
         Check(CG_ThreadVexilStartUp() != 0, "second answer nonzero");
         // Waits for the start-up thread first; without this the count below could be read before
         // StartUp had run.
         Check(CG::StartEnvironmentAndWait(), "the wait succeeds");
         Check(Fake().startUps == 1, "one StartUp");
         Check(CG_ThreadVexilStartUp() != 0, "nonzero after start-up too");
         Check(Fake().startUps == 1, "still one StartUp");
     }},
    {"startup without thread start-up starts it and waits for it",
     [] {
         // Set before the call is made, or StartUp could run through before the scenario gets to
         // look.
         Fake().holdStartUp = true;
         HeldCall<int32_t> call(&CG_Startup);
         WaitForStartUpEntered();
         Check(!call.returned, "CG_Startup waits while StartUp runs");
         // Must come before the join: the held call cannot return until StartUp does, so joining
         // first would hang.
         ReleaseStartUp();
         call.thread.join();
         Check(call.result == 1, "answers 1");
         Check(call.finishedAtReturn, "returned after StartUp finished");
         Check(Fake().startUps == 1, "one StartUp");
     }},
    {"startup twice makes caches and bridge once",
     [] {
         Check(CG_Startup() == 1, "first answer 1");
         CG::ByteKeyCache* const titles = CG::TitleCache();
         CG::ImageBridge* const bridge = CG::CurrentImageBridge();
         Check(titles != nullptr && CG::SequenceCache() != nullptr && bridge != nullptr, "made");
         Check(CG_Startup() == 1, "second answer 1");
         Check(CG::TitleCache() == titles && CG::CurrentImageBridge() == bridge, "the same ones");
         Check(Fake().registrations == 1, "one loader registered");
         Check(Fake().startUps == 1, "one StartUp");
     }},
    {"shutdown answers 1, then 0 with the environment's Shutdown, then 0",
     [] {
         Check(CG_Startup() == 1, "started");
         Check(CG_Shutdown() == 1, "first 1");
         Check(Fake().shutdowns == 0 && Fake().unregistrations == 1, "released, environment running");
         Check(CG::CurrentImageBridge() == nullptr && CG::TitleCache() == nullptr &&
                   CG::SequenceCache() == nullptr,
               "bridge and caches gone");
         Check(CG_Shutdown() == 0, "second 0");
         // The second and third calls both answer 0, so only this count tells the real shut-down
         // from the call that does nothing.
         Check(Fake().shutdowns == 1, "environment shut down");
         Check(CG_Shutdown() == 0, "third 0");
         Check(Fake().shutdowns == 1, "environment shut down once");
     }},
    {"shutdown after only the thread start-up waits for it and shuts down",
     [] {
         Fake().holdStartUp = true;
         Check(CG_ThreadVexilStartUp() != 0, "thread started");
         HeldCall<uint8_t> call(&CG_Shutdown);
         WaitForStartUpEntered();
         Check(!call.returned && Fake().shutdowns == 0, "waits for the start-up");
         ReleaseStartUp();
         call.thread.join();
         // 0 on the very first call: CG_Startup never ran, so there is nothing to release and the
         // call goes directly to the environment's shut-down.
         Check(call.result == 0, "answers 0");
         Check(Fake().shutdowns == 1, "environment shut down");
         Check(CG_Shutdown() == 0 && Fake().shutdowns == 1, "once");
     }},
    {"without host table the image callbacks answer -40 and the passes -1",
     [] {
         CG_SetRequiredFunctions(nullptr);
         Check(CG_Startup() == 1, "started");
         int32_t w = 0, h = 0;
         uint8_t pixels[4] = {};
         // The user value selects the answer: a bridge without a host table gives -40, a null user
         // value gives -30.
         Check(Fake().imageSize("a.png", &w, &h, Fake().loaderUser) == -40, "information -40");
         Check(Fake().loadImage("a.png", pixels, 4, 0, 0, 1, 1, Fake().loaderUser) == -40, "read -40");
         Check(Fake().imageSize("a.png", &w, &h, nullptr) == -30, "no bridge -30");
         Check(Fake().loadImage("a.png", pixels, 4, 0, 0, 1, 1, nullptr) == -30, "no bridge -30 (read)");
         uint8_t changed = 0;
         Check(CG::ResolveFileReferenceCallback(u"a", nullptr, 0, &changed) == -1, "file pass -1");
         Check(CG::ResolveFontNameCallback(u"a", nullptr, 0, &changed) == -1, "font pass -1");
     }},
    {"the bridge forwards the host's image answers: 0 stays 0, others -1",
     [] {
         RecordingHost host;
         CG_SetRequiredFunctions(&host);
         Check(CG_Startup() == 1, "started");
         FakeRecord& f = Fake();
         Check(f.canLoad("any.tga", f.loaderUser) == 1, "every image offered");
         int32_t w = 0, h = 0;
         uint8_t pixels[8] = {};
         Check(f.imageSize("a.png", &w, &h, f.loaderUser) == 0, "host 0 -> 0");
         host.infoAnswer = 1;
         Check(f.imageSize("a.png", &w, &h, f.loaderUser) == -1, "host 1 -> -1");
         // Stride 8 is 2 pixels of 4 bytes. 3 and 4 are arbitrary but distinct, so the transcript
         // "1 8 3 4 2 1" shows pixels present, stride, both values, width and height in order.
         Check(f.loadImage("b.png", pixels, 8, 3, 4, 2, 1, f.loaderUser) == 0, "read 0 -> 0");
         // Any nonzero answer is folded to -1, so 100 must not come through as itself.
         host.readAnswer = 100;
         Check(f.loadImage("b.png", pixels, 8, 3, 4, 2, 1, f.loaderUser) == -1, "read 100 -> -1");
         Check(host.calls ==
                   "info a.png sized;info a.png sized;read b.png 1 8 3 4 2 1;read b.png 1 8 3 4 2 1;",
               "values forwarded in order");
     }},
    {"the bridge keeps the table of start-up time; the passes read the current one",
     [] {
         RecordingHost first, second;
         CG_SetRequiredFunctions(&first);
         Check(CG_Startup() == 1, "started");
         CG_SetRequiredFunctions(&second);
         int32_t w = 0, h = 0;
         // The answer is dropped on purpose; which host's transcript grew is what counts.
         static_cast<void>(Fake().imageSize("a.png", &w, &h, Fake().loaderUser));
         uint8_t changed = 0;
         Check(CG::ResolveFontNameCallback(u"Arial", nullptr, 0, &changed) == 0, "font answered");
         Check(first.calls == "info a.png sized;" && second.calls == "font 0;",
               "bridge first, passes second");
         Check(CG_Shutdown() == 1, "released");
         Check(CG::CurrentRequiredFunctions() == nullptr, "host table cleared");
     }},
    {"a failed unregistration frees the bridge all the same; a failed registration leaves it unregistered",
     [] {
         Fake().unregisterAnswer = -1;
         Check(CG_Startup() == 1, "started");
         Check(CG_Shutdown() == 1 && CG::CurrentImageBridge() == nullptr, "bridge freed");
         Check(Fake().unregistrations == 1, "asked once");
         // Clears the counts of the first round, so that the zero unregistrations checked at the
         // end belong to the second round alone.
         ResetFake();
         Fake().registrationAnswer = nullptr;
         // Starting again works here because only the first shut-down step was taken: the caches
         // and bridge are gone, but the environment was not shut down.
         Check(CG_Startup() == 1, "started again");
         Check(CG::CurrentImageBridge() != nullptr && CG::CurrentImageBridge()->manager == nullptr,
               "bridge without manager");
         Check(CG_Shutdown() == 1 && Fake().unregistrations == 0, "nothing to unregister");
     }},
};

class EntryLifeCycle : public ::testing::TestWithParam<Scenario> {};

TEST_P(EntryLifeCycle, Scenario) {
    // Only pass or fail comes back from the child; the check that failed is named on its stderr.
    EXPECT_TRUE(InChild(GetParam().run)) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Table, EntryLifeCycle, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& info) {
                             std::string name;
                             // Test names may hold only letters, digits and underscores, so every
                             // other character becomes one underscore: "answers 1, then 0" gives
                             // "answers_1__then_0". Scenario names must stay distinct after this.
                             // The cast keeps a negative char from reaching isalnum, where it is
                             // undefined.
                             for (const char* c = info.param.name; *c != 0; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

} // namespace
} // namespace entry_tests
