// The style editor over one style of the document.
#include "title/editing/editors/StyleEditor.h"

#include <new>

#include "title/editing/editors/StyleReader.h"
#include "title/editing/editors/StyleWriter.h"
#include "title/framework/ScopedLocks.h"

namespace Lumaret::Implementation {

StyleDataBall* CreateStyleDataBall(SuperReferenceBall* ball, bool withChangeRecords) {
    if (ball == nullptr) return nullptr;
    auto* const data = new (std::nothrow) StyleDataBall(ball, withChangeRecords, false);
    if (data != nullptr) ball->AddReference(static_cast<Lumaret::ReferenceCount*>(data));
    return data;
}

StyleEditorImpl::StyleEditorImpl(Lumaret::TransactionSafety* context, ReportBacker* parent,
                                 bool withStyleData) {
    ball_ = CreateEditorBall(context, parent, "StyleEditorImpl ball");
    if (ball_ != nullptr && withStyleData) data_ = CreateStyleDataBall(ball_, false);
}

StyleEditorImpl::~StyleEditorImpl() {
    ReleaseEditorBall(ball_);
}

bool StyleEditorImpl::Refresh(LDLayout layout) {
    if (ball_ == nullptr) return false;
    WriteLock lock(static_cast<Lumaret::ThreadSafety*>(ball_));
    if (data_ == nullptr) return false;
    StyleValueRecord* const values = data_->Values();
    if (defaultStyle_ != 0) values->styleRef = static_cast<int32_t>(LDGetDefaultStyle(layout));
    StyleRecord record;
    InitStyleRecord(&record);
    const bool read = values->styleRef != 0 &&
                      ReadStyleFromDocument(layout, static_cast<uint32_t>(values->styleRef), &record);
    // A style that cannot be read keeps the values and both flags; no style at all shows the defaults.
    if (values->styleRef != 0 && !read) return false;
    LoadStyleValues(record, values);
    *data_->Modified() = false;
    values->styleRefWritten = 0;
    return read;
}

bool StyleEditorImpl::Commit(LDLayout layout) {
    if (ball_ == nullptr) return false;
    WriteLock lock(static_cast<Lumaret::ThreadSafety*>(ball_));
    if (data_ == nullptr) return false;
    if (!*data_->Modified()) return true;
    StyleValueRecord* const values = data_->Values();
    const bool writtenDefault = values->styleRefWritten != 0 && defaultStyle_ != 0;
    StyleRecord record;
    InitStyleRecord(&record);
    StoreStyleValues(*values, &record);
    const auto stored = static_cast<uint32_t>(values->styleRef);
    const uint32_t id = WriteStyleToDocument(layout, record, stored);
    if (id == 0) return false;
    bool makeDefault = writtenDefault;
    if (id != stored) {
        values->styleRef = static_cast<int32_t>(id);
        makeDefault = defaultStyle_ != 0;
    }
    if (makeDefault) static_cast<void>(LDSetDefaultStyle(layout, id));
    *data_->Modified() = false;
    return true;
}

uint32_t StyleEditorImpl::GetStyleId() {
    return data_ != nullptr ? static_cast<uint32_t>(data_->Values()->styleRef) : 0;
}

void StyleEditorImpl::SetStyleId(uint32_t id) {
    if (ball_ == nullptr) return;
    WriteLock lock(static_cast<Lumaret::ThreadSafety*>(ball_));
    if (data_ == nullptr) return;
    *data_->Modified() = true;
    data_->Values()->styleRefWritten = 1;
    data_->Values()->styleRef = static_cast<int32_t>(id);
}

Lumaret::Structure* StyleEditorImpl::GetStructure() {
    return data_ != nullptr ? data_->GetStructure() : nullptr;
}

bool StyleEditorImpl::IsModified() {
    return ball_ == nullptr || data_ == nullptr || *data_->Modified();
}

bool StyleEditorImpl::IsStyleIdWritten() {
    return data_ != nullptr && data_->Values()->styleRefWritten != 0;
}

void StyleEditorImpl::ClearStyleIdWritten() {
    if (data_ != nullptr) data_->Values()->styleRefWritten = 0;
}

StyleEditor* CreateStyleEditor(Lumaret::TransactionSafety* context, ReportBacker* parent) {
    return new (std::nothrow) StyleEditorImpl(context, parent);
}

} // namespace Lumaret::Implementation
