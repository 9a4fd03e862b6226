// Structure descriptors: their key lists and types, key descriptions through the structure manager
// and the descriptions structure, the default readers' answers, real limits, and reads while other
// threads register descriptors.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "title/framework/Enumerations.h"
#include "title/framework/StructureDescriptor.h"
#include "title/framework/StructureManager.h"
#include "title/framework/tests/StructureTesting.h"
#include "title/layout/Environment.h"

namespace {

using namespace structure_testing;
namespace ValueType = Lumaret::ValueType;
using Lumaret::StructureDescriptor;
using Lumaret::Implementation::BuildDescriptor;
using Lumaret::Implementation::KeyRecord;
using Lumaret::Implementation::MakeKeyRecordEntry;
using Lumaret::Implementation::MakeRealLimits;
using Lumaret::Implementation::MakeRealLimitsPlain;

// Identifiers no framework table uses.
constexpr int32_t kNestedType = 0x7F000001;
constexpr int32_t kUnregisteredType = 0x7F000002;
constexpr int32_t kOuterType = 0x7F000003;

Lumaret::StructureManager& Manager() {
    return *GetLumaretEnvironment()->GetStructureManager();
}

KeyTableRow Described(const char* key, ReadOnlyStructure* description) {
    KeyTableRow entry{};
    MakeKeyRecordEntry(&entry, key, description);
    return entry;
}

// A key description with only the flag "File".
ReadOnlyStructure* FileFlagOnly() {
    static const char* const kFile[] = {"File", nullptr};
    return Lumaret::Implementation::UA_Details::StandAloneUniversalKeyAccessor::CreateOverTable(
        nullptr, nullptr, -1, kFile);
}

class Descriptors : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A nested type registered once for the whole program.
        if (!Manager().IsRegistered(kNestedType)) {
            constexpr KeyRecord kNested[] = {{"inner", ValueType::kReal, -1}};
            Held<StructureDescriptor> nested(
                BuildDescriptor(std::begin(kNested), std::end(kNested), nullptr, nullptr, kNestedType));
            ASSERT_EQ(Manager().Register(kNestedType, nested.get()), 0);
        }
    }
};

TEST_F(Descriptors, KeysAreListedOnceInKeyOrderAndALaterRecordWins) {
    const KeyRecord records[] = {{"b", ValueType::kReal, -1},
                                 {"a", ValueType::kInteger, -1},
                                 {"b", ValueType::kBoolean, -1},
                                 {"A", ValueType::kWString, -1},
                                 {"ab", ValueType::kString, -1}};
    const KeyTableRow descriptions[] = {Described("c", MakeRealLimitsPlain(1, 0, 2, 0.5)),
                                        Described("a", MakeRealLimitsPlain(1, 0, 2, 0.5)),
                                        Described("file", FileFlagOnly())};
    Held<StructureDescriptor> descriptor(BuildDescriptor(std::begin(records), std::end(records),
                                                         std::begin(descriptions), std::end(descriptions),
                                                         kOuterType));
    EXPECT_EQ(KeyNames(descriptor.get()), (std::vector<std::string>{"A", "a", "ab", "b", "c", "file"}));
    EXPECT_EQ(descriptor->GetType("b"), ValueType::kBoolean) << "the later record";
    EXPECT_EQ(descriptor->GetType("a"), ValueType::kInteger) << "a record decides over a description";
    EXPECT_EQ(descriptor->GetType("c"), ValueType::kReal) << "the type of its \"Default\"";
    EXPECT_EQ(descriptor->GetType("file"), -1) << "a description with only a flag";
    EXPECT_EQ(descriptor->GetType("d"), -1);
    int32_t type = 0;
    EXPECT_TRUE(descriptor->GetStructureType(&type));
    EXPECT_EQ(type, kOuterType);
}

TEST_F(Descriptors, DescribedKeysReadTheirDefaultsAndRecordedOnesWithoutDescription100) {
    const KeyRecord records[] = {{"recorded", ValueType::kReal, -1},
                                 {"flag", ValueType::kFlag, -1},
                                 {"described flag", ValueType::kFlag, -1}};
    const KeyTableRow descriptions[] = {Described("described", MakeRealLimitsPlain(0.25, 0, 1, 0.1)),
                                        Described("described flag", FileFlagOnly())};
    Held<StructureDescriptor> descriptor(BuildDescriptor(
        std::begin(records), std::end(records), std::begin(descriptions), std::end(descriptions), -1));
    EXPECT_EQ(Read(descriptor.get(), "described", Target::kReal), (Answer{0, "0.25"}));
    EXPECT_EQ(Read(descriptor.get(), "described", Target::kText, 16), (Answer{0, "0.25"}));
    EXPECT_EQ(Read(descriptor.get(), "recorded", Target::kReal), (Answer{100, ""}))
        << "the descriptions structure does not hold the key";
    EXPECT_EQ(Read(descriptor.get(), "flag", Target::kBoolean), (Answer{100, ""}));
    EXPECT_EQ(Read(descriptor.get(), "described flag", Target::kBoolean), (Answer{-1, ""}))
        << "a descriptor's flag has no default";
    EXPECT_EQ(Read(descriptor.get(), "unknown", Target::kReal), (Answer{-1, ""}));
    EXPECT_FALSE(descriptor->GetStructureType(nullptr));

    Held<StructureDescriptor> bare(
        BuildDescriptor(std::begin(records), std::end(records), nullptr, nullptr, -1));
    EXPECT_EQ(Read(bare.get(), "recorded", Target::kReal), (Answer{100, ""}));
    EXPECT_EQ(Read(bare.get(), "recorded", Target::kText), (Answer{100, ""}));
    EXPECT_EQ(Read(bare.get(), "flag", Target::kBoolean), (Answer{100, ""}));
    EXPECT_EQ(static_cast<Lumaret::KeyAccess::Read::String*>(bare.get())->GetLength("recorded"), 0);
    EXPECT_EQ(static_cast<Lumaret::KeyAccess::Read::WString*>(bare.get())->GetLength("recorded"), 0);
    EXPECT_EQ(bare->GetType("unknown"), -1);
    EXPECT_EQ(Read(bare.get(), "unknown", Target::kInteger), (Answer{-1, ""}));
}

TEST_F(Descriptors, NestedKeysResolveThroughTheManagerThenTheDescriptions) {
    const KeyRecord records[] = {{"registered", ValueType::kStructure, kNestedType},
                                 {"unregistered", ValueType::kStructure, kUnregisteredType},
                                 {"unregistered described", ValueType::kStructure, kUnregisteredType}};
    const KeyTableRow descriptions[] = {Described("unregistered described", MakeRealLimitsPlain(4, 0, 8, 1))};
    Held<StructureDescriptor> described(BuildDescriptor(
        std::begin(records), std::end(records), std::begin(descriptions), std::end(descriptions), -1));
    Held<StructureDescriptor> bare(
        BuildDescriptor(std::begin(records), std::end(records), nullptr, nullptr, -1));

    Held<ReadOnlyStructure> nested;
    ASSERT_EQ(described->GetStructure("registered", nested.out()), 0);
    int32_t type = 0;
    EXPECT_TRUE(nested->GetStructureType(&type));
    EXPECT_EQ(type, kNestedType);
    EXPECT_EQ(nested->GetType("inner"), ValueType::kReal);

    ASSERT_EQ(described->GetStructure("unregistered described", nested.out()), 0);
    EXPECT_EQ(Read(nested.get(), "Default", Target::kReal), (Answer{0, "4"}));
    EXPECT_EQ(described->GetStructure("unregistered", nested.out()), -1)
        << "the descriptions hold no such key";
    EXPECT_EQ(bare->GetStructure("unregistered", nested.out()), 100) << "no descriptions structure";
    EXPECT_EQ(nested.get(), nullptr);
    EXPECT_EQ(bare->GetKeyDescriptor("registered", nullptr), 0);

    auto& descriptors = static_cast<Lumaret::KeyAccessDescriptors&>(*bare.get());
    EXPECT_EQ(descriptors.GetKeyDescriptorReserved1("registered", nested.out()), -40);
    EXPECT_EQ(descriptors.GetKeyDescriptorReserved2("registered", nested.out()), -40);
}

// A structure of a registered type finds its descriptor once, through the environment's manager, and
// keeps the one reference Find gave until it ends; without a type or a registration there is none.
TEST_F(Descriptors, AStructureLooksItsDescriptorUpOnceAndKeepsItsReference) {
    Held<StructureDescriptor> registered;
    ASSERT_EQ(Manager().Find(kNestedType, registered.out()), 0);
    auto* const descriptorCount = static_cast<Lumaret::ReferenceCount*>(registered.get());
    const int32_t before = descriptorCount->GetReferenceCount();
    SampleRecord record;
    {
        Held<ReadOnlyStructure> typed(
            MakeStructure(record, {{"x", ValueType::kReal, 0, 0}}, nullptr, kNestedType));
        auto* const managed = dynamic_cast<Lumaret::Implementation::ManagedStructure*>(typed.get());
        ASSERT_NE(managed, nullptr);
        EXPECT_EQ(managed->GetDescriptor(), registered.get());
        EXPECT_EQ(descriptorCount->GetReferenceCount(), before + 1) << "the cache holds Find's reference";
        EXPECT_EQ(managed->GetDescriptor(), registered.get());
        EXPECT_EQ(descriptorCount->GetReferenceCount(), before + 1) << "looked up once";
    }
    EXPECT_EQ(descriptorCount->GetReferenceCount(), before) << "given back when the structure ends";

    for (const int32_t type : {kUnregisteredType, -1}) {
        Held<ReadOnlyStructure> other(MakeStructure(record, {{"x", ValueType::kReal, 0, 0}}, nullptr, type));
        auto* const managed = dynamic_cast<Lumaret::Implementation::ManagedStructure*>(other.get());
        ASSERT_NE(managed, nullptr);
        EXPECT_EQ(managed->GetDescriptor(), nullptr) << type;
    }
    auto* const self = dynamic_cast<Lumaret::Implementation::ManagedStructure*>(registered.get());
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->GetDescriptor(), registered.get());
    EXPECT_EQ(descriptorCount->GetReferenceCount(), before) << "a descriptor keeps no reference on itself";
}

TEST_F(Descriptors, WithoutAStructureManagerNestedKeysAnswerMinus40) {
    const KeyRecord records[] = {{"registered", ValueType::kStructure, kNestedType}};
    Held<StructureDescriptor> descriptor(
        BuildDescriptor(std::begin(records), std::end(records), nullptr, nullptr, -1));
    const auto previous = Lumaret::Implementation::SetStructureManagerSource(
        []() -> Lumaret::StructureManager* { return nullptr; });
    Held<ReadOnlyStructure> nested;
    EXPECT_EQ(descriptor->GetStructure("registered", nested.out()), -40);
    Lumaret::Implementation::SetStructureManagerSource(previous);
    EXPECT_EQ(descriptor->GetStructure("registered", nested.out()), 0);
}

TEST_F(Descriptors, AnAliasInADefaultReadsTheDefaultOfTheNamedKey) {
    static const char* const kNamed = "bottom start";
    static const char* const* const kCell = &kNamed;
    const KeyTableRow aliasDefault[] = {
        {"Default", ValueType::kAlias, 0, 0, reinterpret_cast<std::uintptr_t>(kCell), -1}};
    const KeyTableRow descriptions[] = {
        Described("top start",
                  Lumaret::Implementation::UA_Details::StandAloneUniversalKeyAccessor::CreateOverTable(
                      std::begin(aliasDefault), std::end(aliasDefault), -1, nullptr)),
        Described("bottom start", MakeRealLimitsPlain(5, 0, 100, 1))};
    Held<StructureDescriptor> descriptor(
        BuildDescriptor(nullptr, nullptr, std::begin(descriptions), std::end(descriptions), -1));
    EXPECT_EQ(descriptor->GetType("top start"), ValueType::kAlias);
    EXPECT_EQ(Read(descriptor.get(), "top start", Target::kReal), (Answer{0, "5"}));
    EXPECT_EQ(Read(descriptor.get(), "top start", Target::kName), (Answer{0, "bottom start"}));
    EXPECT_EQ(Read(descriptor.get(), "top start", Target::kText), (Answer{0, "bottom start"}));
}

TEST(RealLimits, TheArgumentsLandInTheFieldsTheyName) {
    static const char* const kPercentage[] = {"Percentage", nullptr};
    Held<ReadOnlyStructure> kerning(MakeRealLimits(0, -100, 100, 0.0625, kPercentage));
    EXPECT_EQ(KeyNames(kerning.get()),
              (std::vector<std::string>{"Default", "Max", "Min", "Step", "Percentage"}));
    EXPECT_EQ(Read(kerning.get(), "Default", Target::kReal), (Answer{0, "0"}));
    EXPECT_EQ(Read(kerning.get(), "Min", Target::kReal), (Answer{0, "-100"}));
    EXPECT_EQ(Read(kerning.get(), "Max", Target::kReal), (Answer{0, "100"}));
    EXPECT_EQ(Read(kerning.get(), "Step", Target::kReal), (Answer{0, "0.0625"}));
    EXPECT_EQ(kerning->GetType("Percentage"), ValueType::kFlag);

    Held<ReadOnlyStructure> distinct(MakeRealLimitsPlain(1, 2, 3, 4));
    EXPECT_EQ(Read(distinct.get(), "Default", Target::kReal), (Answer{0, "1"}));
    EXPECT_EQ(Read(distinct.get(), "Min", Target::kReal), (Answer{0, "2"}));
    EXPECT_EQ(Read(distinct.get(), "Max", Target::kReal), (Answer{0, "3"}));
    EXPECT_EQ(Read(distinct.get(), "Step", Target::kReal), (Answer{0, "4"}));
    EXPECT_EQ(distinct->GetType("Percentage"), -1);
}

// Readers on eight threads resolve nested keys through the manager while another thread registers
// descriptors with it.
TEST_F(Descriptors, ReadsRunWhileAnotherThreadRegisters) {
    const KeyRecord records[] = {{"registered", ValueType::kStructure, kNestedType},
                                 {"described", ValueType::kReal, -1}};
    const KeyTableRow descriptions[] = {Described("described", MakeRealLimitsPlain(0.5, 0, 1, 0.1))};
    Held<StructureDescriptor> descriptor(BuildDescriptor(
        std::begin(records), std::end(records), std::begin(descriptions), std::end(descriptions), -1));
    constexpr int kReaders = 8;
    constexpr int kRegistrations = 64;
    std::atomic<int> failures{0};
    std::atomic<bool> registering{true};
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        for (int i = 0; i < kRegistrations; ++i) {
            const int32_t identifier = 0x7F100000 + i;
            const KeyRecord own[] = {{"value", ValueType::kInteger, -1}};
            Held<StructureDescriptor> registered(
                BuildDescriptor(std::begin(own), std::end(own), nullptr, nullptr, identifier));
            if (Manager().Register(identifier, registered.get()) != 0) failures.fetch_add(1);
        }
        registering.store(false);
    });
    for (int t = 0; t < kReaders; ++t) {
        threads.emplace_back([&] {
            int rounds = 0;
            while (registering.load() || rounds < 50) {
                ++rounds;
                Held<ReadOnlyStructure> nested;
                double value = 0;
                if (descriptor->GetStructure("registered", nested.out()) != 0) failures.fetch_add(1);
                if (descriptor->GetReal("described", &value) != 0 || value != 0.5) failures.fetch_add(1);
                if (descriptor->GetType("registered") != ValueType::kStructure) failures.fetch_add(1);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    for (int i = 0; i < kRegistrations; ++i) EXPECT_TRUE(Manager().IsRegistered(0x7F100000 + i));
}

// An enumeration descriptor's identifier, element count and default index: GetID answers whether an
// identifier is held whatever the output, and writes only when there is one; a null output of
// GetIndex is refused with -30, and so is an element index at GetCount.
TEST(EnumerationDescriptors, IdentifierCountAndDefaultIndexAtTheirEdges) {
    SampleRecord record;
    Held<ReadOnlyStructure> first(MakeStructure(record, {{"Value", ValueType::kInteger, 0, 0}}));
    Held<ReadOnlyStructure> second(MakeStructure(record, {{"Value", ValueType::kInteger, 0, 4}}));
    // Each list takes over one reference of every element.
    for (int i = 0; i < 2; ++i) {
        first->AddRef();
        second->AddRef();
    }
    ReadOnlyStructure* const elements[] = {first.get(), second.get()};
    Held<Lumaret::EnumerationDescriptor> held(Lumaret::Implementation::CreateEnumerationDescriptor(
        0x7F0000E1, std::begin(elements), std::end(elements), 1));
    Held<Lumaret::EnumerationDescriptor> anonymous(Lumaret::Implementation::CreateEnumerationDescriptor(
        -1, std::begin(elements), std::end(elements), 0));
    EXPECT_TRUE(held->GetID(nullptr));
    EXPECT_FALSE(anonymous->GetID(nullptr));
    int32_t identifier = 5;
    EXPECT_FALSE(anonymous->GetID(&identifier));
    EXPECT_EQ(identifier, 5) << "no identifier: the output is left alone";
    EXPECT_TRUE(held->GetID(&identifier));
    EXPECT_EQ(identifier, 0x7F0000E1);
    EXPECT_EQ(held->GetCount(), 2);
    int32_t index = -1;
    EXPECT_EQ(held->GetIndex(nullptr), -30);
    EXPECT_EQ(held->GetIndex(&index), 0);
    EXPECT_EQ(index, 1);
    Held<ReadOnlyStructure> element;
    EXPECT_EQ(ElementAt(held.get(), held->GetCount(), element), -30);
    EXPECT_EQ(ElementAt(held.get(), -1, element), -30);
    EXPECT_EQ(element.get(), nullptr);
    EXPECT_EQ(ElementAt(held.get(), 1, element), 0);
    EXPECT_EQ(element.get(), second.get());
}

// The environment is one object; its global data hands out the single managers the framework reaches.
TEST(Environment, GlobalDataHandsOutTheFrameworksOneManagers) {
    Lumaret::Global* const environment = GetLumaretEnvironment();
    EXPECT_EQ(GetLumaretEnvironment(), environment);
    Lumaret::GlobalData& data = *environment;
    EXPECT_EQ(data.GetEnumerationManager(), Lumaret::Implementation::FrameworkEnumerationManager());
    EXPECT_EQ(data.GetStructureManager(), Lumaret::Implementation::FrameworkStructureManager());
    EXPECT_EQ(data.GetEnumerationManager(), Lumaret::Implementation::Global::EnumerationManagerInstance());
    EXPECT_EQ(data.GetStructureManager(), Lumaret::Implementation::Global::StructureManagerInstance());
    EXPECT_NE(data.GetStructureManager(), nullptr);
    EXPECT_NE(data.GetEnumerationManager(), nullptr);
}

TEST(StructureManager, RegistersOnceAndFindsWithAReference) {
    Lumaret::Implementation::StructureManager manager;
    const KeyRecord records[] = {{"x", ValueType::kReal, -1}};
    Held<StructureDescriptor> first(
        BuildDescriptor(std::begin(records), std::end(records), nullptr, nullptr, 1));
    Held<StructureDescriptor> second(
        BuildDescriptor(std::begin(records), std::end(records), nullptr, nullptr, 1));
    EXPECT_EQ(manager.Find(1, nullptr), 700);
    EXPECT_EQ(manager.Register(1, first.get()), 0);
    EXPECT_EQ(manager.Register(1, second.get()), 710);
    EXPECT_EQ(second->GetReferenceCount(), 1) << "a refused registration takes no reference";
    EXPECT_EQ(first->GetReferenceCount(), 2);
    Held<StructureDescriptor> found;
    EXPECT_EQ(manager.Find(1, found.out()), 0);
    EXPECT_EQ(found.get(), first.get());
    EXPECT_EQ(first->GetReferenceCount(), 3);
    EXPECT_TRUE(manager.IsRegistered(1));
    EXPECT_FALSE(manager.IsRegistered(2));
}

TEST(StructureManager, MissLeavesTheOutPointerAndNullIsRefused) {
    Lumaret::Implementation::StructureManager manager;
    auto* const sentinel = reinterpret_cast<StructureDescriptor*>(uintptr_t{0x1234});
    StructureDescriptor* out = sentinel;
    EXPECT_EQ(manager.Find(5, &out), 700);
    EXPECT_EQ(out, sentinel);
    EXPECT_EQ(manager.Register(5, nullptr), -30);
    EXPECT_FALSE(manager.IsRegistered(5)) << "a null descriptor registers nothing";
    EXPECT_FALSE(manager.ReservedQuery(5, 0));
    EXPECT_FALSE(manager.ReservedQuery(0, 0));
}

std::vector<uint32_t> releaseOrder;
void NoteRelease(void* argument, Lumaret::Implementation::InternalReferenceCount*) {
    releaseOrder.push_back(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(argument)));
}

// Identifiers order as unsigned numbers: 0x80000000 after 0x10000, and the manager's end releases its
// descriptors in that order.
TEST(StructureManager, IdentifiersAreUnsignedAndTeardownReleasesInTheirOrder) {
    releaseOrder.clear();
    const KeyRecord records[] = {{"x", ValueType::kReal, -1}};
    const uint32_t identifiers[] = {0x80000000u, 0x10000u, 0xFFFFFFFEu, 7u};
    std::vector<Held<StructureDescriptor>> descriptors;
    {
        Lumaret::Implementation::StructureManager manager;
        for (uint32_t identifier : identifiers) {
            descriptors.emplace_back(BuildDescriptor(std::begin(records), std::end(records), nullptr, nullptr,
                                                     static_cast<int32_t>(identifier)));
            dynamic_cast<Lumaret::Implementation::InternalReferenceCount&>(*descriptors.back().get())
                .SetReleaseWatch(&NoteRelease, reinterpret_cast<void*>(uintptr_t{identifier}));
            ASSERT_EQ(manager.Register(static_cast<int32_t>(identifier), descriptors.back().get()), 0);
        }
        for (uint32_t identifier : identifiers)
            EXPECT_TRUE(manager.IsRegistered(static_cast<int32_t>(identifier)));
        EXPECT_TRUE(releaseOrder.empty());
    }
    EXPECT_EQ(releaseOrder, (std::vector<uint32_t>{7u, 0x10000u, 0x80000000u, 0xFFFFFFFEu}));
    releaseOrder.clear();
}

} // namespace
