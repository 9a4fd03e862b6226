// Key definitions of the audio-video input and output setup and its patch maps in the preferences.
#include "dvd/vocabulary/AVSetupKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace GrenwickPrefs::IOSetupKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("IOSetup");
const AVTreeKey AVSetupParams = AVTreeKey::MakeTree("AVSetupParams", 0);
const AVTreeKey InputPatchParams = AVTreeKey::MakeTree("InputPatchParams", 1);
const AVTreeKey OutputPatchParams = AVTreeKey::MakeTree("OutputPatchParams", 2);
constinit const AVTreeKey* const kKeys[] = {
    &AVSetupParams, &InputPatchParams, &OutputPatchParams,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace GrenwickPrefs::IOSetupKeys

namespace GrenwickPrefs::AVSetupIOParamsKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("AVSetupIOParams");
const AVTreeKey AESOutputSignalType = AVTreeKey::MakeInt("AESOutputSignalType", 1, 0, 0);
const AVTreeKey AudioExternalDolby = AVTreeKey::MakeBool("AudioExternalDolby", false, 0, 1);
const AVTreeKey AudioInputClockType = AVTreeKey::MakeInt("AudioInputClockType", 1, 0, 2);
const AVTreeKey AudioInputSampleRate = AVTreeKey::MakeInt("AudioInputSampleRate", 2, 0, 3);
const AVTreeKey AudioInputType = AVTreeKey::MakeInt("AudioInputType", 0, 0, 4);
const AVTreeKey AudioLock = AVTreeKey::MakeBool("AudioLock", false, 0, 5);
const AVTreeKey AudioOutputConfig = AVTreeKey::MakeInt("AudioOutputConfig", 2, 0, 6);
const AVTreeKey AudioOutputLFE = AVTreeKey::MakeBool("AudioOutputLFE", false, 0, 7);
const AVTreeKey AudioOutputType = AVTreeKey::MakeInt("AudioOutputType", 0, 0, 8);
const AVTreeKey DeviceAutoRewind = AVTreeKey::MakeInt("DeviceAutoRewind", 0, 0, 9);
const AVTreeKey DeviceTimecodeType = AVTreeKey::MakeInt("DeviceTimecodeType", 3, 0, 10);
const AVTreeKey DeviceType = AVTreeKey::MakeInt("DeviceType", 3, 0, 11);
const AVTreeKey ExternalSync = AVTreeKey::MakeBool("ExternalSync", false, 0, 12);
const AVTreeKey InputSignalGain = AVTreeKey::MakeInt("InputSignalGain", 1, 0, 13);
const AVTreeKey OutputSignalGain = AVTreeKey::MakeInt("OutputSignalGain", 1, 0, 14);
const AVTreeKey SetName = AVTreeKey::MakeString("SetName", "AVSetupParams", 0, 15);
const AVTreeKey TimeCodeFormat = AVTreeKey::MakeInt("TimeCodeFormat", 19, 0, 16);
const AVTreeKey VideoDropFrame = AVTreeKey::MakeBool("VideoDropFrame", true, 0, 17);
const AVTreeKey VideoInputFormat = AVTreeKey::MakeInt("VideoInputFormat", 0, 0, 18);
const AVTreeKey VideoInputType = AVTreeKey::MakeInt("VideoInputType", 7, 0, 19);
const AVTreeKey VideoLatencyFields = AVTreeKey::MakeInt("VideoLatencyFields", 0, 0, 20);
const AVTreeKey VideoLock = AVTreeKey::MakeBool("VideoLock", false, 0, 21);
constinit const AVTreeKey* const kKeys[] = {
    &AESOutputSignalType, &AudioExternalDolby, &AudioInputClockType, &AudioInputSampleRate, &AudioInputType,
    &AudioLock, &AudioOutputConfig, &AudioOutputLFE, &AudioOutputType, &DeviceAutoRewind, &DeviceTimecodeType,
    &DeviceType, &ExternalSync, &InputSignalGain, &OutputSignalGain, &SetName, &TimeCodeFormat, &VideoDropFrame,
    &VideoInputFormat, &VideoInputType, &VideoLatencyFields, &VideoLock,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace GrenwickPrefs::AVSetupIOParamsKeys

namespace GrenwickPrefs::IpPatchMapParamsKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("IpPatchMapParams");
const AVTreeKey Line1 = AVTreeKey::MakeInt("Line1", 0, 0, 0);
const AVTreeKey Line2 = AVTreeKey::MakeInt("Line2", 0, 0, 1);
const AVTreeKey Line3 = AVTreeKey::MakeInt("Line3", 0, 0, 2);
const AVTreeKey Line4 = AVTreeKey::MakeInt("Line4", 0, 0, 3);
const AVTreeKey Line5 = AVTreeKey::MakeInt("Line5", 0, 0, 4);
const AVTreeKey Line6 = AVTreeKey::MakeInt("Line6", 0, 0, 5);
const AVTreeKey Line7 = AVTreeKey::MakeInt("Line7", 0, 0, 6);
const AVTreeKey Line8 = AVTreeKey::MakeInt("Line8", 0, 0, 7);
constinit const AVTreeKey* const kKeys[] = {
    &Line1, &Line2, &Line3, &Line4, &Line5, &Line6, &Line7, &Line8,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace GrenwickPrefs::IpPatchMapParamsKeys

namespace GrenwickPrefs::OpPatchMapParamsKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("OpPatchMapParams");
const AVTreeKey Center = AVTreeKey::MakeInt("Center", 0, 0, 0);
const AVTreeKey Ch7 = AVTreeKey::MakeInt("Ch7", 0, 0, 1);
const AVTreeKey Ch8 = AVTreeKey::MakeInt("Ch8", 0, 0, 2);
const AVTreeKey Left = AVTreeKey::MakeInt("Left", 0, 0, 3);
const AVTreeKey Left_MonoSurround = AVTreeKey::MakeInt("Left_MonoSurround", 0, 0, 4);
const AVTreeKey LFE = AVTreeKey::MakeInt("LFE", 0, 0, 5);
const AVTreeKey Right = AVTreeKey::MakeInt("Right", 0, 0, 6);
const AVTreeKey Right_Surround = AVTreeKey::MakeInt("Right_Surround", 0, 0, 7);
constinit const AVTreeKey* const kKeys[] = {
    &Center, &Ch7, &Ch8, &Left, &Left_MonoSurround, &LFE, &Right, &Right_Surround,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace GrenwickPrefs::OpPatchMapParamsKeys

// clang-format on
