// What the style writer, reader and style editor tests share: the style fixture of the editing tests
// with the editors' own write and read, and, for the editors, the environment started once with a
// layout for each test, an editing state's locks and a report link.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "EditorTesting.h"
#include "title/document/model/ChangeScopes.h"
#include "title/editing/editors/StyleReader.h"
#include "title/editing/editors/StyleWriter.h"
#include "title/editing/tests/StyleTesting.h"

namespace style_tests {

using namespace Lumaret::Implementation;

// Opaque faces.
inline constexpr PackedColour kRed{255, 0, 0, 0};
inline constexpr PackedColour kBlue{0, 0, 255, 0};
inline constexpr PackedColour kGreen{0, 255, 0, 0};

// The editors' own write and read of styles over the fixture's layout doc_.
template <class Fixture> class StyleDocument : public Fixture {
protected:
    static StyleRecord Initial() {
        StyleRecord record;
        InitStyleRecord(&record);
        return record;
    }
    uint32_t Write(const StyleRecord& record, uint32_t id) {
        return WriteStyleToDocument(this->doc_, record, id);
    }
    StyleRecord Read(uint32_t id) {
        StyleRecord record = Initial();
        EXPECT_TRUE(ReadStyleFromDocument(this->doc_, id, &record)) << id;
        return record;
    }
};

using StyleEditors = StyleDocument<StyleFixture>;

// Counts the styles the document reports changed.
class ChangedStyles final : public restrel::ChangeVisitor {
public:
    void Visit(uint32_t, uint32_t) override { ++count; }
    int count = 0;
};

// The environment started once and a layout for each test.
class EditorsWithLayout : public editor_tests::StartedEditors {
protected:
    void SetUp() override {
        doc_ = LDCreateLayoutSized(720, 486, 0.9);
        ASSERT_NE(doc_, nullptr);
    }
    void TearDown() override {
        if (doc_ != nullptr) LDDestroyLayout(doc_);
    }
    LDLayout doc_ = nullptr;
};

class EditedStyles : public StyleDocument<EditorsWithLayout> {
protected:
    // How many style changes the document noted since the last call.
    int TakeStyleChanges() {
        ChangedStyles changed;
        LDVisitChangedStyles(doc_, &changed);
        LDClearChangedStyles(doc_);
        return changed.count;
    }
    // The structure at the path of structure keys below the top.
    static Lumaret::Structure* At(Lumaret::Structure* top, std::initializer_list<const char*> path) {
        Lumaret::Structure* structure = top;
        for (const char* key : path) {
            Lumaret::Structure* child = nullptr;
            EXPECT_EQ(
                static_cast<Lumaret::KeyAccess::Read::HighLevelTypes*>(structure)->GetStructure(key, &child),
                0)
                << key;
            if (child == nullptr) return nullptr;
            static_cast<Lumaret::ReferenceCount*>(child)->Release(); // the editor's ball holds it
            structure = child;
        }
        return structure;
    }

    editor_tests::TestState state_;
    editor_tests::TestReportLink link_;
};

} // namespace style_tests
