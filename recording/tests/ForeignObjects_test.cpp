// Tests of what the module frame accepts from its callers: interface arguments that are no object of
// this module's class for the parameter, VARIANTs given by value where a member writes its answer,
// and creation by class id after the deliverable that announced itself has been unloaded.
#include "recording/DiscInterfaces.h"
#include "recording/tests/RecordingTestSupport.h"

#include "outside/com/Server.h"
#include "recording/Creators.h"

#include <dlfcn.h>

#include <functional>
#include <string>

namespace recording_test {
namespace {

class ForeignObjects : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        helper_ = Make<ICdxHelper>(CLSID_CdxHelper, IID_ICdxHelper);
        session_ = Make<ICdxSession>(CLSID_CdxSession, IID_ICdxSession);
        track_ = Make<ICdxTrack>(CLSID_CdxTrack, IID_ICdxTrack);
        toc_ = Make<ICdxTOC>(CLSID_CdxTOC, IID_ICdxTOC);
        manager_ = Make<ICdxDeviceMgr>(CLSID_CdxDeviceMgr, IID_ICdxDeviceMgr);
    }
    void TearDown() override {
        for (com::IUnknown* object :
             {static_cast<com::IUnknown*>(helper_), static_cast<com::IUnknown*>(session_),
              static_cast<com::IUnknown*>(track_), static_cast<com::IUnknown*>(toc_),
              static_cast<com::IUnknown*>(manager_)})
            if (object != nullptr) object->Release();
        ModuleTest::TearDown();
    }
    // The helper as a caller might hand it where another interface is asked for.
    template <class Interface> Interface* HelperAs() { return reinterpret_cast<Interface*>(helper_); }

    ICdxHelper* helper_ = nullptr;
    ICdxSession* session_ = nullptr;
    ICdxTrack* track_ = nullptr;
    ICdxTOC* toc_ = nullptr;
    ICdxDeviceMgr* manager_ = nullptr;
};

// An object of another class is refused before the member reads it as its own (the helper read as
// a track, a session or a log); nothing changes.
TEST_F(ForeignObjects, AnObjectOfAnotherClassIsAnInvalidArgument) {
    struct Row {
        const char* call;
        std::function<com::HRESULT()> run;
    };
    com::VARIANT_BOOL answer = com::kVariantTrue;
    int32_t count = -1;
    const Row rows[] = {
        {"ICdxSession::AddTrack", [&] { return session_->AddTrack(HelperAs<ICdxTrack>()); }},
        {"ICdxSession::InsertTrack", [&] { return session_->InsertTrack(0, HelperAs<ICdxTrack>()); }},
        {"ICdxSession::Copy", [&] { return session_->Copy(HelperAs<ICdxSession>()); }},
        {"ICdxTrack::Copy", [&] { return track_->Copy(HelperAs<ICdxTrack>(), &answer); }},
        {"ICdxTOC::AddSession", [&] { return toc_->AddSession(HelperAs<ICdxSession>()); }},
        {"ICdxTOC::Copy", [&] { return toc_->Copy(HelperAs<ICdxTOC>(), &answer); }},
        {"ICdxDeviceMgr::DeviceTot",
         [&] { return manager_->DeviceTot(com::kVariantFalse, HelperAs<ICdxLog>(), &count); }},
        {"ICdxDeviceMgr::Initialize",
         [&] { return manager_->Initialize(HelperAs<ICdxLog>(), com::kVariantFalse, &answer); }},
        // Through Invoke: AddTrack (DISPID 10) given the helper as its VT_DISPATCH argument.
        {"Invoke AddTrack",
         [&] {
             com::VARIANT object;
             object.vt = com::kVtDispatch;
             object.pdispVal = helper_;
             return Call(session_, 10, {object}, nullptr);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.call);
        EXPECT_EQ(row.run(), com::kEInvalidArg);
    }
    int32_t tracks = -1;
    ASSERT_EQ(session_->TrackTot(&tracks), com::kSOk);
    EXPECT_EQ(tracks, 0);
    EXPECT_EQ(answer, com::kVariantTrue); // no member got as far as its answer
    EXPECT_EQ(count, -1);
    // The module's own objects still pass.
    EXPECT_EQ(session_->AddTrack(track_), com::kSOk);
    EXPECT_EQ(toc_->AddSession(session_), com::kSOk);
}

// A text given by value where BufferGet and QueueAllocate write their answer stays the caller's:
// the member clears a copy, so the caller's text is neither freed nor freed twice.
TEST_F(ForeignObjects, AVariantGivenByValueInAnOutSlotIsNotFreedBehindTheCaller) {
    ICdxLog* log = Make<ICdxLog>(CLSID_CdxLog, IID_ICdxLog);
    com::VARIANT_BOOL ready = com::kVariantFalse;
    ASSERT_EQ(manager_->Initialize(log, com::kVariantFalse, &ready), com::kSOk);
    ICdxCDWriter* writer = Make<ICdxCDWriter>(CLSID_CdxCDWriter, IID_ICdxCDWriter);
    com::BSTR text = Text("the caller's");
    com::VARIANT given;
    given.vt = com::kVtBstr;
    given.bstrVal = text;
    // BufferGet (DISPID 26): a writer made by class id has no drive and answers E_FAIL after it has
    // cleared its slot.
    EXPECT_EQ(Call(writer, 26, {I4(4), given}, nullptr), com::kEFail);
    // QueueAllocate (DISPID 24) allocates and stores the queue's address into its slot.
    com::VARIANT logArgument;
    logArgument.vt = com::kVtDispatch;
    logArgument.pdispVal = log;
    EXPECT_EQ(Call(manager_, 24, {I4(2), I4(4096), logArgument, Bool(-1), given}, nullptr), com::kSOk);
    EXPECT_EQ(given.vt, com::kVtBstr);
    EXPECT_EQ(TakeText(text), "the caller's");
    writer->Release();
    EXPECT_EQ(manager_->Close(), com::kSOk);
    log->Release();
}

// Track and session lists hold what a table of contents can number (99 each); a far position is
// refused without growing the list.
TEST_F(ForeignObjects, ListPositionsPastWhatADiscCanNumberAreRefused) {
    struct Row {
        int32_t position;
        com::HRESULT expected;
        int32_t tracksAfter;
    };
    const Row rows[] = {{1048574, com::kEInvalidArg, 0},
                        {99, com::kEInvalidArg, 0},
                        {98, com::kSOk, 99},
                        {0, com::kEInvalidArg, 99}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.position);
        EXPECT_EQ(session_->InsertTrack(row.position, track_), row.expected);
        int32_t tracks = -1;
        ASSERT_EQ(session_->TrackTot(&tracks), com::kSOk);
        EXPECT_EQ(tracks, row.tracksAfter);
    }
    EXPECT_EQ(session_->AddTrack(track_), com::kEInvalidArg);
    EXPECT_EQ(toc_->InsertSession(1048574, session_), com::kEInvalidArg);
}

class UnloadedServer : public ModuleTest {
    bool Registered() const override { return false; }
};

// The deliverable registers itself and is unloaded; its classes are then made from the file the
// registry names (loaded again), not through the entry point of the unmapped copy.
TEST_F(UnloadedServer, ClassesOfAnUnloadedServerAreMadeFromItsFileAgain) {
    void* library = dlopen(ILBRANE_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto registerServer = reinterpret_cast<com::HRESULT (*)()>(dlsym(library, "DllRegisterServer"));
    ASSERT_NE(registerServer, nullptr);
    ASSERT_EQ(registerServer(), com::kSOk);
    ASSERT_EQ(dlclose(library), 0);

    void* raw = nullptr;
    ASSERT_EQ(com::CoCreateInstance(CLSID_CdxHelper, nullptr, com::kClsctxInprocServer, IID_ICdxHelper, &raw),
              com::kSOk);
    auto* helper = static_cast<ICdxHelper*>(raw);
    uint32_t bytes = 0;
    EXPECT_EQ(helper->CdxBlockSizeFromType(Size2352, &bytes), com::kSOk);
    EXPECT_EQ(bytes, 2352u);
    // An object of the deliverable's copy is foreign to the copy linked into this program.
    ICdxSession* session = Make<ICdxSession>(CLSID_CdxSession, IID_ICdxSession);
    ASSERT_NE(session, nullptr);
    ICdxTrack* ownTrack = nullptr;
    ASSERT_EQ(recording::CreateCdxTrack(nullptr, IID_ICdxTrack, reinterpret_cast<void**>(&ownTrack)),
              com::kSOk);
    EXPECT_EQ(session->AddTrack(ownTrack), com::kEInvalidArg);
    ownTrack->Release();
    session->Release();
    helper->Release();
}

} // namespace
} // namespace recording_test
