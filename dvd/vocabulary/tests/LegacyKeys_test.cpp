// Tests of the older formats' key groups that are defined against the current groups: the legacy
// "MPVS" and "AudioEncParams" rules, the groups equal to a current group key for key, and the
// defaults that older files rely on.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/vocabulary/AVSetupKeys.h"
#include "dvd/vocabulary/AlternateEncodingKeys.h"
#include "dvd/vocabulary/AudioEncoderKeys.h"
#include "dvd/vocabulary/LegacyEncoderSetKeys.h"
#include "dvd/vocabulary/LegacyMapOverlayKeys.h"
#include "dvd/vocabulary/LegacySessionFileKeys.h"
#include "dvd/vocabulary/LegacySessionReferenceKeys.h"
#include "dvd/vocabulary/LegacySourceMediaKeys.h"
#include "dvd/vocabulary/LegacyVideoEncoderParamKeys.h"
#include "dvd/vocabulary/MpegMapKeys.h"
#include "dvd/vocabulary/MpegVideoEncoderKeys.h"
#include "dvd/vocabulary/OverlayGraphicsKeys.h"
#include "dvd/vocabulary/ProofPreferenceKeys.h"
#include "dvd/vocabulary/StreamFileKeys.h"
#include "dvd/vocabulary/SubpictureKeys.h"
#include "dvd/vocabulary/TapeListKeys.h"
#include "dvd/vocabulary/tests/VocabularyTestSupport.h"

namespace {

using namespace vocabtest;

// Strings are printed in quotes, so an empty default shows as "" and can't be mistaken for no
// output. A UTF-16 text is reduced to its length, for instance u16:5, so two such texts of equal
// length give the same result.
std::string ValueText(const Value& value) {
    std::ostringstream out;
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // This has to be decided at compile time: a narrow stream has no output operator for
            // std::u16string, so an ordinary if would not compile for that alternative.
            if constexpr (std::is_same_v<T, std::u16string>) {
                out << "u16:" << v.size();
            } else if constexpr (std::is_same_v<T, std::string>) {
                out << '"' << v << '"';
            } else {
                // Numbers and bools use the stream's default format: true prints as 1, and a
                // double shows six significant digits. The int 1 and the bool true therefore look
                // alike here; Describe keeps them apart by printing the storage class first.
                out << v;
            }
        },
        value);
    return out.str();
}

// Everything a key declares, as one line: name, storage and element class, flags, slot and the
// default (a typed array's element default as read from an empty node).
std::string Describe(const AVTreeKey& key) {
    std::ostringstream out;
    out << key.GetNameText() << " class " << key.GetStorageClass() << "/" << key.GetElementClass()
        << " flags " << key.GetFlags() << " slot " << key.GetSlotIndex() << " default ";
    if (IsScalar(key)) {
        // A scalar's default is read from the key itself, so no node is needed.
        out << ValueText(DefaultOf(key));
    } else if (key.GetStorageClass() == StorageClass::Array && key.GetElementClass() != StorageClass::None) {
        // The element default is obtained by asking for element 0 of a node that holds nothing.
        // GetElement takes the C++ type as a template argument, so the switch below has to turn
        // the runtime element class into a matching type.
        const NodePtr empty = NewTree("empty");
        switch (key.GetElementClass()) {
        case StorageClass::Bool:
            out << FieldKey::GetElement<bool>(key, *empty, 0);
            break;
        case StorageClass::Int:
            out << FieldKey::GetElement<int32_t>(key, *empty, 0);
            break;
        case StorageClass::Float:
            out << FieldKey::GetElement<double>(key, *empty, 0);
            break;
        // Every element class without a case of its own is read as text. A new numeric class needs
        // its own case above.
        default:
            out << '"' << FieldKey::GetElement<std::string>(key, *empty, 0) << '"';
            break;
        }
    } else {
        // For the remaining keys the line tells just whether a default subtree exists, not what is
        // in it. Two keys with different default subtrees still describe alike.
        out << (key.GetDefaultSlot().subtree == nullptr ? "(none)" : "set");
    }
    return out.str();
}

// The lines keep the group's key order. Comparing two of these vectors thus checks the number of
// keys and their order as well as each key, and a failure prints readable text instead of
// addresses.
std::vector<std::string> DescribeKeys(const KeyGroup& group) {
    std::vector<std::string> lines;
    for (const AVTreeKey* key : group) lines.push_back(Describe(*key));
    return lines;
}

// Walks the half-open range from firstElement to lastElement, so a group whose two pointers are
// equal gives an empty vector.
std::vector<std::string> DescribeElements(const KeyGroup& group) {
    std::vector<std::string> lines;
    for (const ElementRecord* e = group.firstElement; e != group.lastElement; ++e) {
        // An element record may have no key. Its line then starts with an empty name, as in " ->
        // ID_", which still differs from the line of a record that has one.
        lines.push_back((e->key ? e->key->GetNameText() : std::string()) + " -> " + e->name->Text());
    }
    return lines;
}

// The older group and the current group it is documented to equal.
struct SameAs {
    const KeyGroup* legacy;
    const KeyGroup* current;
};

// Each row pairs two groups of the same name from the two namespaces. The test below runs over the
// whole table, so a further equal group needs just another row, while a group that differs in a
// single default must stay out.
const SameAs kSameAsCurrent[] = {
    {&OldStreams::ChapterPointKeys::kGroup, &Stream::ChapterPointKeys::kGroup},
    {&OldStreams::sourceKeys::kGroup, &Stream::sourceKeys::kGroup},
    {&OldStreams::GOP_HeaderKeys::kGroup, &Stream::GOP_HeaderKeys::kGroup},
    {&OldStreams::Pic_HeaderKeys::kGroup, &Stream::Pic_HeaderKeys::kGroup},
    {&OldStreams::Seq_HeaderKeys::kGroup, &Stream::Seq_HeaderKeys::kGroup},
    {&OldStreams::TapeListKeys::kGroup, &Stream::TapeListKeys::kGroup},
    {&OldStreams::TapeKeys::kGroup, &Stream::TapeKeys::kGroup},
    {&OldStreams::CPNameKeys::kGroup, &Stream::CPNameKeys::kGroup},
    {&OldStreams::CPTimeKeys::kGroup, &Stream::CPTimeKeys::kGroup},
    {&OldStreams::SPUParamsKeys::kGroup, &Stream::SPUParamsKeys::kGroup},
    {&OldStreams::SPUTracksKeys::kGroup, &Stream::SPUTracksKeys::kGroup},
    {&OldStreams::DataKeys::kGroup, &Stream::DataKeys::kGroup},
    {&OldStreams::ColorKeys::kGroup, &Stream::ColorKeys::kGroup},
    {&OldStreams::ContrastKeys::kGroup, &Stream::ContrastKeys::kGroup},
    {&OldStreams::DisplayAreaKeys::kGroup, &Stream::DisplayAreaKeys::kGroup},
    {&OldStreams::ImageOffsetKeys::kGroup, &Stream::ImageOffsetKeys::kGroup},
    {&OldStreams::HLIParamsKeys::kGroup, &Stream::HLIParamsKeys::kGroup},
    {&OldStreams::HLITracksKeys::kGroup, &Stream::HLITracksKeys::kGroup},
    {&OldStreams::hli_infoKeys::kGroup, &Stream::hli_infoKeys::kGroup},
    {&OldStreams::OGTParamsKeys::kGroup, &Stream::OGTParamsKeys::kGroup},
    {&OldStreams::AreaKeys::kGroup, &Stream::AreaKeys::kGroup},
    {&OldStreams::YCbCrMixKeys::kGroup, &Stream::YCbCrMixKeys::kGroup},
    {&OldStreams::RectKeys::kGroup, &Stream::RectKeys::kGroup},
};

// Groups documented as "the same" as a current group have its keys and element names, but every
// record is an object of its own.
TEST(LegacyKeys, GroupsDocumentedAsTheSameEqualTheCurrentOnesKeyForKey) {
    for (const SameAs& pair : kSameAsCurrent) {
        const KeyGroup& legacy = *pair.legacy;
        const KeyGroup& current = *pair.current;
        const std::string node = current.nodeName->Text();
        // The node names must agree as text, while the next two checks compare addresses: the
        // older group needs its own name record and its own prototype.
        EXPECT_EQ(legacy.nodeName->Text(), node);
        EXPECT_NE(legacy.nodeName, current.nodeName) << node;
        EXPECT_NE(legacy.prototype, current.prototype) << node;
        // Two empty groups would compare equal in everything that follows, so an empty one stops
        // the test here.
        ASSERT_GT(legacy.size(), 0u) << node;
        EXPECT_EQ(DescribeKeys(legacy), DescribeKeys(current)) << node;
        EXPECT_EQ(DescribeElements(legacy), DescribeElements(current)) << node;
        // The comparisons above are EXPECTs and let the test go on after a mismatch. Bounding the
        // index by both sizes keeps this loop inside the shorter group when the counts differ.
        for (std::size_t i = 0; i < legacy.size() && i < current.size(); ++i) {
            EXPECT_NE(legacy.begin()[i], current.begin()[i]) << node;
        }
        // Every older element name is compared with every current one, not just with the one at
        // the same position, so a record shared between different positions is found too.
        for (const ElementRecord* e = legacy.firstElement; e != legacy.lastElement; ++e) {
            for (const ElementRecord* c = current.firstElement; c != current.lastElement; ++c) {
                EXPECT_NE(e->name, c->name) << node;
            }
        }
    }
}

// The older "MPVS" keeps the current names and slots; every key is an int with default 0 except
// "ENCODERNAME", "GOPTC" and "SETNAME", which keep the current storage and default.
TEST(LegacyKeys, OlderVideoEncoderSetIsTheCurrentOneWithIntsOfZero) {
    const KeyGroup& legacy = OldStreams::MPVSKeys::kGroup;
    const KeyGroup& current = Stream::MPVSKeys::kGroup;
    EXPECT_EQ(legacy.nodeName->Text(), "MPVS");
    EXPECT_NE(legacy.nodeName, current.nodeName);
    EXPECT_NE(legacy.prototype, current.prototype);
    ASSERT_EQ(legacy.size(), 65u);
    // The loop indexes the current group by the older group's size, and entry 64 is read further
    // down, so both counts must be settled before going on.
    ASSERT_EQ(current.size(), 65u);
    const std::set<std::string> kept = {"ENCODERNAME", "GOPTC", "SETNAME"};
    // Counts the exceptions that were met. Without it, a group lacking "GOPTC" under that name
    // could pass through the int branch unnoticed by the kept list.
    std::size_t keptSeen = 0;
    for (std::size_t i = 0; i < legacy.size(); ++i) {
        const AVTreeKey& l = *legacy.begin()[i];
        const AVTreeKey& c = *current.begin()[i];
        EXPECT_NE(&l, &c);
        EXPECT_EQ(l.GetNameText(), c.GetNameText());
        // A key's slot index must equal its position in the group: the key at position 64 has slot
        // 64.
        EXPECT_EQ(l.GetSlotIndex(), static_cast<int32_t>(i));
        EXPECT_EQ(l.GetFlags(), 0);
        if (kept.count(l.GetNameText()) != 0) {
            ++keptSeen;
            // Comparing the whole description covers storage class, element class, flags, slot and
            // default in one step.
            EXPECT_EQ(Describe(l), Describe(c));
        } else {
            EXPECT_EQ(l.GetStorageClass(), StorageClass::Int) << l.GetNameText();
            EXPECT_EQ(l.GetDefault<int32_t>(), 0) << l.GetNameText();
        }
    }
    EXPECT_EQ(keptSeen, 3u);
    EXPECT_EQ(legacy.begin()[0]->GetNameText(), "ADDSEQENDCODE");
    // With 65 keys, index 64 is the last one. Together with the first name this pins both ends of
    // the list.
    EXPECT_EQ(legacy.begin()[64]->GetNameText(), "VIDEOFORMAT");
    EXPECT_EQ(OldStreams::MPVSKeys::ENCODERNAME.GetDefault<std::string>(), "DERI2ZIZ2");
    EXPECT_EQ(OldStreams::MPVSKeys::SETNAME.GetDefault<std::string>(), "VideoParams");
    // "GOPTC" is a float here, so a zero default alone would not tell it from the int keys.
    EXPECT_EQ(OldStreams::MPVSKeys::GOPTC.GetStorageClass(), StorageClass::Float);
}

// The older "AudioEncParams": the current slots 0 to 28 by name, "SetName" at 29, no
// "PCMFormat", a double "AudioSamplingRate"; the rest ints of 0 but for the two names.
TEST(LegacyKeys, OlderAudioEncoderSetHasThirtyKeysAndNoPcmFormat) {
    const KeyGroup& legacy = OldStreams::AudioEncParamsKeys::kGroup;
    const KeyGroup& current = Stream::AudioEncParamsKeys::kGroup;
    ASSERT_EQ(legacy.size(), 30u);
    // At least 29 is enough, because the loop reads positions 0 to 28 of the current group and
    // nothing beyond.
    ASSERT_GE(current.size(), 29u);
    // Just the names are compared here, since storage may differ between the two groups, as it
    // does for "AudioSamplingRate".
    for (std::size_t i = 0; i < 29; ++i) {
        EXPECT_EQ(legacy.begin()[i]->GetNameText(), current.begin()[i]->GetNameText()) << i;
    }
    EXPECT_EQ(legacy.begin()[28]->GetNameText(), "EncoderName");
    EXPECT_EQ(legacy.begin()[29]->GetNameText(), "SetName");
    for (const AVTreeKey* key : legacy) {
        const std::string name = key->GetNameText();
        EXPECT_NE(name, "PCMFormat");
        if (name == "AudioSamplingRate") {
            EXPECT_EQ(key->GetStorageClass(), StorageClass::Float);
            // Exact comparison is fine for this double: the default is a plain constant, not the
            // result of a calculation.
            EXPECT_EQ(key->GetDefault<double>(), 0.0);
        } else if (name == "EncoderName" || name == "SetName") {
            EXPECT_EQ(key->GetStorageClass(), StorageClass::String);
        } else {
            EXPECT_EQ(key->GetStorageClass(), StorageClass::Int) << name;
            EXPECT_EQ(key->GetDefault<int32_t>(), 0) << name;
        }
    }
    // The same name is an int in the current group and a double in the older one, so the two keys
    // are not interchangeable when a node is read.
    EXPECT_EQ(Stream::AudioEncParamsKeys::AudioSamplingRate.GetStorageClass(), StorageClass::Int);
}

// One key read from a node: the group the node is bound to (null: unbound), the key, what is
// stored first (nothing when `store` is false) and what reads back.
struct ReadCase {
    const char* what;
    const KeyGroup* bindTo;
    const AVTreeKey* key;
    bool store;
    // Ignored when store is false; such rows still give a value because the initializer is
    // positional.
    Value stored;
    // Its type matters as well as its number. Value is visited as a variant, and variants that
    // hold different alternatives compare unequal, so an int 0 does not match a double 0.0 or
    // false.
    Value expected;
};

TEST(LegacyKeys, OlderNodesReadTheirDocumentedValues) {
    // Neighbouring rows often show a contrast: "GOPSIZE" gives 0 through the older key and 13
    // through the current one, and "TLTYPE" gives 1 for a point curve but 0 for a continuous one.
    // The last row stores 5000000000, which does not fit in 32 bits, to show that the size keeps
    // its full width.
    const ReadCase cases[] = {
        {"older MPVS GOPSIZE", nullptr, &OldStreams::MPVSKeys::GOPSIZE, false, 0, 0},
        {"current MPVS GOPSIZE", nullptr, &Stream::MPVSKeys::GOPSIZE, false, 0, 13},
        {"older MPVS MAXBITRATE", &OldStreams::MPVSKeys::kGroup, &OldStreams::MPVSKeys::MAXBITRATE, false, 0,
         0},
        {"older MPVS DROPFRAME is an int", nullptr, &OldStreams::MPVSKeys::DROPFRAME, false, 0, 0},
        {"older MPVS GOPTC", nullptr, &OldStreams::MPVSKeys::GOPTC, false, 0.0, 0.0},
        {"older sampling rate kept as a double", nullptr, &OldStreams::AudioEncParamsKeys::AudioSamplingRate,
         true, 48000.0, 48000.0},
        {"older sampling rate absent", nullptr, &OldStreams::AudioEncParamsKeys::AudioSamplingRate, false,
         0.0, 0.0},
        {"older stream record is encoded", nullptr, &OldStreams::StreamInfoKeys::IsEncoded, false, false,
         true},
        {"older stream record is no proxy", nullptr, &OldStreams::StreamInfoKeys::IsProxy, false, false,
         false},
        {"older stream file top field first", &OldStreams::StreamFileKeys::kGroup,
         &OldStreams::StreamFileKeys::topFieldFirst, false, 0, 1},
        {"older map EPTM", nullptr, &OldStreams::MPEGMapKeys::EPTM, false, 0, -1},
        {"older entry PTS", nullptr, &OldStreams::EntryKeys::PTS, false, 0, -1},
        {"older entry PTSPictureNumber", nullptr, &OldStreams::EntryKeys::PTSPictureNumber, false, 0, -1},
        {"older MPEG audio layer", nullptr, &OldStreams::SrcMPEGAudioParamsKeys::Layer, false, 0, 1},
        {"older MPEG video user data", nullptr, &OldStreams::SrcMPEGVideoParamsKeys::UserData, false,
         std::string(), std::string()},
        {"older overlay clear_page_falg", nullptr, &OldStreams::OGTParamsKeys::clear_page_falg, false, false,
         true},
        {"encoder parameters TCMODE", nullptr, &OldStreams::MPVEPARAMKeys::TCMODE, false, 0, 2},
        {"point curve TLTYPE", nullptr, &OldStreams::TLPOINTPARAMSKeys::TLTYPE, false, 0, 1},
        {"continuous curve TLTYPE", nullptr, &OldStreams::TLCONTPARAMSKeys::TLTYPE, false, 0, 0},
        {"setup device type", nullptr, &GrenwickPrefs::AVSetupIOParamsKeys::DeviceType, false, 0, 3},
        {"setup time-code format", nullptr, &GrenwickPrefs::AVSetupIOParamsKeys::TimeCodeFormat, false, 0,
         19},
        {"setup video input type", nullptr, &GrenwickPrefs::AVSetupIOParamsKeys::VideoInputType, false, 0, 7},
        {"setup drop frame", nullptr, &GrenwickPrefs::AVSetupIOParamsKeys::VideoDropFrame, false, false,
         true},
        {"output patch LFE", nullptr, &GrenwickPrefs::OpPatchMapParamsKeys::LFE, false, 0, 0},
        {"proof audio language", nullptr, &GrenwickPrefs::ProofPrefsKeys::AudioLanguage, false, 0, 29},
        {"proof country", nullptr, &GrenwickPrefs::ProofPrefsKeys::Country, false, 0, 18},
        {"proof audio mix mode", nullptr, &GrenwickPrefs::ProofPrefsKeys::AudioMixMode, false, 0, 8},
        {"window open", nullptr, &GrenwickPrefs::WinPosKeys::Open, false, false, true},
        {"older session reference size", nullptr, &OldSF::SFStreamKeys::size, true, int64_t{5000000000},
         int64_t{5000000000}},
    };
    for (const ReadCase& c : cases) {
        // A new node for each row keeps a value stored by one case from being read by the next.
        NodePtr node = NewTree("node");
        // Binding comes before any write, so a row that asks for both would store into the bound
        // node. Rows without a group show that the default comes from the key even when the node
        // knows nothing of it.
        if (c.bindTo != nullptr) node.AsTree()->SetStatic(c.bindTo->begin(), c.bindTo->end(), 0);
        if (c.store) Write(*c.key, *node, c.stored);
        EXPECT_EQ(Read(*c.key, *node, c.expected), c.expected) << c.what;
    }
    // A typed array read beyond its count gives the element default.
    const NodePtr entry = NewTree("e");
    EXPECT_EQ(FieldKey::GetElement<int32_t>(OldStreams::EntryKeys::PictureStart, *entry, 7), 0);
}

// A value equal to a key's default is not stored: 0 on a continuous curve's "TLTYPE" leaves
// nothing, the same value on a point curve is stored; so is "SetName" "AVSetupParams" and "Open" true.
TEST(LegacyKeys, OnlyValuesOtherThanTheDefaultAreStored) {
    struct StoreCase {
        const AVTreeKey* key;
        Value value;
        bool stored;
    };
    // The expected flag follows from each key's own default. A point curve's "TLTYPE" defaults to
    // 1, so 0 has to be stored; a continuous curve's defaults to 0, so the same write leaves no
    // trace. "SetName" and "Open" each appear once with the default and once with another value.
    const StoreCase cases[] = {
        {&OldStreams::TLCONTPARAMSKeys::TLTYPE, 0, false},
        {&OldStreams::TLPOINTPARAMSKeys::TLTYPE, 0, true},
        {&GrenwickPrefs::AVSetupIOParamsKeys::SetName, std::string("AVSetupParams"), false},
        {&GrenwickPrefs::AVSetupIOParamsKeys::SetName, std::string("Other"), true},
        {&GrenwickPrefs::WinPosKeys::Open, true, false},
        {&GrenwickPrefs::WinPosKeys::Open, false, true},
    };
    for (const StoreCase& c : cases) {
        NodePtr node = NewTree("node");
        Write(*c.key, *node, c.value);
        // Looks for the entry itself instead of reading through the key. A read would return the
        // default for an absent entry and could not tell whether anything was stored.
        EXPECT_EQ(node->FindConst(c.key->GetName()).IsValid(), c.stored) << c.key->GetNameText();
    }
}

// The empty node types of the older project files have a record and a slot, but no keys.
TEST(LegacyKeys, KeylessOlderNodeTypesHaveRecordsOnly) {
    for (const KeyGroup* group : {&OldSF::StreamSesInfoKeys::kGroup, &OldSF::StreamStrInfoKeys::kGroup}) {
        // Must stop the test on null, because the size check below uses the node name in its
        // failure message.
        ASSERT_NE(group->nodeName, nullptr);
        ASSERT_NE(group->prototype, nullptr);
        EXPECT_EQ(group->size(), 0u) << group->nodeName->Text();
        // Equal pointers mean an empty range, so a loop over the group's elements ends before its
        // first step.
        EXPECT_EQ(group->firstElement, group->lastElement);
    }
    EXPECT_EQ(OldSF::StreamSesInfoKeys::kNodeName.Text(), "StreamSesInfo");
    EXPECT_EQ(OldSF::StreamStrInfoKeys::kNodeName.Text(), "StreamStrInfo");
    EXPECT_EQ(OldSF::SFKeys::streamDescriptionsElement.Text(), "ID_");
}

} // namespace
