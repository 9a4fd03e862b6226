// Descriptors of the MPEG map and video navigation container classes, "PictureStart" by index, the
// header-table locations and the registration of their prototypes.
#include "dvd/schemas/stream/MapSchemas.h"

#include <iterator>

namespace Stream {

namespace {

// clang-format off
constinit const SchemaChild kMPEGMapChildren[] = {
    {&MPEGMapKeys::AudioFramesizes, SchemaChildKind::Array, &AudioFramesizeEditorBase::kSchema, &MPEGMapKeys::AudioFramesizesElement},
    {&MPEGMapKeys::EntryPoints, SchemaChildKind::Array, &EntryEditorBase::kSchema, &MPEGMapKeys::EntryPointsElement},
};
// Tree children leave the fourth member null because they hold one node of a fixed class. The
// Array children above need it to name their element key, the same key RegisterMapPrototypes
// passes to SetElementPrototype.
constinit const SchemaChild kMPVNavContainersChildren[] = {
    {&MPVNavContainersKeys::GOP_Header, SchemaChildKind::Tree, &GOP_HeaderEditorBase::kSchema, nullptr},
    {&MPVNavContainersKeys::ParamDataFile, SchemaChildKind::Tree, &FileReference::FileReferenceEditorBase::kSchema, nullptr},
    {&MPVNavContainersKeys::Pic_Header, SchemaChildKind::Tree, &Pic_HeaderEditorBase::kSchema, nullptr},
    {&MPVNavContainersKeys::Seq_Header, SchemaChildKind::Tree, &Seq_HeaderEditorBase::kSchema, nullptr},
};
// clang-format on

// Reads the three keys of one header table's node.
template <class Header>
void ReadHeader(Header header, uint32_t& endian, uint64_t& fileOffset, uint32_t& entryCount) {
    // The outputs are filled one after another, so if a getter raises, the outputs after it keep
    // their old values.
    endian = header.GetEndian();
    fileOffset = header.GetFileOffset();
    entryCount = header.GetNumEntries();
}

// The editor is taken by value, but it is bound to the node, so the sets reach the tree through
// the copy. Nothing here takes back the first set if a later one raises.
template <class Header>
void WriteHeader(Header header, uint32_t endian, uint64_t fileOffset, uint32_t entryCount) {
    header.SetEndian(endian);
    header.SetFileOffset(fileOffset);
    header.SetNumEntries(entryCount);
}

} // namespace

// clang-format off
constinit const SchemaClass AudioFramesizeEditorBase::kSchema{"Stream::AudioFramesizeEditorBase", &AudioFramesizeKeys::kGroup, nullptr, nullptr};
// A class without children passes two null pointers, which form an empty child range.
constinit const SchemaClass EntryEditorBase::kSchema{"Stream::EntryEditorBase", &EntryKeys::kGroup, nullptr, nullptr};
// The child range is taken from the array itself, so a child added to kMPEGMapChildren becomes
// part of the schema with no count to update. The arrays point at kSchema objects defined further
// down, which constinit allows because only their addresses are used.
constinit const SchemaClass MPEGMapEditorBase::kSchema{"Stream::MPEGMapEditorBase", &MPEGMapKeys::kGroup,
    std::begin(kMPEGMapChildren), std::end(kMPEGMapChildren)};
constinit const SchemaClass GOP_HeaderEditorBase::kSchema{"Stream::GOP_HeaderEditorBase", &GOP_HeaderKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass Pic_HeaderEditorBase::kSchema{"Stream::Pic_HeaderEditorBase", &Pic_HeaderKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass Seq_HeaderEditorBase::kSchema{"Stream::Seq_HeaderEditorBase", &Seq_HeaderKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass MPVNavContainersEditorBase::kSchema{"Stream::MPVNavContainersEditorBase", &MPVNavContainersKeys::kGroup,
    std::begin(kMPVNavContainersChildren), std::end(kMPVNavContainersChildren)};
// clang-format on

uint32_t EntryEditorBase::GetPictureStart(uint32_t index) const {
    // A result of 0 does not tell a stored 0 from a missing element; with two elements, index 5
    // gives 0 as well.
    return ValueArrayKey::At(EntryKeys::PictureStart, AsTree(), index);
}

// With two elements present, setting index 4 first appends zeros at positions 2 and 3, then puts
// the value at 4.
void EntryEditorBase::SetPictureStart(uint32_t index, uint32_t value) {
    // The accessor is what gets the changes logged; the getter passes none because it changes
    // nothing.
    ValueArrayKey::SetAt(EntryKeys::PictureStart, AsTree(), index, value, &GetAccessor());
}

// The body stands here because the array class is only declared, not yet defined, where the header
// declares this method.
AudioFramesizeArray MPEGMapEditorBase::GetAudioFramesizes() {
    return AudioFramesizeArray(GetAudioFramesizesNode());
}

EntryArray MPEGMapEditorBase::GetEntryPoints() {
    return EntryArray(GetEntryPointsNode());
}

// Asking for a known table can change the tree, since fetching its node creates the node when
// absent; hence the method is not const. An unknown name gives no sign of failure, so callers
// should preset the outputs.
void MPVNavContainersEditor::GetHeaderInfo(const std::string& table, uint32_t& endian, uint64_t& fileOffset,
                                           uint32_t& entryCount) {
    // The comparison is case-sensitive: "seq_header" matches no branch.
    if (table == "Seq_Header") {
        ReadHeader(SeqHeaderEditor(GetSeqHeaderNode()), endian, fileOffset, entryCount);
    } else if (table == "GOP_Header") {
        ReadHeader(GOPHeaderEditor(GetGOPHeaderNode()), endian, fileOffset, entryCount);
    } else if (table == "Pic_Header") {
        ReadHeader(PicHeaderEditor(GetPicHeaderNode()), endian, fileOffset, entryCount);
    }
}

// The names must stay the same as in GetHeaderInfo, or a location written under one name can't be
// read back. A misspelt name drops the values silently.
void MPVNavContainersEditor::SetHeaderInfo(const std::string& table, uint32_t endian, uint64_t fileOffset,
                                           uint32_t entryCount) {
    if (table == "Seq_Header") {
        WriteHeader(SeqHeaderEditor(GetSeqHeaderNode()), endian, fileOffset, entryCount);
    } else if (table == "GOP_Header") {
        WriteHeader(GOPHeaderEditor(GetGOPHeaderNode()), endian, fileOffset, entryCount);
    } else if (table == "Pic_Header") {
        WriteHeader(PicHeaderEditor(GetPicHeaderNode()), endian, fileOffset, entryCount);
    }
}

// The derived editors are registered rather than their bases, because they are the ones whose
// Clone returns their own type. The arrays have no kSchema in this group, so they are registered
// through their element keys.
void RegisterMapPrototypes() {
    MPEGMapEditorBase::kSchema.SetPrototype(MPEGMapEditor());
    SetElementPrototype(MPEGMapKeys::AudioFramesizesElement, AudioFramesizeArray());
    AudioFramesizeEditorBase::kSchema.SetPrototype(AudioFramesizeEditor());
    SetElementPrototype(MPEGMapKeys::EntryPointsElement, EntryArray());
    EntryEditorBase::kSchema.SetPrototype(EntryEditor());
    MPVNavContainersEditorBase::kSchema.SetPrototype(MPVNavContainersEditor());
    Pic_HeaderEditorBase::kSchema.SetPrototype(PicHeaderEditor());
    Seq_HeaderEditorBase::kSchema.SetPrototype(SeqHeaderEditor());
    GOP_HeaderEditorBase::kSchema.SetPrototype(GOPHeaderEditor());
}

} // namespace Stream
