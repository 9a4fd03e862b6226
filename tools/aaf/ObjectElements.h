// The handlers of the instance data: objects, and properties given as sets or arrays of objects,
// as record members or as value elements. Each writes a trace line per call into the log.
#pragma once

#include "tools/aaf/Element.h"

// The Header, an object, or an item of a set or array of strong references.
class aafObjectElement : public aafElement {
public:
    using aafElement::aafElement;
    // Takes the file's Header, Dictionary or ContentStorage for those classes, makes an object of any
    // other; when the frame has a type, makes the reference value to the object for the parent.
    void begin(aafElementFrame& frame) override;
    void parse(aafElementFrame& frame, int32_t typeCategory, const std::u16string& text) override;
    // Stores the child's value as the property of the object.
    void newitem(aafElementFrame& child) override;
    void end(aafElementFrame& frame) override;
    aaf::IAAFObject* object() override;

    aafHolder<aaf::IAAFObject> builtObject;
};

// A property whose value is a set or variable array of objects: items are added to what the
// object already holds.
class aafItemPropertyElement : public aafElement {
public:
    using aafElement::aafElement;
    void begin(aafElementFrame& frame) override;
    void parse(aafElementFrame& frame, int32_t typeCategory, const std::u16string& text) override;
    void newitem(aafElementFrame& child) override;
    void end(aafElementFrame& frame) override;
};

// A record-typed property given member by member, each child named by its member.
class aafRecordPropertyElement : public aafElement {
public:
    using aafElement::aafElement;
    void begin(aafElementFrame& frame) override;
    void parse(aafElementFrame& frame, int32_t typeCategory, const std::u16string& text) override;
    void newitem(aafElementFrame& child) override;
    void end(aafElementFrame& frame) override;
};

// A property given by value elements: an array of plain values (a variable array is rebuilt from
// the children, a fixed one filled by index) or an indirect value (the last child wins).
class aafUnitPropertyElement : public aafElement {
public:
    using aafElement::aafElement;
    void begin(aafElementFrame& frame) override;
    void parse(aafElementFrame& frame, int32_t typeCategory, const std::u16string& text) override;
    void newitem(aafElementFrame& child) override;
    void end(aafElementFrame& frame) override;

    int32_t itemIndex = 0;
};
