// The base of the targets that sit in front of another target and own it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dvd/image/targets/ImageTarget.h"

// Owns the inner target and passes slots 2, 3, 4, 8, 9 and 13 to 16 on to it; subclasses override
// what they change. Slots 1, 10 and 11 keep the ImageTarget defaults, so Abort does not reach the
// inner target. The inner target is deleted after the subclass's members.
class WrappingTarget : public ImageTarget {
public:
    // A null inner target throws KV_X 'KVer' 1.
    WrappingTarget(const Image::ImageSink& sink, std::unique_ptr<ImageTarget> inner, TesmarStatus* status);
    ~WrappingTarget() override;

    void BeginImage(int64_t transferBytes, int64_t firstLayerBytes, int32_t sectorSize) override;
    void Preroll(int32_t testMode, uint32_t speed) override;
    void Finalize() override;
    rt_stream* GetStream() override;
    void EndImage() override;
    void SetProgress(int64_t done) override;
    void SetMessage(const TesmarMessage& message) override;
    void SetMessageText(const std::string& text) override;
    void CheckCancel() override;

    ImageTarget* GetInner() const noexcept { return inner_.get(); }

protected:
    // Deletes the inner target now (subclass destructors that must order it after their streams).
    void ReleaseInner() noexcept { inner_.reset(); }

private:
    std::unique_ptr<ImageTarget> inner_;
};
