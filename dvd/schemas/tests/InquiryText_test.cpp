// Tests of the vendor, product and revision texts of INQUIRY data.
#include "dvd/schemas/InquiryText.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A 36-byte record: type 05, then the vendor and product fields as given (each exactly its width),
// then the revision "1.00".
std::string Record(const char* vendor8, const char* product16) {
    // The zero fill gives bytes 1 to 7 a known value. The last field ends at 32 + 4 = 36, so the
    // three copies below stay inside the string.
    std::string record(36, '\0');
    record[0] = '\x05';
    // memcpy goes by width and does not stop at a zero byte, so "AB\0D" arrives whole. In return,
    // a vendor literal of fewer than 8 bytes would be read past its end.
    std::memcpy(&record[8], vendor8, 8);
    std::memcpy(&record[16], product16, 16);
    std::memcpy(&record[32], "1.00", 4);
    return record;
}

// The pointer borrows the string's buffer, so the record must outlive it and keep its size.
const uint8_t* Bytes(const std::string& record) {
    return reinterpret_cast<const uint8_t*>(record.data());
}

// The first pair holds the padded input fields, the second pair the texts expected once the
// padding is gone.
struct Row {
    const char* vendor8;
    const char* product16;
    const char* vendor;
    const char* product;
};

TEST(InquiryText, TrailingSpacesAreRemovedAndNothingElse) {
    const Row rows[] = {
        {"SIMCORP ", "SIMWRITER 1     ", "SIMCORP", "SIMWRITER 1"},
        {"ABCDEFGH", "0123456789ABCDEF", "ABCDEFGH", "0123456789ABCDEF"}, // full width
        {"        ", "                ", "", ""},                         // all spaces
        {" LEAD   ", "  DVD  RW  X    ", " LEAD", "  DVD  RW  X"},        // leading, inner blanks
        {"TAB\t    ", "x              \t", "TAB\t", "x              \t"}, // only spaces go
    };
    for (const Row& row : rows) {
        const std::string record = Record(row.vendor8, row.product16);
        EXPECT_EQ(GetVendorText(Bytes(record)), row.vendor) << row.vendor8;
        EXPECT_EQ(GetProductText(Bytes(record)), row.product) << row.product16;
    }
}

TEST(InquiryText, AnEmbeddedZeroByteStaysInTheText) {
    const std::string record = Record("AB\0D    ", "P\0              ");
    // The length 4 is passed because a string built from the bare literal would end at the zero
    // byte and hold just "AB".
    EXPECT_EQ(GetVendorText(Bytes(record)), std::string("AB\0D", 4));
    EXPECT_EQ(GetProductText(Bytes(record)), std::string("P\0", 2));
}

TEST(InquiryText, ANullRecordGivesEmptyTexts) {
    EXPECT_EQ(GetVendorText(nullptr), "");
    EXPECT_EQ(GetProductText(nullptr), "");
    EXPECT_EQ(GetVersionText(nullptr), "");
}

TEST(InquiryText, TheRevisionIsBytes32To35) {
    // The expected revision is a std::string, not a C string, so that the row with an embedded
    // zero can state its length of 2.
    struct RevisionRow {
        const char* bytes4;
        std::string revision;
    };
    const RevisionRow rows[] = {
        {"1.00", "1.00"},
        {"1.0 ", "1.0"},
        {"    ", ""},
        {" 1  ", " 1"},
        {"A\0  ", std::string("A\0", 2)},
        {"\xff\x80\x01 ", "\xff\x80\x01"},
    };
    for (const RevisionRow& row : rows) {
        std::string record = Record("VENDOR  ", "PRODUCT         ");
        // The four bytes replace the "1.00" that Record wrote and leave the other fields alone.
        std::memcpy(&record[32], row.bytes4, 4);
        EXPECT_EQ(GetVersionText(Bytes(record)), row.revision) << row.bytes4;
        // Comparing addresses, not contents, shows that the field is a view into the record
        // itself, starting at offset 32.
        EXPECT_EQ(InquiryVersionField(Bytes(record)).data(), Bytes(record) + 32);
        EXPECT_EQ(GetProductText(Bytes(record)), "PRODUCT"); // the fields do not overlap
    }
}

} // namespace
