// Commands to SCSI/MMC drives: request blocks of the module's transport, status mapping, sense
// decoding and the command trace in the debug log.
#include "dvd/platform/devices/Command.h"

#include "dvd/platform/devices/Device.h"
#include "dvd/platform/devices/Transport.h"
#include "dvd/tree/diagnostics/DebugLog.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/qorvel/Aspi.h"
#include "outside/win32/Clock.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

namespace block_device {

namespace {

struct StatusRow {
    uint8_t status;
    int32_t code;
};

// Request status (byte 1 of a block) to result code; statuses not listed are negated.
constexpr StatusRow kRequestStatusRows[] = {
    {qorvel::kSsPending, 0}, // still pending: told apart by the block, not by the code
    {qorvel::kSsComp, 0},
    {qorvel::kSsErr, kResultCompletedWithError},
    {qorvel::kSsInvalidHa, kResultInvalidAdapter},
    {qorvel::kSsNoDevice, kResultNoDevice},
    {qorvel::kSsBufferTooBig, kResultBufferTooBig},
};

// Adapter status to result code; statuses not listed are negated.
constexpr StatusRow kAdapterStatusRows[] = {
    {qorvel::kHaseOk, 0},
    {qorvel::kHaseTimeout, kResultAdapterTimeout},
    {qorvel::kHaseCommandTimeout, kResultAdapterTimeout},
    {qorvel::kHaseRequestSenseFailed, kResultRequestSenseFailed},
    {qorvel::kHaseSelectionTimeout, kResultSelectionTimeout},
    {qorvel::kHaseDataOverrun, kResultDataOverrun},
};

template <size_t N> int32_t MapStatus(const StatusRow (&rows)[N], uint8_t status) {
    for (const StatusRow& row : rows)
        if (row.status == status) return row.code;
    return -int32_t(status);
}

constexpr uint8_t kSenseIli = 0x20;
constexpr int kMaxCdb = 16;
constexpr int kCdbOut = 12;
constexpr uint32_t kTracedBytes = 64;

// Tick of the last outgoing trace entry, shared by every command of the process.
std::atomic<uint32_t> g_previousTick{0};

uint32_t TickCount() {
    return uint32_t(win32::GetTickCount64());
}

// "          datalen=%d " and the first 64 bytes of a command's buffer, then the line end.
void TraceData(std::FILE* file, const qorvel::SrbExecScsi& block) {
    if (block.bufferLength == 0) return;
    std::fprintf(file, "          datalen=%d ", int32_t(block.bufferLength));
    if (block.buffer != nullptr) {
        const uint32_t count = std::min(block.bufferLength, kTracedBytes);
        for (uint32_t i = 0; i < count; ++i) std::fprintf(file, "%02X ", block.buffer[i]);
    }
    std::fputs("\n", file);
}

} // namespace

int32_t MapRequestStatus(uint8_t status) {
    return MapStatus(kRequestStatusRows, status);
}

int32_t MapAdapterStatus(uint8_t status) {
    return MapStatus(kAdapterStatusRows, status);
}

// ---------------------------------------------------------------------------------------------
// sense_data

sense_data::sense_data() : bytes_{}, valid_(false) {}

sense_data::sense_data(const sense_data& other) : valid_(other.valid_) {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
}

sense_data& sense_data::operator=(const sense_data& other) {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    valid_ = other.valid_;
    return *this;
}

sense_data::~sense_data() = default;

void sense_data::Set(const uint8_t* bytes) {
    std::memcpy(bytes_, bytes, sizeof bytes_);
    valid_ = true;
}

// ---------------------------------------------------------------------------------------------
// base_command

base_command::base_command(device* owner) : device_(owner) {}

base_command::~base_command() = default;

void base_command::Slot1() {}

TesmarBinarySemaphore* base_command::GetCompletion() {
    return &completion_;
}

// ---------------------------------------------------------------------------------------------
// ostrel_command

ostrel_command::ostrel_command(device* owner, int32_t direction, void* buffer, uint32_t length)
    : win_command(owner), block_(std::make_unique<qorvel::SrbExecScsi>()), direction_(direction) {
    FillBlock(buffer, length, false);
}

ostrel_command::ostrel_command(device* owner, int32_t direction, void* buffer, int32_t /*ignored*/,
                               uint32_t length)
    : win_command(owner), block_(std::make_unique<qorvel::SrbExecScsi>()), direction_(direction) {
    FillBlock(buffer, length, true);
}

ostrel_command::~ostrel_command() {
    // The module must not complete a block after it is gone: take back one it still holds.
    if (IsPending()) {
        try {
            Abort();
        } catch (...) {
        }
    }
}

void ostrel_command::FillBlock(void* buffer, uint32_t length, bool secondForm) {
    const device_address& address = *device_->GetAddress();
    qorvel::SrbExecScsi& block = *block_;
    block.header.command = qorvel::kScExecScsiCmd;
    block.header.status = qorvel::kSsPending;
    block.header.hostAdapter = uint8_t(address.hostAdapter);
    uint8_t flags = qorvel::kSrbEventNotify;
    const int32_t way = direction_ & ~kDirectionResidual;
    if (way == kDirectionIn) flags |= qorvel::kSrbDirIn;
    if (way == kDirectionOut) flags |= qorvel::kSrbDirOut;
    if ((direction_ & kDirectionResidual) != 0) flags |= qorvel::kSrbEnableResidualCount;
    if (secondForm) flags |= qorvel::kSrbLinked;
    block.header.flags = flags;
    block.target = address.target;
    block.lun = address.lun;
    block.bufferLength = length;
    block.buffer = static_cast<uint8_t*>(buffer);
    block.senseLength = qorvel::kSenseLength;
    block.completion = completion_.GetHandle();
    timeout_ = kTimeoutUnlimited;
}

bool ostrel_command::IsDataOut() const {
    return (direction_ & ~kDirectionResidual) == kDirectionOut;
}

bool ostrel_command::IsDataIn() const {
    return (direction_ & ~kDirectionResidual) == kDirectionIn;
}

void ostrel_command::SetCDB(const uint8_t* bytes, int32_t length) {
    // A command block has at most 16 bytes; a longer one cannot be sent as asked.
    if (length < 0 || length > kMaxCdb || (length > 0 && bytes == nullptr))
        ThrowOSErrMsg(kResultBadLength, "Invalid command block length");
    std::memset(block_->cdb, 0, sizeof block_->cdb);
    if (length > 0) std::memcpy(block_->cdb, bytes, size_t(length));
    block_->cdbLength = uint8_t(length);
}

void ostrel_command::GetCDB(uint8_t* out, int32_t* length) {
    const int32_t count = std::min<int32_t>(block_->cdbLength, kCdbOut);
    if (out != nullptr) std::memcpy(out, block_->cdb, size_t(count));
    if (length != nullptr) *length = count;
}

int32_t ostrel_command::Send(uint32_t timeoutMs) {
    transport* way = device_->GetTransport();
    if (way == nullptr) ThrowKVErr(kErrOutOfMemory);
    timeout_ = timeoutMs;
    qorvel::SrbExecScsi& block = *block_;
    std::memset(block.senseArea, 0, sizeof block.senseArea);
    // A block sent again starts from "pending", and a completion left from its last run (a module
    // that completed at once still sets the event) must not let the next wait through early.
    block.header.status = qorvel::kSsPending;
    block.adapterStatus = 0;
    block.targetStatus = 0;
    completion_.Reset();
    pending_ = false;
    const int32_t answer = way->Send(*this, timeoutMs);
    pending_ = answer == qorvel::kSsPending;
    return answer;
}

int32_t ostrel_command::Wait(uint32_t /*timeoutMs*/) {
    // Waits for the time given to the last Send, as the module's requests are timed by it.
    if (!pending_) return 0;
    if (completion_.Wait(timeout_) != 0) return kResultTimeout;
    pending_ = false;
    return 0;
}

bool ostrel_command::IsPending() {
    // The block's status byte is written by the module's thread; the completion event says safely
    // whether it has finished.
    if (pending_ && completion_.Wait(0) == 0) pending_ = false;
    return pending_;
}

int32_t ostrel_command::Execute(uint32_t timeoutMs) {
    qorvel::SrbExecScsi& block = *block_;
    block.lun = 0;
    block.cdb[1] &= 0x1F;
    TraceOutgoing();
    Send(timeoutMs);
    if (pending_ && Wait(timeoutMs) == kResultTimeout) {
        Abort();
        TraceIncoming(kResultTimeout);
        lastCode_ = kResultTimeout;
        return kResultTimeout;
    }
    int32_t code = MapRequestStatus(block.header.status);
    if (code != 0 && code != kResultCompletedWithError) {
        lastCode_ = code;
        return code;
    }
    code = MapAdapterStatus(block.adapterStatus);
    lastCode_ = code;
    const int32_t result = GetResult(nullptr);
    TraceIncoming(result);
    return result;
}

int32_t ostrel_command::GetResult(sense_data* sense) {
    const qorvel::SrbExecScsi& block = *block_;
    sense_.Set(block.senseArea);
    if (sense != nullptr) *sense = sense_;
    if (lastCode_ == kResultCompletedWithError || (lastCode_ == 0 && block.targetStatus != 0)) {
        if (block.targetStatus != qorvel::kStatusCheckCondition) return block.targetStatus;
        const uint8_t* bytes = block.senseArea;
        if ((bytes[2] & kSenseIli) != 0) return kResultIncorrectLength;
        return (int32_t(bytes[2] & 0x0F) << 16) | (int32_t(bytes[12]) << 8) | int32_t(bytes[13]);
    }
    return lastCode_;
}

int32_t ostrel_command::ResetDevice() {
    const device_address& address = *device_->GetAddress();
    resetBlock_ = std::make_unique<qorvel::SrbExecScsi>();
    qorvel::SrbExecScsi& block = *resetBlock_;
    block.header.command = qorvel::kScResetDev;
    block.header.hostAdapter = uint8_t(address.hostAdapter);
    block.header.flags = qorvel::kSrbEventNotify;
    block.target = address.target;
    block.lun = address.lun;
    block.completion = completion_.GetHandle();
    return CASPILibrary::Instance().SendCommand(&block);
}

int32_t ostrel_command::Abort() {
    qorvel::SrbAbort block;
    block.header.command = qorvel::kScAbortSrb;
    block.header.hostAdapter = block_->header.hostAdapter;
    block.blockToAbort = block_.get();
    pending_ = false;
    CASPILibrary::Instance().SendCommand(&block);
    return 0;
}

void ostrel_command::Slot12() {}

void ostrel_command::TraceOutgoing() {
    std::FILE* file = GetDebugLogFile();
    if (file == nullptr) return;
    const uint32_t now = TickCount();
    const uint32_t previous = g_previousTick.exchange(now);
    std::fprintf(file, "%d(%d)->", int32_t(now), int32_t(now - previous));
    for (int i = 0; i < block_->cdbLength; ++i) std::fprintf(file, "%X ", block_->cdb[i]);
    std::fputs("\n", file);
    if (IsDataOut()) TraceData(file, *block_);
    LogMarkEnd();
}

void ostrel_command::TraceIncoming(int32_t result) {
    std::FILE* file = GetDebugLogFile();
    if (file == nullptr) return;
    const uint32_t now = TickCount();
    std::fprintf(file, "%d(%d)", int32_t(now), int32_t(now - g_previousTick.load()));
    std::fprintf(file, "<-%8X\n", uint32_t(result));
    if (IsDataIn()) TraceData(file, *block_);
    LogMarkEnd();
}

// ---------------------------------------------------------------------------------------------
// imapi_command

void imapi_command::SetCDB(const uint8_t*, int32_t) {}

void imapi_command::GetCDB(uint8_t*, int32_t* length) {
    if (length != nullptr) *length = 0;
}

int32_t imapi_command::Execute(uint32_t) {
    return 0;
}

int32_t imapi_command::Send(uint32_t) {
    return 0;
}

int32_t imapi_command::Wait(uint32_t) {
    return 0;
}

bool imapi_command::IsPending() {
    return false;
}

int32_t imapi_command::GetResult(sense_data* sense) {
    if (sense != nullptr) *sense = sense_;
    return 0;
}

int32_t imapi_command::ResetDevice() {
    return 0;
}

// ---------------------------------------------------------------------------------------------
// command

namespace {

// The concrete command for the kind the device's transport reports; KV_X 'KVer' 1 for a kind that
// has none (and for a device without a transport).
base_command* MakeConcrete(device* owner, int32_t direction, void* buffer, uint32_t length, bool secondForm) {
    if (owner == nullptr) ThrowKVErr(kErrOutOfMemory);
    switch (GetTransportKind(*owner)) {
    case kTransportOstrel:
        if (secondForm) return new ostrel_command(owner, direction, buffer, 0, length);
        return new ostrel_command(owner, direction, buffer, length);
    case kTransportImapi:
        return new imapi_command(owner);
    default:
        ThrowKVErr(kErrOutOfMemory);
    }
}

} // namespace

command::command(device* owner, int32_t direction, void* buffer, uint32_t length)
    : concrete_(MakeConcrete(owner, direction, buffer, length, false)) {}

command::command(device* owner, int32_t direction, void* buffer, int32_t /*ignored*/, uint32_t length)
    : concrete_(MakeConcrete(owner, direction, buffer, length, true)) {}

command::command(device* owner, int32_t direction, void* buffer, uint32_t length, const uint8_t* cdb,
                 int32_t cdbLength)
    : concrete_(MakeConcrete(owner, direction, buffer, length, false)) {
    try {
        concrete_->SetCDB(cdb, cdbLength);
    } catch (...) {
        delete concrete_;
        throw;
    }
}

command::~command() {
    delete concrete_;
}

void command::SetCDB(const uint8_t* bytes, int32_t length) {
    concrete_->SetCDB(bytes, length);
}

void command::GetCDB(uint8_t* out, int32_t* length) {
    concrete_->GetCDB(out, length);
}

int32_t command::Execute(uint32_t timeoutMs) {
    return concrete_->Execute(timeoutMs);
}

int32_t command::Send(uint32_t timeoutMs) {
    return concrete_->Send(timeoutMs);
}

TesmarBinarySemaphore* command::GetCompletion() {
    return concrete_->GetCompletion();
}

int32_t command::Wait(uint32_t timeoutMs) {
    return concrete_->Wait(timeoutMs);
}

bool command::IsPending() {
    return concrete_->IsPending();
}

int32_t command::GetResult(sense_data* sense) {
    return concrete_->GetResult(sense);
}

base_command* command::GetCommand() {
    return concrete_;
}

int32_t command::ResetDevice() {
    return concrete_->ResetDevice();
}

} // namespace block_device
