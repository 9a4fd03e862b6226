// Morlane's calls over the kernel stand-in: a handle table of pointer-sized numbers, each naming one
// mutex, semaphore, event or thread of the stand-in, or a swap file set (a private folder) or one of
// its open files.
#include "outside/morlane/Morlane.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "outside/win32/Modules.h"
#include "outside/win32/Sync.h"
#include "outside/win32/Threads.h"
#include "outside/win32/Waitable.h"
#include "outside/win32/files/Kernel.h"

namespace morlane {

namespace {

enum class Kind { kMutex, kSemaphore, kEvent, kThread, kSwapSet, kSwapFile };

// One object of the table. Waits keep a reference, so closing a handle never frees an object that
// another thread still waits on.
struct SysObject {
    explicit SysObject(Kind k) : kind(k) {}
    ~SysObject() {
        if (event) win32::CloseHandle(event);
        if (fd >= 0) ::close(fd);
    }
    SysObject(const SysObject&) = delete;
    SysObject& operator=(const SysObject&) = delete;

    const Kind kind;
    std::unique_ptr<win32::Mutex> mutex;
    std::unique_ptr<win32::Semaphore> semaphore;
    win32::Handle event = nullptr;
    std::unique_ptr<win32::Thread> thread;
    std::string folder; // a swap set's host folder
    int fd = -1;        // a swap file's descriptor
};

struct HandleTable {
    std::mutex mutex;
    std::unordered_map<SysHandle, std::shared_ptr<SysObject>> objects;
    SysHandle next = 0;
};

HandleTable& Table() {
    static HandleTable* table = new HandleTable; // outlives every static destructor's calls
    return *table;
}

SysHandle Enter(std::shared_ptr<SysObject> object) {
    HandleTable& table = Table();
    std::lock_guard guard(table.mutex);
    const SysHandle handle = ++table.next;
    table.objects.emplace(handle, std::move(object));
    return handle;
}

std::shared_ptr<SysObject> Find(SysHandle handle, Kind kind) {
    HandleTable& table = Table();
    std::lock_guard guard(table.mutex);
    const auto found = table.objects.find(handle);
    if (found == table.objects.end() || found->second->kind != kind) return nullptr;
    return found->second;
}

std::shared_ptr<SysObject> FindAny(SysHandle handle) {
    HandleTable& table = Table();
    std::lock_guard guard(table.mutex);
    const auto found = table.objects.find(handle);
    return found == table.objects.end() ? nullptr : found->second;
}

// Takes the handle out of the table; the object goes with its last reference.
int32_t Close(SysHandle handle, Kind kind) {
    std::shared_ptr<SysObject> object;
    {
        HandleTable& table = Table();
        std::lock_guard guard(table.mutex);
        const auto found = table.objects.find(handle);
        if (found == table.objects.end() || found->second->kind != kind) return 0;
        object = std::move(found->second);
        table.objects.erase(found);
    }
    return 1;
}

constexpr char kModuleName[] = "MORLANE.dll";

std::atomic<bool> g_failMutexCreation{false};

// The object a two-object wait takes, held for the wait (an event's kernel object lives on while
// held); null for a handle with nothing to wait on.
std::shared_ptr<win32::Waitable> WaitTarget(const std::shared_ptr<SysObject>& object) {
    if (!object) return nullptr;
    switch (object->kind) {
    case Kind::kMutex:
        return std::shared_ptr<win32::Waitable>(object, object->mutex.get());
    case Kind::kSemaphore:
        return std::shared_ptr<win32::Waitable>(object, object->semaphore.get());
    case Kind::kEvent:
        return win32::WaitableOf(object->event);
    case Kind::kThread:
        return std::shared_ptr<win32::Waitable>(object, &object->thread->EndSignal());
    case Kind::kSwapSet:
    case Kind::kSwapFile:
        return nullptr; // nothing to wait on
    }
    return nullptr;
}

// The swap files' test settings.
struct SwapSettings {
    std::mutex mutex;
    std::string folder;
    bool failOpens = false;
    int64_t writeLimit = -1; // bytes later writes may still move; negative: no limit
};

SwapSettings& Swap() {
    static SwapSettings* settings = new SwapSettings; // outlives every static destructor's calls
    return *settings;
}

// The folders of the swap sets this process made and has not destroyed yet. A process that ends
// without destroying its sets (a module never unloaded) has them removed by an exit handler; only
// those its own process id made, so that a forked child that exits leaves its parent's sets alone.
struct OpenSwapFolders {
    std::mutex mutex;
    std::vector<std::pair<pid_t, std::string>> folders;
};

OpenSwapFolders& SwapFolders() {
    static OpenSwapFolders* folders = new OpenSwapFolders; // outlives every static destructor's calls
    return *folders;
}

void RemoveSetFolder(const std::string& folder);

void RemoveOpenSwapFolders() {
    OpenSwapFolders& open = SwapFolders();
    std::lock_guard guard(open.mutex);
    const pid_t self = ::getpid();
    for (const auto& [maker, folder] : open.folders)
        if (maker == self) RemoveSetFolder(folder);
    open.folders.clear();
}

void RememberSwapFolder(const std::string& folder) {
    static const bool registered = std::atexit(&RemoveOpenSwapFolders) == 0;
    (void)registered;
    OpenSwapFolders& open = SwapFolders();
    std::lock_guard guard(open.mutex);
    open.folders.emplace_back(::getpid(), folder);
}

void ForgetSwapFolder(const std::string& folder) {
    OpenSwapFolders& open = SwapFolders();
    std::lock_guard guard(open.mutex);
    std::erase_if(open.folders, [&](const auto& entry) { return entry.second == folder; });
}

// A plain name within a set: no folder part, not empty, ".", "..", nor longer than a name may be.
bool PlainName(const char* name) {
    if (name == nullptr || name[0] == '\0') return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    const size_t length = std::strlen(name);
    return length < 256 && std::strchr(name, '/') == nullptr;
}

// Deletes every entry of the folder that is no folder itself, then the folder.
void RemoveSetFolder(const std::string& folder) {
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (!PlainName(entry->d_name)) continue;
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        }
        ::closedir(dir);
    }
    ::rmdir(folder.c_str());
}

// Moves up to `bytes` bytes by whole calls of `io`, retrying interrupted ones; answers the bytes moved.
template <typename Io> size_t MoveAll(size_t bytes, Io io) {
    size_t moved = 0;
    while (moved < bytes) {
        const ssize_t n = io(moved, bytes - moved);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        moved += size_t(n);
    }
    return moved;
}

// The items of itemSize bytes a transfer of count items may move; 0 for an empty or oversized ask.
size_t TransferBytes(uint32_t itemSize, uint32_t count) {
    const uint64_t bytes = uint64_t(itemSize) * count;
    return bytes > uint64_t(SSIZE_MAX) ? 0 : size_t(bytes);
}

} // namespace

extern "C" {

SysHandle SysCreateMutex() {
    if (g_failMutexCreation.load()) return 0;
    try {
        auto object = std::make_shared<SysObject>(Kind::kMutex);
        object->mutex = win32::CreateMutex();
        return object->mutex ? Enter(std::move(object)) : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int32_t SysLockMutex(SysHandle mutex) {
    const auto object = Find(mutex, Kind::kMutex);
    return object && object->mutex->Wait(win32::kInfinite) == win32::kWaitObject0 ? 1 : 0;
}

int32_t SysTryLockMutex(SysHandle mutex) {
    const auto object = Find(mutex, Kind::kMutex);
    return object && object->mutex->Wait(0) == win32::kWaitObject0 ? 1 : 0;
}

int32_t SysUnlockMutex(SysHandle mutex) {
    const auto object = Find(mutex, Kind::kMutex);
    return object && object->mutex->Release() ? 1 : 0;
}

int32_t SysDestroyMutex(SysHandle mutex) {
    return Close(mutex, Kind::kMutex);
}

SysHandle SysCreateSemaphore(int32_t initial, int32_t maximum, const char*) {
    try {
        auto object = std::make_shared<SysObject>(Kind::kSemaphore);
        object->semaphore = win32::CreateSemaphore(initial, maximum);
        return object->semaphore ? Enter(std::move(object)) : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int32_t SysReleaseSemaphore(SysHandle semaphore, int32_t count, int32_t* previous) {
    const auto object = Find(semaphore, Kind::kSemaphore);
    return object && object->semaphore->Release(count, previous) ? 1 : 0;
}

int32_t SysDestroySemaphore(SysHandle semaphore) {
    return Close(semaphore, Kind::kSemaphore);
}

int32_t SysWaitForObject(SysHandle handle, int32_t timeoutMs) {
    const auto object = FindAny(handle);
    if (!object) return kSysWaitFailed;
    const uint32_t limit = timeoutMs < 0 ? win32::kInfinite : uint32_t(timeoutMs);
    uint32_t result = win32::kWaitFailed;
    switch (object->kind) {
    case Kind::kMutex:
        result = object->mutex->Wait(limit);
        break;
    case Kind::kSemaphore:
        result = object->semaphore->Wait(limit);
        break;
    case Kind::kEvent:
        result = win32::WaitForSingleObject(object->event, limit);
        break;
    case Kind::kThread:
        result = object->thread->Wait(limit);
        break;
    case Kind::kSwapSet:
    case Kind::kSwapFile:
        return kSysWaitFailed; // nothing to wait on
    }
    if (result == win32::kWaitObject0) return kSysWaitSignalled;
    if (result == win32::kWaitTimeout) return kSysWaitTimedOut;
    return kSysWaitFailed;
}

int32_t SysWaitForEitherObject(SysHandle first, SysHandle second, uint8_t* firstEnded, int32_t timeoutMs) {
    const auto one = WaitTarget(FindAny(first));
    const auto other = WaitTarget(FindAny(second));
    if (!one || !other) return kSysWaitFailed;
    const uint32_t limit = timeoutMs < 0 ? win32::kInfinite : uint32_t(timeoutMs);
    const uint32_t result = win32::WaitForEither(*one, *other, limit);
    if (result == win32::kWaitTimeout) return kSysWaitTimedOut;
    if (result != win32::kWaitObject0 && result != win32::kWaitObject0 + 1) return kSysWaitFailed;
    if (firstEnded) *firstEnded = result == win32::kWaitObject0 ? 1 : 0;
    return kSysWaitSignalled;
}

int32_t SysIncrementCount(int32_t* count) {
    if (!count) return 0;
    return int32_t(uint32_t(std::atomic_ref<int32_t>(*count).fetch_add(1)) + 1u);
}

int32_t SysDecrementCount(int32_t* count) {
    if (!count) return 0;
    return int32_t(uint32_t(std::atomic_ref<int32_t>(*count).fetch_sub(1)) - 1u);
}

uint32_t SysGetCurrentThreadId() {
    static std::atomic<uint32_t> next{0};
    thread_local const uint32_t id = ++next;
    return id;
}

SysHandle SysCreateEvent(int32_t manualReset, int32_t initiallySet, const char*) {
    try {
        auto object = std::make_shared<SysObject>(Kind::kEvent);
        object->event = win32::CreateEvent(manualReset != 0, initiallySet != 0);
        return object->event ? Enter(std::move(object)) : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int32_t SysSetEvent(SysHandle event) {
    const auto object = Find(event, Kind::kEvent);
    return object && win32::SetEvent(object->event) ? 1 : 0;
}

int32_t SysResetEvent(SysHandle event) {
    const auto object = Find(event, Kind::kEvent);
    return object && win32::ResetEvent(object->event) ? 1 : 0;
}

int32_t SysDestroyEvent(SysHandle event) {
    return Close(event, Kind::kEvent);
}

SysHandle SysStartThread(SysThreadFunction function, void* argument, uint32_t stackBytes, int32_t mode,
                         const char* name, int32_t nameBytes) {
    if (!function) return 0;
    try {
        auto object = std::make_shared<SysObject>(Kind::kThread);
        object->thread = win32::Thread::CreateSuspended(function, argument, stackBytes);
        if (!object->thread) return 0;
        if (name) {
            const std::string text =
                nameBytes > 0 ? std::string(name, strnlen(name, size_t(nameBytes))) : name;
            object->thread->SetName(text.c_str());
        }
        win32::Thread& thread = *object->thread;
        const SysHandle handle = Enter(std::move(object));
        if (mode == 0) thread.Resume();
        return handle;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int32_t SysSetThreadPriority(SysHandle thread, int32_t step) {
    const auto object = Find(thread, Kind::kThread);
    return object && object->thread->SetPriority(step) ? 1 : 0;
}

int32_t SysGetThreadPriority(SysHandle thread) {
    const auto object = Find(thread, Kind::kThread);
    return object ? object->thread->GetPriority() : 0;
}

void SysSleep(uint32_t milliseconds) {
    win32::Sleep(milliseconds);
}

int32_t SysRunThread(SysHandle thread) {
    const auto object = Find(thread, Kind::kThread);
    return object && object->thread->Resume() == 1 ? 1 : 0;
}

int32_t SysCloseThread(SysHandle thread) {
    // A thread that has ended is joined, so that it has left the process when its handle closes (a
    // worker stopped and waited on is gone, not lingering); one still running is left to run on.
    if (const auto object = Find(thread, Kind::kThread)) {
        win32::Thread& handle = *object->thread;
        if (!handle.IsCurrent() && handle.Wait(0) == win32::kWaitObject0) handle.Join();
    }
    return Close(thread, Kind::kThread);
}

int32_t MLCreateSwapSet(SysHandle* handle, const char*) {
    if (handle == nullptr) return 0;
    *handle = 0;
    std::string base;
    {
        SwapSettings& settings = Swap();
        std::lock_guard guard(settings.mutex);
        base = settings.folder;
    }
    if (base.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        base = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
    }
    try {
        std::string pattern = base + "/corvane-swap-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) return 0;
        auto object = std::make_shared<SysObject>(Kind::kSwapSet);
        object->folder = pattern;
        RememberSwapFolder(pattern);
        *handle = Enter(std::move(object));
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int32_t MLDestroySwapSet(SysHandle set) {
    const auto object = Find(set, Kind::kSwapSet);
    if (!object || Close(set, Kind::kSwapSet) == 0) return 0;
    ForgetSwapFolder(object->folder);
    RemoveSetFolder(object->folder);
    return 1;
}

SysHandle MLOpenSwapFile(SysHandle set, const char* name, const char* mode) {
    const auto object = Find(set, Kind::kSwapSet);
    if (!object || !PlainName(name) || mode == nullptr) return 0;
    int flags = 0;
    if (std::strcmp(mode, "rb") == 0)
        flags = O_RDONLY;
    else if (std::strcmp(mode, "wb") == 0)
        flags = O_WRONLY | O_CREAT | O_EXCL;
    else
        return 0;
    {
        SwapSettings& settings = Swap();
        std::lock_guard guard(settings.mutex);
        if (settings.failOpens) return 0;
    }
    try {
        const std::string path = object->folder + "/" + name;
        const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) return 0;
        auto file = std::make_shared<SysObject>(Kind::kSwapFile);
        file->fd = fd;
        return Enter(std::move(file));
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

uint32_t MLWriteFile(const void* data, uint32_t itemSize, uint32_t count, SysHandle file) {
    const auto object = Find(file, Kind::kSwapFile);
    size_t bytes = TransferBytes(itemSize, count);
    if (!object || data == nullptr || bytes == 0) return 0;
    {
        SwapSettings& settings = Swap();
        std::lock_guard guard(settings.mutex);
        if (settings.writeLimit >= 0) {
            bytes = std::min<uint64_t>(bytes, uint64_t(settings.writeLimit));
            settings.writeLimit -= int64_t(bytes);
        }
    }
    const auto* from = static_cast<const char*>(data);
    const size_t moved =
        MoveAll(bytes, [&](size_t at, size_t n) { return ::write(object->fd, from + at, n); });
    return uint32_t(moved / itemSize);
}

uint32_t MLReadFile(void* buffer, uint32_t itemSize, uint32_t count, SysHandle file) {
    const auto object = Find(file, Kind::kSwapFile);
    const size_t bytes = TransferBytes(itemSize, count);
    if (!object || buffer == nullptr || bytes == 0) return 0;
    auto* to = static_cast<char*>(buffer);
    const size_t moved = MoveAll(bytes, [&](size_t at, size_t n) { return ::read(object->fd, to + at, n); });
    return uint32_t(moved / itemSize);
}

int32_t MLCloseFile(SysHandle file) {
    // The descriptor is closed here, not when the last reference goes: a close the system refuses
    // (data it could not put on disk) answers 0, which the writer counts as a failed write.
    const auto object = Find(file, Kind::kSwapFile);
    if (!object || Close(file, Kind::kSwapFile) == 0) return 0;
    const int fd = object->fd;
    object->fd = -1;
    return fd >= 0 && ::close(fd) != 0 ? 0 : 1;
}

int32_t MLDeleteSwapFile(SysHandle set, const char* name) {
    const auto object = Find(set, Kind::kSwapSet);
    if (!object || !PlainName(name)) return 0;
    return ::unlink((object->folder + "/" + name).c_str()) == 0 ? 1 : 0;
}

uint32_t MLGetSwapPrefix() {
    return uint32_t(::getpid());
}

int32_t MLGetSwapPrefixText(uint32_t prefix, char* buffer) {
    if (buffer == nullptr) return 0;
    return std::snprintf(buffer, 65, "P%u_", prefix) > 0 ? 1 : 0;
}

} // extern "C"

void SetMutexCreationFailureForTesting(bool fail) {
    g_failMutexCreation.store(fail);
}

void SetSwapFolderForTesting(const char* folder) {
    SwapSettings& settings = Swap();
    std::lock_guard guard(settings.mutex);
    settings.folder = folder != nullptr ? folder : "";
}

void SetSwapFaultsForTesting(bool failOpens, int64_t writeLimit) {
    SwapSettings& settings = Swap();
    std::lock_guard guard(settings.mutex);
    settings.failOpens = failOpens;
    settings.writeLimit = writeLimit;
}

std::string SwapSetFolderForTesting(SysHandle set) {
    const auto object = Find(set, Kind::kSwapSet);
    return object ? object->folder : std::string();
}

int32_t SysCompareGuid(const void* a, const void* b) {
    return std::memcmp(a, b, 16);
}

bool Install() {
    static const win32::ModuleExport exports[] = {
        {4, "SysGetCurrentThreadId", reinterpret_cast<void*>(&SysGetCurrentThreadId)},
        {5, "SysRunThread", reinterpret_cast<void*>(&SysRunThread)},
        {9, "SysCloseThread", reinterpret_cast<void*>(&SysCloseThread)},
        {15, "SysCreateSemaphore", reinterpret_cast<void*>(&SysCreateSemaphore)},
        {16, "SysReleaseSemaphore", reinterpret_cast<void*>(&SysReleaseSemaphore)},
        {17, "SysDestroySemaphore", reinterpret_cast<void*>(&SysDestroySemaphore)},
        {18, "SysWaitForObject", reinterpret_cast<void*>(&SysWaitForObject)},
        {20, "SysDestroyMutex", reinterpret_cast<void*>(&SysDestroyMutex)},
        {21, "SysLockMutex", reinterpret_cast<void*>(&SysLockMutex)},
        {22, "SysCreateMutex", reinterpret_cast<void*>(&SysCreateMutex)},
        {23, "SysUnlockMutex", reinterpret_cast<void*>(&SysUnlockMutex)},
        {24, "SysIncrementCount", reinterpret_cast<void*>(&SysIncrementCount)},
        {25, "SysDecrementCount", reinterpret_cast<void*>(&SysDecrementCount)},
        {6, "SysSleep", reinterpret_cast<void*>(&SysSleep)},
        {26, "SysCreateEvent", reinterpret_cast<void*>(&SysCreateEvent)},
        {28, "SysResetEvent", reinterpret_cast<void*>(&SysResetEvent)},
        {29, "SysSetEvent", reinterpret_cast<void*>(&SysSetEvent)},
        {30, "SysDestroyEvent", reinterpret_cast<void*>(&SysDestroyEvent)},
        {31, "SysSetThreadPriority", reinterpret_cast<void*>(&SysSetThreadPriority)},
        {32, "SysWaitForEitherObject", reinterpret_cast<void*>(&SysWaitForEitherObject)},
        {34, "SysCompareGuid", reinterpret_cast<void*>(&SysCompareGuid)},
        {35, "SysTryLockMutex", reinterpret_cast<void*>(&SysTryLockMutex)},
        {52, "MLDeleteSwapFile", reinterpret_cast<void*>(&MLDeleteSwapFile)},
        {53, "MLOpenSwapFile", reinterpret_cast<void*>(&MLOpenSwapFile)},
        {54, "MLWriteFile", reinterpret_cast<void*>(&MLWriteFile)},
        {55, "MLReadFile", reinterpret_cast<void*>(&MLReadFile)},
        {56, "MLCloseFile", reinterpret_cast<void*>(&MLCloseFile)},
        {57, "MLGetSwapPrefix", reinterpret_cast<void*>(&MLGetSwapPrefix)},
        {58, "MLGetSwapPrefixText", reinterpret_cast<void*>(&MLGetSwapPrefixText)},
        {62, "MLCreateSwapSet", reinterpret_cast<void*>(&MLCreateSwapSet)},
        {63, "MLDestroySwapSet", reinterpret_cast<void*>(&MLDestroySwapSet)},
        {101, "SysStartThread", reinterpret_cast<void*>(&SysStartThread)},
    };
    return win32::RegisterModule(kModuleName, exports, std::size(exports));
}

void Uninstall() {
    win32::UnregisterModule(kModuleName);
}

} // namespace morlane
