// Binding a project read from its text form: bad names and classes dropped, numbers kept, bad lists refused.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <typeinfo>

#include "dvd/model/ProgramChainSchemas.h"
#include "dvd/model/ProjectRootSchemas.h"
#include "dvd/model/TrackSchemas.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/tree/formats/TreeText.h"

namespace {

template <class Base> class BoundTestEditor : public Base {
public:
    using Base::Base;
    EditorBase* Clone() const override { return new BoundTestEditor(*this); }
};
using RootEditor = BoundTestEditor<DravelCore::DREditorBase>;
using OverviewEditor = BoundTestEditor<DravelCore::DROverviewEditorBase>;
using PGCTestEditor = BoundTestEditor<DravelCore::PGCEditorBase>;
using SFTestEditor = BoundTestEditor<DravelCore::SFEditorBase>;

NodePtr ParseProject(const std::string& text) {
    std::istringstream in(text);
    return NodePtr(ParseAVTreeText(in));
}

EditorLocator RootLocator(const NodePtr& root) {
    return EditorLocator{root->AsMultiNode(), root->AsMultiNode(), AVUndoAccessor(), nullptr};
}

std::string Text(const NodePtr& root) {
    std::ostringstream out;
    out << *root;
    return out.str();
}

// A project as a file may hold it: names no key table knows, children of the wrong storage class,
// enumerations with numbers no code gives a meaning, and ordinary values below every level.
const char* const kOddProject = R"(DR = {
    VersionNumber = 12;
    strangeRootKey = 5;
    AMG = 7;
    VTS = {};
    AssetCompliance = "high";
    overview = { isNTSC = false; subProjectType = 77; videoPlayFirst = true; oldSetting = 1; };
    sessionFiles = { Asf = { SFType = 9; SFRef = "Asf"; }; };
    uniqueCounts = { pgc = 3; sf = 1; };
    PGC = [ Apgc = { overview = { unknownPanel = {}; }; track = [ Atrk = { trackType = "VIDEO"; oddTrackKey = 2; } ]; } ];
})";

TEST(SchemaBinding, ReadProjectBindsWithFlags10) {
    NodePtr root = ParseProject(kOddProject);
    ASSERT_TRUE(root);
    DravelCore::DREditorBase::kSchema.BindSchema(root->AsMultiNode(), 10);
    EXPECT_TRUE(root->AsMultiNode()->HasStaticContainer());

    RootEditor project(RootLocator(root));
    EXPECT_EQ(project.GetVersionNumber(), 12u);
    EXPECT_EQ(project.GetAssetCompliance(), 0u); // text in an int key: dropped, the default reads

    OverviewEditor overview(project.GetOverviewNode());
    EXPECT_FALSE(overview.GetIsNTSC());
    EXPECT_EQ(static_cast<uint32_t>(overview.GetSubProjectType()), 77u); // any number is kept

    const std::string text = Text(root);
    for (const char* dropped : {"strangeRootKey", "oldSetting", "unknownPanel", "oddTrackKey", "high"}) {
        EXPECT_EQ(text.find(dropped), std::string::npos) << dropped;
    }
    // Kept: the overview's flag that some tables leave out, the counters (a plain tree), the
    // session-file entry and the track's own key.
    for (const char* kept : {"videoPlayFirst", "uniqueCounts", "Asf", "VIDEO"}) {
        EXPECT_NE(text.find(kept), std::string::npos) << kept;
    }

    AVTreeRef entry = root->AsMultiNode()->GetChild(std::string("sessionFiles/Asf"));
    ASSERT_FALSE(entry.IsEmpty());
    SFTestEditor sf(EditorLocator{entry.AsMultiNode(), root->AsMultiNode(), AVUndoAccessor(), nullptr});
    EXPECT_EQ(static_cast<uint32_t>(sf.GetSFType()), 9u);

    EditorArray<PGCTestEditor> pgcs(project.GetPGCNode());
    ASSERT_EQ(pgcs.GetChildCount(), 1u);
    EXPECT_TRUE(pgcs.GetAt(0).GetNode()->HasStaticContainer());
}

TEST(SchemaBinding, LeafWhereAListElementBelongsIsRefused) {
    NodePtr root = ParseProject("DR = { PGC = [ 5 ]; }");
    ASSERT_TRUE(root);
    EXPECT_THROW(DravelCore::DREditorBase::kSchema.BindSchema(root->AsMultiNode(), 10), std::bad_cast);
}

TEST(SchemaBinding, NullNodeAndStrictBinding) {
    DravelCore::DREditorBase::kSchema.BindSchema(nullptr, 10); // nothing happens
    NodePtr root = ParseProject("DR = { strangeRootKey = 5; }");
    ASSERT_TRUE(root);
    try {
        DravelCore::DREditorBase::kSchema.BindSchema(root->AsMultiNode(), 0);
        ADD_FAILURE() << "an unknown name bound without flag 2";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Named item (strangeRootKey) not found in container");
    }
    EXPECT_FALSE(root->AsMultiNode()->HasStaticContainer());
    DravelCore::DREditorBase::kSchema.BindSchema(root->AsMultiNode(), 2);
    EXPECT_TRUE(root->AsMultiNode()->HasStaticContainer());
    EXPECT_EQ(Text(root).find("strangeRootKey"), std::string::npos);
}

} // namespace
