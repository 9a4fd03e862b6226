// The DV device manager, its device lists and the machine-wide DV settings.
#include "media/player/DvDeviceManager.h"

#include "base/ByteOrder.h"

#include "media/player/DvDeviceGraph.h"
#include "media/support/HostServices.h"
#include "outside/com/Automation.h"
#include "outside/dshow/Devices.h"
#include "outside/win32/Registry.h"

#include <algorithm>
#include <cstring>

namespace delvar {

// A null class name is replaced by a fixed text, so the copy below never reads through a null
// pointer. A name that fills the array or exceeds it is cut to one byte less than the array's
// size.
NamedRefObject::NamedRefObject(const char* className) {
    const char* name = className != nullptr ? className : "NullClassName";
    std::strncpy(className_, name, sizeof className_ - 1);
}

NamedRefObject::~NamedRefObject() = default;

uint32_t NamedRefObject::AddRef() {
    return uint32_t(++references_);
}

// The count is kept in a local because the object, and with it the member, is gone once it has
// deleted itself; callers must not touch the object after a 0.
uint32_t NamedRefObject::Release() {
    const int32_t left = --references_;
    if (left == 0) delete this;
    return uint32_t(left);
}

// ---- Devices.

CaptureDevice::CaptureDevice(dshow::IMoniker* moniker) : NamedRefObject("CaptureDevice"), moniker_(moniker) {
    if (moniker_ != nullptr) moniker_->AddRef();
}

CaptureDevice::~CaptureDevice() {
    if (moniker_ != nullptr) moniker_->Release();
}

// Each call asks the moniker for a binding and the caller owns what it receives. The output is
// cleared before the moniker check, so a device built without a moniker leaves null there rather
// than an old pointer.
HRESULT CaptureDevice::BindToFilter(const GUID& iid, void** object) const {
    if (object == nullptr) return com::kEPointer;
    *object = nullptr;
    if (moniker_ == nullptr) return com::kEFail;
    return moniker_->BindToObject(nullptr, nullptr, iid, object);
}

// ---- Listeners.

void ListenerList::AddListener(Listener* listener) {
    // The lock is recursive because Notify holds it while calling listeners, which may add or
    // remove listeners on the same thread. Adding a listener twice keeps one entry.
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void ListenerList::RemoveListener(Listener* listener) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

// The lock stays held through the callbacks, so a RemoveListener on another thread waits for the
// round to end. A listener added by a callback is not in the copy and first hears the next
// notification.
void ListenerList::Notify(int32_t code, intptr_t value) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // A copy: a listener may remove itself from within its callback.
    const std::vector<Listener*> listeners = listeners_;
    for (Listener* listener : listeners) listener->OnNotify(*this, code, value);
}

size_t ListenerList::Count() const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return listeners_.size();
}

// ---- The general manager.

CaptureDeviceManager::CaptureDeviceManager(const char* className, uint32_t classDataKey)
    : NamedRefObject(className), classDataKey_(classDataKey) {}

CaptureDeviceManager::~CaptureDeviceManager() {
    ReleaseAll(video_);
    ReleaseAll(audio_);
    // Empties the class data slot, so a later lookup under this key does not find the deleted
    // manager. A key of 0 means the manager has no slot.
    if (classDataKey_ != 0) media::hostlib::SetClassData(classDataKey_, 0);
}

// Gives up the list's own reference on each entry; a device someone else holds a reference on
// outlives the list.
void CaptureDeviceManager::ReleaseAll(std::vector<CaptureDevice*>& list) {
    for (CaptureDevice* device : list) device->Release();
    list.clear();
}

// Appends to the list without clearing it and returns the list's total size, not the number added.
// A list of 2 that gains 3 answers 5, and one whose enumerator cannot be made answers 2.
int32_t CaptureDeviceManager::ListCategory(const GUID& category, std::vector<CaptureDevice*>& list) {
    dshow::ICreateDevEnum* enumerator = nullptr;
    if (com::CoCreateInstance(dshow::kClsidSystemDeviceEnum, nullptr, 1, dshow::kIidICreateDevEnum,
                              reinterpret_cast<void**>(&enumerator)) != com::kSOk ||
        enumerator == nullptr)
        return int32_t(list.size());
    dshow::IEnumMoniker* monikers = nullptr;
    // Compared with S_OK exactly: an empty category answers S_FALSE, which is a success code but
    // comes with no enumerator.
    if (enumerator->CreateClassEnumerator(category, &monikers, 0) == com::kSOk && monikers != nullptr) {
        dshow::IMoniker* moniker = nullptr;
        uint32_t fetched = 0;
        while (monikers->Next(1, &moniker, &fetched) == com::kSOk && fetched == 1) {
            // The device takes its own reference on the moniker, so the loop can release the
            // enumerator's one below. A device whose property bag or name cannot be read is still
            // listed, without a name set here.
            auto* device = new CaptureDevice(moniker);
            dshow::IPropertyBag* bag = nullptr;
            if (moniker->BindToStorage(nullptr, nullptr, dshow::kIidIPropertyBag,
                                       reinterpret_cast<void**>(&bag)) == com::kSOk &&
                bag != nullptr) {
                com::VARIANT name;
                com::VariantInit(&name);
                name.vt = com::kVtBstr;
                if (bag->Read(u"FriendlyName", &name, nullptr) == com::kSOk && name.vt == com::kVtBstr) {
                    // The ANSI form of the name: characters beyond one byte become '?', at most 260 bytes.
                    std::string narrow;
                    // Stops at 259 characters to leave room for a terminator in 260 bytes: a
                    // 300-character name keeps its first 259. A character such as 0xE9 stays one
                    // byte, while 0x4E2D becomes '?'.
                    for (uint32_t i = 0; i < com::SysStringLen(name.bstrVal) && narrow.size() < 259; ++i) {
                        const char16_t c = name.bstrVal[i];
                        narrow.push_back(c < 0x100 ? char(c) : '?');
                    }
                    device->SetName(std::move(narrow));
                }
                // Frees the string the property bag allocated, which is why the name is copied out
                // first.
                com::VariantClear(&name);
                bag->Release();
            }
            moniker->Release();
            list.push_back(device);
        }
        monikers->Release();
    }
    enumerator->Release();
    return int32_t(list.size());
}

// The old entries are released before the new scan, so device pointers obtained earlier without a
// reference must not be used after this call.
int32_t CaptureDeviceManager::Enumerate() {
    ReleaseAll(video_);
    ReleaseAll(audio_);
    return ListCategory(dshow::kCategoryVideoInputDevice, video_) +
           ListCategory(dshow::kCategoryAudioInputDevice, audio_);
}

int32_t CaptureDeviceManager::GetCount() {
    return int32_t(video_.size() + audio_.size());
}

HRESULT CaptureDeviceManager::CreateGraphForFirstDevice(DvDeviceGraph** graph) {
    if (graph != nullptr) *graph = nullptr;
    return com::kENotImpl;
}

HRESULT CaptureDeviceManager::CreateGraph(DvDeviceGraph**) {
    return com::kENotImpl;
}

// The sign is tested before the cast, as -1 would turn into a huge unsigned index. The pointer
// carries no added reference; an index out of range gives null.
CaptureDevice* CaptureDeviceManager::GetVideoDevice(int32_t index) {
    return index >= 0 && size_t(index) < video_.size() ? video_[size_t(index)] : nullptr;
}

CaptureDevice* CaptureDeviceManager::GetAudioDevice(int32_t index) {
    return index >= 0 && size_t(index) < audio_.size() ? audio_[size_t(index)] : nullptr;
}

// A listener that is newly entered holds one reference on the manager. Comparing the counts shows
// whether it was entered, so a repeated registration adds no second reference.
void CaptureDeviceManager::AddListener(ListenerList::Listener* listener) {
    const size_t before = listeners_.Count();
    listeners_.AddListener(listener);
    if (listeners_.Count() != before) AddRef();
}

void CaptureDeviceManager::RemoveListener(ListenerList::Listener* listener) {
    const size_t before = listeners_.Count();
    listeners_.RemoveListener(listener);
    // One reference goes for each entry removed, none for an unknown listener. The last Release
    // may delete the manager, so the loop continues on locals only.
    for (size_t removed = listeners_.Count(); removed < before; ++removed) Release();
}

// ---- The DV manager.

namespace {

constexpr GUID kSubtypeDvsd{0x64737664, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
// The sample size of a 525-line DV frame; ScanDevice takes any other size, such as the 144000
// bytes of a 625-line frame, as the 625 standard.
constexpr uint32_t kDvSamples525 = 120000;

// Whether the device shows 'dvsd' first on one of its output pins (setting its standard then) and may
// be used: it offers transport control, or any DV driver is accepted.
bool ScanDevice(CaptureDevice& device, bool anyDriver) {
    dshow::IBaseFilter* filter = nullptr;
    if (com::Failed(device.BindToFilter(dshow::kIidIBaseFilter, reinterpret_cast<void**>(&filter))) ||
        filter == nullptr)
        return false;
    bool accepted = false;
    dshow::IEnumPins* pins = nullptr;
    if (filter->EnumPins(&pins) == com::kSOk && pins != nullptr) {
        dshow::IPin* pin = nullptr;
        uint32_t fetched = 0;
        bool found = false;
        // The search ends at the first output pin whose first media type is 'dvsd', even when the
        // device is then refused for lacking transport control; later pins are not tried.
        while (!found && pins->Next(1, &pin, &fetched) == com::kSOk && fetched == 1) {
            dshow::PinDirection direction = dshow::kPinInput;
            dshow::IEnumMediaTypes* types = nullptr;
            if (pin->QueryDirection(&direction) == com::kSOk && direction == dshow::kPinOutput &&
                pin->EnumMediaTypes(&types) == com::kSOk && types != nullptr) {
                dshow::MediaType* first = nullptr;
                uint32_t got = 0;
                if (types->Next(1, &first, &got) == com::kSOk && got == 1 && first != nullptr) {
                    if (first->subtype == dshow::Guid{kSubtypeDvsd.data1,
                                                      kSubtypeDvsd.data2,
                                                      kSubtypeDvsd.data3,
                                                      {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}}) {
                        device.SetStandard(first->sampleSize == kDvSamples525 ? kStandard525 : kStandard625);
                        void* transport = nullptr;
                        // With any driver accepted the query is skipped and the pointer stays
                        // null, hence the test before the release. Otherwise the interface is
                        // wanted only as proof that it exists.
                        accepted = anyDriver || filter->QueryInterface(dshow::kIidIAMExtTransport,
                                                                       &transport) == com::kSOk;
                        if (transport != nullptr) static_cast<dshow::IAMExtTransport*>(transport)->Release();
                        found = true;
                    }
                    dshow::DeleteMediaType(first);
                }
                types->Release();
            }
            pin->Release();
        }
        pins->Release();
    }
    filter->Release();
    return accepted;
}

} // namespace

DvDeviceManager::DvDeviceManager() : CaptureDeviceManager("NullClassName", kManagerClassDataKey) {}

DvDeviceManager::~DvDeviceManager() = default;

// Devices are bound and examined without the lock, and only the finished list is swapped in under
// it, so other threads can read the old list during the scan. Only the video category is scanned.
int32_t DvDeviceManager::Enumerate() {
    std::vector<CaptureDevice*> scratch;
    ListCategory(dshow::kCategoryVideoInputDevice, scratch);
    const bool anyDriver = ReadDvSetting("UseAnyDVClassDriver", 0) != 0;
    std::vector<CaptureDevice*> accepted;
    for (CaptureDevice* device : scratch) {
        // Each scratch entry's reference either moves to the accepted list or is released here, so
        // the scratch list needs no cleanup.
        if (ScanDevice(*device, anyDriver))
            accepted.push_back(device);
        else
            device->Release();
    }
    std::vector<CaptureDevice*> previous;
    {
        std::lock_guard<std::recursive_mutex> hold(deviceLock_);
        previous.swap(video_);
        video_ = std::move(accepted);
    }
    // The entries of the previous scan go; graphs hold the filters they bound, not the entries.
    ReleaseAll(previous);
    std::lock_guard<std::recursive_mutex> hold(deviceLock_);
    return int32_t(video_.size());
}

HRESULT DvDeviceManager::CreateGraphForFirstDevice(DvDeviceGraph** graph) {
    if (graph == nullptr) return com::kEPointer;
    *graph = nullptr;
    // Held until the graph has bound its source, so that a rescan on another thread cannot release
    // the first device meanwhile.
    std::lock_guard<std::recursive_mutex> hold(deviceLock_);
    if (video_.empty()) return com::kEOutOfMemory;
    auto* made = new DvDeviceGraph("DvDeviceGraph", this);
    const HRESULT bound = made->AddSources(video_.front(), nullptr);
    if (com::Failed(bound)) {
        // Drops the only reference, which destroys the half-made graph; the caller's pointer stays
        // null.
        made->Release();
        return bound;
    }
    *graph = made;
    return com::kSOk;
}

HRESULT DvDeviceManager::CreateGraph(DvDeviceGraph** graph) {
    if (graph == nullptr) return com::kEPointer;
    *graph = new DvDeviceGraph("DvDeviceGraph", this);
    (*graph)->SetSources(nullptr, nullptr);
    return com::kSOk;
}

// Adds no reference, so the pointer is good only until the next rescan; TakeVideoDevice suits
// longer use.
CaptureDevice* DvDeviceManager::GetVideoDevice(int32_t index) {
    std::lock_guard<std::recursive_mutex> hold(deviceLock_);
    return CaptureDeviceManager::GetVideoDevice(index);
}

CaptureDevice* DvDeviceManager::TakeVideoDevice(int32_t index) {
    std::lock_guard<std::recursive_mutex> hold(deviceLock_);
    CaptureDevice* device = CaptureDeviceManager::GetVideoDevice(index);
    // Taken under the same lock as the lookup, leaving no gap in which a rescan could release the
    // entry. The caller must release it.
    if (device != nullptr) device->AddRef();
    return device;
}

DvDeviceManager* GetDvDeviceManager() {
    static std::mutex lock;
    // Lookup and creation form one step under this lock, so two first callers cannot each make a
    // manager.
    std::lock_guard<std::mutex> hold(lock);
    auto* manager = reinterpret_cast<DvDeviceManager*>(media::hostlib::GetClassData(kManagerClassDataKey));
    if (manager == nullptr) {
        manager = new DvDeviceManager;
        media::hostlib::SetClassData(kManagerClassDataKey, reinterpret_cast<intptr_t>(manager));
        // A host without class data keeps nothing: the manager is then the caller's alone.
        if (media::hostlib::GetClassData(kManagerClassDataKey) != reinterpret_cast<intptr_t>(manager))
            return manager;
    }
    // The creation reference stays with the class data slot and this one is the caller's, so a
    // caller's Release does not destroy the shared manager.
    manager->AddRef();
    return manager;
}

uint32_t ReadDvSetting(const char* name, uint32_t defaultValue) {
    constexpr uint32_t kKeyQueryValue = 0x0001;
    win32::HKey key = nullptr;
    if (win32::RegOpenKeyExA(win32::kHKeyLocalMachine, "Software\\Corvane\\Marquel\\7.0\\Settings\\Tavolen",
                             0, kKeyQueryValue, &key) != 0)
        return defaultValue;
    uint8_t bytes[4] = {};
    uint32_t size = sizeof bytes;
    uint32_t type = 0;
    uint32_t value = defaultValue;
    // The size goes in as the buffer's capacity and comes back as the stored length. A value of
    // another type or length, such as the text "1", leaves the default; the bytes 01 00 00 00 read
    // as 1.
    if (win32::RegQueryValueExA(key, name, nullptr, &type, bytes, &size) == 0 && type == win32::kRegDword &&
        size == 4)
        value = byteorder::GetLE32(bytes);
    win32::RegCloseKey(key);
    return value;
}

} // namespace delvar
