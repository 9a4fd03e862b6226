// The "Dump" filter: one input pin that takes any media type and writes the bytes of every sample,
// back to back, into the file named through IFileSinkFilter, created anew at each pause or run.
#pragma once

#include "media/dshow/shared/FilterServer.h"
#include "outside/dshow/BaseClasses.h"
#include "outside/dshow/FileSink.h"
#include "outside/win32/files/Kernel.h"

#include <memory>
#include <mutex>
#include <string>

namespace media::dshow {

inline constexpr GUID kClsidDump{
    0x36A5F770, 0xFE4C, 0x11CE, {0xA8, 0xED, 0x00, 0xAA, 0x00, 0x2F, 0xEA, 0xB5}};

class DumpFileSink;

// The filter part: its one pin, and the file opened at pause or run and closed at stop.
class DumpFilter final : public ::dshow::CBaseFilter {
public:
    DumpFilter(DumpFileSink& sink, IUnknown* owner, ::dshow::CCritSec* lock);
    int GetPinCount() override { return 1; }
    ::dshow::CBaseInputPin* GetPin(int index) override;
    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run(int64_t start) override;

private:
    DumpFileSink& sink_;
};

class DumpInputPin final : public ::dshow::CRenderedInputPin {
public:
    DumpInputPin(DumpFileSink& sink, DumpFilter* filter, ::dshow::CCritSec* lock, HRESULT* result);
    HRESULT CheckMediaType(const ::dshow::MediaType&) override { return com::kSOk; }
    HRESULT Receive(const ::dshow::StreamSample& sample) override;
    HRESULT EndOfStream() override;
    HRESULT NewSegment(int64_t start, int64_t stop, double rate) override;
    HRESULT ReceiveCanBlock() { return com::kSFalse; }

private:
    DumpFileSink& sink_;
};

class DumpFileSink final : public ::dshow::CUnknown, public ::dshow::IFileSinkFilter, CountedByServer {
public:
    explicit DumpFileSink(IUnknown* outer);
    ~DumpFileSink() override;

    HRESULT QueryInterface(const GUID& iid, void** object) override {
        return GetOwner()->QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return GetOwner()->AddRef(); }
    uint32_t Release() override { return GetOwner()->Release(); }
    HRESULT NonDelegatingQueryInterface(const GUID& iid, void** object) override;

    HRESULT SetFileName(const char16_t* name, const ::dshow::MediaType* type) override;
    HRESULT GetCurFile(char16_t** name, ::dshow::MediaType* type) override;

    // Opens the named file anew (S_OK when it is open already); closes it.
    HRESULT OpenFile();
    void CloseFile();
    // Writes the sample's bytes at the file's position; S_OK without writing when no file is open.
    HRESULT Write(const ::dshow::StreamSample& sample);
    std::recursive_mutex& ReceiveLock() { return receiveLock_; }
    void SetLastStart(int64_t time) { lastStart_ = time; }
    int64_t LastStart() const { return lastStart_; }
    DumpFilter& Filter() { return *filter_; }
    DumpInputPin& Pin() { return *pin_; }

private:
    ::dshow::CCritSec filterLock_;
    std::recursive_mutex receiveLock_;
    std::unique_ptr<DumpFilter> filter_;
    DumpInputPin* pin_ = nullptr; // owned by the filter part
    std::unique_ptr<::dshow::CPosPassThru> position_;
    win32::Handle file_;
    std::u16string name_;
    bool named_ = false;
    int64_t lastStart_ = 0;
};

// The library's one class, with its filter entry.
extern const FactoryTemplate kDumpTemplate;

} // namespace media::dshow
