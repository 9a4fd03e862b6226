// Stream-file editors: chapter points in time order, frame-cache references by frame number, the
// system-stream part list and the thumbnail reference.
#include "dvd/schemas/stream/StreamFileEditors.h"

#include "dvd/files/FileRef.h"
#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/schemas/stream/SessionFileEditor.h"
#include "dvd/tree/AVTree.h"
#include "dvd/vocabulary/StreamInfoKeys.h"

namespace Stream {

// A stored chapter point has only a time, so it borrows the probe's tolerance and the two
// tolerances add up. With probe 10.0 and tolerance 0.2, a point at 9.7 matches, since 0.3 is
// within 0.4.
bool ChapterPointEditor::MatchesTime(const FuzzyTime& probe) const {
    return FuzzyTime(GetTime(), probe.GetTolerance()).Overlaps(probe);
}

bool ChapterPointEditor::IsBeforeTime(const FuzzyTime& probe) const {
    // A point within reach of the probe is not before it, even when its time is smaller: with
    // probe 10.0 and tolerance 0.2, 9.5 is before and 9.7 is not. ChapterLowerBound therefore
    // stops at a match instead of passing it.
    return FuzzyTime(GetTime(), probe.GetTolerance()).IsLess(probe);
}

std::string FrameCacheRefSet::FrameName(uint32_t frame) {
    // Every look-up and creation by frame builds its name here, so a change of format would lose
    // the references already stored under the old names.
    return "FRAME_" + std::to_string(frame);
}

bool FrameCacheRefSet::HasFrame(uint32_t frame) const {
    return FindFrame(frame).IsValid();
}

FrameCacheRefEditor FrameCacheRefSet::FindFrame(uint32_t frame) const {
    return Find(FrameName(frame));
}

FrameCacheRefEditor FrameCacheRefSet::FindOrCreateFrame(uint32_t frame) {
    return FindOrCreate(FrameName(frame));
}

uint32_t StreamFileEditor::GetUniqueID() const {
    // The subtree is searched for rather than fetched with a creating getter, so asking for the
    // identity leaves the document as it was. A result of 0 does not tell missing stream
    // information from a stored 0.
    const AVTree* info =
        FieldKey::FindSubtree(StreamFileKeys::StreamInfo, static_cast<const AVTreeBase&>(AsTree()));
    return info != nullptr ? FieldKey::Get<uint32_t>(StreamInfoKeys::UniqueID, *info) : 0;
}

uint32_t StreamFileEditor::StreamKind() const {
    const AVTree* info =
        FieldKey::FindSubtree(StreamFileKeys::StreamInfo, static_cast<const AVTreeBase&>(AsTree()));
    if (info == nullptr) return 0;
    // The lower 16 bits are dropped: 0x00020005 gives 2, a still picture. The 0 answered above for
    // missing information equals none of the kinds tested.
    return FieldKey::Get<uint32_t>(StreamInfoKeys::StreamClassType, *info) >> 16;
}

bool StreamFileEditor::HasSystemStreamParts() const {
    const AVTreeArray* parts =
        FieldKey::FindArray(StreamFileKeys::SystemStreamParts, static_cast<const AVTreeBase&>(AsTree()));
    return parts != nullptr && parts->ChildCount() != 0;
}

void StreamFileEditor::GetFirstPartFile(FileRef& out) const {
    AVTreeArray* parts = FieldKey::FindArray(StreamFileKeys::SystemStreamParts, AsTree());
    if (parts == nullptr || parts->ChildCount() == 0) {
        // The caller's reference is reset, so it does not keep pointing at a file from an earlier
        // call.
        out = FileRef();
        return;
    }
    const SystemStreamPartArray list(
        EditorLocator{parts, GetRoot(), GetAccessor(), &StreamFileKeys::SystemStreamPartsElement});
    SystemStreamPartEditor first = list.GetAt(0);
    out = FileRef(first.GetFileNode());
}

void StreamFileEditor::SetSingleSourceFile(const FileRef& file) {
    SystemStreamPartArray parts = GetSystemStreamParts();
    // Erasing from the end keeps the remaining indexes valid: with three parts the calls are
    // Erase(2), Erase(1) and Erase(0).
    for (uint32_t count = parts.GetCount(); count > 0; --count) parts.Erase(count - 1);
    // The part is made apart from the document and copied in whole: one logged insertion.
    NodePtr scratch(new AVTree(InternName("SystemStreamPart")));
    // The scratch part has no root and an empty undo accessor because it belongs to no document;
    // the document changes only at Append.
    SystemStreamPartEditor part(EditorLocator{scratch->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr});
    part.SetFile(file);
    parts.Append(part);
}

bool StreamFileEditor::HasThumbFile() const {
    const AVTree* thumb =
        FieldKey::FindSubtree(StreamFileKeys::ThumbFile, static_cast<const AVTreeBase&>(AsTree()));
    if (thumb == nullptr) return false;
    // A "ThumbFile" node alone is not enough, because ClearThumbFile leaves an empty one behind.
    // The cast only serves the constructor, which takes a mutable node; the reference is just
    // asked whether it is empty.
    const FileRef reference(const_cast<AVTree*>(thumb)->AsMultiNode());
    return !reference.IsEmpty();
}

void StreamFileEditor::ClearThumbFile() {
    FileRef thumb;
    // The base getter is named on purpose: this class's own GetThumbFile needs an owning session
    // file, and clearing must also work without one.
    StreamFileEditorBase::GetThumbFile(thumb).Clear();
}

uint32_t StreamFileEditor::GetChapterPointCount() const {
    const AVTreeArray* points =
        FieldKey::FindArray(StreamFileKeys::ChapterPoints, static_cast<const AVTreeBase&>(AsTree()));
    return points != nullptr ? points->ChildCount() : 0;
}

// Binary search. In an ordered list, points below `first` are before the probe and points from
// `first + count` on are not. For times 0, 10, 20, 30 and probe 20 with tolerance 0, index 2 is
// not before, so count becomes 2; index 1 is before, so first becomes 2 and count 0, and the
// answer is 2.
uint32_t StreamFileEditor::ChapterLowerBound(const ChapterPointArray& points, const FuzzyTime& probe) const {
    uint32_t first = 0;
    uint32_t count = points.GetCount();
    while (count > 0) {
        const uint32_t half = count / 2;
        if (points.GetAt(first + half).IsBeforeTime(probe)) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return first;
}

ChapterPointArray StreamFileEditor::FindChapterPoints() const {
    AVTreeArray* points = FieldKey::FindArray(StreamFileKeys::ChapterPoints, AsTree());
    // The unbound array has count 0, so callers need no test of their own: the lower bound is 0
    // and their index checks fail.
    if (points == nullptr) return ChapterPointArray();
    return ChapterPointArray(
        EditorLocator{points, GetRoot(), GetAccessor(), &StreamFileKeys::ChapterPointsElement});
}

ChapterPointEditor& StreamFileEditor::FindChapterPointAtOrAfter(const FuzzyTime& probe,
                                                                ChapterPointEditor& out) {
    const ChapterPointArray points = FindChapterPoints();
    const uint32_t index = ChapterLowerBound(points, probe);
    out = index < points.GetCount() ? points.GetAt(index) : ChapterPointEditor();
    return out;
}

ChapterPointEditor& StreamFileEditor::FindChapterPointAfter(const FuzzyTime& probe, ChapterPointEditor& out) {
    const ChapterPointArray points = FindChapterPoints();
    uint32_t index = ChapterLowerBound(points, probe);
    // At most one point is skipped. With points at 10.0 and 10.1 and probe 10.0 with tolerance
    // 0.1, both match and the answer is 10.1.
    if (index < points.GetCount() && points.GetAt(index).MatchesTime(probe)) ++index;
    out = index < points.GetCount() ? points.GetAt(index) : ChapterPointEditor();
    return out;
}

ChapterPointEditor& StreamFileEditor::AddChapterPoint(const FuzzyTime& probe, ChapterPointEditor& out) {
    ChapterPointArray points = GetChapterPoints();
    const uint32_t index = ChapterLowerBound(points, probe);
    if (index < points.GetCount()) {
        ChapterPointEditor found = points.GetAt(index);
        // Testing this one point is enough in an ordered list: the earlier ones are before the
        // probe and so do not match it.
        if (found.MatchesTime(probe)) {
            out = found;
            return out;
        }
    }
    // Inserting at the lower bound keeps the time order: for times 0, 10, 20 and probe 15 the
    // index is 2. The new point gets its time only in the next step, so no look-up by time belongs
    // between the two.
    out = points.InsertNew(index);
    out.SetTime(probe.GetValue());
    return out;
}

void StreamFileEditor::RemoveChapterPoint(const FuzzyTime& probe) {
    ChapterPointArray points = FindChapterPoints();
    const uint32_t index = ChapterLowerBound(points, probe);
    if (index < points.GetCount() && points.GetAt(index).MatchesTime(probe)) points.Erase(index);
}

// ---- Files relative to the owning session file ----------------------------------------------------

SessionFileEditor& StreamFileEditor::GetOwnerSessionFile() const {
    return dynamic_cast<StreamFileArray&>(GetParentEditor()).GetSessionFile();
}

bool StreamFileEditor::FindSystemStreamPartByPath(const std::string& path, SystemStreamPartEditor& out) {
    // This test comes first so that GetSystemStreamParts does not create a missing array, and so
    // that a stream without parts answers false without needing an owning session file.
    if (!HasSystemStreamParts()) return false;
    const FileSpec location = GetOwnerSessionFile().GetSessionFileSpec();
    const SystemStreamPartArray parts = GetSystemStreamParts();
    for (SystemStreamPartEditor part : parts) {
        FileRef file(part.GetFileNode());
        FileSpec found;
        file.ResolveFrom(found, location, GetDefaultResolveFlags(), GetLocateChooser());
        if (EqualNoCase(found.GetPath(), path)) {
            out = part;
            return true;
        }
    }
    return false;
}

FileRef& StreamFileEditor::GetThumbFile(FileRef& out) {
    // The location is fetched before the reference, so a stream file without an owning session
    // file raises its error before "ThumbFile" could be created.
    const FileSpec location = GetOwnerSessionFile().GetSessionFileSpec();
    // The qualified call reaches the base getter; unqualified, this method would call itself
    // without end.
    StreamFileEditorBase::GetThumbFile(out);
    out.SetBaseFolder(location);
    return out;
}

FileSpec StreamFileEditor::GetThumbFileSpec() {
    FileRef thumb;
    GetThumbFile(thumb);
    FileSpec found;
    thumb.Resolve(found, GetDefaultResolveFlags(), GetLocateChooser());
    return found;
}

void StreamFileEditor::SetThumbFileRef(const FileRef& reference) {
    // The owner is looked up even when the reference turns out to be unbound, so erasing the
    // thumbnail this way also needs a session file. ClearThumbFile does not.
    const FileSpec location = GetOwnerSessionFile().GetSessionFileSpec();
    if (!reference.IsValid()) {
        SetThumbFile(reference); // an unbound reference erases "ThumbFile"
        return;
    }
    // The copy is made apart from the document and stored in one logged change.
    NodePtr scratch(new AVTree(InternName("ThumbFile")));
    FileRef copy(scratch->AsMultiNode());
    copy.AssignTree(reference.GetNode());
    // The base folder is set on the copy, after its content has been assigned; the caller's
    // reference stays unchanged.
    copy.SetBaseFolder(location);
    SetThumbFile(copy);
}

void StreamFileEditor::SetThumbFileSpec(const FileSpec& file) {
    const FileSpec location = GetOwnerSessionFile().GetSessionFileSpec();
    NodePtr scratch(new AVTree(InternName("ThumbFile")));
    const FileRef reference(scratch->AsMultiNode(), file, location);
    SetThumbFile(reference);
}

} // namespace Stream
