// Tests of the property core, its value hook, the text conversions and the identifier maker.
#include "encoder/gildane/properties/Property.h"
#include "encoder/gildane/properties/PropertyText.h"
#include "encoder/gildane/tests/GildaneTestServices.h"
#include "outside/com/Com.h"

#include <gtest/gtest.h>

namespace gildane {
namespace {

using namespace Tondrel;
using namespace testing_services;

// Creates property cores and checks what they store, refuse, announce and copy. Most tests start
// from Core, which hands back a reference that the test itself must release, and read the value
// back through DataOf or Word. Listener, callback and owner are stand-alone objects that a test
// passes in, so it can watch calls and reference counts from outside. Memory shortage is switched
// on with FailAllocationsAfter(0) and off again with -1 before new objects are needed.
class PropertyCoreTest : public GildaneTest {
protected:
    // A labelled core of data type 3 holding the 4 bytes of value.
    CProperty* Core(uint32_t value, IVPropertyListener* listener = nullptr) {
        CProperty* core = CProperty::Create(services_, listener);
        EXPECT_NE(core, nullptr);
        core->SetLabel("Bitrate");
        core->SetHelp("Bits per second");
        core->SetKey(30);
        core->SetParentKey(2);
        core->SetDataType(kVUInt32);
        // StoreData puts the start value in without asking the listener. The refusal test depends
        // on this: its listener already answers 0x12345 here, yet the core holds 7 and the first
        // SetData is call number 1.
        core->StoreData(&value, 4);
        return core;
    }
    static uint32_t Word(IVProperty* property) {
        const std::vector<uint8_t> bytes = DataOf(property);
        uint32_t value = 0;
        // A block of any other length reads as 0, so a test that must tell zero from absent data
        // has to look at DataOf or the length instead.
        if (bytes.size() == 4) std::memcpy(&value, bytes.data(), 4);
        return value;
    }
};

TEST_F(PropertyCoreTest, SetDataRefusesGroupsAndEmptyData) {
    CProperty* group = CProperty::Create(services_, nullptr);
    group->SetDataType(kVGroup);
    const uint32_t value = 5;
    EXPECT_EQ(group->SetData(&value, 4), kVGroupHasNoValue);
    EXPECT_TRUE(DataOf(group).empty());
    group->Release();
    CProperty* core = Core(1);
    // A zero length and a null pointer are both turned down before the stored block is touched, so
    // the 1 from Core is still there afterwards.
    EXPECT_EQ(core->SetData(&value, 0), kVErrNotFound);
    EXPECT_EQ(core->SetData(nullptr, 4), kVErrNotFound);
    EXPECT_EQ(Word(core), 1u);
    EXPECT_EQ(core->SetData(&value, 4), kVOk);
    EXPECT_EQ(Word(core), 5u);
    core->Release();
}

// During the call the copy holds the previous value and the property the new one; a refusal puts
// the previous block back and is the answer; the changed flag stays set either way.
TEST_F(PropertyCoreTest, ARefusingListenerRestoresThePreviousValue) {
    RecordingListener refusing(0x12345);
    CProperty* core = Core(7, &refusing);
    // Bit 1 is set beforehand to show that the changed flag is added to the existing flags and
    // does not replace them.
    core->SetFlags(1);
    const uint32_t next = 9;
    EXPECT_EQ(core->SetData(&next, 4), 0x12345u);
    EXPECT_EQ(Word(core), 7u);
    ASSERT_EQ(refusing.calls, 1);
    // The vectors spell the 4-byte values as they lie in memory on a little-endian machine: 7 is
    // 7, 0, 0, 0.
    EXPECT_EQ(refusing.previousData[0], (std::vector<uint8_t>{7, 0, 0, 0}));
    EXPECT_EQ(refusing.currentData[0], (std::vector<uint8_t>{9, 0, 0, 0}));
    uint32_t flags = 0;
    core->GetFlags(&flags);
    EXPECT_EQ(flags, 1u | kVFlagChanged);
    refusing.answer = kVOk;
    EXPECT_EQ(core->SetData(&next, 4), kVOk);
    EXPECT_EQ(Word(core), 9u);
    // Null keeps the listener.
    EXPECT_EQ(core->SetListener(nullptr), kVOk);
    // The value is of no interest here. This is the third call after one refusal and one
    // acceptance, so a count of 3 proves that the null did not detach the listener.
    EXPECT_EQ(core->SetData(&flags, 4), kVOk);
    EXPECT_EQ(refusing.calls, 3);
    core->Release();
    // The core gives back its reference to the listener when it is destroyed.
    EXPECT_EQ(refusing.references, 1);
}

TEST_F(PropertyCoreTest, ResetToAnAbsentDefaultLeavesNoDataAndClearsTheFlag) {
    CProperty* core = Core(3);
    EXPECT_EQ(core->ResetToDefault(), kVOk);
    // Starts at 99 so that the 0 must have been written by GetData.
    uint32_t length = 99;
    core->GetData(nullptr, &length);
    EXPECT_EQ(length, 0u);
    uint32_t flags = 0;
    core->GetFlags(&flags);
    EXPECT_EQ(flags & kVFlagChanged, 0u);
    const uint32_t fallback = 44;
    core->SetDefaultData(&fallback, 4);
    // With a default present the same call copies it into the value, so the core now holds 44
    // instead of nothing.
    EXPECT_EQ(core->ResetToDefault(), kVOk);
    EXPECT_EQ(Word(core), 44u);
    EXPECT_EQ(core->GetFlags(nullptr), kVErrNullPointer);
    core->Release();
}

TEST_F(PropertyCoreTest, AnswersAttributeOneOnly) {
    CProperty* core = Core(0);
    uint32_t value = 77;
    uint32_t size = 0;
    EXPECT_EQ(core->GetAttribute(1, 0, &value, &size), kVOk);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(size, 4u);
    // Set back to 77 so that an unknown attribute is seen to leave the caller's variable alone.
    value = 77;
    EXPECT_EQ(core->GetAttribute(2, 0, &value, &size), kVAttributeUnknown);
    EXPECT_EQ(value, 77u);
    core->Release();
}

// Keeps the text of the last notice, not a count. userData must be the address of a live
// std::u16string and argument that of zero-terminated char16_t text.
VResult CountNotice(uintptr_t argument, uintptr_t userData) {
    *reinterpret_cast<std::u16string*>(userData) = reinterpret_cast<const char16_t*>(argument);
    // Notify still answers kVOk in the hook test, so the callback's own answer is not passed on.
    return 0xc0000000;
}

TEST_F(PropertyCoreTest, CloneKeepsWhatTheFrameworkSeesAndDropsListenerAndCallback) {
    RecordingListener listener(kVOk);
    CProperty* core = Core(11, &listener);
    core->SetFlags(13);
    // The copy is expected to read 0 for this attribute, so it belongs to the things Clone does
    // not carry over.
    core->SetAttribute1(2);
    const uint32_t fallback = 4;
    core->SetDefaultData(&fallback, 4);
    std::u16string noticed;
    core->Hook()->SetCallback(&CountNotice, reinterpret_cast<uintptr_t>(&noticed));
    core->Hook()->SetValue(31);
    IVProperty* copy = nullptr;
    ASSERT_EQ(core->Clone(&copy), kVOk);
    ASSERT_NE(copy, nullptr);
    _VGUID a;
    _VGUID b;
    core->GetIdentifier(&a);
    copy->GetIdentifier(&b);
    // A clone shares the identifier of its source; only Create makes a fresh one.
    EXPECT_TRUE(a == b);
    uint32_t key = 0;
    uint32_t parent = 0;
    uint32_t flags = 0;
    uint32_t type = 0;
    copy->GetKey(&key);
    copy->GetParentKey(&parent);
    copy->GetFlags(&flags);
    copy->GetDataType(&type);
    EXPECT_EQ(key, 30u);
    EXPECT_EQ(parent, 2u);
    EXPECT_EQ(flags, 13u);
    EXPECT_EQ(type, kVUInt32);
    EXPECT_EQ(LabelOf(copy), u"Bitrate");
    uint32_t length = 0;
    copy->GetHelp(nullptr, &length);
    // "Bits per second" has 15 characters: this length leaves out the terminator, while the counts
    // of ToNarrow and ToWide include it.
    EXPECT_EQ(length, 15u);
    EXPECT_EQ(Word(copy), 11u);
    uint32_t defaultLength = 0;
    copy->GetDefaultData(nullptr, &defaultLength);
    EXPECT_EQ(defaultLength, 4u);
    uint32_t attribute = 9;
    copy->GetAttribute(1, 0, &attribute, nullptr);
    EXPECT_EQ(attribute, 0u);
    // No listener: the copy takes values without asking.
    EXPECT_EQ(copy->SetData(&fallback, 4), kVOk);
    EXPECT_EQ(listener.calls, 0);
    void* out = nullptr;
    ASSERT_EQ(copy->QueryInterface(kIID_IVPropertyHook, &out), kVOk);
    auto* hook = static_cast<IVPropertyHook*>(out);
    uint32_t hookValue = 0;
    hook->GetValue(&hookValue);
    EXPECT_EQ(hookValue, 31u);
    // Without a callback Notify still succeeds. The hook value 31 went across, but the callback
    // and its user data did not, so noticed stays empty.
    EXPECT_EQ(hook->Notify(reinterpret_cast<uintptr_t>(u"29.97")), kVOk);
    EXPECT_TRUE(noticed.empty());
    hook->Release();
    EXPECT_EQ(core->Clone(nullptr), kVErrNullPointer);
    copy->Release();
    core->Release();
}

TEST_F(PropertyCoreTest, HookNotifiesTheCallbackWithPointerSizedUserData) {
    CProperty* core = Core(0);
    void* out = nullptr;
    ASSERT_EQ(core->QueryInterface(kIID_IVPropertyHook, &out), kVOk);
    auto* hook = static_cast<IVPropertyHook*>(out);
    EXPECT_EQ(hook, core->Hook());
    std::u16string noticed;
    core->Hook()->SetCallback(&CountNotice, reinterpret_cast<uintptr_t>(&noticed));
    EXPECT_EQ(hook->Notify(0), kVErrNullPointer);
    EXPECT_TRUE(noticed.empty());
    EXPECT_EQ(hook->Notify(reinterpret_cast<uintptr_t>(u"30 fps")), kVOk);
    EXPECT_EQ(noticed, u"30 fps");
    EXPECT_EQ(hook->GetValue(nullptr), kVErrNullPointer);
    EXPECT_EQ(hook->QueryInterface(kIID_IVProperty, &out), kVNoInterface);
    // out still held the hook's address, so null shows that a refused query clears it.
    EXPECT_EQ(out, nullptr);
    hook->Release();
    EXPECT_EQ(core->QueryInterface(kIID_IVBooleanProperty, &out), kVNoInterface);
    ASSERT_EQ(core->QueryInterface(kIID_IVProperty, &out), kVOk);
    EXPECT_EQ(out, static_cast<IVProperty*>(core));
    // Two releases: one for the reference QueryInterface just gave, one for that of Create.
    core->Release();
    core->Release();
}

TEST_F(PropertyCoreTest, HoldsTheOwnerForItselfAndItsHook) {
    CountedUnknown owner;
    CProperty* core = CProperty::Create(&owner, nullptr);
    // One reference is the owner's own, one is the core's and one its hook's. Both of the latter
    // go when the core is released, which brings the count back to 1.
    EXPECT_EQ(owner.references, 3);
    core->Release();
    EXPECT_EQ(owner.references, 1);
}

TEST_F(PropertyCoreTest, ShortMemoryLeavesTextsAbsentAndFailsStores) {
    CProperty* core = Core(1);
    FailAllocationsAfter(0);
    // The old text is dropped before the new one is stored, so the label ends up empty and not
    // "Bitrate", although the answer is kVOk.
    EXPECT_EQ(core->SetLabel("Quality"), kVOk);
    EXPECT_EQ(LabelOf(core), u"");
    const uint32_t value = 2;
    // StoreData loses the old block when it fails. SetData with a listener, further down, fails
    // earlier and keeps its value.
    EXPECT_EQ(core->StoreData(&value, 4), kVErrStoreFailed);
    EXPECT_TRUE(DataOf(core).empty());
    // A non-null start value shows that Clone itself writes the null. Since it answers kVOk even
    // then, callers have to check the pointer and not just the result.
    IVProperty* copy = reinterpret_cast<IVProperty*>(uintptr_t{1});
    EXPECT_EQ(core->Clone(&copy), kVOk);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(CProperty::Create(services_, nullptr), nullptr);
    FailAllocationsAfter(-1);
    EXPECT_EQ(core->SetLabel(nullptr), kVErrNotFound);
    core->Release();
    // Without memory for the listener's copy the value is not changed behind its back.
    RecordingListener listener(kVOk);
    CProperty* watched = Core(5, &listener);
    FailAllocationsAfter(0);
    EXPECT_EQ(watched->SetData(&value, 4), kVErrNoMemory);
    FailAllocationsAfter(-1);
    EXPECT_EQ(listener.calls, 0);
    EXPECT_EQ(Word(watched), 5u);
    watched->Release();
}

TEST_F(PropertyCoreTest, EveryCoreGetsAFreshIdentifier) {
    CProperty* first = CProperty::Create(nullptr, nullptr);
    CProperty* second = CProperty::Create(nullptr, nullptr);
    _VGUID a;
    _VGUID b;
    first->GetIdentifier(&a);
    second->GetIdentifier(&b);
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(a == _VGUID{});
    // A null target is accepted here, whereas GetFlags answers kVErrNullPointer for one.
    EXPECT_EQ(first->GetIdentifier(nullptr), kVOk);
    first->Release();
    second->Release();
    EXPECT_EQ(NewIdentifier(nullptr), kVErrNotFound);
    // The replacement affects later identifiers too, so the previous generator has to be put back
    // before the test ends.
    const com::GuidGenerator previous = com::SetGuidGenerator([](com::GUID*) { return com::kEFail; });
    _VGUID failed;
    EXPECT_EQ(NewIdentifier(&failed), kVErrEncoderLibrary);
    com::SetGuidGenerator(previous);
}

TEST(PropertyText, ConvertsByTwoCallsAndWritesXForMissingCharacters) {
    uint32_t count = 0;
    EXPECT_EQ(ToNarrow(u"a\u4E00b", nullptr, &count), kVOk);
    EXPECT_EQ(count, 4u);
    // The count of 4 is a, x, b and the terminator. Filling the buffer with question marks makes
    // the comparison fail unless ToNarrow writes that terminator itself.
    char narrow[4] = {'?', '?', '?', '?'};
    EXPECT_EQ(ToNarrow(u"a\u4E00b", narrow, &count), kVOk);
    EXPECT_STREQ(narrow, "axb");
    EXPECT_EQ(ToWide("25 fps", nullptr, &count), kVOk);
    EXPECT_EQ(count, 7u);
    char16_t wide[7] = {};
    EXPECT_EQ(ToWide("25 fps", wide, &count), kVOk);
    EXPECT_EQ(std::u16string(wide), u"25 fps");
    // Nothing to do without text or count.
    count = 5;
    EXPECT_EQ(ToNarrow(nullptr, narrow, &count), kVOk);
    EXPECT_EQ(ToWide(nullptr, wide, &count), kVOk);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(ToWide("x", wide, nullptr), kVOk);
}

} // namespace
} // namespace gildane
