// Block devices: construction, the 28 device operations, the write-speed lists, enumeration and the
// queries over the disc-recording module's device list.
#include "dvd/platform/devices/Device.h"

#include "dvd/platform/devices/Command.h"
#include "dvd/platform/devices/DeviceBytes.h"
#include "dvd/platform/devices/Transport.h"
#include "outside/com/Com.h"
#include "outside/win32/files/Drives.h"
#include "recording/CdxInterfaces.h"

#include <cstring>
#include <new>

namespace block_device {

namespace {

const com::GUID& IidDeviceInfo() {
    // The id is parsed from its text on the first call only; later calls answer the same object.
    // The code below passes it to com::CheckResult together with the entry whose call is checked.
    static const com::GUID id = com::GuidFromString("{2C17D7BE-013A-4D43-9200-503933B6C249}");
    return id;
}

// A transport of a kind; an allocation failure is KV_X 'KVer' 1.
std::unique_ptr<transport> MakeTransport(int32_t kind) {
    // Turning bad_alloc into a KV_X matters to callers that catch only KV_X:
    // device_iterator::Advance skips the unit, and TestUnitReady-style handlers see one exception
    // family.
    try {
        return std::make_unique<transport>(kind);
    } catch (const std::bad_alloc&) {
        ThrowKVErr(kErrOutOfMemory);
    }
}

// READ(10) or WRITE(10) of bytes at lba. The block count is bytes / block length (a part block
// counts as none); a block length that is not positive, a negative byte count and a count that does
// not fit the 16-bit field raise 'OSer' -9990 instead of sending a wrong transfer.
void FormatTransfer(device& dev, command& cmd, uint8_t opcode, int32_t bytes, uint32_t lba) {
    // The first call on a device may itself send READ CAPACITY, because GetBlockLength asks the
    // drive while the cached length is -1. Formatting a command can therefore cause drive traffic
    // and raise.
    const int32_t blockLength = dev.GetBlockLength();
    if (blockLength <= 0) ThrowOSErrMsg(kResultBadLength, "Invalid block length");
    if (bytes < 0) ThrowOSErrMsg(kResultBadLength, "Invalid transfer length");
    const int32_t count = bytes / blockLength;
    // With 2048-byte blocks the largest transfer that passes is 65535 blocks, 134215680 bytes; one
    // block more raises here.
    if (count > 0xFFFF) ThrowOSErrMsg(kResultBadLength, "Invalid transfer length");
    // Byte 0 is the opcode, bytes 2 to 5 the block address and bytes 7 to 8 the block count, high
    // byte first; the others stay 0. For lba 0x12345 and 16 blocks, bytes 2 to 5 are 00 01 23 45
    // and bytes 7 to 8 are 00 10.
    uint8_t cdb[10] = {opcode, 0x00};
    PutBE32(cdb + 2, lba);
    PutBE16(cdb + 7, uint32_t(count));
    cmd.SetCDB(cdb, int32_t(sizeof cdb));
}

// Releases an entry of the module's device list when it goes out of scope.
struct InfoReference {
    ICdxDeviceInfo* info = nullptr;
    int32_t index = -1; // the entry's index in the module's list
    // Runs on every way out of a walk step, including the continue statements and an exception
    // from Get, so a visitor that wants to keep the entry must take its own reference.
    ~InfoReference() {
        if (info != nullptr) info->Release();
    }
    // The member pointer lets one function read any int32_t property of the entry. A failed call
    // raises through CheckResult, so a returned value comes from a call that passed the check.
    int32_t Get(com::HRESULT (ICdxDeviceInfo::*getter)(int32_t*)) const {
        int32_t value = 0;
        com::CheckResult((info->*getter)(&value), info, IidDeviceInfo());
        return value;
    }
};

// Walks the module's entries 1 .. DeviceTot - 1 and calls visit(entry) for each entry whose host
// adapter and target are the address's, until visit answers true; answers whether one did.
template <typename Visit> bool VisitModuleEntries(const device_address& address, Visit visit) {
    OstrelDeviceManager module;
    // Entry 0 is never visited: a count of 3 visits entries 1 and 2, and a count of 0 or 1 visits
    // none and answers false.
    const int32_t total = module.DeviceCount();
    for (int32_t index = 1; index < total; ++index) {
        InfoReference entry;
        entry.index = index;
        module.GetDevice(index, &entry.info);
        if (entry.info == nullptr) continue;
        // Only host adapter and target are compared. Kind and lun play no part, so two addresses
        // that differ in lun alone find the same entries.
        if (entry.Get(&ICdxDeviceInfo::get_lParam1) != address.hostAdapter) continue;
        if (entry.Get(&ICdxDeviceInfo::get_lParam2) != address.target) continue;
        if (visit(entry)) return true;
    }
    return false;
}

// Write-speed bits of lSpeedWrite and the speed ("x" factor) each stands for, in list order.
struct SpeedBit {
    int bit;
    int32_t speed;
};
constexpr SpeedBit kSpeedBits[] = {
    {2, 4},  {3, 6},   {4, 8},   {5, 10},  {6, 12},  {7, 16},  {8, 20},
    {9, 24}, {10, 32}, {11, 40}, {12, 48}, {13, 56}, {14, 64},
};

constexpr uint32_t kNotCdWriterKinds = 0x7C000000; // bits 26-30

} // namespace

// The kind is compared as stored: 0 and 5 count as different here although 0 selects the default
// kind. The end test of device_iterator rests on this comparison.
bool operator==(const device_address& a, const device_address& b) {
    return a.kind == b.kind && a.hostAdapter == b.hostAdapter && a.target == b.target && a.lun == b.lun;
}

io_exception::io_exception(uint32_t domain, int32_t code) : KV_X(domain, code) {}

io_exception::io_exception(const KV_X& other) : KV_X(other) {}

// ---------------------------------------------------------------------------------------------
// device

device::device() = default;

device::device(const device_address& address) : address_(address) {
    transport_ = MakeTransport(address_.kind);
    const int32_t result = transport_->Inquiry(address_, inquiry_);
    if (result != 0) ThrowOSErr(result);
}

// The inquiry pointer must give 36 readable bytes; null leaves the inquiry data zero. Enumeration
// uses this form because it has already read INQUIRY for the unit.
device::device(const device_address& address, const uint8_t* inquiry) : address_(address) {
    if (inquiry != nullptr) std::memcpy(inquiry_, inquiry, sizeof inquiry_);
    transport_ = MakeTransport(address_.kind);
}

// Block length and capacity are not taken over; they start at -1, so the copy asks the drive again
// when one is needed. The Fuji flag starts at -1 too.
device::device(const device& other) : address_(other.address_) {
    std::memcpy(inquiry_, other.inquiry_, sizeof inquiry_);
    if (other.transport_) transport_ = MakeTransport(other.transport_->GetKind());
}

device& device::operator=(const device& other) {
    if (this == &other) return *this;
    // A device copied from the default one (which has no transport) has none either.
    std::unique_ptr<transport> way = other.transport_ ? MakeTransport(other.address_.kind) : nullptr;
    // Nothing in this object changes before the new transport exists, so a failure to create it
    // leaves the old device usable.
    address_ = other.address_;
    std::memcpy(inquiry_, other.inquiry_, sizeof inquiry_);
    transport_ = std::move(way);
    blockLength_ = other.blockLength_;
    capacity_ = other.capacity_;
    return *this;
}

std::unique_ptr<device> device::OpenDevice(const device_address& address) {
    return std::make_unique<device>(address);
}

// Defined here, where Transport.h is included, because the header only declares transport and
// unique_ptr needs the complete type to delete it.
device::~device() = default;

const char* device::GetText1() {
    return nullptr;
}

const char* device::GetText2() {
    return nullptr;
}

const char* device::GetText3() {
    return nullptr;
}

int32_t device::GetClassConstant() {
    return -1;
}

const device_address* device::GetAddress() {
    return &address_;
}

const uint8_t* device::GetInquiry() {
    return inquiry_;
}

transport* device::GetTransport() {
    return transport_.get();
}

// The answer is a result code, not a yes or no: 0 means ready, and a drive reporting sense
// 02/3A/00 gives 2 * 65536 + 0x3A * 256 = 145920. The error number of a caught KV_X comes back
// through the same return value.
int32_t device::TestUnitReady() {
    static constexpr uint8_t kTestUnitReady[6] = {};
    try {
        command cmd(this, kDirectionNone, nullptr, 0, kTestUnitReady, int32_t(sizeof kTestUnitReady));
        return cmd.Execute(kTimeoutUnlimited);
    } catch (const KV_X& error) {
        return error.GetError();
    }
}

void device::SetBlockLength(int32_t length) {
    blockLength_ = length;
}

int32_t device::GetBlockLength() {
    // -1 marks a value not read yet. ReadCapacity fills block length and capacity together, so one
    // successful read serves both getters; if it raises, -1 stays and the next call tries again.
    if (blockLength_ == -1) ReadCapacity();
    return blockLength_;
}

int32_t device::GetCapacity() {
    if (capacity_ == -1) ReadCapacity();
    return capacity_;
}

void device::ModeSense(uint8_t page, void* buffer, uint16_t length) {
    // The allocation length of the 6-byte form is one byte.
    const uint8_t allocation = length > 0xFF ? 0xFF : uint8_t(length);
    const uint8_t cdb[6] = {0x1A, 0x00, page, 0x00, allocation, 0x00};
    // The request block gets the same clipped length as the CDB, so drive and transport agree on
    // the size. A caller asking for 512 bytes gets at most 255.
    command cmd(this, kDirectionIn, buffer, allocation, cdb, int32_t(sizeof cdb));
    ExecuteCommand(cmd);
}

void device::RequestSense(void* buffer, uint8_t length) {
    const uint8_t cdb[6] = {0x03, 0x00, 0x00, 0x00, length, 0x00};
    command cmd(this, kDirectionIn, buffer, length, cdb, int32_t(sizeof cdb));
    ExecuteCommand(cmd);
}

// No CDB is set, since the reset goes through the command's own ResetDevice and not through
// Execute. Its result is returned, where the transfer methods raise.
int32_t device::ResetDevice() {
    command cmd(this, kDirectionNone, nullptr, 0);
    return cmd.ResetDevice();
}

int32_t device::GetFujiFlag() {
    return fujiFlag_;
}

void device::SetFujiFlag(int32_t value) {
    fujiFlag_ = value;
}

void device::FormatRead(command& cmd, int32_t bytes, uint32_t lba) {
    FormatTransfer(*this, cmd, 0x28, bytes, lba);
}

void device::FormatWrite(command& cmd, int32_t bytes, uint32_t lba) {
    FormatTransfer(*this, cmd, 0x2A, bytes, lba);
}

void device::ReadLinked(int32_t bytes, void* buffer, int32_t ignored, uint32_t lba) {
    // The extra argument selects the linked form of the command. A negative count is passed as 0
    // because the cast would turn -1 into 4294967295; FormatRead then raises for it before the
    // transfer is sent.
    command cmd(this, kDirectionIn, buffer, ignored, uint32_t(bytes < 0 ? 0 : bytes));
    FormatRead(cmd, bytes, lba);
    ExecuteCommand(cmd);
}

void device::Read(int32_t bytes, void* buffer, uint32_t lba) {
    command cmd(this, kDirectionIn, buffer, uint32_t(bytes < 0 ? 0 : bytes));
    // The CDB must be set before ExecuteCommand. FormatRead is virtual, so a derived device can
    // send another read command without replacing Read.
    FormatRead(cmd, bytes, lba);
    ExecuteCommand(cmd);
}

void device::WriteLinked(int32_t bytes, const void* buffer, int32_t ignored, uint32_t lba) {
    // The command takes one non-const buffer pointer for both directions, hence the cast;
    // kDirectionOut marks the buffer as the source of the data.
    command cmd(this, kDirectionOut, const_cast<void*>(buffer), ignored, uint32_t(bytes < 0 ? 0 : bytes));
    FormatWrite(cmd, bytes, lba);
    ExecuteCommand(cmd);
}

void device::Write(int32_t bytes, const void* buffer, uint32_t lba) {
    command cmd(this, kDirectionOut, const_cast<void*>(buffer), uint32_t(bytes < 0 ? 0 : bytes));
    FormatWrite(cmd, bytes, lba);
    ExecuteCommand(cmd);
}

// Any KV_X from the first command, a transport failure as well as a drive's refusal, leads to the
// MODE SENSE attempt. An exception from that second attempt reaches the caller.
void device::ReadCapacity() {
    try {
        ReadCapacity10();
    } catch (const KV_X&) {
        ReadCapacityFromModeSense();
    }
}

// Answers true or raises, so callers need not test the result. The wait has no limit: a command
// that does not finish holds the calling thread here.
bool device::ExecuteCommand(command& cmd) {
    CheckResult(cmd.Execute(kTimeoutUnlimited));
    return true;
}

// Result codes become exceptions here for all commands run through ExecuteCommand. Being virtual,
// it lets a derived device accept certain codes. Negative transport codes raise just like drive
// errors.
void device::CheckResult(int32_t code) {
    if (code != 0) ThrowOSErr(code);
}

void device::ReadCapacityFromModeSense() {
    static constexpr uint8_t kModeSense[6] = {0x1A, 0x00, 0x00, 0x00, 0x1C, 0x00};
    uint8_t answer[28] = {};
    command cmd(this, kDirectionIn, answer, uint32_t(sizeof answer), kModeSense, int32_t(sizeof kModeSense));
    ExecuteCommand(cmd);
    // The 4-byte mode header is followed by the block descriptor: bytes 4 to 7 are read as the
    // capacity and bytes 9 to 11 as the block length. Bytes 00 08 00 there give 2048.
    capacity_ = int32_t(GetBE32(answer + 4));
    blockLength_ = int32_t(GetBE24(answer + 9));
}

void device::ReadCapacity10() {
    static constexpr uint8_t kReadCapacity[10] = {0x25};
    uint8_t answer[8] = {};
    command cmd(this, kDirectionIn, answer, uint32_t(sizeof answer), kReadCapacity,
                int32_t(sizeof kReadCapacity));
    ExecuteCommand(cmd);
    // Both fields are set only after the command succeeded, so a failed read leaves the cached
    // values as they were. Bytes 4 to 7 of 00 00 08 00 give a block length of 2048.
    capacity_ = int32_t(GetBE32(answer));
    blockLength_ = int32_t(GetBE32(answer + 4));
}

// ---------------------------------------------------------------------------------------------
// record_device and its speed iterator

record_device::record_device(const device_address& address, const uint8_t* inquiry)
    : device(address, inquiry) {}

int32_t record_device::speed_iterator::operator*() const {
    // Reading past the list is refused like stepping past it.
    if (owner_ == nullptr || index_ < 0 || size_t(index_) >= owner_->speedsA_.size())
        ThrowDVDErrMsg(1, "Iterator error");
    return owner_->speedsA_[size_t(index_)];
}

record_device::speed_iterator& record_device::speed_iterator::Next() {
    ++index_;
    const size_t count = owner_ == nullptr ? 0 : owner_->speedsA_.size();
    // Stepping onto the end is allowed, stepping beyond it is not: with three speeds, 2 to 3
    // passes and 3 to 4 raises. The index has already moved when it raises. A missing owner counts
    // as an empty list, and a still negative index becomes huge in the cast and raises too.
    if (size_t(index_) > count) ThrowDVDErrMsg(1, "Iterator error");
    return *this;
}

int32_t win_device::GetClassConstant() {
    return 64;
}

int32_t win_device::GetCapacity() {
    return -1;
}

ostrel_device::ostrel_device(const device_address& address, const uint8_t* inquiry)
    : win_device(address, inquiry) {
    std::vector<int32_t>& speeds = SpeedListA();
    // Without a matching entry the list stays empty; even speeds 1 and 2 are added only for a
    // device the module lists. A failed module call raises out of the constructor.
    VisitModuleEntries(address_, [&speeds](const InfoReference& entry) {
        speeds.push_back(1);
        speeds.push_back(2);
        // The table is in rising order, so the list is too. Bits 2, 3 and 4 set (0x1C) give 1, 2,
        // 4, 6, 8.
        const uint32_t bits = uint32_t(entry.Get(&ICdxDeviceInfo::get_lSpeedWrite));
        for (const SpeedBit& row : kSpeedBits)
            if ((bits & (1u << row.bit)) != 0) speeds.push_back(row.speed);
        return true; // the first matching entry only
    });
}

int32_t ostrel_device::GetCapacity() {
    ThrowDVDErrMsg(1, "Capacity not supported.");
}

// ---------------------------------------------------------------------------------------------
// enumeration

device_iterator::device_iterator() = default;

device_iterator::~device_iterator() = default;

std::unique_ptr<device_iterator> device_iterator::Begin(int32_t kind) {
    auto iterator = std::make_unique<device_iterator>();
    iterator->position_ = device_address{kind, 0, 0, 0};
    // The new iterator holds no device, so this first Advance tests target 0 of adapter 0 instead
    // of stepping over it. With no unit found it stops at the position End gives.
    iterator->Advance();
    return iterator;
}

std::unique_ptr<device_iterator> device_iterator::End(int32_t kind) {
    auto iterator = std::make_unique<device_iterator>();
    transport way(kind);
    // One adapter past the last, target 0: exactly where Advance stops when it runs out of units.
    // Begin and End must be given the same kind, or the two never compare equal.
    iterator->position_ = device_address{kind, int16_t(way.BusCount()), 0, 0};
    return iterator;
}

void device_iterator::Advance() {
    transport way(position_.kind);
    const int32_t busCount = way.BusCount();
    // Only a found device is stepped over: after one at target 3 the search goes on at target 4 of
    // the same adapter.
    if (device_) {
        ++position_.target;
        device_.reset();
    }
    while (position_.hostAdapter < busCount && !device_) {
        bus adapter(position_);
        const int32_t maxUnit = adapter.MaxUnit();
        for (int32_t target = position_.target; target <= maxUnit && target <= 0xFF; ++target) {
            position_.target = uint8_t(target);
            uint8_t inquiry[kInquiryBytes] = {};
            const int32_t result = way.Inquiry(position_, inquiry);
            if (result == 0) {
                try {
                    // Built from the inquiry bytes just read, so no second INQUIRY is sent.
                    device_ = std::make_unique<device>(position_, inquiry);
                } catch (const KV_X&) {
                    continue; // io_exception is a KV_X too: the unit is skipped
                } catch (...) {
                    ThrowDVDErrMsg(-1, "can't construct a block device; unknown error");
                }
                // The position stays on the found unit; comparison and the next Advance both
                // depend on that.
                return;
            }
            // This code ends the search on the current adapter; any other failure only moves on to
            // the next target.
            if (result == kResultInvalidAdapter) break;
        }
        ++position_.hostAdapter;
        // Each adapter starts at target 0, and the reset after the last one makes the position
        // equal to End's.
        position_.target = 0;
    }
}

std::unique_ptr<device> device_iterator::GetDevice() const {
    if (!device_) return nullptr;
    // The caller gets its own device with its own transport, so it outlives the iterator and is
    // not affected by Advance.
    return std::make_unique<device>(*device_);
}

bool device_iterator::operator==(const device_iterator& other) const {
    return position_ == other.position_;
}

device_manager::device_manager() {
    try {
        const std::unique_ptr<device_iterator> end = device_iterator::End(kTransportOstrel);
        for (std::unique_ptr<device_iterator> it = device_iterator::Begin(kTransportOstrel); *it != *end;
             it->Advance())
            devices_.push_back(it->GetDevice());
    } catch (const KV_X&) {
        // The devices found so far stay.
    }
}

device_manager::~device_manager() = default;

// ---------------------------------------------------------------------------------------------
// free functions

int32_t GetTransportKind(device& dev) {
    transport* way = dev.GetTransport();
    // A device without a transport, such as the default one before a device is assigned to it,
    // raises here.
    if (way == nullptr) ThrowKVErr(kErrOutOfMemory);
    return way->GetKind();
}

int32_t CountDrivesOfType(uint32_t type) {
    int32_t count = 0;
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        // Windows expects a root path with the trailing backslash, such as "d:\", for the drive
        // type query.
        const char root[4] = {letter, ':', '\\', '\0'};
        if (win32::GetDriveTypeA(root) == type) ++count;
    }
    return count;
}

namespace {

// The walk of the capability queries: true at the first matching entry that passes test. A device
// of another kind than the module's or IMAPI's raises "Unknown Transport"; a KV_X answers false.
template <typename Test> bool QueryModule(device& dev, Test test) {
    try {
        const int32_t kind = GetTransportKind(dev);
        // text_exception is not a KV_X, so it passes the handler below and reaches the caller,
        // while module failures raised as KV_X turn into false.
        if (kind != kTransportOstrel && kind != kTransportImapi) throw text_exception("Unknown Transport");
        return VisitModuleEntries(*dev.GetAddress(), [&test](const InfoReference& entry) {
            return test(uint32_t(entry.Get(&ICdxDeviceInfo::get_lFlags)));
        });
    } catch (const KV_X&) {
        return false;
    }
}

} // namespace

bool IsModuleCDWriter(device& dev) {
    // One of bits 1 and 2 must be set and none of bits 26 to 30: flags 0x2 answer true, 0x04000002
    // answer false because of bit 26.
    return QueryModule(
        dev, [](uint32_t flags) { return (flags & 0x6u) != 0 && (flags & kNotCdWriterKinds) == 0; });
}

bool IsModuleWriter(device& dev) {
    return QueryModule(dev, [](uint32_t flags) { return (flags & 0x1u) != 0; });
}

bool IsModuleVirtualDevice(device& dev) {
    try {
        // The burning interface's kind answers false here, unlike in the two writer queries, and
        // the catch-all below also covers exceptions that are not KV_X.
        if (GetTransportKind(dev) != kTransportOstrel) return false;
        return VisitModuleEntries(*dev.GetAddress(), [](const InfoReference& entry) {
            com::VARIANT_BOOL answer = com::kVariantFalse;
            com::CheckResult(entry.info->Virtual(&answer), entry.info, IidDeviceInfo());
            return answer == com::kVariantTrue;
        });
    } catch (...) {
        return false;
    }
}

bool GetModuleDriveLetter(device& dev, int32_t& letter) {
    return VisitModuleEntries(*dev.GetAddress(), [&letter](const InfoReference& entry) {
        // Get raises before the assignment happens, so letter also keeps its value when the module
        // call fails.
        letter = entry.Get(&ICdxDeviceInfo::get_lDriveLetter);
        return true;
    });
}

int32_t FindModuleDevice(const device_address& address, ICdxDeviceInfo** info) {
    *info = nullptr;
    int32_t found = -1;
    VisitModuleEntries(address, [&found, info](const InfoReference& entry) {
        // The walk releases its own reference as soon as this visitor returns; this extra one
        // keeps the entry alive for the caller.
        entry.info->AddRef();
        *info = entry.info;
        found = entry.index;
        return true;
    });
    return found;
}

device& GetDefaultDevice() {
    // Created on the first call and shared from then on. It has no transport until a device is
    // assigned to it, and assignment changes it in place, so references handed out earlier see the
    // new device.
    static device standard;
    return standard;
}

} // namespace block_device
