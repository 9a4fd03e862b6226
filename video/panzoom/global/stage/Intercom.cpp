// Stage and scene registration across processes.
#include "video/panzoom/global/stage/Intercom.h"

#include "outside/win32/FileMapping.h"
#include "outside/win32/RemoteCalls.h"
#include "outside/win32/Semaphores.h"
#include "outside/win32/Threads.h"

#include <atomic>
#include <mutex>

namespace morvith {

namespace {

constexpr uint32_t kShutdownWaitMs = 6000;
std::atomic<uint32_t> g_shutdownWaitMs{kShutdownWaitMs};

struct BlockNames {
    const char* mapping;
    const char* semaphore;
    uint32_t lockWaitMs;
};
constexpr BlockNames kBlocks[2] = {{"FxStageIntercom", "FxStageSemaphore", 12000},
                                   {"FxSceneIntercom", "FxSceneSemaphore", 9000}};

// The record's words in the mapping, read and written whole under the block's lock (or, where the
// design runs without it, as plain words).
struct SharedWords {
    uint64_t routine;
    uint32_t userData;
    uint32_t processId;
};

struct Block {
    win32::Handle mapping = nullptr;
    win32::Handle semaphore = nullptr;
    SharedWords* view = nullptr;
    // What this process last wrote, and its routine as a pointer of this process.
    FxIntercomRecord copy;
    ShutdownRoutine routine = nullptr;
    bool Available() const { return view != nullptr; }
};

std::mutex g_copyLock; // this process's copies against its listener
Block g_blocks[2];

Block& BlockOf(IntercomBlock which) {
    return g_blocks[static_cast<int>(which)];
}

FxIntercomRecord Read(const Block& block) {
    return {block.view->routine, block.view->userData, block.view->processId};
}

void Write(Block& block, const FxIntercomRecord& record, ShutdownRoutine routine) {
    block.view->routine = record.routine;
    block.view->userData = record.userData;
    block.view->processId = record.processId;
    std::lock_guard<std::mutex> hold(g_copyLock);
    block.copy = record;
    block.routine = routine;
}

// A lock wait that runs out goes on as if the lock were taken.
bool Lock(const Block& block, uint32_t waitMs) {
    return block.semaphore != nullptr &&
           win32::WaitForSingleObject(block.semaphore, waitMs) == win32::kWaitObject0;
}
void Unlock(const Block& block, bool taken) {
    if (taken) win32::ReleaseSemaphore(block.semaphore, 1, nullptr);
}

FxIntercomRecord RecordOf(ShutdownRoutine routine, uint32_t userData) {
    return {static_cast<uint64_t>(reinterpret_cast<uintptr_t>(routine)), userData,
            win32::GetCurrentProcessId()};
}

// The listener's side: only a routine this process registered, with its argument, is run.
int32_t RunPosted(uint64_t routine, uint32_t argument) {
    ShutdownRoutine run = nullptr;
    {
        std::lock_guard<std::mutex> hold(g_copyLock);
        for (const Block& block : g_blocks)
            if (block.routine != nullptr && block.copy.routine == routine && block.copy.userData == argument)
                run = block.routine;
    }
    return run != nullptr ? run(argument) : 0;
}

bool OpenBlock(Block& block, const BlockNames& names) {
    block.mapping = win32::CreateFileMappingA(win32::kInvalidHandleValue, nullptr, win32::kPageReadWrite, 0,
                                              sizeof(SharedWords), names.mapping);
    if (block.mapping == nullptr) return false;
    const bool made = win32::GetLastError() != win32::kErrorAlreadyExists;
    block.view =
        static_cast<SharedWords*>(win32::MapViewOfFile(block.mapping, win32::kFileMapAllAccess, 0, 0, 0));
    if (block.view == nullptr) {
        win32::CloseHandle(block.mapping);
        block.mapping = nullptr;
        return false;
    }
    block.semaphore = win32::CreateSemaphoreA(nullptr, 1, 1, names.semaphore);
    block.copy = {};
    block.routine = nullptr;
    if (made) *block.view = SharedWords{};
    return true;
}

int32_t Unregister(Block& block) {
    if (!block.Available()) return 0;
    Write(block, {}, nullptr);
    return 1;
}

} // namespace

int32_t InitIntercom() {
    const bool stage = OpenBlock(g_blocks[0], kBlocks[0]);
    const bool scene = OpenBlock(g_blocks[1], kBlocks[1]);
    win32::StartRemoteCallListener(RunPosted);
    return stage && scene ? 1 : 0;
}

void ReleaseIntercom() {
    win32::StopRemoteCallListener();
    for (Block& block : g_blocks) {
        if (block.view != nullptr) {
            if (Read(block) == block.copy) *block.view = SharedWords{};
            win32::UnmapViewOfFile(block.view);
        }
        if (block.mapping != nullptr) win32::CloseHandle(block.mapping);
        if (block.semaphore != nullptr) win32::CloseHandle(block.semaphore);
        block = Block{};
    }
}

void SetShutdownWaitForTesting(uint32_t milliseconds) {
    g_shutdownWaitMs.store(milliseconds != 0 ? milliseconds : kShutdownWaitMs);
}

bool StageLock() {
    return Lock(g_blocks[0], kBlocks[0].lockWaitMs);
}

void StageUnlock(bool taken) {
    Unlock(g_blocks[0], taken);
}

FxIntercomRecord SharedRecord(IntercomBlock which) {
    const Block& block = BlockOf(which);
    return block.Available() ? Read(block) : FxIntercomRecord{};
}

int32_t IntercomShutdown(const FxIntercomRecord& record) {
    if (record.routine == 0) return 0;
    if (record.processId == win32::GetCurrentProcessId()) return RunPosted(record.routine, record.userData);
    int32_t answer = 0;
    return win32::CallInProcess(record.processId, record.routine, record.userData, kShutdownWaitMs,
                                &answer) == win32::kWaitObject0
               ? 1
               : 0;
}

int32_t RegisterScene(ShutdownRoutine routine, uint32_t userData, uint32_t flags) {
    Block& stage = BlockOf(IntercomBlock::Stage);
    Block& scene = BlockOf(IntercomBlock::Scene);
    if ((flags & 1) == 0) return Unregister(scene);
    const bool stageTaken = Lock(stage, kBlocks[0].lockWaitMs);
    if (!scene.Available()) {
        Unlock(stage, stageTaken);
        return 0;
    }
    const bool sceneTaken = Lock(scene, kBlocks[1].lockWaitMs);
    const FxIntercomRecord wanted = RecordOf(routine, userData);
    const FxIntercomRecord current = Read(scene);
    int32_t result = 1;
    if (current.routine != 0 && !(current == wanted) && IntercomShutdown(current) == 0) result = 0;
    if (result == 1) Write(scene, wanted, routine);
    Unlock(scene, sceneTaken);
    Unlock(stage, stageTaken);
    return result;
}

int32_t RegisterStage(ShutdownRoutine routine, uint32_t userData, uint32_t flags) {
    Block& stage = BlockOf(IntercomBlock::Stage);
    Block& scene = BlockOf(IntercomBlock::Scene);
    if ((flags & 1) == 0) return Unregister(stage);
    if (!stage.Available()) return 0;
    const bool stageTaken = Lock(stage, kBlocks[0].lockWaitMs);
    const FxIntercomRecord wanted = RecordOf(routine, userData);
    const FxIntercomRecord current = Read(stage);
    if (current.routine != 0 && !(current == wanted)) {
        // Another holder has the stage: the scene is taken over first, with no routine.
        if (!scene.Available()) {
            Unlock(stage, stageTaken);
            return 0;
        }
        const bool sceneTaken = Lock(scene, kBlocks[1].lockWaitMs);
        const FxIntercomRecord bare{0, 0, wanted.processId};
        const FxIntercomRecord sceneNow = Read(scene);
        if (sceneNow.routine != 0 && !(sceneNow == bare) && IntercomShutdown(sceneNow) == 0) {
            Unlock(scene, sceneTaken);
            Unlock(stage, stageTaken);
            return 0;
        }
        Write(scene, bare, nullptr);
        Unlock(scene, sceneTaken);
        if (Read(stage).routine != 0 && IntercomShutdown(current) == 0) {
            Unlock(stage, stageTaken);
            return 0;
        }
    }
    Write(stage, wanted, routine);
    Unlock(stage, stageTaken);
    return 1;
}

} // namespace morvith
