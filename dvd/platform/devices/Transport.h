// Transports that carry device commands to drives, the bus objects that find them, the process-wide
// pass-through layer and the handle on the disc-recording module's device manager.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

struct ICdxDeviceMgr;
struct ICdxDeviceInfo;
struct ICdxLog;

namespace qorvel {
struct SrbHaInquiry;
}

namespace block_device {

struct device_address;
class base_command;

// One transport kind's way to a drive. A transport made with a kind owns one concrete transport of
// that kind and forwards every operation to it; the concrete transports derive from this class too.
class transport {
public:
    // Kind 0 stands for the default kind 5; kinds 1 and 5 make the module's transport, 6 the Primo
    // placeholder, 7 the IMAPI placeholder; any other kind raises "Invalid transport!"
    // (KV_X 'DVer' -1).
    explicit transport(int32_t kind);
    transport(const transport&) = delete;
    transport& operator=(const transport&) = delete;
    virtual ~transport();

    // The kind the transport serves (5 for the kinds 1 and 5).
    virtual int32_t GetKind(); // 0
    // Hands a command's request to the drive; answers what the layer below answered.
    virtual int32_t Send(base_command& cmd, uint32_t timeoutMs); // 1
    // INQUIRY of the unit at an address into 36 bytes; the command's result code. Raises KV_X
    // 'KVer' 1 when there is no concrete transport.
    virtual int32_t Inquiry(const device_address& address, uint8_t* buffer); // 2
    // Number of buses (host adapters) this kind reaches.
    virtual uint16_t BusCount(); // 3

protected:
    // For the concrete transports: holds no further transport.
    struct concrete_tag {};
    explicit transport(concrete_tag) {}

private:
    std::unique_ptr<transport> concrete_;
};

// Makes the concrete transport of a kind (1 and 5 the module's, 6, 7); any other kind raises the
// plain text exception "No such Win Transport".
std::unique_ptr<transport> CreateWinTransport(int32_t kind);

class win_transport : public transport {
public:
    win_transport() : transport(concrete_tag{}) {}
};

// Kind 5: request blocks through the disc-recording module's pass-through.
class ostrel_transport : public win_transport {
public:
    int32_t GetKind() override;
    int32_t Send(base_command& cmd, uint32_t timeoutMs) override;
    // Raises "ASPI Library not available." (KV_X 'DVer' 1) when the pass-through layer is not.
    int32_t Inquiry(const device_address& address, uint8_t* buffer) override;
    // The host adapter count; 0 without a CD-ROM drive letter.
    uint16_t BusCount() override;
};

// Kind 6: a placeholder that reaches no drive; no command can be built for it.
class primo_transport : public win_transport {
public:
    int32_t GetKind() override;
    int32_t Send(base_command& cmd, uint32_t timeoutMs) override;
    int32_t Inquiry(const device_address& address, uint8_t* buffer) override;
    uint16_t BusCount() override;
};

// Kind 7: a placeholder whose commands send nothing and succeed.
class imapi_transport : public win_transport {
public:
    int32_t GetKind() override;
    int32_t Send(base_command& cmd, uint32_t timeoutMs) override;
    int32_t Inquiry(const device_address& address, uint8_t* buffer) override;
    uint16_t BusCount() override;
};

// What a bus (host adapter) tells of itself.
class pure_bus {
public:
    virtual ~pure_bus() = default;
    // Highest target index on the bus; -1 when it has none.
    virtual int32_t MaxUnit() = 0;      // 0
    virtual bool IsPresent() = 0;       // 1
    virtual int32_t GetKind() = 0;      // 2
    virtual std::string GetName() = 0;  // 3
    virtual uint32_t MaxTransfer() = 0; // 4
    // BusCount of the default kind - 1.
    virtual int32_t LastBusIndex() = 0; // 5
};

// A bus of one kind: holds the adapter index, the kind and (for the bus made for an address) the
// kind's own bus, to which it forwards the unit count, presence and transfer limit.
class win_bus : public pure_bus {
public:
    // For an address of kind 5, 6 or 7; any other kind raises KV_X 'KVer' 1.
    explicit win_bus(const device_address& address);
    ~win_bus() override;

    int32_t MaxUnit() override;
    bool IsPresent() override;
    int32_t GetKind() override;
    // The kind name: "ASPI", "Ostrel", "Primo", "IMAPI" or "Unknown", a blank and the last decimal
    // digit of the adapter index ("Ostrel 0").
    std::string GetName() override;
    uint32_t MaxTransfer() override;
    int32_t LastBusIndex() override;

    int32_t GetAdapter() const { return adapter_; }
    // The kind's own bus; null in a kind bus.
    win_bus* GetKindBus() const { return kindBus_.get(); }

protected:
    // For the kind buses: holds no further bus.
    win_bus(int32_t adapter, int32_t kind);

private:
    int32_t adapter_;
    int32_t kind_;
    std::unique_ptr<win_bus> kindBus_;
};

// Kind 5: a host adapter of the pass-through layer, answered by the adapter inquiry. The unit
// count, the name and the transfer limit raise KV_X 'OSer' with the inquiry's answer when it fails.
class ostrel_bus : public win_bus {
public:
    explicit ostrel_bus(int32_t adapter);
    // Maximum targets - 1, or 15 when the adapter reports 0.
    int32_t MaxUnit() override;
    bool IsPresent() override;
    // The adapter identifier text.
    std::string GetName() override;
    // Bytes 46-49 of the inquiry, little-endian.
    uint32_t MaxTransfer() override;

private:
    void Inquire(qorvel::SrbHaInquiry& block);
};

// Kind 6: 64 units, never present.
class primo_bus : public win_bus {
public:
    explicit primo_bus(int32_t adapter);
    int32_t MaxUnit() override;
    bool IsPresent() override;
    uint32_t MaxTransfer() override;
};

// Kind 7: no units, never present.
class imapi_bus : public win_bus {
public:
    explicit imapi_bus(int32_t adapter);
    int32_t MaxUnit() override;
    bool IsPresent() override;
    uint32_t MaxTransfer() override;
};

// The bus of an address: owns one win_bus and forwards to it.
class bus : public pure_bus {
public:
    explicit bus(const device_address& address);
    ~bus() override;
    int32_t MaxUnit() override;
    bool IsPresent() override;
    int32_t GetKind() override;
    std::string GetName() override;
    uint32_t MaxTransfer() override;
    int32_t LastBusIndex() override;

private:
    std::unique_ptr<win_bus> bus_;
};

// The process-wide pass-through layer: request blocks go to the disc-recording module. Made on
// first use, destroyed at exit.
class CASPILibrary {
public:
    // What constructing the layer raises when it cannot be made: "WINASPI Exception" and a code.
    class CASPIException : public std::runtime_error {
    public:
        explicit CASPIException(int32_t code) : std::runtime_error("WINASPI Exception"), code_(code) {}
        int32_t GetCode() const { return code_; }

    private:
        int32_t code_;
    };

    static CASPILibrary& Instance();

    CASPILibrary();
    CASPILibrary(const CASPILibrary&) = delete;
    CASPILibrary& operator=(const CASPILibrary&) = delete;
    virtual ~CASPILibrary();

    bool IsAvailable() const;
    // Hands a request block (any of the layer's blocks, header first) to the module's pass-through
    // and answers its request status. A failed module call raises com::_com_error.
    int32_t SendCommand(void* block);
    // Host adapter inquiry of an adapter into block: 0 when complete, else the request status.
    // Raises "ASPI Library not available" (KV_X 'DVer' 1) when the layer is unavailable.
    int32_t HostAdapterInquiry(qorvel::SrbHaInquiry& block, uint8_t adapter);
    // 0 without a CD-ROM drive letter (and then nothing is asked); else the adapter count of
    // adapter 0's inquiry. An inquiry error raises KV_X 'OSer' with its answer.
    uint16_t HostAdapterCount();

    // Makes the layer available or not, for tests of the refusals.
    void SetAvailableForTesting(bool available);

private:
    bool available_;
};

// A handle over the disc-recording module's process-wide log and device manager, made on first use.
// Creation and initialisation failures raise block_device::text_exception; failed calls of the
// module raise com::_com_error. Thread-safe.
class OstrelDeviceManager {
public:
    OstrelDeviceManager() = default;
    // Releases nothing.
    virtual ~OstrelDeviceManager();

    // The device manager; a borrowed pointer that stays valid until Reset.
    ICdxDeviceMgr* GetDeviceManager();
    ICdxLog* GetLog();
    // Entries of the module's device list (entry 0 included).
    int32_t DeviceCount();
    // Entry index of the list, as a new reference the caller releases. An index above the count
    // raises the engine message -27807 'DVer' "Index out of Range".
    void GetDevice(int32_t index, ICdxDeviceInfo** info);

    // Releases the device manager and the log and forgets both.
    static void Reset();
};

} // namespace block_device
