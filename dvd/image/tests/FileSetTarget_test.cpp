// The base of the targets over a recording service: what a plain one answers, the plain-text
// exception of its filter slots, and its two bases reached from the ImageTarget the imager holds.
#include "dvd/image/targets/FileSetTarget.h"

#include "dvd/platform/devices/Device.h"
#include "dvd/schemas/image/ImageSink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

// The C text a call threw, "" when it threw nothing.
std::string ThrownText(const std::function<void()>& call) {
    try {
        call();
    } catch (const char* text) {
        return text;
    }
    return "";
}

block_device::device_address FileSetAddress() {
    block_device::device_address address;
    address.kind = block_device::kTransportOstrel;
    address.hostAdapter = 2;
    address.target = 3;
    return address;
}

TEST(FileSetTarget, APlainTargetAnswersNothing) {
    block_device::device device;
    FileSetTarget target(Image::ImageSink(), nullptr, device);
    EXPECT_EQ(target.GetStream(), nullptr);
    EXPECT_EQ(target.GetDriveLetter(), "");
    EXPECT_EQ(target.OpenRecorder(), nullptr);
    EXPECT_EQ(target.GetDeviceIndex(), 0);
    EXPECT_FALSE(target.EraseDisc());
    EXPECT_FALSE(target.FormatDisc());
    EXPECT_FALSE(target.ReleaseDevice());
    // The steps of a build and of the recorder's life run and change nothing.
    target.UpdateTargetInfo();
    target.BeginImage(2048 * 100, 0, 2048);
    target.Preroll(1, 4);
    target.EndImage();
    target.Finalize();
    target.Abort();
    target.SetExclusiveAccess(true);
    target.ReleaseRecorder();
    target.PadTrack();
    target.FlushWriter();
    target.CloseRecording(true);
    target.CloseRecording(false);
    EXPECT_FALSE(target.HasStatusThread());
    EXPECT_EQ(target.GetStream(), nullptr);

    EXPECT_EQ(ThrownText([&] { target.EnableDCDFilter(); }), "Wrong Obj");
    EXPECT_EQ(ThrownText([&] { target.DisableDCDFilter(); }), "Wrong Obj");
}

// A service target overrides only its own slots; the imager reaches the device part by a cast.
class DriveLetterTarget final : public FileSetTarget {
public:
    using FileSetTarget::FileSetTarget;
    std::string GetDriveLetter() override { return "E:"; }
    void EnableDCDFilter() override { ++filterCalls; }
    int filterCalls = 0;
};

TEST(FileSetTarget, DerivedSlotsAndTheDevicePart) {
    uint8_t inquiry[block_device::kInquiryBytes] = {};
    std::memcpy(inquiry + 8, "SIMCORP ", 8);
    block_device::device device(FileSetAddress(), inquiry);
    std::unique_ptr<ImageTarget> held =
        std::make_unique<DriveLetterTarget>(Image::ImageSink(), nullptr, device);

    auto* service = dynamic_cast<FileSetTarget*>(held.get());
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->GetDriveLetter(), "E:");
    service->EnableDCDFilter();
    EXPECT_EQ(static_cast<DriveLetterTarget*>(service)->filterCalls, 1);
    EXPECT_EQ(ThrownText([&] { service->DisableDCDFilter(); }), "Wrong Obj");

    auto* devicePart = dynamic_cast<DeviceTarget*>(held.get());
    ASSERT_NE(devicePart, nullptr);
    block_device::device* copy = devicePart->GetDevice();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &device);
    EXPECT_TRUE(*copy->GetAddress() == FileSetAddress());
    EXPECT_EQ(std::memcmp(copy->GetInquiry(), inquiry, sizeof inquiry), 0);
}

} // namespace
