// The dump filter: file naming, opening at pause and run, closing at stop, and raw sample writes.
#include "media/dshow/sodrel/DumpFilter.h"

#include "outside/com/DragDrop.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/LastError.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/files/Kernel.h"

#include <cstring>

namespace media::dshow {

namespace {

// Passes samples from the pin through DumpFileSink::Write() into a file that the filter's state
// changes open and close. DumpFileSink owns the filter and, through it, the pin, and both call
// back into the sink by reference. The name and the state changes are handled under filterLock_,
// samples and the end of stream under receiveLock_. A file_ of kInvalidHandleValue means that
// nothing is open, and OpenFile() cannot succeed until SetFileName() has stored a name.
constexpr HRESULT kFileNameTooLong = 206; // the system code, answered as it is
constexpr HRESULT kInvalidName = 123;
constexpr size_t kMaxPath = 260;

// A positive system code is wrapped as a failing result, so 5 becomes 0x80070005; zero and codes
// that are already negative come back unchanged.
HRESULT FromLastError() {
    const auto code = int32_t(win32::GetLastError());
    return code <= 0 ? code : int32_t(0x80070000u | (uint32_t(code) & 0xFFFFu));
}

const SetupMediaType kAnyType[] = {{nullptr, nullptr}};
// The closing 1 must match the length of kAnyType, as the 1 in kDumpSetup must match that of
// kDumpPins.
const SetupPin kDumpPins[] = {{"Input", false, false, false, false, kAnyType, 1}};
const SetupFilter kDumpSetup{&kClsidDump, "Dump", 0x200000, 1, kDumpPins};

} // namespace

const FactoryTemplate kDumpTemplate{"Dump", &kClsidDump, &CreateUnknown<DumpFileSink>, &kDumpSetup};

DumpFilter::DumpFilter(DumpFileSink& sink, IUnknown* owner, ::dshow::CCritSec* lock)
    : CBaseFilter("Dump", owner, lock, kClsidDump), sink_(sink) {}

::dshow::CBaseInputPin* DumpFilter::GetPin(int index) {
    return index == 0 ? &sink_.Pin() : nullptr;
}

HRESULT DumpFilter::Stop() {
    // CloseFile() takes filterLock_ again on this thread, which works because CCritSec is
    // recursive; Pause() and Run() rely on the same.
    std::lock_guard hold(*Lock());
    sink_.CloseFile();
    return CBaseFilter::Stop();
}

HRESULT DumpFilter::Pause() {
    std::lock_guard hold(*Lock());
    (void)sink_.OpenFile(); // a missing name does not stop the graph: samples are dropped
    return CBaseFilter::Pause();
}

HRESULT DumpFilter::Run(int64_t start) {
    std::lock_guard hold(*Lock());
    (void)sink_.OpenFile();
    return CBaseFilter::Run(start);
}

DumpInputPin::DumpInputPin(DumpFileSink& sink, DumpFilter* filter, ::dshow::CCritSec* lock, HRESULT* result)
    : CRenderedInputPin("Dump input", filter, lock, result, u"Input"), sink_(sink) {}

HRESULT DumpInputPin::Receive(const ::dshow::StreamSample& sample) {
    std::lock_guard hold(sink_.ReceiveLock());
    return sink_.Write(sample);
}

HRESULT DumpInputPin::EndOfStream() {
    std::lock_guard hold(sink_.ReceiveLock());
    return CRenderedInputPin::EndOfStream();
}

HRESULT DumpInputPin::NewSegment(int64_t, int64_t, double) {
    sink_.SetLastStart(0);
    return com::kSOk;
}

DumpFileSink::DumpFileSink(IUnknown* outer)
    : CUnknown("DumpFileSink", outer), file_(win32::kInvalidHandleValue) {
    // The filter comes first because the pin's constructor takes it, and pin_ is noted before the
    // move hands the pin to the filter.
    filter_ = std::make_unique<DumpFilter>(*this, GetOwner(), &filterLock_);
    HRESULT result = com::kSOk;
    auto pin = std::make_unique<DumpInputPin>(*this, filter_.get(), &filterLock_, &result);
    pin_ = pin.get();
    filter_->AddPin(std::move(pin));
}

DumpFileSink::~DumpFileSink() {
    CloseFile();
    // position_ was built on pin_, which the filter owns, so it has to go before the filter.
    position_.reset();
    filter_.reset();
}

HRESULT DumpFileSink::NonDelegatingQueryInterface(const GUID& iid, void** object) {
    if (object == nullptr) return com::kEPointer;
    *object = nullptr;
    if (iid == ::dshow::kIidIFileSinkFilter)
        return ::dshow::GetInterface(static_cast<::dshow::IFileSinkFilter*>(this), object);
    if (iid == ::dshow::kIidIBaseFilter || iid == ::dshow::kIidIMediaFilter)
        return filter_->NonDelegatingQueryInterface(iid, object);
    if (iid == ::dshow::kIidIMediaPosition || iid == ::dshow::kIidIMediaSeeking) {
        // Built on the first query and kept for later ones; a failed construction is dropped so
        // that the next query tries again.
        if (!position_) {
            HRESULT result = com::kSOk;
            position_.reset(
                new (std::nothrow)::dshow::CPosPassThru("Dump position", GetOwner(), &result, pin_));
            if (!position_) return com::kEOutOfMemory;
            if (com::Failed(result)) {
                position_.reset();
                return result;
            }
        }
        return position_->NonDelegatingQueryInterface(iid, object);
    }
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

HRESULT DumpFileSink::SetFileName(const char16_t* name, const ::dshow::MediaType*) {
    if (name == nullptr) return com::kEPointer;
    const std::u16string given(name);
    if (given.size() > kMaxPath) return kFileNameTooLong;
    {
        std::lock_guard hold(filterLock_);
        name_ = given;
        named_ = true;
    }
    // Creating the file at once reports an unusable name here and not at the first pause. The name
    // stays stored even when the open fails.
    const HRESULT result = OpenFile();
    CloseFile();
    return result;
}

HRESULT DumpFileSink::GetCurFile(char16_t** name, ::dshow::MediaType* type) {
    if (name == nullptr) return com::kEPointer;
    *name = nullptr;
    {
        std::lock_guard hold(filterLock_);
        if (named_) {
            // One unit more for the terminator: a name of 5 characters takes (5 + 1) x 2 = 12
            // bytes. The caller frees the copy with CoTaskMemFree.
            const size_t bytes = (name_.size() + 1) * sizeof(char16_t);
            auto* copy = static_cast<char16_t*>(com::CoTaskMemAlloc(bytes));
            if (copy != nullptr) {
                std::memcpy(copy, name_.c_str(), bytes);
                *name = copy;
            }
        }
    }
    if (type != nullptr) *type = ::dshow::MediaType{};
    return com::kSOk;
}

HRESULT DumpFileSink::OpenFile() {
    std::lock_guard hold(filterLock_);
    // A run after a pause arrives here with the file open; creating it again would truncate what
    // has been written since.
    if (file_ != win32::kInvalidHandleValue) return com::kSOk;
    if (!named_) return kInvalidName;
    char ansi[kMaxPath];
    // A length of -1 converts up to and including the terminator, and 0 comes back when the result
    // does not fit into ansi.
    if (win32::WideCharToMultiByte(0, name_.c_str(), -1, ansi, int32_t(sizeof ansi)) == 0)
        return kInvalidName;
    win32::Handle file =
        win32::CreateFileA(ansi, win32::kGenericWrite, 0, nullptr, win32::kCreateAlways, 0, nullptr);
    if (file == win32::kInvalidHandleValue) return FromLastError();
    file_ = file;
    return com::kSOk;
}

void DumpFileSink::CloseFile() {
    std::lock_guard hold(filterLock_);
    if (file_ == win32::kInvalidHandleValue) return;
    win32::CloseHandle(file_);
    file_ = win32::kInvalidHandleValue;
}

HRESULT DumpFileSink::Write(const ::dshow::StreamSample& sample) {
    // The file is opened and closed under the filter lock only while no stream runs into it.
    if (file_ == win32::kInvalidHandleValue) return com::kSOk;
    lastStart_ = sample.time;
    // Tested before the cast to uint32_t, which would turn a size of -1 into 4294967295; an empty
    // sample may also come without data.
    if (sample.size <= 0) return com::kSOk;
    if (sample.data == nullptr) return com::kEPointer;
    uint32_t written = 0;
    if (!win32::WriteFile(file_, sample.data, uint32_t(sample.size), &written, nullptr))
        return FromLastError();
    return com::kSOk;
}

} // namespace media::dshow
