// Tests of Sarnel's encode job: its life as the current job with its preferences, preset bytes,
// the time codes and plane lists of its writes, and its answers before a preset is loaded.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "encoder/sarnel/EncodeJob.h"
#include "encoder/sarnel/SarnelModule.h"
#include "encoder/sarnel/tests/SarnelFixture.h"
#include "outside/com/Com.h"
#include "outside/encoder-framework/Ports.h"
#include "outside/encoder-framework/Presets.h"
#include "outside/encoder-framework/PushEncoder.h"
#include "outside/host/HostRecords.h"
#include "outside/host/TestHost.h"
#include "outside/win32-ui/MessageBox.h"

namespace {

// Exercises a job from construction to destruction, and the free functions that build its time
// codes and audio planes. Most tests create a job on the fixture's compile record, load preset
// bytes produced by PresetBytes or its two wrappers, and compare the job's answers. Constructing a
// job changes state beyond the object: it becomes the module's current job and makes COM usable on
// the thread, and its end undoes both while its names persist. Tests therefore use inner scopes to
// look at the state after a job has gone.
class SarnelEncodeJob : public sarnel_test::AppDataTest {
protected:
    void SetUp() override {
        AppDataTest::SetUp();
        compile_ = std::make_unique<host::CompileRecord>();
    }
    // Jobs keep using this record, as WorkingRecord returning its output member shows, so it has
    // to outlive each of them.
    std::unique_ptr<host::CompileRecord> compile_;
};

// A preset as the framework stores it.
std::vector<uint8_t> PresetBytes(const Tondrel::Preset& preset) {
    std::vector<uint8_t> block(4096);
    Tondrel::CStaticRamFilePort port(block.data(), uint32_t(block.size()), 0);
    EXPECT_EQ(Tondrel::WritePreset(port, preset), 0u);
    // The port's position after writing is the preset's true length; cutting the block there keeps
    // the unused rest of the 4096 bytes out of the result.
    block.resize(size_t(port.Tell()));
    return block;
}

// A preset with 16-bit PCM audio only.
std::vector<uint8_t> AudioOnlyPreset() {
    Tondrel::Preset preset;
    preset.name = "pcm";
    preset.components.push_back({"Audio", {{"codec", Tondrel::TextPresetValue(Tondrel::kAudioCodecPcm)}}});
    return PresetBytes(preset);
}

TEST_F(SarnelEncodeJob, AJobIsCurrentWhileItLivesAndSavesItsNames) {
    {
        sarnel::EncodeJob job(compile_.get());
        EXPECT_EQ(sarnel::Module().currentJob, &job);
        EXPECT_EQ(job.WorkingRecord(), compile_->output);
        EXPECT_NE(job.Encoder(), nullptr);
        EXPECT_NE(job.Encoder()->Services(), nullptr);
        EXPECT_EQ(job.Names().format, u"Windows Media");
        job.Names().format = u"MPEG2-DVD";
        job.Names().preset = u"High";
    }
    // The scope above has ended the first job, which clears the current job and stores the names.
    // The next job, built on the same record, starts with those names instead of Windows Media.
    EXPECT_EQ(sarnel::Module().currentJob, nullptr);
    sarnel::EncodeJob next(compile_.get());
    EXPECT_EQ(next.Names().format, u"MPEG2-DVD");
    EXPECT_EQ(next.Names().preset, u"High");
}

TEST_F(SarnelEncodeJob, PresetBytesOfNoSizeLeaveTheEncoderAlone) {
    sarnel::EncodeJob job(compile_.get());
    const std::vector<uint8_t> preset = AudioOnlyPreset();
    // Zero, a negative size and a null pointer all give the same error and leave the job as if no
    // load had been tried: no stored bytes, no audio, and the chunk size and interleaving it
    // answers without a preset.
    for (const int32_t size : {0, -4}) {
        EXPECT_EQ(job.LoadPresetBytes(size, preset.data()), 0xFFFFFFFFu) << size;
    }
    EXPECT_EQ(job.LoadPresetBytes(int32_t(preset.size()), nullptr), 0xFFFFFFFFu);
    EXPECT_TRUE(job.PresetBytes().empty());
    EXPECT_FALSE(job.HasAudio());
    EXPECT_EQ(job.AudioChunkSize(), 0x40000000u);
    EXPECT_TRUE(job.UsesInterleavedAudio());

    ASSERT_EQ(job.LoadPresetBytes(int32_t(preset.size()), preset.data()), 0u);
    EXPECT_EQ(job.PresetBytes(), preset);
    EXPECT_TRUE(job.HasAudio());
    EXPECT_FALSE(job.HasVideo());
    job.SetAudioChunk(1600);
    EXPECT_EQ(job.AudioChunkSize(), 1600u);
    ASSERT_EQ(job.SetDurations(300), 0u);
    EXPECT_EQ(job.FrameCount(), 300u);
    const Tondrel::TonvelTimeCode& duration =
        job.Encoder()->GetInputProps(Tondrel::kMediaAudio)->AudioDuration();
    // The duration of 300 is handed on as a frame count, in the same form 3 that FrameTimeCode
    // produces, even though the preset has only audio.
    EXPECT_EQ(duration.form, 3u);
    EXPECT_EQ(duration.values[0], 300u);
    // A damaged preset is the encoder's to refuse.
    const uint8_t damaged[] = {'X', 'P', 'R', 'S', 1, 0, 0, 0};
    EXPECT_NE(job.LoadPresetBytes(int32_t(sizeof damaged), damaged), 0u);
}

// A COM class of the in-process table whose objects live on the stack of the test.
struct ComProbe : com::IUnknown {
    com::HRESULT QueryInterface(const com::GUID&, void** object) override {
        *object = this;
        return com::kSOk;
    }
    // The counts are constant, so Release never destroys the probe, which is a global object.
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
};
ComProbe g_comProbe;
com::HRESULT MakeComProbe(const com::GUID& iid, void** object) {
    return g_comProbe.QueryInterface(iid, object);
}

// The same creation call is made before, during and after a job's life. Only the middle one
// succeeds, so the job's constructor must initialize COM for the thread and its destructor must
// balance that.
TEST_F(SarnelEncodeJob, COMServesTheThreadWhileAJobLives) {
    const com::GUID clsid = com::GuidFromString("{6D1C2A53-0B7E-4F3A-9C41-2E8D5B7F0A19}");
    com::RegisterInprocClass(clsid, MakeComProbe);
    void* object = nullptr;
    EXPECT_EQ(com::CoCreateInstance(clsid, nullptr, com::kClsctxInprocServer, com::kIidIUnknown, &object),
              com::kCoENotInitialized);
    {
        sarnel::EncodeJob job(compile_.get());
        EXPECT_EQ(com::CoCreateInstance(clsid, nullptr, com::kClsctxInprocServer, com::kIidIUnknown, &object),
                  com::kSOk);
        EXPECT_EQ(object, &g_comProbe);
    }
    EXPECT_EQ(com::CoCreateInstance(clsid, nullptr, com::kClsctxInprocServer, com::kIidIUnknown, &object),
              com::kCoENotInitialized);
    // The class table serves the whole process, so the entry is removed before other tests run.
    com::UnregisterInprocClass(clsid);
}

// Follows one encoder error along both routes of ReportError: with false as second argument it
// goes to a message box owned by the parent window, with true to the host's error suite.
TEST_F(SarnelEncodeJob, EncoderErrorsReachTheUserWithXForWhatTheCodePageLacks) {
    host::TestHostConfig config;
    host::TestHost testHost(config);
    compile_->hostValue = config.hostValue; // the host value, which the host's error suite takes
    compile_->sequenceId = config.sequenceId + 1;
    win32::ResetMessageBoxes();
    sarnel::EncodeJob job(compile_.get());
    job.SetParentWindow(77);
    // A preset naming an audio codec the encoder lacks, the name with a letter outside code page 1252.
    Tondrel::Preset preset;
    preset.name = "greek";
    // The two escapes are the UTF-8 bytes of a capital omega. The second escape ends at the m only
    // because m is no hex digit; a letter from a to f there would be read as part of it.
    preset.components.push_back({"Audio", {{"codec", Tondrel::TextPresetValue("\xce\xa9mega")}}});
    const std::vector<uint8_t> bytes = PresetBytes(preset);
    // Loading accepts the unknown codec name; the error arises only when the codec is acquired
    // below.
    ASSERT_EQ(job.LoadPresetBytes(int32_t(bytes.size()), bytes.data()), 0u);
    Tondrel::IVCodecInfo* codec = nullptr;
    const Tondrel::VResult failed = job.Encoder()->AcquireCodec(Tondrel::kMediaAudio, &codec);
    ASSERT_EQ(failed, Tondrel::kVErrNotFound);

    job.ReportError(failed, false);
    const std::vector<win32::MessageBoxCall> boxes = win32::MessageBoxCalls();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, 77u);
    // The omega's two bytes become a single x, so replacement goes by character and not by byte.
    EXPECT_EQ(boxes[0].text, "unknown audio codec \"xmega\"");
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].style, win32::kMbIconStop);

    // Already shown, a status the encoder has no text for, or a host without its error suite: nothing.
    for (const Tondrel::VResult silent : {Tondrel::VResult(0x40000001), sarnel::kNoPreset, Tondrel::kVOk}) {
        job.ReportError(silent, false);
        job.ReportError(silent, true);
    }
    // With no error suite set, the host route drops the message and does not fall back to a box,
    // so the count stays at one.
    job.ReportError(failed, true);
    EXPECT_EQ(win32::MessageBoxCalls().size(), 1u);
    EXPECT_TRUE(testHost.Journal().errors.empty());

    const void* suite = nullptr;
    ASSERT_EQ(host::TestHost::AcquireSuite(host::kErrorSuiteName, 1, &suite), 0);
    sarnel::Module().errorSuite = static_cast<const host::ErrorSuite*>(suite);
    // A status that counts as already shown stays silent with the suite present too, so the
    // journal ends up with just the codec error.
    job.ReportError(0x40000001, true);
    job.ReportError(failed, true);
    // The module outlives this test while the test host does not, so the pointer is cleared before
    // the host goes.
    sarnel::Module().errorSuite = nullptr;
    EXPECT_EQ(testHost.Journal().errors, std::vector<std::string>{": unknown audio codec \"xmega\""});
    EXPECT_EQ(win32::MessageBoxCalls().size(), 1u);
    win32::ResetMessageBoxes();
}

// Units are offset / rate x 10,000,000, truncated: 48000 samples at 48000 Hz are one second, or
// 10,000,000 units. A zero rate and a negative offset both give 0.
TEST(SarnelTimeCodes, SampleOffsetsBecomeHundredNanosecondUnits) {
    const struct {
        int64_t offset;
        double rate;
        uint64_t units;
    } rows[] = {
        {0, 48000, 0},
        {48000, 48000, 10000000},
        {1, 44100, 226},                            // 226.757... truncated
        {int64_t(1) << 40, 48000, 229064922453333}, // past 32 bits: the high half is used
        {480, 0, 0},                                // no rate
        {-5, 48000, 0},
    };
    for (const auto& row : rows) {
        const Tondrel::TonvelTimeCode time = sarnel::SampleTimeCode(row.offset, row.rate);
        EXPECT_EQ(time.form, 1u);
        // The 64-bit count is split over two 32-bit values, low half first. The row with 2^40
        // samples needs more than 32 bits and would fail if the high half were dropped.
        EXPECT_EQ(uint64_t(time.values[0]) | uint64_t(time.values[1]) << 32, row.units) << row.offset;
        EXPECT_EQ(time.values[2], 0u);
    }
    const Tondrel::TonvelTimeCode frame = sarnel::FrameTimeCode(42);
    EXPECT_EQ(frame.form, 3u);
    EXPECT_EQ(frame.values[0], 42u);
    EXPECT_EQ(frame.values[1], 0u);
}

// Five samples of six channels at 2 bytes make each plane 5 x 2 = 10 bytes with a step of 6 x 2 =
// 12. Channel 3 starts at base + 6, and its next sample is at base + 18.
TEST(SarnelAudioPlanes, EachChannelStartsOneSampleFurtherAndStepsOverAllChannels) {
    uint8_t base[64] = {};
    const sarnel::AudioPlanes planes = sarnel::MakeAudioPlanes(base, 5, 6, 2);
    ASSERT_EQ(planes.addresses.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(planes.addresses[i], base + 2 * i);
        EXPECT_EQ(planes.sizes[i], 10u);
        EXPECT_EQ(planes.strides[i], 12);
    }
    // Twelve channels are asked for but ten planes come back, the most the list takes; zero
    // channels give an empty list.
    EXPECT_EQ(sarnel::MakeAudioPlanes(base, 1, 12, 1).addresses.size(), 10u);
    EXPECT_TRUE(sarnel::MakeAudioPlanes(base, 1, 0, 4).addresses.empty());
}

} // namespace

namespace {

// A preset whose video component holds the given numbered keys.
std::vector<uint8_t> VideoPreset(std::initializer_list<std::pair<const char*, Tondrel::PresetValue>> keys) {
    Tondrel::Preset preset;
    preset.name = "video";
    Tondrel::PresetComponent video{"Video", {}};
    for (const auto& [key, value] : keys) video.properties.push_back({key, value});
    preset.components.push_back(video);
    return PresetBytes(preset);
}

// For the MPEG2 names key 416 is read first: 1 gives 0 at once, while 0 lets key 323 choose
// between 2 and 3. Windows Media depends on key 117 alone, MPEG1-VCD and QuickTime give 0 here
// even with key 323 set, and a key that cannot be read gives 0.
TEST_F(SarnelEncodeJob, TheFieldOrderFollowsTheFormatName) {
    const struct {
        const char16_t* format;
        std::vector<uint8_t> preset;
        uint32_t want; // 9: left as it was
    } rows[] = {
        {u"MPEG1-VCD", VideoPreset({}), 0},
        {u"QuickTime", VideoPreset({{"323", Tondrel::IntegerPresetValue(1)}}), 0},
        {u"MPEG2-DVD",
         VideoPreset({{"416", Tondrel::IntegerPresetValue(1)}, {"323", Tondrel::IntegerPresetValue(1)}}),
         0}, // progressive
        {u"MPEG2-DVD",
         VideoPreset({{"416", Tondrel::IntegerPresetValue(0)}, {"323", Tondrel::IntegerPresetValue(1)}}),
         2}, // upper field first
        {u"MPEG2",
         VideoPreset({{"416", Tondrel::IntegerPresetValue(0)}, {"323", Tondrel::IntegerPresetValue(0)}}), 3},
        {u"MPEG2-SVCD", VideoPreset({{"416", Tondrel::IntegerPresetValue(0)}}),
         0},                            // the field order cannot be read
        {u"MPEG2", VideoPreset({}), 0}, // nor the progressive flag
        {u"Windows Media", VideoPreset({{"117", Tondrel::IntegerPresetValue(1)}}), 3}, // interlaced
        {u"Windows Media", VideoPreset({{"117", Tondrel::IntegerPresetValue(0)}}), 0},
        // A value that cannot be had as the key's data type is a failing read.
        {u"Windows Media", VideoPreset({{"117", Tondrel::TextPresetValue("yes")}}), 0},
        {u"Windows Media", VideoPreset({}), 0},
        {u"AVI", VideoPreset({{"416", Tondrel::IntegerPresetValue(1)}}), 9},
    };
    for (const auto& row : rows) {
        // Names are saved when a job ends and read by the next, so each row sets its own format
        // instead of relying on what a new job starts with.
        sarnel::EncodeJob job(compile_.get());
        ASSERT_EQ(job.LoadPresetBytes(int32_t(row.preset.size()), row.preset.data()), 0u);
        job.Names().format = row.format;
        uint8_t record[host::kOutputRecordBytes] = {};
        // The 9 is none of the values the call writes, so a record left untouched, as for AVI, can
        // be told from one set to 0.
        host::SetOutputU32(record, 585, 9);
        EXPECT_EQ(job.SetFieldOrder(record), 0u);
        // The failure message takes the first four characters of the format; AVI has three, and
        // its terminator serves as the fourth.
        EXPECT_EQ(host::OutputU32(record, 585), row.want) << std::string(row.format, row.format + 4);
    }
}

} // namespace
