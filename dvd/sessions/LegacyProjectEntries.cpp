// Descriptors and getters of the oldest project files' session-file entries and their streams.
#include "dvd/sessions/LegacyProjectEntries.h"

#include <iterator>

#include "dvd/files/FileRef.h"
#include "dvd/schemas/menu/MenuSchemas.h"

namespace OldSF {

namespace {

// Describes the session-file entries of the oldest projects and lets a caller walk from an entry
// to its streams and on to the measured parameters of a stream's source. The constant child tables
// give the shape of the tree, and the typed getters open its nodes one level at a time.
// SFStreamEditor shortens the walk by passing through SourceMediaInfo itself, and its kind tests
// rest on the StreamType found in the basic parameters there.
constexpr const SchemaClass* kEntryFileRefSchema = &FileReference::FileReferenceEditorBase::kSchema;

// The legacy kind ranges of "StreamType" (upper 16 bits).
constexpr uint32_t kLegacyVideoKind = 0x1;
// The kinds 1, 2 and 4 look like bit flags but are compared for equality after the shift, so a
// value has at most one kind.
constexpr uint32_t kLegacyAudioKind = 0x2;
constexpr uint32_t kLegacyStillKind = 0x4;

// clang-format off
constinit const SchemaChild kOldSFChildren[] = {
    {&SFKeys::menu, SchemaChildKind::Tree, &MenuCore::MenuEditorBase::kSchema, nullptr},
    {&SFKeys::SessionFileRef, SchemaChildKind::Tree, kEntryFileRefSchema, nullptr},
    {&SFKeys::streamDescriptions, SchemaChildKind::Set, &SFStreamEditorBase::kSchema, &SFKeys::streamDescriptionsElement},
};
// A Set row carries the key of its elements in the last column, which the Tree rows leave null;
// FrameCacheRefs is the only set here.
constinit const SchemaChild kOldSFStreamChildren[] = {
    {&SFStreamKeys::description, SchemaChildKind::Tree, &kSFStreamDescriptionSchema, nullptr},
    {&SFStreamKeys::FrameCacheRefs, SchemaChildKind::Set, &kFrameCacheRefSchema, &SFStreamKeys::FrameCacheRefsElement},
    {&SFStreamKeys::SourceFileRef, SchemaChildKind::Tree, kEntryFileRefSchema, nullptr},
    {&SFStreamKeys::SourceMediaInfo, SchemaChildKind::Tree, &SourceMediaInfoEditorBase::kSchema, nullptr},
};
// Both children use classes without a child table of their own, so the described shape ends at
// this level.
constinit const SchemaChild kOldSFDescriptionChildren[] = {
    {&SFStreamDescriptionKeys::StreamInfoTree, SchemaChildKind::Tree, &kStreamSesInfoSchema, nullptr},
    {&SFStreamDescriptionKeys::StreamTree, SchemaChildKind::Tree, &kStreamStrInfoSchema, nullptr},
};
// The three classes come from OldStreams, so the source parameters of a project entry are read by
// the same editors as those of a session file.
constinit const SchemaChild kOldSFMediaInfoChildren[] = {
    {&SourceMediaInfoKeys::AudioParams, SchemaChildKind::Tree, &OldStreams::SrcAudioParamsEditorBase::kSchema, nullptr},
    {&SourceMediaInfoKeys::BasicParams, SchemaChildKind::Tree, &OldStreams::SrcBasicParamsEditorBase::kSchema, nullptr},
    {&SourceMediaInfoKeys::VideoParams, SchemaChildKind::Tree, &OldStreams::SrcVideoParamsEditorBase::kSchema, nullptr},
};
// clang-format on

} // namespace

// clang-format off
constinit const SchemaClass kSFStreamDescriptionSchema{"OldSF::SFStreamDescription", &SFStreamDescriptionKeys::kGroup,
    std::begin(kOldSFDescriptionChildren), std::end(kOldSFDescriptionChildren)};
// A const object at namespace scope has internal linkage by default. The extern declarations in
// the header give these four external linkage, and also let the tables above take their addresses
// before the definitions.
constinit const SchemaClass kStreamSesInfoSchema{"OldSF::StreamSesInfo", &StreamSesInfoKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass kStreamStrInfoSchema{"OldSF::StreamStrInfo", &StreamStrInfoKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass kFrameCacheRefSchema{"OldSF::FrameCacheRef", &FrameCacheRefKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass SFEditorBase::kSchema{"OldSF::SFEditorBase", &SFKeys::kGroup,
    std::begin(kOldSFChildren), std::end(kOldSFChildren)};
constinit const SchemaClass SFStreamEditorBase::kSchema{"OldSF::SFStreamEditorBase", &SFStreamKeys::kGroup,
    std::begin(kOldSFStreamChildren), std::end(kOldSFStreamChildren)};
constinit const SchemaClass SourceMediaInfoEditorBase::kSchema{"OldSF::SourceMediaInfoEditorBase", &SourceMediaInfoKeys::kGroup,
    std::begin(kOldSFMediaInfoChildren), std::end(kOldSFMediaInfoChildren)};
// clang-format on

FileRef& SFEditorBase::GetSessionFileRef(FileRef& file) {
    file = FileRef(GetSessionFileRefLocator());
    return file;
}

// Unlike the single-node getters, this returns a new set object by value, built on the container's
// locator, so the caller needs no object to pass in.
SFStreamSet SFEditorBase::GetstreamDescriptions() {
    return SFStreamSet(GetstreamDescriptionsLocator());
}

FileRef& SFStreamEditorBase::GetSourceFileRef(FileRef& file) {
    file = FileRef(GetSourceFileRefLocator());
    return file;
}

// Returns the object passed in, which the shortcuts in SFStreamEditor use to go on to the next
// level in the same expression.
SourceMediaInfoEditor& SFStreamEditorBase::GetSourceMediaInfo(SourceMediaInfoEditor& info) {
    info = SourceMediaInfoEditor(GetSourceMediaInfoLocator());
    return info;
}

OldStreams::SrcAudioParamsEditor&
SourceMediaInfoEditorBase::GetAudioParams(OldStreams::SrcAudioParamsEditor& params) {
    params = OldStreams::SrcAudioParamsEditor(GetAudioParamsLocator());
    return params;
}

OldStreams::SrcBasicParamsEditor&
SourceMediaInfoEditorBase::GetBasicParams(OldStreams::SrcBasicParamsEditor& params) {
    params = OldStreams::SrcBasicParamsEditor(GetBasicParamsLocator());
    return params;
}

OldStreams::SrcVideoParamsEditor&
SourceMediaInfoEditorBase::GetVideoParams(OldStreams::SrcVideoParamsEditor& params) {
    params = OldStreams::SrcVideoParamsEditor(GetVideoParamsLocator());
    return params;
}

// Hides the overload set of neither base getter but adds a step: info only carries the walk
// through SourceMediaInfo. The returned reference is to the caller's params, not to anything
// inside info, so it stays valid when info goes out of scope.
OldStreams::SrcBasicParamsEditor& SFStreamEditor::GetBasicParams(OldStreams::SrcBasicParamsEditor& params) {
    SourceMediaInfoEditor info;
    return GetSourceMediaInfo(info).GetBasicParams(params);
}

OldStreams::SrcVideoParamsEditor& SFStreamEditor::GetVideoParams(OldStreams::SrcVideoParamsEditor& params) {
    SourceMediaInfoEditor info;
    return GetSourceMediaInfo(info).GetVideoParams(params);
}

OldStreams::SrcAudioParamsEditor& SFStreamEditor::GetAudioParams(OldStreams::SrcAudioParamsEditor& params) {
    SourceMediaInfoEditor info;
    return GetSourceMediaInfo(info).GetAudioParams(params);
}

// Walks the tree anew on each call and keeps nothing, so a kind test reflects the current
// StreamType. It is not const because the getters it goes through may add missing nodes.
uint32_t SFStreamEditor::GetLegacyStreamType() {
    OldStreams::SrcBasicParamsEditor basic;
    return GetBasicParams(basic).GetStreamType();
}

// The lower 16 bits do not matter: 0x10002 >> 16 is 1, which is video. A value such as 0x30001
// shifts to 3 and fails all three tests, so a false answer here does not imply still or audio.
bool SFStreamEditor::IsVideoStream() {
    return (GetLegacyStreamType() >> 16) == kLegacyVideoKind;
}

// For example, 0x40009 shifts to 4 and counts as a still.
bool SFStreamEditor::IsStillStream() {
    return (GetLegacyStreamType() >> 16) == kLegacyStillKind;
}

// For example, 0x20003 shifts to 2 and counts as audio; 0 shifts to 0 and has no kind.
bool SFStreamEditor::IsAudioStream() {
    return (GetLegacyStreamType() >> 16) == kLegacyAudioKind;
}

} // namespace OldSF
