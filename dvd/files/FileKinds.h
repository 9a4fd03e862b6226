// Process-wide table of file kinds: what a file dialog offers for a kind index.
#pragma once

#include <cstdint>
#include <string>

// One kind of file: the dialogs show the display text as a filter's name and use the pattern, in
// the Windows filter form ("*.tif;*.tiff"), to pick the entries shown.
struct FileKind {
    std::string displayText;
    std::string pattern;
    uint32_t value = 0; // the kind's 32-bit value (a four-character code or a number)
};

// The file-system layer fills the table at start-up; the file choosers read it. Entries are copied
// in and out under one lock, so any thread may use the table at any time.
class FileKindTable {
public:
    FileKindTable() = delete;

    // Stores `entry` for `kind`, replacing an earlier entry. Any index is accepted.
    static void Set(int32_t kind, const FileKind& entry);
    // The entry of `kind`; an index without one throws KV_X ('KVer' 1).
    static FileKind Get(int32_t kind);
    // Forgets every entry (the layer's shutdown, and tests).
    static void Clear();
};
