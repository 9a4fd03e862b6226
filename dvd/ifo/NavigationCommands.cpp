// Command words: bit-range access, instruction encoding and the builder's factories and combination rules.
#include "dvd/ifo/NavigationCommands.h"

#include <memory>
#include <utility>

namespace {

// Encodes DVD navigation commands as 64-bit words. A factory method creates an instruction, writes
// its fields and hands it to the builder, which holds at most one main instruction and one link
// until Build merges them, returns the word and empties the builder. Bits are numbered from the
// least significant, and writing a field only ORs bits in, so a field should be written once with
// its final value. Register and value operands are kept apart from the word and enter it in
// Encode.
uint64_t NavFieldMask(int width) {
    return width >= 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1;
}

} // namespace

CBaseCommand::~CBaseCommand() = default;

// A reversed or out-of-range request yields 0. NavFieldMask handles widths of 64 and more
// separately because shifting a 64-bit value by 64 is undefined in C++.
uint64_t CBaseCommand::GetBits(int16_t first, int16_t last) const {
    if (first < 0 || first > last || first > 63) return 0;
    return (word_ >> first) & NavFieldMask(last - first + 1);
}

void CBaseCommand::SetBits(int16_t first, int16_t last, uint64_t value) {
    if (first < 0 || first > last || first > 63) return;
    // The value is cut to the field width, then ORed in, so old bits survive: writing 2 and later
    // 1 to the same field leaves 3.
    word_ |= (value & NavFieldMask(last - first + 1)) << first;
}

CInstruction::~CInstruction() = default;

// Bit 7 marks a system register and the low five bits hold its number: system register 5 gives
// 0x85, general register 5 gives 0x05.
uint16_t CInstruction::RegisterCode(bool system, uint32_t reg) {
    return static_cast<uint16_t>((reg & 0x1F) | (system ? 0x80 : 0));
}

// Operands 0 and 2 get the same register; where each lands in the word depends on the positions
// given to the constructor.
void CInstruction::SetSharedRegister(uint32_t reg) {
    operands_[0] = static_cast<uint16_t>(reg & 0xFF);
    operands_[2] = operands_[0];
}

// For an immediate instruction the call does nothing, and operand 3 keeps its value.
void CInstruction::SetCompareRightValueIfRegisterSource(uint32_t value) {
    if (!IsImmediate()) operands_[3] = static_cast<uint16_t>(value);
}

// The immediate field is one bit wide, so only the lowest bit of the argument counts: 1 sets it, 2
// does not.
void CInstruction::SetCompareOperator(uint32_t op, uint32_t immediate) {
    SetBits(52, 54, op);
    SetBits(55, 55, immediate & 0xFF);
}

// The 0xFF masks are wider than the fields; SetBits makes the real cut, to 4 bits for angle and
// audio and 6 for subpicture. Audio 2 with its flag set gives 0x82 in bits 32 to 39.
// SetSTNRegisters uses the same fields for register numbers.
void CInstruction::SetStreamNumbers(uint32_t angle, uint32_t angleFlag, uint32_t subpicture,
                                    uint32_t displayFlag, uint32_t subpictureFlag, uint32_t audio,
                                    uint32_t audioFlag) {
    SetBits(16, 19, angle & 0xFF);
    SetBits(23, 23, angleFlag & 0xFF);
    SetBits(24, 29, subpicture & 0xFF);
    SetBits(30, 30, displayFlag & 0xFF);
    SetBits(31, 31, subpictureFlag & 0xFF);
    SetBits(32, 35, audio & 0xFF);
    SetBits(39, 39, audioFlag & 0xFF);
}

// The program chain number keeps 15 bits, while the timer fills a whole 16-bit operand.
void CInstruction::SetNavigationTimerFields(uint32_t pgc, uint32_t timer) {
    SetBits(16, 30, pgc & 0xFFFF);
    SetBits(32, 47, timer & 0xFFFF);
}

void CInstruction::SetRegisterModeFields(uint32_t reg, uint32_t counterMode, uint32_t value) {
    SetBits(16, 19, reg & 0xFF);
    SetBits(23, 23, counterMode & 0xFF);
    SetBits(32, 47, value & 0xFFFF);
}

// The second group of three flags sits eight bits above the first, so each group falls in its own
// byte.
void CInstruction::SetMixingFlags(uint32_t ach2To1, uint32_t ach3To1, uint32_t ach4To1, uint32_t ach2To0,
                                  uint32_t ach3To0, uint32_t ach4To0) {
    SetBits(18, 18, ach2To1 & 0xFF);
    SetBits(19, 19, ach3To1 & 0xFF);
    SetBits(20, 20, ach4To1 & 0xFF);
    SetBits(26, 26, ach2To0 & 0xFF);
    SetBits(27, 27, ach3To0 & 0xFF);
    SetBits(28, 28, ach4To0 & 0xFF);
}

// These bits overlap the flags at 18 and 19 in SetMixingFlags, so one instruction must use only
// one of the two forms.
void CInstruction::SetMixingRegister(uint32_t reg) {
    SetBits(16, 19, reg & 0xFF);
}

// An immediate button number sits in the top six bits of the 16-bit field at 16, so button 5 reads
// there as 0x1400; a register number sits in its low four bits.
void CInstruction::SetHighlightButton(uint32_t buttonOrRegister) {
    if (IsImmediate()) {
        SetBits(26, 31, buttonOrRegister & 0xFF);
    } else {
        SetBits(16, 19, buttonOrRegister & 0xFF);
    }
}

// Operands are ORed in last, each over 16 bits from its position. Positions may overlap, as 8 and
// 16 do in CSetSystem, and then the bits mix. Encoding again without changes gives the same word.
uint64_t CInstruction::Encode() {
    SetBits(61, 63, type_);
    SetBits(60, 60, direct_);
    for (int i = 0; i < 4; ++i)
        SetBits(static_cast<int16_t>(positions_[i]), static_cast<int16_t>(positions_[i] + 15), operands_[i]);
    return word_;
}

// Kind 1 takes the link's sub-instruction code and its low 16 bits, kind 2 only the low 16 bits.
// For other kinds the link adds nothing to the command.
uint64_t CInstruction::GetLinkBits(int kind) const {
    if (kind == 1) return GetBits(0, 15) | (GetBits(48, 51) << 48);
    if (kind == 2) return GetBits(0, 15);
    return 0;
}

// The low bit of immediate goes both to the base class and to bit 60; Encode writes that bit
// again, which is harmless because the values agree.
CSetSystem::CSetSystem(uint32_t code, uint32_t immediate) : CInstruction(2, immediate & 1, 32, 16, 8, 0) {
    SetBits(56, 59, code);
    SetBits(60, 60, immediate & 0xFF);
}

CSet::CSet(uint32_t type, uint32_t op, uint32_t immediate, uint16_t p0, uint16_t p1, uint16_t p2, uint16_t p3)
    : CInstruction(type, immediate & 1, p0, p1, p2, p3) {
    SetBits(56, 59, op);
    SetBits(60, 60, immediate & 0xFF);
}

CCommandBuilder::CCommandBuilder() = default;
CCommandBuilder::~CCommandBuilder() = default;

// The first main instruction wins. A later one is deleted and the caller's pointer set to null, so
// a factory's caller can see the refusal.
void CCommandBuilder::SetMain(CInstruction*& instruction) {
    if (!main_) {
        main_.reset(instruction);
        return;
    }
    delete instruction;
    instruction = nullptr;
}

// With no main instruction yet, the link itself becomes the main one and is encoded in full; a
// SetMain after that is refused. To combine the two, add the main instruction first.
void CCommandBuilder::AddLink(CInstruction*& instruction) {
    if (!main_) {
        main_.reset(instruction);
    } else if (!link_) {
        link_.reset(instruction);
    } else {
        delete instruction;
        instruction = nullptr;
    }
}

uint64_t CCommandBuilder::Build() {
    // Only the link's chosen bits are merged, never its full encoding, so its type bits cannot
    // disturb those of the main instruction.
    if (main_ && link_) word_ = link_->GetLinkBits(main_->GetLinkMergeKind());
    if (main_) word_ |= main_->Encode();
    // This destroys the instructions, so pointers returned by the factories are valid only until
    // Build.
    main_.reset();
    link_.reset();
    const uint64_t word = word_;
    word_ = 0;
    return word;
}

namespace {

// Hands a new instruction to the builder as main instruction or as link; null when refused.
template <class I> CInstruction* NavHandOver(CCommandBuilder& builder, std::unique_ptr<I> made, bool link) {
    // Ownership leaves the unique_ptr here: the builder either keeps the instruction or deletes
    // it. A non-null result still belongs to the builder and must not be deleted by the caller.
    CInstruction* instruction = made.release();
    if (link) {
        builder.AddLink(instruction);
    } else {
        builder.SetMain(instruction);
    }
    return instruction;
}

std::unique_ptr<CGoTo> NavGoTo(uint32_t sub) {
    auto instruction = std::make_unique<CGoTo>();
    instruction->SetBits(48, 51, sub);
    return instruction;
}

// The target takes the low 10 bits and the button the 6 above: target 3 with button 2 gives 0x803.
std::unique_ptr<CLink> NavLink(uint32_t sub, uint32_t low, uint32_t button) {
    auto instruction = std::make_unique<CLink>();
    instruction->SetBits(48, 51, sub);
    instruction->SetBits(0, 9, low & 0xFFFF);
    instruction->SetBits(10, 15, button & 0xFF);
    return instruction;
}

std::unique_ptr<CJump> NavJump(uint32_t sub) {
    auto instruction = std::make_unique<CJump>();
    instruction->SetBits(48, 51, sub);
    return instruction;
}

} // namespace

CInstruction* CCommandBuilder::GoTo(uint32_t line) {
    auto made = NavGoTo(1);
    made->SetBits(0, 7, line & 0xFFFF);
    return NavHandOver(*this, std::move(made), false);
}

CInstruction* CCommandBuilder::Break() {
    return NavHandOver(*this, NavGoTo(2), false);
}

CInstruction* CCommandBuilder::SetTmpPML(uint32_t line, uint32_t level) {
    auto made = NavGoTo(3);
    made->SetBits(0, 7, line & 0xFFFF);
    made->SetBits(8, 11, level & 0xFF);
    return NavHandOver(*this, std::move(made), false);
}

CInstruction* CCommandBuilder::LinkSIns(uint32_t subInstruction, uint32_t button) {
    return NavHandOver(*this, NavLink(1, subInstruction, button), true);
}

// NavLink is not used because a program chain number needs 15 bits and would run into the button
// field.
CInstruction* CCommandBuilder::LinkPGCN(uint32_t pgc) {
    auto made = std::make_unique<CLink>();
    made->SetBits(48, 51, 4);
    made->SetBits(0, 14, pgc & 0xFFFF);
    return NavHandOver(*this, std::move(made), true);
}

CInstruction* CCommandBuilder::LinkPTTN(uint32_t chapter, uint32_t button) {
    return NavHandOver(*this, NavLink(5, chapter, button), true);
}

CInstruction* CCommandBuilder::LinkPGN(uint32_t program, uint32_t button) {
    return NavHandOver(*this, NavLink(6, program, button), true);
}

CInstruction* CCommandBuilder::LinkCN(uint32_t cell, uint32_t button) {
    return NavHandOver(*this, NavLink(7, cell, button), true);
}

CInstruction* CCommandBuilder::Exit() {
    return NavHandOver(*this, NavJump(1), false);
}

CInstruction* CCommandBuilder::JumpTT(uint32_t title) {
    auto made = NavJump(2);
    made->SetBits(16, 22, title & 0xFF);
    return NavHandOver(*this, std::move(made), false);
}

CInstruction* CCommandBuilder::JumpVTS_TT(uint32_t title) {
    auto made = NavJump(3);
    made->SetBits(16, 22, title & 0xFF);
    return NavHandOver(*this, std::move(made), false);
}

// The title keeps 7 bits and the chapter 10, hence the wider mask for the chapter.
CInstruction* CCommandBuilder::JumpVTS_PTT(uint32_t title, uint32_t chapter) {
    auto made = NavJump(5);
    made->SetBits(16, 22, title & 0xFF);
    made->SetBits(32, 41, chapter & 0xFFFF);
    return NavHandOver(*this, std::move(made), false);
}

// The program chain number has nine bits, so 300 passes whole; a 0xFF mask would turn it into 44.
CInstruction* CCommandBuilder::JumpSS(uint32_t menu, uint32_t domain, uint32_t pgc) {
    auto made = NavJump(6);
    made->SetBits(16, 19, menu & 0xFF);
    made->SetBits(22, 23, domain & 0xFF);
    made->SetBits(32, 40, pgc & 0xFFFF);
    return NavHandOver(*this, std::move(made), false);
}

// Same sub-instruction as JumpSS, but bits 32 to 40 stay zero.
CInstruction* CCommandBuilder::JumpSSMenu(uint32_t menu, uint32_t domain) {
    auto made = NavJump(6);
    made->SetBits(16, 19, menu & 0xFF);
    made->SetBits(22, 23, domain & 0xFF);
    return NavHandOver(*this, std::move(made), false);
}

// The domain is fixed at 2, and the title set and title take the bits that JumpSS leaves free or
// uses for a program chain.
CInstruction* CCommandBuilder::JumpSSVTSM(uint32_t menu, uint32_t titleSet, uint32_t title) {
    auto made = NavJump(6);
    made->SetBits(16, 19, menu & 0xFF);
    made->SetBits(22, 23, 2);
    made->SetBits(24, 30, titleSet & 0xFF);
    made->SetBits(32, 38, title & 0xFF);
    return NavHandOver(*this, std::move(made), false);
}

// Laid out like JumpSS, with the resume cell added in bits 24 to 31.
CInstruction* CCommandBuilder::CallSS(uint32_t menu, uint32_t domain, uint32_t pgc, uint32_t resumeCell) {
    auto made = NavJump(8);
    made->SetBits(16, 19, menu & 0xFF);
    made->SetBits(22, 23, domain & 0xFF);
    made->SetBits(24, 31, resumeCell & 0xFF);
    made->SetBits(32, 40, pgc & 0xFFFF);
    return NavHandOver(*this, std::move(made), false);
}

// Only the operator and immediate flag are set here; the caller fills in operands through the
// returned pointer before Build, after checking it for null.
CInstruction* CCommandBuilder::Set(uint32_t op, uint32_t immediate) {
    return NavHandOver(*this, std::make_unique<CSet>(op, immediate), false);
}

CInstruction* CCommandBuilder::SetSTN(uint32_t angle, uint32_t angleFlag, uint32_t subpicture,
                                      uint32_t displayFlag, uint32_t subpictureFlag, uint32_t audio,
                                      uint32_t audioFlag) {
    auto made = std::make_unique<CSetSystem>(1, 1);
    made->SetStreamNumbers(angle, angleFlag, subpicture, displayFlag, subpictureFlag, audio, audioFlag);
    return NavHandOver(*this, std::move(made), false);
}

// Passes 0 for the display flag, since the register form takes no such argument.
CInstruction* CCommandBuilder::SetSTNRegisters(uint32_t angleRegister, uint32_t angleFlag,
                                               uint32_t subpictureRegister, uint32_t subpictureFlag,
                                               uint32_t audioRegister, uint32_t audioFlag) {
    auto made = std::make_unique<CSetSystem>(1, 0);
    made->SetStreamNumbers(angleRegister, angleFlag, subpictureRegister, 0, subpictureFlag, audioRegister,
                           audioFlag);
    return NavHandOver(*this, std::move(made), false);
}

CInstruction* CCommandBuilder::SetNVTMR(uint32_t pgc, uint32_t timer, uint32_t immediate) {
    auto made = std::make_unique<CSetSystem>(2, immediate);
    made->SetNavigationTimerFields(pgc, timer);
    return NavHandOver(*this, std::move(made), false);
}

CInstruction* CCommandBuilder::SetGPRMMD(uint32_t reg, uint32_t counterMode, uint32_t value,
                                         uint32_t immediate) {
    auto made = std::make_unique<CSetSystem>(3, immediate);
    made->SetRegisterModeFields(reg, counterMode, value);
    return NavHandOver(*this, std::move(made), false);
}

CInstruction* CCommandBuilder::SetAMXMD(uint32_t ach2To1, uint32_t ach3To1, uint32_t ach4To1,
                                        uint32_t ach2To0, uint32_t ach3To0, uint32_t ach4To0) {
    auto made = std::make_unique<CSetSystem>(4, 1);
    made->SetMixingFlags(ach2To1, ach3To1, ach4To1, ach2To0, ach3To0, ach4To0);
    return NavHandOver(*this, std::move(made), false);
}

CInstruction* CCommandBuilder::SetAMXMDRegister(uint32_t reg) {
    auto made = std::make_unique<CSetSystem>(4, 0);
    made->SetMixingRegister(reg);
    return NavHandOver(*this, std::move(made), false);
}

// The immediate flag goes to the constructor first, because SetHighlightButton chooses its bit
// field by IsImmediate.
CInstruction* CCommandBuilder::SetHL_BTNN(uint32_t buttonOrRegister, uint32_t immediate) {
    auto made = std::make_unique<CSetSystem>(6, immediate);
    made->SetHighlightButton(buttonOrRegister);
    return NavHandOver(*this, std::move(made), false);
}

// This and the next two are handed over as main instructions, so a link must be added after them;
// its bits are then merged by their GetLinkMergeKind.
CInstruction* CCommandBuilder::SetCompareLink(uint32_t op, uint32_t immediate) {
    return NavHandOver(*this, std::make_unique<CSetCompareLink>(op, immediate), false);
}

CInstruction* CCommandBuilder::CompareAndSetLink(uint32_t op, uint32_t immediate) {
    return NavHandOver(*this, std::make_unique<CCompareAndSetLinkSIns>(op, immediate), false);
}

CInstruction* CCommandBuilder::CompareSetAndLink(uint32_t op, uint32_t immediate) {
    return NavHandOver(*this, std::make_unique<CCompareSetAndLinkSIns>(op, immediate), false);
}
