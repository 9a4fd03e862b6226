// Key definitions of the disc-image script, its counters, its source and its folders.
#include "dvd/vocabulary/ImageScriptKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace Image::ImageScriptKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("ImageScript");
const AVTreeKey additions = AVTreeKey::MakeArray("additions", 0);
const AVTreeKey info = AVTreeKey::MakeTree("info", 1);
const AVTreeKey options = AVTreeKey::MakeTree("options", 2);
const AVTreeKey sink = AVTreeKey::MakeTree("sink", 3);
const AVTreeKey source = AVTreeKey::MakeTree("source", 4);
const AVTreeKey Targets = AVTreeKey::MakeArray("Targets", 5);
const AVTreeKey uniqueCounts = AVTreeKey::MakeTree("uniqueCounts", 6);
const AVTreeKey VersionNumber = AVTreeKey::MakeInt("VersionNumber", 0, 0, 7);
NameRecord additionsElement("fi");
NameRecord TargetsElement("tg");
constinit const AVTreeKey* const kKeys[] = {
    &additions, &info, &options, &sink, &source, &Targets, &uniqueCounts, &VersionNumber,
};
constinit const ElementRecord kElements[] = {
    {&additions, &additionsElement},
    {&Targets, &TargetsElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace Image::ImageScriptKeys

namespace Image::ImagerUniqueCountsKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("ImagerUniqueCounts");
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, nullptr, nullptr, nullptr, nullptr};
} // namespace Image::ImagerUniqueCountsKeys

namespace Image::ImageSourceKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("ImageSource");
const AVTreeKey file = AVTreeKey::MakeTree("file", 0);
const AVTreeKey folders = AVTreeKey::MakeArray("folders", 1);
NameRecord foldersElement("filedescriptor");
constinit const AVTreeKey* const kKeys[] = {
    &file, &folders,
};
constinit const ElementRecord kElements[] = {
    {&folders, &foldersElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace Image::ImageSourceKeys

namespace Image::ImageFolderKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("ImageFolder");
const AVTreeKey click_me_application = AVTreeKey::MakeString("click_me_application", "", 0, 0);
const AVTreeKey click_me_data_folder = AVTreeKey::MakeTree("click_me_data_folder", 1);
const AVTreeKey dir_entry = AVTreeKey::MakeTree("dir_entry", 2);
const AVTreeKey file_ref = AVTreeKey::MakeTree("file_ref", 3);
const AVTreeKey ignore_this_entry = AVTreeKey::MakeBool("ignore_this_entry", false, 0, 4);
const AVTreeKey include_as = AVTreeKey::MakeInt("include_as", 0, 0, 5);
const AVTreeKey is_authoring_script = AVTreeKey::MakeBool("is_authoring_script", false, 0, 6);
constinit const AVTreeKey* const kKeys[] = {
    &click_me_application, &click_me_data_folder, &dir_entry, &file_ref, &ignore_this_entry, &include_as,
    &is_authoring_script,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Image::ImageFolderKeys

// clang-format on
