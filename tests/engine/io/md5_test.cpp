/*
 * Compares MD5 digests with fixed hex strings, for text and for byte input, then checks that a
 * hasher fed in pieces agrees with the one-shot call and can be used again after finishing.
 */
#include "engine/io/md5.h"

#include <gtest/gtest.h>

#include <string>

using namespace Engine;

TEST(Md5Test, KnownVectors) {
    struct Case {
        std::string input;
        const char* hex;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        {std::string(1, '\0'), "93b885adfe0da089cdf634904fd59f71"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Md5::Hex(c.input), c.hex) << c.input;
        EXPECT_EQ(Md5::Hex(Bytes(c.input.begin(), c.input.end())), c.hex);
    }
}

TEST(Md5Test, PiecesGiveTheSameDigestAsTheWhole) {
    std::string text(100000, 'a');
    // Since 7 and 26 share no factor, the text runs through the whole alphabet before it repeats:
    // a, h, o, v, c and so on.
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i * 7 % 26);
    Md5::Hasher h;
    // 777 is not a multiple of MD5's 64-byte block, so pieces end inside blocks; substr shortens
    // the last one to 544 bytes.
    for (size_t at = 0; at < text.size(); at += 777) h.Update(std::string_view(text).substr(at, 777));
    EXPECT_EQ(h.FinishHex(), Md5::Hex(text));
    // The hasher starts over after finishing.
    h.Update("abc");
    EXPECT_EQ(h.FinishHex(), "900150983cd24fb0d6963f7d28e17f72");
}
