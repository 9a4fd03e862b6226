// Key definitions of the volume information of a project: file systems, layers, layer break.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "VolInfo": the disc volume to be built (DravelCore::VolInfoEditorBase).
namespace DravelCore::VolInfoKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey application_name;
extern const AVTreeKey BuildJoliet;
extern const AVTreeKey BuildUDF;
extern const AVTreeKey discEncryptionStatus;
extern const AVTreeKey discLayer1Direction;
extern const AVTreeKey discLayerCount;
extern const AVTreeKey discMasterIDLayer1;
extern const AVTreeKey discMasterIDLayer2;
extern const AVTreeKey discSide;
extern const AVTreeKey discSideCount;
extern const AVTreeKey discSize;
extern const AVTreeKey disk_name;
extern const AVTreeKey divxFrequency;
extern const AVTreeKey divxPlaytime;
extern const AVTreeKey dvdROMbudget;
extern const AVTreeKey dvdROMPath;
extern const AVTreeKey imageScript;
extern const AVTreeKey imageSize;
extern const AVTreeKey ISO9660;
extern const AVTreeKey layer1StartByte;
extern const AVTreeKey layerBreak;
extern const AVTreeKey projectType;
extern const AVTreeKey sectorSize;
extern const AVTreeKey TapeDDVVersion;
extern const AVTreeKey tapeUserInfoLayer1;
extern const AVTreeKey tapeUserInfoLayer2;
extern const AVTreeKey TXTDT_LU;
extern NameRecord ISO9660Element;  // "PrimaryVolumeDescriptor"
extern NameRecord TXTDT_LUElement; // "td"
extern const KeyGroup kGroup;
} // namespace DravelCore::VolInfoKeys

// "PrimaryVolumeDescriptor": an ISO 9660 publisher entry (DravelCore::PrimaryVolumeDescriptorEditorBase).
namespace DravelCore::PrimaryVolumeDescriptorKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey PublisherIdentifier;
extern const KeyGroup kGroup;
} // namespace DravelCore::PrimaryVolumeDescriptorKeys

// "LayerBreak": the layer break of a two-layer disc (DravelCore::LayerBreakEditorBase).
namespace DravelCore::LayerBreakKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey breakRef;
extern const AVTreeKey fileName;
extern const AVTreeKey LBN;
extern const AVTreeKey pgcRef;
extern const KeyGroup kGroup;
} // namespace DravelCore::LayerBreakKeys
