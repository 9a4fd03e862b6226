// The real-time targets: the ring and mover of RealTimeTarget and the image file target on drive T:.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/image/targets/RealTimeTarget.h"
#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/platform/io/Status.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

constexpr int32_t kImagerRingBytes = 2621440;

// Bytes that differ at every offset of a long run.
std::vector<uint8_t> ImagePattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 13 + i / 2039 + 7);
    return bytes;
}

// Writes all bytes into the stream in pieces of the given sizes, round and round.
void WriteInPieces(rt_stream* stream, const std::vector<uint8_t>& bytes,
                   const std::vector<uint32_t>& pieces) {
    size_t at = 0;
    for (size_t k = 0; at < bytes.size(); ++k) {
        const uint32_t n =
            static_cast<uint32_t>(std::min<size_t>(pieces[k % pieces.size()], bytes.size() - at));
        uint32_t written = 0;
        ASSERT_EQ(stream->Write(bytes.data() + at, n, &written), 0);
        ASSERT_EQ(written, n);
        at += n;
    }
}

// A status object that records its messages and totals (from the producer's thread only).
class TargetRecordingStatus final : public TesmarStatus {
public:
    void SetMessageText(const std::string& text) override {
        texts.push_back(text);
        TesmarStatus::SetMessageText(text);
    }
    void SetTotal(int64_t total) override {
        totals.push_back(total);
        TesmarStatus::SetTotal(total);
    }
    std::vector<std::string> texts;
    std::vector<int64_t> totals;
};

// A real-time target whose destination the test chooses (or none).
class MemoryTarget final : public RealTimeTarget {
public:
    explicit MemoryTarget(rt_stream* destination, int32_t ringBytes = kImagerRingBytes)
        : RealTimeTarget(Image::ImageSink(), nullptr, ringBytes, 262144) {
        if (destination != nullptr) CreateDataMover(destination);
    }
    ~MemoryTarget() override { DeleteDataMover(); }
};

std::string KVText(const std::function<void()>& call) {
    return filespectest::RaisedBy(call);
}

TEST(RealTimeTarget, WithoutAMoverEveryTransferSlotRaisesKVer1) {
    MemoryTarget target(nullptr);
    EXPECT_EQ(KVText([&] { target.BeginImage(4096, 0, 2048); }), "KV_X KVer 1");
    EXPECT_EQ(KVText([&] { target.Preroll(0, 0); }), "KV_X KVer 1");
    EXPECT_EQ(KVText([&] { target.EndImage(); }), "KV_X KVer 1");
    EXPECT_EQ(KVText([&] { target.Abort(); }), "KV_X KVer 1");
    EXPECT_EQ(KVText([&] { target.CreateDataMover(nullptr); }), "KV_X KVer 1");
    EXPECT_NE(target.GetStream(), nullptr);
}

TEST(RealTimeTarget, ADestinationFailureEndsTheImageWithTheStreamsCodeInTheTesmarDomain) {
    MemoryStream destination;
    destination.FailWritesAt(300000, -16055);
    MemoryTarget target(&destination);
    target.BeginImage(1 << 20, 0, 2048);
    target.Preroll(0, 0);
    const std::vector<uint8_t> bytes = ImagePattern(1 << 20);
    // The producer learns of the failure from the ring at the latest when it ends the image.
    rt_stream* stream = target.GetStream();
    uint32_t written = 0;
    for (size_t at = 0; at < bytes.size(); at += 65536) {
        if (stream->Write(bytes.data() + at, 65536, &written) != 0) break;
    }
    EXPECT_EQ(KVText([&] { target.EndImage(); }), "KV_X TMer -16055");
}

TEST(RealTimeTarget, AbortEmptiesTheRingWithoutReporting) {
    MemoryStream destination;
    destination.FailWritesAt(0, -16055);
    MemoryTarget target(&destination);
    target.BeginImage(8192, 0, 2048);
    target.Preroll(0, 0);
    uint8_t sector[2048] = {};
    uint32_t written = 0;
    EXPECT_EQ(target.GetStream()->Write(sector, sizeof sector, &written), 0);
    EXPECT_EQ(written, 2048u);
    EXPECT_NO_THROW(target.Abort()); // the mover's failure is not reported
}

// A producer that writes before any preroll: ending the image lets the mover run so the drain ends
// with every byte delivered; an abort ends too.
TEST(RealTimeTarget, BytesWrittenBeforeAnyPrerollAreDeliveredAtTheEndAndAnAbortEnds) {
    MemoryStream destination;
    MemoryTarget target(&destination);
    target.BeginImage(3 * 2048, 0, 2048);
    const std::vector<uint8_t> bytes = ImagePattern(3 * 2048);
    uint32_t written = 0;
    ASSERT_EQ(target.GetStream()->Write(bytes.data(), uint32_t(bytes.size()), &written), 0);
    target.EndImage();
    EXPECT_EQ(destination.Data(), bytes);

    MemoryStream other;
    MemoryTarget aborted(&other);
    aborted.BeginImage(2048, 0, 2048);
    ASSERT_EQ(aborted.GetStream()->Write(bytes.data(), 2048, &written), 0);
    EXPECT_NO_THROW(aborted.Abort());
}

class FileTargetTest : public filespectest::FileSpecDrive {
protected:
    std::vector<uint8_t> HostBytes(const std::string& name) const {
        std::ifstream in(Host() / name, std::ios::binary);
        return std::vector<uint8_t>(streamrest::ReadRest(in));
    }
};

TEST_F(FileTargetTest, BeginImageSetsTheLengthAndTheBytesArriveUnchanged) {
    // Sizes around the ring and chunk: a partial chunk, and pieces of 1 byte, an odd size and 1 MiB.
    const size_t sizes[] = {2048, 262144 * 3 + 2048, size_t(kImagerRingBytes) + 1234};
    for (const size_t size : sizes) {
        SCOPED_TRACE(size);
        FileSpec path("T:\\image.iso");
        TargetRecordingStatus status;
        {
            FileTarget target(Image::ImageSink(), path, 0, &status, kImagerRingBytes);
            target.BeginImage(int64_t(size), 0, 2048);
            EXPECT_EQ(std::filesystem::file_size(Host() / "image.iso"), size);
            target.Preroll(0, 0);
            const std::vector<uint8_t> bytes = ImagePattern(size);
            WriteInPieces(target.GetStream(), bytes, {1, 4093, 1 << 20, 65536});
            target.EndImage();
            EXPECT_EQ(HostBytes("image.iso"), bytes);
            EXPECT_EQ(status.texts.back(), "Flushing internal buffers");
            // The drain gave the status what was left in the ring as its total, and all of it went.
            ASSERT_FALSE(status.totals.empty());
            EXPECT_LE(status.totals.back(), int64_t(size));
            EXPECT_EQ(status.GetTotal(), status.totals.back());
        }
        std::filesystem::remove(Host() / "image.iso");
    }
}

TEST_F(FileTargetTest, AnImageShorterThanTheFileLeavesTheFileAtTheImagesLength) {
    MakeHostFile("old.iso", std::string(100000, 'x'));
    FileSpec path("T:\\old.iso");
    FileTarget target(Image::ImageSink(), path, 0, nullptr, kImagerRingBytes);
    target.BeginImage(4096, 0, 2048);
    target.Preroll(0, 0);
    const std::vector<uint8_t> bytes = ImagePattern(4096);
    WriteInPieces(target.GetStream(), bytes, {4096});
    target.EndImage();
    EXPECT_EQ(HostBytes("old.iso"), bytes);
}

TEST_F(FileTargetTest, AnAbortedImageIsCutToNothingAndTheFileIsClosed) {
    FileSpec path("T:\\aborted.iso");
    FileTarget target(Image::ImageSink(), path, 0, nullptr, kImagerRingBytes);
    target.BeginImage(10 * 2048, 0, 2048);
    target.Preroll(0, 0);
    const std::vector<uint8_t> bytes = ImagePattern(2048);
    WriteInPieces(target.GetStream(), bytes, {2048});
    target.Abort();
    // A file of the image's length, zeros after the first sector, would pass for an image.
    EXPECT_EQ(HostBytes("aborted.iso").size(), 0u);
    // Closed: the file can be removed through the stand-in.
    EXPECT_EQ(FileSpec("T:\\aborted.iso").Remove(), 0);
}

// An image larger than the process may write (its file-size limit) fails BeginImage with the stream's
// code instead of ending the process with a signal; the file is left cut to nothing.
TEST_F(FileTargetTest, AnImagePastTheFileSizeLimitFailsAndTheProcessGoesOn) {
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit lowered = saved;
    lowered.rlim_cur = 1 << 20;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lowered), 0);
    FileSpec path("T:\\limited.iso");
    std::string raised;
    {
        FileTarget target(Image::ImageSink(), path, 0, nullptr, kImagerRingBytes);
        raised = filespectest::RaisedBy([&] { target.BeginImage(int64_t(4) << 20, 0, 2048); });
    }
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_EQ(raised.rfind("KV_X TMer ", 0), 0u) << raised;
    EXPECT_EQ(HostBytes("limited.iso").size(), 0u);
}

TEST_F(FileTargetTest, AFileThatCannotBeOpenedRaisesTheStreamsCodeInTheTesmarDomain) {
    FileSpec path("T:\\no such folder\\image.iso");
    const std::string raised = filespectest::RaisedBy(
        [&] { FileTarget target(Image::ImageSink(), path, 0, nullptr, kImagerRingBytes); });
    EXPECT_EQ(raised.rfind("KV_X TMer -", 0), 0u) << raised;
}

} // namespace
