// Tests of the preview frame format: its defaults and colour spaces, and the delivery threads that
// wait for a picture, call back on their own thread and free what they own.
#include "encoder/gildane/codec/FrameFormat.h"
#include "encoder/gildane/tests/GildaneTestServices.h"
#include "outside/vivezudadev/EncoderLibrary.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace gildane {
namespace {

using namespace testing_services;
namespace vz = vivezudadev;

struct Delivered {
    uint32_t one;
    uint32_t count;
    uintptr_t value;
    uint8_t first;
    std::thread::id thread;
};
std::mutex g_deliveredLock;
std::vector<Delivered> g_delivered;

void KeepDelivery(uint32_t one, const uint8_t* bytes, uint32_t count, uintptr_t value) {
    std::lock_guard<std::mutex> guard(g_deliveredLock);
    g_delivered.push_back(
        {one, count, value, bytes != nullptr ? bytes[0] : uint8_t{0}, std::this_thread::get_id()});
}

class FrameFormatTest : public GildaneTest {
protected:
    void SetUp() override {
        GildaneTest::SetUp();
        g_delivered.clear();
        format_ = CFrameFormat::Create(services_);
        ASSERT_NE(format_, nullptr);
        format_->SetPollInterval(std::chrono::milliseconds(2));
    }
    void TearDown() override {
        if (format_ != nullptr) {
            EXPECT_EQ(format_->Release(), 0u);
        }
        GildaneTest::TearDown();
    }
    // A descriptor with a picture buffer of width x height x 4 bytes, first byte 0x5A.
    static vz::PreviewPicture* Picture(uint32_t fourcc, uint32_t width, uint32_t height, uint32_t status) {
        auto* picture = NewObject<vz::PreviewPicture>();
        picture->width = width;
        picture->height = height;
        picture->fourcc = fourcc;
        picture->bytes = static_cast<uint8_t*>(Allocate(size_t{width} * height * 4));
        picture->bytes[0] = 0x5A;
        picture->status = status;
        return picture;
    }
    CFrameFormat* format_ = nullptr;
};

TEST_F(FrameFormatTest, FreshObjectIs720By480InBgra) {
    uint32_t width = 0, height = 0, code = 0;
    ASSERT_EQ(format_->GetFrameSize(&width, &height), kVOk);
    EXPECT_EQ(width, 720u);
    EXPECT_EQ(height, 480u);
    ASSERT_EQ(format_->GetColourSpace(&code), kVOk);
    EXPECT_EQ(code, 128u);
    EXPECT_EQ(format_->GetFrameSize(&width, nullptr), kVErrNullPointer);
    EXPECT_EQ(format_->GetColourSpace(nullptr), kVErrNullPointer);
    ASSERT_EQ(format_->SetFrameSize(352, 288), kVOk);
    ASSERT_EQ(format_->GetFrameSize(&width, &height), kVOk);
    EXPECT_EQ(width, 352u);
    EXPECT_EQ(height, 288u);
}

TEST_F(FrameFormatTest, ColourSpacesOfTheTableAloneAreTaken) {
    const std::pair<uint32_t, uint32_t> taken[] = {{32, vz::FourCC("BGR3")},
                                                   {2048, vz::FourCC("I420")},
                                                   {8192, vz::FourCC("YV12")},
                                                   {128, vz::FourCC("BGR4")}};
    for (const auto& [code, fourcc] : taken) {
        ASSERT_EQ(format_->SetColourSpace(code), kVOk) << code;
        EXPECT_EQ(format_->FourCC(), fourcc) << code;
        uint32_t answer = 0;
        ASSERT_EQ(format_->GetColourSpace(&answer), kVOk);
        EXPECT_EQ(answer, code);
    }
    EXPECT_EQ(format_->SetColourSpace(256), kVErrNotFound);
    uint32_t answer = 0;
    ASSERT_EQ(format_->GetColourSpace(&answer), kVOk);
    EXPECT_EQ(answer, 128u);
}

TEST_F(FrameFormatTest, OptionsZeroAndOneAreSupported) {
    uint8_t supported = 0;
    EXPECT_EQ(format_->IsOptionSupported(0, 0, &supported, 0), kVOk);
    EXPECT_EQ(supported, 1);
    supported = 0;
    EXPECT_EQ(format_->IsOptionSupported(1, 0, &supported, 0), kVOk);
    EXPECT_EQ(supported, 1);
    EXPECT_EQ(format_->IsOptionSupported(2, 0, &supported, 0), kVNotSupported);
    EXPECT_EQ(format_->IsOptionSupported(0, 0, nullptr, 0), kVErrNullPointer);
    void* out = nullptr;
    ASSERT_EQ(format_->QueryInterface(kIID_IVFrameFormat, &out), kVOk);
    format_->Release();
}

TEST_F(FrameFormatTest, DeliveryWaitsForTheFinishedPictureAndCallsBackOnItsOwnThread) {
    ASSERT_EQ(format_->SetPreviewCallback(&KeepDelivery, 0x1234), kVOk);
    vz::PreviewPicture* later = Picture(vz::FourCC("BGR4"), 8, 4, 0);
    format_->StartDelivery(later);
    format_->StartDelivery(Picture(vz::FourCC("BGR3"), 8, 4, vz::kPreviewDone | vz::kPreviewValid));
    format_->StartDelivery(Picture(vz::FourCC("I420"), 8, 4, vz::kPreviewDone | vz::kPreviewValid));
    // Finished but not valid: no callback, still freed (the fixture counts the blocks).
    format_->StartDelivery(Picture(vz::FourCC("BGR4"), 8, 4, vz::kPreviewDone));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    {
        std::lock_guard<std::mutex> guard(g_deliveredLock);
        EXPECT_EQ(g_delivered.size(), 2u) << "the unfinished picture is still waited for";
    }
    later->status.store(vz::kPreviewValid | vz::kPreviewDone);
    format_->WaitForDeliveries();
    ASSERT_EQ(g_delivered.size(), 3u);
    std::vector<uint32_t> counts;
    for (const Delivered& delivery : g_delivered) {
        EXPECT_EQ(delivery.one, 1u);
        EXPECT_EQ(delivery.value, 0x1234u);
        EXPECT_EQ(delivery.first, 0x5A);
        EXPECT_NE(delivery.thread, std::this_thread::get_id());
        counts.push_back(delivery.count);
    }
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts, (std::vector<uint32_t>{96, 128, 128})); // BGR3 3 x 8 x 4, I420 and BGR4 4 x 8 x 4
}

TEST_F(FrameFormatTest, WithoutACallbackThePictureIsFreedAtOnce) {
    format_->StartDelivery(Picture(vz::FourCC("BGR4"), 2, 2, 0));
    format_->StartDelivery(nullptr);
    EXPECT_TRUE(g_delivered.empty());
}

} // namespace
} // namespace gildane
