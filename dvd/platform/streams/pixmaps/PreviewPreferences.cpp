// Preview-player preferences: class descriptors, accessors and the exact-name child factories.
#include "dvd/platform/streams/pixmaps/PreviewPreferences.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/editors/FieldEditor.h"
#include "dvd/tree/undo/TreeCache.h"
#include "dvd/vocabulary/KeyGroup.h"
#include "dvd/vocabulary/ProofPreferenceKeys.h"

namespace GrenwickPrefs {

namespace {

using IntField = StdFieldEditor<int32_t>;
using BoolField = StdFieldEditor<bool>;

// Each row pairs a window key with the schema of its subtree, and all five share the WinPos
// schema. The rows hold only addresses, so the table is constant-initialized and can point at
// WinPosEditorBase::kSchema although that is defined further down. The windows must match
// kWindowNames: this table feeds the class descriptor, the name list feeds the path lookup, and a
// window added to one alone would be known to only half of the code.
constinit const SchemaChild kProofPrefsChildren[] = {
    {&ProofPrefsKeys::CaptionsWinPos, SchemaChildKind::Tree, &WinPosEditorBase::kSchema, nullptr},
    {&ProofPrefsKeys::NumericWinPos, SchemaChildKind::Tree, &WinPosEditorBase::kSchema, nullptr},
    {&ProofPrefsKeys::ParamsWinPos, SchemaChildKind::Tree, &WinPosEditorBase::kSchema, nullptr},
    {&ProofPrefsKeys::RemoteWinPos, SchemaChildKind::Tree, &WinPosEditorBase::kSchema, nullptr},
    {&ProofPrefsKeys::VideoWinPos, SchemaChildKind::Tree, &WinPosEditorBase::kSchema, nullptr},
};

// The window children of "Proof", in the order their names are tried.
constexpr std::string_view kWindowNames[] = {
    "CaptionsWinPos", "NumericWinPos", "ParamsWinPos", "RemoteWinPos", "VideoWinPos",
};

// Adapts ProofPrefsChildFactory to the callback signature of AVUndo::ChildFactory. The first
// argument is the context pointer registered with it, which is null here and ignored, because the
// lookup needs nothing but the path.
EditorBase* ProofPrefsFactoryThunk(const void*, std::string_view path) {
    return ProofPrefsChildFactory(path);
}

} // namespace

// The two null pointers are an empty child range: a placement has fields but no subtrees.
// WinPosChildFactory keeps the same rule by refusing every non-empty path.
constinit const SchemaClass WinPosEditorBase::kSchema{"GrenwickPrefs::WinPosEditorBase", &WinPosKeys::kGroup,
                                                      nullptr, nullptr};
// The begin and end pointers span the whole child table, so a row added there is picked up without
// a count to adjust.
constinit const SchemaClass ProofPrefsEditorBase::kSchema{
    "GrenwickPrefs::ProofPrefsEditorBase", &ProofPrefsKeys::kGroup, std::begin(kProofPrefsChildren),
    std::end(kProofPrefsChildren)};

// ---- Child factories -----------------------------------------------------------------------------------

EditorBase* ProofPrefsChildFactory(std::string_view path) {
    std::string_view rest;
    // Only the first component is looked at here. "VideoWinPos" leaves rest empty and ends at the
    // WinPos prototype; "VideoWinPos/x" leaves "x", which WinPosChildFactory turns into null.
    const std::string_view head = SplitChildPath(path, rest);
    // The result is the prototype held by the schema, not a new editor, so
    // RegisterPreviewPreferencePrototypes has to run before lookups can deliver it.
    if (head.empty()) return ProofPrefsEditorBase::kSchema.GetPrototype();
    for (const std::string_view name : kWindowNames) {
        // A matching name settles the lookup: a null from the deeper factory is returned as it is,
        // and no further name is tried.
        if (head == name) return WinPosChildFactory(rest);
    }
    return nullptr;
}

EditorBase* WinPosChildFactory(std::string_view path) {
    std::string_view rest;
    const std::string_view head = SplitChildPath(path, rest);
    // Any component left over at this level names something below a placement, where no node class
    // exists, hence null.
    return head.empty() ? WinPosEditorBase::kSchema.GetPrototype() : nullptr;
}

// Default-constructed editors serve as prototypes: they carry their schema but are bound to no
// node. Both classes are needed, since a path below "Proof" can end at either.
void RegisterPreviewPreferencePrototypes() {
    ProofPrefsEditorBase::kSchema.SetPrototype(ProofPrefsEditor());
    WinPosEditorBase::kSchema.SetPrototype(WinPosEditor());
}

// ---- Window placement ------------------------------------------------------------------------------------

int32_t WinPosEditorBase::GetBottom() const {
    return GetField<IntField>(WinPosKeys::Bottom);
}
// Stores this edge alone. It is not compared with the top edge, so a caller moving a window sets
// each edge itself and is responsible for their order.
void WinPosEditorBase::SetBottom(int32_t value) {
    SetField<IntField>(WinPosKeys::Bottom, value);
}
int32_t WinPosEditorBase::GetLeft() const {
    return GetField<IntField>(WinPosKeys::Left);
}
void WinPosEditorBase::SetLeft(int32_t value) {
    SetField<IntField>(WinPosKeys::Left, value);
}
bool WinPosEditorBase::GetOpen() const {
    // The shown flag goes through BoolField, unlike the edges. Getter and setter of one key must
    // name the same field type, or one would look for a type the other did not store.
    return GetField<BoolField>(WinPosKeys::Open);
}
void WinPosEditorBase::SetOpen(bool value) {
    SetField<BoolField>(WinPosKeys::Open, value);
}
int32_t WinPosEditorBase::GetRight() const {
    return GetField<IntField>(WinPosKeys::Right);
}
void WinPosEditorBase::SetRight(int32_t value) {
    SetField<IntField>(WinPosKeys::Right, value);
}
int32_t WinPosEditorBase::GetTop() const {
    return GetField<IntField>(WinPosKeys::Top);
}
void WinPosEditorBase::SetTop(int32_t value) {
    SetField<IntField>(WinPosKeys::Top, value);
}

// ---- Preview settings ------------------------------------------------------------------------------------

ProofPrefsEditorBase::ProofPrefsEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {
    // The base constructor has already bound the editor to the node; this then sets the exact-name
    // factory on that same node. The default constructor has no node and skips the step, so
    // unbound editors and prototypes install nothing.
    AVUndo::SetChildFactory(locator.node, AVUndo::ChildFactory{&ProofPrefsFactoryThunk, nullptr});
}

// clang-format off
int32_t ProofPrefsEditorBase::GetAspect() const { return GetField<IntField>(ProofPrefsKeys::Aspect); }
// Like the other integer setters below, this hands the value on without a range check.
void ProofPrefsEditorBase::SetAspect(int32_t value) { SetField<IntField>(ProofPrefsKeys::Aspect, value); }
bool ProofPrefsEditorBase::GetAudioLangFollowMenu() const { return GetField<BoolField>(ProofPrefsKeys::AudioLangFollowMenu); }
// The flag and the AudioLanguage code are separate fields; changing one leaves the other as it
// was.
void ProofPrefsEditorBase::SetAudioLangFollowMenu(bool value) { SetField<BoolField>(ProofPrefsKeys::AudioLangFollowMenu, value); }
int32_t ProofPrefsEditorBase::GetAudioLanguage() const { return GetField<IntField>(ProofPrefsKeys::AudioLanguage); }
void ProofPrefsEditorBase::SetAudioLanguage(int32_t value) { SetField<IntField>(ProofPrefsKeys::AudioLanguage, value); }
int32_t ProofPrefsEditorBase::GetAudioMixMode() const { return GetField<IntField>(ProofPrefsKeys::AudioMixMode); }
void ProofPrefsEditorBase::SetAudioMixMode(int32_t value) { SetField<IntField>(ProofPrefsKeys::AudioMixMode, value); }
int32_t ProofPrefsEditorBase::GetCountry() const { return GetField<IntField>(ProofPrefsKeys::Country); }
void ProofPrefsEditorBase::SetCountry(int32_t value) { SetField<IntField>(ProofPrefsKeys::Country, value); }
int32_t ProofPrefsEditorBase::GetDecoderType() const { return GetField<IntField>(ProofPrefsKeys::DecoderType); }
void ProofPrefsEditorBase::SetDecoderType(int32_t value) { SetField<IntField>(ProofPrefsKeys::DecoderType, value); }
int32_t ProofPrefsEditorBase::GetLanguage() const { return GetField<IntField>(ProofPrefsKeys::Language); }
void ProofPrefsEditorBase::SetLanguage(int32_t value) { SetField<IntField>(ProofPrefsKeys::Language, value); }
bool ProofPrefsEditorBase::GetLFE() const { return GetField<BoolField>(ProofPrefsKeys::LFE); }
void ProofPrefsEditorBase::SetLFE(bool value) { SetField<BoolField>(ProofPrefsKeys::LFE, value); }
int32_t ProofPrefsEditorBase::GetParentalLevel() const { return GetField<IntField>(ProofPrefsKeys::ParentalLevel); }
void ProofPrefsEditorBase::SetParentalLevel(int32_t value) { SetField<IntField>(ProofPrefsKeys::ParentalLevel, value); }
bool ProofPrefsEditorBase::GetRealTimeMux() const { return GetField<BoolField>(ProofPrefsKeys::RealTimeMux); }
void ProofPrefsEditorBase::SetRealTimeMux(bool value) { SetField<BoolField>(ProofPrefsKeys::RealTimeMux, value); }
int32_t ProofPrefsEditorBase::GetRegion() const { return GetField<IntField>(ProofPrefsKeys::Region); }
void ProofPrefsEditorBase::SetRegion(int32_t value) { SetField<IntField>(ProofPrefsKeys::Region, value); }
bool ProofPrefsEditorBase::GetSubLangFollowMenu() const { return GetField<BoolField>(ProofPrefsKeys::SubLangFollowMenu); }
void ProofPrefsEditorBase::SetSubLangFollowMenu(bool value) { SetField<BoolField>(ProofPrefsKeys::SubLangFollowMenu, value); }
int32_t ProofPrefsEditorBase::GetSubpictureLanguage() const { return GetField<IntField>(ProofPrefsKeys::SubpictureLanguage); }
void ProofPrefsEditorBase::SetSubpictureLanguage(int32_t value) { SetField<IntField>(ProofPrefsKeys::SubpictureLanguage, value); }
bool ProofPrefsEditorBase::GetSubtitles() const { return GetField<BoolField>(ProofPrefsKeys::Subtitles); }
void ProofPrefsEditorBase::SetSubtitles(bool value) { SetField<BoolField>(ProofPrefsKeys::Subtitles, value); }
bool ProofPrefsEditorBase::GetSyncToEncoder() const { return GetField<BoolField>(ProofPrefsKeys::SyncToEncoder); }
void ProofPrefsEditorBase::SetSyncToEncoder(bool value) { SetField<BoolField>(ProofPrefsKeys::SyncToEncoder, value); }
int32_t ProofPrefsEditorBase::GetVersion() const { return GetField<IntField>(ProofPrefsKeys::Version); }
// An ordinary stored field: the other setters do not touch it, so a caller that wants it changed
// must set it.
void ProofPrefsEditorBase::SetVersion(int32_t value) { SetField<IntField>(ProofPrefsKeys::Version, value); }

// The window getters are not const because asking for a window can insert its node. Each call
// returns a fresh editor by value over the child of that key, so two editors for one window work
// on the same stored fields. ProofPrefsChildFactory, in contrast, maps a name to a prototype
// without asking the tree for the child.
WinPosEditor ProofPrefsEditorBase::GetCaptionsWinPos() { return WinPosEditor(GetChildTree(ProofPrefsKeys::CaptionsWinPos)); }
WinPosEditor ProofPrefsEditorBase::GetNumericWinPos() { return WinPosEditor(GetChildTree(ProofPrefsKeys::NumericWinPos)); }
WinPosEditor ProofPrefsEditorBase::GetParamsWinPos() { return WinPosEditor(GetChildTree(ProofPrefsKeys::ParamsWinPos)); }
WinPosEditor ProofPrefsEditorBase::GetRemoteWinPos() { return WinPosEditor(GetChildTree(ProofPrefsKeys::RemoteWinPos)); }
WinPosEditor ProofPrefsEditorBase::GetVideoWinPos() { return WinPosEditor(GetChildTree(ProofPrefsKeys::VideoWinPos)); }
// clang-format on

} // namespace GrenwickPrefs
