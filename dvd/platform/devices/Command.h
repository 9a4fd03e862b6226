// Commands to SCSI/MMC drives: the command object device operations build, its concrete kinds, the
// sense data and the result codes every device operation answers.
#pragma once

#include "dvd/platform/base/system/Events.h"

#include <cstdint>
#include <memory>

namespace qorvel {
struct SrbExecScsi;
}

namespace block_device {

class device;

// Result codes of commands (0 success; sense key * 65536 + ASC * 256 + ASCQ after CHECK CONDITION;
// another positive value is a target status).
inline constexpr int32_t kResultTimeout = -1;
inline constexpr int32_t kResultBadLength = -9990;          // a transfer length or block length of 0
inline constexpr int32_t kResultBufferTooBig = -9980;       // request status E6
inline constexpr int32_t kResultIncorrectLength = -9991;    // CHECK CONDITION with ILI
inline constexpr int32_t kResultRequestSenseFailed = -9992; // adapter status 10
inline constexpr int32_t kResultAdapterTimeout = -9994;     // adapter status 09, 0B
inline constexpr int32_t kResultSelectionTimeout = -9995;   // adapter status 11
inline constexpr int32_t kResultCompletedWithError = -9996; // request status 04
inline constexpr int32_t kResultDataOverrun = -9997;        // adapter status 12
inline constexpr int32_t kResultInvalidAdapter = -9998;     // request status 81
inline constexpr int32_t kResultNoDevice = -9999;           // request status 82

// Directions of a command's data.
inline constexpr int32_t kDirectionIn = 1;
inline constexpr int32_t kDirectionOut = 2;
inline constexpr int32_t kDirectionNone = 3;
// Added to a direction: the request asks for a residual count.
inline constexpr int32_t kDirectionResidual = 0x10;

// Wait time that means "without limit".
inline constexpr uint32_t kTimeoutUnlimited = 0x7FFFFFFF;

// The request status and adapter status mappings to result codes. The pending status (0) maps to 0:
// whether a request is still pending is read from the request itself.
int32_t MapRequestStatus(uint8_t status);
int32_t MapAdapterStatus(uint8_t status);

// 32 sense bytes and whether they were set.
class sense_data {
public:
    sense_data();
    sense_data(const sense_data& other);
    sense_data& operator=(const sense_data& other);
    virtual ~sense_data();
    // Copies 32 bytes and marks the data valid.
    void Set(const uint8_t* bytes);
    bool IsValid() const { return valid_; }
    const uint8_t* GetBytes() const { return bytes_; }

private:
    uint8_t bytes_[32];
    bool valid_;
};

// The concrete command of one transport kind.
class base_command {
public:
    explicit base_command(device* owner);
    base_command(const base_command&) = delete;
    base_command& operator=(const base_command&) = delete;
    virtual ~base_command();
    virtual void Slot1();
    virtual void SetCDB(const uint8_t* bytes, int32_t length) = 0;
    // Copies at most 12 bytes out; answers the count in length.
    virtual void GetCDB(uint8_t* out, int32_t* length) = 0;
    virtual int32_t Execute(uint32_t timeoutMs) = 0;
    virtual int32_t Send(uint32_t timeoutMs) = 0;
    virtual TesmarBinarySemaphore* GetCompletion();
    virtual int32_t Wait(uint32_t timeoutMs) = 0;
    virtual bool IsPending() = 0;
    // The result code of the last execution; copies the sense data out when sense is not null.
    virtual int32_t GetResult(sense_data* sense) = 0;
    virtual int32_t ResetDevice() = 0;

    device* GetDevice() const { return device_; }
    const sense_data& GetSense() const { return sense_; }

protected:
    device* device_;
    int32_t lastCode_ = 0;
    sense_data sense_;
    TesmarBinarySemaphore completion_;
};

class win_command : public base_command {
public:
    using base_command::base_command;
};

// A command of the recording module's transport: an execute request block handed through the
// module's pass-through.
class ostrel_command : public win_command {
public:
    // First form: the block for direction, buffer and length, timeout unlimited.
    ostrel_command(device* owner, int32_t direction, void* buffer, uint32_t length);
    // Second form: the same with the linked flag.
    ostrel_command(device* owner, int32_t direction, void* buffer, int32_t ignored, uint32_t length);
    ~ostrel_command() override;

    void SetCDB(const uint8_t* bytes, int32_t length) override;
    void GetCDB(uint8_t* out, int32_t* length) override;
    int32_t Execute(uint32_t timeoutMs) override;
    int32_t Send(uint32_t timeoutMs) override;
    int32_t Wait(uint32_t timeoutMs) override;
    bool IsPending() override;
    int32_t GetResult(sense_data* sense) override;
    int32_t ResetDevice() override;
    virtual int32_t Abort();
    virtual void Slot12();

    // The request block as it is sent (tests read its fields).
    const qorvel::SrbExecScsi& GetBlock() const { return *block_; }
    qorvel::SrbExecScsi& GetBlock() { return *block_; }
    uint32_t GetTimeout() const { return timeout_; }

private:
    void FillBlock(void* buffer, uint32_t length, bool secondForm);
    bool IsDataOut() const;
    bool IsDataIn() const;
    void TraceOutgoing();
    void TraceIncoming(int32_t result);

    std::unique_ptr<qorvel::SrbExecScsi> block_;
    // The reset request; kept with the command because the module may complete it later.
    std::unique_ptr<qorvel::SrbExecScsi> resetBlock_;
    uint32_t timeout_ = kTimeoutUnlimited;
    int32_t direction_;
    // The module holds the block: it answered "pending" and the completion has not been seen yet.
    bool pending_ = false;
};

// A command of the system's own burning interface: keeps no CDB and sends nothing.
class imapi_command : public win_command {
public:
    using win_command::win_command;
    void SetCDB(const uint8_t* bytes, int32_t length) override;
    void GetCDB(uint8_t* out, int32_t* length) override;
    int32_t Execute(uint32_t timeoutMs) override;
    int32_t Send(uint32_t timeoutMs) override;
    int32_t Wait(uint32_t timeoutMs) override;
    bool IsPending() override;
    int32_t GetResult(sense_data* sense) override;
    int32_t ResetDevice() override;
};

// What device operations construct on the stack: one concrete command chosen by the kind the device's
// transport reports (5 the module's command, 7 the burning interface's); any other kind raises KV_X
// 'KVer' 1.
class command {
public:
    command(device* owner, int32_t direction, void* buffer, uint32_t length);
    command(device* owner, int32_t direction, void* buffer, int32_t ignored, uint32_t length);
    command(device* owner, int32_t direction, void* buffer, uint32_t length, const uint8_t* cdb,
            int32_t cdbLength);
    command(const command&) = delete;
    command& operator=(const command&) = delete;
    virtual ~command();
    virtual void SetCDB(const uint8_t* bytes, int32_t length);
    virtual void GetCDB(uint8_t* out, int32_t* length);
    virtual int32_t Execute(uint32_t timeoutMs);
    virtual int32_t Send(uint32_t timeoutMs);
    virtual TesmarBinarySemaphore* GetCompletion();
    virtual int32_t Wait(uint32_t timeoutMs);
    virtual bool IsPending();
    virtual int32_t GetResult(sense_data* sense);
    virtual base_command* GetCommand();
    virtual int32_t ResetDevice();

private:
    base_command* concrete_;
};

} // namespace block_device
