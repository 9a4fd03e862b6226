// Tests of Opalen's compressor list over the system's video compressor category.
#include "media/exporters/opalen/CompressorList.h"

#include <gtest/gtest.h>

#include <string>

#include "outside/com/Com.h"
#include "outside/dshow/Devices.h"
#include "outside/dshow/VideoCompressors.h"

namespace {

using opalen::CompressorList;

// A compressor device: its name, and its bag's handler and class id (none when empty).
void AddCompressor(const std::string& name, const std::string& handler,
                   const std::string& clsid = "{00000000-1111-2222-3333-444444444444}", bool hasName = true) {
    dshow::DeviceEntry entry;
    entry.hasName = hasName;
    entry.friendlyName = name;
    // The factory makes no filter, so a device added here can be listed but not created or probed
    // for capabilities.
    entry.makeFilter = [] { return nullptr; };
    dshow::DeviceValues values;
    // An empty argument leaves the key out of the bag entirely instead of storing an empty string,
    // which is how the "No handler" and "No class" cases arise.
    if (!handler.empty()) values.emplace_back("FccHandler", handler);
    if (!clsid.empty()) values.emplace_back("CLSID", clsid);
    dshow::AddDevice(dshow::kCategoryVideoCompressor, std::move(entry), std::move(values));
}

class CompressorListTest : public testing::Test {
protected:
    void SetUp() override {
        // CoInitialize answers 1 (S_FALSE) when the thread is already initialized. That still
        // counts as success and still needs its CoUninitialize, hence the test for >= 0.
        ASSERT_GE(com::CoInitialize(nullptr), 0);
        // The device registry is shared by the whole process, so it is emptied on both sides of a
        // test; the expected sizes and indexes below count on starting from nothing.
        dshow::ClearDevices();
    }
    void TearDown() override {
        dshow::ClearDevices();
        com::CoUninitialize();
    }
};

TEST_F(CompressorListTest, LeavesOutTheDvEncoderAndTheHandlersItCannotUse) {
    AddCompressor("Motion JPEG", "mjpg");
    AddCompressor("DV Video Encoder", "dvsd", "{13aa3650-bb6f-11d0-afb9-00aa00b67a42}");
    for (const char* handler : {"m263", "i420", "m261", "kxwq"})
        AddCompressor(std::string("Codec ") + handler, handler);
    AddCompressor("No handler", "");
    AddCompressor("No class", "abcd", "");
    // The last argument makes this a device without a friendly name, which is left out even though
    // its handler and class id are present.
    AddCompressor("", "wxyz", "{00000000-1111-2222-3333-444444444444}", false);
    // A handler shorter than four characters is kept, its code filled up with spaces: "yv" becomes
    // 79 76 20 20.
    AddCompressor("Short", "yv");

    CompressorList list;
    ASSERT_TRUE(list.Enumerate());
    // Ten devices go in and two come out, in the order they were added.
    ASSERT_EQ(list.Entries().size(), 2u);
    EXPECT_EQ(list.Entries()[0].name, "Motion JPEG");
    EXPECT_EQ(list.Entries()[0].code, 0x6D6A7067u); // 'mjpg'
    EXPECT_EQ(list.Entries()[1].name, "Short");
    EXPECT_EQ(list.Entries()[1].code, 0x79762020u); // 'yv  '
}

TEST_F(CompressorListTest, HoldsTheFirst260) {
    // Indexes 0 to 264 make five devices too many. The last one kept is index 259, so the surplus
    // is dropped from the end and no earlier entry is pushed out.
    for (int i = 0; i < 265; ++i) AddCompressor("Codec " + std::to_string(i), "c" + std::to_string(i));
    CompressorList list;
    ASSERT_TRUE(list.Enumerate());
    ASSERT_EQ(list.Entries().size(), CompressorList::kMostEntries);
    EXPECT_EQ(list.Entries().back().name, "Codec 259");
    // An empty category gives an empty list.
    dshow::ClearDevices();
    // Enumerating again on the same object replaces the 260 entries instead of adding to them, and
    // finding no device still counts as success.
    ASSERT_TRUE(list.Enumerate());
    EXPECT_TRUE(list.Entries().empty());
}

// The stand-in compressors: two of the four offered; each probed for what it can do.
TEST_F(CompressorListTest, ProbesReadEachCompressorsCapabilitiesAndDefaults) {
    dshow::AddStandInCompressors();
    CompressorList list;
    ASSERT_TRUE(list.Enumerate());
    ASSERT_EQ(list.Entries().size(), 2u);
    EXPECT_EQ(list.Entries()[0].name, "Stand-in MJPEG");
    EXPECT_EQ(list.Entries()[1].name, "Stand-in YUV MJPEG");
    struct Row {
        const char* handler;
        bool probed, quality, keyFrames, boxes;
        uint8_t inputs;
        double defaultQuality;
        int32_t defaultKeyFrames;
    };
    // Without compression settings the presets stand: 0.1 and 1.
    const Row rows[] = {{"mjpg", true, true, true, true, 2, 0.75, 15},
                        {"mjpy", true, false, false, false, 1, 0.1, 1},
                        {"DIB ", false, false, false, false, 0, 0.1, 1},
                        {"none", false, false, false, false, 0, 0.1, 1}};
    // The rows share one list, so their order matters: "mjpy" after "mjpg" shows that a probe
    // drops the previous 0.75 and 15, and the last two rows show that a failed probe leaves the
    // presets too.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.handler);
        // Probe has to come first, because the getters below answer for the compressor probed
        // last.
        EXPECT_EQ(list.Probe(opalen::HandlerCode(row.handler)), row.probed);
        EXPECT_EQ(list.QualitySettable(), row.quality);
        EXPECT_EQ(list.KeyFrameRateSettable(), row.keyFrames);
        EXPECT_EQ(list.HasConfigBox(), row.boxes);
        EXPECT_EQ(list.HasAboutBox(), row.boxes);
        EXPECT_EQ(list.InputFormats(), row.inputs);
        EXPECT_EQ(list.DefaultQuality(), row.defaultQuality);
        EXPECT_EQ(list.DefaultKeyFrameRate(), row.defaultKeyFrames);
    }
    // The search by code does not skip the DV encoder.
    EXPECT_TRUE(opalen::FindCompressor(opalen::HandlerCode("dvsd")));
}

TEST_F(CompressorListTest, AConfiguredCompressorTakesTheQualityAndKeyFrameRate) {
    dshow::AddStandInCompressors();
    CompressorList list;
    ASSERT_TRUE(list.Probe(opalen::HandlerCode("mjpg")));
    list.ShowConfig(0);
    list.ShowAbout(0);
    // Both boxes belong to the compressor probed above; the text names them in the order they were
    // shown.
    EXPECT_EQ(dshow::TakeShownCompressorBoxes(), "config about");
    const dshow::Ref<dshow::IBaseFilter> made = list.CreateConfigured(opalen::HandlerCode("mjpg"), 4000, 25);
    ASSERT_TRUE(made);
    dshow::Ref<dshow::IEnumPins> pins;
    ASSERT_EQ(made->EnumPins(pins.Out()), com::kSOk);
    dshow::IPin* pin = nullptr;
    dshow::Ref<dshow::IAMVideoCompression> compression;
    // The compression settings are an interface of a pin, not of the filter, so the pins are
    // searched until one offers it. Next hands over a reference with each pin, which the loop
    // releases; the interface found is held by its own Ref.
    while (!compression && pins->Next(1, &pin, nullptr) == com::kSOk) {
        (void)dshow::QueryRef(pin, dshow::kIidIAMVideoCompression, compression);
        pin->Release();
    }
    ASSERT_TRUE(compression);
    double quality = 0;
    int32_t keyFrames = 0;
    ASSERT_EQ(compression->get_Quality(&quality), com::kSOk);
    ASSERT_EQ(compression->get_KeyFrameRate(&keyFrames), com::kSOk);
    EXPECT_EQ(quality, 0.4); // 4000 hundredths of a percent
    EXPECT_EQ(keyFrames, 25);
    // A code no device has makes nothing.
    EXPECT_FALSE(list.CreateConfigured(opalen::HandlerCode("none"), 4000, 25));
}

} // namespace
