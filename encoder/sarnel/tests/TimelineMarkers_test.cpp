// Tests of the timeline markers: which of the test host's markers fall inside the exported range,
// their times relative to the export start, and the timeline objects the encoder keeps of them.
#include "encoder/sarnel/TimelineMarkers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "encoder/sarnel/tests/SarnelFixture.h"
#include "outside/encoder-framework/Ports.h"
#include "outside/encoder-framework/Presets.h"
#include "outside/encoder-framework/PushEncoder.h"
#include "outside/host/HostRecords.h"
#include "outside/host/TestHost.h"

namespace {

// Export frames of the host's frames (ratio 1) at 30000/1001: host time units of 1001 per frame.
constexpr sarnel::MarkerTiming kNtscTiming{1.0, 1001.0, 30000.0 / 1001.0};

class SarnelMarkers : public ::testing::Test {
protected:
    std::vector<sarnel::TimelineMarker> Collect(std::vector<host::HostMarker> markers, int64_t start,
                                                int64_t end,
                                                const sarnel::MarkerTiming& timing = kNtscTiming) {
        host::TestHostConfig config;
        config.markers = std::move(markers);
        host_.reset(); // one test host at a time: the last made is current until it goes
        host_ = std::make_unique<host::TestHost>(config);
        return sarnel::CollectMarkers(host_->Parms()->suites->markers, host_->Compile().markers, start, end,
                                      timing);
    }
    // A push encoder with a PCM preset loaded, so that it keeps timeline objects.
    static std::unique_ptr<Tondrel::CPushEncoder> LoadedEncoder() {
        auto encoder = std::make_unique<Tondrel::CPushEncoder>();
        EXPECT_EQ(encoder->Init(nullptr), 0u);
        std::vector<uint8_t> preset = sarnel_test::StoredPreset(sarnel_test::PcmPreset());
        const auto size = uint32_t(preset.size());
        Tondrel::CStaticRamFilePort reader(preset.data(), size, size);
        EXPECT_EQ(encoder->LoadPreset(reader), 0u);
        return encoder;
    }
    std::unique_ptr<host::TestHost> host_;
};

TEST_F(SarnelMarkers, TheRangeIncludesItsEndFrameAndTimesStartAtTheExportStart) {
    // Export of host frames 10 to 20: markers on frames 9, 10, 20 and 21.
    const std::vector<sarnel::TimelineMarker> markers =
        Collect({{9 * 1001, 0, {}}, {10 * 1001, 7, {}}, {20 * 1001, 0, {}}, {21 * 1001, 0, {}}}, 10, 20);
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0].time, 0); // at the export start
    EXPECT_EQ(markers[0].secondTime, 7);
    EXPECT_EQ(markers[1].time, 10 * 1001);
    // A host time half a frame before frame 10 rounds to frame 10; just under half does not.
    EXPECT_EQ(Collect({{9 * 1001 + 500, 0, {}}, {9 * 1001 + 501, 0, {}}}, 10, 20).size(), 1u);
    // No markers, and no marker table at all.
    EXPECT_TRUE(Collect({}, 0, 100).empty());
    EXPECT_TRUE(sarnel::CollectMarkers(nullptr, nullptr, 0, 100, kNtscTiming).empty());
}

TEST_F(SarnelMarkers, TextsGiveTheKindAndTheFirstText) {
    const struct {
        const char* name;
        std::string texts[4]; // data 3 to 6
        uint32_t kind;
        const char16_t* first;  // null: none
        const char16_t* second; // null: none
        const char16_t* note;   // null: none
    } rows[] = {
        {"A and C", {"note", "chapter", "link", "d"}, 2, u"chapter", u"link", u"note"},
        {"A alone", {"", "chapter", "", ""}, 0x10001, u"chapter", nullptr, nullptr},
        {"C alone", {"", "", "link", ""}, 4, u"link", nullptr, nullptr},
        {"no text", {"", "", "", "d"}, 0x10000, nullptr, nullptr, nullptr},
    };
    for (const auto& row : rows) {
        const std::vector<sarnel::TimelineMarker> markers =
            Collect({{0, 0, {row.texts[0], row.texts[1], row.texts[2], row.texts[3]}}}, 0, 10);
        ASSERT_EQ(markers.size(), 1u) << row.name;
        const std::unique_ptr<Tondrel::CPushEncoder> encoder = LoadedEncoder();
        sarnel::AddTimelineObjects(*encoder, markers, kNtscTiming);
        ASSERT_EQ(encoder->TimelineObjects().size(), 1u) << row.name;
        const Tondrel::TimelineEntry& entry = encoder->TimelineObjects()[0];
        EXPECT_EQ(entry.kind, row.kind) << row.name;
        EXPECT_EQ(entry.firstText, row.first != nullptr ? row.first : u"") << row.name;
        EXPECT_EQ(entry.secondText, row.second != nullptr ? row.second : u"") << row.name;
        EXPECT_EQ(entry.note, row.note != nullptr ? row.note : u"") << row.name;
        EXPECT_EQ(entry.start.form, 1u) << row.name;
        EXPECT_EQ(entry.start.values[0], 0u) << row.name; // at the export start
    }
}

TEST_F(SarnelMarkers, TimeCodesCountHundredNanosecondsOfTheHostRate) {
    // Host frame 30 at 30000/1001 lies at 1.001 s.
    const std::vector<sarnel::TimelineMarker> markers = Collect({{30030, 30030, {}}}, 0, 100);
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(sarnel::MarkerUnits(markers[0].time, kNtscTiming), 10010000u);
    const std::unique_ptr<Tondrel::CPushEncoder> encoder = LoadedEncoder();
    sarnel::AddTimelineObjects(*encoder, markers, kNtscTiming);
    ASSERT_EQ(encoder->TimelineObjects().size(), 1u);
    EXPECT_EQ(encoder->TimelineObjects()[0].start.values[0], 10010000u);
    EXPECT_EQ(encoder->TimelineObjects()[0].start.values[1], 0u);
    EXPECT_EQ(encoder->TimelineObjects()[0].secondTime.values[0], 10010000u);
    // An export of half the host's rate: host frame 30 is export frame 15.
    const sarnel::MarkerTiming half{0.5, 1001.0, 30000.0 / 1001.0};
    EXPECT_EQ(Collect({{30030, 0, {}}}, 15, 15, half).size(), 1u);
    EXPECT_EQ(Collect({{30030, 0, {}}}, 16, 20, half).size(), 0u);
    // A timing without a rate gives 0, not a division by zero.
    EXPECT_EQ(sarnel::MarkerUnits(30030, {1.0, 1001.0, 0.0}), 0u);
}

} // namespace
