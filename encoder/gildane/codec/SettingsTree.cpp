// Builds the settings tree of one format and television standard from the settings record, and
// registers the property-change handlers of its keys.
#include "encoder/gildane/codec/SettingsTree.h"

#include <string>

#include "encoder/gildane/properties/BooleanProperty.h"
#include "encoder/gildane/properties/ChoiceProperties.h"
#include "encoder/gildane/properties/NumericProperties.h"
#include "encoder/gildane/properties/PropertyCollection.h"
#include "outside/vivezudadev/EncoderLibrary.h"

namespace gildane {

using namespace Tondrel;
namespace vz = vivezudadev;
namespace field = vivezudadev::field;

namespace {

// Turns a settings record into typed properties under one root and registers change callbacks.
// BuildSettingsTree checks its pointers and runs a TreeBuilder, whose Build calls the section
// methods in turn. These choose items, ranges and flags from the video type and the record, and
// pass them to List, Enum, Integer, Real or Boolean, which create a property and give it to Add.
// The first failure ends the build, and properties added before it stay in the root.
// RegisterChangeHandlers works apart from the builder and replaces the registrations made earlier.
struct GroupRow {
    uint32_t key;
    uint32_t parent;
    uint32_t label;
    uint32_t help;
};

// The table's rows come from the included .def file, whose entries expand through the macro
// defined just above the include. The macro's argument order must match the members of GroupRow,
// as all four are plain integers and a swap would still compile.
constexpr GroupRow kGroupRows[] = {
#define GILDANE_GROUP(key, parent, label, help) {key, parent, label, help},
#include "encoder/gildane/codec/SettingsGroups.def"
#undef GILDANE_GROUP
};

// An item of a list: its value and the string identifier of its text.
struct Item {
    uint32_t value;
    uint32_t text;
};
// Item lists are vectors: a braced list assigned to a named list must outlive the statement.
using Items = std::vector<Item>;

// Rate code 4 with the top bit set, so that one list can offer code 4 twice, with and without drop
// frame, under distinct values.
constexpr uint32_t kDropFrameRate = 0x80000004u;
// Identifiers of the frame labels and of the help text of the B-frame search windows.
constexpr uint32_t kIFrame = 174, kPFrame = 178, kBFrame = 176;
constexpr uint32_t kSearchHelp = 259;

// In bits, 8 is common to the three, kShown adds bit 0, and kFixed adds bits 0 and 2. None is
// zero, which matters because Add takes zero to mean that the flags are left alone.
constexpr uint32_t kShown = 9, kFixed = 13, kHidden = 8;

// One build: the source, the strings and the root the properties go into.
class TreeBuilder {
public:
    // Keeps references to source and its record, so both must outlive the builder and the record
    // pointer must not be null. type_ is read through r_ and so has to stay declared after it.
    TreeBuilder(CPropertyCollection* root, IVStringTable* strings, const TreeSource& source, IVUnknown* owner)
        : root_(root), strings_(strings), source_(source), r_(*source.record), owner_(owner),
          type_(r_.U32(field::kVideoType)) {}

    VResult Build();

private:
    // A missing table or an unknown identifier gives an empty text, so absent strings do not stop
    // the build.
    std::string Text(uint32_t id) {
        const char* text = strings_ != nullptr ? strings_->GetString(id) : nullptr;
        return text != nullptr ? text : "";
    }
    // True for VCD as well; the code uses its negation for the MPEG-2 family, which is MPEG-2,
    // SVCD and DVD.
    bool Mpeg1() const { return type_ == vz::kMpeg1 || type_ == vz::kVcd; }
    bool Constant() const { return r_.U32(field::kBitrateMode) == 1; }
    uint32_t Bit(bool on, uint32_t yes, uint32_t no) const { return on ? yes : no; }

    // Each adds the property to the root, which then owns it; false when it cannot be made.
    bool Add(IVProperty* made, CProperty* core, uint32_t flags);
    bool Group(uint32_t key, uint32_t parent, const std::string& label, const std::string& help);
    bool List(uint32_t key, uint32_t parent, const std::string& label, const std::string& help,
              const Items& items, uint32_t value, uint32_t flags, CListProperty** out = nullptr);
    // Relies on the help text having the identifier right after the label's: key 32 uses 299 for
    // its label and 300 for its help. Where the texts must be composed, the overload taking
    // strings is used.
    bool List(uint32_t key, uint32_t parent, uint32_t label, const Items& items, uint32_t value,
              uint32_t flags) {
        return List(key, parent, Text(label), Text(label + 1), items, value, flags);
    }
    bool Enum(uint32_t key, uint32_t parent, uint32_t label, uint32_t first, uint32_t last, uint32_t value,
              uint32_t flags);
    bool Integer(uint32_t key, uint32_t parent, const std::string& label, const std::string& help,
                 uint32_t minimum, uint32_t maximum, uint32_t defaultValue, uint32_t value, uint32_t flags);
    // The value is passed as the default too, so the property's default is whatever the record
    // held when the tree was built.
    bool Integer(uint32_t key, uint32_t parent, uint32_t label, uint32_t minimum, uint32_t maximum,
                 uint32_t value, uint32_t flags) {
        return Integer(key, parent, Text(label), Text(label + 1), minimum, maximum, value, value, flags);
    }
    bool Real(uint32_t key, uint32_t parent, uint32_t label, double minimum, double maximum, double value,
              uint32_t flags, bool bitrate);
    bool Boolean(uint32_t key, uint32_t parent, uint32_t label, uint8_t value, uint32_t flags);
    // Three lists or integers of a per-frame group for I, P and B frames (keys in that order).
    std::string FrameLabel(uint32_t group, uint32_t frame) { return Text(group) + " - " + Text(frame); }

    bool Groups();
    bool Picture();
    bool Bitrates();
    bool Gop();
    bool Display();
    bool Coding();
    bool RateControl();
    bool MotionVectors();
    bool Search();

    CPropertyCollection* root_;
    IVStringTable* strings_;
    const TreeSource& source_;
    const vz::SettingsRecord& r_;
    IVUnknown* owner_;
    uint32_t type_;
};

bool TreeBuilder::Add(IVProperty* made, CProperty* core, uint32_t flags) {
    if (made == nullptr) return false;
    // Flags go on before the property joins the root; 0, which groups pass, keeps those it was
    // created with.
    if (flags != 0) core->SetFlags(flags);
    if (root_->Add(made) != kVOk) {
        made->Release();
        return false;
    }
    // Gives up the creation reference. The root's own hold is what keeps the list pointer in
    // Picture usable after this.
    made->Release();
    return true;
}

// A group is a bare CProperty, so the same object serves as property and as core. Groups also go
// straight into the root: nesting is expressed by the parent key alone.
bool TreeBuilder::Group(uint32_t key, uint32_t parent, const std::string& label, const std::string& help) {
    CProperty* core = CProperty::Create(owner_, nullptr);
    if (core == nullptr) return false;
    LabelCore(core, label.c_str(), help.c_str(), parent, key, kVGroup);
    return Add(core, core, 0);
}

bool TreeBuilder::List(uint32_t key, uint32_t parent, const std::string& label, const std::string& help,
                       const Items& items, uint32_t value, uint32_t flags, CListProperty** out) {
    CListProperty* list = CListProperty::Create(label.c_str(), help.c_str(), parent, key, owner_, nullptr);
    if (list == nullptr) return false;
    for (const Item& item : items) {
        // The list is not in the root yet, so a failure has to release it here.
        if (list->AddItem(Text(item.text).c_str(), item.value) != kVOk) {
            list->Release();
            return false;
        }
    }
    // A record value that is not among the format's items leaves the first item selected.
    if (items.size() != 0) (void)list->StoreValue(value);
    // Set before Add runs, so the pointer may be used only when List returns true; a failed Add
    // has already released the object.
    if (out != nullptr) *out = list;
    return Add(list, list->Core(), flags);
}

bool TreeBuilder::Enum(uint32_t key, uint32_t parent, uint32_t label, uint32_t first, uint32_t last,
                       uint32_t value, uint32_t flags) {
    CEnumProperty* list =
        CEnumProperty::Create(Text(label).c_str(), Text(label + 1).c_str(), parent, key, owner_, nullptr);
    if (list == nullptr) return false;
    // Adds every value from first to last, both included. Items carry no text, only their number.
    for (uint32_t v = first; v <= last; ++v) {
        if (list->AddItem(v) != kVOk) {
            list->Release();
            return false;
        }
    }
    (void)list->StoreValue(value);
    return Add(list, list->Core(), flags);
}

bool TreeBuilder::Integer(uint32_t key, uint32_t parent, const std::string& label, const std::string& help,
                          uint32_t minimum, uint32_t maximum, uint32_t defaultValue, uint32_t value,
                          uint32_t flags) {
    // Create wants default and value ahead of the bounds, whereas this method takes the bounds
    // first; all four are uint32_t, so a mix-up would compile silently.
    CIntegerProperty* made = CIntegerProperty::Create(label.c_str(), help.c_str(), parent, key, kVUInt32,
                                                      defaultValue, value, minimum, maximum, owner_, nullptr);
    if (made == nullptr) return false;
    return Add(made, made->Core(), flags);
}

bool TreeBuilder::Real(uint32_t key, uint32_t parent, uint32_t label, double minimum, double maximum,
                       double value, uint32_t flags, bool bitrate) {
    CRealProperty* made = CRealProperty::Create(Text(label).c_str(), Text(label + 1).c_str(), parent, key,
                                                kVFloat, value, value, minimum, maximum, owner_, nullptr);
    if (made == nullptr) return false;
    // True for the four bit rates, keys 30, 10, 9 and 11; the quality value, key 5, keeps the
    // format it was created with.
    if (bitrate) {
        made->SetFormat(4);
        made->Core()->SetAttribute1(2);
    }
    return Add(made, made->Core(), flags);
}

bool TreeBuilder::Boolean(uint32_t key, uint32_t parent, uint32_t label, uint8_t value, uint32_t flags) {
    CBooleanProperty* made = CBooleanProperty::Create(Text(label).c_str(), Text(label + 1).c_str(), parent,
                                                      key, value, value, owner_, nullptr);
    if (made == nullptr) return false;
    return Add(made, made->Core(), flags);
}

bool TreeBuilder::Groups() {
    for (const GroupRow& row : kGroupRows)
        if (!Group(row.key, row.parent, Text(row.label), Text(row.help))) return false;
    // Makes groups 5002 to 5008 under 454, one for each possible B frame. MotionVectors names the
    // same 5001 + k as parent, so the two formulas must change together.
    for (uint32_t k = 1; k <= 7; ++k) {
        const std::string n = " " + std::to_string(k);
        if (!Group(5001 + k, 454, Text(256) + n, Text(257) + n)) return false;
    }
    return true;
}

// Frame Rate hook: the framework's wide text renames the selected item of key 3.
VResult RenameSelectedRate(uintptr_t argument, uintptr_t userData) {
    auto* list = reinterpret_cast<CListProperty*>(userData);
    uint32_t key = 0;
    // userData must be the CListProperty pointer given to SetCallback in Picture. Any list whose
    // key is not 3 is left alone and reported as success.
    if (list == nullptr || list->GetKey(&key) != kVOk || key != 3) return kVOk;
    return list->ReplaceSelectedText(reinterpret_cast<const char16_t*>(argument));
}

bool TreeBuilder::Picture() {
    const bool pal = source_.pal != 0;
    const bool m2 = type_ == vz::kMpeg2;
    // The selected value is the one TreeFormat and BlockFitsTree read back through key 406, so the
    // item values must stay equal to the record's video types.
    if (!List(406, 0, 3, {{0, 55}, {1, 56}, {2, 57}, {3, 58}, {4, 59}}, type_, kFixed)) return false;
    if (!Real(5, 0, 313, 1.0, 5.0, QualityShown(source_.online, source_.level), kShown, false)) return false;
    // Here pal is an item value and not just a flag, so it has to be 0 or 1 to select the matching
    // entry.
    if (!List(32, 0, 299, {{0, 301}, {1, 302}}, source_.pal, kShown)) return false;

    // This pair remains for SVCD and DVD, the types that no branch below replaces.
    Items aspect = {{2, 79}, {3, 80}};
    if (type_ == vz::kMpeg1)
        aspect = {{1, 62}, {2, 63}, {3, 64},  {4, 65},  {5, 66},  {6, 67},  {7, 68},
                  {8, 69}, {9, 70}, {10, 71}, {11, 72}, {12, 73}, {13, 74}, {14, 75}};
    else if (type_ == vz::kVcd && pal)
        aspect = {{8, 69}};
    else if (type_ == vz::kVcd)
        aspect = {{12, 73}};
    else if (m2)
        aspect = {{1, 78}, {2, 79}, {3, 80}, {4, 81}};
    if (!List(8, 0, 5, aspect, r_.U32(field::kAspectRatio), kShown)) return false;

    // The size is not taken from the record but from type and standard: a PAL SVCD gets 480 x 576,
    // an NTSC DVD 720 x 480, and MPEG-2 a hidden 160 x 120. The editable case is MPEG-1 alone.
    const uint32_t sizeFlags = type_ == vz::kMpeg1 ? kShown : m2 ? kHidden : kFixed;
    const uint32_t width = m2 ? 160 : type_ == vz::kSvcd ? 480 : 720;
    const uint32_t height = m2 ? 120 : pal ? 576 : 480;
    if (!Integer(1, 0, Text(324), Text(325), 16, 2000, 160, width, sizeFlags)) return false;
    if (!Integer(2, 0, Text(326), Text(327), 16, 2000, 120, height, sizeFlags)) return false;

    const uint32_t level = r_.U32(field::kLevel);
    // This base set serves MPEG-1 and those MPEG-2 levels that do not get codes 6 to 8. VCD, SVCD
    // and DVD are narrowed further to what their television standard offers.
    Items rates = {{1, 84}, {2, 85}, {3, 86}, {4, 88}, {kDropFrameRate, 87}, {5, 89}};
    if (m2 && (level == 4 || level == 6))
        rates = {{1, 84}, {2, 85}, {3, 86}, {4, 88}, {kDropFrameRate, 87},
                 {5, 89}, {6, 90}, {7, 91}, {8, 92}};
    else if (type_ == vz::kVcd)
        rates = pal ? Items{{3, 86}} : Items{{4, 88}, {kDropFrameRate, 87}};
    else if (type_ == vz::kSvcd || type_ == vz::kDvd)
        rates = pal ? Items{{3, 86}} : Items{{1, 84}, {4, 88}, {kDropFrameRate, 87}};
    const uint32_t rateCode = r_.U32(field::kFrameRateCode);
    // Drop frame counts only together with code 4: code 4 with the flag at 1 selects 0x80000004,
    // while code 5 with the same flag stays 5.
    const uint32_t rateValue = rateCode == 4 && r_.U32(field::kDropFrame) == 1 ? kDropFrameRate : rateCode;
    CListProperty* rate = nullptr;
    if (!List(3, 0, Text(7), Text(8), rates, rateValue, kShown, &rate)) return false;
    // The hook keeps the list's bare address and no reference is added here, which holds because
    // the hook is reached through that same list's core.
    rate->Core()->Hook()->SetCallback(RenameSelectedRate, reinterpret_cast<uintptr_t>(rate));

    const bool mpeg2Family = !Mpeg1();
    // Pulldown is shown only for rate codes 1 and 2 in the MPEG-2 family. Otherwise the property
    // still exists, hidden, so lookups by key find it.
    const bool film = rateCode == 1 || rateCode == 2;
    if (!List(325, 0, 266, {{0, 268}, {1, 269}, {2, 270}}, r_.U32(field::kPulldown),
              Bit(mpeg2Family && film, kShown, kHidden)))
        return false;

    const uint32_t profile = r_.U32(field::kProfile);
    // Stays empty for MPEG-1 and VCD. List then skips selecting a value and adds a hidden list
    // without items.
    Items profiles;
    if (m2)
        profiles = {{1, 96}, {4, 99}, {5, 100}};
    else if (type_ == vz::kSvcd)
        profiles = {{4, 99}};
    else if (type_ == vz::kDvd)
        profiles = {{4, 99}, {5, 100}};
    if (!List(315, 0, 35, profiles, profile, Bit(mpeg2Family, kShown, kHidden))) return false;
    // The choice of levels depends on the profile: MPEG-2 with profile 1 offers 4, 6 and 8, and
    // profile 4 adds 10. Any other MPEG-2 profile, SVCD and DVD get level 8 alone.
    Items levels;
    if (m2 && profile == 1)
        levels = {{4, 102}, {6, 103}, {8, 104}};
    else if (m2 && profile == 4)
        levels = {{4, 102}, {6, 103}, {8, 104}, {10, 105}};
    else if (mpeg2Family)
        levels = {{8, 104}};
    if (!List(316, 0, 37, levels, level, Bit(mpeg2Family, kShown, kHidden))) return false;

    const uint32_t sequence = r_.U32(field::kProgramSequence);
    if (!List(409, 436, 23, mpeg2Family ? Items{{0, 107}, {1, 108}} : Items{{1, 108}},
              mpeg2Family ? sequence : 1, Bit(mpeg2Family, kShown, kHidden)))
        return false;
    // Field order is offered only without pulldown and with sequence 0. The list puts 1 before 0,
    // so 1 is what a record value outside both leaves selected.
    const bool fieldOrderShown = mpeg2Family && r_.U32(field::kPulldown) == 0 && sequence == 0;
    return List(323, 436, 51, {{1, 145}, {0, 144}}, r_.U32(field::kFieldOrder),
                Bit(fieldOrderShown, kShown, kHidden));
}

bool TreeBuilder::Bitrates() {
    // Constant and variable rate properties are all created whatever the mode; the mode only
    // decides which of them are visible.
    const bool constant = Constant();
    if (!List(31, 0, 9, type_ == vz::kVcd ? Items{{1, 94}} : Items{{1, 94}, {0, 95}},
              r_.U32(field::kBitrateMode), kShown))
        return false;
    if (!List(27, 0, 297, {{1, 315}, {2, 316}}, source_.passes, Bit(constant, kHidden, kShown))) return false;
    // These limits stand for MPEG-1 and are narrowed below. DVD is the one type whose lower bound
    // differs by mode: 3 for constant and 1.5 for variable rates.
    double low = 0.192, high = 14, variableLow = 0.192;
    if (type_ == vz::kVcd) {
        low = variableLow = 1.14;
        high = 1.151929;
    } else if (type_ == vz::kMpeg2) {
        const uint32_t level = r_.U32(field::kLevel);
        // For MPEG-2 the ceiling follows the level: level 4 allows 80, level 6 allows 60, level 10
        // only 4, and the rest 14.
        high = level == 4 ? 80 : level == 6 ? 60 : level == 10 ? 4 : 14;
    } else if (type_ == vz::kSvcd) {
        high = 2.646848;
    } else if (type_ == vz::kDvd) {
        low = 3;
        variableLow = 1.5;
        high = 9;
    }
    const uint32_t constantFlags = Bit(constant, kShown, kHidden);
    const uint32_t variableFlags = Bit(constant, kHidden, kShown);
    // The record's rates are divided by 1e6 to match the units of the bounds, so 6000000 becomes
    // 6.0.
    return Real(30, 463, 11, low, high, r_.F64(field::kConstantBitrate) / 1e6, constantFlags, true) &&
           Real(10, 464, 15, variableLow, high, r_.F64(field::kTargetBitrate) / 1e6, variableFlags, true) &&
           Real(9, 464, 13, variableLow, high, r_.F64(field::kMaximumBitrate) / 1e6, variableFlags, true) &&
           Real(11, 464, 17, variableLow, high, r_.F64(field::kMinimumBitrate) / 1e6, variableFlags, true);
}

bool TreeBuilder::Gop() {
    // VCD and SVCD cut the first range to 1 to 3. DVD uses 2 to 8 for it and 8 to 15 (PAL) or 8 to
    // 18 (NTSC) for the second. Enum makes one item for each number in a range.
    uint32_t mFirst = 1, mLast = 8, nLast = 32, nFirst = 1;
    if (type_ == vz::kVcd || type_ == vz::kSvcd) mLast = 3;
    if (type_ == vz::kDvd) {
        mFirst = 2;
        nFirst = 8;
        nLast = source_.pal != 0 ? 15 : 18;
    }
    if (!Enum(411, 462, 27, mFirst, mLast, r_.U32(field::kMFrames), kShown)) return false;
    if (!Enum(410, 462, 25, nFirst, nLast, r_.U32(field::kNFrames), kShown)) return false;
    if (!Integer(466, 462, 287, 0, 4095, r_.U32(field::kClosedGopEvery), kShown)) return false;
    if (!Integer(407, 0, 19, 1, 31, r_.U32(field::kMacroblockQuantization), kShown)) return false;
    // The buffer range collapses to one value where the format leaves no choice: 20 for MPEG-1 and
    // VCD, 112 for SVCD and DVD. MPEG-2 runs from 10 to a ceiling set by its level, for example
    // 597 at level 4.
    uint32_t vbvLow = 10, vbvHigh = 112;
    if (Mpeg1()) {
        vbvLow = vbvHigh = 20;
    } else if (type_ == vz::kSvcd || type_ == vz::kDvd) {
        vbvLow = 112;
    } else {
        const uint32_t level = r_.U32(field::kLevel);
        vbvHigh = level == 4 ? 597 : level == 6 ? 448 : level == 10 ? 29 : 112;
    }
    const bool vbvShown = type_ == vz::kMpeg1 || type_ == vz::kMpeg2;
    if (!Integer(408, 436, 21, vbvLow, vbvHigh, r_.U32(field::kVbvBufferSize), Bit(vbvShown, kShown, kFixed)))
        return false;
    if (!List(413, 463, 31, {{0, 140}, {1, 141}, {128, 142}}, r_.U32(field::kRateControlMode),
              Bit(Constant(), kFixed, kHidden)))
        return false;
    // One bit of the option word is turned into 0 or 1, because the list's items have those values
    // and the bare mask result might match neither.
    const uint32_t noiseControl = (r_.U32(field::kOptionBits) & vz::kOptionNoiseControl) != 0 ? 1 : 0;
    if (!List(477, 0, Text(320), Text(321), {{0, 322}, {1, 323}}, noiseControl, kShown)) return false;
    return Integer(414, 0, 33, 0, 31, r_.U32(field::kNoise), kFixed);
}

bool TreeBuilder::Display() {
    const bool mpeg2Family = !Mpeg1();
    const bool dvd = type_ == vz::kDvd;
    const bool pal = source_.pal != 0;
    // Shared by the properties below that depend on key 317: they are visible only in the MPEG-2
    // family with that setting on, and are created hidden otherwise.
    const uint32_t sdeFlags = Bit(mpeg2Family && r_.U32(field::kWriteSde) != 0, kShown, kHidden);
    if (!List(317, 436, 39, {{0, 110}, {1, 111}}, r_.U32(field::kWriteSde),
              Bit(mpeg2Family, kShown, kHidden)))
        return false;
    if (!List(318, 436, 41, {{0, 112}, {1, 113}, {2, 114}, {3, 115}, {4, 116}, {5, 117}},
              r_.U32(field::kVideoFormat), sdeFlags))
        return false;
    if (!Integer(468, 467, 291, 2, 16383, r_.U32(field::kDisplayWidth), sdeFlags)) return false;
    if (!Integer(469, 467, 293, 2, 16383, r_.U32(field::kDisplayHeight), sdeFlags)) return false;
    if (!List(412, 0, 29,
              dvd ? Items{{5, 135}, {6, 136}}
                  : Items{{1, 132}, {2, 133}, {4, 134}, {5, 135}, {6, 136}, {7, 137}},
              r_.U32(field::kMatrix), sdeFlags))
        return false;
    Items primaries = {{1, 118}, {2, 119}, {4, 120}, {5, 121}, {6, 122}, {7, 123}};
    Items transfer = {{1, 124}, {2, 125}, {4, 126}, {5, 127}, {6, 128}, {7, 129}, {8, 130}};
    // DVD narrows both lists by standard, leaving a single choice for PAL (5) and two for NTSC (4
    // and 6).
    if (dvd && pal) {
        primaries = {{5, 121}};
        transfer = {{5, 127}};
    } else if (dvd) {
        primaries = {{4, 120}, {6, 122}};
        transfer = {{4, 126}, {6, 128}};
    }
    return List(319, 0, 43, primaries, r_.U32(field::kColourPrimaries), sdeFlags) &&
           List(320, 0, 45, transfer, r_.U32(field::kTransfer), sdeFlags);
}

bool TreeBuilder::Coding() {
    const bool mpeg1 = Mpeg1();
    const uint32_t codingFlags = Bit(mpeg1, kHidden, kShown);
    if (!List(415, 436, 156, {{0, 158}, {1, 159}}, r_.U32(field::kVariableBitrate), kShown)) return false;
    // With sequence 1, or for MPEG-1 and VCD, the list holds only item 1, and 1 is passed as the
    // value without consulting the record's field.
    const bool twoFrames = !mpeg1 && r_.U32(field::kProgramSequence) != 1;
    if (!List(416, 436, 160, twoFrames ? Items{{0, 162}, {1, 163}} : Items{{1, 163}},
              twoFrames ? r_.U32(field::kProgressiveFrame) : 1, codingFlags))
        return false;
    // Value 3 is offered for SVCD alone, while MPEG-1 and VCD are held at 0.
    Items precision = {{0, 166}, {1, 167}, {2, 168}};
    if (mpeg1)
        precision = {{0, 166}};
    else if (type_ == vz::kSvcd)
        precision = {{0, 166}, {1, 167}, {2, 168}, {3, 169}};
    if (!List(417, 436, 164, precision, mpeg1 ? 0 : r_.U32(field::kIntraDcPrecision), codingFlags))
        return false;

    // Per-frame lists: group, keys and help identifiers for I, P and B frames, and the record field.
    struct FrameRows {
        uint32_t group;
        uint32_t keys[3];
        uint32_t help[3];
        size_t offset;
    };
    // Keys and help identifiers run I, P, B, which is not numeric order: P has 421 and B has 420.
    // The same index selects the record word at offset + 4 * i, so sorting the keys would attach
    // values to the wrong frames.
    static constexpr FrameRows kFrameLists[] = {
        {418, {419, 421, 420}, {175, 179, 177}, field::kIntraVlcFormat},
        {422, {423, 425, 424}, {185, 189, 187}, field::kFramePrediction},
        {426, {427, 429, 428}, {195, 199, 197}, field::kQuantScaleType},
        {430, {431, 433, 432}, {205, 209, 207}, field::kAlternateScan},
    };
    static constexpr uint32_t kFrames[] = {kIFrame, kPFrame, kBFrame};
    // Runs parallel to kFrameLists. A label's two item texts follow at + 2 and + 3, so label 170
    // has items 172 and 173.
    static constexpr uint32_t kGroupLabel[] = {170, 180, 190, 200};
    for (size_t g = 0; g < 4; ++g) {
        const FrameRows& rows = kFrameLists[g];
        const bool prediction = rows.group == 422;
        // Frame prediction: two items for MPEG-2 and SVCD only, the fixed "frame" otherwise.
        const bool two = prediction ? type_ == vz::kMpeg2 || type_ == vz::kSvcd : !mpeg1;
        const uint32_t firstText = kGroupLabel[g] + 2;
        const Items items = two          ? Items{{0, firstText}, {1, firstText + 1}}
                            : prediction ? Items{{1, firstText + 1}}
                                         : Items{{0, firstText}};
        for (size_t i = 0; i < 3; ++i) {
            // Where only one item exists its own value is used, 1 for prediction and 0 for the
            // rest, and the record is not consulted.
            const uint32_t value = two ? r_.U32(rows.offset + 4 * i) : prediction ? 1 : 0;
            if (!List(rows.keys[i], rows.group, FrameLabel(kGroupLabel[g], kFrames[i]), Text(rows.help[i]),
                      items, value, codingFlags))
                return false;
        }
    }
    if (!List(434, 0, Text(214), Text(215), {{0, 217}, {1, 216}}, r_.U32(field::kSequenceEndCode), kShown))
        return false;
    // SVCD is tied to 1, and VCD and DVD to 0; both items remain for MPEG-1 and MPEG-2.
    Items embed = {{1, 212}, {0, 213}};
    if (type_ == vz::kVcd || type_ == vz::kDvd)
        embed = {{0, 213}};
    else if (type_ == vz::kSvcd)
        embed = {{1, 212}};
    if (!List(324, 436, 210, embed, r_.U32(field::kSvcdUserBlocks), Bit(type_ == vz::kSvcd, kFixed, kShown)))
        return false;
    return Integer(470, 436, 295, 0, 4095, r_.U32(field::kIgnoreFrameInterval), kShown);
}

bool TreeBuilder::RateControl() {
    if (!Integer(438, 437, 222, 0, 4095, r_.U32(field::kReaction), kShown)) return false;
    if (!Integer(439, 437, 224, 0, 4095, r_.U32(field::kAverageActivity), kShown)) return false;
    struct FrameRows {
        uint32_t group;
        uint32_t label;
        uint32_t keys[3];
        uint32_t help[3];
        size_t offset;
    };
    // Follows the I, P, B order of the lists in Coding, so P again has the higher key: 441, 443,
    // 442.
    static constexpr FrameRows kFrameIntegers[] = {
        {440, 226, {441, 443, 442}, {229, 233, 231}, field::kGlobalComplexity},
        {444, 234, {445, 447, 446}, {237, 241, 239}, field::kBufferFullness},
    };
    static constexpr uint32_t kFrames[] = {kIFrame, kPFrame, kBFrame};
    for (const FrameRows& rows : kFrameIntegers) {
        for (size_t i = 0; i < 3; ++i) {
            const uint32_t value = r_.U32(rows.offset + 4 * i);
            if (!Integer(rows.keys[i], rows.group, FrameLabel(rows.label, kFrames[i]), Text(rows.help[i]), 0,
                         4095, value, value, kShown))
                return false;
        }
    }
    // These two percentages are visible in constant bit rate mode only, the reverse of the passes
    // list in Bitrates.
    const uint32_t flags = Bit(Constant(), kShown, kHidden);
    return Integer(448, 437, 242, 0, 100, r_.U32(field::kMinimumFramePercent), flags) &&
           Integer(449, 437, 244, 0, 100, r_.U32(field::kPadFramePercent), flags);
}

bool TreeBuilder::MotionVectors() {
    // Search windows of P frames at bytes 132 and 136, of B frame k at 132 + 32k (forward width),
    // 136 + 32k, 148 + 32k and 152 + 32k; no range.
    const std::string p = Text(248) + " - ";
    if (!Integer(452, 451, p + Text(250), Text(251), 0, 0xFFFFFFFFu, r_.U32(132), r_.U32(132), kFixed))
        return false;
    if (!Integer(453, 451, p + Text(252), Text(253), 0, 0xFFFFFFFFu, r_.U32(136), r_.U32(136), kFixed))
        return false;
    // The three arrays are parallel. For B frame k = 3 and i = 1 the key is 5657 + 3 = 5660, the
    // parent 5004, and the value comes from byte 136 + 96 = 232 of the record.
    static constexpr uint32_t kBase[] = {5556, 5657, 5758, 5859};
    static constexpr uint32_t kLabels[] = {258, 260, 262, 264};
    static constexpr size_t kOffsets[] = {132, 136, 148, 152};
    const uint32_t mFrames = r_.U32(field::kMFrames);
    // All seven frames get their four properties whatever the M value. Only frames below M are
    // visible: with M = 3 windows 1 and 2 appear, since two B frames lie between reference frames
    // three apart.
    for (uint32_t k = 1; k <= 7; ++k) {
        const std::string label = Text(256) + std::to_string(k) + " - ";
        const std::string help = Text(257) + std::to_string(k) + " - " + Text(kSearchHelp);
        for (size_t i = 0; i < 4; ++i) {
            const uint32_t value = r_.U32(kOffsets[i] + 32 * k);
            if (!Integer(kBase[i] + k, 5001 + k, label + Text(kLabels[i]), help, 0, 0xFFFFFFFFu, value, value,
                         Bit(k < mFrames, kFixed, kHidden)))
                return false;
        }
    }
    return true;
}

bool TreeBuilder::Search() {
    if (!List(465, 0, 283, {{0, 285}, {1, 286}}, r_.U32(field::kDeinterlace), kShown)) return false;
    // One byte holds two settings: bit 0 is the switch of key 461 and the bits above it the number
    // of key 460. A byte of 11 gives 5 and 1.
    const auto search = static_cast<int8_t>(r_.U8(field::kMotionSearch));
    if (!Integer(460, 0, 271, 0, 15, static_cast<uint32_t>(int32_t{search} >> 1), kFixed)) return false;
    if (!Boolean(461, 0, 273, static_cast<uint8_t>(search & 1), kFixed)) return false;
    if (!List(240, 0, 149, {{1, 154}, {0, 155}}, source_.online, kFixed)) return false;
    // The lower bound depends on the mode, 2 online and 11 otherwise; QualityShown makes the same
    // distinction with its two offsets.
    if (!Integer(241, 0, 151, source_.online != 0 ? 2 : 11, 31, source_.level, kFixed)) return false;
    const uint8_t automatic = (r_.U32(field::kOptionBits) & vz::kOptionSceneGop) != 0 ? 1 : 0;
    return Boolean(476, 462, 311, automatic, kShown);
}

VResult TreeBuilder::Build() {
    // Evaluation stops at the first section that fails. Groups comes first, so groups 5002 to 5008
    // are in the root before MotionVectors adds properties that name them as parent.
    const bool made = Groups() && Picture() && Bitrates() && Gop() && Display() && Coding() &&
                      RateControl() && MotionVectors() && Search();
    // A section reports only true or false, so every failure surfaces as a memory error, even when
    // the root refused a property.
    return made ? kVOk : kVErrNoMemory;
}

} // namespace

double QualityShown(uint32_t online, uint32_t level) {
    // Signed arithmetic keeps a level below 2 from wrapping to a huge number. Online, level 12
    // gives 10 * 0.1 = 1.0; offline, level 11 gives 3.0 and level 31 gives 5.0, the upper bound of
    // key 5.
    const int32_t m = online != 0 ? int32_t(level) - 2 : int32_t(level) + 19;
    return m * 0.1;
}

VResult BuildSettingsTree(CPropertyCollection* root, IVStringTable* strings, const TreeSource& source,
                          IVUnknown* owner) {
    // Must come before the builder is made, because its constructor dereferences the record. A
    // null string table is accepted and leads to empty texts.
    if (root == nullptr || source.record == nullptr) return kVErrNullPointer;
    TreeBuilder builder(root, strings, source, owner);
    return builder.Build();
}

VResult RegisterChangeHandlers(IVDependencyRegistry* registry, const PropertyChangeHandler* handlers,
                               void* context, std::vector<uint32_t>* handles) {
    if (registry == nullptr || handlers == nullptr || handles == nullptr) return kVErrNullPointer;
    // Earlier registrations are withdrawn before new ones are made, so calling this again with the
    // same vector does not leave two sets active.
    for (uint32_t handle : *handles) (void)registry->Unregister(handle);
    handles->clear();
    VResult status = kVOk;
    for (size_t i = 0; i < kHandlerCount; ++i) {
        uint32_t handle = 0;
        // handlers is indexed together with kHandlerKeys, so the caller's array needs at least
        // kHandlerCount entries in the order of those keys.
        status = registry->Register(kHandlerKeys[i], handlers[i], context, &handle);
        handles->push_back(handle);
    }
    return status;
}

} // namespace gildane
