// Schema classes of the encoder settings of older session files: video ("MPVS") and audio ("AudioEncParams").
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "dvd/platform/base/streams/CountedPtr.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/editors/FieldEditor.h"
#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/LegacyEncoderSetKeys.h"

namespace OldStreams {

// A new field editor without a rule over the editor's node and the key, in a holder of count 1.
template <class T>
CountedPtr<BaseFieldEditor<T>> MakeRuleFieldEditor(const EditorBase& editor, const AVTreeKey& key) {
    // The new object goes straight into the counted holder, so no raw pointer is left for a caller
    // to delete. The return type names the base class, which hides that the object is a
    // RuleFieldEditor<T>; code that needs the derived type has to cast back, as
    // BindRuleFieldEditor does. T is not deduced from the key, so the caller must name the type
    // that fits it: double for GOPTC and AudioSamplingRate, uint32_t for the other keys here.
    return CountedPtr<BaseFieldEditor<T>>(new RuleFieldEditor<T>(editor, key));
}

// Moves a new field editor into a holder (releasing the one held before) and stores its typed view
// in `typed`; a field editor that is not a RuleFieldEditor<T> raises KV_X 'KVer' 1.
template <class T>
void BindRuleFieldEditor(CountedPtr<BaseFieldEditor<T>> made, CountedPtr<BaseFieldEditor<T>>& holder,
                         RuleFieldEditor<T>*& typed) {
    // The holder gives up its former field editor at this point. A typed pointer to it that a
    // caller fetched earlier is dead from now on, unless another holder, such as one in a copied
    // MPVSEditor, still keeps that object alive.
    holder = std::move(made);
    // The cast starts from the holder and not from `made`, whose content has just been moved away.
    // The resulting pointer owns nothing: it is good for as long as some holder keeps the object,
    // which is why holder and pointer are set together.
    typed = dynamic_cast<RuleFieldEditor<T>*>(holder.Get());
    // A pointer dynamic_cast gives null both for an object of another type and for an empty
    // holder, so both cases end here. By then the holder already has the new field editor and
    // `typed` is null; the previous pair is not restored.
    if (typed == nullptr) ThrowKVErr(1);
}

// "MPVS" nodes of older session files: the settings one video encoder ran with. Every integer key
// reads 0 when absent; "ENCODERNAME" ("DERI2ZIZ2") and "SETNAME" ("VideoParams") have no accessor.
// There are no setters: values change only through the field editors.
class MPVSEditorBase : public SchemaEditor {
public:
    // One descriptor serves all editors of this class, and the constructors pass it to
    // SchemaEditor. It is defined in the source file with constant initialisation, so its use does
    // not depend on the order in which static objects are built.
    static const SchemaClass kSchema;
    // Builds an editor that knows its schema but has been given no locator. MPVSEditor's default
    // constructor rests on this one; the audio class offers no counterpart.
    MPVSEditorBase() noexcept : SchemaEditor(kSchema) {}
    // Explicit, so that an EditorLocator passed where an editor is expected does not silently turn
    // into one.
    explicit MPVSEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // Each key through a temporary field editor without a rule; then one new such field editor per
    // key, held with count 1.
    uint32_t GetCOMPLIANCE() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::COMPLIANCE); }
    // A result of 0 is ambiguous: the key may be absent or may hold 0. A caller that has to tell
    // the two apart cannot do so with these getters.
    uint32_t GetENCODESTYLE() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::ENCODESTYLE); }
    uint32_t GetSTOPAFTERPASS() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::STOPAFTERPASS); }
    // The temporary field editor is made on each call, also in an MPVSEditor, which inherits these
    // getters. They do not go through its kept field editors and so do not depend on its slots
    // being bound.
    uint32_t GetVBREFFORT() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::VBREFFORT); }
    uint32_t GetPRESERVESRCTC() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::PRESERVESRCTC); }
    uint32_t GetCREATETHUMBS() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::CREATETHUMBS); }
    uint32_t GetSCENEDETECTION() const {
        // The key constant named here must be the same one that GetSCENEDETECTIONFieldEditor
        // names; otherwise reading by value and reading through the field editor would reach
        // different keys.
        return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::SCENEDETECTION);
    }
    uint32_t GetMPEGFORMAT() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::MPEGFORMAT); }
    // The number is passed on as it was read, with no unit attached and no scaling. The same goes
    // for MAXBITRATE, MINBITRATE and SEQHDRBITRATE, so a caller comparing them compares plain
    // stored values.
    uint32_t GetMEANBITRATE() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::MEANBITRATE); }
    // This hands back the code itself; turning it into a rate in frames per second is left to the
    // caller.
    uint32_t GetFRAMERATECODE() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::FRAMERATECODE); }
    uint32_t GetVIDEOFORMAT() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::VIDEOFORMAT); }
    // The source, encode and display dimensions are six separate keys. No getter falls back from
    // one to another, so a missing ENCODEHDIM reads 0 even when SRCHDIM is set.
    uint32_t GetSRCHDIM() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::SRCHDIM); }
    uint32_t GetSRCVDIM() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::SRCVDIM); }
    // Returned as a whole number, so it cannot be a fractional ratio; what the number selects is
    // not interpreted here.
    uint32_t GetASPECTRATIO() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::ASPECTRATIO); }
    uint32_t GetGOPSIZE() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::GOPSIZE); }
    // Keys that read like switches are also returned as uint32_t and are not reduced to 0 or 1. A
    // stored 2 would come back as 2, so a comparison with 1 is not the same test as a comparison
    // with 0.
    uint32_t GetGOPOPEN() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::GOPOPEN); }
    uint32_t GetBPICTURES() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::BPICTURES); }
    uint32_t GetQUALITY() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::QUALITY); }
    uint32_t GetDROPFRAME() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::DROPFRAME); }
    // The one MPVS key read as a double. The template argument has to stay in step with
    // GetGOPTCFieldEditor and with the separate double slot in MPVSEditor.
    double GetGOPTC() const { return GetField<RuleFieldEditor<double>>(MPVSKeys::GOPTC); }
    uint32_t GetFRAMEFIELD() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::FRAMEFIELD); }
    uint32_t GetPICSINSEQ() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::PICSINSEQ); }
    uint32_t GetDCPRECISION() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::DCPRECISION); }
    uint32_t GetQSCALETYPE() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::QSCALETYPE); }
    uint32_t GetINTRAVLC() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::INTRAVLC); }
    uint32_t GetSCANTYPE() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::SCANTYPE); }
    uint32_t GetVCDCONSTRAIN() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::VCDCONSTRAIN); }
    uint32_t GetPROGRESSIVEFRAME() const {
        // PROGRESSIVEFRAME and PROGRESSIVESEQ are read independently, and neither getter checks
        // that the two values fit together.
        return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::PROGRESSIVEFRAME);
    }
    uint32_t GetPROGRESSIVESEQ() const {
        return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::PROGRESSIVESEQ);
    }
    uint32_t GetVBVSIZE() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::VBVSIZE); }
    uint32_t GetADDSEQENDCODE() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::ADDSEQENDCODE); }
    // PROFILE and LEVEL come back as the stored numbers; no table of names or limits is consulted.
    uint32_t GetPROFILE() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::PROFILE); }
    uint32_t GetLEVEL() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::LEVEL); }
    uint32_t GetCHROMAFORMAT() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::CHROMAFORMAT); }
    uint32_t GetCOLORPRIMARIES() const {
        return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::COLORPRIMARIES);
    }
    uint32_t GetTRANSFERXISTICS() const {
        return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::TRANSFERXISTICS);
    }
    uint32_t GetMATRIXCOEFFS() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::MATRIXCOEFFS); }
    uint32_t GetMEEFFORT() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::MEEFFORT); }
    // VBVINLEVEL, VBVOUTLEVEL and VBVSIZE are three independent reads. Nothing here ensures that
    // the levels lie within the size, so a caller that relies on such a relation has to test it.
    uint32_t GetVBVINLEVEL() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::VBVINLEVEL); }
    uint32_t GetVBVOUTLEVEL() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::VBVOUTLEVEL); }
    uint32_t GetLOWDELAY() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::LOWDELAY); }
    uint32_t GetENCODEHDIM() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::ENCODEHDIM); }
    uint32_t GetENCODEVDIM() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::ENCODEVDIM); }
    uint32_t GetDISPLAYHDIM() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::DISPLAYHDIM); }
    uint32_t GetDISPLAYVDIM() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::DISPLAYVDIM); }
    uint32_t GetPASSTYPE() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::PASSTYPE); }
    uint32_t GetDISABLECBRPADDING() const {
        return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::DISABLECBRPADDING);
    }
    uint32_t GetVBVDELAYTOFFFF() const {
        // The trailing FFFF belongs to the key's name. The result is an ordinary uint32_t read of
        // that key, not a delay value.
        return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::VBVDELAYTOFFFF);
    }
    uint32_t GetMAXBITRATE() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::MAXBITRATE); }
    // The minimum is not checked against MAXBITRATE or MEANBITRATE. With MINBITRATE stored and
    // MAXBITRATE absent, the pair reads as a minimum above a maximum of 0.
    uint32_t GetMINBITRATE() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::MINBITRATE); }
    uint32_t GetSEQHDRBITRATE() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::SEQHDRBITRATE); }
    uint32_t GetMQUANT() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::MQUANT); }
    uint32_t GetVBRBITRATECONTROL() const {
        return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::VBRBITRATECONTROL);
    }
    uint32_t GetINVERSETELECINE() const {
        return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::INVERSETELECINE);
    }
    uint32_t GetFILMCONTENT() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::FILMCONTENT); }
    uint32_t GetSTARTINGCADENCE() const {
        return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::STARTINGCADENCE);
    }
    uint32_t GetIVTTHRESHOLD() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::IVTTHRESHOLD); }
    // The four crop values are fetched one call at a time. If the node is changed between the
    // calls, the caller ends up with a mix of old and new values, as no call reads them together.
    uint32_t GetCROPTOP() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::CROPTOP); }
    uint32_t GetCROPBOTTOM() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::CROPBOTTOM); }
    uint32_t GetCROPLEFT() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::CROPLEFT); }
    uint32_t GetCROPRIGHT() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::CROPRIGHT); }
    uint32_t GetBWSRC() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::BWSRC); }
    // The last of the by-value getters. The block after it repeats the same keys in the same
    // order, and a new key needs an entry in both.
    uint32_t GetPREPROCESSING() const { return GetField<RuleFieldEditor<uint32_t>>(MPVSKeys::PREPROCESSING); }
    // Two calls return two distinct field editors over the same node, each with its own count. The
    // method is const because it leaves this object alone, yet a value set through the result
    // still changes the node, so const access to the editor does not mean read-only access to the
    // settings.
    CountedPtr<BaseFieldEditor<uint32_t>> GetCOMPLIANCEFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::COMPLIANCE);
    }
    // The caller must keep the returned holder for as long as it uses the field editor. A raw
    // pointer taken from the temporary with Get() is dead at the end of the statement, when the
    // last count goes.
    CountedPtr<BaseFieldEditor<uint32_t>> GetENCODESTYLEFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::ENCODESTYLE);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetSTOPAFTERPASSFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::STOPAFTERPASS);
    }
    // Callers of an MPVSEditor that want a lasting pointer can use VBREFFORTField() and leave the
    // lifetime to the editor's holders; this method is for a field editor that the caller wants to
    // own.
    CountedPtr<BaseFieldEditor<uint32_t>> GetVBREFFORTFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::VBREFFORT);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetPRESERVESRCTCFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::PRESERVESRCTC);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetCREATETHUMBSFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::CREATETHUMBS);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetSCENEDETECTIONFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::SCENEDETECTION);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetMPEGFORMATFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::MPEGFORMAT);
    }
    // No range or relation is attached to the field editor, since it is made without a rule.
    // Keeping MEANBITRATE in a sensible relation to the other bit rates is therefore up to whoever
    // sets the value.
    CountedPtr<BaseFieldEditor<uint32_t>> GetMEANBITRATEFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::MEANBITRATE);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetFRAMERATECODEFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::FRAMERATECODE);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetVIDEOFORMATFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::VIDEOFORMAT);
    }
    // The key is the sole difference between this method and its neighbours, and the return types
    // are equal, so a wrong constant would compile and go unnoticed until a value landed under the
    // wrong key.
    CountedPtr<BaseFieldEditor<uint32_t>> GetSRCHDIMFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::SRCHDIM);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetSRCVDIMFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::SRCVDIM);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetASPECTRATIOFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::ASPECTRATIO);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetGOPSIZEFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::GOPSIZE);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetGOPOPENFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::GOPOPEN);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetBPICTURESFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::BPICTURES);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetQUALITYFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::QUALITY);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetDROPFRAMEFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::DROPFRAME);
    }
    // Returns a holder of another type than its neighbours, so it cannot be stored with them in
    // one array. That is why MPVSEditor keeps it in fieldDoubleHolder_.
    CountedPtr<BaseFieldEditor<double>> GetGOPTCFieldEditor() const {
        return MakeRuleFieldEditor<double>(*this, MPVSKeys::GOPTC);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetFRAMEFIELDFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::FRAMEFIELD);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetPICSINSEQFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::PICSINSEQ);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetDCPRECISIONFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::DCPRECISION);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetQSCALETYPEFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::QSCALETYPE);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetINTRAVLCFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::INTRAVLC);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetSCANTYPEFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::SCANTYPE);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetVCDCONSTRAINFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::VCDCONSTRAIN);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetPROGRESSIVEFRAMEFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::PROGRESSIVEFRAME);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetPROGRESSIVESEQFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::PROGRESSIVESEQ);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetVBVSIZEFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::VBVSIZE);
    }
    // Because the result is a base-class holder, code outside MPVSEditor that wants the
    // RuleFieldEditor interface has to cast it, and should be ready for a null result as
    // BindRuleFieldEditor is.
    CountedPtr<BaseFieldEditor<uint32_t>> GetADDSEQENDCODEFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::ADDSEQENDCODE);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetPROFILEFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::PROFILE);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetLEVELFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::LEVEL);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetCHROMAFORMATFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::CHROMAFORMAT);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetCOLORPRIMARIESFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::COLORPRIMARIES);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetTRANSFERXISTICSFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::TRANSFERXISTICS);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetMATRIXCOEFFSFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::MATRIXCOEFFS);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetMEEFFORTFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::MEEFFORT);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetVBVINLEVELFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::VBVINLEVEL);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetVBVOUTLEVELFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::VBVOUTLEVEL);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetLOWDELAYFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::LOWDELAY);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetENCODEHDIMFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::ENCODEHDIM);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetENCODEVDIMFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::ENCODEVDIM);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetDISPLAYHDIMFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::DISPLAYHDIM);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetDISPLAYVDIMFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::DISPLAYVDIM);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetPASSTYPEFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::PASSTYPE);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetDISABLECBRPADDINGFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::DISABLECBRPADDING);
    }
    // Five F's in a row are right here: four end the key name VBVDELAYTOFFFF and the fifth begins
    // "FieldEditor". VBVDELAYTOFFFFField() further down is spelled on the same pattern.
    CountedPtr<BaseFieldEditor<uint32_t>> GetVBVDELAYTOFFFFFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::VBVDELAYTOFFFF);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetMAXBITRATEFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::MAXBITRATE);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetMINBITRATEFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::MINBITRATE);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetSEQHDRBITRATEFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::SEQHDRBITRATE);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetMQUANTFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::MQUANT);
    }
    // VBRBITRATECONTROL is a key of its own beside the bit-rate keys; setting it through this
    // field editor leaves their values as they are.
    CountedPtr<BaseFieldEditor<uint32_t>> GetVBRBITRATECONTROLFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::VBRBITRATECONTROL);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetINVERSETELECINEFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::INVERSETELECINE);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetFILMCONTENTFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::FILMCONTENT);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetSTARTINGCADENCEFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::STARTINGCADENCE);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetIVTTHRESHOLDFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::IVTTHRESHOLD);
    }
    // Each crop edge gets its own field editor, so changing all four takes four separate writes,
    // and a reader in between can see a partly updated frame.
    CountedPtr<BaseFieldEditor<uint32_t>> GetCROPTOPFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::CROPTOP);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetCROPBOTTOMFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::CROPBOTTOM);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetCROPLEFTFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::CROPLEFT);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetCROPRIGHTFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::CROPRIGHT);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetBWSRCFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::BWSRC);
    }
    // The last key of the list. MPVSEditor::BindFieldEditors calls each of these methods once, so
    // a method added here has no kept field editor until a line is added there too.
    CountedPtr<BaseFieldEditor<uint32_t>> GetPREPROCESSINGFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, MPVSKeys::PREPROCESSING);
    }
};

// "AudioEncParams" nodes of older session files: the settings one audio encoder ran with. Every
// numeric key reads 0 when absent; "EncoderName" ("QSE") and "SetName" ("AudioParams") have no
// accessor. There are no setters.
class AudioEncParamsEditorBase : public SchemaEditor {
public:
    // Separate from the MPVS descriptor because it names the audio key group. Both are called
    // kSchema, so inside each class the unqualified name picks that class's own.
    static const SchemaClass kSchema;
    // With no default constructor, an audio editor cannot exist without a locator. The copy
    // operations are left implicit, and AudioEncParamsEditor calls them for the base part of its
    // own.
    explicit AudioEncParamsEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // Each key through a temporary field editor without a rule; then one new such field editor per
    // key, held with count 1.
    uint32_t GetAudioFormat() const {
        // As with the video keys, the number is returned without being mapped to a format name,
        // and a 0 may simply mean that the key is absent.
        return GetField<RuleFieldEditor<uint32_t>>(AudioEncParamsKeys::AudioFormat);
    }
    uint32_t GetAudioBitRate() const {
        // The value carries no unit. It is read on its own, without regard to the format or the
        // number of channels.
        return GetField<RuleFieldEditor<uint32_t>>(AudioEncParamsKeys::AudioBitRate);
    }
    uint32_t GetAudioMakeStdMPEG() const {
        return GetField<RuleFieldEditor<uint32_t>>(AudioEncParamsKeys::AudioMakeStdMPEG);
    }
    uint32_t GetAudioBitsPerChannel() const {
        return GetField<RuleFieldEditor<uint32_t>>(AudioEncParamsKeys::AudioBitsPerChannel);
    }
    uint32_t GetAudioChannels() const {
        return GetField<RuleFieldEditor<uint32_t>>(AudioEncParamsKeys::AudioChannels);
    }
    double GetAudioSamplingRate() const {
        // The one audio key read as a double, so a rate with a fraction survives. Converting it to
        // uint32_t in a caller would cut the fraction off: 44099.9 would become 44099.
        return GetField<RuleFieldEditor<double>>(AudioEncParamsKeys::AudioSamplingRate);
    }
    uint32_t GetAudioTCFormat() const {
        return GetField<RuleFieldEditor<uint32_t>>(AudioEncParamsKeys::AudioTCFormat);
    }
    uint32_t GetDolbyAttenuationParam() const {
        // The Dolby keys are read whatever AudioFormat says. A caller has to decide from the
        // format whether they matter, because absent ones read 0 and look like real settings.
        return GetField<RuleFieldEditor<uint32_t>>(AudioEncParamsKeys::DolbyAttenuationParam);
    }
    uint32_t GetDolbyAudioCodingMode() const {
        return GetField<RuleFieldEditor<uint32_t>>(AudioEncParamsKeys::DolbyAudioCodingMode);
    }
    uint32_t GetDolbyAudioProduction() const {
        return GetField<RuleFieldEditor<uint32_t>>(AudioEncParamsKeys::DolbyAudioProduction);
    }
    uint32_t GetDolbyBitStreamMode() const {
        return GetField<RuleFieldEditor<uint32_t>>(AudioEncParamsKeys::DolbyBitStreamMode);
    }
    uint32_t GetDolbyCenterDownmix() const {
        return GetField<RuleFieldEditor<uint32_t>>(AudioEncParamsKeys::DolbyCenterDownmix);
    }
    uint32_t GetDolbyCopyright() const {
        return GetField<RuleFieldEditor<uint32_t>>(AudioEncParamsKeys::DolbyCopyright);
    }
    uint32_t GetDolbyDCFilter() const {
        return GetField<RuleFieldEditor<uint32_t>>(AudioEncParamsKeys::DolbyDCFilter);
    }
    uint32_t GetDolbyDialogNormalization() const {
        // Returned unsigned and without a sign convention applied. A caller that treats the
        // setting as a negative level has to do that conversion itself.
        return GetField<RuleFieldEditor<uint32_t>>(AudioEncParamsKeys::DolbyDialogNormalization);
    }
    uint32_t GetDolbyDigitalDeemphasis() const {
        return GetField<RuleFieldEditor<uint32_t>>(AudioEncParamsKeys::DolbyDigitalDeemphasis);
    }
    uint32_t GetDolbyDynamicRangeCompression() const {
        return GetField<RuleFieldEditor<uint32_t>>(AudioEncParamsKeys::DolbyDynamicRangeCompression);
    }
    uint32_t GetDolbyGenerateTimeCode() const {
        return GetField<RuleFieldEditor<uint32_t>>(AudioEncParamsKeys::DolbyGenerateTimeCode);
    }
    uint32_t GetDolbyLowFrequencyEffects() const {
        // Read independently of DolbyAudioCodingMode and AudioChannels; nothing here derives one
        // of these values from the others.
        return GetField<RuleFieldEditor<uint32_t>>(AudioEncParamsKeys::DolbyLowFrequencyEffects);
    }
    uint32_t GetDolbyLowPass() const {
        return GetField<RuleFieldEditor<uint32_t>>(AudioEncParamsKeys::DolbyLowPass);
    }
    uint32_t GetDolbyLowPassLFE() const {
        // Distinct from DolbyLowPass; each getter names its own key constant, and the LFE variant
        // does not fall back to the plain one.
        return GetField<RuleFieldEditor<uint32_t>>(AudioEncParamsKeys::DolbyLowPassLFE);
    }
    uint32_t GetDolbyMixingLevel() const {
        return GetField<RuleFieldEditor<uint32_t>>(AudioEncParamsKeys::DolbyMixingLevel);
    }
    uint32_t GetDolbyOriginal() const {
        return GetField<RuleFieldEditor<uint32_t>>(AudioEncParamsKeys::DolbyOriginal);
    }
    uint32_t GetDolbyPhaseShift() const {
        return GetField<RuleFieldEditor<uint32_t>>(AudioEncParamsKeys::DolbyPhaseShift);
    }
    uint32_t GetDolbyRFPreEmphasis() const {
        return GetField<RuleFieldEditor<uint32_t>>(AudioEncParamsKeys::DolbyRFPreEmphasis);
    }
    uint32_t GetDolbyRoomType() const {
        return GetField<RuleFieldEditor<uint32_t>>(AudioEncParamsKeys::DolbyRoomType);
    }
    uint32_t GetDolbySurround() const {
        return GetField<RuleFieldEditor<uint32_t>>(AudioEncParamsKeys::DolbySurround);
    }
    uint32_t GetDolbySurroundDownmix() const {
        // The last by-value getter of the audio keys; the field-editor methods that follow keep
        // the same key order.
        return GetField<RuleFieldEditor<uint32_t>>(AudioEncParamsKeys::DolbySurroundDownmix);
    }
    // Makes a fresh field editor on each call, also when an AudioEncParamsEditor already keeps one
    // for the key. The kept one and the new one are different objects over the same node.
    CountedPtr<BaseFieldEditor<uint32_t>> GetAudioFormatFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, AudioEncParamsKeys::AudioFormat);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetAudioBitRateFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, AudioEncParamsKeys::AudioBitRate);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetAudioMakeStdMPEGFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, AudioEncParamsKeys::AudioMakeStdMPEG);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetAudioBitsPerChannelFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, AudioEncParamsKeys::AudioBitsPerChannel);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetAudioChannelsFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, AudioEncParamsKeys::AudioChannels);
    }
    // The double counterpart to GetAudioSamplingRate. Its holder type keeps it out of the integer
    // array and sends it to fieldDoubleHolder_ in the derived class.
    CountedPtr<BaseFieldEditor<double>> GetAudioSamplingRateFieldEditor() const {
        return MakeRuleFieldEditor<double>(*this, AudioEncParamsKeys::AudioSamplingRate);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetAudioTCFormatFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, AudioEncParamsKeys::AudioTCFormat);
    }
    // These methods are not virtual, so BindFieldEditors in the derived class gets exactly the
    // field editors made here, whatever further class is built on top.
    CountedPtr<BaseFieldEditor<uint32_t>> GetDolbyAttenuationParamFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, AudioEncParamsKeys::DolbyAttenuationParam);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetDolbyAudioCodingModeFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, AudioEncParamsKeys::DolbyAudioCodingMode);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetDolbyAudioProductionFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, AudioEncParamsKeys::DolbyAudioProduction);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetDolbyBitStreamModeFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, AudioEncParamsKeys::DolbyBitStreamMode);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetDolbyCenterDownmixFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, AudioEncParamsKeys::DolbyCenterDownmix);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetDolbyCopyrightFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, AudioEncParamsKeys::DolbyCopyright);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetDolbyDCFilterFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, AudioEncParamsKeys::DolbyDCFilter);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetDolbyDialogNormalizationFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, AudioEncParamsKeys::DolbyDialogNormalization);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetDolbyDigitalDeemphasisFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, AudioEncParamsKeys::DolbyDigitalDeemphasis);
    }
    // No rule limits what can be set, so a value that the encoder would not know is not turned
    // away by a rule at this point.
    CountedPtr<BaseFieldEditor<uint32_t>> GetDolbyDynamicRangeCompressionFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, AudioEncParamsKeys::DolbyDynamicRangeCompression);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetDolbyGenerateTimeCodeFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, AudioEncParamsKeys::DolbyGenerateTimeCode);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetDolbyLowFrequencyEffectsFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, AudioEncParamsKeys::DolbyLowFrequencyEffects);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetDolbyLowPassFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, AudioEncParamsKeys::DolbyLowPass);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetDolbyLowPassLFEFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, AudioEncParamsKeys::DolbyLowPassLFE);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetDolbyMixingLevelFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, AudioEncParamsKeys::DolbyMixingLevel);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetDolbyOriginalFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, AudioEncParamsKeys::DolbyOriginal);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetDolbyPhaseShiftFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, AudioEncParamsKeys::DolbyPhaseShift);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetDolbyRFPreEmphasisFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, AudioEncParamsKeys::DolbyRFPreEmphasis);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetDolbyRoomTypeFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, AudioEncParamsKeys::DolbyRoomType);
    }
    CountedPtr<BaseFieldEditor<uint32_t>> GetDolbySurroundFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, AudioEncParamsKeys::DolbySurround);
    }
    // The last of the 28 audio field-editor methods. Each has one matching bind line and one
    // matching accessor, and the three must agree on key and type.
    CountedPtr<BaseFieldEditor<uint32_t>> GetDolbySurroundDownmixFieldEditor() const {
        return MakeRuleFieldEditor<uint32_t>(*this, AudioEncParamsKeys::DolbySurroundDownmix);
    }
};

// The hand-written video settings editor: makes one field editor per key when constructed and keeps
// it, so that callers reach a key's field editor directly (FRAMERATECODEField() ...). Copies share
// the field editors (and so do assignments); all views read and write the one node.
class MPVSEditor : public MPVSEditorBase {
public:
    // The holders start empty and the pointers null before the body runs, then the bind fills
    // them. The call is made from a constructor, so it reaches this class's BindFieldEditors even
    // when a further derived class overrides it.
    MPVSEditor() { BindFieldEditors(); }
    // The base has its locator before the body runs, and that order matters: the field editors are
    // made from this editor as it stands at the time of the bind. If a bind raises, construction
    // fails and the holders already filled release their field editors.
    explicit MPVSEditor(const EditorLocator& locator) : MPVSEditorBase(locator) { BindFieldEditors(); }
    // Holders and typed pointers are copied side by side, so each copied pointer still refers to
    // an object that the copy helps to keep alive. No bind takes place: for a copy b of a,
    // a.GOPSIZEField() and b.GOPSIZEField() return the same pointer. A later BindFieldEditors on
    // one of them parts the two again.
    MPVSEditor(const MPVSEditor& other) = default;
    // Takes over the other editor's field editors and lets go of its own, so pointers fetched from
    // this object before the assignment may no longer be used unless another copy holds their
    // targets. Unlike the audio editor's assignment, it does not bind anew.
    MPVSEditor& operator=(const MPVSEditor& other) = default;
    // The holders release the field editors by themselves. The typed pointers must not be deleted,
    // since they refer to the same objects.
    ~MPVSEditor() override = default;
    // The caller receives a newly allocated editor and has to dispose of it. It goes through the
    // copy constructor, so the clone shares its field editors with this one. A class derived from
    // MPVSEditor needs its own override, or cloning it would yield a plain MPVSEditor.
    EditorBase* Clone() const override { return new MPVSEditor(*this); }

    // Makes the 63 field editors anew (over this editor's node), releasing the ones held.
    virtual void BindFieldEditors();

    // The typed field editor of each key (owned by the shared holders).
    RuleFieldEditor<uint32_t>* COMPLIANCEField() const noexcept { return fieldInt_[0]; }
    // The pointer is borrowed. It stays good while this editor, or a copy sharing the holder,
    // lives and is neither bound anew nor assigned to; callers should fetch it again after such a
    // step and not store it.
    RuleFieldEditor<uint32_t>* ENCODESTYLEField() const noexcept { return fieldInt_[1]; }
    RuleFieldEditor<uint32_t>* STOPAFTERPASSField() const noexcept { return fieldInt_[2]; }
    RuleFieldEditor<uint32_t>* VBREFFORTField() const noexcept { return fieldInt_[3]; }
    RuleFieldEditor<uint32_t>* PRESERVESRCTCField() const noexcept { return fieldInt_[4]; }
    RuleFieldEditor<uint32_t>* CREATETHUMBSField() const noexcept { return fieldInt_[5]; }
    RuleFieldEditor<uint32_t>* SCENEDETECTIONField() const noexcept { return fieldInt_[6]; }
    RuleFieldEditor<uint32_t>* MPEGFORMATField() const noexcept { return fieldInt_[7]; }
    RuleFieldEditor<uint32_t>* MEANBITRATEField() const noexcept { return fieldInt_[8]; }
    // Returns the same object on each call until the next bind or assignment, in contrast to
    // GetFRAMERATECODEFieldEditor(), which makes a new one every time.
    RuleFieldEditor<uint32_t>* FRAMERATECODEField() const noexcept { return fieldInt_[9]; }
    RuleFieldEditor<uint32_t>* VIDEOFORMATField() const noexcept { return fieldInt_[10]; }
    RuleFieldEditor<uint32_t>* SRCHDIMField() const noexcept { return fieldInt_[11]; }
    RuleFieldEditor<uint32_t>* SRCVDIMField() const noexcept { return fieldInt_[12]; }
    RuleFieldEditor<uint32_t>* ASPECTRATIOField() const noexcept { return fieldInt_[13]; }
    RuleFieldEditor<uint32_t>* GOPSIZEField() const noexcept { return fieldInt_[14]; }
    RuleFieldEditor<uint32_t>* GOPOPENField() const noexcept { return fieldInt_[15]; }
    RuleFieldEditor<uint32_t>* BPICTURESField() const noexcept { return fieldInt_[16]; }
    RuleFieldEditor<uint32_t>* QUALITYField() const noexcept { return fieldInt_[17]; }
    RuleFieldEditor<uint32_t>* DROPFRAMEField() const noexcept { return fieldInt_[18]; }
    // Comes from the separate double pointer, so the integer slots on either side, 18 and 19,
    // follow each other without a gap.
    RuleFieldEditor<double>* GOPTCField() const noexcept { return fieldDouble_; }
    // Slot 19, although this is the 21st accessor: GOPTC has no integer slot. The numbers here
    // repeat those in BindFieldEditors by hand, and nothing checks at compile time that the two
    // lists agree.
    RuleFieldEditor<uint32_t>* FRAMEFIELDField() const noexcept { return fieldInt_[19]; }
    RuleFieldEditor<uint32_t>* PICSINSEQField() const noexcept { return fieldInt_[20]; }
    RuleFieldEditor<uint32_t>* DCPRECISIONField() const noexcept { return fieldInt_[21]; }
    RuleFieldEditor<uint32_t>* QSCALETYPEField() const noexcept { return fieldInt_[22]; }
    RuleFieldEditor<uint32_t>* INTRAVLCField() const noexcept { return fieldInt_[23]; }
    RuleFieldEditor<uint32_t>* SCANTYPEField() const noexcept { return fieldInt_[24]; }
    RuleFieldEditor<uint32_t>* VCDCONSTRAINField() const noexcept { return fieldInt_[25]; }
    RuleFieldEditor<uint32_t>* PROGRESSIVEFRAMEField() const noexcept { return fieldInt_[26]; }
    RuleFieldEditor<uint32_t>* PROGRESSIVESEQField() const noexcept { return fieldInt_[27]; }
    RuleFieldEditor<uint32_t>* VBVSIZEField() const noexcept { return fieldInt_[28]; }
    RuleFieldEditor<uint32_t>* ADDSEQENDCODEField() const noexcept { return fieldInt_[29]; }
    RuleFieldEditor<uint32_t>* PROFILEField() const noexcept { return fieldInt_[30]; }
    RuleFieldEditor<uint32_t>* LEVELField() const noexcept { return fieldInt_[31]; }
    RuleFieldEditor<uint32_t>* CHROMAFORMATField() const noexcept { return fieldInt_[32]; }
    RuleFieldEditor<uint32_t>* COLORPRIMARIESField() const noexcept { return fieldInt_[33]; }
    RuleFieldEditor<uint32_t>* TRANSFERXISTICSField() const noexcept { return fieldInt_[34]; }
    RuleFieldEditor<uint32_t>* MATRIXCOEFFSField() const noexcept { return fieldInt_[35]; }
    RuleFieldEditor<uint32_t>* MEEFFORTField() const noexcept { return fieldInt_[36]; }
    RuleFieldEditor<uint32_t>* VBVINLEVELField() const noexcept { return fieldInt_[37]; }
    RuleFieldEditor<uint32_t>* VBVOUTLEVELField() const noexcept { return fieldInt_[38]; }
    RuleFieldEditor<uint32_t>* LOWDELAYField() const noexcept { return fieldInt_[39]; }
    // Uses slot 40, while the similarly named SRCHDIMField() uses 11 and DISPLAYHDIMField() 42. A
    // wrong index would still return a valid field editor, only for another key.
    RuleFieldEditor<uint32_t>* ENCODEHDIMField() const noexcept { return fieldInt_[40]; }
    RuleFieldEditor<uint32_t>* ENCODEVDIMField() const noexcept { return fieldInt_[41]; }
    RuleFieldEditor<uint32_t>* DISPLAYHDIMField() const noexcept { return fieldInt_[42]; }
    RuleFieldEditor<uint32_t>* DISPLAYVDIMField() const noexcept { return fieldInt_[43]; }
    RuleFieldEditor<uint32_t>* PASSTYPEField() const noexcept { return fieldInt_[44]; }
    RuleFieldEditor<uint32_t>* DISABLECBRPADDINGField() const noexcept { return fieldInt_[45]; }
    RuleFieldEditor<uint32_t>* VBVDELAYTOFFFFField() const noexcept { return fieldInt_[46]; }
    // MAXBITRATE comes before MINBITRATE, in slots 47 and 48, as in the bind list.
    RuleFieldEditor<uint32_t>* MAXBITRATEField() const noexcept { return fieldInt_[47]; }
    RuleFieldEditor<uint32_t>* MINBITRATEField() const noexcept { return fieldInt_[48]; }
    RuleFieldEditor<uint32_t>* SEQHDRBITRATEField() const noexcept { return fieldInt_[49]; }
    RuleFieldEditor<uint32_t>* MQUANTField() const noexcept { return fieldInt_[50]; }
    RuleFieldEditor<uint32_t>* VBRBITRATECONTROLField() const noexcept { return fieldInt_[51]; }
    RuleFieldEditor<uint32_t>* INVERSETELECINEField() const noexcept { return fieldInt_[52]; }
    RuleFieldEditor<uint32_t>* FILMCONTENTField() const noexcept { return fieldInt_[53]; }
    RuleFieldEditor<uint32_t>* STARTINGCADENCEField() const noexcept { return fieldInt_[54]; }
    RuleFieldEditor<uint32_t>* IVTTHRESHOLDField() const noexcept { return fieldInt_[55]; }
    RuleFieldEditor<uint32_t>* CROPTOPField() const noexcept { return fieldInt_[56]; }
    RuleFieldEditor<uint32_t>* CROPBOTTOMField() const noexcept { return fieldInt_[57]; }
    RuleFieldEditor<uint32_t>* CROPLEFTField() const noexcept { return fieldInt_[58]; }
    RuleFieldEditor<uint32_t>* CROPRIGHTField() const noexcept { return fieldInt_[59]; }
    RuleFieldEditor<uint32_t>* BWSRCField() const noexcept { return fieldInt_[60]; }
    // The highest slot, 61. Indexing with [] has no bounds check that can be relied on, so an
    // accessor added with slot 62 needs the array enlarged first.
    RuleFieldEditor<uint32_t>* PREPROCESSINGField() const noexcept { return fieldInt_[61]; }

private:
    // Static, because it works on its arguments alone and reads no member. T is deduced from the
    // new field editor, the holder and the typed pointer together, so mixing the double key with
    // an integer slot is rejected at compile time.
    template <class T>
    static void BindOne(CountedPtr<BaseFieldEditor<T>> made, CountedPtr<BaseFieldEditor<T>>& holder,
                        RuleFieldEditor<T>*& typed) {
        // `made` was taken by value and is passed on with std::move, so ownership travels on to
        // the holder and no extra reference is left behind here.
        BindRuleFieldEditor(std::move(made), holder, typed);
    }

    // These own the field editors; the index is the slot number used in BindFieldEditors and the
    // accessors. Adding an integer key means raising this size and that of fieldInt_ together,
    // then adding a getter, a field-editor method, a bind line and an accessor.
    std::array<CountedPtr<BaseFieldEditor<uint32_t>>, 62> fieldIntHolders_;
    // Owns the GOPTC field editor. It stands alone because a holder of BaseFieldEditor<double> is
    // a different type from the array's elements.
    CountedPtr<BaseFieldEditor<double>> fieldDoubleHolder_;
    // Entry i points to the object held by fieldIntHolders_[i], already cast to the derived type,
    // so the accessors need no cast of their own. The braces set the entries to null; without them
    // the raw pointers would start out indeterminate.
    std::array<RuleFieldEditor<uint32_t>*, 62> fieldInt_{};
    // The typed view of fieldDoubleHolder_, null until the first bind has set it.
    RuleFieldEditor<double>* fieldDouble_ = nullptr;
};

// The hand-written audio settings editor: one field editor per key, made when constructed. A copy
// makes field editors of its own over the same node.
class AudioEncParamsEditor : public AudioEncParamsEditorBase {
public:
    // The body starts once the base has been built from the locator, so the field editors are made
    // over the right node.
    explicit AudioEncParamsEditor(const EditorLocator& locator) : AudioEncParamsEditorBase(locator) {
        BindFieldEditors();
    }
    // The holders are not named in the initialiser list, so they start empty instead of being
    // copied, and the body then fills them with new field editors. As a result, binding or
    // destroying one editor leaves the pointers handed out by its copy untouched, though both
    // still change the same node.
    AudioEncParamsEditor(const AudioEncParamsEditor& other) : AudioEncParamsEditorBase(other) {
        BindFieldEditors();
    }
    // Written out because a defaulted assignment would copy the holders and make the two editors
    // share their field editors, which this class avoids.
    AudioEncParamsEditor& operator=(const AudioEncParamsEditor& other) {
        // The base has to be assigned first. BindFieldEditors makes the field editors from this
        // object's present state, so binding before this line would tie them to the node held
        // before the assignment.
        AudioEncParamsEditorBase::operator=(other);
        // Outside a constructor the virtual call does reach an override in a derived class.
        // Pointers fetched earlier from this editor end here, even when an editor is assigned to
        // itself, because there is no shortcut for that case and the field editors are replaced
        // regardless.
        BindFieldEditors();
        return *this;
    }
    // Releasing the holders is enough; the typed pointers own nothing.
    ~AudioEncParamsEditor() override = default;
    // Uses the copy constructor, so the clone has 28 field editors of its own, unlike a clone of
    // MPVSEditor. The caller owns the returned object.
    EditorBase* Clone() const override { return new AudioEncParamsEditor(*this); }

    // Makes the 28 field editors anew (over this editor's node), releasing the ones held.
    virtual void BindFieldEditors();

    // The typed field editor of each key (owned by the holders).
    RuleFieldEditor<uint32_t>* AudioFormatField() const noexcept { return fieldInt_[0]; }
    // A borrowed pointer that ends with this editor, its next bind or the next assignment to it.
    // No copy prolongs its life, since copies do not share the holders.
    RuleFieldEditor<uint32_t>* AudioBitRateField() const noexcept { return fieldInt_[1]; }
    RuleFieldEditor<uint32_t>* AudioMakeStdMPEGField() const noexcept { return fieldInt_[2]; }
    RuleFieldEditor<uint32_t>* AudioBitsPerChannelField() const noexcept { return fieldInt_[3]; }
    RuleFieldEditor<uint32_t>* AudioChannelsField() const noexcept { return fieldInt_[4]; }
    // Leads to the double field editor kept beside the array, so slots 4 and 5 adjoin across this
    // accessor.
    RuleFieldEditor<double>* AudioSamplingRateField() const noexcept { return fieldDouble_; }
    // The seventh accessor but slot 5, in line with the bind list.
    RuleFieldEditor<uint32_t>* AudioTCFormatField() const noexcept { return fieldInt_[5]; }
    RuleFieldEditor<uint32_t>* DolbyAttenuationParamField() const noexcept { return fieldInt_[6]; }
    RuleFieldEditor<uint32_t>* DolbyAudioCodingModeField() const noexcept { return fieldInt_[7]; }
    RuleFieldEditor<uint32_t>* DolbyAudioProductionField() const noexcept { return fieldInt_[8]; }
    RuleFieldEditor<uint32_t>* DolbyBitStreamModeField() const noexcept { return fieldInt_[9]; }
    RuleFieldEditor<uint32_t>* DolbyCenterDownmixField() const noexcept { return fieldInt_[10]; }
    RuleFieldEditor<uint32_t>* DolbyCopyrightField() const noexcept { return fieldInt_[11]; }
    RuleFieldEditor<uint32_t>* DolbyDCFilterField() const noexcept { return fieldInt_[12]; }
    RuleFieldEditor<uint32_t>* DolbyDialogNormalizationField() const noexcept { return fieldInt_[13]; }
    RuleFieldEditor<uint32_t>* DolbyDigitalDeemphasisField() const noexcept { return fieldInt_[14]; }
    RuleFieldEditor<uint32_t>* DolbyDynamicRangeCompressionField() const noexcept { return fieldInt_[15]; }
    RuleFieldEditor<uint32_t>* DolbyGenerateTimeCodeField() const noexcept { return fieldInt_[16]; }
    RuleFieldEditor<uint32_t>* DolbyLowFrequencyEffectsField() const noexcept { return fieldInt_[17]; }
    // Slots 18 and 19 belong to DolbyLowPass and DolbyLowPassLFE in that order; exchanged indices
    // would compile and quietly edit the other setting.
    RuleFieldEditor<uint32_t>* DolbyLowPassField() const noexcept { return fieldInt_[18]; }
    RuleFieldEditor<uint32_t>* DolbyLowPassLFEField() const noexcept { return fieldInt_[19]; }
    RuleFieldEditor<uint32_t>* DolbyMixingLevelField() const noexcept { return fieldInt_[20]; }
    RuleFieldEditor<uint32_t>* DolbyOriginalField() const noexcept { return fieldInt_[21]; }
    RuleFieldEditor<uint32_t>* DolbyPhaseShiftField() const noexcept { return fieldInt_[22]; }
    RuleFieldEditor<uint32_t>* DolbyRFPreEmphasisField() const noexcept { return fieldInt_[23]; }
    RuleFieldEditor<uint32_t>* DolbyRoomTypeField() const noexcept { return fieldInt_[24]; }
    RuleFieldEditor<uint32_t>* DolbySurroundField() const noexcept { return fieldInt_[25]; }
    // Slot 26 is the last of 27 and must stay below the size of fieldInt_.
    RuleFieldEditor<uint32_t>* DolbySurroundDownmixField() const noexcept { return fieldInt_[26]; }

private:
    // The same forwarding helper as in MPVSEditor. Both classes pass through BindRuleFieldEditor,
    // so a change to how binding or its failure works belongs there.
    template <class T>
    static void BindOne(CountedPtr<BaseFieldEditor<T>> made, CountedPtr<BaseFieldEditor<T>>& holder,
                        RuleFieldEditor<T>*& typed) {
        BindRuleFieldEditor(std::move(made), holder, typed);
    }

    // Owns the 27 integer field editors, one per slot. Its size, that of fieldInt_, the bind list
    // and the accessors have to change together.
    std::array<CountedPtr<BaseFieldEditor<uint32_t>>, 27> fieldIntHolders_;
    // Owns the sampling-rate field editor, the 28th.
    CountedPtr<BaseFieldEditor<double>> fieldDoubleHolder_;
    // Borrowed, already cast pointers into the holders of the same index. They are written only
    // together with their holder, which keeps the two arrays in step.
    std::array<RuleFieldEditor<uint32_t>*, 27> fieldInt_{};
    // Borrowed from fieldDoubleHolder_ and replaced whenever that holder is bound anew.
    RuleFieldEditor<double>* fieldDouble_ = nullptr;
};

} // namespace OldStreams
