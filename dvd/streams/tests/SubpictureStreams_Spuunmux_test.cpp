// Outside check of the subpicture stream: an encoded unit, wrapped in one pack, is read by spuunmux with its
// times and pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/streams/DVDBaseSession.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/streams/SubpictureStreams.h"
#include "dvd/streams/tests/SpuPictureCheck.h"
#include "dvd/streams/tests/StreamTestSupport.h"

namespace {

// One MPEG-2 pack holding one PES packet of private stream 1, substream 0x20, with the PTS.
std::string SpsuPack(const std::string& unit, uint64_t pts) {
    // The length is given explicitly because the literal holds zero bytes, at which a plain
    // conversion to std::string would stop.
    std::string pack("\x00\x00\x01\xBA\x44\x00\x04\x00\x04\x01\x01\x89\xC3\xF8", 14);
    // The PES length counts what follows the field itself: 3 bytes of flags and header length, 5
    // of PTS, 1 of substream number, then the unit. It is written as 16 bits, so the unit must
    // stay below 65527 bytes.
    const uint32_t length = 3 + 5 + 1 + uint32_t(unit.size());
    pack += std::string("\x00\x00\x01\xBD", 4);
    pack += char(length >> 8);
    pack += char(length & 0xFF);
    pack += std::string("\x81\x80\x05", 3);
    // The 33-bit PTS is split into 3, 15 and 15 bits, each group closed by a marker bit of 1. For
    // 90000 the five bytes are 21 00 05 BF 21.
    pack += char(0x21 | ((pts >> 29) & 0x0E));
    pack += char(pts >> 22);
    pack += char((pts >> 14) | 1);
    pack += char(pts >> 7);
    pack += char((pts << 1) | 1);
    pack += char(0x20);
    return pack + unit;
}

using SpuStreamSpuunmux = streamobj::FilesTest;

TEST_F(SpuStreamSpuunmux, SpuunmuxReadsTheStartStopAreaAndPixels) {
    ASSERT_TRUE(outsidetool::InUsrBin("spuunmux")) << "spuunmux (dvdauthor) is not installed";
    ASSERT_TRUE(outsidetool::InUsrBin("convert")) << "ImageMagick is not installed";
    streamobj::Summary summary;
    summary.AddStream(1, 0x40000, "menu");
    CountedPtr<DVDBaseSession> session = streamobj::MakeSession(summary, Folder());
    session->Open(FileSpec(File("menu.ses")));
    DVDStream handle;
    session->GetStreamByUniqueID(session, 1, handle);
    auto& stream = dynamic_cast<SPUStream&>(*handle.Get());

    const int32_t width = 24;
    const int32_t height = 10;
    WinPIPixmap pixmap(width, -height, 8);
    // The left 8 columns change at every pixel and the rest hold runs of four, so the coder meets
    // both short and longer runs.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            pixmap.GetRowAddress(uint16_t(y))[x] = uint8_t(x < 8 ? (x + y) % 4 : (x / 4 + y) % 4);
    stream.SetSourcePixmap(&pixmap, 0, 0, 0, 0);

    Stream::SPUTracksEditor tracks;
    stream.GetSPUParams().GetSPUTracks(tracks);
    Stream::DataEditor on;
    tracks.AppendData(on).SetCommandTime(0.0);
    on.SetDisplayCommand(1);
    on.SetColorValues(0, 1, 2, 3);        // palette entries 0..3 for background, pattern, e1, e2
    on.SetContrastValues(15, 15, 15, 15); // every pixel opaque
    on.SetDisplayAreaValues(60, 100, 60 + height - 1, 100 + width - 1);
    on.SetImageOffsetValue(0);
    Stream::DataEditor off;
    tracks.AppendData(off).SetCommandTime(2.0);
    off.SetDisplayCommand(2);
    // An empty FileSpec makes the stream use its own data file, here menu_1.spu, named after the
    // session and the stream ID.
    stream.EncodeSubpicture(FileSpec(), nullptr, nullptr);

    const std::string unit = ReadBytes(File("menu_1.spu"));
    ASSERT_EQ(unit.size(), stream.GetSize(false));
    // A PTS of 90000 is one second on the 90 kHz clock. The start is therefore expected at 1.00 s,
    // and the end at that second plus the stop delay.
    WriteBytes(File("unit.mpg"), SpsuPack(unit, 90000));
    const std::string folder = HostOf(Folder() + "\\");
    outsidetool::Run("cd '" + folder + "' && VIDEO_FORMAT=NTSC spuunmux -o out unit.mpg 2>&1");

    const std::string xml = ReadBytes(File("out.xml"));
    EXPECT_NE(xml.find("start=\"00:00:01.00\""), std::string::npos) << xml;
    // The stop delay: 2 s at 29.97 frames/s is 60 frames, 175 units of 1024/90000 s = 1.991 s.
    EXPECT_NE(xml.find("end=\"00:00:02.99\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("xoffset=\"100\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("yoffset=\"60\""), std::string::npos) << xml;

    spupicture::ExpectCodesAsColours(folder + "out00000.png", pixmap, width, height);
}

} // namespace
