// Tests of the simple alert over the scripted message box.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dvd/operations/io/SimpleAlert.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"
#include "outside/win32-ui/MessageBox.h"

namespace {

// The scripted answers and the record of shown boxes sit behind free functions and so outlive a
// test; resetting on both sides keeps a leftover answer or call from reaching the next one.
class AlertTest : public ::testing::Test {
protected:
    void SetUp() override { win32::ResetMessageBoxes(); }
    void TearDown() override { win32::ResetMessageBoxes(); }
};

TEST_F(AlertTest, ConfirmTextAsksRetryOrCancelWithTheCaptionOfTheKind) {
    // The low digit of a style picks the buttons and the next one the icon, so kind 2 must give
    // 0x05 | 0x10 = 0x15. Kinds 0 and -1 check that a kind outside 1 to 3 falls back to "Note"
    // with 0x40.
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
        // Without a reset per row, the count below would include the boxes of earlier rows.
        win32::ResetMessageBoxes();
        win32::QueueMessageBoxAnswer(row.answer);
        TesmarSimpleAlert alert;
        EXPECT_EQ(alert.ConfirmText("Insert a blank disc.", row.kind), row.result)
            << row.kind << " " << row.answer;
        const auto calls = win32::MessageBoxCalls();
        // This has to stop the test on failure, because the lines after it index calls[0].
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].text, "Insert a blank disc.");
        EXPECT_EQ(calls[0].caption, std::string(row.caption));
        EXPECT_EQ(calls[0].style, row.style);
        EXPECT_EQ(calls[0].owner, 0u); // the foreground window: none here
    }
}

TEST_F(AlertTest, ConfirmAsksOkOrCancelWithTheRecordText) {
    static const TesmarMessage kRecord(-7003, kDomainDVD, "Replace the existing file?");
    // Answer 0 stands beside Cancel so that a box that failed to show counts as a refusal, not as
    // consent.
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
        // The trailing space comes from formatting a record, which puts one space after its text;
        // ConfirmText passes its string through unchanged.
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
        // The result is the position of the choice, not the id of the pressed button: Yes and
        // Retry both become 1, No and Abort both become 2. With button set 0 the box has the plain
        // OK style, and even Ignore gives 1.
        int16_t result;
    } rows[] = {
        {8060, win32::kIdOk, 0x0, 1},    {8061, win32::kIdCancel, 0x1, 2}, {8062, win32::kIdOk, 0x0, 1},
        {8063, win32::kIdOk, 0x1, 1},    {8064, win32::kIdYes, 0x4, 1},    {8064, win32::kIdNo, 0x4, 2},
        {8065, win32::kIdRetry, 0x5, 1}, {8065, win32::kIdAbort, 0x5, 2},  {0, win32::kIdIgnore, 0x0, 1},
    };
    // One alert serves all rows, so state left behind by one Show would surface in a later row.
    TesmarSimpleAlert alert;
    for (const auto& row : rows) {
        win32::ResetMessageBoxes();
        win32::QueueMessageBoxAnswer(row.answer);
        EXPECT_EQ(alert.Show("t", 2, row.buttons, -5, kDomainDVD), row.result) << row.buttons;
        // Kind 2 adds the 0x10 icon to each button style, so 8064 is expected as 0x4 | 0x10 =
        // 0x14. Using at(0) throws if no box was recorded instead of reading past the end.
        EXPECT_EQ(win32::MessageBoxCalls().at(0).style, row.style | 0x10u) << row.buttons;
    }
}

TEST_F(AlertTest, ConfirmOfNoRecordThrows) {
    TesmarSimpleAlert alert;
    try {
        alert.Confirm(nullptr, 1, 0, 0);
        // FAIL returns from the test, so a call that does not throw cannot pass by skipping the
        // handler's checks.
        FAIL() << "no error";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetDomain(), kDomainKV);
        EXPECT_EQ(error.GetError(), 1);
    }
    // The null record must be refused before a box goes up, not after the user has answered one.
    EXPECT_TRUE(win32::MessageBoxCalls().empty());
}

TEST_F(AlertTest, BeepCloneAndWaitWhenNothingShows) {
    TesmarSimpleAlert alert;
    alert.Beep();
    EXPECT_EQ(win32::MessageBeeps(), std::vector<uint32_t>{0x40});
    // The test takes ownership of the clone, and the pointer frees it when the test ends.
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
    // Error code 0 suppresses the code part even though a domain is passed.
    EXPECT_EQ(alert.FormatMessage(kRecord, 0, kDomainDVD), "Replace the existing file? ");
    const std::string text = alert.FormatMessage(kRecord, -5, kDomainDVD);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(text.rfind("Replace the existing file? ", 0), 0u) << text;
    const std::string tail = std::string(" (") + DomainShortName(kDomainDVD) + ", -5)";
    // The sizes are unsigned: with a text shorter than the tail, the subtraction below would wrap
    // and substr would throw.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
    // Being strictly longer than prefix plus tail proves that some error text stands between them,
    // without fixing its wording.
    EXPECT_GT(text.size(), std::string("Replace the existing file? ").size() + tail.size());
}

} // namespace

namespace {

// Every convenience question: its button set in the style, and which answers count as yes.
TEST_F(AlertTest, QuestionsShowTheirButtonSetAndMapTheAnswer) {
    static const TesmarMessage kFirst(-7003, kDomainDVD, "Replace the file?");
    static const TesmarMessage kSecond(-7004, kDomainDVD, "It is in use.");
    // The null entry in the middle must be skipped without a trace: both list questions expect the
    // two texts joined by a single space.
    const std::vector<const TesmarMessage*> list{&kFirst, nullptr, &kSecond};
    enum Ask { kYesNo, kConfirm, kMessages, kMessageList, kNotify };
    const struct {
        Ask ask;
        int32_t answer;
        uint32_t buttons;
        const char* text;
        // An int holds both kinds of result: the questions give a bool, 1 or 0, while Notify gives
        // 1 or 2.
        int result;
    } rows[] = {
        {kYesNo, win32::kIdYes, 0x4, "Replace the file? ", 1},
        {kYesNo, win32::kIdNo, 0x4, "Replace the file? ", 0},
        {kConfirm, win32::kIdCancel, 0x1, "Replace the file? ", 0},
        {kMessages, win32::kIdOk, 0x1, "Replace the file? It is in use. ", 1},
        {kMessages, win32::kIdCancel, 0x1, "Replace the file? It is in use. ", 0},
        {kMessageList, win32::kIdOk, 0x1, "Replace the file? It is in use. ", 1},
        {kNotify, win32::kIdOk, 0x0, "Done.", 1},
        {kNotify, win32::kIdCancel, 0x0, "Done.", 2}, // Notify hands Show's result on
    };
    for (const auto& row : rows) {
        win32::ResetMessageBoxes();
        win32::QueueMessageBoxAnswer(row.answer);
        TesmarSimpleAlert alert;
        // No row expects -1, so an Ask value without a case in the switch fails the comparison.
        int result = -1;
        switch (row.ask) {
        case kYesNo:
            result = alert.AskYesNo(&kFirst, 1, 0, 0);
            break;
        case kConfirm:
            result = alert.Confirm(&kFirst, 1, 0, 0);
            break;
        case kMessages:
            result = alert.ConfirmMessages(list, 1, 0, 0);
            break;
        case kMessageList:
            result = alert.ConfirmMessageList(list, 1, 0, 0);
            break;
        case kNotify:
            result = alert.Notify("Done.", 1);
            break;
        }
        EXPECT_EQ(result, row.result) << row.ask << " " << row.answer;
        const auto calls = win32::MessageBoxCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].text, row.text);
        // Each call passes kind 1, hence the 0x30 icon; a yes/no question therefore shows 0x4 |
        // 0x30 = 0x34.
        EXPECT_EQ(calls[0].style, row.buttons | 0x30u) << row.ask;
    }
}

TEST(AlertFormat, CodedTextAndListCarryTheCodePartOnlyWithAMessageCode) {
    TesmarSimpleAlert alert;
    const std::string tail = std::string(" (") + DomainShortName(kDomainDVD) + ", -5)";
    // The length test comes first and short-circuits, so the subtraction is never evaluated for a
    // text shorter than the tail.
    const auto endsWithTail = [&](const std::string& text) {
        return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
    };
    // Message code 0: the default text alone, even with an error code.
    EXPECT_EQ(alert.FormatCodedText(0, "Plain words", -5, kDomainDVD), "Plain words");
    EXPECT_EQ(alert.FormatCodedText(0, "Plain words", 0, 0), "Plain words");
    // A message code without text in the message files: the default, one space, the code part.
    const std::string coded = alert.FormatCodedText(-999999, "Fallback words", -5, kDomainDVD);
    EXPECT_EQ(coded.rfind("Fallback words ", 0), 0u) << coded;
    EXPECT_TRUE(endsWithTail(coded)) << coded;
    // The space after the default text stays even when error code 0 leaves out the code part,
    // unlike with message code 0, where the text comes back bare.
    EXPECT_EQ(alert.FormatCodedText(-999999, "Fallback words", 0, 0), "Fallback words ");

    static const TesmarMessage kFirst(-999998, kDomainDVD, "One.");
    static const TesmarMessage kSecond(-999997, kDomainDVD, "Two.");
    EXPECT_EQ(alert.FormatMessageList({&kFirst, &kSecond}, 0, 0), "One. Two. ");
    EXPECT_EQ(alert.FormatMessageList({}, 0, 0), "");
    // The code part closes the whole list; the prefix check shows that nothing was inserted
    // between the two records.
    const std::string listed = alert.FormatMessageList({&kFirst, &kSecond}, -5, kDomainDVD);
    EXPECT_EQ(listed.rfind("One. Two. ", 0), 0u) << listed;
    EXPECT_TRUE(endsWithTail(listed)) << listed;
}

// Another thread waits on the alert while its box is up, and is released when the box closes.
TEST_F(AlertTest, WaitWhileShowingOnASecondThreadReturnsWhenTheBoxCloses) {
    TesmarSimpleAlert alert;
    // Both flags are atomic because the waiter and the thread showing the box touch them
    // concurrently.
    std::atomic<bool> released{false};
    std::atomic<bool> releasedWhileUp{false};
    // Declared outside the observer because the thread must outlive that call: it is still waiting
    // when the observer returns, and destroying a joinable std::thread ends the program.
    std::thread waiter;
    win32::SetMessageBoxObserver([&](const win32::MessageBoxCall&) {
        waiter = std::thread([&] {
            alert.WaitWhileShowing();
            released.store(true);
        });
        // The pause gives the waiter time to enter the wait and, if the wait wrongly returned
        // early, to set the flag that is sampled next.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        releasedWhileUp.store(released.load());
    });
    win32::QueueMessageBoxAnswer(win32::kIdOk);
    EXPECT_EQ(alert.Notify("Please wait.", 0), 1);
    // If the observer never ran, no thread was started and join would throw.
    ASSERT_TRUE(waiter.joinable());
    // Joining before the flags are read guarantees that the waiter has stored its result; an alert
    // that never released it would hang here.
    waiter.join();
    EXPECT_FALSE(releasedWhileUp.load());
    EXPECT_TRUE(released.load());
}

} // namespace
