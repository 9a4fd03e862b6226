// A program chain's colour palette: new entries, unclamped values, walking in array order, binding
// under a bound program chain and the palette through the project files.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "dvd/model/ColorPaletteEditor.h"
#include "dvd/model/tests/PgcTestSupport.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/tree/formats/TreeBinary.h"

namespace {

// The luminance of every entry, walking the list from begin() to end().
std::vector<uint32_t> Luminances(const ColorPaletteArray& palette) {
    std::vector<uint32_t> values;
    for (const ColorPaletteEditor& entry : palette) values.push_back(entry.GetLuminance());
    return values;
}

} // namespace

TEST(Palette, NewEntriesReadZeroAndKeepValuesAbove255) {
    for (const bool bound : {false, true}) {
        pgctest::PgcDocument doc(bound);
        ColorPaletteArray palette(doc.pgc.GetPGC_PLTNode());
        ColorPaletteEditor entry = palette.AppendNew();
        EXPECT_EQ(entry.AsTree().HasStaticContainer(), bound);
        EXPECT_EQ(entry.GetLuminance(), 0u);
        EXPECT_EQ(entry.GetCr(), 0u);
        EXPECT_EQ(entry.GetCb(), 0u);
        entry.SetLuminance(300);
        entry.SetCr(70000);
        entry.SetCb(4294967295u);
        // Read back through new editors from GetAt, so the values come from the tree and not from
        // the entry object that set them.
        EXPECT_EQ(palette.GetAt(0).GetLuminance(), 300u);
        EXPECT_EQ(palette.GetAt(0).GetCr(), 70000u);
        EXPECT_EQ(palette.GetAt(0).GetCb(), 4294967295u);
        EXPECT_EQ(entry.GetName(), "Acp");
        EXPECT_STREQ(entry.GetClassName(), "DravelCore::ColorPaletteEditorBase");
    }
}

TEST(Palette, EntriesAreWalkedInArrayOrder) {
    pgctest::PgcDocument doc;
    ColorPaletteArray palette(doc.pgc.GetPGC_PLTNode());
    // Starts at 1 and leaves 0 for the entry put in front afterwards. The sixteen entries then
    // read 0 to 15 only if the walk follows array positions and not the order of creation.
    for (uint32_t i = 1; i < 16; ++i) palette.AppendNew().SetLuminance(i);
    palette.InsertNewAt(0).SetLuminance(0); // inserted first: walked first, whatever its name
    std::vector<uint32_t> expected;
    for (uint32_t i = 0; i < 16; ++i) expected.push_back(i);
    EXPECT_EQ(Luminances(palette), expected);
    // An entry made by InsertNewAt is named "Pcp", one made by AppendNew "Acp", so a list may mix
    // both names.
    EXPECT_EQ(palette.GetAt(0).GetName(), "Pcp");
}

TEST(Palette, PaletteSurvivesSaveAndReloadInOrder) {
    roottest::EnsurePrototypes();
    roottest::Project project;
    project.editor.BindSchema(8);
    ColorPaletteArray palette(project.editor.GetPGCArray().Append().GetPGC_PLTNode());
    for (uint32_t i = 0; i < 3; ++i) {
        ColorPaletteEditor entry = palette.AppendNew();
        entry.SetLuminance(16 + i);
        entry.SetCr(128 + i);
        // These values exceed a byte on purpose: a format that kept only 8 bits would bring the
        // last one, 258, back as 2.
        entry.SetCb(256 + i);
    }
    MemoryStream out;
    WriteAVTreeBinary(out, project.Root());
    // A second stream over the written bytes, so that reading starts at their beginning.
    MemoryStream in(out.Data());
    NodePtr fromBinary(ReadAVTreeBinary(in));
    NodePtr fromText = roottest::ParseTree(roottest::TreeText(project.Root()));
    for (const NodePtr* back : {&fromBinary, &fromText}) {
        ASSERT_TRUE(*back);
        DREditor root((*back)->AsMultiNode(), AVUndoAccessor());
        // Both reloaded trees are bound before the palette is read, so the values have to survive
        // the binding as well as the file format.
        root.BindSchema(10);
        const ColorPaletteArray read(root.GetPGCArray().GetAt(0).GetPGC_PLTNode());
        EXPECT_EQ(Luminances(read), (std::vector<uint32_t>{16, 17, 18}));
        // Index 2 is the third entry: 128 + 2 = 130, and 256 + 2 = 258 for the line below.
        EXPECT_EQ(read.GetAt(2).GetCr(), 130u);
        EXPECT_EQ(read.GetAt(2).GetCb(), 258u);
    }
}

TEST(Palette, PlainEntryIsBoundOnRequest) {
    pgctest::PgcDocument doc;
    ColorPaletteArray palette(doc.pgc.GetPGC_PLTNode());
    ColorPaletteEditor entry = palette.AppendNew();
    // Set while the entry is still plain, to show that binding it afterwards keeps a value already
    // stored.
    entry.SetCr(9);
    entry.BindNode(0);
    EXPECT_TRUE(entry.AsTree().HasStaticContainer());
    EXPECT_EQ(entry.GetCr(), 9u);
    // A default-constructed editor has no node to bind, so the call must fail with an error that
    // names the editor's class.
    EXPECT_EQ(roottest::Outcome([] { ColorPaletteEditor().BindNode(0); }),
              "Use of invalid editor : DravelCore::ColorPaletteEditorBase");
}
