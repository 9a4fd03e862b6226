// Preset summaries built line by line from the preset's components and properties.
#include "outside/encoder-framework/SummaryGenerator.h"

#include <cstdio>

namespace Tondrel {

// Turns a preset into text by walking its components and properties in order, converting each
// value and passing it to two virtual callbacks. The default callbacks append to one string, so an
// override that does not call them leaves its lines out of Summary.
std::string PresetValueText(const PresetValue& value) {
    switch (value.type) {
    case PresetType::kInt32:
        return std::to_string(value.integer);
    case PresetType::kDouble: {
        char text[32];
        // Six significant digits: 0.1234567 gives "0.123457" and 1234567 gives "1.23457e+06".
        std::snprintf(text, sizeof text, "%.6g", value.real);
        return text;
    }
    case PresetType::kText:
        return value.text;
    case PresetType::kBytes: {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        std::string text;
        for (const uint8_t byte : value.bytes) {
            // High half first, so the byte 0x0A gives "0A".
            text += kDigits[byte >> 4];
            text += kDigits[byte & 15];
        }
        return text;
    }
    }
    return {};
}

VResult CSummaryGenerator::SummarizePreset(const Preset& preset) {
    // Clearing first keeps a second call from adding to the earlier summary.
    summary_.clear();
    for (const PresetComponent& component : preset.components) {
        OnHeading(component.name);
        for (const PresetProperty& property : component.properties)
            OnNameAndValue(property.key, PresetValueText(property.value));
    }
    return kVOk;
}

void CSummaryGenerator::OnHeading(const std::string& heading) {
    summary_ += "[" + heading + "]\r\n";
}

void CSummaryGenerator::OnNameAndValue(const std::string& name, const std::string& value) {
    summary_ += name + ": " + value + "\r\n";
}

} // namespace Tondrel
