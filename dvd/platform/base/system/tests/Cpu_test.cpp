// Tests of the processor queries over a table-driven CPUID source, and against the build machine's
// /proc/cpuinfo.
#include "dvd/platform/base/system/CpuInfo.h"
#include "outside/win32/Cpuid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>

namespace {

// The register holding 4 characters of a CPUID text (first character in the lowest byte).
uint32_t TextWord(const char* four) {
    return uint32_t(uint8_t(four[0])) | uint32_t(uint8_t(four[1])) << 8 | uint32_t(uint8_t(four[2])) << 16 |
           uint32_t(uint8_t(four[3])) << 24;
}

class FakeCpuid : public win32::CpuidSource {
public:
    bool hasCpuid = true;
    bool simdRuns = true;
    std::map<uint32_t, win32::CpuidRegisters> leaves;

    bool HasCpuid() const override { return hasCpuid; }
    win32::CpuidRegisters Query(uint32_t leaf) const override {
        const auto found = leaves.find(leaf);
        return found == leaves.end() ? win32::CpuidRegisters{} : found->second;
    }
    bool RunSimdProbe() const override { return simdRuns; }

    // Leaf 0 with a vendor text and highest leaf; leaf 1 with family, model and feature bits.
    void SetVendor(const char* twelve, uint32_t highestLeaf = 1) {
        leaves[0] = {highestLeaf, TextWord(twelve), TextWord(twelve + 8), TextWord(twelve + 4)};
    }
    void SetProcessor(uint32_t family, uint32_t model, uint32_t features = 0) {
        leaves[1] = {family << 8 | model << 4, 0, 0, features};
    }
    void SetExtended(uint32_t highest, uint32_t extendedFeatures) {
        leaves[0x80000000u] = {highest, 0, 0, 0};
        leaves[0x80000001u] = {0, 0, 0, extendedFeatures};
    }
};

class CpuTest : public ::testing::Test {
protected:
    void SetUp() override { SetCpuidSource(&cpu_); }
    void TearDown() override { SetCpuidSource(nullptr); }
    // After changing the fake: read it again.
    void Reread() { SetCpuidSource(&cpu_); }

    FakeCpuid cpu_;
};

TEST_F(CpuTest, WithoutCpuidEveryQueryAnswersZero) {
    cpu_.hasCpuid = false;
    cpu_.SetVendor("GenuineIntel");
    cpu_.SetProcessor(6, 1, 0xFFFFFFFF);
    Reread();
    for (int32_t query = -1; query <= 60; ++query) EXPECT_EQ(CpuInfo(query), 0u) << "query " << query;
    EXPECT_FALSE(IsSimdPixelPathAllowed());
}

TEST_F(CpuTest, HighestLeafZeroKeepsSignatureAndFeaturesAtZero) {
    cpu_.SetVendor("GenuineIntel", 0);
    cpu_.SetProcessor(6, 1, 0xFFFFFFFF);
    Reread();
    EXPECT_EQ(CpuInfo(0), 2u); // the vendor text comes with leaf 0
    EXPECT_EQ(CpuInfo(1), 0u);
    EXPECT_EQ(CpuInfo(4), 1u);
    for (int32_t query = 5; query <= 29; ++query) EXPECT_EQ(CpuInfo(query), 0u) << "query " << query;
}

TEST_F(CpuTest, VendorCodes) {
    const struct {
        const char* text;
        uintptr_t code;
    } rows[] = {
        {"AuthenticAMD", 1}, {"GenuineIntel", 2}, {"CyrixInstead", 3}, {"CentaurHauls", 4},
        {"GenuineIntex", 0}, {"genuineintel", 0}, {"AuthenticAMd", 0}, {"\0\0\0\0\0\0\0\0\0\0\0\0", 0},
    };
    for (const auto& row : rows) {
        cpu_.SetVendor(row.text);
        Reread();
        EXPECT_EQ(CpuInfo(0), row.code) << row.text;
    }
}

TEST_F(CpuTest, ProcessorCodes) {
    const struct {
        const char* vendor;
        uint32_t family, model;
        uintptr_t code;
    } rows[] = {
        {"AuthenticAMD", 4, 9, 1},  {"AuthenticAMD", 5, 0, 2},  {"AuthenticAMD", 5, 3, 2},
        {"AuthenticAMD", 5, 4, 3},  {"AuthenticAMD", 5, 7, 3},  {"AuthenticAMD", 5, 8, 4},
        {"AuthenticAMD", 5, 9, 5},  {"AuthenticAMD", 5, 15, 5}, {"AuthenticAMD", 6, 0, 6},
        {"AuthenticAMD", 6, 15, 6}, {"AuthenticAMD", 15, 1, 0}, {"GenuineIntel", 4, 0, 7},
        {"GenuineIntel", 4, 1, 7},  {"GenuineIntel", 4, 2, 8},  {"GenuineIntel", 4, 3, 9},
        {"GenuineIntel", 4, 4, 10}, {"GenuineIntel", 4, 5, 11}, {"GenuineIntel", 4, 6, 0},
        {"GenuineIntel", 4, 7, 12}, {"GenuineIntel", 4, 8, 13}, {"GenuineIntel", 4, 9, 0},
        {"GenuineIntel", 5, 0, 0},  {"GenuineIntel", 5, 1, 14}, {"GenuineIntel", 5, 3, 14},
        {"GenuineIntel", 5, 4, 15}, {"GenuineIntel", 5, 5, 0},  {"GenuineIntel", 6, 0, 0},
        {"GenuineIntel", 6, 1, 16}, {"GenuineIntel", 6, 2, 0},  {"GenuineIntel", 6, 3, 17},
        {"GenuineIntel", 6, 4, 0},  {"GenuineIntel", 6, 5, 17}, {"GenuineIntel", 6, 6, 18},
        {"GenuineIntel", 6, 7, 19}, {"GenuineIntel", 6, 8, 0},  {"GenuineIntel", 6, 10, 0},
        {"CyrixInstead", 5, 4, 0},  {"CentaurHauls", 6, 6, 0},
    };
    for (const auto& row : rows) {
        cpu_.SetVendor(row.vendor);
        cpu_.SetProcessor(row.family, row.model);
        Reread();
        EXPECT_EQ(CpuInfo(1), row.code) << row.vendor << " " << row.family << "/" << row.model;
    }
}

TEST_F(CpuTest, FeatureBitsOfLeafOne) {
    cpu_.SetVendor("GenuineIntel");
    // Query -> bit of leaf 1 EDX; bit 10 and bits 18-22 have no query.
    std::map<int32_t, int> queryBits;
    for (int32_t query = 5; query <= 14; ++query) queryBits[query] = query - 5;
    for (int32_t query = 15; query <= 21; ++query) queryBits[query] = query - 4;
    queryBits[23] = 23;
    queryBits[24] = 24;
    queryBits[28] = 25;
    for (int bit = 0; bit < 32; ++bit) {
        cpu_.SetProcessor(6, 1, 1u << bit);
        Reread();
        for (int32_t query = 5; query <= 28; ++query) {
            uintptr_t expected = queryBits.count(query) != 0 && queryBits[query] == bit ? 1 : 0;
            if (query == 22) expected = bit == 25 ? 1 : 0;
            EXPECT_EQ(CpuInfo(query), expected) << "bit " << bit << " query " << query;
        }
    }
}

TEST_F(CpuTest, ExtendedFeatureBits) {
    cpu_.SetVendor("AuthenticAMD");
    cpu_.SetProcessor(6, 4);
    const struct {
        uint32_t extended;
        uintptr_t q22, q25, q26, q27;
    } rows[] = {
        {1u << 22, 1, 0, 0, 1},
        {1u << 30, 0, 1, 0, 0},
        {1u << 31, 0, 0, 1, 0},
        {0, 0, 0, 0, 0},
    };
    for (const auto& row : rows) {
        cpu_.SetExtended(0x80000001u, row.extended);
        Reread();
        EXPECT_EQ(CpuInfo(22), row.q22);
        EXPECT_EQ(CpuInfo(25), row.q25);
        EXPECT_EQ(CpuInfo(26), row.q26);
        EXPECT_EQ(CpuInfo(27), row.q27);
    }
    // Below leaf 80000001h the extended features are not read.
    cpu_.SetExtended(0x80000000u, 0xFFFFFFFF);
    Reread();
    EXPECT_EQ(CpuInfo(27), 0u);
}

TEST_F(CpuTest, TextsAreWholeAddresses) {
    static_assert(sizeof(decltype(CpuInfo(2))) == sizeof(const char*));
    cpu_.SetVendor("CentaurHauls");
    cpu_.SetExtended(0x80000004u, 0);
    const char brand[] = "An imaginary processor brand text, 48 bytes long";
    static_assert(sizeof brand == 49);
    for (uint32_t i = 0; i < 3; ++i) {
        const char* part = brand + 16 * i;
        cpu_.leaves[0x80000002u + i] = {TextWord(part), TextWord(part + 4), TextWord(part + 8),
                                        TextWord(part + 12)};
    }
    Reread();
    EXPECT_STREQ(reinterpret_cast<const char*>(CpuInfo(2)), "CentaurHauls");
    EXPECT_STREQ(reinterpret_cast<const char*>(CpuInfo(3)), brand);
}

TEST_F(CpuTest, CacheQueriesAnswerOnlyForVendorOne) {
    cpu_.SetExtended(0x80000006u, 0);
    cpu_.leaves[0x80000005u] = {0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF01};
    cpu_.leaves[0x80000006u] = {0x12345678, 0x9ABCDEF0, 0x0200A1C3, 0};
    const std::map<int32_t, uintptr_t> vendor1Code6 = {
        {30, 0x55},   {31, 0x66},  {32, 0x77}, {33, 0x88},  // L1 EBX
        {34, 0x11},   {35, 0x22},  {36, 0x33}, {37, 0x44},  // L1 EAX
        {38, 0x99},   {39, 0xAA},  {40, 0xBB}, {41, 0xCC},  // L1 ECX
        {42, 0xDD},   {43, 0xEE},  {44, 0xFF}, {45, 0x01},  // L1 EDX
        {46, 0x0200}, {47, 0xA},   {48, 0x1},  {49, 0xC3},  // L2 ECX 16-31, 12-15, 8-11, 0-7
        {50, 0x1},    {51, 0x234}, {52, 0x5},  {53, 0x678}, // L2 EAX 28-31, 16-27, 12-15, 0-11
        {54, 0x9},    {55, 0xABC}, {56, 0xD},  {57, 0xEF0}, // L2 EBX
    };

    cpu_.SetVendor("AuthenticAMD");
    cpu_.SetProcessor(6, 2);
    Reread();
    for (const auto& [query, value] : vendor1Code6) EXPECT_EQ(CpuInfo(query), value) << "query " << query;
    EXPECT_EQ(CpuInfo(58), 0u);

    // Another processor code of vendor 1: the TLB queries answer 0.
    cpu_.SetProcessor(5, 8);
    Reread();
    for (const auto& [query, value] : vendor1Code6) {
        const bool code6Only = (query >= 34 && query <= 37) || query >= 50;
        EXPECT_EQ(CpuInfo(query), code6Only ? 0u : value) << "query " << query;
    }

    cpu_.SetVendor("GenuineIntel");
    cpu_.SetProcessor(6, 1);
    Reread();
    for (const auto& entry : vendor1Code6) EXPECT_EQ(CpuInfo(entry.first), 0u) << "query " << entry.first;
}

TEST_F(CpuTest, SimdProbeAndGate) {
    constexpr uint32_t kMmx = 1u << 23, kSse = 1u << 25;
    const struct {
        uint32_t features, extended;
        bool probeRuns;
        uintptr_t q29;
        bool gate;
    } rows[] = {
        {kMmx | kSse, 0, true, 1, true},
        {kMmx | kSse, 0, false, 0, true}, // the system refuses SSE: query 29 says so
        {kMmx, 1u << 22, true, 0, true},  // integer SSE of the extended leaf
        {kMmx, 0, true, 0, false},
        {kSse, 1u << 22, true, 1, false}, // no MMX
    };
    for (const auto& row : rows) {
        cpu_.SetVendor("AuthenticAMD");
        cpu_.SetProcessor(6, 4, row.features);
        cpu_.SetExtended(0x80000001u, row.extended);
        cpu_.simdRuns = row.probeRuns;
        Reread();
        EXPECT_EQ(CpuInfo(29), row.q29);
        EXPECT_EQ(IsSimdPixelPathAllowed(), row.gate);
    }
}

// ---- The build machine.

std::string CpuinfoField(const std::string& contents, const std::string& name) {
    std::istringstream lines(contents);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, name.size(), name) != 0) continue;
        const size_t colon = line.find(':');
        if (colon != std::string::npos) return line.substr(colon + 1 + (colon + 1 < line.size()));
    }
    return {};
}

TEST(CpuHostTest, QueriesAgreeWithProcCpuinfo) {
#if !defined(__x86_64__)
    GTEST_SKIP() << "CPUID is read on x86-64 only";
#endif
    SetCpuidSource(nullptr);
    std::ifstream file("/proc/cpuinfo");
    if (!file) GTEST_SKIP() << "no /proc/cpuinfo";
    std::stringstream buffer;
    buffer << file.rdbuf();
    const std::string contents = buffer.str();

    const std::string vendor = CpuinfoField(contents, "vendor_id");
    const std::map<std::string, uintptr_t> vendors = {
        {"AuthenticAMD", 1}, {"GenuineIntel", 2}, {"CyrixInstead", 3}, {"CentaurHauls", 4}};
    EXPECT_EQ(CpuInfo(0), vendors.count(vendor) != 0 ? vendors.at(vendor) : 0u) << vendor;
    EXPECT_STREQ(reinterpret_cast<const char*>(CpuInfo(2)), vendor.c_str());

    std::set<std::string> flags;
    std::istringstream words(CpuinfoField(contents, "flags"));
    for (std::string word; words >> word;) flags.insert(word);
    const std::map<int32_t, const char*> queryFlags = {
        {5, "fpu"},   {6, "vme"},       {7, "de"},     {8, "pse"},     {9, "tsc"},    {10, "msr"},
        {11, "pae"},  {12, "mce"},      {13, "cx8"},   {14, "apic"},   {15, "sep"},   {16, "mtrr"},
        {17, "pge"},  {18, "mca"},      {19, "cmov"},  {20, "pat"},    {21, "pse36"}, {23, "mmx"},
        {24, "fxsr"}, {25, "3dnowext"}, {26, "3dnow"}, {27, "mmxext"}, {28, "sse"},
    };
    // The kernel lists what it uses: a hypervisor's guest kernel may drop a flag that CPUID still
    // reports (mtrr in some virtual machines), but it never lists one the processor lacks.
    for (const auto& [query, flag] : queryFlags) {
        if (flags.count(flag) != 0) {
            EXPECT_EQ(CpuInfo(query), 1u) << "query " << query << " flag " << flag;
        }
        EXPECT_LE(CpuInfo(query), 1u) << "query " << query;
    }
    EXPECT_EQ(CpuInfo(22), (flags.count("sse") != 0 || flags.count("mmxext") != 0) ? 1u : 0u);
    EXPECT_EQ(CpuInfo(4), 1u);
    EXPECT_EQ(CpuInfo(29), 1u);
}

} // namespace
