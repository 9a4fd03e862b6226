// Constants, texts and recorder model lists built at load among the engine's later source units.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>

struct PixelPoint;
struct PixelSize;

namespace LaterUnitObjects {

// The size that means "no size given" (0 by 0): the menu-item operations give an item asked for
// with exactly this size the default size 64 by 20.
extern const PixelSize MenuItemEmptySize;
// The origin (0, 0) that the menu editor copies into the geometry of a new menu item.
extern const PixelPoint MenuItemOrigin;

// A drive's name until the device gives its own; the device selection treats a drive of this name
// as one without a name.
extern const std::string kUnknownDriveName; // "UnknownDriveName"
// The maker word below "Software" under which the parameter store keeps its values. The platform
// layer's parameter store sits below this library and holds the same word itself.
extern const std::string kParameterStoreMaker; // "Tesmar"
// The project child under which the still-picture encoding step opens its scratch session file.
extern const std::string kScratchName; // "dummy"

// Recorder model lists: list number to (vendor, model). 1: ("PIONEER", "S201"); 2: ("HP",
// "CD-Writer"); 3: ("HP", "DVD"). Built at load, read-only after; any thread may read it.
using RecorderModelLists = std::multimap<int32_t, std::pair<std::string, std::string>>;
const RecorderModelLists& GetRecorderModelLists();

// Whether a recorder belongs to list `list`: for some pair of the list, the pair's vendor contains
// the recorder's vendor identification and the recorder's product identification contains the
// pair's model (plain, case-sensitive substring tests). The identifications are the 8-byte vendor
// and 16-byte product fields of the inquiry data, which carry no terminator: exactly those bytes
// are read, cut at a zero byte if one occurs, and trailing blanks removed. An unknown list number
// holds no recorder.
bool IsRecorderInModelList(int32_t list, std::span<const uint8_t, 8> vendor,
                           std::span<const uint8_t, 16> product);

} // namespace LaterUnitObjects

// Exit-time deleters that the later units register among the objects above, in this order; the
// objects belong to their owners, are made on first use there and deleted at unload when they
// exist: the preview layer's process-wide event registry (PIEventRegistry), the platform object
// behind the simple alerts (TesmarSimpleAlert), and the prototype slots of the groups of
// LegacyVideoEncoderParamKeys, ProofPreferenceKeys and LegacySessionReferenceKeys (each slot
// deletes its editor itself, see PrototypeSlot).
