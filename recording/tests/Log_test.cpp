// Tests of the log class: the two event channels chosen by the log mode, the order and form of the
// delivered arguments, sinks that answer non-zero, signals outside the table, connection cookies,
// and library messages reported from the library's own thread.
#include "recording/tests/RecordingTestSupport.h"

#include "outside/com/Server.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace recording_test {
namespace {

// A sink at the dispatch connection point: records each Invoke as "dispid:arg,arg" (arguments in
// the order received, texts quoted) and answers `answer` in the result's error-code member.
// The type-information members a sink does not serve.
template <class Interface> class SinkBase : public Interface {
public:
    // The sinks refuse every type-information request, so a log that delivers to them has to work
    // from fixed dispatch ids and never look up a name.
    com::HRESULT GetTypeInfoCount(uint32_t*) override { return com::kENotImpl; }
    com::HRESULT GetTypeInfo(uint32_t, uint32_t, com::ITypeInfo**) override { return com::kENotImpl; }
    com::HRESULT GetIDsOfNames(const com::GUID&, char16_t**, uint32_t, uint32_t, int32_t*) override {
        return com::kENotImpl;
    }
};

class DispatchSink final : public SinkBase<com::IDispatch> {
public:
    // One IDispatch pointer serves all three ids, since the event dispinterface is called through
    // Invoke alone. The virtual-table interface id is refused, which is what makes the cookie
    // test's wrongKind sink fail to connect at the other point.
    com::HRESULT QueryInterface(const com::GUID& iid, void** object) override {
        if (iid == com::kIidIUnknown || iid == com::kIidIDispatch || iid == DIID__ICdxLogEvents) {
            *object = static_cast<com::IDispatch*>(this);
            // A pointer handed out by QueryInterface carries its own reference, which the receiver
            // gives back with Release.
            AddRef();
            return com::kSOk;
        }
        *object = nullptr;
        return com::kENoInterface;
    }
    uint32_t AddRef() override { return ++references; }
    // Release only counts and never deletes, because the sinks are members of the fixture or
    // locals of a test.
    uint32_t Release() override { return --references; }
    com::HRESULT Invoke(int32_t dispid, const com::GUID& iid, uint32_t, uint16_t flags,
                        com::DISPPARAMS* params, com::VARIANT* result, com::EXCEPINFO*, uint32_t*) override {
        // The id and the arguments become one text that a test can compare whole: dispid 3 with
        // the integer 7 gives "3:7", and a call without arguments leaves just "6:".
        std::string call = std::to_string(dispid) + ":";
        for (uint32_t i = 0; i < params->argumentCount; ++i) {
            const com::VARIANT& argument = params->arguments[i];
            if (i != 0) call += ",";
            if (argument.vt == com::kVtBstr) {
                // The string belongs to the caller and TakeText frees what it is given, so a copy
                // is passed. A null string has length 0 and is recorded as an empty pair of
                // quotes.
                call +=
                    "\"" +
                    TakeText(com::SysAllocStringLen(argument.bstrVal, com::SysStringLen(argument.bstrVal))) +
                    "\"";
            } else if (argument.vt == com::kVtI4) {
                call += std::to_string(argument.lVal);
            } else {
                // A type no test expects is recorded by its number, so it shows up in the failed
                // comparison instead of being dropped.
                call += "vt" + std::to_string(argument.vt);
            }
        }
        // The exclamation mark flags a call with a wrong interface id, wrong flags or named
        // arguments. No expected text contains it, so each exact comparison also checks these
        // three.
        if (iid != com::kIidNull || flags != com::kDispatchMethod || params->namedCount != 0) call += "!";
        calls.push_back(call);
        if (result != nullptr) {
            EXPECT_EQ(result->vt, com::kVtEmpty); // cleared before each call
            // The sink's answer travels inside the result variant while Invoke itself succeeds, so
            // the log must read the variant to learn what the sink said.
            result->vt = com::kVtError;
            result->scode = answer;
        }
        return com::kSOk;
    }
    std::vector<std::string> calls;
    com::HRESULT answer = com::kSOk;
    // Starts at zero, so the count equals the references others hold: one while connected, none
    // after Unadvise.
    uint32_t references = 0;
};

// A sink at the virtual-table connection point: records "Name(arguments)", answers `answer`.
class VtableSink final : public SinkBase<ICdxLogEvents> {
public:
    // Only IUnknown and the event interface itself are answered here; a request for the dispatch
    // interface id gets E_NOINTERFACE.
    com::HRESULT QueryInterface(const com::GUID& iid, void** object) override {
        if (iid == com::kIidIUnknown || iid == IID_ICdxLogEvents) {
            *object = static_cast<ICdxLogEvents*>(this);
            AddRef();
            return com::kSOk;
        }
        *object = nullptr;
        return com::kENoInterface;
    }
    uint32_t AddRef() override { return ++references; }
    uint32_t Release() override { return --references; }
    // Records nothing, so an event sent through Invoke instead of the typed methods would leave
    // the call list without its entry.
    com::HRESULT Invoke(int32_t, const com::GUID&, uint32_t, uint16_t, com::DISPPARAMS*, com::VARIANT*,
                        com::EXCEPINFO*, uint32_t*) override {
        return com::kENotImpl;
    }
    // Arguments come in declared order here, type first and source last, the reverse of what
    // DispatchSink sees. The texts are recorded without quotes.
    com::HRESULT OnEventDispatch(int32_t type, int32_t level, com::BSTR description,
                                 com::BSTR source) override {
        return Note("OnEventDispatch(" + std::to_string(type) + "," + std::to_string(level) + "," +
                    Copy(description) + "," + Copy(source) + ")");
    }
    com::HRESULT OnProgress(int32_t value) override {
        return Note("OnProgress(" + std::to_string(value) + ")");
    }
    com::HRESULT OnScan(int32_t value) override { return Note("OnScan(" + std::to_string(value) + ")"); }
    com::HRESULT OnCache(int32_t value) override { return Note("OnCache(" + std::to_string(value) + ")"); }
    com::HRESULT OnStart() override { return Note("OnStart()"); }
    com::HRESULT OnStop() override { return Note("OnStop()"); }
    com::HRESULT OnAbort() override { return Note("OnAbort()"); }
    com::HRESULT OnRestart() override { return Note("OnRestart()"); }
    com::HRESULT OnEjectStart() override { return Note("OnEjectStart()"); }
    com::HRESULT OnEjectStop() override { return Note("OnEjectStop()"); }

    std::vector<std::string> calls;
    com::HRESULT answer = com::kSOk;
    // Atomic because the log may add and release references on a reporting thread while the test
    // thread polls the count.
    std::atomic<uint32_t> references{0};

private:
    // Copies first because TakeText frees its argument and the event's strings stay the caller's.
    static std::string Copy(com::BSTR text) {
        return TakeText(com::SysAllocStringLen(text, com::SysStringLen(text)));
    }
    // The answer goes back as the method's own return value, with no result variant in between, so
    // the delivery loop sees it directly.
    com::HRESULT Note(const std::string& call) {
        calls.push_back(call);
        return answer;
    }
};

// Each test gets a new log with both of its connection points already looked up, so it only has to
// choose sinks and a mode.
class LogTest : public ModuleTest {
protected:
    void SetUp() override {
        // The base set-up comes first: it initializes the activation layer and registers the
        // classes that Make needs.
        ModuleTest::SetUp();
        log_ = Make<ICdxLog>(CLSID_CdxLog, IID_ICdxLog);
        ASSERT_NE(log_, nullptr);
        void* raw = nullptr;
        ASSERT_EQ(log_->QueryInterface(com::kIidIConnectionPointContainer, &raw), com::kSOk);
        auto* container = static_cast<com::IConnectionPointContainer*>(raw);
        ASSERT_EQ(container->FindConnectionPoint(DIID__ICdxLogEvents, &dispatchPoint_), com::kSOk);
        ASSERT_EQ(container->FindConnectionPoint(IID_ICdxLogEvents, &vtablePoint_), com::kSOk);
        com::IConnectionPoint* none = nullptr;
        // The log's own interface is not an event interface, so asking for a point under its id
        // must fail.
        EXPECT_EQ(container->FindConnectionPoint(IID_ICdxLog, &none), com::kConnectENoConnection);
        // The container was needed only for the lookups; the two points hold references of their
        // own until TearDown.
        container->Release();
    }
    // The points are released before the log, whose Release must then answer 0, meaning nobody
    // else still holds it. The base TearDown comes last because it checks that no module object is
    // left alive.
    void TearDown() override {
        dispatchPoint_->Release();
        vtablePoint_->Release();
        EXPECT_EQ(log_->Release(), 0u);
        ModuleTest::TearDown();
    }
    // The cookie is needed only by tests that disconnect themselves; elsewhere the connection
    // lasts until the log is released.
    uint32_t Connect(com::IConnectionPoint* point, com::IUnknown* sink) {
        uint32_t cookie = 0;
        EXPECT_EQ(point->Advise(sink, &cookie), com::kSOk);
        return cookie;
    }

    // Sinks outlive the test body: the log may still hold them until TearDown releases it.
    DispatchSink dispatchSinks_[2];
    VtableSink vtableSinks_[3];
    ICdxLog* log_ = nullptr;
    com::IConnectionPoint* dispatchPoint_ = nullptr;
    com::IConnectionPoint* vtablePoint_ = nullptr;
};

TEST_F(LogTest, ANewLogDeliversLibraryMessagesToVtableSinksOnly) {
    int32_t mode = -1;
    ASSERT_EQ(log_->get_enTypeLog(&mode), com::kSOk);
    EXPECT_EQ(mode, LogTypeNOATL);
    DispatchSink& dispatchSink = dispatchSinks_[0];
    VtableSink& vtableSink = vtableSinks_[0];
    Connect(dispatchPoint_, &dispatchSink);
    Connect(vtablePoint_, &vtableSink);
    // The library's device manager reports its scan from a thread of its own.
    ICdxDeviceMgr* manager = Make<ICdxDeviceMgr>(CLSID_CdxDeviceMgr, IID_ICdxDeviceMgr);
    com::VARIANT_BOOL ready = com::kVariantFalse;
    // Handing over the log is what routes the manager's reports to the sinks. The calls are
    // compared straight afterwards without a wait, so the scan report must have been delivered by
    // the time Initialize returns.
    ASSERT_EQ(manager->Initialize(log_, com::kVariantFalse, &ready), com::kSOk);
    EXPECT_EQ(ready, com::kVariantTrue);
    EXPECT_EQ(vtableSink.calls,
              std::vector<std::string>{"OnEventDispatch(0,3,Device scan complete,DeviceMgr)"});
    EXPECT_TRUE(dispatchSink.calls.empty());
    manager->Close();
    manager->Release();
}

TEST_F(LogTest, DispatchModeCallsEverySinkWithArgumentsInReverseOrder) {
    ASSERT_EQ(log_->put_enTypeLog(LogTypeATL), com::kSOk);
    DispatchSink& first = dispatchSinks_[0];
    DispatchSink& second = dispatchSinks_[1];
    // The first sink fails on purpose: the second must still receive the same call, which shows
    // that this mode does not stop at an error.
    first.answer = com::kEFail;
    Connect(dispatchPoint_, &first);
    Connect(dispatchPoint_, &second);
    com::BSTR description = Text("Writing lead-in");
    ASSERT_EQ(log_->Event(TypeWarning, LevHigh, description, nullptr), com::kSOk);
    // Event only borrows the description, so the caller frees it.
    com::SysFreeString(description);
    // Dispid 1 is the general event. Its arguments arrive last to first: the empty source, the
    // description, level 4 (LevHigh) and type 1 (TypeWarning).
    const std::vector<std::string> expected = {"1:\"\",\"Writing lead-in\",4,1"};
    EXPECT_EQ(first.calls, expected); // a null source arrives as an empty text
    EXPECT_EQ(second.calls, expected);
    // One reference is left, the connection's own; whatever was taken during the delivery has been
    // given back.
    EXPECT_EQ(first.references, 1u);

    // Stop reaches every dispatch sink as OnStop (6) without arguments.
    ASSERT_EQ(log_->Stop(), com::kSOk);
    EXPECT_EQ(first.calls.back(), "6:");
    EXPECT_EQ(second.calls.back(), "6:");
    // Signals with a value answer the last sink's error code; the others S_OK.
    second.answer = int32_t(0x80004444);
    // The first sink still answers E_FAIL here, so getting 0x80004444 shows that the later sink's
    // answer replaces the earlier one.
    EXPECT_EQ(log_->Signal(SignalScan, 7), int32_t(0x80004444));
    EXPECT_EQ(first.calls.back(), "3:7");
    // The 7 passed here is dropped, as an abort takes no value. The 7 in the expected "7:" is the
    // dispatch id, and nothing follows the colon.
    EXPECT_EQ(log_->Signal(SignalAbort, 7), com::kSOk);
    EXPECT_EQ(second.calls.back(), "7:");
}

TEST_F(LogTest, VtableModeStopsAtTheFirstNonZeroAnswer) {
    VtableSink& first = vtableSinks_[0];
    VtableSink& second = vtableSinks_[1];
    // S_FALSE is a success code but not zero, so this pins the rule down: anything other than S_OK
    // ends the round, not just failures.
    first.answer = com::kSFalse;
    Connect(vtablePoint_, &first);
    Connect(vtablePoint_, &second);
    // Event answers S_OK although the sink said S_FALSE; the sink's answer ends the delivery but
    // is not passed on to the caller.
    ASSERT_EQ(log_->Event(TypeInfo, LevLow, nullptr, nullptr), com::kSOk);
    EXPECT_EQ(first.calls.size(), 1u);
    EXPECT_TRUE(second.calls.empty());
    EXPECT_EQ(log_->Progress(55), com::kSOk); // through the library log: OnProgress
    EXPECT_EQ(first.calls.back(), "OnProgress(55)");
    EXPECT_TRUE(second.calls.empty());
    // Unlike Event and Progress, a signal with a value hands the sink's answer back to the caller.
    EXPECT_EQ(log_->Signal(SignalCache, 3), com::kSFalse); // the answer that stopped it
    // Signals without a value go to every sink whatever they answer.
    EXPECT_EQ(log_->Signal(SignalEjectStart, 0), com::kSOk);
    // The list holds this one entry, which also confirms that none of the earlier calls got past
    // the first sink.
    EXPECT_EQ(second.calls, std::vector<std::string>{"OnEjectStart()"});
}

// One call under one mode, with the channel expected to receive it.
struct SignalRow {
    int32_t mode;
    bool event; // Event rather than Signal
    int32_t type;
    bool dispatchCalled;
    bool vtableCalled;
};

TEST_F(LogTest, ModesAndSignalTypesOutsideTheTablesDeliverNothing) {
    DispatchSink& dispatchSink = dispatchSinks_[0];
    VtableSink& vtableSink = vtableSinks_[0];
    Connect(dispatchPoint_, &dispatchSink);
    Connect(vtablePoint_, &vtableSink);
    // Mode 0 selects the dispatch sinks and mode 1 the virtual-table sinks. Under other modes the
    // two calls differ: Event reaches nobody (mode 2), while Signal still goes to the
    // virtual-table sinks (modes 2 and -5). Types 9 and -1 are outside the signal table and reach
    // nobody.
    const SignalRow rows[] = {
        {1, false, 9, false, false},
        {1, false, -1, false, false},
        {0, false, 9, false, false},
        {2, true, TypeInfo, false, false},
        {2, false, SignalStart, false, true},
        {-5, false, SignalProcess, false, true},
        {0, false, SignalEjectStop, true, false},
        {1, false, SignalEjectStop, false, true},
    };
    for (const SignalRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.mode) + "/" + std::to_string(row.type));
        // Both lists are emptied so that a row sees only its own call.
        dispatchSink.calls.clear();
        vtableSink.calls.clear();
        ASSERT_EQ(log_->put_enTypeLog(row.mode), com::kSOk);
        const com::HRESULT answer =
            row.event ? log_->Event(row.type, 0, nullptr, nullptr) : log_->Signal(row.type, 1);
        // S_OK is expected in each row, so the answer does not tell a caller whether any sink was
        // reached.
        EXPECT_EQ(answer, com::kSOk);
        EXPECT_EQ(!dispatchSink.calls.empty(), row.dispatchCalled);
        EXPECT_EQ(!vtableSink.calls.empty(), row.vtableCalled);
    }
    // Any mode value is kept as given; the filter level changes nothing.
    int32_t mode = 0;
    EXPECT_EQ(log_->SetFilterLev(LevUnmaskable), com::kSOk);
    log_->get_enTypeLog(&mode);
    // The last row of the table set mode 1, and setting the filter level must leave it there.
    EXPECT_EQ(mode, 1);
}

TEST_F(LogTest, CookiesAreSlotNumbersAndFreedSlotsAreReused) {
    VtableSink& a = vtableSinks_[0];
    VtableSink& b = vtableSinks_[1];
    VtableSink& c = vtableSinks_[2];
    // Cookies count from 1, which leaves 0 free to mean no connection.
    EXPECT_EQ(Connect(vtablePoint_, &a), 1u);
    EXPECT_EQ(Connect(vtablePoint_, &b), 2u);
    EXPECT_EQ(vtablePoint_->Unadvise(1), com::kSOk);
    // Unadvise gives the sink's reference back at once when no delivery is running.
    EXPECT_EQ(a.references.load(), 0u);
    // Slot 1 is free and slot 2 still taken, so the new sink gets 1 and not 3.
    EXPECT_EQ(Connect(vtablePoint_, &c), 1u);
    EXPECT_EQ(vtablePoint_->Unadvise(1), com::kSOk);
    // A slot already freed, zero and a number beyond the slots all get the same answer.
    EXPECT_EQ(vtablePoint_->Unadvise(1), com::kConnectENoConnection);
    EXPECT_EQ(vtablePoint_->Unadvise(0), com::kConnectENoConnection);
    EXPECT_EQ(vtablePoint_->Unadvise(9), com::kConnectENoConnection);
    // Preset to a value other than 0, so the check below proves that a refused Advise clears the
    // cookie.
    uint32_t cookie = 5;
    DispatchSink wrongKind;
    EXPECT_EQ(vtablePoint_->Advise(&wrongKind, &cookie), com::kConnectECannotConnect);
    EXPECT_EQ(cookie, 0u);
    com::GUID iid;
    EXPECT_EQ(dispatchPoint_->GetConnectionInterface(&iid), com::kSOk);
    EXPECT_EQ(iid, DIID__ICdxLogEvents);
    // The second sink keeps cookie 2 although slot 1 was freed, reused and freed again: slots
    // never move while connected.
    EXPECT_EQ(vtablePoint_->Unadvise(2), com::kSOk);
}

// Library reports arrive on another thread while clients connect and disconnect: the lists are
// copied under a lock, so a sink is never called after its Unadvise returned.
TEST_F(LogTest, ReportsFromAnotherThreadWhileSinksComeAndGo) {
    std::atomic<bool> stop{false};
    std::thread reporter([&] {
        while (!stop.load()) log_->Progress(1);
    });
    for (int round = 0; round < 300; ++round) {
        // The sink lives on the stack for one round only, so the round may not end while the log
        // still holds a reference to it.
        VtableSink sink;
        const uint32_t cookie = Connect(vtablePoint_, &sink);
        // A report that is running may still hold its own reference when Unadvise returns, which
        // is why the count is polled before the sink goes out of scope.
        ASSERT_EQ(vtablePoint_->Unadvise(cookie), com::kSOk);
        while (sink.references.load() != 0) std::this_thread::yield(); // a delivery in flight ends
    }
    // The flag has to be set before the join, as the reporter loops until it sees it.
    stop = true;
    reporter.join();
}

} // namespace
} // namespace recording_test
