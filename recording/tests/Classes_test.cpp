// Tests of the helper, device information, device manager, cluster and changer range classes over
// the simulated device list: capability answers from the capability words, library answers of
// exactly 1, the manager's life (before Initialize, after Close), queues and pass-through.
#include "recording/tests/RecordingTestSupport.h"

#include <string>
#include <vector>

namespace recording_test {
namespace {

class ClassesTest : public ModuleTest {
protected:
    // The device information of a new device-list entry, through an initialised manager.
    ICdxDeviceInfo* EntryInfo(const qorvel::DeviceInfoValues& values) {
        const int index = qorvel::AddListEntry(0, 1, values);
        ICdxDeviceMgr* manager = Make<ICdxDeviceMgr>(CLSID_CdxDeviceMgr, IID_ICdxDeviceMgr);
        com::VARIANT_BOOL ready = com::kVariantFalse;
        EXPECT_EQ(manager->Initialize(nullptr, com::kVariantFalse, &ready), com::kSOk);
        ICdxDeviceInfo* info = nullptr;
        EXPECT_EQ(manager->DeviceGet(index, com::kVariantFalse, nullptr, &info), com::kSOk);
        manager->Close();
        manager->Release();
        return info;
    }
};

struct CapabilityRow {
    const char* name;
    com::HRESULT (ICdxDeviceInfo::*member)(com::VARIANT_BOOL*);
    bool expected;
};

TEST_F(ClassesTest, CapabilityAnswersComeFromTheCapabilityWords) {
    qorvel::DeviceInfoValues values;
    values.flagsWrite = 0x02000000;
    ICdxDeviceInfo* info = EntryInfo(values);
    ASSERT_NE(info, nullptr);
    const CapabilityRow rows[] = {
        {"WriteRAWMMC", &ICdxDeviceInfo::WriteRAWMMC, true},
        {"WriteRAWMMC1", &ICdxDeviceInfo::WriteRAWMMC1, true},
        {"WriteISRCUPC", &ICdxDeviceInfo::WriteISRCUPC, true},
        {"WriteIndex", &ICdxDeviceInfo::WriteIndex, true},
        {"WriteDAO", &ICdxDeviceInfo::WriteDAO, true},
        {"WriteSAO", &ICdxDeviceInfo::WriteSAO, true},
        {"WriteCDTEXT", &ICdxDeviceInfo::WriteCDTEXT, false},
        {"WriteRW", &ICdxDeviceInfo::WriteRW, false},
        {"WriteRAWMMC2", &ICdxDeviceInfo::WriteRAWMMC2, false},
        {"WriteRAWMMC3", &ICdxDeviceInfo::WriteRAWMMC3, false},
        {"WriteTAO", &ICdxDeviceInfo::WriteTAO, false},
        {"WriteRAWSDAO", &ICdxDeviceInfo::WriteRAWSDAO, false},
        {"CapaExact", &ICdxDeviceInfo::CapaExact, false},
    };
    for (const CapabilityRow& row : rows) {
        SCOPED_TRACE(row.name);
        com::VARIANT_BOOL answer = com::VARIANT_BOOL(7);
        EXPECT_EQ((info->*row.member)(&answer), com::kSOk);
        EXPECT_EQ(answer, row.expected ? com::kVariantTrue : com::kVariantFalse);
    }
    info->Release();

    // WriteTAO looks at bit 0x200 only; CapaExact at lFlags.
    values.flagsWrite = int32_t(0xFFFFFFFF & ~0x200u);
    values.flags = 0x20000;
    info = EntryInfo(values);
    com::VARIANT_BOOL answer = com::kVariantTrue;
    info->WriteTAO(&answer);
    EXPECT_EQ(answer, com::kVariantFalse);
    info->CapaExact(&answer);
    EXPECT_EQ(answer, com::kVariantTrue);
    info->Release();
}

TEST_F(ClassesTest, VirtualAndNetworkAreTrueForExactlyOne) {
    for (int32_t library : {0, 1, 2, -1}) {
        SCOPED_TRACE(library);
        qorvel::DeviceInfoValues values;
        values.virtualAnswer = library;
        values.networkAnswer = library;
        ICdxDeviceInfo* info = EntryInfo(values);
        com::VARIANT_BOOL isVirtual = com::kVariantFalse, isNetwork = com::kVariantFalse;
        info->Virtual(&isVirtual);
        info->Network(&isNetwork);
        EXPECT_EQ(isVirtual, library == 1 ? com::kVariantTrue : com::kVariantFalse);
        EXPECT_EQ(isNetwork, isVirtual);
        // Through Invoke by DISPID (10 Virtual) the same.
        com::VARIANT result;
        ASSERT_EQ(Call(info, 10, {}, &result), com::kSOk);
        EXPECT_EQ(result.vt, com::kVtBool);
        EXPECT_EQ(result.boolVal, isVirtual);
        info->Release();
    }
}

TEST_F(ClassesTest, DeviceTextsAndValues) {
    qorvel::DeviceInfoValues values(0x7, 0x1C);
    values.vendor = "SIMCORP";
    values.product = "SIMWRITER 1";
    values.revision = "1.00";
    ICdxDeviceInfo* info = EntryInfo(values);
    com::BSTR text = nullptr;
    ASSERT_EQ(info->get_bsIdVendor(&text), com::kSOk);
    EXPECT_EQ(TakeText(text), "SIMCORP");
    ASSERT_EQ(info->Name(&text, com::kVariantTrue, com::VARIANT_BOOL(1)), com::kSOk); // no alias; 1 is false
    EXPECT_EQ(TakeText(text), "SIMCORP SIMWRITER 1");
    text = Text("kept");
    ASSERT_EQ(info->GetVersion(&text, com::kVariantTrue, com::kVariantTrue), com::kSOk); // no newest version
    EXPECT_EQ(TakeText(text), "kept");
    ASSERT_EQ(info->GetVersion(&text, com::kVariantTrue, com::kVariantFalse), com::kSOk);
    EXPECT_EQ(TakeText(text), "V1.00");
    // A property through Invoke gives what the virtual table gives.
    com::VARIANT result;
    ASSERT_EQ(Call(info, 65, {}, &result, com::kDispatchPropertyGet), com::kSOk);
    EXPECT_EQ(result.vt, com::kVtBstr);
    EXPECT_EQ(TakeText(result.bstrVal), "SIMWRITER 1");
    int32_t speeds = 0;
    info->get_lSpeedWrite(&speeds);
    EXPECT_EQ(speeds, 0x1C);
    ICdxDeviceInfo* affinity = nullptr;
    EXPECT_EQ(info->AffinityReader(&affinity), com::kSOk); // no linked device: released, null
    EXPECT_EQ(affinity, nullptr);
    ICdxDeviceInfo* minimum = nullptr;
    EXPECT_EQ(info->Minimum(&minimum), com::kSOk);
    ASSERT_NE(minimum, nullptr);
    minimum->Release();
    info->Release();
}

TEST_F(ClassesTest, HelperConversions) {
    ICdxHelper* helper = Make<ICdxHelper>(CLSID_CdxHelper, IID_ICdxHelper);
    uint32_t bytes = 0;
    EXPECT_EQ(helper->CdxBlockSizeFromType(Size2048, &bytes), com::kSOk);
    EXPECT_EQ(bytes, 2048u);
    struct SizeRow {
        int32_t type;
        uint32_t bytes;
    };
    for (const SizeRow row : {SizeRow{Size2336, 2336}, SizeRow{Size2352, 2352}, SizeRow{Size2368, 2368},
                              SizeRow{Size2448, 2448}, SizeRow{Size2340, 2340}}) {
        helper->CdxBlockSizeFromType(row.type, &bytes);
        EXPECT_EQ(bytes, row.bytes) << row.type;
    }
    // A null pointer member: nothing called, the answer untouched.
    com::VARIANT none;
    none.vt = com::kVtByRef | com::kVtUI1;
    uint32_t blocks = 12345;
    EXPECT_EQ(helper->CdxMSFToBlocks(none, com::kVariantTrue, &blocks), com::kSOk);
    EXPECT_EQ(blocks, 12345u);
    // MSF 00:02:00 is block 0 counted from the pregap; BCD and binary bytes.
    uint8_t msf[3] = {0x00, 0x02, 0x00};
    com::VARIANT buffer;
    buffer.vt = com::kVtByRef | com::kVtUI1;
    buffer.byref = msf;
    helper->CdxMSFToBlocks(buffer, com::kVariantTrue, &blocks);
    EXPECT_EQ(blocks, 0u);
    helper->CdxMSFToBlocks(buffer, com::VARIANT_BOOL(1), &blocks); // 1 is false: no pregap
    EXPECT_EQ(blocks, 150u);
    uint8_t bcd = 0;
    helper->CdxBinToBCD(59, &bcd);
    EXPECT_EQ(bcd, 0x59);
    // fDVD 1 counts as false: CD speed units.
    uint32_t kb = 0;
    helper->CdxSpeedToKBSec(2, com::VARIANT_BOOL(1), &kb);
    EXPECT_EQ(kb, 352u);
    helper->CdxSpeedToKBSec(2, com::kVariantTrue, &kb);
    EXPECT_EQ(kb, 2770u);
    uint8_t written[3] = {};
    com::VARIANT target;
    target.vt = com::kVtUI8; // the type is not looked at
    target.byref = written;
    EXPECT_EQ(helper->CdxBlocksToHexMSF(4350, &target), com::kSOk);
    EXPECT_EQ(written[0], 1);
    EXPECT_EQ(written[1], 0);
    EXPECT_EQ(written[2], 0);
    EXPECT_EQ(target.byref, written);
    helper->Release();
}

// Members that need the library's device manager answer false / E_FAIL before Initialize and after
// Close, and never touch a missing manager.
TEST_F(ClassesTest, ManagerMembersWithoutALibraryManager) {
    ICdxDeviceMgr* manager = Make<ICdxDeviceMgr>(CLSID_CdxDeviceMgr, IID_ICdxDeviceMgr);
    for (int phase = 0; phase < 2; ++phase) {
        SCOPED_TRACE(phase == 0 ? "before Initialize" : "after Close");
        if (phase == 1) {
            com::VARIANT_BOOL ready = com::kVariantFalse;
            ASSERT_EQ(manager->Initialize(nullptr, com::kVariantFalse, &ready), com::kSOk);
            ASSERT_EQ(manager->Close(), com::kSOk);
        }
        com::VARIANT_BOOL answer = com::kVariantTrue;
        EXPECT_EQ(manager->IsASPIUsed(&answer), com::kEFail);
        EXPECT_EQ(answer, com::kVariantFalse);
        answer = com::kVariantTrue;
        EXPECT_EQ(manager->FilterDrive(1, com::kVariantTrue, nullptr, &answer), com::kEFail);
        EXPECT_EQ(answer, com::kVariantFalse);
        int32_t count = 9;
        EXPECT_EQ(manager->DeviceTot(com::kVariantFalse, nullptr, &count), com::kEFail);
        EXPECT_EQ(count, 0);
        ICdxDeviceInfo* info = reinterpret_cast<ICdxDeviceInfo*>(uintptr_t{1});
        EXPECT_EQ(manager->DeviceGet(1, com::kVariantFalse, nullptr, &info), com::kEFail);
        EXPECT_EQ(info, nullptr);
        com::VARIANT queue;
        EXPECT_EQ(manager->QueueAllocate(4, 2048, nullptr, com::kVariantFalse, &queue), com::kEFail);
        EXPECT_EQ(queue.vt, com::kVtEmpty);
        int block = 0;
        com::VARIANT command;
        command.vt = com::kVtByRef | com::kVtUI4;
        command.byref = &block;
        uint32_t result = 5;
        EXPECT_EQ(manager->DevicePassThrough(command, &result), com::kEFail);
        EXPECT_EQ(result, 5u);
        EXPECT_EQ(manager->CDDBDeinit(), com::kEFail);
        EXPECT_EQ(manager->Close(), com::kSOk);
    }
    manager->Release();
}

TEST_F(ClassesTest, InitializeOptionsAndQueues) {
    ICdxDeviceMgr* manager = Make<ICdxDeviceMgr>(CLSID_CdxDeviceMgr, IID_ICdxDeviceMgr);
    // fNetworkDevices omitted through Invoke (optional): option flags 0; VARIANT_TRUE: 24; 1: 0.
    com::VARIANT result;
    ASSERT_EQ(Call(manager, 26, {com::VARIANT{}}, &result), com::kSOk);
    EXPECT_EQ(result.boolVal, com::kVariantTrue);
    EXPECT_EQ(qorvel::GetLibraryTrace().lastOptions, 0u);
    com::VARIANT_BOOL ready = com::kVariantFalse;
    ASSERT_EQ(manager->Initialize(nullptr, com::kVariantTrue, &ready), com::kSOk);
    EXPECT_EQ(qorvel::GetLibraryTrace().lastOptions, 24u);
    com::VARIANT_BOOL network = com::kVariantFalse;
    EXPECT_EQ(manager->IsNetworkDevice(&network), com::kSOk);
    EXPECT_EQ(network, com::kVariantTrue);
    ASSERT_EQ(manager->Initialize(nullptr, com::VARIANT_BOOL(1), &ready), com::kSOk);
    EXPECT_EQ(qorvel::GetLibraryTrace().lastOptions, 0u);
    EXPECT_EQ(qorvel::GetLibraryTrace().managersBuilt, 3);

    com::VARIANT queue;
    ASSERT_EQ(manager->QueueAllocate(8, 2048, nullptr, com::kVariantFalse, &queue), com::kSOk);
    EXPECT_EQ(qorvel::GetLibraryTrace().lastQueueAlignment, 128);
    EXPECT_EQ(queue.vt, com::kVtUI8);
    EXPECT_NE(queue.ullVal, 0u);
    EXPECT_EQ(queue.ullVal % 128, 0u);
    // A queue the library cannot make leaves the variant as it was.
    com::VARIANT untouched = I4(77);
    ASSERT_EQ(manager->QueueAllocate(0, 2048, nullptr, com::kVariantFalse, &untouched), com::kSOk);
    EXPECT_EQ(untouched.vt, com::kVtI4);
    EXPECT_EQ(untouched.lVal, 77);
    // An empty variant answers false without a library call.
    com::VARIANT_BOOL freed = com::kVariantTrue;
    EXPECT_EQ(manager->QueueFree(com::VARIANT{}, nullptr, &freed), com::kSOk);
    EXPECT_EQ(freed, com::kVariantFalse);
    EXPECT_EQ(qorvel::GetLibraryTrace().queueFrees, 0);
    EXPECT_EQ(manager->QueueFree(queue, nullptr, &freed), com::kSOk);
    EXPECT_EQ(freed, com::kVariantTrue);
    EXPECT_EQ(qorvel::GetLibraryTrace().queueFrees, 1);
    manager->Close();
    manager->Release();
}

TEST_F(ClassesTest, ClusterAndChangerRange) {
    ICdxActiveCluster* cluster = Make<ICdxActiveCluster>(CLSID_CdxActiveCluster, IID_ICdxActiveCluster);
    com::VARIANT_BOOL answer = com::kVariantTrue;
    cluster->IsAnyUnitActive(&answer);
    EXPECT_EQ(answer, com::kVariantFalse);
    cluster->ActivateUnit(3);
    cluster->IsUnitActive(3, &answer);
    EXPECT_EQ(answer, com::kVariantTrue);
    cluster->ReverseSatus(4); // units 0-3 flip: 0, 1, 2 on, 3 off
    int32_t total = 0;
    cluster->GetTotActiveUnit(&total);
    EXPECT_EQ(total, 3);
    cluster->IsUnitActive(3, &answer);
    EXPECT_EQ(answer, com::kVariantFalse);
    cluster->IsUnitActive(99, &answer);
    EXPECT_EQ(answer, com::kVariantFalse);
    cluster->Release();

    ICdxCDChangerRange* range = Make<ICdxCDChangerRange>(CLSID_CdxCDChangerRange, IID_ICdxCDChangerRange);
    range->RejectIsValid(&answer);
    EXPECT_EQ(answer, com::kVariantFalse);
    range->MainSet(50, 2, &answer);
    EXPECT_EQ(answer, com::kVariantTrue);
    int32_t maximum = 0, from = 0;
    range->MainGet(&maximum, &from, &answer);
    EXPECT_EQ(maximum, 50);
    EXPECT_EQ(from, 2);
    range->MainGet(nullptr, &from, &answer);
    EXPECT_EQ(answer, com::kVariantFalse);
    range->RejectSet(5, 0, &answer);
    range->RejectIsValid(&answer);
    EXPECT_EQ(answer, com::kVariantTrue);
    range->Release();
}

} // namespace
} // namespace recording_test
