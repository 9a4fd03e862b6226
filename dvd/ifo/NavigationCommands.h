// Navigation command words: the 64-bit word, the instruction classes of the command set and the builder
// that joins a main instruction and an optional link into one command.
#pragma once

#include <cstdint>
#include <memory>

// Bits are numbered 0 (least significant) to 63 (most significant) of the word; stored big-endian, bit 63
// is the top bit of the command's first byte. A value put into bits a-b keeps only its low b - a + 1 bits.
class CBaseCommand {
public:
    CBaseCommand() = default;
    explicit CBaseCommand(uint64_t word) : word_(word) {}
    virtual ~CBaseCommand();

    // (word >> first) masked to last - first + 1 bits; 0 when first > last or first is above 63.
    uint64_t GetBits(int16_t first, int16_t last) const;
    // word |= (value masked to last - first + 1 bits) << first. It only sets bits: writing a field twice
    // gives the OR of both values. Nothing happens when first > last or first is above 63.
    void SetBits(int16_t first, int16_t last, uint64_t value);

    uint64_t Word() const noexcept { return word_; }

protected:
    uint64_t word_ = 0;
};

// One command group of the command set. Operand 0 is the set destination register, operand 1 the set
// source (value or register code), operand 2 the left compare register, operand 3 the right compare
// operand (value or register code); each is a 16-bit field at a start bit fixed by the class.
class CInstruction : public CBaseCommand {
public:
    ~CInstruction() override;
    // How a link instruction merges into this one: 0 not at all, 1 a complete link (bits 0-15 and the link
    // sub-command in bits 48-51), 2 the link's bits 0-15 only.
    virtual int GetLinkMergeKind() const = 0;

    void SetSetDestination(uint32_t reg) { operands_[0] = static_cast<uint16_t>(reg & 0xFF); }
    void SetSetSourceValue(uint32_t value) { operands_[1] = static_cast<uint16_t>(value); }
    void SetSetSourceRegister(bool system, uint32_t reg) { operands_[1] = RegisterCode(system, reg); }
    void SetCompareLeft(uint32_t reg) { operands_[2] = static_cast<uint16_t>(reg & 0xFF); }
    void SetCompareRightValue(uint32_t value) { operands_[3] = static_cast<uint16_t>(value); }
    void SetCompareRightRegister(bool system, uint32_t reg) { operands_[3] = RegisterCode(system, reg); }
    // The set-compare-link form, whose set destination and left compare operand are one register.
    void SetSharedRegister(uint32_t reg);
    // Stores the right compare value only when bit 60 is 0 (the register layout of the compare-and-set
    // classes; their immediate layout has no room for a 16-bit compare value).
    void SetCompareRightValueIfRegisterSource(uint32_t value);
    // Bits 52-54 := operator; bit 55 := the right compare operand is a value.
    void SetCompareOperator(uint32_t op, uint32_t immediate);
    uint32_t GetCompareOperator() const { return static_cast<uint32_t>(GetBits(52, 54)); }
    bool IsImmediate() const { return GetBits(60, 60) != 0; }

    // Field writers of the system-set factories; each writes exactly the bits of its factory.
    void SetStreamNumbers(uint32_t angle, uint32_t angleFlag, uint32_t subpicture, uint32_t displayFlag,
                          uint32_t subpictureFlag, uint32_t audio, uint32_t audioFlag);
    void SetNavigationTimerFields(uint32_t pgc, uint32_t timer);
    void SetRegisterModeFields(uint32_t reg, uint32_t counterMode, uint32_t value);
    void SetMixingFlags(uint32_t ach2To1, uint32_t ach3To1, uint32_t ach4To1, uint32_t ach2To0,
                        uint32_t ach3To0, uint32_t ach4To0);
    void SetMixingRegister(uint32_t reg);
    // Bits 26-31 when bit 60 is already set (a button number), else bits 16-19 (a register).
    void SetHighlightButton(uint32_t buttonOrRegister);

    // Writes the command type (61-63), the direct flag (60) and the four operands into the instruction's
    // own word and returns it; call it once per instruction.
    uint64_t Encode();
    // The bits a link contributes for a merge kind (1: bits 0-15 and 48-51; 2: bits 0-15; else nothing),
    // read from the word as the factory left it.
    uint64_t GetLinkBits(int kind) const;

    // (register & 0x1F) | 0x80 for a system parameter register, without 0x80 for a general one.
    static uint16_t RegisterCode(bool system, uint32_t reg);

protected:
    CInstruction(uint32_t type, uint32_t direct, uint16_t p0, uint16_t p1, uint16_t p2, uint16_t p3)
        : type_(type), direct_(direct), positions_{p0, p1, p2, p3} {}

private:
    uint32_t type_;
    uint32_t direct_;
    uint16_t positions_[4];
    uint16_t operands_[4] = {0, 0, 0, 0};
};

class CGoTo : public CInstruction {
public:
    CGoTo() : CInstruction(0, 0, 32, 16, 32, 16) {}
    int GetLinkMergeKind() const override { return 0; }
};

class CLink : public CInstruction {
public:
    CLink() : CInstruction(1, 0, 32, 16, 32, 16) {}
    int GetLinkMergeKind() const override { return 0; }
};

class CJump : public CInstruction {
public:
    CJump() : CInstruction(1, 1, 32, 16, 8, 0) {}
    int GetLinkMergeKind() const override { return 0; }
};

// System set: the set-system code in bits 56-59, the immediate flag in bit 60.
class CSetSystem : public CInstruction {
public:
    CSetSystem(uint32_t code, uint32_t immediate);
    int GetLinkMergeKind() const override { return GetBits(52, 54) == 0 ? 1 : 0; }
};

// Register set: the set operator in bits 56-59, the immediate flag (source is a value) in bit 60.
class CSet : public CInstruction {
public:
    CSet(uint32_t op, uint32_t immediate) : CSet(3, op, immediate, 32, 16, 40, 0) {}
    int GetLinkMergeKind() const override { return GetBits(52, 54) == 0 ? 1 : 0; }

protected:
    CSet(uint32_t type, uint32_t op, uint32_t immediate, uint16_t p0, uint16_t p1, uint16_t p2, uint16_t p3);
};

class CSetCompareLink : public CSet {
public:
    CSetCompareLink(uint32_t op, uint32_t immediate) : CSet(4, op, immediate, 48, 32, 48, 16) {}
    int GetLinkMergeKind() const override { return 2; }
};

// The two compare-and-set classes: with an immediate set value the value fills bits 32-47 and the compare
// operands move down to bits 24-31 and 16-23.
class CCompareAndSetLinkSIns : public CSet {
public:
    CCompareAndSetLinkSIns(uint32_t op, uint32_t immediate)
        : CSet(5, op, immediate, 48, (immediate & 1) ? 32 : 40, (immediate & 1) ? 24 : 32, 16) {}
    int GetLinkMergeKind() const override { return 2; }
};

class CCompareSetAndLinkSIns : public CSet {
public:
    CCompareSetAndLinkSIns(uint32_t op, uint32_t immediate)
        : CSet(6, op, immediate, 48, (immediate & 1) ? 32 : 40, (immediate & 1) ? 24 : 32, 16) {}
    int GetLinkMergeKind() const override { return 2; }
};

// Builds one command word at a time: a factory creates an instruction, the builder keeps it and returns it
// for the caller to set operands (or returns null when the builder refused it: a second main instruction,
// or a link when main and link are both held); Build joins and encodes them and leaves the builder empty.
// The builder owns its instructions; returned pointers stay valid until Build or destruction.
class CCommandBuilder : public CBaseCommand {
public:
    CCommandBuilder();
    ~CCommandBuilder() override;
    CCommandBuilder(const CCommandBuilder&) = delete;
    CCommandBuilder& operator=(const CCommandBuilder&) = delete;

    CInstruction* GoTo(uint32_t line);
    CInstruction* Break();
    CInstruction* SetTmpPML(uint32_t line, uint32_t level);
    CInstruction* LinkSIns(uint32_t subInstruction, uint32_t button);
    CInstruction* LinkPGCN(uint32_t pgc);
    CInstruction* LinkPTTN(uint32_t chapter, uint32_t button);
    CInstruction* LinkPGN(uint32_t program, uint32_t button);
    CInstruction* LinkCN(uint32_t cell, uint32_t button);
    CInstruction* Exit();
    CInstruction* JumpTT(uint32_t title);
    CInstruction* JumpVTS_TT(uint32_t title);
    CInstruction* JumpVTS_PTT(uint32_t title, uint32_t chapter);
    CInstruction* JumpSS(uint32_t menu, uint32_t domain, uint32_t pgc);
    CInstruction* JumpSSMenu(uint32_t menu, uint32_t domain);
    CInstruction* JumpSSVTSM(uint32_t menu, uint32_t titleSet, uint32_t title);
    CInstruction* CallSS(uint32_t menu, uint32_t domain, uint32_t pgc, uint32_t resumeCell);
    CInstruction* Set(uint32_t op, uint32_t immediate);
    CInstruction* SetSTN(uint32_t angle, uint32_t angleFlag, uint32_t subpicture, uint32_t displayFlag,
                         uint32_t subpictureFlag, uint32_t audio, uint32_t audioFlag);
    CInstruction* SetSTNRegisters(uint32_t angleRegister, uint32_t angleFlag, uint32_t subpictureRegister,
                                  uint32_t subpictureFlag, uint32_t audioRegister, uint32_t audioFlag);
    CInstruction* SetNVTMR(uint32_t pgc, uint32_t timer, uint32_t immediate);
    CInstruction* SetGPRMMD(uint32_t reg, uint32_t counterMode, uint32_t value, uint32_t immediate);
    CInstruction* SetAMXMD(uint32_t ach2To1, uint32_t ach3To1, uint32_t ach4To1, uint32_t ach2To0,
                           uint32_t ach3To0, uint32_t ach4To0);
    CInstruction* SetAMXMDRegister(uint32_t reg);
    CInstruction* SetHL_BTNN(uint32_t buttonOrRegister, uint32_t immediate);
    CInstruction* SetCompareLink(uint32_t op, uint32_t immediate);
    CInstruction* CompareAndSetLink(uint32_t op, uint32_t immediate);
    CInstruction* CompareSetAndLink(uint32_t op, uint32_t immediate);

    // Takes the instruction as main instruction when none is held; otherwise deletes it and clears the
    // caller's pointer.
    void SetMain(CInstruction*& instruction);
    // Takes the instruction as main instruction when none is held, else as link when none is held;
    // otherwise deletes it and clears the caller's pointer.
    void AddLink(CInstruction*& instruction);
    // The command word: the link's bits for the main instruction's merge kind (when both are held), ORed
    // with the main instruction's encoding; 0 with nothing held. Deletes both instructions.
    uint64_t Build();

private:
    std::unique_ptr<CInstruction> main_;
    std::unique_ptr<CInstruction> link_;
};
