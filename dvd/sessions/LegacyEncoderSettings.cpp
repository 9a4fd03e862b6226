// Descriptors of the older encoder-settings classes and the making of their kept field editors.
#include "dvd/sessions/LegacyEncoderSettings.h"

namespace OldStreams {

// clang-format off
constinit const SchemaClass MPVSEditorBase::kSchema{"OldStreams::MPVSEditorBase", &MPVSKeys::kGroup, nullptr, nullptr};
// Being constinit, the descriptor is filled in at compile time, so it is ready before any dynamic
// initialisation runs, and a static editor object built during start-up can already use it. An
// initialiser that stopped being constant would fail to compile here. The key group named must be
// that of the audio keys, because AudioEncParamsEditorBase hands this one object to SchemaEditor
// in its constructor.
constinit const SchemaClass AudioEncParamsEditorBase::kSchema{"OldStreams::AudioEncParamsEditorBase", &AudioEncParamsKeys::kGroup, nullptr, nullptr};
// clang-format on

void MPVSEditor::BindFieldEditors() {
    // The slot number is the only link between a key and its accessor: what is bound to slot 0
    // here is what COMPLIANCEField() returns. Each line makes a new field editor, puts it in the
    // holder and stores the typed pointer under the same index, so both arrays must be given the
    // same number on a line.
    BindOne(GetCOMPLIANCEFieldEditor(), fieldIntHolders_[0], fieldInt_[0]);
    BindOne(GetENCODESTYLEFieldEditor(), fieldIntHolders_[1], fieldInt_[1]);
    BindOne(GetSTOPAFTERPASSFieldEditor(), fieldIntHolders_[2], fieldInt_[2]);
    BindOne(GetVBREFFORTFieldEditor(), fieldIntHolders_[3], fieldInt_[3]);
    BindOne(GetPRESERVESRCTCFieldEditor(), fieldIntHolders_[4], fieldInt_[4]);
    BindOne(GetCREATETHUMBSFieldEditor(), fieldIntHolders_[5], fieldInt_[5]);
    BindOne(GetSCENEDETECTIONFieldEditor(), fieldIntHolders_[6], fieldInt_[6]);
    BindOne(GetMPEGFORMATFieldEditor(), fieldIntHolders_[7], fieldInt_[7]);
    BindOne(GetMEANBITRATEFieldEditor(), fieldIntHolders_[8], fieldInt_[8]);
    BindOne(GetFRAMERATECODEFieldEditor(), fieldIntHolders_[9], fieldInt_[9]);
    BindOne(GetVIDEOFORMATFieldEditor(), fieldIntHolders_[10], fieldInt_[10]);
    // SRCHDIM and SRCVDIM have the same type, so the compiler would accept their slots 11 and 12
    // exchanged, and SRCHDIMField() would then edit SRCVDIM. The same holds for any two integer
    // keys in this list.
    BindOne(GetSRCHDIMFieldEditor(), fieldIntHolders_[11], fieldInt_[11]);
    BindOne(GetSRCVDIMFieldEditor(), fieldIntHolders_[12], fieldInt_[12]);
    BindOne(GetASPECTRATIOFieldEditor(), fieldIntHolders_[13], fieldInt_[13]);
    BindOne(GetGOPSIZEFieldEditor(), fieldIntHolders_[14], fieldInt_[14]);
    BindOne(GetGOPOPENFieldEditor(), fieldIntHolders_[15], fieldInt_[15]);
    BindOne(GetBPICTURESFieldEditor(), fieldIntHolders_[16], fieldInt_[16]);
    BindOne(GetQUALITYFieldEditor(), fieldIntHolders_[17], fieldInt_[17]);
    BindOne(GetDROPFRAMEFieldEditor(), fieldIntHolders_[18], fieldInt_[18]);
    // The one double key goes into its own holder and pointer and takes no slot of the integer
    // arrays. Passing an integer slot here would not compile, because BindOne deduces T from its
    // three arguments and they must agree.
    BindOne(GetGOPTCFieldEditor(), fieldDoubleHolder_, fieldDouble_);
    // From here on the slot lags one more behind the position in the list: FRAMEFIELD is the 21st
    // key bound but uses slot 19, as GOPTC before it used none.
    BindOne(GetFRAMEFIELDFieldEditor(), fieldIntHolders_[19], fieldInt_[19]);
    BindOne(GetPICSINSEQFieldEditor(), fieldIntHolders_[20], fieldInt_[20]);
    BindOne(GetDCPRECISIONFieldEditor(), fieldIntHolders_[21], fieldInt_[21]);
    BindOne(GetQSCALETYPEFieldEditor(), fieldIntHolders_[22], fieldInt_[22]);
    BindOne(GetINTRAVLCFieldEditor(), fieldIntHolders_[23], fieldInt_[23]);
    BindOne(GetSCANTYPEFieldEditor(), fieldIntHolders_[24], fieldInt_[24]);
    BindOne(GetVCDCONSTRAINFieldEditor(), fieldIntHolders_[25], fieldInt_[25]);
    BindOne(GetPROGRESSIVEFRAMEFieldEditor(), fieldIntHolders_[26], fieldInt_[26]);
    BindOne(GetPROGRESSIVESEQFieldEditor(), fieldIntHolders_[27], fieldInt_[27]);
    BindOne(GetVBVSIZEFieldEditor(), fieldIntHolders_[28], fieldInt_[28]);
    BindOne(GetADDSEQENDCODEFieldEditor(), fieldIntHolders_[29], fieldInt_[29]);
    BindOne(GetPROFILEFieldEditor(), fieldIntHolders_[30], fieldInt_[30]);
    BindOne(GetLEVELFieldEditor(), fieldIntHolders_[31], fieldInt_[31]);
    BindOne(GetCHROMAFORMATFieldEditor(), fieldIntHolders_[32], fieldInt_[32]);
    BindOne(GetCOLORPRIMARIESFieldEditor(), fieldIntHolders_[33], fieldInt_[33]);
    BindOne(GetTRANSFERXISTICSFieldEditor(), fieldIntHolders_[34], fieldInt_[34]);
    BindOne(GetMATRIXCOEFFSFieldEditor(), fieldIntHolders_[35], fieldInt_[35]);
    BindOne(GetMEEFFORTFieldEditor(), fieldIntHolders_[36], fieldInt_[36]);
    BindOne(GetVBVINLEVELFieldEditor(), fieldIntHolders_[37], fieldInt_[37]);
    BindOne(GetVBVOUTLEVELFieldEditor(), fieldIntHolders_[38], fieldInt_[38]);
    BindOne(GetLOWDELAYFieldEditor(), fieldIntHolders_[39], fieldInt_[39]);
    // The ENCODE and DISPLAY dimensions take slots 40 to 43, apart from the SRC pair in 11 and 12.
    // Binding a slot twice would compile as well: the later line would replace the earlier field
    // editor, and two accessors would then lead to the same key.
    BindOne(GetENCODEHDIMFieldEditor(), fieldIntHolders_[40], fieldInt_[40]);
    BindOne(GetENCODEVDIMFieldEditor(), fieldIntHolders_[41], fieldInt_[41]);
    BindOne(GetDISPLAYHDIMFieldEditor(), fieldIntHolders_[42], fieldInt_[42]);
    BindOne(GetDISPLAYVDIMFieldEditor(), fieldIntHolders_[43], fieldInt_[43]);
    BindOne(GetPASSTYPEFieldEditor(), fieldIntHolders_[44], fieldInt_[44]);
    BindOne(GetDISABLECBRPADDINGFieldEditor(), fieldIntHolders_[45], fieldInt_[45]);
    BindOne(GetVBVDELAYTOFFFFFieldEditor(), fieldIntHolders_[46], fieldInt_[46]);
    BindOne(GetMAXBITRATEFieldEditor(), fieldIntHolders_[47], fieldInt_[47]);
    BindOne(GetMINBITRATEFieldEditor(), fieldIntHolders_[48], fieldInt_[48]);
    BindOne(GetSEQHDRBITRATEFieldEditor(), fieldIntHolders_[49], fieldInt_[49]);
    BindOne(GetMQUANTFieldEditor(), fieldIntHolders_[50], fieldInt_[50]);
    BindOne(GetVBRBITRATECONTROLFieldEditor(), fieldIntHolders_[51], fieldInt_[51]);
    BindOne(GetINVERSETELECINEFieldEditor(), fieldIntHolders_[52], fieldInt_[52]);
    BindOne(GetFILMCONTENTFieldEditor(), fieldIntHolders_[53], fieldInt_[53]);
    BindOne(GetSTARTINGCADENCEFieldEditor(), fieldIntHolders_[54], fieldInt_[54]);
    BindOne(GetIVTTHRESHOLDFieldEditor(), fieldIntHolders_[55], fieldInt_[55]);
    // The crop keys run top, bottom, left, right in slots 56 to 59, and the accessors rely on that
    // order.
    BindOne(GetCROPTOPFieldEditor(), fieldIntHolders_[56], fieldInt_[56]);
    BindOne(GetCROPBOTTOMFieldEditor(), fieldIntHolders_[57], fieldInt_[57]);
    BindOne(GetCROPLEFTFieldEditor(), fieldIntHolders_[58], fieldInt_[58]);
    BindOne(GetCROPRIGHTFieldEditor(), fieldIntHolders_[59], fieldInt_[59]);
    BindOne(GetBWSRCFieldEditor(), fieldIntHolders_[60], fieldInt_[60]);
    // Slot 61 is the last of the 62. With GOPTC that makes 63 field editors, so a further integer
    // key needs both arrays enlarged before it can be bound here.
    BindOne(GetPREPROCESSINGFieldEditor(), fieldIntHolders_[61], fieldInt_[61]);
}

// Runs from the locator constructor, the copy constructor and the assignment operator, so it has
// to work both on empty holders and on holders that are already filled. A bind that raises ends
// the run, and the slots after it keep what they held before.
void AudioEncParamsEditor::BindFieldEditors() {
    BindOne(GetAudioFormatFieldEditor(), fieldIntHolders_[0], fieldInt_[0]);
    BindOne(GetAudioBitRateFieldEditor(), fieldIntHolders_[1], fieldInt_[1]);
    BindOne(GetAudioMakeStdMPEGFieldEditor(), fieldIntHolders_[2], fieldInt_[2]);
    BindOne(GetAudioBitsPerChannelFieldEditor(), fieldIntHolders_[3], fieldInt_[3]);
    BindOne(GetAudioChannelsFieldEditor(), fieldIntHolders_[4], fieldInt_[4]);
    // The sampling rate is the one double among the audio keys and is kept outside the integer
    // arrays.
    BindOne(GetAudioSamplingRateFieldEditor(), fieldDoubleHolder_, fieldDouble_);
    // AudioTCFormat is the seventh key bound but uses slot 5, since the sampling rate before it
    // took no integer slot.
    BindOne(GetAudioTCFormatFieldEditor(), fieldIntHolders_[5], fieldInt_[5]);
    BindOne(GetDolbyAttenuationParamFieldEditor(), fieldIntHolders_[6], fieldInt_[6]);
    BindOne(GetDolbyAudioCodingModeFieldEditor(), fieldIntHolders_[7], fieldInt_[7]);
    BindOne(GetDolbyAudioProductionFieldEditor(), fieldIntHolders_[8], fieldInt_[8]);
    BindOne(GetDolbyBitStreamModeFieldEditor(), fieldIntHolders_[9], fieldInt_[9]);
    BindOne(GetDolbyCenterDownmixFieldEditor(), fieldIntHolders_[10], fieldInt_[10]);
    BindOne(GetDolbyCopyrightFieldEditor(), fieldIntHolders_[11], fieldInt_[11]);
    BindOne(GetDolbyDCFilterFieldEditor(), fieldIntHolders_[12], fieldInt_[12]);
    BindOne(GetDolbyDialogNormalizationFieldEditor(), fieldIntHolders_[13], fieldInt_[13]);
    BindOne(GetDolbyDigitalDeemphasisFieldEditor(), fieldIntHolders_[14], fieldInt_[14]);
    BindOne(GetDolbyDynamicRangeCompressionFieldEditor(), fieldIntHolders_[15], fieldInt_[15]);
    BindOne(GetDolbyGenerateTimeCodeFieldEditor(), fieldIntHolders_[16], fieldInt_[16]);
    BindOne(GetDolbyLowFrequencyEffectsFieldEditor(), fieldIntHolders_[17], fieldInt_[17]);
    // DolbyLowPass and DolbyLowPassLFE are different keys with neighbouring slots, 18 and 19. The
    // names are easily confused and the types are equal, so the index has to be checked by eye
    // against the accessors.
    BindOne(GetDolbyLowPassFieldEditor(), fieldIntHolders_[18], fieldInt_[18]);
    BindOne(GetDolbyLowPassLFEFieldEditor(), fieldIntHolders_[19], fieldInt_[19]);
    BindOne(GetDolbyMixingLevelFieldEditor(), fieldIntHolders_[20], fieldInt_[20]);
    BindOne(GetDolbyOriginalFieldEditor(), fieldIntHolders_[21], fieldInt_[21]);
    BindOne(GetDolbyPhaseShiftFieldEditor(), fieldIntHolders_[22], fieldInt_[22]);
    BindOne(GetDolbyRFPreEmphasisFieldEditor(), fieldIntHolders_[23], fieldInt_[23]);
    BindOne(GetDolbyRoomTypeFieldEditor(), fieldIntHolders_[24], fieldInt_[24]);
    BindOne(GetDolbySurroundFieldEditor(), fieldIntHolders_[25], fieldInt_[25]);
    // Slot 26 closes the array of 27; with the sampling rate that gives the 28 field editors.
    BindOne(GetDolbySurroundDownmixFieldEditor(), fieldIntHolders_[26], fieldInt_[26]);
}

} // namespace OldStreams
