// Key definitions of the transcode parameters and the unattended production settings of a project.
#include "dvd/vocabulary/ProductionKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace DravelCore::TranscodeParamsKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("TranscodeParams");
const AVTreeKey AudioEncodeParams = AVTreeKey::MakeTree("AudioEncodeParams", 0);
const AVTreeKey Enabled = AVTreeKey::MakeBool("Enabled", false, 0, 1);
const AVTreeKey MPEGEncodeParams = AVTreeKey::MakeTree("MPEGEncodeParams", 2);
constinit const AVTreeKey* const kKeys[] = {
    &AudioEncodeParams, &Enabled, &MPEGEncodeParams,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::TranscodeParamsKeys

namespace DravelCore::AutoDVDKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("AutoDVD");
const AVTreeKey burnDVD = AVTreeKey::MakeBool("burnDVD", false, 0, 0);
const AVTreeKey dltCopies = AVTreeKey::MakeInt("dltCopies", 1, 0, 1);
const AVTreeKey dltDDP = AVTreeKey::MakeBool("dltDDP", false, 0, 2);
const AVTreeKey dstAlias = AVTreeKey::MakeString("dstAlias", "", 0, 3);
const AVTreeKey dvdrCopies = AVTreeKey::MakeInt("dvdrCopies", 1, 0, 4);
const AVTreeKey encodeAlertsEmailAddress = AVTreeKey::MakeString("encodeAlertsEmailAddress", "", 0, 5);
const AVTreeKey encodeClips = AVTreeKey::MakeArray("encodeClips", 6);
const AVTreeKey encodeCompletionEmailAddress = AVTreeKey::MakeString("encodeCompletionEmailAddress", "", 0, 7);
const AVTreeKey encodeOnly = AVTreeKey::MakeBool("encodeOnly", false, 0, 8);
const AVTreeKey encoderID = AVTreeKey::MakeString("encoderID", "", 0, 9);
const AVTreeKey encodeTapeChangeEmailAddress = AVTreeKey::MakeString("encodeTapeChangeEmailAddress", "", 0, 10);
const AVTreeKey formatAlertsEmailAddress = AVTreeKey::MakeString("formatAlertsEmailAddress", "", 0, 11);
const AVTreeKey formatCompletionEmailAddress = AVTreeKey::MakeString("formatCompletionEmailAddress", "", 0, 12);
const AVTreeKey formatTapeChangeEmailAddress = AVTreeKey::MakeString("formatTapeChangeEmailAddress", "", 0, 13);
const AVTreeKey imageOption = AVTreeKey::MakeInt("imageOption", 1, 0, 14);
const AVTreeKey muxerID = AVTreeKey::MakeString("muxerID", "", 0, 15);
const AVTreeKey projectID = AVTreeKey::MakeString("projectID", "", 0, 16);
const AVTreeKey projectTitle = AVTreeKey::MakeString("projectTitle", "", 0, 17);
const AVTreeKey returnEmailAddress = AVTreeKey::MakeString("returnEmailAddress", "", 0, 18);
const AVTreeKey SMTPServer = AVTreeKey::MakeString("SMTPServer", "", 0, 19);
const AVTreeKey srcDirAlias = AVTreeKey::MakeString("srcDirAlias", "", 0, 20);
const AVTreeKey writeDiscImage = AVTreeKey::MakeBool("writeDiscImage", false, 0, 21);
const AVTreeKey writeDLT = AVTreeKey::MakeBool("writeDLT", false, 0, 22);
const AVTreeKey writeDVDVolume = AVTreeKey::MakeBool("writeDVDVolume", true, 0, 23);
NameRecord encodeClipsElement("encodeClip");
constinit const AVTreeKey* const kKeys[] = {
    &burnDVD, &dltCopies, &dltDDP, &dstAlias, &dvdrCopies, &encodeAlertsEmailAddress, &encodeClips,
    &encodeCompletionEmailAddress, &encodeOnly, &encoderID, &encodeTapeChangeEmailAddress,
    &formatAlertsEmailAddress, &formatCompletionEmailAddress, &formatTapeChangeEmailAddress, &imageOption,
    &muxerID, &projectID, &projectTitle, &returnEmailAddress, &SMTPServer, &srcDirAlias, &writeDiscImage,
    &writeDLT, &writeDVDVolume,
};
constinit const ElementRecord kElements[] = {
    {&encodeClips, &encodeClipsElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace DravelCore::AutoDVDKeys
// clang-format on
