// The byte stream into the recording module's writer buffers, against a writer that lends buffers
// of a chosen size: block padding, short and missing grants, refused hand-overs, copies from a
// source stream.
#include "dvd/image/targets/OstrelStream.h"

#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"
#include "outside/com/Automation.h"
#include "outside/com/Com.h"
#include "recording/CdxInterfaces.h"
#include "recording/VariantAddress.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The two error domains that the failure cases tell apart: the first comes with a missing buffer,
// the second with a hand-over the writer refuses.
constexpr uint32_t kStreamTestDomainKV = FourCharCode("KVer");
constexpr uint32_t kStreamTestDomainDV = FourCharCode("DVer");

// A writer whose BufferGet grants up to `grant` blocks of a buffer filled with 0xEE (so padding
// shows), keeps every hand-over (address type, blocks, bytes) and can refuse writes.
class LendingWriter final : public ICdxCDWriter {
public:
    // Upper limit for one BufferGet, in blocks. The default equals the four blocks the tests'
    // streams ask for, so a grant is short only when a test lowers it.
    int32_t grant = 4;
    // Bytes per block; must equal the last constructor argument of the stream under test, because
    // BufferWrite copies lBlocks * blockSize bytes out of the lent buffer.
    int32_t blockSize = 16;
    bool refuseWrite = false;
    bool refuseRelease = false;
    // One hand-over as BufferWrite saw it. The bytes are a copy, since the next BufferGet
    // overwrites the lent buffer.
    struct Sent {
        uint16_t type;
        int32_t blocks;
        std::vector<uint8_t> bytes;
    };
    std::vector<Sent> sent;
    int releases = 0;

    // plBlocks carries the request in and the grant out, the smaller of request and limit: 4 asked
    // with a limit of 2 gives 2. A grant of zero still answers kSOk, with a null address, so the
    // caller can't learn of it from the HRESULT.
    HRESULT BufferGet(int32_t* plBlocks, VARIANT* buffer) override {
        if (grant < *plBlocks) *plBlocks = grant;
        if (*plBlocks <= 0) {
            *buffer = recording::VariantOfAddress(nullptr);
            return com::kSOk;
        }
        // Refills the whole buffer on every grant, so bytes of an earlier hand-over can't pass for
        // new ones. An address lent before may dangle after this line; only one buffer is on loan
        // at a time.
        lent_.assign(size_t(*plBlocks) * size_t(blockSize), 0xEE);
        *buffer = recording::VariantOfAddress(lent_.data());
        return com::kSOk;
    }
    // Records the hand-over before answering, so a refused one is in `sent` too. Refusal is told
    // through `result` alone; the HRESULT stays kSOk.
    HRESULT BufferWrite(VARIANT pvBuffer, int32_t lBlocks, VARIANT_BOOL* result) override {
        const auto* data = recording::PointerOf<const uint8_t>(pvBuffer);
        sent.push_back(
            {pvBuffer.vt, lBlocks, std::vector<uint8_t>(data, data + size_t(lBlocks) * size_t(blockSize))});
        *result = refuseWrite ? com::kVariantFalse : com::kVariantTrue;
        return com::kSOk;
    }
    HRESULT BufferRelease(VARIANT_BOOL* result) override {
        // Counted even when the release is then refused.
        ++releases;
        *result = refuseRelease ? com::kVariantFalse : com::kVariantTrue;
        return com::kSOk;
    }

    // From here on the interface is filled in only to make the class concrete. Apart from the two
    // reference counting methods, each answers kENotImpl, so a stream that relied on more than the
    // three buffer calls would get a failure.
    HRESULT QueryInterface(const com::GUID&, void** object) override {
        *object = nullptr;
        return com::kENotImpl;
    }
    // Fixed counts: the tests keep the writer on the stack, so a Release must not delete it.
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    HRESULT GetTypeInfoCount(uint32_t*) override { return com::kENotImpl; }
    HRESULT GetTypeInfo(uint32_t, uint32_t, com::ITypeInfo**) override { return com::kENotImpl; }
    HRESULT GetIDsOfNames(const com::GUID&, char16_t**, uint32_t, uint32_t, int32_t*) override {
        return com::kENotImpl;
    }
    HRESULT Invoke(int32_t, const com::GUID&, uint32_t, uint16_t, com::DISPPARAMS*, VARIANT*, com::EXCEPINFO*,
                   uint32_t*) override {
        return com::kENotImpl;
    }
    HRESULT UnitTot(int32_t*) override { return com::kENotImpl; }
    HRESULT UnitInfo(int32_t, ICdxDeviceInfo*, VARIANT_BOOL) override { return com::kENotImpl; }
    HRESULT ClusterInfo(ICdxDeviceInfo*, VARIANT_BOOL) override { return com::kENotImpl; }
    HRESULT UnitActiveMask(VARIANT_BOOL, ICdxActiveCluster*, VARIANT_BOOL*) override {
        return com::kENotImpl;
    }
    HRESULT Ready(int32_t, ICdxMedium*, VARIANT_BOOL, VARIANT_BOOL*, VARIANT_BOOL*) override {
        return com::kENotImpl;
    }
    HRESULT MediumMount(ICdxMedium*, int32_t, VARIANT_BOOL*) override { return com::kENotImpl; }
    HRESULT MediumMountAny(ICdxMedium*, VARIANT_BOOL*) override { return com::kENotImpl; }
    HRESULT MediumMountBlank(ICdxMedium*, VARIANT_BOOL*) override { return com::kENotImpl; }
    HRESULT MediumMountNonBlank(ICdxMedium*, VARIANT_BOOL*) override { return com::kENotImpl; }
    HRESULT MediumUnmount(ICdxActiveCluster*, VARIANT_BOOL*) override { return com::kENotImpl; }
    HRESULT Control(int32_t, int32_t, int32_t, int32_t, VARIANT_BOOL*) override { return com::kENotImpl; }
    HRESULT MediumLoad(VARIANT_BOOL*) override { return com::kENotImpl; }
    HRESULT MediumUnload(VARIANT_BOOL*) override { return com::kENotImpl; }
    HRESULT Reset(VARIANT_BOOL*) override { return com::kENotImpl; }
    HRESULT TOCClear(VARIANT_BOOL*) override { return com::kENotImpl; }
    HRESULT MediumUpdateLabel(ICdxMediumLabel*, VARIANT_BOOL*) override { return com::kENotImpl; }
    HRESULT MediumUpdateBarcode(SAFEARRAY**) override { return com::kENotImpl; }
    HRESULT Initialize(VARIANT_BOOL, VARIANT_BOOL*) override { return com::kENotImpl; }
    HRESULT MediumGet(ICdxMedium**) override { return com::kENotImpl; }
    HRESULT MediumErase(int32_t, ICdxActiveCluster*, VARIANT_BOOL*) override { return com::kENotImpl; }
    HRESULT TOC(int32_t, ICdxTOC**) override { return com::kENotImpl; }
    HRESULT WriteMedium(VARIANT_BOOL, ICdxTOC*, int32_t, VARIANT, int32_t, ICdxActiveCluster*,
                        VARIANT_BOOL*) override {
        return com::kENotImpl;
    }
    HRESULT WriteSession(VARIANT_BOOL, int32_t, VARIANT_BOOL*) override { return com::kENotImpl; }
    HRESULT WriteTrack(VARIANT_BOOL, int32_t, int32_t*, VARIANT_BOOL*) override { return com::kENotImpl; }
    HRESULT CacheStatus(int32_t*, VARIANT_BOOL*) override { return com::kENotImpl; }
    HRESULT JukeBoxGetMagazineStatus(int32_t, VARIANT_BOOL*) override { return com::kENotImpl; }
    HRESULT JukeBoxGetDiscStatus(int32_t, VARIANT_BOOL*) override { return com::kENotImpl; }
    HRESULT JukeBoxSetDiscStatus(int32_t, VARIANT_BOOL, VARIANT_BOOL*) override { return com::kENotImpl; }
    HRESULT JukeBoxLoadDrive(int32_t, int32_t, VARIANT_BOOL*) override { return com::kENotImpl; }
    HRESULT JukeBoxFlipLoadDrive(int32_t, int32_t, VARIANT_BOOL*) override { return com::kENotImpl; }
    HRESULT JukeBoxUnloadDrive(int32_t, int32_t, VARIANT_BOOL*) override { return com::kENotImpl; }
    HRESULT JukeBoxFlipUnloadDrive(int32_t, int32_t, VARIANT_BOOL*) override { return com::kENotImpl; }
    HRESULT JukeBoxMoveDisc(int32_t, int32_t, VARIANT_BOOL*) override { return com::kENotImpl; }
    HRESULT UnitCallback(VARIANT) override { return com::kENotImpl; }
    HRESULT RandomInit() override { return com::kENotImpl; }
    HRESULT RandomDeinit() override { return com::kENotImpl; }
    HRESULT RandomWrite() override { return com::kENotImpl; }

private:
    // Owns the memory behind the address BufferGet gives out.
    std::vector<uint8_t> lent_;
};

// A source of `bytes` counting bytes (value = offset mod 251) that answers `failure` once it runs
// out.
class CountingSource final : public rt_stream {
public:
    CountingSource(uint32_t bytes, int32_t failure) : bytes_(bytes), failure_(failure) {}
    // Reports no error, so the failure code reaches the caller through Read's return value only.
    int32_t GetError() override { return 0; }
    // Delivers what is left and, if that is less than asked, returns `failure_` along with the
    // partial count. With 40 bytes in the source, a request for 64 gives 40 bytes and the failure;
    // a request for exactly 40 gives 0.
    int32_t Read(void* buf, uint32_t n, uint32_t* got) override {
        // pos_ grows by at most the remainder, so the unsigned subtraction can't wrap.
        const uint32_t part = n < bytes_ - pos_ ? n : bytes_ - pos_;
        auto* out = static_cast<uint8_t*>(buf);
        for (uint32_t i = 0; i < part; ++i) out[i] = uint8_t((pos_ + i) % 251);
        pos_ += part;
        *got = part;
        return part < n ? failure_ : 0;
    }

private:
    uint32_t bytes_;
    uint32_t pos_ = 0;
    int32_t failure_;
};

// Same formula as CountingSource::Read, so copied output can be compared with it. The period 251
// shares no factor with the 16-byte block, so a shifted or repeated block shows up as a mismatch.
std::vector<uint8_t> Counting(uint32_t bytes) {
    std::vector<uint8_t> out(bytes);
    for (uint32_t i = 0; i < bytes; ++i) out[i] = uint8_t(i % 251);
    return out;
}

// The domain and code of the KV_X f raises ({0, 0} when none).
std::pair<uint32_t, int32_t> Raised(const std::function<void()>& f) {
    // Catches KV_X only; another exception passes through and fails the test.
    try {
        f();
    } catch (const KV_X& error) {
        return {error.GetDomain(), error.GetError()};
    }
    return {0, 0};
}

TEST(OstrelStreamTest, FullBuffersGoAtOnceAndFlushZeroPadsTheLastBlock) {
    LendingWriter writer;
    Ostrel_rt_stream stream(&writer, 4, 16);
    // 84 bytes against a buffer of 4 * 16 = 64: one full buffer goes out during Write, and 20
    // bytes stay held for Flush.
    const std::vector<uint8_t> data = Counting(64 + 20);
    uint32_t written = 0;
    ASSERT_EQ(stream.Write(data.data(), uint32_t(data.size()), &written), 0);
    EXPECT_EQ(written, data.size());
    ASSERT_EQ(writer.sent.size(), 1u); // the first buffer filled exactly
    EXPECT_EQ(writer.sent[0].blocks, 4);
    EXPECT_EQ(writer.sent[0].type, com::kVtByRef | com::kVtUI4);
    EXPECT_EQ(writer.sent[0].bytes, std::vector<uint8_t>(data.begin(), data.begin() + 64));
    ASSERT_EQ(stream.Flush(), 0);
    ASSERT_EQ(writer.sent.size(), 2u);
    EXPECT_EQ(writer.sent[1].blocks, 2); // 20 bytes: one whole block and a padded one
    std::vector<uint8_t> tail(data.begin() + 64, data.end());
    // 32 - 20 = 12 zero bytes. Had the stream left the rest of the block alone, 0xEE would stand
    // there.
    tail.resize(32, 0);
    EXPECT_EQ(writer.sent[1].bytes, tail);
    // One release for each hand-over.
    EXPECT_EQ(writer.releases, 2);
    // The total counts the 84 bytes written, not the 96 handed over with padding.
    EXPECT_EQ(stream.GetTotal(), data.size());
    ASSERT_EQ(stream.Flush(), 0); // nothing held: nothing sent
    EXPECT_EQ(writer.sent.size(), 2u);
}

TEST(OstrelStreamTest, AShortGrantPrintsHeyAndIsUsedAsGranted) {
    LendingWriter writer;
    writer.grant = 2;
    Ostrel_rt_stream stream(&writer, 4, 16);
    // Two granted blocks hold exactly these 32 bytes, so the buffer goes out without a Flush.
    const std::vector<uint8_t> data = Counting(32);
    uint32_t written = 0;
    debugcapture::Start();
    const int32_t result = stream.Write(data.data(), 32, &written);
    // Empties the stdio buffer first, so the printed line is there when the capture is taken. One
    // "hey" is expected: a further short grant would print another.
    std::fflush(stdout);
    EXPECT_EQ(debugcapture::Take(), "hey\n");
    ASSERT_EQ(result, 0);
    ASSERT_EQ(writer.sent.size(), 1u);
    EXPECT_EQ(writer.sent[0].blocks, 2);
    EXPECT_EQ(writer.sent[0].bytes, data);
}

TEST(OstrelStreamTest, FailuresRaiseTheirEngineErrors) {
    struct Case {
        const char* what;
        int32_t grant;
        bool refuseWrite;
        bool refuseRelease;
        std::pair<uint32_t, int32_t> error;
    };
    // Error expected for each way the writer can fail; the grant of 0 fails before anything is
    // handed over, the other two during the hand-over.
    const Case cases[] = {
        {"no buffer granted", 0, false, false, {kStreamTestDomainKV, 1}},
        {"write refused", 4, true, false, {kStreamTestDomainDV, 13}},
        {"release refused", 4, false, true, {kStreamTestDomainDV, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LendingWriter writer;
        writer.grant = c.grant;
        writer.refuseWrite = c.refuseWrite;
        writer.refuseRelease = c.refuseRelease;
        Ostrel_rt_stream stream(&writer, 4, 16);
        // Exactly one full buffer, so the hand-over and its refusal happen inside Write and no
        // Flush is needed to raise the error.
        const std::vector<uint8_t> data = Counting(64);
        uint32_t written = 0;
        debugcapture::Start();
        EXPECT_EQ(Raised([&] { (void)stream.Write(data.data(), 64, &written); }), c.error);
        std::fflush(stdout);
        debugcapture::Take();
    }
}

TEST(OstrelStreamTest, CopyFromReadsIntoTheBuffersAndStopsAtAShortRead) {
    LendingWriter writer;
    Ostrel_rt_stream stream(&writer, 4, 16);
    // Holds just the 100 bytes asked for. The copy has to ask for 64 and then no more than the
    // remaining 36; a larger last read would come up short and return -5.
    CountingSource whole(100, -5);
    uint32_t copied = 0;
    ASSERT_EQ(stream.CopyFrom(&whole, 100, &copied), 0);
    EXPECT_EQ(copied, 100u);
    ASSERT_EQ(stream.Flush(), 0);
    std::vector<uint8_t> all;
    // Joins the hand-overs, so the check covers content and order rather than where the buffers
    // were split.
    for (const auto& s : writer.sent) all.insert(all.end(), s.bytes.begin(), s.bytes.end());
    std::vector<uint8_t> expected = Counting(100);
    // 36 bytes are left after the first buffer and take three blocks, 48 bytes, so 64 + 48 = 112
    // arrive in all.
    expected.resize(112, 0);
    EXPECT_EQ(all, expected);

    LendingWriter second;
    Ostrel_rt_stream shortStream(&second, 4, 16);
    CountingSource shortSource(40, -7);
    // The source's own code comes back unchanged, and the 40 bytes read before it still count as
    // copied.
    EXPECT_EQ(shortStream.CopyFrom(&shortSource, 100, &copied), -7);
    EXPECT_EQ(copied, 40u);
    EXPECT_EQ(shortStream.GetTotal(), 40u);
    EXPECT_TRUE(second.sent.empty()); // the partial buffer stays held until Flush
}

} // namespace
