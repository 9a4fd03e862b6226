// The object records of a layout: the abstract polygon, the named render object, the text line
// (TE_RECORD) and the draw object (GE_RECORD), with their virtual operations in slot order. Which kind
// a record is, is decided by its class, never by a field.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "title/document/model/TextChains.h"
#include "title/document/rendering/Paths.h"

namespace restrel {

struct LayoutRecord;

struct Point2 {
    double x = 0.0, y = 0.0;
    bool operator==(const Point2&) const = default;
};

// A control point of a path or of spline text: its position and the two handles around it.
struct ControlPoint {
    Point2 point, in, out;
    uint32_t kind = 0;
    bool operator==(const ControlPoint&) const = default;
};

using ControlPoints = std::vector<ControlPoint>;

// A box of four doubles and a 32-bit valid word; 0 forces recomputation.
struct CachedBox {
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
    uint32_t valid = 0;
    bool operator==(const CachedBox&) const = default;
};

// The bounds of an object for a set of bound flags: left, top, right, bottom.
struct Bounds {
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
};

// The measured layout of a line's characters, made on first use by the line measurement and cloned
// with its line.
class LineLayoutCache {
public:
    virtual ~LineLayoutCache() = default;
    virtual std::unique_ptr<LineLayoutCache> Clone() const = 0;
};

// The abstract base: the first eighteen operations, five with bodies.
class CGPolygon {
public:
    virtual ~CGPolygon() = default;
    const ControlPoint* FirstControlPoint() { return GetControlPoints().data(); }
    const ControlPoint* FirstOutlinePoint() { return GetOutlinePoints().data(); }
    const ControlPoint* EndControlPoint() {
        ControlPoints& points = GetControlPoints();
        return points.data() + points.size();
    }
    const ControlPoint* EndOutlinePoint() {
        ControlPoints& points = GetOutlinePoints();
        return points.data() + points.size();
    }
    virtual Point2 GetSize() const = 0;
    virtual Point2* SizeRef() = 0;
    virtual Point2 GetCursor() const = 0;
    virtual Point2* CursorRef() = 0;
    virtual ControlPoints& GetControlPoints() = 0;
    virtual ControlPoints& GetOutlinePoints() = 0;
    virtual bool IsPathObject() const = 0;
    virtual bool HasControlPoints() const = 0;
    virtual bool IsOpenPath() const = 0;
    virtual double GetLineWidth() const = 0;
    virtual double GetRotation() const = 0;
    virtual bool HasLineParameters() const = 0;
    virtual bool IsUnstrokedPath() const = 0;
};

// A polygon with a name: all twenty-eight operations.
class GenericRenderObject : public CGPolygon {
public:
    // The bounds of the given kinds in the layout; refreshes the cached geometry the copy then takes.
    virtual Bounds GetBounds(LayoutRecord& layout, uint32_t boundFlags) = 0;
    virtual uint16_t GetId() const = 0;
    virtual uint16_t GetBaseId() const = 0;
    virtual uint32_t GetGroup() const = 0;
    virtual void SetGroup(uint32_t group) = 0;
    virtual Point2 GetOrigin() const = 0;
    virtual double GetSkewHorizontal() const = 0;
    virtual void SetSkewHorizontal(double skew) = 0;
    virtual double GetSkewVertical() const = 0;
    virtual void SetSkewVertical(double skew) = 0;

    uint32_t anonymousID = 0; // 0 while the object carries its own name
    std::u16string name;
};

// Kinds of text lines: free line, line of a box, line of a block, text along a spline.
enum EnclosingType : uint32_t { kNormalText = 0, kBoxText = 1, kBlockText = 2, kSplineText = 3 };

// Cache of the distinct style or text-description references of a line's characters.
struct ReferenceSet {
    std::vector<uint32_t> ids;
    uint32_t validCount = 0;
    std::vector<uint32_t> second;
};

// A text line.
class TE_RECORD final : public GenericRenderObject {
public:
    TE_RECORD() = default;
    TE_RECORD(const TE_RECORD& other);
    TE_RECORD& operator=(const TE_RECORD&) = delete;
    ~TE_RECORD() override;

    Point2 GetSize() const override { return size; }
    Point2* SizeRef() override { return &size; }
    Point2 GetCursor() const override { return cursor; }
    Point2* CursorRef() override { return &cursor; }
    ControlPoints& GetControlPoints() override { return controlPoints; }
    ControlPoints& GetOutlinePoints() override { return controlPoints; }
    bool IsPathObject() const override { return enclosingType == kSplineText; }
    bool HasControlPoints() const override { return true; }
    bool IsOpenPath() const override { return true; }
    double GetLineWidth() const override { return 0.0; }
    double GetRotation() const override;
    bool HasLineParameters() const override { return true; }
    bool IsUnstrokedPath() const override { return false; }
    Bounds GetBounds(LayoutRecord& layout, uint32_t boundFlags) override;
    uint16_t GetId() const override { return id; }
    uint16_t GetBaseId() const override { return baseId; }
    uint32_t GetGroup() const override { return group; }
    void SetGroup(uint32_t value) override { group = value; }
    Point2 GetOrigin() const override;
    // Text lines take no skew: reads give 0 and writes change nothing.
    double GetSkewHorizontal() const override { return 0.0; }
    void SetSkewHorizontal(double) override {}
    double GetSkewVertical() const override { return 0.0; }
    void SetSkewVertical(double) override {}

    double rotation = 0.0;
    double objectLeading = 0.0;
    uint32_t remeasure = 0; // bits 0 and 1: measure again; bit 4: characters were removed
    uint8_t contentChanged = 0;
    double txBase = 0.0;
    double XPos = 0.0;
    uint16_t id = 0;
    uint16_t baseId = 0;
    uint32_t group = 0;
    int32_t chainKey = 0;
    uint16_t directionCode = 0;
    uint8_t verticalText = 0;
    double extra[2] = {0.0, 0.0};
    std::vector<TextCharacter> characters; // when not empty, the last one is the terminator
    uint32_t enclosingType = kNormalText;
    Point2 cursor;
    Point2 size;
    double offset = 0.0;
    ControlPoints controlPoints;
    int32_t Alignment = 0;
    Point2 anchor;
    uint8_t replace = 0;
    uint8_t positionChanged = 0;
    std::array<CachedBox, 5> boxes{};
    std::unique_ptr<LineLayoutCache> lineLayout;
    ReferenceSet textDescriptions;
    ReferenceSet styles;
};

// A draw object.
class GE_RECORD final : public GenericRenderObject {
public:
    GE_RECORD() = default;
    GE_RECORD(const GE_RECORD&) = default;
    GE_RECORD& operator=(const GE_RECORD&) = delete;

    Point2 GetSize() const override { return size; }
    Point2* SizeRef() override { return &size; }
    Point2 GetCursor() const override { return cursor; }
    Point2* CursorRef() override { return &cursor; }
    ControlPoints& GetControlPoints() override { return controlPoints; }
    ControlPoints& GetOutlinePoints() override { return controlPoints; }
    bool IsPathObject() const override { return primitive >= 16 && primitive <= 18; }
    bool HasControlPoints() const override { return IsPathObject(); }
    bool IsOpenPath() const override { return primitive == 16; }
    double GetLineWidth() const override { return HasLineParameters() ? lineWidth : 0.0; }
    double GetRotation() const override { return rotation; }
    bool HasLineParameters() const override { return primitive == 16 || primitive == 17; }
    bool IsUnstrokedPath() const override { return primitive == 18; }
    Bounds GetBounds(LayoutRecord& layout, uint32_t boundFlags) override;
    uint16_t GetId() const override { return id; }
    uint16_t GetBaseId() const override { return id; }
    uint32_t GetGroup() const override { return group; }
    void SetGroup(uint32_t value) override { group = value; }
    Point2 GetOrigin() const override { return cursor; }
    double GetSkewHorizontal() const override { return skewHorizontal; }
    void SetSkewHorizontal(double skew) override { skewHorizontal = skew; }
    double GetSkewVertical() const override { return skewVertical; }
    void SetSkewVertical(double skew) override { skewVertical = skew; }

    double rotation = 0.0;
    double skewHorizontal = 0.0;
    double skewVertical = 0.0;
    double fillets[8] = {};
    int32_t endCaps = 0;
    int32_t joinType = 0;
    double lineWidth = 0.0;
    double miterLimit = 0.0;
    uint8_t windBeziers = 0;
    Point2 cursor;
    Point2 size;
    uint32_t primitive = 0; // 12 logo, 16 open path, 17 closed stroked path, 18 path without stroke
    uint32_t attributes = 0;
    uint32_t logo = 0;
    uint16_t id = 0;
    uint32_t group = 0;
    uint32_t style = 0;
    ControlPoints controlPoints;
    LineTrace::Pathv path; // rebuilt from the control points
};

// A clone of the object for another layout: its bounds are asked first (flags 162), which refreshes the
// cached geometry the copy takes. Null for an object of neither class.
std::unique_ptr<GenericRenderObject> CloneObject(LayoutRecord& layout, GenericRenderObject& source);

} // namespace restrel
