// Tests of the module's classes created through the class table: activation, interfaces and
// reference counts, the device list over the simulated drives, pass-through of request blocks and
// the COM errors of failed calls.
#include "recording/CdxInterfaces.h"
#include "recording/Frame.h"

#include "outside/com/Com.h"
#include "outside/qorvel/Aspi.h"
#include "outside/qorvel/Simulator.h"
#include "outside/win32/Threads.h"
#include "outside/win32/files/Kernel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

class RecordingModule : public ::testing::Test {
protected:
    void SetUp() override {
        com::ResetForTesting();
        qorvel::Reset();
        recording::RegisterClasses();
        ASSERT_EQ(com::CoInitialize(nullptr), com::kSOk);
        void* raw = nullptr;
        ASSERT_EQ(com::CoCreateInstance(CLSID_CdxDeviceMgr, nullptr, com::kClsctxInprocServer,
                                        IID_ICdxDeviceMgr, &raw),
                  com::kSOk);
        manager_ = static_cast<ICdxDeviceMgr*>(raw);
        ASSERT_EQ(com::CoCreateInstance(CLSID_CdxLog, nullptr, com::kClsctxInprocServer, IID_ICdxLog, &raw),
                  com::kSOk);
        log_ = static_cast<ICdxLog*>(raw);
    }
    void TearDown() override {
        if (manager_) manager_->Release();
        if (log_) log_->Release();
        EXPECT_EQ(recording::LiveObjectCount(), 0);
        qorvel::Reset();
        com::ResetForTesting();
    }

    ICdxDeviceMgr* manager_ = nullptr;
    ICdxLog* log_ = nullptr;
};

TEST(RecordingIds, ClassAndInterfaceIdsAreThePublishedOnes) {
    EXPECT_EQ(com::GuidToString(CLSID_CdxDeviceMgr), "{185636FD-71ED-4AFA-9512-FA64DBB0B0DA}");
    EXPECT_EQ(com::GuidToString(IID_ICdxDeviceMgr), "{14B3FB63-F161-40AE-B7BF-3F3EF510CBC4}");
    EXPECT_EQ(com::GuidToString(CLSID_CdxLog), "{C3148094-A73A-48CA-B4DC-DCFFD707F2E6}");
    EXPECT_EQ(com::GuidToString(IID_ICdxLog), "{622C771F-3FC7-46BF-9CEE-AF65C64554CD}");
    EXPECT_EQ(com::GuidToString(IID_ICdxDeviceInfo), "{2C17D7BE-013A-4D43-9200-503933B6C249}");
}

TEST_F(RecordingModule, ObjectsAnswerTheirInterfacesAndCountReferences) {
    EXPECT_EQ(recording::LiveObjectCount(), 2);
    void* raw = nullptr;
    ASSERT_EQ(manager_->QueryInterface(com::kIidIUnknown, &raw), com::kSOk);
    EXPECT_EQ(static_cast<com::IUnknown*>(raw)->Release(), 1u);
    EXPECT_EQ(manager_->QueryInterface(IID_ICdxLog, &raw), com::kENoInterface);
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(log_->QueryInterface(IID_ICdxDeviceMgr, &raw), com::kENoInterface);
    ASSERT_EQ(log_->QueryInterface(IID_ICdxLog, &raw), com::kSOk);
    EXPECT_EQ(log_->Release(), 1u);
    EXPECT_EQ(manager_->AddRef(), 2u);
    EXPECT_EQ(manager_->Release(), 1u);
    // A class asked for an interface it lacks makes nothing that stays.
    EXPECT_EQ(com::CoCreateInstance(CLSID_CdxLog, nullptr, com::kClsctxInprocServer, IID_ICdxDeviceMgr, &raw),
              com::kENoInterface);
    EXPECT_EQ(recording::LiveObjectCount(), 2);
}

TEST_F(RecordingModule, InitializeAnswersTrue) {
    com::VARIANT_BOOL result = com::kVariantFalse;
    ASSERT_EQ(manager_->Initialize(log_, com::kVariantFalse, &result), com::kSOk);
    EXPECT_EQ(result, com::kVariantTrue);
    EXPECT_EQ(manager_->Initialize(log_, com::kVariantFalse, nullptr), com::kEPointer);
    EXPECT_EQ(manager_->Close(), com::kSOk);
}

struct InfoCase {
    int32_t index;
    int32_t flags, adapter, target, speedWrite;
};

TEST_F(RecordingModule, DeviceListComesFromTheLibrary) {
    qorvel::AddAdapter();
    qorvel::AddAdapter();
    qorvel::RecorderConfig recorder;
    recorder.info = {0x7, 0x7FFC};
    qorvel::AddRecorder(1, 3, recorder);
    qorvel::TapeConfig tape;
    tape.info = {0x1, 0};
    qorvel::AddTape(0, 5, tape);
    com::VARIANT_BOOL ready = com::kVariantFalse;
    ASSERT_EQ(manager_->Initialize(log_, com::kVariantFalse, &ready), com::kSOk);
    int32_t count = 0;
    ASSERT_EQ(manager_->DeviceTot(com::kVariantFalse, log_, &count), com::kSOk);
    EXPECT_EQ(count, 3);
    const InfoCase cases[] = {
        {1, 0x7, 1, 3, 0x7FFC},
        {2, 0x1, 0, 5, 0},
    };
    for (const InfoCase& c : cases) {
        SCOPED_TRACE(c.index);
        ICdxDeviceInfo* info = nullptr;
        ASSERT_EQ(manager_->DeviceGet(c.index, com::kVariantFalse, log_, &info), com::kSOk);
        ASSERT_NE(info, nullptr);
        int32_t value = 0;
        EXPECT_EQ(info->get_lFlags(&value), com::kSOk);
        EXPECT_EQ(value, c.flags);
        EXPECT_EQ(info->get_lParam1(&value), com::kSOk);
        EXPECT_EQ(value, c.adapter);
        EXPECT_EQ(info->get_lParam2(&value), com::kSOk);
        EXPECT_EQ(value, c.target);
        EXPECT_EQ(info->get_lSpeedWrite(&value), com::kSOk);
        EXPECT_EQ(value, c.speedWrite);
        EXPECT_EQ(info->get_lFlags(nullptr), com::kEPointer);
        void* raw = nullptr;
        ASSERT_EQ(info->QueryInterface(IID_ICdxDeviceInfo, &raw), com::kSOk);
        EXPECT_EQ(info->Release(), 1u);
        EXPECT_EQ(static_cast<ICdxDeviceInfo*>(raw)->Release(), 0u);
    }
    // Indices without an entry (the placeholder 0 and the count itself included) answer S_OK and
    // no object.
    for (int32_t index : {0, count, count + 1, -1}) {
        ICdxDeviceInfo* info = reinterpret_cast<ICdxDeviceInfo*>(uintptr_t{1});
        EXPECT_EQ(manager_->DeviceGet(index, com::kVariantFalse, log_, &info), com::kSOk);
        EXPECT_EQ(info, nullptr);
    }
    EXPECT_EQ(manager_->DeviceTot(com::kVariantFalse, log_, nullptr), com::kEPointer);
    EXPECT_EQ(manager_->Close(), com::kSOk);
}

TEST_F(RecordingModule, PassThroughRunsTheBlockTheVariantPointsAt) {
    qorvel::AddAdapter();
    qorvel::AddRecorder(0, 1, qorvel::RecorderConfig{});
    // The block on the heap: its address does not fit in 32 bits here.
    auto block = std::make_unique<qorvel::SrbExecScsi>();
    std::vector<uint8_t> buffer(36, 0);
    block->header.command = qorvel::kScExecScsiCmd;
    block->header.flags = qorvel::kSrbEventNotify | qorvel::kSrbDirIn;
    block->target = 1;
    block->bufferLength = 36;
    block->buffer = buffer.data();
    block->senseLength = qorvel::kSenseLength;
    block->cdbLength = 6;
    const uint8_t inquiry[6] = {0x12, 0, 0, 0, 0x24, 0};
    std::memcpy(block->cdb, inquiry, sizeof inquiry);
    block->completion = win32::CreateEvent(false, false);

    com::VARIANT_BOOL ready = com::kVariantFalse;
    ASSERT_EQ(manager_->Initialize(log_, com::kVariantFalse, &ready), com::kSOk);
    com::VARIANT command;
    command.vt = com::kVtByRef | com::kVtUI4;
    command.byref = block.get();
    uint32_t result = 0xFFFFFFFF;
    ASSERT_EQ(manager_->DevicePassThrough(command, &result), com::kSOk);
    EXPECT_EQ(result, qorvel::kSsComp);
    EXPECT_EQ(block->header.status, qorvel::kSsComp);
    EXPECT_EQ(buffer[0], 0x05);
    EXPECT_EQ(win32::WaitForSingleObject(block->completion, 0), win32::kWaitObject0);

    // The request status is the answer also when the block fails.
    block->target = 2;
    ASSERT_EQ(manager_->DevicePassThrough(command, &result), com::kSOk);
    EXPECT_EQ(result, qorvel::kSsNoDevice);

    // A host adapter inquiry through the same call.
    qorvel::SrbHaInquiry adapterInquiry;
    adapterInquiry.header.command = qorvel::kScHaInquiry;
    command.byref = &adapterInquiry;
    ASSERT_EQ(manager_->DevicePassThrough(command, &result), com::kSOk);
    EXPECT_EQ(result, qorvel::kSsComp);
    EXPECT_EQ(adapterInquiry.adapterCount, 1);
    win32::CloseHandle(block->completion);
    EXPECT_EQ(manager_->Close(), com::kSOk);
}

struct VariantCase {
    const char* name;
    uint16_t vt;
    bool nullAddress;
    bool nullResult;
    com::HRESULT expected;
};

// A set address is carried whole whatever the variant's type; address 0 is refused with E_FAIL and
// nothing is sent.
TEST_F(RecordingModule, PassThroughTakesTheAddressOfAnyVariant) {
    qorvel::AddAdapter();
    qorvel::AddRecorder(0, 0, qorvel::RecorderConfig{});
    com::VARIANT_BOOL ready = com::kVariantFalse;
    ASSERT_EQ(manager_->Initialize(log_, com::kVariantFalse, &ready), com::kSOk);
    auto block = std::make_unique<qorvel::SrbHaInquiry>(); // on the heap: above 4 GiB here
    const VariantCase cases[] = {
        {"by reference", com::kVtByRef | com::kVtUI4, false, false, com::kSOk},
        {"64-bit value", com::kVtUI8, false, false, com::kSOk},
        {"empty", com::kVtEmpty, true, false, com::kEFail},
        {"null reference", com::kVtByRef | com::kVtUI4, true, false, com::kEFail},
        {"zero value", com::kVtUI8, true, false, com::kEFail},
        {"no result", com::kVtByRef | com::kVtUI4, false, true, com::kEPointer},
    };
    for (const VariantCase& c : cases) {
        SCOPED_TRACE(c.name);
        *block = qorvel::SrbHaInquiry{};
        block->header.command = qorvel::kScHaInquiry;
        com::VARIANT command;
        command.vt = c.vt;
        if (c.vt == com::kVtUI8) {
            command.ullVal = c.nullAddress ? 0 : uint64_t(reinterpret_cast<uintptr_t>(block.get()));
        } else {
            command.byref = c.nullAddress ? nullptr : block.get();
        }
        uint32_t result = 77;
        EXPECT_EQ(manager_->DevicePassThrough(command, c.nullResult ? nullptr : &result), c.expected);
        if (c.expected == com::kSOk) {
            EXPECT_EQ(result, qorvel::kSsComp);
            EXPECT_EQ(block->header.status, qorvel::kSsComp);
        } else {
            EXPECT_EQ(result, 77u);
            EXPECT_EQ(block->header.status, qorvel::kSsPending); // never sent
        }
    }
    EXPECT_EQ(manager_->Close(), com::kSOk);
}

TEST_F(RecordingModule, FailedCallsRaiseTheComErrorWithTheResult) {
    com::VARIANT empty;
    uint32_t answer = 0;
    const com::HRESULT failed = manager_->DevicePassThrough(empty, &answer);
    try {
        com::CheckResult(failed, manager_, IID_ICdxDeviceMgr);
        ADD_FAILURE() << "no exception";
    } catch (const com::_com_error& error) {
        EXPECT_EQ(error.Error(), com::kEFail);
        EXPECT_EQ(error.Source(), manager_);
        EXPECT_EQ(error.Iid(), IID_ICdxDeviceMgr);
    }
}

TEST(RecordingActivation, ClassesNeedRegistrationAndInitialisation) {
    com::ResetForTesting();
    void* raw = nullptr;
    com::CoInitialize(nullptr);
    EXPECT_EQ(
        com::CoCreateInstance(CLSID_CdxDeviceMgr, nullptr, com::kClsctxInprocServer, IID_ICdxDeviceMgr, &raw),
        com::kRegdbEClassNotReg);
    recording::RegisterClasses();
    com::CoUninitialize();
    EXPECT_EQ(
        com::CoCreateInstance(CLSID_CdxDeviceMgr, nullptr, com::kClsctxInprocServer, IID_ICdxDeviceMgr, &raw),
        com::kCoENotInitialized);
    com::ResetForTesting();
}

} // namespace
