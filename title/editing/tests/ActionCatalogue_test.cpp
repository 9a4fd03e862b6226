// The catalogue of named actions: the shape of its tree, the identities read through the structure
// manager as a keyboard binding reads them, availability read as a boolean, firing that does not ask
// for availability, and the release of what a catalogue made.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "title/editing/tests/ActionTesting.h"
#include "title/editing/tools/ActionIndex.h"
#include "title/framework/StructureDescriptor.h"
#include "title/framework/StructureManager.h"

namespace action_tests {
namespace {

using Lumaret::Implementation::ActionIdentities;
using Lumaret::Implementation::ReadResourceGuid;
using structure_testing::KeyNames;

// The rows of the identity table beside the tests: category, key, English name, GUID text.
std::vector<std::vector<std::string>> IdentityRows() {
    return layout_tests::ReadTableRows("title/editing/tests/data/action_identities.tsv");
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" as its 16 bytes in the Windows layout.
std::vector<uint8_t> GuidBytes(const std::string& text) {
    std::string hex;
    for (char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c))) hex += c;
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
    // The first three fields are little-endian.
    std::swap(bytes[0], bytes[3]);
    std::swap(bytes[1], bytes[2]);
    std::swap(bytes[4], bytes[5]);
    std::swap(bytes[6], bytes[7]);
    return bytes;
}

std::vector<uint8_t> BytesOf(const Lumaret::Guid& guid) {
    std::vector<uint8_t> bytes(16);
    std::memcpy(bytes.data(), &guid, 16);
    return bytes;
}

// The structure identifier of a category or parameter structure name in the table.
int32_t TypeOf(const std::string& name) {
    if (name == "insert") return 95618;
    if (name == "create") return 95617;
    if (name == "embelishment movement") return 95636;
    for (int i = 0; i < 16; ++i)
        if (name == Lumaret::Implementation::kActionCategoryKeys[i])
            return Lumaret::Implementation::kActionCategoryTypes[i];
    return -1;
}

class ActionCatalogue : public ActionFixture {};

TEST_F(ActionCatalogue, TheRootListsTheSixteenCategoriesInOrderWithTheirKeys) {
    const std::vector<std::string> expected = {"nudge",
                                               "select",
                                               "delete",
                                               "render groups",
                                               "spline",
                                               "align",
                                               "align to layout",
                                               "align to title safe area",
                                               "align to action safe area",
                                               "distribute",
                                               "distribute space",
                                               "logo",
                                               "style manipulation",
                                               "navigate",
                                               "select navigate",
                                               "link"};
    EXPECT_EQ(KeyNames(Root()), expected);
    int32_t type = 0;
    ASSERT_TRUE(Root()->GetStructureType(&type));
    EXPECT_EQ(type, 95536);
    const int32_t ids[] = {95546, 95556, 95566, 95576, 95626, 95586, 95587, 95588,
                           95589, 95596, 95606, 95616, 95646, 95656, 95666, 95676};
    const size_t counts[] = {20, 24, 10, 35, 2, 36, 36, 36, 36, 36, 12, 4, 1, 22, 16, 1};
    size_t actions = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(Root()->GetType(expected[i].c_str()), 60) << expected[i];
        Held<Lumaret::Structure> category = Category(expected[i].c_str());
        ASSERT_NE(category.get(), nullptr) << expected[i];
        ASSERT_TRUE(category->GetStructureType(&type));
        EXPECT_EQ(type, ids[i]) << expected[i];
        const std::vector<std::string> keys = KeyNames(category.get());
        EXPECT_EQ(keys.size(), counts[i]) << expected[i];
        actions += keys.size();
        for (const std::string& key : keys) {
            const bool parameters = key == "insert" || key == "create" || key == "embelishment movement";
            EXPECT_EQ(category->GetType(key.c_str()), parameters ? 60 : 100) << expected[i] << ": " << key;
        }
    }
    EXPECT_EQ(actions, 327u);
    EXPECT_EQ(KeyNames(Category("logo").get()),
              (std::vector<std::string>{"natural logo size", "natural logo aspect", "insert", "create"}));
    EXPECT_EQ(KeyNames(Category("style manipulation").get()),
              std::vector<std::string>{"embelishment movement"});
    EXPECT_EQ(KeyNames(Category("logo", "insert").get()),
              (std::vector<std::string>{"insert text logo", "filename", "pixel aspect ratio"}));
    EXPECT_EQ(KeyNames(Category("logo", "create").get()),
              (std::vector<std::string>{"create graphic logo", "filename", "x", "y", "pixel aspect ratio"}));
    EXPECT_EQ(KeyNames(Category("style manipulation", "embelishment movement").get()),
              (std::vector<std::string>{"move", "source embelishment", "destination embelishment"}));
    const std::vector<std::string> renderGroups = KeyNames(Category("render groups").get());
    EXPECT_EQ(renderGroups.front(), "move selection forward");
    EXPECT_EQ(renderGroups[4], "move selected groups forward");
    EXPECT_EQ(renderGroups.back(), "group all objects");
    for (const std::string& key : KeyNames(Category("select navigate").get()))
        EXPECT_EQ(key.find("position"), std::string::npos) << key;
}

TEST_F(ActionCatalogue, EveryIdentityReadsThroughTheStructureManagerAsTheTableGivesIt) {
    const auto rows = IdentityRows();
    ASSERT_EQ(rows.size(), 327u);
    Lumaret::StructureManager* const manager = Lumaret::Implementation::FrameworkStructureManager();
    ASSERT_NE(manager, nullptr);
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 4u);
        Held<Lumaret::StructureDescriptor> descriptor;
        ASSERT_EQ(manager->Find(TypeOf(row[0]), descriptor.out()), 0) << row[0];
        EXPECT_EQ(descriptor->GetType(row[1].c_str()), 100) << row[1];
        Held<Lumaret::ReadOnlyStructure> info;
        ASSERT_EQ(descriptor->GetKeyDescriptor(row[1].c_str(), info.out()), 0) << row[0] << ": " << row[1];
        char name[1024] = {};
        EXPECT_EQ(static_cast<Lumaret::KeyAccess::Read::String*>(info.get())->Get("english name", name, 1024),
                  0);
        EXPECT_EQ(std::string(name), row[2]) << row[1];
        EXPECT_EQ(BytesOf(ReadResourceGuid(info.get())), GuidBytes(row[3])) << row[0] << ": " << row[1];
    }
    // The records hold the same identities in catalogue order.
    ASSERT_EQ(ActionIdentities().size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(ActionIdentities()[i].key, rows[i][1]);
        EXPECT_EQ(BytesOf(ActionIdentities()[i].record->guid), GuidBytes(rows[i][3])) << rows[i][1];
    }
}

TEST_F(ActionCatalogue, TheLongestNameFitsAndTheSharedIdentifierFindsTheFirstAction) {
    Lumaret::StructureManager* const manager = Lumaret::Implementation::FrameworkStructureManager();
    Held<Lumaret::StructureDescriptor> link;
    ASSERT_EQ(manager->Find(95676, link.out()), 0);
    Held<Lumaret::ReadOnlyStructure> info;
    ASSERT_EQ(link->GetKeyDescriptor("link everything selected within objects", info.out()), 0);
    EXPECT_EQ(static_cast<Lumaret::KeyAccess::Read::String*>(info.get())->GetLength("english name"), 1024)
        << "the field's capacity";
    char name[1024] = {};
    ASSERT_EQ(static_cast<Lumaret::KeyAccess::Read::String*>(info.get())->Get("english name", name, 1024), 0);
    EXPECT_STREQ(name, "Link Everything Selected Only Within Objects");
    const Lumaret::Guid shared = ReadResourceGuid(info.get());
    const Lumaret::Implementation::ActionIdentity* found = Lumaret::Implementation::FindActionByGuid(shared);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->key, "insert text logo") << "the first in catalogue order";
    EXPECT_EQ(Lumaret::Implementation::FindActionByGuid(Lumaret::Guid{}), nullptr);
    // A structure without the key reads as zeros.
    EXPECT_EQ(ReadResourceGuid(Root()), Lumaret::Guid{});
    EXPECT_EQ(ReadResourceGuid(nullptr), Lumaret::Guid{});
}

TEST_F(ActionCatalogue, BothEmbellishmentIndexesRangeFromZeroToEleven) {
    Held<Lumaret::StructureDescriptor> movement;
    ASSERT_EQ(Lumaret::Implementation::FrameworkStructureManager()->Find(95636, movement.out()), 0);
    for (const char* key : {"source embelishment", "destination embelishment"}) {
        Held<Lumaret::ReadOnlyStructure> range;
        ASSERT_EQ(movement->GetKeyDescriptor(key, range.out()), 0) << key;
        int32_t min = -1, max = -1;
        EXPECT_EQ(range->GetInteger("Min", &min), 0);
        EXPECT_EQ(range->GetInteger("Max", &max), 0);
        EXPECT_EQ(min, 0);
        EXPECT_EQ(max, 11);
    }
    Held<Lumaret::StructureDescriptor> style;
    ASSERT_EQ(Lumaret::Implementation::FrameworkStructureManager()->Find(95646, style.out()), 0);
    EXPECT_EQ(style->GetType("embelishment movement"), 60);
    EXPECT_EQ(Lumaret::Implementation::RegisterActionDescriptors(), 0)
        << "a second call registers nothing again";
}

TEST_F(ActionCatalogue, ReadingATriggerAnswersAvailabilityAndFiringDoesNotAskForIt) {
    // Nothing on the layer: nothing to select, and "all" fired anyway changes nothing.
    EXPECT_FALSE(Available("select", "all"));
    EXPECT_EQ(Fire("select", "all"), 0);
    EXPECT_TRUE(Selected().empty());
    const uint16_t a = Rectangle(0, 0, 10, 10);
    const uint16_t b = Rectangle(20, 0, 10, 10);
    EXPECT_TRUE(Available("select", "all"));
    EXPECT_EQ(Fire("select", "all"), 0);
    EXPECT_EQ(Selected(), (std::vector<uint16_t>{a, b}));
    // The graphic logo's creation is always available; a key that is not a trigger cannot be fired.
    EXPECT_TRUE(Available("logo", "create graphic logo", "create"));
    EXPECT_NE(Fire("logo", "insert"), 0);
    EXPECT_NE(Fire("select", "no such action"), 0);
}

// Every trigger of the tree, as (category, parameter structure or null, key).
struct TriggerKey {
    std::string category, parameters, key;
};
std::vector<TriggerKey> EveryTrigger(Lumaret::Structure* root) {
    std::vector<TriggerKey> out;
    for (const std::string& category : KeyNames(root)) {
        Held<Lumaret::Structure> held(ActionFixture::Child(root, category.c_str()));
        for (const std::string& key : KeyNames(held.get())) {
            if (held->GetType(key.c_str()) == 100) {
                out.push_back({category, "", key});
                continue;
            }
            Held<Lumaret::Structure> parameters(ActionFixture::Child(held.get(), key.c_str()));
            for (const std::string& inner : KeyNames(parameters.get()))
                if (parameters->GetType(inner.c_str()) == 100) out.push_back({category, key, inner});
        }
    }
    return out;
}

TEST_F(ActionCatalogue, EveryActionFiredWithoutALayoutOrOnAnEmptyOneChangesNothing) {
    const std::vector<TriggerKey> triggers = EveryTrigger(Root());
    ASSERT_EQ(triggers.size(), 327u);
    for (const bool attached : {false, true}) {
        ASSERT_TRUE(state_->SetEditedLayout(attached ? layout_ : nullptr));
        for (const TriggerKey& t : triggers) {
            const char* const parameters = t.parameters.empty() ? nullptr : t.parameters.c_str();
            // Only the two whose availability is always true: the graphic logo's creation and the
            // embellishment movement.
            const bool always = t.key == "create graphic logo" || t.key == "move";
            EXPECT_EQ(Available(t.category.c_str(), t.key.c_str(), parameters), always)
                << t.category << ": " << t.key;
            if (attached && t.key == "create graphic logo") continue; // it does create a graphic
            EXPECT_EQ(Fire(t.category.c_str(), t.key.c_str(), parameters), 0) << t.key;
        }
        std::vector<uint16_t> ids;
        state_->GetObjectsInLayer(0, &ids);
        EXPECT_TRUE(ids.empty()) << (attached ? "attached" : "without a layout");
    }
}

TEST_F(ActionCatalogue, DestroyingACatalogueReleasesEachOfItsTwentyStructuresOnce) {
    auto* const catalogue = dynamic_cast<LayoutActionsImpl*>(
        CreateLayoutActions(static_cast<Lumaret::Implementation::LayoutRecState*>(state_)));
    ASSERT_NE(catalogue, nullptr);
    std::vector<Lumaret::Structure*> made = catalogue->MadeStructures();
    ASSERT_EQ(made.size(), 20u);
    // Each structure counts with the state; a release answers false when it ended the structure.
    for (Lumaret::Structure* structure : made) {
        ASSERT_NE(structure, nullptr);
        structure->AddRef();
    }
    delete catalogue;
    for (Lumaret::Structure* structure : made)
        EXPECT_FALSE(structure->Release())
            << "the catalogue gave back its one reference, so this one ends it";
}

TEST_F(ActionCatalogue, AnActionFiredWhileAnotherThreadWritesTheLayoutWaitsForIt) {
    const uint16_t a = Rectangle(0, 0, 10, 10);
    uint16_t b = 0;
    layout_tests::Latch locked, started;
    // The writer takes the layout's write lock before the action is fired and adds an object under it:
    // the action, waiting for the lock, selects both.
    std::thread writer([&] {
        Lumaret::Implementation::WriteLock lock(static_cast<Lumaret::ThreadSafety*>(layout_));
        locked.Open();
        started.Wait();
        b = LDCreateObject(doc_, 0, 20, 0, 10);
    });
    locked.Wait();
    std::thread firing([&] {
        started.Open();
        Fire("select", "all");
    });
    writer.join();
    firing.join();
    ASSERT_NE(b, 0);
    EXPECT_EQ(Selected(), (std::vector<uint16_t>{a, b}));
}

TEST_F(ActionCatalogue, TheToolsKeyboardIndexFindsAndFiresActionsByIdentifier) {
    // The tools' index walks the state's property root as the keyboard bindings do.
    Lumaret::Implementation::ActionIndex index(state_->GetLayoutStructure());
    EXPECT_EQ(index.Size(), 326u) << "327 actions, two of them under one identifier";
    const Lumaret::Guid shared{0x22EF2C7D, 0x7EA9, 0x48FA, {0x92, 0x89, 0x9D, 0x39, 0xB8, 0x88, 0xDD, 0xF0}};
    const auto* path = index.PathOf(shared);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(*path, (std::vector<std::string>{"actions", "logo", "insert", "insert text logo"}))
        << "the first in catalogue order";
    const uint16_t text = Text(50, 50, u"hello");
    ASSERT_TRUE(state_->SetCaret(text, 2));
    // "Navigate Right One Position"; a nudge runs on the caret's object through the placement editor.
    const Lumaret::Guid right{0xAFF94F1C, 0x58DE, 0x11D6, {0xA0, 0xCE, 0x00, 0xB0, 0xD0, 0x7B, 0xDC, 0x14}};
    EXPECT_TRUE(index.RunActionByGuid(right));
    Lumaret::Implementation::ObjectTextPosition caret;
    ASSERT_TRUE(state_->GetCaret(&caret));
    EXPECT_EQ(caret.index, 3);
    const Lumaret::Guid nudge{0x6ED03231, 0x3AD9, 0x11D5, {0xA0, 0xA0, 0x00, 0xB0, 0xD0, 0x7B, 0xDC, 0x14}};
    EXPECT_TRUE(index.RunActionByGuid(nudge));
}

} // namespace
} // namespace action_tests
