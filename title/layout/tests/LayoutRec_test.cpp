// The layout object over a document of the title document library: kinds, sizes, pages, content
// extent, owners, listener registration, the hooks' events, the change sets and the commit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "title/framework/ScopedLocks.h"
#include "title/layout/LayoutRec.h"
#include "title/layout/tests/LayoutTesting.h"

namespace layout_tests {
namespace {

using Lumaret::Box;
using Lumaret::ChangedObject;
using Lumaret::LayoutEvent;
using Lumaret::Implementation::CreateLayoutRec;
using Lumaret::Implementation::LayoutRecInterface;
using Lumaret::Implementation::WriteLock;

class LayoutRec : public StartedLibrary {
protected:
    void TearDown() override {
        for (LayoutRecInterface* layout : layouts_) layout->Release();
        StartedLibrary::TearDown();
    }
    LayoutRecInterface* Make(uint32_t w, uint32_t h, int32_t kind) {
        LayoutRecInterface* const layout = CreateLayoutRec(w, h, 1.0, kind);
        if (layout != nullptr) layouts_.push_back(layout);
        return layout;
    }
    static LayoutRecImpl* Impl(LayoutRecInterface* layout) { return dynamic_cast<LayoutRecImpl*>(layout); }

private:
    std::vector<LayoutRecInterface*> layouts_;
};

// An owner that counts what it is told and what references it holds; it reads the layout's content
// height when told, to see whether the extent was brought up to date first.
class CountingOwner final : public Lumaret::LayoutOwner,
                            public Lumaret::Implementation::ReferenceCount,
                            public Lumaret::Implementation::NotThreadSafe {
public:
    CountingOwner() : ReferenceCount("CountingOwner") {}
    void LayoutChanged(Lumaret::Layout* layout) override {
        ++told;
        seenHeight = layout->GetContentHeight();
    }
    int told = 0;
    int32_t seenHeight = -1;
};

TEST_F(LayoutRec, PagesAndTotalsFollowTheKindAndTheContent) {
    struct Case {
        int32_t kind;
        double contentWidth, contentHeight; // in layout widths and heights
        int32_t across, down;
    } const cases[] = {
        {1, 1.0, 3.5, 1, 4}, // a roll: pages down only
        {2, 2.5, 3.5, 3, 1}, // a crawl: always 1 down
        {0, 2.5, 3.5, 1, 1}, // a still: 1 by 1 whatever its content
    };
    constexpr uint32_t w = 40, h = 30;
    for (const Case& c : cases) {
        LayoutRecInterface* const layout = Make(w, h, c.kind);
        ASSERT_NE(layout, nullptr);
        ASSERT_TRUE(AddContent(layout->GetLayoutRec(), c.kind == 1 ? c.contentHeight * h : c.contentWidth * w,
                               c.kind != 1));
        EXPECT_EQ(layout->GetLayoutKind(), c.kind);
        EXPECT_EQ(Lumaret::Implementation::GetLayoutPagesAcross(layout->GetLayoutRec()), c.across) << c.kind;
        EXPECT_EQ(Lumaret::Implementation::GetLayoutPagesDown(layout->GetLayoutRec()), c.down) << c.kind;
        EXPECT_EQ(layout->GetTotalWidth(), c.across * int32_t(w)) << c.kind;
        EXPECT_EQ(layout->GetTotalHeight(), c.down * int32_t(h)) << c.kind;
    }
}

TEST_F(LayoutRec, ContentExtentLiesOnWholePixels) {
    const double edges[4] = {0.5, 0, 10.2, 3};
    const Box box = Lumaret::Implementation::PixelAlignedExtent(edges);
    EXPECT_EQ(box.x, 0);
    EXPECT_EQ(box.y, 0);
    EXPECT_EQ(box.width, 11);
    EXPECT_EQ(box.height, 3);
    // The layout's own: a roll's content from 0 down to 2.5 heights (the library keeps it on the
    // page grid), read through the interface.
    LayoutRecInterface* const layout = Make(40, 30, 1);
    ASSERT_TRUE(AddContent(layout->GetLayoutRec(), 75, false));
    Box content;
    layout->GetContentExtent(&content);
    EXPECT_EQ(content.height, 75);
    EXPECT_EQ(layout->GetContentHeight(), 75);
    layout->GetContentExtent(nullptr); // nothing to fill
}

TEST_F(LayoutRec, BadKindsAreRefusedAndMinusOneBeforeAnyLock) {
    LayoutRecInterface* const layout = Make(40, 30, 0);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->SetLayoutKind(3), -30);
    EXPECT_EQ(layout->SetLayoutKind(1), 0);
    EXPECT_EQ(layout->GetLayoutKind(), 1);
    // With every lock refused, -1 still answers -30 (it takes no lock), 3 the lock's failure.
    Impl(layout)->DisableLocking();
    EXPECT_EQ(layout->SetLayoutKind(-1), -30);
    EXPECT_EQ(layout->SetLayoutKind(3), -1);
    EXPECT_EQ(layout->GetLayoutKind(), -1);
}

TEST_F(LayoutRec, WithoutADocumentEveryReadGivesItsFailureValue) {
    auto* const layout = new LayoutRecImpl(nullptr, 1);
    EXPECT_EQ(layout->GetLayoutKind(), -1);
    EXPECT_EQ(layout->GetWidth(), 0);
    EXPECT_EQ(layout->GetTotalHeight(), 0);
    EXPECT_EQ(layout->GetScreenAspect(), 1.0);
    EXPECT_EQ(layout->SetLayoutKind(1), -1);
    const LDLayout other = LDCreateLayout(1);
    EXPECT_FALSE(layout->CopyLayoutTo(other, 0));
    EXPECT_FALSE(layout->CopyLayoutFrom(other, 0));
    LDDestroyLayout(other);
    layout->Release();
}

// The layout's last release unregisters its own change check before its commit observer: neither
// removal's write lock hands the change sets to listeners while the layout is being destroyed.
TEST_F(LayoutRec, DestructionCallsNoListener) {
    static int calls = 0;
    LayoutRecInterface* const layout = CreateLayoutRec(40, 30, 1.0, 0);
    layout->AddKeysChangedListener([](const uint16_t*, const uint16_t*, void*) { ++calls; }, nullptr);
    layout->AddObjectsChangedListener([](const ChangedObject*, const ChangedObject*, void*) { ++calls; },
                                      nullptr);
    AddRectangle(layout->GetLayoutRec(), 2, 2, 4, 4); // changed objects waiting in the sets
    calls = 0;
    layout->Release();
    EXPECT_EQ(calls, 0);
}

// A layout of no pixels or lines has no pages (no division by its size).
TEST_F(LayoutRec, AZeroSizedLayoutHasNoPages) {
    LayoutRecInterface* const layout = Make(0, 0, 1);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->GetTotalHeight(), 0);
    EXPECT_EQ(Lumaret::Implementation::GetLayoutPagesDown(layout->GetLayoutRec()), 0);
}

TEST_F(LayoutRec, ASecondOwnerReleasesTheFirstOnce) {
    LayoutRecInterface* const layout = Make(40, 30, 0);
    auto* const a = new CountingOwner;
    auto* const b = new CountingOwner;
    ASSERT_EQ(layout->AttachOwner(a), 0);
    EXPECT_EQ(a->told, 1);
    EXPECT_EQ(a->GetReferenceCount(), 2);
    ASSERT_EQ(layout->AttachOwner(b), 0);
    EXPECT_EQ(a->told, 1);
    EXPECT_EQ(a->GetReferenceCount(), 1);
    EXPECT_EQ(b->told, 1);
    EXPECT_EQ(b->GetReferenceCount(), 2);
    ASSERT_EQ(layout->AttachOwner(nullptr), 0);
    EXPECT_EQ(b->GetReferenceCount(), 1);
    a->Release();
    b->Release();
}

// Events as the listeners receive them: (kind, value), or (0, 0) for a null event.
struct EventLog {
    std::vector<std::pair<int, int>> events;
    static void Listen(const LayoutEvent* event, void* user) {
        auto* const log = static_cast<EventLog*>(user);
        log->events.emplace_back(event != nullptr ? event->kind : 0, event != nullptr ? event->value : 0);
    }
};

TEST_F(LayoutRec, ListenerIdsShareOneCounterAcrossTheLists) {
    LayoutRecInterface* const layout = Make(40, 30, 0);
    EventLog log;
    EXPECT_EQ(layout->AddEventListener(&EventLog::Listen, &log), 1);
    EXPECT_EQ(
        layout->AddObjectsChangedListener([](const ChangedObject*, const ChangedObject*, void*) {}, nullptr),
        2);
    EXPECT_EQ(layout->AddKeysChangedListener([](const uint16_t*, const uint16_t*, void*) {}, nullptr), 3);
    EXPECT_EQ(layout->AddEventListener(&EventLog::Listen, &log), 4);
    layout->RemoveEventListener(99); // never issued: nothing changes
    layout->NotifyChanged();
    EXPECT_EQ(log.events, (std::vector<std::pair<int, int>>{{0, 0}, {0, 0}}));
    layout->RemoveEventListener(1);
    log.events.clear();
    layout->NotifyChanged();
    EXPECT_EQ(log.events.size(), 1u);
}

TEST_F(LayoutRec, HooksTurnNotificationsIntoEvents) {
    LayoutRecInterface* const layout = Make(40, 30, 0);
    EventLog log;
    layout->AddEventListener(&EventLog::Listen, &log);
    void* const context = Impl(layout);
    const uint32_t style2[2] = {9, 2}, style1[2] = {9, 1}, described[2] = {0x10007, 1},
                   shader[2] = {0x20005, 7};
    EXPECT_FALSE(LayoutRecImpl::OnStyleChanged(nullptr, style2, context));
    EXPECT_TRUE(log.events.empty());
    EXPECT_TRUE(LayoutRecImpl::OnStyleChanged(nullptr, style1, context));
    EXPECT_TRUE(LayoutRecImpl::OnShaderChanged(nullptr, nullptr, context));
    EXPECT_TRUE(LayoutRecImpl::OnShaderChanged(nullptr, shader, context));
    EXPECT_TRUE(LayoutRecImpl::OnTextDescriptionChanged(nullptr, nullptr, context));
    EXPECT_TRUE(LayoutRecImpl::OnTextDescriptionChanged(nullptr, described, context));
    EXPECT_TRUE(LayoutRecImpl::OnSettingChanged(nullptr, 2, context));
    EXPECT_TRUE(LayoutRecImpl::OnListChanged(nullptr, context));
    EXPECT_TRUE(LayoutRecImpl::OnListChanged(nullptr, nullptr)); // no layout: nothing at all
    EXPECT_EQ(log.events, (std::vector<std::pair<int, int>>{{6, 9}, {2, 5}, {5, 0}, {5, 7}, {3, 2}, {1, 0}}));
    // The real road: the document library calls the installed hook for a safe-area change.
    log.events.clear();
    const double area[4] = {0.1, 0.1, 0.9, 0.9};
    LDSetSafeTitleArea(layout->GetLayoutRec(), area);
    EXPECT_EQ(log.events, (std::vector<std::pair<int, int>>{{3, 1}}));
}

struct SetLog {
    std::vector<std::vector<uint16_t>> objects;
    std::vector<std::vector<uint16_t>> keys;
    static void Objects(const ChangedObject* first, const ChangedObject* end, void* user) {
        std::vector<uint16_t> ids;
        for (const ChangedObject* o = first; o != end; ++o) ids.push_back(o->id);
        static_cast<SetLog*>(user)->objects.push_back(ids);
    }
    static void Keys(const uint16_t* first, const uint16_t* end, void* user) {
        static_cast<SetLog*>(user)->keys.emplace_back(first, end);
    }
};

struct SetCounter final : restrel::ChangeVisitor {
    int entries = 0;
    void Visit(uint32_t, uint32_t) override { ++entries; }
};

int ChangeSetEntries(LDLayout layout) {
    SetCounter counter;
    LDVisitChangedObjects(layout, &counter);
    LDVisitChangedObjectKeys(layout, &counter);
    LDVisitChangedStyles(layout, &counter);
    LDVisitChangedTextDescriptions(layout, &counter);
    LDVisitChangedShaders(layout, &counter);
    LDVisitChangedLists(layout, &counter);
    LDVisitChangedSettings(layout, &counter);
    LDVisitChangedExtents(layout, &counter);
    return counter.entries;
}

TEST_F(LayoutRec, ChangeSetsReachTheirListenersSortedAndAreEmptiedAfterEachWriteLock) {
    LayoutRecInterface* const layout = Make(40, 30, 0);
    const LDLayout document = layout->GetLayoutRec();
    std::vector<uint16_t> ids;
    for (int n = 0; n < 3; ++n) ids.push_back(AddRectangle(document, 2 + n, 2, 4, 4));
    {
        WriteLock lock(layout); // the first dispatch, with no listeners, empties the sets
    }
    EXPECT_EQ(ChangeSetEntries(document), 0);
    SetLog log;
    const int32_t objectsId = layout->AddObjectsChangedListener(&SetLog::Objects, &log);
    const int32_t keysId = layout->AddKeysChangedListener(&SetLog::Keys, &log);
    log.keys.clear(); // the second registration's own write lock dispatched once
    {
        WriteLock lock(layout); // nothing changed: no object listener call, an empty key range
    }
    EXPECT_TRUE(log.objects.empty());
    ASSERT_EQ(log.keys.size(), 1u);
    EXPECT_TRUE(log.keys[0].empty());
    {
        WriteLock lock(layout);
        for (const size_t n : {size_t(2), size_t(0), size_t(1)})
            LDSetObjectX(document, ids[n], 10.0 + double(n));
    }
    ASSERT_EQ(log.objects.size(), 1u);
    std::vector<uint16_t> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    for (uint16_t id : sorted)
        EXPECT_NE(std::find(log.objects[0].begin(), log.objects[0].end(), id), log.objects[0].end()) << id;
    EXPECT_TRUE(std::is_sorted(log.objects[0].begin(), log.objects[0].end()));
    EXPECT_EQ(ChangeSetEntries(document), 0);
    layout->RemoveObjectsChangedListener(objectsId);
    layout->RemoveKeysChangedListener(keysId);
}

TEST_F(LayoutRec, ACommitUpdatesTheExtentBeforeTellingTheOwner) {
    LayoutRecInterface* const layout = Make(40, 30, 1);
    auto* const owner = new CountingOwner;
    layout->AttachOwner(owner);
    owner->told = 0;
    // The check finds a change once for the edit (as a change collection would).
    struct Check {
        int asked = 0;
        bool edited = false;
    } check;
    layout->AddLayoutChangeCheck(
        [](void* user) {
            auto* const c = static_cast<Check*>(user);
            ++c->asked;
            return std::exchange(c->edited, false);
        },
        &check);
    {
        WriteLock lock(layout);
        check.edited = true;
        AddRectangle(layout->GetLayoutRec(), 0, 0, 10, 40);
    }
    double edges[4] = {};
    LDGetContentExtent(layout->GetLayoutRec(), edges);
    ASSERT_GT(edges[3], 40);
    EXPECT_EQ(owner->told, 1);
    EXPECT_EQ(owner->seenHeight, int32_t(std::ceil(edges[3])));
    EXPECT_GE(check.asked, 2); // at the end of the write lock and again in the commit
    layout->AttachOwner(nullptr);
    owner->Release();
}

// A listener that removes itself while the list is walked: the walk goes on over what it started with.
TEST_F(LayoutRec, AListenerRemovingItselfDoesNotDisturbTheWalk) {
    LayoutRecInterface* const layout = Make(40, 30, 0);
    struct Self {
        LayoutRecInterface* layout;
        int32_t id = 0;
        int calls = 0;
    } first{layout}, second{layout};
    const auto listen = [](const LayoutEvent*, void* user) {
        auto* const self = static_cast<Self*>(user);
        ++self->calls;
        self->layout->RemoveEventListener(self->id);
    };
    first.id = layout->AddEventListener(listen, &first);
    second.id = layout->AddEventListener(listen, &second);
    layout->NotifyChanged();
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
    layout->NotifyChanged();
    EXPECT_EQ(first.calls + second.calls, 2);
}

} // namespace
} // namespace layout_tests
