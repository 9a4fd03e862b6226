// The least media stream: proxies and seeking.
#include <gtest/gtest.h>

#include <cmath>

#include "dvd/streams/DVDStream.h"

namespace {

// A stream counts as a proxy when it reports no data file. Overriding that one answer is enough,
// because IsProxy takes a DVDStream pointer and reaches this override through it.
class ProxyStream : public DVDStream {
public:
    bool HasDataFile() const override { return false; }
};

TEST(DVDStream, ProxyIsADescriptionWithoutDataFile) {
    DVDStream plain;
    ProxyStream proxy;
    EXPECT_FALSE(DVDStream::IsProxy(&plain));
    EXPECT_TRUE(DVDStream::IsProxy(&proxy));
    EXPECT_FALSE(DVDStream::IsProxy(nullptr));
    EXPECT_EQ(plain.GetSizeBetween(0.0, 10.0, 1), 0);
}

TEST(DVDStream, SeekRefusesNegativeAndNaNTimes) {
    DVDStream stream;
    EXPECT_TRUE(stream.SeekTo(2.5));
    EXPECT_DOUBLE_EQ(stream.GetPosition().seconds, 2.5);
    EXPECT_FALSE(stream.SeekTo(-0.1));
    EXPECT_FALSE(stream.SeekTo(std::nan("")));
    // A refused seek leaves the position of the last accepted one.
    EXPECT_DOUBLE_EQ(stream.GetPosition().seconds, 2.5);
}

} // namespace
