// Tests of the preset reader: the version text, the video tree's properties of each kind, and
// entries that do not read as tree properties left out.
#include "outside/encoder-framework/PresetReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace Tondrel {
namespace {

// Builds presets in memory, opens them through CreatePresetReader and reads the answers back
// through the property interfaces. TreePreset places the entries under test in a component of
// their own, next to an ordinary "Video" one, and Kind fetches a property by key as the interface
// a test expects. The objects are reference counted, so each property, tree and reader obtained
// has to be released by the test that asked for it.
Preset TreePreset(std::vector<PresetProperty> entries) {
    Preset preset;
    preset.components.push_back({"Video", {{"30", RealPresetValue(6)}}});
    preset.components.push_back({kPresetTreeComponent, std::move(entries)});
    return preset;
}

// Returns null when the key is missing or the property does not offer the interface. On success
// the caller owns one reference and must release it.
template <typename Interface> Interface* Kind(IVPropertyCollection* tree, uint32_t key, const _VGUID& iid) {
    IVProperty* property = nullptr;
    if (tree->FindByKey(key, &property) != kVOk) return nullptr;
    void* out = nullptr;
    const VResult asked = property->QueryInterface(iid, &out);
    // Drops the reference from FindByKey on both paths; a successful query has added its own, so
    // the returned pointer stays valid.
    property->Release();
    return asked == kVOk ? static_cast<Interface*>(out) : nullptr;
}

TEST(FrameworkPresetReader, AnswersTheVersionAndAVideoTreeOfEveryKind) {
    // A raw key is the property number, a colon and the data type. The last four entries each
    // break one rule and must vanish without spoiling the good ones.
    IVPresetReader* reader = CreatePresetReader(TreePreset({
        PresetTreeVersion("1.0"),
        PresetTreeList(406, "4", "DVD"),
        PresetTreeList(32, "", "PAL"),
        PresetTreeNumber(1, kVUInt32, 720),
        PresetTreeNumber(410, kVEnumeratedInt, 12),
        PresetTreeNumber(30, kVFloat, 6.5),
        PresetTreeNumber(5, kVDouble, 3.5),
        PresetTreeNumber(476, kVBoolean, 1),
        PresetTreeBytes(9, {1, 2, 3}),
        {"7:x", IntegerPresetValue(1)},    // no data type
        {"8:7", IntegerPresetValue(2)},    // a list needs text
        {"11:8", TextPresetValue("fast")}, // a real needs a number
        {"12:99", IntegerPresetValue(1)},  // no such data type
    }));
    ASSERT_NE(reader, nullptr);
    uint32_t length = 0;
    ASSERT_EQ(reader->GetVersion(nullptr, &length), kVOk);
    // The length counts the terminator: three characters of "1.0" and one more.
    EXPECT_EQ(length, 4u);
    std::u16string version(length, u'\0');
    ASSERT_EQ(reader->GetVersion(version.data(), &length), kVOk);
    EXPECT_EQ(version.c_str(), std::u16string(u"1.0"));

    IVPropertyCollection* tree = nullptr;
    EXPECT_EQ(reader->GetComponentTree(2, &tree), kVErrOutOfRange);
    ASSERT_EQ(reader->GetComponentTree(1, &tree), kVOk);
    uint32_t count = 0;
    tree->GetCount(&count);
    // Thirteen entries go in. The version is not a tree property and four are malformed, which
    // leaves eight.
    EXPECT_EQ(count, 8u) << "the four malformed entries are left out";

    auto* type = Kind<IVListProperty>(tree, 406, kIID_IVListProperty);
    ASSERT_NE(type, nullptr);
    uint32_t value = 0;
    EXPECT_EQ(type->GetSelectedValue(&value), kVOk);
    EXPECT_EQ(value, 4u);
    type->Release();
    auto* standard = Kind<IVListProperty>(tree, 32, kIID_IVListProperty);
    EXPECT_EQ(standard->GetSelectedValue(&value), kVErrNotFound) << "an older entry knows only its text";
    char16_t text[8] = {};
    ASSERT_EQ(standard->GetSelectedText(nullptr, &length), kVOk);
    ASSERT_EQ(standard->GetSelectedText(text, &length), kVOk);
    EXPECT_EQ(std::u16string(text), u"PAL");
    standard->Release();

    auto* width = Kind<IVIntegerProperty>(tree, 1, kIID_IVIntegerProperty);
    width->GetValue(&value);
    EXPECT_EQ(value, 720u);
    width->Release();
    auto* n = Kind<IVEnumProperty>(tree, 410, kIID_IVEnumProperty);
    n->GetSelectedValue(&value);
    EXPECT_EQ(value, 12u);
    n->Release();
    auto* rate = Kind<IVRealProperty>(tree, 30, kIID_IVRealProperty);
    double real = 0;
    rate->GetValue(&real);
    // 6.5 is exact in both float and double, so an exact comparison holds even for a value kept as
    // a float.
    EXPECT_EQ(real, 6.5);
    uint32_t dataType = 0;
    rate->GetDataType(&dataType);
    EXPECT_EQ(dataType, kVFloat);
    rate->GetData(nullptr, &length);
    // The value is read as a double whatever its type, but the raw data keeps the stored width: 4
    // bytes for the float here and 8 for the double below.
    EXPECT_EQ(length, 4u);
    rate->Release();
    auto* quality = Kind<IVRealProperty>(tree, 5, kIID_IVRealProperty);
    quality->GetData(nullptr, &length);
    EXPECT_EQ(length, 8u);
    quality->Release();
    auto* automatic = Kind<IVBooleanProperty>(tree, 476, kIID_IVBooleanProperty);
    uint8_t on = 0;
    automatic->GetValue(&on);
    EXPECT_EQ(on, 1);
    automatic->Release();
    EXPECT_EQ(Kind<IVRealProperty>(tree, 9, kIID_IVRealProperty), nullptr) << "raw bytes are no real";
    IVProperty* raw = nullptr;
    ASSERT_EQ(tree->FindByKey(9, &raw), kVOk);
    std::vector<uint8_t> bytes(3);
    raw->GetData(bytes.data(), &length);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
    raw->Release();
    // Key 7 came from "7:x", so a lookup confirms that the entry is gone, beyond the count above.
    EXPECT_EQ(tree->FindByKey(7, &raw), kVErrEncoderLibrary);
    tree->Release();
    reader->Release();
}

TEST(FrameworkPresetReader, APresetWithoutATreeHasNoVersionAndNoTree) {
    Preset preset;
    preset.components.push_back({"Video", {{"30", RealPresetValue(6)}}});
    IVPresetReader* reader = CreatePresetReader(preset);
    // Starts at 9 so that the 0 afterwards proves a failed version query clears the length.
    uint32_t length = 9;
    EXPECT_EQ(reader->GetVersion(nullptr, &length), kVErrNotFound);
    EXPECT_EQ(length, 0u);
    IVPropertyCollection* tree = nullptr;
    // Index 1 gives not found here, where the fuller preset above gave its tree, and the tree
    // pointer stays null.
    EXPECT_EQ(reader->GetComponentTree(1, &tree), kVErrNotFound);
    EXPECT_EQ(tree, nullptr);
    reader->Release();
    IVPresetReader* opened = nullptr;
    // Opening a file that is not there fails and leaves no reader behind, so there is nothing to
    // release.
    EXPECT_NE(OpenPresetReader("C:\\no such folder\\x.preset", &opened), kVOk);
    EXPECT_EQ(opened, nullptr);
}

} // namespace
} // namespace Tondrel
