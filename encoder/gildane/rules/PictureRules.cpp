// Picture-format and GOP rules: aspect ratio, frame rate and size, pulldown, profile and level,
// interlacing and coding tools, sequence display extension and colour description, SVCD user
// blocks, M and N frames. Values are stored without the framework's listener except where a rule
// says so.
#include "encoder/gildane/rules/PictureRules.h"

#include <iterator>

#include "encoder/gildane/properties/ChoiceProperties.h"
#include "encoder/gildane/properties/NumericProperties.h"
#include "encoder/gildane/properties/Property.h"

namespace gildane {

using namespace Tondrel;

namespace {

// Recomputes the picture and GOP settings from values the caller passes in, such as format, PAL
// flag, rate, profile and level. The usual path is to open a RuleTarget on one numbered key,
// rebuild its choices with a selected value, set its state and record one change kind. Rules pass
// results on only through return values and parameters, so a producer has to run before its
// consumers: profile before level and M, pulldown before program sequence, program sequence before
// field order and progressive frame, M before N. When a key is not found, the rules that answer a
// value still answer the default, so the rest of the chain can run.
constexpr uint32_t kDropFrameRateItem = 0x80000004u;

// In each pair the first number is the item's value and the second its text. Value 12 has text 73
// here, and AspectRatioRule repeats the pairs 8/69 and 12/73 by hand for VCD, so a change here has
// to be made there too.
constexpr RuleItem kMpeg1Aspect[] = {{1, 62}, {2, 63}, {3, 64},  {4, 65},  {5, 66},  {6, 67},  {7, 68},
                                     {8, 69}, {9, 70}, {10, 71}, {11, 72}, {12, 73}, {13, 74}, {14, 75}};
// The fifth entry is rate code 4 with bit 31 set. That keeps its value distinct from the plain 4
// in the same list, while clearing the bit gives code 4 again.
constexpr RuleItem kAllRates[] = {{1, 84}, {2, 85}, {3, 86}, {4, 88}, {kDropFrameRateItem, 87},
                                  {5, 89}, {6, 90}, {7, 91}, {8, 92}};
// Counts entries, not rate codes. The first six entries end at code 5, because the entry with bit
// 31 takes a place of its own.
constexpr uint32_t kStandardRates = 6;
// Value 3 is absent from this table and the next two, so an item's position and its value part
// after the second entry. Selections are therefore made by value.
constexpr RuleItem kTransferAll[] = {{1, 124}, {2, 125}, {4, 126}, {5, 127}, {6, 128}, {7, 129}, {8, 130}};
constexpr RuleItem kPrimariesAll[] = {{1, 118}, {2, 119}, {4, 120}, {5, 121}, {6, 122}, {7, 123}};
constexpr RuleItem kMatrixAll[] = {{1, 132}, {2, 133}, {4, 134}, {5, 135}, {6, 136}, {7, 137}};

uint32_t Height(uint32_t pal) {
    return pal != 0 ? 576 : 480;
}

// Does nothing when the target has no integer property, and drops the store's status, so a refused
// value does not stop the rule.
void StoreInteger(RuleTarget& target, uint32_t value) {
    if (target.Integer() != nullptr) (void)target.Integer()->StoreValue(value);
}

// Width and height: the size by format and its state; MPEG-2 keeps the value and hides.
void SizeRule(const RuleRun& run, uint32_t key, uint32_t format, uint32_t size) {
    RuleTarget target(run, key);
    if (!target.Found()) return;
    // MPEG-2 is the one format whose stored size survives a rule run; for the others a size set
    // earlier is overwritten on each run.
    if (format != kFormatMpeg2) StoreInteger(target, size);
    target.SetState(format == kFormatMpeg1   ? kStateShown
                    : format == kFormatMpeg2 ? kStateHidden
                                             : kStateFixed);
    target.Record(kChangeValue);
}

// A per-frame family of three lists in key order: MPEG-1 and VCD hide a single choice; the MPEG-2
// family shows two choices with 1 selected, keeping a shown list when keepShown is set.
void FrameFamilyRule(const RuleRun& run, uint32_t firstKey, uint32_t firstText, uint32_t format,
                     bool keepShown) {
    for (uint32_t key = firstKey; key < firstKey + 3; ++key) {
        RuleTarget target(run, key);
        // A missing key skips only that list; the other two of the family are still handled.
        if (!target.Found()) continue;
        if (!Mpeg2Family(format)) {
            // A hidden list was already reduced when it was hidden, so it is neither rebuilt nor
            // recorded again.
            if (target.State() == kStateHidden) continue;
            // Reduced to 0 before hiding, so the value held while hidden is the one that applies
            // to MPEG-1 and VCD.
            target.Rebuild({{0, firstText}}, 0);
            target.Record(target.Hide(kChangeNone));
            continue;
        }
        // Leaving a shown list alone keeps the user's selection. Without keepShown each run puts
        // the selection back to 1.
        if (keepShown && target.State() == kStateShown) continue;
        target.Rebuild({{0, firstText}, {1, firstText + 1}}, 1);
        target.SetState(kStateShown);
        target.Record(kChangeShown);
    }
}

// Transfer characteristics and matrix coefficients: the MPEG-2 family always rebuilds and shows
// or hides by the flag; MPEG-1 and VCD hide, recording nothing when already hidden.
void ColourRule(RuleTarget& target, uint32_t format, bool sde, const RuleItem* items, uint32_t count,
                uint32_t value) {
    if (!target.Found()) return;
    if (!Mpeg2Family(format)) {
        target.Record(target.Hide(kChangeNone));
        return;
    }
    // Rebuilt even when the flag is off, so the hidden list already holds the items and the
    // selection of the current format.
    target.Rebuild(items, count, value);
    target.Record(sde ? target.Show() : target.Hide(kChangeValue));
}

} // namespace

// Answers the selected code, or the default when key 8 is missing. Codes are numbered per format:
// 2 is text 63 in the MPEG-1 list but text 79 in the MPEG-2 one, so a code means nothing without
// its format. MPEG-1 and VCD default to 8 for PAL and 12 otherwise, the rest to 2.
uint32_t AspectRatioRule(const RuleRun& run, uint32_t format, uint32_t pal) {
    RuleTarget target(run, 8);
    uint32_t selected = 2;
    if (format == kFormatMpeg1 || format == kFormatVcd) selected = pal != 0 ? 8 : 12;
    if (!target.Found()) return selected;
    if (format == kFormatMpeg1)
        target.Rebuild(kMpeg1Aspect, uint32_t(std::size(kMpeg1Aspect)), selected);
    else if (format == kFormatVcd)
        target.Rebuild({{selected, pal != 0 ? 69u : 73u}}, selected);
    else if (format == kFormatMpeg2)
        target.Rebuild({{1, 78}, {2, 79}, {3, 80}, {4, 81}}, selected);
    else
        target.Rebuild({{2, 79}, {3, 80}}, selected);
    target.Record(kChangeValue);
    return target.SelectedValue();
}

// Offers the rates a format allows and selects 3 for PAL or 4 otherwise. The level matters only
// for MPEG-2, where 4 and 6 add the codes 6 to 8; level 8, for example, ends at code 5. The user's
// earlier rate is not kept.
void FrameRateRule(const RuleRun& run, uint32_t format, uint32_t pal, uint32_t level) {
    RuleTarget target(run, 3);
    if (!target.Found() || target.List() == nullptr) return;
    if (run.mode == 2) {
        // The copy renames its own selected item, as the tree builder set it up for the original.
        void* out = nullptr;
        // In mode 2 Tree() gives the original property while List() is the copy. The cast below
        // requires that the original's list interface is implemented by CListProperty.
        // QueryInterface adds a reference, which the Release at the end of this block gives back.
        if (target.Tree()->QueryInterface(kIID_IVListProperty, &out) == kVOk && out != nullptr) {
            auto* original = static_cast<CListProperty*>(static_cast<IVListProperty*>(out));
            PropertyHookCallback callback = nullptr;
            uintptr_t userData = 0;
            original->Core()->Hook()->GetCallback(&callback, &userData);
            // The copy shares the original's callback but gets its own address as user data.
            // Handing on the original's userData would point the callback at the original list.
            target.List()->Core()->Hook()->SetCallback(callback, reinterpret_cast<uintptr_t>(target.List()));
            original->Release();
        }
    }
    // Both values are in every list built below for their PAL setting, so the selection always
    // finds its item. Outside PAL it is the plain 4, not the entry with bit 31.
    const uint32_t selected = pal != 0 ? 3 : 4;
    if (format == kFormatVcd)
        pal != 0 ? target.Rebuild({{3, 86}}, selected)
                 : target.Rebuild({{4, 88}, {kDropFrameRateItem, 87}}, selected);
    else if (format == kFormatSvcd || format == kFormatDvd)
        pal != 0 ? target.Rebuild({{3, 86}}, selected)
                 : target.Rebuild({{1, 84}, {4, 88}, {kDropFrameRateItem, 87}}, selected);
    else if (format == kFormatMpeg2 && (level == 4 || level == 6))
        target.Rebuild(kAllRates, uint32_t(std::size(kAllRates)), selected);
    else
        target.Rebuild(kAllRates, kStandardRates, selected);
    target.Record(kChangeValue);
}

void WidthRule(const RuleRun& run, uint32_t format) {
    // MPEG-2 also passes 720, but SizeRule does not store it.
    SizeRule(run, 1, format, format == kFormatSvcd ? 480 : 720);
}

void HeightRule(const RuleRun& run, uint32_t format, uint32_t pal) {
    SizeRule(run, 2, format, Height(pal));
}

// Pulldown applies only to the MPEG-2 family outside PAL at rate 1 or 2. DVD at rate 1 gets the
// single choice 2 and answers true; MPEG-2 at the same rate gets three choices with 0 selected and
// answers false, since there it is optional.
bool PulldownRule(const RuleRun& run, uint32_t format, uint32_t pal, uint32_t rate) {
    RuleTarget target(run, 325);
    const bool film = Mpeg2Family(format) && pal == 0 && (rate == 1 || rate == 2);
    const bool forced = film && format != kFormatMpeg2;
    // The answer depends on the inputs alone, so the sequence and progressive-frame rules get the
    // right flag even without this key.
    if (!target.Found()) return forced;
    if (!film) {
        target.Rebuild({{0, 268}}, 0);
        target.Record(target.Hide(kChangeNone));
        return false;
    }
    // The kind is held back until the list is rebuilt, so one record covers both the state and the
    // new contents.
    const uint32_t kind = target.Show();
    if (forced)
        target.Rebuild({{2, 270}}, 2);
    else
        target.Rebuild({{0, 268}, {1, 269}, {2, 270}}, 0);
    target.Record(kind);
    return forced;
}

// Answers 0 for MPEG-1 and VCD, which have no profile, and 4 otherwise. The list is rebuilt on 4
// each time, so running this rule discards a profile the user had picked.
uint32_t ProfileRule(const RuleRun& run, uint32_t format) {
    RuleTarget target(run, 315);
    if (!Mpeg2Family(format)) {
        if (target.Found()) target.Record(target.Hide(kChangeValue));
        return 0;
    }
    if (!target.Found()) return 4;
    if (format == kFormatMpeg2)
        target.Rebuild({{1, 96}, {4, 99}, {5, 100}}, 4);
    else if (format == kFormatSvcd)
        target.Rebuild({{4, 99}}, 4);
    else
        target.Rebuild({{4, 99}, {5, 100}}, 4);
    target.Record(target.Show());
    return 4;
}

// Like ProfileRule, answers 0 for MPEG-1 and VCD and otherwise resets the selection to 8. SVCD and
// DVD offer 8 alone.
uint32_t LevelRule(const RuleRun& run, uint32_t format, uint32_t profile) {
    RuleTarget target(run, 316);
    if (!Mpeg2Family(format)) {
        if (target.Found()) target.Record(target.Hide(kChangeValue));
        return 0;
    }
    if (!target.Found()) return 8;
    // For MPEG-2 the profile decides the choices: 1 gives 4, 6 and 8, profile 4 adds 10, and 5
    // leaves only 8. The default 8 is in each of these.
    if (format != kFormatMpeg2)
        target.Rebuild({{8, 104}}, 8);
    else if (profile == 1)
        target.Rebuild({{4, 102}, {6, 103}, {8, 104}}, 8);
    else if (profile == 4)
        target.Rebuild({{4, 102}, {6, 103}, {8, 104}, {10, 105}}, 8);
    else if (profile == 5)
        target.Rebuild({{8, 104}}, 8);
    else
        target.Rebuild(nullptr, 0, 8);
    target.Record(target.Show());
    return 8;
}

// Answers 1 for progressive and 0 for interlaced. MPEG-1 and VCD always answer 1, with or without
// the key.
uint32_t ProgramSequenceRule(const RuleRun& run, uint32_t format, uint32_t rate, bool pulldownForced,
                             bool keep) {
    RuleTarget target(run, 409);
    if (!Mpeg2Family(format)) {
        if (!target.Found()) return 1;
        const uint32_t kind = target.Hide(kChangeValue);
        if (target.ListCount() != 1) target.Rebuild({{1, 108}}, 1);
        target.Record(kind);
        return 1;
    }
    if (!target.Found()) return 0;
    const uint32_t kind = target.Show();
    uint32_t result = 0;
    // Forced pulldown at rate 1 answers 0 whatever keep says. Rate 2 goes on to the cases below,
    // even when pulldown is forced.
    if (pulldownForced && rate == 1) {
        if (target.ListCount() != 1) target.Rebuild({{0, 107}}, 0);
    } else if (keep && target.ListCount() == 2) {
        // Two items mean the list was already built for the MPEG-2 family, so its selection is the
        // user's and becomes the answer for the later rules. With any other count the list is
        // rebuilt on 0.
        result = target.SelectedValue();
    } else {
        target.Rebuild({{0, 107}, {1, 108}}, 0);
    }
    target.Record(kind);
    return result;
}

// Field order is offered only when the MPEG-2 family codes an interlaced sequence, that is
// sequence 0. Both early returns keep a list that is already in the right state, and with it the
// user's choice, and record nothing.
void FieldOrderRule(const RuleRun& run, uint32_t format, uint32_t sequence) {
    RuleTarget target(run, 323);
    if (!target.Found()) return;
    if (Mpeg2Family(format) && sequence == 0) {
        if (target.State() == kStateShown) return;
        // The last argument is a value, not a position: 1 selects the first item here.
        target.Rebuild({{1, 145}, {0, 144}}, 1);
        target.SetState(kStateShown);
        target.Record(kChangeShown);
        return;
    }
    if (target.State() == kStateHidden) return;
    target.Rebuild({{0, 144}}, 0);
    target.Record(target.Hide(kChangeNone));
}

uint32_t ProgressiveFrameRule(const RuleRun& run, uint32_t format, uint32_t rate, bool pulldownForced,
                              uint32_t sequence) {
    RuleTarget target(run, 416);
    if (!Mpeg2Family(format)) {
        if (!target.Found()) return 1;
        target.Rebuild({{1, 163}}, 1);
        target.Record(target.Hide(kChangeValue));
        return 1;
    }
    // A progressive sequence can hold only progressive frames. Forced pulldown at rate 1 also
    // needs them, although ProgramSequenceRule answers 0 there: DVD outside PAL at rate 1 has
    // sequence 0 and progressive frame 1.
    const bool single = sequence == 1 || (pulldownForced && rate == 1);
    if (!target.Found()) return single ? 1 : 0;
    if (single)
        target.Rebuild({{1, 163}}, 1);
    else
        target.Rebuild({{0, 162}, {1, 163}}, 0);
    target.Record(target.Show());
    return single ? 1 : 0;
}

// Rebuilds the three lists of keys 423 to 425 on each run, so earlier user choices there are lost.
// Progressive frames leave only the value 1; otherwise both values are offered and 0 is selected.
void FramePredictionRule(const RuleRun& run, uint32_t format, uint32_t progressive) {
    for (uint32_t key = 423; key <= 425; ++key) {
        RuleTarget target(run, key);
        if (!target.Found()) continue;
        if (!Mpeg2Family(format)) {
            target.Rebuild({{0, 182}}, 0);
            target.Record(target.Hide(kChangeValue));
        } else {
            if (progressive == 1)
                target.Rebuild({{1, 183}}, 1);
            else
                target.Rebuild({{0, 182}, {1, 183}}, 0);
            target.Record(target.Show());
        }
    }
}

void IntraDcPrecisionRule(const RuleRun& run, uint32_t format, uint32_t profile) {
    RuleTarget target(run, 417);
    if (!target.Found()) return;
    if (!Mpeg2Family(format)) {
        target.Rebuild({{0, 166}}, 0);
        // This one selection asks the framework's listener.
        if (target.List() != nullptr) (void)target.List()->SelectValue(0);
        target.Record(target.Hide(kChangeValue));
        return;
    }
    // The value 3 is offered only with profile 1. The selection is 1 in both lists, so a change of
    // profile never leaves it without an item.
    if (profile == 1)
        target.Rebuild({{0, 166}, {1, 167}, {2, 168}, {3, 169}}, 1);
    else
        target.Rebuild({{0, 166}, {1, 167}, {2, 168}}, 1);
    target.Record(target.Show());
}

void IntraVlcRule(const RuleRun& run, uint32_t format) {
    // The keys are 419 to 421 with texts 172 and 173. Passing false resets shown lists to 1 on
    // each run, unlike the two rules below.
    FrameFamilyRule(run, 419, 172, format, false);
}

void QuantScaleTypeRule(const RuleRun& run, uint32_t format) {
    FrameFamilyRule(run, 427, 192, format, true);
}

void AlternateScanRule(const RuleRun& run, uint32_t format) {
    FrameFamilyRule(run, 431, 202, format, true);
}

// The answer comes from the format and matches the selection just made, not one the user had
// before. SVCD is offered both values but starts at 0, so it answers false.
bool WriteSdeRule(const RuleRun& run, uint32_t format) {
    RuleTarget target(run, 317);
    const bool write = format == kFormatMpeg2 || format == kFormatDvd;
    if (!target.Found()) return write;
    if (Mpeg2Family(format))
        target.Rebuild({{0, 110}, {1, 111}}, write ? 1 : 0);
    else
        target.Rebuild({{0, 110}}, 0);
    target.Record(kChangeValue);
    return write;
}

// MPEG-1 and VCD only hide the list. For the MPEG-2 family it is rebuilt even while hidden, so it
// follows the PAL setting (1 for PAL, 2 otherwise) by the time it is shown.
void VideoFormatRule(const RuleRun& run, uint32_t format, uint32_t pal, bool sde) {
    RuleTarget target(run, 318);
    if (!target.Found()) return;
    if (!Mpeg2Family(format)) {
        target.Record(target.Hide(kChangeNone));
        return;
    }
    const uint32_t kind = sde ? target.Show() : target.Hide(kChangeNone);
    target.Rebuild({{0, 112}, {1, 113}, {2, 114}, {3, 115}, {4, 116}, {5, 117}}, pal != 0 ? 1 : 2);
    target.Record(kind);
}

namespace {

uint32_t DisplayRule(const RuleRun& run, uint32_t key, uint32_t format, uint32_t size, bool sde) {
    RuleTarget target(run, key);
    if (!target.Found()) return size;
    // Stored before the state is looked at, so a hidden property also holds the size this function
    // answers.
    StoreInteger(target, size);
    if (!Mpeg2Family(format)) {
        target.Record(target.Hide(kChangeNone));
    } else if (sde) {
        uint32_t kind = kChangeValue;
        // The kind is settled from the old state, because the state may be replaced by kStateFixed
        // just below, after which a newly shown property could not be told from one that was
        // visible before.
        if (target.State() == kStateHidden) {
            target.SetState(kStateShown);
            kind = kChangeShown;
        }
        if (format != kFormatMpeg2) target.SetState(kStateFixed);
        target.Record(kind);
    } else {
        target.Record(target.Hide(kChangeValue));
    }
    return size;
}

} // namespace

// The display width is independent of the coded width: SVCD gets 720 here although WidthRule
// stores 480. Only MPEG-2 at level 10 takes the smaller size, which together with VerticalRule is
// 352 by 288 for PAL and 352 by 240 otherwise.
uint32_t HorizontalRule(const RuleRun& run, uint32_t format, uint32_t level, bool sde) {
    const bool low = format == kFormatMpeg2 && level == 10;
    return DisplayRule(run, 468, format, low ? 352 : 720, sde);
}

uint32_t VerticalRule(const RuleRun& run, uint32_t format, uint32_t pal, uint32_t level, bool sde) {
    const bool low = format == kFormatMpeg2 && level == 10;
    return DisplayRule(run, 469, format, low ? (pal != 0 ? 288 : 240) : Height(pal), sde);
}

// Selects 5 for PAL and 4 otherwise. DVD narrows the choices to 5 alone, or to 4 and 6, and each
// of these lists holds its selection. For MPEG-1 and VCD ColourRule returns before it uses the
// items.
void TransferRule(const RuleRun& run, uint32_t format, uint32_t pal, bool sde) {
    RuleTarget target(run, 320);
    const uint32_t value = pal != 0 ? 5 : 4;
    if (format != kFormatDvd) {
        ColourRule(target, format, sde, kTransferAll, uint32_t(std::size(kTransferAll)), value);
    } else if (pal != 0) {
        constexpr RuleItem kItems[] = {{5, 127}};
        ColourRule(target, format, sde, kItems, 1, value);
    } else {
        constexpr RuleItem kItems[] = {{4, 126}, {6, 128}};
        ColourRule(target, format, sde, kItems, 2, value);
    }
}

void ColourPrimariesRule(const RuleRun& run, uint32_t format, uint32_t pal, bool sde) {
    RuleTarget target(run, 319);
    if (!target.Found()) return;
    // Unlike ColourRule, this leaves the list as it was when the extension is off. That is enough
    // because the list is rebuilt whenever it is shown.
    if (!Mpeg2Family(format) || !sde) {
        target.Record(target.Hide(kChangeNone));
        return;
    }
    const uint32_t value = pal != 0 ? 5 : 4;
    if (format != kFormatDvd)
        target.Rebuild(kPrimariesAll, uint32_t(std::size(kPrimariesAll)), value);
    else if (pal != 0)
        target.Rebuild({{5, 121}}, value);
    else
        target.Rebuild({{4, 120}, {6, 122}}, value);
    target.Record(target.Show());
}

// Takes no PAL flag: the selection is 5 in both systems, and both tables contain it.
void MatrixRule(const RuleRun& run, uint32_t format, bool sde) {
    RuleTarget target(run, 412);
    if (format == kFormatDvd) {
        constexpr RuleItem kItems[] = {{5, 135}, {6, 136}};
        ColourRule(target, format, sde, kItems, 2, 5);
    } else {
        ColourRule(target, format, sde, kMatrixAll, uint32_t(std::size(kMatrixAll)), 5);
    }
}

// VCD and DVD allow only 0 and SVCD only 1. The last case serves MPEG-1 and MPEG-2, which may
// choose and start at 0.
void EmbedSvcdRule(const RuleRun& run, uint32_t format) {
    RuleTarget target(run, 324);
    if (!target.Found()) return;
    if (format == kFormatVcd || format == kFormatDvd)
        target.Rebuild({{0, 213}}, 0);
    else if (format == kFormatSvcd)
        target.Rebuild({{1, 212}}, 1);
    else
        target.Rebuild({{0, 213}, {1, 212}}, 0);
    target.Record(kChangeValue);
}

// Works out the range of M first, so that the answer is the same without the key. Profile 5 keeps
// 1 to 1, which leaves no B frames. VCD and SVCD allow exactly 3; DVD allows 2 to 8, and MPEG-1
// and MPEG-2 with profile 1 or 4 allow 1 to 8, all with 3 selected.
uint32_t MFramesRule(const RuleRun& run, uint32_t format, uint32_t profile) {
    uint32_t first = 1, last = 1, selected = 1;
    if (profile != 5 && (format == kFormatVcd || format == kFormatSvcd)) {
        last = selected = 3;
    } else if (profile != 5 && (format == kFormatMpeg1 || format == kFormatDvd)) {
        first = format == kFormatDvd ? 2 : 1;
        last = 8;
        selected = 3;
    } else if (profile == 1 || profile == 4) {
        last = 8;
        selected = 3;
    }
    RuleTarget target(run, 411);
    if (!target.Found() || target.Enum() == nullptr) return selected;
    target.Enum()->Clear();
    for (uint32_t v = first; v <= last; ++v) (void)target.Enum()->AddItem(v);
    (void)target.Enum()->StoreValue(selected);
    target.Record(kChangeValue);
    return selected;
}

// Offers as N the multiples of M within the format's range. Note the parameter order: pal comes
// before format here, unlike in the other rules, and as both are uint32_t the compiler would
// accept them swapped.
void NFramesRule(const RuleRun& run, uint32_t pal, uint32_t format, uint32_t m) {
    uint32_t first = 1, last = 32;
    if (format == kFormatVcd || format == kFormatSvcd || format == kFormatDvd) {
        first = format == kFormatDvd ? 8 : 1;
        last = pal != 0 ? 15 : 18;
    }
    if (m == 0) m = 1; // an M the tree cannot hold: every value is allowed
    RuleTarget target(run, 410);
    if (!target.Found() || target.Enum() == nullptr) return;
    target.Enum()->Clear();
    // Zero marks that no multiple has been found yet, which works because the range starts at 1 or
    // more. DVD outside PAL with M 3 lists 9, 12, 15 and 18 and selects 15. DVD in PAL with M 4
    // lists 8 and 12; 15 is no multiple of 4, so the first one, 8, is selected.
    uint32_t firstAllowed = 0;
    for (uint32_t v = first; v <= last; ++v) {
        if (v % m != 0) continue;
        if (firstAllowed == 0) firstAllowed = v;
        (void)target.Enum()->AddItem(v);
    }
    (void)target.Enum()->StoreValue(15 % m == 0 ? 15 : firstAllowed);
    target.Record(kChangeValue);
}

} // namespace gildane
