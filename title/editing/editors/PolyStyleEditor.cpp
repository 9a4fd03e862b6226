// The poly-style editor: merging the styles of a selection and applying the changes to each.
#include "title/editing/editors/PolyStyleEditor.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "title/editing/editors/StyleEditor.h"
#include "title/editing/editors/StyleReader.h"
#include "title/editing/editors/StyleWriter.h"
#include "title/framework/ScopedLocks.h"

namespace Lumaret::Implementation {

namespace {

// Merge: one item's values into the editor's values (E the editor's part, I the item's).
struct MergeVisit {
    void Real(ChangeRecord& record, double& editor, const double& item) {
        MergeCommonReal(&record, &editor, item);
    }
    // Choices and integers merge through the same call; the two visits differ only in ApplyVisit,
    // where a choice is applied as an unsigned number.
    void Int(ChangeRecord& record, int32_t& editor, const int32_t& item) {
        MergeCommonInt(&record, &editor, item);
    }
    void Choice(ChangeRecord& record, int32_t& editor, const int32_t& item) {
        MergeCommonInt(&record, &editor, item);
    }
    void Flag(ChangeRecord& record, uint8_t& editor, const uint8_t& item) {
        MergeCommonByte(&record, &editor, item);
    }
    // The file name has no relative form: mixed names read as mixed.
    void Text(ChangeRecord& record, char16_t (&editor)[kTextureNameUnits],
              const char16_t (&item)[kTextureNameUnits]) {
        // For the names A, A, B the first is copied and the state becomes Absolute, the second
        // leaves it so, and the third turns it Relative while the editor still holds A. Nothing
        // here leads out of Relative, so later items no longer matter until the record is put back
        // to Untouched. The comparison runs over all kTextureNameUnits units, not just up to the
        // terminator.
        if (record.state == Untouched) {
            std::copy(std::begin(item), std::end(item), editor);
            record.state = Absolute;
        } else if (record.state == Absolute && !std::equal(std::begin(item), std::end(item), editor)) {
            record.state = Relative;
        }
    }
};

// Apply: the editor's records to one item's values, in place.
struct ApplyVisit {
    // The record and the editor's value are const here and only the item is written, so one set of
    // changes can be applied to style after style. The result of the call is dropped; the caller
    // finds a changed style ref by comparing ids instead.
    void Real(const ChangeRecord& record, const double& editor, double& item) {
        static_cast<void>(ApplyChangeReal(record, &item, editor));
    }
    void Int(const ChangeRecord& record, const int32_t& editor, int32_t& item) {
        static_cast<void>(ApplyChangeInt(record, &item, editor));
    }
    void Choice(const ChangeRecord& record, const int32_t& editor, int32_t& item) {
        // The unsigned apply call needs a uint32_t to write to, so the item goes through a local
        // and is stored back even when the record changes nothing.
        auto value = static_cast<uint32_t>(item);
        static_cast<void>(ApplyChangeUnsigned(record, &value, static_cast<uint32_t>(editor)));
        item = static_cast<int32_t>(value);
    }
    void Flag(const ChangeRecord& record, const uint8_t& editor, uint8_t& item) {
        static_cast<void>(ApplyChangeBool(record, &item, editor));
    }
    void Text(const ChangeRecord& record, const char16_t (&editor)[kTextureNameUnits],
              char16_t (&item)[kTextureNameUnits]) {
        // Only an Absolute record carries a name to write. Untouched leaves the item's name alone,
        // and so does Relative, the state Merge gives to mixed names, so each style keeps its own
        // texture file.
        if (record.state != Absolute || std::equal(std::begin(editor), std::end(editor), item)) return;
        std::copy(std::begin(editor), std::end(editor), item);
        // Ends the name whatever the editor's buffer held: a name that fills all the units loses
        // its last one.
        item[kTextureNameUnits - 1] = 0;
    }
};

// Every merged value of a style, the editor's record first and the item's second, in one order for
// both directions (E and I are the same part, one of them const).
template <class Visit, class E, class I> void VisitColour(Visit& v, E& e, I& i) {
    // The change record always comes from e, the editor's side, never from the item. That holds in
    // both directions: merging updates the record, applying reads it.
    v.Real(e.redChange, e.red, i.red);
    v.Real(e.greenChange, e.green, i.green);
    v.Real(e.blueChange, e.blue, i.blue);
    v.Real(e.alphaChange, e.alpha, i.alpha);
}

template <class Visit, class E, class I> void VisitOffset(Visit& v, E& e, I& i) {
    v.Real(e.angleChange, e.angle, i.angle);
    v.Real(e.magnitudeChange, e.magnitude, i.magnitude);
}

template <class Visit, class E, class I> void VisitTexture(Visit& v, E& e, I& i) {
    // The name is passed as a whole array by reference, so both sides must have exactly
    // kTextureNameUnits units or the call does not compile.
    v.Text(e.fileNameChange, e.fileName, i.fileName);
    v.Flag(e.onChange, e.on, i.on);
    v.Real(e.mixChange, e.mix, i.mix);
    v.Flag(e.rampAlphaIsKeyChange, e.rampAlphaIsKey, i.rampAlphaIsKey);
    v.Flag(e.textureAlphaIsKeyChange, e.textureAlphaIsKey, i.textureAlphaIsKey);
    v.Choice(e.compositeRuleChange, e.compositeRule, i.compositeRule);
    v.Flag(e.tileXChange, e.tileX, i.tileX);
    v.Flag(e.tileYChange, e.tileY, i.tileY);
    v.Int(e.offsetXChange, e.offsetX, i.offsetX);
    v.Int(e.offsetYChange, e.offsetY, i.offsetY);
    v.Real(e.alphaScaleChange, e.alphaScale, i.alphaScale);
    v.Flag(e.autoRotateChange, e.autoRotate, i.autoRotate);
    v.Flag(e.autoReflectChange, e.autoReflect, i.autoReflect);
    v.Flag(e.invertCompositeChange, e.invertComposite, i.invertComposite);
    v.Real(e.pixelAspectRatioChange, e.pixelAspectRatio, i.pixelAspectRatio);
    v.Choice(e.autoAlignObjectXChange, e.autoAlignObjectX, i.autoAlignObjectX);
    v.Choice(e.autoAlignObjectYChange, e.autoAlignObjectY, i.autoAlignObjectY);
    v.Choice(e.autoAlignRuleXChange, e.autoAlignRuleX, i.autoAlignRuleX);
    v.Choice(e.autoAlignRuleYChange, e.autoAlignRuleY, i.autoAlignRuleY);
    v.Choice(e.scalingObjectXChange, e.scalingObjectX, i.scalingObjectX);
    v.Choice(e.scalingObjectYChange, e.scalingObjectY, i.scalingObjectY);
    v.Real(e.horizontalScaleChange, e.horizontalScale, i.horizontalScale);
    v.Real(e.verticalScaleChange, e.verticalScale, i.verticalScale);
}

// An embellishment's bevel is as wide as the embellishment: its size is neither merged nor applied.
template <class Visit, class E, class I> void VisitShader(Visit& v, E& e, I& i, bool embellishment) {
    VisitColour(v, e.fourColourRamp.topLeft, i.fourColourRamp.topLeft);
    VisitColour(v, e.fourColourRamp.topRight, i.fourColourRamp.topRight);
    VisitColour(v, e.fourColourRamp.bottomLeft, i.fourColourRamp.bottomLeft);
    VisitColour(v, e.fourColourRamp.bottomRight, i.fourColourRamp.bottomRight);
    // auto& keeps the constness of each side: ir is const while merging, er is const while
    // applying. A plain auto would copy the part, and the visit would then change the copy instead
    // of the style.
    auto& er = e.twoColourRamp;
    auto& ir = i.twoColourRamp;
    VisitColour(v, er.top, ir.top);
    VisitColour(v, er.bottom, ir.bottom);
    v.Real(er.angleChange, er.angle, ir.angle);
    v.Real(er.topStartChange, er.topStart, ir.topStart);
    v.Real(er.bottomStartChange, er.bottomStart, ir.bottomStart);
    v.Int(er.repeatChange, er.repeat, ir.repeat);
    v.Flag(er.radialChange, er.radial, ir.radial);
    auto& eb = e.twoColourBevel;
    auto& ib = i.twoColourBevel;
    VisitColour(v, eb.top, ib.top);
    VisitColour(v, eb.bottom, ib.bottom);
    v.Real(eb.balanceChange, eb.balance, ib.balance);
    v.Real(eb.shapeChange, eb.shape, ib.shape);
    v.Flag(eb.litChange, eb.lit, ib.lit);
    v.Flag(eb.tubeChange, eb.tube, ib.tube);
    // Being skipped in both directions, the bevel size of an embellishment keeps its record as it
    // was, and an applied style keeps the size it was loaded with. The face passes false and has
    // its size visited like the other values.
    if (!embellishment) v.Real(eb.sizeChange, eb.size, ib.size);
    VisitOffset(v, eb.light, ib.light);
    VisitColour(v, e.solidColour, i.solidColour);
    v.Choice(e.colouringTypeChange, e.colouringType, i.colouringType);
    VisitTexture(v, e.texture, i.texture);
    v.Flag(e.sheen.onChange, e.sheen.on, i.sheen.on);
    VisitColour(v, e.sheen.colour, i.sheen.colour);
    v.Real(e.sheen.sizeChange, e.sheen.size, i.sheen.size);
    VisitOffset(v, e.sheen.position, i.sheen.position);
    v.Flag(e.onChange, e.on, i.on);
}

// This is the one list of what takes part in editing. A value added to the style record but not
// visited here or in the helpers is neither merged into the editor nor changed in a style, and the
// item simply keeps its own. Each call must name the same member three times (record, editor
// value, item value), since a mismatch of equal types still compiles.
template <class Visit, class E, class I> void VisitStyle(Visit& v, E& e, I& i) {
    v.Real(e.distort.angleChange, e.distort.angle, i.distort.angle);
    v.Real(e.distort.magnitudeChange, e.distort.magnitude, i.distort.magnitude);
    v.Real(e.distort.xChange, e.distort.x, i.distort.x);
    v.Real(e.distort.yChange, e.distort.y, i.distort.y);
    VisitShader(v, e.face, i.face, false);
    // Embellishments are paired by index: number 0 of each style meets number 0 of the editor. All
    // kEmbellishmentCount slots are visited, whatever the existence value of a slot says.
    for (int j = 0; j < kEmbellishmentCount; ++j) {
        auto& ee = e.embellishments[j];
        auto& ie = i.embellishments[j];
        v.Real(ee.edgeSizeChange, ee.edgeSize, ie.edgeSize);
        v.Real(ee.depthSizeChange, ee.depthSize, ie.depthSize);
        VisitOffset(v, ee.dropOffset, ie.dropOffset);
        v.Choice(ee.typeChange, ee.type, ie.type);
        VisitShader(v, ee.shader, ie.shader, true);
        v.Choice(ee.existenceChange, ee.existence, ie.existence);
    }
    v.Int(e.innerEmbellishmentCountChange, e.innerEmbellishmentCount, i.innerEmbellishmentCount);
    v.Real(e.depthAngleChange, e.depthAngle, i.depthAngle);
    VisitColour(v, e.shadow.colour, i.shadow.colour);
    VisitOffset(v, e.shadow.offset, i.shadow.offset);
    v.Real(e.shadow.softnessChange, e.shadow.softness, i.shadow.softness);
    v.Real(e.shadow.glowChange, e.shadow.glow, i.shadow.glow);
    v.Flag(e.shadow.onChange, e.shadow.on, i.shadow.on);
    v.Flag(e.linkedChange, e.linked, i.linked);
    v.Flag(e.absoluteEmbellishmentSizesChange, e.absoluteEmbellishmentSizes, i.absoluteEmbellishmentSizes);
    v.Int(e.personalityChange, e.personality, i.personality);
    v.Choice(e.rampDomainChange, e.rampDomain, i.rampDomain);
    // While merging, the item's value is the id that Merge has just put into working_. While
    // applying, it is the source id, which this visit may change.
    v.Int(e.styleRefChange, e.styleRef, i.styleRef);
}

} // namespace

void MergeStyleChanges(StyleValueRecord* editor, const StyleValueRecord& item) {
    MergeVisit visit;
    VisitStyle(visit, *editor, item);
}

void ApplyStyleChanges(const StyleValueRecord& editor, StyleValueRecord* item) {
    // Taken before the visit, because VisitStyle can overwrite the id and the comparison at the
    // end needs the old one.
    const int32_t styleRef = item->styleRef;
    ApplyVisit visit;
    VisitStyle(visit, editor, *item);
    // Both flags are overwritten even when the editor's are zero, so what the item held before
    // does not survive.
    item->distort.polarWritten = editor.distort.polarWritten;
    item->distort.cartesianWritten = editor.distort.cartesianWritten;
    if (item->styleRef != styleRef) item->styleRefWritten = 1;
}

PolyStyleEditorImpl::PolyStyleEditorImpl(Lumaret::TransactionSafety* context, ReportBacker* parent,
                                         bool withStyleData) {
    ball_ = CreateEditorBall(context, parent, "PolyStyleEditorImpl ball");
    if (ball_ != nullptr && withStyleData) data_ = CreateStyleDataBall(ball_, true);
    // working_ is built with no ball, and even when ball_ could not be made. Merge and Apply both
    // use it as scratch space, and both refuse to run without a ball.
    static_cast<void>(BuildStyleValueRecord(nullptr, &workingModified_, false, true, &working_));
}

PolyStyleEditorImpl::~PolyStyleEditorImpl() {
    ReleaseEditorBall(ball_);
}

// Call this before merging a new selection. Merge only adds to the records, so without a reset the
// new styles would be compared with the values of the previous ones.
void PolyStyleEditorImpl::Reset() {
    if (data_ == nullptr) return;
    ResetStyleValueRecord(data_->Values());
    *data_->Modified() = false;
    data_->Values()->styleRefWritten = 0;
}

// Called once for each style of the selection. The lock is taken before working_ is touched, since
// Apply uses the same scratch record. A false return comes before the values are changed, so a
// style that cannot be read leaves the earlier merge intact.
bool PolyStyleEditorImpl::Merge(LDLayout layout, uint32_t style) {
    if (ball_ == nullptr) return false;
    WriteLock lock(static_cast<Lumaret::ThreadSafety*>(ball_));
    if (data_ == nullptr || style == 0) return false;
    StyleRecord record;
    InitStyleRecord(&record);
    if (!ReadStyleFromDocument(layout, style, &record)) return false;
    LoadStyleValues(record, &working_);
    // "style ref" shows the id while every merged style is the same.
    working_.styleRef = static_cast<int32_t>(style);
    // Merging writes into the values the user edits, so the modified flag and the style ref flag
    // are cleared afterwards: what was loaded must not count as a user's change.
    MergeStyleChanges(data_->Values(), working_);
    *data_->Modified() = false;
    data_->Values()->styleRefWritten = 0;
    return true;
}

// Neither the change records nor the modified flag are cleared here, so the same edit can be
// applied to each selected style in turn; Reset or the next Merge ends it.
bool PolyStyleEditorImpl::Apply(LDLayout layout, uint32_t target, uint32_t source) {
    if (ball_ == nullptr) return false;
    WriteLock lock(static_cast<Lumaret::ThreadSafety*>(ball_));
    if (data_ == nullptr) return false;
    // With different ids the write goes ahead even when nothing is modified, which is how a plain
    // copy of a style is made.
    if (!*data_->Modified() && target == source) return true;
    StyleRecord record;
    InitStyleRecord(&record);
    // A source that cannot be read (deleted meanwhile) leaves the default style.
    if (source != 0) static_cast<void>(ReadStyleFromDocument(layout, source, &record));
    LoadStyleValues(record, &working_);
    // With source 5 and target 9, working_ carries 5 while the changes are applied, so a change of
    // style ref works from the source id. It is then set to 9 before the values are stored,
    // whatever id the changes produced.
    working_.styleRef = static_cast<int32_t>(source);
    working_.styleRefWritten = 0;
    ApplyStyleChanges(*data_->Values(), &working_);
    working_.styleRef = static_cast<int32_t>(target);
    // Stored over the source's record, so that what the values do not hold stays the source's.
    StoreStyleValues(working_, &record);
    return WriteStyleToDocument(layout, record, target) != 0;
}

Lumaret::Structure* PolyStyleEditorImpl::GetStructure() {
    return data_ != nullptr ? data_->GetStructure() : nullptr;
}

// Answers true when there is no ball or no style data, so false means that the values exist and
// are unmodified.
bool PolyStyleEditorImpl::IsModified() {
    return ball_ == nullptr || data_ == nullptr || *data_->Modified();
}

bool PolyStyleEditorImpl::IsStyleIdWritten() {
    return data_ != nullptr && data_->Values()->styleRefWritten != 0;
}

// Without style data the id is left as it is and the answer is still true; callers cannot tell
// from the result whether the id changed.
bool PolyStyleEditorImpl::ApplyStyleId(uint32_t& style) {
    if (data_ == nullptr) return true;
    const StyleValueRecord& values = *data_->Values();
    static_cast<void>(
        ApplyChangeUnsigned(values.styleRefChange, &style, static_cast<uint32_t>(values.styleRef)));
    return true;
}

// Null covers only the allocation of the editor itself. If its ball or style data could not be
// made, the caller still gets an object, whose Merge and Apply return false and whose GetStructure
// returns null. The caller deletes it through the interface.
PolyStyleEditor* CreatePolyStyleEditor(Lumaret::TransactionSafety* context, ReportBacker* parent) {
    return new (std::nothrow) PolyStyleEditorImpl(context, parent);
}

} // namespace Lumaret::Implementation
