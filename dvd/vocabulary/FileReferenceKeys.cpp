// Key definitions of the persistent file reference, and the start-up objects of the file layer.
#include "dvd/vocabulary/FileReferenceKeys.h"

#include <iterator>
#include <string>
#include <vector>

#include "dvd/files/api/fsapi/BaseServer.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/diagnostics/KV_X.h"

// clang-format off

namespace FileReference::FileReferenceKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("FileReference");
const AVTreeKey alias = AVTreeKey::MakeTree("alias", 0);
const AVTreeKey entryInformation = AVTreeKey::MakeTree("entryInformation", 1);
const AVTreeKey FullPathName = AVTreeKey::MakeString("FullPathName", "", 0, 2);
const AVTreeKey MacAlias = AVTreeKey::MakeString("MacAlias", "", 0, 3);
const AVTreeKey MacPath = AVTreeKey::MakeString("MacPath", "", 0, 4);
const AVTreeKey OperatingSystem = AVTreeKey::MakeInt("OperatingSystem", 0, 0, 5);
const AVTreeKey Path = AVTreeKey::MakeString("Path", "", 0, 6);
const AVTreeKey version = AVTreeKey::MakeInt("version", 0, 0, 7);
constinit const AVTreeKey* const kKeys[] = {
    &alias, &entryInformation, &FullPathName, &MacAlias, &MacPath, &OperatingSystem, &Path, &version,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace FileReference::FileReferenceKeys

namespace FileReference::aliasKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("alias");
const AVTreeKey alias = AVTreeKey::MakeString("alias", "", 0, 0);
const AVTreeKey OperatingSystem = AVTreeKey::MakeInt("OperatingSystem", 0, 0, 1);
constinit const AVTreeKey* const kKeys[] = {
    &alias, &OperatingSystem,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace FileReference::aliasKeys

namespace FileReference::entryInformationKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("entryInformation");
const AVTreeKey FileName = AVTreeKey::MakeString("FileName", "", 0, 0);
const AVTreeKey OperatingSystem = AVTreeKey::MakeInt("OperatingSystem", 0, 0, 1);
const AVTreeKey ParentDirEntry = AVTreeKey::MakeInt("ParentDirEntry", 0, 0, 2);
const AVTreeKey VolumeName = AVTreeKey::MakeString("VolumeName", "", 0, 3);
constinit const AVTreeKey* const kKeys[] = {
    &FileName, &OperatingSystem, &ParentDirEntry, &VolumeName,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace FileReference::entryInformationKeys

namespace FilePathTexts {
const std::u16string kParentStep(u"..\\");
const std::u16string kRelativeStart(u"");
} // namespace FilePathTexts

std::vector<std::u16string> FileRefSearchFolders;

namespace {
// Index, description, patterns, type; the index is the row's position. Row 9 names "*.tif" twice.
constexpr FileTypeFilter kFileTypeRows[] = {
    /* 0 */ {"All Video Files", "*.mpg;*.mpeg;*.m2v;*.avi;*.qt;*.mov", FourCharCode("ABCD")},
    /* 1 */ {"MPEG Files", "*.mpg;*.mpeg;*.m1v;*.m2v", FourCharCode("MPEG")},
    /* 2 */ {"AVI Files", "*.avi", FourCharCode("AVIF")},
    /* 3 */ {"Quicktime Files", "*.mov;*.qt", FourCharCode("QTIM")},
    /* 4 */ {"Mpeg 1 Files", "*.mpg;*.mpeg;*.m1v", FourCharCode("MPG1")},
    /* 5 */ {"Audio Files", "*.wav;*.aiff;*.au", FourCharCode("AUDI")},
    /* 6 */ {"WAV Files", "*.wav", FourCharCode("WAV ")},
    /* 7 */ {"AIFF Files", "*.aiff", FourCharCode("AIFF")},
    /* 8 */ {"AU Files", "*.au", FourCharCode("AUAF")},
    /* 9 */ {"Image Files", "*.gif;*.tif;*.tiff;*.tif;*.jpg;*.jpeg;*.bmp;*.pict;*.tga", FourCharCode("PICT")},
    /* 10 */ {"GIF Files", "*.gif", FourCharCode("GIFI")},
    /* 11 */ {"JPEG Files", "*.jpg;*.jpeg", FourCharCode("JPEG")},
    /* 12 */ {"BMP Files", "*.bmp", FourCharCode("BMP ")},
    /* 13 */ {"PICT Files", "*.pict", FourCharCode("PICT")},
    /* 14 */ {"TIFF Files", "*.tif;*.tiff", FourCharCode("TIFF")},
    /* 15 */ {"Targa Files", "*.tga", FourCharCode("TGA ")},
    /* 16 */ {"Authoring Scripts", "*.dr", FourCharCode("DVDR")},
    /* 17 */ {"Asset File", "*.asf", FourCharCode("ASST")},
};
constexpr FileTypeFilter kNoFileType{"", "", FourCharCode("    ")};
} // namespace

FileTypeFilter FileTypeFilterMap::Find(int32_t index) const noexcept {
    if (index < 0 || static_cast<std::size_t>(index) >= std::size(kFileTypeRows)) return kNoFileType;
    return kFileTypeRows[index];
}

std::size_t FileTypeFilterMap::size() const noexcept {
    return std::size(kFileTypeRows);
}

constinit const FileTypeFilterMap FileTypeFilters;

FileSystemShutdown::FileSystemShutdown() noexcept = default;

FileSystemShutdown::~FileSystemShutdown() {
    BASE_LOCAL_SERVER server;
    (void)server.releaseVolumes();
}
// clang-format on
