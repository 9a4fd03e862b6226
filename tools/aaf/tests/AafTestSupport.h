// What the converter's tests share: a parser position as the SAX reader would report it.
#pragma once

#include <xercesc/sax/Locator.hpp>

namespace aaf_test {

class FakeLocator : public xercesc::Locator {
public:
    const XMLCh* getPublicId() const override { return nullptr; }
    const XMLCh* getSystemId() const override { return u"in.xml"; }
    XMLFileLoc getLineNumber() const override { return 12; }
    XMLFileLoc getColumnNumber() const override { return 34; }
};

} // namespace aaf_test
