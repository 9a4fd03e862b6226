// The test output target: its simulated drives, its drain and its end of image.
#include "dvd/image/targets/DummyTarget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dvd/image/tests/ImagerScriptDoc.h"
#include "dvd/platform/io/Status.h"
#include "dvd/platform/io/ThreadedStreams.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Twenty blocks of 2048 bytes: far less than the whole image written below, but enough for the
// single 4096-byte write made without a drain.
constexpr int32_t kDummyRingBytes = 40960;

// One call's reported state of a simulated drive.
struct DummyReport {
    uint32_t deviceState;
    uint32_t mediaState;
    uint32_t media;
    bool writeProtected;
};

// Runs one target for the given number of calls and takes a snapshot after each. Element 0 is the
// state after the first call, so the tests' indexes count calls from 0.
std::vector<DummyReport> Reports(const std::string& product, int calls) {
    imagertest::ScriptDoc doc;
    doc.Device().SetProduct(product);
    DummyTarget target(doc.Sink(), nullptr, kDummyRingBytes);
    std::vector<DummyReport> out;
    for (int i = 0; i < calls; ++i) {
        target.UpdateTargetInfo();
        // The device is fetched again after every call, so the snapshot comes from the document
        // the target writes to.
        const Image::DeviceInfo device = doc.Device();
        out.push_back({uint32_t(device.GetDeviceState()), uint32_t(device.GetMediaState()),
                       uint32_t(device.GetMedia()), device.GetIsWriteProtected()});
    }
    EXPECT_EQ(target.GetCallCount(), uint32_t(calls));
    return out;
}

// Keeps the list's order, so comparing the result checks the order of the speeds as well as their
// values.
std::vector<uint32_t> Speeds(Image::DeviceInfo device) {
    std::vector<uint32_t> speeds;
    for (const Image::SupportedSpeedsEditor& speed : device.GetSupportedSpeeds())
        speeds.push_back(speed.GetSpeed());
    return speeds;
}

TEST(DummyTarget, TapeDevice1ReportsFiveThenTwoFourTimesAndAlternatingProtection) {
    const std::vector<DummyReport> reports = Reports("Dummy Tape Device1", 7);
    // The pattern repeats after five calls, so index 5 shows state 5 again.
    const uint32_t states[] = {5, 2, 2, 2, 2, 5, 2};
    for (size_t i = 0; i < reports.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reports[i].deviceState, states[i]);
        EXPECT_EQ(reports[i].mediaState, states[i] == 5 ? 12u : 0u);
        EXPECT_EQ(reports[i].media, states[i] == 5 ? 12u : 0u);
        // Protection runs on its own cycle of two: index 0 has state 5 unprotected, index 5 has
        // state 5 protected.
        EXPECT_EQ(reports[i].writeProtected, i % 2 == 1);
    }
}

TEST(DummyTarget, EverySimulatedDriveFollowsItsOwnCycle) {
    struct Row {
        const char* product;
        std::vector<uint32_t> deviceStates, mediaStates, media;
    };
    const Row rows[] = {
        {"Dummy Tape Device2", {5, 2, 5, 2, 5}, {12, 0, 12, 0, 12}, {12, 0, 12, 0, 12}},
        {"Dummy DVD-RW Device1", {5, 2, 2, 2, 2, 5}, {12, 0, 0, 0, 0, 12}, {2, 0, 0, 0, 0, 2}},
        {"Dummy CD-R Device1", {5, 6, 5, 6}, {12, 7, 12, 7}, {8, 0, 8, 0}},
        {"Dummy CD-RW Device1", {5, 4, 4, 4, 5}, {12, 8, 8, 8, 12}, {9, 0, 0, 0, 9}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.product);
        // The number of calls comes from the first list, and the other two are indexed without a
        // check, so a row's three lists must have equal length. Each row runs past one full cycle
        // to show the repeat.
        const std::vector<DummyReport> reports = Reports(row.product, int(row.deviceStates.size()));
        for (size_t i = 0; i < reports.size(); ++i) {
            EXPECT_EQ(reports[i].deviceState, row.deviceStates[i]) << i;
            EXPECT_EQ(reports[i].mediaState, row.mediaStates[i]) << i;
            EXPECT_EQ(reports[i].media, row.media[i]) << i;
        }
    }
    // Tape Device2: protected unless the call number is a multiple of 3.
    const std::vector<DummyReport> tape2 = Reports("Dummy Tape Device2", 4);
    // The call number counts from 0 here, so indexes 0 and 3 are the unprotected ones.
    EXPECT_FALSE(tape2[0].writeProtected);
    EXPECT_TRUE(tape2[1].writeProtected);
    EXPECT_TRUE(tape2[2].writeProtected);
    EXPECT_FALSE(tape2[3].writeProtected);
}

TEST(DummyTarget, FirstCallSetsTheSpeedListsAndCapabilities) {
    struct Row {
        const char* product;
        std::vector<uint32_t> speeds;
        bool testMode, erasable, master;
    };
    const Row rows[] = {
        {"Dummy DVD-RW Device1", {1}, true, false, true},
        {"Dummy CD-R Device1", {1, 2, 4, 6, 8}, true, false, false},
        {"Dummy CD-RW Device1", {2, 6, 10}, false, true, false},
        {"Dummy Tape Device1", {7}, false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.product);
        imagertest::ScriptDoc doc;
        Image::DeviceInfo device = doc.Device();
        device.SetProduct(row.product);
        // Both flags start as the opposite of what is expected, so the checks pass only if the
        // first call really sets them.
        device.SetHasTestMode(!row.testMode);
        device.SetIsErasable(!row.erasable);
        // The tape row expects {7}, meaning this entry survives there. The other rows expect lists
        // without a 7, so adding to the old list instead of replacing it would fail.
        device.GetSupportedSpeeds().Append().SetSpeed(7); // replaced where the drive has a list
        DummyTarget target(doc.Sink(), nullptr, kDummyRingBytes);
        target.UpdateTargetInfo();
        EXPECT_EQ(Speeds(doc.Device()), row.speeds);
        EXPECT_EQ(doc.Device().GetHasTestMode(), row.testMode);
        EXPECT_EQ(doc.Device().GetIsErasable(), row.erasable);
        EXPECT_EQ(doc.Device().GetDeviceSupportsMaster(), row.master);
        // Later calls leave what the first call set only.
        doc.Device().GetSupportedSpeeds().Append().SetSpeed(99);
        target.UpdateTargetInfo();
        // The added 99 is still last after a second call; setting the drive's list again would
        // have dropped it.
        EXPECT_EQ(Speeds(doc.Device()).back(), 99u);
    }
}

TEST(DummyTarget, AnUnknownProductChangesNothingButCountsTheCall) {
    imagertest::ScriptDoc doc;
    Image::DeviceInfo device = doc.Device();
    device.SetProduct("Dummy Tape Device3");
    // None of the drives simulated above reports state 3, so a value written by one of their
    // cycles would be noticed.
    device.SetDeviceState(static_cast<Image::device_state>(3));
    device.SetIsWriteProtected(true);
    DummyTarget target(doc.Sink(), nullptr, kDummyRingBytes);
    target.UpdateTargetInfo();
    target.UpdateTargetInfo();
    EXPECT_EQ(target.GetCallCount(), 2u);
    EXPECT_EQ(uint32_t(doc.Device().GetDeviceState()), 3u);
    EXPECT_TRUE(doc.Device().GetIsWriteProtected());
    EXPECT_TRUE(Speeds(doc.Device()).empty());
}

// Records the messages the target shows.
class DummyRecordingStatus final : public TesmarStatus {
public:
    void SetMessageText(const std::string& text) override {
        texts.push_back(text);
        // Passes the text on after recording it, so the base class still handles the message.
        TesmarStatus::SetMessageText(text);
    }
    std::vector<std::string> texts;
};

TEST(DummyTarget, AWholeImageIsDrainedAndASecondPrerollStartsNoSecondDrain) {
    imagertest::ScriptDoc doc;
    DummyRecordingStatus status;
    DummyTarget target(doc.Sink(), &status, kDummyRingBytes);
    EXPECT_FALSE(target.IsDrainStarted());
    // 1 << 20 is exactly the 512 writes of 2048 bytes made below.
    target.BeginImage(1 << 20, 0, 2048);
    // Has to come before the writes: the image is over 25 times the size of the ring, so the loop
    // depends on something emptying it meanwhile.
    target.Preroll(0, 0);
    ASSERT_TRUE(target.IsDrainStarted());
    // A second start of the thread would fail its state check; the flag stays and nothing throws.
    EXPECT_NO_THROW(target.Preroll(1, 4));
    std::vector<uint8_t> sector(2048, 0x5A);
    uint32_t written = 0;
    for (int i = 0; i < 512; ++i) {
        ASSERT_EQ(target.GetStream()->Write(sector.data(), uint32_t(sector.size()), &written), 0);
        // Checked apart from the return code, so a short write reported as success still fails.
        ASSERT_EQ(written, 2048u);
    }
    target.EndImage();
    // Read only after the image has ended, when the last bytes left in the buffer must have been
    // counted too.
    EXPECT_EQ(target.GetDrain()->GetTotal(), int64_t(1) << 20);
    // Stops the test here when no message came, because back() on an empty vector is undefined.
    ASSERT_FALSE(status.texts.empty());
    EXPECT_EQ(status.texts.back(), "Flushing internal buffers");
}

TEST(DummyTarget, EndingAnImageWithoutPrerollRaisesInsteadOfWaitingForever) {
    imagertest::ScriptDoc doc;
    DummyTarget target(doc.Sink(), nullptr, kDummyRingBytes);
    uint8_t bytes[4096] = {};
    uint32_t written = 0;
    // Fits into the ring, so it succeeds with nothing draining. It leaves bytes behind that the
    // end of the image would otherwise wait for.
    ASSERT_EQ(target.GetStream()->Write(bytes, sizeof bytes, &written), 0);
    // Caught by hand because the test also looks at the exception's domain and error number, not
    // just its type.
    try {
        target.EndImage();
        FAIL() << "no exception";
    } catch (const KV_X& e) {
        EXPECT_EQ(e.GetDomain(), kDomainKV);
        EXPECT_EQ(e.GetError(), 1);
    }
}

} // namespace
