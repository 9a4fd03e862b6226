// Key definitions of one set of audio encoder settings.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "AudioEncParams": one set of audio encoder settings (Stream::AudioEncParamsEditorBase).
namespace Stream::AudioEncParamsKeys {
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
extern const AVTreeKey PCMFormat;
extern const AVTreeKey SetName;
extern const KeyGroup kGroup;
} // namespace Stream::AudioEncParamsKeys
