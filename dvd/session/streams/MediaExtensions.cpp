// The engine's media extension lists and the checks of a file against them.
#include "dvd/session/streams/MediaExtensions.h"

#include <algorithm>

#include "dvd/files/FileSpec.h"
#include "dvd/platform/base/text/TextConversion.h"

// Holds the lower-case extension lists for audio, video and still files and classifies a file by
// looking its extension up in them. The lists are built on first call and shared by reference
// afterwards, so callers must not expect a private copy. Only the name's extension is examined,
// not the contents.
const std::vector<std::string>& AudioExtensions() {
    static const std::vector<std::string> list{"mp3", "wav", "mpa", "wma", "abs", "aif", "aiff"};
    return list;
}

const std::vector<std::string>& VideoExtensions(bool withIfo) {
    static const std::vector<std::string> all{"avi", "ifo", "m1v",  "m2p", "m2v",    "mov",
                                              "mp2", "mp4", "mpeg", "mpg", "mpv",    "qt",
                                              "vbs", "vob", "wmv",  "xtl", "dvr-ms", "dvr"};
    // Derived from the full list, so an extension added there appears in both. The erase needs
    // "ifo" to be present, because erasing the end position is undefined.
    static const std::vector<std::string> withoutIfo = [] {
        std::vector<std::string> list = all;
        list.erase(std::find(list.begin(), list.end(), "ifo"));
        return list;
    }();
    return withIfo ? all : withoutIfo;
}

const std::vector<std::string>& StillExtensions() {
    static const std::vector<std::string> list{"qzv",  "bmp", "jpeg", "jpg", "pct",
                                               "pict", "png", "tga",  "tif", "tiff"};
    return list;
}

namespace {

bool ExtensionIn(const FileSpec& file, const std::vector<std::string>& list) {
    if (!file.IsSet()) return false;
    // Lowering the case lets "MPG" match "mpg"; list entries must therefore stay lower case and
    // without a dot.
    const std::string extension = ToLower(file.GetExtension());
    return std::find(list.begin(), list.end(), extension) != list.end();
}

} // namespace

bool IsAudioFile(const FileSpec& file) {
    return ExtensionIn(file, AudioExtensions());
}

// The list with "ifo" holds every entry of the one without it.
bool IsVideoFile(const FileSpec& file) {
    return ExtensionIn(file, VideoExtensions(true));
}

bool IsStillFile(const FileSpec& file) {
    return ExtensionIn(file, StillExtensions());
}
