// The subpicture command script compiler: script text to the binary display-control sequence table.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <sstream>
#include <vector>

#include "dvd/ifo/SubpictureCommands.h"

class CommandList;

// Nine numbers of one pixel control: the change column, then the eight colour and contrast values.
class PixelControl {
public:
    int32_t values[9] = {};
};

class PixelControlList {
public:
    std::vector<PixelControl> controls;
};

// One line entry of a colour and contrast change: first line, a second number (read, not used), last
// line, and its pixel controls (absent when the entry has none).
class PixelControlData {
public:
    int32_t startLine = 0;
    int32_t unused = 0;
    int32_t endLine = 0;
    std::unique_ptr<PixelControlList> pixels;
};

class PXCDList {
public:
    std::vector<PixelControlData> entries;
};

// One display command of a sequence. Kinds: 0 FSTA_DSP, 1 STA_DSP, 2 STP_DSP, 3 SET_COLOR, 4 SET_CONTR,
// 5 SET_DAREA, 6 SET_DSPXA, 7 CHG_COLCON.
class Command {
public:
    Command(int32_t kind, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0, int32_t a4 = 0)
        : kind_(kind), args_{a1, a2, a3, a4} {}
    virtual ~Command() = default;

    // Writes the command's bytes through the command list's reusable records.
    virtual void Write(std::ostream& output, CommandList& list);
    // Bytes Write produces: 1, 3, 7, 5, or the filled colour and contrast change's byte count.
    virtual uint32_t GetSize(CommandList& list);

    int32_t Kind() const noexcept { return kind_; }
    PXCDList& Lines() { return lines_; }

private:
    // Fills the list's CHG_COLCON record from the line entries and answers its byte count; the size
    // field then holds that count less one and line entries without pixel controls hold the end code.
    uint32_t FillColourChange(CommandList& list);

    int32_t kind_;
    int32_t args_[4];
    PXCDList lines_;
};

// The engine's one command list (SubpictureCommandList): the records used to write commands, the
// commands collected for the sequence being read, and the sequence written one step late so that the
// last one can point at itself. One compile at a time in the whole engine.
class CommandList {
public:
    CommandList();
    CommandList(const CommandList&) = delete;
    CommandList& operator=(const CommandList&) = delete;
    virtual ~CommandList();

    // Flushes the pending sequence to the output, then builds the next one in the sequence buffer:
    // start time (16 bits), address of the next sequence, the collected commands, the end code.
    virtual void WriteSequence(int32_t startTime);
    // Writes the pending sequence with its next-sequence address pointing at itself.
    virtual void Finish();

    // Starts a compile: output, running address; drops anything a refused compile left behind.
    void Begin(std::ostream& output, uint16_t startAddress);
    // Drops the pending sequence and the collected commands (a refused script).
    void Abandon();
    void Add(std::unique_ptr<Command> command) { commands_.push_back(std::move(command)); }

    FSTA_DSP forcedStart;
    STA_DSP start;
    STP_DSP stop;
    SET_COLOR color;
    SET_CONTR contrast;
    SET_DAREA area;
    SET_DSPXA addresses;
    CHG_COLCON change;
    CMD_END end;

private:
    std::vector<std::unique_ptr<Command>> commands_;
    uint16_t runningAddress_ = 0;
    std::unique_ptr<std::ostringstream> sequence_;
    bool pending_ = false;
    uint16_t lastAddress_ = 0;
    std::ostream* output_ = nullptr;
};

// The engine-wide command list, made on first use and deleted at unload.
CommandList& GetSubpictureCommandList();

// Compiles `input` into the sequence table on `output`, the table starting at `startAddress` within
// the subpicture unit (pixel data size + 4). Answers 0 when the script was accepted, 1 when refused:
// then "syntax error, near line N" (or "pcyacc internal stack overflow, near line N" when the parse
// would need more than 200 states) goes to standard error without a line end; sequences finished
// before the error stay on the output, the rest is dropped. Not reentrant.
int CompileSubpictureScript(std::istream& input, std::ostream& output, uint16_t startAddress);
