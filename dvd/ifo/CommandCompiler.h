// The compiler of a project's navigation command: from the described command (its "components") to the
// 64-bit command word, with destination names turned into the numbers of the finished disc.
#pragma once

#include <cstdint>
#include <memory>

#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"

class CCommandBuilder;
class CInstruction;
class CVolumeNode;
class VIDEOTSLayout;

// One compiler per command: construct, Compile, destroy, then read the command's `command`. It runs
// once the disc's structure is settled (program chains, search pointers, the layout's title-set
// numbers), because names become numbers here. Not copyable.
class CommandCompiler {
public:
    // Binds the command and its program chain (for a button command, the menu's program chain), takes
    // the project root of the program chain's tree and the build's layout from the volume (created
    // there on first use), then resolves the command's bit-field references (ResolveBitFieldReferences),
    // whose errors pass through.
    CommandCompiler(CVolumeNode& volume, const CommandEditor& command, const PGCEditor& pgc);
    ~CommandCompiler();
    CommandCompiler(const CommandCompiler&) = delete;
    CommandCompiler& operator=(const CommandCompiler&) = delete;

    // Compiles the command and stores the word: `isCompiled` := true, then `command` := the word. An
    // unknown `commandType` compiles to 0. A command the builder cannot make raises std::runtime_error
    // "Command Builder error : " + the reason and leaves the node unchanged. Errors of the name lookups
    // (search pointers, title sets, the layout, an unknown entry point of a LinkPGN) pass through
    // unchanged, also leaving the node unchanged.
    void Compile();

    // Adds the link of that code (1 LinkSIns, 4 LinkPGCN, 5 LinkPTTN, 6 LinkPGN, 7 LinkCN; any other
    // code: none, null) to the builder; the instruction, or null when none was made or the builder
    // refused it. Raises the compiler's own failure (reported by Compile as "Command Builder error : "
    // + reason) when the command combines a link with a comparison outside groups 6 to 8, or a LinkCN
    // names no entry point of the program chain.
    CInstruction* BuildLink(uint32_t code);

    // The language code of the menu language unit that holds the program chain's search pointer, for a
    // program chain of the manager's, a title set's or the audio manager's menus (domains 2, 3, 6); 0
    // for every other domain. A search pointer in no unit raises the lookup's error.
    uint16_t GetMenuLanguage();

private:
    void CompileGroup();
    void SetFullCompare(CInstruction& instruction);
    void SetRegisterCompare(CInstruction& instruction);
    void SetSource(CInstruction& instruction);
    uint32_t ProgramChainNumberOf(const std::string& pgcName, int32_t domain, const std::string& vts,
                                  uint32_t language);
    uint32_t ManagerProgramChainNumber(const std::string& pgcName);
    uint32_t EntryPointCell(const std::string& name);

    std::unique_ptr<CCommandBuilder> builder_;
    CommandEditor command_;
    ComponentsEditor components_;
    PGCEditor pgc_;
    DREditor root_;
    VIDEOTSLayout* layout_;
};
