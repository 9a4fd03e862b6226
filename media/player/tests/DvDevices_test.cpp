// The DV device manager and device graph against the system device enumerator of the video graph
// stand-in and its simulated DV camcorders: which devices count as DV devices, the shared manager,
// ownership of the device by priority, the transport check and graph events.
#include "media/player/DvDeviceGraph.h"
#include "media/player/DvDeviceManager.h"

#include "media/player/tests/GraphTesting.h"
#include "media/player/tests/PlayerTesting.h"
#include "media/support/HostServices.h"
#include "outside/dshow/Devices.h"
#include "outside/host/Marquel.h"
#include "outside/win32/Registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using com::HRESULT;
using delvar::DvDeviceGraph;
using delvar::DvDeviceManager;

// The factory captures the script by value, so a later bind works from its own copy when the
// caller's script is gone. With hasName false the entry stands for a device without a friendly
// name.
void AddCamcorder(const std::string& name, const dshow::CamcorderScript& script, bool hasName = true) {
    dshow::DeviceEntry entry;
    entry.hasName = hasName;
    entry.friendlyName = name;
    entry.makeFilter = [script] { return dshow::MakeSimulatedCamcorder(script); };
    dshow::AddDevice(dshow::kCategoryVideoInputDevice, entry);
}

// The sample size decides the standard the device reports: 120000 bytes give kStandard525 and
// 144000 give kStandard625. With transport false the result is a DV device without transport
// control.
dshow::CamcorderScript Deck(uint32_t sampleSize, bool transport = true) {
    dshow::CamcorderScript script;
    script.sampleSize = sampleSize;
    script.transport = transport;
    return script;
}

// The device list, the host library records and the class data outlive a test, so they are reset
// on both sides of the body. A fatal failure in SetUp skips the body, but TearDown still runs.
class DvDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(com::CoInitialize(nullptr), com::kSOk);
        dshow::ClearDevices();
        host::ClearHostLibraryRecords();
        ASSERT_TRUE(host::EnterHostLibrary());
        media::hostlib::ForgetForTesting();
    }
    void TearDown() override {
        dshow::ClearDevices();
        host::LeaveHostLibrary();
        media::hostlib::ForgetForTesting();
        com::CoUninitialize();
    }

    // The machine-wide DV settings start absent in the test's own registry.
    playertest::ScratchRegistry registry_;
};

// Five entries go in and two come out: the webcam has no transport control, the third entry yields
// no filter, and the microphone is in the audio category although its filter is a DV deck.
TEST_F(DvDeviceTest, TheScanKeepsDvDevicesWithTransportAndTheirStandard) {
    AddCamcorder("NTSC Deck", Deck(120000));
    AddCamcorder("Webcam", Deck(120000, false));
    dshow::DeviceEntry broken;
    broken.friendlyName = "Unbindable";
    // A factory that yields null plays a device that cannot be bound. The nameless deck is
    // registered after it, so the scan must go on past the failure to reach a count of 2.
    broken.makeFilter = [] { return static_cast<dshow::IBaseFilter*>(nullptr); };
    dshow::AddDevice(dshow::kCategoryVideoInputDevice, broken);
    AddCamcorder("", Deck(144000), false);
    dshow::AddDevice(dshow::kCategoryAudioInputDevice,
                     {true, "Microphone", [] { return dshow::MakeSimulatedCamcorder(Deck(120000)); }});

    auto* manager = new DvDeviceManager;
    EXPECT_EQ(manager->GetCount(), 2);
    const struct {
        const char* name;
        int32_t standard;
    } expected[] = {{"NTSC Deck", delvar::kStandard525}, {"", delvar::kStandard625}};
    for (int32_t i = 0; i < 2; ++i) {
        delvar::CaptureDevice* device = manager->GetVideoDevice(i);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->Name(), expected[i].name) << i;
        EXPECT_EQ(device->Standard(), expected[i].standard) << i;
    }
    EXPECT_EQ(manager->GetVideoDevice(2), nullptr);
    EXPECT_EQ(manager->GetVideoDevice(-1), nullptr);

    // The same manager sees the new setting at the next GetCount. The webcam takes its place in
    // registration order, so index 1, the nameless deck a moment ago, now names another device: an
    // index must not be kept across a new count.
    playertest::SetMachineDword("UseAnyDVClassDriver", 1);
    EXPECT_EQ(manager->GetCount(), 3) << "a DV device without transport control counts now";
    EXPECT_EQ(manager->GetVideoDevice(1)->Name(), "Webcam");
    manager->Release();
}

TEST_F(DvDeviceTest, TheGeneralManagerListsBothCategoriesWithTheirNames) {
    AddCamcorder("Deck", Deck(120000));
    dshow::AddDevice(dshow::kCategoryAudioInputDevice,
                     {true, "Line In", [] { return dshow::MakeSimulatedCamcorder(Deck(120000)); }});
    dshow::AddDevice(dshow::kCategoryVideoCompressor,
                     {true, "Codec", [] { return dshow::MakeSimulatedCamcorder(Deck(120000)); }});
    auto* manager = new delvar::CaptureDeviceManager(nullptr, 0);
    EXPECT_STREQ(manager->ClassName(), "NullClassName");
    EXPECT_EQ(manager->Enumerate(), 2);
    // Audio devices have their own numbering: "Line In" was registered after the deck and is still
    // audio device 0.
    EXPECT_EQ(manager->GetAudioDevice(0)->Name(), "Line In");
    // The pointer starts as a non-null dummy, so the null check after the call proves that a
    // failing call clears its output.
    DvDeviceGraph* graph = reinterpret_cast<DvDeviceGraph*>(1);
    EXPECT_EQ(manager->CreateGraphForFirstDevice(&graph), com::kENotImpl);
    EXPECT_EQ(graph, nullptr);
    manager->Release();
}

TEST_F(DvDeviceTest, NoDeviceMeansNoGraphForTheFirstDevice) {
    auto* manager = new DvDeviceManager;
    EXPECT_EQ(manager->GetCount(), 0);
    DvDeviceGraph* graph = reinterpret_cast<DvDeviceGraph*>(1);
    EXPECT_EQ(manager->CreateGraphForFirstDevice(&graph), com::kEOutOfMemory);
    EXPECT_EQ(graph, nullptr);

    AddCamcorder("Deck", Deck(120000));
    // The manager that has just reported 0 finds the new deck, so a device added later needs no
    // new manager.
    EXPECT_EQ(manager->GetCount(), 1);
    ASSERT_EQ(manager->CreateGraphForFirstDevice(&graph), com::kSOk);
    dshow::IBaseFilter* source = nullptr;
    // Success without Acquire or Build shows that the graph comes back already bound to the deck.
    // GetVideoSource hands the caller a reference, which is given back at once.
    ASSERT_EQ(graph->GetVideoSource(&source), com::kSOk);
    source->Release();
    EXPECT_STREQ(graph->ClassName(), "DvDeviceGraph");
    graph->Release();
    manager->Release();
}

// The class data holds one reference and each of the two calls adds one, which makes 3, so the
// releases answer 2, 1 and 0. To reach 0 the test gives back the class data's share itself.
TEST_F(DvDeviceTest, OneManagerPerProcessInTheClassData) {
    AddCamcorder("Deck", Deck(144000));
    DvDeviceManager* first = delvar::GetDvDeviceManager();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(media::hostlib::GetClassData(delvar::kManagerClassDataKey), reinterpret_cast<intptr_t>(first));
    EXPECT_EQ(first->GetCount(), 1);
    DvDeviceManager* second = delvar::GetDvDeviceManager();
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->GetVideoDevice(0)->Standard(), delvar::kStandard625) << "the same device list";
    EXPECT_EQ(second->Release(), 2u);
    EXPECT_EQ(first->Release(), 1u) << "the class data's own reference remains";
    // The last reference clears the class data.
    EXPECT_EQ(first->Release(), 0u);
    EXPECT_EQ(media::hostlib::GetClassData(delvar::kManagerClassDataKey), 0);
}

// A failed command outranks the bytes: that row carries the playing answer and still gives 1. A
// first byte of 0x0A or 0x08 also gives 1, although 0xC3 follows as in the playing row, and a
// two-byte answer gives 0 like a stopped deck.
TEST_F(DvDeviceTest, TheTransportCheckReadsTheDecksAnswer) {
    const struct {
        const char* name;
        std::vector<uint8_t> response;
        HRESULT commandResult;
        bool transport;
        HRESULT answer;
    } cases[] = {
        {"stopped", {0x0C, 0x20, 0xD0, 0x60}, 0, true, 0},
        {"playing", {0x0C, 0x20, 0xC3, 0x75}, 0, true, delvar::kDeckIsPlaying},
        {"rejected", {0x0A, 0x20, 0xC3, 0x7F}, 0, true, 1},
        {"not implemented", {0x08, 0x20, 0xC3, 0x7F}, 0, true, 1},
        {"short answer", {0x0C, 0x20}, 0, true, 0},
        {"command failed", {0x0C, 0x20, 0xC3, 0x75}, com::kEFail, true, 1},
        {"no transport", {0x0C, 0x20, 0xC3, 0x75}, 0, false, 1},
    };
    // Without this setting the deck of the last row would not be listed, and CreatePlay would fail
    // before the check is reached.
    playertest::SetMachineDword("UseAnyDVClassDriver", 1);
    for (const auto& c : cases) {
        dshow::ClearDevices();
        dshow::CamcorderScript script = Deck(120000, c.transport);
        script.defaultResponse = c.response;
        script.commandResult = c.commandResult;
        AddCamcorder("Deck", script);
        auto* manager = new DvDeviceManager;
        auto* graph = new DvDeviceGraph("DvDeviceGraph", manager);
        ASSERT_TRUE(graph->CreatePlay()) << c.name;
        EXPECT_EQ(graph->TransportCheck(), c.answer) << c.name;
        if (c.transport) {
            // The size is asserted first because the next line indexes the record. A count of 1
            // also shows that CreatePlay adds no command of its own and that earlier rows'
            // commands are gone.
            ASSERT_EQ(dshow::CamcorderCommands().size(), 1u) << c.name;
            EXPECT_EQ(dshow::CamcorderCommands()[0], std::vector<uint8_t>({0x01, 0x20, 0xD0, 0x7F}))
                << c.name;
        }
        graph->Release();
        manager->Release();
    }
}

TEST_F(DvDeviceTest, BuildingToAPlayingDeckAnswersPlayingThenNotReady) {
    dshow::CamcorderScript script = Deck(120000);
    script.defaultResponse = {0x0C, 0x20, 0xC3, 0x75};
    AddCamcorder("Deck", script);
    auto* manager = new DvDeviceManager;
    auto* graph = new DvDeviceGraph("DvDeviceGraph", manager);
    ASSERT_EQ(graph->Acquire(40), com::kSOk);
    EXPECT_EQ(graph->Build(delvar::kPlaySend), delvar::kDeckIsPlaying)
        << "bound without the check, then checked";
    EXPECT_EQ(dshow::CamcorderCommands().size(), 1u);
    // Ready speaks of the binding alone, so it stays true for a playing deck, while IsDeviceReady
    // also takes the transport into account.
    EXPECT_TRUE(graph->Ready());
    EXPECT_FALSE(graph->IsDeviceReady(0x30));
    EXPECT_EQ(graph->Build(delvar::kPlaySend), com::kEFail) << "bound: not ready while the deck plays";
    graph->Release();
    manager->Release();
}

TEST_F(DvDeviceTest, ARequiredStandardTheDeviceDoesNotRunLeavesItUnbound) {
    AddCamcorder("PAL Deck", Deck(144000));
    auto* manager = new DvDeviceManager;
    auto* graph = new DvDeviceGraph("DvDeviceGraph", manager);
    graph->SetStandard(delvar::kStandard525);
    EXPECT_FALSE(graph->CreatePlay());
    EXPECT_FALSE(graph->Ready());
    dshow::IBaseFilter* source = nullptr;
    EXPECT_EQ(graph->GetVideoSource(&source), com::kEOutOfMemory);
    graph->SetStandard(delvar::kStandard625);
    // IsDeviceReady binds an unbound graph itself: no second CreatePlay follows the change of
    // standard, yet GetVideoSource succeeds right after.
    EXPECT_TRUE(graph->IsDeviceReady(0));
    EXPECT_EQ(graph->GetVideoSource(&source), com::kSOk);
    source->Release();
    graph->Release();
    manager->Release();
}

TEST_F(DvDeviceTest, OwnershipGoesByPriorityAndNonOwnersAreRefused) {
    auto* manager = new DvDeviceManager;
    auto* first = new DvDeviceGraph("DvDeviceGraph", manager);
    auto* second = new DvDeviceGraph("DvDeviceGraph", manager);
    first->SetPriority(40);
    ASSERT_EQ(first->Acquire(40), com::kSOk);
    EXPECT_EQ(delvar::DeviceOwnership::CurrentOwner(), first);
    // The owner's own request succeeds even with a lower number, and it does not lower the
    // priority in force: the request at 30 that follows still loses against 40.
    EXPECT_EQ(first->Acquire(10), com::kSOk) << "the owner keeps it";
    EXPECT_EQ(second->Acquire(30), com::kEFail) << "a higher priority keeps the device";
    EXPECT_EQ(delvar::DeviceOwnership::CurrentOwner(), first);
    for (const auto& [name, answer] :
         std::vector<std::pair<const char*, HRESULT>>{{"Build", second->Build(0x40)},
                                                      {"Dismantle", second->Dismantle(0xF0)},
                                                      {"Run", second->Run(0x40)},
                                                      {"Stop", second->Stop(0xF0)},
                                                      {"Pause", second->Pause(0x40)}})
        EXPECT_EQ(answer, delvar::kNotDeviceOwner) << name;
    EXPECT_EQ(second->Acquire(40), com::kSOk) << "an equal priority takes it";
    EXPECT_EQ(delvar::DeviceOwnership::CurrentOwner(), second);
    EXPECT_EQ(first->Run(0x40), delvar::kNotDeviceOwner);
    // Run on an unbuilt graph answers kNotDeviceOwner to a non-owner and kEFail to the owner, so
    // ownership is checked before the build.
    EXPECT_EQ(second->Run(0x40), com::kEFail) << "nothing built: no media control";
    EXPECT_EQ(delvar::DeviceOwnership::BusyCount(), 0);
    second->Release();
    EXPECT_EQ(delvar::DeviceOwnership::CurrentOwner(), nullptr) << "the owner's destruction frees the record";
    first->Release();
    manager->Release();
}

// For code 3 the first parameter decides the kind: 0x80070070 and 0x80070005 give 3, 317 and
// 0x80070651 give 4, and another value such as 5 gives 1. Codes 2 and 12 have kinds of their own;
// 1 and 99 leave state and kind at 0.
TEST_F(DvDeviceTest, GraphEventsSetStateAndErrorKind) {
    const struct {
        int32_t code;
        intptr_t first;
        int32_t state, kind;
    } cases[] = {
        {3, intptr_t(0x80070070), 4, 3},
        {3, intptr_t(0x80070005), 4, 3},
        {3, 317, 4, 4},
        {3, intptr_t(0x80070651), 4, 4},
        {3, 5, 4, 1},
        {2, 0, 4, 2},
        {12, 0, 4, 5},
        {1, 0, 0, 0},
        {99, 0, 0, 0},
    };
    auto* manager = new DvDeviceManager;
    for (const auto& c : cases) {
        auto* graph = new DvDeviceGraph("DvDeviceGraph", manager);
        graph->OnGraphEvent(c.code, c.first, 0);
        EXPECT_EQ(graph->State(), c.state) << c.code << " " << c.first;
        EXPECT_EQ(graph->ErrorKind(), c.kind) << c.code << " " << c.first;
        graph->Release();
    }
    auto* graph = new DvDeviceGraph("DvDeviceGraph", manager);
    // For code 31 the third argument decides: 0 clears readiness and 1 sets it. No device is
    // registered, so Ready follows the event alone here.
    graph->OnGraphEvent(31, 0, 0);
    EXPECT_FALSE(graph->Ready()) << "the device was lost";
    graph->OnGraphEvent(31, 0, 1);
    EXPECT_TRUE(graph->Ready());
    graph->Release();
    manager->Release();
}

} // namespace

namespace {

// A listener that counts its calls and may take itself off the list from within its callback.
struct CountingListener final : delvar::ListenerList::Listener {
    void OnNotify(delvar::ListenerList& list, int32_t code, intptr_t value) override {
        ++calls;
        lastCode = code;
        lastValue = value;
        if (leaveOnCall) list.RemoveListener(this);
    }
    int32_t calls = 0;
    int32_t lastCode = 0;
    intptr_t lastValue = 0;
    bool leaveOnCall = false;
};

// The leaving listener sits between two others: a plain walk by index would, after the removal,
// step over the one that moved into its place.
TEST(ListenerList, EveryRegisteredListenerIsCalledAndMayLeaveFromItsCallback) {
    delvar::ListenerList list;
    CountingListener first, leaving, last;
    leaving.leaveOnCall = true;
    list.AddListener(&first);
    list.AddListener(&leaving);
    list.AddListener(&first); // once only
    list.AddListener(&last);
    EXPECT_EQ(list.Count(), 3u);
    list.Notify(7, 99);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(leaving.calls, 1);
    EXPECT_EQ(last.calls, 1) << "the one after a leaving listener is still called";
    EXPECT_EQ(last.lastCode, 7);
    EXPECT_EQ(last.lastValue, 99);
    list.Notify(8, 0);
    EXPECT_EQ(leaving.calls, 1) << "gone";
    EXPECT_EQ(first.calls, 2);
    // The listeners are destroyed before the list, which was declared first, so they are taken off
    // while they still exist.
    list.RemoveListener(&first);
    list.RemoveListener(&last);
    EXPECT_EQ(list.Count(), 0u);
}

// The new manager has 1 reference, two registrations of the same listener add 1, and AddRef makes
// 3. Release and RemoveListener bring it back to 1, and the last Release answers 0.
TEST(ListenerList, ARegisteredListenerHoldsAReferenceOnTheManager) {
    auto* manager = new DvDeviceManager;
    CountingListener listener;
    manager->AddListener(&listener);
    manager->AddListener(&listener);
    EXPECT_EQ(manager->AddRef(), 3u) << "one reference for the one registration";
    manager->Release();
    manager->RemoveListener(&listener);
    EXPECT_EQ(manager->Release(), 0u);
}

} // namespace
