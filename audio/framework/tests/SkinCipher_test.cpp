// The skin cipher: the published CAST-256 vectors, the stream's block layout, Crypto++'s CAST-256 as
// the outside judge of both directions, and the build tool's stored skins.
#include <gtest/gtest.h>

#include <crypto++/cast.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "audio/framework/SkinCipher.h"
#include "base/StreamRest.h"

namespace {

std::vector<unsigned char> Hex(const std::string& text) {
    std::vector<unsigned char> bytes;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

struct Vector {
    const char* key;
    const char* cipher; // of the zero block
};

// RFC 2612's test vectors (the key's leading words are shared, as in the RFC).
constexpr Vector kVectors[] = {
    {"2342bb9efa38542c0af75647f29f615d", "c842a08972b43d20836c91d1b7530f6b"},
    {"2342bb9efa38542cbed0ac83940ac298bac77a7717942863", "1b386c0210dcadcbdd0e41aa08a7a7e8"},
    {"2342bb9efa38542cbed0ac83940ac2988d7c47ce264908461cc1b5137ae6b604", "4f6a2038286897b9c9870136553317fa"},
};

TEST(SkinCipher, PublishedVectorsEncipherAndDecipherBack) {
    for (const Vector& v : kVectors) {
        SCOPED_TRACE(v.key);
        const std::vector<unsigned char> key = Hex(v.key);
        audio::CCastKeySchedule keys;
        audio::cast256SetKey(key.data(), static_cast<unsigned>(key.size() * 8), &keys);
        unsigned char block[16] = {};
        audio::CastEncryptBlock(block, block, &keys);
        EXPECT_EQ(std::vector<unsigned char>(block, block + 16), Hex(v.cipher));
        audio::cast256DecryptBlock(block, block, &keys);
        EXPECT_EQ(std::vector<unsigned char>(block, block + 16), std::vector<unsigned char>(16, 0));
    }
}

TEST(SkinCipher, StreamsComeOutInWholeBlocks) {
    const unsigned char* key = audio::SkinKey().data();
    audio::CCastKeySchedule keys;
    audio::CastKeySchedule(key, 128, &keys);
    std::mt19937 random(7);
    for (const int length : {0, 1, 15, 16, 32, 33}) {
        SCOPED_TRACE(length);
        std::string input(static_cast<size_t>(length), '\0');
        for (char& c : input) c = static_cast<char>(random());
        std::istringstream in(input);
        std::ostringstream out;
        audio::DecipherStream(key, in, out);
        const std::string output = out.str();
        ASSERT_EQ(output.size(), static_cast<size_t>((length + 15) / 16 * 16));
        // Each block on its own, the last one zero-padded before deciphering.
        for (size_t at = 0; at < output.size(); at += 16) {
            unsigned char block[16] = {};
            for (size_t i = 0; i < 16 && at + i < input.size(); ++i)
                block[i] = static_cast<unsigned char>(input[at + i]);
            audio::CastDecryptBlock(block, block, &keys);
            EXPECT_EQ(output.substr(at, 16), std::string(reinterpret_cast<char*>(block), 16))
                << "block at " << at;
        }
    }
}

// Crypto++ enciphers random blocks under random 128-bit keys; ours deciphers them back, and ours
// enciphers what Crypto++ deciphers.
TEST(SkinCipher, AgreesWithCryptoPlusPlus) {
    std::mt19937 random(2612);
    for (int round = 0; round < 64; ++round) {
        unsigned char key[16];
        unsigned char plain[16];
        for (auto& b : key) b = static_cast<unsigned char>(random());
        for (auto& b : plain) b = static_cast<unsigned char>(random());
        CryptoPP::CAST256::Encryption theirs(key, sizeof key);
        unsigned char theirCipher[16];
        theirs.ProcessBlock(plain, theirCipher);

        audio::CCastKeySchedule keys;
        audio::CastKeySchedule(key, 128, &keys);
        unsigned char back[16];
        audio::CastDecryptBlock(theirCipher, back, &keys);
        EXPECT_EQ(std::vector<unsigned char>(back, back + 16), std::vector<unsigned char>(plain, plain + 16));
        unsigned char ourCipher[16];
        audio::CastEncryptBlock(plain, ourCipher, &keys);
        EXPECT_EQ(std::vector<unsigned char>(ourCipher, ourCipher + 16),
                  std::vector<unsigned char>(theirCipher, theirCipher + 16));
    }
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return std::string(streamrest::ReadRest(in));
}

// The stored skin the build tool made: Crypto++ deciphers it, block by block under the build's key,
// back into the plain text followed by the zeros of the last block.
TEST(SkinCipher, BuildToolStoresTheSkinEnciphered) {
    const std::string plain = ReadFile(CORVANE_TEST_SKIN_PLAIN);
    const std::string stored = ReadFile(CORVANE_TEST_SKIN_STORED);
    ASSERT_EQ(stored.size(), (plain.size() + 15) / 16 * 16);
    ASSERT_NE(stored.substr(0, 16), plain.substr(0, 16));
    CryptoPP::CAST256::Decryption theirs(audio::SkinKey().data(), audio::kSkinKeyBytes);
    std::string back(stored.size(), '\0');
    for (size_t at = 0; at < stored.size(); at += 16)
        theirs.ProcessBlock(reinterpret_cast<const unsigned char*>(stored.data() + at),
                            reinterpret_cast<unsigned char*>(back.data() + at));
    std::string expected = plain;
    expected.resize(stored.size(), '\0');
    EXPECT_EQ(back, expected);
}

} // namespace
