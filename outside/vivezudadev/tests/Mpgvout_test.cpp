// The encoder library module as its host drives it by ordinal: defaults, check, an instance that
// encodes frames into an output stream, judged by ffprobe; its diagnostics in the debug output.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "outside/encoder-framework/tests/OutsideTools.h"
#include "outside/vivezudadev/BufStream.h"
#include "outside/vivezudadev/Encoder.h"
#include "outside/vivezudadev/EncoderLibrary.h"
#include "outside/win32/DebuggerOutput.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/motion_vector.h>
}

namespace {

namespace fs = std::filesystem;
using namespace vivezudadev;
using Tondrel::outside_tools::RunCommand;

// An output stream that keeps every byte in memory.
struct MemoryStream {
    bufstream stream{};
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> reserved;

    MemoryStream() {
        stream.state = this;
        stream.flags = 1;
        stream.free_space = [](bufstream*) -> uint32_t { return 1u << 20; };
        stream.reserve = [](bufstream* s, uint32_t n) -> uint8_t* {
            auto* self = static_cast<MemoryStream*>(s->state);
            self->reserved.resize(n);
            return self->reserved.data();
        };
        stream.commit = [](bufstream* s, uint32_t n) -> uint32_t {
            auto* self = static_cast<MemoryStream*>(s->state);
            self->bytes.insert(self->bytes.end(), self->reserved.begin(), self->reserved.begin() + n);
            return n;
        };
        stream.write_bytes = [](bufstream* s, const uint8_t* data, uint32_t n) -> uint32_t {
            auto* self = static_cast<MemoryStream*>(s->state);
            self->bytes.insert(self->bytes.end(), data, data + n);
            return n;
        };
        stream.chunk_size = [](bufstream*) -> uint32_t { return 4096; };
        stream.aux_info = [](bufstream*, uint32_t, uint32_t, void*, uint32_t) -> int32_t { return 0; };
        stream.split_file = [](bufstream*) -> int32_t { return -1; };
        stream.close = [](bufstream*, int32_t) {};
        stream.destroy = [](bufstream*) {};
    }
};

// The host's functions the library asks for: its memory.
void* HostAllocate(uint32_t size) {
    return std::malloc(size);
}
void HostFree(void* block) {
    std::free(block);
}
void* HostFunction(const char* name) {
    if (std::strcmp(name, "malloc") == 0) return reinterpret_cast<void*>(&HostAllocate);
    if (std::strcmp(name, "free") == 0) return reinterpret_cast<void*>(&HostFree);
    return nullptr;
}

class MpgvoutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(RunCommand("command -v ffprobe").second, 0) << "ffprobe is needed (scripts/packages.txt)";
    }
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("mpgvout-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(folder_);
        // Loaded once for the program: libavcodec keeps blocks for the process's life, which
        // unloading the module would leave unreachable.
        static const win32::HMODULE loaded =
            win32::LoadLibraryA(win32::HostPathToDriveC(MPGVOUT_FILE).c_str());
        module_ = loaded;
        ASSERT_NE(module_, nullptr);
        const auto bind = [this](uint16_t ordinal) {
            return win32::GetProcAddress(module_, reinterpret_cast<const char*>(uintptr_t{ordinal}));
        };
        defaults_ = reinterpret_cast<DefaultsFunction>(bind(kOrdinalDefaults));
        check_ = reinterpret_cast<CheckSettingsFunction>(bind(kOrdinalCheckSettings));
        create_ = reinterpret_cast<CreateFunction>(bind(kOrdinalCreate));
        init_ = reinterpret_cast<InitFunction>(bind(kOrdinalInit));
        encode_ = reinterpret_cast<EncodeFunction>(bind(kOrdinalEncode));
        finish_ = reinterpret_cast<FinishFunction>(bind(kOrdinalFinish));
        free_ = reinterpret_cast<FreeFunction>(bind(kOrdinalFree));
        ASSERT_TRUE(defaults_ && check_ && create_ && init_ && encode_ && finish_ && free_);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // Encodes frames pictures of a moving pattern at the record's size; the stream's file. Combed
    // pictures have their two fields moving apart, as interlaced video of motion does.
    fs::path Encode(const SettingsRecord& record, int frames, bool combed = false) {
        EXPECT_EQ(check_(&HostFunction, record.Bytes(), 0, 0), 0u);
        EncoderInstance* instance = create_(&HostFunction, record.Bytes(), 0);
        EXPECT_NE(instance, nullptr);
        if (instance == nullptr) return {};
        MemoryStream out;
        const uintptr_t options[4] = {0, 0, 0, 0};
        EXPECT_EQ(init_(instance, &out.stream, kInitSetting, options), 0);
        const uint32_t width = record.U32(field::kWidth);
        const uint32_t height = record.U32(field::kHeight);
        std::vector<uint8_t> picture(size_t(width) * height * 4);
        for (int f = 0; f < frames; ++f) {
            for (uint32_t y = 0; y < height; ++y)
                for (uint32_t x = 0; x < width; ++x) {
                    uint8_t* pixel = &picture[(size_t(y) * width + x) * 4];
                    const uint32_t u = combed ? x + uint32_t(f) * (y % 2 == 0 ? 3 : 9) : x;
                    pixel[0] = uint8_t(u * 3 + f * 5);
                    pixel[1] = uint8_t(y * 2 + f);
                    pixel[2] = uint8_t((u ^ y) + f * 7);
                    pixel[3] = 255;
                }
            EXPECT_EQ(encode_(instance, picture.data(), int32_t(width * 4), width, height, FourCC("BGR4"), 0,
                              nullptr),
                      0);
        }
        EXPECT_EQ(finish_(instance, 0), 0);
        free_(instance);
        const fs::path file = folder_ / "out.mpv";
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(out.bytes.data()), std::streamsize(out.bytes.size()));
        return file;
    }
    std::map<std::string, std::string> Probe(const fs::path& file) {
        const auto [text, status] = RunCommand("ffprobe -v error -threads 1 -count_frames -show_streams "
                                               "-show_format -of default=nw=1 '" +
                                               file.string() + "' 2>&1");
        EXPECT_EQ(status, 0) << text;
        return Tondrel::outside_tools::KeyValues(text);
    }
    fs::path folder_;
    win32::HMODULE module_ = nullptr;
    DefaultsFunction defaults_ = nullptr;
    CheckSettingsFunction check_ = nullptr;
    CreateFunction create_ = nullptr;
    InitFunction init_ = nullptr;
    EncodeFunction encode_ = nullptr;
    FinishFunction finish_ = nullptr;
    FreeFunction free_ = nullptr;
};

// The MPEG-1 format with the largest buffer its sequence header holds (1023 units of 16 kbit), as
// the codec's rules set it: accepted, encoded, and read as MPEG-1 video.
TEST_F(MpgvoutTest, MpegOneWithTheLargestBufferEncodesAndReadsAsMpegOne) {
    SettingsRecord record;
    defaults_(record.Bytes(), kMpeg1, 0);
    record.SetU32(field::kVbvBufferSize, 1023);
    const auto values = Probe(Encode(record, 30));
    EXPECT_EQ(values.at("codec_name"), "mpeg1video");
    EXPECT_EQ(values.at("nb_read_frames"), "30");
    EXPECT_EQ(values.at("width"), "352");
    // A buffer beyond the 10-bit field is refused.
    record.SetU32(field::kVbvBufferSize, 1024);
    EXPECT_EQ(check_(&HostFunction, record.Bytes(), 0, 0), kCheckVbv);
}

// What libavcodec's decoder tells of an MPEG-2 stream: its pictures marked interlaced with the top
// field first, and its motion vectors by the height of the block they move (16 rows predicted by
// frame, 8 by field).
struct DecodedMotion {
    int pictures = 0;
    int interlacedTopFirst = 0;
    int frameVectors = 0;
    int fieldVectors = 0;
};

DecodedMotion DecodeMotion(const fs::path& file) {
    DecodedMotion seen;
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bytes.resize(bytes.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG2VIDEO);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    AVCodecParserContext* parser = av_parser_init(AV_CODEC_ID_MPEG2VIDEO);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    context->thread_count = 1;
    context->flags2 |= AV_CODEC_FLAG2_EXPORT_MVS;
    if (avcodec_open2(context, codec, nullptr) == 0) {
        auto take = [&] {
            while (avcodec_receive_frame(context, frame) == 0) {
                ++seen.pictures;
                if (frame->interlaced_frame && frame->top_field_first) ++seen.interlacedTopFirst;
                if (const AVFrameSideData* side =
                        av_frame_get_side_data(frame, AV_FRAME_DATA_MOTION_VECTORS)) {
                    const auto* vectors = reinterpret_cast<const AVMotionVector*>(side->data);
                    for (size_t i = 0; i < side->size / sizeof(AVMotionVector); ++i)
                        ++(vectors[i].h == 8 ? seen.fieldVectors : seen.frameVectors);
                }
                av_frame_unref(frame);
            }
        };
        const size_t size = bytes.size() - AV_INPUT_BUFFER_PADDING_SIZE;
        for (size_t at = 0; at <= size;) {
            uint8_t* data = nullptr;
            int length = 0;
            const int used = av_parser_parse2(parser, context, &data, &length, bytes.data() + at,
                                              int(size - at), AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
            if (used < 0) break;
            at += size_t(used);
            if (length > 0) {
                packet->data = data;
                packet->size = length;
                if (avcodec_send_packet(context, packet) == 0) take();
            }
            if (used == 0 && length == 0) break;
        }
        avcodec_send_packet(context, nullptr);
        take();
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    av_parser_close(parser);
    avcodec_free_context(&context);
    return seen;
}

// Interlaced DVD pictures as the codec's tree sets them (frame prediction and DCT, field order
// upper) are marked interlaced, top field first, and predicted by whole frames only; the MPEG-2
// choice "Use Field or Frame Prediction and DCT" lets motion be predicted by field as well.
TEST_F(MpgvoutTest, FieldPredictionComesOnlyWithTheFieldOrFrameChoice) {
    SettingsRecord record;
    defaults_(record.Bytes(), kDvd, 0);
    record.SetU32(field::kFieldOrder, 1);
    for (size_t i = 0; i < 3; ++i) record.SetU32(field::kFramePrediction + 4 * i, 1);
    const DecodedMotion byFrame = DecodeMotion(Encode(record, 12, true));
    EXPECT_EQ(byFrame.pictures, 12);
    EXPECT_EQ(byFrame.interlacedTopFirst, 12);
    EXPECT_GT(byFrame.frameVectors, 0);
    EXPECT_EQ(byFrame.fieldVectors, 0);

    for (size_t i = 0; i < 3; ++i) record.SetU32(field::kFramePrediction + 4 * i, 0);
    const DecodedMotion byField = DecodeMotion(Encode(record, 12, true));
    EXPECT_EQ(byField.interlacedTopFirst, 12);
    EXPECT_GT(byField.fieldVectors, 0);
}

// The encoder's own diagnostics go to the debug output, never to the host's standard error.
TEST_F(MpgvoutTest, EncoderDiagnosticsGoToTheDebugOutput) {
    std::vector<std::string> lines;
    win32::SetDebugOutputSink([&lines](const std::string& text) { lines.push_back(text); });
    SettingsRecord record;
    defaults_(record.Bytes(), kDvd, 0);
    record.SetU32(field::kBitrateMode, 1);
    record.SetU32(field::kVariableBitrate, 0);
    // A constant rate far below what the pictures need: the encoder warns of its buffer.
    record.SetF64(field::kConstantBitrate, 300000.0);
    record.SetU32(field::kVbvBufferSize, 10);
    ::testing::internal::CaptureStderr();
    (void)Encode(record, 10);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    win32::SetDebugOutputSink({});
    EXPECT_EQ(printed, "");
    EXPECT_FALSE(lines.empty());
}

} // namespace
