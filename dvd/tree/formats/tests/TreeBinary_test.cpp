// Tests of the binary tree format: record words written for known trees (checked with a dumper
// that decodes files from the format's definition alone), reading plain and coded record streams,
// header and code-table failures, nesting, trees the writer refuses, stream errors, seeded round
// trips and a seeded mutation loop over valid files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/platform/base/text/NameAtom.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/NodePool.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"
#include "dvd/tree/formats/HuffmanStream.h"
#include "dvd/tree/formats/TreeBinary.h"
#include "dvd/tree/tests/TreeTestSupport.h"

namespace {

using treetest::N;

// ---- Building and decoding files ----------------------------------------------------------------

void PutWord(std::vector<uint8_t>& bytes, uint32_t word) {
    // Least significant byte first, so 0x70000000 goes out as 00 00 00 70 on a machine of either
    // byte order.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
}

// Does no bounds check, so the caller makes sure that `at + 4` lies within the bytes. The casts to
// uint32_t come before the shifts, because a plain int could not hold a top byte of 0x80 or more
// shifted by 24.
uint32_t LittleWord(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t(bytes[at]) | (uint32_t(bytes[at + 1]) << 8) | (uint32_t(bytes[at + 2]) << 16) |
           (uint32_t(bytes[at + 3]) << 24);
}

// Lets the read cases spell their files as words. Text then appears with its first character in
// the low byte: "abc" is 0x00636261, the missing fourth byte being zero padding.
std::vector<uint8_t> WordBytes(const std::vector<uint32_t>& words) {
    std::vector<uint8_t> bytes;
    for (const uint32_t w : words) PutWord(bytes, w);
    return bytes;
}

// The four bytes are the same read forwards and backwards, so they give 0x0FFFFF0F in either byte
// order.
const std::vector<uint8_t> kMagicBytes = {0x0F, 0xFF, 0xFF, 0x0F};

// A plain file: header, then the record stream.
std::vector<uint8_t> PlainFile(const std::vector<uint8_t>& records) {
    std::vector<uint8_t> file = kMagicBytes;
    // The variant word repeats one byte four times: 0x01 marks a plain record stream, 0x02 a coded
    // one with its table in front.
    file.insert(file.end(), {0x01, 0x01, 0x01, 0x01});
    file.insert(file.end(), records.begin(), records.end());
    return file;
}

// A coded file: header, the built-in table and the record stream through the coder.
std::vector<uint8_t> CodedFile(const std::vector<uint8_t>& records) {
    MemoryStream file(kMagicBytes);
    file.Data().insert(file.Data().end(), {0x02, 0x02, 0x02, 0x02});
    // The header went in through Data(), so the write position is set by hand to let the table
    // start at byte 8 and not on top of the header.
    EXPECT_EQ(file.SetWritePos(8), kStreamOK);
    huffman_rt_stream coder(&file);
    // The order of calls is the layout of the file: the table has to be loaded before it can be
    // written, and it has to be written before the first body byte, since a reader needs it to
    // decode the body.
    coder.LoadCodeTable(BuiltInHuffmanTable(), 0);
    EXPECT_EQ(coder.WriteCodeTable(), kStreamOK);
    uint32_t written = 0;
    EXPECT_EQ(coder.Write(records.data(), static_cast<uint32_t>(records.size()), &written), kStreamOK);
    // Body bits go out in whole 32-bit words. Flush writes the last, partly filled word, without
    // which the end of the records would be missing.
    EXPECT_EQ(coder.Flush(), kStreamOK);
    return file.Data();
}

using treetest::kKeystreamSeed;
using treetest::NextKey;

// The record stream of a file, decoded from the format's definition alone: after the header, for
// a coded file, the table it carries and then the body bit by bit. The zero bits padding a coded
// body come out as zero bytes at the end. `tableBytes` receives the size of the table.
std::vector<uint8_t> RecordStream(const std::vector<uint8_t>& file, size_t* tableBytes = nullptr) {
    EXPECT_GE(file.size(), 8u);
    // EXPECT_GE only records the failure and runs on, so this return keeps the header reads below
    // within the file.
    if (file.size() < 8) return {};
    EXPECT_EQ(LittleWord(file, 0), 0x0FFFFF0Fu);
    const uint32_t variant = LittleWord(file, 4);
    // A plain file has no table; `tableBytes` keeps the value the caller gave it.
    if (variant == 0x01010101u) return std::vector<uint8_t>(file.begin() + 8, file.end());
    EXPECT_EQ(variant, 0x02020202u);
    size_t at = 8;
    // The length is part of the key because codes of different lengths can have the same value: 01
    // and 001 are both 1.
    std::map<std::pair<uint32_t, uint32_t>, uint8_t> codes; // (length, value) -> byte
    for (int b = 0; b < 256 && at < file.size(); ++b) {
        // One entry for each byte value in rising order: a length in bits, then the code in as
        // many whole bytes as it needs, high byte first. A 9-bit code takes 1 + 2 bytes, an 8-bit
        // code 1 + 1.
        const uint32_t length = file[at++];
        uint32_t value = 0;
        for (uint32_t i = 0; i < (length + 7) / 8 && at < file.size(); ++i) value = (value << 8) | file[at++];
        codes[{length, value}] = static_cast<uint8_t>(b);
    }
    if (tableBytes != nullptr) *tableBytes = at - 8;
    std::vector<uint8_t> out;
    uint32_t key = kKeystreamSeed, length = 0, value = 0;
    // Body words are stored high byte first, unlike the record words inside them, and each has a
    // key added to it. The unsigned subtraction undoes this modulo 2^32, also where the key is
    // larger than the stored word.
    for (; at + 4 <= file.size(); at += 4) {
        const uint32_t word = ((uint32_t(file[at]) << 24) | (uint32_t(file[at + 1]) << 16) |
                               (uint32_t(file[at + 2]) << 8) | file[at + 3]) -
                              key;
        // The key moves on once for each word, so the words can be decoded only in order from the
        // start of the body.
        key = NextKey(key);
        // Bits are taken from the top of the word down. `length` and `value` are not reset between
        // words, since a code may begin in one word and end in the next.
        for (int bit = 31; bit >= 0; --bit) {
            value = (value << 1) | ((word >> bit) & 1);
            ++length;
            // No code of a prefix code begins another, so the first match is the whole code and
            // the search can start afresh behind it. With a table that is not a prefix code the
            // result would mean nothing.
            const auto it = codes.find({length, value});
            if (it != codes.end()) {
                out.push_back(it->second);
                length = value = 0;
            }
        }
    }
    return out;
}

// The records of a file up to the end of its root, one line each: the record's words in hex, the
// children of a tree or array indented by two spaces more than their container.
std::string Dump(const std::vector<uint8_t>& file) {
    const std::vector<uint8_t> bytes = RecordStream(file);
    std::string text;
    // Holds 64-bit counts because a container's size with its header, 8 + b, can exceed 32 bits.
    // The depth of this stack is also the indentation of the next line.
    std::vector<uint64_t> left; // bytes still to come in each open container
    size_t at = 0;
    while (at + 8 <= bytes.size()) {
        const uint32_t a = LittleWord(bytes, at);
        const uint32_t b = LittleWord(bytes, at + 4);
        // The top four bits of the first word are the kind, the next four the format, and the low
        // bits carry a name index: 0x34000000 is an unnamed int (3) with format 4.
        const uint32_t kind = a >> 28;
        size_t words = 2;
        // An int64 and a double have their eight value bytes directly behind the first word, low
        // word first, and no length word.
        if (kind == 4 || kind == 5) words = 3;
        // These kinds carry b bytes padded to whole words: b = 5 gives 2 + (5 + 3) / 4 = 4 words,
        // or 16 bytes. The sum is done in 64 bits, as b + 3 would wrap in 32 bits for b =
        // 0xFFFFFFFF.
        if (kind == 1 || kind == 6 || kind >= 9) words = 2 + (uint64_t{b} + 3) / 4;
        if (at + 4 * words > bytes.size()) return text + "CUT\n";
        text += std::string(2 * left.size(), ' ');
        for (size_t i = 0; i < words; ++i) {
            char hex[10];
            std::snprintf(hex, sizeof hex, i == 0 ? "%08X" : " %08X", LittleWord(bytes, at + 4 * i));
            text += hex;
        }
        text += '\n';
        at += 4 * words;
        // Name definitions and ignored kinds are printed but are not nodes: they use up nothing of
        // an open container and cannot end the root.
        if (kind < 2 || kind > 8) continue;
        const bool container = kind == 7 || kind == 8;
        // A container is charged to its parent in full when it opens, header and contents
        // together. Its children are then charged to it alone, so no byte is counted twice.
        const uint64_t size = container ? 8 + uint64_t{b} : 4 * words;
        if (!left.empty()) {
            if (left.back() < size) return text + "OVERRUN\n";
            left.back() -= size;
        }
        // An empty container has no children to wait for. It is handled like a leaf, and the loop
        // below closes every container that its record has just filled.
        if (container && b != 0) {
            left.push_back(b);
            continue;
        }
        while (!left.empty() && left.back() == 0) left.pop_back();
        // The root is complete. Stopping here keeps the zero bytes that pad a coded body from
        // being printed as records of kind 0.
        if (left.empty()) break;
    }
    return text;
}

// ---- Outcomes of reading ---------------------------------------------------------------------

std::string FourCC(uint32_t code) {
    // Takes the high byte first, so the text reads in the order in which the code is written as a
    // character constant.
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) text += static_cast<char>(code >> shift);
    return text;
}

// A tree in one line: "name=" before named nodes, values by class (ints unsigned, int64 with "L",
// floats with "d", strings quoted with other bytes as \xNN), "{...}" and "[...]" for containers,
// and "#n" for non-zero flag bits 0-3.
std::string Describe(const AVTreeBase& node) {
    // Works on the nodes through their own accessors and recurses into containers in child order,
    // so that order is part of every comparison made with the result.
    std::string text = node.GetNameText().empty() ? "" : node.GetNameText() + "=";
    if (const AVTreeMultiNode* multi = node.AsMultiNode()) {
        const bool isTree = node.GetStorageClass() == StorageClass::Tree;
        text += isTree ? '{' : '[';
        for (uint32_t i = 0; i < multi->ChildCount(); ++i) {
            if (i > 0) text += ',';
            text += Describe(*multi->GetChildRefAt(i)->GetNode());
        }
        text += isTree ? '}' : ']';
    } else {
        // A node that is not a multi node is taken to be a leaf; there is no third case, so the
        // pointer is not tested.
        const AVTreeLeaf& leaf = *node.AsLeaf();
        const AVTreeSlot& v = leaf.GetValue();
        std::ostringstream out;
        switch (node.GetStorageClass()) {
        case StorageClass::Bool:
            out << (v.boolValue ? "true" : "false");
            break;
        case StorageClass::Int:
            out << v.intValue;
            break;
        case StorageClass::Int64:
            out << v.int64Value << 'L';
            break;
        case StorageClass::Float:
            out << v.floatValue << 'd';
            break;
        case StorageClass::String:
            out << '"';
            for (const char c : *v.stringValue) {
                // Bytes from 0x80 up fail this test whether char is signed (they are negative) or
                // unsigned (they are above 0x7E), so both kinds of platform print them as \xNN.
                if (c >= 0x20 && c < 0x7F) {
                    out << c;
                } else {
                    char hex[8];
                    // The step through uint8_t stops sign extension: a signed char 0xC3 would
                    // otherwise turn into 0xFFFFFFC3 and overrun the two digits meant for it.
                    std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(static_cast<uint8_t>(c)));
                    out << hex;
                }
            }
            out << '"';
            break;
        default:
            out << "?";
        }
        text += out.str();
    }
    // Bits 0-3 are the format nibble of the record, so an int 5 read with nibble F comes out as
    // "5#f". Higher flag bits are left out.
    if ((node.GetFlags() & 0xF) != 0) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "#%x", node.GetFlags() & 0xF);
        text += hex;
    }
    return text;
}

// What reading gives: the tree described, "null", "KV_X <domain> <code>", or "runtime error: ...".
// Any other exception fails the test that sees it.
std::string ReadOutcome(const std::vector<uint8_t>& file) {
    MemoryStream in(file);
    try {
        // The reader hands its tree over with a reference count of 0. NodePtr takes the first
        // reference and releases the tree when this function returns.
        NodePtr root(ReadAVTreeBinary(in));
        return root ? Describe(*root) : "null";
    } catch (const KV_X& e) {
        return "KV_X " + FourCC(e.GetDomain()) + " " + std::to_string(e.GetError());
    } catch (const std::runtime_error& e) {
        return std::string("runtime error: ") + e.what();
    }
}

// Runs a call that is expected to throw. Unlike ReadOutcome it turns every std::exception into
// text, so a wrong type of exception shows up in the comparison and not as an aborted test.
std::string BinaryErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const KV_X& e) {
        return "KV_X " + FourCC(e.GetDomain()) + " " + std::to_string(e.GetError());
    } catch (const std::exception& e) {
        return std::string("other: ") + e.what();
    }
    return "no error";
}

// Gives the bytes of the coded variant, the one the writer produces. An exception from the writer
// passes through to the test.
std::vector<uint8_t> Written(const AVTreeBase& root) {
    MemoryStream out;
    WriteAVTreeBinary(out, root);
    return out.Data();
}

// Blocks of the program's node pool in use.
size_t PoolBlocksInUse() {
    size_t used = 0;
    NodePool& pool = NodePool::Global();
    for (uint32_t c = 0; c < NodePool::kSizeClassCount; ++c) {
        // Counting blocks in use, and not chunks, keeps the figure steady when the pool grows: a
        // new chunk adds as many free blocks as it adds blocks in total.
        used += pool.ChunkCount(c) * NodePool::kBlocksPerChunk - pool.FreeBlockCount(c);
    }
    return used;
}

// ---- Writing: record words of known trees ------------------------------------------------------

struct WriteCase {
    const char* name;
    std::function<NodePtr()> build;
    const char* dump;
};

// Children are added in the order of the list, which an array keeps. The array itself comes back
// owned by the NodePtr.
NodePtr Array(std::initializer_list<AVTreeBase*> children, const NameAtom& name = NameAtom()) {
    NodePtr array(new AVTreeArray(name));
    for (AVTreeBase* child : children) array.AsArray()->AddChild(child);
    return array;
}

// The second word of a container is the size of its contents without its own 8 bytes, and that of
// a string its length without the padding.
TEST(TreeBinaryWrite, RecordsOfKnownTrees) {
    const WriteCase cases[] = {
        {"empty unnamed root", [] { return NodePtr(new AVTree()); }, "70000000 00000000\n"},
        {"string leaf 'abcde': 16 bytes", [] { return NodePtr(new AVTreeLeaf(NameAtom(), "abcde")); },
         "60000000 00000005 64636261 00000065\n"},
        {"bools: true is all ones",
         [] {
             // Two records of 8 bytes each make the size word 0x10.
             return Array({new AVTreeLeaf(NameAtom(), true), new AVTreeLeaf(NameAtom(), false)});
         },
         "80000000 00000010\n"
         "  20000000 FFFFFFFF\n"
         "  20000000 00000000\n"},
        {"numbers, format nibbles",
         [] {
             // The sizes add up to the container's 0x3C: 8 for the hex int, 12 for the int64, 12
             // for the double, 8 for the binary int, 8 + 4 for the padded two-byte string and 8
             // for the empty one.
             return Array({new AVTreeLeaf(NameAtom(), uint32_t{0x12345678}, kFormatHex),
                           new AVTreeLeaf(NameAtom(), uint64_t{0x0123456789ABCDEF}),
                           new AVTreeLeaf(NameAtom(), 1.0),
                           new AVTreeLeaf(NameAtom(), uint32_t{5}, kFormatBinary),
                           new AVTreeLeaf(NameAtom(), std::string("\x01\x02", 2), kFormatHex),
                           new AVTreeLeaf(NameAtom(), "")});
         },
         "80000000 0000003C\n"
         "  34000000 12345678\n"
         "  40000000 89ABCDEF 01234567\n"
         "  50000000 00000000 3FF00000\n"
         "  32000000 00000005\n"
         "  64000000 00000002 00000201\n"
         "  60000000 00000000\n"},
        {"names in byte order, indexes by first use",
         [] {
             // Indexes follow first use on the way through the tree: root 1, a 2, B 3, c 4, and
             // the second "a" uses 2 again. The definitions come sorted by bytes, so "B" (0x42)
             // stands before "a" (0x61). The root holds 8 + 8 + (8 + 8) = 0x20 bytes.
             NodePtr root(new AVTree(N("root")));
             root.AsTree()->AddChild(new AVTreeLeaf(N("a"), uint32_t{1}));
             root.AsTree()->AddChild(new AVTreeLeaf(N("B"), uint32_t{2}));
             root.AsTree()->NewChildTree("c")->AddChild(new AVTreeLeaf(N("a"), uint32_t{3}));
             return root;
         },
         "10000003 00000001 00000042\n"
         "10000002 00000001 00000061\n"
         "10000004 00000001 00000063\n"
         "10000001 00000004 746F6F72\n"
         "70000001 00000020\n"
         "  30000002 00000001\n"
         "  30000003 00000002\n"
         "  70000004 00000008\n"
         "    30000002 00000003\n"},
        {"static tree at its defaults",
         [] {
             NodePtr root(new AVTree());
             root.AsTree()->SetStatic(treetest::kPrefsBegin, treetest::kPrefsEnd, 0);
             return root;
         },
         "70000000 00000000\n"},
        {"static tree: only changed slots",
         [] {
             NodePtr root(new AVTree());
             root.AsTree()->SetStatic(treetest::kPrefsBegin, treetest::kPrefsEnd, 0);
             // Two slots differ from their defaults, so the contents are 8 bytes for Count and 8 +
             // 8 for the padded "Times", together 0x18. Title was set but equals its default: it
             // gets no record, and its name is not defined either.
             root->SetAt<uint32_t>(1, 9);              // Count
             root->SetAt<std::string>(3, "Times");     // Font
             root->SetAt<std::string>(7, "DVDVolume"); // Title, at its default
             return root;
         },
         "10000001 00000005 6E756F43 00000074\n"
         "10000002 00000004 746E6F46\n"
         "70000000 00000018\n"
         "  30000001 00000009\n"
         "  60000002 00000005 656D6954 00000073\n"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const NodePtr root = c.build();
        // The expected words pass through RecordStream and not through the reader, so a mistake
        // shared by writer and reader would still show.
        EXPECT_EQ(Dump(Written(*root)), c.dump);
    }
}

// The whole file of an empty root: header, the built-in table as the golden file of the coder
// stores it, and one body word.
TEST(TreeBinaryWrite, EmptyRootFileBytes) {
    const std::vector<uint8_t> file = Written(AVTree());
    std::ifstream in(std::string(CORVANE_SOURCE_DIR) +
                         "/dvd/tree/formats/tests/data/huffman_builtin_table_and_body.bin",
                     std::ios::binary);
    // The golden file is longer than the table, as it also holds a body. Only its first 737 bytes
    // are compared here.
    const std::vector<uint8_t> golden(streamrest::ReadRest(in));
    size_t tableBytes = 0;
    const std::vector<uint8_t> records = RecordStream(file, &tableBytes);
    // An entry is one length byte plus one or two code bytes: 31 * 2 + 225 * 3 = 737. Both size
    // checks are ASSERTs because the ranges built below would otherwise run past the end of the
    // vectors.
    ASSERT_EQ(tableBytes, 737u); // 31 codes of 1 to 8 bits, 225 of 9 to 13 bits
    ASSERT_GE(golden.size(), tableBytes);
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 8),
              (std::vector<uint8_t>{0x0F, 0xFF, 0xFF, 0x0F, 0x02, 0x02, 0x02, 0x02}));
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 8, file.begin() + 8 + 737),
              std::vector<uint8_t>(golden.begin(), golden.begin() + 737));
    EXPECT_EQ(file.size(), 8u + 737u + 4u);
    // The decoded stream may be longer than the single 8-byte record, because the padding bits of
    // the body word decode as well. Hence the lower bound and the comparison of the first 8 bytes
    // alone.
    ASSERT_GE(records.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(records.begin(), records.begin() + 8),
              (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x70, 0x00, 0x00, 0x00, 0x00}));
}

TEST(TreeBinaryWrite, SharedFormWritesTheSameBytes) {
    NodePtr root = Array({new AVTreeLeaf(N("a"), "text"), new AVTreeLeaf(N("b"), 2.5)}, N("list"));
    std::ostringstream out(std::ios::binary);
    WriteAVTreeBinaryShared(out, *root);
    const std::string bytes = out.str();
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), Written(*root));

    std::ostringstream failed;
    // The stream is already bad before the first write. A std::ostream has no error number of its
    // own to report, so the expected code is -1.
    failed.setstate(std::ios::badbit);
    EXPECT_EQ(BinaryErrorOf([&] { WriteAVTreeBinaryShared(failed, *root); }), "KV_X TMer -1");
}

// A stream that refuses writes from a byte position on: the error comes out as 'TMer' with the
// stream's code, from the header, the table or the body.
TEST(TreeBinaryWrite, StreamErrorsRaiseWithTheStreamsCode) {
    NodePtr root(new AVTreeArray());
    // The tree must be large enough for the last limit to fall into the body. 2000 ints are 16000
    // record bytes, each coded in at least one bit, so the body has at least 2000 bytes behind the
    // 745 of header and table.
    for (uint32_t i = 0; i < 2000; ++i) root.AsArray()->AddChild(new AVTreeLeaf(N("item"), i));
    // Limits 0 and 4 hit the two header words, 8 the first byte of the table, 700 its later part
    // (it ends at 745) and 2000 the body. The codes vary to show that the stream's own code is
    // passed on and not a fixed one.
    const struct {
        int64_t limit;
        int32_t code;
    } cases[] = {{0, -16054}, {4, -16037}, {8, -16054}, {700, -5}, {2000, -16054}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        MemoryStream out;
        out.FailWritesAt(c.limit, c.code);
        EXPECT_EQ(BinaryErrorOf([&] { WriteAVTreeBinary(out, *root); }),
                  "KV_X TMer " + std::to_string(c.code));
    }
}

// Trees the writer cannot store are refused before the first byte, so no unreadable file is left.
TEST(TreeBinaryWrite, UnstorableTreesAreRefusedBeforeWriting) {
    const struct {
        const char* name;
        std::function<NodePtr()> build;
    } cases[] = {
        {"search key (class 0)",
         [] {
             // The first child can be stored, so the refusal must come from looking at every node
             // and not at the root or the first child alone.
             return Array({new AVTreeLeaf(N("x"), uint32_t{1}),
                           new AVTreeLeaf(AVTreeLeaf::SearchKey{}, N("k"), false)});
         }},
        {"special name (class 1)",
         [] { return Array({new AVTreeLeaf(AVTreeLeaf::SearchKey{}, "text", false)}); }},
        {"class 1 root", [] { return NodePtr(new AVTreeLeaf(AVTreeLeaf::SearchKey{}, "text", false)); }},
        {"tree members of equal names",
         [] {
             // Names in a tree count as equal when they differ only in case, so "b" and "B"
             // collide. Inserting at ChildEnd() places the members by hand, with "a" between the
             // two, so that comparing neighbours alone would not find the pair.
             NodePtr tree(new AVTree());
             tree.AsTree()->AddChild(new AVTreeLeaf(N("b"), uint32_t{1}));
             AVTree& members = *tree.AsTree();
             members.InsertChild(members.ChildEnd(), new AVTreeLeaf(N("a"), uint32_t{2}));
             members.InsertChild(members.ChildEnd(), new AVTreeLeaf(N("B"), uint32_t{3}));
             return tree;
         }},
        {"nesting too deep",
         [] {
             NodePtr root(new AVTreeArray());
             AVTreeMultiNode* at = root->AsMultiNode();
             // The root is level 1 and the loop adds kMaxTreeBinaryNesting more, one level beyond
             // the limit.
             for (uint32_t depth = 1; depth < kMaxTreeBinaryNesting + 1; ++depth)
                 at = at->NewChildArray(NameAtom());
             return root;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const NodePtr root = c.build();
        MemoryStream out;
        EXPECT_EQ(BinaryErrorOf([&] { WriteAVTreeBinary(out, *root); }), "KV_X DVer -19013");
        // One byte of header would already break the rule, since the whole tree has to be checked
        // before the stream is used. The empty log is asked for along with the empty data.
        EXPECT_TRUE(out.Data().empty());
        EXPECT_TRUE(out.Log().empty());
    }
}

// Members out of order (after MoveChild) but unique are written in container order and read back
// sorted.
TEST(TreeBinaryWrite, UnorderedUniqueMembersAreWritten) {
    NodePtr tree(new AVTree());
    tree.AsTree()->AddChild(new AVTreeLeaf(N("a"), uint32_t{1}));
    tree.AsTree()->AddChild(new AVTreeLeaf(N("b"), uint32_t{2}));
    // Moves "a" to position 2, the end of a tree of two. The ASSERT below makes sure that the
    // members really are out of order before the writer sees them.
    tree->MoveChild(0, 2);
    ASSERT_EQ(treetest::Names(*tree->AsMultiNode()), "b,a");
    EXPECT_EQ(ReadOutcome(Written(*tree)), "{a=1,b=2}");
}

// ---- Reading record streams -----------------------------------------------------------------

struct ReadCase {
    const char* name;
    // The words behind the file header. The test runs each list twice, once as a plain file and
    // once through the coder.
    std::vector<uint32_t> records;
    const char* plain; // outcome of the plain file
    const char* coded; // outcome of the coded file; null: the same
};

TEST(TreeBinaryRead, RecordStreams) {
    // Size words must match exactly at every level. In "nested containers" the root's 0x28 is the
    // array's header and its 0x20; that is an int of 8, a header of 8 and 0x10; that is a header
    // of 8 and a bool of 8. Outcomes show the order after sorting, which ignores case and puts the
    // unnamed member first.
    const ReadCase cases[] = {
        {"empty tree", {0x70000000, 0}, "{}", nullptr},
        {"empty array", {0x80000000, 0}, "[]", nullptr},
        {"any non-zero bool is true",
         {0x80000000, 24, 0x20000000, 1, 0x20000000, 0x80000000, 0x20000000, 0},
         "[true,true,false]",
         nullptr},
        {"scalars and format nibbles",
         {0x80000000, 0x34, 0x34000000, 0xFFFFFFFF, 0x42000000, 0x89ABCDEF, 0x01234567, 0x50000000, 0,
          0x3FF80000, 0x64000000, 3, 0x00636261, 0x60000000, 0},
         "[4294967295#4,81985529216486895L#2,1.5d,\"abc\"#4,\"\"]",
         nullptr},
        {"format nibble OR'ed into the flags whole", {0x3F000000, 5}, "5#f", nullptr},
        {"names by index; undefined index and index 0 are unnamed",
         {0x10000005, 1, 0x78, 0x10000002, 1, 0x59, 0x70000000, 24, 0x30000005, 1, 0x30000002, 2, 0x30000007,
          3},
         "{3,x=1,Y=2}",
         nullptr},
        {"a later definition replaces the earlier",
         {0x10000001, 3, 0x646C6F, 0x10000001, 3, 0x77656E, 0x30000001, 7},
         "new=7",
         nullptr},
        {"ignored records before the root",
         {0x00000000, 0x12345678, 0x0F000000, 0, 0x30000000, 1},
         "1",
         nullptr},
        {"bytes after the root are not read", {0x30000000, 1, 0xFFFFFFFF, 0xFFFFFFFF}, "1", nullptr},
        {"nested containers",
         {0x10000001, 1, 0x61, 0x10000002, 1, 0x62, 0x70000000, 0x28, 0x80000001, 0x20, 0x30000000, 1,
          0x70000000, 0x10, 0x70000002, 0x08, 0x20000000, 0},
         "{a=[1,{b={false}}]}",
         nullptr},
        {"unordered members are sorted",
         {0x10000001, 1, 0x62, 0x10000002, 1, 0x61, 0x70000000, 16, 0x30000001, 1, 0x30000002, 2},
         "{a=2,b=1}",
         nullptr},
        {"array members of equal names are kept",
         {0x10000001, 1, 0x61, 0x80000000, 16, 0x30000001, 1, 0x30000001, 2},
         "[a=1,a=2]",
         nullptr},
        {"kind 12 before the root: skipped in plain, refused by the coder",
         {0xC0000000, 6, 0x11111111, 0x2222, 0x30000000, 1},
         "1",
         "KV_X TMer -1"},
        {"kind 9 with odd length", {0x90000000, 1, 0xAB, 0x30000000, 4}, "4", "KV_X TMer -1"},
        {"size word 4 too big", {0x70000000, 12, 0x30000000, 1}, "KV_X DVer -19013", nullptr},
        {"size word not a multiple of 4", {0x70000000, 10, 0x30000000, 1}, "KV_X DVer -19013", nullptr},
        {"child larger than its container", {0x70000000, 4, 0x30000000, 1}, "KV_X DVer -19013", nullptr},
        {"nested container overruns",
         {0x80000000, 16, 0x80000000, 16, 0x30000000, 1, 0x30000000, 2},
         "KV_X DVer -19013",
         nullptr},
        {"string overruns its container",
         {0x80000000, 16, 0x60000000, 9, 0, 0, 0},
         "KV_X DVer -19013",
         nullptr},
        {"tree members of equal names",
         {0x10000001, 1, 0x61, 0x10000002, 1, 0x41, 0x70000000, 16, 0x30000001, 1, 0x30000002, 2},
         "KV_X DVer -19013",
         nullptr},
        {"two unnamed tree members",
         {0x70000000, 16, 0x30000000, 1, 0x30000000, 2},
         "KV_X DVer -19013",
         nullptr},
        {"records end early", {0x70000000, 16, 0x30000000, 1}, "KV_X TMer -16072", nullptr},
        {"no records", {}, "KV_X TMer -16072", nullptr},
        {"int64 cut: the zero bits padding a coded body read as a high word of 0",
         {0x40000000, 1},
         "KV_X TMer -16072",
         "1L"},
        {"string of 2^32-1 bytes, 4 present",
         {0x60000000, 0xFFFFFFFF, 0x64636261},
         "KV_X TMer -16072",
         nullptr},
        {"name of 2^32-1 bytes, 4 present",
         {0x10000001, 0xFFFFFFFF, 0x64636261},
         "KV_X TMer -16072",
         nullptr},
        {"tree of 2^32-4 bytes, one child",
         {0x70000000, 0xFFFFFFFC, 0x30000000, 1},
         "KV_X TMer -16072",
         nullptr},
    };
    // Outcomes first, with the debug lines of the exceptions kept out of the log; then the checks.
    std::vector<std::pair<std::string, std::string>> outcomes;
    debugcapture::Start();
    for (const ReadCase& c : cases) {
        const std::vector<uint8_t> records = WordBytes(c.records);
        // The plain and the coded file hold the same records, so a difference between the two
        // outcomes comes from the coder or from the padding of its last word.
        outcomes.emplace_back(ReadOutcome(PlainFile(records)), ReadOutcome(CodedFile(records)));
    }
    debugcapture::Take();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const ReadCase& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outcomes[i].first, c.plain);
        EXPECT_EQ(outcomes[i].second, c.coded != nullptr ? c.coded : c.plain);
    }
}

// Null for a header that is unreadable or wrong in any bit, and for a code table that cannot be
// read; a table that is not a complete prefix code fails at the first body read.
TEST(TreeBinaryRead, HeadersAndCodeTables) {
    const std::vector<uint8_t> body = WordBytes({0x70000000, 0});
    const std::vector<uint8_t> coded = CodedFile(body);
    // The table cut short ends after 400 of its 737 bytes, so the header is valid there and the
    // failure is in the table. A file that ends right behind the header fails at the first table
    // entry.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> nulls = {
        {"empty", {}},
        {"4 bytes", kMagicBytes},
        {"7 bytes", {0x0F, 0xFF, 0xFF, 0x0F, 0x02, 0x02, 0x02}},
        {"variant 3", {0x0F, 0xFF, 0xFF, 0x0F, 0x03, 0x03, 0x03, 0x03, 0x70, 0, 0, 0}},
        {"variant 0", {0x0F, 0xFF, 0xFF, 0x0F, 0x00, 0x00, 0x00, 0x00}},
        {"variant mixed", {0x0F, 0xFF, 0xFF, 0x0F, 0x01, 0x01, 0x01, 0x02}},
        {"table cut short", std::vector<uint8_t>(coded.begin(), coded.begin() + 8 + 400)},
        {"header only, coded", std::vector<uint8_t>(coded.begin(), coded.begin() + 8)},
    };
    for (int bit = 0; bit < 32; ++bit) {
        std::vector<uint8_t> file = PlainFile(body);
        // Each file has one changed bit in the first word: bit 13, for example, is mask 0x20 in
        // byte 1. The body stays valid, so only the header check can turn the file down.
        file[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
        nulls.emplace_back("magic bit " + std::to_string(bit), file);
    }
    std::vector<uint8_t> zeroLength = coded;
    // Byte 8 is the first byte of the table. The rest of the file stays as the coder wrote it.
    zeroLength[8] = 0; // the length of byte 0's code
    nulls.emplace_back("code length 0", zeroLength);
    for (const auto& [name, file] : nulls) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadOutcome(file), "null");
    }

    // Tables that read but do not decode: every code 9 bits long (incomplete), every code the
    // same 8 bits (duplicates).
    const std::vector<uint8_t> header = {0x0F, 0xFF, 0xFF, 0x0F, 0x02, 0x02, 0x02, 0x02};
    std::vector<uint8_t> incomplete = header, duplicate = header;
    for (int b = 0; b < 256; ++b) {
        // The codes are 0 to 255 in 9 bits, so each starts with a 0 bit and half of the 512
        // possible codes are missing: input that starts with a 1 bit matches nothing.
        incomplete.insert(incomplete.end(), {9, 0, static_cast<uint8_t>(b)});
        // 256 codes of 8 bits would fill the code space exactly, so adding up the lengths finds
        // nothing wrong with this table. Only the repeated value 0x5A gives it away.
        duplicate.insert(duplicate.end(), {8, 0x5A});
    }
    // Gives both files a body to read, so the expected error is about the codes and not about
    // missing data.
    for (std::vector<uint8_t>* file : {&incomplete, &duplicate}) file->insert(file->end(), 64, 0x33);
    EXPECT_EQ(ReadOutcome(incomplete), "runtime error: Code has an error state.");
    EXPECT_EQ(ReadOutcome(duplicate), "runtime error: Code has an error state.");
}

// A plain file is read no further than its root's last record.
TEST(TreeBinaryRead, StopsAfterTheRoot) {
    MemoryStream in(PlainFile(WordBytes({0x80000000, 8, 0x30000000, 1, 0xDEADBEEF, 0x70000000})));
    NodePtr root(ReadAVTreeBinary(in));
    ASSERT_TRUE(root);
    // The header takes 8 bytes, the array record 8 and its one child 8, which leaves the position
    // at 24, in front of 0xDEADBEEF.
    EXPECT_EQ(in.GetReadPos(), 8 + 16);
    // The NodePtr above holds the only reference. A higher count would mean that the reader kept
    // one, and the tree would never be freed.
    EXPECT_EQ(root->GetRefCount(), 1); // handed over with a count of 0
}

// Containers nested kMaxTreeBinaryNesting deep read; one more level is refused.
std::vector<uint8_t> NestedArrays(uint32_t depth) {
    std::vector<uint32_t> words;
    for (uint32_t level = 1; level <= depth; ++level) {
        words.push_back(0x80000000);
        // Each array contains all the deeper ones at 8 bytes apiece, and the innermost is empty:
        // for a depth of 3 the sizes are 16, 8 and 0.
        words.push_back(8 * (depth - level));
    }
    return WordBytes(words);
}

// Follows first children only, which is enough for the chains built here, and counts the root as
// 1. It loops instead of recursing, so a deep tree costs no stack.
uint32_t Depth(const AVTreeBase& root) {
    uint32_t depth = 0;
    for (const AVTreeBase* at = &root; at != nullptr;) {
        ++depth;
        const AVTreeMultiNode* multi = at->AsMultiNode();
        at = multi != nullptr && multi->ChildCount() > 0 ? multi->GetChildRefAt(0)->GetNode() : nullptr;
    }
    return depth;
}

TEST(TreeBinaryRead, NestingLimit) {
    // Uses the plain variant, which puts the nesting check to the test without the coder in
    // between.
    MemoryStream deepest(PlainFile(NestedArrays(kMaxTreeBinaryNesting)));
    NodePtr root(ReadAVTreeBinary(deepest));
    ASSERT_TRUE(root);
    EXPECT_EQ(Depth(*root), kMaxTreeBinaryNesting);
    // The writer stores as deep a tree as the reader takes.
    MemoryStream again(Written(*root));
    NodePtr back(ReadAVTreeBinary(again));
    ASSERT_TRUE(back);
    EXPECT_EQ(Depth(*back), kMaxTreeBinaryNesting);

    EXPECT_EQ(ReadOutcome(PlainFile(NestedArrays(kMaxTreeBinaryNesting + 1))), "KV_X DVer -19013");
}

// A failed read releases every node it made.
TEST(TreeBinaryRead, FailedReadKeepsNothing) {
    NodePtr tree(new AVTreeArray());
    // Each of the 300 trees is a node with a leaf below it, so at the cut the reader has many
    // finished nodes and at least one open container to release.
    for (uint32_t i = 0; i < 300; ++i) tree.AsArray()->NewChildTree("t")->AddChild(new AVTreeLeaf(N("v"), i));
    const std::vector<uint8_t> file = Written(*tree);
    // Taken while `tree` is alive, so its blocks are in both counts and only nodes left behind by
    // the reader can make a difference.
    const size_t before = PoolBlocksInUse();
    debugcapture::Start();
    // Removes the last ten body words. The root's size word still promises the full contents, so
    // the read runs out of data inside the root.
    EXPECT_EQ(ReadOutcome(std::vector<uint8_t>(file.begin(), file.end() - 40)), "KV_X TMer -16072");
    debugcapture::Take();
    EXPECT_EQ(PoolBlocksInUse(), before);
}

// ---- Round trips --------------------------------------------------------------------------------

class RandomTrees {
public:
    // All choices come from this one generator, so the trees depend on the seed and on the order
    // of calls. An extra draw anywhere changes every tree after it.
    explicit RandomTrees(uint32_t seed) : rng_(seed) {}

    AVTreeBase* Node(const NameAtom& name, int depth) {
        // Kinds 0 to 4 are leaves, 5 and 6 trees and 7 an array. From depth 4 on only leaves are
        // drawn, which ends the recursion after at most five levels counted from depth 0.
        const uint32_t kind = Below(depth < 4 ? 8 : 5);
        AVTreeBase* node = nullptr;
        switch (kind) {
        case 0:
            node = new AVTreeLeaf(name, Below(2) == 1);
            break;
        case 1:
            node = new AVTreeLeaf(name, static_cast<uint32_t>(rng_()));
            break;
        case 2:
            node = new AVTreeLeaf(name, (uint64_t{rng_()} << 32) | rng_());
            break;
        case 3:
            node = new AVTreeLeaf(name, Double());
            break;
        case 4:
            node = new AVTreeLeaf(name, Text());
            break;
        case 5:
        case 6: {
            AVTree* tree = new AVTree(name);
            for (uint32_t i = Below(6); i > 0; --i) {
                const NameAtom member = Name();
                // A tree with two members of equal names cannot be written, so a name that is
                // already present is dropped and the tree gets fewer members than drawn. The array
                // case below needs no such test, as arrays keep equal names.
                if (!tree->FindConst(member).IsValid()) tree->AddChild(Node(member, depth + 1));
            }
            node = tree;
            break;
        }
        default: {
            AVTreeArray* array = new AVTreeArray(name);
            for (uint32_t i = Below(6); i > 0; --i) array->AddChild(Node(Name(), depth + 1));
            node = array;
            break;
        }
        }
        // Gives 0, 2, 4 or 6: no format, binary, hex or both bits together. Containers get format
        // bits as well as leaves.
        AVTreeRef(node).SetFormatFlags(static_cast<uint16_t>(2 * Below(4)));
        return node;
    }

    // The result lies in 0 to n - 1. n must not be 0, as the remainder would then be undefined.
    uint32_t Below(uint32_t n) { return static_cast<uint32_t>(rng_() % n); }

    NameAtom Name() {
        // Chosen for the edges of names: empty, pairs that differ only in case, a zero byte inside
        // (the explicit length 3 keeps the "w" behind it), bytes above 0x7F, and a length that
        // does not fit in one byte.
        static const std::string kNames[] = {"",
                                             "a",
                                             "A",
                                             "b",
                                             "B",
                                             "Name",
                                             "x y",
                                             std::string("z\0w", 3),
                                             "\xC3\xA9t\xC3\xA9",
                                             std::string(300, 'n')};
        return InternName(kNames[Below(std::size(kNames))]);
    }

    std::string Text() {
        // One text in eight is 300 bytes long, the others 0 to 9, which covers the empty string
        // and every remainder of the padding to words. The bytes are arbitrary, zero included.
        std::string text(Below(8) == 0 ? 300 : Below(10), '\0');
        for (char& c : text) c = static_cast<char>(rng_());
        return text;
    }

    double Double() {
        static const double kSpecial[] = {0.0, -0.0, 1.0, -2.5, INFINITY, -INFINITY, 1e-310};
        if (Below(3) == 0) return kSpecial[Below(std::size(kSpecial))];
        // Any bit pattern can come up, so the values spread over the whole range of exponents. A
        // NaN is replaced by 0.5 because it does not compare equal to itself and would upset the
        // comparison after the round trip.
        const double value = std::bit_cast<double>((uint64_t{rng_()} << 32) | rng_());
        return std::isnan(value) ? 0.5 : value;
    }

private:
    std::mt19937 rng_;
};

// Format bits and names of two trees of equal shape.
void ExpectSameHeaders(const AVTreeBase& a, const AVTreeBase& b) {
    EXPECT_EQ(a.GetNameText(), b.GetNameText());
    EXPECT_EQ(a.GetFormatFlags(), b.GetFormatFlags());
    const AVTreeMultiNode* ma = a.AsMultiNode();
    const AVTreeMultiNode* mb = b.AsMultiNode();
    // The ASSERTs leave only this call, so the comparison goes on with the next sibling. They
    // stand before the loop because it uses the indexes of `a` for `b` too.
    ASSERT_EQ(ma == nullptr, mb == nullptr);
    if (ma == nullptr) return;
    ASSERT_EQ(ma->ChildCount(), mb->ChildCount());
    for (uint32_t i = 0; i < ma->ChildCount(); ++i) {
        ExpectSameHeaders(*ma->GetChildRefAt(i)->GetNode(), *mb->GetChildRefAt(i)->GetNode());
    }
}

// The coded file as a plain one: the same record stream after the plain header.
std::vector<uint8_t> AsPlain(const std::vector<uint8_t>& coded) {
    // The zero bytes decoded from the body's padding come along at the end. They do no harm, as
    // reading stops with the root's last record.
    return PlainFile(RecordStream(coded));
}

TEST(TreeBinaryRoundTrip, SeededRandomTrees) {
    RandomTrees random(20240611);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        NodePtr original(random.Node(random.Name(), 0));
        const std::vector<uint8_t> file = Written(*original);
        // Reads the tree once through the coder and once without it. Both must give the same tree,
        // and writing either one back must give the coded file byte for byte, which also pins the
        // order and the indexes of the names.
        for (const std::vector<uint8_t>& variant : {file, AsPlain(file)}) {
            MemoryStream in(variant);
            NodePtr back(ReadAVTreeBinary(in));
            ASSERT_TRUE(back);
            EXPECT_TRUE(ConstAVTreeRef(back.Get()).Equals(ConstAVTreeRef(original.Get())));
            ExpectSameHeaders(*original, *back);
            EXPECT_EQ(Written(*back), file);
        }
    }
}

// A static tree is written as its slots that differ from the defaults; it reads back as the
// dynamic tree that SetStatic makes of it.
TEST(TreeBinaryRoundTrip, StaticTreesReadBackDynamic) {
    using namespace treetest;
    std::mt19937 rng(77);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        NodePtr prefs(new AVTree(N("Prefs")));
        prefs.AsTree()->SetStatic(kPrefsBegin, kPrefsEnd, 0);
        // Each slot is touched in about half of the rounds, so the files range from few records to
        // many. A draw with a fixed alternative, as for Title with "DVDVolume", sometimes sets the
        // default itself, and then the slot must stay out of the file.
        if (rng() % 2) prefs->SetAt<bool>(0, rng() % 2 == 1);
        if (rng() % 2) prefs->SetAt<uint32_t>(1, rng() % 3 == 0 ? 7 : rng());
        if (rng() % 2) prefs->SetAt<double>(2, rng() % 3 == 0 ? 1.0 : rng() / 7.0);
        if (rng() % 2) prefs->SetAt<std::string>(3, rng() % 3 == 0 ? "Arial" : "Times");
        if (rng() % 2) {
            AVTreeArray* items = prefs->At(uint32_t{4}).AsArray();
            // The count is drawn once, when the loop starts, and is 0, 1 or 2. An array without
            // items is thus among the cases.
            for (uint32_t i = rng() % 3; i > 0; --i) items->AddChild(new AVTreeLeaf(N("item"), i));
        }
        if (rng() % 2) prefs->SetAt<uint64_t>(5, rng() % 3 == 0 ? uint64_t{1} << 32 : rng());
        if (rng() % 2) {
            AVTree* shadow = prefs->At(uint32_t{6}).AsTree();
            // Makes the tree in slot 6 static as well, with keys of its own, so that leaving out
            // defaults is tested one level down too.
            shadow->SetStatic(std::begin(kShadowKeys), std::end(kShadowKeys), 0);
            if (rng() % 2) shadow->SetAt<double>(0, rng() % 2 ? 2.5 : 3.0);
            if (rng() % 2) shadow->SetAt<bool>(2, rng() % 2 == 1);
        }
        if (rng() % 2) prefs->SetAt<std::string>(7, rng() % 3 == 0 ? "DVDVolume" : "Disc");

        const std::vector<uint8_t> file = Written(*prefs);
        MemoryStream in(file);
        NodePtr back(ReadAVTreeBinary(in));
        ASSERT_TRUE(back);
        // The conversion is done on a clone, so `prefs` stays static and `file` remains the output
        // of the static form.
        NodePtr dynamic(prefs->Clone());
        // Without keys SetStatic turns the tree back into a dynamic one, and kStaticRecursive does
        // the same for the tree in slot 6. Without that flag the inner tree would still be static
        // in the comparison.
        dynamic->AsMultiNode()->SetStatic(nullptr, nullptr, kStaticRecursive);
        EXPECT_EQ(Describe(*back), Describe(*dynamic));
        EXPECT_TRUE(ConstAVTreeRef(back.Get()).Equals(ConstAVTreeRef(dynamic.Get())));
        // The static and the dynamic form of the same contents must give identical files.
        EXPECT_EQ(Written(*dynamic), file);
    }
}

// ---- Bad input ------------------------------------------------------------------------------------

// The kind of outcome of reading: "tree" (which must write and read back again), "null",
// "KV_X <domain> <code>", "code error" for the coder's "Code has an error state.", or "other: ...".
std::string Classify(const std::vector<uint8_t>& file) {
    MemoryStream in(file);
    try {
        NodePtr root(ReadAVTreeBinary(in));
        if (!root) return "null";
        // A tree made from damaged input must be a proper tree: it goes through the writer and the
        // reader again, and only then counts as "tree".
        MemoryStream out;
        WriteAVTreeBinary(out, *root);
        NodePtr back(ReadAVTreeBinary(out));
        return back ? "tree" : "other: tree not written back";
    } catch (const KV_X& e) {
        return "KV_X " + FourCC(e.GetDomain()) + " " + std::to_string(e.GetError());
    } catch (const std::runtime_error& e) {
        // The coder's failure arrives as a plain std::runtime_error without a code, so its text is
        // the only way to tell it from others.
        return std::string(e.what()) == "Code has an error state." ? "code error"
                                                                   : std::string("other: ") + e.what();
    } catch (const std::exception& e) {
        return std::string("other: ") + e.what();
    }
}

// Flips, cuts and forged length words over valid files, plain and coded: every outcome is a tree,
// null, KV_X or the coder's "Code has an error state.". Runs under the sanitizers with the tests.
TEST(TreeBinaryBadInput, SeededMutationsGiveOnlyTheDocumentedOutcomes) {
    RandomTrees random(5);
    NodePtr tree(new AVTree(N("project")));
    for (int i = 0; i < 8; ++i) {
        const NameAtom name = InternName("member" + std::to_string(i));
        // The names member0 to member7 are all different, so no member clashes with another.
        // Starting at depth 1 counts the project root as a level.
        tree.AsTree()->AddChild(random.Node(name, 1));
    }
    const std::vector<uint8_t> coded = Written(*tree);
    // Changes to the plain file hit record words directly, while in the coded file they hit the
    // table or upset the decoding of the body. The two reach different checks.
    const std::vector<uint8_t> plain = AsPlain(coded);
    std::mt19937 rng(99);
    std::map<std::string, int> outcomes;
    debugcapture::Start(); // every KV_X writes a debug line
    for (int round = 0; round < 500; ++round) {
        std::vector<uint8_t> file = round % 2 ? coded : plain;
        switch (rng() % 4) {
        case 0: // flip bits
            for (uint32_t k = 1 + rng() % 3; k > 0; --k)
                file[rng() % file.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
            break;
        case 1: // cut
            // The new length is between 0 and one less than the old, so at least one byte goes and
            // the file can end inside the header or become empty.
            file.resize(rng() % file.size());
            break;
        case 2: { // forge a length or size word
            // Sizes at the edges: none, one word, not a multiple of 4, and values near 2^32, where
            // rounding up to whole words wraps in 32 bits: 0xFFFFFFFF + 3 becomes 2.
            static const uint32_t kWords[] = {0, 4, 5, 8, 0x7FFFFFFF, 0xFFFFFFFC, 0xFFFFFFFF};
            // Picks a whole word behind the header. The division rounds down, so for a file of 22
            // bytes the offsets are 8, 12 and 16, and all four bytes written stay inside the file.
            const size_t at = 8 + 4 * (rng() % ((file.size() - 8) / 4));
            const uint32_t word = rng() % 2 ? kWords[rng() % std::size(kWords)] : rng();
            for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(word >> (8 * i));
            break;
        }
        default: { // forge a record header
            const size_t at = 8 + 4 * (rng() % ((file.size() - 8) / 4));
            // The last byte of a little-endian word is its top one, so in the plain file this
            // changes the kind and the format nibble of a record and leaves the name index alone.
            file[at + 3] = static_cast<uint8_t>(rng());
            break;
        }
        }
        ++outcomes[Classify(file)];
    }
    debugcapture::Take();
    for (const auto& [outcome, count] : outcomes) {
        // rfind with position 0 tests only the start of the text, so any KV_X passes, whatever its
        // domain and code.
        const bool allowed = outcome == "tree" || outcome == "null" || outcome.rfind("KV_X ", 0) == 0 ||
                             outcome == "code error";
        EXPECT_TRUE(allowed) << outcome << " x" << count;
    }
    // These three keep the loop from passing for nothing: some mutated files must still read, some
    // must end too early and some must break a structure rule. An outcome that never occurred is
    // inserted by operator[] with count 0 and fails here.
    EXPECT_GT(outcomes["tree"], 0);
    EXPECT_GT(outcomes["KV_X TMer -16072"], 0);
    EXPECT_GT(outcomes["KV_X DVer -19013"], 0);
}

} // namespace
