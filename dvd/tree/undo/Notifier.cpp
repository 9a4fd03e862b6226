// A change receiver attached to one node.
#include "dvd/tree/undo/Notifier.h"

#include "dvd/tree/editors/EditorBase.h"

Notifier::Notifier(const EditorBase& editor) {
    Attach(editor);
}

Notifier::~Notifier() {
    Detach();
}

void Notifier::Attach(const EditorBase& editor) {
    Detach();
    if (!editor.IsValid()) return;
    node_.reset(editor.Clone());
    node_->RegisterNotify(this);
}

void Notifier::Detach() {
    if (!node_) return;
    if (node_->IsValid() && node_->IsNotifyRegistered(this)) node_->UnregisterNotify(this);
    node_.reset();
}

void Notifier::OnTreeGone(ConstEditorBase node) {
    // Only the attached node's registry sends this receiver the notice; the check keeps a
    // receiver registered elsewhere by its owner attached.
    if (node_ && node_->IsValid() && node.GetNode() == node_->GetNode()) Detach();
}
