// The system device enumerator, device monikers and property bags, and the simulated DV camcorder.
#include "outside/dshow/Devices.h"

#include "outside/com/Automation.h"
#include "outside/com/CountedObject.h"
#include "outside/dshow/BaseClasses.h"
#include "outside/dshow/MediaSubtypes.h"
#include "outside/dshow/SystemFilters.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>

namespace dshow {

namespace {

// A device with the further texts of its bag.
struct StoredDevice {
    DeviceEntry entry;
    DeviceValues values;
};

struct DeviceTables {
    // Guards every other field here. Streaming threads and the calling test both reach the tables,
    // so no field is read or written without it.
    std::mutex lock;
    // One condition serves three waits: decks waiting for their turn, a test waiting for a parked
    // sample, and a test waiting for a count. Wake-ups therefore use notify_all, since notify_one
    // could wake a waiter whose condition is still false.
    std::condition_variable recorded;
    std::vector<std::pair<GUID, StoredDevice>> devices;
    std::vector<std::vector<uint8_t>> commands;
    // Counts the samples of all decks together since the last ClearDevices, unlike the deck's own
    // received_.
    int32_t samples = 0;
    std::vector<SampleTimes> times; // of the samples the decks received, in order
    // Samples paced decks may still take, and whether they take freely again.
    int32_t allowance = 0;
    bool unpaced = false;
    // Samples waiting at paced decks' inputs for their turn.
    int32_t waiting = 0;
};

// The tables are built on first use, so devices can be added during static initialisation,
// whatever the order of the source files.
DeviceTables& Devices() {
    static DeviceTables tables;
    return tables;
}

class PropertyBag final : public com::CountedObject<IPropertyBag> {
public:
    PropertyBag(bool hasName, std::string name, DeviceValues values)
        : hasName_(hasName), name_(std::move(name)), values_(std::move(values)) {}
    HRESULT Read(const char16_t* name, com::VARIANT* value, void*) override {
        if (name == nullptr || value == nullptr) return com::kEPointer;
        const std::u16string asked(name);
        // The friendly name takes precedence over a value stored under the same key. With hasName_
        // false the search still goes through values_, and a name missing from both gives
        // kEInvalidArg, which is how a device without a name shows itself.
        const std::string* text = hasName_ && asked == u"FriendlyName" ? &name_ : nullptr;
        // The null test on text makes the first matching entry win.
        for (const auto& [key, held] : values_)
            if (text == nullptr && std::u16string(key.begin(), key.end()) == asked) text = &held;
        if (text == nullptr) return com::kEInvalidArg;
        const std::u16string wide(text->begin(), text->end()); // device texts here are ASCII
        value->vt = com::kVtBstr;
        value->bstrVal = com::SysAllocString(wide.c_str());
        return com::kSOk;
    }

protected:
    const GUID& InterfaceId() const override { return kIidIPropertyBag; }

private:
    bool hasName_;
    std::string name_;
    DeviceValues values_;
};

class DeviceMoniker final : public com::CountedObject<IMoniker> {
public:
    explicit DeviceMoniker(StoredDevice device)
        : entry_(std::move(device.entry)), values_(std::move(device.values)) {}
    HRESULT BindToObject(void*, IMoniker*, const GUID& iid, void** object) override {
        if (object == nullptr) return com::kEPointer;
        *object = nullptr;
        // Each bind calls the maker again. A device with no maker, or whose maker gives null, can
        // be listed and its bag read, but binding to it fails.
        IBaseFilter* filter = entry_.makeFilter ? entry_.makeFilter() : nullptr;
        if (filter == nullptr) return com::kEFail;
        const HRESULT answer = filter->QueryInterface(iid, object);
        // Drops the maker's reference. After a successful query the caller's reference keeps the
        // filter alive; after a failed one this release lets it go.
        filter->Release();
        return answer;
    }
    HRESULT BindToStorage(void*, IMoniker*, const GUID& iid, void** object) override {
        if (object == nullptr) return com::kEPointer;
        *object = nullptr;
        if (iid != kIidIPropertyBag) return com::kENoInterface;
        *object = static_cast<IPropertyBag*>(new PropertyBag(entry_.hasName, entry_.friendlyName, values_));
        return com::kSOk;
    }

protected:
    const GUID& InterfaceId() const override { return kIidIMoniker; }

private:
    DeviceEntry entry_;
    DeviceValues values_;
};

class MonikerList final : public com::CountedObject<IEnumMoniker> {
public:
    // The list owns its copy of the entries, so adding or clearing devices later does not change
    // an enumeration under way.
    explicit MonikerList(std::vector<StoredDevice> entries) : entries_(std::move(entries)) {}
    HRESULT Next(uint32_t count, IMoniker** monikers, uint32_t* fetched) override {
        if (monikers == nullptr) return com::kEPointer;
        uint32_t given = 0;
        // With three devices and a count of 2, the first call gives two monikers and kSOk; the
        // second gives one and kSFalse, with fetched set to 1. The caller must release each
        // moniker it gets.
        while (given < count && next_ < entries_.size())
            monikers[given++] = new DeviceMoniker(entries_[next_++]);
        if (fetched != nullptr) *fetched = given;
        return given == count ? com::kSOk : com::kSFalse;
    }
    HRESULT Reset() override {
        next_ = 0;
        return com::kSOk;
    }

protected:
    const GUID& InterfaceId() const override { return kIidIEnumMoniker; }

private:
    std::vector<StoredDevice> entries_;
    size_t next_ = 0;
};

class SystemDeviceEnum final : public com::CountedObject<ICreateDevEnum> {
public:
    HRESULT CreateClassEnumerator(const GUID& category, IEnumMoniker** enumerator, uint32_t) override {
        if (enumerator == nullptr) return com::kEPointer;
        *enumerator = nullptr;
        std::vector<StoredDevice> entries;
        {
            // The lock is held only while the matching entries are copied, in the order they were
            // added.
            DeviceTables& tables = Devices();
            std::lock_guard<std::mutex> hold(tables.lock);
            for (const auto& [of, entry] : tables.devices)
                if (of == category) entries.push_back(entry);
        }
        // An empty category is a success code with a null enumerator, so callers must test the
        // pointer or compare with kSOk; checking for failure alone is not enough.
        if (entries.empty()) return com::kSFalse;
        *enumerator = new MonikerList(std::move(entries));
        return com::kSOk;
    }

protected:
    const GUID& InterfaceId() const override { return kIidICreateDevEnum; }
};

// The new object starts with one reference, held here. Releasing it after the query leaves the
// caller as sole owner, or destroys the object if the interface was not found.
HRESULT CreateSystemDeviceEnum(const GUID& iid, void** object) {
    auto* made = new SystemDeviceEnum;
    const HRESULT answer = made->QueryInterface(iid, object);
    made->Release();
    return answer;
}

// ---- The camcorder.

constexpr GUID kClsidSimulatedCamcorder{
    0x5E1C0A11, 0x7D4B, 0x4C2E, {0x9A, 0x31, 0x60, 0x2B, 0x7E, 0x11, 0xD0, 0x15}};

class Camcorder;

// The deck's output pin. It plays the script's frames as fixed-size samples. Both bases declare
// the IUnknown methods, so the overrides below send them to CSourceStream and the pin keeps a
// single reference count.
class CamcorderStream final : public CSourceStream, public IAMStreamConfig {
public:
    CamcorderStream(HRESULT* result, Camcorder* filter, const CamcorderScript& script);
    HRESULT QueryInterface(const GUID& iid, void** object) override {
        return CSourceStream::QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return CSourceStream::AddRef(); }
    uint32_t Release() override { return CSourceStream::Release(); }
    // The cast matters: the interface is a second base at its own offset, and a void pointer to
    // the pin itself would lead to the wrong function table.
    void* FindPinInterface(const GUID& iid) override {
        return iid == kIidIAMStreamConfig ? static_cast<IAMStreamConfig*>(this) : nullptr;
    }
    // Only checks the type and stores nothing, so GetFormat goes on reporting the scripted type
    // afterwards.
    HRESULT SetFormat(const MediaType* type) override {
        if (type == nullptr) return com::kEPointer;
        return CheckMediaType(*type);
    }
    HRESULT GetFormat(MediaType** type) override {
        if (type == nullptr) return com::kEPointer;
        MediaType made;
        GetMediaType(0, &made);
        *type = CreateMediaType(made);
        return com::kSOk;
    }
    HRESULT GetMediaType(int32_t position, MediaType* type) override;
    // Looks at the subtype alone; the major type is not compared here, whereas the deck's input
    // pin requires both to match.
    HRESULT CheckMediaType(const MediaType& type) override {
        return type.subtype == FourCCSubtype(0x64737664) ? com::kSOk : com::kEFail;
    }
    HRESULT DecideBufferSize(CMemAllocator* allocator, AllocatorProperties* request) override {
        if (allocator == nullptr || request == nullptr) return com::kEPointer;
        request->buffers = 2;
        request->bufferSize = int32_t(sampleSize_);
        AllocatorProperties actual;
        const HRESULT set = allocator->SetProperties(*request, &actual);
        if (com::Failed(set)) return set;
        // The allocator may settle on other values than those requested. A smaller buffer is
        // refused here because FillBuffer could not fit a whole sample in it.
        return actual.bufferSize < request->bufferSize ? com::kEFail : com::kSOk;
    }

protected:
    HRESULT FillBuffer(CMediaSample* sample) override;

private:
    Camcorder* deck_;
    uint32_t sampleSize_;
    bool typeWithoutSampleSize_;
    int32_t lostAfter_;
    bool playOnce_;
    std::vector<uint8_t> frames_;
    size_t next_ = 0;
    int64_t count_ = 0;
};

// The deck is its own reference clock, on the stand-in's reference time (100-ns units).
class Camcorder final : public CSource, public IAMExtTransport, public IReferenceClock {
public:
    explicit Camcorder(const CamcorderScript& script)
        : CSource("Simulated DV Camcorder", nullptr, kClsidSimulatedCamcorder), script_(script) {
        std::lock_guard hold(*pStateLock());
        HRESULT made = com::kSOk;
        AddPin(std::make_unique<CamcorderStream>(&made, this, script_));
        AddPin(kPinInput, u"DV A/V In");
    }
    bool AcceptsType(const BasePin& pin, const MediaType& type) override {
        // The deck takes interleaved DV only.
        if (pin.Direction() == kPinInput)
            return type.majorType == kMediaTypeInterleaved && type.subtype == FourCCSubtype(0x64737664);
        return CSource::AcceptsType(pin, type);
    }
    // What the deck records: each sample's bytes appended to the raw DV file.
    HRESULT Receive(BasePin&, const StreamSample& sample) override {
        // With an allowance of 1 and two samples arriving, the first passes and brings the
        // allowance to 0, and the second waits for LetCamcordersTake. After the time limit the
        // sample is recorded anyway, without using up any allowance.
        if (script_.pacedByTest) {
            // A deck on its own frame clock: the sample waits for its turn (at most 20 s of real
            // time, so that a test that forgets to let it through cannot hang).
            DeviceTables& tables = Devices();
            std::unique_lock<std::mutex> hold(tables.lock);
            // Counted and announced before the wait, so WaitForSampleAtCamcorder can see the
            // parked sample. If the sample may pass at once, the lock is not released in between
            // and no other thread sees this count.
            ++tables.waiting;
            tables.recorded.notify_all();
            tables.recorded.wait_for(hold, std::chrono::seconds(20),
                                     [&] { return tables.unpaced || tables.allowance > 0; });
            --tables.waiting;
            if (tables.allowance > 0) --tables.allowance;
        }
        if (!script_.recordPath.empty() && sample.data != nullptr && sample.size > 0) {
            // Written and closed before the sample is counted below, so a test woken by the count
            // finds the bytes already in the file.
            std::ofstream out(script_.recordPath, std::ios::binary | std::ios::app);
            out.write(reinterpret_cast<const char*>(sample.data), sample.size);
        }
        DeviceTables& tables = Devices();
        {
            std::lock_guard<std::mutex> hold(tables.lock);
            ++tables.samples;
            // A sample without times still gets an entry, which keeps the index in times equal to
            // the order of arrival.
            tables.times.push_back(sample.hasTimes ? SampleTimes{sample.time, sample.stop}
                                                   : SampleTimes{-1, -1});
        }
        tables.recorded.notify_all();
        // The equality makes the abort event fire once, right after the given sample of this deck.
        // Counting starts at 1, so a setting of 0 never fires.
        if (++received_ == script_.abortAfterSamples && Context() != nullptr)
            Context()->Notify(kEcErrorAbort, intptr_t(script_.abortResult));
        return com::kSOk;
    }
    void EndOfStream(BasePin&) override {}
    HRESULT TryStartStreaming(StreamContext& context) override {
        // With refusedStarts at 2, the first two attempts fail and the third reaches the base
        // class. The count is never reset, so later starts are not refused.
        if (refused_ < script_.refusedStarts) {
            ++refused_;
            return com::kEFail;
        }
        return CSource::TryStartStreaming(context);
    }
    HRESULT GetTime(int64_t* time) override {
        if (time == nullptr) return com::kEPointer;
        *time = ReferenceTime();
        return com::kSOk;
    }
    HRESULT QueryInterface(const GUID& iid, void** object) override {
        return CSource::QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return CSource::AddRef(); }
    uint32_t Release() override { return CSource::Release(); }
    // A deck scripted without transport answers null for that interface directly, without asking
    // the base class.
    void* FindInterface(const GUID& iid) override {
        if (iid == kIidIAMExtTransport)
            return script_.transport ? static_cast<IAMExtTransport*>(this) : nullptr;
        if (iid == kIidIReferenceClock) return static_cast<IReferenceClock*>(this);
        return CSource::FindInterface(iid);
    }

    HRESULT GetTransportBasicParameters(int32_t parameter, int32_t* value, uint8_t** data) override {
        if (parameter != kExtTransportRawCommand) return com::kENotImpl;
        if (value == nullptr || data == nullptr || *data == nullptr || *value <= 0) return com::kEPointer;
        const std::vector<uint8_t> command(*data, *data + *value);
        {
            DeviceTables& tables = Devices();
            std::lock_guard<std::mutex> hold(tables.lock);
            // Recorded before the scripted result is looked at, so commands that are answered with
            // a failure also show up in CamcorderCommands.
            tables.commands.push_back(command);
        }
        if (script_.commandResult != 0) return script_.commandResult;
        const std::vector<uint8_t>* response = &script_.defaultResponse;
        // The loop runs on after a match, so the last equal entry would win; a command with no
        // entry gets the default response.
        for (const auto& [asked, answer] : script_.responses)
            if (asked == command) response = &answer;
        // The response takes the command's place, cut or zero-filled to its length.
        for (int32_t i = 0; i < *value; ++i)
            (*data)[i] = size_t(i) < response->size() ? (*response)[size_t(i)] : 0;
        return com::kSOk;
    }

private:
    // Streaming is stopped while the deck's own members still exist, because the stream reaches
    // back to the deck through deck_ when it fills samples.
    ~Camcorder() override { StopStreaming(); }
    CamcorderScript script_;
    std::atomic<int32_t> received_{0};
    int32_t refused_ = 0;
};

CamcorderStream::CamcorderStream(HRESULT* result, Camcorder* filter, const CamcorderScript& script)
    : CSourceStream("Simulated DV Camcorder stream", result, filter, u"DV A/V Out"), deck_(filter),
      sampleSize_(script.sampleSize), typeWithoutSampleSize_(script.typeWithoutSampleSize),
      lostAfter_(script.lostAfterFrames), playOnce_(script.playOnce), frames_(script.frames) {}

HRESULT CamcorderStream::GetMediaType(int32_t position, MediaType* type) {
    if (position < 0) return com::kEInvalidArg;
    if (position > 0) return HRESULT(0x00040103); // VFW_S_NO_MORE_ITEMS
    *type = MediaType{};
    type->majorType = kMediaTypeInterleaved;
    type->subtype = FourCCSubtype(0x64737664); // 'dvsd'
    type->fixedSizeSamples = 1;
    // Only the advertised size becomes 0; buffers and samples still use sampleSize_.
    type->sampleSize = typeWithoutSampleSize_ ? 0 : sampleSize_;
    return com::kSOk;
}

HRESULT CamcorderStream::FillBuffer(CMediaSample* sample) {
    // Without one whole frame there is nothing to play. This check also guarantees that a copy
    // from offset 0 after the wrap below stays inside frames_.
    if (frames_.size() < sampleSize_ || sampleSize_ == 0) return com::kSFalse;
    uint8_t* bytes = nullptr;
    sample->GetPointer(&bytes);
    if (size_t(sample->GetSize()) < sampleSize_) return com::kEFail;
    // With 10 bytes of frames and a sample size of 4, offsets 0 and 4 are played, then 8 + 4
    // exceeds 10 and play restarts at 0 or ends. The trailing 2 bytes are never sent.
    if (next_ + sampleSize_ > frames_.size()) {
        if (playOnce_) return com::kSFalse;
        next_ = 0;
    }
    std::memcpy(bytes, frames_.data() + next_, sampleSize_);
    next_ += sampleSize_;
    sample->SetActualDataLength(int32_t(sampleSize_));
    // 100-ns units at 29.97 or 25 frames per second.
    const int64_t duration = sampleSize_ == 120000 ? 333667 : 400000;
    // count_ keeps rising when the frames wrap, so times never jump back. Each stop equals the
    // next start: at 400000 units, the third sample runs from 800000 to 1200000.
    const int64_t start = count_ * duration;
    const int64_t stop = start + duration;
    sample->SetTime(&start, &stop);
    sample->SetSyncPoint(true);
    ++count_;
    // Unplugged: the device is gone (second parameter 0).
    constexpr int32_t kEcDeviceLost = 31;
    // Tested after the increment, so a setting of 5 reports the loss while the fifth sample is
    // being filled, and that sample is still delivered.
    if (count_ == lostAfter_ && deck_->Context() != nullptr) deck_->Context()->Notify(kEcDeviceLost, 0);
    return com::kSOk;
}

} // namespace

void RegisterDeviceEnumerator() {
    com::RegisterInprocClass(kClsidSystemDeviceEnum, &CreateSystemDeviceEnum);
    RegisterSmartTee();
    RegisterDeviceTees();
}

void AddDevice(const GUID& category, DeviceEntry entry) {
    AddDevice(category, std::move(entry), {});
}

void AddDevice(const GUID& category, DeviceEntry entry, DeviceValues values) {
    DeviceTables& tables = Devices();
    std::lock_guard<std::mutex> hold(tables.lock);
    tables.devices.emplace_back(category, StoredDevice{std::move(entry), std::move(values)});
}

// Resets everything except waiting: a deck still parked in Receive takes off its own count when it
// wakes, and zeroing it here would drive it negative.
void ClearDevices() {
    DeviceTables& tables = Devices();
    std::lock_guard<std::mutex> hold(tables.lock);
    tables.devices.clear();
    tables.commands.clear();
    tables.samples = 0;
    tables.times.clear();
    tables.allowance = 0;
    tables.unpaced = false;
}

// Allowances add up: 2 and then 3 let five samples through. A negative number lifts the pacing for
// all decks until ClearDevices.
void LetCamcordersTake(int32_t samples) {
    DeviceTables& tables = Devices();
    {
        std::lock_guard<std::mutex> hold(tables.lock);
        if (samples < 0)
            tables.unpaced = true;
        else
            tables.allowance += samples;
    }
    tables.recorded.notify_all();
}

IBaseFilter* MakeSimulatedCamcorder(const CamcorderScript& script) {
    return new Camcorder(script);
}

// The allowance must be 0 too. Just after LetCamcordersTake(1) the old sample may still be counted
// as waiting although it is about to pass; only when it has used the allowance can a parked sample
// be the next one. Returns false on timeout.
bool WaitForSampleAtCamcorder(int32_t timeoutMs) {
    DeviceTables& tables = Devices();
    std::unique_lock<std::mutex> hold(tables.lock);
    return tables.recorded.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                                    [&] { return tables.waiting > 0 && tables.allowance == 0; });
}

std::vector<SampleTimes> RecordedSampleTimes() {
    DeviceTables& tables = Devices();
    std::lock_guard<std::mutex> hold(tables.lock);
    return tables.times;
}

// Returns the total reached, on timeout as well, so the caller must compare it with count; it can
// also be higher.
int32_t WaitForRecordedSamples(int32_t count, int32_t timeoutMs) {
    DeviceTables& tables = Devices();
    std::unique_lock<std::mutex> hold(tables.lock);
    tables.recorded.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                             [&] { return tables.samples >= count; });
    return tables.samples;
}

// ---- The Smart Tee.

namespace {

// Passes each input sample to both outputs, one after the other on the caller's thread. Receive
// finds the outputs by index, so the order of the AddPin calls must stay input, capture, preview.
class SmartTee final : public BaseFilter {
public:
    SmartTee() : BaseFilter(kClsidSmartTee) {
        AddPin(kPinInput, u"Input");
        AddPin(kPinOutput, u"Capture");
        AddPin(kPinOutput, u"Preview");
    }
    // The outputs give what the input was given.
    std::vector<MediaType> ProposedTypes(const BasePin& pin) override { return InputTypeFor(pin); }
    HRESULT Receive(BasePin&, const StreamSample& sample) override {
        const HRESULT captured = Pins()[1]->Deliver(sample);
        // The sample arrives const and capture needs its times, so the preview gets a copy with
        // the times marked absent.
        StreamSample preview = sample;
        preview.hasTimes = false;
        // The preview's result is dropped: only a failure on the capture side is reported
        // upstream.
        Pins()[2]->Deliver(preview);
        return captured;
    }
};

} // namespace

void RegisterSmartTee() {
    com::RegisterInprocClass(kClsidSmartTee, &CreateObject<SmartTee>);
}

std::vector<std::vector<uint8_t>> CamcorderCommands() {
    DeviceTables& tables = Devices();
    std::lock_guard<std::mutex> hold(tables.lock);
    return tables.commands;
}

} // namespace dshow
