// The description of a DVD master in DDP terms (one record bundle per layer, the VOB table and the
// text block), filled from the image script, and the master report written from it.
#pragma once

#include <cstdint>
#include <ctime>
#include <ostream>
#include <string>

#include "dvd/image/ddp/DDPRecords.h"

class FileSpec;
class TesmarMessage;
class TesmarStatus;

namespace Image {
class ImageScript;
} // namespace Image

namespace block_device {
class device;
struct device_address;
} // namespace block_device

// The local time the package stamps its layers and its report with; tests replace it.
using DDPLocalTimeSource = std::tm (*)();
// Replaces the clock process-wide; null restores the local time.
void SetDDPLocalTimeSource(DDPLocalTimeSource source);
std::tm DDPLocalTime();

// Lives with the imager's build. FillFromScript runs once per build on the build's thread before the
// target starts; a tape target moves the current layer to 1 at the layer break.
class DVD_DDPPackage {
public:
    // status may be null. Version 1 ("DDP 2.00"), one layer, layer 0 current, parallel path.
    explicit DVD_DDPPackage(TesmarStatus* status);
    DVD_DDPPackage(const DVD_DDPPackage&) = delete;
    DVD_DDPPackage& operator=(const DVD_DDPPackage&) = delete;
    virtual ~DVD_DDPPackage();
    // Passed to the status object when there is one.
    virtual void SetMessage(const TesmarMessage& message);
    virtual void SetMessageText(const std::string& text);

    // Fills both layers from the script's master options, image information, additions and sink.
    // Raises KV_X 'DVer': -27003 bad "layer_count", -27001 bad "side_count", -27005 bad "disc_size",
    // -27011 a layer not a whole number of sectors (after a line on the standard output), -27007 a
    // sector count out of range or a VOB table over 1,197 entries. What was filled before stays.
    void FillFromScript(Image::ImageScript& script);

    // The bundle of a layer (the low 8 bits of the argument; anything but 0 is layer 1).
    DDP_DVD_TapeDescriptor& GetDescriptor(int32_t layer);
    const DDP_DVD_TapeDescriptor& GetDescriptor(int32_t layer) const;
    DDP_DVD_TapeDescriptor& GetCurrentDescriptor() { return GetDescriptor(currentLayer_); }
    void SetOppositeTrackPath(bool opposite) noexcept { oppositeTrackPath_ = opposite; }
    bool IsOppositeTrackPath() const noexcept { return oppositeTrackPath_; }

    int32_t GetVersion() const noexcept { return version_; }
    uint8_t GetCssMode() const noexcept { return cssMode_; }
    uint8_t GetLayerCount() const noexcept { return layerCount_; }
    uint8_t GetCurrentLayer() const noexcept { return currentLayer_; }
    void SetCurrentLayer(uint8_t layer) noexcept { currentLayer_ = layer; }
    DVD_DDP_VOBTable& GetVobTable() noexcept { return vobTable_; }
    const DVD_DDP_VOBTable& GetVobTable() const noexcept { return vobTable_; }
    DVD_DDP_T5Text& GetT5Text() noexcept { return t5Text_; }
    const DVD_DDP_T5Text& GetT5Text() const noexcept { return t5Text_; }

    // Writes the master report to the file when a file is named (an existing file is replaced);
    // nothing otherwise. A file that cannot be opened gets nothing and raises nothing. device may be
    // null. An unknown storage-mode code in a map entry raises -27006.
    void WriteMasterReport(const FileSpec& file, block_device::device* device) const;
    // The report's text, as WriteMasterReport writes it.
    void WriteMasterReport(std::ostream& out, block_device::device* device) const;

private:
    DDP_DVD_TapeDescriptor descriptors_[2];
    DVD_DDP_VOBTable vobTable_;
    DVD_DDP_T5Text t5Text_;
    int32_t version_ = 1;
    uint8_t cssMode_ = 0;
    bool oppositeTrackPath_ = false;
    uint8_t currentLayer_ = 0;
    uint8_t layerCount_ = 1;
    TesmarStatus* status_;
};

// "id: (" bus "," target ")", both decimal.
void WriteDeviceLocation(std::ostream& out, const block_device::device_address& address);
