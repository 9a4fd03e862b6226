// The simulator's core: adapters and their drives, the device list, the pass-through of request
// blocks with its three completion modes (and the thread of the threaded one), aborts, the fault
// queues and the command log. One mutex guards all of it.
#include "outside/qorvel/Aspi.h"
#include "outside/qorvel/SimDrive.h"
#include "outside/qorvel/Simulator.h"

#include "outside/win32/files/Kernel.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

namespace qorvel {

namespace {

using detail::Drive;

// An adapter's number is its position in the adapters vector. Slots are only appended until Reset
// clears them, so a number handed out stays valid until then.
struct AdapterSlot {
    AdapterConfig config;
    std::map<int, std::unique_ptr<Drive>> drives; // by target
};

struct ListEntry {
    int32_t adapter = -1;
    int32_t target = -1;
    DeviceInfoValues values;
};

// Fills index 0 of the device list, so the first real device gets index 1. CDWriterOpen counts on
// this when it turns away any index of 0 or less.
ListEntry Placeholder() {
    ListEntry entry;
    entry.values.flags = 0;
    entry.values.speedWrite = 0;
    return entry;
}

// Data-out bytes the log keeps of each command unless a test asks for more: enough for parameter lists
// (mode pages, cue sheets, copyright keys), while written blocks leave only their head, so that a long
// recording does not keep every byte it wrote.
constexpr uint32_t kDefaultDataOutLogLimit = 256;

// The queued and parked pointers are not owned: they point into the senders' memory, so a sender
// must keep its block alive until it completes or is aborted.
struct SimState {
    std::mutex mutex;
    std::condition_variable queueChanged;
    Completion completion = Completion::Immediate;
    bool reportShortDataIn = false;
    uint32_t dataOutLogLimit = kDefaultDataOutLogLimit;
    std::vector<AdapterSlot> adapters;
    std::vector<ListEntry> list{Placeholder()};
    std::vector<LoggedCommand> log;
    std::deque<SrbExecScsi*> queued;  // for the completion thread, oldest first
    std::vector<SrbExecScsi*> parked; // never completing until aborted
    // Started by the first threaded block; whether it is joinable also tells Execute if a thread
    // is already there.
    std::thread worker;
    bool stopWorker = false;
    uint64_t clockMs = 0; // the simulated clock; moves only by AdvanceClock

    // Destroying a std::thread that is still joinable ends the process, so the worker is joined
    // first.
    ~SimState() { StopWorker(); }

    // Lets the completion thread finish what is queued and end. Not with the mutex held.
    void StopWorker() {
        // The thread is moved out under the lock but joined without it, because the worker needs
        // the mutex to finish its queue. The emptied member is no longer joinable, so a later
        // threaded block starts a new worker.
        std::thread ending;
        {
            std::lock_guard lock(mutex);
            stopWorker = true;
            ending = std::move(worker);
        }
        queueChanged.notify_all();
        if (ending.joinable()) ending.join();
        // Lowered only after the join; cleared earlier, the worker could miss the flag and wait
        // on, and the join would never return.
        std::lock_guard lock(mutex);
        stopWorker = false;
    }
};

SimState& State() {
    static SimState state;
    return state;
}

// Call with the mutex held; the pointer is good until Reset destroys the drives. The negative
// check comes before the cast, which would turn -1 into a huge index.
Drive* FindDrive(SimState& state, int adapter, int target) {
    if (adapter < 0 || size_t(adapter) >= state.adapters.size()) return nullptr;
    auto& drives = state.adapters[size_t(adapter)].drives;
    const auto found = drives.find(target);
    return found == drives.end() ? nullptr : found->second.get();
}

// The flag decides, not the handle: a block with a completion handle but no kSrbEventNotify gets
// no event.
win32::KernelHandle* EventToSet(const SrbExecScsi& block) {
    return (block.header.flags & kSrbEventNotify) != 0 ? block.completion : nullptr;
}

// Writes a drive's answer into the sense area (at most 32 bytes, as the block asks).
void CopySense(SrbExecScsi& block, const uint8_t sense[detail::kSenseBytes]) {
    const size_t length = std::min<size_t>(block.senseLength, detail::kSenseBytes);
    std::memcpy(block.senseArea, sense, length);
}

// Runs an execute block on its drive and fills its statuses and sense. Mutex held.
void Complete(SimState& state, SrbExecScsi& block) {
    Drive* drive = FindDrive(state, block.header.hostAdapter, block.target);
    if (drive == nullptr) {
        block.header.status = kSsNoDevice;
        return;
    }
    detail::CommandIo io;
    io.cdb = block.cdb;
    io.cdbLength = block.cdbLength;
    // Pointer and length are made to agree: a zero length drops the pointer, and a null pointer
    // zeroes the length.
    io.buffer = block.bufferLength != 0 ? block.buffer : nullptr;
    io.bufferLength = io.buffer != nullptr ? block.bufferLength : 0;
    // The time is taken when the command runs, not when it was sent, so AdvanceClock also counts
    // for a block still waiting in the queue.
    io.nowMs = state.clockMs;

    Fault fault;
    bool faulted = false;
    // The oldest fault that matches wins, and a negative opcode matches any command. With times 2,
    // the first hit leaves 1 and the entry stays; the second reaches 0 and removes it.
    for (auto it = drive->faults.begin(); it != drive->faults.end(); ++it) {
        if (it->opcode < 0 || it->opcode == io.Opcode()) {
            // Copied before the erase, which invalidates the iterator; the break then leaves the
            // loop without using it again.
            fault = *it;
            if (--it->times <= 0) drive->faults.erase(it);
            faulted = true;
            break;
        }
    }

    detail::Outcome outcome;
    // A fault with execute set lets the command take effect on the drive and only replaces its
    // answer. Without it the drive is not touched, and a pending attention stays pending.
    if (!faulted || fault.execute) {
        if (io.Opcode() == 0x03) {
            // REQUEST SENSE answers a pending unit attention, else the sense of the previous command;
            // either is then forgotten.
            if (drive->pendingAttention != 0) {
                detail::SenseFields attention;
                attention.key = 0x06;
                attention.asc = drive->pendingAttention;
                detail::BuildSense(attention, drive->lastSense);
                drive->pendingAttention = 0;
            }
            // Byte 4 of REQUEST SENSE is its allocation length. The sense has to be delivered
            // before the next line overwrites it.
            outcome = detail::Deliver(io, drive->lastSense, detail::kSenseBytes, io.Byte(4));
            detail::BuildNoSense(drive->lastSense);
        } else if (drive->pendingAttention != 0 && io.Opcode() != 0x12) {
            // Any command but INQUIRY reports the attention once instead of running.
            outcome = detail::Check(0x06, drive->pendingAttention, 0x00);
            // The attention is reported once, but its sense is kept in lastSense, so a REQUEST
            // SENSE sent next can still read it.
            drive->pendingAttention = 0;
            detail::BuildSense(outcome.sense, drive->lastSense);
        } else {
            outcome = drive->Execute(io);
            if (outcome.checkCondition) {
                detail::BuildSense(outcome.sense, drive->lastSense);
            } else {
                detail::BuildNoSense(drive->lastSense);
            }
        }
    }

    // The fault's statuses replace whatever the drive answered, even when the command ran. Only a
    // check condition carries sense; any other fault clears it, so a following REQUEST SENSE finds
    // none.
    if (faulted) {
        block.header.status = fault.requestStatus;
        block.adapterStatus = fault.adapterStatus;
        block.targetStatus = fault.targetStatus;
        if (fault.targetStatus == kStatusCheckCondition) {
            detail::SenseFields fields;
            fields.key = fault.senseKey;
            fields.asc = fault.asc;
            fields.ascq = fault.ascq;
            fields.ili = fault.ili;
            fields.filemark = fault.filemark;
            fields.endOfMedium = fault.endOfMedium;
            fields.information = fault.information;
            detail::BuildSense(fields, drive->lastSense);
            CopySense(block, drive->lastSense);
        } else {
            detail::BuildNoSense(drive->lastSense);
        }
        return;
    }
    if (outcome.checkCondition) {
        block.header.status = kSsErr;
        block.adapterStatus = kHaseOk;
        block.targetStatus = kStatusCheckCondition;
        CopySense(block, drive->lastSense);
        return;
    }
    block.targetStatus = kStatusGood;
    const bool dataIn = (block.header.flags & kSrbDirIn) != 0;
    // With the switch on, a 36-byte buffer that receives 20 bytes ends as kSsErr with
    // kHaseDataOverrun, although the target status is good. RunCommand takes that as a failure,
    // since it also wants kSsComp.
    if (dataIn && state.reportShortDataIn && outcome.dataInBytes < io.bufferLength) {
        block.header.status = kSsErr;
        block.adapterStatus = kHaseDataOverrun;
        return;
    }
    block.header.status = kSsComp;
    block.adapterStatus = kHaseOk;
}

// Runs blocks one at a time in the order sent, holding the mutex during each, so other simulator
// calls wait until the running command is done.
void WorkerLoop() {
    SimState& state = State();
    std::unique_lock lock(state.mutex);
    for (;;) {
        // The stop flag alone does not end the loop: while blocks are queued it goes on running
        // them, and it returns only once the queue is empty.
        state.queueChanged.wait(lock, [&] { return state.stopWorker || !state.queued.empty(); });
        if (state.queued.empty()) return; // stopping, nothing left
        SrbExecScsi* block = state.queued.front();
        // From here an abort no longer finds the block and answers kSsAbortFail. The mutex is held
        // until the block is complete, so no abort sees it half done.
        state.queued.pop_front();
        Complete(state, *block);
        win32::KernelHandle* event = EventToSet(*block);
        // The block belongs to its sender again from here on; only its event is touched.
        lock.unlock();
        if (event != nullptr) win32::SetEvent(event);
        lock.lock();
    }
}

// Called before the block is checked, so refused commands are logged too. For that reason the copy
// of the command bytes is bounded here by the size of the cdb array.
void LogCommand(SimState& state, const SrbExecScsi& block) {
    LoggedCommand entry;
    entry.adapter = block.header.hostAdapter;
    entry.target = block.target;
    entry.cdb.assign(block.cdb, block.cdb + std::min<size_t>(block.cdbLength, sizeof block.cdb));
    entry.bufferLength = block.bufferLength;
    entry.flags = block.header.flags;
    if ((block.header.flags & kSrbDirOut) != 0 && block.buffer != nullptr) {
        // A write of 32 blocks carries 65536 bytes, of which the default limit keeps 256;
        // bufferLength in the entry still gives the full size.
        const size_t kept = std::min<size_t>(block.bufferLength, state.dataOutLogLimit);
        entry.dataOut.assign(block.buffer, block.buffer + kept);
    }
    state.log.push_back(std::move(entry));
}

// Execute block; answers the request status the sender sees and the event to set now.
uint8_t Execute(SimState& state, SrbExecScsi& block, win32::KernelHandle** event) {
    LogCommand(state, block);
    const uint8_t adapter = block.header.hostAdapter;
    // The adapter is checked first because the later checks index the adapters with it. A refused
    // block leaves the event null, so its sender must go by the returned status.
    if (adapter >= state.adapters.size()) return block.header.status = kSsInvalidHa;
    if (block.lun != 0 || FindDrive(state, adapter, block.target) == nullptr) {
        return block.header.status = kSsNoDevice;
    }
    if (block.cdbLength == 0 || block.cdbLength > sizeof block.cdb ||
        (block.bufferLength != 0 && block.buffer == nullptr)) {
        return block.header.status = kSsInvalidSrb;
    }
    if (block.bufferLength > state.adapters[adapter].config.maxTransfer) {
        return block.header.status = kSsBufferTooBig;
    }
    switch (state.completion) {
    case Completion::Immediate:
        // Runs on the sender's own thread with the mutex held, so the status returned is final and
        // never pending.
        Complete(state, block);
        *event = EventToSet(block);
        return block.header.status;
    case Completion::Threaded:
        // Set before the block can be taken: the worker needs the mutex held here, so this cannot
        // overwrite a final status.
        block.header.status = kSsPending;
        state.queued.push_back(&block);
        if (!state.worker.joinable()) state.worker = std::thread(WorkerLoop);
        state.queueChanged.notify_all();
        return kSsPending;
    case Completion::Never:
        block.header.status = kSsPending;
        // Nothing runs a parked block. RunCommand, for one, waits 5000 ms, sends an abort that
        // sets the event, and then returns false.
        state.parked.push_back(&block);
        return kSsPending;
    }
    return kSsPending;
}

uint8_t HostAdapterInquiry(SimState& state, SrbHaInquiry& block) {
    const uint8_t adapter = block.header.hostAdapter;
    if (adapter >= state.adapters.size()) return block.header.status = kSsInvalidHa;
    const AdapterConfig& config = state.adapters[adapter].config;
    block.adapterCount = uint8_t(state.adapters.size());
    block.adapterScsiId = 7;
    std::memset(block.managerId, 0, sizeof block.managerId);
    // Ten characters without a terminator; the memset above leaves the rest of the field zero. A
    // configured identifier longer than its field is cut off below.
    std::memcpy(block.managerId, "QORVEL SIM", 10);
    std::memset(block.identifier, 0, sizeof block.identifier);
    std::memcpy(block.identifier, config.identifier.data(),
                std::min(config.identifier.size(), sizeof block.identifier));
    std::memset(block.unique, 0, sizeof block.unique);
    block.unique[3] = config.maxTargets;
    // Least significant byte first: a limit of 65536 (0x00010000) is stored in bytes 4 to 7 as 00
    // 00 01 00.
    for (int i = 0; i < 4; ++i) block.unique[4 + i] = uint8_t(config.maxTransfer >> (8 * i));
    return block.header.status = kSsComp;
}

// Completes a pending block as aborted; answers the event to set, or null when it is not pending.
bool AbortBlock(SimState& state, void* target, win32::KernelHandle** event) {
    // One lambda serves both the vector and the deque. The address given is only compared; the
    // block is reached through the container's own pointer once found.
    auto take = [&](auto& container) {
        const auto found = std::find(container.begin(), container.end(), target);
        if (found == container.end()) return false;
        SrbExecScsi* block = *found;
        container.erase(found);
        block->header.status = kSsAborted;
        *event = EventToSet(*block);
        return true;
    };
    return take(state.parked) || take(state.queued);
}

} // namespace

void Reset() {
    SimState& state = State();
    // Must come before the lock, since StopWorker takes the same non-recursive mutex. It also lets
    // queued blocks finish while their drives still exist.
    state.StopWorker();
    std::lock_guard lock(state.mutex);
    state.completion = Completion::Immediate;
    state.reportShortDataIn = false;
    state.dataOutLogLimit = kDefaultDataOutLogLimit;
    state.adapters.clear();
    state.list.assign(1, Placeholder());
    state.log.clear();
    state.queued.clear();
    state.parked.clear();
    state.clockMs = 0;
}

// Nothing happens at the moment of the call; a drive is given the new time with its next command.
void AdvanceClock(uint64_t milliseconds) {
    SimState& state = State();
    std::lock_guard lock(state.mutex);
    // Saturates instead of wrapping: a clock that went back would undo elapsed operations.
    state.clockMs = milliseconds > std::numeric_limits<uint64_t>::max() - state.clockMs
                        ? std::numeric_limits<uint64_t>::max()
                        : state.clockMs + milliseconds;
}

uint64_t ClockMilliseconds() {
    SimState& state = State();
    std::lock_guard lock(state.mutex);
    return state.clockMs;
}

// Applies to blocks sent from now on; those already queued or parked stay where they are.
void SetCompletion(Completion mode) {
    SimState& state = State();
    std::lock_guard lock(state.mutex);
    state.completion = mode;
}

int AddAdapter(const AdapterConfig& config) {
    SimState& state = State();
    std::lock_guard lock(state.mutex);
    // Numbers therefore end at 254. An adapter of -1, as a reader without a unit has, becomes 255
    // in the block and is answered with kSsInvalidHa.
    if (state.adapters.size() >= 255) return -1; // the block's adapter field is one byte
    state.adapters.push_back({config, {}});
    return int(state.adapters.size() - 1);
}

namespace {
// All checks come before the first change, so a refused drive (-1) leaves neither a slot nor a
// list entry. Otherwise the answer is the device list index, 1 for the first entry after Reset.
int AddDrive(int adapter, int target, std::unique_ptr<Drive> drive, const DeviceInfoValues& info) {
    SimState& state = State();
    std::lock_guard lock(state.mutex);
    if (adapter < 0 || size_t(adapter) >= state.adapters.size() || target < 0 || target > 255) return -1;
    auto& drives = state.adapters[size_t(adapter)].drives;
    if (drives.count(target) != 0) return -1;
    drives[target] = std::move(drive);
    state.list.push_back({adapter, target, info});
    return int(state.list.size() - 1);
}
} // namespace

int AddRecorder(int adapter, int target, const RecorderConfig& config) {
    DeviceInfoValues info = config.info;
    // Only fields left empty are taken from the recorder's configuration, so a test can list a
    // drive under other names.
    if (info.vendor.empty()) info.vendor = config.vendor;
    if (info.product.empty()) info.product = config.product;
    if (info.revision.empty()) info.revision = config.revision;
    return AddDrive(adapter, target, detail::MakeRecorder(config), info);
}

int AddTape(int adapter, int target, const TapeConfig& config) {
    return AddDrive(adapter, target, detail::MakeTape(config), config.info);
}

// Does not check that a drive exists there; an entry without one can be listed, but commands sent
// to it are refused.
int AddListEntry(int adapter, int target, const DeviceInfoValues& values) {
    SimState& state = State();
    std::lock_guard lock(state.mutex);
    state.list.push_back({adapter, target, values});
    return int(state.list.size() - 1);
}

void QueueFault(int adapter, int target, const Fault& fault) {
    SimState& state = State();
    std::lock_guard lock(state.mutex);
    Drive* drive = FindDrive(state, adapter, target);
    // A count below 1 is dropped, because Complete decrements only after a match and would still
    // apply such a fault once.
    if (drive != nullptr && fault.times >= 1) drive->faults.push_back(fault);
}

void SetReportShortDataIn(bool report) {
    SimState& state = State();
    std::lock_guard lock(state.mutex);
    state.reportShortDataIn = report;
}

// Affects commands logged from now on; entries already in the log keep the bytes they have.
void SetDataOutLogLimit(uint32_t bytes) {
    SimState& state = State();
    std::lock_guard lock(state.mutex);
    state.dataOutLogLimit = bytes;
}

std::vector<LoggedCommand> GetCommandLog() {
    SimState& state = State();
    std::lock_guard lock(state.mutex);
    return state.log;
}

void ClearCommandLog() {
    SimState& state = State();
    std::lock_guard lock(state.mutex);
    state.log.clear();
}

void LoadMedium(int adapter, int target) {
    SimState& state = State();
    std::lock_guard lock(state.mutex);
    Drive* drive = FindDrive(state, adapter, target);
    if (drive == nullptr) return;
    detail::LoadRecorderMedium(*drive);
    // 0x28 reports a possibly changed medium and 0x29 a reset. There is room for one attention,
    // and the reset outranks the change. The next command other than INQUIRY or REQUEST SENSE
    // fails with it, so a Ready call right after loading answers 0 once.
    if (drive->pendingAttention != 0x29) drive->pendingAttention = 0x28;
}

void LoadBlankMedium(int adapter, int target, const std::string& imagePath, uint32_t capacityBlocks) {
    SimState& state = State();
    std::lock_guard lock(state.mutex);
    Drive* drive = FindDrive(state, adapter, target);
    // A load that the recorder refuses raises no attention.
    if (drive == nullptr || !detail::LoadBlankRecorderMedium(*drive, imagePath, capacityBlocks)) return;
    if (drive->pendingAttention != 0x29) drive->pendingAttention = 0x28;
}

void ResetDrive(int adapter, int target) {
    SimState& state = State();
    std::lock_guard lock(state.mutex);
    if (Drive* drive = FindDrive(state, adapter, target)) drive->pendingAttention = 0x29;
}

void FailNextSynchronizeCache(int adapter, int target, uint8_t key, uint8_t asc, uint8_t ascq) {
    SimState& state = State();
    std::lock_guard lock(state.mutex);
    detail::SenseFields sense;
    sense.key = key;
    sense.asc = asc;
    sense.ascq = ascq;
    // The failure is handed to the recorder itself, not put in the fault queue that Complete
    // searches.
    if (Drive* drive = FindDrive(state, adapter, target)) detail::FailRecorderSync(*drive, sense);
}

// An unknown drive gives a default state, not an error. It takes the mutex itself, so code already
// holding it must not call this.
RecorderState GetRecorderState(int adapter, int target) {
    SimState& state = State();
    std::lock_guard lock(state.mutex);
    RecorderState result;
    if (const Drive* drive = FindDrive(state, adapter, target)) detail::ReadRecorderState(*drive, result);
    return result;
}

TapeState GetTapeState(int adapter, int target) {
    SimState& state = State();
    std::lock_guard lock(state.mutex);
    TapeState result;
    if (const Drive* drive = FindDrive(state, adapter, target)) detail::ReadTapeState(*drive, result);
    return result;
}

// Counts the placeholder too: with one recorder added the answer is 2, and the valid indexes are 0
// and 1.
int32_t DeviceListCount() {
    SimState& state = State();
    std::lock_guard lock(state.mutex);
    return int32_t(state.list.size());
}

bool GetDeviceListEntry(int32_t index, int32_t& adapter, int32_t& target, DeviceInfoValues& values) {
    SimState& state = State();
    std::lock_guard lock(state.mutex);
    // On failure the outputs are left as they were. Index 0 succeeds and gives the placeholder's
    // adapter and target of -1.
    if (index < 0 || size_t(index) >= state.list.size()) return false;
    const ListEntry& entry = state.list[size_t(index)];
    adapter = entry.adapter;
    target = entry.target;
    values = entry.values;
    return true;
}

uint8_t PassThrough(void* block) {
    if (block == nullptr) return kSsInvalidSrb;
    SimState& state = State();
    win32::KernelHandle* event = nullptr;
    uint8_t answer = kSsInvalidCmd;
    {
        std::lock_guard lock(state.mutex);
        // Every request block begins with this header, so the command can be read before the
        // block's real type is known.
        auto* header = static_cast<SrbHeader*>(block);
        switch (header->command) {
        case kScHaInquiry:
            answer = HostAdapterInquiry(state, *static_cast<SrbHaInquiry*>(block));
            break;
        case kScExecScsiCmd:
            answer = Execute(state, *static_cast<SrbExecScsi*>(block), &event);
            break;
        case kScAbortSrb: {
            auto& abort = *static_cast<SrbAbort*>(block);
            // Two blocks are involved: the status goes into the abort request, while the event set
            // at the end belongs to the aborted block and wakes its sender.
            answer = abort.header.status =
                AbortBlock(state, abort.blockToAbort, &event) ? kSsComp : kSsAbortFail;
            break;
        }
        case kScResetDev: {
            auto& reset = *static_cast<SrbExecScsi*>(block);
            if (reset.header.hostAdapter >= state.adapters.size()) {
                answer = reset.header.status = kSsInvalidHa;
            } else if (FindDrive(state, reset.header.hostAdapter, reset.target) == nullptr) {
                answer = reset.header.status = kSsNoDevice;
            } else {
                // A reset only raises the attention, replacing one for a changed medium; blocks
                // already queued for the drive stay queued.
                FindDrive(state, reset.header.hostAdapter, reset.target)->pendingAttention = 0x29;
                answer = reset.header.status = kSsComp;
                event = EventToSet(reset);
            }
            break;
        }
        default:
            answer = header->status = kSsInvalidCmd;
            break;
        }
    }
    // Set after the mutex is released, so a woken sender can send its next command without first
    // waiting for this call.
    if (event != nullptr) win32::SetEvent(event);
    return answer;
}

} // namespace qorvel
