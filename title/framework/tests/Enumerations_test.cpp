// Enumeration kinds: the manager's registry by unsigned identifier, the part that finds and keeps a
// kind's descriptor, the descriptor as a structure with its one key "Elements", the element list and
// the data iterator that stands on one element.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <iterator>
#include <thread>
#include <vector>

#include "title/framework/Enumerations.h"
#include "title/framework/StructureVectorIterator.h"
#include "title/framework/tests/StructureTesting.h"
#include "title/layout/Environment.h"

namespace enumerations_test {
namespace {

using namespace structure_testing;
using Lumaret::EnumerationDescriptor;
using Lumaret::ReadOnlyList;
using Lumaret::Implementation::CreateEnumerationDescriptor;
using Lumaret::Implementation::EnumerationManagerImpl;
using Lumaret::Implementation::ManagedEnumeration;
using Lumaret::Implementation::StructureVectorIterator;
namespace ValueType = Lumaret::ValueType;
using ReadFace = Lumaret::Access::Read::ReadOnlyAccessor;

int32_t CountOf(Lumaret::ReferenceCount* object) {
    return object->GetReferenceCount();
}

const char* TypeNameOf(Lumaret::ReferenceCount* object) {
    auto* const counted = dynamic_cast<Lumaret::Implementation::ReferenceCount*>(object);
    return counted != nullptr ? counted->TypeName() : nullptr;
}

// Element structures whose "Value" is the integer 10 x (index + 1); the test keeps one reference of
// each, and hands the descriptor another.
class Elements {
public:
    explicit Elements(int count) {
        for (int i = 0; i < count; ++i) record_.Put(static_cast<size_t>(4 * i), int32_t{10 * (i + 1)});
        for (int i = 0; i < count; ++i)
            held_.push_back(
                MakeStructure(record_, {{"Value", ValueType::kInteger, 0, static_cast<size_t>(4 * i)}}));
    }
    // The pointers with one new reference each, for a list that takes them over.
    std::vector<ReadOnlyStructure*> Given() {
        std::vector<ReadOnlyStructure*> given;
        for (auto& element : held_) {
            element->AddRef();
            given.push_back(element.get());
        }
        return given;
    }
    ReadOnlyStructure* operator[](size_t i) const { return held_[i].get(); }
    // True when only the test's own reference is left on every element.
    bool OnlyOwnReferences() const {
        for (const auto& element : held_)
            if (CountOf(element.get()) != 1) return false;
        return true;
    }

private:
    SampleRecord record_;
    std::vector<Held<ReadOnlyStructure>> held_;
};

Held<EnumerationDescriptor> Describe(Elements& elements, int32_t identifier, int32_t defaultIndex = 0) {
    const std::vector<ReadOnlyStructure*> given = elements.Given();
    return Held<EnumerationDescriptor>(
        CreateEnumerationDescriptor(identifier, given.data(), given.data() + given.size(), defaultIndex));
}

TEST(EnumerationManager, FindRegisterAndTheirRefusals) {
    EnumerationManagerImpl manager;
    Elements elements(1);
    Held<EnumerationDescriptor> first = Describe(elements, 0x7001);
    Held<EnumerationDescriptor> second = Describe(elements, 0x7001);
    Held<EnumerationDescriptor> anonymous = Describe(elements, -1);
    EnumerationDescriptor* found = reinterpret_cast<EnumerationDescriptor*>(uintptr_t{0x5A5A});
    EXPECT_EQ(manager.Find(0x7001, &found), 500);
    EXPECT_EQ(found, reinterpret_cast<EnumerationDescriptor*>(uintptr_t{0x5A5A}))
        << "a miss leaves the output";
    EXPECT_FALSE(manager.IsRegistered(0x7001));

    EXPECT_EQ(manager.Register(0x7001, nullptr), -30);
    EXPECT_EQ(manager.Register(-1, anonymous.get()), -30) << "no identifier";
    EXPECT_EQ(manager.Register(0x7002, first.get()), -30) << "another identifier";
    EXPECT_EQ(manager.Register(0x7001, first.get()), 0);
    EXPECT_EQ(CountOf(first.get()), 2) << "the map holds one reference";
    EXPECT_TRUE(manager.IsRegistered(0x7001));
    EXPECT_EQ(manager.Register(0x7001, second.get()), 510);
    EXPECT_EQ(CountOf(second.get()), 1) << "the refused caller still owns its reference, and only it";

    EXPECT_EQ(manager.Find(0x7001, nullptr), 0);
    EXPECT_EQ(CountOf(first.get()), 2) << "a null output takes no reference";
    EXPECT_EQ(manager.Find(0x7001, &found), 0);
    EXPECT_EQ(found, first.get()) << "the first registration stays";
    EXPECT_EQ(CountOf(first.get()), 3);
    found->Release();
}

// Identifiers are unsigned in the map: both ends of the signed range are held side by side.
TEST(EnumerationManager, HoldsBothSidesOfTheSignBit) {
    Elements elements(1);
    Held<EnumerationDescriptor> high = Describe(elements, 0x7FFFFFFF);
    Held<EnumerationDescriptor> low = Describe(elements, static_cast<int32_t>(0x80000000u));
    {
        EnumerationManagerImpl manager;
        EXPECT_EQ(manager.Register(0x7FFFFFFF, high.get()), 0);
        EXPECT_EQ(manager.Register(static_cast<int32_t>(0x80000000u), low.get()), 0);
        Held<EnumerationDescriptor> found;
        EXPECT_EQ(manager.Find(0x7FFFFFFF, found.out()), 0);
        EXPECT_EQ(found.get(), high.get());
        EXPECT_EQ(manager.Find(static_cast<int32_t>(0x80000000u), found.out()), 0);
        EXPECT_EQ(found.get(), low.get());
    }
    EXPECT_EQ(CountOf(high.get()), 1) << "the manager's end gives every reference back";
    EXPECT_EQ(CountOf(low.get()), 1);
}

class Managed : public ManagedEnumeration {
public:
    explicit Managed(int32_t identifier) { SetIdentifier(identifier); }
};

Lumaret::EnumerationManager& FrameworkManager() {
    return *GetLumaretEnvironment()->GetEnumerationManager();
}

// Through the environment's manager, as enumeration values reach it: nothing is found and nothing
// kept until the kind is registered; the first read after the registration finds it and keeps it.
TEST(ManagedEnumerations, LookUpAgainUntilRegisteredThenKeep) {
    constexpr int32_t kKind = 0x7F7A0001;
    Managed value(kKind);
    Managed anonymous(-1);
    EXPECT_FALSE(anonymous.GetID(nullptr));
    EXPECT_EQ(anonymous.GetDescriptor(), nullptr);
    int32_t identifier = 0;
    EXPECT_TRUE(value.GetID(&identifier));
    EXPECT_EQ(identifier, kKind);
    EXPECT_EQ(value.GetDescriptor(), nullptr);
    EXPECT_EQ(value.GetElementList(), nullptr);

    Elements elements(2);
    Held<EnumerationDescriptor> descriptor = Describe(elements, kKind);
    ASSERT_EQ(FrameworkManager().Register(kKind, descriptor.get()), 0);
    EXPECT_EQ(value.GetDescriptor(), descriptor.get());
    EXPECT_EQ(CountOf(descriptor.get()), 3) << "caller, manager and the cache";
    EXPECT_EQ(value.GetDescriptor(), descriptor.get());
    EXPECT_EQ(CountOf(descriptor.get()), 3) << "kept: no second lookup";
    ReadOnlyList* const list = value.GetElementList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_EQ(value.GetElementList(), list);
}

// Many threads fill one part's caches at once: each answers the one kept object, and the losers'
// references come back, so the counts end where one lookup leaves them. Runs under ThreadSanitizer.
TEST(ManagedEnumerations, RacingFirstReadsKeepOneReference) {
    constexpr int32_t kKind = 0x7F7A0002;
    Elements elements(3);
    Held<EnumerationDescriptor> descriptor = Describe(elements, kKind);
    ASSERT_EQ(FrameworkManager().Register(kKind, descriptor.get()), 0);
    Held<ReadOnlyList> list;
    ASSERT_EQ(descriptor->GetElements(list.out()), 0);
    const int32_t listCount = CountOf(list.get());
    for (int round = 0; round < 20; ++round) {
        {
            Managed value(kKind);
            std::atomic<int> wrong{0};
            std::vector<std::thread> threads;
            for (int t = 0; t < 4; ++t) {
                threads.emplace_back([&] {
                    if (value.GetElementList() != list.get()) ++wrong;
                    if (value.GetDescriptor() != descriptor.get()) ++wrong;
                });
            }
            for (std::thread& thread : threads) thread.join();
            EXPECT_EQ(wrong.load(), 0);
            EXPECT_EQ(CountOf(descriptor.get()), 3);
            EXPECT_EQ(CountOf(list.get()), listCount + 1);
        }
        EXPECT_EQ(CountOf(descriptor.get()), 2) << "the part's end gives its references back";
        EXPECT_EQ(CountOf(list.get()), listCount);
    }
}

TEST(EnumerationDescriptors, ElementsIsTheListKeyAndNothingElseIsHeld) {
    Elements elements(3);
    Held<EnumerationDescriptor> descriptor = Describe(elements, 0x7F7A0003, 2);
    EXPECT_STREQ(TypeNameOf(descriptor.get()), "EnumerationDescriptorImpl");
    EXPECT_EQ(descriptor->GetType("Elements"), ValueType::kListReadOnly);
    EXPECT_EQ(descriptor->GetType("Value"), -1);
    Held<ReadOnlyList> list;
    ASSERT_EQ(static_cast<Lumaret::KeyAccess::Read::ReadOnlyHighLevelTypes*>(descriptor.get())
                  ->GetList("Elements", list.out()),
              0);
    Held<ReadOnlyList> same;
    ASSERT_EQ(descriptor->GetElements(same.out()), 0);
    EXPECT_EQ(list.get(), same.get());
    EXPECT_STREQ(TypeNameOf(list.get()), "EnumerationDescriptorList");
    int32_t number = 0;
    EXPECT_EQ(descriptor->GetInteger("Elements", &number), 130) << "a list is no number";
    EXPECT_EQ(descriptor->GetInteger("Other", &number), -1) << "a key outside the table";
    EXPECT_EQ(descriptor->GetCount(), 3);
    int32_t index = -1;
    EXPECT_EQ(descriptor->GetIndex(&index), 0);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(descriptor->GetIndex(nullptr), -30);
    Held<Lumaret::ReadOnlyKeyDataIterator> keys(descriptor->CreateKeyIterator());
    ASSERT_NE(keys.get(), nullptr);
    EXPECT_STREQ(keys->GetKey(), "Elements");
    EXPECT_FALSE(keys->Next());
}

// Element access by index: only indexes below the count, compared unsigned; an output is required.
TEST(EnumerationDescriptors, ElementAccessAtTheEdgesOfTheList) {
    Elements elements(3);
    Held<EnumerationDescriptor> descriptor = Describe(elements, 0x7F7A0004);
    Held<ReadOnlyList> list;
    ASSERT_EQ(descriptor->GetElements(list.out()), 0);
    struct Case {
        uint32_t index;
        int32_t code;
        int32_t value;
    };
    for (const Case& c : {Case{0, 0, 10}, Case{2, 0, 30}, Case{3, -30, 0}, Case{0xFFFFFFFFu, -30, 0}}) {
        ReadFace* item = reinterpret_cast<ReadFace*>(uintptr_t{0x5A5A});
        EXPECT_EQ(list->GetAt(c.index, &item), c.code) << c.index;
        if (c.code != 0) {
            EXPECT_EQ(item, reinterpret_cast<ReadFace*>(uintptr_t{0x5A5A})) << "nothing written";
            continue;
        }
        Held<ReadFace> iterator(item);
        EXPECT_EQ(CountOf(list.get()), 3) << "descriptor, test and the iterator";
        Held<ReadOnlyStructure> element;
        ASSERT_EQ(iterator->GetStructure(element.out()), 0);
        EXPECT_EQ(Read(element.get(), "Value", Target::kInteger), (Answer{0, std::to_string(c.value)}));
    }
    EXPECT_EQ(list->GetAt(0, nullptr), -30);
    EXPECT_EQ(CountOf(list.get()), 2);
}

TEST(EnumerationDescriptors, AnEmptyListHasNoIteratorAndKeepsTheDefaultIndex) {
    Elements none(0);
    Held<EnumerationDescriptor> descriptor = Describe(none, 0x7F7A0005, 4);
    EXPECT_EQ(descriptor->GetCount(), 0);
    Held<ReadOnlyList> list;
    ASSERT_EQ(descriptor->GetElements(list.out()), 0);
    EXPECT_EQ(list->GetCount(), 0);
    ReadFace* item = nullptr;
    EXPECT_EQ(list->GetAt(0, &item), -30);
    EXPECT_EQ(list->CreateIterator(), nullptr);
    int32_t index = -1;
    EXPECT_EQ(descriptor->GetIndex(&index), 0);
    EXPECT_EQ(index, 4);
}

// The descriptor's end gives back its list and inner structure, and the list's end its elements; a
// registration the manager refuses ends the new descriptor at once, the first one staying.
TEST(EnumerationDescriptors, TheirEndGivesEveryElementBack) {
    Elements elements(2);
    {
        Held<EnumerationDescriptor> descriptor = Describe(elements, 0x7F7A0006);
        EXPECT_EQ(CountOf(elements[0]), 2);
    }
    EXPECT_TRUE(elements.OnlyOwnReferences());

    constexpr int32_t kKind = 0x7F7A0007;
    Lumaret::EnumerationManager& manager = FrameworkManager(); // the environment serves it from now on
    Elements firstElements(1), secondElements(2);
    std::vector<ReadOnlyStructure*> given = firstElements.Given();
    EXPECT_EQ(Lumaret::Implementation::RegisterEnumeration(given.data(), given.data() + 1, kKind, 0), 0);
    given = secondElements.Given();
    EXPECT_EQ(Lumaret::Implementation::RegisterEnumeration(given.data(), given.data() + 2, kKind, 0), 510);
    EXPECT_TRUE(secondElements.OnlyOwnReferences()) << "the refused descriptor and its list are gone";
    EXPECT_EQ(CountOf(firstElements[0]), 2) << "the registered one holds its element";
    Held<EnumerationDescriptor> found;
    ASSERT_EQ(manager.Find(kKind, found.out()), 0);
    EXPECT_EQ(found->GetCount(), 1);
    given = secondElements.Given();
    EXPECT_EQ(Lumaret::Implementation::RegisterEnumeration(given.data(), given.data() + 2, -1, 0), -30);
    EXPECT_TRUE(secondElements.OnlyOwnReferences());
}

// The iterator over a vector of structures: none over an empty range; the position moves within the
// range only; the structure under it comes with one reference (none for a null cell); every other read
// is refused; its end releases the owner once.
TEST(StructureVectorIterators, StandOnOneElementAndReadOnlyItsStructure) {
    Elements elements(3);
    SampleRecord ownerRecord;
    Held<ReadOnlyStructure> owner = MakeStructure(ownerRecord, {{"Value", ValueType::kInteger, 0, 0}});
    ReadOnlyStructure* cells[] = {elements[0], nullptr, elements[2]};
    EXPECT_EQ(StructureVectorIterator::Create(owner.get(), cells, cells, cells), nullptr);
    EXPECT_EQ(CountOf(owner.get()), 1);
    {
        Held<Lumaret::ReadOnlyDataIterator> iterator(StructureVectorIterator::Create(
            owner.get(), std::begin(cells), std::end(cells), std::begin(cells)));
        ASSERT_NE(iterator.get(), nullptr);
        EXPECT_EQ(CountOf(owner.get()), 2);
        EXPECT_STREQ(TypeNameOf(iterator.get()), "RODataIterator_from_iterator_base");
        EXPECT_EQ(iterator->GetType(), ValueType::kStructureReference);
        EXPECT_EQ(static_cast<Lumaret::Access::Read::String*>(iterator.get())->GetLength(), 63);
        EXPECT_EQ(static_cast<Lumaret::Access::Read::WString*>(iterator.get())->GetLength(), 63);
        bool yes = false;
        int32_t number = 0;
        double real = 0;
        Lumaret::Guid guid{};
        const char* name = nullptr;
        char text[8] = "keep";
        char16_t wide[8] = u"keep";
        Lumaret::StringBuffer record{8, text};
        Lumaret::WStringBuffer wideRecord{8, wide};
        Lumaret::ReadOnlyList* list = nullptr;
        Lumaret::ReadOnlyEnumeration* enumeration = nullptr;
        const int32_t refused[] = {
            iterator->GetBoolean(&yes),
            iterator->GetInteger(&number),
            iterator->GetReal(&real),
            iterator->GetIdentifier(&guid),
            iterator->GetAlias(&name),
            iterator->GetOpaque(&number),
            static_cast<Lumaret::Access::Read::String*>(iterator.get())->Get(text, 8),
            static_cast<Lumaret::Access::Read::String*>(iterator.get())->Get(&record),
            static_cast<Lumaret::Access::Read::WString*>(iterator.get())->Get(wide, 8),
            static_cast<Lumaret::Access::Read::WString*>(iterator.get())->Get(&wideRecord),
            iterator->GetList(&list),
            iterator->GetEnumeration(&enumeration)};
        for (int32_t code : refused) EXPECT_EQ(code, 130);
        EXPECT_STREQ(text, "keep");

        struct Step {
            bool (Lumaret::ReadOnlyIteration::*move)();
            bool moved;
            ReadOnlyStructure* under;
        };
        const Step steps[] = {
            {&Lumaret::ReadOnlyIteration::Previous, false, elements[0]},
            {&Lumaret::ReadOnlyIteration::Next, true, nullptr},
            {&Lumaret::ReadOnlyIteration::Next, true, elements[2]},
            {&Lumaret::ReadOnlyIteration::Next, false, elements[2]},
            {&Lumaret::ReadOnlyIteration::Previous, true, nullptr},
            {&Lumaret::ReadOnlyIteration::Previous, true, elements[0]},
            {&Lumaret::ReadOnlyIteration::Previous, false, elements[0]},
        };
        for (const Step& step : steps) {
            EXPECT_EQ((iterator.get()->*step.move)(), step.moved);
            ReadOnlyStructure* under = reinterpret_cast<ReadOnlyStructure*>(uintptr_t{0x5A5A});
            EXPECT_EQ(iterator->GetStructure(&under), 0);
            EXPECT_EQ(under, step.under);
            EXPECT_EQ(iterator->GetStructure(nullptr), 0);
            if (under != nullptr) {
                EXPECT_EQ(CountOf(under), 2) << "one reference for the caller";
                under->Release();
            }
        }
    }
    EXPECT_EQ(CountOf(owner.get()), 1) << "released once at the iterator's end";
    Held<Lumaret::ReadOnlyDataIterator> ownerless(
        StructureVectorIterator::Create(nullptr, std::begin(cells), std::end(cells), std::end(cells) - 1));
    ASSERT_NE(ownerless.get(), nullptr);
    EXPECT_FALSE(ownerless->Next());
}

} // namespace
} // namespace enumerations_test
