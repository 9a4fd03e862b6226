// Tests of the C interface's progress adapter (phases, clamping, cancel, threads) and text records.
#include "dvd/session/engine/DRTickler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "dvd/api/DravelAPI.h"
#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/session/engine/DRMessageFunc.h"
#include "dvd/session/engine/DRStrings.h"
#include "dvd/session/streams/StatusTickler.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// What the callback saw, and what it answers; reached through the user value.
struct CallbackLog {
    std::vector<float> values;
    int32_t answer = 0;
};

std::vector<CallbackLog*> gLogs;

int32_t RecordingCallback(float fraction, uintptr_t user) {
    CallbackLog* log = gLogs.at(user);
    log->values.push_back(fraction);
    return log->answer;
}

// One step of a script: a phase text (isText) or a progress value.
struct Step {
    bool isText;
    std::string text;
    double value;
};
Step Text(const char* t) {
    return Step{true, t, 0.0};
}
Step Value(double v) {
    return Step{false, "", v};
}

struct PhaseCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<float> reported; // before the adapter is destroyed
};

TEST(DRTickler, ReportsRisingValuesPerPhase) {
    const PhaseCase cases[] = {
        {"only rises", {Text("Build"), Value(0.2), Value(0.1), Value(0.3)}, {0.0f, 0.2f, 0.3f}},
        {"above one clamps and closes", {Text("Build"), Value(1.7), Value(0.5)}, {0.0f, 1.0f}},
        {"same text twice", {Text("Build"), Text("Build")}, {0.0f}},
        {"new text ends the phase", {Text("A"), Value(0.4), Text("B")}, {0.0f, 0.4f, 1.0f, 0.0f}},
        {"nothing before a phase", {Value(0.3), Value(0.6)}, {}},
        {"empty text closes quietly", {Text("A"), Value(0.5), Text(""), Value(0.7)}, {0.0f, 0.5f, 1.0f}},
        {"NaN never reported", {Text("A"), Value(std::nan("")), Value(0.1)}, {0.0f, 0.1f}},
    };
    for (const PhaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        CallbackLog log;
        gLogs = {&log};
        {
            DR_Tickler tickler(RecordingCallback, 0);
            for (const Step& s : c.steps) {
                if (s.isText)
                    tickler.SetStatusText(s.text);
                else
                    tickler.Progress(s.value);
            }
            EXPECT_EQ(log.values, c.reported);
        }
    }
}

TEST(DRTickler, CurrentFollowsProgressOutsideAPhaseAndDestructionClosesThePhase) {
    CallbackLog log;
    gLogs = {&log};
    {
        DR_Tickler tickler(RecordingCallback, 0);
        tickler.Progress(0.3);
        EXPECT_DOUBLE_EQ(tickler.GetCurrent(), 0.3);
        tickler.Progress(-0.5); // no lower clamp
        EXPECT_DOUBLE_EQ(tickler.GetCurrent(), -0.5);
        tickler.SetStatusText("Writing");
        EXPECT_EQ(GetEngineStatusText(), "Writing");
        tickler.Progress(0.25);
        // Refresh reports the same value again, which is no rise.
        tickler.Refresh();
        EXPECT_EQ(log.values, (std::vector<float>{0.0f, 0.25f}));
    }
    EXPECT_EQ(log.values, (std::vector<float>{0.0f, 0.25f, 1.0f}));
}

TEST(DRTickler, OnlyTheLowByteOfTheAnswerCancels) {
    CallbackLog log;
    gLogs = {&log};
    DR_Tickler tickler(RecordingCallback, 0);
    log.answer = 256;
    tickler.SetStatusText("Burn");
    tickler.Progress(0.1);
    EXPECT_FALSE(tickler.IsCancelled());
    log.answer = 1;
    try {
        tickler.Progress(0.2);
        FAIL() << "no cancel";
    } catch (const KV_X& x) {
        EXPECT_EQ(x.GetDomain(), FourCharCode("DVer"));
        EXPECT_EQ(x.GetError(), -19012);
        EXPECT_STREQ(x.what(), "Operation cancelled by user");
    }
    EXPECT_TRUE(tickler.IsCancelled());
    // Never called again, not even by a new phase or the destructor.
    tickler.Progress(0.5);
    tickler.SetStatusText("Verify");
    tickler.Progress(0.9);
    EXPECT_EQ(log.values, (std::vector<float>{0.0f, 0.1f, 0.2f}));
}

// The closing report of the destructor may be answered with a cancel; it must not escape (that
// would terminate the program, also while another exception unwinds).
TEST(DRTickler, CancelAnsweredToTheClosingReportStaysInTheDestructor) {
    CallbackLog log;
    gLogs = {&log};
    EXPECT_THROW(
        {
            DR_Tickler tickler(RecordingCallback, 0);
            tickler.SetStatusText("Erase");
            log.answer = 1;
            throw std::runtime_error("operation failed");
        },
        std::runtime_error);
    EXPECT_EQ(log.values, (std::vector<float>{0.0f, 1.0f}));
}

TEST(DRTickler, NullCallbackTracksPhasesAndNeverCancels) {
    DR_Tickler tickler(nullptr, 7);
    tickler.SetStatusText("Mux");
    tickler.Progress(0.5);
    EXPECT_EQ(tickler.GetPhaseText(), "Mux");
    tickler.Progress(1.0);
    EXPECT_EQ(tickler.GetPhaseText(), "");
    EXPECT_FALSE(tickler.IsCancelled());
}

// The imager's status thread reports through a status object while the worker reports on its own;
// the callback sees one call at a time and the values of one phase still rise.
int32_t CountingCallback(float fraction, uintptr_t user) {
    CallbackLog* log = gLogs.at(user);
    log->values.push_back(fraction);
    return 0;
}

TEST(DRTickler, StatusThreadAndWorkerReportTogether) {
    CallbackLog log;
    gLogs = {&log};
    DR_Tickler tickler(CountingCallback, 0);
    tickler.SetStatusText("Record");
    TesmarStatusTickler status(tickler);
    std::thread statusThread([&status] {
        status.SetTotal(400);
        for (int i = 0; i < 200; ++i) {
            status.SetMessageText(i % 50 ? "Record" : "Verify");
            status.SetProgress(i);
        }
    });
    for (int i = 0; i < 200; ++i) {
        tickler.SetStatusText(i % 70 ? "Record" : "Lead-out");
        tickler.Progress(0.5 + i / 400.0);
    }
    statusThread.join();
    ASSERT_FALSE(log.values.empty());
    // Every phase is 0.0, rising values, then 1.0 before the next 0.0.
    for (size_t i = 1; i < log.values.size(); ++i) {
        if (log.values[i] == 0.0f)
            EXPECT_EQ(log.values[i - 1], 1.0f) << i;
        else
            EXPECT_GT(log.values[i], log.values[i - 1]) << i;
    }
}

TEST(DRString, CreateSizesTheBufferByKind) {
    struct SizeCase {
        int32_t kind;
        uint32_t length;
        size_t bytes;
    };
    for (const SizeCase& c : {SizeCase{2, 3, 8}, SizeCase{3, 0, 4}, SizeCase{7, 5, 6}, SizeCase{0, 0, 1}}) {
        SCOPED_TRACE(c.kind);
        DR_String* record = DRStrings::Create(c.kind, c.length);
        ASSERT_NE(record->data, nullptr);
        EXPECT_EQ(record->kind, c.kind);
        EXPECT_EQ(record->length, c.length);
        const auto* bytes = static_cast<const unsigned char*>(record->data);
        for (size_t i = 0; i < c.bytes; ++i) EXPECT_EQ(bytes[i], 0) << i;
        DRStrings::Free(record);
    }
    DRStrings::Free(nullptr);
    // Three 32-bit fields on the original platform; here a pointer and two 32-bit fields, in order.
    EXPECT_EQ(offsetof(DR_String, length), sizeof(void*));
    EXPECT_EQ(offsetof(DR_String, kind), sizeof(void*) + 4);
}

TEST(DRString, ReadingFollowsTheKind) {
    DR_String* narrow = DRStrings::Create(0, 5);
    std::memcpy(narrow->data, "ab\0cd", 5);
    std::string text = "untouched";
    EXPECT_EQ(DRStrings::ToNarrow(*narrow, text), "ab");
    std::u16string wide;
    EXPECT_EQ(DRStrings::ToWide(*narrow, wide), u"ab");

    DR_String* utf16 = DRStrings::Create(2, 3);
    const char16_t units[] = {u'x', 0x00E9, u'z'};
    std::memcpy(utf16->data, units, sizeof units);
    utf16->length = 2; // exactly `length` units are read
    EXPECT_EQ(DRStrings::ToWide(*utf16, wide), u"x\u00e9");
    EXPECT_EQ(DRStrings::ToNarrow(*utf16, text), "x\xe9");

    DR_String* wide32 = DRStrings::Create(3, 2);
    text = "kept";
    wide = u"kept";
    EXPECT_EQ(DRStrings::ToNarrow(*wide32, text), "kept");
    EXPECT_EQ(DRStrings::ToWide(*wide32, wide), u"kept");
    for (DR_String* r : {narrow, utf16, wide32}) DRStrings::Free(r);
}

TEST(DRString, ReadingNeverPassesTheRecordsText) {
    // Buffers of exactly length + 1 units without a zero (the sanitizer sees a read past them), a
    // negative length in the unsigned field, a kind that holds no text, and no buffer at all.
    std::vector<char> bytes{'a', 'b', 'c', 'd', 'e'};
    std::vector<char16_t> units{u'x', u'y', u'z'};
    const struct {
        void* data;
        uint32_t length;
        int32_t kind;
        const char* text; // null: std::invalid_argument
    } rows[] = {
        {bytes.data(), 4, 0, "abcd"},
        {bytes.data(), 0, 0, ""},
        {units.data(), 2, 2, "xy"},
        {bytes.data(), 0x80000000u, 0, nullptr},
        {units.data(), 0xFFFFFFFFu, 2, nullptr},
        {bytes.data(), 0xFFFFFFFFu, 7, "kept"},
        {nullptr, 0xFFFFFFFFu, 3, "kept"},
        {nullptr, 9, 0, ""},
        {nullptr, 9, 2, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.kind) + " " + std::to_string(row.length));
        const DR_String record{row.data, row.length, row.kind};
        std::string text = "kept";
        std::u16string wide = u"kept";
        if (row.text == nullptr) {
            EXPECT_THROW(DRStrings::ToNarrow(record, text), std::invalid_argument);
            EXPECT_THROW(DRStrings::ToWide(record, wide), std::invalid_argument);
            continue;
        }
        EXPECT_EQ(DRStrings::ToNarrow(record, text), row.text);
        EXPECT_EQ(DRStrings::ToWide(record, wide), NarrowToWide(row.text));
    }
}

TEST(DRMessageFunc, ResetEmptiesTheLastError) {
    DR_UTILITIES::DR_MessageFunc& holder = DR_UTILITIES::LastError();
    EXPECT_EQ(&holder, &DR_UTILITIES::LastError());
    holder.Set("Operation failed", -19010);
    EXPECT_EQ(holder.Message(), "Operation failed");
    EXPECT_EQ(holder.Code(), -19010);
    holder.Reset();
    EXPECT_EQ(holder.Message(), "");
    EXPECT_EQ(holder.Code(), 0);
}

} // namespace
