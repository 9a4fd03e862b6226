// Duplicating a program chain: the copy is unplaced, plain session files stay shared, menu session
// files are duplicated with stream records named after the copy.
#include <gtest/gtest.h>

#include <string>

#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/session/streams/NavDuplicate.h"
#include "dvd/session/streams/StreamFiles.h"
#include "dvd/session/tests/SessionFilesSupport.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"

namespace nav_duplicate_test {

// A placed, selected menu M whose video segment uses the plain session file Bsf and whose
// highlight segment uses its menu session file Asf.
const char* const kProject =
    "DR = { PGC = [ M = { domain = \"VTSM\"; vtsIDReference = \"V\"; ttIDReference = \"T\"; "
    "srpIDReference = \"S\"; overview = { selected = true }; track = [ "
    "  v = { trackType = \"VIDEO\"; Stream = [ s = { streamRef = { SFRef = \"Bsf\"; StreamID = 1 } } ] }, "
    "  h = { trackType = \"HILITE\"; Stream = [ s = { streamRef = { SFRef = \"Asf\"; StreamID = 3 } } ] } ] "
    "} ]; "
    "sessionFiles = { Asf = { SFType = 1; session = { CurrentVersion = 6 }; menu = { } }; "
    "  Bsf = { SFType = 0; session = { CurrentVersion = 6 } } } }";

// The helpers read the project back through its tree, so the checks see what the duplication
// stored, not just what the returned editor reports.
class NavDuplicateTest : public sessionfiles::SessionFilesTest {
protected:
    // Asks for stream IDs 1, 2 and 3 in that order, which the expected lists below give as the
    // video, subpicture and highlight records. The list has three entries by construction, so
    // names are compared by position.
    std::vector<std::string> RecordNames(const std::string& sfName) {
        BasicSessionFileMgr mgr(root.GetSessionFileByName(sfName));
        std::vector<std::string> names;
        for (uint32_t id = 1; id <= 3; ++id) {
            DVDStream stream;
            mgr.GetSession().GetStreamByUniqueID(id, stream);
            names.push_back(stream.GetName());
        }
        return names;
    }
    // Reads the first segment, which is enough because each track in kProject has one stream.
    // Track 0 is the video track and track 1 the highlight track.
    static std::string SFRefOf(PGCEditor& pgc, uint32_t track) {
        return pgc.GetTrackAt(track).GetSegmentAt(0).GetStreamRef().GetSFRef();
    }
};

TEST_F(NavDuplicateTest, CopyIsUnplacedSharesPlainFilesAndOwnsItsMenuFile) {
    LoadProject(kProject);
    PGCEditor source = root.GetPGCByName("M");
    MenuCore::MenuEditor menu;
    root.GetSessionFileByName("Asf").GetMenu(menu);
    // The project text gives Asf no stream records, so they are made before copying. The last
    // check compares the source's records with the names formed from "M" and "Asf".
    StreamFiles::UpdateMenuStreams(source, menu);

    PGCEditor copy;
    PGCEditor& returned = NavLayout::DuplicatePGC(root, source, copy);
    // The addresses are compared: the call must hand back the caller's own editor, not another one
    // bound to the same chain.
    EXPECT_EQ(&returned, &copy);
    ASSERT_TRUE(copy.IsValid());
    EXPECT_EQ(root.GetPGCCount(), 2u);
    const std::string copyName = copy.GetName();
    EXPECT_NE(copyName, "M");
    // Domain 5 is the unplaced state. The three references must be emptied with it, or the copy
    // would still point at the source's title set, title and search pointer.
    EXPECT_EQ(copy.GetDomainType(), 5);
    EXPECT_EQ(copy.GetVtsIDReference(), "");
    EXPECT_EQ(copy.GetTtIDReference(), "");
    EXPECT_EQ(copy.GetSrpIDReference(), "");
    EXPECT_FALSE(copy.IsSelected());

    EXPECT_EQ(SFRefOf(copy, 0), "Bsf");
    const std::string duplicate = SFRefOf(copy, 1);
    EXPECT_NE(duplicate, "Asf");
    // The project starts with Asf and Bsf. Duplicating the menu file alone gives 3; a copy of Bsf
    // as well would give 4.
    EXPECT_EQ(root.GetSessionFilesSet().GetChildCount(), 3u);
    EXPECT_EQ(static_cast<uint32_t>(root.GetSessionFileByName(duplicate).GetSFType()), 1u);
    // The names of the copy and of its session file are chosen by the duplication, so the expected
    // record names are built from the values read back above.
    EXPECT_EQ(RecordNames(duplicate),
              (std::vector<std::string>{"Video_" + copyName + "_" + duplicate + ".mpg",
                                        "SPU_" + copyName + "_" + duplicate + ".spu",
                                        "HLI_" + copyName + "_" + duplicate + ".hli"}));
    // The source keeps its place, its references and its records.
    EXPECT_EQ(source.GetVtsIDReference(), "V");
    EXPECT_TRUE(source.IsSelected());
    EXPECT_EQ(SFRefOf(source, 1), "Asf");
    EXPECT_EQ(RecordNames("Asf"),
              (std::vector<std::string>{"Video_M_Asf.mpg", "SPU_M_Asf.spu", "HLI_M_Asf.hli"}));
}

TEST_F(NavDuplicateTest, DuplicateAndPlacePutsTheCopyByTheDomainGiven) {
    const struct {
        int32_t domain;
        // Domain 4 makes the copy a title although its source is a title-set menu, so the argument
        // decides the place and not the source. Domain 6 leaves the copy unplaced.
        const char* copyDomain;
    } rows[] = {{4, "VTS"}, {6, ""}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.domain);
        // Reloaded for each row, so that the title set and the copy made for domain 4 are gone
        // when domain 6 is tried.
        LoadProject(kProject);
        PGCEditor source = root.GetPGCByName("M");
        PGCEditor copy;
        EXPECT_EQ(&NavLayout::DuplicateAndPlacePGC(root, source, copy, row.domain), &copy);
        ASSERT_TRUE(copy.IsValid());
        EXPECT_NE(copy.GetName(), "M");
        EXPECT_EQ(copy.GetDomain(), row.copyDomain);
        // A title copy gets a title set and a search pointer of its own; the source keeps its place.
        EXPECT_EQ(copy.GetSrpIDReference().empty(), std::string(row.copyDomain).empty());
        EXPECT_EQ(source.GetDomain(), "VTSM");
        EXPECT_EQ(source.GetVtsIDReference(), "V");
    }
}

} // namespace nav_duplicate_test
