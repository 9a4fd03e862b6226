// Encoder presets in the framework's own file format, and the preset parser that answers their
// properties.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "outside/encoder-framework/Ports.h"

namespace Tondrel {

// Value types of a preset property, as stored.
enum class PresetType : uint8_t { kInt32 = 1, kDouble = 2, kText = 3, kBytes = 4 };

struct PresetValue {
    PresetType type = PresetType::kInt32;
    int32_t integer = 0;
    double real = 0;
    std::string text;           // UTF-8
    std::vector<uint8_t> bytes; // kBytes
};

// Values of each stored type.
inline PresetValue IntegerPresetValue(int32_t integer) {
    PresetValue value;
    value.integer = integer;
    return value;
}
inline PresetValue RealPresetValue(double real) {
    PresetValue value;
    value.type = PresetType::kDouble;
    value.real = real;
    return value;
}
inline PresetValue TextPresetValue(std::string text) {
    PresetValue value;
    value.type = PresetType::kText;
    value.text = std::move(text);
    return value;
}

struct PresetProperty {
    std::string key;
    PresetValue value;
};

// A component: "Video", "Audio", "Writer" or a codec's own name, with its properties in order.
struct PresetComponent {
    std::string name;
    std::vector<PresetProperty> properties;
};

struct Preset {
    std::string name;
    std::string description;
    std::vector<PresetComponent> components;
};

// The file, little-endian: "TPRS", version (1), the name and the description, the component
// count; per component its name and property count; per property its key, a type byte and the
// value (int32: 4 bytes; double: 8 bytes of its IEEE bits; text and bytes: a 32-bit length and the
// bytes). Texts are a 32-bit length and UTF-8 bytes without a terminator.
inline constexpr uint32_t kPresetFormatVersion = 1;

// Reads a preset from the port's position. kVErrNotFound for another magic or version,
// kVErrOutOfRange when the file ends early or a count or length exceeds what remains,
// kVErrNotFound for an unknown value type; *preset is then unchanged.
VResult ReadPreset(CPort& port, Preset* preset);
VResult WritePreset(CPort& port, const Preset& preset);

// Numbered properties: component 4 is the preset's "Audio" component, 5 its "Video" (the video
// codec's settings) and 6 its "Writer"; a property's key is its number in decimal. Data types:
inline constexpr uint32_t kComponentVideoCodec = 5;
inline constexpr uint32_t kDataInt32 = 0;     // 32-bit integer
inline constexpr uint32_t kDataUInt32 = 3;    // unsigned 32-bit integer
inline constexpr uint32_t kDataUnsigned = 15; // unsigned 32-bit integer, as some codecs name it
inline constexpr uint32_t kDataEnum = 7;      // enumeration value, 32-bit
inline constexpr uint32_t kDataFloat = 8;     // 32-bit float
inline constexpr uint32_t kDataDouble = 9;    // 64-bit float
inline constexpr uint32_t kDataBool = 11;     // one byte, 0 or 1
inline constexpr uint32_t kDataBytes = 17;    // the stored bytes (a text without terminator)

// Reads a numbered property: with value null stores its data type and size in bytes; with value,
// *size must be at least that (else kVErrOutOfRange and the size needed) and the value is copied in
// native byte order. A property of the codecs' known numbers answers their data type (a frame size
// kDataUInt32, "TV Standard" kDataEnum, a bit rate in Mbps kDataFloat...), whatever number type
// the preset stores; any other answers by its stored type (32-bit integer kDataUInt32, double
// kDataDouble, text or bytes kDataBytes). A missing property: kVErrNotFound with *size 0; another
// component kVErrOutOfRange; a stored value that cannot be had as the known type kVErrNotFound.
VResult GetNumberedProperty(const Preset& preset, uint32_t component, uint32_t id, uint32_t* type,
                            void* value, uint32_t* size);
// Whether the codec of a media type has the property number: the video codec (1) those of component
// 5 with a known data type, the audio codecs (0) those of component 4.
bool CodecHasProperty(uint32_t mediaType, uint32_t id);
// Writes a numbered property from size bytes: a known number takes its data type's size only
// (kVErrOutOfRange otherwise) and is stored as a 32-bit integer (integers, enumerations, a boolean)
// or a double (floats); another number is stored by its size (4 bytes a 32-bit integer, 8 a double,
// else the bytes), replacing what was there. The component is made when the preset lacks it.
VResult SetNumberedProperty(Preset& preset, uint32_t component, uint32_t id, const void* value,
                            uint32_t size);

class CPresetParser {
public:
    VResult Init();
    // Loads the preset file at the Windows path (through a file port) or from a port.
    VResult LoadPreset(const char* windowsPath);
    VResult LoadPreset(CPort& port);
    // The value of a component's key; kVErrNotFound when either is missing, kVErrNullPointer.
    VResult GetProperty(const char* component, const char* key, PresetValue* value) const;
    // A numbered property of the loaded preset: see GetNumberedProperty (kVErrNotFound before a
    // preset is loaded). Component 5 answers from the preset's "Video Tree" (PresetReader.h) as
    // GetCodecSetting does when the preset has that tree: the settings the codec will be given.
    VResult GetProperty(uint32_t component, uint32_t id, uint32_t* type, void* value, uint32_t* size) const;
    // Whether the preset has a component for media type 1 (video: "Video") or 0 (audio: "Audio"),
    // the push encoder's numbering; kVErrOutOfRange for another type.
    VResult IsMediaPresent(uint32_t mediaType, bool* present) const;
    // Slot 4: the preset's name; slot 6: its description; "" for any other slot.
    const std::string& Instance(uint32_t slot) const;

private:
    bool loaded_ = false;
    Preset preset_;
};

} // namespace Tondrel
