// The physical-image wrapper target: the frame chain, the lead-in, the data area and the lead-out.
#include "dvd/image/targets/PhysicalTarget.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dvd/image/physical/PhysicalFrameStream.h"
#include "dvd/image/physical/SectorScrambleStream.h"
#include "dvd/platform/base/streams/SimpleStreams.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Wraps an image in the sector sequence of a physical disc and passes it to an inner target as
// scrambled frames. BeginImage sizes the whole sequence and keeps the sector count that the
// lead-in names, so it has to run before Preroll. Preroll writes the lead-in, the caller then
// writes the image through GetStream, and EndImage adds the lead-out. These writes meet in one
// frame stream, whose zone type is 1 for the lead-in, 0 for the data and 2 for the lead-out.
constexpr int32_t kPhysicalSectorSizeError = 8938000;
constexpr int32_t kPhysicalStartRefused = -19024;
constexpr int32_t kPhysicalLogicalSector = 2048;
constexpr int64_t kDataAreaPSN = 196608;
constexpr int64_t kReferenceCodePSN = 192512;
constexpr uint32_t kReferenceBlockSectors = 16;
constexpr uint8_t kReferenceCodeByte = 0xAC;
constexpr uint32_t kReferenceUnscrambledBytes = 160;
constexpr uint32_t kBufferZone1Bytes = 983040;
constexpr uint32_t kControlBlocks = 192;
constexpr uint32_t kControlZeroBytes = 28672;
constexpr uint32_t kBufferZone2Bytes = 1048576;
constexpr int64_t kLeadOutSectors = 23968;
constexpr uint32_t kLeadOutBytes = 49086464;

} // namespace

PhysicalTarget::PhysicalTarget(const Image::ImageSink& sink, std::unique_ptr<ImageTarget> inner,
                               TesmarStatus* status, int32_t startPSN)
    : WrappingTarget(sink, std::move(inner), status), startPSN_(startPSN) {
    // The lead-in would have to begin inside the reference code zone.
    if (startPSN > kReferenceCodePSN && startPSN < kDataAreaPSN) ThrowDVDErr(kPhysicalStartRefused);
    scrambler_ = std::make_unique<sector_scramble_stream>(GetInner()->GetStream());
    physical_ = std::make_unique<get_physical_rt_stream>(scrambler_.get());
    // With startPSN 0x22000 (139,264) the offset is (196,608 - 139,264) × 2048 = 117,440,512
    // bytes, so image byte 0 lands right behind the lead-in.
    dataView_ = std::make_unique<offset_rt_stream>(physical_.get(),
                                                   (kDataAreaPSN - startPSN) * kPhysicalLogicalSector);
}

PhysicalTarget::~PhysicalTarget() {
    // Top down: the view, the frame stream and the scrambler each point at the stream below, and
    // the scrambler's belongs to the inner target, which therefore goes last.
    dataView_.reset();
    physical_.reset();
    scrambler_.reset();
    ReleaseInner();
}

void PhysicalTarget::BeginImage(int64_t transferBytes, int64_t firstLayerBytes, int32_t sectorSize) {
    if (sectorSize != kPhysicalLogicalSector) {
        ThrowDVDErrMsg(kPhysicalSectorSizeError, "PhysicalTarget works only with 2048-byte sectors");
    }
    // Rounds down to whole sectors: 4,096,000 bytes give 2000.
    dataSectors_ = static_cast<int32_t>(transferBytes >> 11);
    const int64_t leadIn = (kDataAreaPSN - startPSN_) * kPhysicalLogicalSector;
    GetInner()->BeginImage(transferBytes + leadIn + kLeadOutSectors * kPhysicalLogicalSector,
                           firstLayerBytes != 0 ? firstLayerBytes + leadIn : 0, kFrameBytes);
}

void PhysicalTarget::WriteFrames(const uint8_t* data, uint32_t n) {
    uint32_t written = 0;
    const int32_t rc = data ? physical_->Write(data, n, &written) : physical_->WriteZeros(n, &written);
    if (rc != kStreamOK) ThrowDVDErr(rc);
    // A short write with a good return code throws too, because the sectors after it would land in
    // the wrong place.
    if (written != n) ThrowDVDErr(kStreamFailed);
}

void PhysicalTarget::WriteLeadIn() {
    physical_->SetZoneType(1);
    // Empty when startPSN is the reference code's own sector; for 139,264 it is 53,248 × 2048 =
    // 109,051,904 bytes, well inside uint32_t.
    WriteFrames(nullptr, uint32_t((kReferenceCodePSN - startPSN_) * kPhysicalLogicalSector));
    // The reference code: AC in every byte once descrambled, written pre-scrambled with the key of
    // its block's preset (rows 0 and 1); the first 160 bytes of each block stay plain.
    std::vector<uint8_t> sector(static_cast<size_t>(kPhysicalLogicalSector));
    for (uint32_t block = 0; block < 2; ++block) {
        const uint8_t* key = FrameScrambleKey(block);
        for (uint32_t s = 0; s < kReferenceBlockSectors; ++s) {
            for (size_t i = 0; i < sector.size(); ++i) sector[i] = uint8_t(kReferenceCodeByte ^ key[i]);
            // Applies to the first of the block's 16 sectors; the loop above rebuilds the buffer
            // per sector, so the plain start does not carry over.
            if (s == 0) std::fill_n(sector.begin(), kReferenceUnscrambledBytes, kReferenceCodeByte);
            WriteFrames(sector.data(), uint32_t(sector.size()));
        }
    }
    // The parts from the reference code on must add up to 4096 sectors, or the data area would not
    // start at 196,608: 32 + 480 + 192 × 16 + 512 = 4096.
    WriteFrames(nullptr, kBufferZone1Bytes);
    // Control data: physical format information naming the data area, then zeros.
    std::fill(sector.begin(), sector.end(), uint8_t(0));
    // Inclusive end: 1000 image sectors give 196,608 + 999 = 197,607 = 0x0303E7, stored high byte
    // first as 03 03 E7.
    const uint32_t lastPSN = uint32_t(kDataAreaPSN + dataSectors_ - 1);
    const uint8_t head[12] = {0x01,
                              0x02,
                              0x01,
                              0x00,
                              0x00,
                              0x03,
                              0x00,
                              0x00,
                              0x00,
                              uint8_t(lastPSN >> 16),
                              uint8_t(lastPSN >> 8),
                              uint8_t(lastPSN)};
    std::memcpy(sector.data(), head, sizeof head);
    for (uint32_t block = 0; block < kControlBlocks; ++block) {
        WriteFrames(sector.data(), uint32_t(sector.size()));
        // 15 zero sectors (2048 + 28,672 = 30,720 bytes) fill the block up to 16.
        WriteFrames(nullptr, uint32_t(kPhysicalLogicalSector) + kControlZeroBytes);
    }
    WriteFrames(nullptr, kBufferZone2Bytes);
}

void PhysicalTarget::Preroll(int32_t testMode, uint32_t speed) {
    GetInner()->Preroll(testMode, speed);
    physical_->SetSectorNumber(startPSN_);
    physical_->SetLayerNumber(0);
    physical_->SetDataType(0);
    if (startPSN_ < kDataAreaPSN) WriteLeadIn();
    physical_->SetZoneType(0);
}

rt_stream* PhysicalTarget::GetStream() {
    return dataView_.get();
}

void PhysicalTarget::EndImage() {
    // The zone has to change before the first lead-out frame. If the write throws, the inner
    // target's EndImage is not reached.
    physical_->SetZoneType(2);
    WriteFrames(nullptr, kLeadOutBytes);
    GetInner()->EndImage();
}
