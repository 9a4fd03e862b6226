// Tests of the generic source filter library through a graph: 15 frames per second from the first
// sample on and across runs, a callback that ends the stream, the types it offers and checks, and its
// filter entry.
#include "media/dshow/shared/FilterInterfaces.h"

#include "media/dshow/tests/FilterTesting.h"

#include <gtest/gtest.h>

#include <cstring>

namespace media::dshow {
namespace {

using ::dshow::Ref;

// The image size has no row padding: 32 x 16 at 24 bits gives 1536 bytes. The widths used here
// make rows that are multiples of 4 bytes (4 pixels are 12), so padding would add nothing.
gdi::BitmapInfoHeader Header(int32_t width, int32_t height, uint16_t bits = 24) {
    gdi::BitmapInfoHeader header{};
    header.size = 40;
    header.width = width;
    header.height = height;
    header.planes = 1;
    header.bitCount = bits;
    header.sizeImage = uint32_t(width * height * bits / 8);
    return header;
}

// Fills `frames` frames with their number, then answers 1.
struct Filler {
    int frames = 0, calls = 0;
    // On entry length holds the buffer's size, on return the number of bytes used.
    static int32_t Fill(uint8_t* buffer, int32_t* length, void* user) {
        auto* self = static_cast<Filler*>(user);
        // The count goes up on the ending call too. With frames at 10, calls 1 to 10 fill a buffer
        // and the eleventh answers 1, leaving calls at 11.
        if (self->calls++ == self->frames) return 1;
        // calls has already gone up, so the first frame is filled with 1, not 0.
        std::memset(buffer, self->calls, size_t(*length));
        *length = 8;
        return 0;
    }
};

class GenericSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(library_.Create(kClsidGenericSource, kIidISetSourceFormat, source_.OutVoid()), com::kSOk);
        ASSERT_EQ(source_->QueryInterface(::dshow::kIidIBaseFilter, filter_.OutVoid()), com::kSOk);
    }
    // Each call builds a new graph and sink around the same filter, so whatever the filter keeps
    // between runs carries over. When the connection fails nothing runs and the result is empty;
    // pass connected to tell that from a stream without frames.
    std::vector<testing::CollectingSink::Received> Play(HRESULT* connected = nullptr) {
        testing::TestGraph graph;
        auto* sink = new testing::CollectingSink();
        graph.Add(filter_.Get(), u"Source");
        graph.Add(sink, u"Sink");
        const HRESULT connect = graph.Connect(filter_.Get(), u"Generic", sink, u"Input");
        if (connected != nullptr) *connected = connect;
        if (connect == com::kSOk) graph.RunToEnd();
        // Taken before the sink is released, and after RunToEnd has seen the end of the stream, so
        // no frame is still on its way.
        std::vector<testing::CollectingSink::Received> got = sink->Samples();
        sink->Release();
        return got;
    }

    // Must stay above the references, so that it is unloaded only after they have let go of the
    // filter.
    testing::FilterLibrary library_{PLUGIN_VIRDANE};
    Ref<ISetSourceFormat> source_;
    Ref<::dshow::IBaseFilter> filter_;
};

TEST_F(GenericSourceTest, FifteenFramesPerSecondFromTheFirstSample) {
    const gdi::BitmapInfoHeader header = Header(32, 16);
    ASSERT_EQ(source_->SetFormats(&header, &::dshow::kSubtypeRGB24, 1), com::kSOk);
    Filler filler{10};
    ASSERT_EQ(source_->SetCallback(&Filler::Fill, &filler), com::kSOk);
    const auto got = Play();
    ASSERT_EQ(got.size(), 10u);
    EXPECT_EQ(got[0].sample.time, 0);
    EXPECT_EQ(got[0].sample.stop, 666666);
    // Times come from the frame number, n * 10000000 / 15, rounded down once. Adding up 666666
    // nine times would give 5999994 and drift further with each frame.
    EXPECT_EQ(got[9].sample.time, 6000000);
    EXPECT_EQ(got[9].sample.stop, 6666666);
    EXPECT_TRUE(got[9].sample.syncPoint);
    // Eight bytes, the length Fill set and not the 1536 of the buffer, each holding 10 for the
    // tenth frame.
    EXPECT_EQ(got[9].bytes, std::vector<uint8_t>(8, 10));
    // The counter goes on across runs; the callback that ended the stream counted a frame too.
    Filler more{1};
    ASSERT_EQ(source_->SetCallback(&Filler::Fill, &more), com::kSOk);
    const auto next = Play();
    ASSERT_EQ(next.size(), 1u);
    // Ten frames and the ending call make 11, so the new run starts at 7333333, not at 6666666.
    EXPECT_EQ(next[0].sample.time, 11 * 10000000 / 15);
}

TEST_F(GenericSourceTest, ACallbackAnswering1EndsTheStreamAtOnce) {
    const gdi::BitmapInfoHeader header = Header(32, 16);
    ASSERT_EQ(source_->SetFormats(&header, &::dshow::kSubtypeRGB24, 1), com::kSOk);
    Filler filler{0};
    ASSERT_EQ(source_->SetCallback(&Filler::Fill, &filler), com::kSOk);
    EXPECT_TRUE(Play().empty());
    // One call shows that the filter does not ask again after the answer 1.
    EXPECT_EQ(filler.calls, 1);
}

// The owner's length is kept inside the buffer: too long or negative gives the whole buffer.
TEST_F(GenericSourceTest, ALengthOutsideTheBufferIsCutToIt) {
    const gdi::BitmapInfoHeader header = Header(4, 2); // 24 bytes a frame
    ASSERT_EQ(source_->SetFormats(&header, &::dshow::kSubtypeRGB24, 1), com::kSOk);
    struct Lengths {
        // One length far above the 24-byte buffer, one negative, and one inside it that must be
        // kept as given.
        std::vector<int32_t> given{1 << 20, -5, 10};
        size_t next = 0;
    } lengths;
    ASSERT_EQ(source_->SetCallback(
                  [](uint8_t*, int32_t* length, void* user) -> int32_t {
                      auto* l = static_cast<Lengths*>(user);
                      // The fourth call ends the stream; without this the run would not complete.
                      if (l->next == l->given.size()) return 1;
                      *length = l->given[l->next++];
                      return 0;
                  },
                  &lengths),
              com::kSOk);
    const auto got = Play();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].bytes.size(), 24u);
    EXPECT_EQ(got[1].bytes.size(), 24u);
    EXPECT_EQ(got[2].bytes.size(), 10u);
}

TEST_F(GenericSourceTest, WithoutFormatsNothingIsOffered) {
    // Starts as success, so the failure checked below must have been written by Play.
    HRESULT connected = com::kSOk;
    EXPECT_TRUE(Play(&connected).empty());
    EXPECT_TRUE(com::Failed(connected));
    Ref<::dshow::IPin> output;
    ASSERT_EQ(filter_->FindPin(u"Generic", output.Out()), com::kSOk);
    Ref<::dshow::IEnumMediaTypes> types;
    ASSERT_EQ(output->EnumMediaTypes(types.Out()), com::kSOk);
    ::dshow::MediaType* type = nullptr;
    // Starts at a value other than 0, to show that Next writes the count even when it has nothing
    // to give.
    uint32_t fetched = 7;
    EXPECT_EQ(types->Next(1, &type, &fetched), com::kSFalse);
    EXPECT_EQ(fetched, 0u);
}

TEST_F(GenericSourceTest, OfferedTypeTakesTheSubtypeTheHeaderImplies) {
    // The first header says 24 bits but is listed as YUY2 below; the second agrees with its
    // subtype. The pair separates what the offer goes by from what the check goes by.
    const gdi::BitmapInfoHeader headers[] = {Header(64, 48, 24), Header(64, 48, 32)};
    const ::dshow::Guid subtypes[] = {::dshow::kSubtypeYUY2, ::dshow::kSubtypeRGB32};
    ASSERT_EQ(source_->SetFormats(headers, subtypes, 2), com::kSOk);
    Ref<::dshow::IPin> output;
    ASSERT_EQ(filter_->FindPin(u"Generic", output.Out()), com::kSOk);
    Ref<::dshow::IEnumMediaTypes> types;
    ASSERT_EQ(output->EnumMediaTypes(types.Out()), com::kSOk);
    ::dshow::MediaType* offered[2] = {};
    uint32_t fetched = 0;
    ASSERT_EQ(types->Next(2, offered, &fetched), com::kSOk);
    ASSERT_EQ(fetched, 2u);
    EXPECT_EQ(offered[0]->subtype, ::dshow::kSubtypeRGB24); // 24-bit uncompressed, whatever was listed
    EXPECT_EQ(offered[0]->formatType, ::dshow::kFormatVideoInfo);
    EXPECT_EQ(offered[0]->formatSize, 1128u);
    // 9216 bytes, from the header's size at 3 bytes a pixel; YUY2 would take 2.
    EXPECT_EQ(offered[0]->sampleSize, 64u * 48 * 3);
    EXPECT_NE(offered[0]->fixedSizeSamples, 0);
    EXPECT_EQ(offered[1]->subtype, ::dshow::kSubtypeRGB32);
    // The type check: a listed subtype and a stored header of the same width and height.
    EXPECT_EQ(output->QueryAccept(offered[1]), com::kSOk);
    // The filter refuses a type it offered itself: the offer takes its subtype from the bit count,
    // while the check looks in the list, which holds YUY2 and RGB32.
    EXPECT_EQ(output->QueryAccept(offered[0]), com::kSFalse); // RGB24 is not listed
    auto* info = reinterpret_cast<::dshow::VideoInfoHeader*>(offered[1]->format);
    // Changes the offered type in place: RGB32 is still listed, but no stored header is 64 x 40.
    info->header.height = 40;
    EXPECT_EQ(output->QueryAccept(offered[1]), com::kSFalse);
    // Puts the height back, so that the next refusal comes from the fixed-size flag alone.
    info->header.height = 48;
    offered[1]->fixedSizeSamples = 0;
    EXPECT_EQ(output->QueryAccept(offered[1]), com::kSFalse);
    // Types handed out by Next belong to the caller, who frees each with its format block.
    for (::dshow::MediaType* type : offered) ::dshow::DeleteMediaType(type);
}

TEST_F(GenericSourceTest, RegistrationWritesTheOutputPin) {
    const std::string filterKey =
        "CLSID\\{083863F1-70DE-11D0-BD40-00A0C911CE86}\\Instance\\{57671674-F46B-41FC-A7A5-73F95F94316F}";
    ASSERT_EQ(library_.Register(), com::kSOk);
    EXPECT_EQ(testing::RegistryText(filterKey, "FriendlyName"), "Generic Source");
    EXPECT_EQ(testing::RegistryNumber(filterKey, "Merit"), 0x200000u);
    // The registered pin is named Output, while the running filter's pin is found as Generic. A
    // missing key or value would read as ~0, so 1 also proves that the pin's entry exists.
    EXPECT_EQ(testing::RegistryNumber(filterKey + "\\Pins\\Output", "Direction"), 1u);
    // All tests of this program share one registry, so the entry is taken out again here.
    ASSERT_EQ(library_.Unregister(), com::kSOk);
    EXPECT_EQ(testing::RegistryText(filterKey, "FriendlyName"), "<none>");
}

} // namespace
} // namespace media::dshow
