// The placeholder target of recorders reached through the system's CD recording interface (IMAPI).
#pragma once

#include <cstdint>
#include <string>

#include "dvd/image/targets/FileSetTarget.h"

// Does nothing: the FileSetTarget bodies, a drive name of "UnknownDriveName" and the unit index -1.
class ImapiTarget : public FileSetTarget {
public:
    ImapiTarget(const Image::ImageSink& sink, block_device::device& device, TesmarStatus* status);
    ~ImapiTarget() override;

    std::string GetDriveLetter() override;
    void EnableDCDFilter() override;
    void DisableDCDFilter() override;
    int32_t GetDeviceIndex() override;

private:
    int32_t unitIndex_ = -1;
};
