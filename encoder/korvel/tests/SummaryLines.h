// A page summary's lines of one category as (label, value) pairs, for the page tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "encoder/korvel/PageBase.h"

namespace korvel_test {

using SummaryLines = std::vector<std::pair<std::string, std::string>>;

inline SummaryLines LinesOf(const korvel::CSummary& summary, size_t category) {
    SummaryLines lines;
    for (size_t i = 0; i < summary.GetItemCount(category); ++i) {
        const char* label = nullptr;
        const char* value = nullptr;
        summary.GetItem(category, i, &label, &value);
        lines.emplace_back(label, value);
    }
    return lines;
}

} // namespace korvel_test
