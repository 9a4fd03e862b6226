// Tests of Ebrane as the host loads it: found through its property list (checked byte for byte against
// the list's tables), its entry's selectors, the stored settings block's bytes and their read-back, the
// size flags and bad settings blocks.
#include "outside/host/FilterRecords.h"
#include "outside/host/Ivrane.h"
#include "outside/host/TestHost.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Resources.h"
#include "outside/win32/files/Drives.h"
#include "video/cameraview/CameraSettings.h"
#include "video/cameraview/CameraTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "video/cameraview/tests/CameraTestSupport.h"

namespace ebrane {
namespace {

using cameratest::Buffer;
using cameratest::Coordinates;
using cameratest::MakeBuffer;

// The property list as its tables give it, built field by field.
class ListBytes {
public:
    // The integer writers go through Put, which emits the low byte first whatever the machine's
    // own byte order, and they return the object so that fields chain in table order.
    ListBytes& U16(uint16_t value) { return Put(value, 2); }
    ListBytes& U32(uint32_t value) { return Put(value, 4); }
    // The value's bit pattern is copied rather than converted, so a range limit such as 360 goes
    // in as its eight floating-point bytes.
    ListBytes& F64(double value) {
        uint64_t bits;
        std::memcpy(&bits, &value, 8);
        return Put(bits, 8);
    }
    // Writes exactly `field` bytes: a shorter text is filled up with zeros, a longer one is cut,
    // and one of exactly that length gets no terminating zero. Text("Roll", 32) gives 4 letters
    // and 28 zeros.
    ListBytes& Text(const std::string& text, size_t field) {
        for (size_t i = 0; i < field; ++i) bytes_.push_back(i < text.size() ? uint8_t(text[i]) : 0);
        return *this;
    }
    // One property: vendor 'Y4RB', key, identifier, padded length, then the data padded to 4 bytes.
    ListBytes& Property(const char* key, uint32_t id, const std::vector<uint8_t>& data) {
        // Packs the first character into the highest byte. As U32 writes the lowest byte first, a
        // code appears reversed in the list: "kind" is stored as d, n, i, k.
        const auto code = [](const char* c) {
            return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 |
                   uint32_t(uint8_t(c[2])) << 8 | uint8_t(c[3]);
        };
        // Rounds up to a multiple of 4, and it is this rounded length that the property records.
        // Counted("Transform") has 10 bytes, so 12 is written and two zeros follow;
        // Counted("Camera View") has 12 and gets none.
        const size_t padded = (data.size() + 3) / 4 * 4;
        U32(code("Y4RB")).U32(code(key)).U32(id).U32(uint32_t(padded));
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        bytes_.resize(bytes_.size() + padded - data.size(), 0);
        return *this;
    }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    // Expects a size of at most 8, since a larger one would shift the 64-bit value by its full
    // width or more.
    ListBytes& Put(uint64_t value, int size) {
        for (int i = 0; i < size; ++i) bytes_.push_back(uint8_t(value >> (8 * i)));
        return *this;
    }
    std::vector<uint8_t> bytes_;
};

// A length byte followed by the characters with no terminator, so the text may have at most 255
// characters.
std::vector<uint8_t> Counted(const std::string& text) {
    std::vector<uint8_t> bytes{uint8_t(text.size())};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

// One row of the parameter table, with its fields in the order in which ExpectedPropertyList
// writes them. The four range values are written as doubles, the other numbers as 32-bit integers.
struct ParameterRow {
    int32_t ordinal;
    const char* name;
    int32_t type, control;
    double range[4];
    int32_t flag, size;
};
// The sizes in the last column match the fields of the settings block in the same order: six of 2
// bytes, five of 4 and one of 2, 34 bytes in all. Changing a row here means checking the block's
// tests as well.
constexpr ParameterRow kParameters[] = {
    {1, "Longitude", 2, 2, {0, 360, 0, 360}, 8, 2},   {2, "Latitude", 2, 2, {0, 360, 0, 360}, 8, 2},
    {3, "Roll", 2, 2, {0, 360, 0, 360}, 8, 2},        {4, "Focal Length", 2, 2, {1, 1000, 1, 1000}, 8, 2},
    {5, "Distance", 2, 2, {1, 500, 1, 500}, 8, 2},    {6, "Zoom", 2, 2, {40, 400, 4, 40}, 8, 2},
    {7, "Fill Color", 12, 5, {0, 0, 0, 0}, 8, 4},     {8, "MqRect 1", 3, 0, {0, 1000, 0, 1000}, 0, 4},
    {9, "MqRect 2", 3, 0, {0, 1000, 0, 1000}, 0, 4},  {10, "MqRect 3", 3, 0, {0, 1000, 0, 1000}, 0, 4},
    {11, "MqRect 4", 3, 0, {0, 1000, 0, 1000}, 0, 4}, {12, "Fill Alpha Color", 2, 0, {0, 2, 0, 2}, 0, 2},
};

// Builds the whole list for a single comparison, so the order of the properties counts as much as
// their contents.
std::vector<uint8_t> ExpectedPropertyList() {
    const auto word = [](uint32_t value) {
        return std::vector<uint8_t>{uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                                    uint8_t(value >> 24)};
    };
    ListBytes list;
    // The last number is the count of properties that follow: nine general ones and twelve
    // parameters make 21. Adding or removing a property has to change it too.
    list.U16(1).U32(0).U32(21);
    list.Property("kind", 0, word(uint32_t('V') << 24 | uint32_t('F') << 16 | uint32_t('l') << 8 | 't'));
    list.Property("name", 0, Counted("Camera View"));
    list.Property("eMNA", 0, Counted("CRVN Camera View"));
    list.Property("catg", 0, Counted("Transform"));
    // Unlike the names above, this text has no length byte and ends in a zero, which brings it to
    // 8 bytes without padding.
    list.Property("wx86", 0, {'x', 'F', 'i', 'l', 't', 'e', 'r', 0});
    list.Property("ePVR", 0, word(0x00030002));
    list.Property("eSVR", 0, word(3));
    list.Property("eVER", 0, word(0x00300000));
    ListBytes filter;
    // Three 32-bit numbers, two 16-bit ones, one more 32-bit number and a 48-byte name: 12 + 4 + 4
    // + 48 = 68 bytes, which the next check confirms.
    filter.U32(1).U32(2).U32(0).U16(12).U16(1).U32(12).Text("CRVN Camera View", 48);
    EXPECT_EQ(filter.Bytes().size(), 68u);
    list.Property("aFLT", 0, filter.Bytes());
    // Property identifiers count from 0 while the ordinals stored inside the entries count from 1,
    // so "Longitude" has identifier 0 and ordinal 1.
    for (uint32_t id = 0; id < 12; ++id) {
        const ParameterRow& row = kParameters[id];
        ListBytes entry;
        entry.Text(row.name, 32)
            .U32(uint32_t(row.ordinal))
            .U32(uint32_t(row.type))
            .U32(uint32_t(row.control));
        for (const double value : row.range) entry.F64(value);
        entry.U32(uint32_t(row.flag)).U32(uint32_t(row.size)).Text("", 16);
        // 32 for the name, 12 for three integers, 32 for four doubles, 8 for two integers and 16
        // zero bytes.
        EXPECT_EQ(entry.Bytes().size(), 100u);
        list.Property("aPAR", id, entry.Bytes());
    }
    return list.Bytes();
}

// The settings block as its table lays the fields, little-endian.
std::vector<uint8_t> BlockBytes(host::MqHandle block) {
    // The handle points to the block's pointer, hence the dereference; it must not be null. The
    // bytes are copied out, so a result taken before a call can be compared with the block after
    // it.
    const auto* bytes = static_cast<const uint8_t*>(*block);
    return std::vector<uint8_t>(bytes, bytes + host::MqGetHandleSize(block));
}

// Each test gets a newly loaded host, a source whose pixels encode their position, a destination
// filled with a marker value, and a record joining the two. Only the drive mapping is shared by
// the whole suite.
class EbraneHost : public ::testing::Test {
protected:
    // The mapping has to exist before any SetUp runs, because the host is told to look for its
    // plug-ins on P:.
    static void SetUpTestSuite() {
        win32::DriveConfig plugins;
        plugins.hostFolder = EBRANE_PLUGINS_DIR;
        ASSERT_TRUE(win32::MapDrive('P', plugins));
    }
    static void TearDownTestSuite() { win32::UnmapDrive('P'); }
    void SetUp() override {
        host::TestHostConfig config;
        config.pluginsFolder = "P:\\";
        host_ = std::make_unique<host::TestHost>(config);
        host_->LoadPlugins();
        // Call always addresses filter 0, so a second plug-in in the folder could put the wrong
        // one under test. A fatal failure here keeps the test body from running.
        ASSERT_EQ(host_->Filters().size(), 1u);
        source_ = MakeBuffer(kW, kH, [](int32_t x, int32_t y) { return Coordinates(x, y); });
        destination_ = MakeBuffer(kW, kH, [](int32_t, int32_t) { return 0xDEADBEEFu; });
        record_.source = source_.get();
        record_.destination = destination_.get();
    }
    void TearDown() override {
        // Tests leave their last settings block in the record for this line to free, so a test
        // that swaps the block must dispose of the earlier one itself. The handle may still be
        // null here, as after a failed allocation.
        host::MqDisposeHandle(record_.settings);
        host_.reset();
    }
    int32_t Call(int16_t selector) { return host_->CallFilter(0, selector, &record_); }
    bool DestinationUntouched() const {
        for (int32_t r = 0; r < kH; ++r)
            for (int32_t c = 0; c < kW; ++c)
                if (host::vrpixGetPixel(destination_.get(), c, r) != 0xDEADBEEFu) return false;
        return true;
    }

    // Both sizes stay below 256 because the render test reads a source column and row back from
    // single bytes. The literal 160 and 120 in the expected settings and direct render calls
    // repeat them.
    static constexpr int32_t kW = 160, kH = 120;
    std::unique_ptr<host::TestHost> host_;
    Buffer source_;
    Buffer destination_;
    host::VideoFilterRecord record_;
};

TEST_F(EbraneHost, TheHostFindsTheFilterThroughItsPropertyList) {
    const host::LoadedFilter& filter = host_->Filters()[0];
    EXPECT_EQ(filter.fileName, "Ebrane.prm");
    EXPECT_EQ(filter.name, "Camera View");
    // The list is looked up by number and type in the module the host loaded, so the bytes
    // compared are those of the plug-in itself.
    const win32::HRSRC found = win32::FindResourceA(filter.module, win32::MakeIntResourceA(16000), "PIPL");
    ASSERT_NE(found, nullptr);
    const auto* bytes = static_cast<const uint8_t*>(win32::LoadResource(filter.module, found));
    const std::vector<uint8_t> list(bytes, bytes + win32::SizeofResource(filter.module, found));
    EXPECT_EQ(list, ExpectedPropertyList());
    // The dialog's number formats sit in the string table.
    char text[16];
    // LoadStringA answers the number of characters without the terminator, hence 4 for "0.00".
    EXPECT_EQ(win32::LoadStringA(filter.module, 3000, text, sizeof text), 4);
    EXPECT_STREQ(text, "0.00");
    EXPECT_EQ(win32::LoadStringA(filter.module, 3001, text, sizeof text), 6);
    EXPECT_STREQ(text, "0.0000");
    EXPECT_EQ(win32::LoadStringA(filter.module, 3002, text, sizeof text), 3);
    EXPECT_STREQ(text, "0.0");
}

TEST_F(EbraneHost, MakingTheSettingsWithoutADialogStoresTheDefaults) {
    EXPECT_EQ(Call(host::kFilterSelDefaults), 1);
    ASSERT_NE(record_.settings, nullptr);
    // Numbers are stored low byte first: 500 is 0x01F4 and appears as F4 01. The fields take 34
    // bytes and the spare ones bring the block to 36, all of which are compared.
    const std::vector<uint8_t> expected = {
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00,             // longitude, latitude, roll 0
        0xF4, 0x01, 0x01, 0x00, 0x64, 0x00,             // focal length 500, distance 1, zoom 100
        0xFF, 0xFF, 0xFF, 0x00,                         // white
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // preview left, top
        0xA0, 0x00, 0x00, 0x00, 0x78, 0x00, 0x00, 0x00, // preview right 160, bottom 120
        0x01, 0x00,                                     // fill alpha on
        0x00, 0x00};                                    // the block's two spare bytes
    EXPECT_EQ(BlockBytes(record_.settings), expected);
    EXPECT_TRUE(DestinationUntouched());
}

TEST_F(EbraneHost, MakingTheSettingsAgainKeepsThemButThePreviewRectangle) {
    record_.settings = host::MqNewHandle(kSettingsBlockSize);
    // The values differ from the defaults, including the fill alpha of 0, so a field that was
    // reset instead of kept would show.
    const CameraSettings stored{30, 340, 90, 250, 70, 150, 0x00123456, 5, 6, 7, 8, 0};
    PackCameraSettings(stored, record_.settings);
    host::MqHandle block = record_.settings;
    EXPECT_EQ(Call(host::kFilterSelDefaults), 1);
    // The block is updated in place: the same handle stays in the record.
    EXPECT_EQ(record_.settings, block);
    const CameraSettings expected{30, 340, 90, 250, 70, 150, 0x00123456, 0, 0, 160, 120, 0};
    EXPECT_TRUE(UnpackCameraSettings(record_.settings) == expected);
}

TEST_F(EbraneHost, NoBlockCanBeMadeLeavesTheRecordWithout) {
    host::FailNewHandlesForTesting(1);
    EXPECT_EQ(Call(host::kFilterSelDefaults), 0);
    EXPECT_EQ(record_.settings, nullptr);
    // The failure setting lies outside the fixture, so it is cleared here to keep it from reaching
    // later allocations.
    host::FailNewHandlesForTesting(0);
}

TEST_F(EbraneHost, TheSettingsDialogCannotBeShownWithoutMemoryAndTouchesNothing) {
    host::FailNewHandlesForTesting(1); // the dialog's working state
    EXPECT_EQ(Call(host::kFilterSelSetup), -1);
    host::FailNewHandlesForTesting(0);
    EXPECT_EQ(record_.settings, nullptr);
    EXPECT_TRUE(DestinationUntouched());
}

TEST_F(EbraneHost, OtherSelectorsAnswerZeroAndTouchNothing) {
    // A block is stored first so that a selector that altered it would be noticed, not just one
    // that drew.
    EXPECT_EQ(Call(host::kFilterSelDefaults), 1);
    const std::vector<uint8_t> block = BlockBytes(record_.settings);
    for (const int16_t selector : {2, 3, 4, 6, 7, 100, -1}) {
        EXPECT_EQ(Call(selector), 0) << selector;
        EXPECT_EQ(BlockBytes(record_.settings), block) << selector;
        EXPECT_TRUE(DestinationUntouched()) << selector;
    }
    // This record has no buffers attached, which shows that making the defaults needs none.
    // TearDown knows only record_, so this block is freed here.
    host::VideoFilterRecord empty;
    EXPECT_EQ(host_->CallFilter(0, host::kFilterSelDefaults, &empty), 1);
    EXPECT_NE(empty.settings, nullptr);
    host::MqDisposeHandle(empty.settings);
    EXPECT_EQ(host_->CallFilter(0, host::kFilterSelRender, nullptr), 0);
}

TEST_F(EbraneHost, RenderingWithoutSettingsUsesTheDefaults) {
    EXPECT_EQ(Call(host::kFilterSelRender), 0);
    // Enlarged 1 / (0.98 x 1.002) about the centre, no fill anywhere.
    const double a = 1 / (0.98 * 1.002);
    for (const auto& [c, r] : {std::pair{0, 0}, std::pair{80, 60}, std::pair{159, 119}, std::pair{20, 100}}) {
        // A source pixel carries its column in the lowest byte and its row in the next, so the
        // colour tells where it was taken from.
        const uint32_t pixel = host::vrpixGetPixel(destination_.get(), c, r);
        EXPECT_NEAR(double(pixel & 0xFF), std::floor((c - 80) / a + 80), 1.0) << c << "," << r;
        EXPECT_NEAR(double((pixel >> 8) & 0xFF), std::floor((r - 60) / a + 60), 1.0) << c << "," << r;
    }
}

TEST_F(EbraneHost, RenderingUsesTheStoredSettings) {
    // Zoom 4.00 with a blue fill: the corners show the opaque fill colour.
    record_.settings = host::MqNewHandle(kSettingsBlockSize);
    CameraSettings settings;
    settings.zoom = 400;
    // The setting holds blue in its third byte while a pixel holds it in the lowest, so 0x00FF0000
    // is expected as 0xFF0000FF, with full alpha added.
    settings.fillColour = 0x00FF0000;
    PackCameraSettings(settings, record_.settings);
    EXPECT_EQ(Call(host::kFilterSelRender), 0);
    EXPECT_EQ(host::vrpixGetPixel(destination_.get(), 0, 0), 0xFF0000FFu);
    // The centre must still show the source: the fill colour would give 0xFF00 here.
    EXPECT_EQ(host::vrpixGetPixel(destination_.get(), 80, 60) >> 16, 0xFF40u);
}

struct FlagsCase {
    uint16_t flags;
    int32_t horizontal, vertical;
};

TEST(SizeFactors, FollowTheSizeFlags) {
    // 0x0400 alone doubles the horizontal factor, and 0x0100, 0x0200 or 0x0800 alone the vertical
    // one. 0x0400 together with one of those gives 1 and 1, and bits outside 0x0F00 have no
    // effect, as 0xF0FF shows.
    const FlagsCase cases[] = {{0x0000, 1, 1}, {0x0400, 2, 1}, {0x0100, 1, 2}, {0x0200, 1, 2},
                               {0x0800, 1, 2}, {0x0500, 1, 1}, {0x0600, 1, 1}, {0x0C00, 1, 1},
                               {0x00FF, 1, 1}, {0xF0FF, 1, 1}};
    for (const FlagsCase& row : cases) {
        const SizeFactors factors = SizeFactorsOf(row.flags);
        EXPECT_EQ(factors.horizontal, row.horizontal) << std::hex << row.flags;
        EXPECT_EQ(factors.vertical, row.vertical) << std::hex << row.flags;
    }
}

TEST_F(EbraneHost, TheSizeFlagsReachTheRender) {
    // Flag 0x0400 alone doubles the horizontal factor: x' = 2c, halved back. Read at the record's offset.
    record_.sizeFlags = 0x0400;
    EXPECT_EQ(Call(host::kFilterSelRender), 0);
    Buffer expected = MakeBuffer(kW, kH, [](int32_t, int32_t) { return 0xDEADBEEFu; });
    // The same view drawn directly with the default settings: zoom 100 is passed as the factor 1,
    // and the closing 1 and 2 are the vertical and horizontal factors.
    RenderCameraView(source_.get(), expected.get(), 0, 0, 0, 500, 1, 1, 0, 0, 160, 120, 0x00FFFFFF, 1, 1, 2);
    EXPECT_EQ(cameratest::TopDown(destination_.get()), cameratest::TopDown(expected.get()));
    // A second render with both factors 1 proves that the factor changes the picture; otherwise
    // the equality above could hold with the flag ignored.
    Buffer unflagged = MakeBuffer(kW, kH, [](int32_t, int32_t) { return 0xDEADBEEFu; });
    RenderCameraView(source_.get(), unflagged.get(), 0, 0, 0, 500, 1, 1, 0, 0, 160, 120, 0x00FFFFFF, 1, 1, 1);
    EXPECT_NE(cameratest::TopDown(destination_.get()), cameratest::TopDown(unflagged.get()));
}

TEST(CameraSettingsBlock, PackedFieldsReadBackOneByOneInTableOrder) {
    host::MqHandle block = host::MqNewHandle(kSettingsBlockSize);
    CameraSettings settings;
    settings.longitude = 1;
    settings.latitude = 2;
    settings.roll = 3;
    settings.focalLength = 4;
    settings.distance = 5;
    settings.zoom = 6;
    settings.fillColour = 0x00070809;
    settings.previewLeft = 10;
    settings.previewTop = 11;
    settings.previewRight = -12;
    settings.previewBottom = 13;
    settings.fillAlpha = -1;
    PackCameraSettings(settings, block);
    // Every value is different, so two swapped fields cannot pass, and the negative ones check
    // that both 4-byte and 2-byte fields keep their sign.
    const int64_t expected[12] = {1, 2, 3, 4, 5, 6, 0x00070809, 10, 11, -12, 13, -1};
    const int32_t sizes[12] = {2, 2, 2, 2, 2, 2, 4, 4, 4, 4, 4, 2};
    int32_t offset = 0;
    for (size_t i = 0; i < 12; ++i) {
        int64_t value = 0;
        if (sizes[i] == 2) {
            int16_t field = 0;
            // The call moves the offset on by the field's size, so a failed read would misplace
            // all later ones; the test therefore stops at once.
            ASSERT_TRUE(host::UnpackHandle(block, &offset, 2, &field));
            value = field;
        } else {
            int32_t field = 0;
            ASSERT_TRUE(host::UnpackHandle(block, &offset, 4, &field));
            value = field;
        }
        EXPECT_EQ(value, expected[i]) << "field " << i + 1;
    }
    EXPECT_EQ(offset, kSettingsBytesUsed);
    host::MqDisposeHandle(block);
}

TEST(CameraSettingsBlock, AShortBlockIsReadNoFurtherThanItsEnd) {
    // 20 bytes: the six camera values, the fill colour and the preview's left edge; the rest keep
    // their defaults.
    host::MqHandle block = host::MqNewHandle(20);
    // Low bytes come first: C8 00 is 200, 96 00 is 150, and 11 22 33 00 reads as the colour
    // 0x00332211.
    const uint8_t bytes[20] = {10, 0, 20, 0, 30, 0, 0xC8, 0, 2, 0, 0x96, 0, 0x11, 0x22, 0x33, 0, 9, 0, 0, 0};
    std::memcpy(*block, bytes, sizeof bytes);
    const CameraSettings expected{10, 20, 30, 200, 2, 150, 0x00332211, 9, 0, 160, 120, 1};
    EXPECT_TRUE(UnpackCameraSettings(block) == expected);
    // Packing into it writes no byte past its end either.
    PackCameraSettings(CameraSettings{}, block);
    EXPECT_EQ(host::MqGetHandleSize(block), 20);
    // Byte 6 is the low byte of the focal length, 0xF4 of 500, which shows that packing did write
    // the fields that fit.
    EXPECT_EQ(static_cast<uint8_t*>(*block)[6], 0xF4);
    host::MqDisposeHandle(block);
    // Without a block every field keeps its default, checked here by the focal length.
    const CameraSettings none = UnpackCameraSettings(nullptr);
    EXPECT_EQ(none.focalLength, 500);
}

TEST_F(EbraneHost, BadStoredSettingsRenderWithoutHarm) {
    struct Bad {
        const char* what;
        CameraSettings settings;
    };
    CameraSettings noZoom;
    noZoom.zoom = 0;
    CameraSettings noPreview;
    noPreview.previewRight = 0;
    // Puts angles at and near the 16-bit limits together with a zero focal length, a negative
    // distance and a zoom far below the listed minimum of 40.
    CameraSettings wild;
    wild.longitude = -32768;
    wild.latitude = 90;
    wild.roll = 32767;
    wild.focalLength = 0;
    wild.distance = -5;
    wild.zoom = 2;
    const Bad cases[] = {{"zoom 0", noZoom}, {"preview width 0", noPreview}, {"fields out of range", wild}};
    for (const Bad& row : cases) {
        host::MqDisposeHandle(record_.settings);
        record_.settings = host::MqNewHandle(kSettingsBlockSize);
        PackCameraSettings(row.settings, record_.settings);
        EXPECT_EQ(Call(host::kFilterSelRender), 0) << row.what;
        EXPECT_FALSE(DestinationUntouched()) << row.what;
    }
    // A block shorter than the fields the host keeps: read up to its end only.
    host::MqDisposeHandle(record_.settings);
    // Three bytes hold the longitude and half of the latitude, so the block ends in the middle of
    // a field.
    record_.settings = host::MqNewHandle(3);
    EXPECT_EQ(Call(host::kFilterSelRender), 0);
}

} // namespace
} // namespace ebrane
