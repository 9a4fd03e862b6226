// Schema class and editor of a disc image's output (the sink) and the editor of the device list (targets).
#pragma once

#include <cstdint>
#include <string>

#include "dvd/platform/devices/Device.h"
#include "dvd/schemas/image/DeviceInfo.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/ImageSinkKeys.h"

class FileSpec;

namespace Image {

// An element "tg" of the image script's "Targets": one device the imager can record to.
class ImageTargets : public DeviceInfoEditorBase {
public:
    using DeviceInfoEditorBase::DeviceInfoEditorBase;
    EditorBase* Clone() const override { return new ImageTargets(*this); }

    // Stores the address ("transport_id", "bus", "target", "lun"; each field widened without sign)
    // and the inquiry texts: "vendor" from bytes 8-15, "product" from 16-31, "version" from 32-35,
    // each with its trailing blanks removed (a NUL or any other byte stops the trimming and is
    // kept). `inquiry` must hold the 36 bytes of standard INQUIRY data; a null record gives empty
    // texts.
    void SetDevice(const block_device::device_address& address, const uint8_t* inquiry);
    // The address from "transport_id", "bus", "target" and "lun", each cut to its field's width
    // (bus 16 bits, target and lun 8).
    block_device::device_address& GetDeviceAddress(block_device::device_address& out) const;
};

// The image script's "Targets" array.
class ImageTargetArray : public EditorArray<ImageTargets> {
public:
    using EditorArray<ImageTargets>::EditorArray;
    EditorBase* Clone() const override { return new ImageTargetArray(*this); }
};

// "ImageSink" nodes (child "sink" of the image script): where a build goes.
class ImageSinkEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    ImageSinkEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit ImageSinkEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    uint64_t GetCapacity() const { return GetField<StdFieldEditor<uint64_t>>(ImageSinkKeys::capacity); }
    void SetCapacity(uint64_t v) { SetField<StdFieldEditor<uint64_t>>(ImageSinkKeys::capacity, v); }
    uint32_t GetCopies() const { return GetField<StdFieldEditor<uint32_t>>(ImageSinkKeys::copies); }
    void SetCopies(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(ImageSinkKeys::copies, v); }
    uint32_t GetEntry() const { return GetField<StdFieldEditor<uint32_t>>(ImageSinkKeys::entry); }
    void SetEntry(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(ImageSinkKeys::entry, v); }
    bool GetIsFolder() const { return GetField<StdFieldEditor<bool>>(ImageSinkKeys::is_folder); }
    void SetIsFolder(bool v) { SetField<StdFieldEditor<bool>>(ImageSinkKeys::is_folder, v); }
    bool GetIsPhysical() const { return GetField<StdFieldEditor<bool>>(ImageSinkKeys::is_physical); }
    void SetIsPhysical(bool v) { SetField<StdFieldEditor<bool>>(ImageSinkKeys::is_physical, v); }
    void SetIsSegmented(bool v) { SetField<StdFieldEditor<bool>>(ImageSinkKeys::is_segmented, v); }
    std::string GetPathName() const {
        return GetField<StdFieldEditor<std::string>>(ImageSinkKeys::path_name);
    }
    void SetPathName(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(ImageSinkKeys::path_name, v);
    }

    // The "device" child (created empty when missing; bound to its key table when this node is).
    EditorLocator GetDeviceNode() { return GetChildTree(ImageSinkKeys::device); }
    DeviceInfo& GetDevice(DeviceInfo& out);
    // "device" becomes a copy of the editor's node, every key included (an unbound editor clears
    // it); one undoable change.
    void SetDevice(const EditorBase& device) { SetChildTree(ImageSinkKeys::device, device); }
};

// The hand-written editor of the image sink.
class ImageSink : public ImageSinkEditorBase {
public:
    using ImageSinkEditorBase::ImageSinkEditorBase;
    EditorBase* Clone() const override { return new ImageSink(*this); }

    bool HasPathName() const { return !GetPathName().empty(); }
    bool IsPathNameEmpty() const { return !HasPathName(); }

    // The output: from "path_name" when "entry" is 0. A non-zero "entry" is a file-system entry
    // handle number that a document read from disk may carry, but no live entry can be reached
    // from a stored number (and it is never taken for an address): the answer is then the
    // FileSpec of an empty entry handle, which is unset (IsSet false), so that callers see
    // that the output names nothing.
    FileSpec& GetFileSpec(FileSpec& out) const;
    // "entry" 0, every child of "device" erased (its keys read their defaults again), then
    // "path_name" the full path of the file or folder `spec` names (empty when `spec` is unset).
    void SetFileSpec(const FileSpec& spec);
    // Selects a device: the output path is cleared (SetFileSpec of an unset FileSpec),
    // "is_folder" false and "entry" 0, the device emptied again, then "transport_id", "bus",
    // "target", "lun", "vendor", "product" and "version" copied from the source record. No other
    // key is copied: state, medium, speeds and choices start from their defaults.
    void CopyDeviceFrom(const DeviceInfoEditorBase& source);
    // The address of the sink's device, each key cut to its field's width (as ImageTargets).
    block_device::device_address& GetDeviceAddress(block_device::device_address& out);
};

// Stores an ImageTargets as the device-information prototype (the image-script registration runs
// this first, so the sink's registration overrides it).
void RegisterImageTargetsPrototypes();
// Stores an ImageSink as the sink prototype, a DeviceInfo as the device-information prototype and a
// SupportedSpeedsEditor as the speed-record prototype.
void RegisterImageSinkPrototypes();

} // namespace Image
