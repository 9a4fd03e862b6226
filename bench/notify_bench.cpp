// Benchmarks of change notification: one delivery after one edit in an array of 10,000 children.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "dvd/tree/AVTree.h"
#include "dvd/tree/editors/EditorBase.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "dvd/tree/undo/LoggedEdits.h"
#include "dvd/tree/undo/TreeCache.h"

namespace {

constexpr uint32_t kChildren = 10000;

class ArrayEditor : public EditorArrayBase {
public:
    using EditorArrayBase::EditorArrayBase;
    EditorBase* Clone() const override { return new ArrayEditor(*this); }
};

EditorBase* Factory(const void*, std::string_view path) {
    static ArrayEditor array;
    return path == "Items" ? &array : nullptr;
}

// Counts what it hears, so that the calls are not optimised away.
class Counter : public AVUndo::NotifyBase {
public:
    void OnValueChanged(EditorBase*, const AVUndo::NameSet& names) override { calls += names.size(); }
    void OnChildInserted(EditorBase*, const std::string&) override { ++calls; }
    void OnOtherChange(EditorBase*, const std::string&) override { ++calls; }
    void OnChildRemoving(EditorBase*, const std::string&) override { ++calls; }
    std::size_t calls = 0;
};

// Doc { Items [e0 .. e9999] } with a receiver on the array, after its first delivery.
struct Document {
    Document() {
        AVUndo::ChildFactory factory;
        factory.function = &Factory;
        AVUndo::SetChildFactory(doc->AsMultiNode(), factory);
        items = doc->AsMultiNode()->NewChildArray("Items");
        for (uint32_t i = 0; i < kChildren; ++i) {
            std::string name = "e";
            name += std::to_string(i);
            items->AddChild(new AVTreeLeaf(InternName(name), int32_t(i)));
        }
        AVUndo::RegisterNotify(items, &counter);
        AVUndo::MarkForNotify(items);
        Deliver();
    }
    ~Document() { AVUndo::UnregisterNotify(items, &counter); }
    void Deliver() { AVUndo::Notify(doc->AsMultiNode(), doc->AsMultiNode(), AVUndoAccessor()); }

    NodePtr doc = new AVTree(InternName("Doc"));
    AVTreeArray* items = nullptr;
    Counter counter;
};

// A value changes: the child list is compared with the snapshot and found equal.
void BM_NotifyAfterValueEdit(benchmark::State& state) {
    Document document;
    const NodePtr value = new AVTreeLeaf(InternName("v"), int32_t(7));
    uint32_t index = 0;
    for (auto _ : state) {
        AVUndo::LogSetChildAt(*document.items, index, AVTreeRef(value.Get()), nullptr);
        document.Deliver();
        index = (index + 1) % kChildren;
    }
    benchmark::DoNotOptimize(document.counter.calls);
}
BENCHMARK(BM_NotifyAfterValueEdit);

// The last child moves to the front: every name stands one place off, so both lists are sorted
// and merged, and every child is reported as kept.
void BM_NotifyAfterMoveToFront(benchmark::State& state) {
    Document document;
    for (auto _ : state) {
        AVUndo::MoveChild(*document.items, kChildren - 1, 0, nullptr);
        document.Deliver();
    }
    benchmark::DoNotOptimize(document.counter.calls);
}
BENCHMARK(BM_NotifyAfterMoveToFront)->Unit(benchmark::kMicrosecond);

} // namespace
