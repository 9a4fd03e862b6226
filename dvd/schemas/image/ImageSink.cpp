// Descriptor of the image sink and the operations of the sink and target editors.
#include "dvd/schemas/image/ImageSink.h"

#include <iterator>

#include "dvd/files/FileSpec.h"
#include "dvd/files/api/fsapi/FsHandle.h"
#include "dvd/schemas/InquiryText.h"

// clang-format off
namespace Image {

namespace {
// Describes where an image build goes, either a path or a recording device, and converts between
// device addresses and the keys of a device record. A sink switches between the two by clearing
// one before filling the other: setting a path empties the device, and copying a device clears the
// path first. Targets and the sink's device share one schema and one address conversion, so both
// read an address alike.
constinit const SchemaChild kImageSinkChildren[] = {
    {&ImageSinkKeys::device, SchemaChildKind::Tree, &DeviceInfoEditorBase::kSchema, nullptr},
};

// A device address from the four keys of a device record, each cut to its field's width.
block_device::device_address AddressOfDevice(const DeviceInfoEditorBase& device) {
    block_device::device_address address;
    address.kind = static_cast<int32_t>(device.GetTransportId());
    // The cast through 16 unsigned bits restores the sign that SetDevice removes: a stored 65535
    // becomes -1 again.
    address.hostAdapter = static_cast<int16_t>(static_cast<uint16_t>(device.GetBus()));
    address.target = static_cast<uint8_t>(device.GetTarget());
    address.lun = static_cast<uint8_t>(device.GetLun());
    return address;
}
} // namespace

constinit const SchemaClass ImageSinkEditorBase::kSchema{"Image::ImageSinkEditorBase", &ImageSinkKeys::kGroup,
    std::begin(kImageSinkChildren), std::end(kImageSinkChildren)};
// clang-format on

// ---- Targets ------------------------------------------------------------------------------------------

void ImageTargets::SetDevice(const block_device::device_address& address, const uint8_t* inquiry) {
    SetTransportId(static_cast<uint32_t>(address.kind));
    // Widening straight from a signed -1 would store 4294967295; going through 16 bits stores
    // 65535.
    SetBus(static_cast<uint16_t>(address.hostAdapter));
    SetTarget(address.target);
    SetLun(address.lun);
    SetVendor(GetVendorText(inquiry));
    SetProduct(GetProductText(inquiry));
    SetVersion(GetVersionText(inquiry));
}

block_device::device_address& ImageTargets::GetDeviceAddress(block_device::device_address& out) const {
    out = AddressOfDevice(*this);
    return out;
}

// ---- Sink ---------------------------------------------------------------------------------------------

DeviceInfo& ImageSinkEditorBase::GetDevice(DeviceInfo& out) {
    out = DeviceInfo(GetDeviceNode());
    return out;
}

FileSpec& ImageSink::GetFileSpec(FileSpec& out) const {
    if (GetEntry() != 0) {
        out = FileSpec(FsHandle());
    } else {
        out = FileSpec(GetPathName());
    }
    return out;
}

void ImageSink::SetFileSpec(const FileSpec& spec) {
    // Needed for the path to count: GetFileSpec ignores "path_name" while "entry" is non-zero.
    SetEntry(0);
    DeviceInfo device;
    GetDevice(device).Clear();
    SetPathName(spec.GetPath());
}

void ImageSink::CopyDeviceFrom(const DeviceInfoEditorBase& source) {
    // Must come before the device keys are written, since SetFileSpec erases the device.
    SetFileSpec(FileSpec());
    SetIsFolder(false);
    SetEntry(0);
    DeviceInfo device;
    // GetDevice binds the local editor and returns it, so the setters below write into the sink's
    // emptied record. The source is read only after this point and must therefore be a different
    // node.
    GetDevice(device).Clear();
    device.SetTransportId(source.GetTransportId());
    device.SetBus(source.GetBus());
    device.SetTarget(source.GetTarget());
    device.SetLun(source.GetLun());
    device.SetVendor(source.GetVendor());
    device.SetProduct(source.GetProduct());
    device.SetVersion(source.GetVersion());
}

block_device::device_address& ImageSink::GetDeviceAddress(block_device::device_address& out) {
    DeviceInfo device;
    // Not const, unlike the ImageTargets version: GetDevice creates a missing "device" child, and
    // the address then comes from the defaults of its keys.
    out = AddressOfDevice(GetDevice(device));
    return out;
}

// ---- Registration -------------------------------------------------------------------------------------

void RegisterImageTargetsPrototypes() {
    DeviceInfoEditorBase::kSchema.SetPrototype(ImageTargets());
}

void RegisterImageSinkPrototypes() {
    ImageSinkEditorBase::kSchema.SetPrototype(ImageSink());
    DeviceInfoEditorBase::kSchema.SetPrototype(DeviceInfo());
    SupportedSpeedsEditorBase::kSchema.SetPrototype(SupportedSpeedsEditor());
}

} // namespace Image
