// The pass statistics stream: numbered files behind aux requests, removed when the passes end.
#include "encoder/gildane/streams/StatisticsStream.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "outside/vivezudadev/BufStream.h"
#include "outside/win32/CRuntime.h"
#include "outside/win32/files/Files.h"

namespace gildane {

using vivezudadev::bufstream;

namespace {

constexpr size_t kBaseCapacity = 256;

// The stream record and its private state in one block from the C runtime.
struct StatisticsBlock {
    bufstream stream;
    // Receives the requests this stream does not handle; never set, so always null.
    bufstream* chained;
    uint32_t words[kStatsFiles];
    std::FILE* files[kStatsFiles];
    char base[kBaseCapacity];
    uint32_t removeOnFinish;
};

StatisticsBlock* BlockOf(bufstream* stream) {
    return stream == nullptr ? nullptr : static_cast<StatisticsBlock*>(stream->state);
}

void FileName(const StatisticsBlock& block, uint32_t index, char (&name)[kBaseCapacity + 16]) {
    std::snprintf(name, sizeof name, "%s.md%d", block.base, int(index));
}

int32_t Open(StatisticsBlock& block, uint32_t index, const char* mode) {
    if (block.files[index] != nullptr) return -1;
    char name[kBaseCapacity + 16];
    FileName(block, index, name);
    block.files[index] = win32::OpenFileA(name, mode);
    if (block.files[index] == nullptr) return -1;
    block.words[index] = 0;
    return 0;
}

int32_t StatisticsAux(bufstream* stream, uint32_t index, uint32_t id, void* record, uint32_t recordSize) {
    StatisticsBlock* block = BlockOf(stream);
    if (block == nullptr || index >= kStatsFiles) return -1;
    std::FILE*& file = block->files[index];
    const size_t size = recordSize & 0xFF;
    switch (id) {
    case kStatsOpenWrite:
        return Open(*block, index, "wb");
    case kStatsOpenRead:
        return Open(*block, index, "rb");
    case kStatsClose:
        if (file != nullptr) std::fclose(file);
        file = nullptr;
        block->words[index] = 0;
        return 0;
    case kStatsWrite:
        if (file == nullptr || record == nullptr || size == 0) return -1;
        return std::fwrite(record, size, 1, file) == 1 ? 0 : -1;
    case kStatsRead:
        if (file == nullptr || record == nullptr || size == 0) return -1;
        return std::fread(record, size, 1, file) == 1 ? 0 : -1;
    case kStatsRewind:
        if (file == nullptr) return -1;
        std::rewind(file);
        return 0;
    case kStatsRemove: {
        if (file != nullptr) return -1;
        char name[kBaseCapacity + 16];
        FileName(*block, index, name);
        (void)win32::DeleteFileA(name);
        block->removeOnFinish = 1;
        return 0;
    }
    case kStatsRemoveWhenDone:
        block->removeOnFinish = 1;
        return 0;
    default:
        if (block->chained == nullptr || block->chained->aux_info == nullptr) return -1;
        return block->chained->aux_info(block->chained, index, id, record, recordSize);
    }
}

void Finish(bufstream* stream) {
    StatisticsBlock* block = BlockOf(stream);
    if (block == nullptr) return;
    for (uint32_t index = 0; index < kStatsFiles; ++index) {
        if (block->files[index] != nullptr) StatisticsAux(stream, index, kStatsClose, nullptr, 0);
        if (block->removeOnFinish != 0) StatisticsAux(stream, index, kStatsRemove, nullptr, 0);
    }
}

void StatisticsDone(bufstream* stream, int32_t abort) {
    Finish(stream);
    StatisticsBlock* block = BlockOf(stream);
    if (block != nullptr && block->chained != nullptr && block->chained->close != nullptr)
        block->chained->close(block->chained, abort);
}

void StatisticsFree(bufstream* stream) {
    Finish(stream);
    StatisticsBlock* block = BlockOf(stream);
    if (block == nullptr) return;
    if (block->chained != nullptr && block->chained->destroy != nullptr)
        block->chained->destroy(block->chained);
    std::free(block);
}

} // namespace

bufstream* CreateStatisticsStream(const char* basePath) {
    if (basePath == nullptr) return nullptr;
    const size_t length = strnlen(basePath, kBaseCapacity);
    if (length == 0 || length >= kBaseCapacity) return nullptr;
    auto* block = static_cast<StatisticsBlock*>(std::calloc(1, sizeof(StatisticsBlock)));
    if (block == nullptr) return nullptr;
    std::memcpy(block->base, basePath, length + 1);
    block->stream.aux_info = &StatisticsAux;
    block->stream.close = &StatisticsDone;
    block->stream.destroy = &StatisticsFree;
    block->stream.state = block;
    return &block->stream;
}

} // namespace gildane
