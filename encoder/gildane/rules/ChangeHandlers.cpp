// The fifteen property-change handlers: inputs read from the tree, rules run in order, changes
// reported in tree order in mode 2.
#include "encoder/gildane/rules/ChangeHandlers.h"

#include "encoder/gildane/codec/CodecContext.h"
#include "encoder/gildane/properties/PropertyCollection.h"
#include "encoder/gildane/rules/PictureRules.h"
#include "encoder/gildane/rules/RateRules.h"

namespace gildane {

using namespace Tondrel;

namespace {

// Top bit of the 32-bit frame rate value, carried beside the rate number. Masking it off turns
// 0x80000004 into 4, the plain number that most rule calls here are given.
constexpr uint32_t kRateDropBit = 0x80000000u;

// The value of a property of any kind as a 32-bit value, or fallback when it delivers none.
uint32_t UnsignedOf(IVProperty* property, uint32_t fallback) {
    if (property == nullptr) return fallback;
    void* out = nullptr;
    uint32_t value = fallback;
    // The first interface the property grants decides how it is read, in the order list,
    // enumeration, integer, boolean. A property with none of them, such as a purely real one,
    // gives the fallback. A granted interface comes with a reference, so each branch releases it.
    if (property->QueryInterface(kIID_IVListProperty, &out) == kVOk && out != nullptr) {
        auto* list = static_cast<IVListProperty*>(out);
        // Set again on failure because the getter was given the address of value and may have
        // written to it.
        if (list->GetSelectedValue(&value) != kVOk) value = fallback;
        list->Release();
    } else if (property->QueryInterface(kIID_IVEnumProperty, &out) == kVOk && out != nullptr) {
        auto* list = static_cast<IVEnumProperty*>(out);
        if (list->GetSelectedValue(&value) != kVOk) value = fallback;
        list->Release();
    } else if (property->QueryInterface(kIID_IVIntegerProperty, &out) == kVOk && out != nullptr) {
        auto* integer = static_cast<IVIntegerProperty*>(out);
        if (integer->GetValue(&value) != kVOk) value = fallback;
        integer->Release();
    } else if (property->QueryInterface(kIID_IVBooleanProperty, &out) == kVOk && out != nullptr) {
        auto* boolean = static_cast<IVBooleanProperty*>(out);
        // The boolean getter writes one byte, so it needs its own variable. The byte is copied to
        // value only on success. After a failure the full 32-bit fallback is returned, not its low
        // byte.
        uint8_t byte = uint8_t(fallback);
        if (boolean->GetValue(&byte) == kVOk) value = byte;
        boolean->Release();
    }
    return value;
}

// Real counterpart of UnsignedOf. It asks for the real interface alone, so an integer or list
// property gives the fallback and is not converted.
double RealValueOf(IVProperty* property, double fallback) {
    if (property == nullptr) return fallback;
    void* out = nullptr;
    double value = fallback;
    if (property->QueryInterface(kIID_IVRealProperty, &out) == kVOk && out != nullptr) {
        auto* real = static_cast<IVRealProperty*>(out);
        if (real->GetValue(&value) != kVOk) value = fallback;
        real->Release();
    }
    return value;
}

// Reads inputs from the tree; keeps the status of the last lookup.
class TreeReader {
public:
    // The root is borrowed without a reference, so a reader must not outlive the handler call that
    // made it. A null root is accepted: lookups then fail and the reads give their fallbacks.
    explicit TreeReader(IVPropertyCollection* root) : root_(root) {}
    uint32_t Get(uint32_t key, uint32_t fallback = 0) {
        IVProperty* property = Find(key);
        const uint32_t value = UnsignedOf(property, fallback);
        if (property != nullptr) property->Release();
        return value;
    }
    double Real(uint32_t key, double fallback) {
        IVProperty* property = Find(key);
        const double value = RealValueOf(property, fallback);
        if (property != nullptr) property->Release();
        return value;
    }
    // The trigger's new value: from the changed property when there is one, else from the tree.
    uint32_t Trigger(IVProperty* changed, uint32_t key, uint32_t fallback = 0) {
        // With a changed property no lookup takes place, so the status stays as it was, kVOk on a
        // new reader. A changed property that delivers no value gives the fallback and does not
        // send the read to the tree.
        return changed != nullptr ? UnsignedOf(changed, fallback) : Get(key, fallback);
    }
    // A missing or unreadable value counts as 0 here, as the caller cannot choose another
    // fallback.
    double TriggerReal(IVProperty* changed, uint32_t key) {
        return changed != nullptr ? RealValueOf(changed, 0) : Real(key, 0);
    }
    VResult Status() const { return status_; }

private:
    IVProperty* Find(uint32_t key) {
        IVProperty* property = nullptr;
        // Overwritten by each lookup: a failure followed by a successful lookup is forgotten. The
        // order of a handler's reads therefore decides which status it returns, even where the
        // value read is dropped.
        status_ = root_ != nullptr ? root_->FindByKey(key, &property) : kVErrNullPointer;
        // A property that is found carries a reference, which Get and Real release once they have
        // the value.
        return status_ == kVOk ? property : nullptr;
    }
    IVPropertyCollection* root_;
    VResult status_ = kVOk;
};

// Runs the rules in the mode: on the tree in mode 0; on copies in mode 2, whose changes then go to
// the sink sorted by position; nothing in any other mode.
template <typename Rules>
VResult Apply(const CodecContext& context, IVPropertyChangeSink* sink, uint32_t mode, VResult status,
              Rules&& rules) {
    // The status was taken before the rules start, so nothing the rules do alters it, and a failed
    // lookup does not stop them: they run on the fallback values. In this mode there is no change
    // list and the sink is not called.
    if (mode == kChangeModeDirect) {
        rules(RuleRun{context.root, context.strings, mode, nullptr});
        return status;
    }
    if (mode != kChangeModeReport) return status;
    // The rules need the list while they run, so it is made first. If that fails, no rule has run
    // and the memory error replaces the lookup status.
    CPropertyChangeList* changes = CPropertyChangeList::Create();
    if (changes == nullptr) return kVErrNoMemory;
    rules(RuleRun{context.root, context.strings, mode, changes});
    // Without a sink, or when sorting fails, the recorded changes are dropped and the caller still
    // gets the lookup status.
    if (sink != nullptr && changes->Sort() == kVOk) {
        // The loop has no count of its own and ends when GetAt refuses the index. With three
        // entries, indexes 0 to 2 are reported and the call with 3 breaks out.
        for (uint32_t i = 0;; ++i) {
            IVProperty* tree = nullptr;
            IVProperty* copy = nullptr;
            uint32_t kind = 0;
            if (changes->GetAt(i, &tree, &copy, &kind) != kVOk) break;
            (void)sink->PropertyChanged(tree, copy, kind);
            // GetAt gave a new reference to each of the two. They are released only after the sink
            // has returned, so both stay alive during its call.
            if (tree != nullptr) tree->Release();
            if (copy != nullptr) copy->Release();
        }
    }
    changes->Destroy();
    return status;
}

// What every handler shares: the context check, and no exception across the framework's call.
template <typename Body> VResult Guarded(void* context, Body&& body) {
    // A null context is no error: the handler does nothing and answers kVOk. Any other pointer is
    // taken to be a CodecContext without a check, so the handlers must be registered with exactly
    // that type.
    if (context == nullptr) return kVOk;
    try {
        return body(*static_cast<const CodecContext*>(context));
    } catch (...) {
        // Whatever the type of the exception, the framework sees the memory error.
        return kVErrNoMemory;
    }
}

// Mode 1, and a value equal to the previous one, end the four handlers that check them.
bool Unchanged(IVProperty* previous, IVProperty* changed, uint32_t mode) {
    // These handlers answer kVOk here before any lookup. The others let mode 1 go on to Apply,
    // which runs no rules but returns the status of their reads.
    if (mode == kChangeModeQuery) return true;
    // Both properties are needed for the comparison; with either one null the handler runs in
    // full. The raw values are compared, so a frame rate going from 4 to 0x80000004 counts as a
    // change although both give rate 4 after masking.
    return previous != nullptr && changed != nullptr && UnsignedOf(previous, 0) == UnsignedOf(changed, 0);
}

// The tail that several handlers share: Program Sequence (kept), Progressive Frame and Frame
// Prediction DCT, each taking what the one before gives.
void InterlaceRules(const RuleRun& run, uint32_t format, uint32_t rate, bool forced) {
    const uint32_t sequence = ProgramSequenceRule(run, format, rate, forced, true);
    // The progressive rule is evaluated as an argument, so it runs before the prediction rule and
    // after the sequence rule. Recorded changes and results depend on that order.
    FramePredictionRule(run, format, ProgressiveFrameRule(run, format, rate, forced, sequence));
}

// The display size and speed inputs of the search-window rule.
SearchInputs Search(uint32_t format, uint32_t level, uint32_t online, uint32_t encodingLevel,
                    uint32_t horizontal, uint32_t vertical, uint32_t m) {
    // All seven values have the same type and are matched by position alone, so two swapped
    // arguments would compile without an error.
    return SearchInputs{format, level, online, encodingLevel, horizontal, vertical, m};
}

// Rules here hand their results on in local variables. In mode 2 they work on copies, so a later
// rule that reads the tree again could get a value from before this change. Keep a rule that
// produces a value ahead of those that take it.
VResult OnVideoType(IVProperty* previous, IVProperty* changed, IVPropertyChangeSink* sink, void* context,
                    uint32_t mode) {
    return Guarded(context, [&](const CodecContext& c) {
        if (Unchanged(previous, changed, mode)) return kVOk;
        TreeReader read(c.root);
        const uint32_t format = read.Trigger(changed, 406, 4);
        const uint32_t pal = read.Get(32);
        (void)read.Get(411, 3);
        const uint32_t online = read.Get(240);
        const uint32_t encodingLevel = read.Get(241);
        // The status passed on belongs to key 241, the last one read.
        return Apply(c, sink, mode, read.Status(), [&](const RuleRun& run) {
            // Derived from the standard and not read from key 3: a nonzero pal gives 3, and 0
            // gives 4. The pulldown, sequence and progressive rules below all get this number.
            const uint32_t rate = pal != 0 ? 3 : 4;
            AspectRatioRule(run, format, pal);
            // The new profile decides the level, and later feeds the M frames and intra DC rules.
            // The new level in turn goes to the frame rate, bitrate, buffer and size rules.
            const uint32_t profile = ProfileRule(run, format);
            const uint32_t level = LevelRule(run, format, profile);
            FrameRateRule(run, format, pal, level);
            WidthRule(run, format);
            HeightRule(run, format, pal);
            const bool forced = PulldownRule(run, format, pal, rate);
            const uint32_t cbr = BitrateEncodingRule(run, format);
            const uint32_t mFrames = MFramesRule(run, format, profile);
            NFramesRule(run, pal, format, mFrames);
            BitrateRangesRule(run, format, cbr, level);
            EncodingPassesRule(run, cbr);
            RateControlModeRule(run, cbr, online, encodingLevel);
            VbvBufferRule(run, format, level);
            ForceVbvDelayRule(run, cbr);
            FramePercentageRules(run, cbr);
            // The last argument is false only in this handler. The other callers of this rule pass
            // true.
            const uint32_t sequence = ProgramSequenceRule(run, format, rate, forced, false);
            FieldOrderRule(run, format, sequence);
            IntraDcPrecisionRule(run, format, profile);
            const uint32_t progressive = ProgressiveFrameRule(run, format, rate, forced, sequence);
            // The new flag takes the place of the tree's value, so this must come before the video
            // format, size, transfer, primaries and matrix rules that receive it.
            const bool sde = WriteSdeRule(run, format);
            VideoFormatRule(run, format, pal, sde);
            const uint32_t horizontal = HorizontalRule(run, format, level, sde);
            const uint32_t vertical = VerticalRule(run, format, pal, level, sde);
            IntraVlcRule(run, format);
            FramePredictionRule(run, format, progressive);
            QuantScaleTypeRule(run, format);
            AlternateScanRule(run, format);
            TransferRule(run, format, pal, sde);
            ColourPrimariesRule(run, format, pal, sde);
            MatrixRule(run, format, sde);
            EmbedSvcdRule(run, format);
            // Placed last because it combines results from above: the level, both display sizes
            // and the M frames. Only online and encodingLevel still come straight from the tree.
            SearchRangesRule(run,
                             Search(format, level, online, encodingLevel, horizontal, vertical, mFrames));
        });
    });
}

VResult OnTvStandard(IVProperty* previous, IVProperty* changed, IVPropertyChangeSink* sink, void* context,
                     uint32_t mode) {
    return Guarded(context, [&](const CodecContext& c) {
        if (Unchanged(previous, changed, mode)) return kVOk;
        TreeReader read(c.root);
        const uint32_t pal = read.Trigger(changed, 32);
        const uint32_t format = read.Get(406, 4);
        // No rule in this handler decides the flag, the profile or the level, so the tree's
        // current values serve as inputs.
        const bool sde = read.Get(317) != 0;
        (void)read.Get(411, 3);
        const uint32_t profile = read.Get(315);
        const uint32_t level = read.Get(316, 8);
        return Apply(c, sink, mode, read.Status(), [&](const RuleRun& run) {
            const uint32_t rate = pal != 0 ? 3 : 4;
            AspectRatioRule(run, format, pal);
            FrameRateRule(run, format, pal, level);
            WidthRule(run, format);
            HeightRule(run, format, pal);
            // The N frames rule takes the M value this rule returns, not the tree's value under
            // key 411.
            const uint32_t m = MFramesRule(run, format, profile);
            NFramesRule(run, pal, format, m);
            const bool forced = PulldownRule(run, format, pal, rate);
            VideoFormatRule(run, format, pal, sde);
            HorizontalRule(run, format, level, sde);
            VerticalRule(run, format, pal, level, sde);
            TransferRule(run, format, pal, sde);
            ColourPrimariesRule(run, format, pal, sde);
            // Needs forced from the pulldown rule above, with the rate derived from the new
            // standard.
            InterlaceRules(run, format, rate, forced);
        });
    });
}

VResult OnFrameRate(IVProperty* previous, IVProperty* changed, IVPropertyChangeSink* sink, void* context,
                    uint32_t mode) {
    return Guarded(context, [&](const CodecContext& c) {
        if (Unchanged(previous, changed, mode)) return kVOk;
        TreeReader read(c.root);
        // The rules get the plain rate number: 0x80000003 from the property becomes 3.
        const uint32_t rate = read.Trigger(changed, 3) & ~kRateDropBit;
        const uint32_t format = read.Get(406, 4);
        const uint32_t pal = read.Get(32);
        const uint32_t level = read.Get(316, 8);
        const uint32_t online = read.Get(240);
        const uint32_t encodingLevel = read.Get(241);
        const uint32_t m = read.Get(411, 3);
        const bool sde = read.Get(317) != 0;
        (void)read.Get(468, 3);
        (void)read.Get(469, 3);
        // The status is that of key 469, whose value is itself not used: the search rule takes the
        // sizes that the two display rules return.
        return Apply(c, sink, mode, read.Status(), [&](const RuleRun& run) {
            const bool forced = PulldownRule(run, format, pal, rate);
            // The same three steps as InterlaceRules, written out because the field order rule
            // also needs the sequence value and runs between them.
            const uint32_t sequence = ProgramSequenceRule(run, format, rate, forced, true);
            FieldOrderRule(run, format, sequence);
            const uint32_t progressive = ProgressiveFrameRule(run, format, rate, forced, sequence);
            FramePredictionRule(run, format, progressive);
            const uint32_t horizontal = HorizontalRule(run, format, level, sde);
            const uint32_t vertical = VerticalRule(run, format, pal, level, sde);
            SearchRangesRule(run, Search(format, level, online, encodingLevel, horizontal, vertical, m));
        });
    });
}

VResult OnBitrateEncoding(IVProperty* previous, IVProperty* changed, IVPropertyChangeSink* sink,
                          void* context, uint32_t mode) {
    return Guarded(context, [&](const CodecContext& c) {
        if (Unchanged(previous, changed, mode)) return kVOk;
        TreeReader read(c.root);
        const uint32_t cbr = read.Trigger(changed, 31);
        const uint32_t format = read.Get(406, 4);
        const uint32_t level = read.Get(316, 8);
        const uint32_t online = read.Get(240);
        const uint32_t encodingLevel = read.Get(241);
        // The new cbr value drives all five rules. The level matters only to the bitrate ranges,
        // and the two speed inputs only to the rate control mode.
        return Apply(c, sink, mode, read.Status(), [&](const RuleRun& run) {
            BitrateRangesRule(run, format, cbr, level);
            EncodingPassesRule(run, cbr);
            RateControlModeRule(run, cbr, online, encodingLevel);
            ForceVbvDelayRule(run, cbr);
            FramePercentageRules(run, cbr);
        });
    });
}

// The previous value is ignored, so setting the same M value again runs the rules again.
VResult OnMFrames(IVProperty*, IVProperty* changed, IVPropertyChangeSink* sink, void* context,
                  uint32_t mode) {
    return Guarded(context, [&](const CodecContext& c) {
        TreeReader read(c.root);
        const uint32_t format = read.Get(406, 4);
        const uint32_t pal = read.Get(32);
        const uint32_t m = read.Trigger(changed, 411, 3);
        (void)read.Get(3);
        (void)read.Get(315);
        const uint32_t online = read.Get(240);
        const uint32_t encodingLevel = read.Get(241);
        // No rule here recomputes the display sizes, so the search rule works with those now in
        // the tree.
        const uint32_t horizontal = read.Get(468, 3);
        const uint32_t vertical = read.Get(469, 3);
        const uint32_t level = read.Get(316, 8);
        return Apply(c, sink, mode, read.Status(), [&](const RuleRun& run) {
            NFramesRule(run, pal, format, m);
            SearchRangesRule(run, Search(format, level, online, encodingLevel, horizontal, vertical, m));
        });
    });
}

VResult OnProfile(IVProperty*, IVProperty* changed, IVPropertyChangeSink* sink, void* context,
                  uint32_t mode) {
    return Guarded(context, [&](const CodecContext& c) {
        TreeReader read(c.root);
        const uint32_t profile = read.Trigger(changed, 315);
        const uint32_t format = read.Get(406, 4);
        const uint32_t pal = read.Get(32);
        (void)read.Get(411, 3);
        return Apply(c, sink, mode, read.Status(), [&](const RuleRun& run) {
            // As for a video type change, the rate follows the standard: 4 when pal is 0,
            // otherwise 3.
            const uint32_t rate = pal != 0 ? 3 : 4;
            IntraDcPrecisionRule(run, format, profile);
            // The level has to be settled from the new profile first, as the buffer and frame rate
            // rules take the result. The tree's level is not read in this handler.
            const uint32_t level = LevelRule(run, format, profile);
            VbvBufferRule(run, format, level);
            FrameRateRule(run, format, pal, level);
            const bool forced = PulldownRule(run, format, pal, rate);
            const uint32_t m = MFramesRule(run, format, profile);
            NFramesRule(run, pal, format, m);
            InterlaceRules(run, format, rate, forced);
        });
    });
}

VResult OnLevel(IVProperty*, IVProperty* changed, IVPropertyChangeSink* sink, void* context, uint32_t mode) {
    return Guarded(context, [&](const CodecContext& c) {
        TreeReader read(c.root);
        const uint32_t level = read.Trigger(changed, 316, 8);
        const uint32_t format = read.Get(406, 4);
        const uint32_t pal = read.Get(32);
        const uint32_t cbr = read.Get(31);
        const bool sde = read.Get(317) != 0;
        const uint32_t online = read.Get(240);
        const uint32_t encodingLevel = read.Get(241);
        const uint32_t m = read.Get(411, 3);
        return Apply(c, sink, mode, read.Status(), [&](const RuleRun& run) {
            const uint32_t rate = pal != 0 ? 3 : 4;
            BitrateRangesRule(run, format, cbr, level);
            VbvBufferRule(run, format, level);
            FrameRateRule(run, format, pal, level);
            const bool forced = PulldownRule(run, format, pal, rate);
            // Both sizes depend on the new level, so they are worked out again before the search
            // rule uses them.
            const uint32_t horizontal = HorizontalRule(run, format, level, sde);
            const uint32_t vertical = VerticalRule(run, format, pal, level, sde);
            SearchRangesRule(run, Search(format, level, online, encodingLevel, horizontal, vertical, m));
            InterlaceRules(run, format, rate, forced);
        });
    });
}

VResult OnPulldown(IVProperty*, IVProperty* changed, IVPropertyChangeSink* sink, void* context,
                   uint32_t mode) {
    return Guarded(context, [&](const CodecContext& c) {
        TreeReader read(c.root);
        // The user's pulldown choice forces it; the rate keeps its drop-frame bit here.
        const bool forced = read.Trigger(changed, 325) != 0;
        const uint32_t format = read.Get(406, 4);
        (void)read.Get(32);
        const uint32_t rate = read.Get(3);
        // PulldownRule is not run, since forced already holds the choice that triggered the call.
        // The status is that of key 3.
        return Apply(c, sink, mode, read.Status(),
                     [&](const RuleRun& run) { InterlaceRules(run, format, rate, forced); });
    });
}

VResult OnProgramSequence(IVProperty*, IVProperty* changed, IVPropertyChangeSink* sink, void* context,
                          uint32_t mode) {
    return Guarded(context, [&](const CodecContext& c) {
        TreeReader read(c.root);
        const uint32_t sequence = read.Trigger(changed, 409);
        const uint32_t format = read.Get(406, 4);
        (void)read.Get(32);
        const uint32_t rate = read.Get(3) & ~kRateDropBit;
        // The sequence is the trigger here, so the pulldown flag is taken from the tree and no
        // pulldown rule runs.
        const bool forced = read.Get(325) != 0;
        return Apply(c, sink, mode, read.Status(), [&](const RuleRun& run) {
            // ProgramSequenceRule is left out so that the value just set stands; only the rules
            // that follow from it run.
            FieldOrderRule(run, format, sequence);
            const uint32_t progressive = ProgressiveFrameRule(run, format, rate, forced, sequence);
            FramePredictionRule(run, format, progressive);
        });
    });
}

VResult OnProgressiveFrame(IVProperty*, IVProperty* changed, IVPropertyChangeSink* sink, void* context,
                           uint32_t mode) {
    return Guarded(context, [&](const CodecContext& c) {
        TreeReader read(c.root);
        const uint32_t progressive = read.Trigger(changed, 416);
        const uint32_t format = read.Get(406, 4);
        (void)read.Get(32);
        (void)read.Get(3);
        // Frame prediction is the last link of the interlace chain, so a new progressive value
        // affects no other rule. The status comes from key 3, though its value is dropped.
        return Apply(c, sink, mode, read.Status(),
                     [&](const RuleRun& run) { FramePredictionRule(run, format, progressive); });
    });
}

VResult OnWriteSde(IVProperty*, IVProperty* changed, IVPropertyChangeSink* sink, void* context,
                   uint32_t mode) {
    return Guarded(context, [&](const CodecContext& c) {
        TreeReader read(c.root);
        // Any nonzero value counts as set. The flag goes to the rules as given, without a run of
        // WriteSdeRule.
        const bool sde = read.Trigger(changed, 317) != 0;
        const uint32_t format = read.Get(406, 4);
        const uint32_t pal = read.Get(32);
        const uint32_t level = read.Get(316, 8);
        (void)read.Get(3);
        return Apply(c, sink, mode, read.Status(), [&](const RuleRun& run) {
            VideoFormatRule(run, format, pal, sde);
            HorizontalRule(run, format, level, sde);
            VerticalRule(run, format, pal, level, sde);
            TransferRule(run, format, pal, sde);
            ColourPrimariesRule(run, format, pal, sde);
            MatrixRule(run, format, sde);
        });
    });
}

VResult OnQuality(IVProperty*, IVProperty* changed, IVPropertyChangeSink* sink, void* context,
                  uint32_t mode) {
    return Guarded(context, [&](const CodecContext& c) {
        TreeReader read(c.root);
        // The real quality value is reduced to a step once, and both speed rules below start from
        // that same step. A quality that cannot be read enters as 0.
        const uint32_t step = QualityStep(read.TriggerReal(changed, 5));
        const uint32_t format = read.Get(406, 4);
        const uint32_t level = read.Get(316, 8);
        const uint32_t m = read.Get(411, 3);
        const uint32_t horizontal = read.Get(468, 3);
        const uint32_t vertical = read.Get(469, 3);
        // VCD encodes at a constant rate only.
        const uint32_t cbr = format == kFormatVcd ? 1 : read.Get(31);
        // For VCD key 31 is not looked up, so the status is then that of key 469.
        return Apply(c, sink, mode, read.Status(), [&](const RuleRun& run) {
            // These two results replace the tree's values under 240 and 241 for the four rule
            // calls that follow, so both must be known first.
            const uint32_t online = OnlineEncodingRule(run, step);
            const uint32_t encodingLevel = EncodingLevelRule(run, step);
            RateControlModeRule(run, cbr, online, encodingLevel);
            MotionEstimationRules(run, online, encodingLevel);
            NoiseRule(run, online, encodingLevel);
            SearchRangesRule(run, Search(format, level, online, encodingLevel, horizontal, vertical, m));
        });
    });
}

VResult OnMaximumBitrate(IVProperty*, IVProperty* changed, IVPropertyChangeSink* sink, void* context,
                         uint32_t mode) {
    return Guarded(context, [&](const CodecContext& c) {
        TreeReader read(c.root);
        const double maximum = read.TriggerReal(changed, 9);
        return Apply(c, sink, mode, read.Status(), [&](const RuleRun& run) {
            // The inner call runs first: the target is fitted to the new maximum, with 0 passed as
            // the minimum, and its result is then what the minimum is lowered against.
            LowerMinimumBitrate(run, LimitTargetBitrate(run, 0, maximum));
        });
    });
}

VResult OnMinimumBitrate(IVProperty*, IVProperty* changed, IVPropertyChangeSink* sink, void* context,
                         uint32_t mode) {
    return Guarded(context, [&](const CodecContext& c) {
        TreeReader read(c.root);
        const double minimum = read.TriggerReal(changed, 11);
        return Apply(c, sink, mode, read.Status(), [&](const RuleRun& run) {
            // Mirror of the maximum's handler: the new minimum acts on the target, and the
            // resulting target on the maximum.
            RaiseMaximumBitrate(run, LimitTargetBitrate(run, minimum, 0));
        });
    });
}

VResult OnTargetBitrate(IVProperty*, IVProperty* changed, IVPropertyChangeSink* sink, void* context,
                        uint32_t mode) {
    return Guarded(context, [&](const CodecContext& c) {
        TreeReader read(c.root);
        const double target = read.TriggerReal(changed, 10);
        return Apply(c, sink, mode, read.Status(), [&](const RuleRun& run) {
            // The target is the trigger and stays as given; the two bounds are adjusted around it
            // instead.
            RaiseMaximumBitrate(run, target);
            LowerMinimumBitrate(run, target);
        });
    });
}

// The position in the table identifies a handler, and it differs from the order of definition:
// OnQuality is at index 8, ahead of OnProgramSequence at 12. Too many entries for
// kChangeHandlerCount do not compile, but too few would leave null pointers at the end.
constexpr PropertyChangeHandler kHandlers[kChangeHandlerCount] = {
    &OnVideoType,      &OnTvStandard,    &OnFrameRate,       &OnBitrateEncoding,  &OnMFrames,
    &OnProfile,        &OnLevel,         &OnPulldown,        &OnQuality,          &OnMaximumBitrate,
    &OnMinimumBitrate, &OnTargetBitrate, &OnProgramSequence, &OnProgressiveFrame, &OnWriteSde,
};

} // namespace

// Points to the first entry of a constant table that lives as long as the module, so it is not to
// be freed. The length is not part of the result; callers go by kChangeHandlerCount.
const PropertyChangeHandler* ChangeHandlers() {
    return kHandlers;
}

} // namespace gildane
