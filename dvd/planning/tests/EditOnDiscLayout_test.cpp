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
// domain holds VOBs of two cells of 100 sectors each, the first VOB's VOBUs starting at `firstSector`.
struct DiscTitleSet {
    CVolumeNode volume;
    CVTSNode* movie = nullptr;

    DiscTitleSet(uint32_t firstSector, uint32_t start, int vobs) {
        movie = &volume.AppendTitleSet("Movie");
        for (int i = 0; i < vobs; ++i)
            tableproject::AddVOB(movie->Title(), {27000000, 27000000}, 1, i == 0 ? firstSector : 0, 100);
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

// A preserved title set is kept, its VOBs reused; one with nothing preserved is rewritten.
TEST(CompareVolumeWithDisc, APreservedTitleSetIsKeptAndAnyOtherRewritten) {
    for (const bool preserved : {true, false}) {
        SCOPED_TRACE(preserved);
        DiscTitleSet disc(0, 100000, 1);
        disc.VOBs()[0]->Preserved = preserved;
        CompareVolumeWithDisc(disc.volume);
        EXPECT_EQ(disc.VOBs()[0]->Reused, preserved);
        EXPECT_EQ(disc.Entry().GetRewrite(), !preserved);
        EXPECT_EQ(disc.Entry().IsKept(), preserved);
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

TEST(CompareVolumeWithDisc, DiscsThatDoNotMatchOrMixKeptAndPlannedVOBsAreRefused) {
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
        {"one VOB of two preserved", 0, 100000, 2, false, -31201},
        {"preserved VOB in a title set to rewrite", 0, 100000, 1, true, -31201},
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
