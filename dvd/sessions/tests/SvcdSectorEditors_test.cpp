// The sector-count editors of an (S)VCD description: clones, and the tracks count read back through
// the search accessor.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>

#include "dvd/model/DREditor.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/sessions/SectorEditors.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

namespace {

TEST(SvcdSectorEditors, ClonesKeepClassAndNode) {
    NodePtr root(new AVTree(InternName("DR")));
    DREditor project(root->AsMultiNode(), AVUndoAccessor());
    SVCDEditor svcd = project.GetSVCD();
    const SearchSectorEditor search(svcd.GetSearchSectorsNode());
    const TracksSectorEditor tracks(svcd.GetTracksSectorsNode());
    const std::unique_ptr<EditorBase> searchClone(search.Clone());
    const std::unique_ptr<EditorBase> tracksClone(tracks.Clone());
    const EditorBase& searchCloned = *searchClone;
    const EditorBase& tracksCloned = *tracksClone;
    EXPECT_EQ(typeid(searchCloned), typeid(SearchSectorEditor));
    EXPECT_EQ(typeid(tracksCloned), typeid(TracksSectorEditor));
    EXPECT_EQ(searchClone->GetNode(), search.GetNode());
    EXPECT_EQ(tracksClone->GetNode(), tracks.GetNode());
    EXPECT_NE(search.GetNode(), tracks.GetNode());
    EXPECT_STREQ(searchClone->GetClassName(), "DravelCore::SearchSectorsEditorBase");
    EXPECT_STREQ(tracksClone->GetClassName(), "DravelCore::TracksSectorsEditorBase");
    const std::unique_ptr<EditorBase> unbound(SearchSectorEditor().Clone());
    EXPECT_FALSE(unbound->IsValid());
}

// The tracks file's count is stored through the tracks editor and read back through the search
// editor, on a bound and on a plain project; the search count stays apart.
TEST(SvcdSectorEditors, TracksCountReadsBackThroughTheSearchAccessor) {
    for (const bool bound : {true, false}) {
        SCOPED_TRACE(bound ? "bound" : "plain");
        NodePtr root(new AVTree(InternName("DR")));
        DREditor project(root->AsMultiNode(), AVUndoAccessor());
        if (bound) project.BindSchema(8);
        SVCDEditor svcd = project.GetSVCD();
        TracksSectorEditor(svcd.GetTracksSectorsNode()).SetNoOfSectors(12);
        SearchSectorEditor(svcd.GetSearchSectorsNode()).SetNoOfSectors(3);
        EXPECT_EQ(SearchSectorEditor(svcd.GetTracksSectorsNode()).GetNoOfSectors(), 12u);
        EXPECT_EQ(SearchSectorEditor(svcd.GetSearchSectorsNode()).GetNoOfSectors(), 3u);
        std::ostringstream text;
        text << *root;
        // Stored under their own trees: the search count before "TracksSectors", the tracks count after.
        const std::string written = text.str();
        const size_t tracksAt = written.find("TracksSectors");
        ASSERT_NE(tracksAt, std::string::npos) << written;
        EXPECT_LT(written.find("NoOfSectors = 3;"), tracksAt) << written;
        const size_t twelveAt = written.find("NoOfSectors = 12;");
        EXPECT_NE(twelveAt, std::string::npos) << written;
        EXPECT_GT(twelveAt, tracksAt) << written;
    }
}

} // namespace
