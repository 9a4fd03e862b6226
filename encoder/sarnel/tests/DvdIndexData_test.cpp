// Tests of the DVD index data: the index path beside the output, the creator line of the host's
// record, and what the probe codec and the framework's writer are given.
#include "encoder/sarnel/DvdIndexData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "encoder/sarnel/EncodeJob.h"
#include "encoder/sarnel/HeldObject.h"
#include "encoder/sarnel/tests/SarnelFixture.h"
#include "outside/encoder-framework/Ports.h"
#include "outside/encoder-framework/Presets.h"
#include "outside/encoder-framework/PushEncoder.h"
#include "outside/encoder-framework/WriterObjects.h"
#include "outside/host/TestHost.h"

namespace {

using sarnel::Held;

// Checks the index path and creator line first as plain text functions, then through a complete
// job. The job tests share a fixture whose Start builds a test host, a job over that host's
// compile record and a preset with a chosen writer mode. WriteIndexAndCreatorData then runs on
// that job, and the fixture's readers fetch the results back from the encoder: the index path from
// the video codec, the title, author and creator item from the writer's metadata. Start has to
// come before the readers, since they go through the job it creates.
TEST(SarnelDvdIndex, TheIndexPathCutsAtTheLastDotOfTheWholeText) {
    // With a dot, everything from the last one on is replaced by .m2v.mcses; without one, .mcses
    // is simply appended. The third row shows the search ignoring backslashes: the dot in v.1 is
    // the last, so the file name is lost with it.
    const struct {
        const char* output;
        const char* index;
    } rows[] = {
        {"D:\\video\\movie.mpg", "D:\\video\\movie.m2v.mcses"},
        {"D:\\video\\movie", "D:\\video\\movie.mcses"},
        {"D:\\v.1\\movie", "D:\\v.m2v.mcses"}, // the dot of a folder
        {"", ".mcses"},
    };
    for (const auto& row : rows) EXPECT_EQ(sarnel::IndexPathOf(row.output), row.index) << row.output;
}

// A creator record of the host: the nine fields at their byte offsets, little-endian.
std::vector<uint8_t> CreatorRecord(uint32_t a, int32_t b, int16_t c, int16_t d, uint32_t e, uint32_t f,
                                   const char* g, const char* h, const char* i) {
    // Two 16-byte texts sit at 20 and 36, and the last text starts at 52 with 256 bytes. The zero
    // fill terminates each text that is shorter than its field.
    std::vector<uint8_t> record(52 + 256, 0);
    const auto put32 = [&record](size_t at, uint32_t value) {
        for (int k = 0; k < 4; ++k) record[at + k] = uint8_t(value >> (8 * k));
    };
    put32(0, a);
    put32(4, uint32_t(b));
    record[8] = uint8_t(uint16_t(c));
    record[9] = uint8_t(uint16_t(c) >> 8);
    record[10] = uint8_t(uint16_t(d));
    record[11] = uint8_t(uint16_t(d) >> 8);
    put32(12, e);
    put32(16, f);
    // No length is checked here: g and h may have at most 16 characters and i at most 256, or they
    // run into the next field or past the record.
    std::memcpy(&record[20], g, std::strlen(g));
    std::memcpy(&record[36], h, std::strlen(h));
    std::memcpy(&record[52], i, std::strlen(i));
    return record;
}

TEST(SarnelDvdIndex, TheCreatorLineTakesTheNineFieldsInOrder) {
    EXPECT_EQ(sarnel::CreatorLine(CreatorRecord(1, -2, 3, 4, 5, 6, "A", "B", "C").data()),
              "#1# #-2# #3# #4# #5# #6# #A# #B# #C#");
    // The extremes pin down each number's width and sign: the first field prints as unsigned
    // 32-bit, the second as signed 32-bit, the third and fourth as signed 16-bit. Empty texts
    // still keep their pair of marks.
    EXPECT_EQ(sarnel::CreatorLine(CreatorRecord(4294967295u, -1, -32768, 32767, 0, 7, "", "", "").data()),
              "#4294967295# #-1# #-32768# #32767# #0# #7# ## ## ##");
    // A text that fills its 16 bytes without a terminator stops at the next field.
    std::vector<uint8_t> full = CreatorRecord(0, 0, 0, 0, 0, 0, "", "B", "C");
    // This fills bytes 20 to 35, so the next byte is the B at 36. A read bounded only by a
    // terminator would give sixteen x followed by B.
    std::memset(&full[20], 'x', 16);
    EXPECT_EQ(sarnel::CreatorLine(full.data()), "#0# #0# #0# #0# #0# #0# #xxxxxxxxxxxxxxxx# #B# #C#");
}

// Runs a real job against the test host and reads back what the encoder's codec and writer
// received.
class SarnelDvdIndexJob : public sarnel_test::AppDataTest {
protected:
    void SetUp() override {
        AppDataTest::SetUp();
        codecs_ = std::make_unique<sarnel_test::ProbeCodecsFolder>(root_);
    }
    // The job goes first because it was built on the compile record owned by the host; the codecs
    // folder stays until both are gone.
    void TearDown() override {
        job_.reset();
        host_.reset();
        codecs_.reset();
        AppDataTest::TearDown();
    }
    // A test host with the items, and a job over its compile record with a probe-video preset of
    // the writer mode.
    void Start(int32_t writerMode, std::string title, std::vector<uint8_t> creator) {
        host::TestHostConfig config;
        config.titleText = std::move(title);
        config.creatorRecord = std::move(creator);
        host_ = std::make_unique<host::TestHost>(config);
        job_ = std::make_unique<sarnel::EncodeJob>(&host_->Compile());
        Tondrel::Preset preset;
        preset.name = "dvd";
        preset.components.push_back({"Video", {}});
        // The writer mode is stored under key 250. The tests use 7 for a mode that gets index data
        // and 0 for one that does not.
        preset.components.push_back({"Writer", {{"250", Tondrel::IntegerPresetValue(writerMode)}}});
        const std::vector<uint8_t> bytes = sarnel_test::StoredPreset(preset);
        ASSERT_EQ(job_->LoadPresetBytes(int32_t(bytes.size()), bytes.data()), 0u);
        const void* suite = nullptr;
        ASSERT_EQ(host::TestHost::AcquireSuite(host::kSettingsSuiteName, 1, &suite), 0);
        settings_ = static_cast<const host::SettingsSuite*>(suite);
    }
    // Asks twice: a null buffer yields the length including the terminator, then the text is
    // fetched and the terminator cut off. A failing or zero-length first answer reads as an empty
    // path, which is how the tests see that none was set.
    std::u16string IndexPath() {
        Held<Tondrel::IVCodecInfo> codec;
        EXPECT_EQ(job_->Encoder()->AcquireCodec(Tondrel::kMediaVideo, codec.Out()), 0u);
        uint32_t length = 0;
        if (codec->GetIndexPath(nullptr, &length) != 0u || length == 0) return {};
        std::u16string text(length, u'\0');
        EXPECT_EQ(codec->GetIndexPath(text.data(), &length), 0u);
        text.resize(length - 1);
        return text;
    }
    // The metadata's text of a key, and its creator item ("" when absent).
    std::u16string MetadataText(uint32_t key) {
        Held<Tondrel::IVPropertyCollection> set = Properties();
        Held<Tondrel::IVProperty> property;
        // The property has to be found even when nothing was written to it; a missing text shows
        // as length 0, not as a failed lookup.
        EXPECT_EQ(set->FindByKey(key, property.Out()), 0u);
        Held<Tondrel::IVTextProperty> text;
        EXPECT_EQ(property->QueryInterface(Tondrel::kIID_IVTextProperty, text.OutVoid()), 0u);
        uint32_t length = 0;
        EXPECT_EQ(text->GetText(nullptr, &length), 0u);
        if (length == 0) return {};
        std::u16string value(length, u'\0');
        EXPECT_EQ(text->GetText(value.data(), &length), 0u);
        value.resize(length - 1);
        return value;
    }
    // Searches the writer's metadata items by name and returns the value of the first match, or an
    // empty string when no item has the name.
    std::u16string CreatorItem() {
        Held<Tondrel::IVWriterMetadata> metadata = Metadata();
        uint32_t count = 0;
        EXPECT_EQ(metadata->GetItemCount(&count), 0u);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t length = 0, type = 0;
            std::u16string name(64, u'\0');
            // The length passes the buffer's size in and is overwritten by later calls, so it is
            // set anew for each item.
            length = uint32_t(name.size());
            EXPECT_EQ(metadata->GetItemName(i, name.data(), &length), 0u);
            // Going through c_str() stops at the terminator; the 64-character buffer itself would
            // never equal the shorter name.
            if (std::u16string(name.c_str()) != sarnel::kCreatorItemName) continue;
            EXPECT_EQ(metadata->GetItemValue(i, nullptr, &length, &type), 0u);
            EXPECT_EQ(type, 16u);
            std::u16string value(length, u'\0');
            EXPECT_EQ(metadata->GetItemValue(i, value.data(), &length, &type), 0u);
            value.resize(length - 1);
            return value;
        }
        return {};
    }

    std::unique_ptr<sarnel_test::ProbeCodecsFolder> codecs_;
    std::unique_ptr<host::TestHost> host_;
    std::unique_ptr<sarnel::EncodeJob> job_;
    const host::SettingsSuite* settings_ = nullptr;

private:
    // The writer hands its metadata out as a plain IVUnknown, so the metadata interface has to be
    // queried from it.
    Held<Tondrel::IVWriterMetadata> Metadata() {
        Held<Tondrel::IVWriter> writer;
        EXPECT_EQ(job_->Encoder()->AcquireWriter(writer.Out()), 0u);
        Held<Tondrel::IVUnknown> object;
        EXPECT_EQ(writer->GetMetadata(object.Out()), 0u);
        Held<Tondrel::IVWriterMetadata> metadata;
        EXPECT_EQ(object->QueryInterface(Tondrel::kIID_IVWriterMetadata, metadata.OutVoid()), 0u);
        return metadata;
    }
    Held<Tondrel::IVPropertyCollection> Properties() {
        Held<Tondrel::IVWriterMetadata> metadata = Metadata();
        Held<Tondrel::IVPropertyCollection> set;
        EXPECT_EQ(metadata->GetProperties(set.Out()), 0u);
        return set;
    }
};

// The author is the last text of the creator record, so "Author C" appears both as a property of
// its own and at the end of the creator line. The title comes from the host's separate title item.
TEST_F(SarnelDvdIndexJob, AnIndexedWriterGetsTheIndexPathAndTheCreatorData) {
    Start(7, "My title", CreatorRecord(1, -2, 3, 4, 5, 6, "A", "B", "Author C"));
    sarnel::WriteIndexAndCreatorData(*job_, settings_, "D:\\video\\movie.mpg");
    EXPECT_EQ(IndexPath(), u"D:\\video\\movie.m2v.mcses");
    EXPECT_EQ(MetadataText(Tondrel::kMetadataTitle), u"My title");
    EXPECT_EQ(MetadataText(Tondrel::kMetadataAuthor), u"Author C");
    EXPECT_EQ(CreatorItem(), u"#1# #-2# #3# #4# #5# #6# #A# #B# #Author C#");
}

// The writer mode gates everything, while the settings suite gates only the title and creator
// data: with mode 7 and a null suite the index path is still set. That second output has no
// extension, so its index path gets no .m2v.
TEST_F(SarnelDvdIndexJob, AnotherWriterModeSetsNothingAndNoSuiteSetsOnlyTheIndex) {
    Start(0, "My title", CreatorRecord(1, -2, 3, 4, 5, 6, "A", "B", "C"));
    sarnel::WriteIndexAndCreatorData(*job_, settings_, "D:\\video\\movie.mpg");
    EXPECT_EQ(IndexPath(), u"");
    EXPECT_EQ(MetadataText(Tondrel::kMetadataTitle), u"");
    EXPECT_EQ(CreatorItem(), u"");

    Start(7, "My title", CreatorRecord(1, -2, 3, 4, 5, 6, "A", "B", "C"));
    sarnel::WriteIndexAndCreatorData(*job_, nullptr, "D:\\video\\movie");
    EXPECT_EQ(IndexPath(), u"D:\\video\\movie.mcses");
    EXPECT_EQ(MetadataText(Tondrel::kMetadataTitle), u"");
    EXPECT_EQ(CreatorItem(), u"");
}

// The suite is present here but has nothing to give, so the calls for title and creator record
// fail one by one without holding back the index path.
TEST_F(SarnelDvdIndexJob, MissingHostItemsLeaveTheirPartsOut) {
    Start(7, "", {}); // the host answers neither item
    sarnel::WriteIndexAndCreatorData(*job_, settings_, "D:\\video\\movie.mpg");
    EXPECT_EQ(IndexPath(), u"D:\\video\\movie.m2v.mcses");
    EXPECT_EQ(MetadataText(Tondrel::kMetadataTitle), u"");
    EXPECT_EQ(MetadataText(Tondrel::kMetadataAuthor), u"");
    EXPECT_EQ(CreatorItem(), u"");
}

} // namespace
