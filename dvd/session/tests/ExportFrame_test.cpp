// The export frame: which code and text each kind of exception leaves in the last-error holder.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "dvd/files/FileError.h"
#include "dvd/operations/compilation/PGCError.h"
#include "dvd/session/engine/DRMessageFunc.h"
#include "dvd/session/engine/ExportFrame.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/editors/EditorErrors.h"

namespace {

using DR_UTILITIES::LastError;
using DR_UTILITIES::RunStatusFramed;

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

struct FrameCase {
    const char* name;
    std::function<void()> body;
    int32_t code;
    std::string text; // the whole stored text, when `exact`
    bool exact;       // else `text` is how the stored text ends
};

// Without message files every high-level message is the finder's "Unknown error".
TEST(ExportFrame, EachExceptionKindStoresItsCodeAndText) {
    const std::string prefix = "Could not complete the last command because:  ";
    const FrameCase cases[] = {
        {"success", [] {}, 0, "", true},
        {"bad_alloc", [] { throw std::bad_alloc(); }, -1, "Unknown error", true},
        {"length_error", [] { throw std::length_error("too long"); }, -1, "Unknown error too long", true},
        {"pgc_error", [] { throw pgc_error("bad chain", -31005, PGCInfo(40500000, "R", "N")); }, -31005,
         "PGC Info:  name = N, ref = R, time = 1.5", false},
        {"FileError with path and position", [] { throw FileError(-16019, std::string("/d/f.vob"), 12, 0); },
         -16019, " File: /d/f.vob Position:12", false},
        {"FileError position above 32 bits", [] { throw FileError(-16019, std::string(), 0, 1); }, -16019,
         " Position:4294967296", false},
        {"KV_X", [] { throw KV_X(kDomainDVD, -37011, "Invalid button number specified"); }, -37011, "",
         false},
        {"user cancel", [] { throw KV_X(kDomainDVD, DR_UTILITIES::kUserCancelCode, "cancel"); }, 0, "", true},
        {"NamedItemNotFound", [] { throw NamedItemNotFound("Chapter"); }, -1,
         prefix + NamedItemNotFound("Chapter").what(), true},
        {"range_error", [] { throw std::range_error("out of range"); }, -1, prefix + "out of range", true},
        {"anything else", [] { throw 42; }, -1, prefix + "Unknown error", true},
    };
    for (const FrameCase& row : cases) {
        SCOPED_TRACE(row.name);
        LastError().Set("left over", 99);
        EXPECT_EQ(RunStatusFramed(row.body), row.code);
        EXPECT_EQ(LastError().Code(), row.code);
        if (row.exact) {
            EXPECT_EQ(LastError().Message(), row.text);
        } else {
            EXPECT_TRUE(EndsWith(LastError().Message(), row.text)) << LastError().Message();
        }
    }
}

TEST(ExportFrame, FileErrorWithoutPathOrPositionAddsNothing) {
    RunStatusFramed([] { throw FileError(-16019, std::string()); });
    EXPECT_EQ(LastError().Code(), -16019);
    EXPECT_EQ(LastError().Message().find(" File: "), std::string::npos);
    EXPECT_EQ(LastError().Message().find(" Position:"), std::string::npos);
    EXPECT_FALSE(LastError().Message().empty());
}

TEST(ExportFrame, EngineErrorTextNamesItsMessage) {
    RunStatusFramed([] { throw KV_X(kDomainDVD, -37011, "Invalid button number specified"); });
    EXPECT_NE(LastError().Message().find("Invalid button number specified"), std::string::npos)
        << LastError().Message();
    LastError().Reset();
}

} // namespace
