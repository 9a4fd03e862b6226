// The writer's profile, stream configurations and metadata, with the small property set and the
// integer and text properties they carry. Not thread-safe: one thread drives a writer at a time.
#include "outside/encoder-framework/WriterObjects.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "outside/encoder-framework/CodecInfo.h"
#include "outside/encoder-framework/UnknownImpl.h"

namespace Tondrel {

namespace {

// The slots every property shares, for a property of one key and data type whose value bytes
// the derived class gives. Values are stored only through the derived class's own setter.
template <typename Interface, const _VGUID* Own>
class CWriterPropertyBase : public VUnknownImpl<Interface, Own> {
public:
    // Key and data type are fixed here for the object's life, since no slot changes them; a lookup
    // by key in a property set relies on that staying so.
    CWriterPropertyBase(uint32_t key, uint32_t type) : key_(key), type_(type) {}

    VResult GetLabel(char16_t* buffer, uint32_t* length) override {
        return CopyTextTwoCall(u"", buffer, length);
    }
    VResult GetHelp(char16_t* buffer, uint32_t* length) override {
        return CopyTextTwoCall(u"", buffer, length);
    }
    VResult GetKey(uint32_t* key) override { return Store(key, key_); }
    VResult GetParentKey(uint32_t* key) override { return Store(key, 0); }
    VResult GetDataType(uint32_t* type) override { return Store(type, type_); }
    // No separate default is kept, so a reader of the default gets the current value, even after a
    // setter has changed it.
    VResult GetDefaultData(void* buffer, uint32_t* length) override { return GetData(buffer, length); }
    // A null buffer asks for the size alone. A buffer that is too small gives kVErrOutOfRange and
    // leaves both it and *length untouched, so the caller learns the needed size from a
    // null-buffer call. On success *length becomes the bytes written: the text "Hi" needs 6, so 5
    // is refused and 100 comes back as 6.
    VResult GetData(void* buffer, uint32_t* length) override {
        if (length == nullptr) return kVErrNullPointer;
        // One snapshot serves both the size check and the copy, so the two cannot disagree.
        const std::vector<uint8_t> bytes = ValueBytes();
        if (buffer != nullptr) {
            if (*length < bytes.size()) return kVErrOutOfRange;
            if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
        }
        *length = uint32_t(bytes.size());
        return kVOk;
    }
    // Raw bytes are refused for both data types, so nothing has to check their size or terminator;
    // values change through SetValue, StoreValue or SetText.
    VResult SetData(const void*, uint32_t) override { return kVNotSupported; }
    VResult GetFlags(uint32_t* flags) override { return Store(flags, 0); }
    VResult GetAttribute(uint32_t attribute, uint32_t, uint32_t* value, uint32_t* size) override {
        // The attribute is checked before the pointers, so an unknown one gives kVAttributeUnknown
        // even when value or size is null. Attribute 1 reads as a 4-byte zero.
        if (attribute != 1) return kVAttributeUnknown;
        if (value == nullptr || size == nullptr) return kVErrNullPointer;
        *value = 0;
        *size = 4;
        return kVOk;
    }
    VResult Clone(IVProperty** copy) override {
        if (copy == nullptr) return kVErrNullPointer;
        *copy = nullptr;
        return kVNotSupported;
    }
    // No listener is ever held, which is why the setters below store a value without notifying
    // anyone.
    VResult SetListener(IVPropertyListener*) override { return kVNotSupported; }
    // Own is the interface id the derived class passed as template argument, so an integer
    // property answers kIID_IVIntegerProperty and a text property kIID_IVTextProperty.
    VResult GetIdentifier(_VGUID* identifier) override {
        if (identifier == nullptr) return kVErrNullPointer;
        *identifier = *Own;
        return kVOk;
    }
    VResult ResetToDefault() override { return kVNotSupported; }

protected:
    // Must give the complete value as GetData hands it out, including a text's terminator, because
    // GetData takes the size from this vector.
    virtual std::vector<uint8_t> ValueBytes() const = 0;
    static VResult Store(uint32_t* out, uint32_t value) {
        if (out == nullptr) return kVErrNullPointer;
        *out = value;
        return kVOk;
    }

private:
    uint32_t key_;
    uint32_t type_;
};

// A 32-bit value the writer was given; it has no range.
class CWriterIntegerProperty final : public CWriterPropertyBase<IVIntegerProperty, &kIID_IVIntegerProperty> {
public:
    CWriterIntegerProperty(uint32_t key, uint32_t value)
        : CWriterPropertyBase(key, kVUInt32), value_(value) {}
    // Minimum and maximum both read 0, which is no limit: SetValue does not compare against them,
    // and a width of 720 is held and returned unchanged.
    VResult GetMinimum(uint32_t* minimum) override { return Store(minimum, 0); }
    VResult GetMaximum(uint32_t* maximum) override { return Store(maximum, 0); }
    VResult GetValue(uint32_t* value) override { return Store(value, value_); }
    VResult SetValue(uint32_t value) override {
        value_ = value;
        return kVOk;
    }
    // Does nothing; the object's lifetime follows its reference count, so a caller still has to
    // release what it holds.
    void Destroy(uint32_t) override {}
    VResult StoreValue(uint32_t value) override { return SetValue(value); }

private:
    std::vector<uint8_t> ValueBytes() const override {
        std::vector<uint8_t> bytes(4);
        // Native byte order: 720 (0x2D0) becomes D0 02 00 00 on a little-endian machine.
        std::memcpy(bytes.data(), &value_, 4);
        return bytes;
    }
    uint32_t value_;
};

// A wide text that starts empty. GetText hands it out by the two-call rule, while GetData gives
// the same text as bytes with its terminator.
class CWriterTextProperty final : public CWriterPropertyBase<IVTextProperty, &kIID_IVTextProperty> {
public:
    explicit CWriterTextProperty(uint32_t key) : CWriterPropertyBase(key, kVDataText) {}
    VResult GetText(char16_t* buffer, uint32_t* length) override {
        return CopyTextTwoCall(text_, buffer, length);
    }
    VResult SetText(const char16_t* text) override {
        // The text is copied up to its first terminator, so the caller's buffer may go away
        // afterwards.
        text_ = text != nullptr ? std::u16string(text) : std::u16string();
        return kVOk;
    }

private:
    // The characters with their terminator, two bytes each in native order.
    std::vector<uint8_t> ValueBytes() const override {
        // The extra zeroed character is the terminator, so an empty text still gives 2 bytes and
        // "Title" gives 12.
        std::vector<uint8_t> bytes((text_.size() + 1) * 2, 0);
        if (!text_.empty()) std::memcpy(bytes.data(), text_.data(), text_.size() * 2);
        return bytes;
    }
    std::u16string text_;
};

// Properties in the order of adding, each held with one reference.
class CWriterPropertySet final : public VUnknownImpl<IVPropertyCollection, &kIID_IVPropertyCollection> {
public:
    VResult GetCount(uint32_t* count) override {
        if (count == nullptr) return kVErrNullPointer;
        *count = uint32_t(properties_.size());
        return kVOk;
    }
    VResult GetAt(uint32_t index, IVProperty** property) override {
        if (property == nullptr) return kVErrNullPointer;
        *property = nullptr;
        if (index >= properties_.size()) return kVErrOutOfRange;
        return Hand(properties_[index], property);
    }
    // Same scan and same result codes as FindByKeyAt, with the position left out.
    VResult FindByKey(uint32_t key, IVProperty** property) override {
        return FindByKeyAt(key, property, nullptr);
    }
    // Labels are not compared, so every label misses. The code here is kVErrNotFound, unlike the
    // kVErrEncoderLibrary of a missed key.
    VResult FindByLabel(const char16_t*, IVProperty** property) override {
        if (property == nullptr) return kVErrNullPointer;
        *property = nullptr;
        return kVErrNotFound;
    }
    VResult GetVersion(char16_t* buffer, uint32_t* length) override {
        return CopyTextTwoCall(u"", buffer, length);
    }
    void Destroy(uint32_t) override {}
    // Appends with a reference of the set's own, so the caller keeps and must release its own.
    // Adopt, by contrast, takes the caller's.
    VResult Add(IVProperty* property) override { return InsertAt(uint32_t(properties_.size()), property); }
    // Removes just the first property with the key; later ones with the same key stay.
    VResult RemoveByKey(uint32_t key) override {
        uint32_t position = 0;
        IVProperty* found = nullptr;
        if (const VResult result = FindByKeyAt(key, &found, &position); result != kVOk) return result;
        // The lookup's extra reference goes back at once. The set's own reference keeps the
        // property alive until RemoveAt drops it.
        found->Release();
        return RemoveAt(position);
    }
    VResult RemoveAt(uint32_t index) override {
        if (index >= properties_.size()) return kVErrOutOfRange;
        // Gives up the set's reference, which may destroy the property, then removes the pointer.
        // Later properties move down one index.
        properties_[index]->Release();
        properties_.erase(properties_.begin() + index);
        return kVOk;
    }
    VResult InsertAt(uint32_t index, IVProperty* property) override {
        if (property == nullptr) return kVErrNullPointer;
        property->AddRef();
        // An index past the end appends: with 2 properties held, index 9 inserts at position 2.
        // Keys are not checked for duplicates; a lookup then finds the one nearer the front.
        properties_.insert(properties_.begin() + std::min<size_t>(index, properties_.size()), property);
        return kVOk;
    }
    VResult NoOperation() override { return kVOk; }
    VResult SetVersion(const char16_t*) override { return kVOk; }
    // Scans in order and hands out the first match with a new reference. A miss sets *position to
    // the count, *property to null, and returns kVErrEncoderLibrary rather than kVErrNotFound, so
    // callers must test for that code or for anything but kVOk.
    VResult FindByKeyAt(uint32_t key, IVProperty** property, uint32_t* position) override {
        if (property == nullptr) return kVErrNullPointer;
        *property = nullptr;
        for (size_t i = 0; i < properties_.size(); ++i) {
            uint32_t held = 0;
            // A property that cannot tell its key is passed over instead of ending the search.
            if (properties_[i]->GetKey(&held) != kVOk || held != key) continue;
            if (position != nullptr) *position = uint32_t(i);
            return Hand(properties_[i], property);
        }
        if (position != nullptr) *position = uint32_t(properties_.size());
        return kVErrEncoderLibrary;
    }

    // Takes over the caller's one reference.
    void Adopt(IVProperty* property) { properties_.push_back(property); }

private:
    ~CWriterPropertySet() override {
        for (IVProperty* property : properties_) property->Release();
    }
    // Adds the reference the caller will own; without it the caller's Release would use up the
    // set's.
    static VResult Hand(IVProperty* property, IVProperty** out) {
        property->AddRef();
        *out = property;
        return kVOk;
    }
    // Each entry owns one reference, taken by InsertAt or handed over through Adopt, and given
    // back in RemoveAt or the destructor.
    std::vector<IVProperty*> properties_;
};

// Hands out the live set, not a copy, so a change made by one holder is seen by the others. The
// new reference lets the set outlive the stream or metadata object it came from.
VResult HandSet(CWriterPropertySet* set, IVPropertyCollection** out) {
    if (out == nullptr) return kVErrNullPointer;
    set->AddRef();
    *out = set;
    return kVOk;
}

// Ties one medium to the codec object that feeds it and to a property set of its own, which stays
// empty unless MakeWriterProfile fills it.
class CWriterStream final : public VUnknownImpl<IVWriterStream, &kIID_IVWriterStream> {
public:
    CWriterStream(uint32_t mediaType, IVCodecInfo* codec) : mediaType_(mediaType), codec_(codec) {
        if (codec_ != nullptr) codec_->AddRef();
    }
    VResult GetMediaType(uint32_t* mediaType) override {
        if (mediaType == nullptr) return kVErrNullPointer;
        *mediaType = mediaType_;
        return kVOk;
    }
    VResult Reserved4(void*) override { return kVNotSupported; }
    VResult Reserved5(void*) override { return kVNotSupported; }
    VResult Reserved6(void*) override { return kVNotSupported; }
    VResult GetCodec(IVCodecInfo** codec) override {
        if (codec == nullptr) return kVErrNullPointer;
        *codec = codec_;
        // *codec has already been set to null here, so the caller has nothing to release.
        if (codec_ == nullptr) return kVErrNotFound;
        codec_->AddRef();
        return kVOk;
    }
    VResult Reserved8(void*) override { return kVNotSupported; }
    VResult Reserved9(void*) override { return kVNotSupported; }
    VResult Reserved10(void*) override { return kVNotSupported; }
    VResult GetProperties(IVPropertyCollection** properties) override {
        return HandSet(properties_, properties);
    }

    // Lends the set without adding a reference, for filling it while the stream is being built;
    // the caller must not release it.
    CWriterPropertySet& Properties() { return *properties_; }

private:
    ~CWriterStream() override {
        properties_->Release();
        if (codec_ != nullptr) codec_->Release();
    }
    uint32_t mediaType_;
    IVCodecInfo* codec_;
    // The reference from creation is the stream's own and is released in its destructor.
    CWriterPropertySet* properties_ = new CWriterPropertySet;
};

// A name and an ordered list of streams. The list is filled through Adopt while the profile is
// built; the interface offers no way to change it.
class CWriterProfile final : public VUnknownImpl<IVWriterProfile, &kIID_IVWriterProfile> {
public:
    explicit CWriterProfile(std::u16string name) : name_(std::move(name)) {}
    VResult GetName(char16_t* buffer, uint32_t* length) override {
        return CopyTextTwoCall(name_, buffer, length);
    }
    VResult Reserved4(void*) override { return kVNotSupported; }
    VResult Reserved5(void*) override { return kVNotSupported; }
    VResult Reserved6(void*) override { return kVNotSupported; }
    VResult Reserved7(void*) override { return kVNotSupported; }
    VResult Reserved8(void*) override { return kVNotSupported; }
    VResult GetStream(uint32_t index, IVWriterStream** stream) override {
        if (stream == nullptr) return kVErrNullPointer;
        *stream = nullptr;
        // An index past the end is kVErrNotFound here, whereas the property set answers
        // kVErrOutOfRange.
        if (index >= streams_.size()) return kVErrNotFound;
        return Hand(streams_[index], stream);
    }
    VResult GetStreamCount(uint32_t* count) override {
        if (count == nullptr) return kVErrNullPointer;
        *count = uint32_t(streams_.size());
        return kVOk;
    }
    VResult Reserved11(void*) override { return kVNotSupported; }
    VResult Reserved12(void*) override { return kVNotSupported; }
    // Gives the first stream of the medium; *stream stays null when none matches.
    VResult GetStreamOfMedia(uint32_t mediaType, IVWriterStream** stream) override {
        if (stream == nullptr) return kVErrNullPointer;
        *stream = nullptr;
        for (CWriterStream* one : streams_) {
            uint32_t held = 0;
            if (one->GetMediaType(&held) == kVOk && held == mediaType) return Hand(one, stream);
        }
        return kVErrNotFound;
    }

    // Takes over the caller's one reference.
    void Adopt(CWriterStream* stream) { streams_.push_back(stream); }

private:
    ~CWriterProfile() override {
        for (CWriterStream* stream : streams_) stream->Release();
    }
    static VResult Hand(CWriterStream* stream, IVWriterStream** out) {
        stream->AddRef();
        *out = stream;
        return kVOk;
    }
    std::u16string name_;
    std::vector<CWriterStream*> streams_;
};

// Keeps two separate stores: the named items written by SetItem, and the title and author text
// properties. Writing to one does not show up in the other.
class CWriterMetadata final : public VUnknownImpl<IVWriterMetadata, &kIID_IVWriterMetadata> {
public:
    CWriterMetadata() {
        // Adopt takes over the reference from new, so no Release follows. Title is at index 0 and
        // author at index 1.
        properties_->Adopt(new CWriterTextProperty(kMetadataTitle));
        properties_->Adopt(new CWriterTextProperty(kMetadataAuthor));
    }
    VResult SetItem(const char16_t* name, uint32_t index, uint32_t type, const char16_t* value,
                    uint32_t length) override {
        // A null value is accepted with length 0 and stores an empty text.
        if (name == nullptr || (value == nullptr && length != 0)) return kVErrNullPointer;
        // Checked before any character of value is read; 0x10000 is still accepted, 0x10001 is
        // not.
        if (length > 0x10000) return kVErrOutOfRange;
        // The length includes the terminator, so "Ab" comes with 3 and the copy ends in a zero
        // character. The loop drops trailing zeros, leaving 2 characters; zeros inside the text
        // remain.
        std::u16string text(value != nullptr ? value : u"", length);
        while (!text.empty() && text.back() == u'\0') text.pop_back();
        for (Item& item : items_) {
            if (item.name == name) {
                // Replacing in place keeps the item's position, so numbers a caller uses with
                // GetItemName and GetItemValue stay valid. Names must match exactly, including
                // case.
                item = Item{name, index, type, std::move(text)};
                return kVOk;
            }
        }
        items_.push_back(Item{name, index, type, std::move(text)});
        return kVOk;
    }
    VResult GetItemCount(uint32_t* count) override {
        if (count == nullptr) return kVErrNullPointer;
        *count = uint32_t(items_.size());
        return kVOk;
    }
    VResult GetItemName(uint32_t item, char16_t* buffer, uint32_t* length) override {
        if (item >= items_.size()) return kVErrOutOfRange;
        return CopyTextTwoCall(items_[item].name, buffer, length);
    }
    // item is the position in order of first storing, below GetItemCount, and not the index passed
    // to SetItem.
    VResult GetItemValue(uint32_t item, char16_t* buffer, uint32_t* length, uint32_t* type) override {
        if (item >= items_.size()) return kVErrOutOfRange;
        // Written before the text is copied, so the type arrives whatever the copy returns; a null
        // type skips it.
        if (type != nullptr) *type = items_[item].type;
        return CopyTextTwoCall(items_[item].value, buffer, length);
    }
    VResult Reserved7(void*) override { return kVNotSupported; }
    VResult Reserved8(void*) override { return kVNotSupported; }
    VResult Reserved9(void*) override { return kVNotSupported; }
    VResult Reserved10(void*) override { return kVNotSupported; }
    VResult Reserved11(void*) override { return kVNotSupported; }
    VResult GetProperties(IVPropertyCollection** properties) override {
        return HandSet(properties_, properties);
    }

private:
    ~CWriterMetadata() override { properties_->Release(); }
    struct Item {
        std::u16string name;
        uint32_t index = 0;
        uint32_t type = 0;
        std::u16string value;
    };
    std::vector<Item> items_;
    CWriterPropertySet* properties_ = new CWriterPropertySet;
};

} // namespace

// Builds the profile with video ahead of audio, so audio has index 1 beside video but index 0
// alone. With neither codec the profile has a name and no streams.
IVWriterProfile* MakeWriterProfile(const WriterProfileInfo& info, IVCodecInfo* video, IVCodecInfo* audio) {
    auto* profile = new CWriterProfile(info.name);
    if (video != nullptr) {
        auto* stream = new CWriterStream(kMediaVideo, video);
        // A size the preset leaves out adds no property, so looking up its key misses instead of
        // reading 0. With 720 and 480 the set holds key 1 = 720, then key 2 = 480.
        if (info.width) stream->Properties().Adopt(new CWriterIntegerProperty(1, *info.width));
        if (info.height) stream->Properties().Adopt(new CWriterIntegerProperty(2, *info.height));
        profile->Adopt(stream);
    }
    // The audio stream's property set stays empty.
    if (audio != nullptr) profile->Adopt(new CWriterStream(kMediaAudio, audio));
    return profile;
}

IVWriterMetadata* MakeWriterMetadata() {
    return new CWriterMetadata;
}

} // namespace Tondrel
