// Schema classes of older session files: the root, stream records, stream files, MPEG maps and the
// measured source parameters, with the translation of their stream and file kinds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dvd/schemas/RectSchema.h"
#include "dvd/tree/editors/FieldEditor.h"
#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/LegacyMapOverlayKeys.h"
#include "dvd/vocabulary/LegacySessionFileKeys.h"
#include "dvd/vocabulary/LegacySourceMediaKeys.h"

class FileRef;

namespace OldStreams {

class AudioParamsEditor;
class VideoParamsEditor;
class HLIParamsEditor;
class SPUParamsEditor;
class OGTParamsEditor;
class MPEGMapEditor;
class StreamFileEditor;
class ChapterPointArray;

// The classes of "source", "SystemStreamPart" and "Entry" elements: key tables and bindings only,
// no editor class of their own.
extern const SchemaClass kSourceElementSchema;
extern const SchemaClass kSystemStreamPartElementSchema;
extern const SchemaClass kEntryElementSchema;

// "SessionFile" roots of older session files. Nothing writes this layout any more: no setters.
class SessionFileEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    SessionFileEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit SessionFileEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // The "StreamInfo" list (created empty when absent).
    EditorLocator GetStreamInfoArrayLocator() { return GetChildContainer(SessionFileKeys::StreamInfoArray); }
};

// "StreamInfo": one stream record.
class StreamInfoEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    StreamInfoEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit StreamInfoEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    uint32_t GetDecoderIDOffset() const {
        return GetField<StdFieldEditor<uint32_t>>(StreamInfoKeys::DecoderIDOffset);
    }
    bool GetIsEncoded() const { return GetField<StdFieldEditor<bool>>(StreamInfoKeys::IsEncoded); }
    std::string GetName() const { return GetField<StdFieldEditor<std::string>>(StreamInfoKeys::Name); }
    uint32_t GetStreamType() const { return GetField<StdFieldEditor<uint32_t>>(StreamInfoKeys::StreamType); }
    uint32_t GetUniqueID() const { return GetField<StdFieldEditor<uint32_t>>(StreamInfoKeys::UniqueID); }

    EditorLocator GetChapterPointsLocator() { return GetChildContainer(StreamInfoKeys::ChapterPoints); }
    EditorLocator GetStreamFileLocator() { return GetChildTree(StreamInfoKeys::StreamFile); }

    // Rebind the caller's editor to the child (added when absent) and answer it.
    StreamFileEditor& GetStreamFile(StreamFileEditor& file);
    // A list view over "ChapterPoints" (added empty when absent); its elements stay dynamic.
    ChapterPointArray GetChapterPoints();
};

// "StreamFile": one stream's files, parameter subtrees, sources, system-stream parts and map.
// "topFieldFirst" reads 1 when absent.
class StreamFileEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    StreamFileEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit StreamFileEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    uint64_t GetAUInfoOffset() const {
        return GetField<StdFieldEditor<uint64_t>>(StreamFileKeys::AUInfoOffset);
    }
    uint64_t GetSize() const { return GetField<StdFieldEditor<uint64_t>>(StreamFileKeys::Size); }
    uint32_t GetAUInfoSize() const { return GetField<StdFieldEditor<uint32_t>>(StreamFileKeys::AUInfoSize); }
    double GetDuration() const { return GetField<StdFieldEditor<double>>(StreamFileKeys::Duration); }
    uint32_t GetfileOffset() const { return GetField<StdFieldEditor<uint32_t>>(StreamFileKeys::fileOffset); }
    uint32_t GetPeakBitRate() const {
        return GetField<StdFieldEditor<uint32_t>>(StreamFileKeys::PeakBitRate);
    }
    uint32_t GetpicPosition() const {
        return GetField<StdFieldEditor<uint32_t>>(StreamFileKeys::picPosition);
    }
    uint32_t GetpicStruct() const { return GetField<StdFieldEditor<uint32_t>>(StreamFileKeys::picStruct); }
    uint32_t GettemporalRef() const {
        return GetField<StdFieldEditor<uint32_t>>(StreamFileKeys::temporalRef);
    }
    uint32_t GettopFieldFirst() const {
        return GetField<StdFieldEditor<uint32_t>>(StreamFileKeys::topFieldFirst);
    }

    EditorLocator GetAudioParamsLocator() { return GetChildTree(StreamFileKeys::AudioParams); }
    EditorLocator GetEDLFileLocator() { return GetChildTree(StreamFileKeys::EDLFile); }
    EditorLocator GetHLIParamsLocator() { return GetChildTree(StreamFileKeys::HLIParams); }
    EditorLocator GetMovieFileLocator() { return GetChildTree(StreamFileKeys::MovieFile); }
    EditorLocator GetMPEGMapLocator() { return GetChildTree(StreamFileKeys::MPEGMap); }
    EditorLocator GetMPEGVideoParamsLocator() { return GetChildTree(StreamFileKeys::MPEGVideoParams); }
    EditorLocator GetOGTParamsLocator() { return GetChildTree(StreamFileKeys::OGTParams); }
    EditorLocator GetRawFileLocator() { return GetChildTree(StreamFileKeys::RawFile); }
    EditorLocator GetSourceArrayLocator() { return GetChildContainer(StreamFileKeys::SourceArray); }
    EditorLocator GetSPUParamsLocator() { return GetChildTree(StreamFileKeys::SPUParams); }
    EditorLocator GetSrcFileLocator() { return GetChildTree(StreamFileKeys::SrcFile); }
    EditorLocator GetSystemStreamPartsLocator() {
        return GetChildContainer(StreamFileKeys::SystemStreamParts);
    }
    EditorLocator GetThumbFileLocator() { return GetChildTree(StreamFileKeys::ThumbFile); }
    EditorLocator GetWAVFileLocator() { return GetChildTree(StreamFileKeys::WAVFile); }

    // Typed editors over the children (each added when absent): the caller's editor is rebound to
    // the child and answered.
    FileRef& GetThumbFile(FileRef& file);
    AudioParamsEditor& GetAudioParams(AudioParamsEditor& params);
    VideoParamsEditor& GetMPEGVideoParams(VideoParamsEditor& params);
    HLIParamsEditor& GetHLIParams(HLIParamsEditor& params);
    SPUParamsEditor& GetSPUParams(SPUParamsEditor& params);
    OGTParamsEditor& GetOGTParams(OGTParamsEditor& params);
    MPEGMapEditor& GetMPEGMap(MPEGMapEditor& map);
};

// "MPEGMap": the entry points of one stream in a multiplexed file (entries read through their key
// table: unset times are 0xFFFFFFFF).
class MPEGMapEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    MPEGMapEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit MPEGMapEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

// "SrcBasicParams": what was measured on a source file, in the legacy kind numbering.
class SrcBasicParamsEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    SrcBasicParamsEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit SrcBasicParamsEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    uint32_t GetBitRate() const { return GetField<StdFieldEditor<uint32_t>>(SrcBasicParamsKeys::BitRate); }
    double GetDuration() const { return GetField<StdFieldEditor<double>>(SrcBasicParamsKeys::Duration); }
    uint32_t GetFileType() const { return GetField<StdFieldEditor<uint32_t>>(SrcBasicParamsKeys::FileType); }
    int32_t GetSrcModificationDate() const {
        return GetField<StdFieldEditor<int32_t>>(SrcBasicParamsKeys::SrcModificationDate);
    }
    uint32_t GetStreamType() const {
        return GetField<StdFieldEditor<uint32_t>>(SrcBasicParamsKeys::StreamType);
    }
};

// "SrcVideoParams": picture geometry and frame rate of a source.
class SrcVideoParamsEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    SrcVideoParamsEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit SrcVideoParamsEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    double GetFrameRate() const { return GetField<StdFieldEditor<double>>(SrcVideoParamsKeys::FrameRate); }
    EditorLocator GetBoundingRectLocator() { return GetChildTree(SrcVideoParamsKeys::BoundingRect); }
    EditorLocator GetFrameRectLocator() { return GetChildTree(SrcVideoParamsKeys::FrameRect); }
    EditorLocator GetSrcMPEGVideoParamsLocator() {
        return GetChildTree(SrcVideoParamsKeys::SrcMPEGVideoParams);
    }
};

// "SrcMPEGVideoParams": MPEG video properties of a source.
class SrcMPEGVideoParamsEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    SrcMPEGVideoParamsEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit SrcMPEGVideoParamsEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    int32_t GetAspectRatio() const {
        return GetField<StdFieldEditor<int32_t>>(SrcMPEGVideoParamsKeys::AspectRatio);
    }
    int32_t GetCompression() const {
        return GetField<StdFieldEditor<int32_t>>(SrcMPEGVideoParamsKeys::Compression);
    }
    bool GetMissingSeqHdr() const {
        return GetField<StdFieldEditor<bool>>(SrcMPEGVideoParamsKeys::MissingSeqHdr);
    }
    bool GetMissingSysHdr() const {
        return GetField<StdFieldEditor<bool>>(SrcMPEGVideoParamsKeys::MissingSysHdr);
    }
    bool GetProgSeq() const { return GetField<StdFieldEditor<bool>>(SrcMPEGVideoParamsKeys::ProgSeq); }
    int32_t GetTVSystem() const {
        return GetField<StdFieldEditor<int32_t>>(SrcMPEGVideoParamsKeys::TVSystem);
    }
    std::string GetUserData() const {
        return GetField<StdFieldEditor<std::string>>(SrcMPEGVideoParamsKeys::UserData);
    }
};

// "SrcAudioParams": audio format of a source.
class SrcAudioParamsEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    SrcAudioParamsEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit SrcAudioParamsEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    int32_t GetNumChannels() const {
        return GetField<StdFieldEditor<int32_t>>(SrcAudioParamsKeys::NumChannels);
    }
    uint32_t GetSampleRate() const {
        return GetField<StdFieldEditor<uint32_t>>(SrcAudioParamsKeys::SampleRate);
    }
    int32_t GetSampleSize() const {
        return GetField<StdFieldEditor<int32_t>>(SrcAudioParamsKeys::SampleSize);
    }
    EditorLocator GetSrcMPEGAudioParamsLocator() {
        return GetChildTree(SrcAudioParamsKeys::SrcMPEGAudioParams);
    }
};

// "SrcMPEGAudioParams": MPEG audio layer of a source, 1 when absent.
class SrcMPEGAudioParamsEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    SrcMPEGAudioParamsEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit SrcMPEGAudioParamsEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    int32_t GetLayer() const { return GetField<StdFieldEditor<int32_t>>(SrcMPEGAudioParamsKeys::Layer); }
};

class SessionFileEditor : public SessionFileEditorBase {
public:
    using SessionFileEditorBase::SessionFileEditorBase;
    EditorBase* Clone() const override { return new SessionFileEditor(*this); }
};

class StreamInfoEditor : public StreamInfoEditorBase {
public:
    using StreamInfoEditorBase::StreamInfoEditorBase;
    EditorBase* Clone() const override { return new StreamInfoEditor(*this); }

    // The current stream class code of the record's legacy "StreamType" (with "IsEncoded" for the
    // types 2 and 9). `inSystemStream`: the stream file lists system-stream parts, so the stream
    // lies in a multiplexed file and the MPEG-map classes apply to types 1, 2 (encoded), 3, 4 and
    // 10. Any type outside the table gives 0 (unknown).
    uint32_t GetStreamClassType(bool inSystemStream) const;
};

class StreamFileEditor : public StreamFileEditorBase {
public:
    using StreamFileEditorBase::StreamFileEditorBase;
    EditorBase* Clone() const override { return new StreamFileEditor(*this); }

    // The record that holds this stream file, through the document root's editor cache (the
    // parent editor's errors); a parent of another class raises std::bad_cast.
    StreamInfoEditor GetStreamInfo() const;
    // Rebinds `file` to the file reference child named by `kind`: "RawFile", "SrcFile",
    // "WAVFile", "MovieFile", "EDLFile", "ThumbFile" (added when absent), or "ParamDataFile" for a
    // record of legacy "StreamType" 9: the parameter data file of "MPEGVideoParams". Any other
    // kind, and "ParamDataFile" for another type, leave `file` as it was: callers read that as
    // an absent file.
    FileRef& GetFileRef(FileRef& file, std::string_view kind);
};

class MPEGMapEditor : public MPEGMapEditorBase {
public:
    using MPEGMapEditorBase::MPEGMapEditorBase;
    EditorBase* Clone() const override { return new MPEGMapEditor(*this); }
};

class SrcBasicParamsEditor : public SrcBasicParamsEditorBase {
public:
    using SrcBasicParamsEditorBase::SrcBasicParamsEditorBase;
    EditorBase* Clone() const override { return new SrcBasicParamsEditor(*this); }

    // The current stream-file type of the legacy "FileType" (0 for a number outside the table).
    uint32_t GetStreamFileType() const;
    // The current stream class of the legacy "StreamType"; where it matters, a "FileType" equal to
    // the "StreamType" selects the elementary-stream class, any other the class over an MPEG map.
    // 0 (unknown) for a number outside the table.
    uint32_t GetStreamClassType() const;
};

class SrcVideoParamsEditor : public SrcVideoParamsEditorBase {
public:
    using SrcVideoParamsEditorBase::SrcVideoParamsEditorBase;
    EditorBase* Clone() const override { return new SrcVideoParamsEditor(*this); }

    // Binds the caller's editor to "FrameRect" / "BoundingRect" (added when absent) and answers it.
    RectEditor& GetFrameRect(RectEditor& rect);
    RectEditor& GetBoundingRect(RectEditor& rect);
};

class SrcMPEGVideoParamsEditor : public SrcMPEGVideoParamsEditorBase {
public:
    using SrcMPEGVideoParamsEditorBase::SrcMPEGVideoParamsEditorBase;
    EditorBase* Clone() const override { return new SrcMPEGVideoParamsEditor(*this); }
};

class SrcAudioParamsEditor : public SrcAudioParamsEditorBase {
public:
    using SrcAudioParamsEditorBase::SrcAudioParamsEditorBase;
    EditorBase* Clone() const override { return new SrcAudioParamsEditor(*this); }
};

class SrcMPEGAudioParamsEditor : public SrcMPEGAudioParamsEditorBase {
public:
    using SrcMPEGAudioParamsEditorBase::SrcMPEGAudioParamsEditorBase;
    EditorBase* Clone() const override { return new SrcMPEGAudioParamsEditor(*this); }
};

} // namespace OldStreams
