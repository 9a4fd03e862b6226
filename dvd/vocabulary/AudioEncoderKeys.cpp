// Key definitions of one set of audio encoder settings.
#include "dvd/vocabulary/AudioEncoderKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace Stream::AudioEncParamsKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("AudioEncParams");
const AVTreeKey AudioBitRate = AVTreeKey::MakeInt("AudioBitRate", 96000, 0, 0);
const AVTreeKey AudioBitsPerChannel = AVTreeKey::MakeInt("AudioBitsPerChannel", 8, 0, 1);
const AVTreeKey AudioChannels = AVTreeKey::MakeInt("AudioChannels", 2, 0, 2);
const AVTreeKey AudioFormat = AVTreeKey::MakeInt("AudioFormat", 1, 0, 3);
const AVTreeKey AudioMakeStdMPEG = AVTreeKey::MakeBool("AudioMakeStdMPEG", false, 0, 4);
const AVTreeKey AudioSamplingRate = AVTreeKey::MakeInt("AudioSamplingRate", 48000, 0, 5);
const AVTreeKey AudioTCFormat = AVTreeKey::MakeInt("AudioTCFormat", 2, 0, 6);
const AVTreeKey DolbyAttenuationParam = AVTreeKey::MakeBool("DolbyAttenuationParam", false, 0, 7);
const AVTreeKey DolbyAudioCodingMode = AVTreeKey::MakeInt("DolbyAudioCodingMode", 0, 0, 8);
const AVTreeKey DolbyAudioProduction = AVTreeKey::MakeBool("DolbyAudioProduction", false, 0, 9);
const AVTreeKey DolbyBitStreamMode = AVTreeKey::MakeInt("DolbyBitStreamMode", 0, 0, 10);
const AVTreeKey DolbyCenterDownmix = AVTreeKey::MakeInt("DolbyCenterDownmix", 0, 0, 11);
const AVTreeKey DolbyCopyright = AVTreeKey::MakeBool("DolbyCopyright", true, 0, 12);
const AVTreeKey DolbyDCFilter = AVTreeKey::MakeBool("DolbyDCFilter", true, 0, 13);
const AVTreeKey DolbyDialogNormalization = AVTreeKey::MakeInt("DolbyDialogNormalization", -26, 0, 14);
const AVTreeKey DolbyDigitalDeemphasis = AVTreeKey::MakeBool("DolbyDigitalDeemphasis", false, 0, 15);
const AVTreeKey DolbyDynamicRangeCompression = AVTreeKey::MakeInt("DolbyDynamicRangeCompression", 1, 0, 16);
const AVTreeKey DolbyGenerateTimeCode = AVTreeKey::MakeBool("DolbyGenerateTimeCode", true, 0, 17);
const AVTreeKey DolbyLowFrequencyEffects = AVTreeKey::MakeBool("DolbyLowFrequencyEffects", false, 0, 18);
const AVTreeKey DolbyLowPass = AVTreeKey::MakeBool("DolbyLowPass", true, 0, 19);
const AVTreeKey DolbyLowPassLFE = AVTreeKey::MakeBool("DolbyLowPassLFE", true, 0, 20);
const AVTreeKey DolbyMixingLevel = AVTreeKey::MakeInt("DolbyMixingLevel", 25, 0, 21);
const AVTreeKey DolbyOriginal = AVTreeKey::MakeBool("DolbyOriginal", true, 0, 22);
const AVTreeKey DolbyPhaseShift = AVTreeKey::MakeBool("DolbyPhaseShift", true, 0, 23);
const AVTreeKey DolbyRFPreEmphasis = AVTreeKey::MakeBool("DolbyRFPreEmphasis", false, 0, 24);
const AVTreeKey DolbyRoomType = AVTreeKey::MakeInt("DolbyRoomType", 2, 0, 25);
const AVTreeKey DolbySurround = AVTreeKey::MakeInt("DolbySurround", 0, 0, 26);
const AVTreeKey DolbySurroundDownmix = AVTreeKey::MakeInt("DolbySurroundDownmix", 0, 0, 27);
const AVTreeKey EncoderName = AVTreeKey::MakeString("EncoderName", "QSE", 0, 28);
const AVTreeKey PCMFormat = AVTreeKey::MakeInt("PCMFormat", 0, 0, 29);
const AVTreeKey SetName = AVTreeKey::MakeString("SetName", "AudioParams", 0, 30);
constinit const AVTreeKey* const kKeys[] = {
    &AudioBitRate, &AudioBitsPerChannel, &AudioChannels, &AudioFormat, &AudioMakeStdMPEG,
    &AudioSamplingRate, &AudioTCFormat, &DolbyAttenuationParam, &DolbyAudioCodingMode,
    &DolbyAudioProduction, &DolbyBitStreamMode, &DolbyCenterDownmix, &DolbyCopyright, &DolbyDCFilter,
    &DolbyDialogNormalization, &DolbyDigitalDeemphasis, &DolbyDynamicRangeCompression,
    &DolbyGenerateTimeCode, &DolbyLowFrequencyEffects, &DolbyLowPass, &DolbyLowPassLFE, &DolbyMixingLevel,
    &DolbyOriginal, &DolbyPhaseShift, &DolbyRFPreEmphasis, &DolbyRoomType, &DolbySurround,
    &DolbySurroundDownmix, &EncoderName, &PCMFormat, &SetName,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Stream::AudioEncParamsKeys
// clang-format on
