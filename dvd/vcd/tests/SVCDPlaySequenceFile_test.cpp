// The play sequence descriptor files PSD.VCD, PSD.SVD and PSD_X.VCD byte for byte: selection lists
// with their button areas, play lists, padding and the end list; and the buttons' selection order.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <istream>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SchemaEnums.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/platform/base/geometry/Rectangles.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/tree/editors/EditorErrors.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/vcd/control/SVCDBaseWriter.h"
#include "dvd/vcd/control/SVCDMenuButtons.h"
#include "dvd/vcd/plan/SVCDVolumePlan.h"

namespace {

using PsdBytes = std::vector<uint8_t>;

// A play sequence writer whose menus have the given buttons (in selection order) instead of the
// buttons of a menu session file.
class PsdTestWriter : public SVCDPSDWriter {
public:
    PsdTestWriter(SVCDVolumePlan* plan, bool extendedFile, std::vector<PixelRect> buttons)
        : SVCDPSDWriter(plan, extendedFile), buttons_(std::move(buttons)) {}

protected:
    void CollectButtonBounds(PGCEditor&, std::vector<PixelRect>& out) override { out = buttons_; }

private:
    std::vector<PixelRect> buttons_;
};

// A bound project of the kind (1 SVCD, 2 VCD): program chain 0 a menu, 1 a title, and `ids` entries
// of the list-ID table (the first belongs to no list).
struct PsdProject {
    NodePtr root{new AVTree(InternName("DR"))};
    DREditor project;
    PsdProject(uint32_t type, uint32_t ids) : project(root->AsMultiNode(), AVUndoAccessor()) {
        roottest::EnsurePrototypes();
        project.BindSchema(8);
        project.SetProjectType(static_cast<eProjectType>(type));
        project.AppendPGC().SetDomainType(3);
        project.AppendPGC().SetDomainType(4);
        EditorArray<ListIDEditor> lot = project.GetSVCD().GetSVCDLot();
        for (uint32_t i = 0; i < ids; ++i) lot.Append();
    }
    // A selection list of chain `pgc` with distinct plain and extended offsets and three selections.
    void SelectList(uint32_t id, uint32_t pgc) {
        SVCDSelectListEditor list;
        project.GetSVCD().AddSelectList(list);
        list.SetListID(id);
        list.SetThisPGCIndex(pgc);
        list.SetPrevListOffset(2);
        list.SetNextListOffset(3);
        list.SetRetListOffset(4);
        list.SetDefaultListOffset(5);
        list.SetTimeoutListOffset(6);
        list.SetPrevListOffsetX(12);
        list.SetNextListOffsetX(13);
        list.SetRetListOffsetX(14);
        list.SetDefaultListOffsetX(15);
        list.SetTimeoutListOffsetX(16);
        list.SetWaitTimeForTimeout(7);
        list.SetJumpTimeing(true);
        list.SetLoopCount(3);
        list.SetPlayItemNo(0x0203);
        EditorArray<SOFEditor> offsets = list.GetSelectionOffsets();
        for (uint32_t k = 0; k < 3; ++k) {
            SOFEditor offset = offsets.Append();
            offset.SetSelectionOffset(10 + k);
            offset.SetSelectionOffsetX(20 + k);
        }
    }
    void PlayList(uint32_t id, uint32_t items) {
        SVCDPlayListEditor list;
        project.GetSVCD().AddPlayList(list);
        list.SetListID(id);
        list.SetNoOfItems(items);
        list.SetPrevListOffset(1);
        list.SetRetListOffset(1);
        list.SetNextListOffsetX(9);
        list.SetAutoPauseWaitTime(5);
        EditorArray<PINEditor> numbers = list.GetPlayItemNos();
        for (uint32_t k = 0; k < items; ++k) numbers.Append().SetPlayItemNo(2 + k);
    }
};

const std::vector<PixelRect> kPsdThreeButtons = {{0, 0, 720, 480}, {72, 48, 144, 96}, {360, 240, 0, 0}};

PsdBytes PsdWritten(SVCDBaseWriter& writer) {
    writer.Prepare();
    std::ostringstream out;
    writer.WriteTo(out);
    const std::string text = out.str();
    EXPECT_EQ(writer.GetSize(), text.size());
    return PsdBytes(text.begin(), text.end());
}

PsdBytes PsdJoin(std::initializer_list<PsdBytes> parts) {
    PsdBytes all;
    for (const PsdBytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

const PsdBytes kPsdEndList = {0x1F, 0, 0, 0, 0, 0, 0, 0};
const PsdBytes kPsdAreas = {0, 0, 0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                            0, 0, 0x00, 0x00, 0xFF, 0xFF, 0x19, 0x19, 0x4C, 0x4C, 0x7F, 0x7F, 0x7F, 0x7F};

TEST(SVCDPlaySequenceFile, OnlyThePlaceholderGivesTheEndList) {
    PsdProject p(2, 1);
    SVCDVolumePlan plan(p.project);
    EXPECT_EQ(PsdWritten(*plan.GetPSDWriter()), kPsdEndList);
}

// A menu's three-button list: 26 bytes padded to 32 in PSD.VCD; with its 28-byte area block 54
// padded to 56 in PSD.SVD and PSD_X.VCD, whose list type and offsets are the extended ones.
TEST(SVCDPlaySequenceFile, AMenuSelectionListInEachFile) {
    struct Row {
        uint32_t type;
        bool extended;
        PsdBytes expected;
    };
    const Row rows[] = {
        {2, false,
         PsdJoin({{0x18, 0x00, 0x03, 0x01, 0,    1,    0,    2, 0,  3, 0,  4, 0,
                   5,    0,    6,    0x07, 0x83, 0x02, 0x03, 0, 10, 0, 11, 0, 12},
                  PsdBytes(6, 0),
                  kPsdEndList})},
        {1, false,
         PsdJoin({{0x18, 0x01, 0x03, 0x01, 0,    1,    0,    2, 0,  3, 0,  4, 0,
                   5,    0,    6,    0x07, 0x83, 0x02, 0x03, 0, 10, 0, 11, 0, 12},
                  kPsdAreas,
                  PsdBytes(2, 0),
                  kPsdEndList})},
        {2, true,
         PsdJoin({{0x1A, 0x01, 0x03, 0x01, 0,    1,    0,    12, 0,  13, 0,  14, 0,
                   15,   0,    16,   0x07, 0x83, 0x02, 0x03, 0,  20, 0,  21, 0,  22},
                  kPsdAreas,
                  PsdBytes(2, 0),
                  kPsdEndList})},
    };
    for (const Row& row : rows) {
        PsdProject p(row.type, 2);
        p.SelectList(1, 0);
        SVCDVolumePlan plan(p.project);
        PsdTestWriter writer(&plan, row.extended, kPsdThreeButtons);
        EXPECT_EQ(PsdWritten(writer), row.expected) << row.type << " " << row.extended;
    }
}

// A selection list of a chain that is not a menu has no selections, no areas and no wait time.
TEST(SVCDPlaySequenceFile, ASelectionListOfATitleHasNoSelections) {
    PsdProject p(1, 2);
    p.SelectList(1, 1);
    SVCDVolumePlan plan(p.project);
    PsdTestWriter writer(&plan, false, kPsdThreeButtons);
    EXPECT_EQ(PsdWritten(writer),
              PsdJoin({{0x18, 0x00, 0x00, 0x01, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0x00, 0x83, 0x02, 0x03},
                       PsdBytes(4, 0),
                       kPsdEndList}));
}

// Play lists of 5 and 4 items take 24 bytes each (the second padded); the selection list claiming
// the same id as a play list is the one written; list order follows the ids.
TEST(SVCDPlaySequenceFile, PlayListsAndADuplicatedId) {
    PsdProject p(2, 4);
    p.PlayList(3, 4);
    p.PlayList(2, 5);
    p.PlayList(1, 1); // id 1 is the selection list's
    p.SelectList(1, 1);
    SVCDVolumePlan plan(p.project);
    PsdTestWriter writer(&plan, false, {});
    EXPECT_EQ(PsdWritten(writer),
              PsdJoin({{0x18, 0x00, 0x00, 0x01, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0x00, 0x83, 0x02, 0x03},
                       PsdBytes(4, 0),
                       {0x10, 0x05, 0, 2, 0, 1, 0, 0, 0, 1, 0, 0, 0, 5, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6},
                       {0x10, 0x04, 0, 3, 0, 1, 0, 0, 0, 1, 0, 0, 0, 5, 0, 2, 0, 3, 0, 4, 0, 5, 0, 0},
                       kPsdEndList}));
    PsdTestWriter extended(&plan, true, {});
    const PsdBytes x = PsdWritten(extended);
    EXPECT_EQ(x[0], 0x1A);
    EXPECT_EQ(x[24 + 6], 0); // play list next offset from "NextListOffsetX"
    EXPECT_EQ(x[24 + 7], 9);
}

// A list naming a program chain the project does not have, or more play items than it lists, ends
// in the editor's error.
TEST(SVCDPlaySequenceFile, AListNamingWhatIsNotThereIsAnError) {
    {
        PsdProject p(1, 2);
        p.SelectList(1, 9);
        SVCDVolumePlan plan(p.project);
        EXPECT_THROW(plan.GetPSDWriter()->Prepare(), BadEditorExcept);
    }
    PsdProject p(1, 2);
    p.PlayList(1, 2);
    SVCDPlayListEditor list;
    p.project.GetSVCD().GetPlayList(0, list);
    list.SetNoOfItems(3);
    SVCDVolumePlan plan(p.project);
    EXPECT_THROW(plan.GetPSDWriter()->Prepare(), BadEditorExcept);
}

// A menu chain whose menu track shows a menu session-file entry with four buttons (labels NEXT, none, GOUP,
// PREVIOUS) and a picture item without a highlight layer: PSD.SVD lists the buttons' areas in
// selection order, the default frame being 720 x 480.
TEST(SVCDPlaySequenceFile, TheButtonsOfAMenuSessionFile) {
    PsdProject p(1, 2);
    std::istringstream text(R"(SF = { SFType = 1; menu = { MenuItems = [
        A = { Label = "NEXT"; Bounds = { Left = 0.5; Top = 0.5; Right = 1.0; Bottom = 1.0; };
              HLILayer = { ButtonNumber = 1; Commands = [ Acmd = { } ]; }; },
        B = { Label = "none"; Bounds = { Left = 0.0; Top = 0.0; Right = 0.1; Bottom = 0.1; };
              HLILayer = { ButtonNumber = 2; Commands = [ Acmd = { } ]; }; },
        C = { Label = "Picture"; Bounds = { Right = 1.0; Bottom = 1.0; }; },
        D = { Label = "GOUP"; Bounds = { Left = 0.1; Top = 0.1; Right = 0.5; Bottom = 0.5; };
              HLILayer = { ButtonNumber = 3; Commands = [ Acmd = { } ]; }; },
        E = { Label = "PREVIOUS"; Bounds = { Left = 0.0; Top = 0.5; Right = 0.5; Bottom = 1.0; };
              HLILayer = { ButtonNumber = 4; Commands = [ Acmd = { } ]; }; } ]; }; })");
    NodePtr parsed(ParseAVTreeText(text));
    p.project.GetSessionFilesSet().GetNode()->AddChildNamed(AVTreeRef(parsed.Get()), "menu.ses");
    TrackEditor track = p.project.GetPGCAt(0).InsertTrackOfType(4, true);
    track.AppendSegment().GetStreamRef().SetSFRef("menu.ses");
    p.SelectList(1, 0);
    SVCDSelectListEditor list;
    p.project.GetSVCD().GetSelectList(0, list);
    list.GetSelectionOffsets().Append();
    SVCDVolumePlan plan(p.project);
    const PsdBytes bytes = PsdWritten(*plan.GetPSDWriter());
    ASSERT_EQ(bytes.size(), 20u + 8u + 32u + 4u + 8u);
    EXPECT_EQ(bytes[2], 4);
    EXPECT_EQ(PsdBytes(bytes.begin() + 28, bytes.begin() + 44), PsdBytes(16, 0));
    EXPECT_EQ(PsdBytes(bytes.begin() + 44, bytes.begin() + 60),
              (PsdBytes{0, 0, 25, 25, 25, 25, 127, 127, 0, 127, 127, 255, 127, 127, 255, 255}));
}

TEST(SVCDPlaySequenceFile, ButtonAreasInTheFrame) {
    struct Row {
        PixelRect button, frame;
        std::array<uint8_t, 4> area;
    };
    const Row rows[] = {
        {{0, 0, 720, 480}, {0, 0, 720, 480}, {0, 0, 255, 255}},
        {{72, 48, 144, 96}, {0, 0, 720, 480}, {25, 25, 76, 76}},
        {{-10, 0, 20, 576}, {0, 0, 720, 576}, {0xFD, 0, 3, 255}}, // -3.5 truncates to -3
        {{0, 0, 1440, 10}, {0, 0, 720, 0}, {0, 0, 0xFE, 0}},      // 510 keeps its low byte
    };
    for (const Row& row : rows) EXPECT_EQ(SVCDButtonArea(row.button, row.frame), row.area) << row.button.left;
}

TEST(SVCDPlaySequenceFile, ButtonsSelectOthersThenReturnPreviousNext) {
    struct Row {
        std::vector<std::string> labels;
        std::vector<uint32_t> order;
    };
    const Row rows[] = {
        {{"NEXT", "", "GOUP", "PREVIOUS"}, {1, 2, 3, 0}},
        {{"NEXT 2", "TITLE 1", std::string("\xFF\x00GO", 4), "GOUP", "CHAPTER 3", "PREVIOUS"},
         {1, 2, 4, 3, 5, 0}},
        {{}, {}},
    };
    for (const Row& row : rows) EXPECT_EQ(SVCDButtonSelectionOrder(row.labels), row.order);
}

} // namespace
