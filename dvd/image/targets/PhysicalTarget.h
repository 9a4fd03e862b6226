// The wrapper target the imager puts around the target of a sink that asks for a physical image.
#pragma once

#include <cstdint>
#include <memory>

#include "dvd/image/targets/ImageTarget.h"

// Owns the inner target and passes the image through to it. Only 2048-byte logical sectors are
// accepted. The physical frames (Data ID, scrambling, lead-in and lead-out zones) are not made
// here yet: the inner target receives the logical sectors unchanged, at their own positions.
class PhysicalTarget : public ImageTarget {
public:
    // Takes the inner target (must not be null: KV_X 'KVer' 1). startPSN is the physical sector
    // number of the first sector the inner target would receive (the imager passes 0x22000).
    PhysicalTarget(const Image::ImageSink& sink, std::unique_ptr<ImageTarget> inner, TesmarStatus* status,
                   int32_t startPSN);
    // Deletes the inner target.
    ~PhysicalTarget() override;

    // Slot 2: a sector size other than 2048 throws KV_X 'DVer' 8,938,000 "PhysicalTarget works only
    // with 2048-byte sectors" with nothing passed on; otherwise the inner target's.
    void BeginImage(int64_t transferBytes, int64_t firstLayerBytes, int32_t sectorSize) override;
    // Slots 3, 4, 8, 9 and 13 to 16: the inner target's. Slots 1, 10 and 11 keep the defaults.
    void Preroll(int32_t testMode, uint32_t speed) override;
    void Finalize() override;
    rt_stream* GetStream() override;
    void EndImage() override;
    void SetProgress(int64_t done) override;
    void SetMessage(const TesmarMessage& message) override;
    void SetMessageText(const std::string& text) override;
    void CheckCancel() override;

    ImageTarget* GetInner() const noexcept { return inner_.get(); }
    int32_t GetStartPSN() const noexcept { return startPSN_; }
    // 2048-byte sectors of the image, from BeginImage on.
    int32_t GetDataSectorCount() const noexcept { return dataSectors_; }

private:
    std::unique_ptr<ImageTarget> inner_;
    int32_t startPSN_;
    int32_t dataSectors_ = 0;
};
