// Descriptors of the generated schema classes: tracks, segments, stream references and session-file entries
// of a project.
#include "dvd/model/TrackSchemas.h"

#include <iterator>

#include "dvd/files/FileRef.h"
#include "dvd/model/ButtonActionSchemas.h"
#include "dvd/model/SlideTransitionSchemas.h"
#include "dvd/model/TextDataSchemas.h"
#include "dvd/model/TrackOverlaySchemas.h"
#include "dvd/schemas/menu/MenuSchemas.h"
#include "dvd/schemas/stream/StreamSchemas.h"

// clang-format off
namespace DravelCore {

namespace {

// Describes the node tree from a track down to its segments and their stream references, plus
// session-file entries, as constant tables. A Tree row stands for one child node and carries no
// element key; an Array row stands for a list, and its descriptor is that of one element, not of
// the list. The class descriptors further down point into these tables, and the editor
// constructors in the header pass those descriptors to SchemaEditor.
constinit const SchemaChild kTrackChildren[] = {
    {&TrackKeys::AudioChannels, SchemaChildKind::Array, &DravelCore::AudioChannelEditorBase::kSchema, &TrackKeys::AudioChannelsElement},
    {&TrackKeys::Effect, SchemaChildKind::Array, &DravelCore::TLEffectEditorBase::kSchema, &TrackKeys::EffectElement},
    {&TrackKeys::overview, SchemaChildKind::Tree, &DravelCore::TrackOverviewEditorBase::kSchema, nullptr},
    {&TrackKeys::Stream, SchemaChildKind::Array, &DravelCore::SegmentEditorBase::kSchema, &TrackKeys::StreamElement},
    {&TrackKeys::TextOverlay, SchemaChildKind::Array, &DravelCore::TLFontEditorBase::kSchema, &TrackKeys::TextOverlayElement},
    {&TrackKeys::Transition, SchemaChildKind::Array, &DravelCore::TLTransitionEditorBase::kSchema, &TrackKeys::TransitionElement},
    {&TrackKeys::TXTDT_LU, SchemaChildKind::Array, &DravelCore::TextDataEditorBase::kSchema, &TrackKeys::TXTDT_LUElement},
};
// Tracks and audio channels both hold `TXTDT_LU` lists of the same element class, but each has its
// own pair of keys. Prototypes set for the track's element key are set for that key, not for this
// one.
constinit const SchemaChild kAudioChannelChildren[] = {
    {&AudioChannelKeys::TXTDT_LU, SchemaChildKind::Array, &DravelCore::TextDataEditorBase::kSchema, &AudioChannelKeys::TXTDT_LUElement},
};
// `buttons` is the segment's one array, so it is the one row with an element key. The two line-21
// rows share the file reference class and differ only by key.
constinit const SchemaChild kSegmentChildren[] = {
    {&SegmentKeys::buttons, SchemaChildKind::Array, &DravelCore::ButtonActionEditorBase::kSchema, &SegmentKeys::buttonsElement},
    {&SegmentKeys::line21_field1, SchemaChildKind::Tree, &FileReference::FileReferenceEditorBase::kSchema, nullptr},
    {&SegmentKeys::line21_field2, SchemaChildKind::Tree, &FileReference::FileReferenceEditorBase::kSchema, nullptr},
    {&SegmentKeys::overview, SchemaChildKind::Tree, &DravelCore::SegmentOverviewEditorBase::kSchema, nullptr},
    {&SegmentKeys::Slide, SchemaChildKind::Tree, &DravelCore::SlideEditorBase::kSchema, nullptr},
    {&SegmentKeys::streamRef, SchemaChildKind::Tree, &DravelCore::StreamRefEditorBase::kSchema, nullptr},
    {&SegmentKeys::Transition, SchemaChildKind::Tree, &DravelCore::TransitionEditorBase::kSchema, nullptr},
};
// Both kinds of content are described for every entry; the table itself does not tie either to the
// entry's `SFType`.
constinit const SchemaChild kSFChildren[] = {
    {&SFKeys::menu, SchemaChildKind::Tree, &MenuCore::MenuEditorBase::kSchema, nullptr},
    {&SFKeys::session, SchemaChildKind::Tree, &Stream::SessionFileEditorBase::kSchema, nullptr},
};

} // namespace

// constinit makes the compiler reject a descriptor that would need code at start-up. Tables in
// other source files can thus hold its address, and start-up registration can use it, without
// depending on the order of initialization.
constinit const SchemaClass TrackEditorBase::kSchema{"DravelCore::TrackEditorBase", &TrackKeys::kGroup,
    std::begin(kTrackChildren), std::end(kTrackChildren)};
constinit const SchemaClass AudioChannelEditorBase::kSchema{"DravelCore::AudioChannelEditorBase", &AudioChannelKeys::kGroup,
    std::begin(kAudioChannelChildren), std::end(kAudioChannelChildren)};
// No child table: the overview holds plain fields, so both ends of the range are null.
constinit const SchemaClass TrackOverviewEditorBase::kSchema{"DravelCore::TrackOverviewEditorBase", &TrackOverviewKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass SegmentEditorBase::kSchema{"DravelCore::SegmentEditorBase", &SegmentKeys::kGroup,
    std::begin(kSegmentChildren), std::end(kSegmentChildren)};
constinit const SchemaClass SegmentOverviewEditorBase::kSchema{"DravelCore::SegmentOverviewEditorBase", &SegmentOverviewKeys::kGroup, nullptr, nullptr};
// Shared by segments, transitions and effects. It has no children, so a reference is made of its
// fields alone.
constinit const SchemaClass StreamRefEditorBase::kSchema{"DravelCore::StreamRefEditorBase", &StreamRefKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass SFEditorBase::kSchema{"DravelCore::SFEditorBase", &SFKeys::kGroup,
    std::begin(kSFChildren), std::end(kSFChildren)};

} // namespace DravelCore
// clang-format on
