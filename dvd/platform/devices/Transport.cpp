// Transports, buses, the pass-through layer and the disc-recording module's device manager.
#include "dvd/platform/devices/Transport.h"

#include "dvd/platform/devices/Command.h"
#include "dvd/platform/devices/Device.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/ImageBuilderMessages.h"
#include "outside/com/Com.h"
#include "outside/qorvel/Aspi.h"
#include "outside/win32/files/Drives.h"
#include "recording/CdxInterfaces.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>

namespace block_device {

namespace {

constexpr uint32_t kInquiryTimeoutMs = 10000;
constexpr int32_t kAdapterInquiryBytes = 60;

// The module's class and interface ids; the engine knows them as text and does not link the module.
const com::GUID& ClsidDeviceMgr() {
    static const com::GUID id = com::GuidFromString("{185636FD-71ED-4AFA-9512-FA64DBB0B0DA}");
    return id;
}
const com::GUID& IidDeviceMgr() {
    static const com::GUID id = com::GuidFromString("{14B3FB63-F161-40AE-B7BF-3F3EF510CBC4}");
    return id;
}
const com::GUID& ClsidLog() {
    static const com::GUID id = com::GuidFromString("{C3148094-A73A-48CA-B4DC-DCFFD707F2E6}");
    return id;
}
const com::GUID& IidLog() {
    static const com::GUID id = com::GuidFromString("{622C771F-3FC7-46BF-9CEE-AF65C64554CD}");
    return id;
}

// INQUIRY (36 bytes) of the unit at an address through a temporary device and command.
int32_t InquiryThroughCommand(const device_address& address, uint8_t* buffer) {
    static constexpr uint8_t kInquiry[6] = {0x12, 0x00, 0x00, 0x00, 0x24, 0x00};
    device unit(address, buffer);
    command cmd(&unit, kDirectionIn, buffer, kInquiryBytes, kInquiry, int32_t(sizeof kInquiry));
    cmd.Execute(kInquiryTimeoutMs);
    return cmd.GetResult(nullptr);
}

uint32_t Get32Le(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) |
           (uint32_t(bytes[3]) << 24);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// transport

transport::transport(int32_t kind) {
    if (kind == 0) kind = kTransportOstrel;
    switch (kind) {
    case kTransportAspi:
    case kTransportOstrel:
    case kTransportPrimo:
    case kTransportImapi:
        try {
            concrete_ = CreateWinTransport(kind);
        } catch (const std::bad_alloc&) {
            ThrowKVErr(kErrOutOfMemory);
        }
        break;
    default:
        ThrowDVDErrMsg(-1, "Invalid transport!");
    }
}

transport::~transport() = default;

int32_t transport::GetKind() {
    if (!concrete_) ThrowKVErr(kErrOutOfMemory);
    return concrete_->GetKind();
}

int32_t transport::Send(base_command& cmd, uint32_t timeoutMs) {
    if (!concrete_) ThrowKVErr(kErrOutOfMemory);
    return concrete_->Send(cmd, timeoutMs);
}

int32_t transport::Inquiry(const device_address& address, uint8_t* buffer) {
    if (!concrete_) ThrowKVErr(kErrOutOfMemory);
    return concrete_->Inquiry(address, buffer);
}

uint16_t transport::BusCount() {
    if (!concrete_) ThrowKVErr(kErrOutOfMemory);
    return concrete_->BusCount();
}

std::unique_ptr<transport> CreateWinTransport(int32_t kind) {
    switch (kind) {
    case kTransportAspi:
    case kTransportOstrel:
        return std::make_unique<ostrel_transport>();
    case kTransportPrimo:
        return std::make_unique<primo_transport>();
    case kTransportImapi:
        return std::make_unique<imapi_transport>();
    default:
        throw text_exception("No such Win Transport");
    }
}

int32_t ostrel_transport::GetKind() {
    return kTransportOstrel;
}

int32_t ostrel_transport::Send(base_command& cmd, uint32_t /*timeoutMs*/) {
    auto* request = dynamic_cast<ostrel_command*>(&cmd);
    if (request == nullptr) ThrowKVErr(kErrOutOfMemory);
    return CASPILibrary::Instance().SendCommand(&request->GetBlock());
}

int32_t ostrel_transport::Inquiry(const device_address& address, uint8_t* buffer) {
    if (!CASPILibrary::Instance().IsAvailable()) ThrowDVDErrMsg(1, "ASPI Library not available.");
    return InquiryThroughCommand(address, buffer);
}

uint16_t ostrel_transport::BusCount() {
    return CASPILibrary::Instance().HostAdapterCount();
}

int32_t primo_transport::GetKind() {
    return kTransportPrimo;
}

int32_t primo_transport::Send(base_command&, uint32_t) {
    return 0;
}

int32_t primo_transport::Inquiry(const device_address& address, uint8_t* buffer) {
    return InquiryThroughCommand(address, buffer); // no command exists for this kind: KVer 1
}

uint16_t primo_transport::BusCount() {
    return 256;
}

int32_t imapi_transport::GetKind() {
    return kTransportImapi;
}

int32_t imapi_transport::Send(base_command&, uint32_t) {
    return 0;
}

int32_t imapi_transport::Inquiry(const device_address& address, uint8_t* buffer) {
    return InquiryThroughCommand(address, buffer);
}

uint16_t imapi_transport::BusCount() {
    return 0;
}

// ---------------------------------------------------------------------------------------------
// buses

win_bus::win_bus(const device_address& address) : adapter_(address.hostAdapter), kind_(address.kind) {
    switch (address.kind) {
    case kTransportOstrel:
        kindBus_ = std::make_unique<ostrel_bus>(adapter_);
        break;
    case kTransportPrimo:
        kindBus_ = std::make_unique<primo_bus>(adapter_);
        break;
    case kTransportImapi:
        kindBus_ = std::make_unique<imapi_bus>(adapter_);
        break;
    default:
        ThrowKVErr(kErrOutOfMemory);
    }
}

win_bus::win_bus(int32_t adapter, int32_t kind) : adapter_(adapter), kind_(kind) {}

win_bus::~win_bus() = default;

int32_t win_bus::MaxUnit() {
    if (!kindBus_) ThrowKVErr(kErrOutOfMemory);
    return kindBus_->MaxUnit();
}

bool win_bus::IsPresent() {
    if (!kindBus_) ThrowKVErr(kErrOutOfMemory);
    return kindBus_->IsPresent();
}

int32_t win_bus::GetKind() {
    return kind_;
}

std::string win_bus::GetName() {
    const char* name = "Unknown";
    switch (kind_) {
    case kTransportAspi:
        name = "ASPI";
        break;
    case kTransportOstrel:
        name = "Ostrel";
        break;
    case kTransportPrimo:
        name = "Primo";
        break;
    case kTransportImapi:
        name = "IMAPI";
        break;
    default:
        break;
    }
    const int32_t digit = (adapter_ < 0 ? -adapter_ : adapter_) % 10;
    return std::string(name) + " " + char('0' + digit);
}

uint32_t win_bus::MaxTransfer() {
    if (!kindBus_) ThrowKVErr(kErrOutOfMemory);
    return kindBus_->MaxTransfer();
}

int32_t win_bus::LastBusIndex() {
    transport standard(kTransportOstrel);
    return int32_t(standard.BusCount()) - 1;
}

ostrel_bus::ostrel_bus(int32_t adapter) : win_bus(adapter, kTransportOstrel) {}

void ostrel_bus::Inquire(qorvel::SrbHaInquiry& block) {
    const int32_t answer = CASPILibrary::Instance().HostAdapterInquiry(block, uint8_t(GetAdapter()));
    if (answer != 0) ThrowOSErr(answer);
}

int32_t ostrel_bus::MaxUnit() {
    qorvel::SrbHaInquiry block;
    Inquire(block);
    const uint8_t maxTargets = block.unique[3];
    return maxTargets == 0 ? 15 : int32_t(maxTargets) - 1;
}

bool ostrel_bus::IsPresent() {
    qorvel::SrbHaInquiry block;
    return CASPILibrary::Instance().HostAdapterInquiry(block, uint8_t(GetAdapter())) == 0;
}

std::string ostrel_bus::GetName() {
    qorvel::SrbHaInquiry block;
    Inquire(block);
    return std::string(block.identifier, strnlen(block.identifier, sizeof block.identifier));
}

uint32_t ostrel_bus::MaxTransfer() {
    qorvel::SrbHaInquiry block;
    Inquire(block);
    return Get32Le(block.unique + 4);
}

primo_bus::primo_bus(int32_t adapter) : win_bus(adapter, kTransportPrimo) {}

int32_t primo_bus::MaxUnit() {
    return 64;
}

bool primo_bus::IsPresent() {
    return false;
}

uint32_t primo_bus::MaxTransfer() {
    return 0;
}

imapi_bus::imapi_bus(int32_t adapter) : win_bus(adapter, kTransportImapi) {}

int32_t imapi_bus::MaxUnit() {
    return -1;
}

bool imapi_bus::IsPresent() {
    return false;
}

uint32_t imapi_bus::MaxTransfer() {
    return 0;
}

bus::bus(const device_address& address) : bus_(std::make_unique<win_bus>(address)) {}

bus::~bus() = default;

int32_t bus::MaxUnit() {
    return bus_->MaxUnit();
}

bool bus::IsPresent() {
    return bus_->IsPresent();
}

int32_t bus::GetKind() {
    return bus_->GetKind();
}

std::string bus::GetName() {
    return bus_->GetName();
}

uint32_t bus::MaxTransfer() {
    return bus_->MaxTransfer();
}

int32_t bus::LastBusIndex() {
    return bus_->LastBusIndex();
}

// ---------------------------------------------------------------------------------------------
// CASPILibrary

namespace {
std::atomic<bool> g_aspiAvailable{true};
}

CASPILibrary& CASPILibrary::Instance() {
    static CASPILibrary library;
    return library;
}

CASPILibrary::CASPILibrary() : available_(true) {}

CASPILibrary::~CASPILibrary() = default;

bool CASPILibrary::IsAvailable() const {
    return available_ && g_aspiAvailable.load();
}

void CASPILibrary::SetAvailableForTesting(bool available) {
    g_aspiAvailable.store(available);
}

int32_t CASPILibrary::SendCommand(void* block) {
    com::VARIANT request;
    request.vt = com::kVtByRef | com::kVtUI4;
    request.byref = block;
    ICdxDeviceMgr* manager = OstrelDeviceManager().GetDeviceManager();
    uint32_t answer = 0;
    com::CheckResult(manager->DevicePassThrough(request, &answer), manager, IidDeviceMgr());
    return int32_t(answer);
}

int32_t CASPILibrary::HostAdapterInquiry(qorvel::SrbHaInquiry& block, uint8_t adapter) {
    if (!IsAvailable()) ThrowDVDErrMsg(1, "ASPI Library not available");
    block = qorvel::SrbHaInquiry{};
    block.header.command = qorvel::kScHaInquiry;
    block.header.hostAdapter = adapter;
    static_assert(sizeof(qorvel::SrbHaInquiry) == kAdapterInquiryBytes);
    const int32_t answer = SendCommand(&block);
    return answer == qorvel::kSsComp ? 0 : answer;
}

uint16_t CASPILibrary::HostAdapterCount() {
    if (CountDrivesOfType(win32::kDriveCdrom) == 0) return 0;
    qorvel::SrbHaInquiry block;
    const int32_t answer = HostAdapterInquiry(block, 0);
    if (answer != 0) ThrowOSErr(answer);
    return block.adapterCount;
}

// ---------------------------------------------------------------------------------------------
// OstrelDeviceManager

namespace {

// The module's objects, shared by every handle.
struct ModuleObjects {
    std::mutex lock;
    ICdxLog* log = nullptr;
    ICdxDeviceMgr* manager = nullptr;
};

ModuleObjects& Module() {
    static ModuleObjects objects;
    return objects;
}

} // namespace

OstrelDeviceManager::~OstrelDeviceManager() = default;

ICdxLog* OstrelDeviceManager::GetLog() {
    GetDeviceManager();
    ModuleObjects& module = Module();
    std::lock_guard<std::mutex> hold(module.lock);
    return module.log;
}

ICdxDeviceMgr* OstrelDeviceManager::GetDeviceManager() {
    ModuleObjects& module = Module();
    std::lock_guard<std::mutex> hold(module.lock);
    if (module.log == nullptr) {
        com::CoInitialize(nullptr);
        void* made = nullptr;
        if (com::Failed(
                com::CoCreateInstance(ClsidLog(), nullptr, com::kClsctxInprocServer, IidLog(), &made)) ||
            made == nullptr)
            throw text_exception("Unable to initialize Log interface");
        module.log = static_cast<ICdxLog*>(made);
    }
    if (module.manager != nullptr) return module.manager;
    void* made = nullptr;
    if (com::Failed(com::CoCreateInstance(ClsidDeviceMgr(), nullptr, com::kClsctxInprocServer, IidDeviceMgr(),
                                          &made)) ||
        made == nullptr)
        throw text_exception("Unable to initialize Device Manager interface");
    module.manager = static_cast<ICdxDeviceMgr*>(made);
    com::VARIANT_BOOL ready = com::kVariantFalse;
    com::CheckResult(module.manager->Initialize(module.log, com::kVariantFalse, &ready), module.manager,
                     IidDeviceMgr());
    if (ready == com::kVariantFalse) throw text_exception("Unable to initialize Device Manager COM object");
    return module.manager;
}

int32_t OstrelDeviceManager::DeviceCount() {
    ICdxDeviceMgr* manager = GetDeviceManager();
    int32_t count = 0;
    com::CheckResult(manager->DeviceTot(com::kVariantFalse, GetLog(), &count), manager, IidDeviceMgr());
    return count;
}

void OstrelDeviceManager::GetDevice(int32_t index, ICdxDeviceInfo** info) {
    const int32_t count = DeviceCount();
    if (index > count) ThrowTesmarMessage(ImageBuilderMessages::kRecordingDeviceErrors[7]);
    ICdxDeviceMgr* manager = GetDeviceManager();
    com::CheckResult(manager->DeviceGet(index, com::kVariantFalse, GetLog(), info), manager, IidDeviceMgr());
}

void OstrelDeviceManager::Reset() {
    ModuleObjects& module = Module();
    std::lock_guard<std::mutex> hold(module.lock);
    if (module.manager != nullptr) module.manager->Release();
    if (module.log != nullptr) module.log->Release();
    module.manager = nullptr;
    module.log = nullptr;
}

} // namespace block_device
