// Tests of the simple alert over the scripted message box.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dvd/operations/SimpleAlert.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"
#include "outside/win32-ui/MessageBox.h"

namespace {

class AlertTest : public ::testing::Test {
protected:
    void SetUp() override { win32::ResetMessageBoxes(); }
    void TearDown() override { win32::ResetMessageBoxes(); }
};

TEST_F(AlertTest, ConfirmTextAsksRetryOrCancelWithTheCaptionOfTheKind) {
    const struct {
        int16_t kind;
        int32_t answer;
        const char* caption;
        uint32_t style;
        bool result;
    } rows[] = {
        {1, win32::kIdRetry, "Alert", 0x05 | 0x30, true},
        {1, win32::kIdCancel, "Alert", 0x05 | 0x30, false},
        {2, win32::kIdRetry, "Error", 0x05 | 0x10, true},
        {3, win32::kIdRetry, "Note", 0x05 | 0x40, true},
        {0, win32::kIdCancel, "Note", 0x05 | 0x40, false},
        {-1, win32::kIdRetry, "Note", 0x05 | 0x40, true},
        {1, 0, "Alert", 0x05 | 0x30, false}, // the box could not be shown
    };
    for (const auto& row : rows) {
        win32::ResetMessageBoxes();
        win32::QueueMessageBoxAnswer(row.answer);
        TesmarSimpleAlert alert;
        EXPECT_EQ(alert.ConfirmText("Insert a blank disc.", row.kind), row.result)
            << row.kind << " " << row.answer;
        const auto calls = win32::MessageBoxCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].text, "Insert a blank disc.");
        EXPECT_EQ(calls[0].caption, std::string(row.caption));
        EXPECT_EQ(calls[0].style, row.style);
        EXPECT_EQ(calls[0].owner, 0u); // the foreground window: none here
    }
}

TEST_F(AlertTest, ConfirmAsksOkOrCancelWithTheRecordText) {
    static const TesmarMessage kRecord(-7003, kDomainDVD, "Replace the existing file?");
    const struct {
        int32_t answer;
        bool result;
    } rows[] = {{win32::kIdOk, true}, {win32::kIdCancel, false}, {0, false}};
    for (const auto& row : rows) {
        win32::ResetMessageBoxes();
        win32::QueueMessageBoxAnswer(row.answer);
        TesmarSimpleAlert alert;
        EXPECT_EQ(alert.Confirm(&kRecord, 0, 0, 0), row.result) << row.answer;
        const auto calls = win32::MessageBoxCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].text, "Replace the existing file? ");
        EXPECT_EQ(calls[0].caption, "Note");
        EXPECT_EQ(calls[0].style, 0x01u | 0x40u);
    }
}

TEST_F(AlertTest, ShowMapsEveryAnswerAndButtonSet) {
    const struct {
        int16_t buttons;
        int32_t answer;
        uint32_t style;
        int16_t result;
    } rows[] = {
        {8060, win32::kIdOk, 0x0, 1},    {8061, win32::kIdCancel, 0x1, 2}, {8062, win32::kIdOk, 0x0, 1},
        {8063, win32::kIdOk, 0x1, 1},    {8064, win32::kIdYes, 0x4, 1},    {8064, win32::kIdNo, 0x4, 2},
        {8065, win32::kIdRetry, 0x5, 1}, {8065, win32::kIdAbort, 0x5, 2},  {0, win32::kIdIgnore, 0x0, 1},
    };
    TesmarSimpleAlert alert;
    for (const auto& row : rows) {
        win32::ResetMessageBoxes();
        win32::QueueMessageBoxAnswer(row.answer);
        EXPECT_EQ(alert.Show("t", 2, row.buttons, -5, kDomainDVD), row.result) << row.buttons;
        EXPECT_EQ(win32::MessageBoxCalls().at(0).style, row.style | 0x10u) << row.buttons;
    }
}

TEST_F(AlertTest, ConfirmOfNoRecordThrows) {
    TesmarSimpleAlert alert;
    try {
        alert.Confirm(nullptr, 1, 0, 0);
        FAIL() << "no error";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetDomain(), kDomainKV);
        EXPECT_EQ(error.GetError(), 1);
    }
    EXPECT_TRUE(win32::MessageBoxCalls().empty());
}

TEST_F(AlertTest, BeepCloneAndWaitWhenNothingShows) {
    TesmarSimpleAlert alert;
    alert.Beep();
    EXPECT_EQ(win32::MessageBeeps(), std::vector<uint32_t>{0x40});
    std::unique_ptr<TesmarSimpleAlert> copy(alert.Clone());
    ASSERT_NE(copy, nullptr);
    copy->WaitWhileShowing();                // returns at once
    EXPECT_FALSE(copy->ConfirmText("x", 1)); // unscripted: declined
}

} // namespace

namespace {

TEST(AlertFormat, MessageWithCodeAddsErrorTextAndDomainAndCode) {
    static const TesmarMessage kRecord(-7003, kDomainDVD, "Replace the existing file?");
    TesmarSimpleAlert alert;
    EXPECT_EQ(alert.FormatMessage(kRecord, 0, kDomainDVD), "Replace the existing file? ");
    const std::string text = alert.FormatMessage(kRecord, -5, kDomainDVD);
    EXPECT_EQ(text.rfind("Replace the existing file? ", 0), 0u) << text;
    const std::string tail = std::string(" (") + DomainShortName(kDomainDVD) + ", -5)";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
    EXPECT_GT(text.size(), std::string("Replace the existing file? ").size() + tail.size());
}

} // namespace
