// The five snapshots switched with Ctrl+F1 to Ctrl+F5, reached through the editor's key events.
#include <gtest/gtest.h>

#include <cstring>

#include "TestEffect.h"
#include "audio/framework/SnapshotBank.h"

namespace {

using audio::CSnapshotBank;
using audio::testing::TestEffect;

// Drives an effect that has snapshots from inside a test host and checks which snapshot is
// current, which ones hold data and what the parameters read after each switch. SetUp attaches the
// effect before initialise and fetches the bank only afterwards; its fatal assertion keeps a test
// body from running with a null bank. The tests change parameter 2 or the program name, press a
// key and compare the result. F1 to F5 stand for indices 0 to 4, so F3 makes current() 2.
struct SnapshotsTest : ::testing::Test {
    void SetUp() override {
        effect = new TestEffect({.snapshots = true, .editor = true});
        host.attach(effect->getAeffect());
        effect->initialise();
        bank = effect->snapshotBank();
        ASSERT_NE(bank, nullptr);
    }
    // A key press as the host sends it to the editor.
    intptr_t press(uint8_t key, uint8_t modifier = vst2::MODIFIER_CONTROL) {
        // The key code travels as the value argument and the modifier as the last argument; the
        // answer is 1 for a key that was taken and 0 otherwise.
        return host.dispatch(vst2::effEditKeyDown, 0, key, nullptr, modifier);
    }
    // Parameter 2 starts at 25 and reads in its own units, 0 to 100, not as a fraction.
    float amount() const { return effect->parameterSet()->getValue(2); }
    vst2::TestVstHost host;
    TestEffect* effect = nullptr;
    CSnapshotBank* bank = nullptr;
};

TEST_F(SnapshotsTest, TheStartupStateIsTheFifthSnapshot) {
    EXPECT_EQ(bank->size(), 80);
    EXPECT_EQ(bank->current(), 0);
    EXPECT_TRUE(bank->isFilled(4));
    for (int32_t i = 0; i < 4; ++i) EXPECT_FALSE(bank->isFilled(i)) << i;
}

TEST_F(SnapshotsTest, OnlyControlWithF1ToF5IsTaken) {
    struct Row {
        uint8_t key;
        uint8_t modifier;
        intptr_t taken;
    };
    // The accepted press stands last, so the checks after the loop see exactly one switch, from
    // index 0 to index 2. A refused row that switched anyway would disturb them.
    const Row rows[] = {
        {vst2::VKEY_F3, 0, 0},
        {vst2::VKEY_F3, vst2::MODIFIER_CONTROL | vst2::MODIFIER_SHIFT, 0},
        {vst2::VKEY_F3, vst2::MODIFIER_ALTERNATE, 0},
        {vst2::VKEY_F6, vst2::MODIFIER_CONTROL, 0},
        {vst2::VKEY_RETURN, vst2::MODIFIER_CONTROL, 0},
        {vst2::VKEY_F3, vst2::MODIFIER_CONTROL, 1},
    };
    for (const Row& row : rows) EXPECT_EQ(press(row.key, row.modifier), row.taken) << int(row.key);
    EXPECT_EQ(bank->current(), 2);
    EXPECT_TRUE(bank->isFilled(0)) << "leaving snapshot 1 stored it";
    EXPECT_FALSE(bank->isFilled(1));
}

TEST_F(SnapshotsTest, EnteringAnEmptySnapshotKeepsThePresentState) {
    effect->setParameter(2, 40);
    EXPECT_EQ(press(vst2::VKEY_F2), 1);
    EXPECT_FLOAT_EQ(amount(), 40) << "snapshot 2 is empty: nothing recalled";
    EXPECT_EQ(bank->current(), 1);
    EXPECT_TRUE(bank->isFilled(0));

    // Index 0 took 40 when F2 left it. The 70 goes into index 1 when F1 leaves that, so each later
    // press brings back its own value.
    effect->setParameter(2, 70); // a change in snapshot 2
    press(vst2::VKEY_F1);
    EXPECT_FLOAT_EQ(amount(), 40) << "snapshot 1 restored";
    press(vst2::VKEY_F2);
    EXPECT_FLOAT_EQ(amount(), 70) << "leaving snapshot 2 stored the change";
}

TEST_F(SnapshotsTest, TheFifthRestoresTheStartAndIsNeverStoredInto) {
    // A copy, so the later comparison would notice any write into the fifth buffer.
    const std::vector<uint8_t> startup = bank->buffer(4);
    effect->setParameter(2, 90);
    press(vst2::VKEY_F5);
    EXPECT_FLOAT_EQ(amount(), 25);
    effect->setParameter(2, 11); // made while snapshot 5 is current
    press(vst2::VKEY_F1);
    // The press of F5 stored 90 in index 0 on leaving it; the 11 set under index 4 went nowhere.
    EXPECT_FLOAT_EQ(amount(), 90);
    EXPECT_EQ(bank->buffer(4), startup);
    press(vst2::VKEY_F5);
    EXPECT_FLOAT_EQ(amount(), 25) << "the change made in snapshot 5 was not kept";
}

TEST_F(SnapshotsTest, ASnapshotCarriesTheProgramName) {
    char first[] = "First";
    host.dispatch(vst2::effSetProgramName, 0, 0, first);
    press(vst2::VKEY_F2);
    char second[] = "Second";
    host.dispatch(vst2::effSetProgramName, 0, 0, second);
    press(vst2::VKEY_F1);
    EXPECT_EQ(host.text(vst2::effGetProgramName), "First");
}

TEST_F(SnapshotsTest, StoreAndRecallAnswers) {
    EXPECT_EQ(bank->storeSnapshot(5), 5);
    // A store that succeeds answers the size of the snapshot, the same 80 as size().
    EXPECT_EQ(bank->storeSnapshot(2), 80);
    bank->recallSnapshot(7); // nothing
    CSnapshotBank empty(nullptr);
    EXPECT_EQ(empty.size(), 0);
    EXPECT_EQ(empty.storeSnapshot(0), 0);
    empty.recallSnapshot(0);
}

// Stands outside the fixture, whose SetUp demands a bank.
TEST(SnapshotsOff, KeysAnswerZeroWithoutSnapshots) {
    vst2::TestVstHost host;
    auto* effect = new TestEffect({.editor = true});
    host.attach(effect->getAeffect());
    effect->initialise();
    EXPECT_EQ(effect->snapshotBank(), nullptr);
    EXPECT_EQ(host.dispatch(vst2::effEditKeyDown, 0, vst2::VKEY_F1, nullptr, vst2::MODIFIER_CONTROL), 0);
}

} // namespace
