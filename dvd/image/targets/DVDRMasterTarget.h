// The cutting-master target: a DVD-R master for replication written through an MMC recorder, one
// disc per layer, with the mastering information of the build's DDP package.
#pragma once

#include <cstdint>

#include "dvd/image/targets/MtFujiTarget.h"

class DVD_DDPPackage;

// The least form the imager's target choice needs: the MMC recorder target over the package. It
// cannot write a master yet: BeginImage throws 'DVer' -19010 "Unimplemented" before the disc is
// touched. The package is not owned and must outlive the target.
class DVDRMasterTarget : public MtFujiTarget {
public:
    DVDRMasterTarget(const Image::ImageSink& sink, DVD_DDPPackage& package, block_device::device& device,
                     TesmarStatus* status, int32_t ringBytes);
    ~DVDRMasterTarget() override;

    void BeginImage(int64_t transferBytes, int64_t firstLayerBytes, int32_t sectorSize) override;

    DVD_DDPPackage* GetPackage() const noexcept { return package_; }

private:
    DVD_DDPPackage* package_;
};
