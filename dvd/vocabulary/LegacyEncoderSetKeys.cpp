// Key definitions of the video and audio encoder parameter sets of older session files.
#include "dvd/vocabulary/LegacyEncoderSetKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace OldStreams::MPVSKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("MPVS");
const AVTreeKey ADDSEQENDCODE = AVTreeKey::MakeInt("ADDSEQENDCODE", 0, 0, 0);
const AVTreeKey ASPECTRATIO = AVTreeKey::MakeInt("ASPECTRATIO", 0, 0, 1);
const AVTreeKey BPICTURES = AVTreeKey::MakeInt("BPICTURES", 0, 0, 2);
const AVTreeKey BWSRC = AVTreeKey::MakeInt("BWSRC", 0, 0, 3);
const AVTreeKey CHROMAFORMAT = AVTreeKey::MakeInt("CHROMAFORMAT", 0, 0, 4);
const AVTreeKey COLORPRIMARIES = AVTreeKey::MakeInt("COLORPRIMARIES", 0, 0, 5);
const AVTreeKey COMPLIANCE = AVTreeKey::MakeInt("COMPLIANCE", 0, 0, 6);
const AVTreeKey CREATETHUMBS = AVTreeKey::MakeInt("CREATETHUMBS", 0, 0, 7);
const AVTreeKey CROPBOTTOM = AVTreeKey::MakeInt("CROPBOTTOM", 0, 0, 8);
const AVTreeKey CROPLEFT = AVTreeKey::MakeInt("CROPLEFT", 0, 0, 9);
const AVTreeKey CROPRIGHT = AVTreeKey::MakeInt("CROPRIGHT", 0, 0, 10);
const AVTreeKey CROPTOP = AVTreeKey::MakeInt("CROPTOP", 0, 0, 11);
const AVTreeKey DCPRECISION = AVTreeKey::MakeInt("DCPRECISION", 0, 0, 12);
const AVTreeKey DISABLECBRPADDING = AVTreeKey::MakeInt("DISABLECBRPADDING", 0, 0, 13);
const AVTreeKey DISPLAYHDIM = AVTreeKey::MakeInt("DISPLAYHDIM", 0, 0, 14);
const AVTreeKey DISPLAYVDIM = AVTreeKey::MakeInt("DISPLAYVDIM", 0, 0, 15);
const AVTreeKey DROPFRAME = AVTreeKey::MakeInt("DROPFRAME", 0, 0, 16);
const AVTreeKey ENCODEHDIM = AVTreeKey::MakeInt("ENCODEHDIM", 0, 0, 17);
const AVTreeKey ENCODERNAME = AVTreeKey::MakeString("ENCODERNAME", "DERI2ZIZ2", 0, 18);
const AVTreeKey ENCODESTYLE = AVTreeKey::MakeInt("ENCODESTYLE", 0, 0, 19);
const AVTreeKey ENCODEVDIM = AVTreeKey::MakeInt("ENCODEVDIM", 0, 0, 20);
const AVTreeKey FILMCONTENT = AVTreeKey::MakeInt("FILMCONTENT", 0, 0, 21);
const AVTreeKey FRAMEFIELD = AVTreeKey::MakeInt("FRAMEFIELD", 0, 0, 22);
const AVTreeKey FRAMERATECODE = AVTreeKey::MakeInt("FRAMERATECODE", 0, 0, 23);
const AVTreeKey GOPOPEN = AVTreeKey::MakeInt("GOPOPEN", 0, 0, 24);
const AVTreeKey GOPSIZE = AVTreeKey::MakeInt("GOPSIZE", 0, 0, 25);
const AVTreeKey GOPTC = AVTreeKey::MakeDouble("GOPTC", 0.0, 0, 26);
const AVTreeKey INTRAVLC = AVTreeKey::MakeInt("INTRAVLC", 0, 0, 27);
const AVTreeKey INVERSETELECINE = AVTreeKey::MakeInt("INVERSETELECINE", 0, 0, 28);
const AVTreeKey IVTTHRESHOLD = AVTreeKey::MakeInt("IVTTHRESHOLD", 0, 0, 29);
const AVTreeKey LEVEL = AVTreeKey::MakeInt("LEVEL", 0, 0, 30);
const AVTreeKey LOWDELAY = AVTreeKey::MakeInt("LOWDELAY", 0, 0, 31);
const AVTreeKey MATRIXCOEFFS = AVTreeKey::MakeInt("MATRIXCOEFFS", 0, 0, 32);
const AVTreeKey MAXBITRATE = AVTreeKey::MakeInt("MAXBITRATE", 0, 0, 33);
const AVTreeKey MEANBITRATE = AVTreeKey::MakeInt("MEANBITRATE", 0, 0, 34);
const AVTreeKey MEEFFORT = AVTreeKey::MakeInt("MEEFFORT", 0, 0, 35);
const AVTreeKey MINBITRATE = AVTreeKey::MakeInt("MINBITRATE", 0, 0, 36);
const AVTreeKey MPEGFORMAT = AVTreeKey::MakeInt("MPEGFORMAT", 0, 0, 37);
const AVTreeKey MQUANT = AVTreeKey::MakeInt("MQUANT", 0, 0, 38);
const AVTreeKey PASSTYPE = AVTreeKey::MakeInt("PASSTYPE", 0, 0, 39);
const AVTreeKey PICSINSEQ = AVTreeKey::MakeInt("PICSINSEQ", 0, 0, 40);
const AVTreeKey PREPROCESSING = AVTreeKey::MakeInt("PREPROCESSING", 0, 0, 41);
const AVTreeKey PRESERVESRCTC = AVTreeKey::MakeInt("PRESERVESRCTC", 0, 0, 42);
const AVTreeKey PROFILE = AVTreeKey::MakeInt("PROFILE", 0, 0, 43);
const AVTreeKey PROGRESSIVEFRAME = AVTreeKey::MakeInt("PROGRESSIVEFRAME", 0, 0, 44);
const AVTreeKey PROGRESSIVESEQ = AVTreeKey::MakeInt("PROGRESSIVESEQ", 0, 0, 45);
const AVTreeKey QSCALETYPE = AVTreeKey::MakeInt("QSCALETYPE", 0, 0, 46);
const AVTreeKey QUALITY = AVTreeKey::MakeInt("QUALITY", 0, 0, 47);
const AVTreeKey SCANTYPE = AVTreeKey::MakeInt("SCANTYPE", 0, 0, 48);
const AVTreeKey SCENEDETECTION = AVTreeKey::MakeInt("SCENEDETECTION", 0, 0, 49);
const AVTreeKey SEQHDRBITRATE = AVTreeKey::MakeInt("SEQHDRBITRATE", 0, 0, 50);
const AVTreeKey SETNAME = AVTreeKey::MakeString("SETNAME", "VideoParams", 0, 51);
const AVTreeKey SRCHDIM = AVTreeKey::MakeInt("SRCHDIM", 0, 0, 52);
const AVTreeKey SRCVDIM = AVTreeKey::MakeInt("SRCVDIM", 0, 0, 53);
const AVTreeKey STARTINGCADENCE = AVTreeKey::MakeInt("STARTINGCADENCE", 0, 0, 54);
const AVTreeKey STOPAFTERPASS = AVTreeKey::MakeInt("STOPAFTERPASS", 0, 0, 55);
const AVTreeKey TRANSFERXISTICS = AVTreeKey::MakeInt("TRANSFERXISTICS", 0, 0, 56);
const AVTreeKey VBRBITRATECONTROL = AVTreeKey::MakeInt("VBRBITRATECONTROL", 0, 0, 57);
const AVTreeKey VBREFFORT = AVTreeKey::MakeInt("VBREFFORT", 0, 0, 58);
const AVTreeKey VBVDELAYTOFFFF = AVTreeKey::MakeInt("VBVDELAYTOFFFF", 0, 0, 59);
const AVTreeKey VBVINLEVEL = AVTreeKey::MakeInt("VBVINLEVEL", 0, 0, 60);
const AVTreeKey VBVOUTLEVEL = AVTreeKey::MakeInt("VBVOUTLEVEL", 0, 0, 61);
const AVTreeKey VBVSIZE = AVTreeKey::MakeInt("VBVSIZE", 0, 0, 62);
const AVTreeKey VCDCONSTRAIN = AVTreeKey::MakeInt("VCDCONSTRAIN", 0, 0, 63);
const AVTreeKey VIDEOFORMAT = AVTreeKey::MakeInt("VIDEOFORMAT", 0, 0, 64);
constinit const AVTreeKey* const kKeys[] = {
    &ADDSEQENDCODE, &ASPECTRATIO, &BPICTURES, &BWSRC, &CHROMAFORMAT, &COLORPRIMARIES, &COMPLIANCE,
    &CREATETHUMBS, &CROPBOTTOM, &CROPLEFT, &CROPRIGHT, &CROPTOP, &DCPRECISION, &DISABLECBRPADDING,
    &DISPLAYHDIM, &DISPLAYVDIM, &DROPFRAME, &ENCODEHDIM, &ENCODERNAME, &ENCODESTYLE, &ENCODEVDIM,
    &FILMCONTENT, &FRAMEFIELD, &FRAMERATECODE, &GOPOPEN, &GOPSIZE, &GOPTC, &INTRAVLC, &INVERSETELECINE,
    &IVTTHRESHOLD, &LEVEL, &LOWDELAY, &MATRIXCOEFFS, &MAXBITRATE, &MEANBITRATE, &MEEFFORT, &MINBITRATE,
    &MPEGFORMAT, &MQUANT, &PASSTYPE, &PICSINSEQ, &PREPROCESSING, &PRESERVESRCTC, &PROFILE,
    &PROGRESSIVEFRAME, &PROGRESSIVESEQ, &QSCALETYPE, &QUALITY, &SCANTYPE, &SCENEDETECTION, &SEQHDRBITRATE,
    &SETNAME, &SRCHDIM, &SRCVDIM, &STARTINGCADENCE, &STOPAFTERPASS, &TRANSFERXISTICS, &VBRBITRATECONTROL,
    &VBREFFORT, &VBVDELAYTOFFFF, &VBVINLEVEL, &VBVOUTLEVEL, &VBVSIZE, &VCDCONSTRAIN, &VIDEOFORMAT,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace OldStreams::MPVSKeys

namespace OldStreams::AudioEncParamsKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("AudioEncParams");
const AVTreeKey AudioBitRate = AVTreeKey::MakeInt("AudioBitRate", 0, 0, 0);
const AVTreeKey AudioBitsPerChannel = AVTreeKey::MakeInt("AudioBitsPerChannel", 0, 0, 1);
const AVTreeKey AudioChannels = AVTreeKey::MakeInt("AudioChannels", 0, 0, 2);
const AVTreeKey AudioFormat = AVTreeKey::MakeInt("AudioFormat", 0, 0, 3);
const AVTreeKey AudioMakeStdMPEG = AVTreeKey::MakeInt("AudioMakeStdMPEG", 0, 0, 4);
const AVTreeKey AudioSamplingRate = AVTreeKey::MakeDouble("AudioSamplingRate", 0.0, 0, 5);
const AVTreeKey AudioTCFormat = AVTreeKey::MakeInt("AudioTCFormat", 0, 0, 6);
const AVTreeKey DolbyAttenuationParam = AVTreeKey::MakeInt("DolbyAttenuationParam", 0, 0, 7);
const AVTreeKey DolbyAudioCodingMode = AVTreeKey::MakeInt("DolbyAudioCodingMode", 0, 0, 8);
const AVTreeKey DolbyAudioProduction = AVTreeKey::MakeInt("DolbyAudioProduction", 0, 0, 9);
const AVTreeKey DolbyBitStreamMode = AVTreeKey::MakeInt("DolbyBitStreamMode", 0, 0, 10);
const AVTreeKey DolbyCenterDownmix = AVTreeKey::MakeInt("DolbyCenterDownmix", 0, 0, 11);
const AVTreeKey DolbyCopyright = AVTreeKey::MakeInt("DolbyCopyright", 0, 0, 12);
const AVTreeKey DolbyDCFilter = AVTreeKey::MakeInt("DolbyDCFilter", 0, 0, 13);
const AVTreeKey DolbyDialogNormalization = AVTreeKey::MakeInt("DolbyDialogNormalization", 0, 0, 14);
const AVTreeKey DolbyDigitalDeemphasis = AVTreeKey::MakeInt("DolbyDigitalDeemphasis", 0, 0, 15);
const AVTreeKey DolbyDynamicRangeCompression = AVTreeKey::MakeInt("DolbyDynamicRangeCompression", 0, 0, 16);
const AVTreeKey DolbyGenerateTimeCode = AVTreeKey::MakeInt("DolbyGenerateTimeCode", 0, 0, 17);
const AVTreeKey DolbyLowFrequencyEffects = AVTreeKey::MakeInt("DolbyLowFrequencyEffects", 0, 0, 18);
const AVTreeKey DolbyLowPass = AVTreeKey::MakeInt("DolbyLowPass", 0, 0, 19);
const AVTreeKey DolbyLowPassLFE = AVTreeKey::MakeInt("DolbyLowPassLFE", 0, 0, 20);
const AVTreeKey DolbyMixingLevel = AVTreeKey::MakeInt("DolbyMixingLevel", 0, 0, 21);
const AVTreeKey DolbyOriginal = AVTreeKey::MakeInt("DolbyOriginal", 0, 0, 22);
const AVTreeKey DolbyPhaseShift = AVTreeKey::MakeInt("DolbyPhaseShift", 0, 0, 23);
const AVTreeKey DolbyRFPreEmphasis = AVTreeKey::MakeInt("DolbyRFPreEmphasis", 0, 0, 24);
const AVTreeKey DolbyRoomType = AVTreeKey::MakeInt("DolbyRoomType", 0, 0, 25);
const AVTreeKey DolbySurround = AVTreeKey::MakeInt("DolbySurround", 0, 0, 26);
const AVTreeKey DolbySurroundDownmix = AVTreeKey::MakeInt("DolbySurroundDownmix", 0, 0, 27);
const AVTreeKey EncoderName = AVTreeKey::MakeString("EncoderName", "QSE", 0, 28);
const AVTreeKey SetName = AVTreeKey::MakeString("SetName", "AudioParams", 0, 29);
constinit const AVTreeKey* const kKeys[] = {
    &AudioBitRate, &AudioBitsPerChannel, &AudioChannels, &AudioFormat, &AudioMakeStdMPEG, &AudioSamplingRate,
    &AudioTCFormat, &DolbyAttenuationParam, &DolbyAudioCodingMode, &DolbyAudioProduction, &DolbyBitStreamMode,
    &DolbyCenterDownmix, &DolbyCopyright, &DolbyDCFilter, &DolbyDialogNormalization, &DolbyDigitalDeemphasis,
    &DolbyDynamicRangeCompression, &DolbyGenerateTimeCode, &DolbyLowFrequencyEffects, &DolbyLowPass,
    &DolbyLowPassLFE, &DolbyMixingLevel, &DolbyOriginal, &DolbyPhaseShift, &DolbyRFPreEmphasis, &DolbyRoomType,
    &DolbySurround, &DolbySurroundDownmix, &EncoderName, &SetName,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace OldStreams::AudioEncParamsKeys

// clang-format on
