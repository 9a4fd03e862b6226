// Key definitions of the video and audio encoder parameter sets of older session files.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "MPVS": the current video encoder keys with the same names and slots, every one an int with default
// 0 except "ENCODERNAME", "GOPTC" and "SETNAME" (OldStreams::MPVSEditorBase).
namespace OldStreams::MPVSKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey ADDSEQENDCODE;
extern const AVTreeKey ASPECTRATIO;
extern const AVTreeKey BPICTURES;
extern const AVTreeKey BWSRC;
extern const AVTreeKey CHROMAFORMAT;
extern const AVTreeKey COLORPRIMARIES;
extern const AVTreeKey COMPLIANCE;
extern const AVTreeKey CREATETHUMBS;
extern const AVTreeKey CROPBOTTOM;
extern const AVTreeKey CROPLEFT;
extern const AVTreeKey CROPRIGHT;
extern const AVTreeKey CROPTOP;
extern const AVTreeKey DCPRECISION;
extern const AVTreeKey DISABLECBRPADDING;
extern const AVTreeKey DISPLAYHDIM;
extern const AVTreeKey DISPLAYVDIM;
extern const AVTreeKey DROPFRAME;
extern const AVTreeKey ENCODEHDIM;
extern const AVTreeKey ENCODERNAME;
extern const AVTreeKey ENCODESTYLE;
extern const AVTreeKey ENCODEVDIM;
extern const AVTreeKey FILMCONTENT;
extern const AVTreeKey FRAMEFIELD;
extern const AVTreeKey FRAMERATECODE;
extern const AVTreeKey GOPOPEN;
extern const AVTreeKey GOPSIZE;
extern const AVTreeKey GOPTC;
extern const AVTreeKey INTRAVLC;
extern const AVTreeKey INVERSETELECINE;
extern const AVTreeKey IVTTHRESHOLD;
extern const AVTreeKey LEVEL;
extern const AVTreeKey LOWDELAY;
extern const AVTreeKey MATRIXCOEFFS;
extern const AVTreeKey MAXBITRATE;
extern const AVTreeKey MEANBITRATE;
extern const AVTreeKey MEEFFORT;
extern const AVTreeKey MINBITRATE;
extern const AVTreeKey MPEGFORMAT;
extern const AVTreeKey MQUANT;
extern const AVTreeKey PASSTYPE;
extern const AVTreeKey PICSINSEQ;
extern const AVTreeKey PREPROCESSING;
extern const AVTreeKey PRESERVESRCTC;
extern const AVTreeKey PROFILE;
extern const AVTreeKey PROGRESSIVEFRAME;
extern const AVTreeKey PROGRESSIVESEQ;
extern const AVTreeKey QSCALETYPE;
extern const AVTreeKey QUALITY;
extern const AVTreeKey SCANTYPE;
extern const AVTreeKey SCENEDETECTION;
extern const AVTreeKey SEQHDRBITRATE;
extern const AVTreeKey SETNAME;
extern const AVTreeKey SRCHDIM;
extern const AVTreeKey SRCVDIM;
extern const AVTreeKey STARTINGCADENCE;
extern const AVTreeKey STOPAFTERPASS;
extern const AVTreeKey TRANSFERXISTICS;
extern const AVTreeKey VBRBITRATECONTROL;
extern const AVTreeKey VBREFFORT;
extern const AVTreeKey VBVDELAYTOFFFF;
extern const AVTreeKey VBVINLEVEL;
extern const AVTreeKey VBVOUTLEVEL;
extern const AVTreeKey VBVSIZE;
extern const AVTreeKey VCDCONSTRAIN;
extern const AVTreeKey VIDEOFORMAT;
extern const KeyGroup kGroup;
} // namespace OldStreams::MPVSKeys

// "AudioEncParams": 30 keys, ints with default 0 but for a double "AudioSamplingRate" and the two
// names; no "PCMFormat" (OldStreams::AudioEncParamsEditorBase).
namespace OldStreams::AudioEncParamsKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey AudioBitRate;
extern const AVTreeKey AudioBitsPerChannel;
extern const AVTreeKey AudioChannels;
extern const AVTreeKey AudioFormat;
extern const AVTreeKey AudioMakeStdMPEG;
extern const AVTreeKey AudioSamplingRate;
extern const AVTreeKey AudioTCFormat;
extern const AVTreeKey DolbyAttenuationParam;
extern const AVTreeKey DolbyAudioCodingMode;
extern const AVTreeKey DolbyAudioProduction;
extern const AVTreeKey DolbyBitStreamMode;
extern const AVTreeKey DolbyCenterDownmix;
extern const AVTreeKey DolbyCopyright;
extern const AVTreeKey DolbyDCFilter;
extern const AVTreeKey DolbyDialogNormalization;
extern const AVTreeKey DolbyDigitalDeemphasis;
extern const AVTreeKey DolbyDynamicRangeCompression;
extern const AVTreeKey DolbyGenerateTimeCode;
extern const AVTreeKey DolbyLowFrequencyEffects;
extern const AVTreeKey DolbyLowPass;
extern const AVTreeKey DolbyLowPassLFE;
extern const AVTreeKey DolbyMixingLevel;
extern const AVTreeKey DolbyOriginal;
extern const AVTreeKey DolbyPhaseShift;
extern const AVTreeKey DolbyRFPreEmphasis;
extern const AVTreeKey DolbyRoomType;
extern const AVTreeKey DolbySurround;
extern const AVTreeKey DolbySurroundDownmix;
extern const AVTreeKey EncoderName;
extern const AVTreeKey SetName;
extern const KeyGroup kGroup;
} // namespace OldStreams::AudioEncParamsKeys
