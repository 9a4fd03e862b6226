// The process-wide name-number table, ordered by unsigned 16-bit units.
#include "title/fonts/tirrel/NameNumbers.h"

#include <map>
#include <string>

namespace tirrel {
namespace {

struct NameTable {
    std::map<std::u16string, uint32_t, std::less<>> numbers;
};

NameTable& Names() {
    static NameTable table; // outlives every catalog, to the library's end
    return table;
}

} // namespace

uint32_t NameNumber(std::u16string_view name) {
    NameTable& table = Names();
    auto found = table.numbers.find(name);
    if (found != table.numbers.end()) return found->second;
    const auto number = static_cast<uint32_t>(table.numbers.size() + 1);
    table.numbers.emplace(std::u16string(name), number);
    return number;
}

uint32_t FindNameNumber(std::u16string_view name) {
    const NameTable& table = Names();
    auto found = table.numbers.find(name);
    return found == table.numbers.end() ? 0 : found->second;
}

} // namespace tirrel
