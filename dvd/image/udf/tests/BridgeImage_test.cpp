// The bridge image builder: legal names, folder order and protection marks; the ISO 9660 and Joliet
// bytes; the sector map of ISO-only, Joliet and UDF images; generated streams and sector headers; and
// whole images read back by udfinfo, udfclient, 7z, isoinfo, isovfy and xorriso.
#include <dvdread/dvd_reader.h>
#include <dvdread/dvd_udf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ios>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "dvd/files/FileError.h"
#include "dvd/files/api/fsapi/FsRegistry.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/image/DirEntryInfo.h"
#include "dvd/image/StreamLocator.h"
#include "dvd/image/tests/VolumeReadBack.h"
#include "dvd/image/udf/ImageFileSystems.h"
#include "dvd/image/udf/UDFBuilder.h"
#include "dvd/image/udf/tests/BridgeOutside.h"
#include "dvd/image/udf/tests/UdfFieldsTestSupport.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/platform/base/streams/CountedPtr.h"
#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/platform/base/system/Clock.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/platform/io/Status.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageInfoEditors.h"
#include "dvd/schemas/image/ImageOptions.h"
#include "dvd/schemas/image/ImageSchemas.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32/files/Drives.h"

namespace {

constexpr uint32_t kBridgeSector = 2048;
// 2021-10-28 14:30:00, one hour east of Greenwich.
const char kBridgeDate[] = "2021102814300000+04";

uint32_t BridgeLE32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}
uint32_t BridgeBE32(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}
uint16_t BridgeLE16(const std::vector<uint8_t>& b, size_t at) {
    return uint16_t(b[at] | (b[at + 1] << 8));
}
std::string BridgeText(const std::vector<uint8_t>& b, size_t at, size_t n) {
    return std::string(b.begin() + int64_t(at), b.begin() + int64_t(at + n));
}

// Deterministic content of a file.
std::vector<uint8_t> BridgeContent(uint32_t seed, size_t size) {
    std::vector<uint8_t> bytes(size);
    uint32_t state = seed * 2654435761u + 1;
    for (uint8_t& b : bytes) {
        state = state * 1103515245u + 12345u;
        b = uint8_t(state >> 16);
    }
    return bytes;
}

// Generated files: the locator answers a memory stream of the registered bytes per entry name
// (and data with sector headers under "name:headed").
class BridgeLocator : public Image::StreamLocator {
public:
    void GetStream(CountedPtr<rt_stream>& out, Image::DirEntry& entry, uint32_t value, bool flag) override {
        std::string name;
        entry.GetName(&name);
        calls.push_back(name + (value != 0 ? ":headed" : "") + (flag ? ":resource" : ""));
        const auto found = streams.find(name);
        if (found == streams.end()) return;
        out = CountedPtr<rt_stream>(new MemoryStream(found->second));
    }
    std::map<std::string, std::vector<uint8_t>> streams;
    std::vector<std::string> calls;
};

// A directory tree of its own document, a project whose image script gives the options, and source
// files on drive T:.
class BridgeImage : public filespectest::FileSpecDrive {
protected:
    BridgeImage() {
        roottest::EnsurePrototypes();
        Image::RegisterDirEntryPrototypes();
        SetImageLayoutPauseForTesting([](uint32_t) {});
        project = DREditor(projectRoot->AsMultiNode(), AVUndoAccessor());
        script = project.GetImageScript();
        script.GetOptions(options);
        options.SetProjectType(static_cast<eProjectType>(0));
        options.SetBuildJoliet(true);
        options.SetBuildUdf(true);
        options.SetVolumeId(u"BRIDGE_TEST");
        top.SetName("BRIDGE");
        top.SetNamew(u"BRIDGE");
        top.SetIsDirectory(true);
        top.SetRecordingDate(kBridgeDate);
    }
    void SetUp() override {
        FileSpecDrive::SetUp();
        std::filesystem::create_directories(Host() / "src");
    }
    ~BridgeImage() override { SetImageLayoutPauseForTesting(nullptr); }

    Image::DirEntry Folder(Image::DirEntry& parent, const std::string& name) {
        Image::DirEntry entry = parent.GetEntries().AppendNew();
        entry.SetName(name);
        entry.SetNamew(Utf8ToWide(name));
        entry.SetIsDirectory(true);
        entry.SetRecordingDate(kBridgeDate);
        return entry;
    }
    // A plain file whose bytes lie in a source file of drive T:.
    Image::DirEntry File(Image::DirEntry& parent, const std::string& name,
                         const std::vector<uint8_t>& bytes) {
        const std::string source = "f" + std::to_string(++sources_);
        std::ofstream(Host() / "src" / source, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        Image::DirEntry entry = parent.GetEntries().AppendNew();
        entry.SetName(name);
        entry.SetNamew(Utf8ToWide(name));
        entry.SetRawSize(bytes.size());
        entry.SetPathname("T:\\src\\" + source);
        entry.SetRecordingDate(kBridgeDate);
        return entry;
    }
    // A generated file: its bytes come from the locator.
    Image::DirEntry Stream(Image::DirEntry& parent, const std::string& name,
                           const std::vector<uint8_t>& bytes) {
        Image::DirEntry entry = parent.GetEntries().AppendNew();
        entry.SetName(name);
        entry.SetNamew(Utf8ToWide(name));
        entry.SetRawSize(bytes.size());
        entry.SetIsStream(true);
        entry.SetRecordingDate(kBridgeDate);
        locator.streams[name] = bytes;
        return entry;
    }
    // Lays out and writes the image into memory.
    std::vector<uint8_t> Build(UDFBuilder& builder) {
        EXPECT_EQ(builder.layoutImage(top, script), 0);
        MemoryStream out;
        builder.writeImage(top, &out);
        return out.Data();
    }
    Image::ImageInfo Info() {
        Image::ImageInfo info;
        script.GetInfo(info);
        return info;
    }
    std::string Save(const std::vector<uint8_t>& image, const std::string& name) {
        const std::filesystem::path path = Host() / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        return path.string();
    }

    udftest::ScopedTimeZone zone{"UTC0"};
    NodePtr projectRoot = roottest::ParseTree("DR = { }");
    DREditor project;
    Image::ImageScript script;
    Image::ImageOptions options;
    NodePtr root{new AVTree(InternName("DirEntry"))};
    Image::DirEntry top{EditorLocator{root->AsMultiNode(), root->AsMultiNode(), AVUndoAccessor(), nullptr}};
    BridgeLocator locator;
    uint32_t sources_ = 0;
};

std::vector<uint8_t> SectorAt(const std::vector<uint8_t>& image, uint64_t sector,
                              uint32_t size = kBridgeSector) {
    if ((sector + 1) * size > image.size()) return std::vector<uint8_t>(size, 0xEE);
    return std::vector<uint8_t>(image.begin() + int64_t(sector * size),
                                image.begin() + int64_t((sector + 1) * size));
}

bool AllZero(const std::vector<uint8_t>& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}

// A status object that records what reaches it.
class BridgeStatus : public TesmarStatus {
public:
    void SetMessageText(const std::string& text) override {
        texts.push_back(text);
        TesmarStatus::SetMessageText(text);
    }
    void SetProgress(int64_t progress) override {
        progress_.push_back(progress);
        TesmarStatus::SetProgress(progress);
    }
    void CheckCancel() override {
        if (cancel) throw KV_X(kDomainDVD, kErrUserCancel);
    }
    std::vector<std::string> texts;
    std::vector<int64_t> progress_;
    bool cancel = false;
};

TEST(BridgeBuilder, TheConstructorPutsTheReadersIntoTheTableAndTheStatusGetsTheReports) {
    registerFileSystem(kVolumeTypeUdf, nullptr);
    registerFileSystem(kVolumeTypeJoliet, nullptr);
    registerFileSystem(kVolumeTypeDvdHfsFile, nullptr);
    BridgeStatus status;
    UDFBuilder builder(&status, nullptr);
    EXPECT_EQ(findFileSystem(kVolumeTypeDvdHfsFile), &GetDvdFileSystem());
    EXPECT_EQ(findFileSystem(kVolumeTypeUdf), &GetUdfFileSystem());
    EXPECT_EQ(findFileSystem(kVolumeTypeJoliet), &GetJolietFileSystem());
    builder.setMessageText("one");
    builder.reportProgress(5000);
    EXPECT_EQ(status.texts, std::vector<std::string>{"one"});
    EXPECT_EQ(status.progress_, std::vector<int64_t>{5000});
    EXPECT_NO_THROW(builder.checkCancel());
    status.cancel = true;
    EXPECT_EQ(filespectest::RaisedBy([&] { builder.checkCancel(); }), "KV_X DVer -19012");
    // Without a status object nothing happens.
    UDFBuilder quiet;
    EXPECT_NO_THROW(quiet.checkCancel());
    quiet.reportProgress(1);
}

// ---- Names

TEST(BridgeNames, IsoJolietAndUdfNamesFollowTheirRules) {
    UDFBuilder builder;
    struct Row {
        std::string name;
        std::vector<std::string> taken;
        std::string iso;
    };
    const Row rows[] = {
        {"readme", {}, "README"},
        {".profile", {}, "_.PRO"},
        {"a.b.c", {}, "A_B.C"},
        {"LongFileName1.txt", {}, "LONGFILE.TXT"},
        {"LongFileName2.txt", {"LONGFILE.TXT"}, "LONGFI~1.TXT"},
        {"Pictures2003", {}, "PICTURES"},
        {"Pictures2004", {"PICTURES"}, "PICTUR~1"},
        {"x.mpeg;2", {}, "X.MPE"},
        {"d\xC3\xA9j\xC3\xA0 vu.txt", {}, "D__J___V.TXT"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const UDFBuilder::NarrowNameSet used(row.taken.begin(), row.taken.end());
        std::string name = row.name;
        ASSERT_TRUE(builder.makeIsoName(name, used));
        EXPECT_EQ(name, row.iso);
    }

    // Every suffix from ~1 to ~65533 taken: no name is left.
    UDFBuilder::NarrowNameSet full{"NAME.TXT"};
    for (int i = 1; i <= 65533; ++i) {
        const std::string suffix = "~" + std::to_string(i);
        full.insert(std::string("NAME").substr(0, 8 - suffix.size()) + suffix + ".TXT");
    }
    std::string exhausted = "name.txt";
    EXPECT_FALSE(builder.makeIsoName(exhausted, full));
    full.erase("NA~65533.TXT");
    exhausted = "name.txt";
    EXPECT_TRUE(builder.makeIsoName(exhausted, full));
    EXPECT_EQ(exhausted, "NA~65533.TXT");

    // Joliet: 103 characters at most (a file record of 33 + 206 + 4 + 1 + 6 = 250 bytes), reserved
    // characters become '_'.
    std::u16string longName(104, u'j');
    ASSERT_TRUE(UDFBuilder::makeJolietName(longName, {}));
    EXPECT_EQ(longName, std::u16string(101, u'j') + u"~1");
    std::u16string taken(110, u'j');
    ASSERT_TRUE(UDFBuilder::makeJolietName(taken, {std::u16string(101, u'j') + u"~1"}));
    EXPECT_EQ(taken, std::u16string(101, u'j') + u"~2");
    std::u16string longest(103, u'j');
    ASSERT_TRUE(UDFBuilder::makeJolietName(longest, {}));
    EXPECT_EQ(longest, std::u16string(103, u'j'));
    std::u16string reserved = u"a*b/c:d;e?f\\g\x01.txt";
    ASSERT_TRUE(UDFBuilder::makeJolietName(reserved, {}));
    EXPECT_EQ(reserved, u"a_b_c_d_e_f_g_.txt");
    // Names the replacement makes equal get a distinct suffix before the extension, the first free.
    std::u16string semicolon = u"semi;colon.txt";
    ASSERT_TRUE(UDFBuilder::makeJolietName(semicolon, {u"semi_colon.txt", u"semi_colon~1.txt"}));
    EXPECT_EQ(semicolon, u"semi_colon~2.txt");
    std::u16string bare = u"same";
    ASSERT_TRUE(UDFBuilder::makeJolietName(bare, {u"same"}));
    EXPECT_EQ(bare, u"same~1");
    std::u16string longest103 = std::u16string(99, u'k') + u".txt";
    ASSERT_TRUE(UDFBuilder::makeJolietName(longest103, {longest103}));
    EXPECT_EQ(longest103, std::u16string(97, u'k') + u"~1.txt");

    // UDF: byte-order marks are dropped; 128 characters at most.
    std::u16string marks = u"\uFEFF\uFFFE\uFEFF";
    ASSERT_TRUE(UDFBuilder::makeUdfName(marks, {}));
    EXPECT_TRUE(marks.empty());
    std::u16string udfLong(129, u'u');
    ASSERT_TRUE(UDFBuilder::makeUdfName(udfLong, {}));
    EXPECT_EQ(udfLong, std::u16string(126, u'u') + u"~1");
    // A character above U+00FF stores the name in 16 bits: 127 characters fill the 255-byte identifier.
    struct WideRow {
        std::u16string name;
        std::set<std::u16string> taken;
        std::u16string udf;
    };
    const std::u16string zhe(1, u'\u0416');
    const WideRow wideRows[] = {
        {zhe + std::u16string(126, u'w'), {}, zhe + std::u16string(126, u'w')},
        {zhe + std::u16string(127, u'w'), {}, zhe + std::u16string(124, u'w') + u"~1"},
        {zhe + std::u16string(127, u'w'),
         {zhe + std::u16string(124, u'w') + u"~1"},
         zhe + std::u16string(124, u'w') + u"~2"},
        {std::u16string(127, u'\u00E9') + u"x", {}, std::u16string(127, u'\u00E9') + u"x"},
    };
    for (const WideRow& row : wideRows) {
        std::u16string name = row.name;
        ASSERT_TRUE(UDFBuilder::makeUdfName(name, row.taken));
        EXPECT_EQ(name, row.udf) << row.name.size();
    }
}

// Same-stem names of one folder take ~1, ~2, ... in tree order, as a search from ~1 for each would
// give them; a second folder starts again at ~1.
TEST_F(BridgeImage, SameStemNamesTakeTheNextSuffixInEachFolder) {
    Image::DirEntry one = Folder(top, "One");
    Image::DirEntry two = Folder(top, "Two");
    for (Image::DirEntry* folder : {&one, &two})
        for (int i = 0; i < 300; ++i) File(*folder, "Holiday picture " + std::to_string(i) + ".jpg", {});
    // Names of another stem whose suffixed forms meet the sequence: they pass over the taken ones.
    File(one, "Holidays.jpg", {});
    File(one, "Holidays two.jpg", {});
    UDFBuilder builder;
    builder.makeLegalNamesOfTree(top);
    for (Image::DirEntry* folder : {&one, &two}) {
        std::set<std::string> names;
        Image::DirEntryArray entries = folder->GetEntries();
        for (uint32_t i = 0; i < 300; ++i) {
            const std::string iso = entries.GetEntry(i).GetNameIso9660();
            const std::string number = std::to_string(i);
            const std::string expected =
                i == 0 ? "HOLIDAY_.JPG"
                       : std::string("HOLIDAY_").substr(0, 7 - number.size()) + "~" + number + ".JPG";
            EXPECT_EQ(iso, expected) << i;
            names.insert(iso);
        }
        EXPECT_EQ(names.size(), 300u);
    }
    EXPECT_EQ(one.GetEntries().GetEntry(300).GetNameIso9660(), "HOLIDAYS.JPG");
    EXPECT_EQ(one.GetEntries().GetEntry(301).GetNameIso9660(), "HOLI~300.JPG");
}

// A folder is put in byte order of "name", equal names keeping their order, as the exchange of
// neighbours would leave them; each entry stays the same node (its other fields and its lookup by
// node name go with it), and a sub-folder is sorted too.
TEST_F(BridgeImage, SortingGivesTheStableByteOrderOfNames) {
    Image::DirEntry folder = Folder(top, "Pictures");
    Image::DirEntry inner = Folder(folder, "inner");
    std::vector<std::string> names;
    for (int i = 0; i < 500; ++i)
        names.push_back("Holiday picture " + std::to_string((i * 7919) % 500) + ".jpg");
    names.insert(names.end(), {"Holiday picture 3.jpg", "holiday", "Holiday picture 3.jpg", "A"});
    std::vector<std::string> nodes;
    for (size_t i = 0; i < names.size(); ++i) {
        Image::DirEntry entry = folder.GetEntries().AppendNew();
        entry.SetName(names[i]);
        entry.SetRawSize(i);
        nodes.push_back(entry.GetName());
    }
    for (const char* name : {"b", "a", "c"}) inner.GetEntries().AppendNew().SetName(name);
    std::vector<uint64_t> expected(names.size() + 1);
    for (size_t i = 0; i < expected.size(); ++i) expected[i] = i;
    names.insert(names.begin(), "inner"); // the sub-folder is the folder's first entry
    std::stable_sort(expected.begin(), expected.end(),
                     [&](uint64_t a, uint64_t b) { return names[a] < names[b]; });

    UDFBuilder builder;
    EXPECT_EQ(builder.sortDirectory(top, true), 0);
    Image::DirEntryArray entries = folder.GetEntries();
    ASSERT_EQ(entries.GetCount(), expected.size());
    for (uint32_t i = 0; i < entries.GetCount(); ++i) {
        std::string name;
        entries.GetEntry(i).GetName(&name);
        EXPECT_EQ(name, names[expected[i]]) << i;
        if (expected[i] != 0) {
            EXPECT_EQ(entries.GetEntry(i).GetRawSize(), expected[i] - 1) << i;
        }
    }
    for (size_t i = 0; i < nodes.size(); ++i) EXPECT_EQ(entries.Find(nodes[i]).GetRawSize(), i) << nodes[i];
    std::string innerOrder;
    for (uint32_t i = 0; i < 3; ++i) {
        std::string name;
        inner.GetEntries().GetEntry(i).GetName(&name);
        innerOrder += name;
    }
    EXPECT_EQ(innerOrder, "abc");
}

TEST(BridgeNames, TitleSetNumbersAndProtectionBytes) {
    const std::pair<std::string, int> names[] = {
        {"VTS_07_1.VOB", 7}, {"ATS_12_3.AOB", 12}, {"VTS_01_0.BUP", 1}, {"VTS_99_0.IFO", 99},
        {"VTS_01_1.DAT", 0}, {"VTS_1_1.VOB", 0},   {"XTS_01_1.VOB", 0}, {"VTS_0A_1.VOB", 0},
    };
    for (const auto& [name, number] : names) EXPECT_EQ(UDFBuilder::titleSetNumberOf(name), number) << name;
}

TEST_F(BridgeImage, NamingSortingAndMarksPrepareTheTree) {
    Image::DirEntry video = Folder(top, "VIDEO_TS");
    File(video, "VTS_01_1.VOB", {});
    File(video, "VIDEO_TS.IFO", {});
    Image::DirEntry extra = Folder(video, "EXTRA");
    File(extra, "inner.bin", {});
    File(top, "b.txt", {});
    File(top, "LongFileName2.txt", {});
    File(top, "LongFileName1.txt", {});
    File(top, "A.txt", {});
    Image::ImageAdditions additions;
    script.GetAdditions(additions);
    Image::FileInfo record = additions.AppendNew();
    record.SetName("VTS_01_1.VOB");
    record.SetCgms(2);
    record.SetCssType(static_cast<Image::ProtectionSystemTypes>(1));

    UDFBuilder builder;
    builder.makeLegalNamesOfTree(top);
    EXPECT_EQ(builder.sortDirectory(top, true), 0);
    builder.markProtectedFiles(top, script);

    // Byte order: upper case before lower case; each folder on its own.
    std::vector<std::string> order;
    Image::DirEntryArray entries = top.GetEntries();
    for (uint32_t i = 0; i < entries.GetCount(); ++i) order.push_back(entries.GetEntry(i).GetNameIso9660());
    EXPECT_EQ(order,
              (std::vector<std::string>{"A.TXT", "LONGFI~1.TXT", "LONGFILE.TXT", "VIDEO_TS", "B.TXT"}));
    Image::DirEntryArray videoEntries = video.GetEntries();
    std::string first;
    videoEntries.GetEntry(0).GetName(&first);
    EXPECT_EQ(first, "EXTRA");
    // The names were given before sorting: LongFileName2.txt came first.
    Image::DirEntry second;
    ASSERT_TRUE(top.LookupEntry("LongFileName2.txt", second, true));
    EXPECT_EQ(second.GetNameIso9660(), "LONGFILE.TXT");
    EXPECT_EQ(second.GetNameJoliet(), u"LongFileName2.txt");
    EXPECT_EQ(second.GetNameUdf(), u"LongFileName2.txt");

    // Marks: the folder and its entries; a sub-folder's files are not marked.
    EXPECT_TRUE(video.GetIsAV());
    EXPECT_TRUE(extra.GetIsAV());
    EXPECT_FALSE(extra.GetNeedsSectorHeader());
    Image::DirEntry inner;
    ASSERT_TRUE(extra.LookupEntry("inner.bin", inner, true));
    EXPECT_FALSE(inner.GetIsAV());
    Image::DirEntry vob;
    ASSERT_TRUE(video.LookupEntry("VTS_01_1.VOB", vob, true));
    EXPECT_TRUE(vob.GetNeedsSectorHeader());
    EXPECT_EQ(vob.GetCgms(), 2u);
    EXPECT_EQ(vob.GetProtectionSystemType(), 1u);
    EXPECT_EQ(UDFBuilder::cprMaiOf(vob), 0xA8);
    Image::DirEntry ifo;
    ASSERT_TRUE(video.LookupEntry("VIDEO_TS.IFO", ifo, true));
    EXPECT_TRUE(ifo.GetNeedsSectorHeader());
    EXPECT_EQ(ifo.GetProtectionSystemType(), 0u);
    EXPECT_EQ(UDFBuilder::cprMaiOf(ifo), 0x80);
    Image::DirEntry plain;
    ASSERT_TRUE(top.LookupEntry("b.txt", plain, true));
    EXPECT_FALSE(plain.GetIsAV());
}

// ---- ISO 9660 and Joliet bytes

TEST(BridgeIso, DatesIdentifiersAndFilters) {
    struct DateRow {
        std::string text;
        std::string digits;
        int8_t zone;
        std::vector<uint8_t> record;
    };
    const DateRow dates[] = {
        {"2021102814300000+04", "2021102814300000", 4, {121, 10, 28, 14, 30, 0, 4}},
        {"1999123123595999-14", "1999123123595999", -14, {99, 12, 31, 23, 59, 59, uint8_t(-14)}},
        {"2021102814300000+0", "0000000000000000", 0, {0, 0, 0, 0, 0, 0, 0}},
        {"", "0000000000000000", 0, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const DateRow& row : dates) {
        SCOPED_TRACE(row.text);
        uint8_t long17[17];
        UDFBuilder::isoDate17(long17, row.text);
        EXPECT_EQ(std::string(long17, long17 + 16), row.digits);
        EXPECT_EQ(int8_t(long17[16]), row.zone);
        uint8_t short7[7];
        UDFBuilder::isoDate7(short7, row.text);
        EXPECT_EQ(std::vector<uint8_t>(short7, short7 + 7), row.record);
    }
    EXPECT_EQ(UDFBuilder::filterDCharacters("ab,c;d-9", false), "AB_C_D_9");
    EXPECT_EQ(UDFBuilder::filterDCharacters("ab,c;d-9", true), "AB,C;D_9");
    EXPECT_EQ(UDFBuilder::filterACharacters("a b!\"#$%&'()*+,-./:;<=>?@[_"), "A B!\"__%&'()*+_-./:;<=>?___");
    EXPECT_EQ(UDFBuilder::defaultVolumeName(""), "DVDVOLUME");
    EXPECT_EQ(UDFBuilder::defaultVolumeName("___"), "DVDVOLUME");
    EXPECT_EQ(UDFBuilder::defaultVolumeName("_A_"), "_A_");
}

// ---- Sector maps

TEST_F(BridgeImage, AnIsoOnlyImageHasItsPathTablesAt18AndEndsWithAZeroSector) {
    options.SetBuildJoliet(false);
    options.SetBuildUdf(false);
    // Root directory at 20, EIGHTCHR's zero sector 21, SEVENCH from 22: 10 sectors end the data at
    // T = 32, 25 sectors at T = 47.
    for (const uint32_t sectors : {10u, 25u}) {
        SCOPED_TRACE(sectors);
        top.GetEntries().Clear();
        File(top, "SEVENCH", BridgeContent(1, sectors * kBridgeSector - 100));
        File(top, "EIGHTCHR", {});
        UDFBuilder builder;
        const std::vector<uint8_t> image = Build(builder);
        EXPECT_EQ(Info().GetTransferByteCount(), 48u * kBridgeSector);
        ASSERT_EQ(image.size(), 48u * kBridgeSector);
        EXPECT_TRUE(AllZero(std::vector<uint8_t>(image.begin(), image.begin() + 16 * kBridgeSector)));
        const std::vector<uint8_t> pvd = SectorAt(image, 16);
        EXPECT_EQ(pvd[0], 1);
        EXPECT_EQ(BridgeText(pvd, 1, 5), "CD001");
        EXPECT_EQ(BridgeText(pvd, 40, 32), "BRIDGE_TEST" + std::string(21, ' '));
        EXPECT_EQ(BridgeLE32(pvd, 80), 48u);
        EXPECT_EQ(BridgeBE32(pvd, 84), 48u);
        EXPECT_EQ(BridgeLE32(pvd, 132), 10u); // the root's record only
        EXPECT_EQ(BridgeLE32(pvd, 140), 18u);
        EXPECT_EQ(BridgeBE32(pvd, 148), 19u);
        EXPECT_EQ(BridgeLE32(pvd, 156 + 2), 20u); // root directory extent
        EXPECT_EQ(BridgeText(pvd, 574, 26), "TESMAR IMAGESCRIPT (NOREV)");
        EXPECT_EQ(pvd[881], 1);
        const std::vector<uint8_t> terminator = SectorAt(image, 17);
        EXPECT_EQ(terminator[0], 255);
        EXPECT_EQ(BridgeText(terminator, 1, 6), "CD001\x01");
        // Path tables: L at 18, M at 19.
        const std::vector<uint8_t> typeL = SectorAt(image, 18);
        const std::vector<uint8_t> typeM = SectorAt(image, 19);
        EXPECT_EQ(std::vector<uint8_t>(typeL.begin(), typeL.begin() + 10),
                  (std::vector<uint8_t>{1, 0, 20, 0, 0, 0, 1, 0, 0, 0}));
        EXPECT_EQ(std::vector<uint8_t>(typeM.begin(), typeM.begin() + 10),
                  (std::vector<uint8_t>{1, 0, 0, 0, 0, 20, 0, 1, 0, 0}));
        // Root directory: ".", "..", then 7 and 8 character names with ";1": 48 and 50 bytes.
        const std::vector<uint8_t> directory = SectorAt(image, 20);
        EXPECT_EQ(directory[0], 40);
        EXPECT_EQ(directory[40], 40);
        EXPECT_EQ(directory[80], 50);
        EXPECT_EQ(BridgeText(directory, 80 + 33, 10), "EIGHTCHR;1");
        EXPECT_EQ(directory[130], 48);
        EXPECT_EQ(BridgeText(directory, 130 + 33, 9), "SEVENCH;1");
        EXPECT_EQ(BridgeLE32(directory, 80 + 2), 21u);
        EXPECT_EQ(BridgeLE32(directory, 130 + 2), 22u);
        EXPECT_EQ(BridgeLE32(directory, 130 + 10), sectors * kBridgeSector - 100);
        EXPECT_EQ(std::vector<uint8_t>(directory.begin() + 130 + 18, directory.begin() + 130 + 25),
                  (std::vector<uint8_t>{121, 10, 28, 14, 30, 0, 4}));
        EXPECT_TRUE(AllZero(SectorAt(image, 21)));
        EXPECT_EQ(SectorAt(image, 22)[0], BridgeContent(1, 1)[0]);
        EXPECT_TRUE(AllZero(SectorAt(image, 47)));
    }
}

TEST_F(BridgeImage, JolietAndUdfTakeTheirSectorsAndAnEmptyVolumeIdBecomesDVDVOLUME) {
    options.SetVolumeId(u"");
    File(top, "a.txt", BridgeContent(2, 5000));
    UDFBuilder builder;
    const std::vector<uint8_t> image = Build(builder);
    const uint32_t V = uint32_t(image.size() / kBridgeSector);
    EXPECT_EQ(Info().GetTransferByteCount(), image.size());
    EXPECT_EQ(V % 16, 0u);
    const std::vector<uint8_t> pvd = SectorAt(image, 16);
    EXPECT_EQ(BridgeText(pvd, 40, 32), "DVDVOLUME" + std::string(23, ' '));
    EXPECT_EQ(BridgeLE32(pvd, 140), 257u);
    const std::vector<uint8_t> svd = SectorAt(image, 17);
    EXPECT_EQ(svd[0], 2);
    EXPECT_EQ(BridgeText(svd, 1, 5), "CD001");
    EXPECT_TRUE(AllZero(std::vector<uint8_t>(svd.begin() + 40, svd.begin() + 72)));
    EXPECT_EQ(BridgeText(svd, 88, 4), std::string("%/E\0", 4));
    EXPECT_EQ(BridgeLE32(svd, 80), V);
    EXPECT_EQ(BridgeLE32(svd, 140), 259u); // after both ISO path tables
    EXPECT_EQ(SectorAt(image, 18)[0], 255);
    const char* const recognition[] = {"BEA01", "NSR02", "TEA01"};
    for (int i = 0; i < 3; ++i) {
        const std::vector<uint8_t> sector = SectorAt(image, 19 + i);
        EXPECT_EQ(sector[0], 0);
        EXPECT_EQ(BridgeText(sector, 1, 6), std::string(recognition[i]) + "\x01");
        EXPECT_TRUE(AllZero(std::vector<uint8_t>(sector.begin() + 7, sector.end())));
    }
    for (uint32_t s = 22; s < 32; ++s) EXPECT_TRUE(AllZero(SectorAt(image, s))) << s;
    // Anchors: tag 2 with the sector as its location, at 256 and V - 1.
    for (const uint32_t anchor : {256u, V - 1}) {
        const std::vector<uint8_t> sector = SectorAt(image, anchor);
        EXPECT_EQ(BridgeLE16(sector, 0), 2) << anchor;
        EXPECT_EQ(BridgeLE32(sector, 12), anchor);
        EXPECT_EQ(BridgeLE32(sector, 20), 32u);
        EXPECT_EQ(BridgeLE32(sector, 28), 48u);
    }
    // The ISO path tables (one sector each) at 257, the Joliet ones at 259, then the directories.
    EXPECT_EQ(BridgeLE32(SectorAt(image, 257), 2), 261u);
    EXPECT_EQ(BridgeLE32(SectorAt(image, 259), 2), 262u);
    // The file's Joliet record names it in big-endian UCS-2 with ";1".
    const std::vector<uint8_t> jolietRoot = SectorAt(image, 262);
    EXPECT_EQ(jolietRoot[80 + 32], 14);
    EXPECT_EQ(BridgeText(jolietRoot, 80 + 33, 14), std::string("\0a\0.\0t\0x\0t\0;\0"
                                                               "1",
                                                               14));
}

TEST_F(BridgeImage, DirectorySizesFollowTheRecordLengthsAndLevelNineHasNoIsoPathRecord) {
    options.SetBuildUdf(false);
    // 22 names of 12 and 15 of 11 characters fill the root's sector to exactly 2048 bytes.
    Image::DirEntry full = Folder(top, "FULL");
    for (int i = 0; i < 22; ++i) File(full, "FILE" + std::to_string(1000 + i) + ".BIN", {});
    for (int i = 0; i < 15; ++i) File(full, "FIL" + std::to_string(1000 + i) + ".BIN", {});
    Image::DirEntry over = Folder(top, "OVER");
    for (int i = 0; i < 22; ++i) File(over, "FILE" + std::to_string(1000 + i) + ".BIN", {});
    for (int i = 0; i < 16; ++i) File(over, "FIL" + std::to_string(1000 + i) + ".BIN", {});
    // D2 (level 2) to D9 (level 9).
    Image::DirEntry deep = top;
    for (int level = 2; level <= 9; ++level) deep = Folder(deep, "D" + std::to_string(level));
    File(deep, "leaf.txt", BridgeContent(3, 10));

    win32::QueueMessageBoxAnswer(win32::kIdOk);
    UDFBuilder builder;
    const std::vector<uint8_t> image = Build(builder);
    EXPECT_EQ(full.GetSectors(), 1u);
    EXPECT_EQ(over.GetSectors(), 2u);
    const std::vector<uint8_t> pvd = SectorAt(image, 16);
    // Root 10, D2, FULL, OVER (10 and 12 bytes) and D3-D8 (10 bytes): no record for D9.
    EXPECT_EQ(BridgeLE32(pvd, 132), 10u + 10 + 12 + 12 + 6 * 10);
    const std::vector<uint8_t> svd = SectorAt(image, 17);
    // Joliet: every directory, D9 too (names of 4 or 8 bytes).
    EXPECT_EQ(BridgeLE32(svd, 132), 10u + (8 + 4) + 2 * (8 + 8) + 6 * (8 + 4) + (8 + 4));
    EXPECT_EQ(deep.GetSectorsJoliet(), 1u);

    // Refused: the build ends with "User cancel".
    top.GetEntries().Clear();
    deep = top;
    for (int level = 2; level <= 9; ++level) deep = Folder(deep, "D" + std::to_string(level));
    win32::QueueMessageBoxAnswer(win32::kIdCancel);
    UDFBuilder refusing;
    EXPECT_EQ(filespectest::RaisedBy([&] { (void)refusing.layoutImage(top, script); }), "KV_X DVer -19012");
}

// ---- Generated files, DVD order and sector headers

TEST_F(BridgeImage, TitleVobPartsAreCopiedAsOneStreamAndBackupsFollow16ZeroSectors) {
    Image::DirEntry video = Folder(top, "VIDEO_TS");
    const std::vector<uint8_t> ifo = BridgeContent(10, 3 * kBridgeSector);
    Stream(video, "VIDEO_TS.IFO", ifo);
    Stream(video, "VIDEO_TS.BUP", ifo);
    Stream(video, "VTS_01_0.IFO", BridgeContent(11, 2 * kBridgeSector));
    Stream(video, "VTS_01_0.BUP", BridgeContent(11, 2 * kBridgeSector));
    const std::vector<uint8_t> whole = BridgeContent(12, 9 * kBridgeSector);
    for (int part = 1; part <= 3; ++part)
        Stream(video, "VTS_01_" + std::to_string(part) + ".VOB", std::vector<uint8_t>(3 * kBridgeSector));
    // The DVD writer's stream of the first part carries the whole title.
    locator.streams["VTS_01_1.VOB"] = whole;

    UDFBuilder builder(nullptr, &locator);
    const std::vector<uint8_t> image = Build(builder);
    std::map<std::string, uint32_t> extents;
    for (const Image::DirEntryInfo& file : builder.GetPlacedFiles()) {
        std::string name;
        file.GetName(&name);
        extents[name] = file.GetExtent();
    }
    EXPECT_EQ(extents["VIDEO_TS.BUP"], extents["VIDEO_TS.IFO"] + 3 + 16);
    EXPECT_EQ(extents["VTS_01_1.VOB"], extents["VTS_01_0.IFO"] + 2);
    EXPECT_EQ(extents["VTS_01_2.VOB"], extents["VTS_01_1.VOB"] + 3);
    EXPECT_EQ(extents["VTS_01_0.BUP"], extents["VTS_01_1.VOB"] + 9 + 16);
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(),
                           image.begin() + int64_t(extents["VTS_01_1.VOB"]) * kBridgeSector));
    for (uint32_t s = extents["VIDEO_TS.IFO"] + 3; s < extents["VIDEO_TS.BUP"]; ++s)
        EXPECT_TRUE(AllZero(SectorAt(image, s))) << s;
    EXPECT_TRUE(
        std::equal(ifo.begin(), ifo.end(), image.begin() + int64_t(extents["VIDEO_TS.BUP"]) * kBridgeSector));
    EXPECT_EQ(std::count(locator.calls.begin(), locator.calls.end(), "VTS_01_2.VOB"), 0);
    EXPECT_EQ(std::count(locator.calls.begin(), locator.calls.end(), "VTS_01_1.VOB"), 1);
    // The first image sector of the video zone is the first placed file.
    EXPECT_EQ(Info().GetMetaDataStartSector(), extents["VIDEO_TS.IFO"]);
    EXPECT_EQ(Info().GetSectorCountForAdp(), extents["VTS_01_0.BUP"] + 2 - extents["VIDEO_TS.IFO"]);

    // A second copy writes the same image (the UDF volume set identifiers at 32 and 48 carry the
    // time of writing).
    MemoryStream again;
    builder.writeImage(top, &again);
    ASSERT_EQ(again.Data().size(), image.size());
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + 32 * kBridgeSector, again.Data().begin()));
    EXPECT_TRUE(std::equal(image.begin() + 64 * kBridgeSector, image.end(),
                           again.Data().begin() + 64 * kBridgeSector));
}

TEST_F(BridgeImage, WithSectorHeadersTheMetadataGets2054ByteSectorsAndHeadedVobsAreCopiedRaw) {
    Image::ImageAdditions additions;
    script.GetAdditions(additions);
    Image::FileInfo record = additions.AppendNew();
    record.SetName("VIDEO_TS.VOB");
    record.SetHasSectorHeaders(true);
    record.SetCgms(1);
    record.SetCssType(static_cast<Image::ProtectionSystemTypes>(1));
    Image::DirEntry video = Folder(top, "VIDEO_TS");
    std::vector<uint8_t> headed;
    for (uint32_t s = 0; s < 4; ++s) {
        const std::vector<uint8_t> header = {0x20, 0, 0, uint8_t(s), 0xAB, 0xCD};
        headed.insert(headed.end(), header.begin(), header.end());
        const std::vector<uint8_t> payload = BridgeContent(20 + s, kBridgeSector);
        headed.insert(headed.end(), payload.begin(), payload.end());
    }
    const std::vector<uint8_t> ifo = BridgeContent(30, 2 * 2054);
    Stream(video, "VIDEO_TS.IFO", ifo);
    Stream(video, "VIDEO_TS.VOB", headed);
    Stream(video, "VIDEO_TS.BUP", ifo);
    File(top, "notes.txt", BridgeContent(31, 3000));

    UDFBuilder builder(nullptr, &locator);
    const std::vector<uint8_t> image = Build(builder);
    EXPECT_EQ(Info().GetSectorSize(), 2054u);
    ASSERT_EQ(image.size(), Info().GetTransferByteCount());
    ASSERT_EQ(image.size() % 2054, 0u);
    Image::DirEntry vob;
    ASSERT_TRUE(video.LookupEntry("VIDEO_TS.VOB", vob, true));
    EXPECT_EQ(vob.GetSectors(), 4u);
    EXPECT_EQ(vob.GetCookedSize(), 4u * kBridgeSector);
    // Metadata sector 16 (the primary descriptor): a 6-byte header of zeros, then its 2048 bytes.
    const std::vector<uint8_t> pvd = SectorAt(image, 16, 2054);
    EXPECT_TRUE(AllZero(std::vector<uint8_t>(pvd.begin(), pvd.begin() + 6)));
    EXPECT_EQ(BridgeText(pvd, 7, 5), "CD001");
    EXPECT_EQ(BridgeLE16(SectorAt(image, 256, 2054), 6), 2); // the anchor's tag
    // The headed VOB lies unchanged at its extent, its headers its own.
    EXPECT_TRUE(std::equal(headed.begin(), headed.end(), image.begin() + int64_t(vob.GetExtent()) * 2054));
    EXPECT_NE(std::find(locator.calls.begin(), locator.calls.end(), "VIDEO_TS.VOB:headed"),
              locator.calls.end());
    // A plain file gets headers from the padding: its payload follows a zero header.
    Image::DirEntry notes;
    ASSERT_TRUE(top.LookupEntry("notes.txt", notes, true));
    const std::vector<uint8_t> first = SectorAt(image, notes.GetExtent(), 2054);
    const std::vector<uint8_t> content = BridgeContent(31, 3000);
    EXPECT_TRUE(std::equal(content.begin(), content.begin() + kBridgeSector, first.begin() + 6));
    // The protected VOB is the VOB table's one row.
    EXPECT_EQ(UDFBuilder::cprMaiOf(vob), 0x98);
    Image::ImageInfo info = Info();
    Image::VobTableArray table = info.GetVobTable();
    ASSERT_EQ(table.GetCount(), 1u);
    Image::VobTable row = table.GetAt(0);
    EXPECT_EQ(row.GetVTSNumber(), 0u);
    EXPECT_EQ(row.GetVCPRMAI(), 0x98u);
    EXPECT_EQ(row.GetStartAddress(), vob.GetExtent());
    EXPECT_EQ(row.GetEndAddress(), vob.GetExtent() + 4);
}

TEST_F(BridgeImage, BeforeASkippedExtentGapsOfThreeSectorsAreSkippedAndShorterOnesZeroFilled) {
    // Extents kept from an earlier layout: gaps of 1 and 3 below the skipped extent's end, and of 1
    // and 3 behind it.
    Image::DirEntry video = Folder(top, "VIDEO_TS");
    struct Placed {
        const char* name;
        uint32_t extent;
        uint32_t sectors;
        bool skip;
    };
    const Placed placed[] = {
        {"VIDEO_TS.IFO", 1000, 1, false}, {"VIDEO_TS.VOB", 1002, 1, false}, {"VIDEO_TS.BUP", 1006, 1, false},
        {"VTS_01_0.IFO", 1007, 4, true},  {"VTS_01_1.VOB", 1011, 1, false}, {"VTS_01_0.BUP", 1015, 1, false},
    };
    for (const Placed& file : placed) {
        Image::DirEntry entry =
            File(video, file.name, BridgeContent(file.extent, file.sectors * kBridgeSector));
        entry.SetExtent(file.extent);
        entry.SetSkipExtent(file.skip);
    }
    UDFBuilder builder;
    ASSERT_EQ(builder.layoutImage(top, script), 0);
    // The placement keeps 16 sectors before VTS_01_0.BUP at 1012 (T = 1028) although the backup stays
    // at 1015: the image runs to V = 1040, past the last file's end.
    EXPECT_EQ(Info().GetTransferByteCount(), 1040u * kBridgeSector);
    MemoryStream out;
    builder.writeImage(top, &out);
    ASSERT_EQ(out.GetWritePos(), int64_t{1040} * kBridgeSector);
    EXPECT_EQ(BridgeLE16(SectorAt(out.Data(), 1039), 0), 2); // the closing anchor at V - 1
    auto written = [&out](uint32_t sector) {
        for (const MemoryStream::Transfer& t : out.Log())
            if (t.write && t.pos < int64_t{sector + 1} * kBridgeSector &&
                t.pos + t.n > int64_t{sector} * kBridgeSector)
                return true;
        return false;
    };
    const uint32_t firstFree = builder.PartitionStart() + builder.Counts().metadataBlocks; // M
    EXPECT_FALSE(written(firstFree)) << "the gap up to the first file lies below the skipped extent's end";
    EXPECT_FALSE(written(999));
    EXPECT_TRUE(written(1000));
    EXPECT_TRUE(written(1001)) << "a gap of 1 is zero-filled";
    for (const uint32_t s : {1003u, 1004u, 1005u}) EXPECT_FALSE(written(s)) << s << ": a gap of 3 is skipped";
    for (const uint32_t s : {1007u, 1008u, 1009u, 1010u})
        EXPECT_FALSE(written(s)) << s << ": the skipped extent";
    for (const uint32_t s : {1006u, 1011u, 1012u, 1013u, 1014u, 1015u, 1016u, 1039u})
        EXPECT_TRUE(written(s)) << s;
    const std::vector<uint8_t> bup = BridgeContent(1015, kBridgeSector);
    EXPECT_TRUE(std::equal(bup.begin(), bup.end(), out.Data().begin() + int64_t{1015} * kBridgeSector));
}

// ---- Bad input

TEST_F(BridgeImage, MissingShortenedAndMisplacedInputFailWithTheirErrors) {
    options.SetBuildUdf(false);
    options.SetBuildJoliet(false);
    Image::DirEntry gone = File(top, "gone.txt", BridgeContent(40, 100));
    std::filesystem::remove(Host() / "src" / "f1");
    {
        UDFBuilder builder;
        ASSERT_EQ(builder.layoutImage(top, script), 0);
        MemoryStream out;
        EXPECT_EQ(filespectest::RaisedBy([&] { builder.writeImage(top, &out); }),
                  "FileError -16019 [T:\\src\\f1]");
        EXPECT_FALSE(std::filesystem::exists(Host() / "src" / "f1"));
    }
    top.GetEntries().Clear();
    File(top, "short.txt", BridgeContent(41, 5000));
    std::filesystem::resize_file(Host() / "src" / "f2", 3000);
    {
        UDFBuilder builder;
        ASSERT_EQ(builder.layoutImage(top, script), 0);
        MemoryStream out;
        EXPECT_EQ(filespectest::RaisedBy([&] { builder.writeImage(top, &out); }),
                  "FileError -16053 [T:\\src\\f2]");
    }
    // A generated file without a stream.
    top.GetEntries().Clear();
    Stream(top, "lost.bin", BridgeContent(42, 10));
    locator.streams.clear();
    {
        UDFBuilder builder(nullptr, &locator);
        ASSERT_EQ(builder.layoutImage(top, script), 0);
        MemoryStream out;
        EXPECT_EQ(filespectest::RaisedBy([&] { builder.writeImage(top, &out); }), "KV_X DVer -27312");
    }
    // An output that does not start at sector 0 would put the directories elsewhere than the
    // descriptors say: the build fails instead of succeeding with a broken image.
    top.GetEntries().Clear();
    File(top, "fine.txt", BridgeContent(43, 10));
    {
        UDFBuilder builder;
        ASSERT_EQ(builder.layoutImage(top, script), 0);
        MemoryStream out;
        ASSERT_EQ(out.SetWritePos(kBridgeSector), 0);
        EXPECT_EQ(filespectest::RaisedBy([&] { builder.writeImage(top, &out); }),
                  "FileError -19024 [BRIDGE]");
    }
    // An empty tree.
    top.GetEntries().Clear();
    UDFBuilder empty;
    EXPECT_EQ(filespectest::RaisedBy([&] { (void)empty.layoutImage(top, script); }), "KV_X DVer -27323");
    // A headed DVD file whose size is not whole 2054-byte sectors.
    Image::ImageAdditions additions;
    script.GetAdditions(additions);
    additions.AppendNew().SetHasSectorHeaders(true);
    Image::DirEntry video = Folder(top, "VIDEO_TS");
    Stream(video, "VIDEO_TS.IFO", BridgeContent(44, 2054 + 1));
    UDFBuilder uneven;
    EXPECT_EQ(filespectest::RaisedBy([&] { (void)uneven.layoutImage(top, script); }),
              "FileError -27303 [VIDEO_TS.IFO]");
}

// ---- Outside programs

TEST_F(BridgeImage, OutsideProgramsReadTheUdfIsoAndJolietVolumes) {
    for (const char* tool : {"udfinfo", "udfclient", "udfdump", "7z", "isoinfo", "isovfy", "xorriso"})
        ASSERT_TRUE(outsidetool::OnPath(tool)) << tool << " is missing (scripts/packages.txt)";
    // The same tree on disk (for diff -r) and in the image.
    const std::filesystem::path tree = Host() / "tree";
    const std::map<std::string, std::vector<uint8_t>> files = {
        {"VIDEO_TS/VIDEO_TS.IFO", BridgeContent(50, 3 * kBridgeSector)},
        {"VIDEO_TS/VIDEO_TS.VOB", BridgeContent(51, 5 * kBridgeSector)},
        {"VIDEO_TS/VIDEO_TS.BUP", BridgeContent(50, 3 * kBridgeSector)},
        {"VIDEO_TS/VTS_01_0.IFO", BridgeContent(52, 2 * kBridgeSector)},
        {"VIDEO_TS/VTS_01_1.VOB", BridgeContent(53, 40 * kBridgeSector)},
        {"VIDEO_TS/VTS_01_0.BUP", BridgeContent(52, 2 * kBridgeSector)},
        {"readme.txt", BridgeContent(54, 100)},
        {"Data/Long File Name Number One.dat", BridgeContent(55, 70000)},
        {"Data/empty.bin", {}},
        {"Data/Sub/deep.bin", BridgeContent(56, 2049)},
    };
    std::filesystem::create_directories(tree / "AUDIO_TS");
    for (const auto& [path, bytes] : files) {
        std::filesystem::create_directories((tree / path).parent_path());
        std::ofstream(tree / path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    struct Kind {
        const char* name;
        bool joliet;
        bool udf;
    };
    for (const Kind& kind :
         {Kind{"iso", false, false}, Kind{"joliet", true, false}, Kind{"bridge", true, true}}) {
        SCOPED_TRACE(kind.name);
        options.SetBuildJoliet(kind.joliet);
        options.SetBuildUdf(kind.udf);
        top.GetEntries().Clear();
        Folder(top, "AUDIO_TS");
        Image::DirEntry data = Folder(top, "Data");
        std::map<std::string, Image::DirEntry> folders{{"", top},
                                                       {"VIDEO_TS", Folder(top, "VIDEO_TS")},
                                                       {"Data", data},
                                                       {"Data/Sub", Folder(data, "Sub")}};
        for (const auto& [path, bytes] : files) {
            const size_t slash = path.rfind('/');
            File(folders[slash == std::string::npos ? "" : path.substr(0, slash)], path.substr(slash + 1),
                 bytes);
        }
        UDFBuilder builder;
        const std::vector<uint8_t> image = Build(builder);
        const std::string iso = Save(image, std::string(kind.name) + ".iso");
        const uint32_t V = uint32_t(image.size() / kBridgeSector);
        int status = 0;

        // isoinfo: the primary descriptor and the listings.
        const std::string descriptor = outsidetool::Run("isoinfo -d -i '" + iso + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << descriptor;
        for (const std::string& line :
             {std::string("Volume id: BRIDGE_TEST\n"), "Volume size is: " + std::to_string(V) + "\n",
              std::string("Logical block size is: 2048\n")})
            EXPECT_NE(descriptor.find(line), std::string::npos) << line << descriptor;
        EXPECT_EQ(descriptor.find("Joliet with UCS level 3 found\n") != std::string::npos, kind.joliet)
            << descriptor;
        const std::string isoList = outsidetool::Run("isoinfo -l -i '" + iso + "' 2>&1", &status);
        EXPECT_NE(isoList.find("LONG_FIL.DAT;1"), std::string::npos) << isoList;
        EXPECT_NE(isoList.find("Directory listing of /DATA/SUB/"), std::string::npos) << isoList;
        if (kind.joliet) {
            const std::string jolietList = outsidetool::Run("isoinfo -l -J -i '" + iso + "' 2>&1", &status);
            EXPECT_NE(jolietList.find("Long File Name Number One.dat"), std::string::npos) << jolietList;
        }

        // isovfy exits 0 on errors: it reports the root and nothing else.
        const std::string verify = outsidetool::Run("isovfy '" + iso + "' 2>&1", &status);
        EXPECT_EQ(verify.rfind("Root at extent ", 0), 0u) << verify;
        EXPECT_EQ(bridgeoutside::IsovfyComplaints(verify), "") << verify;

        // xorriso: the DVD order of VIDEO_TS with 16 sectors before each backup.
        std::string lba;
        std::map<std::string, uint32_t> starts =
            bridgeoutside::XorrisoVideoStarts("'" + iso + "'", lba, status);
        EXPECT_EQ(status, 0) << lba;
        ASSERT_EQ(starts.size(), 6u) << lba;
        EXPECT_EQ(starts["VIDEO_TS.VOB"], starts["VIDEO_TS.IFO"] + 3);
        EXPECT_EQ(starts["VIDEO_TS.BUP"], starts["VIDEO_TS.VOB"] + 5 + 16);
        EXPECT_EQ(starts["VTS_01_0.IFO"], starts["VIDEO_TS.BUP"] + 3);
        EXPECT_EQ(starts["VTS_01_1.VOB"], starts["VTS_01_0.IFO"] + 2);
        EXPECT_EQ(starts["VTS_01_0.BUP"], starts["VTS_01_1.VOB"] + 40 + 16);

        // 7z takes every file out of the Joliet volume and out of the UDF volume.
        std::vector<std::string> types;
        if (kind.joliet) types.push_back("Iso");
        if (kind.udf) types.push_back("Udf");
        for (const std::string& type : types) {
            const std::string out = (Host() / (std::string(kind.name) + type)).string();
            const std::string log =
                outsidetool::Run("7z x -t" + type + " -o'" + out + "' '" + iso + "' 2>&1", &status);
            EXPECT_EQ(status, 0) << log;
            const std::string diff =
                outsidetool::Run("diff -r '" + tree.string() + "' '" + out + "' 2>&1", &status);
            EXPECT_EQ(status, 0) << type << "\n" << diff;
        }
        const std::string listing = outsidetool::Run("7z l -tIso '" + iso + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << listing;
        EXPECT_NE(listing.find(kind.joliet ? "Data/Sub/deep.bin" : "DATA/SUB/DEEP.BIN"), std::string::npos)
            << listing;
        if (!kind.udf) {
            EXPECT_TRUE(AllZero(SectorAt(image, V - 1)));
            continue;
        }

        // libdvdread finds each VIDEO_TS file through the UDF file system at the sector where the
        // ISO 9660 directory puts it.
        dvd_reader_t* reader = DVDOpen(iso.c_str());
        ASSERT_NE(reader, nullptr);
        for (const auto& [name, start] : starts) {
            uint32_t size = 0;
            EXPECT_EQ(UDFFindFile(reader, ("/VIDEO_TS/" + name).c_str(), &size), start) << name;
            EXPECT_EQ(size, files.at("VIDEO_TS/" + name).size()) << name;
        }
        DVDClose(reader);

        // udfdump walks the file set.
        const std::string dump =
            outsidetool::Run("timeout 60 udfdump -t -b 2048 '" + iso + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << dump;
        EXPECT_NE(dump.find(":Rootdir/Data/Sub/deep.bin"), std::string::npos) << dump;

        // udfinfo exits 0 on broken images: its warnings must be absent too.
        const std::string info = outsidetool::Run("udfinfo '" + iso + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << info;
        EXPECT_EQ(info.find("Warning"), std::string::npos) << info;
        for (const std::string& line : {std::string("udfrev=1.02\n"), std::string("label=BRIDGE_TEST\n"),
                                        std::string("start=256, blocks=1, type=ANCHOR\n"),
                                        "start=" + std::to_string(V - 1) + ", blocks=1, type=ANCHOR\n"})
            EXPECT_NE(info.find(line), std::string::npos) << line << info;
        const std::string udfList = outsidetool::Run("7z l -tUdf '" + iso + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << udfList;

        // udfclient takes a file out of the UDF volume: the same bytes.
        ASSERT_NE(bridgeoutside::UdfinfoValue(info, "fullvsid"), "") << info;
        const std::string mount = bridgeoutside::UdfclientVolume(info);
        EXPECT_EQ(mount.substr(mount.size() - 36), ":BRIDGE_TEST:BRIDGE_TEST:BRIDGE_TEST");
        const std::string got = (Host() / "got").string();
        std::filesystem::create_directory(got);
        const std::string commands = "cd \"" + mount + "/Data/Sub\"\nget deep.bin\nquit\n";
        const std::string session =
            outsidetool::Run("cd '" + got + "' && printf '%s' '" + commands +
                                 "' | timeout 60 udfclient -b 2048 '" + iso + "' 2>&1",
                             &status);
        const std::string cmp = outsidetool::Run(
            "cmp '" + got + "/deep.bin' '" + (tree / "Data/Sub/deep.bin").string() + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << cmp << session;
    }
}

// The paths 7z lists in a view of the image ("Iso" or "Udf"), folders left out.
std::set<std::string> SevenZipFiles(const std::string& iso, const std::string& type) {
    int status = 0;
    const std::string listing = outsidetool::Run("7z l -slt -t" + type + " '" + iso + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << listing;
    std::set<std::string> paths;
    std::string path;
    for (size_t at = 0; at < listing.size();) {
        const size_t end = std::min(listing.find('\n', at), listing.size());
        const std::string line = listing.substr(at, end - at);
        at = end + 1;
        if (line.rfind("Path = ", 0) == 0) path = line.substr(7);
        if (line == "Folder = -" && !path.empty()) paths.insert(path);
    }
    return paths;
}

TEST_F(BridgeImage, LongNamesFitTheirRecordsAndStayApartInEveryView) {
    for (const char* tool : {"7z", "isoinfo"})
        ASSERT_TRUE(outsidetool::OnPath(tool)) << tool << " is missing (scripts/packages.txt)";
    // Joliet: names of 103 to 110 characters; a record of 106 or more would need a length above 255.
    std::vector<std::string> latin;
    for (const size_t length : {103, 104, 106, 110})
        latin.push_back(std::string(length - 4, char('a' + latin.size())) + ".dat");
    for (size_t i = 0; i < latin.size(); ++i) File(top, latin[i], BridgeContent(uint32_t(60 + i), 3000 + i));
    // UDF: two names of 128 characters, stored in 16 bits, that differ only in their last character.
    const std::string zhe = "\xD0\x96"; // U+0416
    const std::string wide1 = zhe + std::string(126, 'w') + "1";
    const std::string wide2 = zhe + std::string(126, 'w') + "2";
    File(top, wide1, BridgeContent(70, 500));
    File(top, wide2, BridgeContent(71, 700));
    UDFBuilder builder;
    const std::vector<uint8_t> image = Build(builder);
    const std::string iso = Save(image, "long.iso");

    std::set<std::string> joliet;
    joliet.insert(latin[0]);
    for (size_t i = 1; i < latin.size(); ++i) joliet.insert(latin[i].substr(0, 101) + "~1");
    std::set<std::string> jolietAll = joliet;
    jolietAll.insert(zhe + std::string(100, 'w') + "~1");
    jolietAll.insert(zhe + std::string(100, 'w') + "~2");
    EXPECT_EQ(SevenZipFiles(iso, "Iso"), jolietAll);
    const std::set<std::string> udfView = SevenZipFiles(iso, "Udf");
    std::set<std::string> udf(latin.begin(), latin.end());
    udf.insert(zhe + std::string(124, 'w') + "~1");
    udf.insert(zhe + std::string(124, 'w') + "~2");
    EXPECT_EQ(udfView, udf);

    int status = 0;
    const std::string jolietList = outsidetool::Run("isoinfo -l -J -i '" + iso + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << jolietList;
    for (const std::string& name : joliet) EXPECT_NE(jolietList.find(name), std::string::npos) << jolietList;

    // The engine's own readers list every file with its size in each view.
    for (const int32_t type : {kVolumeTypeJoliet, kVolumeTypeUdf}) {
        SCOPED_TRACE(type);
        volumereadback::ImageVolume volume(iso, type);
        ASSERT_EQ(volume.Mounted(), 0);
        const std::map<std::string, uint64_t> listed = volume.List();
        EXPECT_EQ(listed.size(), 6u);
        std::multiset<uint64_t> sizes;
        for (const auto& [name, size] : listed) sizes.insert(size);
        EXPECT_EQ(sizes, (std::multiset<uint64_t>{500, 700, 3000, 3001, 3002, 3003}));
        // The reader keeps the first 75 characters of a name.
        if (type == kVolumeTypeJoliet) {
            for (const std::string& name : joliet) EXPECT_EQ(listed.count(name.substr(0, 75)), 1u) << name;
        }
    }
}

TEST_F(BridgeImage, NamesTheJolietReplacementMakesEqualStayTwoFiles) {
    // ';' is no Joliet character: "semi;colon.txt" would become "semi_colon.txt", the name of the file
    // beside it. Both stay in every view, each with its own bytes: the later gets "~1".
    ASSERT_TRUE(outsidetool::OnPath("7z")) << "7z is missing (scripts/packages.txt)";
    File(top, "semi_colon.txt", BridgeContent(80, 1100));
    File(top, "semi;colon.txt", BridgeContent(81, 1200));
    UDFBuilder builder;
    const std::vector<uint8_t> image = Build(builder);
    const std::string iso = Save(image, "semicolon.iso");
    EXPECT_EQ(SevenZipFiles(iso, "Iso"), (std::set<std::string>{"semi_colon.txt", "semi_colon~1.txt"}));
    EXPECT_EQ(SevenZipFiles(iso, "Udf"), (std::set<std::string>{"semi_colon.txt", "semi;colon.txt"}));
    volumereadback::ImageVolume volume(iso, kVolumeTypeJoliet);
    ASSERT_EQ(volume.Mounted(), 0);
    EXPECT_EQ(volume.List(),
              (std::map<std::string, uint64_t>{{"semi_colon.txt", 1100}, {"semi_colon~1.txt", 1200}}));
}

TEST_F(BridgeImage, CaseOnlyNamesAndAJapaneseNameStayApartInEveryView) {
    for (const char* tool : {"7z", "isoinfo"})
        ASSERT_TRUE(outsidetool::OnPath(tool)) << tool << " is missing (scripts/packages.txt)";
    // Three names that differ only in case, in one folder, and a name of Japanese characters
    // (U+65E5 U+672C U+8A9E U+306E U+30D5 U+30A1 U+30A4 U+30EB).
    const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x95"
                                 "\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB.txt";
    File(top, japanese, BridgeContent(90, 1300));
    File(top, "Readme.txt", BridgeContent(91, 1400));
    File(top, "README.TXT", BridgeContent(92, 1500));
    File(top, "readme.txt", BridgeContent(93, 1600));
    UDFBuilder builder;
    const std::vector<uint8_t> image = Build(builder);
    const std::string iso = Save(image, "names.iso");
    const std::set<std::string> names = {"README.TXT", "Readme.txt", "readme.txt", japanese};
    EXPECT_EQ(SevenZipFiles(iso, "Iso"), names);
    EXPECT_EQ(SevenZipFiles(iso, "Udf"), names);
    // ISO 9660 keeps upper case only: the names that case told apart take suffixes, and the Japanese
    // characters become '_'.
    int status = 0;
    const std::string plain = outsidetool::Run("isoinfo -l -i '" + iso + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << plain;
    for (const char* name : {" README.TXT;1", " README~1.TXT;1", " README~2.TXT;1", " ________.TXT;1"})
        EXPECT_NE(plain.find(name), std::string::npos) << name << "\n" << plain;
    // The engine's readers: four files, each with its own size.
    for (const int32_t type : {kVolumeTypeJoliet, kVolumeTypeUdf, kVolumeTypeDvdHfsFile}) {
        SCOPED_TRACE(type);
        volumereadback::ImageVolume volume(iso, type);
        ASSERT_EQ(volume.Mounted(), 0);
        const std::map<std::string, uint64_t> listed = volume.List();
        std::multiset<uint64_t> sizes;
        for (const auto& [name, size] : listed) sizes.insert(size);
        EXPECT_EQ(sizes, (std::multiset<uint64_t>{1300, 1400, 1500, 1600}));
        if (type != kVolumeTypeDvdHfsFile) {
            EXPECT_EQ(listed.count("Readme.txt"), 1u);
            EXPECT_EQ(listed.count("README.TXT"), 1u);
            EXPECT_EQ(listed.count("readme.txt"), 1u);
        }
    }
}

// An image file that stays sparse: runs of zero bytes are not written, so an image of large sparse
// files takes the disk space of what it holds.
class SparseImageStream : public file_rt_stream {
public:
    explicit SparseImageStream(const std::string& path)
        : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644)) {}
    ~SparseImageStream() override {
        if (ftruncate(fd_, size_) != 0) ADD_FAILURE() << "ftruncate";
        ::close(fd_);
    }
    int32_t ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got) override {
        const ssize_t r = pread(fd_, buf, n, pos);
        *got = r > 0 ? uint32_t(r) : 0;
        return lastError_ = r < 0 ? kStreamFailed : kStreamOK;
    }
    int32_t WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) override {
        const auto* bytes = static_cast<const uint8_t*>(buf);
        for (uint32_t at = 0; at < n; at += 4096) {
            const uint32_t piece = std::min<uint32_t>(4096, n - at);
            static const uint8_t kZeros[4096] = {};
            if (std::memcmp(bytes + at, kZeros, piece) == 0) continue;
            if (pwrite(fd_, bytes + at, piece, pos + at) != ssize_t(piece)) return lastError_ = kStreamFailed;
        }
        *written = n;
        size_ = std::max<int64_t>(size_, pos + n);
        return lastError_ = kStreamOK;
    }
    int32_t GetSize(int64_t* size) override {
        *size = size_;
        return kStreamOK;
    }
    int32_t SetSize(int64_t size) override {
        size_ = size;
        return kStreamOK;
    }

private:
    int fd_;
    int64_t size_ = 0;
};

// A folder for big sparse files, removed with what it holds: on the memory file system where the machine
// has one, in `fallback` otherwise. Reading a hole there copies zeros, where a disk file system fills its
// page cache with a zeroed page for every 4 KiB of hole read: most of the time of a test whose readers
// each read gibibytes of holes. The bytes read are the same.
class SparseFolder {
public:
    explicit SparseFolder(const std::filesystem::path& fallback) {
        char pattern[] = "/dev/shm/corvane-sparse-XXXXXX";
        if (mkdtemp(pattern) != nullptr) {
            folder_ = pattern;
        } else {
            folder_ = fallback;
            std::filesystem::create_directories(folder_);
        }
    }
    SparseFolder(const SparseFolder&) = delete;
    SparseFolder& operator=(const SparseFolder&) = delete;
    ~SparseFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    const std::filesystem::path& Path() const { return folder_; }

private:
    std::filesystem::path folder_;
};

TEST_F(BridgeImage, FilesOfMoreThanOneAndFourGiBReadBackWholeInEveryView) {
    ASSERT_TRUE(outsidetool::OnPath("7z")) << "7z is missing (scripts/packages.txt)";
    constexpr uint64_t kGiB = uint64_t{1} << 30;
    // The sources lie on drive S:, the image beside them.
    const SparseFolder sparse(Host() / "sparse");
    win32::DriveConfig drive = Config();
    drive.hostFolder = sparse.Path().string();
    drive.label = "SPARSE";
    ASSERT_TRUE(win32::MapDrive('S', drive));
    // Sparse sources with marks at the places a cut or a wrapped size would spoil: around 1 GiB
    // (where the UDF writer starts a new extent), around 4 GiB and at the end.
    struct Big {
        std::string name;
        uint64_t size;
    };
    // One file of 4.5 GiB: five UDF extents (the writer splits at 1 GiB) and two ISO 9660 records.
    const Big bigs[] = {{"big45.bin", 9 * kGiB / 2}};
    std::map<std::string, std::vector<std::pair<uint64_t, std::string>>> marks;
    for (const Big& big : bigs) {
        const std::filesystem::path source = sparse.Path() / big.name;
        std::ofstream(source, std::ios::binary).close();
        std::filesystem::resize_file(source, big.size);
        // Marks across the end of the first UDF extent (1 GiB less a block) and of the first ISO
        // 9660 extent (4 GiB less a sector), and beyond them.
        const std::vector<uint64_t> places = {
            0, kGiB - 2048 - 8, kGiB + 100, 3 * kGiB + 5, 4 * kGiB - 2048 - 8, 4 * kGiB + 100, big.size - 16};
        std::fstream out(source, std::ios::binary | std::ios::in | std::ios::out);
        for (const uint64_t place : places) {
            const std::string mark = "mark@" + std::to_string(place) + "#";
            out.seekp(std::streamoff(place));
            out.write(mark.data(), std::streamsize(mark.size()));
            marks[big.name].emplace_back(place, mark);
        }
        Image::DirEntry entry = top.GetEntries().AppendNew();
        entry.SetName(big.name);
        entry.SetNamew(Utf8ToWide(big.name));
        entry.SetRawSize(big.size);
        entry.SetPathname("S:\\" + big.name);
        entry.SetRecordingDate(kBridgeDate);
    }
    const std::string iso = (sparse.Path() / "big.iso").string();
    {
        UDFBuilder builder;
        ASSERT_EQ(builder.layoutImage(top, script), 0);
        SparseImageStream out(iso);
        builder.writeImage(top, &out);
    }

    // The engine's readers: every size whole, every mark where the source has it.
    for (const int32_t type : {kVolumeTypeJoliet, kVolumeTypeDvdHfsFile, kVolumeTypeUdf}) {
        SCOPED_TRACE(type);
        volumereadback::ImageVolume volume(iso, type);
        ASSERT_EQ(volume.Mounted(), 0);
        const std::map<std::string, uint64_t> listed = volume.List();
        for (const Big& big : bigs) {
            std::string name = big.name;
            if (type == kVolumeTypeDvdHfsFile)
                std::transform(name.begin(), name.end(), name.begin(),
                               [](char c) { return char(std::toupper(c)); });
            ASSERT_EQ(listed.count(name), 1u) << name;
            EXPECT_EQ(listed.at(name), big.size) << name;
            for (const auto& [place, mark] : marks[big.name])
                EXPECT_EQ(volume.Read(name, place, uint32_t(mark.size())), mark) << name << " at " << place;
            EXPECT_EQ(volume.Read(name, big.size - 2, 8).size(), 2u) << name;
        }
    }

    // 7z: the size in both views, and the bytes of the ISO 9660 copy (several records) compared whole
    // with the source; the UDF copy's bytes are those the engine's reader checked above.
    int status = 0;
    for (const std::string type : {"Iso", "Udf"}) {
        const std::string listing = outsidetool::Run("7z l -slt -t" + type + " '" + iso + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << listing;
        for (const Big& big : bigs)
            EXPECT_NE(listing.find("Path = " + big.name + "\nFolder = -\nSize = " + std::to_string(big.size) +
                                   "\n"),
                      std::string::npos)
                << type << " " << big.name << "\n"
                << listing;
    }
    const std::string cmp = outsidetool::Run("7z x -so -tIso '" + iso + "' big45.bin | cmp - '" +
                                                 (sparse.Path() / "big45.bin").string() + "' 2>&1",
                                             &status);
    EXPECT_EQ(status, 0) << cmp;
}

// Milliseconds asked of SleepMs while a test counts them.
std::vector<uint32_t> bridgeSleeps;

// The layout announces each of its steps and sleeps for none of them (it slept 200 ms after each of
// six messages).
TEST_F(BridgeImage, TheLayoutAnnouncesItsStepsAndSleepsForNone) {
    SetImageLayoutPauseForTesting(nullptr);
    bridgeSleeps.clear();
    SetSleepFunction([](uint32_t milliseconds) { bridgeSleeps.push_back(milliseconds); });
    File(top, "a.txt", BridgeContent(80, 10));
    BridgeStatus status;
    UDFBuilder builder(&status, &locator);
    debugcapture::Start();
    const int32_t laidOut = builder.layoutImage(top, script);
    debugcapture::Take();
    SetSleepFunction(nullptr);
    EXPECT_EQ(laidOut, 0);
    EXPECT_EQ(bridgeSleeps, std::vector<uint32_t>{});
    const std::vector<std::string> steps = {"Generating Legal File Names",
                                            "Sorting Directories",
                                            "Adding Security Information",
                                            "Building ISO9660 Metadata",
                                            "Building Joliet Metadata",
                                            "Building UDF Metadata",
                                            "Sorting Entries"};
    std::vector<std::string> shown;
    for (const std::string& text : status.texts)
        if (std::find(steps.begin(), steps.end(), text) != steps.end()) shown.push_back(text);
    EXPECT_EQ(shown, steps);
}

} // namespace
