// The ISO 9660, Joliet and UDF readers on images made by genisoimage and mkudffs: listings compared with
// isoinfo and 7z, file bytes with the source tree and 7z, framed copies, and a file placed beyond 4 GiB.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ios>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/ByteOrder.h"
#include "base/StreamRest.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/files/api/fsapi/FsHandle.h"
#include "dvd/files/api/fsapi/FsRegistry.h"
#include "dvd/files/api/fsapi/QseHandles.h"
#include "dvd/files/api/fsapi/dvd/udf/UdfVolume.h"
#include "dvd/files/api/fsapi/iso9660/Iso9660DirEntry.h"
#include "dvd/files/api/fsapi/iso9660/Iso9660Volume.h"
#include "dvd/files/api/fsapi/tests/FsTestOutput.h"
#include "dvd/image/udf/UdfDescriptors.h"
#include "dvd/image/udf/UdfFileStructures.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/platform/io/FileStreams.h"

namespace readersoutside {

namespace fs = std::filesystem;

// A scratch folder removed at the end of the test.
class Scratch {
public:
    Scratch() {
        char pattern[] = "/tmp/image_readers_XXXXXX";
        const char* made = mkdtemp(pattern);
        path_ = made != nullptr ? made : "";
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch() {
        if (!path_.empty()) fs::remove_all(path_);
    }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(streamrest::ReadRest(in));
}

void WriteFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Seeded pseudo-random bytes.
std::string Noise(std::size_t size, uint32_t seed) {
    std::string out(size, '\0');
    for (char& c : out) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    return out;
}

// The source tree: a VIDEO_TS folder beside a file VIDEO_TS.IFO, a folder whose identifiers take
// several blocks, and a multi-sector file.
void MakeSourceTree(const std::string& root) {
    WriteFile(root + "/VIDEO_TS.IFO", "root file");
    WriteFile(root + "/VIDEO_TS/VIDEO_TS.IFO", Noise(5000, 1));
    WriteFile(root + "/VIDEO_TS/VTS_01_1.VOB", Noise(70000, 2));
    WriteFile(root + "/readme.txt", "hello\n");
    for (int i = 0; i < 60; ++i) {
        WriteFile(root + "/many/file_with_a_longer_name_" + std::to_string(100 + i) + ".dat",
                  Noise(static_cast<std::size_t>(i * 37), 10 + i));
    }
}

// An image file opened as a byte stream.
class ImageFile {
public:
    explicit ImageFile(const std::string& path)
        : in_(path, std::ios::binary), stream_(std::make_unique<ios_rt_stream>(&in_, nullptr)) {}
    rt_stream* get() { return stream_.get(); }

private:
    std::ifstream in_;
    std::unique_ptr<ios_rt_stream> stream_;
};

// Reads a whole file through a channel of the entry.
std::string ReadWhole(FsHandle& file) {
    FsChannelHandle channel;
    uint32_t mode = 1;
    EXPECT_EQ(file.open(&mode, channel), 0);
    uint64_t size = 0;
    EXPECT_EQ(file.getLogicalSize(&size), 0);
    std::string out(size, '\0');
    uint32_t count = 0;
    EXPECT_EQ(channel.read(out.data(), static_cast<uint32_t>(size), &count, 0, nullptr), 0);
    EXPECT_EQ(count, size);
    return out;
}

// Walks an ISO 9660 or Joliet tree breadth first from the root, filling one entry per getEntries
// call: `onFolder`(path) as each folder starts, then `onRecord`(folder path, index, entry, folder
// flag) for each record, which answers the name that extends the path of a folder below index 1
// (the walk descends into those).
template <class Entry, class OnFolder, class OnRecord>
void WalkIsoTree(BASE_VOLUME* volume, OnFolder onFolder, OnRecord onRecord) {
    std::deque<std::pair<std::string, FsHandle>> queue;
    FsHandle root(0, new Entry());
    EXPECT_EQ(volume->getRootDir(root.get()), 0);
    queue.emplace_back("/", root);
    while (!queue.empty()) {
        auto [path, folder] = queue.front();
        queue.pop_front();
        onFolder(path);
        for (int32_t index = 0;; ++index) {
            FsHandle child(0, new Entry());
            BASE_DIR_ENTRY* const one[1] = {child.get()};
            int32_t count = 1;
            const int32_t rc = folder.get()->getEntries(index, &count, one);
            if (rc == kFsFileNotFound) break;
            EXPECT_EQ(rc, 0);
            if (rc != 0 || count != 1) break;
            bool directory = false;
            EXPECT_EQ(child.isDirectory(&directory), 0);
            const std::string shown = onRecord(path, index, child, directory);
            if (index >= 2 && directory) queue.emplace_back(path + shown + "/", child);
        }
    }
}

// The directories of an ISO 9660 or Joliet volume in the form "Directory listing of /PATH/" then
// "size [extent] name" per record ("." and ".." for the first two), directories in the order met; and
// the bytes of each file by path.
template <class Entry> std::string ListIso(BASE_VOLUME* volume, std::map<std::string, std::string>* files) {
    std::string text;
    WalkIsoTree<Entry>(
        volume, [&](const std::string& path) { text += "Directory listing of " + path + "\n"; },
        [&](const std::string& path, int32_t index, FsHandle& child, bool directory) {
            const uint8_t* record = static_cast<Entry*>(child.get())->getRecord();
            char name[256] = {};
            EXPECT_EQ(child.getName(name, sizeof name), 0);
            const std::string shown = index == 0 ? "." : index == 1 ? ".." : name;
            text += std::to_string(byteorder::GetBE32(record + 14)) + " [" +
                    std::to_string(byteorder::GetBE32(record + 6)) + "] " + shown + "\n";
            if (index >= 2 && !directory && files != nullptr) (*files)[path + shown] = ReadWhole(child);
            return shown;
        });
    return text;
}

// isoinfo's listing in the same form; file versions (";1") are dropped.
std::string IsoinfoListing(const std::string& output) {
    std::istringstream lines(output);
    std::string line, text;
    while (std::getline(lines, line)) {
        if (line.rfind("Directory listing of ", 0) == 0) {
            text += line + "\n";
            continue;
        }
        const std::string::size_type open = line.find('[');
        const std::string::size_type close = line.find(']');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream fields(line.substr(0, open));
        std::string skip, size;
        for (int i = 0; i < 5; ++i) fields >> (i == 4 ? size : skip);
        std::istringstream place(line.substr(open + 1, close - open - 1));
        uint32_t extent = 0;
        place >> extent;
        std::string name = line.substr(close + 3);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        if (name.size() > 2 && name.compare(name.size() - 2, 2, ";1") == 0) name.resize(name.size() - 2);
        text += size + " [" + std::to_string(extent) + "] " + name + "\n";
    }
    return text;
}

// A UDF volume's tree as sorted lines "path size" for files and "path/" for folders, the bytes of
// each file, and the check that each folder lists its parent (empty name) first.
std::set<std::string> ListUdf(UDF_VOLUME* volume, std::map<std::string, std::string>* files) {
    std::set<std::string> lines;
    std::deque<std::pair<std::string, FsHandle>> queue;
    FsHandle root(0, new UDF_DIR_ENTRY());
    EXPECT_EQ(volume->getRootDir(root.get()), 0);
    queue.emplace_back("", root);
    while (!queue.empty()) {
        auto [path, folder] = queue.front();
        queue.pop_front();
        // Two entries per call: each call continues where the last stopped.
        for (int32_t index = 0;; index += 2) {
            FsHandle a(0, new UDF_DIR_ENTRY()), b(0, new UDF_DIR_ENTRY());
            BASE_DIR_ENTRY* const two[2] = {a.get(), b.get()};
            int32_t count = 2;
            EXPECT_EQ(folder.get()->getEntries(index, &count, two), 0);
            for (int32_t i = 0; i < count; ++i) {
                FsHandle child(0, two[i]);
                char name[256] = {};
                EXPECT_EQ(child.getName(name, sizeof name), 0);
                if (index + i == 0) {
                    EXPECT_STREQ(name, "") << path;
                    continue;
                }
                bool directory = false;
                EXPECT_EQ(child.isDirectory(&directory), 0);
                const std::string full = path + name;
                if (directory) {
                    lines.insert(full + "/");
                    queue.emplace_back(full + "/", child);
                } else {
                    uint64_t size = 0;
                    EXPECT_EQ(child.getLogicalSize(&size), 0);
                    lines.insert(full + " " + std::to_string(size));
                    if (files != nullptr) (*files)[full] = ReadWhole(child);
                }
            }
            if (count < 2) break;
        }
    }
    return lines;
}

// 7z's listing of the UDF side in the same form.
std::set<std::string> SevenZipListing(const std::string& output) {
    std::set<std::string> lines;
    std::istringstream in(output);
    std::string line;
    int rulers = 0;
    while (std::getline(in, line)) {
        if (line.rfind("-------------------", 0) == 0) {
            ++rulers;
            continue;
        }
        if (rulers != 1) continue;
        std::istringstream fields(line);
        std::vector<std::string> f{std::istream_iterator<std::string>(fields),
                                   std::istream_iterator<std::string>()};
        if (f.size() >= 4 && f[2][0] == 'D')
            lines.insert(f.back() + "/");
        else if (f.size() >= 6)
            lines.insert(f[5] + " " + f[3]);
    }
    return lines;
}

// The image re-framed into frames of header + 2048 + trailer bytes.
void Reframe(const std::string& from, const std::string& to, uint32_t header, uint32_t trailer) {
    const std::string plain = Bytes(from);
    std::string framed;
    for (std::size_t at = 0; at < plain.size(); at += 2048) {
        framed.append(header, '\x5A');
        framed.append(plain, at, 2048);
        framed.append(trailer, '\x3C');
    }
    WriteFile(to, framed);
}

// A reader's volume over an image file, held by a handle.
template <class Volume> class ReaderImage {
public:
    explicit ReaderImage(const std::string& path) : file_(path), volume_(new Volume(file_.get())) {
        handle_.assign(volume_);
    }
    Volume* operator->() const { return volume_; }
    Volume* get() const { return volume_; }
    // The mount's result; what it prints is dropped.
    int32_t mount() {
        return fstest::Silently([&] { return volume_->mount(); });
    }

private:
    ImageFile file_;
    QSE_VOLUME handle_;
    Volume* volume_;
};
using UdfImage = ReaderImage<UDF_VOLUME>;

class ImageReadersOutside : public testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"genisoimage", "isoinfo", "7z", "mkudffs", "udfclient"})
            ASSERT_TRUE(outsidetool::OnPath(tool)) << tool << " is missing (scripts/packages.txt)";
        MakeSourceTree(scratch_ / "src");
        int status = -1;
        outsidetool::Run("genisoimage -quiet -udf -J -V X -o '" + image() + "' '" + (scratch_ / "src") +
                             "' 2>&1",
                         &status);
        ASSERT_EQ(status, 0);
    }
    std::string image() const { return scratch_ / "g.iso"; }
    // The file as udfclient copies it out of the image (its volume set is the root's one folder).
    std::string UdfclientGet(const std::string& folder, const std::string& name) const {
        const std::string listing =
            outsidetool::Run("printf 'ls\\nquit\\n' | udfclient -b 2048 '" + image() + "' 2>/dev/null");
        std::string volumeSet;
        std::istringstream lines(listing);
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line[0] == 'd') volumeSet = line.substr(line.find_last_of(' ') + 1);
        }
        const std::string out = scratch_ / "udfclient";
        fs::create_directories(out);
        outsidetool::Run("cd '" + out + "' && printf 'cd " + volumeSet + "/" + folder + "\\nget " + name +
                         "\\nquit\\n' | udfclient -b 2048 '" + image() + "' >/dev/null 2>&1");
        return Bytes(out + "/" + name);
    }
    std::string source(const std::string& path) const { return Bytes(scratch_ / ("src/" + path)); }

    Scratch scratch_;
};

TEST_F(ImageReadersOutside, IsoAndJolietListingsMatchIsoinfo) {
    const std::string isoinfoPlain = IsoinfoListing(outsidetool::Run("isoinfo -l -i '" + image() + "'"));
    const std::string isoinfoJoliet = IsoinfoListing(outsidetool::Run("isoinfo -l -J -i '" + image() + "'"));
    ASSERT_NE(isoinfoPlain.find("VIDEO_TS.IFO"), std::string::npos) << isoinfoPlain;
    struct Layout {
        uint32_t header;
        uint32_t trailer;
    };
    for (const Layout layout : {Layout{0, 0}, Layout{12, 4}, Layout{6, 0}}) {
        std::string path = image();
        if (layout.header != 0) {
            path = scratch_ / ("framed" + std::to_string(layout.header) + ".img");
            Reframe(image(), path, layout.header, layout.trailer);
        }
        ImageFile file(path);
        QSE_VOLUME plainHandle, jolietHandle;
        auto* plain = new DVD_VOLUME(file.get());
        plainHandle.assign(plain);
        auto* joliet = new JOLIET_VOLUME(file.get());
        jolietHandle.assign(joliet);
        const std::string printed = fstest::Output([&] {
            EXPECT_EQ(plain->mount(), 0);
            EXPECT_EQ(joliet->mount(), 0);
        });
        EXPECT_EQ(printed, "") << "genisoimage's descriptors break no check";
        // genisoimage names UCS-2 level 3 at the start of the escape field.
        EXPECT_EQ(0, std::memcmp(joliet->jolietDescriptor() + 88, "%/E", 3));
        uint32_t header = 9, trailer = 9;
        ASSERT_EQ(plain->getSectorInfo(&header, &trailer), 0);
        EXPECT_EQ(header, layout.header);
        EXPECT_EQ(trailer, layout.trailer);
        std::map<std::string, std::string> plainFiles, jolietFiles;
        EXPECT_EQ(ListIso<DVD_DIR_ENTRY>(plain, &plainFiles), isoinfoPlain) << layout.header;
        EXPECT_EQ(ListIso<JOLIET_DIR_ENTRY>(joliet, &jolietFiles), isoinfoJoliet) << layout.header;
        EXPECT_EQ(plainFiles["/VIDEO_TS/VTS_01_1.VOB"], source("VIDEO_TS/VTS_01_1.VOB"));
        EXPECT_EQ(plainFiles["/README.TXT"], source("readme.txt"));
        ASSERT_EQ(jolietFiles.size(), 64u);
        for (const auto& [name, bytes] : jolietFiles) EXPECT_EQ(bytes, source(name.substr(1))) << name;
    }
}

TEST_F(ImageReadersOutside, UdfListingAndBytesMatchSevenZip) {
    const std::set<std::string> sevenZip = SevenZipListing(outsidetool::Run("7z l -tUdf '" + image() + "'"));
    ASSERT_EQ(sevenZip.size(), 66u); // 64 files, 2 folders
    const std::string viaUdfclient = UdfclientGet("VIDEO_TS", "VTS_01_1.VOB");
    ASSERT_EQ(viaUdfclient.size(), 70000u);
    for (const uint32_t header : {0u, 12u, 6u}) {
        std::string path = image();
        if (header != 0) {
            path = scratch_ / ("udf" + std::to_string(header) + ".img");
            Reframe(image(), path, header, header == 12 ? 4 : 0);
        }
        UdfImage volume(path);
        ASSERT_EQ(volume.mount(), 0);
        // genisoimage's layout: partition at 257, file set at block 0, root at 2.
        uint32_t start = 0;
        ASSERT_EQ(volume->GetPartitionStart(&start), 0);
        EXPECT_EQ(start, 257u);
        int32_t rootID = 0, rootParent = 0;
        ASSERT_EQ(volume->getRootIDs(&rootID, &rootParent), 0);
        EXPECT_EQ(rootID, 2);
        EXPECT_EQ(rootParent, 2);
        char name[96] = {};
        ASSERT_EQ(volume->getName(name, sizeof name), 0);
        EXPECT_STREQ(name, "X");
        std::map<std::string, std::string> files;
        EXPECT_EQ(ListUdf(volume.get(), &files), sevenZip) << header;
        ASSERT_EQ(files.size(), 64u);
        for (const auto& [filePath, bytes] : files) EXPECT_EQ(bytes, source(filePath)) << filePath;
        const std::string extracted =
            outsidetool::Run("7z x -so -tUdf '" + image() + "' VIDEO_TS/VTS_01_1.VOB 2>/dev/null");
        EXPECT_EQ(files["VIDEO_TS/VTS_01_1.VOB"], extracted);
        EXPECT_EQ(files["VIDEO_TS/VTS_01_1.VOB"], viaUdfclient);
    }
}

TEST_F(ImageReadersOutside, UdfLookupFindsTheFileBesideTheFolder) {
    UdfImage volume(image());
    ASSERT_EQ(volume.mount(), 0);
    FsHandle root(0, new UDF_DIR_ENTRY());
    ASSERT_EQ(volume->getRootDir(root.get()), 0);
    FsHandle found(0, new UDF_DIR_ENTRY());
    ASSERT_EQ(root.get()->lookup("video_ts.ifo", found.get(), 0), 0);
    bool directory = true;
    ASSERT_EQ(found.isDirectory(&directory), 0);
    EXPECT_FALSE(directory);
    EXPECT_EQ(ReadWhole(found), "root file");
    FsHandle exact(0, new UDF_DIR_ENTRY());
    root.get()->setQuiet(true);
    EXPECT_EQ(root.get()->lookup("video_ts.ifo", exact.get(), 1), kFsFileNotFound);
    FsHandle folder(0, new UDF_DIR_ENTRY());
    ASSERT_EQ(root.get()->lookup("VIDEO_TS", folder.get(), 1), 0);
    ASSERT_EQ(folder.isDirectory(&directory), 0);
    EXPECT_TRUE(directory);
    // A file is no folder to look in.
    found.get()->setQuiet(true);
    EXPECT_EQ(found.get()->lookup("x", exact.get(), 0), kFsNotADirectory);
}

// The C library's character classes (LC_CTYPE) under a locale that localedef compiled into a folder
// (named by LOCPATH, which the C library reads at each setlocale), as a host that takes its user's
// locale sets them; LOCPATH and the locale of before come back at the end.
class CharacterLocale {
public:
    CharacterLocale(const std::string& folder, const char* name)
        : before_(std::setlocale(LC_CTYPE, nullptr)) {
        if (const char* path = std::getenv("LOCPATH"); path != nullptr) pathBefore_ = path;
        setenv("LOCPATH", folder.c_str(), 1);
        set_ = std::setlocale(LC_CTYPE, name) != nullptr;
    }
    CharacterLocale(const CharacterLocale&) = delete;
    CharacterLocale& operator=(const CharacterLocale&) = delete;
    ~CharacterLocale() {
        if (pathBefore_) {
            setenv("LOCPATH", pathBefore_->c_str(), 1);
        } else {
            unsetenv("LOCPATH");
        }
        std::setlocale(LC_CTYPE, before_.c_str());
    }
    bool IsSet() const { return set_; }

private:
    std::string before_;
    std::optional<std::string> pathBefore_;
    bool set_ = false;
};

// The name of what a case-blind lookup in the root of a mounted volume finds (empty when nothing).
template <class Entry> std::string FoundInRoot(BASE_VOLUME* volume, const char* wanted) {
    FsHandle root(0, new Entry());
    EXPECT_EQ(volume->getRootDir(root.get()), 0);
    FsHandle found(0, new Entry());
    root.get()->setQuiet(true);
    if (root.get()->lookup(wanted, found.get(), 0) != 0) return "";
    char name[256] = {};
    EXPECT_EQ(found.getName(name, sizeof name), 0);
    return name;
}

// Case-blind lookups fold ASCII letters only, as the engine's writer and its other name comparisons
// do, whatever locale the host process set for the C library. Under Turkish (ISO-8859-9), whose
// upper case of 'i' is not 'I' (tr_TR.UTF-8 keeps 'i' as it is) and which upper-cases Latin-1
// letters: video_ts.ifo finds VIDEO_TS.IFO on the ISO 9660, Joliet and UDF sides, and of the files
// été.txt and ÉTÉ.TXT of one folder (two names to the writer) each name finds its own file.
TEST_F(ImageReadersOutside, CaseBlindLookupsFoldAsTheEngineDoesUnderAnyLocale) {
    ASSERT_TRUE(outsidetool::OnPath("localedef")) << "localedef is missing (scripts/packages.txt: locales)";
    const std::string locales = scratch_ / "locales";
    fs::create_directories(locales);
    int status = -1;
    const std::string made =
        outsidetool::Run("localedef -i tr_TR -f ISO-8859-9 '" + locales + "/tr_TR.ISO-8859-9' 2>&1", &status);
    ASSERT_EQ(status, 0) << made;
    const std::string lower = "\xE9t\xE9.txt", upper = "\xC9T\xC9.TXT"; // été.txt, ÉTÉ.TXT in Latin-1
    WriteFile(scratch_ / ("latin/" + lower), "lower");
    WriteFile(scratch_ / ("latin/" + upper), "upper");
    outsidetool::Run("genisoimage -quiet -udf -J -input-charset iso8859-1 -V L -o '" +
                         (scratch_ / "latin.iso") + "' '" + (scratch_ / "latin") + "' 2>&1",
                     &status);
    ASSERT_EQ(status, 0);

    const CharacterLocale turkish(locales, "tr_TR.ISO-8859-9");
    ASSERT_TRUE(turkish.IsSet());
    ASSERT_NE(std::toupper('i'), 'I');
    ASSERT_EQ(std::toupper(0xE9), 0xC9);
    ImageFile file(image());
    QSE_VOLUME plainHandle, jolietHandle;
    auto* plain = new DVD_VOLUME(file.get());
    plainHandle.assign(plain);
    auto* joliet = new JOLIET_VOLUME(file.get());
    jolietHandle.assign(joliet);
    ASSERT_EQ(fstest::Silently([&] { return plain->mount(); }), 0);
    ASSERT_EQ(fstest::Silently([&] { return joliet->mount(); }), 0);
    UdfImage udf(image());
    ASSERT_EQ(udf.mount(), 0);
    EXPECT_EQ(FoundInRoot<DVD_DIR_ENTRY>(plain, "video_ts.ifo"), "VIDEO_TS.IFO");
    EXPECT_EQ(FoundInRoot<JOLIET_DIR_ENTRY>(joliet, "video_ts.ifo"), "VIDEO_TS.IFO");
    EXPECT_EQ(FoundInRoot<UDF_DIR_ENTRY>(udf.get(), "video_ts.ifo"), "VIDEO_TS.IFO");

    ImageFile latinFile(scratch_ / "latin.iso");
    QSE_VOLUME latinHandle;
    auto* latinJoliet = new JOLIET_VOLUME(latinFile.get());
    latinHandle.assign(latinJoliet);
    ASSERT_EQ(fstest::Silently([&] { return latinJoliet->mount(); }), 0);
    UdfImage latinUdf(scratch_ / "latin.iso");
    ASSERT_EQ(latinUdf.mount(), 0);
    // ÉtÉ.txt finds ÉTÉ.TXT: its ASCII letters fold.
    for (const auto& [wanted, found] : {std::pair{lower, lower}, {upper, upper}, {"\xC9t\xC9.txt", upper}}) {
        EXPECT_EQ(FoundInRoot<JOLIET_DIR_ENTRY>(latinJoliet, wanted.c_str()), found);
        EXPECT_EQ(FoundInRoot<UDF_DIR_ENTRY>(latinUdf.get(), wanted.c_str()), found);
    }
}

// A file entry moved to data beyond 4 GiB of a sparse copy: the channel reads it there.
TEST_F(ImageReadersOutside, UdfFileBeyondFourGiB) {
    const std::string copy = scratch_ / "sparse.img";
    fs::copy_file(image(), copy);
    uint32_t entryBlock = 0, partitionStart = 0;
    {
        UdfImage volume(copy);
        ASSERT_EQ(volume.mount(), 0);
        ASSERT_EQ(volume->GetPartitionStart(&partitionStart), 0);
        FsHandle root(0, new UDF_DIR_ENTRY()), vob(0, new UDF_DIR_ENTRY()), folder(0, new UDF_DIR_ENTRY());
        ASSERT_EQ(volume->getRootDir(root.get()), 0);
        ASSERT_EQ(root.get()->lookup("VIDEO_TS", folder.get(), 1), 0);
        ASSERT_EQ(folder.get()->lookup("VTS_01_1.VOB", vob.get(), 1), 0);
        int32_t id = 0;
        ASSERT_EQ(vob.get()->getDirID(&id), 0);
        entryBlock = static_cast<uint32_t>(id);
    }
    // Patch the first short allocation descriptor's position, then the tag's CRC and checksum.
    constexpr uint32_t kFarBlock = (1u << 21) + 100; // 4 GiB + 100 blocks into the partition
    std::fstream patch(copy, std::ios::in | std::ios::out | std::ios::binary);
    const std::streamoff at = static_cast<std::streamoff>(partitionStart + entryBlock) * 2048;
    std::vector<uint8_t> block(2048);
    patch.seekg(at);
    patch.read(reinterpret_cast<char*>(block.data()), 2048);
    const uint32_t eaLength =
        block[168] | (block[169] << 8) | (block[170] << 16) | (uint32_t{block[171]} << 24);
    uint8_t* position = block.data() + 176 + eaLength + 4;
    for (int i = 0; i < 4; ++i) position[i] = static_cast<uint8_t>(kFarBlock >> (8 * i));
    const uint16_t crcLength = static_cast<uint16_t>(block[10] | (block[11] << 8));
    const uint16_t crc = UdfCrc(block.data() + 16, crcLength);
    block[8] = static_cast<uint8_t>(crc);
    block[9] = static_cast<uint8_t>(crc >> 8);
    block[4] = UdfTagChecksum(block.data());
    patch.seekp(at);
    patch.write(reinterpret_cast<const char*>(block.data()), 2048);
    const std::string far = Noise(70000, 99);
    patch.seekp(static_cast<std::streamoff>(uint64_t{partitionStart + kFarBlock} * 2048));
    patch.write(far.data(), static_cast<std::streamsize>(far.size()));
    patch.close();

    UdfImage volume(copy);
    ASSERT_EQ(volume.mount(), 0);
    FsHandle vob(0, new UDF_DIR_ENTRY());
    ASSERT_EQ(volume->getDirEntry(static_cast<int32_t>(entryBlock), vob.get()), 0);
    uint64_t location = 0;
    ASSERT_EQ(vob.getMediaByteLocation(&location), 0);
    EXPECT_EQ(location, uint64_t{kFarBlock} * 2048);
    EXPECT_GT(location, 0xFFFFFFFFull);
    EXPECT_EQ(ReadWhole(vob), far);
}

TEST_F(ImageReadersOutside, UdfWithoutIsoSideHasNoHomeBlock) {
    const std::string path = scratch_ / "plain_udf.img";
    int status = -1;
    outsidetool::Run("mkudffs -b 2048 -m hd -r 1.02 '" + path + "' 4096 >/dev/null 2>&1", &status);
    ASSERT_EQ(status, 0);
    UdfImage volume(path);
    volume->setQuiet(true);
    EXPECT_EQ(volume->mount(), kFsBadHomeBlock);
    EXPECT_EQ(FsErrorName(volume->getRetval()), std::string("bad home block"));
}

// A block of an image file: read, changed, its descriptor tag's CRC (over the CRC length the tag then
// holds, when that fits the block) and checksum made right again, written back.
template <class Change> void PatchBlock(const std::string& path, uint64_t block, Change change) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    std::vector<uint8_t> bytes(2048);
    file.seekg(static_cast<std::streamoff>(block * 2048));
    file.read(reinterpret_cast<char*>(bytes.data()), 2048);
    change(bytes.data());
    const uint16_t crcLength = static_cast<uint16_t>(bytes[10] | (bytes[11] << 8));
    if (16u + crcLength <= 2048) {
        const uint16_t crc = UdfCrc(bytes.data() + 16, crcLength);
        bytes[8] = static_cast<uint8_t>(crc);
        bytes[9] = static_cast<uint8_t>(crc >> 8);
    }
    bytes[4] = UdfTagChecksum(bytes.data());
    file.seekp(static_cast<std::streamoff>(block * 2048));
    file.write(reinterpret_cast<const char*>(bytes.data()), 2048);
}

// Where genisoimage puts the UDF side of the image: the partition at 257, the root's file entry at
// partition block 2, and the root's identifiers right after it.
constexpr uint64_t kPartitionAt = 257;
constexpr uint64_t kRootEntryAt = kPartitionAt + 2;

// Damaged UDF structures answer codes: the descriptor's status (8 wrong tag, 90 an area past its
// block) or the device's; nothing reads outside the block or loops.
TEST_F(ImageReadersOutside, DamagedUdfStructuresAnswerCodes) {
    struct DamageCase {
        const char* what;
        uint64_t block;
        void (*damage)(uint8_t*);
        int32_t mount;
        int32_t root; // getDirEntry of the root, then its listing
    };
    const DamageCase cases[] = {
        {"partition descriptor tagged as logical volume", 34, [](uint8_t* b) { byteorder::PutLE16(b, 6); },
         kUdfWrongIdentifier, 0},
        {"partition beyond the image", 34, [](uint8_t* b) { byteorder::PutLE32(b + 188, 1u << 30); },
         kFsDiskReadError, 0},
        {"root entry with L_EA past the block", kRootEntryAt,
         [](uint8_t* b) { byteorder::PutLE32(b + 168, 0x10000); }, 0, kUdfDoesNotFit},
        {"root entry with L_AD past the block", kRootEntryAt,
         [](uint8_t* b) { byteorder::PutLE32(b + 172, 4000); }, 0, kUdfDoesNotFit},
        {"root entry with a tag CRC length past the block", kRootEntryAt,
         [](uint8_t* b) { byteorder::PutLE16(b + 10, 0xFFFF); }, 0, kUdfDoesNotFit},
    };
    for (const DamageCase& c : cases) {
        const std::string copy = scratch_ / "damaged.img";
        fs::remove(copy);
        fs::copy_file(image(), copy);
        PatchBlock(copy, c.block, c.damage);
        UdfImage volume(copy);
        volume->setQuiet(true);
        ASSERT_EQ(fstest::Silently([&] { return volume->mount(); }), c.mount) << c.what;
        if (c.mount != 0) continue;
        FsHandle root(0, new UDF_DIR_ENTRY());
        root.get()->setQuiet(true);
        EXPECT_EQ(volume->getDirEntry(2, root.get()), c.root) << c.what;
    }
}

// Damaged file identifiers in the root's directory: the listing ends with the descriptor's status.
TEST_F(ImageReadersOutside, DamagedUdfIdentifiersEndTheListing) {
    struct IdentifierCase {
        const char* what;
        void (*damage)(uint8_t*); // the first identifier after the parent's (40 bytes in)
        int32_t listing;
    };
    const IdentifierCase cases[] = {
        {"L_IU past the block", [](uint8_t* fid) { byteorder::PutLE16(fid + 36, 0xFFFF); }, kUdfDoesNotFit},
        {"L_FI past the block", [](uint8_t* fid) { fid[19] = 255; }, kUdfDoesNotFit},
        {"CRC length past the window", [](uint8_t* fid) { byteorder::PutLE16(fid + 10, 0xF000); },
         kUdfDoesNotFit},
        {"another tag", [](uint8_t* fid) { byteorder::PutLE16(fid, 261); }, kUdfWrongIdentifier},
    };
    // The root's identifiers: the block its file entry's first allocation descriptor names.
    const std::string plain = Bytes(image());
    const auto* rootEntry = reinterpret_cast<const uint8_t*>(plain.data()) + kRootEntryAt * 2048;
    const uint64_t identifiersAt =
        kPartitionAt + byteorder::GetLE32(rootEntry + 176 + byteorder::GetLE32(rootEntry + 168) + 4);
    for (const IdentifierCase& c : cases) {
        const std::string copy = scratch_ / "damaged_fid.img";
        fs::remove(copy);
        fs::copy_file(image(), copy);
        {
            std::fstream file(copy, std::ios::in | std::ios::out | std::ios::binary);
            std::vector<uint8_t> block(2048);
            file.seekg(static_cast<std::streamoff>(identifiersAt * 2048));
            file.read(reinterpret_cast<char*>(block.data()), 2048);
            uint8_t* fid = block.data() + 40;
            ASSERT_EQ(fid[0] | (fid[1] << 8), 257) << "a file identifier follows the parent's";
            c.damage(fid);
            // The CRC made right where the CRC length still fits, so the length checks are reached.
            const uint16_t crcLength = static_cast<uint16_t>(fid[10] | (fid[11] << 8));
            if (40u + 16u + crcLength <= 2048) {
                const uint16_t crc = UdfCrc(fid + 16, crcLength);
                fid[8] = static_cast<uint8_t>(crc);
                fid[9] = static_cast<uint8_t>(crc >> 8);
            }
            fid[4] = UdfTagChecksum(fid);
            file.seekp(static_cast<std::streamoff>(identifiersAt * 2048));
            file.write(reinterpret_cast<const char*>(block.data()), 2048);
        }
        UdfImage volume(copy);
        ASSERT_EQ(volume.mount(), 0);
        FsHandle root(0, new UDF_DIR_ENTRY());
        ASSERT_EQ(volume->getRootDir(root.get()), 0);
        root.get()->setQuiet(true);
        FsHandle a(0, new UDF_DIR_ENTRY()), b(0, new UDF_DIR_ENTRY());
        BASE_DIR_ENTRY* const two[2] = {a.get(), b.get()};
        int32_t count = 2;
        EXPECT_EQ(root.get()->getEntries(0, &count, two), c.listing) << c.what;
        EXPECT_EQ(count, 1) << c.what; // the parent came before
        FsHandle found(0, new UDF_DIR_ENTRY());
        EXPECT_EQ(root.get()->lookup("README.TXT", found.get(), 0), c.listing) << c.what;
    }
}

// A file entry given an extended attribute area (header descriptor and attributes of type 1) in place.
TEST_F(ImageReadersOutside, UdfExtendedAttributesOfAFileEntry) {
    struct AreaCase {
        uint32_t secondLength; // attribute length of a second attribute (0: none)
        int32_t answer;
        int32_t count;
    };
    const AreaCase cases[] = {{0, 0, 1}, {64, -16014, 1}, {4, kUdfBadAttributeLength, 1}};
    uint32_t entryBlock = 0;
    {
        UdfImage volume(image());
        ASSERT_EQ(volume.mount(), 0);
        FsHandle root(0, new UDF_DIR_ENTRY()), readme(0, new UDF_DIR_ENTRY());
        ASSERT_EQ(volume->getRootDir(root.get()), 0);
        ASSERT_EQ(root.get()->lookup("readme.txt", readme.get(), 1), 0);
        int32_t id = 0;
        ASSERT_EQ(readme.get()->getDirID(&id), 0);
        entryBlock = static_cast<uint32_t>(id);
    }
    for (const AreaCase& c : cases) {
        const std::string copy = scratch_ / "attributes.img";
        fs::remove(copy);
        fs::copy_file(image(), copy);
        static uint32_t second; // the case's second length, for the capture-free change below
        second = c.secondLength;
        PatchBlock(copy, kPartitionAt + entryBlock, [](uint8_t* b) {
            const uint32_t oldEA = byteorder::GetLE32(b + 168);
            const uint32_t adLength = byteorder::GetLE32(b + 172);
            std::vector<uint8_t> ads(b + 176 + oldEA, b + 176 + oldEA + adLength);
            const uint32_t eaLength = 24 + 32 + (second != 0 ? 32 : 0);
            std::memset(b + 176, 0, 2048 - 176);
            ExtendedAttrHeaderDesc header;
            header.implementationAttributesLocation.Set(eaLength);
            header.applicationAttributesLocation.Set(eaLength);
            header.Write(std::span<uint8_t>(b + 176, 24), byteorder::GetLE32(b + 12));
            uint8_t* attribute = b + 176 + 24;
            byteorder::PutLE32(attribute, 1);
            attribute[4] = 1;
            byteorder::PutLE32(attribute + 8, 32);
            byteorder::PutLE32(attribute + 12, 15);
            std::memcpy(attribute + 16, "character set...", 16);
            if (second != 0) {
                byteorder::PutLE32(attribute + 32, 1);
                attribute[36] = 1;
                byteorder::PutLE32(attribute + 40, second);
                byteorder::PutLE32(attribute + 44, 15);
            }
            std::memcpy(b + 176 + eaLength, ads.data(), ads.size());
            byteorder::PutLE32(b + 168, eaLength);
            byteorder::PutLE16(b + 10, 176 + eaLength + adLength - 16);
        });
        UdfImage volume(copy);
        ASSERT_EQ(volume.mount(), 0);
        FsHandle readme(0, new UDF_DIR_ENTRY());
        ASSERT_EQ(volume->getDirEntry(static_cast<int32_t>(entryBlock), readme.get()), 0);
        readme.get()->setQuiet(true);
        EXPECT_EQ(ReadWhole(readme), "hello\n") << "the data moved with its descriptors";
        UDF_EXT_ATTR* attributes[3] = {new UDF_EXT_ATTR(), new UDF_EXT_ATTR(), new UDF_EXT_ATTR()};
        for (UDF_EXT_ATTR* attribute : attributes) attribute->addReference();
        BASE_EXT_ATTR* asked[3] = {attributes[0], attributes[1], attributes[2]};
        int32_t count = 3;
        EXPECT_EQ(readme.get()->getEAEntries(0, &count, asked), c.answer) << c.secondLength;
        EXPECT_EQ(count, c.count) << c.secondLength;
        uint32_t type = 0;
        EXPECT_EQ(attributes[0]->attrType(&type), 0);
        EXPECT_EQ(type, 1u);
        uint8_t data[100] = {};
        uint32_t got = 0;
        EXPECT_EQ(attributes[0]->read(data, 100, &got), 0);
        EXPECT_EQ(got, 20u);
        EXPECT_EQ(0, std::memcmp(data + 4, "character set...", 16));
        // A second call continues after the first: nothing more (or the same failure).
        if (c.answer == 0) {
            count = 1;
            EXPECT_EQ(readme.get()->getEAEntries(1, &count, asked), 0);
            EXPECT_EQ(count, 0);
        }
        for (UDF_EXT_ATTR* attribute : attributes) FsReleaseObject(attribute);
    }
}

// An attribute of type 1 with 15 variable bytes: 17 + 15 rounded to 32, 20 bytes after the header.
TEST(UdfExtAttr, ReadIsCutToTheDataLength) {
    std::vector<uint8_t> attribute(32, 0);
    attribute[0] = 1;  // type
    attribute[4] = 1;  // subtype
    attribute[8] = 32; // attribute length
    attribute[12] = 15;
    for (int i = 16; i < 32; ++i) attribute[i] = static_cast<uint8_t>(i);
    UDF_EXT_ATTR* raw = new UDF_EXT_ATTR();
    raw->addReference();
    const std::unique_ptr<UDF_EXT_ATTR, void (*)(UDF_EXT_ATTR*)> release(raw, FsReleaseObject<UDF_EXT_ATTR>);
    ASSERT_EQ(raw->setBytes(attribute.data(), 32), 0);
    uint32_t length = 0, type = 0;
    ASSERT_EQ(raw->attrDataLength(&length), 0);
    EXPECT_EQ(length, 20u);
    ASSERT_EQ(raw->attrType(&type), 0);
    EXPECT_EQ(type, 1u);
    uint8_t buffer[100] = {};
    uint32_t count = 0;
    ASSERT_EQ(raw->read(buffer, 100, &count), 0);
    EXPECT_EQ(count, 20u);
    EXPECT_EQ(0, std::memcmp(buffer, attribute.data() + 12, 20));
}

} // namespace readersoutside

// ---- Full paths of entries walked up to the root

namespace readersoutside {

// Units in the medium's byte order (Joliet texts) as host text; the names here are ASCII.
std::string StoredUnitsToText(const char16_t* units) {
    std::string text;
    for (; *units != u'\0'; ++units) {
        uint8_t bytes[2];
        std::memcpy(bytes, units, 2);
        text.push_back(static_cast<char>((bytes[0] << 8) | bytes[1]));
    }
    return text;
}

// The paths isoinfo lists (without "." and "..", file versions dropped), each as its steps.
std::vector<std::vector<std::string>> IsoinfoPaths(const std::string& output) {
    std::vector<std::vector<std::string>> paths;
    std::istringstream lines(output);
    std::vector<std::string> folder;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Directory listing of ", 0) == 0) {
            folder.clear();
            std::istringstream steps(line.substr(21));
            for (std::string step; std::getline(steps, step, '/');)
                if (!step.empty()) folder.push_back(step);
            continue;
        }
        const std::string::size_type close = line.find(']');
        if (line.find('[') == std::string::npos || close == std::string::npos) continue;
        std::string name = line.substr(close + 3);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        if (name.size() > 2 && name.compare(name.size() - 2, 2, ";1") == 0) name.resize(name.size() - 2);
        if (name == "." || name == "..") continue;
        paths.push_back(folder);
        paths.back().push_back(name);
    }
    return paths;
}

// The volume name, then the steps (each cut to `stepLimit` characters), the 32 nearest the entry
// when there are more, joined by backslashes.
std::string ExpectedPath(const std::string& volumeName, const std::vector<std::string>& steps,
                         std::size_t stepLimit) {
    std::string path = volumeName;
    const std::size_t first = steps.size() > 32 ? steps.size() - 32 : 0;
    for (std::size_t i = first; i < steps.size(); ++i) path += "\\" + steps[i].substr(0, stepLimit);
    return path;
}

// Every entry below the root of a reader's tree, filled by getEntries of its folder.
template <class Entry> std::vector<FsHandle> AllEntries(BASE_VOLUME* volume) {
    std::vector<FsHandle> entries;
    WalkIsoTree<Entry>(
        volume, [](const std::string&) {},
        [&](const std::string&, int32_t index, FsHandle& child, bool) {
            if (index >= 2) entries.push_back(child);
            return std::string(); // paths are not used here
        });
    return entries;
}

std::string MakeImage(const Scratch& scratch, const std::string& options, const std::string& name) {
    int status = -1;
    const std::string image = scratch / name;
    outsidetool::Run("genisoimage -quiet " + options + " -V VOL -o '" + image + "' '" + (scratch / "src") +
                         "' 2>&1",
                     &status);
    EXPECT_EQ(status, 0);
    return image;
}

// A flavour that makes the readers' entries, so that the path walk can make the parents it meets.
template <class Entry> class ReaderEntryFlavour final : public BaseFileSystem {
public:
    BASE_VOLUME* openVolume(rt_stream*) override { return nullptr; }
    BASE_VOLUME* createVolume(char) override { return nullptr; }
    BASE_VOLUME* createVolume() override { return nullptr; }
    BASE_DIR_ENTRY* createDirEntry() override { return new Entry(); }
    BASE_EXT_ATTR* createExtAttr() override { return nullptr; }
};

// Registers the reader flavours at types 6 and 15 for one test; the earlier ones are put back.
class ReaderFlavours {
public:
    ReaderFlavours() : plainBefore_(findFileSystem(6)), jolietBefore_(findFileSystem(15)) {
        registerFileSystem(6, &plain_);
        registerFileSystem(15, &joliet_);
    }
    ReaderFlavours(const ReaderFlavours&) = delete;
    ReaderFlavours& operator=(const ReaderFlavours&) = delete;
    ~ReaderFlavours() {
        registerFileSystem(6, plainBefore_);
        registerFileSystem(15, jolietBefore_);
    }

private:
    BaseFileSystem* plainBefore_;
    BaseFileSystem* jolietBefore_;
    ReaderEntryFlavour<DVD_DIR_ENTRY> plain_;
    ReaderEntryFlavour<JOLIET_DIR_ENTRY> joliet_;
};

// Tests of the walk up to the root: the tools they use, a scratch folder, and the reader flavours
// registered for the walk's parents.
class IsoPathWalk : public testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"genisoimage", "isoinfo"})
            ASSERT_TRUE(outsidetool::OnPath(tool)) << tool << " is missing (scripts/packages.txt)";
    }

    Scratch scratch;
    ReaderFlavours flavours;
};

// The walk up from a Joliet entry fails with `code`: no parent, and an empty path.
void ExpectNoWayUp(BASE_DIR_ENTRY* entry, int32_t code) {
    entry->setQuiet(true);
    FsHandle parent(0, new JOLIET_DIR_ENTRY());
    EXPECT_EQ(entry->getParent(parent.get()), code);
    char16_t path[256];
    EXPECT_EQ(entry->getPathW(256, path), code);
    EXPECT_EQ(path[0], u'\0');
}

// The narrow name of a Joliet entry's parent.
std::string ParentName(BASE_DIR_ENTRY* entry) {
    FsHandle parent(0, new JOLIET_DIR_ENTRY());
    EXPECT_EQ(entry->getParent(parent.get()), 0);
    char name[256] = {};
    EXPECT_EQ(parent.get()->getName(name, sizeof name), 0);
    return name;
}

// Nested folders, a chain of 34 levels and files at several depths.
void MakeNestedTree(const std::string& root) {
    WriteFile(root + "/top.txt", "t");
    WriteFile(root + "/alpha/beta/gamma/deep.txt", "d");
    WriteFile(root + "/alpha/other/x.txt", "x");
    std::string chain = root;
    for (int level = 1; level <= 34; ++level) chain += (level < 10 ? "/d0" : "/d") + std::to_string(level);
    WriteFile(chain + "/leaf.txt", "leaf");
}

// Joliet paths of entries listed by getEntries at every depth equal isoinfo's paths; an entry more
// than 32 levels down keeps its 32 nearest names. The plain view's narrow path takes the same walk
// and fails past 32 levels.
TEST_F(IsoPathWalk, PathsOfNestedEntriesMatchIsoinfo) {
    MakeNestedTree(scratch / "src");
    const std::string image = MakeImage(scratch, "-J -D", "nested.iso");
    const auto jolietPaths = IsoinfoPaths(outsidetool::Run("isoinfo -J -l -i '" + image + "'"));
    const auto plainPaths = IsoinfoPaths(outsidetool::Run("isoinfo -l -i '" + image + "'"));
    ASSERT_EQ(jolietPaths.size(), 42u); // 38 folders, 4 files
    ASSERT_EQ(plainPaths.size(), 42u);

    ReaderImage<DVD_VOLUME> plainImage(image);
    ReaderImage<JOLIET_VOLUME> jolietImage(image);
    ASSERT_EQ(plainImage.mount(), 0);
    ASSERT_EQ(jolietImage.mount(), 0);
    DVD_VOLUME* plain = plainImage.get();
    JOLIET_VOLUME* joliet = jolietImage.get();
    char16_t volumeUnits[64] = {};
    ASSERT_EQ(joliet->getNameW(volumeUnits, 64), 0);
    const std::string jolietVolume = StoredUnitsToText(volumeUnits);

    std::multiset<std::string> expected, walked;
    for (const auto& steps : jolietPaths) expected.insert(ExpectedPath(jolietVolume, steps, 64));
    for (FsHandle& entry : AllEntries<JOLIET_DIR_ENTRY>(joliet)) {
        char16_t path[1024];
        ASSERT_EQ(entry.get()->getPathW(1024, path), 0);
        walked.insert(StoredUnitsToText(path));
        uint32_t length = 0;
        ASSERT_EQ(entry.get()->getPathLengthW(&length), 0);
        EXPECT_EQ(length, std::char_traits<char16_t>::length(path));
    }
    EXPECT_EQ(walked, expected);
    // The cut by hand: the folder 33 levels down and the file 35 levels down.
    std::string from02 = jolietVolume, from04 = jolietVolume;
    for (int level = 2; level <= 33; ++level) from02 += (level < 10 ? "\\d0" : "\\d") + std::to_string(level);
    for (int level = 4; level <= 34; ++level) from04 += (level < 10 ? "\\d0" : "\\d") + std::to_string(level);
    EXPECT_EQ(walked.count(from02), 1u) << from02;
    EXPECT_EQ(walked.count(from04 + "\\leaf.txt"), 1u) << from04;

    // The plain view: identifiers padded with spaces to 32 bytes; past 32 levels -16021.
    const std::string plainVolume = "VOL" + std::string(29, ' ');
    std::multiset<std::string> plainExpected, plainWalked;
    for (const auto& steps : plainPaths)
        if (steps.size() <= 32) plainExpected.insert(ExpectedPath(plainVolume, steps, 255));
    int tooDeep = 0;
    for (FsHandle& entry : AllEntries<DVD_DIR_ENTRY>(plain)) {
        char path[1024];
        const int32_t rc = fstest::Silently([&] { return entry.get()->getPath(1024, path); });
        if (rc == kFsNameTooLong) {
            EXPECT_STREQ(path, "");
            ++tooDeep;
            continue;
        }
        ASSERT_EQ(rc, 0);
        plainWalked.insert(path);
    }
    EXPECT_EQ(plainWalked, plainExpected);
    EXPECT_EQ(tooDeep, 3); // D33, D34 and LEAF.TXT
}

// Joliet names past 64 units are cut in the path; the path length is measured in 256 units; a
// small buffer keeps capacity - 1 units and ends with a zero unit.
TEST_F(IsoPathWalk, LongJolietNamesAndCapacity) {
    std::string folder = scratch / "src";
    for (const char letter : {'a', 'b', 'c', 'd'}) folder += "/" + std::string(100, letter);
    WriteFile(folder + "/file.txt", "f");
    const std::string image = MakeImage(scratch, "-J -joliet-long", "long.iso");
    const auto paths = IsoinfoPaths(outsidetool::Run("isoinfo -J -l -i '" + image + "'"));
    ASSERT_EQ(paths.size(), 5u);
    ASSERT_EQ(paths.back().size(), 5u);
    ASSERT_EQ(paths.back()[0], std::string(100, 'a')) << "isoinfo shows the whole long name";

    ReaderImage<JOLIET_VOLUME> jolietImage(image);
    ASSERT_EQ(jolietImage.mount(), 0);
    JOLIET_VOLUME* joliet = jolietImage.get();
    char16_t volumeUnits[64] = {};
    ASSERT_EQ(joliet->getNameW(volumeUnits, 64), 0);
    const std::string volumeName = StoredUnitsToText(volumeUnits);

    std::vector<FsHandle> entries = AllEntries<JOLIET_DIR_ENTRY>(joliet);
    ASSERT_EQ(entries.size(), 5u);
    FsHandle& leaf = entries.back();
    const std::string whole = ExpectedPath(volumeName, paths.back(), 64);
    ASSERT_GT(whole.size(), 255u);
    char16_t path[1024];
    ASSERT_EQ(leaf.get()->getPathW(1024, path), 0);
    EXPECT_EQ(StoredUnitsToText(path), whole);
    uint32_t length = 0;
    ASSERT_EQ(leaf.get()->getPathLengthW(&length), 0);
    EXPECT_EQ(length, 255u);
    // The separator is stored as 00 5C, like the names' units.
    const std::size_t separatorAt = volumeName.size();
    uint8_t separator[2];
    std::memcpy(separator, path + separatorAt, 2);
    EXPECT_EQ(separator[0], 0x00);
    EXPECT_EQ(separator[1], 0x5C);

    struct CapacityCase {
        uint32_t capacity;
        std::size_t kept;
    };
    for (const CapacityCase row : {CapacityCase{1, 0}, CapacityCase{2, 1}, CapacityCase{6, 5}}) {
        char16_t small[8];
        std::fill(std::begin(small), std::end(small), u'\x7777');
        ASSERT_EQ(leaf.get()->getPathW(row.capacity, small), 0) << row.capacity;
        EXPECT_EQ(StoredUnitsToText(small), whole.substr(0, row.kept)) << row.capacity;
        EXPECT_EQ(small[row.capacity], u'\x7777') << "nothing written past the capacity";
    }
}

// The walk up from entries whose folder is not known, and from the root.
TEST_F(IsoPathWalk, ParentOfRootAndOfUnlistedFile) {
    WriteFile(scratch / "src/sub/f.txt", "f");
    WriteFile(scratch / "src/sub/g.txt", "g");
    const std::string image = MakeImage(scratch, "-J", "small.iso");
    ReaderImage<JOLIET_VOLUME> jolietImage(image);
    ASSERT_EQ(jolietImage.mount(), 0);
    JOLIET_VOLUME* joliet = jolietImage.get();
    FsHandle root(0, new JOLIET_DIR_ENTRY());
    ASSERT_EQ(joliet->getRootDir(root.get()), 0);
    char16_t volumeUnits[64] = {};
    ASSERT_EQ(joliet->getNameW(volumeUnits, 64), 0);
    char16_t path[256];
    ASSERT_EQ(root.get()->getPathW(256, path), 0);
    EXPECT_EQ(StoredUnitsToText(path), StoredUnitsToText(volumeUnits))
        << "the root's path is the volume name";
    FsHandle up(0, new JOLIET_DIR_ENTRY());
    ASSERT_EQ(root.get()->getParent(up.get()), 0);
    bool isRoot = false;
    ASSERT_EQ(up.get()->isRoot(&isRoot), 0);
    EXPECT_TRUE(isRoot) << "the root's parent is the root";

    // A file filled by identifier (its record's position), not by its folder's listing, has no
    // known folder.
    FsHandle sub(0, new JOLIET_DIR_ENTRY()), listed(0, new JOLIET_DIR_ENTRY());
    ASSERT_EQ(root.get()->lookupw(u"\x7300\x7500\x6200", sub.get()), 0); // "sub" in stored order
    ASSERT_EQ(sub.get()->lookup("f.txt", listed.get(), 0), 0);
    int32_t fileID = 0;
    ASSERT_EQ(listed.get()->getDirID(&fileID), 0);
    FsHandle byID(0, new JOLIET_DIR_ENTRY());
    ASSERT_EQ(joliet->getDirEntry(fileID, byID.get()), 0);
    ExpectNoWayUp(byID.get(), kFsFileNotFound);
    EXPECT_EQ(ParentName(listed.get()), "sub");
}

// A folder whose ".." record names a folder that does not list it: the walk up from a file in it
// answers -16012 and leaves the path empty; nothing is read past the image.
TEST_F(IsoPathWalk, ParentThatDoesNotListTheFolder) {
    WriteFile(scratch / "src/sub/f.txt", "f");
    WriteFile(scratch / "src/other/o.txt", "o");
    const std::string image = MakeImage(scratch, "-J", "garbled.iso");
    uint32_t subExtent = 0, otherExtent = 0;
    {
        ReaderImage<JOLIET_VOLUME> joliet(image);
        ASSERT_EQ(joliet.mount(), 0);
        FsHandle root(0, new JOLIET_DIR_ENTRY()), sub(0, new JOLIET_DIR_ENTRY()),
            other(0, new JOLIET_DIR_ENTRY());
        ASSERT_EQ(joliet->getRootDir(root.get()), 0);
        ASSERT_EQ(root.get()->lookup("sub", sub.get(), 1), 0);
        ASSERT_EQ(root.get()->lookup("other", other.get(), 1), 0);
        subExtent = byteorder::GetBE32(static_cast<JOLIET_DIR_ENTRY*>(sub.get())->getRecord() + 6);
        otherExtent = byteorder::GetBE32(static_cast<JOLIET_DIR_ENTRY*>(other.get())->getRecord() + 6);
    }
    // Both copies of the ".." extent (little-endian at 2, big-endian at 6) now name "other".
    std::string bytes = Bytes(image);
    const std::size_t dotDot =
        std::size_t{subExtent} * 2048 + static_cast<uint8_t>(bytes[std::size_t{subExtent} * 2048]);
    for (int i = 0; i < 4; ++i) {
        bytes[dotDot + 2 + i] = static_cast<char>(otherExtent >> (8 * i));
        bytes[dotDot + 6 + i] = static_cast<char>(otherExtent >> (8 * (3 - i)));
    }
    const std::string garbled = scratch / "garbled-copy.iso";
    WriteFile(garbled, bytes);

    ReaderImage<JOLIET_VOLUME> joliet(garbled);
    ASSERT_EQ(joliet.mount(), 0);
    FsHandle root(0, new JOLIET_DIR_ENTRY()), sub(0, new JOLIET_DIR_ENTRY()), leaf(0, new JOLIET_DIR_ENTRY());
    ASSERT_EQ(joliet->getRootDir(root.get()), 0);
    ASSERT_EQ(root.get()->lookup("sub", sub.get(), 1), 0);
    ASSERT_EQ(sub.get()->lookup("f.txt", leaf.get(), 1), 0);
    ExpectNoWayUp(leaf.get(), kFsDirectoryGarbled);
    // The folder itself goes up to the folder its ".." names, which the root lists.
    EXPECT_EQ(ParentName(sub.get()), "other");
}

} // namespace readersoutside
