// Block devices: optical recorders and tape drives driven by SCSI/MMC commands, their addresses, how
// they are found, and the recordable-device base with its write-speed lists.
#pragma once

#include "dvd/tree/diagnostics/KV_X.h"

#include <cstdint>
#include <memory>
#include <vector>

struct ICdxDeviceInfo;

namespace block_device {

class transport;
class command;

// Transport kinds.
inline constexpr int32_t kTransportAspi = 1;
inline constexpr int32_t kTransportOstrel = 5; // the disc-recording module; the default
inline constexpr int32_t kTransportPrimo = 6;
inline constexpr int32_t kTransportImapi = 7;

// Which transport, host adapter, target and logical unit; passed and stored by value.
struct device_address {
    int32_t kind = -1;       // 0 means the default kind (5)
    int16_t hostAdapter = 0; // bus index from 0
    uint8_t target = 0;
    uint8_t lun = 0;
};
bool operator==(const device_address& a, const device_address& b);

inline constexpr int kInquiryBytes = 36;

// An engine exception raised by the recorder's cache flush and the feature reader; same data and
// operations as KV_X.
class io_exception : public KV_X {
public:
    io_exception(uint32_t domain, int32_t code);
    explicit io_exception(const KV_X& other);
};

// A drive reached through a transport. The slots keep the order of the device interface that the
// recorder and the tape device derive from.
class device {
public:
    // The default device: address {-1, 0, 0, 0}, zero inquiry, no transport.
    device();
    // Opens the device at an address: creates the transport of its kind and reads INQUIRY into the
    // inquiry data; a non-zero result raises KV_X 'OSer' with it.
    explicit device(const device_address& address);
    // From address and inquiry data: creates the transport, sends nothing.
    device(const device_address& address, const uint8_t* inquiry);
    // A new transport of the kind the source's transport reports.
    device(const device& other);
    // Copies address, inquiry, block length and capacity; a new transport of the address's kind.
    device& operator=(const device& other);

    // Same as device(address), for the callers that open a device chosen by address.
    static std::unique_ptr<device> OpenDevice(const device_address& address);

    virtual ~device();                                                   // 0
    virtual const char* GetText1();                                      // 1: null
    virtual const char* GetText2();                                      // 2: null
    virtual const char* GetText3();                                      // 3: null
    virtual int32_t GetClassConstant();                                  // 4: -1
    virtual const device_address* GetAddress();                          // 5
    virtual const uint8_t* GetInquiry();                                 // 6: 36 bytes
    virtual transport* GetTransport();                                   // 7
    virtual int32_t TestUnitReady();                                     // 8: status code, never raises
    virtual void SetBlockLength(int32_t length);                         // 9
    virtual int32_t GetBlockLength();                                    // 10
    virtual int32_t GetCapacity();                                       // 11
    virtual void ModeSense(uint8_t page, void* buffer, uint16_t length); // 12
    virtual void RequestSense(void* buffer, uint8_t length);             // 13
    virtual int32_t ResetDevice();                                       // 14
    virtual int32_t GetFujiFlag();                                       // 15
    virtual void SetFujiFlag(int32_t value);                             // 16
    virtual void FormatRead(command& cmd, int32_t bytes, uint32_t lba);  // 17
    virtual void FormatWrite(command& cmd, int32_t bytes, uint32_t lba); // 18
    virtual void ReadLinked(int32_t bytes, void* buffer, int32_t ignored, uint32_t lba);        // 19
    virtual void Read(int32_t bytes, void* buffer, uint32_t lba);                               // 20
    virtual void WriteLinked(int32_t bytes, const void* buffer, int32_t ignored, uint32_t lba); // 21
    virtual void Write(int32_t bytes, const void* buffer, uint32_t lba);                        // 22
    virtual void ReadCapacity();                                                                // 23
    virtual bool ExecuteCommand(command& cmd);                                                  // 24
    virtual void CheckResult(int32_t code);                                                     // 25
    virtual void ReadCapacityFromModeSense();                                                   // 26
    virtual void ReadCapacity10();                                                              // 27

protected:
    int32_t blockLength_ = -1;
    int32_t capacity_ = -1;
    device_address address_;
    uint8_t inquiry_[kInquiryBytes] = {};
    std::unique_ptr<transport> transport_;
    int32_t fujiFlag_ = -1;
};

// A device that records: four lists of write speeds. List A holds multiples of the single CD speed
// and is what speed_iterator walks; list D holds kilobytes per second.
class record_device : public device {
public:
    record_device(const device_address& address, const uint8_t* inquiry);

    class speed_iterator {
    public:
        speed_iterator(const record_device* owner, int32_t index) : index_(index), owner_(owner) {}
        virtual ~speed_iterator() = default;
        speed_iterator(const speed_iterator&) = default;
        speed_iterator& operator=(const speed_iterator&) = default;
        int32_t operator*() const;
        // Raises "Iterator error" (KV_X 'DVer' 1) when the index passes the list's end.
        speed_iterator& Next();
        bool operator==(const speed_iterator& other) const { return index_ == other.index_; }
        bool operator!=(const speed_iterator& other) const { return index_ != other.index_; }
        int32_t GetIndex() const { return index_; }

    private:
        int32_t index_;
        const record_device* owner_;
    };

    speed_iterator SpeedsBegin() const { return speed_iterator(this, 0); }
    speed_iterator SpeedsEnd() const { return speed_iterator(this, int32_t(speedsA_.size())); }

    std::vector<int32_t>& SpeedListA() { return speedsA_; }
    std::vector<int32_t>& SpeedListB() { return speedsB_; }
    std::vector<int32_t>& SpeedListC() { return speedsC_; }
    std::vector<int32_t>& SpeedListD() { return speedsD_; }
    const std::vector<int32_t>& SpeedListA() const { return speedsA_; }
    const std::vector<int32_t>& SpeedListD() const { return speedsD_; }

private:
    std::vector<int32_t> speedsA_, speedsB_, speedsC_, speedsD_;
};

// A recorder reached through the command transport.
class win_device : public record_device {
public:
    using record_device::record_device;
    int32_t GetClassConstant() override; // 64
    int32_t GetCapacity() override;      // -1 without asking
};

// A recorder the disc-recording module also knows; list A comes from the module's write speeds.
class ostrel_device : public win_device {
public:
    ostrel_device(const device_address& address, const uint8_t* inquiry);
    int32_t GetCapacity() override; // raises "Capacity not supported." (KV_X 'DVer' 1)
};

// Walks the units of one transport kind; holds at most one device.
class device_iterator {
public:
    device_iterator();
    device_iterator(const device_iterator&) = delete;
    device_iterator& operator=(const device_iterator&) = delete;
    ~device_iterator();

    static std::unique_ptr<device_iterator> Begin(int32_t kind);
    static std::unique_ptr<device_iterator> End(int32_t kind);
    void Advance();
    // A copy of the current device; null when there is none.
    std::unique_ptr<device> GetDevice() const;
    const device_address& GetPosition() const { return position_; }
    // Equal when kind, adapter, target and lun are equal.
    bool operator==(const device_iterator& other) const;
    bool operator!=(const device_iterator& other) const { return !(*this == other); }

private:
    std::unique_ptr<device> device_;
    device_address position_;
};

// Every device reachable through the default kind, as copies.
class device_manager {
public:
    device_manager();
    virtual ~device_manager();
    size_t size() const { return devices_.size(); }
    device& operator[](size_t index) { return *devices_[index]; }

private:
    std::vector<std::unique_ptr<device>> devices_;
};

// The kind the device's transport reports (5 for addresses of kind 1 or 5, else 6 or 7).
int32_t GetTransportKind(device& dev);
// Drive letters a: to z: of a system drive type (5: CD-ROM).
int32_t CountDrivesOfType(uint32_t type);
// Queries over the recording module's device list; "Unknown Transport" (plain text exception) for a
// device whose kind is neither 5 nor 7.
bool IsModuleCDWriter(device& dev);
bool IsModuleWriter(device& dev);
// Whether the module's list entry of the device says it is virtual: a recorder without mechanism (an
// image recorder, a simulated drive) whose state changes only with the commands it is sent, so that a
// wait before polling it again changes nothing and is left out. False for a device the list does not
// hold, of another transport, or when the module cannot be asked.
bool IsModuleVirtualDevice(device& dev);
// The drive letter (lDriveLetter: 0 for A:, -1 when the module cannot tell) of the module's first
// list entry with the device's host adapter and target; false, letter unchanged, when the list has
// no such entry. Failed module calls raise as the module layer does.
bool GetModuleDriveLetter(device& dev, int32_t& letter);
// The index of the module's first list entry (from 1) with the address's host adapter and target,
// and that entry as a new reference in *info that the caller releases; -1 and null when the list has
// none. Failed module calls raise as the module layer does.
int32_t FindModuleDevice(const device_address& address, ICdxDeviceInfo** info);
// The process-wide default device the session layer copies the chosen device into.
device& GetDefaultDevice();

// A plain text exception ("Unknown Transport", "Unable to initialize Log interface", ...) that callers
// catch with a catch-all; not a KV_X.
class text_exception : public std::exception {
public:
    explicit text_exception(const char* text) : text_(text) {}
    const char* what() const noexcept override { return text_; }

private:
    const char* text_;
};

} // namespace block_device
