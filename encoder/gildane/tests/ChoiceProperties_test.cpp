// Tests of the list and enumeration properties: selection by index, text and value, the listener,
// clearing, raw data from the framework, and clones.
#include "encoder/gildane/properties/ChoiceProperties.h"
#include "encoder/gildane/tests/GildaneTestServices.h"

#include <gtest/gtest.h>

namespace gildane {
namespace {

using namespace Tondrel;
using namespace testing_services;

class ChoicePropertyTest : public GildaneTest {
protected:
    // "Frame Rate" with three items; the last two share a value.
    CListProperty* FrameRates(IVPropertyListener* listener = nullptr) {
        // Four items go in, at indices 0 to 3 with the values 1, 3, 4 and 4. The tests below count
        // on these positions: index 3 is the last legal one, and the texts "upper" and "Upper"
        // differ in case alone.
        CListProperty* list =
            CListProperty::Create("Frame Rate", "Pictures per second", 1, 3, services_, listener);
        EXPECT_NE(list, nullptr);
        EXPECT_EQ(list->AddItem("23.976 fps", 1), kVOk);
        EXPECT_EQ(list->AddItem("25 fps", 3), kVOk);
        EXPECT_EQ(list->AddItem("upper", 4), kVOk);
        EXPECT_EQ(list->AddItem("Upper", 4), kVOk);
        return list;
    }
    static uint32_t Selected(IVListProperty* list) {
        // GetSelectedIndex writes nothing when there is no selection, so 0xEEEE coming back means
        // none. The marker must stay larger than the indices used in these tests.
        uint32_t index = 0xEEEE;
        list->GetSelectedIndex(&index);
        return index;
    }
};

TEST_F(ChoicePropertyTest, ANewListHoldsItemsButNoSelection) {
    CListProperty* list = FrameRates();
    uint32_t type = 0;
    uint32_t flags = 0;
    list->GetDataType(&type);
    list->GetFlags(&flags);
    EXPECT_EQ(type, kVChoiceList);
    EXPECT_EQ(flags, 9u);
    uint32_t length = 0;
    list->GetDefaultData(nullptr, &length);
    EXPECT_EQ(length, 4u);
    // Without a selection the call still succeeds but leaves the output alone, so a caller that
    // does not preset its variable can't tell from the status that nothing was read.
    uint32_t value = 0xEEEE;
    EXPECT_EQ(list->GetSelectedValue(&value), kVOk);
    EXPECT_EQ(value, 0xEEEEu);
    EXPECT_EQ(Selected(list), 0xEEEEu);
    EXPECT_EQ(list->GetSelectedText(nullptr, &length), kVOk);
    uint32_t count = 0;
    EXPECT_EQ(list->GetCount(&count), kVOk);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(list->GetCount(nullptr), kVErrNotFound);
    list->Release();
}

TEST_F(ChoicePropertyTest, ItemsReportTheirTextLengthInBytes) {
    CListProperty* list = FrameRates();
    uint32_t length = 0;
    uint32_t value = 0;
    // The first call passes no buffer and learns the size: six UTF-16 characters of two bytes make
    // 12, the terminator not counted. A terminated copy therefore needs one element more than
    // length / 2, here seven.
    ASSERT_EQ(list->GetItem(1, nullptr, &length, &value), kVOk);
    EXPECT_EQ(length, 12u);
    EXPECT_EQ(value, 3u);
    char16_t text[7] = {};
    ASSERT_EQ(list->GetItem(1, text, &length, nullptr), kVOk);
    EXPECT_EQ(std::u16string(text), u"25 fps");
    EXPECT_EQ(list->GetItem(4, text, &length, nullptr), kVErrOutOfRange);
    EXPECT_EQ(list->GetItem(0, text, nullptr, nullptr), kVErrNotFound);
    EXPECT_EQ(list->AddItem(nullptr, 9), kVErrNotFound);
    list->Release();
}

TEST_F(ChoicePropertyTest, SelectsByIndexTextAndFirstEqualValue) {
    CListProperty* list = FrameRates();
    struct Row {
        const char* what;
        VResult (*select)(CListProperty*);
        VResult result;
        uint32_t index; // selected afterwards
    };
    // The rows run in order on one list, so a refused row has to show the index that the row
    // before it left. SelectValue(4) stops at index 2 although index 3 holds 4 as well; index 3 is
    // reached by its text.
    const Row rows[] = {
        {"index 1", [](CListProperty* l) { return l->SelectIndex(1); }, kVOk, 1},
        {"index equal to the count", [](CListProperty* l) { return l->SelectIndex(4); }, kVErrOutOfRange, 1},
        {"first of two equal values", [](CListProperty* l) { return l->SelectValue(4); }, kVOk, 2},
        {"unknown value", [](CListProperty* l) { return l->SelectValue(99); }, kVErrNotFound, 2},
        {"text of another case", [](CListProperty* l) { return l->SelectText(u"UPPER"); }, kVErrNotFound, 2},
        {"exact text", [](CListProperty* l) { return l->SelectText(u"Upper"); }, kVOk, 3},
        {"null text", [](CListProperty* l) { return l->SelectText(nullptr); }, kVErrNotFound, 3},
        {"stored index", [](CListProperty* l) { return l->StoreIndex(0); }, kVOk, 0},
        {"stored value", [](CListProperty* l) { return l->StoreValue(3); }, kVOk, 1},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.select(list), row.result) << row.what;
        EXPECT_EQ(Selected(list), row.index) << row.what;
    }
    uint32_t value = 0;
    EXPECT_EQ(list->GetSelectedValue(&value), kVOk);
    EXPECT_EQ(value, 3u);
    uint32_t length = 0;
    char16_t text[7] = {};
    EXPECT_EQ(list->GetSelectedText(text, &length), kVOk);
    EXPECT_EQ(length, 12u);
    EXPECT_EQ(std::u16string(text), u"25 fps");
    list->Release();
}

TEST_F(ChoicePropertyTest, StoreSkipsTheListenerAndSelectConsultsIt) {
    RecordingListener refusing(0x40000001);
    CListProperty* list = FrameRates(&refusing);
    // Value 3 is set at index 1 without a call to the listener. The SelectValue(1) that follows
    // would move to index 0, but the listener's answer is returned as the result and index 1
    // stays.
    EXPECT_EQ(list->StoreValue(3), kVOk);
    EXPECT_EQ(refusing.calls, 0);
    EXPECT_EQ(list->SelectValue(1), 0x40000001u);
    EXPECT_EQ(refusing.calls, 1);
    EXPECT_EQ(Selected(list), 1u);
    EXPECT_EQ(list->SelectIndex(0), 0x40000001u);
    EXPECT_EQ(Selected(list), 1u);
    refusing.answer = kVOk;
    EXPECT_EQ(list->SelectText(u"23.976 fps"), kVOk);
    EXPECT_EQ(Selected(list), 0u);
    list->Release();
}

TEST_F(ChoicePropertyTest, AfterClearTheSelectionLiesOutsideTheList) {
    CListProperty* list = FrameRates();
    list->SelectIndex(2);
    // Clear drops the items but keeps the stored index 2, which now has no item behind it. The
    // getters report kVSelectionOutsideList, while ReplaceSelectedText reports kVErrOutOfRange for
    // the same state.
    list->Clear();
    uint32_t value = 0;
    uint32_t length = 0;
    EXPECT_EQ(list->GetSelectedValue(&value), kVSelectionOutsideList);
    EXPECT_EQ(list->GetSelectedText(nullptr, &length), kVSelectionOutsideList);
    EXPECT_EQ(list->SelectValue(4), kVErrNotFound);
    EXPECT_EQ(list->ReplaceSelectedText(u"x"), kVErrOutOfRange);
    EXPECT_EQ(Selected(list), 2u);
    // The new item takes index 0, so the old selection 2 is still outside until SelectValue finds
    // 25 and moves it to 0.
    list->AddItem("PAL", 25);
    EXPECT_EQ(list->SelectValue(25), kVOk);
    EXPECT_EQ(list->GetSelectedValue(&value), kVOk);
    EXPECT_EQ(value, 25u);
    list->Release();
}

// The framework may write any bytes: an index beyond the list or data of another length never
// reads outside the list or the block.
TEST_F(ChoicePropertyTest, RawDataFromTheFrameworkIsAnsweredWithCodes) {
    CListProperty* list = FrameRates();
    // SetData takes the four bytes as an index without comparing it with the count, so the range
    // has to be checked later, when the index is used.
    const uint32_t beyond = 99;
    EXPECT_EQ(list->SetData(&beyond, 4), kVOk);
    uint32_t value = 0;
    uint32_t length = 0;
    EXPECT_EQ(list->GetSelectedValue(&value), kVSelectionOutsideList);
    EXPECT_EQ(list->GetSelectedText(nullptr, &length), kVSelectionOutsideList);
    EXPECT_EQ(list->ReplaceSelectedText(u"x"), kVErrOutOfRange);
    // The first four bytes alone would read as index 1. Because the length is 7 and not 4, the
    // block counts as no selection, and the outputs keep their markers 0xAB and 0xEEEE.
    const uint8_t odd[7] = {1, 0, 0, 0, 5, 5, 5};
    EXPECT_EQ(list->SetData(odd, 7), kVOk);
    value = 0xAB;
    EXPECT_EQ(list->GetSelectedValue(&value), kVOk);
    EXPECT_EQ(value, 0xABu);
    EXPECT_EQ(Selected(list), 0xEEEEu);
    EXPECT_EQ(list->SetData(odd, 0), kVErrNotFound);
    list->Release();
}

TEST_F(ChoicePropertyTest, ReplacesTheSelectedText) {
    CListProperty* list = FrameRates();
    EXPECT_EQ(list->ReplaceSelectedText(nullptr), kVErrNullPointer);
    // Without a selection the first item is renamed.
    EXPECT_EQ(list->ReplaceSelectedText(u"24 fps"), kVOk);
    // The length goes in as 0 and the whole text is still copied, so it does not limit the copy;
    // the buffer has to be large enough beforehand.
    uint32_t length = 0;
    char16_t text[16] = {};
    list->GetItem(0, text, &length, nullptr);
    EXPECT_EQ(std::u16string(text), u"24 fps");
    list->Release();
}

TEST_F(ChoicePropertyTest, ClonesPassTextsThroughTheAnsiCodePage) {
    CListProperty* list = FrameRates();
    // No item is selected yet, so this renames index 0. The clone gives x for U+4E00 while the
    // ASCII characters survive, which means that a clone's text can differ from its source.
    ASSERT_EQ(list->ReplaceSelectedText(u"30\u4E00fps"), kVOk);
    list->SelectIndex(1);
    auto* clone = CloneAs<IVListProperty>(list, kIID_IVListProperty);
    ASSERT_NE(clone, nullptr);
    uint32_t count = 0;
    clone->GetCount(&count);
    EXPECT_EQ(count, 4u);
    char16_t text[16] = {};
    uint32_t length = 0;
    uint32_t value = 0;
    clone->GetItem(0, text, &length, &value);
    EXPECT_EQ(std::u16string(text), u"30xfps");
    EXPECT_EQ(value, 1u);
    clone->GetItem(3, text, &length, &value);
    EXPECT_EQ(std::u16string(text), u"Upper");
    EXPECT_EQ(Selected(clone), 1u);
    clone->Release();
    EXPECT_EQ(list->Clone(nullptr), kVErrNullPointer);
    list->Release();
}

TEST_F(ChoicePropertyTest, EnumerationsHoldValuesWithoutTexts) {
    CEnumProperty* frames = CEnumProperty::Create("M Frames", nullptr, 400, 411, services_, nullptr);
    ASSERT_NE(frames, nullptr);
    uint32_t type = 0;
    frames->GetDataType(&type);
    EXPECT_EQ(type, kVEnumeratedInt);
    // The value 2 stands at indices 1 and 3, so SelectValue(2) has to settle on 1. Index 4 equals
    // the count and is refused.
    for (uint32_t value : {1u, 2u, 3u, 2u}) EXPECT_EQ(frames->AddItem(value), kVOk);
    uint32_t value = 0xEEEE;
    EXPECT_EQ(frames->GetSelectedValue(&value), kVOk);
    EXPECT_EQ(value, 0xEEEEu);
    EXPECT_EQ(frames->SelectValue(2), kVOk);
    uint32_t index = 0;
    frames->GetSelectedIndex(&index);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(frames->SelectValue(7), kVErrNotFound);
    EXPECT_EQ(frames->SelectIndex(4), kVErrOutOfRange);
    EXPECT_EQ(frames->GetItem(4, &value), kVErrOutOfRange);
    EXPECT_EQ(frames->GetItem(2, &value), kVOk);
    EXPECT_EQ(value, 3u);
    EXPECT_EQ(frames->GetSelectedValue(nullptr), kVOk);
    auto* clone = CloneAs<IVEnumProperty>(frames, kIID_IVEnumProperty);
    ASSERT_NE(clone, nullptr);
    uint32_t count = 0;
    clone->GetCount(&count);
    EXPECT_EQ(count, 4u);
    clone->GetSelectedValue(&value);
    EXPECT_EQ(value, 2u);
    clone->Release();
    // Index 1 outlives the cleared items, as it does in a list. StoreValue also looks the value up
    // among the items, so it finds nothing.
    frames->Clear();
    EXPECT_EQ(frames->GetSelectedValue(&value), kVSelectionOutsideList);
    EXPECT_EQ(frames->StoreValue(2), kVErrNotFound);
    frames->Release();
}

TEST_F(ChoicePropertyTest, ShortMemoryRefusesItems) {
    CListProperty* list = FrameRates();
    CEnumProperty* values = CEnumProperty::Create("N Frames", nullptr, 400, 410, services_, nullptr);
    // Both objects exist before the limit is set, because 0 refuses the very next allocation; -1
    // lifts the limit again.
    FailAllocationsAfter(0);
    EXPECT_EQ(list->AddItem("30 fps", 5), kVErrNoMemory);
    uint32_t count = 0;
    list->GetCount(&count);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(values->AddItem(15), kVErrStoreFailed);
    // The marker 1 proves that Clone writes the slot. It reports kVOk with a null copy when memory
    // runs out, so callers have to test the pointer and not the status alone.
    IVProperty* copy = reinterpret_cast<IVProperty*>(uintptr_t{1});
    EXPECT_EQ(list->Clone(&copy), kVOk);
    EXPECT_EQ(copy, nullptr);
    FailAllocationsAfter(-1);
    values->Release();
    list->Release();
}

} // namespace
} // namespace gildane
