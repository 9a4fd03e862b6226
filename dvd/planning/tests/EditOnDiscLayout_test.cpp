// Which title sets of a disc being edited are kept: the layout entries and reused VOBs the comparison
// leaves, and the discs it refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dvd/build/BuildErrors.h"
#include "dvd/build/VIDEOTSLayout.h"
#include "dvd/build/VobNodes.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/planning/EditOnDiscLayout.h"
#include "dvd/planning/tests/TableProject.h"

namespace {

// Title set "Movie" was title set 2 of the disc, its title VOB at sector 100,000 there; its title
// domain holds VOBs of two cells of 100 sectors each, their VOBUs one after the other from sector
// `firstSector`.
struct DiscTitleSet {
    CVolumeNode volume;
    CVTSNode* movie = nullptr;

    DiscTitleSet(uint32_t firstSector, uint32_t start, int vobs) {
        movie = &volume.AppendTitleSet("Movie");
        for (int i = 0; i < vobs; ++i)
            tableproject::AddVOB(movie->Title(), {27000000, 27000000}, 1, firstSector + 200 * uint32_t(i),
                                 100);
        VIDEOTSLayout::VTS& entry = volume.Layout().Get("Movie");
        entry.SetDiscNumber(2);
        entry.SetRewrite(false);
        entry.SetStart(start);
    }
    std::vector<CVNode*> VOBs() {
        std::vector<CVNode*> all;
        for (CBlockNode& block : movie->Title().vobs.Blocks())
            for (const auto& vob : block.VOBs()) all.push_back(vob.get());
        return all;
    }
    const VIDEOTSLayout::VTS& Entry() { return volume.Layout().Get("Movie"); }
};

// A title set whose VOBs are all preserved is kept, its VOBs reused; any other is rewritten whole
// and nothing of it reused: nothing preserved, one VOB of two preserved beside one to plan, or a
// preserved VOB in a title set already marked for rewriting.
TEST(CompareVolumeWithDisc, APreservedTitleSetIsKeptAndAnyOtherRewritten) {
    const struct {
        const char* what;
        int vobs;
        int preserved; // the first ones
        bool rewrite;
        bool kept;
    } rows[] = {
        {"one VOB preserved", 1, 1, false, true},
        {"two VOBs preserved", 2, 2, false, true},
        {"nothing preserved", 1, 0, false, false},
        {"one VOB of two preserved", 2, 1, false, false},
        {"preserved VOB in a title set to rewrite", 1, 1, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        DiscTitleSet disc(0, 100000, row.vobs);
        std::vector<CVNode*> vobs = disc.VOBs();
        for (int i = 0; i < row.preserved; ++i) vobs[size_t(i)]->Preserved = true;
        disc.volume.Layout().Get("Movie").SetRewrite(row.rewrite);
        CompareVolumeWithDisc(disc.volume);
        for (const CVNode* vob : vobs) EXPECT_EQ(vob->Reused, row.kept);
        EXPECT_EQ(disc.Entry().GetRewrite(), !row.kept);
        EXPECT_EQ(disc.Entry().IsKept(), row.kept);
    }
}

// A title set the disc did not hold (no disc number) is left as it is.
TEST(CompareVolumeWithDisc, ANewTitleSetIsLeftAlone) {
    DiscTitleSet disc(0, 100000, 1);
    disc.volume.Layout().Get("Movie").SetDiscNumber(VIDEOTSLayout::kUnassigned);
    disc.VOBs()[0]->Preserved = true;
    CompareVolumeWithDisc(disc.volume);
    EXPECT_FALSE(disc.VOBs()[0]->Reused);
    EXPECT_FALSE(disc.Entry().GetRewrite());
}

TEST(CompareVolumeWithDisc, DiscsThatDoNotMatchAreRefused) {
    struct Case {
        const char* what;
        uint32_t firstSector;
        uint32_t start;
        int vobs;
        bool rewrite;
        int32_t code;
    };
    const std::vector<Case> cases = {
        {"title VOB not found on the disc", 0, 0, 1, false, -31200},
        {"VOBUs not from sector 0", 5, 100000, 1, false, -31200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DiscTitleSet disc(c.firstSector, c.start, c.vobs);
        disc.VOBs()[0]->Preserved = true;
        disc.volume.Layout().Get("Movie").SetRewrite(c.rewrite);
        try {
            CompareVolumeWithDisc(disc.volume);
            ADD_FAILURE() << "no error";
        } catch (const KV_X& e) {
            EXPECT_EQ(e.GetError(), c.code);
        }
        EXPECT_FALSE(disc.VOBs()[0]->Reused);
    }
}

} // namespace
