// Generated schema classes: program chains, their overview, navigation commands and command components.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/model/SchemaEnums.h"
#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/ProgramChainKeys.h"

namespace DravelCore {

// "PGC" nodes (keys: DravelCore::PGCKeys).
class PGCEditorBase : public SchemaEditor {
public:
    // Shared by all editors of this class and defined with constinit in the .cpp, so it is
    // complete before any dynamic initializer runs. An editor constructed during the start-up of
    // another source file can therefore rely on it.
    static const SchemaClass kSchema;
    // Passes on the descriptor without a locator. Because of noexcept, an exception leaving the
    // base constructor would terminate the program.
    PGCEditorBase() noexcept : SchemaEditor(kSchema) {}
    // explicit stops an EditorLocator from turning into an editor unasked. The child accessors
    // return the same locator type whatever the node is, so the caller has to name the class, as
    // in PGCOverviewEditorBase o(pgc.GetOverviewNode()). That class must match the descriptor
    // listed for the key in kPGCChildren, or the node is edited with another node's key group.
    explicit PGCEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // The key selects the field and the StdFieldEditor argument fixes the C++ type it is read or
    // written as. A getter and its setter must agree on both, so change them together. The domain
    // is text here, while ComponentsEditorBase has a numeric domainID; one cannot be assigned to
    // the other without a mapping.
    std::string GetDomain() const { return GetField<StdFieldEditor<std::string>>(PGCKeys::domain); }
    void SetDomain(const std::string& v) { SetField<StdFieldEditor<std::string>>(PGCKeys::domain, v); }
    bool GetEntryType() const { return GetField<StdFieldEditor<bool>>(PGCKeys::entryType); }
    void SetEntryType(bool v) { SetField<StdFieldEditor<bool>>(PGCKeys::entryType, v); }
    bool GetIsDummyMovie() const { return GetField<StdFieldEditor<bool>>(PGCKeys::isDummyMovie); }
    void SetIsDummyMovie(bool v) { SetField<StdFieldEditor<bool>>(PGCKeys::isDummyMovie, v); }
    // Read-only through this class: there is a getter but no setter. The same holds for
    // TitleOrderingNumber.
    std::string GetParentalGroupIDReference() const {
        return GetField<StdFieldEditor<std::string>>(PGCKeys::parentalGroupIDReference);
    }
    uint32_t GetPTL_ID_FLD() const { return GetField<StdFieldEditor<uint32_t>>(PGCKeys::PTL_ID_FLD); }
    void SetPTL_ID_FLD(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(PGCKeys::PTL_ID_FLD, v); }
    std::string GetSrpIDReference() const {
        return GetField<StdFieldEditor<std::string>>(PGCKeys::srpIDReference);
    }
    // srpIDReference, ttIDReference and vtsIDReference are plain text, not locators. The setters
    // store the string without resolving it, so the caller must pass text that matches the
    // intended node, and must set it again if that node's identifier changes.
    void SetSrpIDReference(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(PGCKeys::srpIDReference, v);
    }
    uint32_t GetTimeInterval() const { return GetField<StdFieldEditor<uint32_t>>(PGCKeys::timeInterval); }
    void SetTimeInterval(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(PGCKeys::timeInterval, v); }
    uint32_t GetTitleOrderingNumber() const {
        return GetField<StdFieldEditor<uint32_t>>(PGCKeys::TitleOrderingNumber);
    }
    std::string GetTtIDReference() const {
        return GetField<StdFieldEditor<std::string>>(PGCKeys::ttIDReference);
    }
    void SetTtIDReference(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(PGCKeys::ttIDReference, v);
    }
    // User-operation prohibition flag `bit` (one element of "UOP" per bit number): false when the
    // array is missing or shorter. Setting pads the array with false elements up to the bit,
    // replaces the element there and never shrinks it; every step is a logged edit.
    bool GetUOP(uint32_t bit) const { return GetElementField<BoolArrayKey>(PGCKeys::UOP, bit); }
    // With a two-element array, SetUOP(5, true) adds false elements until index 5 exists and then
    // replaces element 5, leaving six elements. SetUOP(5, false) grows the array in the same way,
    // although GetUOP(5) already returned false before. As the steps are logged one by one, a
    // single call can leave several edits in the log.
    void SetUOP(uint32_t bit, bool v) { SetElementField<BoolArrayKey>(PGCKeys::UOP, bit, v); }
    // Setting this flag does not touch the chain's own PGC_PLT array. The two palettes also differ
    // in element class: PGC_PLT uses ColorPaletteEditorBase, while GlobalPalette under the project
    // root uses MenuCore::HSLEditorBase, so entries cannot be handled with one class.
    bool GetUseGlobalPalette() const { return GetField<StdFieldEditor<bool>>(PGCKeys::UseGlobalPalette); }
    void SetUseGlobalPalette(bool v) { SetField<StdFieldEditor<bool>>(PGCKeys::UseGlobalPalette, v); }
    // A double, so fractions are kept, unlike the integer timeInterval. Assigning this value to
    // that field would drop the fraction.
    double GetUserPlayTime() const { return GetField<StdFieldEditor<double>>(PGCKeys::userPlayTime); }
    void SetUserPlayTime(double v) { SetField<StdFieldEditor<double>>(PGCKeys::userPlayTime, v); }
    bool GetValidtrkcount() const { return GetField<StdFieldEditor<bool>>(PGCKeys::validtrkcount); }
    void SetValidtrkcount(bool v) { SetField<StdFieldEditor<bool>>(PGCKeys::validtrkcount, v); }
    std::string GetVtsIDReference() const {
        return GetField<StdFieldEditor<std::string>>(PGCKeys::vtsIDReference);
    }
    void SetVtsIDReference(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(PGCKeys::vtsIDReference, v);
    }
    // Rows of kind Array go through GetChildContainer and rows of kind Tree through GetChildTree;
    // the choice must follow the kind in kPGCChildren. The locator is that of the container, so an
    // EntryPointEditorBase belongs on one of its elements and not on the result itself. Unlike the
    // field getters, the child accessors are not const and cannot be called on a const editor.
    EditorLocator GetEntryPointNode() { return GetChildContainer(PGCKeys::entryPoint); }
    EditorLocator GetGlobalRCOverrideNode() { return GetChildTree(PGCKeys::GlobalRCOverride); }
    // Open the result with PGCOverviewEditorBase. DREditorBase has an accessor of the same name
    // whose node takes DROverviewEditorBase, and the compiler cannot tell the two locators apart.
    EditorLocator GetOverviewNode() { return GetChildTree(PGCKeys::overview); }
    EditorLocator GetPGC_AST_CTLTNode() { return GetChildContainer(PGCKeys::PGC_AST_CTLT); }
    EditorLocator GetPGC_NV_CTLNode() { return GetChildTree(PGCKeys::PGC_NV_CTL); }
    EditorLocator GetPGC_PLTNode() { return GetChildContainer(PGCKeys::PGC_PLT); }
    EditorLocator GetPGC_SPST_CTLTNode() { return GetChildContainer(PGCKeys::PGC_SPST_CTLT); }
    // The elements of PostCommand and PreCommand are both edited with CommandEditorBase; only the
    // key tells the lists apart. NextCommand and PreviousCommand share that descriptor too. They
    // are listed in kPGCChildren but have no accessor here, as is also the case for eDVDTimeMarker
    // and PlayList.
    EditorLocator GetPostCommandNode() { return GetChildContainer(PGCKeys::PostCommand); }
    EditorLocator GetPreCommandNode() { return GetChildContainer(PGCKeys::PreCommand); }
    // The project root has a RemoteCommand child with the same descriptor, so one editor class
    // serves both. Which of the two gets changed depends only on the locator it was given.
    EditorLocator GetRemoteCommandNode() { return GetChildTree(PGCKeys::RemoteCommand); }
    EditorLocator GetSlideshowNode() { return GetChildTree(PGCKeys::slideshow); }
    EditorLocator GetTimelineNode() { return GetChildTree(PGCKeys::timeline); }
    EditorLocator GetTrackNode() { return GetChildContainer(PGCKeys::track); }
};

// "PGCOverview" nodes (keys: DravelCore::PGCOverviewKeys).
class PGCOverviewEditorBase : public SchemaEditor {
public:
    // Its child range is empty, which is why this class has field accessors but no node accessors.
    static const SchemaClass kSchema;
    PGCOverviewEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit PGCOverviewEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // StdFieldEditor is instantiated for the enum itself, so callers need no cast. The setter uses
    // the same instantiation; switching just one of them to an integer would make the two sides
    // disagree on the field type.
    MenuCluster::eClusterNavigationType GetClusterNavigation() const {
        return GetField<StdFieldEditor<MenuCluster::eClusterNavigationType>>(
            PGCOverviewKeys::ClusterNavigation);
    }
    void SetClusterNavigation(MenuCluster::eClusterNavigationType v) {
        SetField<StdFieldEditor<MenuCluster::eClusterNavigationType>>(PGCOverviewKeys::ClusterNavigation, v);
    }
    bool GetIsChaptersMenuPGC() const {
        return GetField<StdFieldEditor<bool>>(PGCOverviewKeys::isChaptersMenuPGC);
    }
    void SetIsChaptersMenuPGC(bool v) {
        SetField<StdFieldEditor<bool>>(PGCOverviewKeys::isChaptersMenuPGC, v);
    }
    // menuBackgroundModified, needsRefresh and ptlCountryCode can be set through this class but
    // not read back. Passing false writes false to the field; it is not a request to remove it.
    void SetMenuBackgroundModified(bool v) {
        SetField<StdFieldEditor<bool>>(PGCOverviewKeys::menuBackgroundModified, v);
    }
    void SetNeedsRefresh(bool v) { SetField<StdFieldEditor<bool>>(PGCOverviewKeys::needsRefresh, v); }
    void SetPtlCountryCode(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(PGCOverviewKeys::ptlCountryCode, v);
    }
    // An 8-bit string, whereas userName below is UTF-16. Copying a user name into this field needs
    // an explicit conversion, and literals for the two are written "x" and u"x".
    std::string GetRelatedPGCName() const {
        return GetField<StdFieldEditor<std::string>>(PGCOverviewKeys::relatedPGCName);
    }
    void SetRelatedPGCName(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(PGCOverviewKeys::relatedPGCName, v);
    }
    bool GetSelected() const { return GetField<StdFieldEditor<bool>>(PGCOverviewKeys::selected); }
    void SetSelected(bool v) { SetField<StdFieldEditor<bool>>(PGCOverviewKeys::selected, v); }
    std::u16string GetUserName() const {
        return GetField<StdFieldEditor<std::u16string>>(PGCOverviewKeys::userName);
    }
    void SetUserName(const std::u16string& v) {
        SetField<StdFieldEditor<std::u16string>>(PGCOverviewKeys::userName, v);
    }
};

// "Command" nodes (keys: DravelCore::CommandKeys).
class CommandEditorBase : public SchemaEditor {
public:
    // The descriptor has one child row, components, and that tree can contain commands again
    // through endAction. Commands can thus be nested, and recursive code needs to allow for more
    // than one level.
    static const SchemaClass kSchema;
    CommandEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit CommandEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // Holds the command as one 64-bit number, the size of a DVD navigation command. Widen operands
    // before shifting when building a value: uint64_t{1} << 40 sets bit 40, while 1 << 40 on a
    // 32-bit int is undefined.
    uint64_t GetCommand() const { return GetField<StdFieldEditor<uint64_t>>(CommandKeys::command); }
    void SetCommand(uint64_t v) { SetField<StdFieldEditor<uint64_t>>(CommandKeys::command, v); }
    // Changes the flag alone. SetCommand does not update it, nor does either setter touch the
    // components tree, so a caller that changes one of the three has to bring the others into line
    // itself.
    void SetIsCompiled(bool v) { SetField<StdFieldEditor<bool>>(CommandKeys::isCompiled, v); }
    // Open the result with ComponentsEditorBase. It gives the command as separate named fields,
    // next to the single number in GetCommand; no accessor here converts between the two.
    EditorLocator GetComponentsNode() { return GetChildTree(CommandKeys::components); }
};

// "Components" nodes (keys: DravelCore::ComponentsKeys).
class ComponentsEditorBase : public SchemaEditor {
public:
    // One class serves the components of any command, so the fields for different command types
    // lie side by side in the same node. Each setter writes just its own field and does not clear
    // those that belong to another type.
    static const SchemaClass kSchema;
    ComponentsEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit ComponentsEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // Six flags cover the pairs of ACH2, ACH3 and ACH4 with ACH0 and ACH1, three times two. Each
    // pair has its own key and there is no index to loop over, so code that copies or compares
    // them must name all six. None has a setter here.
    bool GetACH2_mix_ACH0() const { return GetField<StdFieldEditor<bool>>(ComponentsKeys::ACH2_mix_ACH0); }
    bool GetACH2_mix_ACH1() const { return GetField<StdFieldEditor<bool>>(ComponentsKeys::ACH2_mix_ACH1); }
    bool GetACH3_mix_ACH0() const { return GetField<StdFieldEditor<bool>>(ComponentsKeys::ACH3_mix_ACH0); }
    bool GetACH3_mix_ACH1() const { return GetField<StdFieldEditor<bool>>(ComponentsKeys::ACH3_mix_ACH1); }
    bool GetACH4_mix_ACH0() const { return GetField<StdFieldEditor<bool>>(ComponentsKeys::ACH4_mix_ACH0); }
    bool GetACH4_mix_ACH1() const { return GetField<StdFieldEditor<bool>>(ComponentsKeys::ACH4_mix_ACH1); }
    // Flags and numbers are independent fields: SetASTN leaves AFlag as it was, and the same goes
    // for AGLN with AGLFlag and SPSTN with SPFlag. Code that needs both must write both.
    bool GetAFlag() const { return GetField<StdFieldEditor<bool>>(ComponentsKeys::AFlag); }
    void SetAFlag(bool v) { SetField<StdFieldEditor<bool>>(ComponentsKeys::AFlag, v); }
    bool GetAGLFlag() const { return GetField<StdFieldEditor<bool>>(ComponentsKeys::AGLFlag); }
    void SetAGLFlag(bool v) { SetField<StdFieldEditor<bool>>(ComponentsKeys::AGLFlag, v); }
    uint32_t GetAGLN() const { return GetField<StdFieldEditor<uint32_t>>(ComponentsKeys::AGLN); }
    void SetAGLN(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(ComponentsKeys::AGLN, v); }
    uint32_t GetASTN() const { return GetField<StdFieldEditor<uint32_t>>(ComponentsKeys::ASTN); }
    void SetASTN(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(ComponentsKeys::ASTN, v); }
    std::string GetBitFieldName() const {
        return GetField<StdFieldEditor<std::string>>(ComponentsKeys::bitFieldName);
    }
    void SetBitFieldName(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(ComponentsKeys::bitFieldName, v);
    }
    uint32_t GetCommandNum() const { return GetField<StdFieldEditor<uint32_t>>(ComponentsKeys::commandNum); }
    void SetCommandNum(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(ComponentsKeys::commandNum, v); }
    // A plain uint32_t, not an enum, so the compiler does not catch an unexpected value. Changing
    // the type leaves the operand fields as they were, so reset those that the new type gives a
    // different meaning.
    uint32_t GetCommandType() const {
        return GetField<StdFieldEditor<uint32_t>>(ComponentsKeys::commandType);
    }
    void SetCommandType(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(ComponentsKeys::commandType, v); }
    // The comparison is spread over compArgOne, compArgTwo, comparisonType and directCompare, each
    // written by its own call. A reader that runs between two of these calls sees a mix of old and
    // new values.
    uint32_t GetCompArgOne() const { return GetField<StdFieldEditor<uint32_t>>(ComponentsKeys::compArgOne); }
    void SetCompArgOne(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(ComponentsKeys::compArgOne, v); }
    uint32_t GetCompArgTwo() const { return GetField<StdFieldEditor<uint32_t>>(ComponentsKeys::compArgTwo); }
    void SetCompArgTwo(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(ComponentsKeys::compArgTwo, v); }
    uint32_t GetComparisonType() const {
        return GetField<StdFieldEditor<uint32_t>>(ComponentsKeys::comparisonType);
    }
    void SetComparisonType(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(ComponentsKeys::comparisonType, v);
    }
    bool GetDirectCompare() const { return GetField<StdFieldEditor<bool>>(ComponentsKeys::directCompare); }
    void SetDirectCompare(bool v) { SetField<StdFieldEditor<bool>>(ComponentsKeys::directCompare, v); }
    bool GetDirectSet() const { return GetField<StdFieldEditor<bool>>(ComponentsKeys::directSet); }
    void SetDirectSet(bool v) { SetField<StdFieldEditor<bool>>(ComponentsKeys::directSet, v); }
    uint32_t GetDomainID() const { return GetField<StdFieldEditor<uint32_t>>(ComponentsKeys::domainID); }
    void SetDomainID(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(ComponentsKeys::domainID, v); }
    uint32_t GetEndActionID() const {
        return GetField<StdFieldEditor<uint32_t>>(ComponentsKeys::endActionID);
    }
    void SetEndActionID(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(ComponentsKeys::endActionID, v); }
    // Can be read but not set through this class, like highlightButton, initialValue,
    // isCompArgSPRM, modeTimer, NV_TMR, parentalLevel and setArgOneProperty.
    uint32_t GetGPRM() const { return GetField<StdFieldEditor<uint32_t>>(ComponentsKeys::GPRM); }
    uint32_t GetHighlightButton() const {
        return GetField<StdFieldEditor<uint32_t>>(ComponentsKeys::highlightButton);
    }
    uint32_t GetInitialValue() const {
        return GetField<StdFieldEditor<uint32_t>>(ComponentsKeys::initialValue);
    }
    // Separate from isSetArgSPRM, although the names are close: this one has only a getter, the
    // other also has a setter. Mixing them up in a read still compiles, since both are bool.
    bool GetIsCompArgSPRM() const { return GetField<StdFieldEditor<bool>>(ComponentsKeys::isCompArgSPRM); }
    bool GetIsSetArgSPRM() const { return GetField<StdFieldEditor<bool>>(ComponentsKeys::isSetArgSPRM); }
    void SetIsSetArgSPRM(bool v) { SetField<StdFieldEditor<bool>>(ComponentsKeys::isSetArgSPRM, v); }
    uint32_t GetLinkSIns() const { return GetField<StdFieldEditor<uint32_t>>(ComponentsKeys::linkSIns); }
    void SetLinkSIns(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(ComponentsKeys::linkSIns, v); }
    uint32_t GetLinkType() const { return GetField<StdFieldEditor<uint32_t>>(ComponentsKeys::linkType); }
    void SetLinkType(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(ComponentsKeys::linkType, v); }
    // mainDestination and subDestination are text and are stored independently of the numeric
    // linkType, domainID and menuID. Setting a destination does not adjust those numbers.
    std::string GetMainDestination() const {
        return GetField<StdFieldEditor<std::string>>(ComponentsKeys::mainDestination);
    }
    void SetMainDestination(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(ComponentsKeys::mainDestination, v);
    }
    uint32_t GetMenuID() const { return GetField<StdFieldEditor<uint32_t>>(ComponentsKeys::menuID); }
    void SetMenuID(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(ComponentsKeys::menuID, v); }
    bool GetModeTimer() const { return GetField<StdFieldEditor<bool>>(ComponentsKeys::modeTimer); }
    uint32_t GetNV_TMR() const { return GetField<StdFieldEditor<uint32_t>>(ComponentsKeys::NV_TMR); }
    uint32_t GetParentalLevel() const {
        return GetField<StdFieldEditor<uint32_t>>(ComponentsKeys::parentalLevel);
    }
    // The second "Set" is part of the field name: GetSetArgOne reads setArgOne and changes
    // nothing, while SetSetArgOne writes it. GetSetSysHL_BTNN and SetSetSysHL_BTNN follow the same
    // pattern.
    uint32_t GetSetArgOne() const { return GetField<StdFieldEditor<uint32_t>>(ComponentsKeys::setArgOne); }
    void SetSetArgOne(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(ComponentsKeys::setArgOne, v); }
    uint32_t GetSetArgOneProperty() const {
        return GetField<StdFieldEditor<uint32_t>>(ComponentsKeys::setArgOneProperty);
    }
    uint32_t GetSetArgTwo() const { return GetField<StdFieldEditor<uint32_t>>(ComponentsKeys::setArgTwo); }
    void SetSetArgTwo(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(ComponentsKeys::setArgTwo, v); }
    uint32_t GetSetArgTwoProperty() const {
        return GetField<StdFieldEditor<uint32_t>>(ComponentsKeys::setArgTwoProperty);
    }
    // Only the second argument's property can be written here; setArgOneProperty has a getter
    // alone. SetSetArgTwo does not update this field, so set both when the kind of argument
    // changes.
    void SetSetArgTwoProperty(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(ComponentsKeys::setArgTwoProperty, v);
    }
    uint32_t GetSetSysHL_BTNN() const {
        return GetField<StdFieldEditor<uint32_t>>(ComponentsKeys::SetSysHL_BTNN);
    }
    void SetSetSysHL_BTNN(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(ComponentsKeys::SetSysHL_BTNN, v);
    }
    bool GetSP_DISP_FLAG() const { return GetField<StdFieldEditor<bool>>(ComponentsKeys::SP_DISP_FLAG); }
    void SetSP_DISP_FLAG(bool v) { SetField<StdFieldEditor<bool>>(ComponentsKeys::SP_DISP_FLAG, v); }
    uint32_t GetSpecificCommand() const {
        return GetField<StdFieldEditor<uint32_t>>(ComponentsKeys::specificCommand);
    }
    void SetSpecificCommand(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(ComponentsKeys::specificCommand, v);
    }
    bool GetSPFlag() const { return GetField<StdFieldEditor<bool>>(ComponentsKeys::SPFlag); }
    void SetSPFlag(bool v) { SetField<StdFieldEditor<bool>>(ComponentsKeys::SPFlag, v); }
    uint32_t GetSPSTN() const { return GetField<StdFieldEditor<uint32_t>>(ComponentsKeys::SPSTN); }
    void SetSPSTN(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(ComponentsKeys::SPSTN, v); }
    std::string GetSubDestination() const {
        return GetField<StdFieldEditor<std::string>>(ComponentsKeys::subDestination);
    }
    void SetSubDestination(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(ComponentsKeys::subDestination, v);
    }
    // Returns the container of the endAction array, whose elements are commands to be opened with
    // CommandEditorBase. It is separate from the numeric endActionID, which this call neither
    // reads nor changes.
    EditorLocator GetEndActionNode() { return GetChildContainer(ComponentsKeys::endAction); }
};

} // namespace DravelCore
