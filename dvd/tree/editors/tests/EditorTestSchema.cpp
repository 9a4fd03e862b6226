// The editor tests' schema: keys, key groups, class descriptors and prototype registration.
#include "EditorTestSchema.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off
namespace TestSchema {

namespace AlbumKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Album");
const AVTreeKey count = AVTreeKey::MakeInt("count", 0u, 0, 0);
const AVTreeKey Cover = AVTreeKey::MakeTree("Cover", 1);
const AVTreeKey gain = AVTreeKey::MakeDouble("gain", 0.0, 0, 2);
const AVTreeKey kind = AVTreeKey::MakeInt("kind", AlbumKind::Studio, 0, 3);
const AVTreeKey scale = AVTreeKey::MakeDouble("scale", 1.0, 0, 4);
const AVTreeKey Tags = AVTreeKey::MakeTree("Tags", 5);
const AVTreeKey title = AVTreeKey::MakeString("title", "Untitled", 0, 6);
const AVTreeKey Tracks = AVTreeKey::MakeArray("Tracks", "track", 7);
const AVTreeKey uniqueCounts = AVTreeKey::MakeTree("uniqueCounts", 8);
NameRecord TagsElement("tag");
NameRecord TracksElement("track");
constinit const AVTreeKey* const kKeys[] = {&count, &Cover, &gain, &kind, &scale, &Tags, &title, &Tracks, &uniqueCounts};
constinit const ElementRecord kElements[] = {{&Tags, &TagsElement}, {&Tracks, &TracksElement}};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace AlbumKeys

namespace CoverKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Cover");
const AVTreeKey artist = AVTreeKey::MakeString("artist", "", 0, 0);
const AVTreeKey year = AVTreeKey::MakeInt("year", -1, 0, 1);
constinit const AVTreeKey* const kKeys[] = {&artist, &year};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys), nullptr, nullptr};
} // namespace CoverKeys

namespace TrackKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Track");
const AVTreeKey length = AVTreeKey::MakeInt64("length", int64_t{0}, 0, 0);
const AVTreeKey name = AVTreeKey::MakeWideString("name", u"", 0, 1);
const AVTreeKey Notes = AVTreeKey::MakeTree("Notes", 2);
constinit const AVTreeKey* const kKeys[] = {&length, &name, &Notes};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys), nullptr, nullptr};
} // namespace TrackKeys

namespace NotesKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Notes");
const AVTreeKey flags = AVTreeKey::MakeBoolArray("flags", false, 0, 0);
const AVTreeKey lines = AVTreeKey::MakeStringArray("lines", "", 0, 1);
const AVTreeKey marks = AVTreeKey::MakeIntArray("marks", 0, 0, 2);
const AVTreeKey text = AVTreeKey::MakeString("text", "", 0, 3);
constinit const AVTreeKey* const kKeys[] = {&flags, &lines, &marks, &text};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys), nullptr, nullptr};
} // namespace NotesKeys

namespace TagKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Tag");
const AVTreeKey label = AVTreeKey::MakeString("label", "", 0, 0);
constinit const AVTreeKey* const kKeys[] = {&label};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys), nullptr, nullptr};
} // namespace TagKeys

// ---- Descriptors: one row per tree, array or set field.

namespace {
constinit const SchemaChild kAlbumChildren[] = {
    {&AlbumKeys::Cover, SchemaChildKind::Tree, &CoverEditorBase::kSchema, nullptr},
    {&AlbumKeys::Tags, SchemaChildKind::Set, &TagEditorBase::kSchema, &AlbumKeys::TagsElement},
    {&AlbumKeys::Tracks, SchemaChildKind::Array, &TrackEditorBase::kSchema, &AlbumKeys::TracksElement},
};
constinit const SchemaChild kTrackChildren[] = {
    {&TrackKeys::Notes, SchemaChildKind::Tree, &NotesEditorBase::kSchema, nullptr},
};
} // namespace

constinit const SchemaClass AlbumEditorBase::kSchema{"TestSchema::AlbumEditorBase", &AlbumKeys::kGroup,
                                                     std::begin(kAlbumChildren), std::end(kAlbumChildren)};
constinit const SchemaClass CoverEditorBase::kSchema{"TestSchema::CoverEditorBase", &CoverKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass TrackEditorBase::kSchema{"TestSchema::TrackEditorBase", &TrackKeys::kGroup,
                                                     std::begin(kTrackChildren), std::end(kTrackChildren)};
constinit const SchemaClass NotesEditorBase::kSchema{"TestSchema::NotesEditorBase", &NotesKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass TagEditorBase::kSchema{"TestSchema::TagEditorBase", &TagKeys::kGroup, nullptr, nullptr};

void RegisterPrototypes() {
    AlbumEditorBase::kSchema.SetPrototype(AlbumEditor());
    CoverEditorBase::kSchema.SetPrototype(CoverEditor());
    TrackEditorBase::kSchema.SetPrototype(TrackEditor());
    NotesEditorBase::kSchema.SetPrototype(NotesEditor());
    TagEditorBase::kSchema.SetPrototype(TagEditor());
    SetElementPrototype(AlbumKeys::TracksElement, TrackArray());
    SetElementPrototype(AlbumKeys::TagsElement, TagSet());
}

} // namespace TestSchema
// clang-format on
