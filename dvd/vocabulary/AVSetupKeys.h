// Key definitions of the audio-video input and output setup and its patch maps in the preferences.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "IOSetup": the "AVSetup" child of the preferences root (no editor class).
namespace GrenwickPrefs::IOSetupKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey AVSetupParams;
extern const AVTreeKey InputPatchParams;
extern const AVTreeKey OutputPatchParams;
extern const KeyGroup kGroup;
} // namespace GrenwickPrefs::IOSetupKeys

// "AVSetupIOParams": signal, device and time-code settings of an external device (no editor class).
namespace GrenwickPrefs::AVSetupIOParamsKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey AESOutputSignalType;
extern const AVTreeKey AudioExternalDolby;
extern const AVTreeKey AudioInputClockType;
extern const AVTreeKey AudioInputSampleRate;
extern const AVTreeKey AudioInputType;
extern const AVTreeKey AudioLock;
extern const AVTreeKey AudioOutputConfig;
extern const AVTreeKey AudioOutputLFE;
extern const AVTreeKey AudioOutputType;
extern const AVTreeKey DeviceAutoRewind;
extern const AVTreeKey DeviceTimecodeType;
extern const AVTreeKey DeviceType;
extern const AVTreeKey ExternalSync;
extern const AVTreeKey InputSignalGain;
extern const AVTreeKey OutputSignalGain;
extern const AVTreeKey SetName;
extern const AVTreeKey TimeCodeFormat;
extern const AVTreeKey VideoDropFrame;
extern const AVTreeKey VideoInputFormat;
extern const AVTreeKey VideoInputType;
extern const AVTreeKey VideoLatencyFields;
extern const AVTreeKey VideoLock;
extern const KeyGroup kGroup;
} // namespace GrenwickPrefs::AVSetupIOParamsKeys

// "IpPatchMapParams": the patching of eight input lines (no editor class).
namespace GrenwickPrefs::IpPatchMapParamsKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Line1;
extern const AVTreeKey Line2;
extern const AVTreeKey Line3;
extern const AVTreeKey Line4;
extern const AVTreeKey Line5;
extern const AVTreeKey Line6;
extern const AVTreeKey Line7;
extern const AVTreeKey Line8;
extern const KeyGroup kGroup;
} // namespace GrenwickPrefs::IpPatchMapParamsKeys

// "OpPatchMapParams": the patching of eight output channels (no editor class).
namespace GrenwickPrefs::OpPatchMapParamsKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Center;
extern const AVTreeKey Ch7;
extern const AVTreeKey Ch8;
extern const AVTreeKey Left;
extern const AVTreeKey Left_MonoSurround;
extern const AVTreeKey LFE;
extern const AVTreeKey Right;
extern const AVTreeKey Right_Surround;
extern const KeyGroup kGroup;
} // namespace GrenwickPrefs::OpPatchMapParamsKeys
