// libFuzzer target of the selection's XML form as the clipboard hands it back: the input is parsed
// into a value record; a record that reads is written again, and that document must read back to a
// record the writer turns into the same bytes. No input may crash, hang or expand an entity.
#include <xercesc/util/PlatformUtils.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "title/editing/LayoutStateSelection.h"

using Lumaret::SelectionSnapshot;
using Lumaret::Implementation::LayoutStateSelection;

namespace {

std::vector<uint8_t> Written(const SelectionSnapshot& record) {
    std::vector<char16_t> units;
    LayoutStateSelection::WriteXmlPrologue(&units);
    LayoutStateSelection::WriteXml(&units, record);
    std::vector<uint8_t> bytes;
    for (const char16_t u : units) {
        bytes.push_back(uint8_t(u & 0xFF));
        bytes.push_back(uint8_t(u >> 8));
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    xercesc::XMLPlatformUtils::Initialize();
    std::atexit([] { xercesc::XMLPlatformUtils::Terminate(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SelectionSnapshot record;
    if (!LayoutStateSelection::ParseXml(&record, data, size)) return 0;
    const std::vector<uint8_t> bytes = Written(record);
    SelectionSnapshot again;
    if (!LayoutStateSelection::ParseXml(&again, bytes.data(), bytes.size())) std::abort();
    if (Written(again) != bytes) std::abort();
    return 0;
}
