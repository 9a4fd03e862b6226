// An image script as its own document for the imager's tests: sink, device, options, source folders.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/platform/devices/Device.h"
#include "dvd/schemas/image/DeviceInfo.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/undo/UndoLog.h"

namespace imagertest {

// The script's node is bound to its key table, as a script read from a file is; no undo log.
class ScriptDoc {
public:
    ScriptDoc() {
        RegisterImageEditorPrototypes();
        Image::ImageScriptEditorBase::kSchema.BindSchema(root->AsMultiNode(), 0);
    }
    Image::ImageScript Script() const {
        return Image::ImageScript(
            EditorLocator{root->AsMultiNode(), root->AsMultiNode(), AVUndoAccessor(), nullptr});
    }
    Image::ImageSink Sink() const {
        Image::ImageSink sink;
        Script().GetSink(sink);
        return sink;
    }
    Image::DeviceInfo Device() const {
        Image::DeviceInfo device;
        Sink().GetDevice(device);
        return device;
    }

    NodePtr root{new AVTree(InternName("ImageScript"))};
};

// Appends to the script's source folders one that is an authoring script (without a file
// reference: the running project) and answers it.
inline Image::FileDescriptor AppendProjectFolder(Image::ImageScript script) {
    Image::ImageSource source;
    script.GetSource(source);
    Image::ImageFolders folders;
    source.GetFolders(folders);
    Image::FileDescriptor folder = folders.Append();
    folder.SetIsAuthoringScript(true);
    return folder;
}

// Points the script's sink at the recorder at (adapter 0, `target`, lun 0) of the simulated
// recording library, whose disc the computer shows as `drive` and may edit in place.
inline void AimAtEditableRecorder(Image::ImageScript script, uint32_t target, const std::string& drive) {
    Image::ImageSink sink;
    script.GetSink(sink).SetPathName("");
    Image::DeviceInfo device;
    sink.GetDevice(device);
    device.SetTransportId(uint32_t(block_device::kTransportOstrel));
    device.SetBus(0);
    device.SetTarget(target);
    device.SetLun(0);
    device.SetDriveName(drive);
    device.SetSupportsEditOnDisk(true);
}

} // namespace imagertest
