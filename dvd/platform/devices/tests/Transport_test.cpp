// Tests of transports, buses, the pass-through layer and the handle on the recording module's
// device manager.
#include "dvd/platform/devices/Transport.h"

#include "dvd/platform/devices/Command.h"
#include "dvd/platform/devices/Device.h"
#include "dvd/platform/devices/tests/DeviceTestSim.h"
#include "dvd/schemas/InquiryText.h"
#include "outside/qorvel/Aspi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>

namespace {

using block_device::bus;
using block_device::CASPILibrary;
using block_device::OstrelDeviceManager;
using block_device::text_exception;
using block_device::transport;

// Tests here change state that belongs to the process and not to a transport object: the
// availability of the pass-through layer, the registered classes and the shared device manager.
// Transports, buses and device manager handles are made where they are needed, but all of them
// work on that shared state.
class Transports : public devicetest::DeviceTestSim {
protected:
    void TearDown() override {
        // The library object is a singleton, so a layer switched off by one test would stay off
        // for the next. Doing this in TearDown also covers a test that an ASSERT ends early.
        CASPILibrary::Instance().SetAvailableForTesting(true);
        DeviceTestSim::TearDown();
    }
};

TEST_F(Transports, EachKindMakesItsTransport) {
    struct Row {
        int32_t kind;
        int32_t reported;
    };
    // Kinds 0 and 1 are accepted but report 5, so the kind read back from a transport may differ
    // from the one it was made with.
    const Row rows[] = {{0, 5}, {1, 5}, {5, 5}, {6, 6}, {7, 7}};
    for (const Row& row : rows) {
        transport way(row.kind);
        EXPECT_EQ(way.GetKind(), row.reported) << row.kind;
    }
    EXPECT_EQ(transport(6).BusCount(), 256);
    EXPECT_EQ(transport(7).BusCount(), 0);
    // The gap from 2 to 4 is refused just like values outside the range, so a check of the lowest
    // and highest kind alone would not do.
    for (int32_t kind : {-1, 2, 3, 4, 8, 100}) {
        const KV_X error = Raised([kind] { transport way(kind); });
        EXPECT_EQ(error.GetDomain(), kDomainDVD) << kind;
        EXPECT_EQ(error.GetError(), -1) << kind;
        EXPECT_STREQ(error.what(), "Invalid transport!") << kind;
    }
    // CreateWinTransport has a numbering of its own: it refuses 0, which the transport constructor
    // takes, and its 1 gives a transport of kind 5.
    EXPECT_EQ(RaisedText([] { block_device::CreateWinTransport(0); }), "No such Win Transport");
    EXPECT_EQ(RaisedText([] { block_device::CreateWinTransport(2); }), "No such Win Transport");
    EXPECT_EQ(block_device::CreateWinTransport(1)->GetKind(), 5);
}

TEST_F(Transports, TheModuleTransportAsksTheUnitForItsInquiryData) {
    qorvel::RecorderConfig config;
    config.vendor = "PLEXTAR";
    config.product = "DVDR PX-708A";
    AddRecorder(2, config);
    transport way(5);
    EXPECT_EQ(way.BusCount(), 1);
    uint8_t inquiry[36] = {};
    EXPECT_EQ(way.Inquiry(Address(2), inquiry), 0);
    // The low five bits of byte 0 are the device type, and 5 is a CD or DVD drive.
    EXPECT_EQ(inquiry[0] & 0x1F, 5);
    EXPECT_EQ(GetVendorText(inquiry), "PLEXTAR");
    EXPECT_EQ(GetProductText(inquiry), "DVDR PX-708A");
    const std::vector<qorvel::LoggedCommand> log = qorvel::GetCommandLog();
    ASSERT_FALSE(log.empty());
    // INQUIRY(6); 0x24 is the allocation length of 36, the size of the buffer.
    EXPECT_EQ(log.back().cdb, (std::vector<uint8_t>{0x12, 0x00, 0x00, 0x00, 0x24, 0x00}));
    EXPECT_EQ(log.back().flags, 0x48);

    // Nothing at target 5; adapter 3 does not exist.
    uint8_t none[36] = {};
    // An absent unit and an absent adapter are returned as two different codes and not raised, so
    // a caller has to test the result before it uses the buffer.
    EXPECT_EQ(way.Inquiry(Address(5), none), -9999);
    EXPECT_EQ(way.Inquiry(Address(0, 3), none), -9998);
}

TEST_F(Transports, ThePlaceholderKindsInquireWithoutADrive) {
    uint8_t inquiry[36];
    // Filled with a pattern, so that an untouched buffer can be told from one that was cleared.
    // Kind 7 answers 0 without writing anything, so for that kind a result of 0 does not mean that
    // inquiry data arrived.
    std::memset(inquiry, 0x5A, sizeof inquiry);
    block_device::device_address address = Address(0);
    address.kind = block_device::kTransportImapi;
    EXPECT_EQ(transport(7).Inquiry(address, inquiry), 0);
    for (uint8_t byte : inquiry) EXPECT_EQ(byte, 0x5A); // left unchanged

    address.kind = block_device::kTransportPrimo;
    // Kind 6 raises instead of returning a code, unlike kind 7 and the missing units of kind 5.
    const KV_X error = Raised([&] { transport(6).Inquiry(address, inquiry); });
    EXPECT_EQ(error.GetDomain(), kDomainKV);
    EXPECT_EQ(error.GetError(), 1);
}

TEST_F(Transports, BusesOfTheModuleAnswerFromTheAdapterInquiry) {
    qorvel::AdapterConfig second;
    second.identifier = "SECOND ADAPTER";
    // MaxUnit is the highest target number, one less than the number of targets: 8 gives 7. A
    // reported 0 is taken as 16 targets and gives 15, not -1.
    second.maxTargets = 0;
    second.maxTransfer = 0x10000;
    // AddAdapter answers the index of the new adapter. It is 1 because the fixture already has
    // adapter 0, and the addresses below rely on that.
    ASSERT_EQ(qorvel::AddAdapter(second), 1);

    bus first(Address(0, 0));
    EXPECT_EQ(first.GetKind(), 5);
    EXPECT_EQ(first.GetName(), "Ostrel 0");
    EXPECT_EQ(first.MaxUnit(), 7); // 8 targets
    EXPECT_TRUE(first.IsPresent());
    EXPECT_EQ(first.MaxTransfer(), 0x20000u);
    EXPECT_EQ(first.LastBusIndex(), 1);

    bus other(Address(0, 1));
    EXPECT_EQ(other.GetName(), "Ostrel 1");
    EXPECT_EQ(other.MaxUnit(), 15); // the adapter reports 0 targets
    EXPECT_EQ(other.MaxTransfer(), 0x10000u);

    block_device::win_bus kinds(Address(0, 1));
    ASSERT_NE(kinds.GetKindBus(), nullptr);
    // The bus inside win_bus gives the adapter's own identifier, while the outer bus above names
    // the same adapter "Ostrel 1".
    EXPECT_EQ(kinds.GetKindBus()->GetName(), "SECOND ADAPTER");
    EXPECT_EQ(kinds.GetAdapter(), 1);

    // An adapter the layer does not know: not present, and its inquiry's answer is raised.
    bus missing(Address(0, 4));
    // Making the bus and asking whether it is present do not raise for an unknown adapter, so
    // IsPresent can be asked before the calls that do.
    EXPECT_FALSE(missing.IsPresent());
    const KV_X error = Raised([&] { missing.MaxUnit(); });
    EXPECT_EQ(error.GetDomain(), kDomainOS);
    EXPECT_EQ(error.GetError(), qorvel::kSsInvalidHa);
}

// The digit is the index modulo 10: adapter 12 becomes "Ostrel 2", the same name as adapter 2, so
// a name does not identify a bus. The adapters in the rows need not exist, because a name is made
// without them.
TEST_F(Transports, BusNamesEndWithTheAdapterIndexsLastDigit) {
    struct Row {
        int32_t kind;
        int16_t adapter;
        const char* name;
    };
    const Row rows[] = {
        {5, 0, "Ostrel 0"}, {5, 12, "Ostrel 2"}, {6, 0, "Primo 0"}, {6, 7, "Primo 7"}, {7, 3, "IMAPI 3"},
    };
    for (const Row& row : rows) {
        block_device::device_address address = Address(0, row.adapter);
        address.kind = row.kind;
        EXPECT_EQ(bus(address).GetName(), row.name);
    }
}

TEST_F(Transports, ThePlaceholderKindsHaveTheirOwnBuses) {
    block_device::device_address address = Address(0);
    address.kind = block_device::kTransportPrimo;
    bus primo(address);
    EXPECT_EQ(primo.MaxUnit(), 64);
    EXPECT_FALSE(primo.IsPresent());
    address.kind = block_device::kTransportImapi;
    bus imapi(address);
    // A loop from 0 up to and including -1 makes no pass, so this kind offers no units to scan.
    EXPECT_EQ(imapi.MaxUnit(), -1);
    EXPECT_FALSE(imapi.IsPresent());

    // No bus is made for the other kinds, kind 1 included.
    for (int32_t kind : {1, 0, 2, -1}) {
        address.kind = kind;
        const KV_X error = Raised([&] { bus made(address); });
        EXPECT_EQ(error.GetDomain(), kDomainKV) << kind;
        EXPECT_EQ(error.GetError(), 1) << kind;
    }
}

TEST_F(Transports, AdaptersAreCountedOnlyWithACdromDriveLetter) {
    qorvel::AddAdapter();
    qorvel::AddAdapter();
    // Adapter 0 of the fixture and the two added here.
    EXPECT_EQ(CASPILibrary::Instance().HostAdapterCount(), 3);
    EXPECT_EQ(block_device::CountDrivesOfType(win32::kDriveCdrom), 1);

    // Without the letter nothing is asked: with the module's classes gone, asking would fail.
    ASSERT_TRUE(win32::UnmapDrive(kCdromLetter));
    // The manager is shared by the process, and the count above has already been through it. It
    // has to be dropped along with the classes, or it could still answer and the zeros below would
    // not show that nothing was asked.
    OstrelDeviceManager::Reset();
    com::ResetForTesting();
    EXPECT_EQ(block_device::CountDrivesOfType(win32::kDriveCdrom), 0);
    EXPECT_EQ(CASPILibrary::Instance().HostAdapterCount(), 0);
    EXPECT_EQ(transport(5).BusCount(), 0);
}

TEST_F(Transports, TheHostAdapterInquiryFillsTheBlock) {
    qorvel::SrbHaInquiry block;
    // The pattern makes sure that the values checked below were written by the call and are not
    // leftovers.
    std::memset(static_cast<void*>(&block), 0x77, sizeof block);
    EXPECT_EQ(CASPILibrary::Instance().HostAdapterInquiry(block, 0), 0);
    EXPECT_EQ(block.header.command, qorvel::kScHaInquiry);
    EXPECT_EQ(block.header.hostAdapter, 0);
    EXPECT_EQ(block.adapterCount, 1);
    // The identifier is a 16-byte field that need not end in a zero byte, so its length is
    // bounded.
    EXPECT_EQ(std::string(block.identifier, strnlen(block.identifier, 16)), "Ostrel SimBus");
    // This is the number of targets from which the bus test gets its MaxUnit of 7.
    EXPECT_EQ(block.unique[3], 8);
    // The layer returns the adapter's error as a status; MaxUnit of a bus is what turns the same
    // status into an exception.
    EXPECT_EQ(CASPILibrary::Instance().HostAdapterInquiry(block, 9), qorvel::kSsInvalidHa);
}

TEST_F(Transports, AnUnavailableLayerRefusesInquiries) {
    // A recorder does exist at target 1, so the refusal comes from the availability switch and not
    // from an empty bus.
    AddRecorder(1);
    CASPILibrary::Instance().SetAvailableForTesting(false);
    EXPECT_FALSE(CASPILibrary::Instance().IsAvailable());
    uint8_t inquiry[36] = {};
    KV_X error = Raised([&] { transport(5).Inquiry(Address(1), inquiry); });
    EXPECT_EQ(error.GetDomain(), kDomainDVD);
    EXPECT_EQ(error.GetError(), 1);
    // The two refusals share domain and code but not text: the one from the transport ends with a
    // full stop, the one from the library below does not.
    EXPECT_STREQ(error.what(), "ASPI Library not available.");
    qorvel::SrbHaInquiry block;
    error = Raised([&] { CASPILibrary::Instance().HostAdapterInquiry(block, 0); });
    EXPECT_EQ(error.GetDomain(), kDomainDVD);
    EXPECT_EQ(error.GetError(), 1);
    EXPECT_STREQ(error.what(), "ASPI Library not available");
}

TEST_F(Transports, TheLayersExceptionCarriesItsTextAndCode) {
    const CASPILibrary::CASPIException error(1);
    EXPECT_STREQ(error.what(), "WINASPI Exception");
    EXPECT_EQ(error.GetCode(), 1);
}

TEST_F(Transports, TheDeviceManagerListsTheModulesEntries) {
    AddRecorder(1);
    AddRecorder(2);
    OstrelDeviceManager module;
    const int32_t count = module.DeviceCount();
    EXPECT_EQ(count, qorvel::DeviceListCount());
    EXPECT_EQ(count, 3); // the placeholder and two recorders
    // A second handle returns the same pointer, so handles are cheap and own no manager of their
    // own.
    EXPECT_EQ(module.GetDeviceManager(), OstrelDeviceManager().GetDeviceManager()); // one per process
    EXPECT_NE(module.GetLog(), nullptr);

    ICdxDeviceInfo* info = nullptr;
    // Entry 0 is the placeholder, which is why index 2 happens to be the recorder at target 2.
    // GetDevice hands over a reference that the caller has to release.
    module.GetDevice(2, &info);
    ASSERT_NE(info, nullptr);
    int32_t target = -1;
    EXPECT_EQ(info->get_lParam2(&target), com::kSOk);
    EXPECT_EQ(target, 2);
    info->Release();

    // One past the count goes to the module; two past it is refused here.
    info = nullptr;
    // Entries run from 0 to count - 1, here 0 to 2, and the handle lets index 3 through as well. A
    // normal return and a COM error are both accepted; a KV_X would mean that the handle's own
    // range check had become stricter.
    try {
        module.GetDevice(count, &info);
    } catch (const com::_com_error&) {
        // the module's own answer
    } catch (const KV_X&) {
        ADD_FAILURE() << "an index equal to the count is refused before the module";
    }
    if (info != nullptr) info->Release();
    const KV_X error = Raised([&] { module.GetDevice(count + 1, &info); });
    EXPECT_EQ(error.GetDomain(), kDomainDVD);
    EXPECT_EQ(error.GetError(), -27807);
    EXPECT_STREQ(error.what(), "Index out of Range");
}

TEST_F(Transports, CreationFailuresRaiseTheirTexts) {
    com::ResetForTesting(); // no classes at all
    // Making the handle raises nothing even without classes; the work starts with
    // GetDeviceManager, which creates the log first and then the manager. The first text therefore
    // stops at the log.
    OstrelDeviceManager module;
    EXPECT_EQ(RaisedText([&] { module.GetDeviceManager(); }), "Unable to initialize Log interface");

    recording::RegisterClasses();
    // All classes are back except the manager's, so this time the log is created and the failure
    // moves on to the second step.
    com::UnregisterInprocClass(com::GuidFromString("{185636FD-71ED-4AFA-9512-FA64DBB0B0DA}"));
    EXPECT_EQ(RaisedText([&] { module.GetDeviceManager(); }),
              "Unable to initialize Device Manager interface");

    recording::RegisterClasses();
    // The same handle succeeds once the classes are back: a failed creation is not remembered,
    // unlike a failed Initialize, which the test with RefusingManager covers.
    EXPECT_NE(module.GetDeviceManager(), nullptr);
}

// A device manager whose Initialize answers false.
class RefusingManager final : public ICdxDeviceMgr {
public:
    // Both counters are static because the objects are made by the class factory, out of the
    // test's reach. made counts constructions, and alive counts objects not yet released.
    static std::atomic<int> made;
    static std::atomic<int> alive;
    RefusingManager() {
        ++made;
        ++alive;
    }
    // Whatever interface is asked for, the answer is this object with one more reference, which
    // the caller owns.
    com::HRESULT QueryInterface(const com::GUID&, void** object) override {
        *object = this;
        AddRef();
        return com::kSOk;
    }
    uint32_t AddRef() override { return ++references_; }
    uint32_t Release() override {
        // The count is copied before the delete, because references_ must not be read once the
        // object is gone.
        const uint32_t left = --references_;
        if (left == 0) {
            --alive;
            delete this;
        }
        return left;
    }
    // The call itself succeeds and the refusal is in the result alone, so a handle that looked
    // just at the HRESULT would miss it.
    com::HRESULT Initialize(ICdxLog*, com::VARIANT_BOOL, com::VARIANT_BOOL* result) override {
        *result = com::kVariantFalse;
        return com::kSOk;
    }
    com::HRESULT DeviceTot(com::VARIANT_BOOL, ICdxLog*, int32_t* count) override {
        *count = 1;
        return com::kSOk;
    }
    com::HRESULT DeviceGet(int32_t, com::VARIANT_BOOL, ICdxLog*, ICdxDeviceInfo** info) override {
        *info = nullptr;
        return com::kEFail;
    }
    // SendCommand ends up here, and this code is the one that the test expects inside the COM
    // error.
    com::HRESULT DevicePassThrough(com::VARIANT, uint32_t*) override { return com::kEFail; }
    // The rest of the interface is not reached by the engine's device layer.
    com::HRESULT GetTypeInfoCount(uint32_t*) override { return com::kENotImpl; }
    com::HRESULT GetTypeInfo(uint32_t, uint32_t, com::ITypeInfo**) override { return com::kENotImpl; }
    com::HRESULT GetIDsOfNames(const com::GUID&, char16_t**, uint32_t, uint32_t, int32_t*) override {
        return com::kENotImpl;
    }
    com::HRESULT Invoke(int32_t, const com::GUID&, uint32_t, uint16_t, com::DISPPARAMS*, com::VARIANT*,
                        com::EXCEPINFO*, uint32_t*) override {
        return com::kENotImpl;
    }
    com::HRESULT IsDriveFilteringAvailable(com::VARIANT_BOOL*) override { return com::kENotImpl; }
    com::HRESULT IsASPIUsed(com::VARIANT_BOOL*) override { return com::kENotImpl; }
    com::HRESULT IsBroadcastUsed(com::VARIANT_BOOL*) override { return com::kENotImpl; }
    com::HRESULT IsNetworkScan(com::VARIANT_BOOL*) override { return com::kENotImpl; }
    com::HRESULT IsNetworkDevice(com::VARIANT_BOOL*) override { return com::kENotImpl; }
    com::HRESULT NetService(com::VARIANT_BOOL, com::VARIANT_BOOL, com::VARIANT_BOOL*) override {
        return com::kENotImpl;
    }
    com::HRESULT CDDBInit(ICdxLog*, ICdxCDDBInfo**) override { return com::kENotImpl; }
    com::HRESULT CDDBDeinit() override { return com::kENotImpl; }
    com::HRESULT CDDBQuery(ICdxTOC*, com::VARIANT_BOOL, ICdxCDDBEntry**) override { return com::kENotImpl; }
    com::HRESULT CDDBDecode(ICdxTOC*, ICdxCDDBEntry*, com::VARIANT_BOOL) override { return com::kENotImpl; }
    com::HRESULT IsWMAAvailable(com::VARIANT_BOOL, com::VARIANT_BOOL, com::VARIANT_BOOL*) override {
        return com::kENotImpl;
    }
    com::HRESULT IsMP3Available(com::VARIANT_BOOL, com::VARIANT_BOOL, com::VARIANT_BOOL*) override {
        return com::kENotImpl;
    }
    com::HRESULT FilterDrive(int32_t, com::VARIANT_BOOL, ICdxLog*, com::VARIANT_BOOL*) override {
        return com::kENotImpl;
    }
    com::HRESULT DeviceIsLocked(int32_t, ICdxLog*, com::VARIANT_BOOL*) override { return com::kENotImpl; }
    com::HRESULT ChangerDescription(ICdxDeviceInfo*, ICdxLog*, com::BSTR*) override { return com::kENotImpl; }
    com::HRESULT CDReaderOpen(int32_t, int32_t, ICdxCDChangerRange*, ICdxLog*, com::VARIANT,
                              ICdxCDReader**) override {
        return com::kENotImpl;
    }
    com::HRESULT CDReaderClose(ICdxCDReader*, ICdxLog*, com::VARIANT_BOOL*) override {
        return com::kENotImpl;
    }
    com::HRESULT CDWriterOpen(com::SAFEARRAY*, int32_t, int32_t, int32_t, ICdxCDChangerRange*, ICdxLog*,
                              com::VARIANT, ICdxCDWriter**) override {
        return com::kENotImpl;
    }
    com::HRESULT CDWriterClose(ICdxCDWriter*, ICdxLog*, com::VARIANT_BOOL*) override {
        return com::kENotImpl;
    }
    com::HRESULT QueueAllocate(int32_t, int32_t, ICdxLog*, com::VARIANT_BOOL, com::VARIANT*) override {
        return com::kENotImpl;
    }
    com::HRESULT QueueFree(com::VARIANT, ICdxLog*, com::VARIANT_BOOL*) override { return com::kENotImpl; }
    com::HRESULT Close() override { return com::kENotImpl; }

    // A new object starts with one reference, QueryInterface makes it two, and the Release leaves
    // one, which belongs to the caller. Without that Release the object would outlive Reset and
    // alive would not return to 0.
    static com::HRESULT Make(const com::GUID& iid, void** object) {
        auto* manager = new RefusingManager;
        const com::HRESULT result = manager->QueryInterface(iid, object);
        manager->Release();
        return result;
    }

private:
    // Private, so that the object can be ended through Release and not by a delete or a local
    // variable elsewhere.
    ~RefusingManager() = default;
    std::atomic<uint32_t> references_{1};
};
std::atomic<int> RefusingManager::made{0};
std::atomic<int> RefusingManager::alive{0};

TEST_F(Transports, AManagerThatFailsToInitializeIsKeptAsItIs) {
    // The counters are static and keep their values if the test is repeated in one process, so
    // they start from 0 here.
    RefusingManager::made = 0;
    RefusingManager::alive = 0;
    com::RegisterInprocClass(com::GuidFromString("{185636FD-71ED-4AFA-9512-FA64DBB0B0DA}"),
                             &RefusingManager::Make);
    OstrelDeviceManager module;
    EXPECT_EQ(RaisedText([&] { module.GetDeviceManager(); }),
              "Unable to initialize Device Manager COM object");
    // The refusal is raised once. The manager is stored all the same, so the second request
    // returns it without an error, and made stays at 1. The pointer carries no reference for the
    // caller, since alive is 0 right after Reset, so it must not be used beyond that point.
    ICdxDeviceMgr* kept = module.GetDeviceManager();
    EXPECT_NE(kept, nullptr);
    EXPECT_EQ(RefusingManager::made, 1);

    // A failed module call raises the COM error with its result.
    try {
        CASPILibrary::Instance().SendCommand(nullptr);
        FAIL() << "no exception";
    } catch (const com::_com_error& error) {
        EXPECT_EQ(error.Error(), com::kEFail);
    }

    // Reset releases it; the next use makes a new one.
    OstrelDeviceManager::Reset();
    EXPECT_EQ(RefusingManager::alive, 0);
    EXPECT_EQ(RaisedText([&] { module.GetDeviceManager(); }),
              "Unable to initialize Device Manager COM object");
    EXPECT_EQ(RefusingManager::made, 2);
}

} // namespace
