// Tests of the attribute codes against the documented code tables (tests/data/attribute_codes.tsv).
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/planning/AttributeCodes.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Checks the attribute code functions row by row against a tab-separated table, then on a few
// calls written out in code. The loader turns each table line into one of these records, the
// dispatcher calls the function the record names, and the table test compares either the returned
// code or the thrown KV_X. A record holds one expectation: code counts when isError is false,
// error when it is true.
struct AttributeCodesRow {
    std::string function;
    std::vector<uint32_t> args;
    bool isError = false;
    uint32_t code = 0;
    std::string error;
    std::string line;
};

// A file that can't be opened yields no rows rather than an error; the row minimum in the table
// test catches that.
std::vector<AttributeCodesRow> AttributeCodesRows() {
    std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/dvd/planning/tests/data/attribute_codes.tsv");
    std::vector<AttributeCodesRow> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::vector<std::string> cells;
        std::string cell;
        while (std::getline(fields, cell, '\t')) cells.push_back(cell);
        AttributeCodesRow row;
        row.line = line;
        row.function = cells.at(0);
        // The cells between the name and the expectation are decimal arguments, and "-" marks an
        // unused column: cells "VideoAspectCode", "0", "2", "-", "0" give args {0, 2}.
        for (std::size_t i = 1; i + 1 < cells.size(); ++i)
            if (cells[i] != "-") row.args.push_back(static_cast<uint32_t>(std::stoul(cells[i])));
        const std::string& expected = cells.back();
        if (expected.rfind("error:", 0) == 0) {
            row.isError = true;
            row.error = expected.substr(6);
        } else {
            row.code = static_cast<uint32_t>(std::stoul(expected));
        }
        rows.push_back(row);
    }
    return rows;
}

// Too few arguments make at() throw std::out_of_range, which the KV_X handler doesn't catch. An
// unknown name records a failure, so returning 0 can't pass for a match.
uint32_t AttributeCodesCall(const AttributeCodesRow& row) {
    const auto& a = row.args;
    if (row.function == "VideoAspectFlag") return VideoAspectFlag(a.at(0));
    if (row.function == "VideoAspectCode") return VideoAspectCode(a.at(0), a.at(1));
    if (row.function == "VideoStandardCode") return VideoStandardCode(a.at(0));
    if (row.function == "VideoResolutionCode") return VideoResolutionCode(a.at(0), a.at(1), a.at(2), a.at(3));
    if (row.function == "AudioQuantizationCode") return AudioQuantizationCode(a.at(0));
    ADD_FAILURE() << "unknown function in " << row.line;
    return 0;
}

TEST(AttributeCodes, EveryDocumentedRow) {
    const auto rows = AttributeCodesRows();
    ASSERT_GE(rows.size(), 100u);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        if (!row.isError) {
            EXPECT_EQ(AttributeCodesCall(row), row.code);
            continue;
        }
        try {
            AttributeCodesCall(row);
            ADD_FAILURE() << "no error";
        } catch (const KV_X& e) {
            EXPECT_EQ(e.GetDomain(), kDomainDVD);
            EXPECT_EQ(e.GetError(), -1);
            EXPECT_EQ(std::string(e.what()), row.error);
        }
    }
}

TEST(AttributeCodes, NamedCases) {
    EXPECT_EQ(VideoResolutionCode(704, 576, 1, 0), 1u);
    EXPECT_EQ(VideoResolutionCode(704, 576, 2, 1), 7u);
    EXPECT_EQ(VideoAspectCode(0, 2), 0u);
    EXPECT_EQ(AudioQuantizationCode(32), 15u);
    // The same size and third argument gave 7 above; only the last argument, 0 instead of 1, makes
    // it an error.
    try {
        VideoResolutionCode(704, 576, 2, 0);
        ADD_FAILURE() << "no error";
    } catch (const KV_X& e) {
        EXPECT_STREQ(e.what(), "Illegal picture resolution.");
    }
    EXPECT_THROW(VideoAspectCode(0, 0), KV_X);
    EXPECT_THROW(VideoStandardCode(0), KV_X);
}

} // namespace
