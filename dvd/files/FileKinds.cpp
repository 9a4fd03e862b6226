// Process-wide table of file kinds, kept in a map under one lock.
#include "dvd/files/FileKinds.h"

#include <map>
#include <mutex>

#include "dvd/tree/diagnostics/KV_X.h"

namespace {

struct Table {
    std::mutex lock;
    std::map<int32_t, FileKind> entries;
};

// Made on first use, so that start-up code of other files may fill it in any order.
Table& TheTable() {
    static Table table;
    return table;
}

} // namespace

void FileKindTable::Set(int32_t kind, const FileKind& entry) {
    Table& table = TheTable();
    const std::lock_guard<std::mutex> hold(table.lock);
    table.entries[kind] = entry;
}

FileKind FileKindTable::Get(int32_t kind) {
    Table& table = TheTable();
    const std::lock_guard<std::mutex> hold(table.lock);
    const auto found = table.entries.find(kind);
    if (found == table.entries.end()) ThrowKVErr(kErrOutOfMemory); // 'KVer' 1: no such entry
    return found->second;
}

void FileKindTable::Clear() {
    Table& table = TheTable();
    const std::lock_guard<std::mutex> hold(table.lock);
    table.entries.clear();
}
