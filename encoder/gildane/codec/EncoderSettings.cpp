// Filling the encoder library's settings record from the settings tree, and the library's settings
// ordinals.
#include "encoder/gildane/codec/EncoderSettings.h"

#include <cmath>

#include "outside/encoder-framework/Properties.h"
#include "outside/win32/Modules.h"

namespace gildane {

using namespace Tondrel;
namespace vz = vivezudadev;
namespace field = vivezudadev::field;

// Turns the property tree into the binary settings record that the encoder library works on.
// LoadEncoderCalls resolves the library's functions, and both record builders refuse to run
// without the defaults function. A key is looked up, read according to its data type, and written
// by FillFields over the defaults the library laid down for the video type and TV standard. A
// property that is absent or of an unexpected type reads as 0 instead of failing. The DVD check
// runs the same fill on a record of its own.
bool LoadEncoderCalls(void* module, EncoderCalls* calls) {
    if (calls == nullptr) return false;
    // The callback belongs to the caller and is not looked up in the module, so it must survive
    // the reset; QueryDvdCompliance passes it to checkSettings later.
    const vz::ResourceCallback callback = calls->resourceCallback;
    *calls = EncoderCalls{};
    calls->resourceCallback = callback;
    if (module == nullptr) return false;
    // Lookups go into a local set that is copied out only when all three succeed, so a module
    // lacking one ordinal leaves the caller with the reset state, not a half-filled set.
    EncoderCalls found;
    found.resourceCallback = callback;
    found.defaults = reinterpret_cast<vz::DefaultsFunction>(
        win32::GetProcAddress(module, win32::OrdinalArgument(vz::kOrdinalDefaults)));
    found.performance = reinterpret_cast<vz::PerformanceFunction>(
        win32::GetProcAddress(module, win32::OrdinalArgument(vz::kOrdinalPerformance)));
    found.checkSettings = reinterpret_cast<vz::CheckSettingsFunction>(
        win32::GetProcAddress(module, win32::OrdinalArgument(vz::kOrdinalCheckSettings)));
    if (found.defaults == nullptr || found.performance == nullptr || found.checkSettings == nullptr)
        return false;
    *calls = found;
    return true;
}

namespace {

// One reference to the property of the key and its data type, released at the end of the scope.
class KeyedProperty {
public:
    KeyedProperty(IVPropertyCollection* tree, uint32_t key) {
        if (tree == nullptr || tree->FindByKey(key, &property_) != kVOk || property_ == nullptr) {
            property_ = nullptr;
            return;
        }
        // A property that cannot tell its type counts as a group, which none of the readers
        // accept, so its value becomes 0.
        if (property_->GetDataType(&type_) != kVOk) type_ = kVGroup;
    }
    ~KeyedProperty() {
        if (property_ != nullptr) property_->Release();
    }
    // A copy would release the same single reference a second time in its destructor.
    KeyedProperty(const KeyedProperty&) = delete;
    KeyedProperty& operator=(const KeyedProperty&) = delete;

    uint32_t Type() const { return property_ == nullptr ? kVGroup : type_; }
    // The property as interface I (with its own reference, released by the caller), or null.
    template <typename I> I* As(const _VGUID& iid) {
        void* out = nullptr;
        if (property_ == nullptr || property_->QueryInterface(iid, &out) != kVOk) return nullptr;
        return static_cast<I*>(out);
    }

private:
    IVProperty* property_ = nullptr;
    uint32_t type_ = kVGroup;
};

// Calls read on the property as interface I and releases it; fallback when it is not one.
template <typename I, typename T, typename Read>
T ReadAs(KeyedProperty& keyed, const _VGUID& iid, T fallback, Read read) {
    // QueryInterface adds a reference separate from the one KeyedProperty holds, so it is released
    // here once the value has been read.
    I* kind = keyed.As<I>(iid);
    if (kind == nullptr) return fallback;
    T value = read(kind);
    kind->Release();
    return value;
}

bool IsIntegerType(uint32_t type) {
    return type == kVUInt8 || type == kVUInt16 || type == kVUInt32 || type == kVInt32;
}

uint32_t ListValueOf(KeyedProperty& keyed, uint32_t key) {
    if (keyed.Type() != kVChoiceList) return 0;
    const uint32_t value = ReadAs<IVListProperty>(keyed, kIID_IVListProperty, uint32_t{0}, [](auto* list) {
        uint32_t selected = 0;
        return list->GetSelectedValue(&selected) == kVOk ? selected : 0;
    });
    // For these two switches only item 1 counts as set; a selected value of 2, for instance, comes
    // back as 0. FillSettingsRecord relies on this when it narrows the value of key 32 to a byte.
    if (key == 31 || key == 32) return value == 1 ? 1 : 0;
    return value;
}

uint32_t IntegerOf(KeyedProperty& keyed, uint32_t) {
    if (!IsIntegerType(keyed.Type())) return 0;
    return ReadAs<IVIntegerProperty>(keyed, kIID_IVIntegerProperty, uint32_t{0}, [](auto* integer) {
        uint32_t value = 0;
        return integer->GetValue(&value) == kVOk ? value : 0;
    });
}

uint32_t ConstrainedOf(KeyedProperty& keyed, uint32_t) {
    if (keyed.Type() != kVEnumeratedInt) return 0;
    return ReadAs<IVEnumProperty>(keyed, kIID_IVEnumProperty, uint32_t{0}, [](auto* list) {
        uint32_t value = 0;
        return list->GetSelectedValue(&value) == kVOk ? value : 0;
    });
}

double RealOf(KeyedProperty& keyed, uint32_t) {
    if (keyed.Type() != kVFloat && keyed.Type() != kVDouble) return 0;
    return ReadAs<IVRealProperty>(keyed, kIID_IVRealProperty, 0.0, [](auto* real) {
        double value = 0, minimum = 0, maximum = 0;
        if (real->GetValue(&value) != kVOk) return 0.0;
        // Clamping needs both bounds and a real range between them. With bounds 2 and 8 a stored
        // 9.5 reads as 8, while equal bounds leave the value as it is.
        if (real->GetMinimum(&minimum) == kVOk && real->GetMaximum(&maximum) == kVOk && maximum > minimum) {
            if (value < minimum) value = minimum;
            if (value > maximum) value = maximum;
        }
        return value;
    });
}

uint8_t FlagOf(KeyedProperty& keyed, uint32_t) {
    if (keyed.Type() != kVBoolean) return 0;
    return ReadAs<IVBooleanProperty>(keyed, kIID_IVBooleanProperty, uint8_t{0}, [](auto* flag) {
        uint8_t value = 0;
        return flag->GetValue(&value) == kVOk ? value : uint8_t{0};
    });
}

// The reader of one kind over the property of the key.
template <typename T, T (*Of)(KeyedProperty&, uint32_t)> T ReadBy(IVPropertyCollection* tree, uint32_t key) {
    KeyedProperty keyed(tree, key);
    return Of(keyed, key);
}

} // namespace

uint32_t ReadListValue(IVPropertyCollection* tree, uint32_t key) {
    return ReadBy<uint32_t, ListValueOf>(tree, key);
}
uint32_t ReadInteger(IVPropertyCollection* tree, uint32_t key) {
    return ReadBy<uint32_t, IntegerOf>(tree, key);
}
uint32_t ReadConstrainedInteger(IVPropertyCollection* tree, uint32_t key) {
    return ReadBy<uint32_t, ConstrainedOf>(tree, key);
}
double ReadReal(IVPropertyCollection* tree, uint32_t key) {
    return ReadBy<double, RealOf>(tree, key);
}
uint8_t ReadFlag(IVPropertyCollection* tree, uint32_t key) {
    return ReadBy<uint8_t, FlagOf>(tree, key);
}

uint32_t ReadKeyValue(IVPropertyCollection* tree, uint32_t key) {
    // One lookup serves both the type test and the read, since the readers below take the same
    // KeyedProperty.
    KeyedProperty keyed(tree, key);
    switch (keyed.Type()) {
    case kVChoiceList:
        return ListValueOf(keyed, key);
    case kVEnumeratedInt:
        return ConstrainedOf(keyed, key);
    case kVBoolean:
        return FlagOf(keyed, key);
    case kVFloat:
    case kVDouble: {
        const double value = RealOf(keyed, key);
        // Converting a double outside the range of uint32_t is undefined, so such values,
        // negatives and NaN (which fails both comparisons) give 0. The fraction is dropped: 2.9
        // becomes 2.
        return value > 0 && value < 4294967296.0 ? static_cast<uint32_t>(value) : 0;
    }
    default:
        return IntegerOf(keyed, key);
    }
}

// Maps quality to a step m of 0.08, rounded to the nearest, then splits the steps over two modes.
// Quality 1 gives m = 0 and {1, 2}; 3 gives m = 25 and {1, 27}; 5 gives m = 50 and {0, 31}. The
// second number restarts at the switch: m = 29 yields {1, 31} and m = 30 yields {0, 11}.
Performance QualityToPerformance(double quality) {
    const int m = static_cast<int>(std::floor((quality - 1.0) * 12.5 + 0.5));
    if (m <= 29) return {1, static_cast<uint32_t>(m + 2)};
    return {0, static_cast<uint32_t>(m - 19)};
}

namespace {

// Frame rate by frame-rate code 1 to 8; 0 for another code.
double FrameRateOfCode(uint32_t code) {
    static constexpr double kRates[] = {23.976023976023978, 24, 25, 29.97, 29.97002997002997, 50, 59.94, 60};
    return code >= 1 && code <= 8 ? kRates[code - 1] : 0;
}

void FillFields(IVPropertyCollection* tree, uint32_t startFrame, vz::SettingsRecord& r) {
    const auto value = [tree](uint32_t key) { return ReadKeyValue(tree, key); };
    // The type comes from the record, not the tree, so the defaults call must have run before this
    // function.
    const uint32_t type = r.U32(field::kVideoType);
    const bool pal = ReadListValue(tree, 32) == 1;
    const bool mpeg1 = type == vz::kMpeg1 || type == vz::kVcd;
    const uint32_t rateItem = ReadListValue(tree, 3);
    // The list item packs two settings: the low 31 bits are the frame-rate code and the top bit is
    // drop frame. 0x80000004 means code 4 with drop frame, 4 alone means the same rate without it.
    const uint32_t rateCode = rateItem & 0x7FFFFFFFu;
    const bool film = rateCode == 1;
    const bool constant = ReadListValue(tree, 31) == 1;

    // Pulldown applies only to rate code 1. SVCD and DVD then force 2, MPEG-2 lets the user choose
    // through key 325, and the other types keep 0.
    uint32_t pulldown = 0;
    if (film && (type == vz::kSvcd || type == vz::kDvd))
        pulldown = 2;
    else if (film && type == vz::kMpeg2)
        pulldown = value(325);
    r.SetU32(field::kPulldown, pulldown);
    r.SetU32(field::kNFrames, value(410));
    r.SetU32(field::kMFrames, value(411));
    r.SetU32(field::kDropFrame, film ? 1 : rateItem >> 31);
    r.SetU32(field::kStartFrame, startFrame);
    r.SetU32(field::kClosedGopEvery, value(466));
    r.SetU32(field::kDeinterlace, value(465));
    r.SetU32(field::kIgnoreFrameInterval, value(470));
    // Only the three bits the tree controls are cleared; the other option bits keep the values
    // already in the record.
    uint32_t options =
        r.U32(field::kOptionBits) & ~(vz::kOptionAutoGop | vz::kOptionGopPlacement | vz::kOptionNoiseControl);
    if (value(476) != 0) options |= vz::kOptionAutoGop | vz::kOptionGopPlacement;
    if (value(477) == 1) options |= vz::kOptionNoiseControl;
    r.SetU32(field::kOptionBits, options);
    r.SetU32(field::kZero44, 0);
    // VCD ignores the user's choice in key 8 and takes a fixed code for its TV standard.
    r.SetU32(field::kAspectRatio, type == vz::kVcd ? (pal ? 8 : 12) : value(8));
    r.SetU32(field::kFrameRateCode, rateCode);
    // A code outside 1 to 8 leaves the frame rate that is already in the record.
    if (FrameRateOfCode(rateCode) != 0) r.SetF64(field::kFrameRate, FrameRateOfCode(rateCode));
    // The tree holds megabits per second and the record bits per second, so 6.5 becomes 6500000.
    // Constant mode fills only this rate and zeroes the maximum, target and minimum; variable mode
    // does the reverse.
    r.SetF64(field::kConstantBitrate, constant ? ReadReal(tree, 30) * 1000000.0 : 0.0);
    r.SetF64(field::kMaximumBitrate, constant ? 0.0 : ReadReal(tree, 9) * 1000000.0);
    r.SetU32(field::kVbvBufferSize, value(408));
    r.SetU32(field::kBitrateMode, constant ? 1 : 0);
    r.SetU32(field::kMacroblockQuantization, value(407));
    r.SetU32(field::kSequenceEndCode, value(434));
    r.SetU32(field::kProfile, value(315));
    r.SetU32(field::kLevel, value(316));
    const uint32_t programSequence = value(409);
    r.SetU32(field::kProgramSequence, programSequence);
    r.SetU32(field::kVideoFormat, value(318));
    r.SetU32(field::kColourPrimaries, value(319));
    r.SetU32(field::kTransfer, value(320));
    r.SetU32(field::kMatrix, value(412));
    r.SetU32(field::kDisplayWidth, value(468));
    r.SetU32(field::kDisplayHeight, value(469));
    r.SetU32(field::kWriteSde, value(317));
    r.SetU32(field::kIntraDcPrecision, value(417));
    r.SetU32(field::kFieldOrder, value(323));
    // Keys of the I, P and B rows in that order.
    static constexpr uint32_t kPrediction[] = {423, 425, 424};
    // The keys themselves run I, B, P, so the second and third entries are swapped on purpose;
    // computing them as first key plus i would exchange the P and B settings.
    static constexpr uint32_t kQuantScale[] = {427, 429, 428};
    static constexpr uint32_t kIntraVlc[] = {419, 421, 420};
    static constexpr uint32_t kAlternate[] = {431, 433, 432};
    static constexpr uint32_t kComplexity[] = {441, 443, 442};
    static constexpr uint32_t kFullness[] = {445, 447, 446};
    // Where this holds, all three picture types get frame prediction 1 and keys 423 to 425 are
    // ignored.
    const bool framePredicted =
        mpeg1 || programSequence == 1 || (film && (type == vz::kSvcd || type == vz::kDvd));
    for (size_t i = 0; i < 3; ++i) {
        r.SetU32(field::kFramePrediction + 4 * i, framePredicted ? 1 : value(kPrediction[i]));
        // These three settings exist only in MPEG-2 picture coding, so for MPEG-1 and VCD they are
        // 0 whatever the tree says. Each field is three adjacent 32-bit values, hence the step of
        // 4.
        r.SetU32(field::kQuantScaleType + 4 * i, mpeg1 ? 0 : value(kQuantScale[i]));
        r.SetU32(field::kIntraVlcFormat + 4 * i, mpeg1 ? 0 : value(kIntraVlc[i]));
        r.SetU32(field::kAlternateScan + 4 * i, mpeg1 ? 0 : value(kAlternate[i]));
    }
    r.SetU32(field::kProgressiveFrame, value(416));
    for (size_t i = 0; i < 3; ++i) {
        r.SetU32(field::kGlobalComplexity + 4 * i, value(kComplexity[i]));
        r.SetU32(field::kBufferFullness + 4 * i, value(kFullness[i]));
    }
    r.SetU32(field::kReaction, value(438));
    r.SetU32(field::kAverageActivity, value(439));
    r.SetU32(field::kVariableBitrate, constant ? 0 : 1);
    r.SetU32(field::kMinimumFramePercent, value(448));
    r.SetU32(field::kPadFramePercent, value(449));
    // Key 460 sits above a low bit that tells whether key 461 is set: 3 with 461 on gives 7, with
    // it off 6. Only eight bits are kept, so values of key 460 above 127 lose their high bits.
    r.SetU8(field::kMotionSearch, static_cast<uint8_t>(value(460) << 1 | (value(461) != 0 ? 1 : 0)));
    uint32_t userBlocks = value(324);
    // The disc formats fix this value; only the plain MPEG types follow key 324.
    if (type == vz::kVcd || type == vz::kDvd)
        userBlocks = 0;
    else if (type == vz::kSvcd)
        userBlocks = 1;
    r.SetU32(field::kSvcdUserBlocks, userBlocks);
    r.SetF64(field::kTargetBitrate, constant ? 0.0 : ReadReal(tree, 10) * 1000000.0);
    r.SetF64(field::kMinimumBitrate, constant ? 0.0 : ReadReal(tree, 11) * 1000000.0);
    r.SetU32(field::kRateControlMode, value(413));
    r.SetU32(field::kNoise, value(414));
    r.SetU32(field::kWidth, value(1));
    r.SetU32(field::kHeight, value(2));
}

} // namespace

VResult FillSettingsRecord(IVPropertyCollection* tree, const EncoderCalls& calls, uint32_t startFrame,
                           vz::SettingsRecord* record, FillOutcome* outcome) {
    if (tree == nullptr || record == nullptr) return kVErrNullPointer;
    if (calls.defaults == nullptr) return kVErrEncoderLibrary;
    // Work happens on a copy, and fields that neither the defaults nor FillFields write carry over
    // from the caller's record.
    vz::SettingsRecord filled = *record;
    const uint32_t type = ReadKeyValue(tree, 406);
    const uint32_t pal = ReadListValue(tree, 32);
    // Defaults go first because FillFields overwrites them with the tree's values; in the other
    // order the user's settings could be lost.
    calls.defaults(filled.Bytes(), type, pal);
    FillFields(tree, startFrame, filled);
    *record = filled;
    // The outcome is optional; the compliance check passes null because it needs only the record.
    if (outcome != nullptr) {
        outcome->performance = QualityToPerformance(ReadReal(tree, 5));
        outcome->passes = ReadKeyValue(tree, 27);
        outcome->pal = static_cast<uint8_t>(pal);
    }
    return kVOk;
}

VResult InitialSettingsRecord(const EncoderCalls& calls, vz::SettingsRecord* record) {
    if (record == nullptr) return kVErrNullPointer;
    if (calls.defaults == nullptr) return kVErrEncoderLibrary;
    calls.defaults(record->Bytes(), vz::kDvd, 0);
    // From here on the codec's own starting values replace the library's DVD defaults, without
    // consulting a tree.
    record->SetU32(field::kPadFramePercent, 90);
    record->SetU32(field::kClosedGopEvery, 1);
    record->SetU32(field::kNFrames, 15);
    // The bits are added to those the defaults set. FillFields later takes over the GOP placement
    // bit through key 476 but does not touch the scene bit.
    record->SetU32(field::kOptionBits,
                   record->U32(field::kOptionBits) | vz::kOptionSceneGop | vz::kOptionGopPlacement);
    // The codec starts at NTSC: 29.97 fps without drop frame.
    record->SetU32(field::kFrameRateCode, 4);
    record->SetU32(field::kDropFrame, 0);
    return kVOk;
}

// Call this after FillSettingsRecord, which writes both fields again from keys 434 and 448 and
// would undo the change.
void ApplyReencodeAdjustments(vz::SettingsRecord* record) {
    if (record == nullptr) return;
    record->SetU32(field::kSequenceEndCode, 0);
    record->SetU32(field::kMinimumFramePercent, 100);
}

VResult QueryDvdCompliance(IVPropertyCollection* tree, const EncoderCalls& calls, uint8_t* compliant) {
    // A null result pointer is answered with 1 here, unlike the kVErrNullPointer of the record
    // builders.
    if (compliant == nullptr) return 1;
    *compliant = 0;
    // The check is given the record just filled from the tree: the codec's kept record may be from
    // an earlier begin pass and would answer for settings the user has since changed.
    vz::SettingsRecord scratch;
    const VResult filled = FillSettingsRecord(tree, calls, 0, &scratch, nullptr);
    // The answer has already been set to 0, so a failed fill reports not compliant along with its
    // error.
    if (filled != kVOk) return filled;
    // Another video type, or a missing check function, answers 0 with kVOk. For DVD, check results
    // below kCheckErrorBase count as compliant.
    if (scratch.U32(field::kVideoType) == vz::kDvd && calls.checkSettings != nullptr &&
        calls.checkSettings(calls.resourceCallback, scratch.Bytes(), 0, 0) < vz::kCheckErrorBase)
        *compliant = 1;
    return kVOk;
}

} // namespace gildane
