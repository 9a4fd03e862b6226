// Descriptors of the generated schema classes: slides, transitions, slideshows and timelines, and the member
// names of their sets.
#include "dvd/model/SlideTransitionSchemas.h"

#include <iterator>

#include "dvd/model/TrackSchemas.h"
#include "dvd/schemas/menu/MenuSchemas.h"
#include "dvd/schemas/stream/StreamSchemas.h"

// clang-format off
namespace DravelCore {

namespace {

// Each row holds the child's key, its kind, the schema of the child and, for a Set, the key of its
// elements. For a Set the schema describes one element, not the container, so SlideSet names the
// "sl" schema; Tree rows have no element key and pass nullptr.
constinit const SchemaChild kSlideChildren[] = {
    {&SlideKeys::OriginalStream, SchemaChildKind::Tree, &DravelCore::StreamRefEditorBase::kSchema, nullptr},
    {&SlideKeys::SlideSet, SchemaChildKind::Set, &DravelCore::slEditorBase::kSchema, &SlideKeys::SlideSetElement},
    {&SlideKeys::StreamInfo, SchemaChildKind::Tree, &Stream::StreamInfoEditorBase::kSchema, nullptr},
    {&SlideKeys::TranscodedStream, SchemaChildKind::Tree, &DravelCore::StreamRefEditorBase::kSchema, nullptr},
};
constinit const SchemaChild kslChildren[] = {
    {&slKeys::bkgColor, SchemaChildKind::Tree, &MenuCore::HSLEditorBase::kSchema, nullptr},
};
constinit const SchemaChild kTransitionChildren[] = {
    {&TransitionKeys::TransitionSet, SchemaChildKind::Set, &DravelCore::tsEditorBase::kSchema, &TransitionKeys::TransitionSetElement},
    {&TransitionKeys::TransitionStream, SchemaChildKind::Tree, &DravelCore::StreamRefEditorBase::kSchema, nullptr},
};
// Both children are Tree rows over the same "sl" and "ts" schemas that the sets of a slide and a
// transition use for their elements. A slideshow thus holds one settings node of each sort,
// without "current" and "last" members.
constinit const SchemaChild kSlideshowChildren[] = {
    {&SlideshowKeys::slide, SchemaChildKind::Tree, &DravelCore::slEditorBase::kSchema, nullptr},
    {&SlideshowKeys::transition, SchemaChildKind::Tree, &DravelCore::tsEditorBase::kSchema, nullptr},
};

} // namespace

// The begin and end pointers span the whole table, so a row added there needs no count changed
// here. constinit makes the compiler reject a descriptor that would need start-up code, so static
// initialisation order cannot expose a half-built one.
constinit const SchemaClass SlideEditorBase::kSchema{"DravelCore::SlideEditorBase", &SlideKeys::kGroup,
    std::begin(kSlideChildren), std::end(kSlideChildren)};
constinit const SchemaClass slEditorBase::kSchema{"DravelCore::slEditorBase", &slKeys::kGroup,
    std::begin(kslChildren), std::end(kslChildren)};
constinit const SchemaClass TransitionEditorBase::kSchema{"DravelCore::TransitionEditorBase", &TransitionKeys::kGroup,
    std::begin(kTransitionChildren), std::end(kTransitionChildren)};
// Two null pointers form an empty range: "ts" nodes have fields but no child nodes.
constinit const SchemaClass tsEditorBase::kSchema{"DravelCore::tsEditorBase", &tsKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass SlideshowEditorBase::kSchema{"DravelCore::SlideshowEditorBase", &SlideshowKeys::kGroup,
    std::begin(kSlideshowChildren), std::end(kSlideshowChildren)};
constinit const SchemaClass TimelineEditorBase::kSchema{"DravelCore::TimelineEditorBase", &TimelineKeys::kGroup, nullptr, nullptr};

} // namespace DravelCore
// clang-format on
