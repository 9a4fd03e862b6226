// The (S)VCD targets of the recording module: the disc's files are written into a folder, then burned
// from there by the recording library.
#pragma once

#include <cstdint>
#include <memory>

#include "dvd/image/targets/FileSetTarget.h"

class FileSpec;

namespace Image {
class DirEntry;
} // namespace Image

// The least form the imager's target choice needs: it keeps the folder and the directory entry but
// cannot burn yet: BeginImage throws 'DVer' -19010 "Unimplemented".
class OstrelCDTarget : public FileSetTarget {
public:
    OstrelCDTarget(const Image::ImageSink& sink, const FileSpec& folder, Image::DirEntry& directory,
                   block_device::device& device, TesmarStatus* status, int32_t ringBytes);
    ~OstrelCDTarget() override;

    void BeginImage(int64_t transferBytes, int64_t firstLayerBytes, int32_t sectorSize) override;

    const FileSpec& GetFolder() const noexcept { return *folder_; }
    int32_t GetRingBytes() const noexcept { return ringBytes_; }

private:
    std::unique_ptr<FileSpec> folder_;
    std::unique_ptr<Image::DirEntry> directory_;
    int32_t ringBytes_;
};

class OstrelVCDTarget : public OstrelCDTarget {
public:
    using OstrelCDTarget::OstrelCDTarget;
};

class OstrelSVCDTarget : public OstrelCDTarget {
public:
    using OstrelCDTarget::OstrelCDTarget;
};
