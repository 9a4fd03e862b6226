// The child rows of every project schema class against the written tables, and the child factory.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/model/ProgramChainSchemas.h"
#include "dvd/model/ProjectRootSchemas.h"
#include "dvd/model/SchemaList.h"
#include "dvd/model/TextDataSchemas.h"
#include "dvd/model/TrackSchemas.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/editors/EditorArray.h"

namespace {

// One line of the tables: class, child key, "tree" / "array" / "set", element name ("-" for a
// tree), child class ("-" when the child has none).
struct GoldenRow {
    // The fields stand in the order of the file's columns and all stay text, so the test turns
    // each descriptor row into the same words before comparing.
    std::string className, key, kind, element, childClass;
};

// A file that cannot be opened gives an empty vector, not an error, so the caller has to check the
// row count. An empty line still becomes a row, with an empty class name that matches no
// descriptor and is reported at the end of the table test.
std::vector<GoldenRow> ReadGoldenRows() {
    std::vector<GoldenRow> rows;
    std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/dvd/model/tests/data/schema_children.tsv");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        GoldenRow row;
        // Each call takes the text up to the next tab, so these calls must keep the column order.
        // A line with too few columns leaves the remaining fields empty.
        std::getline(fields, row.className, '\t');
        std::getline(fields, row.key, '\t');
        std::getline(fields, row.kind, '\t');
        std::getline(fields, row.element, '\t');
        std::getline(fields, row.childClass, '\t');
        rows.push_back(row);
    }
    return rows;
}

// Arrays of arrays give the same word as plain arrays, because the tables have no word of their
// own for them. The "?" after the switch covers a value outside the enumeration and equals none of
// the table's words.
const char* KindText(SchemaChildKind kind) {
    switch (kind) {
    case SchemaChildKind::Tree:
        return "tree";
    case SchemaChildKind::Array:
    case SchemaChildKind::ArrayOfArrays:
        return "array";
    case SchemaChildKind::Set:
        return "set";
    }
    return "?";
}

TEST(SchemaGolden, ChildRowsMatchTheTables) {
    const std::vector<GoldenRow> golden = ReadGoldenRows();
    // The floor stops the test with one clear failure when the file is missing or cut short.
    ASSERT_GT(golden.size(), 150u);
    std::map<std::string, std::vector<const GoldenRow*>> byClass;
    // The map holds pointers into `golden`, which is const and outlives it. Rows are appended in
    // file order, so the index within a class is also the expected position of the child.
    for (const GoldenRow& row : golden) byClass[row.className].push_back(&row);

    size_t compared = 0;
    for (const SchemaClass* schema : AllProjectSchemas()) {
        SCOPED_TRACE(schema->className);
        // For a class with no rows in the file, operator[] adds an empty list, so a descriptor
        // without children compares 0 with 0.
        const std::vector<const GoldenRow*>& expected = byClass[schema->className];
        // This has to be an ASSERT: the loop below indexes the descriptor's rows up to
        // expected.size() and would run past lastChild if the table had more.
        ASSERT_EQ(static_cast<size_t>(schema->lastChild - schema->firstChild), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            const SchemaChild& row = schema->firstChild[i];
            const GoldenRow& want = *expected[i];
            EXPECT_EQ(row.key->GetNameText(), want.key);
            EXPECT_STREQ(KindText(row.kind), want.kind.c_str()) << want.key;
            EXPECT_EQ(row.element != nullptr ? row.element->Text() : std::string("-"), want.element)
                << want.key;
            EXPECT_EQ(row.schema != nullptr ? std::string(row.schema->className) : std::string("-"),
                      want.childClass)
                << want.key;
            ++compared;
        }
        // Erasing a checked class leaves just the file's unmatched classes for the last loop. It
        // also ends the life of `expected`, so it comes after the row loop.
        byClass.erase(schema->className);
    }
    EXPECT_EQ(compared, golden.size());
    for (const auto& [name, rows] : byClass) {
        EXPECT_TRUE(rows.empty()) << name << ": class of the tables without a descriptor";
    }
}

// ---- Child factory

// Plain editors of generated classes, as test prototypes.
template <class Base> class PlainEditor : public Base {
public:
    using Base::Base;
    // Returns a new object of the same template instance, which the caller owns.
    EditorBase* Clone() const override { return new PlainEditor(*this); }
};
class PlainSRP : public PlainEditor<DravelCore::TextDataSRPEditorBase> {
public:
    using PlainEditor::PlainEditor;
};

// Registers test prototypes for the classes the factory rows reach and removes them again, so that
// no other test sees them.
class SchemaFactory : public ::testing::Test {
protected:
    void SetUp() override {
        Set<DravelCore::DREditorBase>();
        Set<DravelCore::PGCOverviewEditorBase>();
        Set<DravelCore::StreamRefEditorBase>();
        Set<DravelCore::TextDataSRPEditorBase>();
        Set<DravelCore::TrackEditorBase>();
        // The list prototype belongs to the element name and not to a schema class, so Set()
        // cannot handle it. The flag records that this fixture put it there.
        if (GetElementPrototype(DravelCore::DRKeys::PGCElement) == nullptr) {
            SetElementPrototype(DravelCore::DRKeys::PGCElement,
                                EditorArray<PlainEditor<DravelCore::PGCEditorBase>>());
            clearPGCList_ = true;
        }
    }
    void TearDown() override {
        // Resets just what this fixture registered; prototypes that were there before SetUp stay
        // in place.
        for (const SchemaClass* schema : set_) schema->keys->prototype->Reset();
        if (clearPGCList_) DravelCore::DRKeys::PGCElement.Prototype().Reset();
    }

    template <class Base> void Set() {
        if (Base::kSchema.GetPrototype() != nullptr) return; // registered by start-up: keep it
        Base::kSchema.SetPrototype(PlainEditor<Base>());
        set_.push_back(&Base::kSchema);
    }

    std::vector<const SchemaClass*> set_;
    bool clearPGCList_ = false;
};

TEST_F(SchemaFactory, PathsOfTheProjectRootFindTheirClasses) {
    const SchemaClass& root = DravelCore::DREditorBase::kSchema;
    struct Row {
        const char* path;
        EditorBase* expected;
    };
    // The expected pointers are read from the registry, so the comparison is by identity. A list's
    // own path gives its list prototype, while the segment after it is an element name that may be
    // anything: "PGC/Apgc/overview" and "PGC/anyName/overview" reach the same editor.
    const Row rows[] = {
        {"", DravelCore::DREditorBase::kSchema.GetPrototype()},
        {"PGC", GetElementPrototype(DravelCore::DRKeys::PGCElement)},
        {"PGC/Apgc/overview", DravelCore::PGCOverviewEditorBase::kSchema.GetPrototype()},
        {"PGC/anyName/overview", DravelCore::PGCOverviewEditorBase::kSchema.GetPrototype()},
        {"PGC/Apgc/track/Atrk", DravelCore::TrackEditorBase::kSchema.GetPrototype()},
        {"Fades/Afade/FadeStream", DravelCore::StreamRefEditorBase::kSchema.GetPrototype()},
        {"Jacket_P", DravelCore::StreamRefEditorBase::kSchema.GetPrototype()},
        {"Fades", nullptr}, // no list prototype for "fade"
        {"FX", nullptr},
        {"GlobalPalette", nullptr},
        {"uniqueCounts", nullptr},
        {"uniqueCounts/pgc", nullptr},
        {"FEversions", nullptr},
        {"orphanedPGCs", nullptr},
        {"VersionNumber", nullptr},
        {"noSuchChild", nullptr},
        {"pgc", nullptr}, // heads compare exactly
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        if (row.expected == nullptr) {
            EXPECT_EQ(root.FindEditor(row.path), nullptr);
        } else {
            EXPECT_EQ(root.FindEditor(row.path), row.expected);
        }
    }
    // Had registration failed, the first two rows would expect null and pass. These checks rule
    // that out.
    EXPECT_NE(root.FindEditor(""), nullptr);
    EXPECT_NE(root.FindEditor("PGC"), nullptr);
}

TEST_F(SchemaFactory, TrackAndTextDataPaths) {
    // A track's effects have no list prototype.
    EXPECT_EQ(DravelCore::TrackEditorBase::kSchema.FindEditor("Effect"), nullptr);
    const SchemaClass& textData = DravelCore::TextDataEditorBase::kSchema;
    EditorBase* item = DravelCore::TextDataSRPEditorBase::kSchema.GetPrototype();
    // Without this, a missing prototype would let the next comparison pass as null against null.
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(textData.FindEditor("TXTDT_LU_SRP/Asrp"), item);
    EXPECT_EQ(textData.FindEditor("TXTDT_LU_SRP/Asrp/more"), nullptr);
}

TEST(SchemaFactoryBare, RootPathWithoutRegistrationIsNull) {
    // Registration may have run in this program: set the root prototype aside while checking.
    const SchemaClass& root = DravelCore::DREditorBase::kSchema;
    EditorBase* registered = root.GetPrototype();
    // The clone is taken before the reset, since `registered` refers to the prototype that the
    // reset removes.
    std::unique_ptr<EditorBase> saved(registered != nullptr ? registered->Clone() : nullptr);
    root.keys->prototype->Reset();
    // An EXPECT and not an ASSERT, so that a failure still reaches the line that puts the
    // prototype back.
    EXPECT_EQ(root.FindEditor(""), nullptr);
    if (saved) root.SetPrototype(*saved);
}

} // namespace
