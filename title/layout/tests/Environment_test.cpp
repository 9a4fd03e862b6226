// The title environment as the plug-in entry drives it: one environment for every thread, the nested
// start-up and shut-down with their steps in order over the real image cache, document library and
// XML parser, the deferred tasks, the image loaders, and the deliverable's one export. Every test that
// starts or stops the services runs in a child process of its own, since the workers start once per
// process.
#include "title/layout/Environment.h"

#include <gtest/gtest.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#endif
#endif

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"
#include "outside/win32/tests/DynamicSymbols.h"
#include "title/framework/InternalError.h"
#include "title/framework/document/FontList.h"
#include "title/imagecache/Lathen.h"
#include "title/layout/DisplayInterfaces.h"
#include "title/layout/LayoutServices.h"
#include "title/layout/RenderQueue.h"
#include "title/layout/tests/LayoutTestSupport.h"

namespace {

using layout_tests::Latch;

// Collects what a child finds wrong; the child exits 1 and prints it, or exits 0.
class ChildChecks {
public:
    // A failed check only adds its message and the run goes on, so one child can report several
    // findings. Code after a failed check must still cope with the bad value, as the null tests
    // before Release and IMReturnImage do.
    void Expect(bool ok, const std::string& what) {
        if (!ok) failures_ << what << "\n";
    }
    // The collected text decides the exit code: empty gives the 0 that EXPECT_EXIT asks for,
    // anything else gives 1 and fails the parent's test. std::exit does not unwind the stack, so
    // the locals of the calling function are not destroyed.
    [[noreturn]] void Finish() {
        const std::string text = failures_.str();
        if (text.empty()) std::exit(0);
        std::fputs(text.c_str(), stderr);
        std::exit(1);
    }

private:
    std::ostringstream failures_;
};

// The layout engine's steps, each recorded before it runs.
class RecordingServices final : public LayoutServices {
public:
    // Whole lists are compared, so a step that is missing, repeated or out of place shows. No lock
    // guards the vector: the first entry is written while eight threads race, and it is read once
    // they are joined.
    std::vector<std::string> steps;

    // The qualified call in the lambda bypasses virtual dispatch and runs the real step; an
    // unqualified one would come back to this override and recurse without end. The other
    // overrides follow the same pattern.
    void InitializeLibraries() override {
        Run("initialize", [this] { LayoutServices::InitializeLibraries(); });
    }
    // The size becomes part of the recorded name, so comparing the lists also checks the argument:
    // 10000 is recorded as "cache size 10000".
    void SetImageCacheSize(int32_t kilobytes) override {
        Run("cache size " + std::to_string(kilobytes), [&] { LayoutServices::SetImageCacheSize(kilobytes); });
    }
    void RegisterDescriptors() override {
        Run("descriptors", [this] { LayoutServices::RegisterDescriptors(); });
    }
    void RegisterEditors() override {
        Run("editors", [this] { LayoutServices::RegisterEditors(); });
    }
    void BuildPreferences() override {
        Run("preferences", [this] { LayoutServices::BuildPreferences(); });
    }
    void CreateTaskManager() override {
        Run("task manager", [this] { LayoutServices::CreateTaskManager(); });
    }
    void StartRenderWorker() override {
        Run("render worker", [this] { LayoutServices::StartRenderWorker(); });
    }
    // Recorded as "comeback", and its counterpart DestroyImageCache as "go away"; the expected
    // lists below use these names.
    void CreateImageCache() override {
        Run("comeback", [this] { LayoutServices::CreateImageCache(); });
    }
    void FlushDeferredTasks(Lumaret::Global& environment) override {
        Run("flush tasks", [&] { LayoutServices::FlushDeferredTasks(environment); });
    }
    void FlushRenders() override {
        Run("flush renders", [this] { LayoutServices::FlushRenders(); });
    }
    // The threads are looked for as soon as the real step returns, before the document library,
    // the cache and the XML parser are ended. A look after Shutdown could not tell a worker that
    // ended in this step from one that ended during a later step.
    void StopWorkers() override {
        Run("stop workers", [this] { LayoutServices::StopWorkers(); });
        renderWorkerLeft = layout_tests::ThreadsNamedOnceGone("VexilRender") == 0;
        taskWorkerLeft = layout_tests::ThreadsNamedOnceGone("VexilTaskQ") == 0;
    }
    void TerminateDocumentLibrary() override {
        Run("terminate document", [this] { LayoutServices::TerminateDocumentLibrary(); });
    }
    void DestroyImageCache() override {
        Run("go away", [this] { LayoutServices::DestroyImageCache(); });
    }
    void TerminateXml() override {
        Run("terminate xml", [this] { LayoutServices::TerminateXml(); });
    }

    // True means that the worker's thread was gone after the stop step, not that one was left
    // over. Both keep their value between cycles, so they are reset before the next Shutdown that
    // is to be judged.
    bool renderWorkerLeft = false;
    bool taskWorkerLeft = false;

private:
    // The name goes in before the step runs, so if one step called another, the caller would stand
    // first in the list.
    template <typename Step> void Run(const std::string& name, Step step) {
        steps.push_back(name);
        step();
    }
};

// Gives the checks StartCount through the implementation class. The reference form of dynamic_cast
// throws std::bad_cast on a wrong type instead of yielding null.
Lumaret::Implementation::Global& Environment() {
    return dynamic_cast<Lumaret::Implementation::Global&>(*GetLumaretEnvironment());
}

class EnvironmentTest : public ::testing::Test {
protected:
    // In the threadsafe style the child is the test program started anew and run up to its
    // EXPECT_EXIT, not a bare fork that goes on from the parent's state. An environment or worker
    // that exists in the parent is therefore not inherited.
    static void SetUpTestSuite() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// One long scenario in one process, because each part builds on the state the previous one left:
// the race for the first environment, nested starts, a full stop, the gap between the cycles, and
// a second cycle with the same recorder.
void EightThreadsOneEnvironmentThenTwoCycles() {
    ChildChecks checks;
    RecordingServices recorder;
    // Must come before the first GetLumaretEnvironment: making the environment already runs the
    // "initialize" step, which would otherwise go unrecorded.
    Lumaret::Implementation::SetEngineServices(&recorder);

    // Holds the threads back until all eight exist, so that their first calls overlap; without it
    // an early thread could be done before the last one is made.
    Latch go;
    std::vector<Lumaret::Global*> seen(8, nullptr);
    std::vector<std::thread> threads;
    // The vector has its full size before the threads start and each thread writes only its own
    // element, so no lock is needed. The index is captured by value because the loop goes on
    // changing it.
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] {
            go.Wait();
            seen[i] = GetLumaretEnvironment();
        });
    go.Open();
    for (std::thread& thread : threads) thread.join();
    for (Lumaret::Global* environment : seen)
        checks.Expect(environment == seen[0], "one environment for all");
    // A single "initialize" shows that the race built one environment, and also that making it
    // runs no other step before StartUp.
    checks.Expect(recorder.steps == std::vector<std::string>{"initialize"}, "built once");
    Lumaret::Global* const environment = GetLumaretEnvironment();
    checks.Expect(environment->GetLayoutFactory() == environment->GetLayoutFactory() &&
                      environment->GetLayoutRenderer() == environment->GetLayoutRenderer() &&
                      environment->GetLayoutFactory() != nullptr &&
                      environment->GetLayoutRenderer() != nullptr,
                  "stable getters");
    Lumaret::UIDisplay* const display = environment->CreateDisplay();
    checks.Expect(display != nullptr && display->GetReferenceCount() == 1,
                  "a display with the caller's reference");
    if (display != nullptr) display->Release();
    checks.Expect(environment->GetFontManager() == Lumaret::Implementation::GetFontManager() &&
                      environment->GetFontManager() != nullptr,
                  "the process's font list");

    // Flushes before the start return at once.
    environment->FlushDeferredTasks();
    RenderQueue::Flush();

    // The second call only raises the count. Were it to repeat the steps, the list compared below
    // would hold them twice.
    environment->StartUp();
    environment->StartUp();
    // The step takes kilobytes and IMGetCacheSize answers in bytes: 10000 × 1024 = 10240000.
    checks.Expect(IMGetCacheSize() == 10240000, "cache of 10,000 KiB: " + std::to_string(IMGetCacheSize()));
    checks.Expect(layout_tests::ThreadsNamed("VexilRender") == 1, "render worker named");
    checks.Expect(morlane::SysGetThreadPriority(RenderQueue::WorkerHandle()) == -1, "one step below normal");
    environment->Shutdown();
    checks.Expect(Environment().StartCount() == 1, "still running after one Shutdown");
    checks.Expect(layout_tests::ThreadsNamed("VexilRender") == 1, "worker kept");
    // "initialize" comes from the first GetLumaretEnvironment and the seven others from the first
    // StartUp. The second StartUp and the Shutdown from 2 to 1 have added nothing.
    const std::vector<std::string> started{"initialize",  "cache size 10000", "descriptors",   "editors",
                                           "preferences", "task manager",     "render worker", "comeback"};
    checks.Expect(recorder.steps == started, "start steps in order");

    // Tasks queued before a flush have all run when it returns.
    std::vector<int> ran;
    // The tasks append to a local of this function from the worker's thread without a lock; it may
    // be read only after the flush has returned.
    for (int i = 0; i < 50; ++i)
        environment->QueueDeferredTask([](void* list) { static_cast<std::vector<int>*>(list)->push_back(1); },
                                       &ran);
    environment->FlushDeferredTasks();
    checks.Expect(ran.size() == 50, "flush waits for earlier tasks");
    // A task that flushes would wait for itself: it returns at once, reported.
    const uint32_t errors = Lumaret::Implementation::InternalErrorCount();
    environment->QueueDeferredTask([](void*) { GetLumaretEnvironment()->FlushDeferredTasks(); }, nullptr);
    environment->FlushDeferredTasks();
    checks.Expect(Lumaret::Implementation::InternalErrorCount() == errors + 1, "no wait on the task worker");

    // A render entry that keeps queuing itself must not keep the worker from its end.
    auto* busy = new layout_tests::RecordingEntry(nullptr, 1);
    // Set before RenderAll, since the worker is already running and may take the entry at once.
    busy->requeueAfterPass.store(true);
    busy->RenderAll();

    // This takes the count from 1 to 0, so the stop steps run here and not at the first Shutdown.
    environment->Shutdown();
    checks.Expect(Environment().StartCount() == 0, "stopped");
    std::vector<std::string> all = started;
    // The deferred tasks are flushed on both sides of the render flush, and the workers stop
    // before the library, the cache and the parser are ended. A changed stop sequence has to be
    // changed here too.
    for (const char* step : {"flush tasks", "flush renders", "flush tasks", "stop workers",
                             "terminate document", "go away", "terminate xml"})
        all.push_back(step);
    checks.Expect(recorder.steps == all, "stop steps in order");
    checks.Expect(recorder.renderWorkerLeft && recorder.taskWorkerLeft, "both workers joined");
    checks.Expect(layout_tests::ThreadsNamedOnceGone("VexilRender") == 0,
                  "no render worker after the last Shutdown");
    // The result 1 is taken as the sign that no cache was left. The IMGoAway after it balances
    // this call, so the second cycle starts without a cache again.
    checks.Expect(IMComeback() == 1, "the cache is gone");
    IMGoAway();
    RenderQueue::Dispose(busy); // no worker: destroyed at once

    // Flushes after the final Shutdown return; work queued meanwhile waits for the next cycle, which
    // brings the libraries and both workers back.
    environment->FlushDeferredTasks();
    RenderQueue::Flush();
    RenderQueue::StartWorker();
    checks.Expect(layout_tests::ThreadsNamedOnceGone("VexilRender") == 0,
                  "no worker while the shutdown event is set");
    bool waited = false;
    // The flag is a local that the queued task sets later, so this function must not end before
    // the second cycle has run the task.
    environment->QueueDeferredTask([](void* flag) { *static_cast<bool*>(flag) = true; }, &waited);
    layout_tests::PassLog passes;
    auto* between = new layout_tests::RecordingEntry(&passes, 7);
    between->RenderAll();
    environment->FlushDeferredTasks();
    checks.Expect(!waited && passes.Ids().empty(), "nothing runs between the cycles");
    // Emptied so that the second cycle's steps can be held against the same list as the first's.
    recorder.steps.clear();
    environment->StartUp();
    // In the first cycle "initialize" came from making the environment. Here the environment
    // already exists, so StartUp itself has to run that step after the last Shutdown ended the
    // libraries.
    checks.Expect(recorder.steps == started, "the start steps again, libraries first");
    checks.Expect(layout_tests::ThreadsNamed("VexilTaskQ") == 1 &&
                      layout_tests::ThreadsNamed("VexilRender") == 1,
                  "both workers again");
    checks.Expect(morlane::SysGetThreadPriority(RenderQueue::WorkerHandle()) == -1,
                  "the new worker's priority");
    RenderQueue::StartWorker();
    checks.Expect(layout_tests::ThreadsNamed("VexilRender") == 1, "a second start starts none");
    RenderQueue::Flush();
    // The log holds the entry's id once per pass: {7} after the render queued between the cycles,
    // {7, 7} after the RenderAll that follows.
    checks.Expect(passes.Ids() == std::vector<int>{7}, "the waiting render runs once");
    environment->FlushDeferredTasks();
    checks.Expect(waited, "the waiting task runs");
    between->RenderAll();
    RenderQueue::Flush();
    checks.Expect(passes.Ids() == std::vector<int>({7, 7}), "renders of the second cycle");
    RenderQueue::Dispose(between);
    recorder.renderWorkerLeft = recorder.taskWorkerLeft = false;
    environment->Shutdown();
    checks.Expect(recorder.renderWorkerLeft && recorder.taskWorkerLeft, "both joined again");
    environment->Shutdown(); // at 0: the whole stop sequence again, the count stays 0
    checks.Expect(Environment().StartCount() == 0, "a Shutdown at 0 leaves 0");
    // The recorder is a local, so the engine gets the lasting instance back before the process
    // goes through its exit handlers.
    Lumaret::Implementation::SetEngineServices(&LayoutServices::Instance());
    checks.Finish();
}

TEST_F(EnvironmentTest, OneEnvironmentNestedStartsAndStepsInOrder) {
    EXPECT_EXIT(EightThreadsOneEnvironmentThenTwoCycles(), ::testing::ExitedWithCode(0), "");
}

// Answers 1 for exactly "picture", so requests for other names are not taken by this loader.
int32_t CanLoadPicture(const char* name, void*) {
    return std::string(name) == "picture" ? 1 : 0;
}
int32_t PictureSize(const char*, int32_t* width, int32_t* height, void*) {
    *width = 4;
    *height = 2;
    return 0;
}
// Rows are stride bytes apart but only width × 4 bytes of each are written: for the 4 × 2 picture
// that is 16 bytes in each of two rows, and padding between rows is left alone.
int32_t LoadPicture(const char*, uint8_t* pixels, int32_t stride, int32_t, int32_t, int32_t width,
                    int32_t height, void*) {
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width * 4; ++x) pixels[y * stride + x] = 0x80;
    return 0;
}

void LoadersThroughTheEnvironment() {
    ChildChecks checks;
    Lumaret::Global* const environment = GetLumaretEnvironment();
    environment->StartUp();
    Lumaret::CustomImageManager* const images = environment->GetCustomImageManager();
    checks.Expect(images != nullptr && images == environment->GetCustomImageManager(), "one image manager");
    // An invented handle: it has to be looked up among the registered ones, as following it as a
    // pointer would crash the child.
    checks.Expect(images->UnregisterImageLoader(reinterpret_cast<void*>(intptr_t{12345})) == -1,
                  "unknown handle");
    checks.Expect(images->UnregisterImageLoader(nullptr) == -1, "null handle");
    checks.Expect(images->RegisterImageLoader(nullptr, &PictureSize, &LoadPicture, nullptr) == nullptr,
                  "a missing callback");
    // The same name is asked for before and after the registration, so the second request also
    // shows that the earlier miss is not remembered.
    IMLayer before = IMGetImage("picture");
    checks.Expect(before == nullptr, "no loader yet");
    if (before != nullptr) IMReturnImage(before);
    void* const handle = images->RegisterImageLoader(&CanLoadPicture, &PictureSize, &LoadPicture, nullptr);
    checks.Expect(handle != nullptr, "registered");
    IMLayer after = IMGetImage("picture");
    checks.Expect(after != nullptr, "the loader serves the next request");
    if (after != nullptr) IMReturnImage(after);
    checks.Expect(images->RefreshImage("picture") == 0, "refresh");
    checks.Expect(images->UnregisterImageLoader(handle) == 0, "registered handle");
    checks.Expect(images->UnregisterImageLoader(handle) == -1, "gone");
    environment->Shutdown();
    checks.Finish();
}

TEST_F(EnvironmentTest, ImageLoadersGoToTheImageCache) {
    EXPECT_EXIT(LoadersThroughTheEnvironment(), ::testing::ExitedWithCode(0), "");
}

// The process ends without Shutdown while the render worker has work: exit must neither crash nor hang.
// The document library, never terminated, keeps what it holds to the end: no leak check here.
void ExitWhileRendering() {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    // Has to stand before StartUp: LeakSanitizer passes over what this thread allocates while it
    // is disabled, not what was allocated earlier.
    __lsan_disable();
#endif
#endif
    GetLumaretEnvironment()->StartUp();
    auto* entry = new layout_tests::RecordingEntry(nullptr, 1);
    entry->requeueAfterPass.store(true);
    entry->RenderAll();
    GetLumaretEnvironment()->QueueDeferredTask([](void*) {}, nullptr);
    // Exit handlers and static destructors run here while the worker threads are still alive and
    // the entry keeps queuing itself. A hang would keep the child from ending and a crash would
    // change its exit code.
    std::exit(0);
}

TEST_F(EnvironmentTest, ExitWithoutShutdownIsClean) {
    EXPECT_EXIT(ExitWhileRendering(), ::testing::ExitedWithCode(0), "");
}

TEST(QuintorDeliverable, ExportsOnlyTheEnvironmentByOrdinal100) {
    win32::HMODULE module = win32::LoadLibraryA(win32::HostPathToDriveC(QUINTOR_FILE).c_str());
    ASSERT_NE(module, nullptr);
    void* const byOrdinal = win32::GetProcAddress(module, win32::OrdinalArgument(100));
    EXPECT_NE(byOrdinal, nullptr);
    // Name and ordinal must lead to the same address. The null check before it matters, since two
    // failed lookups would compare equal.
    EXPECT_EQ(byOrdinal, win32::GetProcAddress(module, "GetLumaretEnvironment"));
    EXPECT_EQ(win32::GetProcAddress(module, win32::OrdinalArgument(101)), nullptr);
    EXPECT_TRUE(win32::FreeLibrary(module));
    // Collected into a set, so the order of the symbol table does not matter, while one symbol too
    // many or too few fails the comparison.
    std::set<std::string> shown;
    for (const auto& [name, kind] : win32_test::DefinedDynamicSymbols(QUINTOR_FILE)) shown.insert(name);
    EXPECT_EQ(shown, (std::set<std::string>{"GetLumaretEnvironment", "win32_ordinal_exports"}));
}

} // namespace
