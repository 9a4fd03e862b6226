// Descriptors of the older audio and video parameter classes and their typed child getters.
#include "dvd/sessions/LegacyParamNodes.h"

#include <iterator>

#include "dvd/sessions/LegacyEncoderParams.h"
#include "dvd/sessions/LegacyEncoderSettings.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace OldStreams {

namespace {

// Describes the audio and video parameter nodes of older session files as constant tables and
// opens their children through typed editors. A table row joins a key, a child kind and the
// child's class, and the kSchema objects point at these tables, so the descriptors link into a
// tree purely by address. The typed getters fetch a child's locator, build an editor on it and
// store that in the caller's object. VideoParamsEditor goes deeper, reading the encoder settings
// under MPVEncodeParams to answer the frame-rate and TCMODE questions.
constexpr const SchemaClass* kParamNodesFileRefSchema = &FileReference::FileReferenceEditorBase::kSchema;

// clang-format off
constinit const SchemaChild kLegacyAudioParamsChildren[] = {
    {&AudioParamsKeys::AudioEncParams, SchemaChildKind::Tree, &AudioEncParamsEditorBase::kSchema, nullptr},
    {&AudioParamsKeys::AudioSrcParams, SchemaChildKind::Tree, &AudioSrcParamsEditorBase::kSchema, nullptr},
    {&AudioParamsKeys::ParamDataFile, SchemaChildKind::Tree, kParamNodesFileRefSchema, nullptr},
};
// Both rows point at classes whose descriptors are defined in LegacySessionSchemas.cpp. Only their
// addresses are used here, and those are constants, so the two files do not depend on which is
// initialised first.
constinit const SchemaChild kLegacyAudioSrcParamsChildren[] = {
    {&AudioSrcParamsKeys::AudioParams, SchemaChildKind::Tree, &SrcAudioParamsEditorBase::kSchema, nullptr},
    {&AudioSrcParamsKeys::BasicParams, SchemaChildKind::Tree, &SrcBasicParamsEditorBase::kSchema, nullptr},
};
// The three header nodes have like fields but a class each, because a descriptor is tied to one
// key group. ParamDataFile shares the file-reference class with the audio table.
constinit const SchemaChild kLegacyVideoParamsChildren[] = {
    {&VideoParamsKeys::GOP_Header, SchemaChildKind::Tree, &GOP_HeaderEditorBase::kSchema, nullptr},
    {&VideoParamsKeys::MPVEncodeParams, SchemaChildKind::Tree, &MPVEPARAMEditorBase::kSchema, nullptr},
    {&VideoParamsKeys::ParamDataFile, SchemaChildKind::Tree, kParamNodesFileRefSchema, nullptr},
    {&VideoParamsKeys::Pic_Header, SchemaChildKind::Tree, &Pic_HeaderEditorBase::kSchema, nullptr},
    {&VideoParamsKeys::Seq_Header, SchemaChildKind::Tree, &Seq_HeaderEditorBase::kSchema, nullptr},
    {&VideoParamsKeys::VideoSrcParams, SchemaChildKind::Tree, &VideoSrcParamsEditorBase::kSchema, nullptr},
};
// BasicParams has the same class here as under AudioSrcParams, so one editor type reads it for
// audio and video sources alike; only the other child differs.
constinit const SchemaChild kLegacyVideoSrcParamsChildren[] = {
    {&VideoSrcParamsKeys::BasicParams, SchemaChildKind::Tree, &SrcBasicParamsEditorBase::kSchema, nullptr},
    {&VideoSrcParamsKeys::VideoParams, SchemaChildKind::Tree, &SrcVideoParamsEditorBase::kSchema, nullptr},
};
// clang-format on

} // namespace

// clang-format off
constinit const SchemaClass AudioParamsEditorBase::kSchema{"OldStreams::AudioParamsEditorBase", &AudioParamsKeys::kGroup,
    std::begin(kLegacyAudioParamsChildren), std::end(kLegacyAudioParamsChildren)};
// std::begin and std::end take the range from the array itself, so a row added to the table is
// picked up with no count to keep in step. constinit stops the build if an initialiser is no
// longer constant, which keeps start-up code elsewhere from seeing an unfinished descriptor.
constinit const SchemaClass AudioSrcParamsEditorBase::kSchema{"OldStreams::AudioSrcParamsEditorBase", &AudioSrcParamsKeys::kGroup,
    std::begin(kLegacyAudioSrcParamsChildren), std::end(kLegacyAudioSrcParamsChildren)};
constinit const SchemaClass VideoParamsEditorBase::kSchema{"OldStreams::VideoParamsEditorBase", &VideoParamsKeys::kGroup,
    std::begin(kLegacyVideoParamsChildren), std::end(kLegacyVideoParamsChildren)};
constinit const SchemaClass VideoSrcParamsEditorBase::kSchema{"OldStreams::VideoSrcParamsEditorBase", &VideoSrcParamsKeys::kGroup,
    std::begin(kLegacyVideoSrcParamsChildren), std::end(kLegacyVideoSrcParamsChildren)};
// The header classes are leaves: both ends of the child range are null, which makes it empty.
constinit const SchemaClass GOP_HeaderEditorBase::kSchema{"OldStreams::GOP_HeaderEditorBase", &GOP_HeaderKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass Pic_HeaderEditorBase::kSchema{"OldStreams::Pic_HeaderEditorBase", &Pic_HeaderKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass Seq_HeaderEditorBase::kSchema{"OldStreams::Seq_HeaderEditorBase", &Seq_HeaderKeys::kGroup, nullptr, nullptr};
// clang-format on

AudioSrcParamsEditor& AudioParamsEditorBase::GetAudioSrcParams(AudioSrcParamsEditor& params) {
    // The new editor replaces whatever the caller's object was on before. AudioSrcParamsEditor has
    // no default constructor, so a caller must already hold one built on some locator to use this
    // form, or else build one straight from GetAudioSrcParamsLocator.
    params = AudioSrcParamsEditor(GetAudioSrcParamsLocator());
    return params;
}

FileRef& AudioParamsEditorBase::GetParamDataFile(FileRef& file) {
    file = FileRef(GetParamDataFileLocator());
    return file;
}

SrcAudioParamsEditor& AudioSrcParamsEditorBase::GetAudioParams(SrcAudioParamsEditor& params) {
    params = SrcAudioParamsEditor(GetAudioParamsLocator());
    return params;
}

SrcBasicParamsEditor& AudioSrcParamsEditorBase::GetBasicParams(SrcBasicParamsEditor& params) {
    params = SrcBasicParamsEditor(GetBasicParamsLocator());
    return params;
}

FileRef& VideoParamsEditorBase::GetParamDataFile(FileRef& file) {
    file = FileRef(GetParamDataFileLocator());
    return file;
}

// Returns the caller's own object, so calls can be chained, as in
// GetGOP_Header(header).GetFileOffset().
GOPHeaderEditor& VideoParamsEditorBase::GetGOP_Header(GOPHeaderEditor& header) {
    header = GOPHeaderEditor(GetGOP_HeaderLocator());
    return header;
}

PicHeaderEditor& VideoParamsEditorBase::GetPic_Header(PicHeaderEditor& header) {
    header = PicHeaderEditor(GetPic_HeaderLocator());
    return header;
}

SeqHeaderEditor& VideoParamsEditorBase::GetSeq_Header(SeqHeaderEditor& header) {
    header = SeqHeaderEditor(GetSeq_HeaderLocator());
    return header;
}

VideoSrcParamsEditor& VideoParamsEditorBase::GetVideoSrcParams(VideoSrcParamsEditor& params) {
    params = VideoSrcParamsEditor(GetVideoSrcParamsLocator());
    return params;
}

SrcBasicParamsEditor& VideoSrcParamsEditorBase::GetBasicParams(SrcBasicParamsEditor& params) {
    params = SrcBasicParamsEditor(GetBasicParamsLocator());
    return params;
}

SrcVideoParamsEditor& VideoSrcParamsEditorBase::GetVideoParams(SrcVideoParamsEditor& params) {
    params = SrcVideoParamsEditor(GetVideoParamsLocator());
    return params;
}

// Only the first static item is consulted, so a stream whose later items carry another code is
// still judged by the first. The calls build on each other: the item must be fetched before its
// entry settings can be opened.
bool VideoParamsEditor::IsPALRate() {
    MPVEPARAMEditor encoder(GetMPVEncodeParamsLocator());
    MPVSTATICITEMEditor first;
    encoder.GetFirstStaticItem(first, true);
    MPVSEditor settings;
    first.GetEntrySettings(settings);
    const uint32_t code = settings.FRAMERATECODEField()->Get();
    // The range test must precede the comparison, or codes 0, 1 and 2 would be reported as a
    // non-PAL rate instead of raising. Code 2 (24 frames per second) raises, code 4 (29.97) passes
    // and gives false, code 6 gives true.
    if (code < 3 || code > 8) ThrowDVDErr(-19007);
    return code == 3 || code == 6;
}

uint32_t VideoParamsEditor::GetTCMode() {
    // The editor is a temporary that lasts until the end of the full expression, by which time the
    // result is already converted to uint32_t.
    return MPVEPARAMEditor(GetMPVEncodeParamsLocator()).GetTCMODE();
}

} // namespace OldStreams
