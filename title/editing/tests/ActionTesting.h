// What the action tests share: the editing tests' state over the selection tests' layout, with its
// catalogue of named actions and the action descriptors registered, and reaching, asking and firing an action
// by its category and key as a caller does.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "title/editing/LayoutActions.h"
#include "title/editing/tests/EditingTesting.h"
#include "title/framework/tests/StructureTesting.h"

namespace action_tests {

using structure_testing::Held;

class ActionFixture : public editing_tests::EditingFixture {
protected:
    static void SetUpTestSuite() {
        EditingFixture::SetUpTestSuite();
        ASSERT_EQ(Lumaret::Implementation::RegisterActionDescriptors(), 0);
    }
    void SetUp() override {
        EditingFixture::SetUp();
        ASSERT_NE(Root(), nullptr);
    }

    // The catalogue's root as the state's property root gives it (no reference kept).
    Lumaret::Structure* Root() {
        Lumaret::Structure* actions = nullptr;
        auto* const read =
            static_cast<Lumaret::KeyAccess::Read::HighLevelTypes*>(state_->GetLayoutStructure());
        if (read->GetStructure("actions", &actions) != 0 || actions == nullptr) return nullptr;
        actions->Release();
        return actions;
    }

public:
    // The structure under key of parent, with a reference for the caller; null when none.
    static Lumaret::Structure* Child(Lumaret::Structure* parent, const char* key) {
        Lumaret::Structure* child = nullptr;
        if (parent == nullptr ||
            static_cast<Lumaret::KeyAccess::Read::HighLevelTypes*>(parent)->GetStructure(key, &child) != 0)
            return nullptr;
        return child;
    }

protected:
    // The category, or a parameter structure below it.
    Held<Lumaret::Structure> Category(const char* category, const char* parameters = nullptr) {
        Held<Lumaret::Structure> held(Child(Root(), category));
        if (parameters == nullptr) return held;
        return Held<Lumaret::Structure>(Child(held.get(), parameters));
    }
    // The trigger key read as a boolean: its availability.
    bool Available(const char* category, const char* key, const char* parameters = nullptr) {
        Held<Lumaret::Structure> structure = Category(category, parameters);
        bool value = false;
        EXPECT_NE(structure.get(), nullptr) << category;
        if (structure.get() == nullptr) return false;
        EXPECT_EQ(
            static_cast<Lumaret::KeyAccess::Read::BasicTypes*>(structure.get())->GetBoolean(key, &value), 0)
            << key;
        return value;
    }
    // Fires the trigger key; the framework's answer. The selection is validated afterwards, as the
    // end of the state's transaction does, unless validate is false.
    int32_t Fire(const char* category, const char* key, const char* parameters = nullptr,
                 bool validate = true) {
        Held<Lumaret::Structure> structure = Category(category, parameters);
        if (structure.get() == nullptr) return -1;
        const int32_t answer = structure->Trigger(key);
        if (validate) state_->Validate();
        return answer;
    }
    void Deselect() {
        state_->Clear();
        state_->Validate();
    }
    void Select(const std::vector<uint16_t>& ids) {
        ASSERT_TRUE(state_->SelectObjects(ids));
        state_->Validate();
    }
    std::vector<uint16_t> Selected() {
        std::vector<uint16_t> ids;
        EXPECT_TRUE(state_->CopySelectedObjects(&ids));
        return ids;
    }
};

} // namespace action_tests
