// The VIDEO_TS files of a volume as entries of the disc-image script: names, codes, sizes from the blocks
// or a size source, positions of the layout, kept and rewritten files of an edited disc, the layer break
// and the protection additions.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dvd/build/BuildErrors.h"
#include "dvd/build/VIDEOTSLayout.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/model/VolInfoEditor.h"
#include "dvd/operations/compilation/StructureEstimator.h"
#include "dvd/planning/tests/TableProject.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageInfoEditors.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/ImageScriptKeys.h"

namespace {

// The four-character codes with their bytes written out: 'd' 0x64, 'V' 0x56, 'I' 0x49, 'F' 0x46, 'O'
// 0x4F, 'B' 0x42, 'U' 0x55.
constexpr uint32_t kIFOCode = 0x64564946;
// The first character sits in the highest byte, so this is 'd' 'V' 'V' 'O': a fixed pair, then the
// first two letters of the extension. The other two codes follow the same rule.
constexpr uint32_t kVOBCode = 0x6456564F;
constexpr uint32_t kBUPCode = 0x64564255;
constexpr uint32_t kCreatorCode = 0x5A6D5471; // 'Z' 'm' 'T' 'q'
// In sectors of 2048 bytes, about 4.7 GB. The roughly 600,000 sectors planned here fit with ample
// room, so no layer break arises in the tests that use it.
constexpr uint32_t kOneLayer12cm = 2294921;

// The root directory entry of a disc-image script that is its own document.
struct ScriptRoot {
    // Owns the nodes that root edits. It is declared first, so it is destroyed after the editor.
    NodePtr tree{new AVTree(InternName("DirEntry"))};
    Image::DirEntry root;

    // The prototypes are registered before the schema is bound and the editor made. The locator
    // names the same node twice because this entry is the top of its own document, with no array
    // around it, and it carries no undo.
    ScriptRoot() {
        Image::RegisterImageInfoPrototypes();
        Image::DirEntryEditorBase::kSchema.BindSchema(tree->AsMultiNode(), 0);
        root = Image::DirEntry(
            EditorLocator{tree->AsMultiNode(), tree->AsMultiNode(), AVUndoAccessor(), nullptr});
    }
    // The first folder entry named so in any letter case.
    Image::DirEntry Folder(const std::string& name = "VIDEO_TS") {
        // A failed lookup records a test failure and still returns the default entry. ASSERT_TRUE
        // cannot be used here, since the function returns a value.
        Image::DirEntry folder;
        EXPECT_TRUE(root.GetEntries().Lookup(name, folder, false));
        return folder;
    }
};

struct FileRow {
    std::string name;
    uint32_t type = 0;
    bool headers = false;
    uint32_t sectors = 0;
    uint32_t extent = 0;
    // Compares all five members, so a wrong sector or extent fails the whole row.
    bool operator==(const FileRow&) const = default;
};

// Lets a failed comparison print readable rows.
std::ostream& operator<<(std::ostream& out, const FileRow& row) {
    return out << row.name << " type " << row.type << " headers " << row.headers << " sectors " << row.sectors
               << " extent " << row.extent;
}

// Rows keep the order of the entries in the folder, so comparing the lists also checks the order
// of writing. The creator code is the same for every file and is checked here instead of taking a
// column.
std::vector<FileRow> FilesOf(Image::DirEntry folder) {
    std::vector<FileRow> rows;
    Image::DirEntryArray entries = folder.GetEntries();
    for (uint32_t i = 0; i < entries.GetChildCount(); ++i) {
        Image::DirEntry file = entries.GetAt(i);
        FileRow row;
        file.GetName(&row.name);
        EXPECT_EQ(file.GetFileCreator(), kCreatorCode) << row.name;
        row.type = file.GetFileType();
        row.headers = file.GetHasSectorHeaders();
        row.sectors = file.GetSectors();
        row.extent = file.GetExtent();
        rows.push_back(row);
    }
    return rows;
}

// The layout sizes of PlannedVolume: IFOs of 2 and 3 sectors, menus of 10 and 40, titles of 600,000.
VIDEOTSLayout::VTS& SizePlannedLayout(CVolumeNode& volume) {
    // Needs the title set "Movie" to have been appended already. It sets sizes but leaves Compute
    // to each test, since positions depend on its arguments, and returns the entry so that a test
    // can add cell offsets first.
    VIDEOTSLayout& layout = volume.Layout();
    layout.Manager().SetIFOSize(2);
    layout.Manager().SetMenuVOBSize(10);
    VIDEOTSLayout::VTS& entry = layout.Get("Movie");
    entry.SetIFOSize(3);
    entry.SetMenuVOBSize(40);
    entry.SetTitleVOBSize(600000);
    return entry;
}

// A volume with title set "Movie": the manager's menus hold 10 sectors, the title set's menus 40 and its
// titles 600,000, and the layout has their sizes.
struct PlannedVolume {
    CVolumeNode volume;
    // The title set is appended before anything calls Layout(), because a layout that already
    // exists does not pick up later title sets. The block counts given to AddVOB match the layout
    // sizes, so both sources of sizes agree.
    PlannedVolume() {
        CVTSNode& movie = volume.AppendTitleSet("Movie");
        tableproject::AddVOB(volume.Manager().Menu(), {27000000}, 1, 0, 10);
        tableproject::AddVOB(movie.Menu(), {27000000}, 1, 0, 40);
        tableproject::AddVOB(movie.Title(), {27000000}, 1, 0, 600000);
        SizePlannedLayout(volume);
    }
};

TEST(ImageScriptEntries, FreePlacementListsEveryFileWithoutPositions) {
    PlannedVolume planned;
    // Status 1 is what turns on the sector headers of every row below. The next test leaves it out
    // and expects them off.
    planned.volume.SetEncryptionStatus(1);
    // With false as the third argument the files get no fixed places, which shows as extent 0
    // throughout.
    planned.volume.Layout().Compute(8192, kOneLayer12cm, false, 0);
    ScriptRoot script;
    planned.volume.AddToImageScript(script.root, nullptr);

    std::string rootName;
    script.root.GetName(&rootName);
    EXPECT_EQ(rootName, "DVDVolume");
    ASSERT_EQ(script.root.GetEntries().GetChildCount(), 1u);
    Image::DirEntry folder = script.Folder();
    EXPECT_TRUE(folder.GetIsDirectory());
    // Each set is written as IFO, menus, titles, BUP. The 600,000 title sectors are cut at
    // 524,272, which is 16 sectors short of a gigabyte, and 600,000 - 524,272 = 75,728 go into the
    // second file.
    const std::vector<FileRow> expected = {
        {"VIDEO_TS.IFO", kIFOCode, true, 2, 0},     {"VIDEO_TS.VOB", kVOBCode, true, 10, 0},
        {"VIDEO_TS.BUP", kBUPCode, true, 2, 0},     {"VTS_01_0.IFO", kIFOCode, true, 3, 0},
        {"VTS_01_0.VOB", kVOBCode, true, 40, 0},    {"VTS_01_1.VOB", kVOBCode, true, 524272, 0},
        {"VTS_01_2.VOB", kVOBCode, true, 75728, 0}, {"VTS_01_0.BUP", kBUPCode, true, 3, 0},
    };
    EXPECT_EQ(FilesOf(folder), expected);
}

TEST(ImageScriptEntries, AnEditedDiscLayoutGivesEveryFileItsSector) {
    PlannedVolume planned;
    planned.volume.Layout().Compute(8192, kOneLayer12cm, true, 0);
    ScriptRoot script;
    planned.volume.AddToImageScript(script.root, nullptr);
    // Edited-disc padding: the manager (IFO 2, menus 10) has 14 + 6 sectors before and 14 after; the
    // title set (IFO 3, menus 40) 13 + 8152 before and 16 after, from sector 8192 + 48.
    const std::vector<FileRow> expected = {
        {"VIDEO_TS.IFO", kIFOCode, false, 2, 8212},       {"VIDEO_TS.VOB", kVOBCode, false, 10, 8214},
        {"VIDEO_TS.BUP", kBUPCode, false, 2, 8238},       {"VTS_01_0.IFO", kIFOCode, false, 3, 16405},
        {"VTS_01_0.VOB", kVOBCode, false, 40, 16408},     {"VTS_01_1.VOB", kVOBCode, false, 524272, 16448},
        {"VTS_01_2.VOB", kVOBCode, false, 75728, 540720}, {"VTS_01_0.BUP", kBUPCode, false, 3, 616464},
    };
    // Files of the title set follow each other without gaps up to the backup: 16405 + 3 = 16408, +
    // 40 = 16448, + 524272 = 540720, + 75728 = 616448. The 16 sectors of padding then put the BUP
    // at 616464.
    EXPECT_EQ(FilesOf(script.Folder()), expected);
}

// The volume holds no blocks at all, so the sizes can come from nothing but the size source.
TEST(ImageScriptEntries, TitleVOBsCutFromTheSizeSourceInPiecesOfAGigabyte) {
    struct Case {
        int32_t menuSectors;
        int32_t titleSectors;
        std::vector<std::string> titleFiles;
        std::vector<uint32_t> titleSizes;
    };
    // 524,272 sectors still fit one file and 524,273 spill a single sector into a second. Without
    // menu sectors there is no VTS_01_0.VOB, and with neither menus nor titles there is no VOB
    // file at all.
    const Case cases[] = {
        {40, 600000, {"VTS_01_0.VOB", "VTS_01_1.VOB", "VTS_01_2.VOB"}, {0, 524272, 75728}},
        {40, 524272, {"VTS_01_0.VOB", "VTS_01_1.VOB"}, {0, 524272}},
        {0, 524273, {"VTS_01_1.VOB", "VTS_01_2.VOB"}, {524272, 1}},
        {0, 0, {}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.titleSectors);
        CVolumeNode volume;
        volume.AppendTitleSet("Movie");
        // Stands for one title set and answers by domain. The lambda refers to k, so the estimator
        // must not outlive this pass of the loop. The cast on the last return keeps the deduced
        // return type the same on every path.
        StructureEstimator sizes(DREditor(), 1, [&](StructureEstimator::Domain domain, std::size_t) {
            if (domain == StructureEstimator::Domain::VTSMenus) return k.menuSectors;
            if (domain == StructureEstimator::Domain::VTSTitles) return k.titleSectors;
            return int32_t(0);
        });
        ScriptRoot script;
        volume.AddToImageScript(script.root, &sizes);
        std::vector<std::string> names;
        std::vector<uint32_t> titleSizes;
        for (const FileRow& row : FilesOf(script.Folder())) {
            // Drops the IFO and BUP entries, which are not the subject here.
            if (row.type != kVOBCode) continue;
            names.push_back(row.name);
            // The menu file's size is replaced by 0, matching the placeholder in the table, so
            // just the title pieces are compared by size.
            titleSizes.push_back(row.name == "VTS_01_0.VOB" ? 0 : row.sectors);
        }
        EXPECT_EQ(names, k.titleFiles);
        EXPECT_EQ(titleSizes, k.titleSizes);
    }
}

// With no sizes and no material, not even the manager's IFO is listed. The folder entry itself is
// still made.
TEST(ImageScriptEntries, AnEmptyVolumeGetsTheFolderOnly) {
    CVolumeNode volume;
    ScriptRoot script;
    volume.AddToImageScript(script.root, nullptr);
    EXPECT_TRUE(script.Folder().GetIsDirectory());
    EXPECT_EQ(script.Folder().GetEntries().GetChildCount(), 0u);
}

// The match ignores letter case, so neither a second folder nor a second IFO entry appears. The
// file found is given its upper-case name and filled in like a new one.
TEST(ImageScriptEntries, AFolderAndFilesInAnotherLetterCaseAreUsed) {
    ScriptRoot script;
    Image::DirEntry folder = script.root.GetEntries().Append();
    folder.SetName("video_ts");
    folder.SetIsDirectory(true);
    folder.GetEntries().Append().SetName("video_ts.ifo");

    CVolumeNode volume;
    tableproject::AddVOB(volume.Manager().Menu(), {27000000}, 1, 0, 10);
    // Compute is never called in this test, so the extents stay 0.
    volume.Layout().Manager().SetIFOSize(2);
    volume.Layout().Manager().SetMenuVOBSize(10);
    volume.AddToImageScript(script.root, nullptr);

    ASSERT_EQ(script.root.GetEntries().GetChildCount(), 1u);
    const std::vector<FileRow> expected = {
        {"VIDEO_TS.IFO", kIFOCode, false, 2, 0},
        {"VIDEO_TS.VOB", kVOBCode, false, 10, 0},
        {"VIDEO_TS.BUP", kBUPCode, false, 2, 0},
    };
    EXPECT_EQ(FilesOf(script.Folder("video_ts")), expected);
}

TEST(ImageScriptEntries, ATitleSetTheLayoutDoesNotKnowRaisesTheLookupError) {
    CVolumeNode volume;
    // This call makes the layout, so it has to come before AppendTitleSet for the title set to be
    // unknown to it. The IFO size gives the manager two files, IFO and BUP, to write before the
    // error.
    volume.Layout().Manager().SetIFOSize(2);
    volume.AppendTitleSet("Late"); // after the layout was made: it has no entry
    ScriptRoot script;
    try {
        volume.AddToImageScript(script.root, nullptr);
        ADD_FAILURE() << "no error";
    } catch (const KV_X& e) {
        EXPECT_EQ(e.GetError(), -1);
        EXPECT_STREQ(e.what(), "VIDEOTSLayout::VTS not found.");
    }
    // The manager's files written before stay.
    EXPECT_EQ(FilesOf(script.Folder()).size(), 2u);
}

// A title set of 1000 title sectors that was title set 2 of the disc being edited, starting at sector
// 100,000 there, and the script's entry of that disc's VOB file with its original name (the disc's
// files carry their full path).
struct EditedDisc {
    CVolumeNode volume;
    ScriptRoot script;
    Image::DirEntry oldVOB;

    // rewrite tells whether the title set is written anew or kept where it is on the old disc. The
    // extent and size describe the old file entry and can be made to disagree with the layout.
    EditedDisc(bool rewrite, uint32_t oldExtent, uint32_t oldSectors,
               const std::string& original = "E:\\VIDEO_TS\\VTS_02_1.VOB") {
        CVTSNode& movie = volume.AppendTitleSet("Movie");
        tableproject::AddVOB(movie.Title(), {27000000}, 1, 0, 1000);
        VIDEOTSLayout& layout = volume.Layout();
        layout.Manager().SetIFOSize(2);
        VIDEOTSLayout::VTS& entry = layout.Get("Movie");
        entry.SetIFOSize(3);
        entry.SetTitleVOBSize(1000);
        // Links this title set to the VTS_02 files of the old disc, although it is the first title
        // set of the new volume and so gets number 1.
        entry.SetDiscNumber(2);
        entry.SetRewrite(rewrite);
        entry.SetStart(100000);
        // Comes after the sizes, the rewrite flag and the start are set, so that the positions
        // take them into account.
        layout.Compute(8192, kOneLayer12cm, true, 0);

        Image::DirEntry folder = script.root.GetEntries().Append();
        folder.SetName("VIDEO_TS");
        folder.SetIsDirectory(true);
        // Kept as a member so that the tests can look at this very entry after the script has been
        // written.
        oldVOB = folder.GetEntries().Append();
        oldVOB.SetName("VTS_02_1.VOB");
        oldVOB.SetOriginalName(original);
        oldVOB.SetExtent(oldExtent);
        oldVOB.SetSectors(oldSectors);
    }
};

// The old entry stays in first place and takes the new number, from VTS_02_1 to VTS_01_1, while
// the new files are appended after it. A VOB entry of its own for the title set would show up as
// an extra name.
TEST(ImageScriptEntries, AKeptTitleVOBIsRenamedAndSkipped) {
    // The original name is matched with and without a path in front.
    for (const char* original : {"E:\\VIDEO_TS\\VTS_02_1.VOB", "VTS_02_1.VOB"}) {
        SCOPED_TRACE(original);
        EditedDisc disc(false, 100000, 1000, original);
        // If the number were still 2, the rename checked below would prove nothing.
        ASSERT_EQ(disc.volume.Layout().Get("Movie").GetNumber(), 1);
        disc.volume.AddToImageScript(disc.script.root, nullptr);
        std::string name;
        disc.oldVOB.GetName(&name);
        EXPECT_EQ(name, "VTS_01_1.VOB");
        EXPECT_TRUE(disc.oldVOB.GetSkipExtent());
        EXPECT_EQ(disc.oldVOB.GetFileType(), kVOBCode);
        std::vector<std::string> names;
        for (const FileRow& row : FilesOf(disc.script.Folder())) names.push_back(row.name);
        EXPECT_EQ(names, (std::vector<std::string>{"VTS_01_1.VOB", "VIDEO_TS.IFO", "VIDEO_TS.BUP",
                                                   "VTS_01_0.IFO", "VTS_01_0.BUP"}));
    }
}

TEST(ImageScriptEntries, AKeptTitleVOBOfAnotherSizeOrPlaceIsAnInconsistentDisc) {
    // One value is off by one in each pair: 999 sectors instead of 1000, then extent 100,001
    // instead of 100,000. Either is enough to raise the error.
    for (const auto& [extent, sectors] : {std::pair<uint32_t, uint32_t>{100000, 999}, {100001, 1000}}) {
        EditedDisc disc(false, extent, sectors);
        try {
            disc.volume.AddToImageScript(disc.script.root, nullptr);
            ADD_FAILURE() << "no error";
        } catch (const EditDisc::errInconsistantDisc& e) {
            EXPECT_EQ(e.GetError(), -31200);
            EXPECT_STREQ(e.what(), "EditOnDisc -- disc in inconsistant state.");
        }
        // The entries written before stay.
        Image::DirEntry ifo;
        EXPECT_TRUE(disc.script.Folder().GetEntries().Lookup("VTS_01_0.IFO", ifo, true));
    }
}

TEST(ImageScriptEntries, ARewrittenTitleVOBTakesOverTheOldEntry) {
    // Extent 5 and size 7 disagree with the layout on purpose. For a kept file that is an error;
    // for a rewritten one the values are simply replaced.
    EditedDisc disc(true, 5, 7);
    disc.volume.AddToImageScript(disc.script.root, nullptr);
    const VIDEOTSLayout::VTS& entry = disc.volume.Layout().Get("Movie");
    std::string name;
    disc.oldVOB.GetName(&name);
    EXPECT_EQ(name, "VTS_01_1.VOB");
    EXPECT_FALSE(disc.oldVOB.GetSkipExtent());
    EXPECT_EQ(disc.oldVOB.GetSectors(), 1000u);
    EXPECT_EQ(disc.oldVOB.GetExtent(), entry.GetPieceStart(1));
    // Makes sure the comparison above is not just zero against zero, which is what a layout
    // without positions would give.
    EXPECT_NE(entry.GetPieceStart(1), 0u);
    size_t vobs = 0;
    // Adds 1 for each VOB row. A total of one means the old entry was reused and no second one was
    // added beside it.
    for (const FileRow& row : FilesOf(disc.script.Folder())) vobs += row.type == kVOBCode;
    EXPECT_EQ(vobs, 1u);
}

TEST(ImageScriptEntries, TheLayerBreakFileAndOffsetGoIntoTheProject) {
    tableproject::Project project("DR = { }");
    CVolumeNode& volume = project.volume;
    volume.AppendTitleSet("Movie");
    // The cell offset must be in place before Compute, because it marks a boundary inside the
    // title set where the break may fall.
    SizePlannedLayout(volume).AddTitleCellOffset(250000);
    // The title set straddles the break at sector 300,000 on the boundary 3 + 40 + 250,000 sectors into
    // it: its first title VOB starts at 50,000, so the break lies 250,000 sectors into that file.
    volume.Layout().Compute(8192, 4169920, false, 300000);
    ScriptRoot script;
    volume.AddToImageScript(script.root, nullptr);
    std::string fileName;
    uint32_t lbn = 0;
    // The result is read from the project, not from the script. The position counts from the start
    // of the named file, hence 250,000 and not the disc sector 300,000; being below 524,272, it
    // falls in the first title piece.
    project.root.GetVolInfo().GetLayerBreakLocation(fileName, lbn);
    EXPECT_EQ(fileName, "VTS_01_1.VOB");
    EXPECT_EQ(lbn, 250000u);
}

// The additions array of an image script document.
struct AdditionsDoc {
    // Must stay ahead of additions, whose initializer uses it: members are set up in the order
    // they are declared.
    NodePtr script{new AVTree(InternName("ImageScript"))};
    Image::ImageAdditions additions{
        EditorLocator{FieldKey::LocateArray(Image::ImageScriptKeys::additions, *script->AsTree()),
                      script->AsMultiNode(), AVUndoAccessor(), &Image::ImageScriptKeys::additionsElement}};
    AdditionsDoc() { Image::RegisterImageInfoPrototypes(); }
};

struct AdditionRow {
    std::string name;
    uint32_t cgms = 0;
    uint32_t cssType = 0;
    bool copyright = false;
    // True by default, so an expected row that leaves it out demands sector headers. The tests
    // below rely on this.
    bool headers = true;
    bool operator==(const AdditionRow&) const = default;
};

std::ostream& operator<<(std::ostream& out, const AdditionRow& row) {
    return out << row.name << " cgms " << row.cgms << " css " << row.cssType << " copyright " << row.copyright
               << " headers " << row.headers;
}

std::vector<AdditionRow> RowsOf(const Image::ImageAdditions& additions) {
    std::vector<AdditionRow> rows;
    for (uint32_t i = 0; i < additions.GetChildCount(); ++i) {
        Image::FileInfo record = additions.GetAt(i);
        AdditionRow row;
        row.name = FieldKey::Get<std::string>(Image::ImageAdditionsKeys::name, record.AsTree());
        row.cgms = record.GetCgms();
        row.cssType = uint32_t(record.GetCssType());
        row.copyright = FieldKey::Get<bool>(Image::ImageAdditionsKeys::is_copyright, record.AsTree());
        row.headers = record.GetHasSectorHeaders();
        rows.push_back(row);
    }
    return rows;
}

// The manager's menus ask for copy setting 2 and the titles of Movie for 3, so a mix-up between
// the two would show. Extra has no attributes and stands for an unprotected title set.
std::string ProtectedProject(int status) {
    return "DR = { volInfo = { discEncryptionStatus = " + std::to_string(status) +
           " };\n"
           "  VMG = { MenuStreamAttributes = { Video = { isCopyrighted = true; copyrights = 2; css = true } "
           "} };\n"
           "  VTS = [ Movie = { TitleStreamAttributes = { Video = { isCopyrighted = true; copyrights = 3; "
           "css = true } } },\n"
           "          Extra = { } ] }";
}

TEST(ImageAdditionsOfTheVolume, ThreeForTheManagerAndTwelvePerTitleSet) {
    tableproject::Project project(ProtectedProject(1));
    project.volume.AppendTitleSet("Movie");
    project.volume.AppendTitleSet("Extra");
    AdditionsDoc doc;
    project.volume.AddImageAdditions(doc.additions);

    std::vector<AdditionRow> expected = {
        {"VIDEO_TS.IFO", 2, 0, false}, {"VIDEO_TS.VOB", 2, 1, true},  {"VIDEO_TS.BUP", 2, 0, false},
        {"VTS_01_0.IFO", 3, 0, false}, {"VTS_01_0.BUP", 3, 0, false},
    };
    // All ten VOB names are listed, whether or not such files exist, and the menu file 0 takes the
    // title attributes too.
    for (int piece = 0; piece <= 9; ++piece)
        expected.push_back({"VTS_01_" + std::to_string(piece) + ".VOB", 3, 1, true});
    // A title set without attributes still gets its twelve records, with zeros for the copy
    // setting and CSS but with sector headers on.
    for (const char* suffix : {"0.IFO", "0.BUP", "0.VOB", "1.VOB", "2.VOB", "3.VOB", "4.VOB", "5.VOB",
                               "6.VOB", "7.VOB", "8.VOB", "9.VOB"})
        expected.push_back({std::string("VTS_02_") + suffix, 0, 0, false});
    EXPECT_EQ(RowsOf(doc.additions), expected);
}

TEST(ImageAdditionsOfTheVolume, AnUnprotectedProjectAddsNoneButSpreadsSectorHeaders) {
    // Status 1 is the one that adds records in these tests; 0 and 2 both leave the list empty,
    // even though the project has protection attributes.
    for (int status : {0, 2}) {
        tableproject::Project project(ProtectedProject(status));
        project.volume.AppendTitleSet("Movie");
        AdditionsDoc doc;
        project.volume.AddImageAdditions(doc.additions);
        EXPECT_EQ(doc.additions.GetChildCount(), 0u);

        Image::FileInfo plain = doc.additions.Append();
        plain.SetName("A.DAT");
        Image::FileInfo marked = doc.additions.Append();
        marked.SetName("B.DAT");
        marked.SetHasSectorHeaders(true);
        // One record with sector headers is enough to switch them on for the others: A.DAT had
        // none and must have them after this call. No record is added.
        project.volume.AddImageAdditions(doc.additions);
        EXPECT_EQ(RowsOf(doc.additions), (std::vector<AdditionRow>{{"A.DAT"}, {"B.DAT"}}));
    }
}

// Status 1 alone is not enough. Without material even the manager's three records are left out.
TEST(ImageAdditionsOfTheVolume, AProtectedProjectWithoutMaterialAddsNone) {
    tableproject::Project project(ProtectedProject(1));
    AdditionsDoc doc;
    project.volume.AddImageAdditions(doc.additions);
    EXPECT_EQ(doc.additions.GetChildCount(), 0u);
}

} // namespace
