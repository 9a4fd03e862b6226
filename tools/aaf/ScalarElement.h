// The handler of a value given as text: integers, enumerators, strings, the four record types that
// have a text form, and weak references to definitions by name.
#pragma once

#include "tools/aaf/Element.h"

class aafScalarElement : public aafElement {
public:
    using aafElement::aafElement;
    void begin(aafElementFrame& frame) override;
    // Makes `value` from the text for the frame's type (renames resolved), then wraps it in the
    // frame's rename type when there is one.
    void parse(aafElementFrame& frame, int32_t typeCategory, const std::u16string& text) override;
    void newitem(aafElementFrame& child) override;
    void end(aafElementFrame& frame) override;

private:
    void parseInteger(aafElementFrame& frame, const std::u16string& text);
    void parseRecord(aafElementFrame& frame, const std::u16string& text);
    void parseWeakReference(aafElementFrame& frame, const std::u16string& text);
};
