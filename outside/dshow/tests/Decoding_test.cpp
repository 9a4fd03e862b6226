// The stand-in's video decoder fed directly: a stream whose codec cannot be opened fails every sample.
#include "outside/dshow/Decoding.h"
#include "outside/dshow/FilterBase.h"
#include "outside/dshow/Graph.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstring>
#include <vector>

namespace {

using dshow::Ref;

// Offers compressed video of a 16 x 16 picture on "Output".
class VideoFeed final : public dshow::BaseFilter {
public:
    // The pin is added here, so Pins()[0] in the test is this output.
    VideoFeed() : BaseFilter(dshow::kClsidNullRenderer) { AddPin(dshow::kPinOutput, u"Output"); }
    // The returned type outlives info, so it is built with CopyMediaType; returning type itself
    // would hand out a pointer to a dead local.
    std::vector<dshow::MediaType> ProposedTypes(const dshow::BasePin&) override {
        dshow::VideoInfoHeader info;
        info.header.size = 40;
        info.header.width = 16;
        info.header.height = 16;
        dshow::MediaType type;
        type.majorType = dshow::kMediaTypeVideo;
        // The codec id fills the low bits of the first field: AV_CODEC_ID_RAWVIDEO is 13, which
        // gives 0x00FF000D.
        type.subtype = dshow::Guid{0x00FF0000u | AV_CODEC_ID_RAWVIDEO,
                                   0x0000,
                                   0x0010,
                                   {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
        type.formatType = dshow::kFormatVideoInfo;
        type.format = reinterpret_cast<uint8_t*>(&info);
        type.formatSize = sizeof info;
        dshow::MediaType copy;
        dshow::CopyMediaType(copy, type);
        return {copy};
    }
};

TEST(VideoDecoderStandIn, ACodecThatCannotOpenFailsEverySample) {
    Ref<dshow::IBaseFilter> decoder;
    ASSERT_EQ(dshow::CreateVideoDecoder(dshow::kIidIBaseFilter, decoder.OutVoid()), com::kSOk);
    auto* feed = new VideoFeed();
    Ref<dshow::IBaseFilter> held;
    // Attach takes over the reference that new left, so feed needs no Release of its own and stays
    // usable as long as held does.
    held.Attach(feed);
    Ref<dshow::IPin> input;
    ASSERT_EQ(decoder->FindPin(u"Input", input.Out()), com::kSOk);
    dshow::BasePin& output = *feed->Pins()[0];
    // Connecting succeeds because only the media type is compared here; the codec parameters
    // arrive later, with each sample.
    ASSERT_EQ(output.Connect(input.Get(), nullptr), com::kSOk);

    // Raw pictures of no known pixel format: the codec refuses to open.
    AVCodecParameters* parameters = avcodec_parameters_alloc();
    ASSERT_NE(parameters, nullptr);
    parameters->codec_type = AVMEDIA_TYPE_VIDEO;
    parameters->codec_id = AV_CODEC_ID_RAWVIDEO;
    parameters->width = 16;
    parameters->height = 16;
    // -1 is AV_PIX_FMT_NONE. Size and codec id are valid, so the pixel format alone is what stops
    // the codec.
    parameters->format = -1;
    AVPacket* packet = av_packet_alloc();
    ASSERT_NE(packet, nullptr);
    ASSERT_EQ(av_new_packet(packet, 16 * 16 * 3), 0);
    // av_new_packet leaves the payload uninitialised; filling its 768 bytes keeps the input the
    // same on each run.
    std::memset(packet->data, 0x80, size_t(packet->size));
    dshow::StreamSample sample;
    sample.packet = packet;
    sample.parameters = parameters;
    // Three deliveries, at 0, 400000 and 800000, show that the failure lasts beyond the first
    // sample.
    for (int time = 0; time < 3; ++time) {
        sample.time = time * 400000;
        EXPECT_EQ(output.Deliver(sample), com::kEFail) << time;
    }
    output.DeliverEndOfStream();
    // The sample only points at the packet and the parameters, so they are freed after the last
    // delivery.
    av_packet_free(&packet);
    avcodec_parameters_free(&parameters);
    output.Disconnect();
    input->Disconnect();
}

} // namespace
