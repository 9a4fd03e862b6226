// Key definitions of the motion-menu encoding parameters and the clips of an automated encode.
#include "dvd/vocabulary/EncodeClipKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace DravelCore::MMenuEncParmsKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("MMenuEncParms");
const AVTreeKey Bitrate = AVTreeKey::MakeInt("Bitrate", 0, 0, 0);
constinit const AVTreeKey* const kKeys[] = {
    &Bitrate,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::MMenuEncParmsKeys

namespace DravelCore::EncodeClipKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("EncodeClip");
const AVTreeKey encodedFilename = AVTreeKey::MakeString("encodedFilename", "", 0, 0);
const AVTreeKey encodedLocation = AVTreeKey::MakeString("encodedLocation", "", 0, 1);
const AVTreeKey encoder = AVTreeKey::MakeString("encoder", "", 0, 2);
const AVTreeKey encoderJob = AVTreeKey::MakeString("encoderJob", "", 0, 3);
const AVTreeKey encoderJobDode = AVTreeKey::MakeBool("encoderJobDode", false, 0, 4);
const AVTreeKey encoderName = AVTreeKey::MakeString("encoderName", "", 0, 5);
const AVTreeKey isAudioExternalDolby = AVTreeKey::MakeBool("isAudioExternalDolby", false, 0, 6);
const AVTreeKey sessionRef = AVTreeKey::MakeString("sessionRef", "", 0, 7);
constinit const AVTreeKey* const kKeys[] = {
    &encodedFilename, &encodedLocation, &encoder, &encoderJob, &encoderJobDode, &encoderName,
    &isAudioExternalDolby, &sessionRef,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::EncodeClipKeys
// clang-format on
