// What the tool tests share: the environment started once for the program, an editing state over a
// test layout with objects made through the document library, a headless host with a UIProcs over
// the state, and a tool that records what the manager hands it.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "title/document/Restrel.h"
#include "title/editing/LayoutRecState.h"
#include "title/editing/tools/UIProcs.h"
#include "title/editing/tools/tests/FakeHost.h"

namespace tools_tests {

using Lumaret::Implementation::LayoutRecState;
using Lumaret::Implementation::ToolId;

// The modifier keys the host reports held.
inline constexpr int32_t kShift = 16, kCtrl = 17, kAlt = 18;

// Records every call the manager makes, and routes as told.
class RecordingTool : public Lumaret::Implementation::ToolHandler {
public:
    struct Call {
        std::string what;
        double x;
        bool ctrl, shift, alt;
        bool operator==(const Call&) const = default;
    };
    void Begin(const Lumaret::PointerEvent* e, bool c, bool s, bool a, Lumaret::InteractiveHost*,
               LayoutRecState*) override {
        calls.push_back({"Begin", e->x, c, s, a});
    }
    void Drag(const Lumaret::PointerEvent* e, bool c, bool s, bool a, Lumaret::InteractiveHost*,
              LayoutRecState*) override {
        calls.push_back({"Drag", e->x, c, s, a});
    }
    void End(const Lumaret::PointerEvent* e, bool c, bool s, bool a, Lumaret::InteractiveHost*,
             LayoutRecState*) override {
        calls.push_back({"End", e->x, c, s, a});
    }
    void Hover(const Lumaret::PointerEvent* e, bool c, bool s, bool a, Lumaret::InteractiveHost*,
               LayoutRecState*) override {
        calls.push_back({"Hover", e->x, c, s, a});
    }
    void Cancel(LayoutRecState*) override { calls.push_back({"Cancel", 0, false, false, false}); }
    void DoubleClick(const Lumaret::PointerEvent* e, bool c, bool s, bool a, Lumaret::InteractiveHost*,
                     LayoutRecState*) override {
        calls.push_back({"DoubleClick", e->x, c, s, a});
    }
    bool Route(const Lumaret::PointerEvent*, bool*, bool*, bool*, Lumaret::InteractiveHost*, LayoutRecState*,
               ToolId* next) override {
        if (routeTo < 0) return false;
        *next = routeTo;
        return true;
    }
    uint32_t GetCursor(const Lumaret::PointerEvent* e, bool c, bool s, bool a, Lumaret::InteractiveHost*,
                       LayoutRecState*) override {
        calls.push_back({"GetCursor", e->x, c, s, a});
        return cursor;
    }

    std::vector<Call> calls;
    ToolId routeTo = -1;
    uint32_t cursor = 77;
};

// A state editing a 720 x 486 layout (screen aspect as given), a host and the UIProcs over them.
class ToolFixture : public ::testing::Test {
protected:
    void SetUp() override { Open(1.0); }
    void TearDown() override { Close(); }

    void Open(double aspect);
    void Close();

    // A solid rectangle [x, x + w) x [y, y + h) of layer 0; its id.
    uint16_t Rectangle(double x, double y, double w, double h);
    // An object of a document kind (1 rectangle, 2 ellipse, ..., 13 text line, 100 text box ...).
    uint16_t Object(uint32_t kind, double x, double y);
    // A text box of 400 x 60 at (x, y) holding the text.
    uint16_t Text(double x, double y, const std::u16string& text);
    // An open spline of n control points, point i at (x + 40 i, y + 30 (i mod 2)).
    uint16_t Spline(double x, double y, int n);

    // The host's pointer events with exactly these modifier keys held (16 Shift, 17 Ctrl, 18 Alt).
    void Press(double x, double y, std::set<int32_t> keys = {});
    void DragTo(double x, double y, std::set<int32_t> keys = {});
    void Release(double x, double y, std::set<int32_t> keys = {});
    void Hover(double x, double y, std::set<int32_t> keys = {});
    void DoubleClick(double x, double y, std::set<int32_t> keys = {});

    std::vector<uint16_t> Selected();
    // The objects of layer 0, in id order.
    std::vector<uint16_t> AllObjects();
    // The object's x, y, width and height as the document answers them.
    std::array<double, 4> Box(uint16_t id);
    // The cursor code the host applied last, 0 before any.
    uint32_t LastCursor();
    // One part of a control point (1 point, 2 forward, 3 backward handle); a failed read fails the test.
    Lumaret::Implementation::Point Part(uint16_t id, int32_t index, int32_t part);
    // The document places points again after each edit: equal within rounding.
    static void ExpectAt(const Lumaret::Implementation::Point& got,
                         const Lumaret::Implementation::Point& wanted);
    void SelectOnly(std::vector<uint16_t> ids);
    Lumaret::Implementation::ToolManager& Tools() { return procs_->Tools(); }
    // A point on the edge of the selection's box that hits this handle (searched from its position).
    bool HandlePoint(int32_t handle, double* x, double* y);

    LayoutRecState* state_ = nullptr;
    Lumaret::Implementation::LayoutRecInterface* layout_ = nullptr;
    LDLayout doc_ = nullptr;
    FakeHost* host_ = nullptr;
    UIProcs* procs_ = nullptr;
    // Tools a test puts into the manager: they outlive the entry, which TearDown destroys.
    RecordingTool recordA_;
    RecordingTool recordB_;
};

} // namespace tools_tests
