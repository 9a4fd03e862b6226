// Conversion of the older project-wide encoder parameters to the current field types.
#include "dvd/session/engine/OldEncoderParams.h"

#include <cstdint>

#include "dvd/model/DREditor.h"
#include "dvd/model/TranscodeParamsEditor.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/schemas/stream/VideoEncoderParams.h"
#include "dvd/sessions/LegacyEncoderSettings.h"

namespace {

// The older numbers as the current field types.
bool OldFlag(uint32_t value) {
    // Any nonzero number counts as set, 2 as well as 1.
    return value != 0;
}
// Carries the number over without a range check, so it relies on the older numbering matching the
// enumerators of E.
template <class E> E OldEnum(uint32_t value) {
    return static_cast<E>(value);
}
// Brings back negative values held in an unsigned field: 4294967269 becomes -27.
int32_t OldSigned(uint32_t value) {
    return static_cast<int32_t>(value);
}
// Changes nothing; it exists so that the field lists below can name a converter for plain numbers
// too.
uint32_t OldUnsigned(uint32_t value) {
    return value;
}
// The same pass-through for a double; GOPTC is the one field that uses it.
double OldDouble(double value) {
    return value;
}

// `now` and `old` are two views of the same stored record, made from one locator. Each field is
// read through the older type and written back through the current one before the next is touched,
// so no field depends on another's conversion. `params` is needed only for the sampling rate,
// which goes through the project editor.
void ConvertAudioFields(TranscodeParamsEditor& params, Stream::AudioEncParamsEditor& now,
                        const OldStreams::AudioEncParamsEditor& old) {
// Builds the getter and the setter from one name, so a field cannot be read from one place and
// written to another by mistake. A name missing from either schema stops the build.
#define OLD_AUDIO_FIELD(Name, Convert) now.Set##Name(Convert(old.Get##Name()))
    OLD_AUDIO_FIELD(AudioFormat, OldEnum<eAudioSelector>);
    OLD_AUDIO_FIELD(AudioBitRate, OldUnsigned);
    OLD_AUDIO_FIELD(AudioMakeStdMPEG, OldFlag);
    OLD_AUDIO_FIELD(AudioBitsPerChannel, OldUnsigned);
    OLD_AUDIO_FIELD(AudioChannels, OldUnsigned);
    // A double in the older schema: truncated toward zero by the project editor's own conversion
    // (which also settles NaN and out-of-range values without undefined behaviour).
    params.SetAudioSamplingRate(old.GetAudioSamplingRate());
    // From here on fields again go through the converters above; the sampling rate was the one
    // exception.
    OLD_AUDIO_FIELD(AudioTCFormat, OldEnum<tc_mode>);
    OLD_AUDIO_FIELD(DolbyAttenuationParam, OldFlag);
    OLD_AUDIO_FIELD(DolbyAudioCodingMode, OldEnum<AC3Types::CodingMode>);
    OLD_AUDIO_FIELD(DolbyAudioProduction, OldFlag);
    OLD_AUDIO_FIELD(DolbyBitStreamMode, OldEnum<AC3Types::BitStreamModes>);
    OLD_AUDIO_FIELD(DolbyCenterDownmix, OldEnum<AC3Types::CenterDownMix>);
    OLD_AUDIO_FIELD(DolbyCopyright, OldFlag);
    OLD_AUDIO_FIELD(DolbyDCFilter, OldFlag);
    // The one audio field converted as signed; through OldUnsigned a negative level would arrive
    // as a very large number.
    OLD_AUDIO_FIELD(DolbyDialogNormalization, OldSigned);
    OLD_AUDIO_FIELD(DolbyDigitalDeemphasis, OldFlag);
    OLD_AUDIO_FIELD(DolbyDynamicRangeCompression, OldEnum<AC3Types::Characteristic>);
    OLD_AUDIO_FIELD(DolbyGenerateTimeCode, OldFlag);
    OLD_AUDIO_FIELD(DolbyLowFrequencyEffects, OldFlag);
    OLD_AUDIO_FIELD(DolbyLowPass, OldFlag);
    OLD_AUDIO_FIELD(DolbyLowPassLFE, OldFlag);
    OLD_AUDIO_FIELD(DolbyMixingLevel, OldUnsigned);
    OLD_AUDIO_FIELD(DolbyOriginal, OldFlag);
    OLD_AUDIO_FIELD(DolbyPhaseShift, OldFlag);
    OLD_AUDIO_FIELD(DolbyRFPreEmphasis, OldFlag);
    OLD_AUDIO_FIELD(DolbyRoomType, OldEnum<AC3Types::RoomType>);
    OLD_AUDIO_FIELD(DolbySurround, OldEnum<AC3Types::SurroundMode>);
    OLD_AUDIO_FIELD(DolbySurroundDownmix, OldEnum<AC3Types::SurroundDownMix>);
#undef OLD_AUDIO_FIELD
}

// Works like the audio conversion, on two views of one record, but needs no project editor because
// the converters above cover every field listed. A new field belongs in this list with the
// converter that matches its current type; one left out is not converted here.
void ConvertVideoFields(Stream::MPVSEditor& now, const OldStreams::MPVSEditor& old) {
#define OLD_VIDEO_FIELD(Name, Convert) now.Set##Name(Convert(old.Get##Name()))
    OLD_VIDEO_FIELD(COMPLIANCE, OldEnum<eEncodeCompliance>);
    OLD_VIDEO_FIELD(ENCODESTYLE, OldEnum<eEncodeStyle>);
    OLD_VIDEO_FIELD(STOPAFTERPASS, OldEnum<eEncodeStopAfterPass>);
    OLD_VIDEO_FIELD(VBREFFORT, OldEnum<eEncodeVBREffort>);
    OLD_VIDEO_FIELD(PRESERVESRCTC, OldFlag);
    OLD_VIDEO_FIELD(CREATETHUMBS, OldFlag);
    OLD_VIDEO_FIELD(SCENEDETECTION, OldFlag);
    OLD_VIDEO_FIELD(MPEGFORMAT, OldEnum<eMPEGType>);
    OLD_VIDEO_FIELD(MEANBITRATE, OldUnsigned);
    OLD_VIDEO_FIELD(FRAMERATECODE, OldEnum<eMPEGFrameRateCode>);
    OLD_VIDEO_FIELD(VIDEOFORMAT, OldEnum<eVideoFormatType>);
    OLD_VIDEO_FIELD(SRCHDIM, OldUnsigned);
    OLD_VIDEO_FIELD(SRCVDIM, OldUnsigned);
    OLD_VIDEO_FIELD(ASPECTRATIO, OldEnum<eAspectRatioType>);
    OLD_VIDEO_FIELD(GOPSIZE, OldUnsigned);
    OLD_VIDEO_FIELD(GOPOPEN, OldFlag);
    OLD_VIDEO_FIELD(BPICTURES, OldUnsigned);
    OLD_VIDEO_FIELD(QUALITY, OldUnsigned);
    OLD_VIDEO_FIELD(DROPFRAME, OldFlag);
    // Goes through OldDouble because OldUnsigned would drop the fraction: 1.5 would become 1.
    OLD_VIDEO_FIELD(GOPTC, OldDouble);
    OLD_VIDEO_FIELD(FRAMEFIELD, OldEnum<eFieldFrameType>);
    OLD_VIDEO_FIELD(PICSINSEQ, OldUnsigned);
    OLD_VIDEO_FIELD(DCPRECISION, OldEnum<ePrecisionType>);
    OLD_VIDEO_FIELD(QSCALETYPE, OldEnum<eQScaleType>);
    OLD_VIDEO_FIELD(INTRAVLC, OldEnum<eIntraVLCType>);
    OLD_VIDEO_FIELD(SCANTYPE, OldEnum<eScanType>);
    OLD_VIDEO_FIELD(VCDCONSTRAIN, OldFlag);
    OLD_VIDEO_FIELD(PROGRESSIVEFRAME, OldFlag);
    OLD_VIDEO_FIELD(PROGRESSIVESEQ, OldFlag);
    OLD_VIDEO_FIELD(VBVSIZE, OldUnsigned);
    OLD_VIDEO_FIELD(ADDSEQENDCODE, OldFlag);
    OLD_VIDEO_FIELD(PROFILE, OldEnum<eMPEGProfileType>);
    OLD_VIDEO_FIELD(LEVEL, OldEnum<eMPEGLevelType>);
    OLD_VIDEO_FIELD(CHROMAFORMAT, OldEnum<eChromaFormatType>);
    OLD_VIDEO_FIELD(COLORPRIMARIES, OldEnum<eColorPrimariesType>);
    OLD_VIDEO_FIELD(TRANSFERXISTICS, OldEnum<eTransferCharacteristicsType>);
    OLD_VIDEO_FIELD(MATRIXCOEFFS, OldEnum<eMatrixCoefficientsType>);
    OLD_VIDEO_FIELD(MEEFFORT, OldUnsigned);
    OLD_VIDEO_FIELD(VBVINLEVEL, OldUnsigned);
    OLD_VIDEO_FIELD(VBVOUTLEVEL, OldUnsigned);
    OLD_VIDEO_FIELD(LOWDELAY, OldFlag);
    OLD_VIDEO_FIELD(ENCODEHDIM, OldUnsigned);
    OLD_VIDEO_FIELD(ENCODEVDIM, OldUnsigned);
    OLD_VIDEO_FIELD(DISPLAYHDIM, OldUnsigned);
    OLD_VIDEO_FIELD(DISPLAYVDIM, OldUnsigned);
    OLD_VIDEO_FIELD(PASSTYPE, OldEnum<eMPEGEncoderPassType>);
    OLD_VIDEO_FIELD(DISABLECBRPADDING, OldFlag);
    OLD_VIDEO_FIELD(VBVDELAYTOFFFF, OldFlag);
    OLD_VIDEO_FIELD(MAXBITRATE, OldUnsigned);
    OLD_VIDEO_FIELD(MINBITRATE, OldUnsigned);
    OLD_VIDEO_FIELD(SEQHDRBITRATE, OldUnsigned);
    OLD_VIDEO_FIELD(MQUANT, OldUnsigned);
    OLD_VIDEO_FIELD(VBRBITRATECONTROL, OldEnum<eVBRBitrateControl>);
    OLD_VIDEO_FIELD(INVERSETELECINE, OldEnum<eTelecineType>);
    OLD_VIDEO_FIELD(FILMCONTENT, OldEnum<eFilmContent>);
    OLD_VIDEO_FIELD(STARTINGCADENCE, OldEnum<eExternalInvTelecineType>);
    OLD_VIDEO_FIELD(IVTTHRESHOLD, OldUnsigned);
    OLD_VIDEO_FIELD(CROPTOP, OldUnsigned);
    OLD_VIDEO_FIELD(CROPBOTTOM, OldUnsigned);
    OLD_VIDEO_FIELD(CROPLEFT, OldUnsigned);
    OLD_VIDEO_FIELD(CROPRIGHT, OldUnsigned);
    OLD_VIDEO_FIELD(BWSRC, OldFlag);
    OLD_VIDEO_FIELD(PREPROCESSING, OldFlag);
#undef OLD_VIDEO_FIELD
}

} // namespace

// Converts in place. The current-type editors are bound first, since their locators tell the
// older-type editors which record to read; an older view made before that would have nothing to
// point at. Audio and video are independent of each other, so their order does not matter.
void ConvertOldEncoderParameters(DREditor& root) {
    TranscodeParamsEditor params = root.GetTranscodeParams();

    Stream::AudioEncParamsEditor audio;
    params.GetAudioEncodeParams(audio);
    // Const, because the older view is only read; the results are written through the current
    // editors.
    const OldStreams::AudioEncParamsEditor oldAudio(audio.GetLocator());
    ConvertAudioFields(params, audio, oldAudio);

    Stream::MPVEPARAMEditor video;
    params.GetMPEGEncodeParams(video);
    Stream::MPVSTATICITEMEditor first;
    // Video settings sit two levels down, in the entry of a static item. Only the first item is
    // converted; further ones are not visited.
    video.GetFirstStaticItem(first, true);
    Stream::MPVSEditor settings;
    first.GetMPVSTATICENTRY(settings);
    // Must come after GetMPVSTATICENTRY has bound `settings`, whose locator it shares.
    const OldStreams::MPVSEditor oldSettings(settings.GetLocator());
    ConvertVideoFields(settings, oldSettings);
}
