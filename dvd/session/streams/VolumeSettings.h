// The undoable actions that write the disc-wide volume settings and the region mask, and the ISO 9660
// publisher of the volume.
#pragma once

#include <cstdint>
#include <string>

class DREditor;
class PrimaryVolumeDescriptorEditor;

// Each writer opens one undoable action of its code on the project's undo log, writes the key of the
// project's "volInfo" (or of the video manager), and closes the action; a write that throws leaves the
// action undone. Values are stored as given: what they mean is up to the disc-settings callers.
namespace VolumeSettings {

inline constexpr uint32_t kUndoEncryptionStatus = 0;
inline constexpr uint32_t kUndoLayer1Direction = 1;
inline constexpr uint32_t kUndoLayerCount = 2;
inline constexpr uint32_t kUndoSide = 3;
inline constexpr uint32_t kUndoSideCount = 4;
inline constexpr uint32_t kUndoRegionMask = 10;

// "discEncryptionStatus".
void SetEncryptionStatus(DREditor& root, uint32_t value);
// "discLayer1Direction".
void SetLayer1Direction(DREditor& root, uint32_t value);
// "discLayerCount".
void SetLayerCount(DREditor& root, uint32_t value);
// "discSide".
void SetSide(DREditor& root, uint32_t value);
// "discSideCount".
void SetSideCount(DREditor& root, uint32_t value);
// The eight "VMG_CAT" flags of the video manager: element i = bit i of the mask, bits 0 to 7; higher
// bits are ignored.
void SetRegionMask(DREditor& root, uint32_t mask);

// The first element of the "ISO9660" set of "volInfo"; unbound when the set holds none (nothing is
// created).
PrimaryVolumeDescriptorEditor GetPrimaryVolumeDescriptor(DREditor& root);
// That descriptor's "PublisherIdentifier"; empty without a descriptor.
std::string GetPublisherIdentifier(DREditor& root);

} // namespace VolumeSettings
