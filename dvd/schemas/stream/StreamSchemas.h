// Generated schema classes of the stream records: session file (least form), stream information, MPEG
// video encoder settings, audio encoder parameters and video encoder parameters.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/schemas/RectSchema.h"
#include "dvd/schemas/stream/StreamEnums.h"
#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/AudioEncoderKeys.h"
#include "dvd/vocabulary/MpegVideoEncoderKeys.h"
#include "dvd/vocabulary/StreamInfoKeys.h"
#include "dvd/vocabulary/VideoEncoderRecordKeys.h"

namespace Stream {

// "SessionFile" nodes (keys: Stream::SessionFileKeys).
class SessionFileEditorBase : public SchemaEditor {
public:
    // Both constructors hand this one object to SchemaEditor, so an editor of this class is never
    // paired with another schema. As a static member of class type it needs exactly one definition
    // in a source file; a second definition, or none, fails at link time.
    static const SchemaClass kSchema;
    // Gives the editor its schema but no node. Bind it before using any field, by assigning an
    // editor built from a locator, as GetBoundingRect does below with its rectangle.
    SessionFileEditorBase() noexcept : SchemaEditor(kSchema) {}
    // Being explicit, it keeps a bare locator from turning silently into an editor. The caller has
    // to name the class, and with it the schema the node is read by. Unlike the default
    // constructor it makes no noexcept promise.
    explicit SessionFileEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

// "StreamInfo" nodes: the properties of one elementary stream (44 keys), with the rectangles
// "BoundingRect" and "FrameRect". Every integer accessor is unsigned 32-bit, every 64-bit one
// unsigned 64-bit; no key has limits.
class StreamInfoEditorBase : public SchemaEditor {
public:
    // The class adds no data members of its own. Each accessor goes through GetField or SetField
    // with a key from StreamInfoKeys, so a new property needs its key first and then accessors
    // that agree on one value type.
    static const SchemaClass kSchema;
    StreamInfoEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit StreamInfoEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // The type inside StdFieldEditor says how the value of the key is interpreted. Getter and
    // setter name the same one, and a change to either has to be made in both, or a value would be
    // written as one type and read as another.
    eAspectRatioType GetAspectRatio() const {
        return GetField<StdFieldEditor<eAspectRatioType>>(StreamInfoKeys::AspectRatio);
    }
    void SetAspectRatio(eAspectRatioType v) {
        SetField<StdFieldEditor<eAspectRatioType>>(StreamInfoKeys::AspectRatio, v);
    }
    // A plain unsigned number, with no conversion to or from a calendar type. A negative signed
    // argument to the setter is converted modulo 2^32, so -1 arrives as 4294967295.
    uint32_t GetAssetModDate() const {
        return GetField<StdFieldEditor<uint32_t>>(StreamInfoKeys::AssetModDate);
    }
    void SetAssetModDate(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(StreamInfoKeys::AssetModDate, v); }
    // The offset is 64-bit while AUInfoSize is 32-bit. Keep a sum of the two in a uint64_t: an
    // offset of 5000000000 squeezed into 32 bits would become 705032704.
    uint64_t GetAUInfoOffset() const {
        return GetField<StdFieldEditor<uint64_t>>(StreamInfoKeys::AUInfoOffset);
    }
    void SetAUInfoOffset(uint64_t v) { SetField<StdFieldEditor<uint64_t>>(StreamInfoKeys::AUInfoOffset, v); }
    uint32_t GetAUInfoSize() const { return GetField<StdFieldEditor<uint32_t>>(StreamInfoKeys::AUInfoSize); }
    void SetAUInfoSize(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(StreamInfoKeys::AUInfoSize, v); }
    uint32_t GetBitRate() const { return GetField<StdFieldEditor<uint32_t>>(StreamInfoKeys::BitRate); }
    void SetBitRate(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(StreamInfoKeys::BitRate, v); }
    // Shares eMPEGType with MPVSEditorBase::GetMPEGFORMAT, so a value read from a stream can be
    // passed to encoder settings without a cast. The same holds for the aspect ratio and for
    // TVSystem against VIDEOFORMAT.
    eMPEGType GetCompression() const {
        return GetField<StdFieldEditor<eMPEGType>>(StreamInfoKeys::Compression);
    }
    void SetCompression(eMPEGType v) { SetField<StdFieldEditor<eMPEGType>>(StreamInfoKeys::Compression, v); }
    uint32_t GetDecoderIDOffset() const {
        return GetField<StdFieldEditor<uint32_t>>(StreamInfoKeys::DecoderIDOffset);
    }
    void SetDecoderIDOffset(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(StreamInfoKeys::DecoderIDOffset, v);
    }
    double GetDuration() const { return GetField<StdFieldEditor<double>>(StreamInfoKeys::Duration); }
    void SetDuration(double v) { SetField<StdFieldEditor<double>>(StreamInfoKeys::Duration, v); }
    // The key identifier starts with a lower-case letter, as do picPosition, picStruct,
    // temporalRef and a few others, although the accessor names do not. The range ends at
    // 4294967295, unlike the 64-bit AUInfoOffset and Size.
    uint32_t GetFileOffset() const { return GetField<StdFieldEditor<uint32_t>>(StreamInfoKeys::fileOffset); }
    void SetFileOffset(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(StreamInfoKeys::fileOffset, v); }
    // The DVD, SVD and VCD flags are three separate keys. Setting one leaves the other two as they
    // were, so a caller that switches the target format has to write each flag it cares about.
    bool GetForceToTranscodeForDVD() const {
        return GetField<StdFieldEditor<bool>>(StreamInfoKeys::ForceToTranscodeForDVD);
    }
    void SetForceToTranscodeForDVD(bool v) {
        SetField<StdFieldEditor<bool>>(StreamInfoKeys::ForceToTranscodeForDVD, v);
    }
    bool GetForceToTranscodeForSVD() const {
        return GetField<StdFieldEditor<bool>>(StreamInfoKeys::ForceToTranscodeForSVD);
    }
    void SetForceToTranscodeForSVD(bool v) {
        SetField<StdFieldEditor<bool>>(StreamInfoKeys::ForceToTranscodeForSVD, v);
    }
    bool GetForceToTranscodeForVCD() const {
        return GetField<StdFieldEditor<bool>>(StreamInfoKeys::ForceToTranscodeForVCD);
    }
    void SetForceToTranscodeForVCD(bool v) {
        SetField<StdFieldEditor<bool>>(StreamInfoKeys::ForceToTranscodeForVCD, v);
    }
    // The rate itself as a floating-point number, for example 29.97. MPVSEditorBase keeps an
    // eMPEGFrameRateCode instead, so moving a rate between the two records needs a mapping and not
    // a cast. Compare rates with a tolerance, since 30000/1001 has no exact double.
    double GetFrameRate() const { return GetField<StdFieldEditor<double>>(StreamInfoKeys::FrameRate); }
    void SetFrameRate(double v) { SetField<StdFieldEditor<double>>(StreamInfoKeys::FrameRate, v); }
    // The accessor does not look at the stream class first. A caller that handles mixed streams
    // decides by GetStreamClassType whether a layer means anything for this node.
    M1ATypes::eMPEGAudioLayer GetLayer() const {
        return GetField<StdFieldEditor<M1ATypes::eMPEGAudioLayer>>(StreamInfoKeys::Layer);
    }
    void SetLayer(M1ATypes::eMPEGAudioLayer v) {
        SetField<StdFieldEditor<M1ATypes::eMPEGAudioLayer>>(StreamInfoKeys::Layer, v);
    }
    // Independent of MissingSysHdr: each flag has its own key, and neither setter derives one from
    // the other.
    bool GetMissingSeqHdr() const { return GetField<StdFieldEditor<bool>>(StreamInfoKeys::MissingSeqHdr); }
    void SetMissingSeqHdr(bool v) { SetField<StdFieldEditor<bool>>(StreamInfoKeys::MissingSeqHdr, v); }
    bool GetMissingSysHdr() const { return GetField<StdFieldEditor<bool>>(StreamInfoKeys::MissingSysHdr); }
    void SetMissingSysHdr(bool v) { SetField<StdFieldEditor<bool>>(StreamInfoKeys::MissingSysHdr, v); }
    // Returns the text by value, so the result stays usable after the editor is rebound or
    // destroyed. The setter takes a const reference and leaves the caller's string unchanged.
    std::string GetName() const { return GetField<StdFieldEditor<std::string>>(StreamInfoKeys::Name); }
    void SetName(const std::string& v) { SetField<StdFieldEditor<std::string>>(StreamInfoKeys::Name, v); }
    uint32_t GetNumChannels() const {
        return GetField<StdFieldEditor<uint32_t>>(StreamInfoKeys::NumChannels);
    }
    void SetNumChannels(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(StreamInfoKeys::NumChannels, v); }
    // This class has a setter for the peak rate but no getter, while BitRate has both. Writing the
    // peak neither reads nor adjusts BitRate, so keeping the peak at or above it is up to the
    // caller.
    void SetPeakBitRate(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(StreamInfoKeys::PeakBitRate, v); }
    uint32_t GetPicPosition() const {
        return GetField<StdFieldEditor<uint32_t>>(StreamInfoKeys::picPosition);
    }
    void SetPicPosition(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(StreamInfoKeys::picPosition, v); }
    // Typed as ePictureStruct, whereas the neighbouring repeatFirstField and topFieldFirst are
    // plain numbers. The compiler therefore catches a wrong type here but not a swap between those
    // two.
    ePictureStruct GetPicStruct() const {
        return GetField<StdFieldEditor<ePictureStruct>>(StreamInfoKeys::picStruct);
    }
    void SetPicStruct(ePictureStruct v) {
        SetField<StdFieldEditor<ePictureStruct>>(StreamInfoKeys::picStruct, v);
    }
    bool GetProgSeq() const { return GetField<StdFieldEditor<bool>>(StreamInfoKeys::ProgSeq); }
    void SetProgSeq(bool v) { SetField<StdFieldEditor<bool>>(StreamInfoKeys::ProgSeq, v); }
    // Held as a 32-bit number and not as bool, so values other than 0 and 1 can be stored. Code
    // that wants a yes or no should test against zero and not compare with 1.
    uint32_t GetRepeatFirstField() const {
        return GetField<StdFieldEditor<uint32_t>>(StreamInfoKeys::repeatFirstField);
    }
    void SetRepeatFirstField(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(StreamInfoKeys::repeatFirstField, v);
    }
    // Sample rate, sample size and channel count are three keys written one at a time. Nothing
    // here recomputes BitRate from them: 48000 samples of 16 bits in 2 channels make 1536000 bits
    // per second, but that figure appears only if a caller stores it.
    uint32_t GetSampleRate() const { return GetField<StdFieldEditor<uint32_t>>(StreamInfoKeys::SampleRate); }
    void SetSampleRate(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(StreamInfoKeys::SampleRate, v); }
    uint32_t GetSampleSize() const { return GetField<StdFieldEditor<uint32_t>>(StreamInfoKeys::SampleSize); }
    void SetSampleSize(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(StreamInfoKeys::SampleSize, v); }
    // 64 bits let the value pass the 32-bit limit of 4294967295, so 8500000000 is kept whole.
    // Assigning the result to a uint32_t would drop the upper half.
    uint64_t GetSize() const { return GetField<StdFieldEditor<uint64_t>>(StreamInfoKeys::Size); }
    void SetSize(uint64_t v) { SetField<StdFieldEditor<uint64_t>>(StreamInfoKeys::Size, v); }
    // The three keys that begin with "size" do not share the type of Size. sizeStart and sizeEnd
    // are double, and sizeLine21 is bool, so any non-zero number passed to SetSizeLine21 is stored
    // as true.
    void SetSizeEnd(double v) { SetField<StdFieldEditor<double>>(StreamInfoKeys::sizeEnd, v); }
    void SetSizeLine21(bool v) { SetField<StdFieldEditor<bool>>(StreamInfoKeys::sizeLine21, v); }
    void SetSizeStart(double v) { SetField<StdFieldEditor<double>>(StreamInfoKeys::sizeStart, v); }
    // Start and duration are separate keys. With start 1.5 and duration 10.0 the stream ends at
    // 11.5; moving the start to 2.0 alone moves that end to 12.0, because Duration is not touched.
    double GetStartTime() const { return GetField<StdFieldEditor<double>>(StreamInfoKeys::StartTime); }
    void SetStartTime(double v) { SetField<StdFieldEditor<double>>(StreamInfoKeys::StartTime, v); }
    // The class type and the file type below are distinct enumerations under distinct keys.
    // Writing one does not bring the other into line, so a caller that changes the kind of stream
    // sets both.
    Stream::eStreamClassType GetStreamClassType() const {
        return GetField<StdFieldEditor<Stream::eStreamClassType>>(StreamInfoKeys::StreamClassType);
    }
    void SetStreamClassType(Stream::eStreamClassType v) {
        SetField<StdFieldEditor<Stream::eStreamClassType>>(StreamInfoKeys::StreamClassType, v);
    }
    Stream::eStreamFileType GetStreamFileType() const {
        return GetField<StdFieldEditor<Stream::eStreamFileType>>(StreamInfoKeys::StreamFileType);
    }
    void SetStreamFileType(Stream::eStreamFileType v) {
        SetField<StdFieldEditor<Stream::eStreamFileType>>(StreamInfoKeys::StreamFileType, v);
    }
    uint32_t GetSuggestedIndex() const {
        return GetField<StdFieldEditor<uint32_t>>(StreamInfoKeys::SuggestedIndex);
    }
    void SetSuggestedIndex(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(StreamInfoKeys::SuggestedIndex, v);
    }
    // A plain number here, while the audio encoder parameters take their time code format as
    // tc_mode. The two records do not share a type for it.
    uint32_t GetTCFormat() const { return GetField<StdFieldEditor<uint32_t>>(StreamInfoKeys::TCFormat); }
    void SetTCFormat(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(StreamInfoKeys::TCFormat, v); }
    uint32_t GetTemporalRef() const {
        return GetField<StdFieldEditor<uint32_t>>(StreamInfoKeys::temporalRef);
    }
    void SetTemporalRef(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(StreamInfoKeys::temporalRef, v); }
    uint32_t GetTopFieldFirst() const {
        return GetField<StdFieldEditor<uint32_t>>(StreamInfoKeys::topFieldFirst);
    }
    void SetTopFieldFirst(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(StreamInfoKeys::topFieldFirst, v);
    }
    // Read-only through this class: there is a getter and no setter, the reverse of PeakBitRate
    // and UserData.
    bool GetTranscoded() const { return GetField<StdFieldEditor<bool>>(StreamInfoKeys::Transcoded); }
    eVideoFormatType GetTVSystem() const {
        return GetField<StdFieldEditor<eVideoFormatType>>(StreamInfoKeys::TVSystem);
    }
    void SetTVSystem(eVideoFormatType v) {
        SetField<StdFieldEditor<eVideoFormatType>>(StreamInfoKeys::TVSystem, v);
    }
    uint32_t GetUniqueID() const { return GetField<StdFieldEditor<uint32_t>>(StreamInfoKeys::UniqueID); }
    void SetUniqueID(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(StreamInfoKeys::UniqueID, v); }
    // Text goes in through std::string, whose length is explicit. A C string passed here is cut at
    // its first zero byte, so binary data needs a string built with a length.
    void SetUserData(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(StreamInfoKeys::UserData, v);
    }

    // Not const, because asking for the rectangle can add the child to the tree. Even code that
    // only wants to look at it may therefore change the node, and it cannot be called on a const
    // editor.
    EditorLocator GetBoundingRectNode() { return GetChildTree(StreamInfoKeys::BoundingRect); }
    EditorLocator GetFrameRectNode() { return GetChildTree(StreamInfoKeys::FrameRect); }
    // Binds `rect` to the rectangle child (created empty when absent) and answers it.
    RectEditor& GetBoundingRect(RectEditor& rect) {
        // The assignment replaces whatever node the caller's editor was bound to before. The
        // returned reference is that same caller-owned object, which allows a chained call without
        // a second variable.
        rect = RectEditor(GetBoundingRectNode());
        return rect;
    }
    // Use a different RectEditor for each rectangle if both are needed together. Passing the same
    // one to GetBoundingRect and then here leaves it bound to the frame rectangle only, and both
    // returned references then name that one object.
    RectEditor& GetFrameRect(RectEditor& rect) {
        rect = RectEditor(GetFrameRectNode());
        return rect;
    }
};

// "MPVS" nodes: the settings one stretch of MPEG video is encoded with (65 keys, no children).
class MPVSEditorBase : public SchemaEditor {
public:
    // Most settings have only a setter in this class. The few with a getter include the source
    // dimensions, GOP size, mean bit rate and the format choices; code that needs another setting
    // back has to add a getter with the setter's value type.
    static const SchemaClass kSchema;
    MPVSEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit MPVSEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    void SetADDSEQENDCODE(bool v) { SetField<StdFieldEditor<bool>>(MPVSKeys::ADDSEQENDCODE, v); }
    // Uses the same enumeration as StreamInfoEditorBase::GetAspectRatio, so the stream's value can
    // be handed over directly.
    eAspectRatioType GetASPECTRATIO() const {
        return GetField<StdFieldEditor<eAspectRatioType>>(MPVSKeys::ASPECTRATIO);
    }
    void SetASPECTRATIO(eAspectRatioType v) {
        SetField<StdFieldEditor<eAspectRatioType>>(MPVSKeys::ASPECTRATIO, v);
    }
    void SetBPICTURES(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(MPVSKeys::BPICTURES, v); }
    void SetBWSRC(bool v) { SetField<StdFieldEditor<bool>>(MPVSKeys::BWSRC, v); }
    void SetCHROMAFORMAT(eChromaFormatType v) {
        SetField<StdFieldEditor<eChromaFormatType>>(MPVSKeys::CHROMAFORMAT, v);
    }
    void SetCOLORPRIMARIES(eColorPrimariesType v) {
        SetField<StdFieldEditor<eColorPrimariesType>>(MPVSKeys::COLORPRIMARIES, v);
    }
    void SetCOMPLIANCE(eEncodeCompliance v) {
        SetField<StdFieldEditor<eEncodeCompliance>>(MPVSKeys::COMPLIANCE, v);
    }
    void SetCREATETHUMBS(bool v) { SetField<StdFieldEditor<bool>>(MPVSKeys::CREATETHUMBS, v); }
    // The four crop amounts are unsigned, so an edge cannot be moved outwards with a negative
    // number: -8 would arrive as 4294967288. These methods do not compare the amounts with SRCHDIM
    // or SRCVDIM. A source width of 720 with 8 cropped on each side leaves 704, and it is the
    // caller who keeps that difference positive.
    void SetCROPBOTTOM(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(MPVSKeys::CROPBOTTOM, v); }
    void SetCROPLEFT(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(MPVSKeys::CROPLEFT, v); }
    void SetCROPRIGHT(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(MPVSKeys::CROPRIGHT, v); }
    void SetCROPTOP(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(MPVSKeys::CROPTOP, v); }
    void SetDCPRECISION(ePrecisionType v) {
        SetField<StdFieldEditor<ePrecisionType>>(MPVSKeys::DCPRECISION, v);
    }
    void SetDISABLECBRPADDING(bool v) { SetField<StdFieldEditor<bool>>(MPVSKeys::DISABLECBRPADDING, v); }
    // Display, encode and source dimensions are three separate pairs. Changing one pair does not
    // scale or copy the others, so a change of picture size has to visit each pair that depends on
    // it.
    void SetDISPLAYHDIM(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(MPVSKeys::DISPLAYHDIM, v); }
    void SetDISPLAYVDIM(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(MPVSKeys::DISPLAYVDIM, v); }
    void SetDROPFRAME(bool v) { SetField<StdFieldEditor<bool>>(MPVSKeys::DROPFRAME, v); }
    void SetENCODEHDIM(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(MPVSKeys::ENCODEHDIM, v); }
    void SetENCODESTYLE(eEncodeStyle v) { SetField<StdFieldEditor<eEncodeStyle>>(MPVSKeys::ENCODESTYLE, v); }
    void SetENCODEVDIM(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(MPVSKeys::ENCODEVDIM, v); }
    void SetFILMCONTENT(eFilmContent v) { SetField<StdFieldEditor<eFilmContent>>(MPVSKeys::FILMCONTENT, v); }
    void SetFRAMEFIELD(eFieldFrameType v) {
        SetField<StdFieldEditor<eFieldFrameType>>(MPVSKeys::FRAMEFIELD, v);
    }
    // A code from an enumeration and not a rate. Do not use it in arithmetic or assign it from
    // StreamInfoEditorBase::GetFrameRate, which answers a double.
    eMPEGFrameRateCode GetFRAMERATECODE() const {
        return GetField<StdFieldEditor<eMPEGFrameRateCode>>(MPVSKeys::FRAMERATECODE);
    }
    void SetFRAMERATECODE(eMPEGFrameRateCode v) {
        SetField<StdFieldEditor<eMPEGFrameRateCode>>(MPVSKeys::FRAMERATECODE, v);
    }
    void SetGOPOPEN(bool v) { SetField<StdFieldEditor<bool>>(MPVSKeys::GOPOPEN, v); }
    // A whole number, next to GOPTC, which is a double. Both setters accept either kind of
    // argument by implicit conversion, so a mix-up compiles: 12.5 given to SetGOPSIZE is stored as
    // 12.
    uint32_t GetGOPSIZE() const { return GetField<StdFieldEditor<uint32_t>>(MPVSKeys::GOPSIZE); }
    void SetGOPSIZE(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(MPVSKeys::GOPSIZE, v); }
    void SetGOPTC(double v) { SetField<StdFieldEditor<double>>(MPVSKeys::GOPTC, v); }
    void SetINTRAVLC(eIntraVLCType v) { SetField<StdFieldEditor<eIntraVLCType>>(MPVSKeys::INTRAVLC, v); }
    // Telecine handling is spread over this mode, the numeric IVTTHRESHOLD and STARTINGCADENCE,
    // which has an enumeration of its own. Each is written alone, so selecting a mode leaves an
    // earlier threshold and cadence in place.
    void SetINVERSETELECINE(eTelecineType v) {
        SetField<StdFieldEditor<eTelecineType>>(MPVSKeys::INVERSETELECINE, v);
    }
    void SetIVTTHRESHOLD(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(MPVSKeys::IVTTHRESHOLD, v); }
    void SetLEVEL(eMPEGLevelType v) { SetField<StdFieldEditor<eMPEGLevelType>>(MPVSKeys::LEVEL, v); }
    void SetLOWDELAY(bool v) { SetField<StdFieldEditor<bool>>(MPVSKeys::LOWDELAY, v); }
    void SetMATRIXCOEFFS(eMatrixCoefficientsType v) {
        SetField<StdFieldEditor<eMatrixCoefficientsType>>(MPVSKeys::MATRIXCOEFFS, v);
    }
    // Maximum, mean and minimum are written by separate calls that do not compare them. Going from
    // 2, 4, 6 to 7, 8, 9 with the minimum first leaves 7 above the old maximum of 6 until the last
    // call, so finish all three before the record is used.
    void SetMAXBITRATE(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(MPVSKeys::MAXBITRATE, v); }
    uint32_t GetMEANBITRATE() const { return GetField<StdFieldEditor<uint32_t>>(MPVSKeys::MEANBITRATE); }
    void SetMEANBITRATE(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(MPVSKeys::MEANBITRATE, v); }
    void SetMEEFFORT(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(MPVSKeys::MEEFFORT, v); }
    void SetMINBITRATE(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(MPVSKeys::MINBITRATE, v); }
    eMPEGType GetMPEGFORMAT() const { return GetField<StdFieldEditor<eMPEGType>>(MPVSKeys::MPEGFORMAT); }
    void SetMPEGFORMAT(eMPEGType v) { SetField<StdFieldEditor<eMPEGType>>(MPVSKeys::MPEGFORMAT, v); }
    void SetMQUANT(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(MPVSKeys::MQUANT, v); }
    // The pass to run and the pass to stop after (STOPAFTERPASS) have different enumerations, so a
    // value of one cannot stand in for the other.
    void SetPASSTYPE(eMPEGEncoderPassType v) {
        SetField<StdFieldEditor<eMPEGEncoderPassType>>(MPVSKeys::PASSTYPE, v);
    }
    void SetPICSINSEQ(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(MPVSKeys::PICSINSEQ, v); }
    void SetPREPROCESSING(bool v) { SetField<StdFieldEditor<bool>>(MPVSKeys::PREPROCESSING, v); }
    void SetPRESERVESRCTC(bool v) { SetField<StdFieldEditor<bool>>(MPVSKeys::PRESERVESRCTC, v); }
    void SetPROFILE(eMPEGProfileType v) { SetField<StdFieldEditor<eMPEGProfileType>>(MPVSKeys::PROFILE, v); }
    void SetPROGRESSIVEFRAME(bool v) { SetField<StdFieldEditor<bool>>(MPVSKeys::PROGRESSIVEFRAME, v); }
    // The sequence flag is separate from PROGRESSIVEFRAME, which has no getter here. Setting
    // either one does not set the other.
    bool GetPROGRESSIVESEQ() const { return GetField<StdFieldEditor<bool>>(MPVSKeys::PROGRESSIVESEQ); }
    void SetPROGRESSIVESEQ(bool v) { SetField<StdFieldEditor<bool>>(MPVSKeys::PROGRESSIVESEQ, v); }
    void SetQSCALETYPE(eQScaleType v) { SetField<StdFieldEditor<eQScaleType>>(MPVSKeys::QSCALETYPE, v); }
    void SetQUALITY(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(MPVSKeys::QUALITY, v); }
    void SetSCANTYPE(eScanType v) { SetField<StdFieldEditor<eScanType>>(MPVSKeys::SCANTYPE, v); }
    void SetSCENEDETECTION(bool v) { SetField<StdFieldEditor<bool>>(MPVSKeys::SCENEDETECTION, v); }
    void SetSEQHDRBITRATE(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(MPVSKeys::SEQHDRBITRATE, v); }
    // The only one of the three dimension pairs that can be read back through this class, together
    // with SRCVDIM.
    uint32_t GetSRCHDIM() const { return GetField<StdFieldEditor<uint32_t>>(MPVSKeys::SRCHDIM); }
    void SetSRCHDIM(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(MPVSKeys::SRCHDIM, v); }
    uint32_t GetSRCVDIM() const { return GetField<StdFieldEditor<uint32_t>>(MPVSKeys::SRCVDIM); }
    void SetSRCVDIM(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(MPVSKeys::SRCVDIM, v); }
    void SetSTARTINGCADENCE(eExternalInvTelecineType v) {
        SetField<StdFieldEditor<eExternalInvTelecineType>>(MPVSKeys::STARTINGCADENCE, v);
    }
    void SetSTOPAFTERPASS(eEncodeStopAfterPass v) {
        SetField<StdFieldEditor<eEncodeStopAfterPass>>(MPVSKeys::STOPAFTERPASS, v);
    }
    void SetTRANSFERXISTICS(eTransferCharacteristicsType v) {
        SetField<StdFieldEditor<eTransferCharacteristicsType>>(MPVSKeys::TRANSFERXISTICS, v);
    }
    void SetVBRBITRATECONTROL(eVBRBitrateControl v) {
        SetField<StdFieldEditor<eVBRBitrateControl>>(MPVSKeys::VBRBITRATECONTROL, v);
    }
    void SetVBREFFORT(eEncodeVBREffort v) {
        SetField<StdFieldEditor<eEncodeVBREffort>>(MPVSKeys::VBREFFORT, v);
    }
    // A switch only: no delay value is passed with it, and the neighbouring VBV levels and size
    // are separate numbers that it leaves alone.
    void SetVBVDELAYTOFFFF(bool v) { SetField<StdFieldEditor<bool>>(MPVSKeys::VBVDELAYTOFFFF, v); }
    void SetVBVINLEVEL(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(MPVSKeys::VBVINLEVEL, v); }
    void SetVBVOUTLEVEL(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(MPVSKeys::VBVOUTLEVEL, v); }
    void SetVBVSIZE(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(MPVSKeys::VBVSIZE, v); }
    void SetVCDCONSTRAIN(bool v) { SetField<StdFieldEditor<bool>>(MPVSKeys::VCDCONSTRAIN, v); }
    eVideoFormatType GetVIDEOFORMAT() const {
        return GetField<StdFieldEditor<eVideoFormatType>>(MPVSKeys::VIDEOFORMAT);
    }
    void SetVIDEOFORMAT(eVideoFormatType v) {
        SetField<StdFieldEditor<eVideoFormatType>>(MPVSKeys::VIDEOFORMAT, v);
    }
};

// "AudioEncParams" nodes: the settings an audio stream is encoded with (31 keys, no children).
// "DolbyDialogNormalization" is the only signed key.
class AudioEncParamsEditorBase : public SchemaEditor {
public:
    // Settings of all audio formats share this one record. Choosing a format with SetAudioFormat
    // does not clear the Dolby or PCM keys, so values for a format used earlier can remain beside
    // the current choice.
    static const SchemaClass kSchema;
    AudioEncParamsEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit AudioEncParamsEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // Stored independently of sampling rate, bits per channel and channel count. Changing one of
    // those keeps the old bit rate until SetAudioBitRate is called.
    uint32_t GetAudioBitRate() const {
        return GetField<StdFieldEditor<uint32_t>>(AudioEncParamsKeys::AudioBitRate);
    }
    void SetAudioBitRate(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(AudioEncParamsKeys::AudioBitRate, v);
    }
    uint32_t GetAudioBitsPerChannel() const {
        return GetField<StdFieldEditor<uint32_t>>(AudioEncParamsKeys::AudioBitsPerChannel);
    }
    void SetAudioBitsPerChannel(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(AudioEncParamsKeys::AudioBitsPerChannel, v);
    }
    uint32_t GetAudioChannels() const {
        return GetField<StdFieldEditor<uint32_t>>(AudioEncParamsKeys::AudioChannels);
    }
    void SetAudioChannels(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(AudioEncParamsKeys::AudioChannels, v);
    }
    // The general format choice. PCMFormat is a second enumeration that this setter does not
    // touch.
    eAudioSelector GetAudioFormat() const {
        return GetField<StdFieldEditor<eAudioSelector>>(AudioEncParamsKeys::AudioFormat);
    }
    void SetAudioFormat(eAudioSelector v) {
        SetField<StdFieldEditor<eAudioSelector>>(AudioEncParamsKeys::AudioFormat, v);
    }
    void SetAudioMakeStdMPEG(bool v) {
        SetField<StdFieldEditor<bool>>(AudioEncParamsKeys::AudioMakeStdMPEG, v);
    }
    uint32_t GetAudioSamplingRate() const {
        return GetField<StdFieldEditor<uint32_t>>(AudioEncParamsKeys::AudioSamplingRate);
    }
    void SetAudioSamplingRate(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(AudioEncParamsKeys::AudioSamplingRate, v);
    }
    void SetAudioTCFormat(tc_mode v) {
        SetField<StdFieldEditor<tc_mode>>(AudioEncParamsKeys::AudioTCFormat, v);
    }
    void SetDolbyAttenuationParam(bool v) {
        SetField<StdFieldEditor<bool>>(AudioEncParamsKeys::DolbyAttenuationParam, v);
    }
    // The coding mode and the low-frequency switch are separate keys, and neither of them updates
    // AudioChannels. A caller that changes the channel layout keeps the three consistent.
    void SetDolbyAudioCodingMode(AC3Types::CodingMode v) {
        SetField<StdFieldEditor<AC3Types::CodingMode>>(AudioEncParamsKeys::DolbyAudioCodingMode, v);
    }
    void SetDolbyAudioProduction(bool v) {
        SetField<StdFieldEditor<bool>>(AudioEncParamsKeys::DolbyAudioProduction, v);
    }
    void SetDolbyBitStreamMode(AC3Types::BitStreamModes v) {
        SetField<StdFieldEditor<AC3Types::BitStreamModes>>(AudioEncParamsKeys::DolbyBitStreamMode, v);
    }
    // The center and surround downmix settings have their own types inside AC3Types, which keeps
    // the compiler from accepting one where the other is expected.
    void SetDolbyCenterDownmix(AC3Types::CenterDownMix v) {
        SetField<StdFieldEditor<AC3Types::CenterDownMix>>(AudioEncParamsKeys::DolbyCenterDownmix, v);
    }
    void SetDolbyCopyright(bool v) { SetField<StdFieldEditor<bool>>(AudioEncParamsKeys::DolbyCopyright, v); }
    void SetDolbyDCFilter(bool v) { SetField<StdFieldEditor<bool>>(AudioEncParamsKeys::DolbyDCFilter, v); }
    // The signed type lets a negative level through as it is. Converted to the uint32_t used by
    // the other numbers, -27 would turn into 4294967269, so do not change this one to match them.
    void SetDolbyDialogNormalization(int32_t v) {
        SetField<StdFieldEditor<int32_t>>(AudioEncParamsKeys::DolbyDialogNormalization, v);
    }
    void SetDolbyDigitalDeemphasis(bool v) {
        SetField<StdFieldEditor<bool>>(AudioEncParamsKeys::DolbyDigitalDeemphasis, v);
    }
    void SetDolbyDynamicRangeCompression(AC3Types::Characteristic v) {
        SetField<StdFieldEditor<AC3Types::Characteristic>>(AudioEncParamsKeys::DolbyDynamicRangeCompression,
                                                           v);
    }
    void SetDolbyGenerateTimeCode(bool v) {
        SetField<StdFieldEditor<bool>>(AudioEncParamsKeys::DolbyGenerateTimeCode, v);
    }
    void SetDolbyLowFrequencyEffects(bool v) {
        SetField<StdFieldEditor<bool>>(AudioEncParamsKeys::DolbyLowFrequencyEffects, v);
    }
    void SetDolbyLowPass(bool v) { SetField<StdFieldEditor<bool>>(AudioEncParamsKeys::DolbyLowPass, v); }
    void SetDolbyLowPassLFE(bool v) {
        SetField<StdFieldEditor<bool>>(AudioEncParamsKeys::DolbyLowPassLFE, v);
    }
    // Unsigned, unlike the dialog normalization. DolbyAudioProduction and DolbyRoomType are
    // written separately and are not changed by setting a level.
    void SetDolbyMixingLevel(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(AudioEncParamsKeys::DolbyMixingLevel, v);
    }
    void SetDolbyOriginal(bool v) { SetField<StdFieldEditor<bool>>(AudioEncParamsKeys::DolbyOriginal, v); }
    void SetDolbyPhaseShift(bool v) {
        SetField<StdFieldEditor<bool>>(AudioEncParamsKeys::DolbyPhaseShift, v);
    }
    void SetDolbyRFPreEmphasis(bool v) {
        SetField<StdFieldEditor<bool>>(AudioEncParamsKeys::DolbyRFPreEmphasis, v);
    }
    void SetDolbyRoomType(AC3Types::RoomType v) {
        SetField<StdFieldEditor<AC3Types::RoomType>>(AudioEncParamsKeys::DolbyRoomType, v);
    }
    void SetDolbySurround(AC3Types::SurroundMode v) {
        SetField<StdFieldEditor<AC3Types::SurroundMode>>(AudioEncParamsKeys::DolbySurround, v);
    }
    void SetDolbySurroundDownmix(AC3Types::SurroundDownMix v) {
        SetField<StdFieldEditor<AC3Types::SurroundDownMix>>(AudioEncParamsKeys::DolbySurroundDownmix, v);
    }
    ePCMAudioFormat GetPCMFormat() const {
        return GetField<StdFieldEditor<ePCMAudioFormat>>(AudioEncParamsKeys::PCMFormat);
    }
    void SetPCMFormat(ePCMAudioFormat v) {
        SetField<StdFieldEditor<ePCMAudioFormat>>(AudioEncParamsKeys::PCMFormat, v);
    }
};

// Declarations are enough here because the classes appear only as reference parameters and as
// return types of functions that are merely declared. A caller of GetMPVSTATICARRAY needs the full
// definition of MPVSTATICITEMArray, since the result is returned by value.
class MPVDYNAMICINFOEditor;
class MPVDYNAMICPARAMSEditor;
class MPVSTATICITEMArray;

// "MPVEPARAM" nodes: the video encoder parameters over a stretch of stream time (keys:
// Stream::MPVEPARAMKeys). The child getters are defined with the child classes
// (VideoEncoderParams.cpp); the tree getters create their child when missing.
class MPVEPARAMEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    MPVEPARAMEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit MPVEPARAMEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // The caller supplies the editor and gets a reference back, as with the rectangles of
    // StreamInfoEditorBase. The method is not const because it can add the child.
    MPVDYNAMICINFOEditor& GetMPVDYNAMICINFO(MPVDYNAMICINFOEditor& info);
    MPVDYNAMICPARAMSEditor& GetMPVDYNAMICPARAMS(MPVDYNAMICPARAMSEditor& params);
    // Together with MPVPARAMSTART this describes the stretch: start 10.0 and duration 2.5 cover up
    // to 12.5. The end is implied, so moving the start without changing the duration shifts the
    // whole stretch.
    double GetMPVPARAMDURATION() const {
        return GetField<StdFieldEditor<double>>(MPVEPARAMKeys::MPVPARAMDURATION);
    }
    void SetMPVPARAMDURATION(double v) {
        SetField<StdFieldEditor<double>>(MPVEPARAMKeys::MPVPARAMDURATION, v);
    }
    double GetMPVPARAMSTART() const { return GetField<StdFieldEditor<double>>(MPVEPARAMKeys::MPVPARAMSTART); }
    void SetMPVPARAMSTART(double v) { SetField<StdFieldEditor<double>>(MPVEPARAMKeys::MPVPARAMSTART, v); }
    // Returns its own array object instead of filling one passed in, unlike the two child getters
    // above.
    MPVSTATICITEMArray GetMPVSTATICARRAY();
    // TCMODE and THUMBSENCODED can be read but not written through this class. TCMODE comes back
    // as a plain number and not as tc_mode.
    uint32_t GetTCMODE() const { return GetField<StdFieldEditor<uint32_t>>(MPVEPARAMKeys::TCMODE); }
    bool GetTHUMBSENCODED() const { return GetField<StdFieldEditor<bool>>(MPVEPARAMKeys::THUMBSENCODED); }
};

} // namespace Stream
