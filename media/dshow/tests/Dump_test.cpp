// Tests of the dump filter library: file naming and its errors, the current file, samples dropped
// while stopped, each run writing the file anew, QueryInterface, and registration.
#include "base/StreamRest.h"
#include "media/dshow/tests/FilterTesting.h"
#include "outside/com/DragDrop.h"
#include "outside/dshow/FileSink.h"
#include "outside/dshow/Graph.h"
#include "outside/win32/files/Drives.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace media::dshow {
namespace {

using com::GUID;
using com::HRESULT;

using ::dshow::Ref;

const GUID kClsidDump = com::GuidFromString("{36A5F770-FE4C-11CE-A8ED-00AA002FEAB5}");

// Each test gets its own filter object and an empty host folder mapped as drive D, so a name like
// D:\out.bin given to the filter can be checked on the host as folder_ / "out.bin". sink_ is the
// reference that keeps the filter alive between graphs.
class DumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side apart. Tests in one process
        // share the path, so it is emptied before each.
        folder_ = std::filesystem::path(::testing::TempDir()) / ("dump-test-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        win32::DriveConfig drive;
        drive.hostFolder = folder_.string();
        ASSERT_TRUE(win32::MapDrive('D', drive));
        ASSERT_EQ(library_.Create(kClsidDump, ::dshow::kIidIFileSinkFilter, sink_.OutVoid()), com::kSOk);
    }
    void TearDown() override {
        // The filter goes first, while the drive and folder behind its file name still exist.
        sink_.Reset();
        win32::UnmapDrive('D');
        std::filesystem::remove_all(folder_);
    }
    std::string Contents(const char* name) const {
        std::ifstream in(folder_ / name, std::ios::binary);
        return streamrest::ReadRest(in);
    }
    // Plays the samples through a graph from a source into the dump filter.
    void Play(std::vector<std::vector<uint8_t>> samples) {
        // A failed ASSERT below leaves only Play, so the calling test still goes on to its own
        // checks.
        Ref<::dshow::IGraphBuilder> graph;
        com::CoInitialize(nullptr);
        ASSERT_EQ(com::CoCreateInstance(::dshow::kClsidFilterGraph, nullptr, com::kClsctxInprocServer,
                                        ::dshow::kIidIGraphBuilder, graph.OutVoid()),
                  com::kSOk);
        ::dshow::MediaType type;
        type.majorType = ::dshow::kMediaTypeStream;
        // Held by a plain pointer: the reference from new belongs to Play until the Release at the
        // end, which keeps results readable after the run.
        auto* source = new testing::PushSource(type, std::move(samples));
        Ref<::dshow::IBaseFilter> dump;
        // The same object as sink_, so a name set there before Play applies to this run.
        ASSERT_EQ(sink_->QueryInterface(::dshow::kIidIBaseFilter, dump.OutVoid()), com::kSOk);
        ASSERT_EQ(graph->AddFilter(source, u"Source"), com::kSOk);
        ASSERT_EQ(graph->AddFilter(dump.Get(), u"Dump"), com::kSOk);
        Ref<::dshow::IPin> input;
        ASSERT_EQ(dump->FindPin(u"Input", input.Out()), com::kSOk);
        ASSERT_EQ(graph->ConnectDirect(source->Pins()[0].get(), input.Get(), nullptr), com::kSOk);
        Ref<::dshow::IMediaControl> control;
        Ref<::dshow::IMediaEvent> events;
        ASSERT_EQ(::dshow::QueryRef(graph.Get(), ::dshow::kIidIMediaControl, control), com::kSOk);
        ASSERT_EQ(::dshow::QueryRef(graph.Get(), ::dshow::kIidIMediaEvent, events), com::kSOk);
        ASSERT_EQ(control->Run(), com::kSOk);
        int32_t code = 0;
        // Waits without a time limit, so a filter that never reports the end of the stream hangs
        // the test instead of failing it.
        EXPECT_EQ(events->WaitForCompletion(-1, &code), com::kSOk);
        EXPECT_EQ(code, ::dshow::kEcComplete);
        // Stopping comes before the results are read here and before the caller reads the file.
        ASSERT_EQ(control->Stop(), com::kSOk);
        for (const HRESULT result : source->results) EXPECT_EQ(result, com::kSOk);
        // Both filters leave this graph, since a second Play adds the same dump filter to a new
        // one.
        graph->RemoveFilter(source);
        graph->RemoveFilter(dump.Get());
        source->Release();
        com::CoUninitialize();
    }

    std::filesystem::path folder_;
    testing::FilterLibrary library_{PLUGIN_SODREL};
    Ref<::dshow::IFileSinkFilter> sink_;
};

TEST_F(DumpTest, FileNamesAndTheirErrors) {
    // A junk non-null start value shows that GetCurFile itself writes null when no name is set.
    char16_t* current = reinterpret_cast<char16_t*>(1);
    EXPECT_EQ(sink_->GetCurFile(&current, nullptr), com::kSOk);
    EXPECT_EQ(current, nullptr);
    EXPECT_EQ(sink_->SetFileName(nullptr, nullptr), com::kEPointer);
    EXPECT_EQ(sink_->GetCurFile(nullptr, nullptr), com::kEPointer);

    EXPECT_EQ(sink_->SetFileName(u"D:\\first.dv", nullptr), com::kSOk);
    EXPECT_TRUE(std::filesystem::exists(folder_ / "first.dv")); // made, empty
    // 3 characters of "D:\" plus 258 make 261, one over the 260 of MAX_PATH.
    const std::u16string tooLong = u"D:\\" + std::u16string(258, u'a');
    ASSERT_EQ(tooLong.size(), 261u);
    // This result is positive, unlike the 0x80070003 below, so a test for negative values would
    // miss the refusal; the exact number is compared.
    EXPECT_EQ(sink_->SetFileName(tooLong.c_str(), nullptr), 206);
    ::dshow::MediaType type;
    // Preset to audio, so the null GUID expected below can only come from GetCurFile overwriting
    // it.
    type.majorType = ::dshow::kMediaTypeAudio;
    ASSERT_EQ(sink_->GetCurFile(&current, &type), com::kSOk);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(std::u16string(current), u"D:\\first.dv"); // the earlier name kept
    EXPECT_EQ(type.majorType, ::dshow::kGuidNull);
    // The returned name is task memory that the caller has to free.
    com::CoTaskMemFree(current);

    EXPECT_EQ(sink_->SetFileName(u"D:\\missing\\x.dv", nullptr), int32_t(0x80070003));
}

TEST_F(DumpTest, EachRunWritesTheFileAnew) {
    ASSERT_EQ(sink_->SetFileName(u"D:\\out.bin", nullptr), com::kSOk);
    Play({{'a', 'b', 'c'}, {'d', 'e'}});
    EXPECT_EQ(Contents("out.bin"), "abcde");
    // Shorter than the first run on purpose: writing over the old bytes without truncating would
    // leave "xyzde", and appending would give "abcdexyz".
    Play({{'x'}, {'y', 'z'}});
    EXPECT_EQ(Contents("out.bin"), "xyz");
}

TEST_F(DumpTest, SamplesWhileStoppedAreDropped) {
    ASSERT_EQ(sink_->SetFileName(u"D:\\stopped.bin", nullptr), com::kSOk);
    Ref<::dshow::IBaseFilter> filter;
    ASSERT_EQ(sink_->QueryInterface(::dshow::kIidIBaseFilter, filter.OutVoid()), com::kSOk);
    // The downcast reaches Receive directly, with no graph and no Run, so the filter is still
    // stopped.
    auto* own = static_cast<::dshow::BaseFilter*>(filter.Get());
    const uint8_t bytes[] = {1, 2, 3};
    ::dshow::StreamSample sample;
    sample.data = bytes;
    sample.size = 3;
    // A dropped sample still answers success, so only the file size below tells it from a written
    // one, which would give 3.
    EXPECT_EQ(own->Receive(*own->Pins()[0], sample), com::kSOk);
    EXPECT_EQ(std::filesystem::file_size(folder_ / "stopped.bin"), 0u);
}

TEST_F(DumpTest, WithoutANameTheGraphStillRuns) {
    // Play itself checks that the run completes and that no sample is refused; what remains is
    // that no file appeared.
    Play({{'a'}});
    EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

TEST_F(DumpTest, InterfacesOfTheObject) {
    Ref<::dshow::IMediaFilter> media;
    EXPECT_EQ(sink_->QueryInterface(::dshow::kIidIMediaFilter, media.OutVoid()), com::kSOk);
    Ref<::dshow::IMediaSeeking> seeking;
    ASSERT_EQ(sink_->QueryInterface(::dshow::kIidIMediaSeeking, seeking.OutVoid()), com::kSOk);
    int64_t duration = 0;
    // The interface is available without a connection, but its calls answer an error until there
    // is one.
    EXPECT_EQ(seeking->GetDuration(&duration), ::dshow::kVfwENotConnected);
    Ref<com::IUnknown> unknown;
    EXPECT_EQ(sink_->QueryInterface(com::kIidIUnknown, unknown.OutVoid()), com::kSOk);
    Ref<::dshow::IPin> none;
    EXPECT_EQ(sink_->QueryInterface(::dshow::kIidIPin, none.OutVoid()), com::kENoInterface);
}

TEST_F(DumpTest, RegistrationWritesTheClassAndTheFilterEntry) {
    const std::string classKey = "CLSID\\{36A5F770-FE4C-11CE-A8ED-00AA002FEAB5}";
    const std::string filterKey =
        "CLSID\\{083863F1-70DE-11D0-BD40-00A0C911CE86}\\Instance\\{36A5F770-FE4C-11CE-A8ED-00AA002FEAB5}";
    ASSERT_EQ(library_.Register(), com::kSOk);
    EXPECT_EQ(testing::RegistryText(classKey, nullptr), "Dump");
    // Only the file name is searched for, as the folder in front depends on where the library was
    // built.
    EXPECT_NE(testing::RegistryText(classKey + "\\InprocServer32", nullptr).find("Sodrel.dll"),
              std::string::npos);
    EXPECT_EQ(testing::RegistryText(classKey + "\\InprocServer32", "ThreadingModel"), "Both");
    EXPECT_EQ(testing::RegistryText(filterKey, "FriendlyName"), "Dump");
    EXPECT_EQ(testing::RegistryNumber(filterKey, "Merit"), 0x200000u);
    EXPECT_EQ(testing::RegistryNumber(filterKey + "\\Pins\\Input", "Direction"), 0u);
    EXPECT_EQ(testing::RegistryNumber(filterKey + "\\Pins\\Input", "IsRendered"), 0u);
    ASSERT_EQ(library_.Unregister(), com::kSOk);
    EXPECT_EQ(testing::RegistryText(classKey, nullptr), "<none>");
    // Checked apart from the class key, because the filter entry sits under a different CLSID
    // branch and could be left behind.
    EXPECT_EQ(testing::RegistryText(filterKey, "FriendlyName"), "<none>");
}

TEST_F(DumpTest, CanUnloadFollowsTheLiveObjects) {
    // The object made in SetUp is what holds the library here; dropping that last reference turns
    // the answer round.
    EXPECT_EQ(library_.CanUnloadNow(), com::kSFalse);
    sink_.Reset();
    EXPECT_EQ(library_.CanUnloadNow(), com::kSOk);
}

} // namespace
} // namespace media::dshow
