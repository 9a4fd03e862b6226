// The background editor over the document's background record and its shader.
#include "title/editing/editors/BackgroundEditor.h"

#include <cstddef>
#include <iterator>
#include <new>

#include "title/editing/editors/StyleData.h"
#include "title/editing/editors/StyleReader.h"
#include "title/editing/editors/StyleWriter.h"
#include "title/framework/ScopedLocks.h"

namespace Lumaret::Implementation {

namespace {

// No written flags: every change marks the whole editor modified.
const KeyTableEntry kBackgroundKeys[] = {
    {"shader", ValueType::kStructure, 0, 0, offsetof(BackgroundValueRecord, shaderStructure), -1},
    {"on", ValueType::kBoolean, 0, 0, offsetof(BackgroundValueRecord, on), -1},
    {"background domain", ValueType::kEnumeration, 0, 0, offsetof(BackgroundValueRecord, domainEnumeration),
     -1},
};

// A shader as the editor starts from: the document's default colouring, solid colour as the type and
// the remembered type, the default texture and sheen, switched on.
StyleShaderRecord InitialShader() {
    StyleShaderRecord shader;
    // The defaults come first so that the three assignments after them have the last word.
    ShaderDataDefaults(&shader);
    shader.kind = kSolidColour;
    shader.secondKind = kSolidColour;
    shader.on = true;
    return shader;
}

// A destroy callback receives only an untyped pointer, so it must be cast back to the type that
// was allocated before the delete.
void DeleteShaderValues(void* values) {
    delete static_cast<ShaderValues*>(values);
}

} // namespace

// Any step that fails returns at once and leaves the later members null. The methods test for
// those nulls, so a partly built editor can still be called and destroyed.
BackgroundImpl::BackgroundImpl(Lumaret::TransactionSafety* context, ReportBacker* parent) {
    ball_ = CreateEditorBall(context, parent, "background editor ball");
    if (ball_ == nullptr) return;
    record_ = CreateValueRecord<BackgroundValueRecord>(ball_);
    if (record_ == nullptr) return;
    *record_ = BackgroundValueRecord{nullptr, 0, nullptr, 0};

    auto* const shader = new (std::nothrow) ShaderValues;
    if (shader == nullptr) return;
    // Registered before the values are built, so that a failed build still leaves the ball to
    // delete them.
    ball_->AddDestroyCallback(shader, DeleteShaderValues);
    if (!BuildShaderValues(StyleBuild{ball_, &modified_, false, false}, shader, false)) return;
    LoadShaderValues(InitialShader(), shader);
    // Set only after the build and the first load, so a non-null shader_ means complete shader
    // values.
    shader_ = shader;

    record_->domainEnumeration =
        CreateEditorEnumeration(ball_, kBackgroundDomainEnumeration, &record_->domain, &modified_, nullptr);
    record_->shaderStructure = shader_->structure;
    structure_ = CreateEditorStructure(ball_, record_, RecordEnd(record_), std::begin(kBackgroundKeys),
                                       std::end(kBackgroundKeys), kBackgroundStructureType, &modified_, {});
    // The building steps are given the address of this flag; clearing it last makes a new editor
    // start with nothing to commit.
    modified_ = false;
}

BackgroundImpl::~BackgroundImpl() {
    ReleaseEditorBall(ball_);
}

Lumaret::Structure* BackgroundImpl::GetStructure() {
    // structure_ is made after shader_ is set, so it can still be null here when its own creation
    // failed.
    return shader_ != nullptr ? structure_ : nullptr;
}

bool BackgroundImpl::Refresh(LDLayout layout, ObservationMaster* receiver) {
    if (layout == nullptr || ball_ == nullptr) return false;
    const ReadLock lock(static_cast<Lumaret::ThreadSafety*>(ball_));
    if (!lock.IsLocked() || shader_ == nullptr || record_ == nullptr) return false;
    if (receiver != nullptr) {
        static const char kPath[] = "background";
        // The path is passed as an address, so the array is static and stays valid after this call
        // returns.
        receiver->MarkChanged(NamePath{reinterpret_cast<uintptr_t>(kPath)});
    }
    // Starts as no shader, off and range 0. The call's result is dropped, so a record left
    // untouched shows exactly these values with the default shader.
    restrel::BackgroundData background{kBackgroundRecordVersion, 0, 0, 0};
    static_cast<void>(LDGetBackground(layout, &background));
    shaderId_ = background.ShaderReference;
    record_->on = background.On != 0 ? 1 : 0;
    record_->domain = static_cast<int32_t>(background.paintingRange);
    StyleShaderRecord shader = InitialShader();
    const bool withShader = shaderId_ != 0;
    if (withShader) {
        ReadShader(layout, shaderId_, &shader);
        // The remembered type follows the type just read; without a shader both stay solid colour.
        shader.secondKind = shader.kind;
    }
    LoadShaderValues(shader, shader_);
    modified_ = false;
    return withShader;
}

bool BackgroundImpl::Commit(LDLayout layout) {
    if (layout == nullptr || ball_ == nullptr) return false;
    const WriteLock lock(static_cast<Lumaret::ThreadSafety*>(ball_));
    if (!lock.IsLocked()) return false;
    if (!modified_) return true;
    if (shader_ == nullptr || record_ == nullptr) return false;
    // Starting from the defaults gives a value to any field that the editor's values do not store.
    StyleShaderRecord shader = InitialShader();
    StoreShaderValues(*shader_, &shader);
    int32_t painter = 0;
    const uint32_t written = WriteShader(layout, &painter, shader, 0, false, shaderId_);
    modified_ = false;
    if (written == 0) return false;

    // Read again so that the comparison is with the document's present record and an equal one is
    // not written back.
    restrel::BackgroundData background{kBackgroundRecordVersion, 0, 0, 0};
    static_cast<void>(LDGetBackground(layout, &background));
    const bool on = record_->on != 0;
    // The on flag is compared as a truth value: a document word of 5 and an editor byte of 1 agree
    // and cause no write.
    if (background.paintingRange != static_cast<uint32_t>(record_->domain) ||
        background.ShaderReference != written || (background.On != 0) != on) {
        background.version = kBackgroundRecordVersion;
        background.ShaderReference = written;
        background.On = on ? 1 : 0;
        background.paintingRange = static_cast<uint32_t>(record_->domain);
        static_cast<void>(LDSetBackground(layout, &background));
    }
    // The id that came back replaces the old one, since the next commit passes it to WriteShader
    // and GetShaderId reports it.
    shaderId_ = written;
    return true;
}

uint32_t BackgroundImpl::GetShaderId() {
    if (ball_ == nullptr) return 0;
    const ReadLock lock(static_cast<Lumaret::ThreadSafety*>(ball_));
    return shaderId_;
}

BackgroundEditor* CreateBackgroundEditor(Lumaret::TransactionSafety* context, ReportBacker* parent) {
    // Null means only that the allocation failed. An editor whose constructor stopped early is
    // still returned, and its GetStructure gives null.
    return new (std::nothrow) BackgroundImpl(context, parent);
}

} // namespace Lumaret::Implementation
