// The option and command-file reader: options of the form /NAME:argument from a command line and from
// command files (optionally run through the C preprocessor first), handed to the option objects
// registered under their names, with messages through a replaceable sink.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace launcher {

// Where the reader's messages go. The own sink writes each text to standard output; a program
// replaces Output to show them elsewhere.
class MessageSink {
public:
    MessageSink();
    virtual ~MessageSink() = default;
    MessageSink(const MessageSink&) = delete;
    MessageSink& operator=(const MessageSink&) = delete;

    virtual void SetCommand(const char* name); // cut to 255 characters
    virtual void SetFile(const char* name);    // cut to 255 characters
    virtual void SetLine(int32_t line);
    virtual void GetFile(char* buffer); // 256 bytes
    virtual int32_t GetLine();
    // "%s(%i) : Error: %s > " (file, line, command) when a file is set, else "Error: %s > "
    // (command), then the message; one text of at most 4095 characters to Output. Answers 0.
    virtual int Error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The message alone to Output.
    virtual void Info(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual void Output(const char* text);

protected:
    char command_[256];
    char file_[256];
    int32_t line_ = 0;
};

// The scope an option applies in: -1 everywhere, another value only while the reader's current
// scope equals it (0 for a command line).
using Scope = intptr_t;
inline constexpr Scope kEveryScope = -1;

// The base of all options; each operation answers non-zero to go on.
class ReaderOption {
public:
    virtual ~ReaderOption() = default;
    // The option's name was read.
    virtual int Begin(MessageSink* sink, Scope scope) = 0;
    // An argument: index counts from 0, lead is the character that introduced it, text the argument
    // (or the name of a named value), value the text after "=" or null. Non-zero when accepted.
    virtual int Argument(MessageSink* sink, Scope scope, int index, char lead, const char* text,
                         const char* value) = 0;
    // The option ended.
    virtual int End(MessageSink* sink, Scope scope) = 0;

    bool given = false;
};

// A text as one quoted word of the reader: in double quotes, each double quote in it doubled, so that
// no separator in it (a drive's colon, a path's slashes, blanks) splits it and its case is kept. A text
// of double quotes alone is its doubled quotes without the enclosing pair, and the empty text is
// empty: the reader has no word for it (after an option's ':' nothing is the empty argument).
std::string QuoteWord(const std::string& text);

// Reads an integer as "%i" does after optional blanks (decimal, 0x hexadecimal, leading-zero octal,
// an optional sign); false when the text begins with no number. Values beyond 64 bits are clamped.
bool ReadCInteger(const char* text, int64_t* value);
// An on/off word by its first one or two characters, ignoring case: "+", "1", "ON" on; "-", "0",
// "OF..." off; false for anything else (and an empty text).
bool ReadOnOff(const char* text, bool* on);

class TextOption : public ReaderOption {
public:
    explicit TextOption(std::string initial = "") : value(std::move(initial)) {}
    int Begin(MessageSink* sink, Scope scope) override;
    int Argument(MessageSink* sink, Scope scope, int index, char lead, const char* text,
                 const char* value) override;
    int End(MessageSink* sink, Scope scope) override;

    std::string value;
};

class CommandFileReader;

// A text option whose argument is looked up with CommandFileReader::Search.
class FileOption : public TextOption {
public:
    explicit FileOption(CommandFileReader* reader) : reader_(reader) {}
    int Argument(MessageSink* sink, Scope scope, int index, char lead, const char* text,
                 const char* value) override;

private:
    CommandFileReader* reader_;
};

class IntOption : public ReaderOption {
public:
    IntOption(int32_t initial, int32_t minimum, int32_t maximum)
        : value(initial), minimum(minimum), maximum(maximum) {}
    int Begin(MessageSink* sink, Scope scope) override;
    int Argument(MessageSink* sink, Scope scope, int index, char lead, const char* text,
                 const char* value) override;
    int End(MessageSink* sink, Scope scope) override;

    int32_t value;
    int32_t minimum;
    int32_t maximum;
};

class FlagOption : public ReaderOption {
public:
    int Begin(MessageSink* sink, Scope scope) override;
    int Argument(MessageSink* sink, Scope scope, int index, char lead, const char* text,
                 const char* value) override;
    int End(MessageSink* sink, Scope scope) override;

    bool value = false;
};

// COMMANDFILE: reads the named command file when the option ends; ",P" or ",PREPROCESS" (with an
// on/off value, or none for on) runs it through the preprocessor, for later files of the run too.
class CommandFileOption : public ReaderOption {
public:
    explicit CommandFileOption(CommandFileReader* reader) : reader_(reader) {}
    int Begin(MessageSink* sink, Scope scope) override;
    int Argument(MessageSink* sink, Scope scope, int index, char lead, const char* text,
                 const char* value) override;
    int End(MessageSink* sink, Scope scope) override;

    std::string fileName;
    bool preprocess = false;

private:
    CommandFileReader* reader_;
};

class CommandFileReader {
public:
    // Registers V/VERBOSE, OP/PREPROCESSOR, OI/SEARCHPATH (scope 0) and FC/COMMANDFILE (every scope);
    // SEARCHPATH starts as the INCLUDE variable's value, or ".".
    CommandFileReader();
    ~CommandFileReader();
    CommandFileReader(const CommandFileReader&) = delete;
    CommandFileReader& operator=(const CommandFileReader&) = delete;

    struct Command {
        std::string name;
        Scope scope;
        ReaderOption* option;
    };

    // An entry of exactly that name takes the new option and scope in its place; otherwise one is
    // appended. 1, or the sink's Error (0) "Can't allocate command list!".
    int AddCommand(const char* name, ReaderOption* option, Scope scope);
    // The option that takes words not beginning with a separator character.
    void SetDefaultOption(ReaderOption* option, Scope scope);
    // The first entry of exactly that name, or null.
    const Command* FindCommand(const char* name) const;

    int parseCommandLine(Scope scope, const char* text);
    int parseLine(const char* text);
    int readFile(Scope scope, const char* name, bool preprocess);
    // The full path of name (at most 255 characters) in buffer (256 bytes); non-zero when found.
    int Search(const char* name, char* buffer);

    // The program may replace the sink and the verbosity option (both must outlive the reader's use).
    void SetSink(MessageSink* sink) { sink_ = sink; }
    MessageSink* Sink() const { return sink_; }
    void SetVerbosity(IntOption* verbosity) { verbosity_ = verbosity; }
    IntOption& Verbose() { return verbose_; }
    TextOption& Preprocessor() { return preprocessor_; }
    TextOption& SearchPath() { return searchPath_; }
    CommandFileOption& CommandFile() { return *commandFile_; }
    Scope CurrentScope() const { return scope_; }

    // Command files nest at most this deep ("Command files nested too deeply: %s").
    static constexpr int kMaximumNesting = 32;

private:
    // Reads a word from text into word (at most 255 characters kept); answers the position after it.
    const char* ReadToken(const char* text, char* word);
    bool IsSeparator(char c) const;
    bool IsPrefix(char c) const;
    bool IsWhitespace(char c) const;
    const char* SkipWhitespace(const char* text) const;
    bool Applies(Scope scope) const { return scope == kEveryScope || scope == scope_; }
    int Verbosity() const { return verbosity_ != nullptr ? verbosity_->value : 0; }
    // Runs the preprocessor on path into the new temporary file output; non-zero on success.
    int Preprocess(const std::string& path, const std::string& output);

    Scope scope_ = 0;
    MessageSink* sink_;
    IntOption* verbosity_;
    const char* prefixes_ = "/-";
    const char* separators_ = " :,@=\r\n/-";
    const char* whitespace_ = " \t";
    std::string fileBeingRead_;
    bool haveFileBeingRead_ = false;
    ReaderOption* defaultOption_ = nullptr;
    Scope defaultScope_ = 0;
    std::vector<Command> commands_;
    MessageSink ownSink_;
    IntOption verbose_{1, INT32_MIN, INT32_MAX};
    TextOption preprocessor_{"cl"};
    std::unique_ptr<CommandFileOption> commandFile_;
    TextOption searchPath_{"."};
    int nesting_ = 0;
};

} // namespace launcher
