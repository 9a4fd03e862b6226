// Report links: requests climb the chain collecting the links' values, a link without a parent
// answers 0, observers register through the structure's own link, and the downward walk visits the
// child structures depth first in key order, giving back every reference it took.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "title/framework/KeyIterators.h"
#include "title/framework/tests/WritableTesting.h"
#include "title/layout/ReportLinks.h"

namespace {

using Lumaret::Implementation::ReportBacker;
using Lumaret::Implementation::ReportBackerSimple;
using Lumaret::Implementation::ReportPath;
namespace ValueType = Lumaret::ValueType;

// The top of a chain: notes the path of every request and answers a code of its own.
class Top : public ReportBackerSimple {
public:
    ReportPath received;
    int32_t ForwardChange(ReportPath* path, uintptr_t) override { return Note(path, 41); }
    int32_t ForwardAddObserver(ReportPath* path, uintptr_t, uintptr_t, uintptr_t) override {
        return Note(path, 42);
    }
    int32_t ForwardPathChange(ReportPath*, ReportPath* path) override { return Note(path, 43); }

private:
    int32_t Note(ReportPath* path, int32_t code) {
        received = *path;
        return code;
    }
};

TEST(ReportLinks, RequestsClimbCollectingNonZeroLinkValues) {
    Top top;
    ReportBackerSimple upper, middle, bottom;
    upper.SetParent(&top, 9);
    middle.SetParent(&upper, 0);
    EXPECT_EQ(bottom.SetParent(&middle, 4), 4u);
    ReportPath path;
    EXPECT_EQ(bottom.ForwardChange(&path, 0), 41);
    EXPECT_EQ(top.received, (ReportPath{4, 9}));
    ReportPath other{1}, second;
    EXPECT_EQ(bottom.ForwardPathChange(&other, &second), 43);
    EXPECT_EQ(top.received, (ReportPath{4, 9}));
    EXPECT_EQ(other, (ReportPath{1})) << "only the second path is extended";
}

TEST(ReportLinks, LinkWithoutParentAnswersZeroAndLeavesThePath) {
    ReportBackerSimple alone;
    alone.SetParent(nullptr, 5);
    ReportPath path;
    EXPECT_EQ(alone.ForwardChange(&path, 0), 0);
    EXPECT_EQ(alone.ForwardAddObserver(&path, 1, 2, 3), 0);
    EXPECT_EQ(alone.ForwardRemoveObserver(&path, 1), 0);
    EXPECT_TRUE(path.empty());
    alone.ForwardIgnored(&path);
    EXPECT_EQ(path, (ReportPath{5})) << "an ignored request appends before it finds no parent";
}

// A writable structure of named keys, some holding child structures, that notes the walk's visits.
class Node : public writable_testing::SlotStructure,
             public Lumaret::Implementation::StructureObservationViaReportBacker,
             public ReportBackerSimple {
public:
    Node(std::string name, std::vector<std::string>* visits) : name_(std::move(name)), visits_(visits) {}
    // A key with a child (which the node holds one reference on), or without one when child is null.
    void AddKey(const char* key, Node* child, bool structureTyped = true) {
        keys_.push_back(key);
        children_.push_back(child);
        typed_.push_back(structureTyped);
    }
    ~Node() override {
        for (Node* child : children_)
            if (child != nullptr)
                static_cast<Lumaret::ReferenceCount*>(static_cast<SlotStructure*>(child))->Release();
    }

    void ReportToStructure() override {
        visits_->push_back(name_);
        ReportBacker::ReportToStructure();
    }
    Lumaret::KeyDataIterator* CreateKeyIterator() override {
        return Lumaret::Implementation::StructureKeyIterator::Create(keys_.data(),
                                                                     keys_.data() + keys_.size(), this);
    }
    int32_t GetType(const char* key) override {
        const size_t at = Index(key);
        return at < keys_.size() && typed_[at] ? ValueType::kStructure : ValueType::kInteger;
    }
    int32_t GetStructure(const char* key, Lumaret::Structure** out) override {
        const size_t at = Index(key);
        if (at >= keys_.size() || children_[at] == nullptr) return 150;
        Node* child = children_[at];
        static_cast<Lumaret::ReferenceCount*>(static_cast<SlotStructure*>(child))->AddRef();
        *out = child;
        return 0;
    }
    using SlotStructure::GetStructure;
    int32_t AddObserver(uintptr_t a, uintptr_t b, uintptr_t c) override {
        return StructureObservationViaReportBacker::AddObserver(a, b, c);
    }
    void RemoveObserver(int32_t identifier) override {
        StructureObservationViaReportBacker::RemoveObserver(identifier);
    }
    int32_t Count() {
        return static_cast<Lumaret::ReferenceCount*>(static_cast<SlotStructure*>(this))->GetReferenceCount();
    }

private:
    size_t Index(const char* key) const {
        for (size_t i = 0; i < keys_.size(); ++i)
            if (std::string(keys_[i]) == key) return i;
        return keys_.size();
    }
    std::string name_;
    std::vector<std::string>* visits_;
    std::vector<const char*> keys_;
    std::vector<Node*> children_;
    std::vector<bool> typed_;
};

TEST(ReportLinks, WalkVisitsChildStructuresDepthFirstInKeyOrder) {
    std::vector<std::string> visits;
    auto* root = new Node("root", &visits);
    auto* a = new Node("a", &visits);
    auto* a1 = new Node("a1", &visits);
    auto* b = new Node("b", &visits);
    auto* skipped = new Node("never", &visits);
    a->AddKey("a1", a1);
    a->AddKey("number", nullptr, false);
    root->AddKey("a", a);
    root->AddKey("broken", nullptr);       // structure-typed, but its child cannot be read
    root->AddKey("value", skipped, false); // not structure-typed: never descended into
    root->AddKey("b", b);
    const std::vector<int32_t> before{root->Count(), a->Count(), a1->Count(), b->Count(), skipped->Count()};
    root->ReportToStructure();
    EXPECT_EQ(visits, (std::vector<std::string>{"root", "a", "a1", "b"}));
    EXPECT_EQ((std::vector<int32_t>{root->Count(), a->Count(), a1->Count(), b->Count(), skipped->Count()}),
              before)
        << "every count is left as it was found";
    EXPECT_EQ(root->AddObserver(1, 2, 3), 0) << "an unconnected chain registers nothing";
    static_cast<Lumaret::ReferenceCount*>(static_cast<writable_testing::SlotStructure*>(root))->Release();
}

} // namespace
