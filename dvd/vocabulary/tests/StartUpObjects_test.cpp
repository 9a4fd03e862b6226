// Tests of the start-up objects beside the later key dictionaries: the file-type map, path texts,
// search folders and shutdown guard of the file layer, cache texts, messages, rectangle and menu
// constants, the default frame rectangle, set member names and shared node and element names.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dvd/files/RelativeRect.h"
#include "dvd/files/api/fsapi/BaseServer.h"
#include "dvd/files/api/fsapi/BaseVolume.h"
#include "dvd/platform/base/geometry/Rectangles.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"
#include "dvd/vocabulary/AudioTitleSetKeys.h"
#include "dvd/vocabulary/DirEntryKeys.h"
#include "dvd/vocabulary/FadeEffectKeys.h"
#include "dvd/vocabulary/FileReferenceKeys.h"
#include "dvd/vocabulary/FrameCacheKeys.h"
#include "dvd/vocabulary/GeometryKeys.h"
#include "dvd/vocabulary/ImageInfoKeys.h"
#include "dvd/vocabulary/MenuCommonKeys.h"
#include "dvd/vocabulary/MenuItemKeys.h"
#include "dvd/vocabulary/MenuKeys.h"
#include "dvd/vocabulary/OverlayGraphicsKeys.h"
#include "dvd/vocabulary/SceneListKeys.h"
#include "dvd/vocabulary/SlideTransitionKeys.h"
#include "dvd/vocabulary/SubpictureKeys.h"
#include "dvd/vocabulary/SvcdModelKeys.h"
#include "dvd/vocabulary/SvcdTrackListKeys.h"
#include "dvd/vocabulary/TimelineParameterKeys.h"
#include "dvd/vocabulary/VolumeParamKeys.h"
#include "dvd/vocabulary/tests/VocabularyTestSupport.h"

namespace {

using namespace vocabtest;

// ---- File layer

// The file chooser's table as documented: index, description, patterns, type.
struct DocumentedFileType {
    // The key handed to `Find`. The rows below run from 0 to 17 without a gap, so 18 is the first
    // index past the end.
    int32_t index;
    const char* description;
    const char* patterns;
    // Four characters packed into 32 bits, the first in the high byte: 'MPEG' is 0x4D ('M'), 0x50
    // ('P'), 0x45 ('E'), 0x47 ('G'), which gives 0x4D504547. A three-letter type is filled up with
    // a blank, 0x20.
    uint32_t type;
};

// The type doesn't identify a row: rows 9 and 13 both carry 'PICT', so a row is looked up by its
// index. A row added here needs its partner in the map, and the out-of-range indexes of the next
// test then have to move as well.
constexpr DocumentedFileType kDocumentedFileTypes[] = {
    {0, "All Video Files", "*.mpg;*.mpeg;*.m2v;*.avi;*.qt;*.mov", 0x41424344},                  // 'ABCD'
    {1, "MPEG Files", "*.mpg;*.mpeg;*.m1v;*.m2v", 0x4D504547},                                  // 'MPEG'
    {2, "AVI Files", "*.avi", 0x41564946},                                                      // 'AVIF'
    {3, "Quicktime Files", "*.mov;*.qt", 0x5154494D},                                           // 'QTIM'
    {4, "Mpeg 1 Files", "*.mpg;*.mpeg;*.m1v", 0x4D504731},                                      // 'MPG1'
    {5, "Audio Files", "*.wav;*.aiff;*.au", 0x41554449},                                        // 'AUDI'
    {6, "WAV Files", "*.wav", 0x57415620},                                                      // 'WAV '
    {7, "AIFF Files", "*.aiff", 0x41494646},                                                    // 'AIFF'
    {8, "AU Files", "*.au", 0x41554146},                                                        // 'AUAF'
    {9, "Image Files", "*.gif;*.tif;*.tiff;*.tif;*.jpg;*.jpeg;*.bmp;*.pict;*.tga", 0x50494354}, // 'PICT'
    {10, "GIF Files", "*.gif", 0x47494649},                                                     // 'GIFI'
    {11, "JPEG Files", "*.jpg;*.jpeg", 0x4A504547},                                             // 'JPEG'
    {12, "BMP Files", "*.bmp", 0x424D5020},                                                     // 'BMP '
    {13, "PICT Files", "*.pict", 0x50494354},                                                   // 'PICT'
    {14, "TIFF Files", "*.tif;*.tiff", 0x54494646},                                             // 'TIFF'
    {15, "Targa Files", "*.tga", 0x54474120},                                                   // 'TGA '
    {16, "Authoring Scripts", "*.dr", 0x44564452},                                              // 'DVDR'
    {17, "Asset File", "*.asf", 0x41535354},                                                    // 'ASST'
};

// The size check and the loop work together. Each documented index is found with its own texts,
// and since the sizes are equal there is no room in the map for a row missing from this table.
TEST(FileLayer, TheFileTypeMapHoldsTheDocumentedRows) {
    ASSERT_EQ(FileTypeFilters.size(), std::size(kDocumentedFileTypes));
    for (const DocumentedFileType& row : kDocumentedFileTypes) {
        const FileTypeFilter found = FileTypeFilters.Find(row.index);
        // The null checks are ASSERTs because the lines below build a std::string from each
        // pointer, which is undefined for null. A failure ends the test before that happens.
        ASSERT_NE(found.description, nullptr) << row.index;
        ASSERT_NE(found.patterns, nullptr) << row.index;
        // Going through std::string compares the characters. Comparing the two `const char*`
        // directly would compare addresses, and equal texts may lie at different ones.
        EXPECT_EQ(std::string(found.description), row.description) << row.index;
        EXPECT_EQ(std::string(found.patterns), row.patterns) << row.index;
        EXPECT_EQ(found.type, row.type) << row.index;
    }
    EXPECT_EQ(FileTypeFilters.Find(6).type & 0xFFu, 0x20u); // the blank ends 'WAV '
}

TEST(FileLayer, AnyOtherIndexGivesEmptyTextsAndFourBlanks) {
    // -1 and 18 are the nearest neighbours of the valid range 0 to 17, where an off-by-one bound
    // would show. INT32_MIN and INT32_MAX are there for lookups that do arithmetic on the index
    // and could overflow.
    for (const int32_t index : {-1, -18, INT32_MIN, 18, 19, 1000000, INT32_MAX}) {
        const FileTypeFilter found = FileTypeFilters.Find(index);
        // A miss still yields pointers to empty texts, so a caller can use the result of `Find`
        // without testing for null.
        ASSERT_NE(found.description, nullptr) << index;
        ASSERT_NE(found.patterns, nullptr) << index;
        EXPECT_EQ(std::string(found.description), "") << index;
        EXPECT_EQ(std::string(found.patterns), "") << index;
        // 0x20 is the blank, so 0x20202020 is four of them. A miss can therefore be told from a
        // documented row by its type, as no row has this value.
        EXPECT_EQ(found.type, 0x20202020u) << index;
    }
}

TEST(FileLayer, PathTextsAndSearchFoldersAtLoad) {
    // Three UTF-16 units: two dots and one backslash, which the source has to write escaped. The
    // step includes its separator, so a name can follow it directly.
    EXPECT_EQ(FilePathTexts::kParentStep, std::u16string({u'.', u'.', u'\\'}));
    EXPECT_TRUE(FilePathTexts::kRelativeStart.empty());
    // The folder list is a global object, so this holds only while nothing that ran earlier in the
    // same process has added a folder to it.
    EXPECT_TRUE(FileRefSearchFolders.empty());
}

// A volume that counts its deletions.
class CountedVolume : public BASE_VOLUME {
public:
    // The counter belongs to the test and must outlive the volume, because the destructor writes
    // through the pointer. The volume can be destroyed long after the block that registered it.
    explicit CountedVolume(int* deletions) : BASE_VOLUME(1), deletions_(deletions) {}
    // Runs also when the last reference is dropped through a base pointer, which is how the
    // counter notices deletions that the test doesn't perform itself.
    ~CountedVolume() override { ++*deletions_; }

private:
    int* deletions_;
};

// A local server that may set the shared table's count as a back end does.
class TableFillingServer : public BASE_LOCAL_SERVER {
public:
    // The using-declaration that follows makes the inherited setter public here. The test calls it
    // on the class, without an object, because the count belongs to the table shared by the
    // servers.
    TableFillingServer() : BASE_LOCAL_SERVER(1) {}
    using BASE_LOCAL_SERVER::setSharedVolumeCount;
};

TEST(FileLayer, TheShutdownGuardReleasesTheSharedVolumeTable) {
    int deletions = 0;
    // Neither volume is deleted by hand in this test. Their lifetime follows the reference count,
    // and a plain `delete` would leave the table with a dangling pointer.
    auto* kept = new CountedVolume(&deletions);
    kept->addReference(); // held by the test as well
    auto* tableOnly = new CountedVolume(&deletions);
    {
        TableFillingServer server;
        // 0 is the success result. These are ASSERTs since the counts checked further down mean
        // nothing if a slot was not filled.
        ASSERT_EQ(server.setVolume(0, kept), 0);
        ASSERT_EQ(server.setVolume(1, tableOnly), 0);
        // The count is set explicitly to cover the two slots just filled, 0 and 1.
        TableFillingServer::setSharedVolumeCount(2);
    }
    // The server is gone by now, yet the table still counts two volumes: destroying a server
    // doesn't empty it. That is the state the guard has to clean up.
    ASSERT_EQ(BASE_LOCAL_SERVER::sharedVolumeCount(), 2);
    // One reference is the test's own, the other the table's. The guard gives up only the table's,
    // so the count goes from 2 to 1 and this volume survives.
    EXPECT_EQ(kept->getReferenceCount(), 2);

    { FileSystemShutdown guard; }

    EXPECT_EQ(BASE_LOCAL_SERVER::sharedVolumeCount(), 0);
    EXPECT_EQ(deletions, 1); // the volume only the table held
    EXPECT_EQ(kept->getReferenceCount(), 1);
    // Gives up the test's reference, the last one, which deletes the volume and raises the counter
    // from 1 to 2. `kept` must not be used after this.
    FsReleaseObject(kept);
    EXPECT_EQ(deletions, 2);

    { FileSystemShutdown again; } // nothing left to release
    EXPECT_EQ(BASE_LOCAL_SERVER::sharedVolumeCount(), 0);
}

// ---- Messages and texts

struct ExpectedMessage {
    // Points to a message record that exists since start-up; the table doesn't own it.
    const TesmarMessage* record;
    int32_t code;
    uint32_t domain;
    const char* text;
};

TEST(StartUpTexts, MessagesCarryTheirCodeDomainAndText) {
    // Domains are four characters packed like the file types: 0x54 'T', 0x4D 'M', 0x65 'e', 0x72
    // 'r'. The IFFFile messages use this domain, the Image and MenuCore messages the other one.
    constexpr uint32_t kTMer = 0x544D6572;
    constexpr uint32_t kDVer = 0x44566572;
    // The texts are compared character by character, so they must stand here exactly as the
    // records hold them. Changing a text in a record means changing it here too.
    const ExpectedMessage expected[] = {
        {&IFFFile::kRootDirectoryRequired, -57000, kTMer, "IFF File requires root directory"},
        {&IFFFile::kInvalidFilespec, -57001, kTMer, "Invalid IFF Filespec"},
        {&IFFFile::kUnsupportedVersion, -57002, kTMer, "Unsupported IFF Version"},
        {&IFFFile::kCannotCreate, -57003, kTMer, "Unable to create IFF File"},
        {&IFFFile::kCannotWrite, -57004, kTMer, "Unable to write to IFF File"},
        {&IFFFile::kFileToAddNotFound, -57005, kTMer, "Cannot find file to add to IFF File"},
        {&IFFFile::kCannotSetPosition, -57006, kTMer, "Unable to set position in IFF File"},
        {&IFFFile::kCannotDetermineSize, -57007, kTMer, "Cannot determine size of IFF File"},
        {&IFFFile::kInvalidFile, -57008, kTMer, "Invalid IFF File"},
        {&IFFFile::kCannotExplodeAssets, -57009, kTMer, "Unable to explode IFF File assets"},
        {&IFFFile::kInvalidUse, -57010, kTMer, "Invalid use of IFF File"},
        {&IFFFile::kCannotRead, -57011, kTMer, "Unable to raed IFF File"},
        {&Image::kRomDataFolderMissing, -27350, kDVer, "Rom Data folder does not exist"},
        {&Image::kInvalidRegionCodes, -27351, kDVer, "Region Codes are Invalid"},
        {&MenuCore::kMenuItemLocked, -38000, kDVer, "Menu Item Locked"},
        {&MenuCore::kUnimplemented, -19010, kDVer, "Unimplemented"},
        {&MenuCore::kInternalSoftwareError, -19024, kDVer, "Internal Software Error"},
        {&MenuCore::kTooManyButtons, -38001, kDVer, "Too many buttons"},
    };
    for (const ExpectedMessage& e : expected) {
        EXPECT_EQ(e.record->GetCode(), e.code);
        EXPECT_EQ(e.record->GetDomain(), e.domain) << e.code;
        ASSERT_NE(e.record->GetDefaultText(), nullptr) << e.code;
        EXPECT_STREQ(e.record->GetDefaultText(), e.text);
        // The checks on the raised exception sit inside the catch block, so they would be skipped
        // silently if the call simply returned. The flag turns that case into a failure.
        bool raisedIt = false;
        try {
            // Throws a `KV_X` that carries the record's domain, code and default text. An
            // exception of another type would pass this handler and be reported by the test
            // framework as a failure.
            ThrowTesmarMessage(*e.record);
        } catch (const KV_X& raised) {
            raisedIt = true;
            EXPECT_EQ(raised.GetDomain(), e.domain);
            EXPECT_EQ(raised.GetError(), e.code);
            EXPECT_STREQ(raised.what(), e.text);
        }
        EXPECT_TRUE(raisedIt) << e.code;
    }
}

TEST(StartUpTexts, TextConstantsAsDocumented) {
    EXPECT_EQ(TesmarCacheBase::kCacheDataFolderName, "CacheDataFiles");
    // One pair for the slide editor and one for the transition editor: equal texts, own objects.
    EXPECT_EQ(DravelCore::SlideSetMembers::kCurrent, "current");
    EXPECT_EQ(DravelCore::SlideSetMembers::kLast, "last");
    EXPECT_EQ(DravelCore::TransitionSetMembers::kCurrent, "current");
    EXPECT_EQ(DravelCore::TransitionSetMembers::kLast, "last");
    // Compares addresses, not texts. It would fail if one constant were turned into a reference to
    // the other, even though the texts would still match.
    EXPECT_NE(&DravelCore::SlideSetMembers::kCurrent, &DravelCore::TransitionSetMembers::kCurrent);
    EXPECT_NE(&DravelCore::SlideSetMembers::kLast, &DravelCore::TransitionSetMembers::kLast);
}

// ---- Geometry and menu constants

TEST(MenuConstants, RectangleConstants) {
    // The parentheses around the braced value are needed: the preprocessor doesn't treat braces as
    // grouping, so the commas inside would split it into several macro arguments.
    EXPECT_EQ(UnitDoubleRect, (DoubleRect{0.0, 0.0, 1.0, 1.0}));
    EXPECT_EQ(EmptyPixelRect, (PixelRect{0, 0, 0, 0}));
}

TEST(MenuConstants, PixelSizesAreNeverNegative) {
    EXPECT_EQ(MenuHandleSize, (PixelSize{6, 6}));
    EXPECT_EQ(MenuEdgeHandleMinSize, (PixelSize{28, 28}));
    EXPECT_EQ(MenuCornerHandleMinSize, (PixelSize{18, 18}));
    EXPECT_EQ(MenuItemMinSize, (PixelSize{6, 6}));
    // Each side is limited on its own: the width -6 becomes 0 while the height 28 stays as given.
    const PixelSize negative(-6, 28);
    EXPECT_EQ(negative.width, 0);
    EXPECT_EQ(negative.height, 28);
    // INT32_MIN has no positive counterpart in 32 bits, so it would expose a limit made by
    // negating the value. INT32_MAX shows that there is no upper limit.
    const PixelSize extremes(INT32_MIN, INT32_MAX);
    EXPECT_EQ(extremes.width, 0);
    EXPECT_EQ(extremes.height, INT32_MAX);
}

TEST(MenuConstants, TheDefaultFrameRectangleStartsAt720By480AndKeepsTheLastSet) {
    const PixelRect atLoad{0, 0, 720, 480};
    // The rectangle is shared by the whole process, so this relies on earlier tests having put it
    // back. It is an ASSERT because the positions worked out below assume 720 by 480.
    ASSERT_EQ(GetDefaultFrameRect(), atLoad);
    // A relative rectangle of size zero becomes the smallest item at its place.
    const RelativeFrame frame(GetDefaultFrameRect(), MenuItemMinSize.width, MenuItemMinSize.height);
    // The position scales with the frame: 0.5 * 720 = 360 and 0.5 * 480 = 240. The size 0 * 720 by
    // 0 * 480 would be empty and is raised to the minimum of 6 by 6.
    EXPECT_EQ(frame.ToPixelRect(DoubleRect{0.5, 0.5, 0.0, 0.0}), (PixelRect{360, 240, 6, 6}));

    SetDefaultFrameRect(PixelRect{0, 0, 720, 576});
    EXPECT_EQ(GetDefaultFrameRect(), (PixelRect{0, 0, 720, 576}));
    const PixelRect current = GetDefaultFrameRect();
    // Setting the value already held must leave it unchanged.
    SetDefaultFrameRect(current);
    EXPECT_EQ(GetDefaultFrameRect(), (PixelRect{0, 0, 720, 576}));
    // Puts the start-up value back, since later tests in the same process read the same rectangle.
    SetDefaultFrameRect(atLoad);
    EXPECT_EQ(GetDefaultFrameRect(), atLoad);
}

// Readers on other threads see either rectangle whole while one thread keeps replacing it.
TEST(MenuConstants, TheDefaultFrameRectangleIsReplacedWhole) {
    const PixelRect ntsc{0, 0, 720, 480};
    const PixelRect pal{0, 0, 720, 576};
    std::atomic<bool> done{false};
    // Atomic because both readers may increment it at the same time.
    std::atomic<int> torn{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 2; ++t) {
        readers.emplace_back([&] {
            while (!done.load()) {
                // One copy is taken and compared twice. Calling the getter once for each
                // comparison could return two different rectangles, and a correct read might then
                // count as torn.
                const PixelRect seen = GetDefaultFrameRect();
                if (!(seen == ntsc || seen == pal)) ++torn;
            }
        });
    }
    // Even rounds set the 576-line rectangle and odd rounds the 480-line one, so the last round,
    // 1999, leaves 480.
    for (int i = 0; i < 2000; ++i) SetDefaultFrameRect(i % 2 == 0 ? pal : ntsc);
    // The readers loop until they see this flag, so it must be set before the joins or they would
    // never return. The joins in turn must come before `torn` is read and the captured locals go
    // out of scope.
    done = true;
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(torn.load(), 0);
    SetDefaultFrameRect(ntsc);
}

// ---- Names

TEST(SharedNames, TheMenuSchemasShareOneKeylessName) {
    const KeyGroup& group = MenuCore::MenuCoreCommonKeys::kGroup;
    EXPECT_EQ(group.nodeName->Text(), "MenuCoreCommon");
    EXPECT_EQ(group.size(), 0u);
    // Elements form a half-open range, so equal ends mean that there are none. A group without
    // keys still has a node name.
    EXPECT_EQ(group.firstElement, group.lastElement);
}

// Node names used by several schemas are separate groups, told apart by unit and schema.
TEST(SharedNames, EqualNodeNamesOfSeveralSchemasAreSeparateGroups) {
    // The lists are compared in order: tables in the order in which `AllGroups()` yields the
    // groups, keys in the order of their group. Moving a group or a key therefore fails the test
    // even if nothing is missing.
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"Rect",
         {"OverlayGraphicsKeys/Stream: h_start_pos height v_start_pos width",
          "GeometryKeys/Geometry: Bottom Left Right Top", "MenuKeys/MenuCore: Bottom Left Right Top",
          "LegacyMapOverlayKeys/OldStreams: h_start_pos height v_start_pos width"}},
        {"Point", {"GeometryKeys/Geometry: X Y", "MenuKeys/MenuCore: X Y"}},
        {"Size", {"GeometryKeys/Geometry: Height Width", "MenuKeys/MenuCore: Height Width"}},
    };
    for (const auto& [node, tables] : expected) {
        std::vector<std::string> found;
        std::vector<const KeyGroup*> groups;
        for (const KeyGroupEntry& entry : AllGroups()) {
            if (entry.group->nodeName->Text() != node) continue;
            // Builds the same form as the expected entries, for example "GeometryKeys/Geometry:"
            // followed by " X" and " Y".
            std::string table = std::string(entry.unit) + "/" + entry.schema + ":";
            for (const AVTreeKey* key : *entry.group) table += " " + key->GetNameText();
            found.push_back(table);
            groups.push_back(entry.group);
        }
        EXPECT_EQ(found, tables) << node;
        // Starts at 1 so that each later group is compared with the first. If no group was found
        // the body doesn't run, and `groups[0]` isn't touched.
        for (std::size_t i = 1; i < groups.size(); ++i) {
            EXPECT_NE(groups[i], groups[0]);
            EXPECT_NE(groups[i]->nodeName, groups[0]->nodeName);
            // The groups hold pointers to their keys, so this compares key objects: even a first
            // key of the same name, such as "X" in both "Point" groups, is a separate one.
            EXPECT_NE(groups[i]->begin()[0], groups[0]->begin()[0]);
        }
    }
    // Why the groups can't be merged: the same key name "Bottom" is stored as an integer in one
    // schema and as a floating-point number in the other.
    EXPECT_EQ(Geometry::RectKeys::Bottom.GetStorageClass(), StorageClass::Int);
    EXPECT_EQ(MenuCore::SubRectKeys::Bottom.GetStorageClass(), StorageClass::Float);
}

// A node name may also name the elements of an array or set; the two are separate records.
TEST(SharedNames, NodeNamesThatAreAlsoElementNames) {
    using namespace DravelCore;
    // Each pair is a node name and the element name with the same text. A node name may appear
    // twice, as `TLPARAMKeys` does, when two arrays hold elements of that name.
    const std::pair<const NameRecord*, const NameRecord*> pairs[] = {
        {&Stream::AreaKeys::kNodeName, &Stream::OGTParamsKeys::AreasElement},
        {&Stream::DataKeys::kNodeName, &Stream::SPUTracksKeys::SP_DCMetaCmdsElement},
        {&PINKeys::kNodeName, &SVCDPlayListKeys::PlayItemNosElement},
        {&Stream::TLPARAMKeys::kNodeName, &Stream::TLCONTPARAMSKeys::TLPARAM_ARRAYElement},
        {&Stream::TLPARAMKeys::kNodeName, &Stream::TLPOINTPARAMSKeys::TLPARAM_ARRAYElement},
        {&SVCDTrackKeys::kNodeName, &SVCDKeys::SVCDTracksElement},
        {&SVCDSelectListKeys::kNodeName, &SVCDKeys::SVCDSelectListsElement},
        {&SVCDPlayListKeys::kNodeName, &SVCDKeys::SVCDPlayListsElement},
        {&SVCDCommandListKeys::kNodeName, &SVCDKeys::SVCDCommandListsElement},
        {&EndListKeys::kNodeName, &SVCDKeys::SVCDEndListsElement},
        {&ListIDKeys::kNodeName, &SVCDKeys::SVCDLotElement},
        {&SVCDSPItemKeys::kNodeName, &SVCDKeys::SVCDSPItemsElement},
        {&VSTKeys::kNodeName, &SVCDKeys::VolumeStartTimesElement},
        {&AVTrackKeys::kNodeName, &SVCDTrackKeys::AVTracksElement},
        {&EPKeys::kNodeName, &SVCDTrackKeys::EntryPointsElement},
        {&EStreamKeys::kNodeName, &AVTrackKeys::EStreamsElement},
        {&SAKeys::kNodeName, &SVCDSelectListKeys::SelectionAreaEntriesElement},
        {&SOFKeys::kNodeName, &SVCDSelectListKeys::SelectionOffsetsElement},
        {&CommLstKeys::kNodeName, &SVCDCommandListKeys::CommandListsElement},
        {&Stream::SceneKeys::kNodeName, &Stream::SceneListKeys::ScenesElement},
        {&TesmarCacheBase::LRUListKeys::kNodeName, &TesmarCacheBase::TesmarCacheKeys::elLRUElement},
        {&TesmarCacheBase::NameListKeys::kNodeName, &TesmarCacheBase::TesmarCacheKeys::elNameElement},
        {&Image::disc_sessionKeys::kNodeName, &Image::session_infoKeys::disc_sessionsElement},
        {&MenuCore::MenuItemKeys::kNodeName, &MenuCore::MenuKeys::MenuItemsElement},
        {&slKeys::kNodeName, &SlideKeys::SlideSetElement},
        {&tsKeys::kNodeName, &TransitionKeys::TransitionSetElement},
        {&psBoolKeys::kNodeName, &ParamSetKeys::BoolSetElement},
        {&psDoubleKeys::kNodeName, &ParamSetKeys::DoubleSetElement},
        {&psLongKeys::kNodeName, &ParamSetKeys::LongSetElement},
        {&psStringKeys::kNodeName, &ParamSetKeys::StringSetElement},
        {&psUInt32Keys::kNodeName, &ParamSetKeys::UInt32SetElement},
    };
    for (const auto& [node, element] : pairs) {
        // Pointers are compared here and texts on the next line: equal spelling, but two records,
        // so each can have a prototype slot of its own.
        EXPECT_NE(node, element);
        EXPECT_EQ(node->Text(), element->Text());
    }
}

// The two "PGS" arrays: one key name, two element names, two records.
TEST(SharedNames, TheTwoProgramArraysHaveTheirOwnElementNames) {
    using namespace DravelCore;
    // Names compare equal when their texts do, so a name alone can't tell the two keys apart;
    // their addresses and slots do.
    EXPECT_EQ(AOBKeys::PGS.GetName(), APGCKeys::PGS.GetName());
    EXPECT_NE(&AOBKeys::PGS, &APGCKeys::PGS);
    EXPECT_EQ(AOBKeys::PGSElement.Text(), "atrk");
    EXPECT_EQ(APGCKeys::PGSElement.Text(), "apg");
    // A slot index counts only within its own group: the same name sits in slot 4 of one and slot
    // 1 of the other. Reading a node with the other group's key would look in the wrong slot.
    EXPECT_EQ(AOBKeys::PGS.GetSlotIndex(), 4);
    EXPECT_EQ(APGCKeys::PGS.GetSlotIndex(), 1);
}

// Misspelt and unusual names stay as the files spell them.
TEST(SharedNames, NamesAreKeptAsSpelt) {
    // The text is what identifies the key in stored data, so a corrected spelling would no longer
    // match existing files.
    EXPECT_EQ(Stream::OGTParamsKeys::clear_page_falg.GetNameText(), "clear_page_falg");
    EXPECT_EQ(DravelCore::SVCDSelectListKeys::NoOfSelctions.GetNameText(), "NoOfSelctions");
    EXPECT_EQ(MenuCore::ThumbLayerKeys::UserEditedSreamPos.GetNameText(), "UserEditedSreamPos");
    EXPECT_EQ(DravelCore::SVCDSelectListKeys::JumpTimeing.GetNameText(), "JumpTimeing");
    EXPECT_EQ(Image::ImageInfoKeys::compatability.GetNameText(), "compatability");
    // `delete`, `bool`, `double` and `long` are C++ keywords, so the identifiers end in an
    // underscore. The stored name has none.
    EXPECT_EQ(Image::DirEntryKeys::delete_.GetNameText(), "delete");
    EXPECT_EQ(DravelCore::psBoolKeys::bool_.GetNameText(), "bool");
    EXPECT_EQ(DravelCore::psDoubleKeys::double_.GetNameText(), "double");
    EXPECT_EQ(DravelCore::psLongKeys::long_.GetNameText(), "long");
}

} // namespace
