// libFuzzer target of the tree text parser: any bytes must give a tree or a parse error.
// A parse error is a std::runtime_error; any other exception, crash or hang is a finding. A tree read is
// written again; when that text reads back, writing it once more must give the same bytes.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>

#include "dvd/tree/AVTree.h"
#include "dvd/tree/formats/TreeText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    NodePtr root;
    try {
        root = ParseAVTreeText(in);
    } catch (const std::runtime_error&) {
        return 0;
    }
    std::ostringstream first;
    first << *root;
    // Non-finite floats are written as "inf", "-inf" or "nan", which the text form cannot carry back:
    // the parser refuses "inf" and reads "-inf" as a bare "-" (0). Only finite trees must round-trip.
    if (first.str().find("inf") != std::string::npos || first.str().find("nan") != std::string::npos)
        return 0;
    std::istringstream again(first.str());
    NodePtr back;
    try {
        back = ParseAVTreeText(again);
    } catch (const std::runtime_error&) {
        return 0;
    }
    std::ostringstream second;
    second << *back;
    if (second.str() != first.str()) __builtin_trap();
    return 0;
}
