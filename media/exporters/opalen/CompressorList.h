// The video compressors Opalen's settings page offers: those of the system's video compressor
// category, without the system DV encoder and the handlers that cannot write the host's frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace opalen {

// One compressor: its display name and its handler's code (first character in the most significant byte).
struct CompressorEntry {
    std::string name;
    uint32_t code = 0;
};

class CompressorList {
public:
    static constexpr size_t kMostEntries = 260;

    // Fills the list from the system device enumerator (COM initialised on the calling thread): devices
    // lacking a name, handler or class id are skipped, and so are the system DV encoder and the
    // handlers "m263", "i420", "m261" and "kxwq"; the first kMostEntries are kept. False when the
    // enumerator cannot be made or a text does not convert to the ANSI code page.
    bool Enumerate();
    const std::vector<CompressorEntry>& Entries() const { return entries_; }

private:
    std::vector<CompressorEntry> entries_;
};

// The code of a handler: its first four characters, the first in the most significant byte (spaces
// where it is shorter).
uint32_t HandlerCode(const std::string& handler);

} // namespace opalen
