// The module's COM classes over the recording library: the device manager (device list and
// pass-through of request blocks), the device information objects it hands out, and the log.
#include "recording/CdxInterfaces.h"

#include "outside/qorvel/Simulator.h"

#include <atomic>

// Written as constants, not parsed, so that they hold their values before any code runs at load
// time (the module registers its classes then).
const com::GUID CLSID_CdxDeviceMgr = {
    0x185636FD, 0x71ED, 0x4AFA, {0x95, 0x12, 0xFA, 0x64, 0xDB, 0xB0, 0xB0, 0xDA}};
const com::GUID IID_ICdxDeviceMgr = {
    0x14B3FB63, 0xF161, 0x40AE, {0xB7, 0xBF, 0x3F, 0x3E, 0xF5, 0x10, 0xCB, 0xC4}};
const com::GUID CLSID_CdxLog = {0xC3148094, 0xA73A, 0x48CA, {0xB4, 0xDC, 0xDC, 0xFF, 0xD7, 0x07, 0xF2, 0xE6}};
const com::GUID IID_ICdxLog = {0x622C771F, 0x3FC7, 0x46BF, {0x9C, 0xEE, 0xAF, 0x65, 0xC6, 0x45, 0x54, 0xCD}};
const com::GUID IID_ICdxDeviceInfo = {
    0x2C17D7BE, 0x013A, 0x4D43, {0x92, 0x00, 0x50, 0x39, 0x33, 0xB6, 0xC2, 0x49}};

namespace recording {

namespace {

std::atomic<int32_t> liveObjects{0};

// Reference counting and interface lookup shared by the classes: Interface is the one interface
// besides IUnknown that the object answers, iid its id. Objects start with one reference.
template <class Interface> class ComObject : public Interface {
public:
    explicit ComObject(const com::GUID& iid) : iid_(iid) { ++liveObjects; }
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    com::HRESULT QueryInterface(const com::GUID& iid, void** object) override {
        if (object == nullptr) return com::kEPointer;
        if (iid == com::kIidIUnknown || iid == iid_) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return com::kSOk;
        }
        *object = nullptr;
        return com::kENoInterface;
    }
    uint32_t AddRef() override { return references_.fetch_add(1) + 1; }
    uint32_t Release() override {
        const uint32_t left = references_.fetch_sub(1) - 1;
        if (left == 0) delete this;
        return left;
    }

protected:
    virtual ~ComObject() { --liveObjects; }

private:
    const com::GUID iid_;
    std::atomic<uint32_t> references_{1};
};

class CdxLog final : public ComObject<ICdxLog> {
public:
    CdxLog() : ComObject(IID_ICdxLog) {}
};

class CdxDeviceInfo final : public ComObject<ICdxDeviceInfo> {
public:
    CdxDeviceInfo(int32_t adapter, int32_t target, const qorvel::DeviceInfoValues& values)
        : ComObject(IID_ICdxDeviceInfo), adapter_(adapter), target_(target), values_(values) {}

    com::HRESULT get_lFlags(int32_t* value) override { return Answer(value, values_.flags); }
    com::HRESULT get_lParam1(int32_t* value) override { return Answer(value, adapter_); }
    com::HRESULT get_lParam2(int32_t* value) override { return Answer(value, target_); }
    com::HRESULT get_lSpeedWrite(int32_t* value) override { return Answer(value, values_.speedWrite); }

private:
    static com::HRESULT Answer(int32_t* out, int32_t value) {
        if (out == nullptr) return com::kEPointer;
        *out = value;
        return com::kSOk;
    }

    const int32_t adapter_;
    const int32_t target_;
    const qorvel::DeviceInfoValues values_;
};

class CdxDeviceMgr final : public ComObject<ICdxDeviceMgr> {
public:
    CdxDeviceMgr() : ComObject(IID_ICdxDeviceMgr) {}

    com::HRESULT Initialize(ICdxLog* /*log*/, int32_t /*networkDevices*/, int32_t* result) override {
        if (result == nullptr) return com::kEPointer;
        *result = 1; // the recording library keeps its device list ready
        return com::kSOk;
    }

    com::HRESULT DeviceTot(int32_t /*changer*/, ICdxLog* /*log*/, int32_t* count) override {
        if (count == nullptr) return com::kEPointer;
        *count = qorvel::DeviceListCount();
        return com::kSOk;
    }

    // Index 0 is the list's placeholder; an index with no entry (negative, or not below the count)
    // fails with kEInvalidArg.
    com::HRESULT DeviceGet(int32_t index, int32_t /*changer*/, ICdxLog* /*log*/,
                           ICdxDeviceInfo** info) override {
        if (info == nullptr) return com::kEPointer;
        *info = nullptr;
        int32_t adapter = 0;
        int32_t target = 0;
        qorvel::DeviceInfoValues values;
        if (!qorvel::GetDeviceListEntry(index, adapter, target, values)) return com::kEInvalidArg;
        *info = new CdxDeviceInfo(adapter, target, values);
        return com::kSOk;
    }

    // The variant must carry the block by reference as an unsigned long (kVtByRef | kVtUI4); any other
    // type fails with kEInvalidArg and sends nothing.
    com::HRESULT DevicePassThrough(com::VARIANT command, int32_t* result) override {
        if (result == nullptr) return com::kEPointer;
        if (command.vt != (com::kVtByRef | com::kVtUI4)) return com::kEInvalidArg;
        if (command.byref == nullptr) return com::kEPointer;
        *result = qorvel::PassThrough(command.byref);
        return com::kSOk;
    }
};

template <class Class> com::HRESULT MakeObject(const com::GUID& iid, void** object) {
    if (object == nullptr) return com::kEPointer;
    auto* made = new Class;
    const com::HRESULT result = made->QueryInterface(iid, object);
    made->Release(); // the reference QueryInterface added stays with the caller
    return result;
}

} // namespace

void RegisterClasses() {
    com::RegisterInprocClass(CLSID_CdxDeviceMgr, &MakeObject<CdxDeviceMgr>);
    com::RegisterInprocClass(CLSID_CdxLog, &MakeObject<CdxLog>);
}

int32_t LiveObjectCount() {
    return liveObjects.load();
}

} // namespace recording
