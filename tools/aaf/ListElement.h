// The handler of an array of integers given as one text of numbers separated by blanks.
#pragma once

#include "tools/aaf/Element.h"

class aafListElement : public aafElement {
public:
    using aafElement::aafElement;
    void begin(aafElementFrame& frame) override;
    // Builds the fixed or variable array from the numbers of the text: counting stops at the first
    // separator other than a blank, tab or line feed, and an empty text gives one element 0.
    void parse(aafElementFrame& frame, int32_t typeCategory, const std::u16string& text) override;
    void newitem(aafElementFrame& child) override;
    void end(aafElementFrame& frame) override;
};

// How many numbers the list text holds by the rule above.
size_t aafListCount(const std::u16string& text);
