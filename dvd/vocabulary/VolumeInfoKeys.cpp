// Key definitions of the volume information of a project: file systems, layers, layer break.
#include "dvd/vocabulary/VolumeInfoKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace DravelCore::VolInfoKeys {
// Builds the key tables of the volume information node, of the publisher entry below its ISO9660
// key and of the layer break. The defaults in the first table describe the volume as it stands
// before a project sets anything. Each kGroup then joins the node name, the prototype slot and the
// key list of its namespace, so that code can walk a node's keys without naming them.
PrototypeSlot kPrototype;
NameRecord kNodeName("VolInfo");
const AVTreeKey application_name = AVTreeKey::MakeString("application_name", "", 0, 0);
const AVTreeKey BuildJoliet = AVTreeKey::MakeBool("BuildJoliet", false, 0, 1);
// With BuildJoliet false and BuildUDF true, a project that sets neither asks for UDF without
// Joliet.
const AVTreeKey BuildUDF = AVTreeKey::MakeBool("BuildUDF", true, 0, 2);
const AVTreeKey discEncryptionStatus = AVTreeKey::MakeInt("discEncryptionStatus", 2, 0, 3);
const AVTreeKey discLayer1Direction = AVTreeKey::MakeInt("discLayer1Direction", 0, 0, 4);
const AVTreeKey discLayerCount = AVTreeKey::MakeInt("discLayerCount", 1, 0, 5);
const AVTreeKey discMasterIDLayer1 = AVTreeKey::MakeString("discMasterIDLayer1", "", 0, 6);
const AVTreeKey discMasterIDLayer2 = AVTreeKey::MakeString("discMasterIDLayer2", "", 0, 7);
// Sides count from 1, so the defaults of discSide and discSideCount read as side 1 of 1.
const AVTreeKey discSide = AVTreeKey::MakeInt("discSide", 1, 0, 8);
const AVTreeKey discSideCount = AVTreeKey::MakeInt("discSideCount", 1, 0, 9);
const AVTreeKey discSize = AVTreeKey::MakeInt("discSize", 2, 0, 10);
// Wide string defaults need a u"" literal of 16-bit characters; the plain string keys take an
// ordinary literal. This is the only text key here with a visible default name.
const AVTreeKey disk_name = AVTreeKey::MakeWideString("disk_name", u"DVDVolume", 0, 11);
const AVTreeKey divxFrequency = AVTreeKey::MakeInt("divxFrequency", 0, 0, 12);
const AVTreeKey divxPlaytime = AVTreeKey::MakeInt("divxPlaytime", 0, 0, 13);
const AVTreeKey dvdROMbudget = AVTreeKey::MakeInt64("dvdROMbudget", int64_t{0}, 0, 14);
const AVTreeKey dvdROMPath = AVTreeKey::MakeString("dvdROMPath", "", 0, 15);
const AVTreeKey imageScript = AVTreeKey::MakeTree("imageScript", 16);
const AVTreeKey imageSize = AVTreeKey::MakeInt64("imageSize", int64_t{0}, 0, 17);
const AVTreeKey ISO9660 = AVTreeKey::MakeTree("ISO9660", 18);
// A 64-bit key, as a byte position on a DVD can pass 2147483647, the largest int32_t value: a
// single layer holds more than that.
const AVTreeKey layer1StartByte = AVTreeKey::MakeInt64("layer1StartByte", int64_t{0}, 0, 19);
const AVTreeKey layerBreak = AVTreeKey::MakeTree("layerBreak", 20);
const AVTreeKey projectType = AVTreeKey::MakeInt("projectType", 0, 0, 21);
// 2048 bytes is the logical sector size of a DVD, so sector 1000 begins at byte 2048000.
const AVTreeKey sectorSize = AVTreeKey::MakeInt("sectorSize", 2048, 0, 22);
const AVTreeKey TapeDDVVersion = AVTreeKey::MakeInt("TapeDDVVersion", 2, 0, 23);
const AVTreeKey tapeUserInfoLayer1 = AVTreeKey::MakeWideString("tapeUserInfoLayer1", u"", 0, 24);
const AVTreeKey tapeUserInfoLayer2 = AVTreeKey::MakeWideString("tapeUserInfoLayer2", u"", 0, 25);
const AVTreeKey TXTDT_LU = AVTreeKey::MakeArray("TXTDT_LU", 26);
// This text equals the node name of the PrimaryVolumeDescriptorKeys group below; change both
// together.
NameRecord ISO9660Element("PrimaryVolumeDescriptor");
NameRecord TXTDT_LUElement("td");
// Order ignores case, so ISO9660 comes after imageSize and has place 18. The last argument of each
// key above must go on matching its position here.
constinit const AVTreeKey* const kKeys[] = {
    &application_name, &BuildJoliet, &BuildUDF, &discEncryptionStatus, &discLayer1Direction,
    &discLayerCount, &discMasterIDLayer1, &discMasterIDLayer2, &discSide, &discSideCount, &discSize,
    &disk_name, &divxFrequency, &divxPlaytime, &dvdROMbudget, &dvdROMPath, &imageScript, &imageSize,
    &ISO9660, &layer1StartByte, &layerBreak, &projectType, &sectorSize, &TapeDDVVersion,
    &tapeUserInfoLayer1, &tapeUserInfoLayer2, &TXTDT_LU,
};
// ISO9660 is made with MakeTree, not MakeArray, yet it has an element name too, so an entry in
// this table does not prove that its key is an array.
constinit const ElementRecord kElements[] = {
    {&ISO9660, &ISO9660Element},
    {&TXTDT_LU, &TXTDT_LUElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace DravelCore::VolInfoKeys

namespace DravelCore::PrimaryVolumeDescriptorKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("PrimaryVolumeDescriptor");
const AVTreeKey PublisherIdentifier = AVTreeKey::MakeString("PublisherIdentifier", "", 0, 0);
constinit const AVTreeKey* const kKeys[] = {
    &PublisherIdentifier,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::PrimaryVolumeDescriptorKeys

namespace DravelCore::LayerBreakKeys {
PrototypeSlot kPrototype;
// Differs from the key "layerBreak" in the volume table by its first letter: the key names the
// child's place, this names the kind of node.
NameRecord kNodeName("LayerBreak");
const AVTreeKey breakRef = AVTreeKey::MakeString("breakRef", "", 0, 0);
const AVTreeKey fileName = AVTreeKey::MakeString("fileName", "", 0, 1);
// The only number in this group; the other three keys are strings.
const AVTreeKey LBN = AVTreeKey::MakeInt("LBN", 0, 0, 2);
const AVTreeKey pgcRef = AVTreeKey::MakeString("pgcRef", "", 0, 3);
// LBN stands third because case is ignored; a plain character comparison would put it first, since
// capitals sort before small letters.
constinit const AVTreeKey* const kKeys[] = {
    &breakRef, &fileName, &LBN, &pgcRef,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::LayerBreakKeys
// clang-format on
