// The room of the disc a DVD build makes, the project archive's share of the image, and the
// refusal of an image that does not fit.
#include "dvd/image/ImageCapacity.h"

#include <algorithm>
#include <vector>

#include "dvd/build/VolumeNavigation.h"
#include "dvd/image/targets/TargetMessages.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/VolInfoEditor.h"
#include "dvd/schemas/image/DeviceInfo.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/tree/diagnostics/ErrorText.h"
#include "dvd/vocabulary/ImageBuilderMessages.h"

namespace Image {

namespace {

// A device whose disc the target has identified, and a disc it can record on.
constexpr uint32_t kCapacityIdentified = 5;
constexpr uint32_t kCapacityUsableMedium = 12;
constexpr int32_t kCapacityInsufficientSpace = -27804;

} // namespace

uint64_t BuildDiscSectors(DREditor& project, ImageSink& sink) {
    VolInfoEditor info = project.GetVolInfo();
    const DiscCapacity room = DiscCapacityOf(static_cast<uint32_t>(info.GetDiscSize()),
                                             static_cast<uint32_t>(info.GetDiscLayerCount()));
    uint64_t sectors = room.capacity;
    if (sink.HasPathName()) return sectors;
    DeviceInfo device;
    sink.GetDevice(device);
    // The recorders give their disc's room in sectors; a tape gives bytes and is not a disc.
    if (!device.GetSupportsTAPE() && static_cast<uint32_t>(device.GetDeviceState()) == kCapacityIdentified &&
        static_cast<uint32_t>(device.GetMediaState()) == kCapacityUsableMedium && sink.GetCapacity() != 0)
        sectors = std::min(sectors, sink.GetCapacity());
    return sectors;
}

uint64_t ArchiveSectors(DirEntry& root) {
    uint64_t sectors = 0;
    std::vector<DirEntry> pending;
    DirEntryArray top = root.GetEntries();
    for (uint32_t i = 0; i < top.GetCount(); ++i) {
        DirEntry entry = top.GetAt(i);
        std::string name;
        entry.GetName(&name);
        if (name == "Velmarin" || name == "SlideShow") pending.push_back(entry);
    }
    while (!pending.empty()) {
        DirEntry entry = pending.back();
        pending.pop_back();
        if (!entry.GetIsDirectory()) {
            sectors += entry.GetSectors();
            continue;
        }
        DirEntryArray entries = entry.GetEntries();
        for (uint32_t i = 0; i < entries.GetCount(); ++i) pending.push_back(entries.GetAt(i));
    }
    return sectors;
}

std::string RecorderDiscName(ImageSink& sink) {
    DeviceInfo device;
    sink.GetDevice(device);
    const std::string drive = device.GetDriveName();
    std::string recorder = device.GetVendor();
    const std::string product = device.GetProduct();
    if (!recorder.empty() && !product.empty()) recorder += ' ';
    recorder += product;
    std::string text =
        "the disc in " + (drive.empty() ? std::string("the recorder's drive") : "drive " + drive);
    if (!recorder.empty()) text += " (recorder " + recorder + ")";
    return text;
}

std::string GroupedCount(uint64_t count) {
    std::string digits = std::to_string(count);
    for (std::size_t at = digits.size(); at > 3;) {
        at -= 3;
        digits.insert(at, ",");
    }
    return digits;
}

void RefuseImageTooLarge(const std::string& sizes) {
    ThrowTesmarMessageAbout(
        targetmessages::Find(ImageBuilderMessages::kRecordingDeviceErrors, kCapacityInsufficientSpace),
        sizes);
}

} // namespace Image
