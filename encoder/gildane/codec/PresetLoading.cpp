// Preset loading: the two key lists, the copy rule of each key kind in either layout, and the
// version text's number.
#include "encoder/gildane/codec/PresetLoading.h"

#include <charconv>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "outside/encoder-framework/PresetReader.h"

namespace gildane {

using namespace Tondrel;

namespace {

// Copies preset values key by key through typed property interfaces. LoadPresetTree picks one of
// two key lists from the version number, CopyKeys looks a key up in both trees, and CopyKey uses
// KindOfKey to choose the routine that reads the preset's property and writes the codec's. The
// order of a list is the order of the writes. A failure ends the run, and values written before it
// stay in the codec's tree.
constexpr uint32_t kNewerKeys[] = {
    406, 5,   32,  315, 316, 3,   1,   2,   8,   325, 31,  30,  9,   11,  10,  411, 410, 466, 409, 323, 407,
    408, 317, 412, 318, 468, 469, 319, 320, 415, 417, 419, 420, 421, 423, 424, 425, 427, 428, 429, 431, 432,
    433, 434, 324, 470, 438, 439, 441, 442, 416, 443, 445, 446, 447, 448, 465, 240, 27,  476, 477};
// Differs from the newer list in content and order: 449 and 472 appear only here, 416 and 477 only
// there, and 318 follows 468 and 469 here but precedes them there. The two cannot be folded into
// one table without changing the order of the setter calls.
constexpr uint32_t kOlderKeys[] = {
    406, 5,   32,  315, 316, 3,   1,   2,   8,   325, 31,  30,  9,   11,  10,  411, 410, 466, 409, 323, 407,
    408, 317, 412, 468, 469, 318, 319, 320, 415, 417, 419, 420, 421, 423, 424, 425, 427, 428, 429, 431, 432,
    433, 434, 324, 470, 438, 439, 441, 442, 443, 445, 446, 447, 448, 449, 472, 465, 240, 27,  476};

enum class CopyKind { kList, kQuality, kBitrate, kEnum, kBoolean, kInteger };

CopyKind KindOfKey(uint32_t key) {
    switch (key) {
    case 5:
        return CopyKind::kQuality;
    case 30:
    case 9:
    case 11:
    case 10:
        return CopyKind::kBitrate;
    case 411:
    case 410:
        return CopyKind::kEnum;
    case 476:
        return CopyKind::kBoolean;
    case 406:
    case 32:
    case 315:
    case 316:
    case 3:
    case 8:
    case 325:
    case 31:
    case 409:
    case 323:
    case 317:
    case 412:
    case 318:
    case 319:
    case 320:
    case 415:
    case 417:
    case 434:
    case 324:
    case 416:
    case 465:
    case 240:
    case 27:
    case 477:
        return CopyKind::kList;
    // Keys 419 to 433 are lists and whatever is left counts as an integer: 425 gives kList, 441
    // gives kInteger. A key added to the tables that is neither needs its own case, or it will be
    // asked for the wrong interface.
    default:
        return key >= 419 && key <= 433 ? CopyKind::kList : CopyKind::kInteger;
    }
}

// A property asked for as one kind's interface; released at the end of the scope.
template <typename Interface> class KindView {
public:
    // The cast from void* is right only when iid names the same interface as the template
    // argument, since nothing checks the pair. A refused query leaves p_ null, which callers test
    // through operator bool.
    KindView(IVProperty* property, const _VGUID& iid) {
        void* out = nullptr;
        if (property->QueryInterface(iid, &out) == kVOk) p_ = static_cast<Interface*>(out);
    }
    ~KindView() {
        if (p_ != nullptr) p_->Release();
    }
    // A copy would hold the same pointer without a reference of its own, and the two destructors
    // would release it twice.
    KindView(const KindView&) = delete;
    KindView& operator=(const KindView&) = delete;
    Interface* operator->() const { return p_; }
    Interface* Get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // A property of another kind than the key's is a value that cannot be had.
    VResult Status() const { return kVErrNotFound; }

private:
    Interface* p_ = nullptr;
};

uint32_t DataType(IVProperty* property) {
    // The call's status is not looked at, so a call that writes nothing gives the caller
    // 0xFFFFFFFF instead of an uninitialised value.
    uint32_t type = 0xFFFFFFFFu;
    property->GetDataType(&type);
    return type;
}

// The preset's value through the kind's getter into the codec's property through its setter.
template <typename Interface>
VResult CopyThrough(IVProperty* from, IVProperty* to, const _VGUID& iid, VResult (Interface::*get)(uint32_t*),
                    VResult (Interface::*set)(uint32_t)) {
    KindView<Interface> source(from, iid);
    KindView<Interface> target(to, iid);
    // Both interfaces are checked before a value is read, so a mismatch on either side leaves the
    // codec's property untouched.
    if (!source) return source.Status();
    if (!target) return target.Status();
    uint32_t value = 0;
    if (const VResult got = (source.Get()->*get)(&value); got != kVOk) return got;
    // The setter's own status is the result, so a value it refuses ends the copy in CopyKeys.
    return (target.Get()->*set)(value);
}

VResult CopyListByText(IVProperty* from, IVProperty* to) {
    KindView<IVListProperty> source(from, kIID_IVListProperty);
    KindView<IVListProperty> target(to, kIID_IVListProperty);
    if (!source) return source.Status();
    if (!target) return target.Status();
    uint32_t length = 0;
    // The first call, with a null buffer, only asks for the length; the second fills a buffer one
    // unit longer, which leaves room for a terminator.
    if (const VResult got = source->GetSelectedText(nullptr, &length); got != kVOk) return got;
    std::u16string text(length + 1, u'\0');
    if (const VResult got = source->GetSelectedText(text.data(), &length); got != kVOk) return got;
    text.resize(text.find(u'\0'));
    return target->SelectText(text.c_str());
}

VResult CopyBoolean(IVProperty* from, IVProperty* to) {
    KindView<IVBooleanProperty> target(to, kIID_IVBooleanProperty);
    if (!target) return target.Status();
    // A preset property of another kind is no error here: value stays 0 and is what the codec's
    // property receives.
    uint8_t value = 0;
    if (DataType(from) == kVBoolean) {
        KindView<IVBooleanProperty> source(from, kIID_IVBooleanProperty);
        if (!source) return source.Status();
        if (const VResult got = source->GetValue(&value); got != kVOk) return got;
    }
    return target->SetValue(value);
}

// The preset's real value as its kind holds it: 4 bytes of float or 8 of double.
VResult PresetReal(IVProperty* from, double* value) {
    uint32_t length = 0;
    if (const VResult got = from->GetData(nullptr, &length); got != kVOk) return got;
    std::vector<uint8_t> bytes(length);
    if (const VResult got = from->GetData(bytes.data(), &length); got != kVOk) return got;
    const uint32_t type = DataType(from);
    // Kind and byte count must agree before the bytes are read as a number. The copy goes through
    // memcpy because byte storage may not be read through a float or double pointer.
    if (type == kVFloat && length == 4) {
        float single = 0;
        std::memcpy(&single, bytes.data(), 4);
        *value = single;
        return kVOk;
    }
    if (type == kVDouble && length == 8) {
        std::memcpy(value, bytes.data(), 8);
        return kVOk;
    }
    return kVErrNotFound;
}

VResult CopyQuality(IVProperty* from, IVProperty* to, bool newer) {
    KindView<IVRealProperty> target(to, kIID_IVRealProperty);
    if (!target) return target.Status();
    double value = 0;
    if (newer) {
        if (const VResult got = PresetReal(from, &value); got != kVOk) return got;
        double minimum = 0;
        target->GetMinimum(&minimum);
        // Only the lower bound is applied. With the 1.0 to 5.0 range the settings tree gives key
        // 5, a preset's 0.4 becomes 1.0, while 6.0 reaches the setter unchanged.
        if (value < minimum) value = minimum;
    } else {
        KindView<IVRealProperty> source(from, kIID_IVRealProperty);
        if (!source) return source.Status();
        if (const VResult got = source->GetValue(&value); got != kVOk) return got;
    }
    return target->SetValue(value);
}

VResult CopyBitrate(IVProperty* from, IVProperty* to) {
    KindView<IVRealProperty> source(from, kIID_IVRealProperty);
    KindView<IVRealProperty> target(to, kIID_IVRealProperty);
    // Unlike the other kinds, a bit rate without the real interface on either side is passed over
    // as success, so the remaining keys are still copied.
    if (!source || !target) return kVOk;
    double value = 0, minimum = 0, maximum = 0;
    if (const VResult got = source->GetValue(&value); got != kVOk) return got;
    target->GetMinimum(&minimum);
    target->GetMaximum(&maximum);
    // An out-of-range rate is pulled to the nearer bound instead of being refused: 12 going into a
    // property that runs from 3 to 9 is stored as 9.
    if (value < minimum)
        value = minimum;
    else if (value > maximum)
        value = maximum;
    return target->SetValue(value);
}

// The older layout copies the bit rates' bytes as they are; a block whose length is not that of
// the codec property's data would be taken as a value it is not, so it is refused.
VResult CopyRawBytes(IVProperty* from, IVProperty* to) {
    uint32_t length = 0, own = 0;
    if (const VResult got = from->GetData(nullptr, &length); got != kVOk) return got;
    std::vector<uint8_t> bytes(length);
    if (const VResult got = from->GetData(bytes.data(), &length); got != kVOk) return got;
    to->GetData(nullptr, &own);
    // own stays 0 when the call writes nothing, and a zero length is refused too, so an empty
    // block never reaches SetData. A 4-byte value for an 8-byte property is refused in the same
    // way.
    if (length == 0 || length != own) return kVErrNotFound;
    return to->SetData(bytes.data(), length);
}

// The layout changes the route for lists, quality and bit rates only; enums, booleans and integers
// are copied alike in both.
VResult CopyKey(uint32_t key, IVProperty* from, IVProperty* to, bool newer) {
    switch (KindOfKey(key)) {
    case CopyKind::kList:
        return newer ? CopyThrough(from, to, kIID_IVListProperty, &IVListProperty::GetSelectedValue,
                                   &IVListProperty::SelectValue)
                     : CopyListByText(from, to);
    case CopyKind::kQuality:
        return CopyQuality(from, to, newer);
    case CopyKind::kBitrate:
        return newer ? CopyBitrate(from, to) : CopyRawBytes(from, to);
    case CopyKind::kEnum:
        return CopyThrough(from, to, kIID_IVEnumProperty, &IVEnumProperty::GetSelectedValue,
                           &IVEnumProperty::SelectValue);
    case CopyKind::kBoolean:
        return CopyBoolean(from, to);
    case CopyKind::kInteger:
        return CopyThrough(from, to, kIID_IVIntegerProperty, &IVIntegerProperty::GetValue,
                           &IVIntegerProperty::SetValue);
    }
    return kVOk;
}

VResult CopyKeys(IVPropertyCollection* preset, IVPropertyCollection* tree, const uint32_t* keys, size_t count,
                 bool newer) {
    for (size_t i = 0; i < count; ++i) {
        IVProperty* from = nullptr;
        if (preset->FindByKey(keys[i], &from) != kVOk || from == nullptr) continue;
        IVProperty* to = nullptr;
        VResult status = tree->FindByKey(keys[i], &to);
        // A lookup that succeeds with a null property leaves status at kVOk, so such a key is
        // passed over.
        if (status == kVOk && to != nullptr) status = CopyKey(keys[i], from, to, newer);
        // Both references are dropped before status is tested, so the early return below holds
        // none.
        if (to != nullptr) to->Release();
        from->Release();
        if (status != kVOk) return status;
    }
    return kVOk;
}

} // namespace

double PresetVersionNumber(const char16_t* text) {
    if (text == nullptr) return 0.0;
    std::string narrow;
    // Stops at the first unit outside ASCII. Without that test U+0131 would narrow to 0x31 and be
    // read as the digit 1.
    for (const char16_t* c = text; *c != u'\0' && *c < 0x80; ++c) narrow.push_back(char(*c));
    double value = 0.0;
    // from_chars ignores the locale and stops at the first character that does not fit, so "0.3.1"
    // gives 0.3. It skips no leading blanks, so " 0.3" is an error and gives 0.0.
    const auto [end, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
    (void)end;
    return error == std::errc() ? value : 0.0;
}

VResult LoadPresetTree(IVPropertyCollection* tree, IVUnknown* reader) {
    if (reader == nullptr || tree == nullptr) return kVErrNullPointer;
    void* out = nullptr;
    if (const VResult asked = reader->QueryInterface(kIID_IVPresetReader, &out); asked != kVOk) return asked;
    auto* presets = static_cast<IVPresetReader*>(out);
    VResult status = kVOk;
    try {
        // Stays 0.0 when the version cannot be had, which selects the older layout.
        double version = 0.0;
        uint32_t length = 0;
        if (presets->GetVersion(nullptr, &length) == kVOk && length > 0) {
            std::u16string text(length, u'\0');
            if (presets->GetVersion(text.data(), &length) == kVOk)
                version = PresetVersionNumber(text.c_str());
        }
        IVPropertyCollection* preset = nullptr;
        status = presets->GetComponentTree(1, &preset);
        if (status == kVOk && preset != nullptr) {
            // The text is compared as a decimal number, not part by part: "0.3" parses to the same
            // double as the literal and is newer, while "0.10" is 0.1 and therefore older.
            const bool newer = version >= 0.3;
            status = newer ? CopyKeys(preset, tree, kNewerKeys, std::size(kNewerKeys), true)
                           : CopyKeys(preset, tree, kOlderKeys, std::size(kOlderKeys), false);
            preset->Release();
        }
    } catch (...) {
        // The strings and vectors used on the way can throw; catching here keeps exceptions from
        // the caller and lets the reader's reference be released below.
        status = kVErrNoMemory;
    }
    presets->Release();
    return status;
}

} // namespace gildane
