// The compiler of a project's navigation command into its 64-bit command word.
#include "dvd/ifo/CommandCompiler.h"

#include <stdexcept>
#include <string>

#include "dvd/build/VIDEOTSLayout.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/ifo/NavigationCommands.h"
#include "dvd/ifo/RegisterBitFields.h"
#include "dvd/model/AudioZoneEditors.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/VMGEditor.h"
#include "dvd/model/VTSEditor.h"

namespace {

// A command the builder cannot make; its text is the reason. Raised and caught inside the compiler only.
class CCmndInfoException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Command groups (`commandType`).
enum CompilerGroup : uint32_t {
    kCompilerGroupGoTo = 1,
    kCompilerGroupLink = 2,
    kCompilerGroupJump = 3,
    kCompilerGroupSet = 4,
    kCompilerGroupSetSystem = 5,
    kCompilerGroupSetCompareLink = 6,
    kCompilerGroupCompareAndSetLink = 7,
    kCompilerGroupCompareSetAndLink = 8,
};

// Domain codes of program chains (PGCEditor) and of JumpSS / CallSS (`domainID`).
constexpr int32_t kCompilerManagerMenuDomain = 2;
constexpr int32_t kCompilerTitleSetMenuDomain = 3;
constexpr int32_t kCompilerAudioManagerMenuDomain = 6;
constexpr uint32_t kCompilerJumpManagerChain = 3; // `domainID` of a manager program chain

CInstruction& CompilerMade(CInstruction* instruction, const char* reason) {
    if (instruction == nullptr) throw CCmndInfoException(reason);
    return *instruction;
}

} // namespace

CommandCompiler::CommandCompiler(CVolumeNode& volume, const CommandEditor& command, const PGCEditor& pgc)
    : builder_(std::make_unique<CCommandBuilder>()), command_(command), pgc_(pgc),
      root_(EditorLocator{pgc.GetRoot(), pgc.GetRoot(), pgc.GetAccessor(), nullptr}),
      layout_(&volume.Layout()) {
    components_ = command_.GetComponents();
    ResolveBitFieldReferences(components_, root_);
}

CommandCompiler::~CommandCompiler() = default;

void CommandCompiler::Compile() {
    try {
        CompileGroup();
    } catch (const CCmndInfoException& failure) {
        builder_->Build(); // empties the builder; the word is dropped
        throw std::runtime_error(std::string("Command Builder error : ") + failure.what());
    }
    const uint64_t word = builder_->Build();
    command_.SetIsCompiled(true);
    command_.SetCommand(word);
}

void CommandCompiler::SetFullCompare(CInstruction& instruction) {
    const bool direct = components_.GetDirectCompare();
    instruction.SetCompareOperator(components_.GetComparisonType(), direct ? 1u : 0u);
    instruction.SetCompareLeft(components_.GetCompArgOne());
    if (direct)
        instruction.SetCompareRightValue(components_.GetCompArgTwo());
    else
        instruction.SetCompareRightRegister(components_.GetIsCompArgSPRM(), components_.GetCompArgTwo());
}

// The compare of the jump and set-system groups, which is always between registers.
void CommandCompiler::SetRegisterCompare(CInstruction& instruction) {
    instruction.SetCompareOperator(components_.GetComparisonType(), 0);
    instruction.SetCompareLeft(components_.GetCompArgOne());
    instruction.SetCompareRightRegister(components_.GetIsCompArgSPRM(), components_.GetCompArgTwo());
}

void CommandCompiler::SetSource(CInstruction& instruction) {
    if (components_.GetDirectSet())
        instruction.SetSetSourceValue(components_.GetSetArgTwo());
    else
        instruction.SetSetSourceRegister(components_.GetIsSetArgSPRM(), components_.GetSetArgTwo());
}

uint32_t CommandCompiler::ProgramChainNumberOf(const std::string& pgcName, int32_t domain,
                                               const std::string& vts, uint32_t language) {
    return root_.GetSRPNumberOfPGC(domain, vts, language, pgcName);
}

// The number of a program chain of the manager's menus (or of the audio manager's, when the compiling
// program chain is one of those), in the language unit that holds its search pointer.
uint32_t CommandCompiler::ManagerProgramChainNumber(const std::string& pgcName) {
    const std::string srp = root_.GetPGCByName(pgcName).GetSrpIDReference();
    if (pgc_.GetDomainType() == kCompilerAudioManagerMenuDomain) {
        const uint16_t language = root_.GetAMG().GetLCDOfMenuSRP(srp);
        return ProgramChainNumberOf(pgcName, kCompilerAudioManagerMenuDomain, std::string(), language);
    }
    const uint16_t language = root_.GetVMG().GetLCDOfMenuSRP(srp);
    return ProgramChainNumberOf(pgcName, kCompilerManagerMenuDomain, std::string(), language);
}

// The cell number of the compiling program chain's entry point of that name: its position + 1.
uint32_t CommandCompiler::EntryPointCell(const std::string& name) {
    const EntryPointEditor entryPoint = pgc_.FindEntryPointByName(name);
    if (!entryPoint.IsValid()) throw CCmndInfoException("Failed to find cell/program " + name);
    return static_cast<uint32_t>(entryPoint.GetIndexInParent()) + 1;
}

uint16_t CommandCompiler::GetMenuLanguage() {
    switch (pgc_.GetDomainType()) {
    case kCompilerManagerMenuDomain:
        return root_.GetVMG().GetLCDOfMenuSRP(pgc_.GetSrpIDReference());
    case kCompilerTitleSetMenuDomain:
        return root_.GetVTSByName(pgc_.GetVtsIDReference()).GetLCDOfMenuSRP(pgc_.GetSrpIDReference());
    case kCompilerAudioManagerMenuDomain:
        return root_.GetAMG().GetLCDOfMenuSRP(pgc_.GetSrpIDReference());
    default:
        return 0;
    }
}

CInstruction* CommandCompiler::BuildLink(uint32_t code) {
    const uint32_t group = components_.GetCommandType();
    if (components_.GetLinkType() != 0 && components_.GetComparisonType() != 0 &&
        group != kCompilerGroupSetCompareLink && group != kCompilerGroupCompareAndSetLink &&
        group != kCompilerGroupCompareSetAndLink)
        throw CCmndInfoException("Attempt to combine link and compare in command when not allowed.");
    const uint32_t button = components_.GetHighlightButton();
    const std::string destination = components_.GetMainDestination();
    switch (code) {
    case 1:
        return builder_->LinkSIns(components_.GetLinkSIns(), button);
    case 4: {
        int32_t domain = 0;
        std::string vts;
        pgc_.GetDomainAndVTS(domain, vts);
        const uint16_t language = GetMenuLanguage();
        return builder_->LinkPGCN(ProgramChainNumberOf(destination, domain, vts, language));
    }
    case 5: {
        const int32_t chapter =
            root_.GetPTTNumberInVTS(pgc_.GetVtsIDReference(), pgc_.GetName(), destination);
        return builder_->LinkPTTN(static_cast<uint32_t>(chapter), button);
    }
    case 6: {
        // A name of no entry point gives an unbound editor, whose read raises the framework's error.
        const int32_t program =
            destination.empty() ? 0 : pgc_.FindEntryPointByName(destination).GetProgramNumber();
        return builder_->LinkPGN(static_cast<uint32_t>(program), button);
    }
    case 7:
        return builder_->LinkCN(destination.empty() ? 0 : EntryPointCell(destination), button);
    default:
        return nullptr;
    }
}

void CommandCompiler::CompileGroup() {
    const uint32_t group = components_.GetCommandType();
    const uint32_t specific = components_.GetSpecificCommand();
    const bool compare = components_.GetComparisonType() != 0;
    bool link = false; // the link of `linkType` follows (step 3)

    switch (group) {
    case kCompilerGroupGoTo: {
        CInstruction* made = nullptr;
        if (specific == 1)
            made = builder_->GoTo(components_.GetCommandNum());
        else if (specific == 2)
            made = builder_->Break();
        else if (specific == 3)
            made = builder_->SetTmpPML(components_.GetCommandNum(), components_.GetParentalLevel());
        CInstruction& instruction = CompilerMade(made, "goTo ");
        if (compare) SetFullCompare(instruction);
        break;
    }
    case kCompilerGroupLink: {
        CInstruction* made = BuildLink(specific);
        if (made != nullptr && compare) SetFullCompare(*made);
        break;
    }
    case kCompilerGroupJump: {
        const std::string destination = components_.GetMainDestination();
        CInstruction* made = nullptr;
        switch (specific) {
        case 1:
            made = builder_->Exit();
            break;
        case 2: {
            uint32_t title = root_.GetTitleNumberOfPGC(destination);
            if (title == 0) {
                if (root_.GetTitleCount() == 0) throw CCmndInfoException("no titles found");
                title = 1;
            }
            made = builder_->JumpTT(title);
            break;
        }
        case 3:
            made =
                builder_->JumpVTS_TT(root_.GetTitleNumberInVTSOfPGC(pgc_.GetVtsIDReference(), destination));
            break;
        case 5: {
            const std::string vts = pgc_.GetVtsIDReference();
            const uint32_t title = root_.GetTitleNumberInVTSOfPGC(vts, destination);
            const int32_t chapter =
                root_.GetPTTNumberInVTS(vts, destination, components_.GetSubDestination());
            made = builder_->JumpVTS_PTT(title, static_cast<uint32_t>(chapter));
            break;
        }
        case 6: {
            const uint32_t domain = components_.GetDomainID();
            const uint32_t menu = components_.GetMenuID();
            if (domain == 0) {
                made = builder_->JumpSSMenu(menu, 0);
            } else if (domain == 1 || domain == kCompilerJumpManagerChain) {
                const uint32_t chain = domain == 1 ? 0 : ManagerProgramChainNumber(destination);
                made = builder_->JumpSS(menu, domain, chain);
            } else {
                const uint32_t titleSet =
                    destination.empty() ? 0 : static_cast<uint32_t>(layout_->Get(destination).GetNumber());
                made = builder_->JumpSSVTSM(menu, titleSet, 1);
            }
            break;
        }
        case 8: {
            const uint32_t domain = components_.GetDomainID();
            const uint32_t chain =
                domain == kCompilerJumpManagerChain ? ManagerProgramChainNumber(destination) : 0;
            const std::string resume = components_.GetSubDestination();
            const uint32_t cell = resume.empty() ? 1 : EntryPointCell(resume);
            made = builder_->CallSS(components_.GetMenuID(), domain, chain, cell);
            break;
        }
        default:
            break;
        }
        CInstruction& instruction = CompilerMade(made, "jump ");
        if (compare) SetRegisterCompare(instruction);
        break;
    }
    case kCompilerGroupSet: {
        CInstruction& instruction =
            CompilerMade(builder_->Set(specific, components_.GetDirectSet() ? 1 : 0), "set ");
        instruction.SetSetDestination(components_.GetSetArgOne());
        SetSource(instruction);
        if (compare) SetFullCompare(instruction);
        link = true;
        break;
    }
    case kCompilerGroupSetSystem: {
        const bool direct = components_.GetDirectSet();
        CInstruction* made = nullptr;
        switch (specific) {
        case 1:
            made = direct ? builder_->SetSTN(components_.GetAGLN(), components_.GetAGLFlag(),
                                             components_.GetSPSTN(), components_.GetSP_DISP_FLAG(),
                                             components_.GetSPFlag(), components_.GetASTN(),
                                             components_.GetAFlag())
                          : builder_->SetSTNRegisters(components_.GetAGLN(), components_.GetAGLFlag(),
                                                      components_.GetSPSTN(), components_.GetSPFlag(),
                                                      components_.GetASTN(), components_.GetAFlag());
            break;
        case 2: {
            int32_t domain = 0;
            std::string vts;
            pgc_.GetDomainAndVTS(domain, vts);
            const uint16_t language = GetMenuLanguage();
            const uint32_t chain =
                ProgramChainNumberOf(components_.GetSubDestination(), domain, vts, language);
            made = builder_->SetNVTMR(chain, components_.GetNV_TMR(), direct ? 1 : 0);
            break;
        }
        case 3:
            made = builder_->SetGPRMMD(components_.GetGPRM(), components_.GetModeTimer(),
                                       components_.GetInitialValue(), direct ? 1 : 0);
            break;
        case 4:
            made = direct ? builder_->SetAMXMD(components_.GetACH2_mix_ACH1(), components_.GetACH3_mix_ACH1(),
                                               components_.GetACH4_mix_ACH1(), components_.GetACH2_mix_ACH0(),
                                               components_.GetACH3_mix_ACH0(), components_.GetACH4_mix_ACH0())
                          : builder_->SetAMXMDRegister(components_.GetGPRM());
            break;
        case 6: {
            const uint32_t own = direct ? components_.GetSetSysHL_BTNN() : components_.GetGPRM();
            const uint32_t button = own != 0 ? own : components_.GetHighlightButton();
            made = builder_->SetHL_BTNN(button, direct ? 1 : 0);
            break;
        }
        default:
            break;
        }
        CInstruction& instruction = CompilerMade(made, "setSystem ");
        if (compare) SetRegisterCompare(instruction);
        link = true;
        break;
    }
    case kCompilerGroupSetCompareLink: {
        CInstruction& instruction = CompilerMade(
            builder_->SetCompareLink(specific, components_.GetDirectSet() ? 1 : 0), "CSetCompareLink ");
        instruction.SetSharedRegister(components_.GetCompArgOne());
        SetSource(instruction);
        if (compare) {
            const bool direct = components_.GetDirectCompare();
            instruction.SetCompareOperator(components_.GetComparisonType(), direct ? 1u : 0u);
            if (direct)
                instruction.SetCompareRightValue(components_.GetCompArgTwo());
            else
                instruction.SetCompareRightRegister(components_.GetIsCompArgSPRM(),
                                                    components_.GetCompArgTwo());
        }
        link = true;
        break;
    }
    case kCompilerGroupCompareAndSetLink:
    case kCompilerGroupCompareSetAndLink: {
        const bool andLink = group == kCompilerGroupCompareSetAndLink;
        const uint32_t direct = components_.GetDirectSet() ? 1 : 0;
        CInstruction* made = andLink ? builder_->CompareSetAndLink(specific, direct)
                                     : builder_->CompareAndSetLink(specific, direct);
        CInstruction& instruction =
            CompilerMade(made, andLink ? "CCompareSetAndLinkSIns " : "CCompareAndSetLinkSIns ");
        instruction.SetSetDestination(components_.GetSetArgOne());
        SetSource(instruction);
        if (compare) {
            const bool directCompare = components_.GetDirectCompare();
            instruction.SetCompareOperator(components_.GetComparisonType(), directCompare ? 1u : 0u);
            instruction.SetCompareLeft(components_.GetCompArgOne());
            if (directCompare)
                instruction.SetCompareRightValueIfRegisterSource(components_.GetCompArgTwo());
            else
                instruction.SetCompareRightRegister(components_.GetIsCompArgSPRM(),
                                                    components_.GetCompArgTwo());
        }
        // Without a comparison the compare-and-set group takes no link; the compare-set-and-link one does.
        link = compare || andLink;
        break;
    }
    default:
        break; // no instruction: the word is 0
    }

    if (link) BuildLink(components_.GetLinkType());
}
