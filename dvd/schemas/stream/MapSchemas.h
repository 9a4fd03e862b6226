// Schema classes of a stream file's MPEG map (map, entries, audio frame-size changes) and of its video
// navigation containers (the locations of the encoder's header tables).
#pragma once

#include <cstdint>
#include <string>

#include "dvd/files/FileRef.h"
#include "dvd/schemas/stream/StreamFieldBlocks.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/tree/editors/FieldEditor.h"
#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/MpegMapKeys.h"

namespace Stream {

class AudioFramesizeEditor;
class EntryEditor;
class AudioFramesizeArray;
class EntryArray;

// "AudioFramesize" nodes: from which audio frame a frame-size phase holds.
class AudioFramesizeEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    AudioFramesizeEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit AudioFramesizeEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    uint32_t GetFrameIndex() const {
        return GetField<StdFieldEditor<uint32_t>>(AudioFramesizeKeys::FrameIndex);
    }
    void SetFrameIndex(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(AudioFramesizeKeys::FrameIndex, v); }
    uint32_t GetPhase() const { return GetField<StdFieldEditor<uint32_t>>(AudioFramesizeKeys::Phase); }
    void SetPhase(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(AudioFramesizeKeys::Phase, v); }
};

// "Entry" nodes: one unit (for video one GOP) of a stream inside a multiplexed file. Times in 90 kHz
// ticks; -1 (4294967295) means "not known".
class EntryEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    EntryEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit EntryEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    uint64_t GetBytePos() const { return GetField<StdFieldEditor<uint64_t>>(EntryKeys::BytePos); }
    void SetBytePos(uint64_t v) { SetField<StdFieldEditor<uint64_t>>(EntryKeys::BytePos, v); }
    void SetCELTM(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(EntryKeys::C_ELTM, v); }
    uint32_t GetCellID() const { return GetField<StdFieldEditor<uint32_t>>(EntryKeys::CellID); }
    void SetCellID(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(EntryKeys::CellID, v); }
    uint32_t GetEntryType() const { return GetField<StdFieldEditor<uint32_t>>(EntryKeys::EntryType); }
    void SetEntryType(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(EntryKeys::EntryType, v); }
    uint32_t GetFirstAccessUnitPtr() const {
        return GetField<StdFieldEditor<uint32_t>>(EntryKeys::FirstAccessUnitPtr);
    }
    void SetFirstAccessUnitPtr(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(EntryKeys::FirstAccessUnitPtr, v);
    }
    uint32_t GetGOPEnd() const { return GetField<StdFieldEditor<uint32_t>>(EntryKeys::GOPEnd); }
    void SetGOPEnd(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(EntryKeys::GOPEnd, v); }
    uint32_t GetGOPHeaderOffset() const {
        return GetField<StdFieldEditor<uint32_t>>(EntryKeys::GOPHeaderOffset);
    }
    void SetGOPHeaderOffset(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(EntryKeys::GOPHeaderOffset, v); }
    std::string GetHeaderData() const { return GetField<StdFieldEditor<std::string>>(EntryKeys::HeaderData); }
    void SetHeaderData(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(EntryKeys::HeaderData, v);
    }
    uint32_t GetPTS() const { return GetField<StdFieldEditor<uint32_t>>(EntryKeys::PTS); }
    void SetPTS(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(EntryKeys::PTS, v); }
    uint32_t GetPTSPictureNumber() const {
        return GetField<StdFieldEditor<uint32_t>>(EntryKeys::PTSPictureNumber);
    }
    void SetPTSPictureNumber(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(EntryKeys::PTSPictureNumber, v);
    }
    uint32_t GetSPTM() const { return GetField<StdFieldEditor<uint32_t>>(EntryKeys::SPTM); }
    void SetSPTM(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(EntryKeys::SPTM, v); }
    uint32_t GetVideoDuration() const { return GetField<StdFieldEditor<uint32_t>>(EntryKeys::VideoDuration); }
    void SetVideoDuration(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(EntryKeys::VideoDuration, v); }
    uint32_t GetVOBU1STREFEA() const {
        return GetField<StdFieldEditor<uint32_t>>(EntryKeys::VOBU_1ST_REF_EA);
    }
    void SetVOBU1STREFEA(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(EntryKeys::VOBU_1ST_REF_EA, v); }
    void SetVOBU2NDREFEA(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(EntryKeys::VOBU_2ND_REF_EA, v); }
    void SetVOBU3RDREFEA(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(EntryKeys::VOBU_3RD_REF_EA, v); }
    uint32_t GetVOBUEPTM() const { return GetField<StdFieldEditor<uint32_t>>(EntryKeys::VOBU_E_PTM); }
    void SetVOBUEPTM(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(EntryKeys::VOBU_E_PTM, v); }
    uint32_t GetVOBUEA() const { return GetField<StdFieldEditor<uint32_t>>(EntryKeys::VOBU_EA); }
    void SetVOBUEA(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(EntryKeys::VOBU_EA, v); }
    uint32_t GetVOBULBN() const { return GetField<StdFieldEditor<uint32_t>>(EntryKeys::VOBU_LBN); }
    void SetVOBULBN(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(EntryKeys::VOBU_LBN, v); }
    uint32_t GetVOBUSPTM() const { return GetField<StdFieldEditor<uint32_t>>(EntryKeys::VOBU_S_PTM); }
    void SetVOBUSPTM(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(EntryKeys::VOBU_S_PTM, v); }
    uint32_t GetVOBUSEPTM() const { return GetField<StdFieldEditor<uint32_t>>(EntryKeys::VOBU_SE_PTM); }
    void SetVOBUSEPTM(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(EntryKeys::VOBU_SE_PTM, v); }

    // "PictureStart" (offsets of the pictures' start codes from "BytePos", in coded order): the
    // element at the index, 0 past the end or without the array.
    uint32_t GetPictureStart(uint32_t index) const;
    // Appends 0 elements up to `index` elements, replaces the element at the index by the value;
    // each step is its own logged change.
    void SetPictureStart(uint32_t index, uint32_t value);
};

// "MPEGMap" nodes: the access-unit index of one stream inside a multiplexed file.
class MPEGMapEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    MPEGMapEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit MPEGMapEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    uint32_t GetEPTM() const { return GetField<StdFieldEditor<uint32_t>>(MPEGMapKeys::EPTM); }
    void SetEPTM(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(MPEGMapKeys::EPTM, v); }
    uint32_t GetMPEGStreamType() const {
        return GetField<StdFieldEditor<uint32_t>>(MPEGMapKeys::MPEGStreamType);
    }
    void SetMPEGStreamType(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(MPEGMapKeys::MPEGStreamType, v); }
    uint32_t GetStreamID() const { return GetField<StdFieldEditor<uint32_t>>(MPEGMapKeys::StreamID); }
    void SetStreamID(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(MPEGMapKeys::StreamID, v); }
    uint32_t GetSubstreamID() const { return GetField<StdFieldEditor<uint32_t>>(MPEGMapKeys::SubstreamID); }
    void SetSubstreamID(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(MPEGMapKeys::SubstreamID, v); }
    void SetVOBID(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(MPEGMapKeys::VOBID, v); }

    EditorLocator GetAudioFramesizesNode() { return GetChildContainer(MPEGMapKeys::AudioFramesizes); }
    EditorLocator GetEntryPointsNode() { return GetChildContainer(MPEGMapKeys::EntryPoints); }
    // The arrays, created empty when absent.
    AudioFramesizeArray GetAudioFramesizes();
    EntryArray GetEntryPoints();
};

class AudioFramesizeEditor : public AudioFramesizeEditorBase {
public:
    using AudioFramesizeEditorBase::AudioFramesizeEditorBase;
    EditorBase* Clone() const override { return new AudioFramesizeEditor(*this); }
};

class EntryEditor : public EntryEditorBase {
public:
    using EntryEditorBase::EntryEditorBase;
    EditorBase* Clone() const override { return new EntryEditor(*this); }
};

class MPEGMapEditor : public MPEGMapEditorBase {
public:
    using MPEGMapEditorBase::MPEGMapEditorBase;
    EditorBase* Clone() const override { return new MPEGMapEditor(*this); }
};

class AudioFramesizeArray : public EditorArray<AudioFramesizeEditor> {
public:
    using EditorArray<AudioFramesizeEditor>::EditorArray;
    EditorBase* Clone() const override { return new AudioFramesizeArray(*this); }
};

// The entries of a map; the map builder appends them without names and addresses them by index.
class EntryArray : public EditorArray<EntryEditor> {
public:
    using EditorArray<EntryEditor>::EditorArray;
    EditorBase* Clone() const override { return new EntryArray(*this); }
    // A new empty entry under the given name (empty: unnamed) at the index, bound like InsertNew.
    EntryEditor InsertNamedNew(uint32_t index, std::string_view name) { return InsertNamed(index, name); }
};

// "GOP_Header", "Pic_Header", "Seq_Header" nodes: where one header table lies in the side file.
class GOP_HeaderEditorBase
    : public WritableHeaderTableFields<GOP_HeaderKeys::Endian, GOP_HeaderKeys::FileOffset,
                                       GOP_HeaderKeys::NumEntries> {
public:
    static const SchemaClass kSchema;
    GOP_HeaderEditorBase() noexcept : WritableHeaderTableFields(kSchema) {}
    explicit GOP_HeaderEditorBase(const EditorLocator& locator)
        : WritableHeaderTableFields(kSchema, locator) {}
};

class Pic_HeaderEditorBase
    : public WritableHeaderTableFields<Pic_HeaderKeys::Endian, Pic_HeaderKeys::FileOffset,
                                       Pic_HeaderKeys::NumEntries> {
public:
    static const SchemaClass kSchema;
    Pic_HeaderEditorBase() noexcept : WritableHeaderTableFields(kSchema) {}
    explicit Pic_HeaderEditorBase(const EditorLocator& locator)
        : WritableHeaderTableFields(kSchema, locator) {}
};

class Seq_HeaderEditorBase
    : public WritableHeaderTableFields<Seq_HeaderKeys::Endian, Seq_HeaderKeys::FileOffset,
                                       Seq_HeaderKeys::NumEntries> {
public:
    static const SchemaClass kSchema;
    Seq_HeaderEditorBase() noexcept : WritableHeaderTableFields(kSchema) {}
    explicit Seq_HeaderEditorBase(const EditorLocator& locator)
        : WritableHeaderTableFields(kSchema, locator) {}
};

class GOPHeaderEditor : public GOP_HeaderEditorBase {
public:
    using GOP_HeaderEditorBase::GOP_HeaderEditorBase;
    EditorBase* Clone() const override { return new GOPHeaderEditor(*this); }
};

class PicHeaderEditor : public Pic_HeaderEditorBase {
public:
    using Pic_HeaderEditorBase::Pic_HeaderEditorBase;
    EditorBase* Clone() const override { return new PicHeaderEditor(*this); }
};

class SeqHeaderEditor : public Seq_HeaderEditorBase {
public:
    using Seq_HeaderEditorBase::Seq_HeaderEditorBase;
    EditorBase* Clone() const override { return new SeqHeaderEditor(*this); }
};

// "MPVNavContainers" nodes: the side file of the encoder's header tables and where each table lies.
class MPVNavContainersEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    MPVNavContainersEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit MPVNavContainersEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    EditorLocator GetGOPHeaderNode() { return GetChildTree(MPVNavContainersKeys::GOP_Header); }
    EditorLocator GetParamDataFileNode() { return GetChildTree(MPVNavContainersKeys::ParamDataFile); }
    EditorLocator GetPicHeaderNode() { return GetChildTree(MPVNavContainersKeys::Pic_Header); }
    EditorLocator GetSeqHeaderNode() { return GetChildTree(MPVNavContainersKeys::Seq_Header); }
    GOPHeaderEditor& GetGOPHeader(GOPHeaderEditor& header) {
        header = GOPHeaderEditor(GetGOPHeaderNode());
        return header;
    }
    PicHeaderEditor& GetPicHeader(PicHeaderEditor& header) {
        header = PicHeaderEditor(GetPicHeaderNode());
        return header;
    }
    SeqHeaderEditor& GetSeqHeader(SeqHeaderEditor& header) {
        header = SeqHeaderEditor(GetSeqHeaderNode());
        return header;
    }
    // Binds `file` to the "ParamDataFile" reference (created empty when absent) and answers it.
    FileRef& GetParamDataFile(FileRef& file) {
        file = FileRef(GetParamDataFileNode());
        return file;
    }
    // "ParamDataFile" becomes a copy of the editor's node; an unbound editor clears it.
    void SetParamDataFile(const EditorBase& file) { SetChildTree(MPVNavContainersKeys::ParamDataFile, file); }
};

class MPVNavContainersEditor : public MPVNavContainersEditorBase {
public:
    using MPVNavContainersEditorBase::MPVNavContainersEditorBase;
    EditorBase* Clone() const override { return new MPVNavContainersEditor(*this); }

    // Table "Seq_Header", "GOP_Header" or "Pic_Header" (exact names): its "Endian", "FileOffset" and
    // "NumEntries" into the outputs. Any other name leaves the outputs as they were.
    void GetHeaderInfo(const std::string& table, uint32_t& endian, uint64_t& fileOffset,
                       uint32_t& entryCount);
    // The same names: writes the three keys of that table's node (created when absent), each its own
    // change. Any other name changes nothing.
    void SetHeaderInfo(const std::string& table, uint32_t endian, uint64_t fileOffset, uint32_t entryCount);
};

// Stores the map and navigation containers' prototypes (map, "af" container, frame size, "e"
// container, entry; navigation containers, picture, sequence and GOP headers).
void RegisterMapPrototypes();

} // namespace Stream
