// The preset reader the framework hands a codec when a preset is chosen: the preset's version text
// and, per component, a read-only property tree of the shape of the codec's settings tree, made
// from the component "Video Tree" of the framework's preset files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "outside/encoder-framework/Presets.h"
#include "outside/encoder-framework/Properties.h"

namespace Tondrel {

// {3D6F0B8E-92A4-4C17-B5E0-7F13C8A2D964}
inline constexpr _VGUID kIID_IVPresetReader = {
    0x3D6F0B8E, 0x92A4, 0x4C17, {0xB5, 0xE0, 0x7F, 0x13, 0xC8, 0xA2, 0xD9, 0x64}};

// The reader's two slots a codec calls: 12 the version text (length in characters with the
// terminator stored, the text copied only into a buffer; kVErrNotFound when the preset has none),
// 26 the tree of a component (1 the video codec's; kVErrOutOfRange for another, kVErrNotFound when
// the preset has no tree) with one reference for the caller.
class IVPresetReader : public IVUnknown {
public:
    virtual VResult GetVersion(char16_t* buffer, uint32_t* length) = 0;
    virtual VResult GetComponentTree(uint32_t component, IVPropertyCollection** tree) = 0;

protected:
    ~IVPresetReader() = default;
};

// The component of a preset file that holds the video codec's tree. Its property "Version" (text)
// is the version; every other property is one tree property keyed "<key>:<data type>" (decimal):
// a list (7) holds text "<item value>=<item text>" (either part may be empty: an older preset
// knows only the text), an integer (1, 2, 3, 14) or enumeration (15) an int32, a real (8 float,
// 9 double) a double, a boolean (0) an int32 0 or 1, and type 17 raw bytes. An entry that does not
// read this way is left out of the tree.
inline constexpr char kPresetTreeComponent[] = "Video Tree";
inline constexpr uint32_t kPresetRawBytes = 17;

// Entries of that component, for writing test presets.
PresetProperty PresetTreeList(uint32_t key, const std::string& valueText, const std::string& itemText);
PresetProperty PresetTreeNumber(uint32_t key, uint32_t dataType, double value);
PresetProperty PresetTreeBytes(uint32_t key, const std::vector<uint8_t>& bytes);
PresetProperty PresetTreeVersion(const std::string& version);

// A reader over the preset, one reference; null when memory is short.
IVPresetReader* CreatePresetReader(const Preset& preset);
// Reads the preset file at the Windows path (the framework's file format) into a new reader.
VResult OpenPresetReader(const char* windowsPath, IVPresetReader** reader);

} // namespace Tondrel
