// Raising stream messages by code: the record's text when the code has one, and the caller's context
// on the raised error either way.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "dvd/streams/StreamErrors.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

TEST(StreamErrors, ContextReachesTheCatcherWithAndWithoutARecord) {
    struct Row {
        int32_t code;
        bool hasText;
    };
    // -19930 has a record; -12345 has none and is raised without text.
    for (const Row row : {Row{kStreamNotInitialized, true}, Row{-12345, false}}) {
        try {
            ThrowStreamMessageWithContext(row.code, "C:\\clip.mpg");
            FAIL() << row.code << " raised nothing";
        } catch (const KV_X& error) {
            EXPECT_EQ(error.GetError(), row.code);
            EXPECT_EQ(error.GetDomain(), kDomainDVD);
            EXPECT_EQ(error.GetContext(), "C:\\clip.mpg") << row.code;
            EXPECT_EQ(std::string(error.what()) != DomainName(kDomainDVD), row.hasText) << error.what();
        }
    }
}

} // namespace
