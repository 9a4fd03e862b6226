// Encoder presets in the framework's own file format, and the preset parser that answers their
// properties.
#pragma once

#include <cstdint>
#include <string>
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

class CPresetParser {
public:
    VResult Init();
    // Loads the preset file at the Windows path (through a file port) or from a port.
    VResult LoadPreset(const char* windowsPath);
    VResult LoadPreset(CPort& port);
    // The value of a component's key; kVErrNotFound when either is missing, kVErrNullPointer.
    VResult GetProperty(const char* component, const char* key, PresetValue* value) const;
    // Whether the preset has a component for media type 0 (video: "Video") or 1 (audio: "Audio");
    // kVErrOutOfRange for another type.
    VResult IsMediaPresent(uint32_t mediaType, bool* present) const;
    // Slot 4: the preset's name; slot 6: its description; "" for any other slot.
    const std::string& Instance(uint32_t slot) const;

private:
    bool loaded_ = false;
    Preset preset_;
};

} // namespace Tondrel
