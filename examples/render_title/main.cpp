// Example: a title rendered to PNG frames through the title plug-in entry, driven as the editing host
// drives it. The program loads the entry (libVeskar.so) by name, binds its exports by name, hands it
// the host's functions and starts it; it makes a title with a line of text (a still, or a roll or crawl
// that crosses the frame) or opens a title file the entry saved, renders frames 0 to N-1 of it into
// host frames of the size asked and writes each as a PNG file; then it shuts the entry down.
//
//   render_title --text TEXT [--roll | --crawl] [--size WxH] [--frames N] [--save FILE] -o FOLDER
//   render_title --title FILE [--size WxH] [--frames N] -o FOLDER
//   render_title --help
//
// A new title is made at the frame size (square pixels), with the text in DejaVu Sans one sixth of the
// frame high, its left edge at a tenth of the width and its baseline a little below the middle. A roll
// or crawl enters from beyond the bottom (right) edge and leaves over the top (left) edge at an even
// speed over the N frames. --save writes the title (the title envelope the entry writes into a host's
// project) to FILE, which --title opens again; an opened title keeps its own kind, size and motion and
// is resampled to the frame size.
//
// The frames are frame-0000.png, frame-0001.png, ... (8-bit B, G, R and straight alpha: transparent
// where the title shows nothing). The folder is made when missing (its parent must exist). The frames
// are written into a hidden folder inside it and moved into place when all are written, so a run that
// fails (a full disk, a frame the entry cannot render) leaves nothing of itself, and the files of an
// earlier run stay as they were.
//
// Exit status 0 when every frame was written; 1 on an error (printed with the file and the reason); 2 on
// a wrong command line (the usage is printed).
#include <dlfcn.h>
#include <png.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/ByteOrder.h"
#include "title/entry/Veskar.h"
#include "title/framework/document/LayoutInterfaces.h"

namespace {

namespace fs = std::filesystem;

const char kUsage[] =
    "usage: render_title --text TEXT [--roll | --crawl] [--size WxH] [--frames N] [--save FILE] -o FOLDER\n"
    "       render_title --title FILE [--size WxH] [--frames N] -o FOLDER\n"
    "Renders frames 0 to N-1 of a title through the title plug-in entry into FOLDER as\n"
    "frame-0000.png, frame-0001.png, ...: a new still (or with --roll or --crawl a roll or\n"
    "crawl that crosses the frame) with the line TEXT, or the title FILE that --save wrote.\n"
    "  --size WxH    the frames' size in pixels, 16 to 4096 each (default 720x480)\n"
    "  --frames N    how many frames, 1 to 100000 (default 1 for a still, 60 otherwise)\n"
    "  --save FILE   also write the new title to FILE\n";

const char* const kKindNames[] = {"still", "roll", "crawl"};
constexpr int32_t kMaxSide = 4096, kMinSide = 16, kMaxFrames = 100000, kMaxTextUnits = 200;
// A title file holds tens of kilobytes of layout XML; this bounds what is read into memory.
constexpr uintmax_t kMaxTitleBytes = 64u << 20;

// A wrong command line: printed with the usage, exit status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Options {
    bool help = false;
    std::string text;
    bool haveText = false;
    std::string titleFile;
    int32_t kind = -1; // -1 not given (a still), 1 roll, 2 crawl
    int32_t width = 720, height = 480;
    int32_t frames = 0; // 0: the default for the title's kind
    std::string save;
    std::string folder;
};

// A decimal count from low to high; false for anything else (signs, spaces, other characters).
bool ParseCount(const std::string& text, int32_t low, int32_t high, int32_t* value) {
    if (text.empty() || text.size() > 9) return false;
    int64_t n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    if (n < low || n > high) return false;
    *value = int32_t(n);
    return true;
}

// The text as UTF-16 units; refuses bytes that are not UTF-8, control characters and characters
// beyond the 16-bit range (one character is one unit in a title's text).
std::u16string TextUnits(const std::string& text) {
    std::u16string units;
    for (size_t i = 0; i < text.size();) {
        const auto byte = [&](size_t at) { return at < text.size() ? uint8_t(text[at]) : uint8_t(0); };
        const uint8_t lead = byte(i);
        uint32_t c = 0;
        size_t length = 0;
        if (lead < 0x80)
            c = lead, length = 1;
        else if ((lead & 0xE0) == 0xC0)
            c = lead & 0x1Fu, length = 2;
        else if ((lead & 0xF0) == 0xE0)
            c = lead & 0x0Fu, length = 3;
        else if ((lead & 0xF8) == 0xF0)
            throw UsageError("the text holds a character beyond U+FFFF: a title's characters are 16-bit");
        else
            throw UsageError("the text is not UTF-8");
        for (size_t k = 1; k < length; ++k) {
            if ((byte(i + k) & 0xC0) != 0x80) throw UsageError("the text is not UTF-8");
            c = c << 6 | (byte(i + k) & 0x3Fu);
        }
        if ((length == 2 && c < 0x80) || (length == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))))
            throw UsageError("the text is not UTF-8");
        if (c < 0x20 || c == 0x7F) throw UsageError("the text holds a control character");
        units.push_back(char16_t(c));
        i += length;
    }
    if (units.empty()) throw UsageError("the text is empty");
    if (units.size() > size_t(kMaxTextUnits))
        throw UsageError("the text is longer than " + std::to_string(kMaxTextUnits) + " characters");
    return units;
}

Options ParseArguments(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&](const char* what) {
            if (i + 1 >= argc) throw UsageError(arg + " needs " + what);
            return std::string(argv[++i]);
        };
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            return options;
        }
        if (arg == "--text") {
            options.text = value("a text");
            options.haveText = true;
        } else if (arg == "--title") {
            options.titleFile = value("a file");
            if (options.titleFile.empty()) throw UsageError("--title needs a file");
        } else if (arg == "--roll" || arg == "--crawl") {
            const int32_t kind = arg == "--roll" ? 1 : 2;
            if (options.kind != -1 && options.kind != kind)
                throw UsageError("--roll and --crawl exclude each other");
            options.kind = kind;
        } else if (arg == "--size") {
            const std::string size = value("WIDTHxHEIGHT");
            const size_t x = size.find('x');
            if (x == std::string::npos ||
                !ParseCount(size.substr(0, x), kMinSide, kMaxSide, &options.width) ||
                !ParseCount(size.substr(x + 1), kMinSide, kMaxSide, &options.height))
                throw UsageError("--size needs WIDTHxHEIGHT, each from " + std::to_string(kMinSide) + " to " +
                                 std::to_string(kMaxSide) + ": " + size);
        } else if (arg == "--frames") {
            const std::string count = value("a count");
            if (!ParseCount(count, 1, kMaxFrames, &options.frames))
                throw UsageError("--frames needs a count from 1 to " + std::to_string(kMaxFrames) + ": " +
                                 count);
        } else if (arg == "--save") {
            options.save = value("a file");
            if (options.save.empty()) throw UsageError("--save needs a file");
        } else if (arg == "-o" || arg == "--output") {
            options.folder = value("a folder");
            if (options.folder.empty()) throw UsageError(arg + " needs a folder");
        } else if (!arg.empty() && arg[0] == '-') {
            throw UsageError("unknown option " + arg);
        } else {
            throw UsageError("unexpected argument " + arg);
        }
    }
    if (options.haveText && !options.titleFile.empty())
        throw UsageError("--text and --title exclude each other");
    if (!options.haveText && options.titleFile.empty()) throw UsageError("no title: give --text or --title");
    if (!options.titleFile.empty() && options.kind != -1)
        throw UsageError("--roll and --crawl make a new title; a title file keeps its own kind");
    if (!options.titleFile.empty() && !options.save.empty())
        throw UsageError("--save writes a new title; the title file is there already");
    if (options.folder.empty()) throw UsageError("no output folder (-o)");
    if (options.haveText) static_cast<void>(TextUnits(options.text));
    return options;
}

// What the host gives the entry: it knows no images (the titles made here show none) and keeps every
// file and font name a title names.
class ExampleHost final : public CG::RequiredFunctions {
public:
    uint8_t GetImageInfo(const char*, int32_t*, int32_t*) override { return 1; }
    uint8_t ReadImage(const char*, uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t) override {
        return 1;
    }
    int32_t ResolveFileReference(const char16_t*, char16_t*, int32_t, uint8_t*) override { return 0; }
    int32_t ResolveFontName(const char16_t*, char16_t*, int32_t, uint8_t*) override { return 0; }
};

// The entry's exports, bound by name from the library found by name. The library stays loaded until
// the process ends: the environment it started keeps process-wide state.
struct Entry {
    decltype(&CG_ThreadVexilStartUp) threadStartUp = nullptr;
    decltype(&CG_SetRequiredFunctions) setRequiredFunctions = nullptr;
    decltype(&CG_Startup) startup = nullptr;
    decltype(&CG_Shutdown) shutdown = nullptr;
    decltype(&CG_CreateEmptyTitle) createEmptyTitle = nullptr;
    decltype(&CG_CreateTitleFromLayout) createTitleFromLayout = nullptr;
    decltype(&CG_CreateLayoutFromHeaderlessXML) createLayoutFromHeaderlessXml = nullptr;
    decltype(&CG_ReconstructTitle) reconstructTitle = nullptr;

    Entry() {
        void* const module = dlopen(RENDER_TITLE_ENTRY, RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr)
            throw std::runtime_error(std::string("cannot load the title entry ") + RENDER_TITLE_ENTRY + ": " +
                                     dlerror());
        const auto bind = [module](auto& slot, const char* name) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(module, name));
            if (slot == nullptr)
                throw std::runtime_error(std::string("the title entry ") + RENDER_TITLE_ENTRY + " has no " +
                                         name);
        };
        bind(threadStartUp, "CG_ThreadVexilStartUp");
        bind(setRequiredFunctions, "CG_SetRequiredFunctions");
        bind(startup, "CG_Startup");
        bind(shutdown, "CG_Shutdown");
        bind(createEmptyTitle, "CG_CreateEmptyTitle");
        bind(createTitleFromLayout, "CG_CreateTitleFromLayout");
        bind(createLayoutFromHeaderlessXml, "CG_CreateLayoutFromHeaderlessXML");
        bind(reconstructTitle, "CG_ReconstructTitle");
    }
};

// One reference on a title, released when it goes.
class TitleRef {
public:
    explicit TitleRef(CG::Title* title = nullptr) : title_(title) {}
    TitleRef(const TitleRef&) = delete;
    TitleRef& operator=(const TitleRef&) = delete;
    ~TitleRef() {
        if (title_ != nullptr) title_->Release();
    }
    CG::Title* operator->() const { return title_; }
    CG::Title* get() const { return title_; }

private:
    CG::Title* title_;
};

// The title's envelope, as the entry writes it into a host's project.
std::vector<uint8_t> Envelope(CG::Title* title) {
    uint32_t size = 0;
    if (title->GetSerializedSize(&size) != 0 || size == 0 || size > uint32_t(INT32_MAX))
        throw std::runtime_error("the title entry cannot tell the size of the title");
    std::vector<uint8_t> bytes(size);
    const int32_t written = title->SerializeAndCache(int32_t(size), bytes.data());
    if (written != 0)
        throw std::runtime_error("the title entry cannot write the title (code " + std::to_string(written) +
                                 ")");
    return bytes;
}

std::u16string Units(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// The number written after `at` in text, up to the next non-digit; -1 when none is there.
int64_t NumberAt(const std::u16string& text, size_t at) {
    int64_t n = -1;
    for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9' && n < (int64_t(1) << 40); ++at)
        n = (n < 0 ? 0 : n * 10) + (text[at] - u'0');
    return n;
}

// Where the new title's text line goes and how tall it is, in the layout's pixels.
struct TextPlace {
    int32_t left, baseline, size;
};

TextPlace PlaceText(int32_t width, int32_t height) {
    const int32_t size = height / 6;
    return {width / 10, height / 2 + size / 4, size};
}

// The layout XML of the empty title with a line of text in DejaVu Sans added to its first layer: a
// text description of its own beside the layout's, and a chain of one line in the default style. The
// names are those the layout XML format defines; the XML is little-endian UTF-16.
std::u16string LayoutWithText(const std::vector<uint8_t>& envelope, const std::u16string& text,
                              const TextPlace& place) {
    std::u16string xml(envelope.size() / 2, u'\0');
    for (size_t i = 0; i < xml.size(); ++i) xml[i] = char16_t(byteorder::GetLE16(envelope.data() + 2 * i));
    const std::u16string endTag = u"</LumaretLayouts>";
    const size_t start = xml.find(u"<LumaretLayouts"), end = xml.find(endTag);
    if (start == std::u16string::npos || end == std::u16string::npos || end < start)
        throw std::runtime_error("the title entry wrote a title without layout XML");
    xml = xml.substr(start, end + endTag.size() - start);
    const auto need = [&xml](const std::u16string& mark) {
        const size_t at = xml.find(mark);
        if (at == std::u16string::npos)
            throw std::runtime_error("the new title's layout XML has no " +
                                     std::string(mark.begin(), mark.end()));
        return at;
    };
    const std::u16string styleMark = u"<DefaultStyle><Reference>";
    const int64_t style = NumberAt(xml, need(styleMark) + styleMark.size());
    if (style <= 0) throw std::runtime_error("the new title's layout XML names no default style");
    // A text description id that the layout does not use.
    const std::u16string descriptionMark = u"<TextDescription Reference=\"";
    int64_t description = 1;
    for (size_t at = xml.find(descriptionMark); at != std::u16string::npos;
         at = xml.find(descriptionMark, at + 1))
        description = std::max(description, NumberAt(xml, at + descriptionMark.size()) + 1);
    const std::string size = std::to_string(place.size) + ".";
    const std::string typeSpec =
        "<TextDescription Reference=\"" + std::to_string(description) +
        "\"><TypeSpec><size>368</size><txHeight>" + size +
        "</txHeight><txKern>0.</txKern><baselineShift>0.</baselineShift><leading>0.</leading>"
        "<txSCaps>75.</txSCaps><txSCapsOn>false</txSCapsOn><txSlant>0.</txSlant><txUnderline>false"
        "</txUnderline><txWidth>" +
        size +
        "</txWidth><linked>false</linked><fiBold>0</fiBold><fiItalic>0</fiItalic>"
        "<fifullName>DejaVuSans</fifullName><fifontFamilyName>DejaVu Sans</fifontFamilyName>"
        "<fifontStyle>Book</fifontStyle><fifontType>5</fifontType></TypeSpec></TextDescription>";
    xml.insert(need(u"</TextDescriptions>"), Units(typeSpec));
    std::u16string escaped;
    for (const char16_t c : text)
        escaped += c == u'&' ? u"&amp;" : c == u'<' ? u"&lt;" : c == u'>' ? u"&gt;" : std::u16string(1, c);
    // The line's characters and its terminator take one run of attributes.
    const std::u16string chain =
        Units("<TextPage><TextChain><TextLine Version=\"2\" objectID=\"1\"><BaseProperties Version=\"5\">"
              "<txBase>" +
              std::to_string(place.baseline) + ".</txBase><XPos>" + std::to_string(place.left) +
              ".</XPos><angle>0.</angle><verticalText>false</verticalText><objectLeading>0.</objectLeading>"
              "</BaseProperties><EnclosingObjectType>normal</EnclosingObjectType><Alignment>left</Alignment>"
              "<TRString>") +
        escaped +
        Units("</TRString><RunLengthEncodedCharacterAttributes><CharacterAttributes RunCount=\"" +
              std::to_string(text.size() + 1) + "\" StyleRef=\"" + std::to_string(style) + "\" TextRef=\"" +
              std::to_string(description) +
              "\" TXKerning=\"0.\" TXPostKerning=\"0.\" BaselineShifting=\"0.\" />"
              "</RunLengthEncodedCharacterAttributes></TextLine></TextChain></TextPage>");
    const std::u16string emptyPage = u"<TextPage></TextPage>";
    xml.replace(need(emptyPage), emptyPage.size(), chain);
    return xml;
}

// A new title of the kind and size with the text: an empty title made by the entry, its layout XML
// with the line added read back into a layout, and a title over that layout. A roll or crawl crosses
// the whole frame at an even speed.
CG::Title* NewTitle(const Entry& entry, int32_t kind, int32_t width, int32_t height,
                    const std::u16string& text) {
    CG::Title* made = nullptr;
    const int32_t result = entry.createEmptyTitle(&made, kind, width, height, 1.0);
    const TitleRef empty(made);
    if (result != 0 || made == nullptr)
        throw std::runtime_error("the title entry cannot make an empty " + std::string(kKindNames[kind]) +
                                 " of " + std::to_string(width) + " x " + std::to_string(height) + " (code " +
                                 std::to_string(result) + ")");
    const std::u16string xml = LayoutWithText(Envelope(made), text, PlaceText(width, height));
    if (xml.size() > size_t(INT32_MAX / 2))
        throw std::runtime_error("the new title's layout XML is too long");
    Lumaret::Layout* layout = nullptr;
    const int32_t read = entry.createLayoutFromHeaderlessXml(&layout, int32_t(xml.size() * 2), xml.data());
    if (read != 0 || layout == nullptr)
        throw std::runtime_error("the title entry cannot read the new title's layout (code " +
                                 std::to_string(read) + ")");
    CG::Title* title = nullptr;
    const int32_t wrapped = entry.createTitleFromLayout(&title, layout);
    layout->Release(); // the title holds its own reference
    if (wrapped != 0 || title == nullptr)
        throw std::runtime_error("the title entry cannot make a title of the layout (code " +
                                 std::to_string(wrapped) + ")");
    CG::MotionSettings motion; // forward, no pre-roll, post-roll or easing
    motion.Start_on_Screen = 0;
    motion.End_off_Screen = 1;
    title->SetMotionSettings(&motion);
    return title;
}

// The host's handle of a stored title over the bytes of a title file.
class StoredTitle final : public CG::StoredTitleHandle {
public:
    explicit StoredTitle(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    void HostOperation0() override {}
    void HostOperation1() override {}
    void HostOperation2() override {}
    int32_t LockData(void** data) override {
        *data = bytes_.data();
        return 0;
    }
    int32_t UnlockData(void*) override { return 0; }
    int32_t GetDataSize(uint32_t* count) override {
        *count = uint32_t(bytes_.size());
        return 0;
    }

private:
    std::vector<uint8_t> bytes_;
};

// The title a title file holds, read by the entry as it reads the titles of a host's project.
CG::Title* OpenTitle(const Entry& entry, const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        throw std::runtime_error(path + " is not a file");
    if (uintmax_t(status.st_size) > kMaxTitleBytes)
        throw std::runtime_error(path + " is too large to be a title (" + std::to_string(status.st_size) +
                                 " bytes)");
    std::vector<uint8_t> bytes(size_t(status.st_size));
    errno = 0;
    file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    if (size_t(file.gcount()) != bytes.size())
        throw std::runtime_error("cannot read " + path + ": " +
                                 (errno != 0 ? std::strerror(errno) : "the file ended early"));
    if (bytes.empty()) throw std::runtime_error(path + " holds no title: the file is empty");
    StoredTitle stored(std::move(bytes));
    CG::Title* title = nullptr;
    const int32_t result = entry.reconstructTitle(&title, &stored);
    if (result != 0 || title == nullptr) {
        if (title != nullptr) title->Release();
        throw std::runtime_error(path + " holds no title the title entry can read (code " +
                                 std::to_string(result) + ")");
    }
    return title;
}

// Writes a file's bytes; false with the reason when it cannot.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string* reason) {
    FILE* const file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        *reason = std::strerror(errno);
        return false;
    }
    errno = 0;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    if (written && closed) return true;
    *reason = std::strerror(!written && writeError != 0 ? writeError : errno);
    return false;
}

// Writes a frame of 8-bit B, G, R, A pixels (straight alpha) whose rows run bottom-up, as the entry
// writes them, into a PNG file; false with the reason when it cannot.
bool WritePng(const std::string& path, const std::vector<uint8_t>& pixels, int32_t width, int32_t height,
              std::string* reason) {
    FILE* const file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        *reason = std::strerror(errno);
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_BGRA;
    errno = 0;
    // A negative row stride: the first row in memory is the picture's bottom row.
    const bool written =
        png_image_write_to_stdio(&image, file, 0, pixels.data(), -png_int_32(width) * 4, nullptr) != 0;
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    if (written && closed) return true;
    if (writeError != 0 || !closed)
        *reason = std::strerror(writeError != 0 ? writeError : errno);
    else
        *reason = image.message;
    png_image_free(&image);
    return false;
}

std::string FrameName(int32_t frame, int32_t frames) {
    const size_t digits = std::max<size_t>(4, std::to_string(frames - 1).size());
    const std::string number = std::to_string(frame);
    return "frame-" + std::string(digits - std::min(digits, number.size()), '0') + number + ".png";
}

// The run's output: the folder (made when missing), a hidden staging folder inside it that takes the
// frames, and the file a new title is saved to (written beside it as FILE.part). Commit moves everything
// into place; without a commit everything the run made goes when this does.
class Output {
public:
    Output(const std::string& folder, const std::string& save) : folder_(folder), save_(save) {
        struct stat status {};
        if (::stat(folder.c_str(), &status) != 0) {
            if (errno != ENOENT || ::mkdir(folder.c_str(), 0777) != 0)
                throw std::runtime_error("cannot make the folder " + folder + ": " + std::strerror(errno));
            made_ = true;
        } else if (!S_ISDIR(status.st_mode)) {
            throw std::runtime_error(folder + " is not a folder");
        }
        std::string pattern = (fs::path(folder) / ".render_title-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            const int error = errno;
            Discard();
            throw std::runtime_error("cannot write into " + folder + ": " + std::strerror(error));
        }
        staging_ = pattern;
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    ~Output() {
        if (!committed_) Discard();
    }

    void AddFrame(const std::string& name, const std::vector<uint8_t>& pixels, int32_t width,
                  int32_t height) {
        std::string reason;
        if (!WritePng((fs::path(staging_) / name).string(), pixels, width, height, &reason))
            throw std::runtime_error("cannot write " + (fs::path(folder_) / name).string() + ": " + reason);
        names_.push_back(name);
    }
    void SaveTitle(const std::vector<uint8_t>& envelope) {
        std::string reason;
        savePart_ = save_ + ".part";
        if (!WriteBytes(savePart_, envelope, &reason))
            throw std::runtime_error("cannot write " + save_ + ": " + reason);
    }
    // A frame of an earlier run that a frame of this one replaces is first moved aside into the staging
    // folder. A move that fails takes the frames already moved with it and puts the earlier ones back;
    // the title is saved last, by one rename that replaces an earlier file whole or leaves it: the run
    // leaves all of its frames and its title or none of them, and an earlier run's files as they were.
    void Commit() {
        std::vector<bool> asideOf(names_.size(), false);
        const auto aside = [this](size_t i) {
            return (fs::path(staging_) / ("earlier-" + names_[i])).string();
        };
        const auto to = [this](size_t i) { return (fs::path(folder_) / names_[i]).string(); };
        // Undoes the moves of frames 0 to moved - 1, and puts back the earlier frames set aside.
        const auto undo = [&](size_t moved) {
            std::error_code ignored;
            for (size_t k = 0; k < asideOf.size(); ++k) {
                if (k < moved) fs::remove(to(k), ignored);
                if (asideOf[k]) static_cast<void>(std::rename(aside(k).c_str(), to(k).c_str()));
            }
        };
        for (size_t i = 0; i < names_.size(); ++i) {
            // A folder of the frame's name is not moved aside: the frame's move fails on it.
            struct stat status {};
            if (::lstat(to(i).c_str(), &status) == 0 && !S_ISDIR(status.st_mode)) {
                if (std::rename(to(i).c_str(), aside(i).c_str()) != 0) {
                    const std::string reason = std::strerror(errno);
                    undo(i);
                    throw std::runtime_error("cannot write " + to(i) + ": " + reason);
                }
                asideOf[i] = true;
            }
            const std::string from = (fs::path(staging_) / names_[i]).string();
            if (std::rename(from.c_str(), to(i).c_str()) != 0) {
                const std::string reason = std::strerror(errno);
                undo(i);
                throw std::runtime_error("cannot write " + to(i) + ": " + reason);
            }
        }
        if (!savePart_.empty() && std::rename(savePart_.c_str(), save_.c_str()) != 0) {
            const std::string reason = std::strerror(errno);
            undo(names_.size());
            throw std::runtime_error("cannot write " + save_ + ": " + reason);
        }
        savePart_.clear();
        committed_ = true;
        std::error_code ignored;
        fs::remove_all(staging_, ignored);
    }

private:
    void Discard() {
        std::error_code ignored;
        if (!staging_.empty()) fs::remove_all(staging_, ignored);
        if (!savePart_.empty()) fs::remove(savePart_, ignored);
        if (made_) fs::remove_all(folder_, ignored);
    }

    std::string folder_, save_, staging_, savePart_;
    std::vector<std::string> names_;
    bool made_ = false, committed_ = false;
};

// Starts the entry as the host does, and shuts it down in its two calls when it goes.
class StartedEntry {
public:
    explicit StartedEntry(const Entry& entry, CG::RequiredFunctions* host) : entry_(entry) {
        static_cast<void>(entry_.threadStartUp());
        static_cast<void>(entry_.setRequiredFunctions(host));
        static_cast<void>(entry_.startup());
    }
    StartedEntry(const StartedEntry&) = delete;
    StartedEntry& operator=(const StartedEntry&) = delete;
    ~StartedEntry() {
        static_cast<void>(entry_.shutdown()); // releases the caches and the host's table
        static_cast<void>(entry_.shutdown()); // shuts the title environment down
    }

private:
    const Entry& entry_;
};

int Run(const Options& options) {
    const Entry entry;
    ExampleHost host;
    const StartedEntry started(entry, &host);
    const TitleRef title(options.haveText ? NewTitle(entry, std::max(options.kind, 0), options.width,
                                                     options.height, TextUnits(options.text))
                                          : OpenTitle(entry, options.titleFile));
    Lumaret::Layout* const layout = title->GetLayout();
    const int32_t kind = layout != nullptr ? layout->GetLayoutKind() : -1;
    const int32_t frames = options.frames != 0 ? options.frames : kind == 0 ? 1 : 60;
    int32_t titleWidth = 0, titleHeight = 0;
    static_cast<void>(title->GetSize(&titleWidth, &titleHeight));
    Lumaret::Box content;
    if (layout != nullptr) layout->GetContentExtent(&content);
    std::cout << "title: " << (kind >= 0 && kind <= 2 ? kKindNames[kind] : "of an unknown kind") << ", "
              << titleWidth << " x " << titleHeight << ", content " << content.width << " x "
              << content.height << " at " << content.x << ", " << content.y << '\n';
    if (options.haveText) {
        const TextPlace place = PlaceText(options.width, options.height);
        std::cout << "text: \"" << options.text << "\" at x " << place.left << ", baseline " << place.baseline
                  << ", size " << place.size << " (DejaVu Sans)\n";
    }

    Output output(options.folder, options.save);
    std::vector<uint8_t> pixels(size_t(options.width) * size_t(options.height) * 4);
    // Names the sequence for the entry's render-state cache: every frame of this run is one sequence.
    const uint8_t key[] = {'r', 'e', 'n', 'd', 'e', 'r', '_', 't', 'i', 't', 'l', 'e'};
    for (int32_t frame = 0; frame < frames; ++frame) {
        const int32_t result = title->Render(frame, frames, 1, options.width, options.height,
                                             options.width * 4, pixels.data(), int32_t(sizeof key), key);
        if (result != 0)
            throw std::runtime_error("the title entry cannot render frame " + std::to_string(frame) +
                                     " (code " + std::to_string(result) + ")");
        output.AddFrame(FrameName(frame, frames), pixels, options.width, options.height);
    }
    if (!options.save.empty()) output.SaveTitle(Envelope(title.get()));
    output.Commit();
    std::cout << "wrote " << frames << (frames == 1 ? " frame" : " frames") << " of " << options.width
              << " x " << options.height << " into " << options.folder << ": " << FrameName(0, frames)
              << (frames > 1 ? " to " + FrameName(frames - 1, frames) : std::string()) << '\n';
    if (!options.save.empty()) std::cout << "saved the title to " << options.save << '\n';
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    try {
        options = ParseArguments(argc, argv);
    } catch (const UsageError& error) {
        std::cerr << "render_title: " << error.what() << '\n' << kUsage;
        return 2;
    }
    if (options.help) {
        std::cout << kUsage;
        return 0;
    }
    try {
        return Run(options);
    } catch (const std::exception& error) {
        std::cerr << "render_title: " << error.what() << '\n';
        return 1;
    }
}
