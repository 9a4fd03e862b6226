// The IMAPI placeholder target.
#include "dvd/image/targets/ImapiTarget.h"

// Hands sink, status and device to FileSetTarget and answers the drive queries with constants,
// since no code here changes the unit index.
ImapiTarget::ImapiTarget(const Image::ImageSink& sink, block_device::device& device, TesmarStatus* status)
    : FileSetTarget(sink, status, device) {}

ImapiTarget::~ImapiTarget() = default;

std::string ImapiTarget::GetDriveLetter() {
    return "UnknownDriveName";
}

void ImapiTarget::EnableDCDFilter() {}

void ImapiTarget::DisableDCDFilter() {}

int32_t ImapiTarget::GetDeviceIndex() {
    return unitIndex_;
}
