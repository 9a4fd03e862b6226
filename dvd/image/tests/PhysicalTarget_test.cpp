// The physical-image and ADP_ID wrapper targets: the frame sequence, lead-in, lead-out and pass-through.
#include "dvd/image/targets/PhysicalTarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dvd/image/physical/SectorScrambleStream.h"
#include "dvd/image/targets/ADPIDTarget.h"
#include "dvd/image/targets/DummyTarget.h"
#include "dvd/image/tests/ImagerScriptDoc.h"
#include "dvd/image/tests/PhysicalReference.h"
#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/platform/io/ThreadedStreams.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Takes the frames a PhysicalTarget writes, descrambles each with the reference key, checks its
// sector number and zone against the layout, and keeps the frames from keepFrom on.
class FrameCheckSink : public file_rt_stream {
public:
    // The start is a physical sector number, but keepFrom is a frame index counted from that
    // start. Keeping from sector 192512 with a start of 139264 takes a keepFrom of 53248.
    FrameCheckSink(uint32_t startPSN, uint32_t dataSectors, uint32_t keepFrom)
        : start_(startPSN), data_(dataSectors), keepFrom_(keepFrom) {
        // The sixteen keys are made once, because a full run checks over 80,000 frames and each
        // one would otherwise need its key rebuilt.
        for (uint32_t i = 0; i < 16; ++i) keys_[i] = physref::Key(physref::kPresets[i], 2048);
    }
    // Frames are put together from writes of whatever size, so the checks don't depend on how the
    // target cuts its output. Writes must follow one another without a gap.
    int32_t WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) override {
        *written = 0;
        // A write that would pass the failure point is refused whole and counts nothing; one
        // ending exactly on it still succeeds. A negative failAt_ turns this off.
        if (failAt_ >= 0 && pos + n > failAt_) return -16031;
        // A gap, an overlap or a rewrite is answered with an error, which shows up as a failed
        // write in the target.
        if (pos != total_) return -1;
        const auto* in = static_cast<const uint8_t*>(buf);
        for (uint32_t done = 0; done < n;) {
            // Takes no more than the current frame still needs. A first write of 5000 bytes
            // completes two frames (4128) and leaves 872 bytes waiting in frame_.
            const uint32_t take = std::min<uint32_t>(n - done, 2064 - fill_);
            std::memcpy(frame_ + fill_, in + done, take);
            fill_ += take;
            done += take;
            if (fill_ == 2064) FrameDone();
        }
        total_ += n;
        *written = n;
        return 0;
    }
    int32_t GetSize(int64_t* size) override {
        *size = total_;
        return 0;
    }
    int32_t SetSize(int64_t) override { return -1; }

    void FailAt(int64_t pos) { failAt_ = pos; }
    uint32_t Frames() const { return frames_; }
    uint32_t BadNumbers() const { return badNumbers_; }
    uint32_t BadZones() const { return badZones_; }
    uint32_t NonZeroPadding() const { return nonZero_; }
    // The descrambled frame of the physical sector number.
    const uint8_t* Plain(uint32_t psn) const {
        // Valid only for frames that were kept and have already arrived: from sector start_ +
        // keepFrom_ up to the second lead-out sector. The subtraction is unsigned, so an earlier
        // sector would give a huge offset.
        return kept_.data() + size_t(psn - start_ - keepFrom_) * 2064;
    }

private:
    // Runs once frame_ is full. The expected sector number comes from the frame's place in the
    // stream, so a missing or doubled frame shows as bad numbers from there on.
    void FrameDone() {
        fill_ = 0;
        const uint32_t index = frames_++;
        const uint32_t psn = start_ + index;
        const uint32_t number = (uint32_t(frame_[1]) << 16) | (uint32_t(frame_[2]) << 8) | frame_[3];
        if (number != (psn & 0xFFFFFF)) ++badNumbers_;
        // The data area starts at 196608 (0x30000). With 20 data sectors, 196607 must be zone 1,
        // 196608 to 196627 zone 0, and 196628 onward zone 2. The two low bits, type and layer,
        // must be zero throughout.
        const uint32_t zone = psn < 196608 ? 1 : psn < 196608 + data_ ? 0 : 2;
        if (((frame_[0] >> 2) & 3u) != zone || (frame_[0] & 3u) != 0) ++badZones_;
        // Through plain pointers: the unoptimised test build calls a function for each element access.
        const uint8_t* const key = keys_[(number >> 4) & 15].data();
        uint8_t* const data = frame_ + 12;
        // XOR with the same key a second time restores the plain data. It happens in place, so the
        // padding test and the kept copy below both see descrambled bytes.
        for (size_t i = 0; i < 2048; ++i) data[i] ^= key[i];
        // Everything outside the reference code, the control data and the data area is zero.
        const bool padding = psn < 192512 || (psn >= 192544 && psn < 193024) ||
                             (psn >= 196096 && psn < 196608) || psn >= 196608 + data_;
        if (padding) {
            uint8_t any = 0;
            // OR collects any set bit, so one comparison after the loop covers the whole sector.
            for (size_t i = 0; i < 2048; ++i) any |= data[i];
            if (any != 0) ++nonZero_;
        }
        // Keeps two lead-out frames at most; the other 23966 hold only padding, which has just
        // been checked, and would take nearly 50 MB.
        if (index >= keepFrom_ && psn < 196608 + data_ + 2) kept_.insert(kept_.end(), frame_, frame_ + 2064);
    }

    uint32_t start_;
    uint32_t data_;
    uint32_t keepFrom_;
    std::array<std::vector<uint8_t>, 16> keys_;
    uint8_t frame_[2064] = {};
    uint32_t fill_ = 0;
    // Bytes accepted so far, which is also the one position the next write may have.
    int64_t total_ = 0;
    int64_t failAt_ = -1;
    uint32_t frames_ = 0;
    uint32_t badNumbers_ = 0;
    uint32_t badZones_ = 0;
    uint32_t nonZero_ = 0;
    std::vector<uint8_t> kept_;
};

// An inner target over a given stream that records the calls it gets.
class RecordingTarget : public ImageTarget {
public:
    // The stream is borrowed: the test owns it and must keep it alive as long as the target.
    RecordingTarget(const Image::ImageSink& sink, rt_stream* stream)
        : ImageTarget(sink, nullptr), stream_(stream) {}
    void BeginImage(int64_t transferBytes, int64_t firstLayerBytes, int32_t sectorSize) override {
        // Holds the arguments of the latest call; the initial -1 values tell a target that was
        // never begun from one begun with zeros.
        begin = {transferBytes, firstLayerBytes, sectorSize};
    }
    void Preroll(int32_t, uint32_t) override { ++prerolls; }
    rt_stream* GetStream() override { return stream_; }
    void EndImage() override { ++ends; }
    void Finalize() override { ++finalizes; }
    void Abort() override { ++aborts; }
    std::array<int64_t, 3> begin{-1, -1, -1};
    int prerolls = 0;
    int ends = 0;
    int finalizes = 0;
    int aborts = 0;

private:
    rt_stream* stream_;
};

std::vector<uint8_t> PhysImage(uint32_t sectors) {
    std::vector<uint8_t> bytes(size_t(sectors) * 2048);
    // The sector index is added because i * 7 alone repeats every 256 bytes and would make all
    // sectors equal. Byte 0 is 3 in sector 0 and 4 in sector 1, so swapped sectors are noticed.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + i / 2048 + 3);
    return bytes;
}

TEST(PhysicalTarget, WritesLeadInDataAndLeadOutAsScrambledFrames) {
    constexpr uint32_t kN = 20;
    constexpr uint32_t kStart = 139264;
    // Frames are kept from the reference code at 192512 on; the lead-in before it is all padding
    // and needs no copy.
    FrameCheckSink sink(kStart, kN, 192512 - kStart);
    auto owned = std::make_unique<RecordingTarget>(Image::ImageSink(), &sink);
    RecordingTarget* inner = owned.get();
    PhysicalTarget target(Image::ImageSink(), std::move(owned), nullptr, int32_t(kStart));
    target.BeginImage(kN * 2048, 0, 2048);
    // The lead-in is 196608 - 139264 = 57344 sectors and the lead-out 23968. The byte count handed
    // on stays in units of 2048 per sector, while the sector size becomes 2064.
    EXPECT_EQ(inner->begin, (std::array<int64_t, 3>{int64_t(57344 + kN + 23968) * 2048, 0, 2064}));
    target.Preroll(0, 0);
    EXPECT_EQ(inner->prerolls, 1);
    // Positioned and sequential writes both land in the data area.
    const std::vector<uint8_t> image = PhysImage(kN);
    uint32_t written = 0;
    // Position 0 means the start of the image, not of the lead-in already written. The write ends
    // 904 bytes into the third sector, and the sequential write has to go on from there.
    ASSERT_EQ(target.GetStream()->WriteAt(0, image.data(), 5000, &written), 0);
    ASSERT_EQ(target.GetStream()->Write(image.data() + 5000, uint32_t(image.size() - 5000), &written), 0);
    target.EndImage();
    EXPECT_EQ(inner->ends, 1);

    // Counted after EndImage, which adds the lead-out frames behind the data.
    EXPECT_EQ(sink.Frames(), 57344 + kN + 23968);
    EXPECT_EQ(sink.BadNumbers(), 0u);
    EXPECT_EQ(sink.BadZones(), 0u);
    EXPECT_EQ(sink.NonZeroPadding(), 0u);
    EXPECT_EQ(target.GetScrambler()->GetHeaderCount(), 57344 + kN + 23968);
    // Both values are frame counts from the start of the output, so the data zone begins at 57344
    // and the lead-out at 57364.
    EXPECT_EQ(target.GetScrambler()->GetDataZoneStart(), 57344u);
    EXPECT_EQ(target.GetScrambler()->GetLeadOutStart(), 57344 + kN);

    // Reference code: two blocks of 16, AC once the block's own key is applied, the first 160
    // bytes of each block plain AC.
    for (uint32_t s = 0; s < 32; ++s) {
        const uint8_t* main = sink.Plain(192512 + s) + 12;
        // Sector 192512 is 0x2F000, so the first 16 sectors have bits 7-4 = 0 and the next 16 have
        // 1, which select the first two presets.
        const std::vector<uint8_t> key = physref::Key(s < 16 ? 0x0001 : 0x5500, 2048);
        for (size_t i = 0; i < 2048; ++i) {
            // The sink has already removed the scrambling, so data that was written out as AC
            // reads here as AC ^ key. The 160 plain bytes are AC here and AC ^ key in the output.
            const uint8_t want = (s % 16 == 0 && i < 160) ? 0xAC : uint8_t(0xAC ^ key[i]);
            ASSERT_EQ(main[i], want) << s << " " << i;
        }
    }
    // Control data: the physical format information first in each block of 16, the rest zero.
    const uint32_t last = 196608 + kN - 1;
    const uint8_t pfi[12] = {
        0x01,         0x02, 0x01, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, uint8_t(last >> 16), uint8_t(last >> 8),
        uint8_t(last)};
    // 192 blocks of 16 sectors run from 193024 to 196095, just before the padding that leads up to
    // the data area.
    for (uint32_t block = 0; block < 192; ++block) {
        for (uint32_t s = 0; s < 16; ++s) {
            const uint8_t* main = sink.Plain(193024 + block * 16 + s) + 12;
            // Skips the 12 format bytes in the first sector of a block, so the zero check covers
            // all the rest.
            const size_t head = s == 0 ? sizeof pfi : 0;
            if (s == 0) {
                ASSERT_EQ(std::memcmp(main, pfi, sizeof pfi), 0) << block;
            }
            ASSERT_TRUE(std::all_of(main + head, main + 2048, [](uint8_t b) { return b == 0; }))
                << block << " " << s;
        }
    }
    // The data area holds the image, with the frame EDC of the reference.
    for (uint32_t s = 0; s < kN; ++s) {
        const uint8_t* frame = sink.Plain(196608 + s);
        ASSERT_EQ(std::memcmp(frame + 12, image.data() + s * 2048, 2048), 0) << s;
        // The EDC covers the first 2060 bytes in descrambled form, so it matches only because the
        // sink has undone the scrambling. Its first and last bytes are compared.
        const uint32_t edc = physref::Edc(frame, 2060);
        EXPECT_EQ(frame[2060], uint8_t(edc >> 24));
        EXPECT_EQ(frame[2063], uint8_t(edc));
        const auto ied = physref::Ied(frame);
        EXPECT_EQ(frame[4], ied[0]);
        EXPECT_EQ(frame[5], ied[1]);
    }
}

TEST(PhysicalTarget, AStartInTheDataAreaWritesNoLeadIn) {
    constexpr uint32_t kN = 3;
    FrameCheckSink sink(196608, kN, 0);
    auto owned = std::make_unique<RecordingTarget>(Image::ImageSink(), &sink);
    RecordingTarget* inner = owned.get();
    PhysicalTarget target(Image::ImageSink(), std::move(owned), nullptr, 196608);
    target.BeginImage(kN * 2048, 2 * 2048, 2048);
    // Without a lead-in the first-layer size of two sectors passes through unshifted, and just the
    // lead-out is added to the total.
    EXPECT_EQ(inner->begin, (std::array<int64_t, 3>{int64_t(kN + 23968) * 2048, 2 * 2048, 2064}));
    target.Preroll(0, 0);
    // Preroll is where a lead-in would be written, so no frame may have arrived yet.
    EXPECT_EQ(sink.Frames(), 0u);
    const std::vector<uint8_t> image = PhysImage(kN);
    uint32_t written = 0;
    ASSERT_EQ(target.GetStream()->Write(image.data(), uint32_t(image.size()), &written), 0);
    target.EndImage();
    EXPECT_EQ(sink.Frames(), kN + 23968);
    EXPECT_EQ(sink.BadNumbers(), 0u);
    EXPECT_EQ(sink.BadZones(), 0u);
    EXPECT_EQ(std::memcmp(sink.Plain(196608) + 12, image.data(), 2048), 0);
}

TEST(PhysicalTarget, TheFirstLayerIsShiftedByTheLeadInUnlessItIsZero) {
    MemoryStream out;
    auto owned = std::make_unique<RecordingTarget>(Image::ImageSink(), &out);
    RecordingTarget* inner = owned.get();
    PhysicalTarget target(Image::ImageSink(), std::move(owned), nullptr, 139264);
    target.BeginImage(100 * 2048, 40 * 2048, 2048);
    // 40 sectors of first layer become 57384, since the lead-in is written ahead of them on the
    // same layer.
    EXPECT_EQ(inner->begin[1], int64_t(40 + 57344) * 2048);
    target.BeginImage(100 * 2048, 0, 2048);
    // Zero is passed on as zero; adding the lead-in to it would announce a first layer of 57344
    // sectors that nobody asked for.
    EXPECT_EQ(inner->begin[1], 0);
    target.Finalize();
    target.Abort();
    EXPECT_EQ(inner->finalizes, 1);
    // An Abort that comes after Finalize must not reach the inner target.
    EXPECT_EQ(inner->aborts, 0);
}

TEST(PhysicalTarget, OtherSectorSizesAndAMissingInnerTargetAreRefused) {
    imagertest::ScriptDoc doc;
    PhysicalTarget target(doc.Sink(), std::make_unique<DummyTarget>(doc.Sink(), nullptr, 40960), nullptr,
                          0x22000);
    // The physical frame size 2064 is refused too: the target builds the frames itself and takes
    // plain 2048-byte sectors.
    for (const int32_t size : {2054, 2064, 0}) {
        try {
            target.BeginImage(4096, 0, size);
            ADD_FAILURE() << size;
        } catch (const KV_X& e) {
            EXPECT_EQ(e.GetDomain(), kDomainDVD);
            EXPECT_EQ(e.GetError(), 8938000);
            EXPECT_STREQ(e.what(), "PhysicalTarget works only with 2048-byte sectors");
        }
    }
    // A refused BeginImage must leave no sector count behind.
    EXPECT_EQ(target.GetDataSectorCount(), 0);
    EXPECT_THROW(PhysicalTarget(doc.Sink(), nullptr, nullptr, 0x22000), KV_X);
}

TEST(PhysicalTarget, AStartInsideTheReferenceCodeIsRefused) {
    // The cases are the first sector after the allowed start at 192512, one in the middle, and the
    // last sector before the data area. The constructor itself throws, so nothing can have been
    // written.
    for (const int32_t start : {192513, 194000, 196607}) {
        MemoryStream out;
        try {
            PhysicalTarget target(Image::ImageSink(),
                                  std::make_unique<RecordingTarget>(Image::ImageSink(), &out), nullptr,
                                  start);
            ADD_FAILURE() << start;
        } catch (const KV_X& e) {
            EXPECT_EQ(e.GetDomain(), kDomainDVD);
            EXPECT_EQ(e.GetError(), -19024);
        }
        EXPECT_TRUE(out.Data().empty());
    }
    MemoryStream out;
    // 192512 itself is accepted, because the lead-in can then begin with a complete reference
    // code. Preroll writes the 4096 sectors up to 196608.
    PhysicalTarget edge(Image::ImageSink(), std::make_unique<RecordingTarget>(Image::ImageSink(), &out),
                        nullptr, 192512);
    edge.BeginImage(2048, 0, 2048);
    edge.Preroll(0, 0);
    EXPECT_EQ(out.Data().size(), size_t(196608 - 192512) * 2064);
}

TEST(PhysicalTarget, ALeadInWriteErrorThrowsTheStreamCode) {
    FrameCheckSink sink(139264, 1, 0);
    // Byte 100000 lies in the 49th frame (48 frames are 99072 bytes), so the error comes up during
    // Preroll, well inside the lead-in.
    sink.FailAt(100000);
    PhysicalTarget target(Image::ImageSink(), std::make_unique<RecordingTarget>(Image::ImageSink(), &sink),
                          nullptr, 139264);
    target.BeginImage(2048, 0, 2048);
    try {
        target.Preroll(0, 0);
        ADD_FAILURE();
    } catch (const KV_X& e) {
        EXPECT_EQ(e.GetDomain(), kDomainDVD);
        // Preroll returns no status, so the stream's own error code has to travel in the
        // exception.
        EXPECT_EQ(e.GetError(), -16031);
    }
}

TEST(PhysicalTarget, TheImagerWrapsADummyTargetThatDrainsTheFrames) {
    imagertest::ScriptDoc doc;
    auto owned = std::make_unique<DummyTarget>(doc.Sink(), nullptr, 1 << 20);
    DummyTarget* inner = owned.get();
    PhysicalTarget target(doc.Sink(), std::move(owned), nullptr, 0x22000);
    target.BeginImage(10 * 2048, 0, 2048);
    target.Preroll(0, 0);
    // The drain has to be running by the end of Preroll, as the lead-in alone sends 57344 * 2064 =
    // 118,358,016 bytes to the inner target.
    EXPECT_TRUE(inner->IsDrainStarted());
    const std::vector<uint8_t> image = PhysImage(10);
    uint32_t written = 0;
    ASSERT_EQ(target.GetStream()->Write(image.data(), uint32_t(image.size()), &written), 0);
    target.EndImage();
    // The drain counts a chunk after taking it from the ring, so its total may trail the emptied
    // ring for a moment.
    const int64_t frameBytes = int64_t(57344 + 10 + 23968) * 2064;
    // Waits 5 seconds at most (500 times 10 ms) and stops as soon as the total is reached. The
    // comparison after the loop still fails if bytes are missing or if there are too many.
    for (int wait = 0; wait < 500 && inner->GetDrain()->GetTotal() < frameBytes; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(inner->GetDrain()->GetTotal(), frameBytes);
}

// A VIDEO_TS folder entry with one VOB of two sectors at sector 1.
class AdpTargetFolder {
public:
    AdpTargetFolder() {
        Image::RegisterDirEntryPrototypes();
        node_ = NodePtr(new AVTree(InternName("DirEntry")));
        Image::DirEntryEditorBase::kSchema.BindSchema(node_->AsMultiNode(), 0);
        // The editor works on the node held by node_, which is declared first and so outlives it.
        folder_ = Image::DirEntry(
            EditorLocator{node_->AsMultiNode(), node_->AsMultiNode(), AVUndoAccessor(), nullptr});
        folder_.SetIsDirectory(true);
        Image::DirEntryArray entries = folder_.GetEntries();
        const NodePtr blank(new AVTree(InternName("value")));
        entries.InsertChildAt(*blank->AsMultiNode(), 0);
        Image::DirEntry vob = entries.GetAt(0);
        vob.SetName("VTS_01_1.VOB");
        // The VOB covers sectors 1 and 2, which leaves sector 0 outside it for the unmarked case.
        vob.SetExtent(1);
        vob.SetSectors(2);
    }
    Image::DirEntry& Folder() { return folder_; }

private:
    NodePtr node_;
    Image::DirEntry folder_;
};

TEST(ADPIDTarget, MarksThroughItsStreamAndPassesTheRestOn) {
    AdpTargetFolder folder;
    MemoryStream out;
    auto owned = std::make_unique<RecordingTarget>(Image::ImageSink(), &out);
    RecordingTarget* inner = owned.get();
    ADPIDTarget target(std::move(owned), Image::ImageSink(), folder.Folder(), 0, 2048, 0, true, nullptr);
    target.BeginImage(3 * 2048, 0, 2048);
    // Unlike the physical target, this one changes neither the sizes nor the sector size on the
    // way to the inner target.
    EXPECT_EQ(inner->begin, (std::array<int64_t, 3>{3 * 2048, 0, 2048}));
    target.Preroll(0, 0);
    std::vector<uint8_t> image(3 * 2048, 0);
    const uint8_t nav[][7] = {
        {0, 0, 1, 0xBA}, {0, 0, 1, 0xBB}, {0, 0, 1, 0xBF, 3, 0xD4, 0}, {0, 0, 1, 0xBF, 3, 0xFA, 1}};
    const size_t at[] = {0, 14, 38, 1024};
    // Sectors 0 and 1 get the same navigation pack, so their different results below depend on the
    // folder alone. Sector 2 is in the VOB but stays blank.
    for (const size_t s : {0, 1}) {
        // The first two rows are four-byte start codes; the other two also carry the packet length
        // and the sub-stream byte.
        for (size_t i = 0; i < 4; ++i) std::memcpy(image.data() + s * 2048 + at[i], nav[i], i < 2 ? 4 : 7);
    }
    uint32_t written = 0;
    ASSERT_EQ(target.GetStream()->Write(image.data(), uint32_t(image.size()), &written), 0);
    target.EndImage();
    target.Finalize();
    target.Abort();
    ASSERT_EQ(out.Data().size(), image.size());
    EXPECT_EQ(out.Data()[1057], 0x00);
    // Byte 3105 is byte 1057 of sector 1, inside the VOB; the same byte of sector 0 stays zero.
    EXPECT_EQ(out.Data()[2048 + 1057], 0x01);
    EXPECT_EQ(inner->ends, 1);
    EXPECT_EQ(inner->finalizes, 1);
    EXPECT_EQ(inner->aborts, 0);
    EXPECT_THROW(ADPIDTarget(nullptr, Image::ImageSink(), folder.Folder(), 0, 2048, 0, true, nullptr), KV_X);
}

} // namespace
