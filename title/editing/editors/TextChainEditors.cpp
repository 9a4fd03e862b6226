// The per-character attribute editor over the characters' post-kerning and baseline shift, and the text
// chain editor over the chains' properties, leading and text, or one row of the chain defaults.
#include "title/editing/editors/TextChainEditors.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <new>
#include <string>
#include <string_view>

namespace Lumaret::Implementation {

namespace {

// Lets one set of values stand for many targets, either character spans or text chains, or for one
// row of chain defaults. Refresh resets the change records and merges each target's values into
// the value record, and Commit applies the change records to freshly read document data, writing
// back what changed. SetTargets only stores the list that both then walk, so it has to come first.
// The form chosen at construction fixes which keys the structure offers. Chain text takes its own
// path: it is merged as a whole buffer and replaced as a whole.
const KeyTableEntry kPerCharacterKeys[] = {
    {"kerning", ValueType::kReal, 0, 0, offsetof(PerCharacterRecord, kerning), -1},
    {"baseline shift", ValueType::kReal, 0, 0, offsetof(PerCharacterRecord, baselineShift), -1},
};

constexpr KeyTableEntry kWordWrap = {
    "word wrap", ValueType::kBoolean, 0, 0, offsetof(TextChainRecord, wordWrap), -1};
constexpr KeyTableEntry kLeading = {"leading", ValueType::kReal, 0, 0, offsetof(TextChainRecord, leading),
                                    -1};
// The one entry here with a written flag. CommitChains needs it to tell text that was set from
// text that Refresh merely loaded.
constexpr KeyTableEntry kContents = {"contents",
                                     ValueType::kWString,
                                     kChainContentsUnits,
                                     0,
                                     offsetof(TextChainRecord, contents),
                                     offsetof(TextChainRecord, contentsWritten)};
constexpr KeyTableEntry kLockedHorizontal = {"locked lines horizontal",
                                             ValueType::kBoolean,
                                             0,
                                             0,
                                             offsetof(TextChainRecord, lockedLinesHorizontal),
                                             -1};
constexpr KeyTableEntry kLockedVertical = {
    "locked lines vertical", ValueType::kBoolean, 0, 0, offsetof(TextChainRecord, lockedLinesVertical), -1};
constexpr KeyTableEntry kBoxCanGrow = {
    "box can grow", ValueType::kBoolean, 0, 0, offsetof(TextChainRecord, boxCanGrow), -1};
constexpr KeyTableEntry kAlignment = {
    "alignment", ValueType::kEnumeration, 0, 0, offsetof(TextChainRecord, alignment), -1};

const KeyTableEntry kPerChainKeys[] = {kWordWrap,         kLeading,        kContents,
                                       kLockedHorizontal, kLockedVertical, kBoxCanGrow};
// The defaults tables offer "alignment" but not "contents", the reverse of the per-chain table, so
// text is read and written only in the per-chain form.
const KeyTableEntry kNormalDefaultsKeys[] = {kWordWrap, kLeading, kLockedHorizontal, kLockedVertical,
                                             kAlignment};
const KeyTableEntry kBoxDefaultsKeys[] = {kWordWrap, kLeading, kBoxCanGrow, kAlignment};
const KeyTableEntry kBlockDefaultsKeys[] = {kWordWrap, kLeading, kAlignment};
const KeyTableEntry kSplineDefaultsKeys[] = {kWordWrap, kLeading};

struct KeyTableRange {
    const KeyTableEntry* first;
    const KeyTableEntry* last;
};

// The key table of a form; an empty range for a row without one.
KeyTableRange KeysOfForm(bool defaults, int32_t row) {
    if (!defaults) return {std::begin(kPerChainKeys), std::end(kPerChainKeys)};
    switch (row) {
    case 0:
        return {std::begin(kNormalDefaultsKeys), std::end(kNormalDefaultsKeys)};
    case 2:
        return {std::begin(kBoxDefaultsKeys), std::end(kBoxDefaultsKeys)};
    case 4:
        return {std::begin(kBlockDefaultsKeys), std::end(kBlockDefaultsKeys)};
    case 6:
        return {std::begin(kSplineDefaultsKeys), std::end(kSplineDefaultsKeys)};
    default:
        // CreateTextChainDefaultsEditor tests for this null to turn down a row such as 1 or 3.
        return {nullptr, nullptr};
    }
}

// Enclosing object types of a chain's text.
constexpr int32_t kPlainText = 0;
constexpr int32_t kBoxText = 1;

// The record the editor hands to the chain property calls.
restrel::ChainProperty PreparedChainProperty() {
    // Built anew for each chain, so nothing read from one chain carries over into the next. The
    // remaining fields start at zero.
    restrel::ChainProperty record{};
    record.version = restrel::kChainPropertyVersion;
    record.tabModeStyle = 1;
    record.implicitTabSpacing = 100.0;
    return record;
}

} // namespace

// The editor reaches the document's character attributes only through this pair, so another pair
// with the same signatures can be passed to the constructor.
const PerCharacterDocument kPerCharacterDocument = {LDGetCharAttributes, LDSetCharAttributes};

// ---- per-character attributes ----

PerCharacterAttributesImpl::PerCharacterAttributesImpl(Lumaret::TransactionSafety* context,
                                                       ReportBacker* parent,
                                                       const PerCharacterDocument& document)
    : document_(document) {
    ball_ = CreateEditorBall(context, parent, "per character attributes editor ball");
    if (ball_ == nullptr) return;
    record_ = CreateValueRecord<PerCharacterRecord>(ball_);
    if (record_ == nullptr) return;
    ResetChangeRecord(&record_->kerningChange);
    ResetChangeRecord(&record_->baselineShiftChange);
    // Change records are paired with keys by name, so the spelling here has to follow
    // kPerCharacterKeys.
    structure_ = CreateEditorStructure(
        ball_, record_, RecordEnd(record_), std::begin(kPerCharacterKeys), std::end(kPerCharacterKeys),
        kPerCharacterStructureType, nullptr,
        {{"kerning", &record_->kerningChange}, {"baseline shift", &record_->baselineShiftChange}});
}

PerCharacterAttributesImpl::~PerCharacterAttributesImpl() {
    ReleaseEditorBall(ball_);
}

const std::vector<CharacterSpan>&
PerCharacterAttributesImpl::SetTargets(const std::vector<CharacterSpan>& spans) {
    // The returned reference is targets_ itself, so a caller may pass it straight back, and then
    // there is nothing to copy. The shown values stay as they are until Refresh.
    if (&spans != &targets_) targets_ = spans;
    return targets_;
}

bool PerCharacterAttributesImpl::Refresh(LDLayout layout) {
    const EditorWriteLock lock(ball_, layout, record_);
    // The code below uses record_ without a test of its own and relies on Held() for that.
    if (!lock.Held()) return false;
    ResetChangeRecord(&record_->kerningChange);
    ResetChangeRecord(&record_->baselineShiftChange);
    std::vector<double> post, shift;
    std::vector<int32_t> ends;
    for (const CharacterSpan& span : targets_) {
        int32_t start = span.first;
        int32_t count = span.count;
        // Dropped before the conversion to size_t below, which would turn -1 into an enormous
        // buffer size.
        if (count < 0) continue;
        if (count == 0) {
            // A caret shows the character before it; one at the start shows nothing.
            if (start <= 0) continue;
            start -= 1;
            count = 1;
        }
        // Refilled for each span, so no values from an earlier span remain where the document
        // delivers fewer than asked.
        post.assign(size_t(count), 0.0);
        shift.assign(size_t(count), 0.0);
        ends.assign(size_t(count), 0);
        const int32_t delivered = document_.getAttributes(layout, span.object, start, count, nullptr,
                                                          post.data(), shift.data(), nullptr, ends.data());
        // Keeps the loop inside the buffers: with a count of 3, an answer of -1 becomes 0 and an
        // answer of 5 becomes 3.
        const int32_t m = std::clamp(delivered, 0, count);
        for (int32_t i = 0; i < m; ++i) {
            // Characters with the low bit set take no part in the shown value. Commit skips them
            // by the same test, so it never alters a character that was left out here.
            if ((ends[size_t(i)] & 1) != 0) continue;
            // Both merges run into variables of their own; joined directly by && the second would
            // be skipped whenever the first returned false, and the shift would miss that
            // character.
            const bool kerningMixed =
                MergeCommonReal(&record_->kerningChange, &record_->kerning, post[size_t(i)]);
            const bool shiftMixed =
                MergeCommonReal(&record_->baselineShiftChange, &record_->baselineShift, shift[size_t(i)]);
            // With both values mixed, further characters could not change the result, so the
            // remaining spans are not read.
            if (kerningMixed && shiftMixed) return true;
        }
    }
    return true;
}

bool PerCharacterAttributesImpl::Commit(LDLayout layout) {
    const EditorWriteLock lock(ball_, layout, record_);
    if (!lock.Held()) return false;
    // The limits depend only on structure type and key, so they are built once and used for every
    // character.
    const KeyLimits kerningLimits(kPerCharacterStructureType, "kerning");
    const KeyLimits shiftLimits(kPerCharacterStructureType, "baseline shift");
    std::vector<double> post, shift;
    std::vector<int32_t> ends;
    for (const CharacterSpan& span : targets_) {
        const int32_t count = span.count;
        // A caret changes nothing, although Refresh shows the character before it: with first 5
        // and count 0, Refresh reads character 4 and Commit passes the span over.
        if (count <= 0) continue;
        post.assign(size_t(count), 0.0);
        shift.assign(size_t(count), 0.0);
        ends.assign(size_t(count), 0);
        const auto chain = span.object;
        // The document's answer is held to the buffers' size.
        const int32_t m = std::clamp(document_.getAttributes(layout, chain, span.first, count, nullptr,
                                                             post.data(), shift.data(), nullptr, ends.data()),
                                     0, count);
        bool changed = false;
        for (int32_t i = 0; i < m; ++i) {
            if ((ends[size_t(i)] & 1) != 0) continue;
            // The call stands before || changed so that it runs for every character. The other way
            // round, the first change would short-circuit the rest and leave them at their old
            // values. The other commit methods keep the same order.
            changed =
                ApplyChangeReal(record_->kerningChange, &post[size_t(i)], record_->kerning, &kerningLimits) ||
                changed;
            changed = ApplyChangeReal(record_->baselineShiftChange, &shift[size_t(i)], record_->baselineShift,
                                      &shiftLimits) ||
                      changed;
        }
        // The whole run of m characters goes back in one call. Skipped or unchanged characters
        // carry the values just read, so they keep them, and a span without changes is not written
        // at all.
        if (changed)
            document_.setAttributes(layout, chain, span.first, m, nullptr, post.data(), shift.data(),
                                    nullptr);
    }
    return true;
}

Lumaret::Structure* PerCharacterAttributesImpl::GetStructure() {
    return ReadEditorStructure(ball_, structure_);
}

// ---- text chain ----

TextChainEditorImpl::TextChainEditorImpl(Lumaret::TransactionSafety* context, ReportBacker* parent,
                                         bool defaults, int32_t row)
    : defaults_(defaults), row_(row) {
    ball_ = CreateEditorBall(context, parent, "text chain editor ball");
    if (ball_ == nullptr) return;
    record_ = CreateValueRecord<TextChainRecord>(ball_);
    if (record_ == nullptr) return;
    TextChainRecord& r = *record_;
    for (ChangeRecord* change :
         {&r.wordWrapChange, &r.contentsChange, &r.leadingChange, &r.lockedLinesHorizontalChange,
          &r.lockedLinesVerticalChange, &r.boxCanGrowChange, &r.alignmentChange})
        ResetChangeRecord(change);
    // The enumeration borrows contentsWritten as its modified flag. The two uses do not meet:
    // "alignment" is a key only in the defaults forms, and CommitDefaults goes by the change
    // record without reading that flag.
    r.alignment = CreateEditorEnumeration(ball_, kLineAlignmentEnumeration, &r.alignmentValue,
                                          &r.contentsWritten, &r.alignmentChange);
    const KeyTableRange keys = KeysOfForm(defaults, row);
    ChangeRecordMap records;
    const std::pair<const char*, ChangeRecord*> all[] = {
        {"word wrap", &r.wordWrapChange},
        {"leading", &r.leadingChange},
        {"contents", &r.contentsChange},
        {"locked lines horizontal", &r.lockedLinesHorizontalChange},
        {"locked lines vertical", &r.lockedLinesVerticalChange},
        {"box can grow", &r.boxCanGrowChange},
        {"alignment", &r.alignmentChange},
    };
    // Only change records whose key is in the form's table are handed on. Row 6, for example,
    // picks "word wrap" and "leading" out of the seven. The string_view compares the text of the
    // names, not their addresses.
    for (const KeyTableEntry* key = keys.first; key != keys.last; ++key)
        for (const auto& [name, change] : all)
            if (std::string_view(name) == key->key) records.emplace(name, change);
    structure_ = CreateEditorStructure(ball_, record_, RecordEnd(record_), keys.first, keys.last,
                                       kTextChainStructureType, nullptr, records);
}

TextChainEditorImpl::~TextChainEditorImpl() {
    ReleaseEditorBall(ball_);
}

const std::vector<int32_t>& TextChainEditorImpl::SetTargets(const std::vector<int32_t>& chains) {
    if (&chains != &targets_) targets_ = chains;
    return targets_;
}

bool TextChainEditorImpl::Refresh(LDLayout layout) {
    const EditorWriteLock lock(ball_, layout, record_);
    if (!lock.Held()) return false;
    TextChainRecord& r = *record_;
    for (ChangeRecord* change :
         {&r.wordWrapChange, &r.contentsChange, &r.leadingChange, &r.lockedLinesHorizontalChange,
          &r.lockedLinesVerticalChange, &r.boxCanGrowChange, &r.alignmentChange})
        ResetChangeRecord(change);
    // Drops any text set but not yet committed, so a Commit straight after a Refresh leaves the
    // chains' text alone.
    r.contentsWritten = false;
    if (defaults_) {
        RefreshDefaults(layout);
    } else {
        RefreshChains(layout);
        // Text is merged in a pass of its own because RefreshChains may stop early or skip a chain
        // whose properties cannot be read, while the texts still have to be compared.
        RefreshContents(layout);
    }
    return true;
}

void TextChainEditorImpl::RefreshDefaults(LDLayout layout) {
    TextChainRecord& r = *record_;
    restrel::TextChainDefaults row{};
    LDGetChainDefaults(layout, static_cast<uint32_t>(row_), &row);
    // All six values are merged whatever the row is; those the row's key table lacks are simply
    // not offered by the structure. Refresh has just reset the change records, so each merge is
    // the first for its record.
    MergeCommonByte(&r.wordWrapChange, &r.wordWrap, FlagByte(row.wordWrap));
    MergeCommonByte(&r.lockedLinesHorizontalChange, &r.lockedLinesHorizontal, FlagByte(row.lockedLinesX));
    MergeCommonByte(&r.lockedLinesVerticalChange, &r.lockedLinesVertical, FlagByte(row.lockedLinesY));
    MergeCommonByte(&r.boxCanGrowChange, &r.boxCanGrow, FlagByte(row.boxCanGrow));
    MergeCommonReal(&r.leadingChange, &r.leading, row.leading);
    MergeCommonInt(&r.alignmentChange, &r.alignmentValue, row.Alignment);
}

void TextChainEditorImpl::RefreshChains(LDLayout layout) {
    TextChainRecord& r = *record_;
    for (const int32_t chain : targets_) {
        restrel::ChainProperty properties = PreparedChainProperty();
        // A chain whose properties cannot be read is left out and does not make the others look
        // mixed.
        if (LDGetChainProperties(layout, chain, &properties) == 0) continue;
        int32_t type = -1;
        // The enclosing type decides which properties count. Type 0 merges word wrap and both
        // locked flags, type 1 only box can grow, types 2 and 3 only word wrap. A failed call or a
        // type outside 0 to 3 merges all four. Leading is merged for every type.
        const bool known = LDGetChainEnclosingType(layout, chain, &type) != 0 && type >= 0 && type <= 3;
        bool allMixed = true;
        // A box chain's word wrap is kept out of the merge, so it cannot make the value shown for
        // the other chains mixed.
        if (!known || type != kBoxText)
            allMixed =
                MergeCommonByte(&r.wordWrapChange, &r.wordWrap, FlagByte(properties.wordWrap)) && allMixed;
        if (!known || type == kPlainText) {
            allMixed = MergeCommonByte(&r.lockedLinesHorizontalChange, &r.lockedLinesHorizontal,
                                       FlagByte(properties.lockedLinesX)) &&
                       allMixed;
            allMixed = MergeCommonByte(&r.lockedLinesVerticalChange, &r.lockedLinesVertical,
                                       FlagByte(properties.lockedLinesY)) &&
                       allMixed;
        }
        if (!known || type == kBoxText)
            allMixed = MergeCommonByte(&r.boxCanGrowChange, &r.boxCanGrow, FlagByte(properties.boxCanGrow)) &&
                       allMixed;
        double leading = 0.0;
        if (LDGetChainLeading(layout, chain, &leading) == 0) continue;
        allMixed = MergeCommonReal(&r.leadingChange, &r.leading, leading) && allMixed;
        if (allMixed) break;
    }
}

void TextChainEditorImpl::RefreshContents(LDLayout layout) {
    TextChainRecord& r = *record_;
    std::vector<char16_t> text;
    for (const int32_t chain : targets_) {
        if (r.contentsChange.state == Relative) return;
        // The chain's text is read through its first object; the document answers its size with the
        // terminating zero.
        const uint32_t first = FindChainEnds(layout, chain).first;
        const int32_t size = first != 0 ? LDGetChainText(layout, first, nullptr, 0) : 0;
        // Text too long for the record is treated like differing texts instead of being shown cut
        // off. While the state stays Relative, CommitChains rewrites no chain's text.
        if (size - 1 > kChainContentsUnits) {
            r.contentsChange.state = Relative;
            return;
        }
        // Sized for the larger of the text and the record, so the read below fits. The zero fill
        // matters as well: the comparison covers the whole buffer, so "abc" has to be followed by
        // zeros alone to equal another "abc".
        text.assign(size_t(std::max(size, kChainContentsUnits)), u'\0');
        // A size of 1 is the terminating zero alone and 0 means no object or no text; in both
        // cases the zeroed buffer already stands for empty text.
        if (size > 1) LDGetChainText(layout, first, text.data(), static_cast<uint32_t>(size));
        text[size_t(kChainContentsUnits - 1)] = u'\0';
        text.resize(size_t(kChainContentsUnits));
        // The first chain supplies the text and later ones are compared with it. For "A", "A", "B"
        // the state goes to Absolute, stays there, then becomes Relative and ends the merge.
        if (r.contentsChange.state == Untouched) {
            std::copy(text.begin(), text.end(), r.contents);
            r.contentsChange.state = Absolute;
        } else if (!std::equal(text.begin(), text.end(), r.contents)) {
            r.contentsChange.state = Relative;
            return;
        }
    }
}

bool TextChainEditorImpl::Commit(LDLayout layout) {
    const EditorWriteLock lock(ball_, layout, record_);
    if (!lock.Held()) return false;
    if (defaults_)
        CommitDefaults(layout);
    else
        CommitChains(layout);
    return true;
}

void TextChainEditorImpl::CommitDefaults(LDLayout layout) {
    TextChainRecord& r = *record_;
    restrel::TextChainDefaults row{};
    // The current row is read first because the write takes a complete row: fields without a
    // change go back with the values found here.
    LDGetChainDefaults(layout, static_cast<uint32_t>(row_), &row);
    const KeyLimits limits(kTextChainStructureType, "leading");
    bool changed = ApplyChangeFlag(r.wordWrapChange, &row.wordWrap, r.wordWrap);
    changed =
        ApplyChangeFlag(r.lockedLinesHorizontalChange, &row.lockedLinesX, r.lockedLinesHorizontal) || changed;
    changed =
        ApplyChangeFlag(r.lockedLinesVerticalChange, &row.lockedLinesY, r.lockedLinesVertical) || changed;
    changed = ApplyChangeFlag(r.boxCanGrowChange, &row.boxCanGrow, r.boxCanGrow) || changed;
    // Leading is the only value here that is applied with limits; the flags and the alignment are
    // set without them.
    changed = ApplyChangeReal(r.leadingChange, &row.leading, r.leading, &limits) || changed;
    changed = ApplyChangeElement(r.alignmentChange, &row.Alignment, r.alignmentValue) || changed;
    if (changed) LDSetChainDefaults(layout, static_cast<uint32_t>(row_), &row);
}

void TextChainEditorImpl::CommitChains(LDLayout layout) {
    TextChainRecord& r = *record_;
    const KeyLimits limits(kTextChainStructureType, "leading");
    for (const int32_t chain : targets_) {
        restrel::ChainProperty properties = PreparedChainProperty();
        // Read again for each chain, so the chain keeps its own value for every property the user
        // left alone, even where the targets differ.
        if (LDGetChainProperties(layout, chain, &properties) == 0) continue;
        bool changed = ApplyChangeFlag(r.wordWrapChange, &properties.wordWrap, r.wordWrap);
        changed = ApplyChangeFlag(r.lockedLinesHorizontalChange, &properties.lockedLinesX,
                                  r.lockedLinesHorizontal) ||
                  changed;
        changed =
            ApplyChangeFlag(r.lockedLinesVerticalChange, &properties.lockedLinesY, r.lockedLinesVertical) ||
            changed;
        changed = ApplyChangeFlag(r.boxCanGrowChange, &properties.boxCanGrow, r.boxCanGrow) || changed;
        // Properties and leading are written by separate calls, so a chain whose leading cannot be
        // read below still gets its property changes.
        if (changed) LDSetChainProperties(layout, chain, &properties);
        double leading = 0.0;
        if (LDGetChainLeading(layout, chain, &leading) == 0) continue;
        if (ApplyChangeReal(r.leadingChange, &leading, r.leading, &limits))
            LDSetChainLeading(layout, chain, leading);
    }
    // Both tests are needed. Refresh itself sets Absolute when all texts agree, so the state alone
    // would delete and reinsert unchanged text at every Commit; the written flag shows that the
    // text was really set.
    if (!r.contentsWritten || r.contentsChange.state != Absolute) return;
    // InsertChainText measures the text up to its zero, so a completely filled buffer must be
    // closed before it is passed on.
    r.contents[kChainContentsUnits - 1] = u'\0';
    // A second loop over all targets, so chains passed over above for unreadable properties or
    // leading still receive the text.
    for (const int32_t chain : targets_) {
        // The old text has to go first, since InsertChainText only inserts at the start. For an
        // empty new text this step does the whole job, as the insertion then has length 0.
        ClearChainText(layout, chain);
        InsertChainText(layout, chain, r.contents);
    }
}

Lumaret::Structure* TextChainEditorImpl::GetStructure() {
    return ReadEditorStructure(ball_, structure_);
}

// ---- chain text ----

ChainEnds FindChainEnds(LDLayout layout, int32_t chain) {
    ChainEnds ends;
    if (layout == nullptr || chain == 0) return ends;
    LDIterator* const walk = LDBeginChainObjects(layout, chain);
    if (walk == nullptr) return ends;
    ends.first = LDChainObjectsCurrent(walk);
    // Each object id overwrites last until the walk answers 0. Ids 7, 9, 12 give first 7 and last
    // 12; a single object is both first and last.
    for (uint32_t id = ends.first; id != 0; id = LDChainObjectsCurrent(LDChainObjectsNext(walk)))
        ends.last = id;
    // The iterator belongs to this function once the walk has begun, so it is freed here after the
    // last id is taken.
    LDFreeIterator(walk);
    return ends;
}

void ClearChainText(LDLayout layout, int32_t chain) {
    const ChainEnds ends = FindChainEnds(layout, chain);
    // An unreadable or empty chain leaves nothing to delete, and 0 must not go into a caret as an
    // object id.
    if (ends.first == 0 || ends.last == 0) return;
    restrel::TextCaret from{static_cast<uint16_t>(ends.first), 0, 0, 0};
    // The range runs from the start of the first object to the end of the last, so one call clears
    // the whole chain. The size less 1 leaves out the terminating zero: for a last line "abc" the
    // size 4 gives offset 3, just after the c.
    restrel::TextCaret to{static_cast<uint16_t>(ends.last), LDGetLineText(layout, ends.last, nullptr, 0) - 1,
                          0, 0};
    LDDeleteTextRange(layout, &from, &to);
}

void InsertChainText(LDLayout layout, int32_t chain, const char16_t* text) {
    if (text == nullptr || layout == nullptr || chain == 0) return;
    // Looked up here and not taken over from ClearChainText, because the deletion may have changed
    // which objects the chain has.
    const uint32_t first = FindChainEnds(layout, chain).first;
    if (first == 0) return;
    // Offset 0 of the first object puts the new text ahead of whatever the chain still holds.
    restrel::TextCaret at{static_cast<uint16_t>(first), 0, 0, 0};
    const auto length = static_cast<uint32_t>(std::char_traits<char16_t>::length(text));
    LDInsertText(layout, &at, text, length, 0);
}

PerCharacterAttributes* CreatePerCharacterAttributesEditor(Lumaret::TransactionSafety* context,
                                                           ReportBacker* parent) {
    // Null only when the object itself cannot be allocated; a constructor that returns early still
    // yields an editor.
    return new (std::nothrow) PerCharacterAttributesImpl(context, parent);
}

TextChainEditor* CreateTextChainEditor(Lumaret::TransactionSafety* context, ReportBacker* parent) {
    // The row has no effect here, since KeysOfForm ignores it when defaults is false.
    return new (std::nothrow) TextChainEditorImpl(context, parent, false, 0);
}

TextChainEditor* CreateTextChainDefaultsEditor(Lumaret::TransactionSafety* context, ReportBacker* parent,
                                               int32_t row) {
    // Tested before anything is allocated, so a row without a key table never gets an editor with
    // an empty structure.
    if (KeysOfForm(true, row).first == nullptr) return nullptr;
    return new (std::nothrow) TextChainEditorImpl(context, parent, true, row);
}

} // namespace Lumaret::Implementation
