// The preset reader and its read-only tree: one small property class per kind over the entries of
// the preset's tree component.
#include "outside/encoder-framework/PresetReader.h"

#include <cstring>
#include <new>
#include <string_view>

#include "outside/encoder-framework/UnknownImpl.h"
#include "outside/win32/files/WinPath.h"

namespace Tondrel {

namespace {

// Turns the tree component of a preset into property objects that a codec can query but not
// change. OpenPresetReader loads a file, CreatePresetReader wraps a copy of the preset, and
// GetComponentTree builds a new PresetTree from that copy on each call. On that path ReadEntry
// parses a stored entry into a TreeEntry and MakeProperty picks the property class from the
// entry's data type. The property classes rely on the byte widths ReadEntry gave the data, so the
// two must change together. Objects are reference counted, and a tree holds one reference to each
// of its properties.
VResult CopyWide(const std::u16string& text, char16_t* buffer, uint32_t* length) {
    if (length == nullptr) return kVErrNullPointer;
    *length = uint32_t(text.size() + 1);
    // The terminator is copied too, so "abc" reports 4 and copies 8 bytes. The incoming *length is
    // not read as a capacity: ask with a null buffer first, then pass one that holds the reported
    // count.
    if (buffer != nullptr) std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    return kVOk;
}

// One tree entry read from the preset.
struct TreeEntry {
    uint32_t key = 0;
    // Decides both the width of data and the property class that MakeProperty creates.
    uint32_t type = 0;
    std::vector<uint8_t> data; // the value as the property's data type holds it
    bool hasValue = false;     // lists: an item value was stored
    // Meaningful only when hasValue is set; it stays 0 for an item that has just a text.
    uint32_t value = 0;
    std::u16string text; // lists: the item text
};

// The slots every preset property shares; Interface is its kind's interface and Own its identifier.
template <typename Interface, const _VGUID* Own> class TreeProperty : public VUnknownImpl<Interface, Own> {
public:
    // The entry is taken over by value, so a property owns its bytes and text and points neither
    // into the preset nor into the tree.
    explicit TreeProperty(TreeEntry entry) : entry_(std::move(entry)) {}
    // Adds the common property interface to what the base class answers, so a caller holding a
    // kind's interface can get back to IVProperty.
    VResult QueryInterface(const _VGUID& iid, void** out) override {
        if (out != nullptr && iid == kIID_IVProperty) {
            *out = static_cast<IVProperty*>(this);
            // The pointer handed out carries a reference of its own, which the caller must
            // release.
            this->AddRef();
            return kVOk;
        }
        return VUnknownImpl<Interface, Own>::QueryInterface(iid, out);
    }
    VResult GetLabel(char16_t* buffer, uint32_t* length) override { return CopyWide(u"", buffer, length); }
    VResult GetHelp(char16_t* buffer, uint32_t* length) override { return CopyWide(u"", buffer, length); }
    VResult GetKey(uint32_t* key) override { return Give(key, entry_.key); }
    VResult GetParentKey(uint32_t* key) override { return Give(key, 0); }
    VResult GetDataType(uint32_t* type) override { return Give(type, entry_.type); }
    // An entry carries no separate default, so the stored value is answered for both.
    VResult GetDefaultData(void* buffer, uint32_t* length) override { return GetData(buffer, length); }
    // The length is in bytes and is set even without a buffer; it is not read as a capacity. For a
    // list the bytes are the selected index, not the item text.
    VResult GetData(void* buffer, uint32_t* length) override {
        if (length == nullptr) return kVErrNullPointer;
        *length = uint32_t(entry_.data.size());
        if (buffer != nullptr && !entry_.data.empty())
            std::memcpy(buffer, entry_.data.data(), entry_.data.size());
        return kVOk;
    }
    VResult SetData(const void*, uint32_t) override { return kVNotSupported; }
    VResult GetFlags(uint32_t* flags) override { return Give(flags, 9); }
    VResult GetAttribute(uint32_t, uint32_t, uint32_t*, uint32_t*) override { return kVAttributeUnknown; }
    VResult Clone(IVProperty** copy) override {
        if (copy != nullptr) *copy = nullptr;
        return kVNotSupported;
    }
    // Accepted without keeping the listener: the setters all refuse, so there is no change to
    // report.
    VResult SetListener(IVPropertyListener*) override { return kVOk; }
    VResult GetIdentifier(_VGUID* identifier) override {
        if (identifier != nullptr) *identifier = _VGUID{};
        return kVOk;
    }
    VResult ResetToDefault() override { return kVNotSupported; }

protected:
    static VResult Give(uint32_t* out, uint32_t value) {
        if (out == nullptr) return kVErrNullPointer;
        *out = value;
        return kVOk;
    }
    // Copies the first four bytes rather than casting the pointer, which keeps alignment and
    // aliasing rules. Data shorter than four bytes gives 0, and a stored int32 of -1 reads as
    // 4294967295.
    uint32_t U32() const {
        uint32_t value = 0;
        if (entry_.data.size() >= 4) std::memcpy(&value, entry_.data.data(), 4);
        return value;
    }
    TreeEntry entry_;
};

// A list of exactly one item, the one the preset had selected. Index 0 is therefore both the only
// valid index and the selected one.
class TreeList final : public TreeProperty<IVListProperty, &kIID_IVListProperty> {
public:
    using TreeProperty::TreeProperty;
    VResult GetCount(uint32_t* count) override { return Give(count, 1); }
    // The length here is in bytes without the terminator, unlike GetSelectedText, which counts
    // characters with it: "High" gives 8 here and 5 there. The copy does include the terminator,
    // so the buffer must hold 10 bytes for that text.
    VResult GetItem(uint32_t index, char16_t* buffer, uint32_t* length, uint32_t* value) override {
        if (index != 0) return kVErrOutOfRange;
        if (length == nullptr) return kVErrNotFound;
        *length = uint32_t(entry_.text.size() * 2);
        if (buffer != nullptr) std::memcpy(buffer, entry_.text.c_str(), (entry_.text.size() + 1) * 2);
        // An item without a stored value gives 0 here; only GetSelectedValue tells that apart from
        // a real 0.
        if (value != nullptr) *value = entry_.value;
        return kVOk;
    }
    VResult GetSelectedIndex(uint32_t* index) override { return Give(index, 0); }
    VResult GetSelectedText(char16_t* buffer, uint32_t* length) override {
        if (entry_.text.empty()) return kVErrNotFound;
        return CopyWide(entry_.text, buffer, length);
    }
    VResult SelectIndex(uint32_t) override { return kVNotSupported; }
    VResult SelectText(const char16_t*) override { return kVNotSupported; }
    VResult GetSelectedValue(uint32_t* value) override {
        // Lets a codec notice a preset that knows only the item's text and fall back to
        // GetSelectedText.
        if (!entry_.hasValue) return kVErrNotFound;
        return Give(value, entry_.value);
    }
    VResult SelectValue(uint32_t) override { return kVNotSupported; }
    void Destroy(uint32_t) override {}
};

// Like the list, an enumeration of one entry: the stored number is both item 0 and the selection,
// and the codec's other choices are not known here.
class TreeEnum final : public TreeProperty<IVEnumProperty, &kIID_IVEnumProperty> {
public:
    using TreeProperty::TreeProperty;
    VResult GetCount(uint32_t* count) override { return Give(count, 1); }
    VResult GetItem(uint32_t index, uint32_t* value) override {
        if (index != 0) return kVErrOutOfRange;
        return Give(value, U32());
    }
    VResult GetSelectedIndex(uint32_t* index) override { return Give(index, 0); }
    VResult GetSelectedValue(uint32_t* value) override { return Give(value, U32()); }
    VResult SelectIndex(uint32_t) override { return kVNotSupported; }
    VResult SelectValue(uint32_t) override { return kVNotSupported; }
    void Destroy(uint32_t) override {}
};

// Serves the integer types of every width and sign. The preset stores no limits, so the range
// answered is the full unsigned 32-bit one.
class TreeInteger final : public TreeProperty<IVIntegerProperty, &kIID_IVIntegerProperty> {
public:
    using TreeProperty::TreeProperty;
    VResult GetMinimum(uint32_t* minimum) override { return Give(minimum, 0); }
    VResult GetMaximum(uint32_t* maximum) override { return Give(maximum, 0xFFFFFFFFu); }
    VResult GetValue(uint32_t* value) override { return Give(value, U32()); }
    VResult SetValue(uint32_t) override { return kVNotSupported; }
    void Destroy(uint32_t) override {}
    VResult StoreValue(uint32_t) override { return kVNotSupported; }
};

class TreeReal final : public TreeProperty<IVRealProperty, &kIID_IVRealProperty> {
public:
    using TreeProperty::TreeProperty;
    // With no limits in the preset both bounds read 0, so they cannot be used to check the value.
    VResult GetMinimum(double* minimum) override { return GiveReal(minimum, 0); }
    VResult GetMaximum(double* maximum) override { return GiveReal(maximum, 0); }
    VResult GetValue(double* value) override {
        // The type tells the width: ReadEntry stored four bytes for kVFloat and eight for
        // kVDouble, and MakeProperty sends no other type here. Both come out as a double.
        if (entry_.type == kVFloat) {
            float single = 0;
            std::memcpy(&single, entry_.data.data(), 4);
            return GiveReal(value, single);
        }
        double stored = 0;
        std::memcpy(&stored, entry_.data.data(), 8);
        return GiveReal(value, stored);
    }
    VResult SetValue(double) override { return kVNotSupported; }
    VResult GetFormat(uint32_t* format) override { return Give(format, 2); }
    void Destroy(uint32_t) override {}
    VResult SetFormat(uint32_t) override { return kVNotSupported; }

private:
    static VResult GiveReal(double* out, double value) {
        if (out == nullptr) return kVErrNullPointer;
        *out = value;
        return kVOk;
    }
};

class TreeBoolean final : public TreeProperty<IVBooleanProperty, &kIID_IVBooleanProperty> {
public:
    using TreeProperty::TreeProperty;
    // ReadEntry has already reduced the byte to 0 or 1.
    VResult GetValue(uint8_t* value) override {
        if (value == nullptr) return kVErrNotFound;
        *value = entry_.data.empty() ? 0 : entry_.data[0];
        return kVOk;
    }
    VResult SetValue(uint8_t) override { return kVNotSupported; }
    void Destroy(uint32_t) override {}
    VResult StoreValue(uint8_t) override { return kVNotSupported; }
};

// Raw bytes answer only the common interface.
class TreeBytes final : public TreeProperty<IVProperty, &kIID_IVProperty> {
public:
    using TreeProperty::TreeProperty;
};

// Reads "<key>:<type>" and its value; false for an entry that does not read so.
bool ReadEntry(const PresetProperty& stored, TreeEntry* entry) {
    // Splits at the first colon and wants text on both sides. For "12:8" the colon is at 2, giving
    // key 12 and type 8, whereas "Version" has no colon and so never becomes a property.
    const size_t colon = stored.key.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == stored.key.size()) return false;
    try {
        size_t used = 0;
        entry->key = uint32_t(std::stoul(stored.key.substr(0, colon), &used));
        // std::stoul stops quietly at the first character that is no digit. Comparing the count it
        // used with the length of the part refuses a key such as "12x:8", where 2 characters are
        // used but the colon is at 3.
        if (used != colon) return false;
        entry->type = uint32_t(std::stoul(stored.key.substr(colon + 1), &used));
        if (used != stored.key.size() - colon - 1) return false;
    } catch (...) {
        // std::stoul throws on text without a number and on one too large; either way the entry is
        // just left out of the tree.
        return false;
    }
    const PresetValue& v = stored.value;
    const bool number = v.type == PresetType::kInt32 || v.type == PresetType::kDouble;
    // Real properties also accept a stored int32, widened here. For text or bytes this value means
    // nothing, and the number flag keeps it from being used.
    const double real = v.type == PresetType::kInt32 ? double(v.integer) : v.real;
    switch (entry->type) {
    case kVChoiceList: {
        if (v.type != PresetType::kText) return false;
        // Only the first equals sign separates, so the item text may contain more of them: "3=a=b"
        // gives value 3 and text "a=b".
        const size_t equals = v.text.find('=');
        if (equals == std::string::npos) return false;
        const std::string value = v.text.substr(0, equals);
        // An empty value part is valid and leaves hasValue false: "=High" is an item known by its
        // text alone.
        if (!value.empty()) {
            try {
                entry->value = uint32_t(std::stoul(value));
            } catch (...) {
                return false;
            }
            entry->hasValue = true;
        }
        entry->text = win32::detail::Utf8ToUtf16(v.text.substr(equals + 1));
        entry->data.assign(4, 0); // the selected index
        return true;
    }
    case kVBoolean:
        if (v.type != PresetType::kInt32) return false;
        // Any nonzero integer becomes 1, so a stored 5 reads as 1.
        entry->data.assign(1, v.integer != 0 ? 1 : 0);
        return true;
    case kVUInt8:
    case kVUInt16:
    case kVUInt32:
    case kVInt32:
    case kVEnumeratedInt: {
        if (v.type != PresetType::kInt32) return false;
        // The 8-bit and 16-bit types are held in four bytes as well, so GetData reports 4 for each
        // integer type and U32 finds its full width.
        entry->data.resize(4);
        std::memcpy(entry->data.data(), &v.integer, 4);
        return true;
    }
    case kVFloat: {
        if (!number) return false;
        // Narrowed before storing, so a double such as 0.1 comes back as the nearest float, not
        // the exact stored value.
        const float single = float(real);
        entry->data.resize(4);
        std::memcpy(entry->data.data(), &single, 4);
        return true;
    }
    case kVDouble:
        if (!number) return false;
        entry->data.resize(8);
        std::memcpy(entry->data.data(), &real, 8);
        return true;
    case kPresetRawBytes:
        if (v.type != PresetType::kBytes) return false;
        entry->data = v.bytes;
        return true;
    default:
        // Unknown types stop here. MakeProperty depends on this, because its default branch takes
        // whatever is left for an integer.
        return false;
    }
}

// Expects an entry that ReadEntry accepted. The result is null when the object cannot be
// allocated; otherwise its reference belongs to the caller.
IVProperty* MakeProperty(TreeEntry entry) {
    switch (entry.type) {
    case kVChoiceList:
        return new (std::nothrow) TreeList(std::move(entry));
    case kVEnumeratedInt:
        return new (std::nothrow) TreeEnum(std::move(entry));
    case kVBoolean:
        return new (std::nothrow) TreeBoolean(std::move(entry));
    case kVFloat:
    case kVDouble:
        return new (std::nothrow) TreeReal(std::move(entry));
    case kPresetRawBytes:
        return new (std::nothrow) TreeBytes(std::move(entry));
    default:
        return new (std::nothrow) TreeInteger(std::move(entry));
    }
}

class PresetTree final : public VUnknownImpl<IVPropertyCollection, &kIID_IVPropertyCollection> {
public:
    // Gives back only the tree's own references. A property a codec still holds keeps its copy of
    // the entry and stays usable after the tree is gone.
    ~PresetTree() override {
        for (IVProperty* property : properties_) property->Release();
    }
    // False means only that memory ran out. An unreadable entry counts as success, so one odd line
    // does not cost the codec the whole tree.
    bool Add(const PresetProperty& stored) {
        TreeEntry entry;
        if (!ReadEntry(stored, &entry)) return true;
        IVProperty* made = MakeProperty(std::move(entry));
        if (made == nullptr) return false;
        properties_.push_back(made);
        return true;
    }
    VResult GetCount(uint32_t* count) override {
        if (count == nullptr) return kVErrNullPointer;
        *count = uint32_t(properties_.size());
        return kVOk;
    }
    // The caller receives an added reference and must release it. For an index out of range
    // *property is left as it was.
    VResult GetAt(uint32_t index, IVProperty** property) override {
        if (property == nullptr) return kVErrNullPointer;
        if (index >= properties_.size()) return kVErrOutOfRange;
        *property = properties_[index];
        (*property)->AddRef();
        return kVOk;
    }
    VResult FindByKey(uint32_t key, IVProperty** property) override {
        return FindByKeyAt(key, property, nullptr);
    }
    VResult FindByLabel(const char16_t*, IVProperty** property) override {
        if (property != nullptr) *property = nullptr;
        return kVErrNotFound;
    }
    VResult GetVersion(char16_t* buffer, uint32_t* length) override { return CopyWide(u"", buffer, length); }
    void Destroy(uint32_t) override {}
    VResult Add(IVProperty*) override { return kVNotSupported; }
    VResult RemoveByKey(uint32_t) override { return kVNotSupported; }
    VResult RemoveAt(uint32_t) override { return kVNotSupported; }
    VResult InsertAt(uint32_t, IVProperty*) override { return kVNotSupported; }
    VResult NoOperation() override { return kVOk; }
    VResult SetVersion(const char16_t*) override { return kVNotSupported; }
    // Searches in preset order, so the first of several entries with the same key wins. A hit adds
    // a reference for the caller; a miss sets *property to null and *position to the number of
    // properties.
    VResult FindByKeyAt(uint32_t key, IVProperty** property, uint32_t* position) override {
        if (property == nullptr) return kVErrNullPointer;
        *property = nullptr;
        for (uint32_t i = 0; i < properties_.size(); ++i) {
            uint32_t own = 0;
            properties_[i]->GetKey(&own);
            if (own != key) continue;
            *property = properties_[i];
            (*property)->AddRef();
            if (position != nullptr) *position = i;
            return kVOk;
        }
        if (position != nullptr) *position = uint32_t(properties_.size());
        return kVErrEncoderLibrary;
    }

private:
    std::vector<IVProperty*> properties_;
};

// Keeps its own copy of the preset, so the caller may change or drop the original while the reader
// lives.
class PresetReader final : public VUnknownImpl<IVPresetReader, &kIID_IVPresetReader> {
public:
    explicit PresetReader(const Preset& preset) : preset_(preset) {}
    // Looks for the version among the tree's entries. The first "Version" entry holding text wins,
    // and one of another kind is passed over.
    VResult GetVersion(char16_t* buffer, uint32_t* length) override {
        const PresetComponent* tree = Tree();
        if (tree != nullptr) {
            for (const PresetProperty& property : tree->properties) {
                if (property.key == "Version" && property.value.type == PresetType::kText)
                    return CopyWide(win32::detail::Utf8ToUtf16(property.value.text), buffer, length);
            }
        }
        if (length != nullptr) *length = 0;
        return kVErrNotFound;
    }
    // Each call builds a separate tree, whose one reference passes to the caller. *out is cleared
    // first, so it is null after each later failure.
    VResult GetComponentTree(uint32_t component, IVPropertyCollection** out) override {
        if (out == nullptr) return kVErrNullPointer;
        *out = nullptr;
        if (component != 1) return kVErrOutOfRange;
        const PresetComponent* tree = Tree();
        if (tree == nullptr) return kVErrNotFound;
        auto* made = new (std::nothrow) PresetTree();
        if (made == nullptr) return kVErrNoMemory;
        for (const PresetProperty& property : tree->properties) {
            if (!made->Add(property)) {
                // Releasing the half-built tree also releases the properties already added to it.
                made->Release();
                return kVErrNoMemory;
            }
        }
        *out = made;
        return kVOk;
    }

private:
    // Takes the first component of that name. The pointer leads into preset_ and is valid as long
    // as the reader.
    const PresetComponent* Tree() const {
        for (const PresetComponent& component : preset_.components) {
            if (component.name == kPresetTreeComponent) return &component;
        }
        return nullptr;
    }
    Preset preset_;
};

} // namespace

// Makes the form ReadEntry splits again: key 12, value "3" and item "High" give "12:7" with the
// text "3=High". An equals sign in valueText would shift the split, so it must hold none.
PresetProperty PresetTreeList(uint32_t key, const std::string& valueText, const std::string& itemText) {
    return {std::to_string(key) + ":7", TextPresetValue(valueText + "=" + itemText)};
}

// Only the two real types keep a fraction; for the others 2.9 is cut to 2. The value must then fit
// an int32, as converting one outside that range is undefined.
PresetProperty PresetTreeNumber(uint32_t key, uint32_t dataType, double value) {
    const bool real = dataType == kVFloat || dataType == kVDouble;
    return {std::to_string(key) + ":" + std::to_string(dataType),
            real ? RealPresetValue(value) : IntegerPresetValue(int32_t(value))};
}

PresetProperty PresetTreeBytes(uint32_t key, const std::vector<uint8_t>& bytes) {
    PresetValue value;
    value.type = PresetType::kBytes;
    value.bytes = bytes;
    return {std::to_string(key) + ":" + std::to_string(kPresetRawBytes), value};
}

PresetProperty PresetTreeVersion(const std::string& version) {
    return {"Version", TextPresetValue(version)};
}

// Copying the preset can throw as well as the allocation, so both are caught and become null.
IVPresetReader* CreatePresetReader(const Preset& preset) {
    try {
        return new PresetReader(preset);
    } catch (...) {
        return nullptr;
    }
}

// After the null checks *reader is null unless the call succeeds. The reader copies the preset, so
// it needs neither the local preset nor the port, both of which end with this call.
VResult OpenPresetReader(const char* windowsPath, IVPresetReader** reader) {
    if (windowsPath == nullptr || reader == nullptr) return kVErrNullPointer;
    *reader = nullptr;
    CFilePort port;
    if (const VResult result = port.Open(windowsPath, false); result != kVOk) return result;
    Preset preset;
    if (const VResult result = ReadPreset(port, &preset); result != kVOk) return result;
    *reader = CreatePresetReader(preset);
    return *reader != nullptr ? kVOk : kVErrNoMemory;
}

} // namespace Tondrel
