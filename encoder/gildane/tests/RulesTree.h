// Test fixture for the dependency rules and their handlers: a settings tree built from the encoder
// library's defaults of one format and standard, the handlers' context over it, and readers of what
// the rules left in it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "encoder/gildane/codec/CodecContext.h"
#include "encoder/gildane/codec/SettingsTree.h"
#include "encoder/gildane/properties/ChoiceProperties.h"
#include "encoder/gildane/properties/NumericProperties.h"
#include "encoder/gildane/properties/PropertyCollection.h"
#include "encoder/gildane/rules/ChangeHandlers.h"
#include "encoder/gildane/rules/RuleTarget.h"
#include "encoder/gildane/tests/DefaultStringTable.h"
#include "encoder/gildane/tests/EncoderLibraryTest.h"

namespace gildane::testing_services {

// What a property shows, to compare trees before and after a handler.
struct PropertyShot {
    uint32_t key;
    uint32_t flags;
    std::vector<uint8_t> data;
    // Number of items for a list property; 0 for every other kind, including enumerations.
    uint32_t count;
    bool operator==(const PropertyShot&) const = default;
};

// Public, so that the check functions of a table of cases can read the tree.
class RulesTreeTest : public EncoderLibraryTest {
public:
    void TearDown() override {
        // The tree is released before the base fixture is taken down, since it was created with
        // services_.
        if (root_ != nullptr) root_->Release();
        EncoderLibraryTest::TearDown();
    }
    // The tree of the library's defaults for type and standard, after edit changed the record.
    void Build(uint32_t type, uint32_t pal,
               const std::function<void(vivezudadev::SettingsRecord&)>& edit = nullptr) {
        vivezudadev::SettingsRecord record;
        calls_.defaults(record.Bytes(), type, pal);
        // Edits go into the record before the tree exists, so they arrive as start values and no
        // change handler runs for them.
        if (edit) edit(record);
        // A second Build in one test drops the earlier tree, so pointers obtained from Find, List
        // or Real before it must not be used any more.
        if (root_ != nullptr) root_->Release();
        root_ = CPropertyCollection::Create(services_);
        TreeSource source;
        // Points at the local record, so source is only good until Build returns.
        source.record = &record;
        source.pal = pal;
        ASSERT_EQ(BuildSettingsTree(root_, &strings_, source, services_), Tondrel::kVOk);
        // Renewed with every build, because the handlers reach the tree through this root pointer.
        context_ = CodecContext{root_, &strings_, services_};
    }
    Tondrel::IVProperty* Find(uint32_t key) {
        Tondrel::IVProperty* found = nullptr;
        EXPECT_EQ(root_->FindByKey(key, &found), Tondrel::kVOk) << key;
        // The reference is given back at once, so callers get a borrowed pointer that the tree
        // keeps alive and must not release it.
        if (found != nullptr) found->Release();
        return found;
    }
    template <typename Kind, typename Interface> Kind* Own(uint32_t key, const Tondrel::_VGUID& iid) {
        void* out = nullptr;
        EXPECT_EQ(Find(key)->QueryInterface(iid, &out), Tondrel::kVOk) << key;
        // As in Find, the result is borrowed: the reference from QueryInterface ends here.
        static_cast<Tondrel::IVUnknown*>(out)->Release();
        // The pointer has to pass through Interface, the type QueryInterface answered with. A
        // direct cast from void* to Kind would skip the address adjustment needed when that base
        // is not at the start of the object. Nothing checks the cast to Kind, so the class given
        // must be the one that implements the interface in this tree.
        return static_cast<Kind*>(static_cast<Interface*>(out));
    }
    CListProperty* List(uint32_t key) {
        return Own<CListProperty, Tondrel::IVListProperty>(key, Tondrel::kIID_IVListProperty);
    }
    CEnumProperty* Enum(uint32_t key) {
        return Own<CEnumProperty, Tondrel::IVEnumProperty>(key, Tondrel::kIID_IVEnumProperty);
    }
    CIntegerProperty* Integer(uint32_t key) {
        return Own<CIntegerProperty, Tondrel::IVIntegerProperty>(key, Tondrel::kIID_IVIntegerProperty);
    }
    CRealProperty* Real(uint32_t key) {
        return Own<CRealProperty, Tondrel::IVRealProperty>(key, Tondrel::kIID_IVRealProperty);
    }
    uint32_t Flags(uint32_t key) { return FlagsOf(Find(key)); }
    static uint32_t FlagsOf(Tondrel::IVProperty* property) {
        uint32_t flags = 0;
        property->GetFlags(&flags);
        return flags;
    }
    // The texts of a list's items, and its selected value.
    static std::vector<std::u16string> TextsOf(Tondrel::IVListProperty* list) {
        uint32_t count = 0;
        list->GetCount(&count);
        std::vector<std::u16string> texts;
        for (uint32_t i = 0; i < count; ++i) {
            // Cleared for each item, so an item that writes no text gives an empty string and not
            // the text of the one before.
            char16_t text[128] = {};
            uint32_t length = 0;
            list->GetItem(i, text, &length, nullptr);
            texts.emplace_back(text);
        }
        return texts;
    }
    std::vector<std::u16string> Texts(uint32_t key) { return TextsOf(List(key)); }
    uint32_t Selected(uint32_t key) {
        // Left as the answer when the property is neither list, enumeration nor integer, so such a
        // key does not look like a selected 0.
        uint32_t value = 0xFFFFFFFFu;
        void* out = nullptr;
        if (Find(key)->QueryInterface(Tondrel::kIID_IVListProperty, &out) == Tondrel::kVOk) {
            static_cast<Tondrel::IVListProperty*>(out)->GetSelectedValue(&value);
        } else if (Find(key)->QueryInterface(Tondrel::kIID_IVEnumProperty, &out) == Tondrel::kVOk) {
            static_cast<Tondrel::IVEnumProperty*>(out)->GetSelectedValue(&value);
        } else if (Find(key)->QueryInterface(Tondrel::kIID_IVIntegerProperty, &out) == Tondrel::kVOk) {
            static_cast<Tondrel::IVIntegerProperty*>(out)->GetValue(&value);
        }
        // Whichever query succeeded added one reference, which is returned here for all three
        // kinds.
        if (out != nullptr) static_cast<Tondrel::IVUnknown*>(out)->Release();
        return value;
    }
    std::vector<uint32_t> EnumValues(uint32_t key) {
        CEnumProperty* list = Enum(key);
        uint32_t count = 0;
        list->GetCount(&count);
        std::vector<uint32_t> values(count);
        for (uint32_t i = 0; i < count; ++i) list->GetItem(i, &values[i]);
        return values;
    }
    double RealValue(uint32_t key) {
        double value = 0;
        Real(key)->GetValue(&value);
        return value;
    }
    // The shots follow the order of the collection, so comparing two snapshots also notices
    // properties that were moved, added or removed.
    std::vector<PropertyShot> Snapshot() {
        std::vector<PropertyShot> shots;
        uint32_t count = 0;
        root_->GetCount(&count);
        for (uint32_t i = 0; i < count; ++i) {
            Tondrel::IVProperty* property = nullptr;
            root_->GetAt(i, &property);
            PropertyShot shot{0, FlagsOf(property), DataOf(property), 0};
            property->GetKey(&shot.key);
            void* out = nullptr;
            if (property->QueryInterface(Tondrel::kIID_IVListProperty, &out) == Tondrel::kVOk) {
                static_cast<Tondrel::IVListProperty*>(out)->GetCount(&shot.count);
                static_cast<Tondrel::IVUnknown*>(out)->Release();
            }
            property->Release();
            shots.push_back(std::move(shot));
        }
        return shots;
    }
    // Runs the handler of key as the framework does: a copy keeps the previous value, edit changes
    // the tree's property, and the handler gets both.
    Tondrel::VResult Change(uint32_t key, const std::function<void(Tondrel::IVProperty*)>& edit,
                            uint32_t mode, Tondrel::IVPropertyChangeSink* sink = nullptr) {
        Tondrel::IVProperty* property = Find(key);
        Tondrel::IVProperty* previous = nullptr;
        // The copy has to be made before edit runs, or previous and current would show the same
        // value. It is owned here and released after the handler, which may use it only during the
        // call.
        EXPECT_EQ(property->Clone(&previous), Tondrel::kVOk);
        edit(property);
        const Tondrel::VResult answer = Handler(key)(previous, property, sink, &context_, mode);
        previous->Release();
        return answer;
    }
    // StoreValue sets the item without running any rule, so every other difference in the tree
    // afterwards comes from the handler.
    Tondrel::VResult ChangeList(uint32_t key, uint32_t value, uint32_t mode = 0,
                                Tondrel::IVPropertyChangeSink* sink = nullptr) {
        return Change(
            key, [&](Tondrel::IVProperty*) { EXPECT_EQ(List(key)->StoreValue(value), Tondrel::kVOk) << key; },
            mode, sink);
    }
    static Tondrel::PropertyChangeHandler Handler(uint32_t key) {
        for (size_t i = 0; i < kHandlerCount; ++i) {
            // The key table and the handler table run in parallel: the position of a key is the
            // position of its handler, so both must be kept in the same order.
            if (kHandlerKeys[i] == key) return ChangeHandlers()[i];
        }
        ADD_FAILURE() << "no handler for " << key;
        return nullptr;
    }
    // Carries the current root pointer, so take a new one after each Build instead of keeping it.
    RuleRun Direct() { return RuleRun{root_, &strings_, 0, nullptr}; }

    DefaultStringTable strings_;
    // The fixture owns this reference; Build replaces it and TearDown gives it up.
    CPropertyCollection* root_ = nullptr;
    CodecContext context_{};
};

} // namespace gildane::testing_services
