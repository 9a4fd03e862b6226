// Key definitions of the descriptive data of a stream's source: editable and recorded picture properties.
#include "dvd/vocabulary/MediaMetaDataKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace Stream::MetaDataKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("MetaData");
const AVTreeKey EditableMetaData = AVTreeKey::MakeTree("EditableMetaData", 0);
const AVTreeKey StaticMetaData = AVTreeKey::MakeTree("StaticMetaData", 1);
constinit const AVTreeKey* const kKeys[] = {
    &EditableMetaData, &StaticMetaData,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Stream::MetaDataKeys

namespace Stream::EditableMetaDataKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("EditableMetaData");
const AVTreeKey comments = AVTreeKey::MakeWideString("comments", u"", 0, 0);
const AVTreeKey dateTaken = AVTreeKey::MakeWideString("dateTaken", u"", 0, 1);
const AVTreeKey keywords = AVTreeKey::MakeWideString("keywords", u"", 0, 2);
const AVTreeKey subject = AVTreeKey::MakeWideString("subject", u"", 0, 3);
const AVTreeKey title = AVTreeKey::MakeWideString("title", u"", 0, 4);
constinit const AVTreeKey* const kKeys[] = {
    &comments, &dateTaken, &keywords, &subject, &title,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Stream::EditableMetaDataKeys

namespace Stream::StaticMetaDataKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("StaticMetaData");
const AVTreeKey bitDepth = AVTreeKey::MakeWideString("bitDepth", u"", 0, 0);
const AVTreeKey colorRep = AVTreeKey::MakeWideString("colorRep", u"", 0, 1);
const AVTreeKey comments = AVTreeKey::MakeWideString("comments", u"", 0, 2);
const AVTreeKey dateTaken = AVTreeKey::MakeWideString("dateTaken", u"", 0, 3);
const AVTreeKey expoComp = AVTreeKey::MakeWideString("expoComp", u"", 0, 4);
const AVTreeKey expoProg = AVTreeKey::MakeWideString("expoProg", u"", 0, 5);
const AVTreeKey expoTime = AVTreeKey::MakeWideString("expoTime", u"", 0, 6);
const AVTreeKey f_Stop = AVTreeKey::MakeWideString("f_Stop", u"", 0, 7);
const AVTreeKey fileName = AVTreeKey::MakeWideString("fileName", u"", 0, 8);
const AVTreeKey flashMode = AVTreeKey::MakeWideString("flashMode", u"", 0, 9);
const AVTreeKey focal = AVTreeKey::MakeWideString("focal", u"", 0, 10);
const AVTreeKey height = AVTreeKey::MakeWideString("height", u"", 0, 11);
const AVTreeKey hRes = AVTreeKey::MakeWideString("hRes", u"", 0, 12);
const AVTreeKey iso = AVTreeKey::MakeWideString("iso", u"", 0, 13);
const AVTreeKey lightSource = AVTreeKey::MakeWideString("lightSource", u"", 0, 14);
const AVTreeKey make = AVTreeKey::MakeWideString("make", u"", 0, 15);
const AVTreeKey metering = AVTreeKey::MakeWideString("metering", u"", 0, 16);
const AVTreeKey model = AVTreeKey::MakeWideString("model", u"", 0, 17);
const AVTreeKey PrefRotation = AVTreeKey::MakeWideString("PrefRotation", u"", 0, 18);
const AVTreeKey software = AVTreeKey::MakeWideString("software", u"", 0, 19);
const AVTreeKey vRes = AVTreeKey::MakeWideString("vRes", u"", 0, 20);
const AVTreeKey width = AVTreeKey::MakeWideString("width", u"", 0, 21);
constinit const AVTreeKey* const kKeys[] = {
    &bitDepth, &colorRep, &comments, &dateTaken, &expoComp, &expoProg, &expoTime, &f_Stop, &fileName,
    &flashMode, &focal, &height, &hRes, &iso, &lightSource, &make, &metering, &model, &PrefRotation,
    &software, &vRes, &width,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Stream::StaticMetaDataKeys

// clang-format on
