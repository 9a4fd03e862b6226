// Tests of the codec's video input properties: initial values, accepted and refused frame rates
// and colour spaces, audio operations, and what reaches the framework's Error Manager Service.
#include "encoder/gildane/codec/InputProperties.h"
#include "encoder/gildane/tests/GildaneTestServices.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace gildane {
namespace {

using namespace Tondrel;
using namespace testing_services;

// The video input properties are set and read back through their interface, while a wrapped
// services manager records what they report as errors. SetUp hands the wrapper to the object, and
// the tests then compare two things for a call: its result and the entries in errors_.reports.
// TearDown checks the ownership rules for all of them: the last Release returns 0, the services
// are back to one reference and the error manager has been released once. The final test runs
// without the fixture, to show that refusals are still answered when there is no error manager.
class InputPropertiesTest : public GildaneTest {
protected:
    void SetUp() override {
        GildaneTest::SetUp();
        wrapped_ = std::make_unique<ServicesWithKeptErrors>(services_, &errors_);
        props_ = CInputProperties::Create(wrapped_.get());
        ASSERT_NE(props_, nullptr);
    }
    void TearDown() override {
        if (props_ != nullptr) {
            // A count other than 0 means that a test kept a reference, for example from
            // QueryInterface.
            EXPECT_EQ(props_->Release(), 0u);
        }
        EXPECT_EQ(wrapped_->references, 1);
        // One release per object, however many reports it made: the audio test causes 16 and the
        // first test none, and both must end at 1.
        EXPECT_EQ(errors_.released, 1);
        GildaneTest::TearDown();
    }
    // Yields 0 if the getter leaves the value alone. No accepted rate is 0, so that can't pass for
    // a stored one.
    float Rate() {
        float rate = 0;
        EXPECT_EQ(props_->GetVideoFrameRate(&rate), kVOk);
        return rate;
    }

    // Declared before wrapped_, which holds its address, and so destroyed after it.
    KeptErrors errors_;
    std::unique_ptr<ServicesWithKeptErrors> wrapped_;
    CInputProperties* props_ = nullptr;
};

TEST_F(InputPropertiesTest, FreshObjectHoldsTheInitialValues) {
    uint32_t value = 0;
    EXPECT_EQ(props_->GetColorSpace(&value), kVOk);
    EXPECT_EQ(value, 128u);
    // Compared as bits to pin the exact float: 0x41DF3333 is 27.9f, a value inside the accepted
    // range but not a standard video rate.
    EXPECT_EQ(std::bit_cast<uint32_t>(Rate()), 0x41DF3333u);
    EXPECT_EQ(props_->GetVideoInputType(&value), kVOk);
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(props_->GetMediaType(&value), kVOk);
    EXPECT_EQ(value, 1u);
    TonvelTimeCode duration;
    EXPECT_EQ(props_->GetVideoDuration(&duration), kVOk);
    EXPECT_EQ(duration.form, 3u);
    EXPECT_EQ(duration.values[0], 100u);
    // The 9s show that the getter really writes the zeros of a size not yet set.
    uint32_t width = 9, height = 9;
    EXPECT_EQ(props_->GetVideoFrameSize(&width, &height), kVOk);
    EXPECT_EQ(width, 0u);
    EXPECT_EQ(height, 0u);
    EXPECT_TRUE(errors_.reports.empty());
}

TEST_F(InputPropertiesTest, FrameRatesOutsideTwentyThreeToThirtyAreRefused) {
    const struct {
        float rate;
        VResult answer;
    } kCases[] = {{29.97f, kVOk}, {25.0f, kVOk},          {23.976f, kVOk},         {23.0f, kVOk},
                  {30.0f, kVOk},  {50.0f, kVErrNotFound}, {59.94f, kVErrNotFound}, {22.9f, kVErrNotFound}};
    // Follows the last accepted rate. After 30.0 is taken and 50.0 refused, the getter must still
    // give 30.0.
    float kept = Rate();
    for (const auto& c : kCases) {
        // Cleared per case, so the count of one below belongs to this rate alone.
        errors_.reports.clear();
        EXPECT_EQ(props_->SetVideoFrameRate(c.rate), c.answer) << c.rate;
        if (c.answer == kVOk) kept = c.rate;
        EXPECT_EQ(Rate(), kept) << c.rate;
        if (c.answer == kVOk) {
            EXPECT_TRUE(errors_.reports.empty());
        } else {
            ASSERT_EQ(errors_.reports.size(), 1u);
            EXPECT_EQ(errors_.reports[0].code, kVErrNotFound);
            EXPECT_EQ(errors_.reports[0].severity, 2u);
            EXPECT_EQ(errors_.reports[0].source, "ViveZudadev Video CodecInfo - Input props");
            EXPECT_EQ(errors_.reports[0].message, u"Input frame rate should be in the range 23-30 fps");
        }
    }
}

TEST_F(InputPropertiesTest, ColourSpacesAreStoredRefusedOrIgnored) {
    uint32_t value = 0;
    // 64 is the ignored case: the call succeeds, reports nothing and leaves the initial 128 in
    // place. Success therefore doesn't prove that a value was stored.
    EXPECT_EQ(props_->SetColorSpace(64), kVOk);
    props_->GetColorSpace(&value);
    EXPECT_EQ(value, 128u);
    // 128 comes last on purpose for what follows: it differs from 8192, so storing it is visible,
    // and it is the value that must survive the refusals below.
    for (uint32_t accepted : {32u, 2048u, 8192u, 128u}) {
        EXPECT_EQ(props_->SetColorSpace(accepted), kVOk);
        props_->GetColorSpace(&value);
        EXPECT_EQ(value, accepted);
    }
    EXPECT_TRUE(errors_.reports.empty());
    for (uint32_t refused : {1u, 16u, 256u, 1024u, 4096u, 262144u}) {
        errors_.reports.clear();
        EXPECT_EQ(props_->SetColorSpace(refused), kVErrNotFound) << refused;
        ASSERT_EQ(errors_.reports.size(), 1u);
        EXPECT_EQ(errors_.reports[0].message,
                  u"Input colorspace is not supported by ViveZudadev Video Encoder.");
    }
    props_->GetColorSpace(&value);
    EXPECT_EQ(value, 128u);
    // Answered as success, unlike the refused 262144 before it. Just the result is checked, not
    // what is stored.
    EXPECT_EQ(props_->SetColorSpace(524288), kVOk);
}

TEST_F(InputPropertiesTest, AudioOperationsAreNotSupported) {
    TonvelTimeCode code;
    uint32_t value = 0;
    // Elements of a braced list are evaluated in order, so all 16 calls are made before anything
    // is checked. Both reserved operations get null and must still answer "not supported", not a
    // null pointer error.
    const VResult answers[] = {
        props_->SetAudioFrequency(48000), props_->GetAudioFrequency(&value),
        props_->SetAudioSampleSize(16),   props_->GetAudioSampleSize(&value),
        props_->SetNumAudioChannels(2),   props_->GetNumAudioChannels(&value),
        props_->SetAudioChannel(3),       props_->GetAudioChannel(&value),
        props_->SetAudioChunkSize(1),     props_->GetAudioChunkSize(&value),
        props_->SetAudioInterleaving(1),  props_->GetAudioInterleaving(&value),
        props_->SetAudioDuration(code),   props_->GetAudioDuration(&code),
        props_->ReservedAudio30(nullptr), props_->ReservedAudio31(nullptr),
    };
    for (VResult answer : answers) EXPECT_EQ(answer, kVNotSupported);
    ASSERT_EQ(errors_.reports.size(), std::size(answers));
    for (const Reported& report : errors_.reports) {
        EXPECT_EQ(report.code, kVNotSupported);
        EXPECT_EQ(report.source, "ViveZudadev Video CodecInfo - Input props");
        // The report carries the code alone; the refusals of rates and colour spaces do have a
        // text.
        EXPECT_TRUE(report.message.empty());
    }
}

TEST_F(InputPropertiesTest, StoredValuesComeBackAndNullPointersAreReported) {
    EXPECT_EQ(props_->SetVideoFrameSize(720, 576), kVOk);
    // Different numbers in the fields let the memcmp below catch a copy that loses or swaps one of
    // them.
    TonvelTimeCode duration{1, 7, {5, 6, 7, 8}};
    EXPECT_EQ(props_->SetVideoDuration(duration), kVOk);
    EXPECT_EQ(props_->SetVideoTopFieldFirst(1), kVOk);
    EXPECT_EQ(props_->SetVideoInputType(9), kVOk);
    EXPECT_EQ(props_->SetExtraValue(44), kVOk);
    uint32_t width = 0, height = 0, value = 0;
    uint8_t top = 0;
    TonvelTimeCode back;
    EXPECT_EQ(props_->GetVideoFrameSize(&width, &height), kVOk);
    EXPECT_EQ(width, 720u);
    EXPECT_EQ(height, 576u);
    EXPECT_EQ(props_->GetVideoDuration(&back), kVOk);
    EXPECT_EQ(std::memcmp(&back, &duration, sizeof back), 0);
    EXPECT_EQ(props_->GetVideoTopFieldFirst(&top), kVOk);
    EXPECT_EQ(top, 1);
    EXPECT_EQ(props_->GetExtraValue(&value), kVOk);
    EXPECT_EQ(value, 44u);
    EXPECT_TRUE(errors_.reports.empty());
    // One null among two pointers is enough for a refusal, even though the width could have been
    // written.
    EXPECT_EQ(props_->GetVideoFrameSize(&width, nullptr), kVErrNullPointer);
    EXPECT_EQ(props_->GetColorSpace(nullptr), kVErrNullPointer);
    EXPECT_EQ(props_->GetVideoDuration(nullptr), kVErrNullPointer);
    EXPECT_EQ(props_->GetMediaType(nullptr), kVErrNullPointer);
    // One report for each of the four null calls above.
    EXPECT_EQ(errors_.reports.size(), 4u);
    // The extra value's getter answers without a report.
    EXPECT_EQ(props_->GetExtraValue(nullptr), kVErrNullPointer);
    EXPECT_EQ(errors_.reports.size(), 4u);
}

TEST_F(InputPropertiesTest, QueryInterfaceAnswersItsOwnAndReportsOthers) {
    void* out = nullptr;
    EXPECT_EQ(props_->QueryInterface(kIID_IVInputProps, &out), kVOk);
    EXPECT_EQ(out, static_cast<IVInputProps*>(props_));
    // A successful query adds a reference that the caller must give back; otherwise the Release in
    // TearDown wouldn't reach 0.
    props_->Release();
    EXPECT_EQ(props_->QueryInterface(kIID_IVUnknown, &out), kVOk);
    props_->Release();
    EXPECT_TRUE(errors_.reports.empty());
    EXPECT_EQ(props_->QueryInterface(kIID_IVCodecInfo, &out), kVNoInterface);
    // out still held the pointer from the query before, so this shows that a refusal clears it.
    EXPECT_EQ(out, nullptr);
    ASSERT_EQ(errors_.reports.size(), 1u);
    // This source ends in "Props" with a capital P, while reports from the other operations end in
    // "props". The texts are compared exactly, so the two spellings must be kept apart.
    EXPECT_EQ(errors_.reports[0].source, "ViveZudadev Video CodecInfo - Input Props");
}

TEST(InputPropertiesAlone, WithoutAnErrorManagerRefusalsAreOnlyAnswered) {
    IVServicesManager* services = CreateServicesManager(&LimitedMemoryProvider);
    void* table = nullptr;
    ASSERT_EQ(services->GetService(kMemoryServiceName, 0, &table), kVOk);
    // The memory service is set globally and has to be in place before Create. It is unset again
    // before the services that supplied the table are released, so no later test finds a stale
    // pointer.
    SetMemoryService(static_cast<const MemoryService*>(table));
    ServicesWithKeptErrors none(services, nullptr);
    CInputProperties* props = CInputProperties::Create(&none);
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(props->SetVideoFrameRate(60.0f), kVErrNotFound);
    EXPECT_EQ(props->SetAudioFrequency(1), kVNotSupported);
    EXPECT_EQ(props->Release(), 0u);
    // The object must return its reference to the services even though it got no error manager
    // from them.
    EXPECT_EQ(none.references, 1);
    SetMemoryService(nullptr);
    services->Release();
}

} // namespace
} // namespace gildane
