// Tests of the node-bound change receiver: attachment, the removal notice and a tree that dies first.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dvd/tree/AVTree.h"
#include "dvd/tree/undo/LoggedEdits.h"
#include "dvd/tree/undo/Notifier.h"
#include "dvd/tree/undo/tests/UndoTestSupport.h"

namespace {

using namespace undotest;

// Counts what reaches it; the removal notice goes on to the base.
class CountingNotifier : public Notifier {
public:
    using Notifier::Notifier;
    void OnTreeGone(ConstEditorBase node) override {
        ++removed;
        Notifier::OnTreeGone(node);
    }
    int removed = 0;
};

// Doc { a { b } } with the test factory on Doc.
struct NotifierDoc {
    NotifierDoc() {
        AVUndo::SetChildFactory(doc->AsMultiNode(), TestChildFactory());
        a = doc->AsMultiNode()->NewChildTree("nest");
        b = a->NewChildTree("inner");
    }
    EditorLocator At(AVTreeMultiNode* node) {
        return EditorLocator{node, doc->AsMultiNode(), AVUndoAccessor()};
    }
    NodePtr doc = new AVTree(N("Doc"));
    AVTree* a = nullptr;
    AVTree* b = nullptr;
};

TEST(NotifierTest, AnUnboundEditorRegistersNowhere) {
    NodeEditor unbound;
    auto notifier = std::make_unique<CountingNotifier>(unbound);
    EXPECT_EQ(notifier->GetNode(), nullptr);
    notifier.reset(); // nothing to unregister
}

TEST(NotifierTest, AttachedItFollowsItsNodeAndUnregistersWhenDestroyed) {
    NotifierDoc doc;
    NodeEditor editor(doc.At(doc.a));
    auto notifier = std::make_unique<CountingNotifier>(editor);
    ASSERT_NE(notifier->GetNode(), nullptr);
    EXPECT_TRUE(AVUndo::IsNotifyRegistered(doc.a, notifier.get()));
    const AVUndo::NotifyBase* gone = notifier.get();
    notifier.reset();
    EXPECT_FALSE(AVUndo::IsNotifyRegistered(doc.a, gone));
}

TEST(NotifierTest, TheRemovalNoticeUnbindsItAndItStaysUnbound) {
    NotifierDoc doc;
    NodeEditor editor(doc.At(doc.b));
    CountingNotifier notifier(editor);
    AVUndo::EraseChildAt(*doc.a, 0, nullptr); // "inner" leaves the document
    EXPECT_EQ(notifier.removed, 1);
    EXPECT_EQ(notifier.GetNode(), nullptr);
}

TEST(NotifierTest, ATreeDestroyedFirstLeavesNothingForTheDestructor) {
    auto doc = std::make_unique<NotifierDoc>();
    NodeEditor editor(doc->At(doc->a));
    auto notifier = std::make_unique<CountingNotifier>(editor);
    doc.reset(); // the tree and its caches go; the copied editor is detached
    ASSERT_NE(notifier->GetNode(), nullptr);
    EXPECT_FALSE(notifier->GetNode()->IsValid());
    notifier.reset(); // must not reach the freed tree (AddressSanitizer watches)
    EXPECT_EQ(editor.GetNode(), nullptr);
}

} // namespace
