// libFuzzer target of the tag-tree chunk file: any bytes, opened read-only, must give a refused open
// or a tree whose every listed value reads to a result or a default, with no value larger than the
// file (readers allocate what the store reports); opened writable, a value set on
// the root and the close (which may compact the file) must not crash, and the file left behind must
// open again or be refused cleanly.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <unistd.h>

#include "video/panzoom/importer/chunk/ChunkFile.h"
#include "video/panzoom/importer/chunk/FxNode.h"
#include "video/panzoom/importer/chunk/FxTag.h"

namespace {

using namespace panzoom;

uint32_t Le32(const std::vector<uint8_t>& block, size_t at) {
    return uint32_t{block[at]} | uint32_t{block[at + 1]} << 8 | uint32_t{block[at + 2]} << 16 |
           uint32_t{block[at + 3]} << 24;
}

// Visits the tree below the root without recursion, each slot by its id, and each node once: a
// directory may list one child in many slots, and a walk down every path of such a file would take
// time exponential in its depth (the importer's readers open named values a fixed few levels down).
void Walk(CChunkStore& store, size_t fileSize) {
    CFxNode* root = store.OpenNode(0);
    if (root == nullptr) {
        return;
    }
    std::set<int32_t> visited = {root->Index()};
    std::vector<std::pair<CFxNode*, int>> pending = {{root, 0}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        const std::vector<uint8_t> block = node->Directory();
        for (int32_t slot = 0; slot < node->SlotCount(); ++slot) {
            char name[16];
            std::snprintf(name, sizeof name, "#%x",
                          static_cast<unsigned>(Le32(block, 12 + 12 * size_t(slot) + 4)));
            const int32_t entry = node->FindValue(name);
            char text[32];
            node->GetString(entry, text, sizeof text, "d");
            node->GetInt(entry, 0);
            node->GetDouble(entry, 0);
            uint8_t bytes[64];
            node->GetValue(entry, kChunkBinary, bytes, sizeof bytes);
            if (node->ValueSize(entry) > fileSize) {
                __builtin_trap(); // a size the file does not hold
            }
            if (depth < 32) {
                if (CFxNode* child = node->OpenChild(name, true)) {
                    if (visited.insert(child->Index()).second) {
                        pending.emplace_back(child, depth + 1);
                    } else {
                        child->Release();
                    }
                }
            }
        }
        node->FindValue("Title");
        node->Release();
    }
}

bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool ok = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

// The scratch files live in memory where the machine has a tmpfs: each input writes, compacts and
// removes a file, and on a disk busy with write-back a single unlink has stalled for longer than
// the per-input time limit.
const std::string& ScratchStem() {
    static const std::string stem = [] {
        const char* folder = access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : "/tmp";
        return std::string(folder) + "/chunk_file_fuzz-" + std::to_string(getpid());
    }();
    return stem;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = ScratchStem() + ".vzp";
    if (!WriteFile(path, data, size)) {
        return 0;
    }
    {
        CChunkFile file;
        if (file.Open(path.c_str(), 0)) {
            Walk(file, size);
        }
    }
    {
        CChunkFile file;
        if (file.Open(path.c_str(), kChunkOpenWrite)) {
            CFxTag root(file.OpenNode(0));
            root.SetString("Title", "a longer title than before");
            std::unique_ptr<IFxTag> sub = root.OpenTag("Sub");
            if (sub != nullptr) {
                sub->SetInt("PosX", 3);
            }
        }
    }
    {
        CChunkFile file;
        if (file.Open(path.c_str(), 0)) {
            std::error_code unknown;
            const uintmax_t written = std::filesystem::file_size(path, unknown);
            Walk(file, unknown ? SIZE_MAX : static_cast<size_t>(written));
        }
    }
    std::remove(path.c_str());
    std::remove((ScratchStem() + ".BAK").c_str());
    return 0;
}
