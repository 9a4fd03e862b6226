// Generated dispatchers: a binary search of compare-and-goto commands over the cases of a register value,
// with overflow program chains when a block would exceed 16 commands; and the remote-control menus that
// dispatch the menu keys on the current title number.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dvd/operations/compilation/DispatchCase.h"

class CommandArray;
class DREditor;

// The most commands a generated pre- or post-command block holds.
inline constexpr uint32_t kDispatchBlockLimit = 16;

// Cases kept sorted by ascending key, keys unique.
class DispatchCaseList {
public:
    // A new case with an empty command list at its sorted place; its commands. A key already present
    // raises std::runtime_error "Added duplicate title.".
    CommandArray AddCase(int32_t key);
    // The commands of the case of that key; none raises std::runtime_error "Case for title not found.".
    CommandArray GetCase(int32_t key) const;
    bool HasCase(int32_t key) const;

    bool Empty() const noexcept { return cases_.empty(); }
    size_t Size() const noexcept { return cases_.size(); }
    std::vector<DispatchCase>& Cases() noexcept { return cases_; }
    const std::vector<DispatchCase>& Cases() const noexcept { return cases_; }

private:
    std::vector<DispatchCase> cases_;
};

// The lines a dispatch tree over cases [first, last) takes: every case's commands plus one
// compare-and-goto for each case but one.
uint32_t DispatchLines(const std::vector<DispatchCase>& cases, size_t first, size_t last);

// Appends to `target` the dispatch tree over cases [first, last) on general register `reg`: a
// compare-and-goto (register >= key of the middle case: go to the first line of the upper half) and
// both halves; a single case's commands are copied in order with their go-to targets moved along.
void EmitDispatchTree(CommandArray& target, const std::vector<DispatchCase>& cases, size_t first, size_t last,
                      uint32_t reg);

// Appends a dispatcher over the cases to `target` (which holds at most 15 commands), keeping every block
// it writes at 16 commands or fewer: while the whole would not fit, the longest prefix of cases that fits
// alone goes into a new overflow program chain, and a single case with the smallest key linking there
// (LinkPGCN) takes its place. Overflow chains sit in the dispatcher's own domain, where a LinkPGCN
// reaches them: domain 2 a video-manager menu chain, 3 a menu chain of the named title set, 4 a chain
// (no chapter) of the same title of the named title set. Domains where no such chain can be made (first
// play, audio-manager menus) and a case that alone exceeds 16 lines raise std::runtime_error "Overflowed
// precommand block.". The caller's cases are not changed.
void EmitDispatcher(CommandArray& target, const DispatchCaseList& cases, DREditor& root, int32_t domain,
                    const std::string& titleSetName, uint32_t reg);

// Puts a command that sets general register `reg` to 0 at the front of every case.
void PrefixClearRegister(DispatchCaseList& cases, uint32_t reg);

// The remote-control menus of one build step: for each menu key the project gives commands, a
// generated menu chain reads the current title number into register 15 and dispatches to the commands
// of that title (the title chain's own list of the key, else the project's).
class RemoteCommandPlanner {
public:
    // Key codes: 2 title, 3 root, 4 subtitle, 5 audio, 6 angle, 7 chapter.
    void Prepare(DREditor& root);
    void Fill(DREditor& root);
    void Emit(DREditor& root);

    // The title set's list of a key 3 to 7 (created when absent); another key raises std::runtime_error
    // "Illegal menu id.".
    DispatchCaseList& TitleSetList(const std::string& titleSetName, uint32_t key);
    DispatchCaseList& TitleMenuList() noexcept { return titleMenu_; }

private:
    bool used_[8] = {};
    DispatchCaseList titleMenu_;
    std::map<std::string, std::vector<DispatchCaseList>> titleSets_;
};
