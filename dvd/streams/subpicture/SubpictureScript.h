// The subpicture command script writer: display entries of a stream's parameters to script text and its byte
// size.
#pragma once

#include <cstdint>
#include <list>
#include <ostream>
#include <string>
#include <vector>

namespace Stream {
class SPUParamsEditorBase;
class DataEditor;
} // namespace Stream

// One display-control sequence of the script: its start delay (units of 1024/90000 s) and its lines.
class SPCommand {
public:
    explicit SPCommand(int32_t delayUnits) : delay(delayUnits) {}
    virtual ~SPCommand() = default;

    int32_t delay;
    std::vector<std::string> lines;
};

// Writes the display entries of a subpicture's parameters ("SPUTracks" "Data" entries) as a command
// script, one sequence per entry sorted by start delay (stable: equal delays keep stored order), and
// counts the bytes the compiled sequence table will take. The whole work happens in the constructor;
// the caller then reads CommandAreaSize and ErrorFlag. Not reentrant: one assembly at a time.
//
// Errors: a display area taller or wider than the coded picture, or starting on an odd line, raises
// KV_X 'DVer' -1 (texts below) and writes nothing to the script. A standard runtime error during the
// assembly is printed to standard output as "   Error: %s\n" and sets the error flag to -1.
class MetaAssembler {
public:
    // `ntsc`: the parameters' "Video_Format" is 2 (29.97 frames/s), else 25 frames/s. `pixelData`
    // holds the coded pixels ("PXD_Size" bytes, not owned; may be null when no entry has an image
    // offset with a non-zero "topLine").
    MetaAssembler(Stream::SPUParamsEditorBase& params, std::ostream& script, bool ntsc,
                  const uint8_t* pixelData);
    MetaAssembler(const MetaAssembler&) = delete;
    MetaAssembler& operator=(const MetaAssembler&) = delete;
    virtual ~MetaAssembler();

    // Bytes of the binary sequence table the script compiles to.
    int32_t CommandAreaSize() const noexcept { return commandAreaSize_; }
    // 0, or -1 when a runtime error stopped the assembly.
    int32_t ErrorFlag() const noexcept { return errorFlag_; }

    // Start delay of a sequence at `seconds`: frames = seconds x rate + 0.5 truncated (as unsigned
    // 32-bit), then frames / 1024 x 3003 (NTSC) or frames / 64 x 225 (PAL), truncated toward zero.
    static int32_t DelayFor(double seconds, bool ntsc);

private:
    enum class Position { Alone, First, Middle, Last };

    void Assemble(Stream::SPUParamsEditorBase& params, bool ntsc);
    void AddEntry(Stream::DataEditor& entry, bool ntsc);
    void AddCommand(SPCommand& sequence, Position position, const char* comment, const std::string& line,
                    int32_t tableSize);

    std::ostream* script_;
    std::list<SPCommand> sequences_;
    int32_t commandAreaSize_ = 0;
    int32_t lineWidth_ = 0;
    int32_t errorFlag_ = 0;
    uint32_t pixelHeight_ = 0;
    uint32_t pixelWidth_ = 0;
    uint32_t pixelSize_ = 0;
    uint32_t areaLeft_ = 0, areaRight_ = 0, areaTop_ = 0, areaBottom_ = 0;
    uint32_t imageOffset_ = 0;
    uint32_t colorE1_ = 0, colorE2_ = 0, colorPat_ = 0, colorBack_ = 0;
    uint32_t contrastE1_ = 0, contrastE2_ = 0, contrastPat_ = 0, contrastBack_ = 0;
    const uint8_t* pixelData_ = nullptr;
    uint32_t topFieldOffset_ = 0;
    uint32_t bottomFieldOffset_ = 0;
};
