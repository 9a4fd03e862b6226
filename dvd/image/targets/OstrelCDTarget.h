// The CD targets of the recording module and the placeholder of the system's CD recording
// interface: (S)VCD targets whose files are written into a folder and then burned by the recording
// library, a data-CD target that only identifies and ejects the medium, and the IMAPI placeholder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dvd/image/targets/FileSetTarget.h"
#include "dvd/image/targets/OstrelTarget.h"

class FileSpec;

namespace Image {
class DirEntry;
} // namespace Image

// The least form the imager's target choice needs: it keeps the folder and the directory entry but
// cannot burn yet: BeginImage throws 'DVer' -19010 "Unimplemented".
class OstrelCDTarget : public OstrelTarget {
public:
    OstrelCDTarget(const Image::ImageSink& sink, const FileSpec& folder, const Image::DirEntry& root,
                   block_device::device& device, TesmarStatus* status, int32_t ringBytes);
    ~OstrelCDTarget() override;

    void BeginImage(int64_t transferBytes, int64_t firstLayerBytes, int32_t sectorSize) override;

private:
    std::unique_ptr<FileSpec> folder_;
    std::unique_ptr<Image::DirEntry> root_;
};

class OstrelVCDTarget final : public OstrelCDTarget {
public:
    using OstrelCDTarget::OstrelCDTarget;
};

class OstrelSVCDTarget final : public OstrelCDTarget {
public:
    using OstrelCDTarget::OstrelCDTarget;
};

// A data-CD target of the module that cannot write (least form): BeginImage throws 'DVer' -19010
// "Unimplemented".
class OstrelCDRomTarget final : public OstrelTarget {
public:
    using OstrelTarget::OstrelTarget;

    void BeginImage(int64_t transferBytes, int64_t firstLayerBytes, int32_t sectorSize) override;
};

// The placeholder for recorders reached through the system's recording interface: it does nothing.
class ImapiTarget final : public FileSetTarget {
public:
    ImapiTarget(const Image::ImageSink& sink, block_device::device& device, TesmarStatus* status);
    void EnableDCDFilter() override {}
    void DisableDCDFilter() override {}
    // "UnknownDriveName".
    std::string GetDriveLetter() override;
    // -1.
    int32_t GetDeviceIndex() override { return unitIndex_; }

private:
    int32_t unitIndex_ = -1;
};
