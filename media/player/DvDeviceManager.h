// The process's DV device manager: the DirectShow video-input devices that are DV devices (their first
// output type is 'dvsd' and they offer transport control), the standard each one runs, and the device
// graphs made over them. One manager is shared by every player instance through the host's class data.
#pragma once

#include "outside/com/Com.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace dshow {
struct IMoniker;
}

namespace delvar {

using com::GUID;
using com::HRESULT;

// The counted root of the device objects: one reference at construction; the last Release deletes.
class NamedRefObject {
public:
    explicit NamedRefObject(const char* className = nullptr);
    NamedRefObject(const NamedRefObject&) = delete;
    NamedRefObject& operator=(const NamedRefObject&) = delete;
    virtual ~NamedRefObject();
    virtual uint32_t AddRef();
    virtual uint32_t Release();
    // The name given, or "NullClassName"; at most 259 characters are kept.
    const char* ClassName() const { return className_; }

private:
    std::atomic<int32_t> references_{1};
    char className_[260] = {};
};

// Television standards of devices.
inline constexpr int32_t kStandardUnknown = 0;
inline constexpr int32_t kStandard525 = 1; // 120,000-byte DV samples
inline constexpr int32_t kStandard625 = 2;

// One device of a category: its friendly name (ANSI, empty when the device has none), its moniker
// and, for DV devices, the standard the scan found.
class CaptureDevice final : public NamedRefObject {
public:
    explicit CaptureDevice(dshow::IMoniker* moniker);
    ~CaptureDevice() override;

    // The device's filter (or another interface of it); any failure of the bind is answered.
    HRESULT BindToFilter(const GUID& iid, void** object) const;
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    int32_t Standard() const { return standard_; }
    void SetStandard(int32_t standard) { standard_ = standard; }

private:
    dshow::IMoniker* moniker_;
    std::string name_;
    int32_t standard_ = kStandardUnknown;
};

// Listeners of the device objects. Each listener removes itself before it goes; Notify calls every
// registered one, under the list's lock.
class ListenerList {
public:
    struct Listener {
        virtual void OnNotify(ListenerList& list, int32_t code, intptr_t value) = 0;

    protected:
        ~Listener() = default;
    };
    void AddListener(Listener* listener);
    void RemoveListener(Listener* listener);
    void Notify(int32_t code, intptr_t value);
    size_t Count() const;

private:
    mutable std::recursive_mutex lock_;
    std::vector<Listener*> listeners_;
};

class DvDeviceGraph;

// Codes of the listener list for registrations, which take and give back a reference on the manager.
inline constexpr int32_t kListenerAdded = 1;
inline constexpr int32_t kListenerRemoved = 2;

// The general manager: both device lists of the system's enumerator.
class CaptureDeviceManager : public NamedRefObject {
public:
    CaptureDeviceManager(const char* className, uint32_t classDataKey);
    ~CaptureDeviceManager() override;

    // Empties both lists and lists the video-input and audio-input categories; the total count.
    virtual int32_t Enumerate();
    virtual int32_t GetCount();
    virtual HRESULT CreateGraphForFirstDevice(DvDeviceGraph** graph);
    virtual HRESULT CreateGraph(DvDeviceGraph** graph);
    virtual int32_t Unused1() { return 0; }
    virtual void* GetReserved() { return nullptr; }
    virtual int32_t Unused2() { return 0; }
    // The entry at the index (no reference added), or null past the list.
    virtual CaptureDevice* GetVideoDevice(int32_t index);
    virtual CaptureDevice* GetAudioDevice(int32_t index);

    // Registrations of listeners, each holding a reference on the manager while registered.
    void AddListener(ListenerList::Listener* listener);
    void RemoveListener(ListenerList::Listener* listener);
    ListenerList& Listeners() { return listeners_; }

protected:
    // Lists one category of the system device enumerator into `list` (appending); its size.
    static int32_t ListCategory(const GUID& category, std::vector<CaptureDevice*>& list);
    static void ReleaseAll(std::vector<CaptureDevice*>& list);

    std::vector<CaptureDevice*> video_;
    std::vector<CaptureDevice*> audio_;
    uint32_t classDataKey_;

private:
    ListenerList listeners_;
};

// The DV manager: its video list holds the DV devices only; a device lock guards it against a scan on
// one thread and look-ups or graph making on another. Entries a rescan drops are released: a graph
// keeps the filter it bound, never the entry.
class DvDeviceManager final : public CaptureDeviceManager {
public:
    DvDeviceManager();
    ~DvDeviceManager() override;

    int32_t Enumerate() override;
    int32_t GetCount() override { return Enumerate(); }
    // E_OUTOFMEMORY, and *graph null, without a DV device.
    HRESULT CreateGraphForFirstDevice(DvDeviceGraph** graph) override;
    HRESULT CreateGraph(DvDeviceGraph** graph) override;
    CaptureDevice* GetVideoDevice(int32_t index) override;
    // The entry with a reference of the caller's, or null.
    CaptureDevice* TakeVideoDevice(int32_t index);

private:
    std::recursive_mutex deviceLock_;
};

// 'VMGR', the class-data key of the manager.
inline constexpr uint32_t kManagerClassDataKey = 0x52474D56;

// The process's manager with one more reference for the caller; made and published on first use.
// Null when it cannot be made.
DvDeviceManager* GetDvDeviceManager();

// A DWORD of the machine-wide DV settings under "…\Settings\Tavolen"; the default when the key or
// the value is missing.
uint32_t ReadDvSetting(const char* name, uint32_t defaultValue);

} // namespace delvar
