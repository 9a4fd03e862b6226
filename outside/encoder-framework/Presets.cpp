// Preset files read with every count and length checked against what remains of the file.
#include "outside/encoder-framework/Presets.h"

#include <cstring>
#include <string>
#include <vector>

#include "outside/encoder-framework/CodecSettings.h"
#include "outside/encoder-framework/PresetReader.h"

namespace Tondrel {

namespace {

// Reads and writes preset files, and gives typed access to the settings they hold. ReadPreset and
// WritePreset walk the same little-endian layout: magic, format version, name, description, then
// counted components with counted properties. The numbered functions map a component number to a
// name and a property number to a decimal key, then use a table of known types to convert between
// stored values and raw bytes. CPresetParser keeps one loaded preset and answers from it,
// preferring the preset's property tree for the video codec's settings. A change to the layout
// must be made on both the reading and the writing side.
constexpr uint8_t kPresetMagic[4] = {'T', 'P', 'R', 'S'};
// The least a component (name length, property count) and a property (key length, type, the
// smallest value) take: counts beyond what remains divided by these are refused before any
// allocation.
constexpr uint64_t kLeastComponentBytes = 8;
// Four bytes of key length, one of type and four of the smallest value make 9; a new value kind
// with a shorter body would need a lower figure.
constexpr uint64_t kLeastPropertyBytes = 9;

VResult ReadText(CReadStream& in, std::string* text) {
    uint32_t length = 0;
    // The length is compared with the bytes left before the string grows, so a damaged length of
    // 4000000000 in a small file fails without allocating that much.
    if (in.ReadU32(&length) != kVOk || length > in.Remaining()) return kVErrOutOfRange;
    text->assign(length, '\0');
    return in.ReadBytes(text->data(), length);
}

// The length goes first and no terminator is written, so text with embedded zeros survives the
// round trip.
VResult WriteText(CWriteStream& out, const std::string& text) {
    if (const VResult result = out.WriteU32(uint32_t(text.size())); result != kVOk) return result;
    return out.WriteBytes(text.data(), uint32_t(text.size()));
}

VResult ReadValue(CReadStream& in, PresetValue* value) {
    uint8_t type = 0;
    if (in.ReadU8(&type) != kVOk) return kVErrOutOfRange;
    // The byte is cast without a check; a number matching no kind passes through the switch and
    // ends in kVErrNotFound, while a cut-off value gives kVErrOutOfRange.
    value->type = PresetType(type);
    switch (value->type) {
    case PresetType::kInt32: {
        uint32_t raw = 0;
        if (in.ReadU32(&raw) != kVOk) return kVErrOutOfRange;
        value->integer = int32_t(raw);
        return kVOk;
    }
    case PresetType::kDouble: {
        // The bits are read as an integer so that the stream applies its byte order, and then
        // copied unchanged into the double.
        uint64_t raw = 0;
        if (in.ReadU64(&raw) != kVOk) return kVErrOutOfRange;
        std::memcpy(&value->real, &raw, sizeof raw);
        return kVOk;
    }
    case PresetType::kText:
        return ReadText(in, &value->text);
    // Raw bytes share the layout of text, a length and then the content, so ReadText and its
    // length check serve both.
    case PresetType::kBytes: {
        std::string raw;
        if (const VResult result = ReadText(in, &raw); result != kVOk) return result;
        value->bytes.assign(raw.begin(), raw.end());
        return kVOk;
    }
    }
    return kVErrNotFound;
}

// Mirror of ReadValue: the type byte first, then a body whose size follows from the kind.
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
    // The codes tell two cases apart: kVErrOutOfRange for a file that ends too early,
    // kVErrNotFound for one with another magic or format version.
    if (std::memcmp(magic, kPresetMagic, 4) != 0) return kVErrNotFound;
    if (in.ReadU32(&version) != kVOk) return kVErrOutOfRange;
    if (version != kPresetFormatVersion) return kVErrNotFound;
    // Everything is read into a local preset and moved out at the end, so the caller's preset is
    // untouched when any step fails.
    Preset read;
    uint32_t components = 0;
    if (const VResult result = ReadText(in, &read.name); result != kVOk) return result;
    if (const VResult result = ReadText(in, &read.description); result != kVOk) return result;
    // With 20 bytes left at most 20 / 8 = 2 components can follow, so a count of 3 is refused
    // before resize allocates anything. Dividing the remainder, rather than multiplying the count,
    // also rules out overflow.
    if (in.ReadU32(&components) != kVOk || components > in.Remaining() / kLeastComponentBytes)
        return kVErrOutOfRange;
    read.components.resize(components);
    for (PresetComponent& component : read.components) {
        uint32_t properties = 0;
        if (const VResult result = ReadText(in, &component.name); result != kVOk) return result;
        // The same limit for properties: 20 bytes left allow 20 / 9 = 2.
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

// The first failure is kept in result and each later write is skipped, though the loops still run
// through. What was written before the failure stays in the port.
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

namespace {

// The data types of the codecs' and the writer's known property numbers, by (component, number).
struct KnownProperty {
    uint32_t component;
    uint32_t id;
    uint32_t type;
};
// A row fixes how a stored value is handed out and which size SetNumberedProperty accepts. For
// components 4 and 5 it also makes CodecHasProperty answer true, so adding a row changes all
// three.
constexpr KnownProperty kKnownProperties[] = {
    {4, 25, kDataUInt32},  // audio bit rate, kbit/s
    {4, 50, kDataUInt32},  // audio sampling rate, Hz
    {4, 202, kDataEnum},   // audio channel mode
    {4, 203, kDataEnum},   // audio emphasis
    {5, 1, kDataUInt32},   // frame width
    {5, 2, kDataUInt32},   // frame height
    {5, 3, kDataEnum},     // "Frame Rate"
    {5, 5, kDataEnum},     // "Quality"
    {5, 8, kDataEnum},     // "Aspect Ratio"
    {5, 9, kDataFloat},    // "Maximum Bitrate (Mbps)"
    {5, 10, kDataFloat},   // "Target Bitrate (Mbps)"
    {5, 11, kDataFloat},   // "Minimum Bitrate (Mbps)"
    {5, 27, kDataUInt32},  // "Encoding Passes"
    {5, 30, kDataFloat},   // "Bitrate (Mbps)"
    {5, 31, kDataEnum},    // "Bitrate Encoding": 0 variable
    {5, 32, kDataEnum},    // "TV Standard": 0 NTSC
    {5, 117, kDataInt32},  // interlaced flag
    {5, 323, kDataEnum},   // "Field Order": 1 upper field first
    {5, 409, kDataEnum},   // "Program Sequence"
    {5, 410, kDataUInt32}, // "N Frames"
    {5, 411, kDataUInt32}, // "M Frames"
    {5, 416, kDataEnum},   // "Progressive Frame"
    {5, 476, kDataBool},   // "Automatic GOP placement"
    {6, 250, kDataUInt32}, // writer mode
};

// The names must match those in the preset file exactly, since FindNumbered compares them as text.
// Null marks a number without a component, which callers turn into kVErrOutOfRange.
const char* NumberedComponent(uint32_t component) {
    switch (component) {
    case 4:
        return "Audio";
    case 5:
        return "Video";
    case 6:
        return "Writer";
    default:
        return nullptr;
    }
}

// Reports through *known whether a row exists; the 0 returned otherwise is only a filler and must
// not be taken for a type.
uint32_t KnownType(uint32_t component, uint32_t id, bool* known) {
    for (const KnownProperty& row : kKnownProperties) {
        if (row.component == component && row.id == id) {
            *known = true;
            return row.type;
        }
    }
    *known = false;
    return 0;
}

// The default covers the 32-bit integers, enumerations and floats. Raw bytes have no fixed size,
// so this fits only types from the table, which has no row of that kind.
uint32_t TypeBytes(uint32_t type) {
    switch (type) {
    case kDataBool:
        return 1;
    case kDataDouble:
        return 8;
    default:
        return 4;
    }
}

// The bytes of a stored value as the data type asks; false when the stored kind cannot give it.
bool EncodeAs(const PresetValue& stored, uint32_t type, std::vector<uint8_t>* out) {
    const bool number = stored.type == PresetType::kInt32 || stored.type == PresetType::kDouble;
    const double real = stored.type == PresetType::kInt32 ? double(stored.integer) : stored.real;
    switch (type) {
    case kDataFloat: {
        // Both number kinds are accepted, so a bit rate stored as the integer 8 still reads as
        // 8.0.
        if (!number) return false;
        const float value = float(real);
        out->resize(4);
        std::memcpy(out->data(), &value, 4);
        return true;
    }
    case kDataDouble:
        if (!number) return false;
        out->resize(8);
        std::memcpy(out->data(), &real, 8);
        return true;
    case kDataBool:
        if (stored.type != PresetType::kInt32) return false;
        out->assign(1, stored.integer != 0 ? 1 : 0);
        return true;
    case kDataBytes:
        // Text is given as its bare characters with no terminator; the size tells the caller where
        // it ends.
        if (stored.type == PresetType::kText)
            out->assign(stored.text.begin(), stored.text.end());
        else
            *out = stored.bytes;
        return true;
    default: { // 32-bit integers and enumerations
        // A stored double is refused rather than rounded, so an integer setting never loses a
        // fraction unnoticed.
        if (stored.type != PresetType::kInt32) return false;
        out->resize(4);
        std::memcpy(out->data(), &stored.integer, 4);
        return true;
    }
    }
}

// The stored value of a component's key, null when either is missing; const as the preset is.
template <typename PresetOrConst>
auto FindNumbered(PresetOrConst& preset, const char* component, const std::string& key)
    -> decltype(&preset.components.front().properties.front().value) {
    // The search goes on through later components of the same name, and the first matching key
    // wins. The pointer leads into the preset's vectors, so adding a component or property can
    // invalidate it.
    for (auto& one : preset.components) {
        if (one.name != component) continue;
        for (auto& property : one.properties) {
            if (property.key == key) return &property.value;
        }
    }
    return nullptr;
}

} // namespace

VResult GetNumberedProperty(const Preset& preset, uint32_t component, uint32_t id, uint32_t* type,
                            void* value, uint32_t* size) {
    // With a null value only type and size are answered, and the incoming *size is ignored.
    // Otherwise *size is the buffer's capacity on entry and the bytes used on return.
    if (size == nullptr) return kVErrNullPointer;
    const char* name = NumberedComponent(component);
    if (name == nullptr) return kVErrOutOfRange;
    const PresetValue* stored = FindNumbered(preset, name, std::to_string(id));
    if (stored == nullptr) {
        *size = 0;
        if (type != nullptr) *type = 0;
        return kVErrNotFound;
    }
    bool known = false;
    uint32_t dataType = KnownType(component, id, &known);
    // A number without a row is typed by how it is stored: an int32 as kDataUInt32, a double as
    // kDataDouble, text and bytes as kDataBytes.
    if (!known) {
        dataType = stored->type == PresetType::kInt32    ? kDataUInt32
                   : stored->type == PresetType::kDouble ? kDataDouble
                                                         : kDataBytes;
    }
    std::vector<uint8_t> bytes;
    if (!EncodeAs(*stored, dataType, &bytes)) return kVErrNotFound;
    // Set before the capacity check, so a caller whose buffer is too small learns both the type
    // and the size for a second try.
    if (type != nullptr) *type = dataType;
    const uint32_t needed = uint32_t(bytes.size());
    if (value != nullptr) {
        // For property 30 of component 5, a float, a capacity of 2 gives kVErrOutOfRange with
        // *size set to 4, and the buffer is not touched.
        if (*size < needed) {
            *size = needed;
            return kVErrOutOfRange;
        }
        if (needed != 0) std::memcpy(value, bytes.data(), needed);
    }
    *size = needed;
    return kVOk;
}

// Media type 1 maps to component 5 and 0 to component 4. It asks only the table, not a preset, so
// true does not mean that a value is stored.
bool CodecHasProperty(uint32_t mediaType, uint32_t id) {
    if (mediaType > 1) return false;
    bool known = false;
    (void)KnownType(mediaType == 1 ? 5 : 4, id, &known);
    return known;
}

VResult SetNumberedProperty(Preset& preset, uint32_t component, uint32_t id, const void* value,
                            uint32_t size) {
    // Null with size 0 is let through and stores an empty byte value, but only for a number
    // outside the table, as each known type needs at least one byte.
    if (value == nullptr && size != 0) return kVErrNullPointer;
    const char* name = NumberedComponent(component);
    if (name == nullptr) return kVErrOutOfRange;
    bool known = false;
    const uint32_t dataType = KnownType(component, id, &known);
    // Past this check a known value has its exact width, which lets the branches below copy fixed
    // sizes.
    if (known && size != TypeBytes(dataType)) return kVErrOutOfRange;
    PresetValue made;
    const auto* bytes = static_cast<const uint8_t*>(value);
    if (known && dataType == kDataBool) {
        made.integer = bytes[0] != 0 ? 1 : 0;
    } else if (known && dataType == kDataFloat) {
        // Widened to a double, the one real kind a preset file has; EncodeAs narrows it again on
        // reading, which gives back the same float.
        float real = 0;
        std::memcpy(&real, bytes, 4);
        made.type = PresetType::kDouble;
        made.real = real;
    } else if (size == 8) {
        made.type = PresetType::kDouble;
        std::memcpy(&made.real, bytes, 8);
    } else if (size == 4) {
        // Also taken for numbers without a row: the four bytes are kept as integer bits, whatever
        // they meant to the caller, and are read back as kDataUInt32.
        std::memcpy(&made.integer, bytes, 4);
    } else {
        made.type = PresetType::kBytes;
        made.bytes.assign(bytes, bytes + size);
    }
    const std::string key = std::to_string(id);
    // An existing entry is replaced whole, kind included, so no second entry with the same key
    // arises.
    if (PresetValue* stored = FindNumbered(preset, name, key); stored != nullptr) {
        *stored = std::move(made);
        return kVOk;
    }
    for (PresetComponent& one : preset.components) {
        if (one.name == name) {
            one.properties.push_back({key, std::move(made)});
            return kVOk;
        }
    }
    // Reached when the preset has no component of that name; one is added with this property as
    // its first.
    preset.components.push_back({name, {{key, std::move(made)}}});
    return kVOk;
}

VResult CPresetParser::Init() {
    loaded_ = false;
    preset_ = Preset();
    return kVOk;
}

// The port belongs to this call and closes when it returns, also when parsing fails.
VResult CPresetParser::LoadPreset(const char* windowsPath) {
    CFilePort port;
    if (const VResult result = port.Open(windowsPath, false); result != kVOk) return result;
    return LoadPreset(port);
}

VResult CPresetParser::LoadPreset(CPort& port) {
    // Read into a local first: after a failed load the parser keeps the preset it had, and loaded_
    // stays as it was.
    Preset read;
    const VResult result = ReadPreset(port, &read);
    if (result != kVOk) return result;
    preset_ = std::move(read);
    loaded_ = true;
    return kVOk;
}

// Finds a value by names and hands out a copy with its stored kind, without any conversion by the
// type table. With nothing loaded the preset has no components, so the answer is kVErrNotFound.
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

// Only the presence of a component of that name counts, even one without properties.
VResult CPresetParser::IsMediaPresent(uint32_t mediaType, bool* present) const {
    if (present == nullptr) return kVErrNullPointer;
    if (mediaType > 1) return kVErrOutOfRange;
    const char* name = mediaType == 1 ? "Video" : "Audio";
    *present = false;
    for (const PresetComponent& component : preset_.components) {
        if (component.name == name) *present = true;
    }
    return kVOk;
}

VResult CPresetParser::GetProperty(uint32_t component, uint32_t id, uint32_t* type, void* value,
                                   uint32_t* size) const {
    if (size == nullptr) return kVErrNullPointer;
    // The size is cleared so that a caller who looks at it alone sees no data.
    if (!loaded_) {
        *size = 0;
        return kVErrNotFound;
    }
    // The video codec's settings are its tree in the preset when the preset carries one.
    if (component == kComponentVideoCodec) {
        IVPresetReader* reader = CreatePresetReader(preset_);
        IVPropertyCollection* tree = nullptr;
        if (reader != nullptr && reader->GetComponentTree(1, &tree) == kVOk && tree != nullptr) {
            // Once a tree exists its answer is final: a setting missing there is not looked up
            // among the numbered properties. Those are used only when no tree could be had.
            const VResult result = GetCodecSetting(*tree, id, type, value, size);
            // The result is already in the caller's buffers, so both references taken here can go
            // before returning.
            tree->Release();
            reader->Release();
            return result;
        }
        if (reader != nullptr) reader->Release();
    }
    return GetNumberedProperty(preset_, component, id, type, value, size);
}

const std::string& CPresetParser::Instance(uint32_t slot) const {
    // Static because the function returns a reference, which must outlive the call. The other two
    // references lead into preset_, whose strings change with the next load or Init.
    static const std::string kNone;
    if (!loaded_) return kNone;
    if (slot == 4) return preset_.name;
    if (slot == 6) return preset_.description;
    return kNone;
}

} // namespace Tondrel
