// The base of the targets over a recording service: bodies that do nothing.
#include "dvd/image/targets/FileSetTarget.h"

// Hands the sink and status to one base and the device to the other, then answers the recording
// steps with empty, null or zero results, except the two filter switches, which throw. A caller
// that gets null from GetStream or OpenRecorder must test for it before use.
FileSetTarget::FileSetTarget(const Image::ImageSink& sink, TesmarStatus* status, block_device::device& device)
    : ImageTarget(sink, status), DeviceTarget(device) {}

FileSetTarget::~FileSetTarget() = default;

void FileSetTarget::BeginImage(int64_t, int64_t, int32_t) {}

void FileSetTarget::Preroll(int32_t, uint32_t) {}

rt_stream* FileSetTarget::GetStream() {
    return nullptr;
}

void FileSetTarget::EndImage() {}

void FileSetTarget::EnableDCDFilter() {
    // Being a const char*, this passes by handlers for KV_X.
    throw "Wrong Obj";
}

void FileSetTarget::DisableDCDFilter() {
    throw "Wrong Obj";
}

std::string FileSetTarget::GetDriveLetter() {
    return std::string();
}

ICdxCDWriter* FileSetTarget::OpenRecorder() {
    return nullptr;
}

void FileSetTarget::ReleaseRecorder() {}

void FileSetTarget::PadTrack() {}

void FileSetTarget::FlushWriter() {}

void FileSetTarget::CloseRecording(bool) {}

int32_t FileSetTarget::GetDeviceIndex() {
    return 0;
}
