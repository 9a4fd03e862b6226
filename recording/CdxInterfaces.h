// Interfaces and class ids of the disc-recording module's device manager, device information and log
// objects, as the engine creates and calls them.
#pragma once

#include "outside/com/Com.h"

#include <cstdint>

// Class and interface ids.
extern const com::GUID CLSID_CdxDeviceMgr; // {185636FD-71ED-4AFA-9512-FA64DBB0B0DA}
extern const com::GUID IID_ICdxDeviceMgr;  // {14B3FB63-F161-40AE-B7BF-3F3EF510CBC4}
extern const com::GUID CLSID_CdxLog;       // {C3148094-A73A-48CA-B4DC-DCFFD707F2E6}
extern const com::GUID IID_ICdxLog;        // {622C771F-3FC7-46BF-9CEE-AF65C64554CD}
extern const com::GUID IID_ICdxDeviceInfo; // {2C17D7BE-013A-4D43-9200-503933B6C249}

// The log object handed to every device-manager call.
struct ICdxLog : com::IUnknown {
protected:
    ~ICdxLog() = default;
};

// One recording device as the module lists it.
struct ICdxDeviceInfo : com::IUnknown {
    // Capability bits: bit 0 writer, bits 1 and 2 CD writer kinds, bits 26-30 kinds the engine
    // does not burn video CDs on.
    virtual com::HRESULT get_lFlags(int32_t* value) = 0;
    // Host adapter index.
    virtual com::HRESULT get_lParam1(int32_t* value) = 0;
    // Target id on that adapter.
    virtual com::HRESULT get_lParam2(int32_t* value) = 0;
    // Bit set of write speeds (bits 2-14 used).
    virtual com::HRESULT get_lSpeedWrite(int32_t* value) = 0;

protected:
    ~ICdxDeviceInfo() = default;
};

// The device list and the pass-through of request blocks.
struct ICdxDeviceMgr : com::IUnknown {
    // Builds the device list; *result is non-zero in its low 16 bits on success.
    virtual com::HRESULT Initialize(ICdxLog* log, int32_t networkDevices, int32_t* result) = 0;
    // Number of entries of the list (entry 0 is a placeholder).
    virtual com::HRESULT DeviceTot(int32_t changer, ICdxLog* log, int32_t* count) = 0;
    // The entry of an index (0 .. count); a new reference the caller releases.
    virtual com::HRESULT DeviceGet(int32_t index, int32_t changer, ICdxLog* log, ICdxDeviceInfo** info) = 0;
    // Runs one request block whose address the variant carries by reference (kVtByRef | kVtUI4).
    // *result is the block's request status once sent (1 complete; 0 pending).
    virtual com::HRESULT DevicePassThrough(com::VARIANT command, int32_t* result) = 0;

protected:
    ~ICdxDeviceMgr() = default;
};

namespace recording {
// Enters the module's classes (device manager, log) into the in-process class table, as loading the
// module does.
void RegisterClasses();
// Objects of the module's classes alive in the process (device managers, device information, logs);
// tests use it to see that every reference was released.
int32_t LiveObjectCount();
} // namespace recording
