// The log class: owns a library log whose hooks turn the library's messages and signals into Event
// and Signal calls, which deliver them to the sinks connected at one of two connection points
// (dispatch sinks in mode 0, virtual-table sinks in mode 1).
#include "recording/CdxInterfaces.h"
#include "recording/Creators.h"
#include "recording/Frame.h"
#include "recording/LibraryObjects.h"

#include "outside/com/Server.h"
#include "outside/qorvel/Library.h"

#include <memory>
#include <mutex>
#include <vector>

namespace {
const com::DispatchMember kLogMembers[] = {
#include "recording/members/ICdxLog.def"
};
} // namespace
CDX_DISPATCH_TABLE(ICdxLog, kLogMembers, "ICdxLog Interface")

namespace recording {

namespace {

// The library log of a CdxLog: its hooks call the owning object (a reference that is not counted).
class CdxLogAdapter final : public qorvel::CCdxLog {
public:
    explicit CdxLogAdapter(ICdxLog* owner) : CCdxLog(nullptr), owner_(owner) {}

    // Frees the record in every case.
    void OnMessage(qorvel::CdxMessage* message) override {
        if (owner_ != nullptr && message != nullptr) {
            BSTR description = BstrFromNarrow(message->description);
            BSTR source = BstrFromField(message->source, sizeof message->source);
            owner_->Event(message->eventType, message->filterLevel, description, source);
            com::SysFreeString(description);
            com::SysFreeString(source);
        }
        qorvel::FreeMessage(message);
    }
    void OnSignal(int32_t type, int32_t value) override {
        if (owner_ != nullptr) owner_->Signal(type, value);
    }

private:
    ICdxLog* owner_;
};

// One connection point: sinks in 1-based slots (cookies); a freed slot is reused.
class LogConnectionPoint final : public com::IConnectionPoint {
public:
    LogConnectionPoint(com::IUnknown* container, const com::GUID& iid) : container_(container), iid_(iid) {}
    LogConnectionPoint(const LogConnectionPoint&) = delete;
    LogConnectionPoint& operator=(const LogConnectionPoint&) = delete;
    ~LogConnectionPoint() {
        for (com::IUnknown* sink : sinks_) {
            if (sink != nullptr) sink->Release();
        }
    }

    com::HRESULT QueryInterface(const com::GUID& iid, void** object) override {
        if (object == nullptr) return com::kEPointer;
        if (iid == com::kIidIUnknown || iid == com::kIidIConnectionPoint) {
            *object = static_cast<com::IConnectionPoint*>(this);
            AddRef();
            return com::kSOk;
        }
        *object = nullptr;
        return com::kENoInterface;
    }
    // The point lives as long as its container.
    uint32_t AddRef() override { return container_->AddRef(); }
    uint32_t Release() override { return container_->Release(); }

    com::HRESULT GetConnectionInterface(com::GUID* iid) override {
        if (iid == nullptr) return com::kEPointer;
        *iid = iid_;
        return com::kSOk;
    }
    // The sink is asked for the point's interface (a dispatch sink may answer IDispatch instead).
    com::HRESULT Advise(com::IUnknown* sink, uint32_t* cookie) override {
        if (sink == nullptr || cookie == nullptr) return com::kEPointer;
        *cookie = 0;
        void* asked = nullptr;
        if (com::Failed(sink->QueryInterface(iid_, &asked)) &&
            (iid_ != DIID__ICdxLogEvents || com::Failed(sink->QueryInterface(com::kIidIDispatch, &asked))))
            return com::kConnectECannotConnect;
        std::lock_guard lock(mutex_);
        for (size_t i = 0; i < sinks_.size(); ++i) {
            if (sinks_[i] == nullptr) {
                sinks_[i] = static_cast<com::IUnknown*>(asked);
                *cookie = uint32_t(i + 1);
                return com::kSOk;
            }
        }
        sinks_.push_back(static_cast<com::IUnknown*>(asked));
        *cookie = uint32_t(sinks_.size());
        return com::kSOk;
    }
    com::HRESULT Unadvise(uint32_t cookie) override {
        com::IUnknown* sink = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (cookie == 0 || cookie > sinks_.size() || sinks_[cookie - 1] == nullptr)
                return com::kConnectENoConnection;
            sink = sinks_[cookie - 1];
            sinks_[cookie - 1] = nullptr;
        }
        sink->Release();
        return com::kSOk;
    }

    // The connected sinks in slot order, each with a reference the caller releases. Taken under the
    // lock so that events raised on the library's thread never see a list being changed.
    std::vector<com::IUnknown*> Snapshot() {
        std::lock_guard lock(mutex_);
        std::vector<com::IUnknown*> copy;
        for (com::IUnknown* sink : sinks_) {
            if (sink == nullptr) continue;
            sink->AddRef();
            copy.push_back(sink);
        }
        return copy;
    }

private:
    com::IUnknown* const container_;
    const com::GUID iid_;
    std::mutex mutex_;
    std::vector<com::IUnknown*> sinks_;
};

// Releases the sinks of a snapshot when it goes.
struct SinkList {
    std::vector<com::IUnknown*> sinks;
    ~SinkList() {
        for (com::IUnknown* sink : sinks) sink->Release();
    }
};

// DISPIDs of the events: 1 OnEventDispatch, then 2 + signal type.
constexpr int32_t kDispidEvent = 1;
constexpr int32_t kFirstSignalDispid = 2;

class CdxLog final : public ComObject<ICdxLog>, public com::IConnectionPointContainer {
public:
    explicit CdxLog(com::IUnknown* outer)
        : ComObject(outer), dispatchPoint_(Controlling(), DIID__ICdxLogEvents),
          vtablePoint_(Controlling(), IID_ICdxLogEvents), library_(std::make_unique<CdxLogAdapter>(this)) {}

    ~CdxLog() override {
        library_.reset(); // the library log first, then the sink lists (members, in reverse order)
    }

    com::HRESULT QueryInterface(const com::GUID& iid, void** object) override {
        return Controlling()->QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return Controlling()->AddRef(); }
    uint32_t Release() override { return Controlling()->Release(); }

    qorvel::CCdxLog* Library() { return library_.get(); }

    com::HRESULT FindConnectionPoint(const com::GUID& iid, com::IConnectionPoint** point) override {
        if (point == nullptr) return com::kEPointer;
        *point = nullptr;
        LogConnectionPoint* found = iid == DIID__ICdxLogEvents ? &dispatchPoint_
                                    : iid == IID_ICdxLogEvents ? &vtablePoint_
                                                               : nullptr;
        if (found == nullptr) return com::kConnectENoConnection;
        found->AddRef();
        *point = found;
        return com::kSOk;
    }

    HRESULT Event(int32_t enType, int32_t enLev, BSTR bsDescription, BSTR bsSource) override {
        const int32_t mode = mode_.load();
        if (mode == LogTypeATL) {
            SinkList list{dispatchPoint_.Snapshot()};
            for (com::IUnknown* sink : list.sinks) {
                com::VARIANT arguments[4];
                CopyText(arguments[0], bsSource);
                CopyText(arguments[1], bsDescription);
                arguments[2].vt = com::kVtI4;
                arguments[2].lVal = enLev;
                arguments[3].vt = com::kVtI4;
                arguments[3].lVal = enType;
                com::DISPPARAMS params;
                params.arguments = arguments;
                params.argumentCount = 4;
                com::VARIANT result;
                static_cast<com::IDispatch*>(sink)->Invoke(kDispidEvent, com::kIidNull,
                                                           com::kLocaleUserDefault, com::kDispatchMethod,
                                                           &params, &result, nullptr, nullptr);
                com::VariantClear(&result);
                for (com::VARIANT& argument : arguments) com::VariantClear(&argument);
            }
        } else if (mode == LogTypeNOATL) {
            SinkList list{vtablePoint_.Snapshot()};
            for (com::IUnknown* sink : list.sinks) {
                if (static_cast<ICdxLogEvents*>(sink)->OnEventDispatch(enType, enLev, bsDescription,
                                                                       bsSource) != 0)
                    break;
            }
        }
        return com::kSOk;
    }

    HRESULT Signal(int32_t enType, int32_t lParam) override {
        if (enType < SignalProcess || enType > SignalEjectStop) return com::kSOk;
        const bool carriesValue = enType <= SignalCache;
        if (mode_.load() == LogTypeATL) {
            SinkList list{dispatchPoint_.Snapshot()};
            HRESULT answer = com::kSOk;
            for (com::IUnknown* sink : list.sinks) {
                com::VARIANT argument;
                argument.vt = com::kVtI4;
                argument.lVal = lParam;
                com::DISPPARAMS params;
                if (carriesValue) {
                    params.arguments = &argument;
                    params.argumentCount = 1;
                }
                com::VARIANT result;
                static_cast<com::IDispatch*>(sink)->Invoke(kFirstSignalDispid + enType, com::kIidNull,
                                                           com::kLocaleUserDefault, com::kDispatchMethod,
                                                           &params, &result, nullptr, nullptr);
                answer = result.scode;
                com::VariantClear(&result);
            }
            return carriesValue ? answer : com::kSOk;
        }
        SinkList list{vtablePoint_.Snapshot()};
        HRESULT kept = com::kSOk;
        for (com::IUnknown* sink : list.sinks) {
            const HRESULT answer = Raise(static_cast<ICdxLogEvents*>(sink), enType, lParam);
            if (!carriesValue) continue;
            kept = answer;
            if (answer != 0) break;
        }
        return carriesValue ? kept : com::kSOk;
    }

    HRESULT SetFilterLev(int32_t /*enLev*/) override { return com::kSOk; }
    HRESULT get_enTypeLog(int32_t* value) override {
        if (value == nullptr) return com::kEPointer;
        *value = mode_.load();
        return com::kSOk;
    }
    HRESULT put_enTypeLog(int32_t value) override {
        mode_.store(value);
        return com::kSOk;
    }
    HRESULT Progress(int32_t lProgress) override {
        library_->Progress(lProgress);
        return com::kSOk;
    }
    HRESULT Cache(int32_t lCache) override {
        library_->Cache(lCache);
        return com::kSOk;
    }
    HRESULT Stop() override {
        library_->OnSignal(SignalStop, 0);
        return com::kSOk;
    }

private:
    void* FindMore(const com::GUID& iid) override {
        if (iid == com::kIidIConnectionPointContainer)
            return static_cast<com::IConnectionPointContainer*>(this);
        return nullptr;
    }

    // A BSTR copy, or VT_ERROR holding E_OUTOFMEMORY when it cannot be allocated.
    static void CopyText(com::VARIANT& target, BSTR text) {
        target.vt = com::kVtBstr;
        target.bstrVal = com::SysAllocStringLen(text, com::SysStringLen(text));
        if (target.bstrVal == nullptr) {
            target.vt = com::kVtError;
            target.scode = com::kEOutOfMemory;
        }
    }

    static HRESULT Raise(ICdxLogEvents* sink, int32_t type, int32_t value) {
        switch (type) {
        case SignalProcess:
            return sink->OnProgress(value);
        case SignalScan:
            return sink->OnScan(value);
        case SignalCache:
            return sink->OnCache(value);
        case SignalStart:
            return sink->OnStart();
        case SignalStop:
            return sink->OnStop();
        case SignalAbort:
            return sink->OnAbort();
        case SignalRestart:
            return sink->OnRestart();
        case SignalEjectStart:
            return sink->OnEjectStart();
        default:
            return sink->OnEjectStop();
        }
    }

    std::atomic<int32_t> mode_{LogTypeNOATL};
    LogConnectionPoint dispatchPoint_;
    LogConnectionPoint vtablePoint_;
    std::unique_ptr<CdxLogAdapter> library_;
};

} // namespace

qorvel::CCdxLog* LibraryLogOf(ICdxLog* log) {
    CdxLog* own = ModuleObjectOf<CdxLog>(log);
    return own != nullptr ? own->Library() : nullptr;
}

com::HRESULT CreateCdxLog(com::IUnknown* outer, const com::GUID& iid, void** object) {
    return CreateObject<CdxLog>(outer, iid, object);
}

} // namespace recording
