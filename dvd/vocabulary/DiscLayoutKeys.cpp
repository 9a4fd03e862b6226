// Keys of the disc layout description: a built DVD-Video volume as a tree of titles, chains and links.
#include "dvd/vocabulary/DiscLayoutKeys.h"

#include <cstdint>
#include <string>

#include "dvd/tree/AVTreeKey.h"

// The globals the keys take their defaults from; built before the keys below (declaration order).
namespace {
const std::string kNoText;
constexpr int32_t kNoNumber = 0;
} // namespace

// clang-format off

namespace DiscLayout::LinkKeys {
const AVTreeKey action = AVTreeKey::MakeStringFromGlobal("action", kNoText);
const AVTreeKey link = AVTreeKey::MakeStringFromGlobal("link", kNoText);
const AVTreeKey name = AVTreeKey::MakeStringFromGlobal("name", kNoText);
const AVTreeKey target = AVTreeKey::MakeStringFromGlobal("target", kNoText);
const AVTreeKey urlendtime = AVTreeKey::MakeStringFromGlobal("urlendtime", kNoText);
const AVTreeKey urlstarttime = AVTreeKey::MakeStringFromGlobal("urlstarttime", kNoText);
} // namespace DiscLayout::LinkKeys

namespace DiscLayout::HeaderKeys {
const AVTreeKey author = AVTreeKey::MakeStringFromGlobal("author", kNoText);
const AVTreeKey authorid = AVTreeKey::MakeStringFromGlobal("authorid", kNoText);
const AVTreeKey discid = AVTreeKey::MakeStringFromGlobal("discid", kNoText);
const AVTreeKey project = AVTreeKey::MakeStringFromGlobal("project", kNoText);
const AVTreeKey projectid = AVTreeKey::MakeStringFromGlobal("projectid", kNoText);
const AVTreeKey projectversion = AVTreeKey::MakeStringFromGlobal("projectversion", kNoText);
const AVTreeKey publisher = AVTreeKey::MakeStringFromGlobal("publisher", kNoText);
const AVTreeKey publisherid = AVTreeKey::MakeStringFromGlobal("publisherid", kNoText);
const AVTreeKey toolmfg = AVTreeKey::MakeStringFromGlobal("toolmfg", kNoText);
const AVTreeKey toolname = AVTreeKey::MakeStringFromGlobal("toolname", kNoText);
const AVTreeKey tooltemplate = AVTreeKey::MakeStringFromGlobal("tooltemplate", kNoText);
const AVTreeKey toolversion = AVTreeKey::MakeStringFromGlobal("toolversion", kNoText);
const AVTreeKey userid = AVTreeKey::MakeStringFromGlobal("userid", kNoText);
} // namespace DiscLayout::HeaderKeys

namespace DiscLayout::DiscKeys {
const AVTreeKey discname = AVTreeKey::MakeStringFromGlobal("discname", kNoText);
const AVTreeKey layertype = AVTreeKey::MakeStringFromGlobal("layertype", kNoText);
const AVTreeKey numtitles = AVTreeKey::MakeIntFromGlobal("numtitles", kNoNumber);
const AVTreeKey numvts = AVTreeKey::MakeIntFromGlobal("numvts", kNoNumber);
const AVTreeKey region = AVTreeKey::MakeIntFromGlobal("region", kNoNumber);
const AVTreeKey side = AVTreeKey::MakeStringFromGlobal("side", kNoText);
const AVTreeKey titles = AVTreeKey::MakeArray("titles", -1);
const AVTreeKey tvsystem = AVTreeKey::MakeStringFromGlobal("tvsystem", kNoText);
const AVTreeKey volumename = AVTreeKey::MakeStringFromGlobal("volumename", kNoText);
const AVTreeKey vtss = AVTreeKey::MakeArray("vtss", -1);
} // namespace DiscLayout::DiscKeys

namespace DiscLayout::VideoManagerMenuKeys {
const AVTreeKey aspect = AVTreeKey::MakeStringFromGlobal("aspect", kNoText);
const AVTreeKey audiostreams = AVTreeKey::MakeArray("audiostreams", -1);
const AVTreeKey buttons = AVTreeKey::MakeArray("buttons", -1);
const AVTreeKey line21_1 = AVTreeKey::MakeStringFromGlobal("line21_1", kNoText);
const AVTreeKey line21_2 = AVTreeKey::MakeStringFromGlobal("line21_2", kNoText);
const AVTreeKey numaudio = AVTreeKey::MakeIntFromGlobal("numaudio", kNoNumber);
const AVTreeKey numbuttons = AVTreeKey::MakeIntFromGlobal("numbuttons", kNoNumber);
const AVTreeKey numsubpicture = AVTreeKey::MakeIntFromGlobal("numsubpicture", kNoNumber);
const AVTreeKey subpicturestreams = AVTreeKey::MakeArray("subpicturestreams", -1);
const AVTreeKey tv = AVTreeKey::MakeStringFromGlobal("tv", kNoText);
} // namespace DiscLayout::VideoManagerMenuKeys

namespace DiscLayout::AudioStreamKeys {
const AVTreeKey audioindex = AVTreeKey::MakeIntFromGlobal("audioindex", kNoNumber);
const AVTreeKey audiolang = AVTreeKey::MakeStringFromGlobal("audiolang", kNoText);
const AVTreeKey audiolangext = AVTreeKey::MakeStringFromGlobal("audiolangext", kNoText);
} // namespace DiscLayout::AudioStreamKeys

namespace DiscLayout::ButtonKeys {
const AVTreeKey buttonname = AVTreeKey::MakeStringFromGlobal("buttonname", kNoText);
const AVTreeKey gprmregister = AVTreeKey::MakeIntFromGlobal("gprmregister", kNoNumber);
const AVTreeKey gprmvalue = AVTreeKey::MakeIntFromGlobal("gprmvalue", kNoNumber);
} // namespace DiscLayout::ButtonKeys

namespace DiscLayout::SubpictureStreamKeys {
const AVTreeKey subpictureindex = AVTreeKey::MakeIntFromGlobal("subpictureindex", kNoNumber);
const AVTreeKey subpicturelang = AVTreeKey::MakeStringFromGlobal("subpicturelang", kNoText);
const AVTreeKey subpicturelangext = AVTreeKey::MakeStringFromGlobal("subpicturelangext", kNoText);
} // namespace DiscLayout::SubpictureStreamKeys

namespace DiscLayout::TitleSetKeys {
const AVTreeKey aspect = AVTreeKey::MakeStringFromGlobal("aspect", kNoText);
const AVTreeKey audiostreams = AVTreeKey::MakeArray("audiostreams", -1);
const AVTreeKey buttons = AVTreeKey::MakeArray("buttons", -1);
const AVTreeKey line21_1 = AVTreeKey::MakeStringFromGlobal("line21_1", kNoText);
const AVTreeKey line21_2 = AVTreeKey::MakeStringFromGlobal("line21_2", kNoText);
const AVTreeKey numaudio = AVTreeKey::MakeIntFromGlobal("numaudio", kNoNumber);
const AVTreeKey numbuttons = AVTreeKey::MakeIntFromGlobal("numbuttons", kNoNumber);
const AVTreeKey numsubpicture = AVTreeKey::MakeIntFromGlobal("numsubpicture", kNoNumber);
const AVTreeKey numtitles = AVTreeKey::MakeIntFromGlobal("numtitles", kNoNumber);
const AVTreeKey subpicturestreams = AVTreeKey::MakeArray("subpicturestreams", -1);
const AVTreeKey tv = AVTreeKey::MakeStringFromGlobal("tv", kNoText);
const AVTreeKey vtsnum = AVTreeKey::MakeIntFromGlobal("vtsnum", kNoNumber);
const AVTreeKey vtstitlenum = AVTreeKey::MakeArray("vtstitlenum", -1);
} // namespace DiscLayout::TitleSetKeys

namespace DiscLayout::TitleKeys {
const AVTreeKey aspect = AVTreeKey::MakeStringFromGlobal("aspect", kNoText);
const AVTreeKey audiostreams = AVTreeKey::MakeArray("audiostreams", -1);
const AVTreeKey line21_1 = AVTreeKey::MakeStringFromGlobal("line21_1", kNoText);
const AVTreeKey line21_2 = AVTreeKey::MakeStringFromGlobal("line21_2", kNoText);
const AVTreeKey numangle = AVTreeKey::MakeIntFromGlobal("numangle", kNoNumber);
const AVTreeKey numaudio = AVTreeKey::MakeIntFromGlobal("numaudio", kNoNumber);
const AVTreeKey numpgcs = AVTreeKey::MakeIntFromGlobal("numpgcs", kNoNumber);
const AVTreeKey numsubpicture = AVTreeKey::MakeIntFromGlobal("numsubpicture", kNoNumber);
const AVTreeKey pgcs = AVTreeKey::MakeArray("pgcs", -1);
const AVTreeKey subpicturestreams = AVTreeKey::MakeArray("subpicturestreams", -1);
const AVTreeKey titlename = AVTreeKey::MakeStringFromGlobal("titlename", kNoText);
const AVTreeKey titlenum = AVTreeKey::MakeIntFromGlobal("titlenum", kNoNumber);
const AVTreeKey tv = AVTreeKey::MakeStringFromGlobal("tv", kNoText);
const AVTreeKey type = AVTreeKey::MakeStringFromGlobal("type", kNoText);
const AVTreeKey urls = AVTreeKey::MakeArray("urls", -1);
} // namespace DiscLayout::TitleKeys

namespace DiscLayout::ProgramChainKeys {
const AVTreeKey chapters = AVTreeKey::MakeArray("chapters", -1);
const AVTreeKey numchapters = AVTreeKey::MakeIntFromGlobal("numchapters", kNoNumber);
const AVTreeKey pgcname = AVTreeKey::MakeStringFromGlobal("pgcname", kNoText);
const AVTreeKey pgcnum = AVTreeKey::MakeIntFromGlobal("pgcnum", kNoNumber);
const AVTreeKey urls = AVTreeKey::MakeArray("urls", -1);
} // namespace DiscLayout::ProgramChainKeys

namespace DiscLayout::ChapterKeys {
const AVTreeKey chaptername = AVTreeKey::MakeStringFromGlobal("chaptername", kNoText);
const AVTreeKey chapternum = AVTreeKey::MakeIntFromGlobal("chapternum", kNoNumber);
const AVTreeKey urls = AVTreeKey::MakeArray("urls", -1);
} // namespace DiscLayout::ChapterKeys

// clang-format on
