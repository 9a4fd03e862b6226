// Volume-setting actions over the project's volume information and video manager.
#include "dvd/session/streams/VolumeSettings.h"

#include "dvd/model/DREditor.h"
#include "dvd/model/VMGEditor.h"
#include "dvd/model/VolInfoEditor.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

namespace {

// Runs `write` on the volume information inside one undoable action of the code.
template <class Write> void VolumeSettingsWrite(DREditor& root, uint32_t undoCode, const Write& write) {
    // The action is opened before the volume information is fetched, so that whatever `write`
    // changes belongs to it.
    AVUndo::Action action(root, undoCode);
    VolInfoEditor volume = root.GetVolInfo();
    write(volume);
    // Reached only when `write` returns normally; an exception leaves the scope with the action
    // uncommitted.
    action.Commit();
}

} // namespace

namespace VolumeSettings {

void SetEncryptionStatus(DREditor& root, uint32_t value) {
    VolumeSettingsWrite(root, kUndoEncryptionStatus, [value](VolInfoEditor& volume) {
        // The cast tests no range: a number without a matching enumerator is passed to the setter
        // too. The same holds for the casts in the other setters.
        volume.SetDiscEncryptionStatus(static_cast<DDPMasterDefs::eDiscEncryptionStatus>(value));
    });
}

void SetLayer1Direction(DREditor& root, uint32_t value) {
    VolumeSettingsWrite(root, kUndoLayer1Direction, [value](VolInfoEditor& volume) {
        volume.SetDiscLayer1Direction(static_cast<DDPMasterDefs::eDiscLayerDirection>(value));
    });
}

void SetLayerCount(DREditor& root, uint32_t value) {
    VolumeSettingsWrite(root, kUndoLayerCount, [value](VolInfoEditor& volume) {
        volume.SetDiscLayerCount(static_cast<DDPMasterDefs::eDiscLayerCount>(value));
    });
}

void SetSide(DREditor& root, uint32_t value) {
    VolumeSettingsWrite(root, kUndoSide, [value](VolInfoEditor& volume) {
        volume.SetDiscSide(static_cast<DDPMasterDefs::eDiscSide>(value));
    });
}

void SetSideCount(DREditor& root, uint32_t value) {
    // The side count is a plain number with no enumeration, so it is passed on without a cast.
    VolumeSettingsWrite(root, kUndoSideCount,
                        [value](VolInfoEditor& volume) { volume.SetDiscSideCount(value); });
}

void SetRegionMask(DREditor& root, uint32_t mask) {
    // VolumeSettingsWrite is not used here because the mask belongs to the video manager and not
    // to the volume information; the order of open, write and commit is the same.
    AVUndo::Action action(root, kUndoRegionMask);
    // Masking before narrowing keeps the low eight bits: 0x1FF is stored as 0xFF, and 0x100 as 0.
    root.GetVMG().SetRegionMask(static_cast<uint8_t>(mask & 0xFFu));
    action.Commit();
}

PrimaryVolumeDescriptorEditor GetPrimaryVolumeDescriptor(DREditor& root) {
    const PrimaryVolumeDescriptorSet descriptors = root.GetVolInfo().GetISO9660Set();
    // Index 0 exists only in a non-empty set, so the count is tested before GetAt.
    if (descriptors.GetChildCount() == 0) return PrimaryVolumeDescriptorEditor();
    return descriptors.GetAt(0);
}

std::string GetPublisherIdentifier(DREditor& root) {
    const PrimaryVolumeDescriptorEditor descriptor = GetPrimaryVolumeDescriptor(root);
    // An empty result can mean either that there is no descriptor or that its publisher is empty;
    // callers that must tell them apart should test the descriptor itself.
    return descriptor.IsValid() ? descriptor.GetPublisherIdentifier() : std::string();
}

} // namespace VolumeSettings
