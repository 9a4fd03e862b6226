// Command words: every builder factory to its eight bytes, operands, register codes and combination rules.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dvd/ifo/NavigationCommands.h"

namespace {

using NavBytes = std::array<uint8_t, 8>;

// The word as stored on disc: big-endian, bit 63 first.
NavBytes NavStored(uint64_t word) {
    NavBytes bytes{};
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(word >> (56 - 8 * i));
    return bytes;
}

struct NavFactoryCase {
    const char* name;
    std::function<CInstruction*(CCommandBuilder&)> make;
    NavBytes expected;
};

// Expected bytes worked out by hand from the field table of each factory.
const std::vector<NavFactoryCase>& NavFactoryCases() {
    static const std::vector<NavFactoryCase> cases = {
        {"GoTo300", [](CCommandBuilder& b) { return b.GoTo(300); }, {0x00, 0x01, 0, 0, 0, 0, 0x00, 0x2C}},
        {"Break", [](CCommandBuilder& b) { return b.Break(); }, {0x00, 0x02, 0, 0, 0, 0, 0, 0}},
        {"SetTmpPML",
         [](CCommandBuilder& b) { return b.SetTmpPML(5, 9); },
         {0x00, 0x03, 0, 0, 0, 0, 0x09, 0x05}},
        {"LinkSIns",
         [](CCommandBuilder& b) { return b.LinkSIns(5, 3); },
         {0x20, 0x01, 0, 0, 0, 0, 0x0C, 0x05}},
        {"LinkPGCN15Bits",
         [](CCommandBuilder& b) { return b.LinkPGCN(0x8123); },
         {0x20, 0x04, 0, 0, 0, 0, 0x01, 0x23}},
        {"LinkPTTN",
         [](CCommandBuilder& b) { return b.LinkPTTN(1000, 63); },
         {0x20, 0x05, 0, 0, 0, 0, 0xFF, 0xE8}},
        {"LinkPGN", [](CCommandBuilder& b) { return b.LinkPGN(2, 1); }, {0x20, 0x06, 0, 0, 0, 0, 0x04, 0x02}},
        {"LinkCN10Bits",
         [](CCommandBuilder& b) { return b.LinkCN(1025, 0); },
         {0x20, 0x07, 0, 0, 0, 0, 0, 0x01}},
        {"Exit", [](CCommandBuilder& b) { return b.Exit(); }, {0x30, 0x01, 0, 0, 0, 0, 0, 0}},
        {"JumpTT", [](CCommandBuilder& b) { return b.JumpTT(3); }, {0x30, 0x02, 0, 0, 0, 0x03, 0, 0}},
        {"JumpTT7Bits", [](CCommandBuilder& b) { return b.JumpTT(200); }, {0x30, 0x02, 0, 0, 0, 0x48, 0, 0}},
        {"JumpVTS_TT", [](CCommandBuilder& b) { return b.JumpVTS_TT(2); }, {0x30, 0x03, 0, 0, 0, 0x02, 0, 0}},
        {"JumpVTS_PTT",
         [](CCommandBuilder& b) { return b.JumpVTS_PTT(1, 700); },
         {0x30, 0x05, 0x02, 0xBC, 0, 0x01, 0, 0}},
        {"JumpSS9BitPgc",
         [](CCommandBuilder& b) { return b.JumpSS(3, 1, 0x2A5); },
         {0x30, 0x06, 0x00, 0xA5, 0x00, 0x43, 0, 0}},
        {"JumpSSMenu",
         [](CCommandBuilder& b) { return b.JumpSSMenu(4, 2); },
         {0x30, 0x06, 0, 0, 0, 0x84, 0, 0}},
        {"JumpSSVTSM",
         [](CCommandBuilder& b) { return b.JumpSSVTSM(3, 5, 2); },
         {0x30, 0x06, 0x00, 0x02, 0x05, 0x83, 0, 0}},
        {"CallSS9BitPgc",
         [](CCommandBuilder& b) { return b.CallSS(4, 3, 0x2A5, 2); },
         {0x30, 0x08, 0x00, 0xA5, 0x02, 0xC4, 0, 0}},
        {"SetImmediate", [](CCommandBuilder& b) { return b.Set(1, 1); }, {0x71, 0, 0, 0, 0, 0, 0, 0}},
        {"SetRegister", [](CCommandBuilder& b) { return b.Set(9, 0); }, {0x69, 0, 0, 0, 0, 0, 0, 0}},
        {"SetSTN",
         [](CCommandBuilder& b) { return b.SetSTN(2, 1, 5, 1, 1, 3, 1); },
         {0x51, 0x00, 0x00, 0x83, 0xC5, 0x82, 0, 0}},
        {"SetSTNAllFlagsZero",
         [](CCommandBuilder& b) { return b.SetSTN(0, 0, 0, 0, 0, 0, 0); },
         {0x51, 0, 0, 0, 0, 0, 0, 0}},
        {"SetSTNRegisters",
         [](CCommandBuilder& b) { return b.SetSTNRegisters(1, 1, 2, 1, 3, 1); },
         {0x41, 0x00, 0x00, 0x83, 0x82, 0x81, 0, 0}},
        {"SetNVTMR",
         [](CCommandBuilder& b) { return b.SetNVTMR(0x8005, 0x1234, 1); },
         {0x52, 0x00, 0x12, 0x34, 0x00, 0x05, 0, 0}},
        {"SetGPRMMD",
         [](CCommandBuilder& b) { return b.SetGPRMMD(2, 1, 5, 1); },
         {0x53, 0x00, 0x00, 0x05, 0x00, 0x82, 0, 0}},
        {"SetAMXMD",
         [](CCommandBuilder& b) { return b.SetAMXMD(1, 0, 1, 0, 1, 1); },
         {0x54, 0x00, 0x00, 0x00, 0x18, 0x14, 0, 0}},
        {"SetAMXMDRegister",
         [](CCommandBuilder& b) { return b.SetAMXMDRegister(7); },
         {0x44, 0, 0, 0, 0, 0x07, 0, 0}},
        {"SetHL_BTNNButton",
         [](CCommandBuilder& b) { return b.SetHL_BTNN(3, 1); },
         {0x56, 0, 0, 0, 0x0C, 0, 0, 0}},
        {"SetHL_BTNNRegister",
         [](CCommandBuilder& b) { return b.SetHL_BTNN(5, 0); },
         {0x46, 0, 0, 0, 0, 0x05, 0, 0}},
        {"SetCompareLink",
         [](CCommandBuilder& b) { return b.SetCompareLink(1, 1); },
         {0x91, 0, 0, 0, 0, 0, 0, 0}},
        {"CompareAndSetLink",
         [](CCommandBuilder& b) { return b.CompareAndSetLink(1, 1); },
         {0xB1, 0, 0, 0, 0, 0, 0, 0}},
        {"CompareSetAndLink",
         [](CCommandBuilder& b) { return b.CompareSetAndLink(1, 0); },
         {0xC1, 0, 0, 0, 0, 0, 0, 0}},
    };
    return cases;
}

class NavFactoryWord : public ::testing::TestWithParam<NavFactoryCase> {};

TEST_P(NavFactoryWord, BuildsItsEightBytes) {
    CCommandBuilder builder;
    ASSERT_NE(GetParam().make(builder), nullptr);
    EXPECT_EQ(NavStored(builder.Build()), GetParam().expected);
    EXPECT_EQ(builder.Build(), 0u); // the builder is empty again
}

INSTANTIATE_TEST_SUITE_P(EveryFactory, NavFactoryWord, ::testing::ValuesIn(NavFactoryCases()),
                         [](const ::testing::TestParamInfo<NavFactoryCase>& info) {
                             return std::string(info.param.name);
                         });

struct NavOperandCase {
    const char* name;
    std::function<void(CCommandBuilder&)> make;
    NavBytes expected;
};

const std::vector<NavOperandCase>& NavOperandCases() {
    static const std::vector<NavOperandCase> cases = {
        // s9 = 10: destination at bits 32-47, value at bits 16-31.
        {"SetValue",
         [](CCommandBuilder& b) {
             CInstruction* set = b.Set(1, 1);
             set->SetSetDestination(9);
             set->SetSetSourceValue(10);
         },
         {0x71, 0x00, 0x00, 0x09, 0x00, 0x0A, 0, 0}},
        {"SystemRegister4",
         [](CCommandBuilder& b) { b.Set(1, 0)->SetSetSourceRegister(true, 4); },
         {0x61, 0, 0, 0, 0x00, 0x84, 0, 0}},
        {"GeneralRegister15",
         [](CCommandBuilder& b) { b.Set(1, 0)->SetSetSourceRegister(false, 15); },
         {0x61, 0, 0, 0, 0x00, 0x0F, 0, 0}},
        {"GeneralRegister35",
         [](CCommandBuilder& b) { b.Set(1, 0)->SetSetSourceRegister(false, 35); },
         {0x61, 0, 0, 0, 0x00, 0x03, 0, 0}},
        // A set with a comparison: operator 4 (greater or equal) in bits 52-54, bit 55 for a value, left
        // register in bits 40-47, right value in bits 0-15.
        {"SetCompared",
         [](CCommandBuilder& b) {
             CInstruction* set = b.Set(1, 1);
             set->SetCompareOperator(4, 1);
             set->SetCompareLeft(15);
             set->SetCompareRightValue(2);
         },
         {0x71, 0xC0, 0x0F, 0x00, 0x00, 0x00, 0x00, 0x02}},
        // Right compare register in a system set: bits 0-15; left register bits 8-15 overlap, so use 0.
        {"SystemSetCompareRegister",
         [](CCommandBuilder& b) {
             CInstruction* set = b.SetNVTMR(1, 0x20, 1);
             set->SetCompareOperator(2, 0);
             set->SetCompareRightRegister(true, 8);
         },
         {0x52, 0x20, 0x00, 0x20, 0x00, 0x01, 0x00, 0x88}},
        // Set-compare-link: the shared register fills bits 48-55 for both roles, the value bits 32-47,
        // the right compare operand bits 16-31.
        {"SetCompareLinkOperands",
         [](CCommandBuilder& b) {
             CInstruction* set = b.SetCompareLink(1, 1);
             set->SetSharedRegister(2);
             set->SetSetSourceValue(0x1234);
             set->SetCompareRightValue(0x5678);
         },
         {0x91, 0x02, 0x12, 0x34, 0x56, 0x78, 0, 0}},
        // Compare-and-set, immediate layout: value 32-47, left compare 24-31, right compare 16-23; the
        // 16-bit right compare value is refused.
        {"CompareAndSetImmediate",
         [](CCommandBuilder& b) {
             CInstruction* set = b.CompareAndSetLink(1, 1);
             set->SetSetDestination(3);
             set->SetSetSourceValue(0xABCD);
             set->SetCompareLeft(4);
             set->SetCompareRightValueIfRegisterSource(0x7777);
             set->SetCompareRightRegister(false, 5);
         },
         {0xB1, 0x03, 0xAB, 0xCD, 0x04, 0x05, 0, 0}},
        // Register layout: source 40-55, left compare 32-47, right compare 16-31 takes the value.
        {"CompareSetRegister",
         [](CCommandBuilder& b) {
             CInstruction* set = b.CompareSetAndLink(1, 0);
             set->SetSetDestination(3);
             set->SetSetSourceRegister(true, 1);
             set->SetCompareLeft(4);
             set->SetCompareRightValueIfRegisterSource(0x0102);
         },
         {0xC1, 0x03, 0x81, 0x04, 0x01, 0x02, 0, 0}},
    };
    return cases;
}

class NavOperandWord : public ::testing::TestWithParam<NavOperandCase> {};

TEST_P(NavOperandWord, PlacesOperandsAtTheClassPositions) {
    CCommandBuilder builder;
    GetParam().make(builder);
    EXPECT_EQ(NavStored(builder.Build()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Operands, NavOperandWord, ::testing::ValuesIn(NavOperandCases()),
                         [](const ::testing::TestParamInfo<NavOperandCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(NavInstruction, CompareOperatorAndImmediateFlag) {
    CSet set(1, 1);
    EXPECT_TRUE(set.IsImmediate());
    EXPECT_EQ(set.GetCompareOperator(), 0u);
    EXPECT_EQ(set.GetLinkMergeKind(), 1);
    set.SetCompareOperator(4, 0);
    EXPECT_EQ(set.GetCompareOperator(), 4u);
    EXPECT_EQ(set.GetLinkMergeKind(), 0);
    EXPECT_FALSE(CSetSystem(6, 0).IsImmediate());
    EXPECT_EQ(CInstruction::RegisterCode(true, 4), 0x84);
    EXPECT_EQ(CInstruction::RegisterCode(false, 15), 0x0F);
    EXPECT_EQ(CInstruction::RegisterCode(false, 35), 0x03);
}

struct NavCombinationCase {
    const char* name;
    std::function<void(CCommandBuilder&)> make;
    NavBytes expected;
};

const std::vector<NavCombinationCase>& NavCombinationCases() {
    static const std::vector<NavCombinationCase> cases = {
        // A set without comparison takes the whole link: its bits 0-15 and sub-command in 48-51.
        {"SetTakesCompleteLink",
         [](CCommandBuilder& b) {
             b.Set(1, 1);
             b.LinkPGCN(5);
         },
         {0x71, 0x04, 0, 0, 0, 0, 0x00, 0x05}},
        {"SetSystemTakesCompleteLink",
         [](CCommandBuilder& b) {
             b.SetHL_BTNN(3, 1);
             b.LinkPGN(2, 0);
         },
         {0x56, 0x06, 0, 0, 0x0C, 0, 0x00, 0x02}},
        // With a comparison the link is dropped.
        {"SetWithComparisonDropsLink",
         [](CCommandBuilder& b) {
             b.Set(1, 1)->SetCompareOperator(4, 1);
             b.LinkPGCN(5);
         },
         {0x71, 0xC0, 0, 0, 0, 0, 0, 0}},
        // Set-compare-link takes only bits 0-15 of the link; bits 48-51 stay the shared register's.
        {"SetCompareLinkTakesLowBits",
         [](CCommandBuilder& b) {
             b.SetCompareLink(1, 1);
             b.LinkSIns(5, 3);
         },
         {0x91, 0x00, 0, 0, 0, 0, 0x0C, 0x05}},
        {"SetCompareLinkKeepsSharedRegister",
         [](CCommandBuilder& b) {
             b.SetCompareLink(1, 1)->SetSharedRegister(2);
             b.LinkSIns(5, 3);
         },
         {0x91, 0x02, 0, 0, 0, 0, 0x0C, 0x05}},
        {"CompareAndSetTakesLowBits",
         [](CCommandBuilder& b) {
             b.CompareAndSetLink(1, 1);
             b.LinkCN(2, 1);
         },
         {0xB1, 0x00, 0, 0, 0, 0, 0x04, 0x02}},
        {"GoToIgnoresLink",
         [](CCommandBuilder& b) {
             b.GoTo(7);
             b.LinkPGCN(5);
         },
         {0x00, 0x01, 0, 0, 0, 0, 0, 0x07}},
        {"LinkIgnoresLink",
         [](CCommandBuilder& b) {
             b.LinkPGN(2, 0);
             b.LinkPGCN(5);
         },
         {0x20, 0x06, 0, 0, 0, 0, 0, 0x02}},
        {"JumpIgnoresLink",
         [](CCommandBuilder& b) {
             b.JumpTT(3);
             b.LinkPGCN(5);
         },
         {0x30, 0x02, 0, 0, 0, 0x03, 0, 0}},
    };
    return cases;
}

class NavCombination : public ::testing::TestWithParam<NavCombinationCase> {};

TEST_P(NavCombination, JoinsMainAndLink) {
    CCommandBuilder builder;
    GetParam().make(builder);
    EXPECT_EQ(NavStored(builder.Build()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rules, NavCombination, ::testing::ValuesIn(NavCombinationCases()),
                         [](const ::testing::TestParamInfo<NavCombinationCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(NavBuilder, SecondMainInstructionIsRefusedAndFirstKept) {
    CCommandBuilder builder;
    CInstruction* first = builder.GoTo(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(builder.Break(), nullptr);
    EXPECT_EQ(builder.Set(1, 1), nullptr);
    CInstruction* extra = new CGoTo();
    builder.SetMain(extra);
    EXPECT_EQ(extra, nullptr);
    EXPECT_EQ(NavStored(builder.Build()), (NavBytes{0x00, 0x01, 0, 0, 0, 0, 0, 0x01}));
}

TEST(NavBuilder, ThirdLinkIsRefused) {
    CCommandBuilder builder;
    EXPECT_NE(builder.Set(1, 1), nullptr);
    EXPECT_NE(builder.LinkPGCN(5), nullptr);
    EXPECT_EQ(builder.LinkPGCN(9), nullptr);
    EXPECT_EQ(NavStored(builder.Build()), (NavBytes{0x71, 0x04, 0, 0, 0, 0, 0x00, 0x05}));
}

TEST(NavBuilder, EmptyBuildIsZero) {
    CCommandBuilder builder;
    EXPECT_EQ(builder.Build(), 0u);
}

TEST(NavBaseCommand, SetBitsOnlyOrsAndMasks) {
    CBaseCommand word;
    word.SetBits(0, 7, 0xF0);
    word.SetBits(0, 7, 0x0F);
    EXPECT_EQ(word.GetBits(0, 7), 0xFFu);
    word.SetBits(4, 7, 0x0);
    EXPECT_EQ(word.GetBits(0, 7), 0xFFu); // never clears
    word.SetBits(8, 11, 0x1F5);           // only the low 4 bits
    EXPECT_EQ(word.Word(), 0x5FFu);
    EXPECT_EQ(word.GetBits(7, 6), 0u);
    word.SetBits(63, 63, 1);
    EXPECT_EQ(word.GetBits(63, 63), 1u);
    EXPECT_EQ(word.GetBits(0, 63), 0x80000000000005FFull);
    CBaseCommand all;
    all.SetBits(0, 63, ~uint64_t{0});
    EXPECT_EQ(all.Word(), ~uint64_t{0});
}

} // namespace
