// The subpicture command script compiler: reader, parser and command list writing the sequence table.
#include "dvd/streams/subpicture/SubpictureCompiler.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/vocabulary/SubpictureKeys.h"

namespace {

// ---- Reader ---------------------------------------------------------------------------------------

enum class CompilerToken {
    // Next answers this at the end of the input and again on each later call, so a parser that
    // reads once too often still sees the end.
    End,
    Number,
    // A word that is no keyword. No grammar rule accepts this token, so such a word always ends in
    // a syntax error.
    Identifier,
    CmdStart,
    CmdEnd,
    ForcedStart,
    Start,
    Stop,
    SetColor,
    SetContrast,
    SetArea,
    SetAddresses,
    ColourChange,
    // Any other single character. The reader does not judge it; the parser compares it with the
    // bracket or comma it expects.
    Char
};

// Longest word, in characters, that is still compared with the keywords.
constexpr std::size_t kCompilerWordLimit = 1025;
// The parse stack holds at most this many states, the start state included.
constexpr int kCompilerMaxStates = 200;

struct CompilerKeyword {
    const char* word;
    CompilerToken token;
};
constexpr CompilerKeyword kCompilerKeywords[] = {
    {"CMD_START", CompilerToken::CmdStart},     {"CMD_END", CompilerToken::CmdEnd},
    {"FSTA_DSP", CompilerToken::ForcedStart},   {"STA_DSP", CompilerToken::Start},
    {"STP_DSP", CompilerToken::Stop},           {"SET_COLOR", CompilerToken::SetColor},
    {"SET_CONTR", CompilerToken::SetContrast},  {"SET_DAREA", CompilerToken::SetArea},
    {"SET_DSPXA", CompilerToken::SetAddresses}, {"CHG_COLCON", CompilerToken::ColourChange},
};

// Turns the script into tokens, one ahead of the parser. Next overwrites the public fields, so the
// parser must copy a number before it reads on. White space and comments never reach the parser.
class CompilerReader {
public:
    explicit CompilerReader(std::istream& input) : input_(input) {}

    CompilerToken kind = CompilerToken::End;
    // Set only when the token is a Number; after other tokens it still holds the previous number.
    int32_t number = 0;
    char character = 0;
    // The line reached by reading, not the start of the current command. The error message prints
    // it, so it names the place of the last token read.
    int line = 1;

    void Next() {
        for (;;) {
            const int c = input_.get();
            if (c == EOF) {
                kind = CompilerToken::End;
                return;
            }
            if (c == '\n') {
                ++line;
                continue;
            }
            if (std::isspace(c)) continue;
            // A slash counts as a comment only with the right character directly behind it; a lone
            // slash falls through to Char, which no grammar rule accepts.
            if (c == '#' || (c == '/' && input_.peek() == '/')) {
                SkipToLineEnd();
                continue;
            }
            if (c == '/' && input_.peek() == '*') {
                input_.get();
                SkipBlockComment();
                continue;
            }
            if (std::isdigit(c)) {
                number = static_cast<int32_t>(ReadDigits(static_cast<uint32_t>(c - '0')));
                kind = CompilerToken::Number;
                return;
            }
            if (c == '-') {
                // The digits must follow the minus sign directly. A minus sign without them is a
                // Number of value 0, so "- 5" reads as two numbers, 0 and 5.
                const uint32_t magnitude = std::isdigit(input_.peek()) ? ReadDigits(0) : 0;
                // Negating in unsigned arithmetic avoids signed overflow: "-5" gives 0xFFFFFFFB,
                // which is stored as -5, and "-2147483648" also comes out exact.
                number = static_cast<int32_t>(0u - magnitude);
                kind = CompilerToken::Number;
                return;
            }
            if (std::isalpha(c)) {
                ReadWord(static_cast<char>(c));
                return;
            }
            kind = CompilerToken::Char;
            character = static_cast<char>(c);
            return;
        }
    }

private:
    // A line comment ends before its line end, which is counted as any other.
    void SkipToLineEnd() {
        while (input_.peek() != EOF && input_.peek() != '\n') input_.get();
    }
    // Line ends inside a block comment are not counted. An unclosed comment runs to the end.
    void SkipBlockComment() {
        // Holds the character before the current one. Starting at 0 means that a star has to be
        // read inside the comment before a slash can close it.
        int previous = 0;
        for (int c = input_.get(); c != EOF; c = input_.get()) {
            if (previous == '*' && c == '/') return;
            previous = c;
        }
    }
    // Decimal digits; the value wraps modulo 2^32.
    uint32_t ReadDigits(uint32_t value) {
        while (std::isdigit(input_.peek())) value = value * 10u + static_cast<uint32_t>(input_.get() - '0');
        return value;
    }
    void ReadWord(char first) {
        std::string word(1, first);
        while (input_.peek() != EOF && (std::isalnum(input_.peek()) || input_.peek() == '_')) {
            const char c = static_cast<char>(input_.get());
            // A word longer than the limit is cut there; what follows is another word, and neither
            // piece can be a keyword.
            if (word.size() < kCompilerWordLimit)
                word.push_back(c);
            else
                word.assign(kCompilerWordLimit + 1, 'x');
        }
        kind = CompilerToken::Identifier;
        // An over-long word was replaced by filler one character longer than the limit, so the
        // length alone tells it apart and it stays an Identifier.
        if (word.size() > kCompilerWordLimit) return;
        for (const CompilerKeyword& keyword : kCompilerKeywords)
            if (word == keyword.word) kind = keyword.token;
    }

    std::istream& input_;
};

// ---- Parser ---------------------------------------------------------------------------------------
// A hand-written parser for the script grammar. It runs the same actions in the same order as a
// table-driven LALR(1) parser of that grammar (a sequence is written when its CMD_END is read, before
// the next token) and counts the states such a parser would hold, refusing a script that needs more
// than 200. Lists are read in loops: nothing recurses with the input.

struct CompilerStop {
    // Thrown from anywhere in the parser and caught in CompileSubpictureScript. The message is a
    // string literal, so the pointer stays valid while the stack unwinds.
    const char* message;
};

// Recursive-descent parser that fills the command list while it reads. Errors leave through
// CompilerStop, so no method returns a status, and what was collected up to then stays in the list
// until Abandon drops it.
class CompilerParser {
public:
    CompilerParser(CompilerReader& reader, CommandList& list) : in_(reader), list_(list) {}

    void Run() {
        in_.Next();
        bool haveScript = false;
        for (;;) {
            // The sequences already read count as one state together, so the number of sequences
            // in a script does not bring it closer to the limit.
            depth_ = 1 + (haveScript ? 1 : 0);
            // Called before any test for the end, so a script without a single sequence is refused
            // as a syntax error.
            ParseSequence();
            haveScript = true;
            in_.Next();
            if (in_.kind == CompilerToken::End) {
                // The last sequence is held back until here, because only now is it known that no
                // other follows.
                list_.Finish();
                return;
            }
        }
    }

private:
    [[noreturn]] static void Refuse() { throw CompilerStop{"syntax error"}; }
    void Shift() {
        // The limit itself is allowed: the 200th state passes and the 201st throws.
        if (++depth_ > kCompilerMaxStates) throw CompilerStop{"pcyacc internal stack overflow"};
    }
    // Accepts the current token when it is of `kind`, then reads the next one.
    void Take(CompilerToken kind) {
        // The kind is tested before the state is counted, and the state is counted before the next
        // token is read. A wrong token is therefore reported as a syntax error even at the limit,
        // and an overflow is reported with the line of the token that caused it.
        if (in_.kind != kind) Refuse();
        Shift();
        in_.Next();
    }
    void TakeChar(char c) {
        if (in_.kind != CompilerToken::Char || in_.character != c) Refuse();
        Shift();
        in_.Next();
    }
    int32_t TakeNumber() {
        if (in_.kind != CompilerToken::Number) Refuse();
        // Copied first, since Next may overwrite the field with the following number.
        const int32_t value = in_.number;
        Shift();
        in_.Next();
        return value;
    }
    // Numbers separated by commas between `open` and `close`, stored into `values`. The closing
    // character is accepted without reading past it.
    void TakeNumbers(char open, int32_t* values, int count, char close) {
        TakeChar(open);
        for (int i = 0; i < count; ++i) {
            if (i > 0) TakeChar(',');
            values[i] = TakeNumber();
        }
        // Not TakeChar, which would read on: each caller calls Next itself when it is ready for
        // the token after the closing character.
        if (in_.kind != CompilerToken::Char || in_.character != close) Refuse();
        Shift();
    }

    // "CMD_START" number command... "CMD_END"; the current token is the sequence's first.
    void ParseSequence() {
        Take(CompilerToken::CmdStart);
        if (in_.kind != CompilerToken::Number) Refuse();
        const int32_t startTime = in_.number;
        Shift();
        in_.Next();
        const int base = depth_;
        bool haveList = false;
        for (;;) {
            // Resets the count to the sequence's opening tokens plus one state for all commands so
            // far, so a long run of commands does not add up.
            depth_ = base + (haveList ? 1 : 0);
            // CMD_END counts only after at least one command. Directly after the start time it
            // goes to ParseCommand, which refuses it.
            if (haveList && in_.kind == CompilerToken::CmdEnd) {
                Shift();
                list_.WriteSequence(startTime);
                return;
            }
            // The list owns the command from here on and keeps script order, which is the order
            // the bytes are written in.
            list_.Add(ParseCommand());
            haveList = true;
            in_.Next();
        }
    }

    // One command; on return the current token is its last one.
    std::unique_ptr<Command> ParseCommand() {
        int32_t v[4] = {};
        // The number given to Command is both its kind and the code byte that Command::Write puts
        // out, 0 to 7, so the two places must change together.
        switch (in_.kind) {
        case CompilerToken::ForcedStart:
            Shift();
            return std::make_unique<Command>(0);
        case CompilerToken::Start:
            Shift();
            return std::make_unique<Command>(1);
        case CompilerToken::Stop:
            Shift();
            return std::make_unique<Command>(2);
        case CompilerToken::SetColor:
        case CompilerToken::SetContrast:
        case CompilerToken::SetArea: {
            const int32_t kind = in_.kind == CompilerToken::SetColor      ? 3
                                 : in_.kind == CompilerToken::SetContrast ? 4
                                                                          : 5;
            Shift();
            in_.Next();
            TakeNumbers('(', v, 4, ')');
            return std::make_unique<Command>(kind, v[0], v[1], v[2], v[3]);
        }
        case CompilerToken::SetAddresses:
            Shift();
            in_.Next();
            TakeNumbers('(', v, 2, ')');
            return std::make_unique<Command>(6, v[0], v[1]);
        case CompilerToken::ColourChange:
            return ParseColourChange();
        default:
            Refuse();
        }
    }

    // "CHG_COLCON" "(" line-entry ("," line-entry)... ")"; the lists are right-recursive in the
    // grammar, so every entry before the current one keeps two states (entry and comma).
    std::unique_ptr<Command> ParseColourChange() {
        auto command = std::make_unique<Command>(7);
        Shift();
        in_.Next();
        TakeChar('(');
        for (;;) {
            PixelControlData& entry = command->Lines().entries.emplace_back();
            const int entryBase = depth_;
            int32_t numbers[3] = {};
            TakeNumbers('<', numbers, 3, '>');
            entry.startLine = numbers[0];
            // Kept with the entry, but FillColourChange takes only the first and third numbers
            // into the record.
            entry.unused = numbers[1];
            entry.endLine = numbers[2];
            in_.Next();
            if (in_.kind == CompilerToken::Char && in_.character == '[') {
                Shift();
                in_.Next();
                // Created only when a bracket opens. A null pointer here is what later marks the
                // entry as the end code. An empty pair of brackets is refused, because the loop
                // demands a control first.
                entry.pixels = std::make_unique<PixelControlList>();
                for (;;) {
                    PixelControl& control = entry.pixels->controls.emplace_back();
                    TakeNumbers('{', control.values, 9, '}');
                    // A control is 19 tokens: two braces, nine numbers and eight commas. Taking
                    // off 18 leaves one, and the comma after it adds another, so each earlier
                    // control costs two states. In the first entry of a script's first command the
                    // count stands at 13 after the bracket, so the 85th control peaks at 13 + 168
                    // + 19 = 200 and an 86th would overflow.
                    depth_ -= 18; // the control's tokens reduce to one state
                    in_.Next();
                    if (in_.kind == CompilerToken::Char && in_.character == ',') {
                        Shift();
                        in_.Next();
                        continue;
                    }
                    break;
                }
                if (in_.kind != CompilerToken::Char || in_.character != ']') Refuse();
                Shift();
                in_.Next();
            }
            // Drops whatever the numbers and the control list added, however long the list was.
            // Only the entry and the comma behind it weigh on later entries.
            depth_ = entryBase + 1; // the entry reduces to one state
            if (in_.kind == CompilerToken::Char && in_.character == ',') {
                Shift();
                in_.Next();
                continue;
            }
            break;
        }
        if (in_.kind != CompilerToken::Char || in_.character != ')') Refuse();
        Shift();
        return command;
    }

    CompilerReader& in_;
    CommandList& list_;
    // Number of states held now. Shift raises it, and the loops set it back where a table-driven
    // parser would reduce.
    int depth_ = 1;
};

void CompilerDeleteList(CommandList* list) noexcept {
    delete list;
}

// Writes 16 bits with the high byte first whatever the machine's byte order: 0x1234 goes out as 12
// 34.
void CompilerPutPair(std::ostream& output, uint16_t value) {
    const char bytes[2] = {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
    output.write(bytes, 2);
}

} // namespace

// ---- Commands -------------------------------------------------------------------------------------

uint32_t Command::FillColourChange(CommandList& list) {
    CHG_COLCON& record = list.change;
    record.Clear();
    record.code.Set(7);
    record.entries.clear();
    // Sized in full before the loop, which hands out the addresses of entries; a later resize
    // could move them.
    record.entries.resize(lines_.entries.size());
    for (std::size_t i = 0; i < lines_.entries.size(); ++i) {
        const PixelControlData& line = lines_.entries[i];
        PXCD& entry = record.entries[i];
        uint8_t* none = nullptr;
        entry.Bind(&none, &record);
        entry.info.firstLine.Set(static_cast<uint32_t>(line.startLine));
        entry.info.lastLine.Set(static_cast<uint32_t>(line.endLine));
        const std::size_t controls = line.pixels ? line.pixels->controls.size() : 0;
        entry.controls.resize(controls);
        for (std::size_t j = 0; j < controls; ++j) {
            PX_CTLI& control = entry.controls[j];
            control.Bind(&none, &entry);
            const int32_t* v = line.pixels->controls[j].values;
            BSPAtom* fields[9] = {&control.column, &control.value1, &control.value2,
                                  &control.value3, &control.value4, &control.value5,
                                  &control.value6, &control.value7, &control.value8};
            for (int k = 0; k < 9; ++k) fields[k]->Set(static_cast<uint32_t>(v[k]));
        }
    }
    // The lay-out needs all fields and both list lengths in place, and its total is needed for the
    // size field, which is therefore set afterwards. The field holds one less than the total.
    const uint32_t bytes = record.Layout(0, &record);
    record.size.Set(bytes - 1);
    // An entry without pixel controls is the end code of the change list; set after the lay-out,
    // which would rewrite its count nibble.
    static constexpr uint8_t kEndCode[4] = {0x0F, 0xFF, 0xFF, 0xFF};
    for (std::size_t i = 0; i < lines_.entries.size(); ++i)
        if (!lines_.entries[i].pixels) std::memcpy(record.entries[i].Data(), kEndCode, sizeof kEndCode);
    return bytes;
}

// Fills the list's shared record for this kind and writes it at once, so commands of the same kind
// can follow one another without keeping records of their own.
void Command::Write(std::ostream& output, CommandList& list) {
    auto value = [this](int i) { return static_cast<uint32_t>(args_[i]); };
    switch (kind_) {
    case 0:
        list.forcedStart.code.Set(0x00);
        list.forcedStart.Write(output, false);
        break;
    case 1:
        list.start.code.Set(0x01);
        list.start.Write(output, false);
        break;
    case 2:
        list.stop.code.Set(0x02);
        list.stop.Write(output, false);
        break;
    case 3:
    case 4: {
        // The script's order e1, e2, pat, back is stored as e2, e1, pat, back.
        if (kind_ == 3) {
            list.color.code.Set(0x03);
            list.color.e2.Set(value(1));
            list.color.e1.Set(value(0));
            list.color.pattern.Set(value(2));
            list.color.background.Set(value(3));
            list.color.Write(output, false);
        } else {
            list.contrast.code.Set(0x04);
            list.contrast.e2.Set(value(1));
            list.contrast.e1.Set(value(0));
            list.contrast.pattern.Set(value(2));
            list.contrast.background.Set(value(3));
            list.contrast.Write(output, false);
        }
        break;
    }
    case 5:
        list.area.code.Set(0x05);
        list.area.startX.Set(value(0));
        list.area.endX.Set(value(1));
        list.area.startY.Set(value(2));
        list.area.endY.Set(value(3));
        list.area.Write(output, false);
        break;
    case 6:
        list.addresses.code.Set(0x06);
        list.addresses.topField.Set(value(0));
        list.addresses.bottomField.Set(value(1));
        list.addresses.Write(output, false);
        break;
    default:
        // Filled again although GetSize has already done so: with two colour changes in one
        // sequence, the record would by now hold the second one for both.
        FillColourChange(list);
        list.change.Write(output, false);
        break;
    }
}

// Must match the number of bytes Write puts out for the same kind, since the addresses in the
// sequence table are computed from these sizes before anything is written.
uint32_t Command::GetSize(CommandList& list) {
    switch (kind_) {
    case 0:
    case 1:
    case 2:
        return 1;
    case 3:
    case 4:
        return 3;
    case 5:
        return 7;
    case 6:
        return 5;
    default:
        return FillColourChange(list);
    }
}

// ---- Command list ---------------------------------------------------------------------------------

CommandList::CommandList() {
    BSPMolecule* records[] = {&forcedStart, &start,     &stop,   &color, &contrast,
                              &area,        &addresses, &change, &end};
    for (BSPMolecule* record : records) {
        uint8_t* none = nullptr;
        record->Bind(&none, nullptr);
    }
}

CommandList::~CommandList() = default;

void CommandList::Begin(std::ostream& output, uint16_t startAddress) {
    // The list is shared between compilations, so anything left from an earlier one is dropped
    // before the new output is set.
    Abandon();
    // Only the address is kept: the stream has to stay alive until Finish or Abandon.
    output_ = &output;
    runningAddress_ = startAddress;
}

// Drops the commands and the sequence held back. Sequences already passed to the output stay
// there.
void CommandList::Abandon() {
    commands_.clear();
    sequence_.reset();
    pending_ = false;
}

// Builds a sequence from the collected commands but holds it back, and passes on the one before
// it. The delay lets Finish correct the address in the last sequence while it is still in memory.
void CommandList::WriteSequence(int32_t startTime) {
    if (pending_ && sequence_) {
        const std::string bytes = sequence_->str();
        output_->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    sequence_ = std::make_unique<std::ostringstream>();
    CompilerPutPair(*sequence_, static_cast<uint16_t>(startTime));
    // The start of the sequence now being built, kept for Finish before the running address moves
    // on.
    lastAddress_ = runningAddress_;
    // Two bytes of start time, two of next address and one end code. With a start address of 100
    // and the commands SET_COLOR (3) and STA_DSP (1), the size is 9 and the next address 109.
    uint32_t size = 5;
    for (const auto& command : commands_) size += command->GetSize(*this);
    // Addresses are 16 bits and wrap: 65530 plus 9 gives 3.
    runningAddress_ = static_cast<uint16_t>(runningAddress_ + size);
    CompilerPutPair(*sequence_, runningAddress_);
    for (const auto& command : commands_) command->Write(*sequence_, *this);
    end.code.Set(0xFF);
    end.Write(*sequence_, false);
    commands_.clear();
    pending_ = true;
}

// Ends the table. The last sequence has no successor, so its next address is replaced by its own
// start: built at 109, it says 109.
void CommandList::Finish() {
    if (sequence_) {
        std::string bytes = sequence_->str();
        if (bytes.size() >= 4) {
            // Bytes 0 and 1 are the start time; the address follows in the same high-byte-first
            // order as CompilerPutPair uses.
            bytes[2] = static_cast<char>(lastAddress_ >> 8);
            bytes[3] = static_cast<char>(lastAddress_ & 0xFF);
        }
        output_->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    sequence_.reset();
    pending_ = false;
}

// Creates the list on first use and registers the function that deletes it; later calls get the
// same list while the holder keeps it.
CommandList& GetSubpictureCommandList() {
    if (SubpictureCommandList.Get() == nullptr)
        SubpictureCommandList.Reset(new CommandList, &CompilerDeleteList);
    return *SubpictureCommandList.Get();
}

// Answers 0 when the whole script compiled and 1 when it was refused. On refusal the output may
// already hold earlier sequences, the last of which gives the address of one that was never
// written, so a caller should discard it.
int CompileSubpictureScript(std::istream& input, std::ostream& output, uint16_t startAddress) {
    CommandList& list = GetSubpictureCommandList();
    list.Begin(output, startAddress);
    CompilerReader reader(input);
    CompilerParser parser(reader, list);
    try {
        parser.Run();
    } catch (const CompilerStop& stop) {
        DebugPrintf("%s, near line %d", stop.message, reader.line);
        list.Abandon();
        return 1;
    }
    return 0;
}
