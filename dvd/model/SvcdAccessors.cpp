// Accessors of a project's (S)VCD description used by the (S)VCD build: the sector counts of its
// search and tracks files and the elements of its track, play-list and selection-list arrays.
#include "dvd/model/SvcdEditors.h"
#include "dvd/model/SvcdModelSchemas.h"
#include "dvd/tree/editors/EditorArray.h"

namespace {

// Views of the two sector trees for their one field.
class SearchSectorsView : public DravelCore::SearchSectorsEditorBase {
public:
    using SearchSectorsEditorBase::SearchSectorsEditorBase;
    // Copies the view with its own type, so that a clone made through EditorBase is again a
    // SearchSectorsView.
    EditorBase* Clone() const override { return new SearchSectorsView(*this); }
};

// The inherited constructors let a view be built straight from the locator that the node getter
// returns.
class TracksSectorsView : public DravelCore::TracksSectorsEditorBase {
public:
    using TracksSectorsEditorBase::TracksSectorsEditorBase;
    EditorBase* Clone() const override { return new TracksSectorsView(*this); }
};

// The element at the index of a list, a new element inserted at the index, and one appended.
template <class Element> Element& ListElementAt(const EditorLocator& list, uint32_t index, Element& out) {
    // The list editor is a temporary; the element editor is assigned to the caller's object and
    // stays usable after it is gone. An index at or past the count fails before `out` is assigned,
    // so `out` keeps its old value.
    out = EditorArray<Element>(list).GetAt(index);
    return out;
}

// Differs from ListElementAt at the end of the list: with 3 elements, index 3 is an error there
// but adds a fourth element here. Elements at or after the index move up by one, so indexes the
// caller kept for them no longer match.
template <class Element> Element& InsertListElement(const EditorLocator& list, uint32_t index, Element& out) {
    out = EditorArray<Element>(list).InsertAt(index);
    return out;
}

// The list editor is named because it is used twice: the count it reports is the index to insert
// at. With 3 elements the new one gets index 3; in an empty list it gets 0.
template <class Element> Element& AppendListElement(const EditorLocator& list, Element& out) {
    EditorArray<Element> elements(list);
    out = elements.InsertAt(elements.GetCount());
    return out;
}

} // namespace

namespace DravelCore {

// The view lives only for this call and is built anew each time, so no editor is left pointing at
// the sector node if the description is replaced later.
uint32_t SVCDEditorBase::GetSearchSectorCount() {
    return SearchSectorsView(GetSearchSectorsNode()).GetNoOfSectors();
}

void SVCDEditorBase::SetSearchSectorCount(uint32_t value) {
    SearchSectorsView(GetSearchSectorsNode()).SetNoOfSectors(value);
}

uint32_t SVCDEditorBase::GetTracksSectorCount() {
    const TracksSectorsView tracks(GetTracksSectorsNode());
    // Reads the field by its key, using the uint32_t storage type. The result is a plain number,
    // so nothing refers to the view after the return.
    return StdFieldEditor<uint32_t>(tracks, TracksSectorsKeys::NoOfSectors).Get();
}

void SVCDEditorBase::SetTracksSectorCount(uint32_t value) {
    TracksSectorsView(GetTracksSectorsNode()).SetNoOfSectors(value);
}

// Returns `out` itself, so the call can be chained; the reference is valid only as long as the
// caller's object. The list node is fetched first, which makes it when absent, so even a failing
// index can leave a new empty list behind.
SVCDTrackEditor& SVCDEditorBase::GetTrack(uint32_t index, SVCDTrackEditor& out) {
    return ListElementAt(GetSVCDTracksNode(), index, out);
}

SVCDPlayListEditor& SVCDEditorBase::GetPlayList(uint32_t index, SVCDPlayListEditor& out) {
    return ListElementAt(GetSVCDPlayListsNode(), index, out);
}

SVCDSelectListEditor& SVCDEditorBase::GetSelectList(uint32_t index, SVCDSelectListEditor& out) {
    return ListElementAt(GetSVCDSelectListsNode(), index, out);
}

SVCDTrackEditor& SVCDEditorBase::InsertTrack(uint32_t index, SVCDTrackEditor& out) {
    return InsertListElement(GetSVCDTracksNode(), index, out);
}

SVCDPlayListEditor& SVCDEditorBase::InsertPlayList(uint32_t index, SVCDPlayListEditor& out) {
    return InsertListElement(GetSVCDPlayListsNode(), index, out);
}

SVCDSelectListEditor& SVCDEditorBase::InsertSelectList(uint32_t index, SVCDSelectListEditor& out) {
    return InsertListElement(GetSVCDSelectListsNode(), index, out);
}

// Adds an empty element and hands back its editor; the caller fills in the fields afterwards.
SVCDTrackEditor& SVCDEditorBase::AddTrack(SVCDTrackEditor& out) {
    return AppendListElement(GetSVCDTracksNode(), out);
}

SVCDPlayListEditor& SVCDEditorBase::AddPlayList(SVCDPlayListEditor& out) {
    return AppendListElement(GetSVCDPlayListsNode(), out);
}

SVCDSelectListEditor& SVCDEditorBase::AddSelectList(SVCDSelectListEditor& out) {
    return AppendListElement(GetSVCDSelectListsNode(), out);
}

} // namespace DravelCore
