// A small schema for the editor tests: an album with a cover, tracks with notes, and tags; and a
// fixture with an album as a logged document root.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "dvd/tree/editors/EditorArray.h"
#include "dvd/tree/editors/FieldEditor.h"
#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/tree/editors/tests/EditorTestSupport.h"
#include "dvd/tree/undo/UndoLog.h"
#include "dvd/vocabulary/KeyGroup.h"

// Node classes and their keys (slot order = case-insensitive name order):
//   Album:  count (int, 0..2), Cover (tree: Cover), gain (float, 0..1), kind (enum), scale (float,
//           1..2147483647, default 1), Tags (set of "tag": Tag, a tree), title (string, "Untitled"),
//           Tracks (array of "track": Track), uniqueCounts (tree: the document's name counters)
//   Cover:  artist (string), year (int, default -1)
//   Track:  length (int64), name (16-bit string), Notes (tree: Notes)
//   Notes:  flags (array of bool, element default false), lines (array of string, element default
//           ""), marks (array of unsigned int, element default 0), text (string)
//   Tag:    label (string)
namespace TestSchema {

enum class AlbumKind : uint32_t { Studio = 0, Live = 1, Compilation = 2 };

namespace AlbumKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey count;
extern const AVTreeKey Cover;
extern const AVTreeKey gain;
extern const AVTreeKey kind;
extern const AVTreeKey scale;
extern const AVTreeKey Tags;
extern const AVTreeKey title;
extern const AVTreeKey Tracks;
extern const AVTreeKey uniqueCounts;
extern NameRecord TagsElement;   // "tag"
extern NameRecord TracksElement; // "track"
extern const KeyGroup kGroup;
} // namespace AlbumKeys

namespace CoverKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey artist;
extern const AVTreeKey year;
extern const KeyGroup kGroup;
} // namespace CoverKeys

namespace TrackKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey length;
extern const AVTreeKey name;
extern const AVTreeKey Notes;
extern const KeyGroup kGroup;
} // namespace TrackKeys

namespace NotesKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey flags;
extern const AVTreeKey lines;
extern const AVTreeKey marks;
extern const AVTreeKey text;
extern const KeyGroup kGroup;
} // namespace NotesKeys

namespace TagKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey label;
extern const KeyGroup kGroup;
} // namespace TagKeys

// ---- Generated classes and their hand-written editors.

class NotesEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    NotesEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit NotesEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    std::string GetText() const { return GetField<StdFieldEditor<std::string>>(NotesKeys::text); }
    void SetText(const std::string& v) { SetField<StdFieldEditor<std::string>>(NotesKeys::text, v); }
    uint32_t GetFlagCount() const { return GetElementCount<BoolArrayKey>(NotesKeys::flags); }
    bool GetFlag(uint32_t i) const { return GetElementField<BoolArrayKey>(NotesKeys::flags, i); }
    void SetFlag(uint32_t i, bool v) { SetElementField<BoolArrayKey>(NotesKeys::flags, i, v); }
    uint32_t GetLineCount() const { return GetElementCount<StringArrayKey>(NotesKeys::lines); }
    std::string GetLine(uint32_t i) const { return GetElementField<StringArrayKey>(NotesKeys::lines, i); }
    void SetLine(uint32_t i, const std::string& v) {
        SetElementField<StringArrayKey>(NotesKeys::lines, i, v);
    }
    uint32_t GetMarkCount() const { return GetElementCount<ValueArrayKey>(NotesKeys::marks); }
    uint32_t GetMark(uint32_t i) const { return GetElementField<ValueArrayKey>(NotesKeys::marks, i); }
    void SetMark(uint32_t i, uint32_t v) { SetElementField<ValueArrayKey>(NotesKeys::marks, i, v); }
};
class NotesEditor : public NotesEditorBase {
public:
    using NotesEditorBase::NotesEditorBase;
    EditorBase* Clone() const override { return new NotesEditor(*this); }
};

class TagEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    TagEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit TagEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    std::string GetLabel() const { return GetField<StdFieldEditor<std::string>>(TagKeys::label); }
    void SetLabel(const std::string& v) { SetField<StdFieldEditor<std::string>>(TagKeys::label, v); }
};
class TagEditor : public TagEditorBase {
public:
    using TagEditorBase::TagEditorBase;
    EditorBase* Clone() const override { return new TagEditor(*this); }
};

class TrackEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    TrackEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit TrackEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    uint64_t GetLength() const { return GetField<StdFieldEditor<uint64_t>>(TrackKeys::length); }
    void SetLength(uint64_t v) { SetField<StdFieldEditor<uint64_t>>(TrackKeys::length, v); }
    std::u16string GetTrackName() const { return GetField<StdFieldEditor<std::u16string>>(TrackKeys::name); }
    void SetTrackName(const std::u16string& v) {
        SetField<StdFieldEditor<std::u16string>>(TrackKeys::name, v);
    }
    NotesEditor GetNotes() { return NotesEditor(GetChildTree(TrackKeys::Notes)); }
    AVTree* SetNotes(const EditorBase& other) { return SetChildTree(TrackKeys::Notes, other); }
};
class TrackEditor : public TrackEditorBase {
public:
    using TrackEditorBase::TrackEditorBase;
    EditorBase* Clone() const override { return new TrackEditor(*this); }
};

class CoverEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    CoverEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit CoverEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    std::string GetArtist() const { return GetField<StdFieldEditor<std::string>>(CoverKeys::artist); }
    void SetArtist(const std::string& v) { SetField<StdFieldEditor<std::string>>(CoverKeys::artist, v); }
    int32_t GetYear() const { return GetField<StdFieldEditor<int32_t>>(CoverKeys::year); }
    void SetYear(int32_t v) { SetField<StdFieldEditor<int32_t>>(CoverKeys::year, v); }
};
class CoverEditor : public CoverEditorBase {
public:
    using CoverEditorBase::CoverEditorBase;
    EditorBase* Clone() const override { return new CoverEditor(*this); }
};

using TrackArray = EditorArray<TrackEditor>;
using TagSet = EditorSet<TagEditor>;

class AlbumEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    AlbumEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit AlbumEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    uint32_t GetCount() const { return GetField<LimitsFieldEditor<uint32_t, 0, 2>>(AlbumKeys::count); }
    void SetCount(uint32_t v) { SetField<LimitsFieldEditor<uint32_t, 0, 2>>(AlbumKeys::count, v); }
    double GetGain() const { return GetField<DoubleLimitsFieldEditor<0, 1>>(AlbumKeys::gain); }
    void SetGain(double v) { SetField<DoubleLimitsFieldEditor<0, 1>>(AlbumKeys::gain, v); }
    AlbumKind GetKind() const { return GetField<StdFieldEditor<AlbumKind>>(AlbumKeys::kind); }
    void SetKind(AlbumKind v) { SetField<StdFieldEditor<AlbumKind>>(AlbumKeys::kind, v); }
    double GetScale() const { return GetField<DoubleLimitsFieldEditor<1, 2147483647>>(AlbumKeys::scale); }
    void SetScale(double v) { SetField<DoubleLimitsFieldEditor<1, 2147483647>>(AlbumKeys::scale, v); }
    std::string GetTitle() const { return GetField<StdFieldEditor<std::string>>(AlbumKeys::title); }
    void SetTitle(const std::string& v) { SetField<StdFieldEditor<std::string>>(AlbumKeys::title, v); }
    CoverEditor GetCover() { return CoverEditor(GetChildTree(AlbumKeys::Cover)); }
    // The cover's locator, as a getter that builds no editor itself returns it; and the same with
    // the factory registration skipped.
    EditorLocator GetCoverNode() { return GetChildTree(AlbumKeys::Cover); }
    EditorLocator GetCoverNodeWithoutFactory() {
        return GetChildTree(AlbumKeys::Cover, ChildFactoryUse::Skip);
    }
    AVTree* SetCover(const EditorBase& other) { return SetChildTree(AlbumKeys::Cover, other); }
    TrackArray GetTracks() { return TrackArray(GetChildContainer(AlbumKeys::Tracks)); }
    TagSet GetTags() { return TagSet(GetChildContainer(AlbumKeys::Tags)); }
};
class AlbumEditor : public AlbumEditorBase {
public:
    using AlbumEditorBase::AlbumEditorBase;
    EditorBase* Clone() const override { return new AlbumEditor(*this); }
};

// Registers the prototypes of every class and element class (as engine start-up does); may be
// called any number of times.
void RegisterPrototypes();

// A plain album as the document root, with the prototypes registered and an undo log its edits are
// recorded in.
class LoggedAlbum : public ::testing::Test {
protected:
    void SetUp() override { RegisterPrototypes(); }
    AlbumEditor Album() {
        return AlbumEditor(EditorLocator{root->AsMultiNode(), root->AsMultiNode(), accessor, nullptr});
    }
    uint32_t ChangeCount() const { return accessor.GetLog().Changes().Count(); }

    NodePtr root = editortest::NewTree("Album");
    NodePtr undoRoot = editortest::NewTree("Undo");
    AVUndoAccessor accessor{undoRoot.Get()};
};

} // namespace TestSchema
