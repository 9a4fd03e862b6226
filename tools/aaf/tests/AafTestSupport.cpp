// Starts Xerces' platform once for the converter's tests: the parse exceptions need it.
#include "tools/aaf/tests/AafTestSupport.h"

#include <gtest/gtest.h>

#include <xercesc/util/PlatformUtils.hpp>

namespace {

class XercesEnvironment : public ::testing::Environment {
public:
    void SetUp() override { xercesc::XMLPlatformUtils::Initialize(); }
    void TearDown() override { xercesc::XMLPlatformUtils::Terminate(); }
};
const auto* const kXerces = ::testing::AddGlobalTestEnvironment(new XercesEnvironment);

} // namespace
