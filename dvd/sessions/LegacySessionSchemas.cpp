// Descriptors of the older session-file classes and the translation of their kind numbering.
#include "dvd/sessions/LegacySessionSchemas.h"

#include <iterator>
#include <typeinfo>

#include "dvd/files/FileRef.h"
#include "dvd/sessions/LegacyOverlayNodes.h"
#include "dvd/sessions/LegacyParamNodes.h"

namespace OldStreams {

namespace {

// Describes the nodes of older session files, from the file through its stream infos to each
// stream's file node, and opens them as typed editors. It also translates two older numberings
// into the newer class codes: SrcBasicParamsEditor maps codes such as 0x20002 through switches,
// while StreamInfoEditor maps the small numbers 0 to 18 through a table. Both return 0 for a value
// they do not know. StreamFileEditor looks back at its parent stream info when the stream's type
// decides which child holds a file.
constexpr const SchemaClass* kLegacyFileRefSchema = &FileReference::FileReferenceEditorBase::kSchema;

// The tape list and the chapter points have no class in these rows (null): their stored nodes stay
// dynamic, as older files wrote them without a fixed layout; binding leaves them alone.
// clang-format off
constinit const SchemaChild kLegacySessionFileChildren[] = {
    {&SessionFileKeys::StreamInfoArray, SchemaChildKind::Array, &StreamInfoEditorBase::kSchema, &SessionFileKeys::StreamInfoArrayElement},
    {&SessionFileKeys::TapeList, SchemaChildKind::Tree, nullptr, nullptr},
};
// ChapterPoints still names its element key although it has no class, so the elements can be found
// by key while their content stays dynamic. StreamFile leads on to the next table.
constinit const SchemaChild kLegacyStreamInfoChildren[] = {
    {&StreamInfoKeys::ChapterPoints, SchemaChildKind::Array, nullptr, &StreamInfoKeys::ChapterPointsElement},
    {&StreamInfoKeys::StreamFile, SchemaChildKind::Tree, &StreamFileEditorBase::kSchema, nullptr},
};
// The file children share one file-reference class and differ only in their key. The parameter
// children each have a class of their own, with AudioParams and MPEGVideoParams described in
// LegacyParamNodes.cpp.
constinit const SchemaChild kLegacyStreamFileChildren[] = {
    {&StreamFileKeys::AudioParams, SchemaChildKind::Tree, &AudioParamsEditorBase::kSchema, nullptr},
    {&StreamFileKeys::EDLFile, SchemaChildKind::Tree, kLegacyFileRefSchema, nullptr},
    {&StreamFileKeys::HLIParams, SchemaChildKind::Tree, &HLIParamsEditorBase::kSchema, nullptr},
    {&StreamFileKeys::MovieFile, SchemaChildKind::Tree, kLegacyFileRefSchema, nullptr},
    {&StreamFileKeys::MPEGMap, SchemaChildKind::Tree, &MPEGMapEditorBase::kSchema, nullptr},
    {&StreamFileKeys::MPEGVideoParams, SchemaChildKind::Tree, &VideoParamsEditorBase::kSchema, nullptr},
    {&StreamFileKeys::MPVSegFile, SchemaChildKind::Tree, kLegacyFileRefSchema, nullptr},
    {&StreamFileKeys::OGTParams, SchemaChildKind::Tree, &OGTParamsEditorBase::kSchema, nullptr},
    {&StreamFileKeys::RawFile, SchemaChildKind::Tree, kLegacyFileRefSchema, nullptr},
    {&StreamFileKeys::SourceArray, SchemaChildKind::Array, &kSourceElementSchema, &StreamFileKeys::SourceArrayElement},
    {&StreamFileKeys::SPUParams, SchemaChildKind::Tree, &SPUParamsEditorBase::kSchema, nullptr},
    {&StreamFileKeys::SrcFile, SchemaChildKind::Tree, kLegacyFileRefSchema, nullptr},
    {&StreamFileKeys::SystemStreamParts, SchemaChildKind::Array, &kSystemStreamPartElementSchema, &StreamFileKeys::SystemStreamPartsElement},
    {&StreamFileKeys::ThumbFile, SchemaChildKind::Tree, kLegacyFileRefSchema, nullptr},
    {&StreamFileKeys::WAVFile, SchemaChildKind::Tree, kLegacyFileRefSchema, nullptr},
};
// A system stream part holds its file one level down, under File, rather than being a file
// reference itself.
constinit const SchemaChild kLegacySystemStreamPartChildren[] = {
    {&SystemStreamPartKeys::File, SchemaChildKind::Tree, kLegacyFileRefSchema, nullptr},
};
constinit const SchemaChild kLegacyMPEGMapChildren[] = {
    {&MPEGMapKeys::EntryPoints, SchemaChildKind::Array, &kEntryElementSchema, &MPEGMapKeys::EntryPointsElement},
};
// Both rectangles use the general geometry class, so their nodes are told apart by key alone.
constinit const SchemaChild kLegacySrcVideoParamsChildren[] = {
    {&SrcVideoParamsKeys::BoundingRect, SchemaChildKind::Tree, &Geometry::RectEditorBase::kSchema, nullptr},
    {&SrcVideoParamsKeys::FrameRect, SchemaChildKind::Tree, &Geometry::RectEditorBase::kSchema, nullptr},
    {&SrcVideoParamsKeys::SrcMPEGVideoParams, SchemaChildKind::Tree, &SrcMPEGVideoParamsEditorBase::kSchema, nullptr},
};
constinit const SchemaChild kLegacySrcAudioParamsChildren[] = {
    {&SrcAudioParamsKeys::SrcMPEGAudioParams, SchemaChildKind::Tree, &SrcMPEGAudioParamsEditorBase::kSchema, nullptr},
};
// clang-format on

} // namespace

// clang-format off
constinit const SchemaClass kSourceElementSchema{"OldStreams::source", &sourceKeys::kGroup, nullptr, nullptr};
// The table above refers to this descriptor before its definition, which works because only the
// address is needed and the address is a constant.
constinit const SchemaClass kSystemStreamPartElementSchema{"OldStreams::SystemStreamPart", &SystemStreamPartKeys::kGroup,
    std::begin(kLegacySystemStreamPartChildren), std::end(kLegacySystemStreamPartChildren)};
constinit const SchemaClass kEntryElementSchema{"OldStreams::Entry", &EntryKeys::kGroup, nullptr, nullptr};
// The chain starts here: the session file leads to StreamInfoArray, its elements to StreamFile,
// and that to the parameter classes. Each link is a pointer in a child row, so a class left out of
// its parent's table is not reached from above.
constinit const SchemaClass SessionFileEditorBase::kSchema{"OldStreams::SessionFileEditorBase", &SessionFileKeys::kGroup,
    std::begin(kLegacySessionFileChildren), std::end(kLegacySessionFileChildren)};
constinit const SchemaClass StreamInfoEditorBase::kSchema{"OldStreams::StreamInfoEditorBase", &StreamInfoKeys::kGroup,
    std::begin(kLegacyStreamInfoChildren), std::end(kLegacyStreamInfoChildren)};
constinit const SchemaClass StreamFileEditorBase::kSchema{"OldStreams::StreamFileEditorBase", &StreamFileKeys::kGroup,
    std::begin(kLegacyStreamFileChildren), std::end(kLegacyStreamFileChildren)};
constinit const SchemaClass MPEGMapEditorBase::kSchema{"OldStreams::MPEGMapEditorBase", &MPEGMapKeys::kGroup,
    std::begin(kLegacyMPEGMapChildren), std::end(kLegacyMPEGMapChildren)};
constinit const SchemaClass SrcBasicParamsEditorBase::kSchema{"OldStreams::SrcBasicParamsEditorBase", &SrcBasicParamsKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass SrcVideoParamsEditorBase::kSchema{"OldStreams::SrcVideoParamsEditorBase", &SrcVideoParamsKeys::kGroup,
    std::begin(kLegacySrcVideoParamsChildren), std::end(kLegacySrcVideoParamsChildren)};
constinit const SchemaClass SrcMPEGVideoParamsEditorBase::kSchema{"OldStreams::SrcMPEGVideoParamsEditorBase", &SrcMPEGVideoParamsKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass SrcAudioParamsEditorBase::kSchema{"OldStreams::SrcAudioParamsEditorBase", &SrcAudioParamsKeys::kGroup,
    std::begin(kLegacySrcAudioParamsChildren), std::end(kLegacySrcAudioParamsChildren)};
constinit const SchemaClass SrcMPEGAudioParamsEditorBase::kSchema{"OldStreams::SrcMPEGAudioParamsEditorBase", &SrcMPEGAudioParamsKeys::kGroup, nullptr, nullptr};
// clang-format on

uint32_t SrcBasicParamsEditor::GetStreamFileType() const {
    // The switch works on the file type, not the stream type, and on the whole value rather than
    // its upper half. Neighbouring codes can therefore differ: 0x10000 gives 2 but 0x10001 gives
    // 5, and 0x40001 gives 2 but 0x40002 gives 8.
    const uint32_t fileType = GetFileType();
    switch (fileType) {
    case 0x10000:
    case 0x10002:
    case 0x10003:
    case 0x20000:
    case 0x20001:
    case 0x20002:
    case 0x20003:
    case 0x20004:
    case 0x20005:
    case 0x40000:
    case 0x40001:
    case 0x40003:
    case 0x40004:
    case 0x40005:
    case 0x40006:
    case 0x40007:
    case 0x40008:
    case 0x40009:
        return 2;
    case 0x10001:
    case 0x30001:
        return 5;
    case 0x30000:
        return 4;
    case 0x30002:
        return 6;
    case 0x30003:
        return 7;
    case 0x40002:
        return 8;
    // Zero stands for a file type outside the list, for instance 0x10004; no listed type maps to
    // it.
    default:
        return 0;
    }
}

uint32_t SrcBasicParamsEditor::GetStreamClassType() const {
    const uint32_t streamType = GetStreamType();
    // Equal file and stream types mean that the file holds just this stream. Otherwise the stream
    // sits inside some other kind of file, and some types then get a different class code.
    const bool elementary = GetFileType() == streamType;
    switch (streamType) {
    case 0x10000:
        return 0x10000;
    case 0x10001:
        return 0x10005;
    case 0x10002:
        // With stream type 0x10002, a file type of 0x10002 gives 0x10001, while a file type of
        // 0x30000 gives 0x10003. These are the same two codes as row 1 of kLegacyClassRows.
        return elementary ? 0x10001 : 0x10003;
    case 0x10003:
        return 0x10006;
    // The upper half changes meaning in the translation: audio goes from 2 to 3 here, and stills
    // go from 4 to 2 below. A result must therefore not be tested against the legacy kind numbers.
    case 0x20000:
        return 0x30000;
    case 0x20001:
        return 0x30001;
    case 0x20002:
        // For the four audio types from 0x20002 to 0x20005 the code inside another file is five
        // higher than the code alone, as in 0x30002 and 0x30007, or 0x30005 and 0x3000A in
        // hexadecimal.
        return elementary ? 0x30002 : 0x30007;
    case 0x20003:
        return elementary ? 0x30003 : 0x30008;
    case 0x20004:
        return elementary ? 0x30004 : 0x30009;
    case 0x20005:
        return elementary ? 0x30005 : 0x3000A;
    case 0x40000:
        return 0x20000;
    case 0x40001:
        return 0x20001;
    // Two legacy stills share one class, so the translation cannot be reversed. In particular
    // 0x40009 does not become 0x20009, although the other stills keep their lower half.
    case 0x40002:
    case 0x40009:
        return 0x20002;
    case 0x40003:
        return 0x20003;
    case 0x40004:
        return 0x20004;
    case 0x40005:
        return 0x20005;
    case 0x40006:
        return 0x20006;
    case 0x40007:
        return 0x20007;
    case 0x40008:
        return 0x20008;
    default:
        return 0;
    }
}

StreamFileEditor& StreamInfoEditorBase::GetStreamFile(StreamFileEditor& file) {
    file = StreamFileEditor(GetStreamFileLocator());
    return file;
}

// Hands back an array object by value. The elements have no fixed class in the table above, so the
// element type comes from ChapterPointArray alone.
ChapterPointArray StreamInfoEditorBase::GetChapterPoints() {
    return ChapterPointArray(GetChapterPointsLocator());
}

FileRef& StreamFileEditorBase::GetThumbFile(FileRef& file) {
    file = FileRef(GetThumbFileLocator());
    return file;
}

AudioParamsEditor& StreamFileEditorBase::GetAudioParams(AudioParamsEditor& params) {
    params = AudioParamsEditor(GetAudioParamsLocator());
    return params;
}

// The object returned is the derived VideoParamsEditor, so a caller can go straight on to
// IsPALRate and GetTCMode as well as to the child getters.
VideoParamsEditor& StreamFileEditorBase::GetMPEGVideoParams(VideoParamsEditor& params) {
    params = VideoParamsEditor(GetMPEGVideoParamsLocator());
    return params;
}

HLIParamsEditor& StreamFileEditorBase::GetHLIParams(HLIParamsEditor& params) {
    params = HLIParamsEditor(GetHLIParamsLocator());
    return params;
}

SPUParamsEditor& StreamFileEditorBase::GetSPUParams(SPUParamsEditor& params) {
    params = SPUParamsEditor(GetSPUParamsLocator());
    return params;
}

OGTParamsEditor& StreamFileEditorBase::GetOGTParams(OGTParamsEditor& params) {
    params = OGTParamsEditor(GetOGTParamsLocator());
    return params;
}

MPEGMapEditor& StreamFileEditorBase::GetMPEGMap(MPEGMapEditor& map) {
    map = MPEGMapEditor(GetMPEGMapLocator());
    return map;
}

namespace {

// Legacy "StreamType" numbering: the types whose class depends on "IsEncoded".
constexpr uint32_t kLegacyTypePCM = 2;
// Besides choosing a class code, this type decides in GetFileRef whether a ParamDataFile is looked
// up.
constexpr uint32_t kLegacyTypeMPVEncoder = 9;

// One row of the legacy stream-type translation: the class code alone and inside a system stream.
struct LegacyClassRow {
    uint32_t alone;
    // Differs from the first field only for types 1, 2, 3, 4 and 10; the other rows repeat the
    // same code, so for them inSystemStream has no effect.
    uint32_t inSystemStream;
};

// Indexed by the legacy "StreamType" 0 ... 18; types 2 and 9 give their "IsEncoded" rows here
// (the not-encoded rows follow in the code). Types outside the table are unknown (0).
constexpr LegacyClassRow kLegacyClassRows[] = {
    {0, 0},             // 0
    {0x10001, 0x10003}, // 1 MPEG video
    {0x30002, 0x30007}, // 2 PCM audio, encoded
    {0x30004, 0x30009}, // 3 AC-3 audio
    {0x30003, 0x30008}, // 4 MPEG audio
    {0x40000, 0x40000}, // 5 subpicture
    {0x50000, 0x50000}, // 6 highlight
    {0x20009, 0x20009}, // 7 MPEG still
    {0x40001, 0x40001}, // 8 subtitle subpicture
    {0x10001, 0x10001}, // 9 encoder video, encoded
    {0x30005, 0x3000A}, // 10 DTS audio
    {0, 0},             // 11
    {0, 0},             // 12
    {0, 0},             // 13
    {0x40002, 0x40002}, // 14
    {0x40003, 0x40003}, // 15
    {0x10002, 0x10002}, // 16 video the engine encodes
    {0x30001, 0x30001}, // 17 WAV audio
    {0x30006, 0x30006}, // 18 AIFF audio
};

} // namespace

// This StreamType counts from 0 to 18 and is a different numbering from the one in
// SrcBasicParamsEditor, where values look like 0x10002. Passing a value of that kind here would
// give 0.
uint32_t StreamInfoEditor::GetStreamClassType(bool inSystemStream) const {
    const uint32_t streamType = GetStreamType();
    // Guards the index below. The table has 19 rows, so 18 is the last usable type and 19 returns
    // 0; the value is unsigned, so there is no lower bound to test.
    if (streamType >= std::size(kLegacyClassRows)) return 0;
    // Must come before the table lookup, since row 2 holds only the encoded codes. PCM that is not
    // encoded gives 0x30000 whether or not it is in a system stream; encoded PCM gives 0x30002
    // alone and 0x30007 inside one.
    if (streamType == kLegacyTypePCM && !GetIsEncoded()) return 0x30000;
    if (streamType == kLegacyTypeMPVEncoder && !GetIsEncoded()) return 0x10000;
    const LegacyClassRow& row = kLegacyClassRows[streamType];
    // AC-3, type 3, gives 0x30004 alone and 0x30009 in a system stream. The reserved-looking rows,
    // such as 11, hold zeros and so answer like a type outside the table.
    return inSystemStream ? row.inSystemStream : row.alone;
}

// Relies on this editor having been reached from a stream info: the parent must really be a
// StreamInfoEditor, as an object of only the base class fails the cast too. The result is a copy
// of the parent editor.
StreamInfoEditor StreamFileEditor::GetStreamInfo() const {
    auto* info = dynamic_cast<StreamInfoEditor*>(&GetParentEditor());
    // The pointer form of dynamic_cast yields null instead of throwing, so the failure is raised
    // by hand as the exception a reference cast would give.
    if (info == nullptr) throw std::bad_cast();
    return *info;
}

// Picks a child by its key name, compared exactly and with case. A name without a branch leaves
// file as it was passed in and raises nothing, so the caller should pass an object whose state it
// knows if it needs to tell the cases apart.
FileRef& StreamFileEditor::GetFileRef(FileRef& file, std::string_view kind) {
    if (kind == "RawFile") {
        file = FileRef(GetRawFileLocator());
    } else if (kind == "SrcFile") {
        file = FileRef(GetSrcFileLocator());
    } else if (kind == "WAVFile") {
        file = FileRef(GetWAVFileLocator());
    } else if (kind == "MovieFile") {
        file = FileRef(GetMovieFileLocator());
    } else if (kind == "EDLFile") {
        file = FileRef(GetEDLFileLocator());
    } else if (kind == "ThumbFile") {
        file = FileRef(GetThumbFileLocator());
    } else if (kind == "ParamDataFile") {
        // The only branch that needs the parent editor, so the only one that can raise
        // std::bad_cast through GetStreamInfo. For any type other than 9, file stays unchanged.
        if (GetStreamInfo().GetStreamType() == kLegacyTypeMPVEncoder) {
            VideoParamsEditor video;
            // The parameter file lies two levels down, under MPEGVideoParams. The inner getter
            // writes into file directly, so its returned reference can be dropped.
            GetMPEGVideoParams(video).GetParamDataFile(file);
        }
    }
    return file;
}

// Rebinds the caller's editor to FrameRect; GetBoundingRect does the same for the other rectangle,
// so each needs its own object if both are to be used at once.
RectEditor& SrcVideoParamsEditor::GetFrameRect(RectEditor& rect) {
    rect = RectEditor(GetFrameRectLocator());
    return rect;
}

RectEditor& SrcVideoParamsEditor::GetBoundingRect(RectEditor& rect) {
    rect = RectEditor(GetBoundingRectLocator());
    return rect;
}

} // namespace OldStreams
