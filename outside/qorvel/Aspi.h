// Request blocks of the pass-through interface (the ASPI for Win32 layout), as they travel in memory
// from the engine's command layer to the recording library. Fields keep the published order; the
// buffer pointer, the completion handle and the address of a block to abort are pointer-sized.
#pragma once

#include <cstdint>

namespace win32 {
struct KernelHandle;
}

namespace qorvel {

// Commands (byte 0).
inline constexpr uint8_t kScHaInquiry = 0x00;
inline constexpr uint8_t kScExecScsiCmd = 0x02;
inline constexpr uint8_t kScAbortSrb = 0x03;
inline constexpr uint8_t kScResetDev = 0x04;

// Request status (byte 1).
inline constexpr uint8_t kSsPending = 0x00;
inline constexpr uint8_t kSsComp = 0x01;
inline constexpr uint8_t kSsAborted = 0x02;
inline constexpr uint8_t kSsErr = 0x04;
inline constexpr uint8_t kSsInvalidHa = 0x81;
inline constexpr uint8_t kSsNoDevice = 0x82;
inline constexpr uint8_t kSsInvalidCmd = 0x80; // unknown command byte
inline constexpr uint8_t kSsInvalidSrb = 0xE0; // malformed block (CDB length, buffer)
inline constexpr uint8_t kSsAbortFail = 0xE3;  // the block to abort is not pending
inline constexpr uint8_t kSsBufferTooBig = 0xE6;

// Flags (byte 3).
inline constexpr uint8_t kSrbLinked = 0x02;
inline constexpr uint8_t kSrbEnableResidualCount = 0x04;
inline constexpr uint8_t kSrbDirIn = 0x08;
inline constexpr uint8_t kSrbDirOut = 0x10;
inline constexpr uint8_t kSrbEventNotify = 0x40;

// Adapter status.
inline constexpr uint8_t kHaseOk = 0x00;
inline constexpr uint8_t kHaseTimeout = 0x09;
inline constexpr uint8_t kHaseCommandTimeout = 0x0B;
inline constexpr uint8_t kHaseMessageReject = 0x0D;
inline constexpr uint8_t kHaseBusReset = 0x0E;
inline constexpr uint8_t kHaseParityError = 0x0F;
inline constexpr uint8_t kHaseRequestSenseFailed = 0x10;
inline constexpr uint8_t kHaseSelectionTimeout = 0x11;
inline constexpr uint8_t kHaseDataOverrun = 0x12;

// Target status.
inline constexpr uint8_t kStatusGood = 0x00;
inline constexpr uint8_t kStatusCheckCondition = 0x02;
inline constexpr uint8_t kStatusBusy = 0x08;

inline constexpr int kSenseLength = 32;

// The first bytes of every block; the command byte tells which block follows.
struct SrbHeader {
    uint8_t command = 0;
    uint8_t status = 0;
    uint8_t hostAdapter = 0;
    uint8_t flags = 0;
    uint32_t reserved = 0;
};

// Host adapter inquiry (60 bytes in the published layout): byte 8 adapter count, 26-41 the adapter
// identifier text, unique parameters 42-57 with the maximum targets at byte 45 (unique[3]) and the
// maximum transfer length at bytes 46-49 (unique[4..7], little-endian).
struct SrbHaInquiry {
    SrbHeader header;
    uint8_t adapterCount = 0;
    uint8_t adapterScsiId = 0;
    char managerId[16] = {};
    char identifier[16] = {};
    uint8_t unique[16] = {};
    uint16_t reserved = 0;
};

// Execute a SCSI command (also used with kScResetDev: adapter, target, lun and completion).
struct SrbExecScsi {
    SrbHeader header;
    uint8_t target = 0;
    uint8_t lun = 0;
    uint16_t reserved1 = 0;
    uint32_t bufferLength = 0;
    uint8_t* buffer = nullptr;
    uint8_t senseLength = 0;
    uint8_t cdbLength = 0;
    uint8_t adapterStatus = 0;
    uint8_t targetStatus = 0;
    win32::KernelHandle* completion = nullptr; // event set when the block completes
    uint8_t reserved2[20] = {};
    uint8_t cdb[16] = {};
    uint8_t senseArea[kSenseLength + 2] = {};
};

// Abort the block at an address.
struct SrbAbort {
    SrbHeader header;
    void* blockToAbort = nullptr;
};

} // namespace qorvel
