// libFuzzer target of the binary tree reader: any bytes must give a tree, null, a KV_X or the coder's
// "Code has an error state."; any other exception, crash or hang is a finding. A tree read must write
// (the writer refuses nothing the reader accepts), and the file written must read back to a tree that
// writes the very same bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/formats/TreeBinary.h"

namespace {

std::vector<uint8_t> Write(const AVTreeBase& root) {
    MemoryStream out;
    WriteAVTreeBinary(out, root);
    return out.Data();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemoryStream in(std::vector<uint8_t>(data, data + size));
    NodePtr root;
    try {
        root = ReadAVTreeBinary(in);
    } catch (const KV_X&) {
        return 0;
    } catch (const std::runtime_error& e) {
        if (std::strcmp(e.what(), "Code has an error state.") == 0) return 0;
        throw;
    }
    if (!root) return 0;
    const std::vector<uint8_t> first = Write(*root);
    MemoryStream again(first);
    NodePtr back(ReadAVTreeBinary(again));
    if (!back) __builtin_trap();
    if (Write(*back) != first) __builtin_trap();
    return 0;
}
