// The text object properties editor over the lines, alignments and tab stops of text objects, and the
// text selection editor over the text of the editing state's selection.
#include "title/editing/editors/TextObjectEditors.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <new>
#include <string>

#include "title/editing/editors/TextChainEditors.h"

namespace Lumaret::Implementation {

namespace {

// Shows a line's text, alignment and tab stops, and the text of a selection, through in-memory
// records that key tables expose as structures. Refresh resets a record's change states and fills
// it from the document; Commit writes back what the host changed. Across several text objects the
// first value read makes a state Absolute, and a differing one turns it Relative. The text object
// editor works on the ids last given to SetTargets, while the selection editor gets its selection
// or sink with each call.
const KeyTableEntry kTextObjectKeys[] = {
    {"contents", ValueType::kWString, kLineContentsUnits, 0, offsetof(TextObjectPropertiesRecord, contents),
     offsetof(TextObjectPropertiesRecord, contentsWritten)},
    {"alignment", ValueType::kEnumeration, 0, 0, offsetof(TextObjectPropertiesRecord, alignment), -1},
    {"tabs", ValueType::kStructure, 0, 0, offsetof(TextObjectPropertiesRecord, tabs), -1},
};

const KeyTableEntry kTextSelectionKeys[] = {
    {"contents", ValueType::kWString, kSelectionContentsUnits, 0, offsetof(TextSelectionRecord, contents),
     offsetof(TextSelectionRecord, contentsWritten)},
};

constexpr int32_t kSplineText = 3;
constexpr char16_t kSpace = 32;

// The ball keeps the list as an untyped pointer, so the cast must name the type that was
// registered with it.
void DeleteTabList(void* tabList) {
    delete static_cast<TabList*>(tabList);
}

// A line read into the buffer of 1024 units, zero from its last record on (the line's terminator is no
// character of its text): the line's record count.
int32_t ReadLine(LDLayout layout, uint32_t id, char16_t* buffer) {
    // Callers compare all 1024 units of two buffers, so units left from an earlier line would make
    // equal texts look different.
    std::fill(buffer, buffer + kLineContentsUnits, u'\0');
    const int32_t count = LDGetLineText(layout, id, buffer, kLineContentsUnits);
    // The count includes the terminator: "abc" gives 4, and clearing starts at index 3. A count
    // above the buffer skips this, and only the last unit is forced to zero.
    if (count > 0 && count <= kLineContentsUnits)
        std::fill(buffer + (count - 1), buffer + kLineContentsUnits, u'\0');
    buffer[kLineContentsUnits - 1] = u'\0';
    return count;
}

} // namespace

// ---- text object properties ----

TextObjectPropertiesEditorImpl::TextObjectPropertiesEditorImpl(Lumaret::TransactionSafety* context,
                                                               ReportBacker* parent) {
    // Each early return leaves the later members null, which is why SetTargets tests the record
    // and the tab list before using them.
    ball_ = CreateEditorBall(context, parent, "TextObject properties ball");
    if (ball_ == nullptr) return;
    record_ = CreateValueRecord<TextObjectPropertiesRecord>(ball_);
    if (record_ == nullptr) return;
    TextObjectPropertiesRecord& r = *record_;
    ResetChangeRecord(&r.contentsChange);
    ResetChangeRecord(&r.alignmentChange);
    // The enumeration and the tab structure are stored in the record before the main structure is
    // built, because its key table refers to those two pointer fields.
    r.alignment = CreateEditorEnumeration(ball_, kLineAlignmentEnumeration, &r.alignmentValue, &r.modified,
                                          &r.alignmentChange);
    r.tabList = CreateTabList(1, ball_->CountFace(), ball_->SafetyFace());
    if (r.tabList != nullptr) {
        // From here the list belongs to the ball, so the destructor does not delete it itself.
        ball_->AddDestroyCallback(r.tabList, DeleteTabList);
        r.tabs = r.tabList->GetStructure();
    }
    structure_ =
        CreateEditorStructure(ball_, record_, RecordEnd(record_), std::begin(kTextObjectKeys),
                              std::end(kTextObjectKeys), kTextObjectPropertiesStructureType, &r.modified,
                              {{"contents", &r.contentsChange}, {"alignment", &r.alignmentChange}});
}

TextObjectPropertiesEditorImpl::~TextObjectPropertiesEditorImpl() {
    ReleaseEditorBall(ball_);
}

void TextObjectPropertiesEditorImpl::SetTargets(const std::vector<uint32_t>& ids) {
    // A caller may pass the editor's own list back. The tab list still gets the ids in that case,
    // so both work on the same objects.
    if (&ids != &targets_) targets_ = ids;
    if (record_ != nullptr && record_->tabList != nullptr) record_->tabList->SetObjects(targets_);
}

bool TextObjectPropertiesEditorImpl::Refresh(LDLayout layout) {
    const EditorWriteLock lock(ball_, layout, record_);
    if (!lock.Held()) return false;
    TextObjectPropertiesRecord& r = *record_;
    ResetChangeRecord(&r.contentsChange);
    ResetChangeRecord(&r.alignmentChange);
    // Clearing the flag drops pending edits of the text and alignment: a Commit right after a
    // Refresh finds nothing to write for them.
    r.modified = false;
    r.contentsWritten = 0;
    RefreshContents(layout);
    const bool aligned = RefreshAlignment(layout);
    r.contentsWritten = 0;
    if (r.tabList != nullptr) {
        // Without an alignment from at least one target there is nothing to load tab stops for, so
        // stops from the previous targets are removed.
        if (aligned)
            r.tabList->Load(layout);
        else
            r.tabList->RemoveAll(false);
    }
    return true;
}

// Targets "ab" and "ab" leave the state Absolute with "ab" shown; a third target "abc" makes it
// Relative and ends the loop, with "ab" still in the buffer. With no targets the state stays
// Untouched.
void TextObjectPropertiesEditorImpl::RefreshContents(LDLayout layout) {
    TextObjectPropertiesRecord& r = *record_;
    char16_t line[kLineContentsUnits];
    for (const uint32_t id : targets_) {
        // A line of 1024 records or more is not shown. Even as the only target it makes the state
        // Relative, and the targets after it are not read.
        if (ReadLine(layout, id, line) >= kLineContentsUnits) {
            r.contentsChange.state = Relative;
            return;
        }
        const bool same = std::equal(line, line + kLineContentsUnits, r.contents);
        if (r.contentsChange.state == Untouched || same) {
            std::copy(line, line + kLineContentsUnits, r.contents);
            r.contentsChange.state = Absolute;
        } else {
            r.contentsChange.state = Relative;
            return;
        }
    }
}

// True when any target delivered an alignment.
bool TextObjectPropertiesEditorImpl::RefreshAlignment(LDLayout layout) {
    TextObjectPropertiesRecord& r = *record_;
    bool delivered = false;
    for (const uint32_t id : targets_) {
        int32_t type = -1;
        // Objects enclosed by this type take no part in the alignment. A selection made up of them
        // alone returns false, which empties the tab list in Refresh.
        if (LDGetEnclosingObjectType(layout, id, &type) != 0 && type == kSplineText) continue;
        int32_t alignment = 0;
        if (LDGetLineAlignment(layout, id, &alignment) == 0) continue;
        delivered = true;
        if (MergeCommonInt(&r.alignmentChange, &r.alignmentValue, alignment)) break;
    }
    return delivered;
}

bool TextObjectPropertiesEditorImpl::Commit(LDLayout layout) {
    const EditorWriteLock lock(ball_, layout, record_);
    if (!lock.Held()) return false;
    TextObjectPropertiesRecord& r = *record_;
    // The tab list is not given the record's modified flag when it is created, so it is saved
    // before that flag can end the commit.
    if (r.tabList != nullptr) r.tabList->Save(layout);
    if (!r.modified) return false;
    r.modified = false;
    // Writing the alignment alone also raises the modified flag, so the text needs its own flag,
    // or every line would be rewritten with it.
    if (r.contentsWritten != 0 && r.contentsChange.state == Absolute)
        for (const uint32_t id : targets_) RewriteLine(layout, id);
    // The alignment is applied whenever a key was written: a write of it alone must reach the lines too.
    for (const uint32_t id : targets_) {
        int32_t alignment = 0;
        if (LDGetLineAlignment(layout, id, &alignment) == 0) continue;
        auto value = static_cast<uint32_t>(alignment);
        // The setter runs only when the change record yields a new value, so lines that already
        // have the alignment are left alone.
        if (ApplyChangeUnsigned(r.alignmentChange, &value, static_cast<uint32_t>(r.alignmentValue)))
            LDSetLineAlignment(layout, id, static_cast<int32_t>(value));
    }
    return true;
}

// Characters are replaced in place (spaces where the new text is shorter), and the rest of a longer
// text is inserted at the line's end.
void TextObjectPropertiesEditorImpl::RewriteLine(LDLayout layout, uint32_t id) {
    TextObjectPropertiesRecord& r = *record_;
    // The length below is found by searching for a zero, so the last unit must be one whatever was
    // written to the buffer.
    r.contents[kLineContentsUnits - 1] = u'\0';
    char16_t line[kLineContentsUnits];
    const int32_t count = ReadLine(layout, id, line);
    if (count >= kLineContentsUnits) return;
    if (std::equal(line, line + kLineContentsUnits, r.contents)) return;
    // The count includes the terminator, so "hello" gives 6 and old is 5. An empty result of 0
    // would give -1 without the lower bound.
    const int32_t old = std::max(count - 1, 0);
    const auto length = static_cast<int32_t>(std::char_traits<char16_t>::length(r.contents));
    for (int32_t i = 0; i < std::max(old, length); ++i) {
        if (i < old) {
            // With "hello" replaced by "hey", indices 3 and 4 become spaces and the line keeps its
            // five characters.
            const char16_t code = i < length ? r.contents[i] : kSpace;
            // A failed replacement ends the rewrite; characters before this index already have
            // their new codes.
            if (LDSetCharCode(layout, id, static_cast<uint32_t>(i), code) == 0) return;
            continue;
        }
        // With "ab" replaced by "abcd", the loop gets here at index 2 and inserts "cd" in one
        // call, so it returns instead of going on.
        restrel::TextCaret at{static_cast<uint16_t>(id), i, 0, 0};
        LDInsertText(layout, &at, r.contents + i, static_cast<uint32_t>(length - i), 0);
        return;
    }
}

Lumaret::Structure* TextObjectPropertiesEditorImpl::GetStructure() {
    return ReadEditorStructure(ball_, structure_);
}

// ---- text selection ----

TextSelectionEditorImpl::TextSelectionEditorImpl(Lumaret::TransactionSafety* context, ReportBacker* parent) {
    ball_ = CreateEditorBall(context, parent, "TextSelectionEditorImpl ball");
    if (ball_ == nullptr) return;
    record_ = CreateValueRecord<TextSelectionRecord>(ball_);
    if (record_ == nullptr) return;
    ResetChangeRecord(&record_->contentsChange);
    // No modified flag is passed for this structure; Commit relies on contentsWritten alone.
    structure_ = CreateEditorStructure(ball_, record_, RecordEnd(record_), std::begin(kTextSelectionKeys),
                                       std::end(kTextSelectionKeys), kTextSelectionStructureType, nullptr,
                                       {{"contents", &record_->contentsChange}});
}

TextSelectionEditorImpl::~TextSelectionEditorImpl() {
    ReleaseEditorBall(ball_);
}

bool TextSelectionEditorImpl::Refresh(LDLayout layout, LayoutStateSelection* selection) {
    const EditorWriteLock lock(ball_, layout, record_);
    if (!lock.Held()) return false;
    TextSelectionRecord& r = *record_;
    ResetChangeRecord(&r.contentsChange);
    r.contentsWritten = 0;
    ObjectTextPosition start, end;
    // Without a text range the refresh still succeeds. The state stays Untouched, and the buffer
    // keeps its earlier text.
    if (selection == nullptr || !selection->GetTextRange(&start, &end)) return true;
    // Document order: by offset within one object, else by the positions along their chain.
    if (start.id == end.id) {
        if (end.index < start.index) std::swap(start, end);
    } else {
        // Both positions must resolve before the ends are compared; if either fails, they stay in
        // the order given.
        uint32_t startChain = 0, endChain = 0;
        int32_t startOffset = 0, endOffset = 0;
        if (LDResolveTextPosition(layout, start.id, start.index, &startChain, &startOffset) != 0 &&
            LDResolveTextPosition(layout, end.id, end.index, &endChain, &endOffset) != 0 &&
            endOffset < startOffset)
            std::swap(start, end);
    }
    // A null buffer of size 0 asks only for the length, so the limit can be checked before
    // anything is copied.
    const int32_t size = LDGetTextRange(layout, start.id, start.index, end.id, end.index, nullptr, 0);
    // The text and its terminator must fit the contents; a longer one is not read at all.
    if (size >= kSelectionContentsUnits - 1) {
        r.contentsChange.state = Relative;
        return true;
    }
    std::fill(r.contents, r.contents + kSelectionContentsUnits, u'\0');
    if (size > 0) {
        const int32_t read = LDGetTextRange(layout, start.id, start.index, end.id, end.index, r.contents,
                                            static_cast<uint32_t>(size));
        // Fewer units may arrive than were announced: with a size of 10 and 7 read, clearing
        // starts at index 7. The clamp turns a negative result into 0.
        std::fill(r.contents + std::clamp(read, 0, size), r.contents + kSelectionContentsUnits, u'\0');
    }
    r.contentsChange.state = Absolute;
    return true;
}

bool TextSelectionEditorImpl::Commit(LDLayout layout, LayoutStateTextInsert* sink) {
    const EditorWriteLock lock(ball_, layout, record_);
    if (!lock.Held()) return false;
    TextSelectionRecord& r = *record_;
    // Having nothing to insert counts as success here, whereas the text object editor returns
    // false when nothing was written.
    if (r.contentsWritten == 0 || r.contentsChange.state != Absolute || sink == nullptr) return true;
    r.contents[kSelectionContentsUnits - 1] = u'\0';
    sink->InsertText(r.contents, static_cast<uint32_t>(std::char_traits<char16_t>::length(r.contents)));
    return true;
}

Lumaret::Structure* TextSelectionEditorImpl::GetStructure() {
    return ReadEditorStructure(ball_, structure_);
}

TextObjectPropertiesEditor* CreateTextObjectPropertiesEditor(Lumaret::TransactionSafety* context,
                                                             ReportBacker* parent) {
    // Null means that memory ran out. An editor whose constructor stopped early is still returned.
    return new (std::nothrow) TextObjectPropertiesEditorImpl(context, parent);
}

TextSelectionEditor* CreateTextSelectionEditor(Lumaret::TransactionSafety* context, ReportBacker* parent) {
    return new (std::nothrow) TextSelectionEditorImpl(context, parent);
}

} // namespace Lumaret::Implementation
