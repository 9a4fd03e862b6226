// The tool tests' environment, fixture and driving.
#include "title/editing/tools/tests/ToolTesting.h"

#include <cmath>

#include "outside/ruskade/tests/TestFontFolder.h"
#include "title/editing/tools/ToolServices.h"
#include "title/layout/Environment.h"
#include "title/layout/LayoutRec.h"
#include "title/layout/LayoutServices.h"
#include "title/layout/tests/LayoutTesting.h"

namespace tools_tests {

namespace {

// The environment (document library, preferences, deferred tasks) started once for the program.
class StartedEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // A failed assertion returns from SetUp at once, so without the fonts the engine is not
        // started.
        ASSERT_TRUE(ruskade_test::InstallTestFontFolder().Ready())
            << "the test faces of scripts/packages.txt are not installed";
        // The layout engine's own start-up steps, as the library's entry installs them.
        LayoutServices::Install();
        GetLumaretEnvironment()->StartUp();
    }
    void TearDown() override { GetLumaretEnvironment()->Shutdown(); }
};

// The initialiser registers the environment before main runs the tests. The framework takes
// ownership of the object, so it must not be deleted here; the variable exists only to make the
// call happen.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new StartedEnvironment);

} // namespace

// The steps depend on each other: the state needs the layout before it can give the document
// handle, and the tool handling needs both host and state. A failed assertion leaves the rest
// null, which is why Close checks the pointers it releases.
void ToolFixture::Open(double aspect) {
    // The current tool belongs to no fixture, so it outlives a test. Resetting it here and again
    // in Close keeps one test's tool from leaking into the next.
    Lumaret::Implementation::SetCurrentTool(Lumaret::Implementation::kSelectMoveTool);
    layout_ = Lumaret::Implementation::CreateLayoutRec(720, 486, aspect, 0);
    ASSERT_NE(layout_, nullptr);
    state_ = Lumaret::Implementation::CreateLayoutRecState();
    ASSERT_NE(state_, nullptr);
    ASSERT_TRUE(state_->SetEditedLayout(layout_));
    doc_ = state_->GetLayoutRec();
    ASSERT_NE(doc_, nullptr);
    ASSERT_TRUE(layout_tests::UseDejaVuByDefault(doc_, 20.0)) << "DejaVu Sans is missing from the test fonts";
    host_ = new FakeHost;
    procs_ = CreateUIProcs(host_, state_, state_->GetLayoutStructure());
    ASSERT_NE(procs_, nullptr);
}

void ToolFixture::Close() {
    // The tool handling goes first because it still holds registrations on the host and uses the
    // state. Each member is nulled as it is handed over, so a second Close finds nothing to
    // release.
    DestroyUIProcs(std::exchange(procs_, nullptr));
    if (host_ != nullptr) std::exchange(host_, nullptr)->Release();
    if (state_ != nullptr) {
        // The state lets go of the layout before either of them is released.
        state_->SetEditedLayout(nullptr);
        std::exchange(state_, nullptr)->Release();
    }
    if (layout_ != nullptr) std::exchange(layout_, nullptr)->Release();
    Lumaret::Implementation::SetCurrentTool(Lumaret::Implementation::kSelectMoveTool);
}

uint16_t ToolFixture::Rectangle(double x, double y, double w, double h) {
    const uint16_t id = LDCreateObject(doc_, 0, x, y, 1);
    EXPECT_NE(id, 0);
    LDSetObjectWidth(doc_, id, w);
    LDSetObjectHeight(doc_, id, h);
    // The position is written again after the size, so the rectangle ends at x, y even if sizing
    // moved it.
    LDSetObjectX(doc_, id, x);
    LDSetObjectY(doc_, id, y);
    return id;
}

// A failed creation is reported with EXPECT, because the ASSERT macros can't be used in a function
// that returns a value. The caller still gets the id, 0 in that case.
uint16_t ToolFixture::Object(uint32_t kind, double x, double y) {
    const uint16_t id = LDCreateObject(doc_, 0, x, y, kind);
    EXPECT_NE(id, 0) << "kind " << kind;
    return id;
}

uint16_t ToolFixture::Text(double x, double y, const std::u16string& text) {
    const uint16_t id = LDCreateObject(doc_, 0, x, y, 100);
    restrel::ChainProperty box{};
    // The record is read, changed and written back, so the fields not set here keep the document's
    // values. The version goes in before the read.
    box.version = restrel::kChainPropertyVersion;
    const int32_t key = LDGetChainKey(doc_, id);
    EXPECT_NE(LDGetChainProperties(doc_, key, &box), 0);
    box.Position[0] = x;
    box.Position[1] = y;
    box.Size[0] = 400;
    box.Size[1] = 60;
    box.boxGiven = 1;
    EXPECT_NE(LDSetChainProperties(doc_, key, &box), 0);
    restrel::TextCaret caret{id, 0, 0, 0};
    // The length counts UTF-16 units, so a character outside the basic plane counts as two.
    EXPECT_NE(LDInsertText(doc_, &caret, text.data(), uint32_t(text.size()), 0), 0);
    return id;
}

uint16_t ToolFixture::Spline(double x, double y, int n) {
    const uint16_t id = LDCreateObject(doc_, 0, x, y, 16);
    EXPECT_NE(id, 0);
    // Surplus points are removed from the front. The loop also stops when a deletion is refused,
    // so it can't run forever.
    while (LDGetControlPointCount(doc_, id) > n && LDDeleteControlPoint(doc_, id, 0) != 0) {
    }
    for (int i = LDGetControlPointCount(doc_, id); i < n; ++i) {
        const double point[2] = {x + i * 40.0, y + (i % 2) * 30.0};
        EXPECT_GE(LDAppendControlPoint(doc_, id, point), 0);
    }
    // Every point is written again, since those left from creation still sit where the document
    // put them. With n = 3 at (100, 300) the points become (100, 300), (140, 330) and (180, 300).
    for (int i = 0; i < n; ++i) {
        const double point[2] = {x + i * 40.0, y + (i % 2) * 30.0};
        LDSetControlPointPart(doc_, id, 1, uint32_t(i), point, 0.0);
    }
    return id;
}

namespace {

// The keys are set before the event, so that the handlers find them held when it arrives. The
// host's answer is true when a handler was there to take the event, not when a tool acted on it.
void Fire(FakeHost* host, int32_t code, double x, double y, std::set<int32_t> keys) {
    host->HoldKeys(std::move(keys));
    EXPECT_TRUE(host->Pointer(code, x, y));
}

} // namespace

// This and the four methods below differ only in the event code: 1 press, 2 drag, 3 release, 100
// hover and 5 double-click.
void ToolFixture::Press(double x, double y, std::set<int32_t> keys) {
    Fire(host_, 1, x, y, std::move(keys));
}
void ToolFixture::DragTo(double x, double y, std::set<int32_t> keys) {
    Fire(host_, 2, x, y, std::move(keys));
}
void ToolFixture::Release(double x, double y, std::set<int32_t> keys) {
    Fire(host_, 3, x, y, std::move(keys));
}
void ToolFixture::Hover(double x, double y, std::set<int32_t> keys) {
    Fire(host_, 100, x, y, std::move(keys));
}
// No press is sent before it, and the capture it may start lasts until a Release, which the test
// has to send itself.
void ToolFixture::DoubleClick(double x, double y, std::set<int32_t> keys) {
    Fire(host_, 5, x, y, std::move(keys));
}

std::vector<uint16_t> ToolFixture::AllObjects() {
    std::vector<uint16_t> ids;
    state_->GetObjectsInLayer(0, &ids);
    return ids;
}

std::array<double, 4> ToolFixture::Box(uint16_t id) {
    double x = 0, y = 0, w = 0, h = 0;
    EXPECT_NE(LDGetObjectX(doc_, id, &x), 0);
    EXPECT_NE(LDGetObjectY(doc_, id, &y), 0);
    EXPECT_NE(LDGetObjectWidth(doc_, id, &w), 0);
    EXPECT_NE(LDGetObjectHeight(doc_, id, &h), 0);
    return {x, y, w, h};
}

uint32_t ToolFixture::LastCursor() {
    const std::vector<uint32_t> cursors = host_->AppliedCursors();
    return cursors.empty() ? 0 : cursors.back();
}

Lumaret::Implementation::Point ToolFixture::Part(uint16_t id, int32_t index, int32_t part) {
    // The start value lies far outside the layout, so a failed read can't pass for a real
    // position.
    Lumaret::Implementation::Point p{-1e9, -1e9};
    EXPECT_TRUE(state_->GetControlPointPart(id, index, 0, uint32_t(part), &p));
    return p;
}

void ToolFixture::ExpectAt(const Lumaret::Implementation::Point& got,
                           const Lumaret::Implementation::Point& wanted) {
    EXPECT_NEAR(got.x, wanted.x, 1e-6);
    EXPECT_NEAR(got.y, wanted.y, 1e-6);
}

std::vector<uint16_t> ToolFixture::Selected() {
    std::vector<uint16_t> ids;
    // Validating first brings the state up to date, so the copy shows the selection after any
    // pending change.
    state_->Validate();
    state_->CopySelectedObjects(&ids);
    return ids;
}

void ToolFixture::SelectOnly(std::vector<uint16_t> ids) {
    state_->SelectObjects(ids);
    state_->Validate();
}

// The search walks outward from the handle, along the line from the selection's centre, in steps
// of half a unit up to 60, and returns the first point whose hit test names the wanted handle. The
// outputs are written only on success. An empty selection is not set up here; the caller selects
// first.
bool ToolFixture::HandlePoint(int32_t handle, double* x, double* y) {
    std::vector<uint16_t> ids;
    state_->CopySelectedObjects(&ids);
    // A rotation zone is searched from the resize handle ten below it, so 24 starts at 14 and is
    // met further out on the same line.
    const int32_t resize = handle >= 20 ? handle - 10 : handle;
    Lumaret::Implementation::Point at, centre;
    if (!state_->GetSelectionHandlePosition(ids, resize, &at) || !state_->GetSelectionCenter(ids, &centre))
        return false;
    double dx = at.x - centre.x, dy = at.y - centre.y;
    const double length = std::hypot(dx, dy);
    // A handle that coincides with the centre gives no direction to walk in, and dividing by the
    // length would fail.
    if (length < 1e-6) return false;
    dx /= length;
    dy /= length;
    for (double step = 0; step <= 60; step += 0.5) {
        const Lumaret::Implementation::Point p{at.x + dx * step, at.y + dy * step};
        if (state_->HitTestSelectionHandles(p, ids, {1, 1}) == handle) {
            *x = p.x;
            *y = p.y;
            return true;
        }
    }
    return false;
}

} // namespace tools_tests
