// MMC recorder commands, the recorder's command retry policy and the DVD recording cycle counters.
#include "dvd/platform/devices/MtFujiRecorder.h"

#include "dvd/files/SupportFiles.h"
#include "dvd/image/ImageServices.h"
#include "dvd/platform/devices/Command.h"
#include "dvd/platform/devices/DeviceBytes.h"
#include "dvd/platform/devices/FeatureSet.h"
#include "dvd/tree/diagnostics/DebugLog.h"
#include "outside/win32/Clock.h"
#include "outside/win32/Threads.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

using block_device::command;
using block_device::GetBE16;
using block_device::GetBE32;
using block_device::kDirectionIn;
using block_device::kDirectionNone;
using block_device::kDirectionOut;
using block_device::kTimeoutUnlimited;
using block_device::PutBE16;
using block_device::PutBE24;
using block_device::PutBE32;

namespace {

// A transient transport error; retried like a data overrun.
constexpr int32_t kResultTransient = -9978;
constexpr int32_t kTransientRetries = 3;
constexpr uint32_t kRetryIntervalMs = 100;
constexpr int32_t kOpenTrayAttempts = 20;
constexpr uint32_t kOpenTrayRetryMs = 1000;
constexpr uint32_t kAutomatedTrayCloseMs = 20000;
constexpr uint32_t kFormatPollMs = 1000;
constexpr uint32_t kDefaultRetryWaitLimitMs = 60 * 60 * 1000;
constexpr int32_t kNotEmptyCDCapacity = 359999;
constexpr uint8_t kOpcodeWrite10 = 0x2A;
constexpr uint16_t kWrenmoorFeature = 0xFFDE;
constexpr int32_t kSynchronizeRefused = 0x052400; // illegal request: invalid field in the CDB
constexpr int32_t kPauseInCycleMs = 50;
constexpr int32_t kPauseAfterCycleMs = 100;

void RealSleep(uint32_t milliseconds) {
    win32::Sleep(milliseconds);
}

// Milliseconds in the 32 bits of the system's tick count.
int32_t Tick() {
    return static_cast<int32_t>(static_cast<uint32_t>(win32::GetTickCount64()));
}

// A busy wait on the tick count: the drive gets the time without the thread giving up its turn for
// long.
void RealPause(uint32_t milliseconds) {
    const uint64_t start = win32::GetTickCount64();
    while (win32::GetTickCount64() - start < milliseconds) win32::SwitchToThread();
}

// The recording state shared by every recorder of the process. The busy flag is taken by exchange;
// the counters are atomics so that recorders on several threads never race on them.
struct RecordingState {
    std::atomic<bool> busy{false};
    std::atomic<int32_t> pauseAfterCommand{0};
    std::atomic<int32_t> endOfLastCommand{0};
    std::atomic<int32_t> longestGap{0};
    std::atomic<int32_t> writeStart{0};
    std::atomic<int32_t> lastWriteEnd{0};
    std::atomic<int32_t> blocksWritten{0};
    std::atomic<int32_t> discsWritten{0};
    std::atomic<int32_t> retriesForTimeouts{0};
    std::atomic<int32_t> retriesForMedia{0};
    std::atomic<int32_t> totalRetries{0};
    std::atomic<bool> cycleLog{false}; // a debug log was open at BeginDVDCycle
    // Threads waiting in ExecuteCommand for the busy flag.
    std::atomic<int32_t> busyWaiters{0};
};

RecordingState g_state;
std::atomic<mt_fuji_recorder::SleepFunction> g_sleep{&RealSleep};
std::atomic<mt_fuji_recorder::SleepFunction> g_pause{&RealPause};
std::atomic<uint32_t> g_retryWaitLimit{kDefaultRetryWaitLimitMs};

void SleepFor(uint32_t milliseconds) {
    g_sleep.load()(milliseconds);
}

void UpdateLongestGap(int32_t gap) {
    int32_t longest = g_state.longestGap.load();
    while (gap > longest && !g_state.longestGap.compare_exchange_weak(longest, gap)) {
    }
}

// Why a failed attempt is repeated.
enum class RetryKind { None, Timeout, Media };

// Holds the process-wide busy flag taken by ExecuteCommand until Release or destruction, whichever
// comes first; the flag is cleared once.
class RecorderBusyHold {
public:
    RecorderBusyHold() = default;
    RecorderBusyHold(const RecorderBusyHold&) = delete;
    RecorderBusyHold& operator=(const RecorderBusyHold&) = delete;
    ~RecorderBusyHold() { Release(); }

    void Release() {
        if (held_) g_state.busy.store(false, std::memory_order_release);
        held_ = false;
    }

private:
    bool held_ = true;
};

// The drive is busy or becoming ready (timeouts), or reports a medium condition that passes.
RetryKind ClassifyRetry(int32_t code) {
    const SenseValues sense = SplitSense(code);
    if (SenseEquals(sense, 2, 0x04, 0x08) || SenseEquals(sense, 2, 0x04, 0x07) ||
        SenseEquals(sense, 2, 0x04, 0x00))
        return RetryKind::Timeout;
    if (SenseEquals(sense, 3, 0x0C, 0x00) || SenseEquals(sense, 3, 0x90, 0x92) ||
        SenseEquals(sense, 6, 0x28, 0x00))
        return RetryKind::Media;
    return RetryKind::None;
}

void CountRetry(RetryKind kind) {
    if (kind == RetryKind::Timeout) ++g_state.retriesForTimeouts;
    if (kind == RetryKind::Media) ++g_state.retriesForMedia;
    ++g_state.totalRetries;
}

// Sense key, ASC and ASCQ of a code packed again (the code's low three bytes).
unsigned PackedSense(int32_t code) {
    const SenseValues sense = SplitSense(code);
    return (unsigned{sense.key} << 16) | (unsigned{sense.asc} << 8) | unsigned{sense.ascq};
}

} // namespace

mt_fuji_recorder::mt_fuji_recorder(const block_device::device_address& address, const uint8_t* inquiry)
    : record_device(address, inquiry) {}

mt_fuji_recorder::~mt_fuji_recorder() = default;

const char* mt_fuji_recorder::GetText1() {
    return "";
}

const char* mt_fuji_recorder::GetText2() {
    return "";
}

const char* mt_fuji_recorder::GetText3() {
    return "";
}

void mt_fuji_recorder::Run(int32_t direction, void* buffer, uint32_t length, const uint8_t* cdb,
                           int32_t cdbLength) {
    command cmd(this, direction, buffer, length, cdb, cdbLength);
    ExecuteCommand(cmd);
}

int32_t mt_fuji_recorder::RunDirect(int32_t direction, void* buffer, uint32_t length, const uint8_t* cdb,
                                    int32_t cdbLength) {
    command cmd(this, direction, buffer, length, cdb, cdbLength);
    return cmd.Execute(kTimeoutUnlimited);
}

void mt_fuji_recorder::ModeSense(uint8_t page, void* buffer, uint16_t length) {
    uint8_t cdb[10] = {0x5A, 0x00, page, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    PutBE16(cdb + 7, length);
    try {
        Run(kDirectionIn, buffer, length, cdb, sizeof cdb);
    } catch (const KV_X& error) {
        if (error.GetError() != block_device::kResultDataOverrun) throw;
    }
}

void mt_fuji_recorder::Write(int32_t bytes, const void* buffer, uint32_t lba) {
    int32_t none = 0;
    g_state.writeStart.compare_exchange_strong(none, Tick());
    bool repeated = false;
    for (;;) {
        try {
            record_device::Write(bytes, buffer, lba);
            g_state.blocksWritten += bytes / 2048;
            g_state.lastWriteEnd = Tick();
            break;
        } catch (const KV_X& error) {
            // A long write in progress is waited out here unless ExecuteCommand already waited as
            // long as it may.
            if (SenseEquals(SplitSense(error.GetError()), 2, 0x04, 0x08) && !waitLimitReached_) {
                repeated = true;
                win32::SwitchToThread();
                continue;
            }
            std::printf("%d: throw (%X) in mt_fuji_recorder::write\n", Tick(), PackedSense(error.GetError()));
            std::fflush(stdout);
            throw;
        }
    }
    if (repeated) {
        std::printf("\n");
        std::fflush(stdout);
    }
}

// The retry policy:
// - The first attempt runs while holding the process-wide busy flag, so that first attempts of all
//   recorders follow one another; repetitions run without it.
// - A repetition starts after a 100 ms sleep.
// - A transient transport error (-9978) or a data overrun/underrun (-9997) is repeated while fewer
//   than 3 repetitions were made ("mt_fuji_recorder command error retry" in the debug log).
// - A drive not ready because it is becoming ready or busy (02/04/00, 02/04/07, 02/04/08), a write
//   error (03/0C/00), the vendor medium condition 03/90/92 and a medium change (06/28/00) are
//   repeated until the sleeps of this call would pass the retry wait limit; the last code is then
//   raised.
// - Anything else prints "<tick>: throw (<sense>) in mt_fuji_recorder::ExecuteCommand" to standard
//   output and is raised through CheckResult.
// - After a success other than WRITE(10) the pause after command is kept (50 ms in a DVD cycle).
// Counters: repetitions for transport errors and for a drive not ready count as retries for
// timeouts, those for medium conditions as retries for media; the total counts every repetition
// (the sum of the two).
bool mt_fuji_recorder::ExecuteCommand(command& cmd) {
    if (g_state.busy.exchange(true, std::memory_order_acquire)) {
        g_state.busyWaiters.fetch_add(1, std::memory_order_relaxed);
        while (g_state.busy.exchange(true, std::memory_order_acquire)) win32::SwitchToThread();
        g_state.busyWaiters.fetch_sub(1, std::memory_order_relaxed);
    }
    // Cleared after the first attempt, before a failure is raised, and by the hold's destructor when
    // anything else leaves this call by an exception (a module or COM failure, bad_alloc): a flag
    // left set would stall every later command of every recorder in the process.
    RecorderBusyHold busyHold;

    uint8_t cdb[16] = {};
    int32_t cdbLength = 0;
    cmd.GetCDB(cdb, &cdbLength);
    const int32_t lastEnd = g_state.endOfLastCommand.load();
    if (lastEnd != 0) UpdateLongestGap(Tick() - lastEnd);

    waitLimitReached_ = false;
    int32_t attempts = 0;
    uint64_t waitedMs = 0;
    for (;;) {
        if (attempts > 0) {
            PauseForDrive(kRetryIntervalMs);
            waitedMs += kRetryIntervalMs;
        }
        const int32_t code = cmd.Execute(kTimeoutUnlimited);
        bool again = false;
        if (code == 0) {
            const int32_t pause = g_state.pauseAfterCommand.load();
            if (cdb[0] != kOpcodeWrite10 && pause > 0 && !AnswersAtOnce())
                g_pause.load()(static_cast<uint32_t>(pause));
        } else if ((code == kResultTransient || code == block_device::kResultDataOverrun) &&
                   attempts < kTransientRetries) {
            ++attempts;
            LogLine("mt_fuji_recorder command error retry");
            CountRetry(RetryKind::Timeout);
            again = true;
        } else {
            const RetryKind kind = ClassifyRetry(code);
            if (kind != RetryKind::None && waitedMs + kRetryIntervalMs <= g_retryWaitLimit.load()) {
                ++attempts;
                CountRetry(kind);
                again = true;
            } else {
                waitLimitReached_ = kind != RetryKind::None;
                std::printf("%d: throw (%X) in mt_fuji_recorder::ExecuteCommand\n", Tick(),
                            PackedSense(code));
                std::fflush(stdout);
                busyHold.Release();
                CheckResult(code);
                return false;
            }
        }
        // The turn is given up only for a recorder on another thread that waits for the flag: a
        // yield costs a system call per command, which a single recorder's writes do not need.
        if (g_state.busyWaiters.load(std::memory_order_relaxed) > 0) win32::SwitchToThread();
        busyHold.Release();
        g_state.endOfLastCommand = Tick();
        if (!again) return true;
    }
}

void mt_fuji_recorder::SetWriteParameters(bool testWrite, bool sessionAtOnce) {
    uint8_t page[80] = {};
    ModeSense(0x05, page, sizeof page);
    const int32_t length = std::min<int32_t>(GetBE16(page) + 2, sizeof page);
    page[0] = 0;
    page[1] = 0;
    page[10] = static_cast<uint8_t>((sessionAtOnce ? 0x02 : 0x00) + (testWrite ? 0x10 : 0x00));
    ModeSelect10(page, static_cast<uint16_t>(length));
}

void mt_fuji_recorder::SendTimeStamp(const uint8_t* stamp) {
    uint8_t block[22] = {0x00, 0x14};
    std::memcpy(block + 8, stamp, 14);
    SendDVDStructure(0x0F, block, sizeof block);
}

int32_t mt_fuji_recorder::SendDVDCopyrightStuff(bool cpm, int32_t cgms, int32_t c) {
    uint8_t block[8] = {0x00, 0x06};
    block[4] = static_cast<uint8_t>((cpm ? 0x80 : 0x00) + (cgms & 3) * 16 + (c & 3) * 4);
    try {
        SendDVDStructure(0x05, block, sizeof block);
    } catch (const KV_X& error) {
        std::printf("Exception (%X) in mt_fuji_recorder::SendDVDCopyrightStuff\n",
                    PackedSense(error.GetError()));
        std::fflush(stdout);
        return error.GetError();
    }
    return 0;
}

void mt_fuji_recorder::SendDVDStructure(uint8_t format, const void* buffer, uint16_t length) {
    uint8_t cdb[12] = {0xBF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, format};
    PutBE16(cdb + 8, length);
    Run(kDirectionOut, const_cast<void*>(buffer), length, cdb, sizeof cdb);
}

void mt_fuji_recorder::ReadDiscInformation(void* buffer, uint16_t length) {
    uint8_t cdb[10] = {0x51};
    PutBE16(cdb + 7, length);
    Run(kDirectionIn, buffer, length, cdb, sizeof cdb);
}

int32_t mt_fuji_recorder::TryReadDiscInformation(void* buffer, uint16_t length) {
    try {
        ReadDiscInformation(buffer, length);
    } catch (const KV_X& error) {
        return error.GetError();
    } catch (...) {
        return -1;
    }
    return 0;
}

int32_t mt_fuji_recorder::GetCDCapacity() {
    try {
        uint8_t info[32] = {};
        ReadDiscInformation(info, sizeof info);
        if ((info[2] & 3) != 0) return kNotEmptyCDCapacity;
        return info[21] * 4500 + info[22] * 75 + info[23];
    } catch (...) {
        return 0;
    }
}

void mt_fuji_recorder::ReadTrackInformation(uint8_t type, uint32_t number, void* buffer, uint16_t length) {
    uint8_t cdb[10] = {0x52, static_cast<uint8_t>(type & 3)};
    PutBE32(cdb + 2, number);
    PutBE16(cdb + 7, length);
    Run(kDirectionIn, buffer, length, cdb, sizeof cdb);
}

int32_t mt_fuji_recorder::TryReadTrackInformation(uint8_t type, uint32_t number, void* buffer,
                                                  uint16_t length) {
    try {
        ReadTrackInformation(type, number, buffer, length);
    } catch (const KV_X& error) {
        return error.GetError();
    } catch (...) {
        return -1;
    }
    return 0;
}

void mt_fuji_recorder::CloseTrackSession(bool session, bool track, uint16_t number) {
    uint8_t cdb[10] = {0x5B, 0x00, static_cast<uint8_t>((session ? 2 : 0) + (track ? 1 : 0))};
    PutBE16(cdb + 4, number);
    Run(kDirectionNone, nullptr, 0, cdb, sizeof cdb);
}

void mt_fuji_recorder::ReserveTrack(uint32_t size) {
    uint8_t cdb[10] = {0x53};
    PutBE32(cdb + 5, size);
    Run(kDirectionNone, nullptr, 0, cdb, sizeof cdb);
}

int32_t mt_fuji_recorder::StartStopUnit(bool eject, bool start, bool immediate) {
    const uint8_t cdb[6] = {0x1B,
                            static_cast<uint8_t>(immediate ? 1 : 0),
                            0x00,
                            0x00,
                            static_cast<uint8_t>((eject ? 2 : 0) + (start ? 1 : 0)),
                            0x00};
    return RunDirect(kDirectionNone, nullptr, 0, cdb, sizeof cdb);
}

int32_t mt_fuji_recorder::StopUnit(bool immediate) {
    return StartStopUnit(false, false, immediate);
}

int32_t mt_fuji_recorder::StartUnit(bool immediate) {
    return StartStopUnit(false, true, immediate);
}

int32_t mt_fuji_recorder::OpenTray(bool immediate) {
    for (int32_t count = 0; count < kOpenTrayAttempts; ++count) {
        if (StartStopUnit(true, false, immediate) == 0) break;
        std::printf("mt_fuji_recorder::OpenTray() - failed - count %d\n", count);
        std::fflush(stdout);
        PauseForDrive(kOpenTrayRetryMs);
    }
    if (AutomatedTestMode.load()) {
        PauseForDrive(kAutomatedTrayCloseMs);
        CloseTray(immediate);
    }
    return 0;
}

int32_t mt_fuji_recorder::CloseTray(bool immediate) {
    return StartStopUnit(true, true, immediate);
}

void mt_fuji_recorder::ModeSelect10(const void* buffer, uint16_t length) {
    uint8_t cdb[10] = {0x55, 0x10};
    PutBE16(cdb + 7, length);
    Run(kDirectionOut, const_cast<void*>(buffer), length, cdb, sizeof cdb);
}

void mt_fuji_recorder::SynchronizeCache(uint32_t lba, uint16_t count, bool /*ignored*/) {
    uint8_t cdb[10] = {0x35};
    PutBE32(cdb + 2, lba);
    PutBE16(cdb + 7, count);
    const int32_t code = RunDirect(kDirectionNone, nullptr, 0, cdb, sizeof cdb);
    if (code != 0 && code != kSynchronizeRefused) throw block_device::io_exception(kDomainDVD, code);
}

void mt_fuji_recorder::VendorWrite(int32_t bytes, const void* buffer) {
    uint8_t cdb[12] = {0xF0};
    PutBE16(cdb + 8, static_cast<uint32_t>(bytes / 2048));
    Run(kDirectionOut, const_cast<void*>(buffer), static_cast<uint32_t>(bytes), cdb, sizeof cdb);
}

void mt_fuji_recorder::VendorRead(uint32_t bytes, void* buffer, uint32_t address) {
    uint8_t cdb[12] = {0xF1};
    PutBE32(cdb + 2, address);
    PutBE32(cdb + 6, bytes);
    Run(kDirectionIn, buffer, bytes, cdb, sizeof cdb);
}

void mt_fuji_recorder::GetConfiguration(uint8_t rt, uint16_t firstFeature, void* buffer, uint16_t length) {
    uint8_t cdb[10] = {0x46, static_cast<uint8_t>(rt & 3)};
    PutBE16(cdb + 2, firstFeature);
    PutBE16(cdb + 7, length);
    Run(kDirectionIn, buffer, length, cdb, sizeof cdb);
}

bool mt_fuji_recorder::IsMMCDrive() {
    if (SupportFileExists("fake.fuji.failure")) return false;
    const uint8_t cdb[10] = {0x46, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00};
    uint8_t answer[8] = {};
    return RunDirect(kDirectionIn, answer, sizeof answer, cdb, sizeof cdb) == 0;
}

bool mt_fuji_recorder::HasWrenmoorFeature() {
    block_device::feature_set features(this);
    (void)features.Read(1, 0);
    return features.count(kWrenmoorFeature) != 0;
}

uint16_t mt_fuji_recorder::WrenmoorFeatureLength() {
    const uint8_t cdb[10] = {0x46, 0x02, 0xFF, 0xDE, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00};
    uint8_t answer[8] = {};
    if (RunDirect(kDirectionIn, answer, sizeof answer, cdb, sizeof cdb) != 0) return 0;
    return GetBE16(answer + 2);
}

void mt_fuji_recorder::ReadWrenmoorFeature(void* buffer, uint16_t length) {
    uint8_t cdb[10] = {0x46, 0x02, 0xFF, 0xDE};
    PutBE16(cdb + 7, length);
    Run(kDirectionIn, buffer, length, cdb, sizeof cdb);
}

void mt_fuji_recorder::PreventAllowMediumRemoval(bool prevent, bool persistent) {
    const uint8_t cdb[6] = {
        0x1E, 0x00, 0x00, 0x00, static_cast<uint8_t>((prevent ? 1 : 0) + (persistent ? 2 : 0)), 0x00};
    Run(kDirectionNone, nullptr, 0, cdb, sizeof cdb);
}

void mt_fuji_recorder::ReadDVDStructure(uint8_t format, void* buffer, uint16_t length, uint32_t address,
                                        uint8_t layer, uint8_t agid) {
    uint8_t cdb[12] = {0xAD};
    PutBE32(cdb + 2, address);
    cdb[6] = layer;
    cdb[7] = format;
    PutBE16(cdb + 8, length);
    cdb[10] = static_cast<uint8_t>(agid * 64);
    Run(kDirectionIn, buffer, length, cdb, sizeof cdb);
}

void mt_fuji_recorder::ReadWriteProtection(void* buffer, uint16_t length) {
    ReadDVDStructure(0xC0, buffer, length, 0, 0, 0);
}

void mt_fuji_recorder::FormatUnit(bool completeList, uint8_t headerFlags, uint8_t formatType,
                                  uint32_t blockCount, uint32_t parameter) {
    const uint8_t cdb[12] = {0x04, static_cast<uint8_t>(completeList ? 0x19 : 0x11)};
    uint8_t list[12] = {0x00, headerFlags, 0x00, 0x08};
    PutBE32(list + 4, blockCount);
    list[8] = static_cast<uint8_t>(formatType * 4);
    PutBE24(list + 9, parameter);
    Run(kDirectionOut, list, sizeof list, cdb, sizeof cdb);
    WaitUntilReady(kFormatPollMs);
}

uint32_t mt_fuji_recorder::ReadFormatCapacities(void* buffer, uint16_t length) {
    uint8_t cdb[10] = {0x23};
    PutBE16(cdb + 7, length);
    // Bytes the drive does not send read as zero.
    if (buffer != nullptr) std::memset(buffer, 0, length);
    Run(kDirectionIn, buffer, length, cdb, sizeof cdb);
    if (buffer == nullptr || length < 4) return 0;
    const auto* answer = static_cast<const uint8_t*>(buffer);
    const uint32_t listed = GetBE16(answer + 2) / 8u;
    const uint32_t room = (uint32_t{length} - 4) / 8;
    uint32_t largest = 0;
    for (uint32_t i = 0; i < std::min(listed, room); ++i)
        largest = std::max(largest, GetBE32(answer + 4 + 8 * i));
    return largest;
}

void mt_fuji_recorder::Blank(uint8_t type, uint32_t address, bool immediate) {
    uint8_t cdb[12] = {0xA1, static_cast<uint8_t>((type & 7) + (immediate ? 0x10 : 0x00))};
    PutBE32(cdb + 2, address);
    Run(kDirectionNone, nullptr, 0, cdb, sizeof cdb);
}

void mt_fuji_recorder::CloseTrackSession2(uint8_t function, uint16_t number, bool immediate) {
    uint8_t cdb[10] = {0x5B, static_cast<uint8_t>(immediate ? 1 : 0), function};
    PutBE16(cdb + 4, number);
    Run(kDirectionNone, nullptr, 0, cdb, sizeof cdb);
}

void mt_fuji_recorder::GetWritePerformance(int32_t& out) {
    const uint8_t cdb[12] = {0xAC, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00};
    uint8_t answer[24] = {};
    const int32_t code = RunDirect(kDirectionIn, answer, sizeof answer, cdb, sizeof cdb);
    out = code == 0 ? static_cast<int32_t>(GetBE32(answer + 12)) : 0;
}

void mt_fuji_recorder::SetMaximumSpeed() {
    const uint8_t cdb[12] = {0xBB, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
    Run(kDirectionNone, nullptr, 0, cdb, sizeof cdb);
}

void mt_fuji_recorder::WaitUntilReady(uint32_t interval) {
    const uint64_t limit = g_retryWaitLimit.load();
    const uint64_t cost = std::max<uint32_t>(interval, 1);
    uint64_t waited = 0;
    int32_t code = TestUnitReady();
    while (code >= 0x020400 && code <= 0x0204FF && waited + cost <= limit) {
        PauseForDrive(interval);
        waited += cost;
        code = TestUnitReady();
    }
    CheckResult(code);
}

void mt_fuji_recorder::SetWriteSpeed(int32_t x) {
    // kB/s, truncated, in the 16 bits of the CDB field.
    const auto speed = static_cast<uint16_t>(static_cast<int64_t>(x * 176.5));
    uint8_t cdb[12] = {0xBB, 0x00, 0xFF, 0xFF};
    PutBE16(cdb + 4, speed);
    Run(kDirectionNone, nullptr, 0, cdb, sizeof cdb);
}

int32_t mt_fuji_recorder::GetCurrentWriteSpeed() {
    uint8_t answer[40] = {};
    ModeSense(0x2A, answer, sizeof answer);
    const uint8_t* page = answer + 8;
    const uint16_t speed = page[1] > 24 ? GetBE16(page + 28) : GetBE16(page + 20);
    return speed / 176;
}

int32_t mt_fuji_recorder::BeginDVDCycle() {
    g_state.pauseAfterCommand = kPauseInCycleMs;
    g_state.endOfLastCommand = 0;
    g_state.retriesForTimeouts = 0;
    g_state.retriesForMedia = 0;
    g_state.totalRetries = 0;
    g_state.longestGap = 0;
    g_state.writeStart = 0;
    g_state.blocksWritten = 0;
    std::FILE* log = GetDebugLogFile();
    g_state.cycleLog = log != nullptr;
    if (log != nullptr) {
        std::fprintf(log, "Begin DVD Cycle\n");
        LogMarkEnd();
    }
    return 0;
}

int32_t mt_fuji_recorder::EndDVDCycle() {
    // The lines go on from where the log stands; a log closed since the cycle began gets nothing.
    std::FILE* log = g_state.cycleLog.load() ? GetOpenDebugLogFile() : nullptr;
    if (log == nullptr) return 0;
    std::fprintf(log, "End DVD Cycle\n");
    const int32_t discs = ++g_state.discsWritten;
    std::fprintf(log, "%ld discs written", static_cast<long>(discs));
    const int64_t writeMs = int64_t{g_state.lastWriteEnd.load()} - int64_t{g_state.writeStart.load()};
    std::fprintf(log, "%ld blocks written in %g seconds", static_cast<long>(g_state.blocksWritten.load()),
                 static_cast<double>(writeMs) * 0.001);
    std::fprintf(log, "max command delay=%ld\n", static_cast<long>(g_state.longestGap.load()));
    std::fprintf(log, "retries for timeouts=%ld\n", static_cast<long>(g_state.retriesForTimeouts.load()));
    std::fprintf(log, "retries for media=%ld\n", static_cast<long>(g_state.retriesForMedia.load()));
    std::fprintf(log, "total retries = %ld\n", static_cast<long>(g_state.totalRetries.load()));
    LogMarkEnd();
    g_state.pauseAfterCommand = kPauseAfterCycleMs;
    g_state.endOfLastCommand = 0;
    g_state.retriesForTimeouts = 0;
    g_state.retriesForMedia = 0;
    g_state.totalRetries = 0;
    g_state.longestGap = 0;
    return 0;
}

bool mt_fuji_recorder::AnswersAtOnce() {
    if (answersAtOnce_ < 0) answersAtOnce_ = block_device::IsModuleVirtualDevice(*this) ? 1 : 0;
    return answersAtOnce_ == 1;
}

void mt_fuji_recorder::PauseForDrive(uint32_t milliseconds) {
    if (!AnswersAtOnce()) SleepFor(milliseconds);
}

void mt_fuji_recorder::SetSleepFunction(SleepFunction sleep) {
    g_sleep.store(sleep != nullptr ? sleep : &RealSleep);
}

void mt_fuji_recorder::SetPauseFunction(SleepFunction pause) {
    g_pause.store(pause != nullptr ? pause : &RealPause);
}

void mt_fuji_recorder::SetRetryWaitLimit(uint32_t milliseconds) {
    g_retryWaitLimit.store(milliseconds);
}

uint32_t mt_fuji_recorder::GetRetryWaitLimit() {
    return g_retryWaitLimit.load();
}

mt_fuji_recording_stats mt_fuji_recorder::GetRecordingStats() {
    mt_fuji_recording_stats stats;
    stats.pauseAfterCommandMs = g_state.pauseAfterCommand.load();
    stats.endOfLastCommand = g_state.endOfLastCommand.load();
    stats.longestGapMs = g_state.longestGap.load();
    stats.writeStart = g_state.writeStart.load();
    stats.lastWriteEnd = g_state.lastWriteEnd.load();
    stats.blocksWritten = g_state.blocksWritten.load();
    stats.discsWritten = g_state.discsWritten.load();
    stats.retriesForTimeouts = g_state.retriesForTimeouts.load();
    stats.retriesForMedia = g_state.retriesForMedia.load();
    stats.totalRetries = g_state.totalRetries.load();
    stats.busy = g_state.busy.load();
    return stats;
}

void mt_fuji_recorder::ResetRecordingState() {
    g_state.busy = false;
    g_state.pauseAfterCommand = 0;
    g_state.endOfLastCommand = 0;
    g_state.longestGap = 0;
    g_state.writeStart = 0;
    g_state.lastWriteEnd = 0;
    g_state.blocksWritten = 0;
    g_state.discsWritten = 0;
    g_state.retriesForTimeouts = 0;
    g_state.retriesForMedia = 0;
    g_state.totalRetries = 0;
    g_state.cycleLog = false;
}
