// Preset files read with every count and length checked against what remains of the file.
#include "outside/encoder-framework/Presets.h"

#include <cstring>

namespace Tondrel {

namespace {

constexpr uint8_t kPresetMagic[4] = {'T', 'P', 'R', 'S'};
// The least a component (name length, property count) and a property (key length, type, the
// smallest value) take: counts beyond what remains divided by these are refused before any
// allocation.
constexpr uint64_t kLeastComponentBytes = 8;
constexpr uint64_t kLeastPropertyBytes = 9;

VResult ReadText(CReadStream& in, std::string* text) {
    uint32_t length = 0;
    if (in.ReadU32(&length) != kVOk || length > in.Remaining()) return kVErrOutOfRange;
    text->assign(length, '\0');
    return in.ReadBytes(text->data(), length);
}

VResult WriteText(CWriteStream& out, const std::string& text) {
    if (const VResult result = out.WriteU32(uint32_t(text.size())); result != kVOk) return result;
    return out.WriteBytes(text.data(), uint32_t(text.size()));
}

VResult ReadValue(CReadStream& in, PresetValue* value) {
    uint8_t type = 0;
    if (in.ReadU8(&type) != kVOk) return kVErrOutOfRange;
    value->type = PresetType(type);
    switch (value->type) {
    case PresetType::kInt32: {
        uint32_t raw = 0;
        if (in.ReadU32(&raw) != kVOk) return kVErrOutOfRange;
        value->integer = int32_t(raw);
        return kVOk;
    }
    case PresetType::kDouble: {
        uint64_t raw = 0;
        if (in.ReadU64(&raw) != kVOk) return kVErrOutOfRange;
        std::memcpy(&value->real, &raw, sizeof raw);
        return kVOk;
    }
    case PresetType::kText:
        return ReadText(in, &value->text);
    case PresetType::kBytes: {
        std::string raw;
        if (const VResult result = ReadText(in, &raw); result != kVOk) return result;
        value->bytes.assign(raw.begin(), raw.end());
        return kVOk;
    }
    }
    return kVErrNotFound;
}

VResult WriteValue(CWriteStream& out, const PresetValue& value) {
    if (const VResult result = out.WriteU8(uint8_t(value.type)); result != kVOk) return result;
    switch (value.type) {
    case PresetType::kInt32:
        return out.WriteU32(uint32_t(value.integer));
    case PresetType::kDouble: {
        uint64_t raw = 0;
        std::memcpy(&raw, &value.real, sizeof raw);
        return out.WriteU64(raw);
    }
    case PresetType::kText:
        return WriteText(out, value.text);
    case PresetType::kBytes:
        return WriteText(out, std::string(value.bytes.begin(), value.bytes.end()));
    }
    return kVErrOutOfRange;
}

} // namespace

VResult ReadPreset(CPort& port, Preset* preset) {
    if (preset == nullptr) return kVErrNullPointer;
    CReadStream in(port, ByteOrder::kLittle);
    uint8_t magic[4] = {};
    uint32_t version = 0;
    if (in.ReadBytes(magic, 4) != kVOk) return kVErrOutOfRange;
    if (std::memcmp(magic, kPresetMagic, 4) != 0) return kVErrNotFound;
    if (in.ReadU32(&version) != kVOk) return kVErrOutOfRange;
    if (version != kPresetFormatVersion) return kVErrNotFound;
    Preset read;
    uint32_t components = 0;
    if (const VResult result = ReadText(in, &read.name); result != kVOk) return result;
    if (const VResult result = ReadText(in, &read.description); result != kVOk) return result;
    if (in.ReadU32(&components) != kVOk || components > in.Remaining() / kLeastComponentBytes)
        return kVErrOutOfRange;
    read.components.resize(components);
    for (PresetComponent& component : read.components) {
        uint32_t properties = 0;
        if (const VResult result = ReadText(in, &component.name); result != kVOk) return result;
        if (in.ReadU32(&properties) != kVOk || properties > in.Remaining() / kLeastPropertyBytes)
            return kVErrOutOfRange;
        component.properties.resize(properties);
        for (PresetProperty& property : component.properties) {
            if (const VResult result = ReadText(in, &property.key); result != kVOk) return result;
            if (const VResult result = ReadValue(in, &property.value); result != kVOk) return result;
        }
    }
    *preset = std::move(read);
    return kVOk;
}

VResult WritePreset(CPort& port, const Preset& preset) {
    CWriteStream out(port, ByteOrder::kLittle);
    VResult result = out.WriteBytes(kPresetMagic, 4);
    if (result == kVOk) result = out.WriteU32(kPresetFormatVersion);
    if (result == kVOk) result = WriteText(out, preset.name);
    if (result == kVOk) result = WriteText(out, preset.description);
    if (result == kVOk) result = out.WriteU32(uint32_t(preset.components.size()));
    for (const PresetComponent& component : preset.components) {
        if (result == kVOk) result = WriteText(out, component.name);
        if (result == kVOk) result = out.WriteU32(uint32_t(component.properties.size()));
        for (const PresetProperty& property : component.properties) {
            if (result == kVOk) result = WriteText(out, property.key);
            if (result == kVOk) result = WriteValue(out, property.value);
        }
    }
    return result;
}

VResult CPresetParser::Init() {
    loaded_ = false;
    preset_ = Preset();
    return kVOk;
}

VResult CPresetParser::LoadPreset(const char* windowsPath) {
    CFilePort port;
    if (const VResult result = port.Open(windowsPath, false); result != kVOk) return result;
    return LoadPreset(port);
}

VResult CPresetParser::LoadPreset(CPort& port) {
    Preset read;
    const VResult result = ReadPreset(port, &read);
    if (result != kVOk) return result;
    preset_ = std::move(read);
    loaded_ = true;
    return kVOk;
}

VResult CPresetParser::GetProperty(const char* component, const char* key, PresetValue* value) const {
    if (component == nullptr || key == nullptr || value == nullptr) return kVErrNullPointer;
    for (const PresetComponent& one : preset_.components) {
        if (one.name != component) continue;
        for (const PresetProperty& property : one.properties) {
            if (property.key == key) {
                *value = property.value;
                return kVOk;
            }
        }
    }
    return kVErrNotFound;
}

VResult CPresetParser::IsMediaPresent(uint32_t mediaType, bool* present) const {
    if (present == nullptr) return kVErrNullPointer;
    if (mediaType > 1) return kVErrOutOfRange;
    const char* name = mediaType == 0 ? "Video" : "Audio";
    *present = false;
    for (const PresetComponent& component : preset_.components) {
        if (component.name == name) *present = true;
    }
    return kVOk;
}

const std::string& CPresetParser::Instance(uint32_t slot) const {
    static const std::string kNone;
    if (!loaded_) return kNone;
    if (slot == 4) return preset_.name;
    if (slot == 6) return preset_.description;
    return kNone;
}

} // namespace Tondrel
