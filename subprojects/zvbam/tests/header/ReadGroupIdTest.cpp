/*
 * Checks the read group ID helpers. Md5HexDigest is tested against known digests, and
 * ComputeReadGroupId against a shell md5sum of movie + "//" + read type, of which it keeps the
 * first eight hex digits. ReadGroupIdFromNumber is tested for eight-digit lowercase hex.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "header/ReadGroupId.h"

using namespace Zorvik::BAM;

namespace {

// MD5 of the text from coreutils' md5sum: an implementation independent of
// htslib's.
std::string Md5sum(const std::string& text)
{
    // A single quote closes the quoted shell argument, so it becomes '\'' to keep the text
    // literal.
    std::string escaped;
    for (const char c : text) {
        if (c == '\'') {
            escaped += "'\\''";
        } else {
            escaped += c;
        }
    }
    // printf '%s' adds no newline and does not interpret backslashes or percent signs in the text.
    const std::string command = "printf '%s' '" + escaped + "' | md5sum";
    // pclose runs on return. If popen fails, the output stays empty and the digest comes back
    // empty.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe{popen(command.c_str(), "r"), &pclose};
    std::array<char, 64> buffer{};
    std::string output;
    while (pipe && fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr) {
        output += buffer.data();
    }
    // md5sum prints 32 hex digits followed by a file marker, so only the digits are kept.
    return output.substr(0, 32);
}

}  // namespace

TEST(ReadGroupIdTest, Md5MatchesReferenceVectors)
{
    EXPECT_EQ("d41d8cd98f00b204e9800998ecf8427e", Md5HexDigest(""));
    EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", Md5HexDigest("abc"));
    EXPECT_EQ("9e107d9d372bb6826bd81d3542a419d6",
              Md5HexDigest("The quick brown fox jumps over the lazy dog"));
}

TEST(ReadGroupIdTest, IdsMatchAnIndependentMd5)
{
    struct Case
    {
        std::string movie;
        std::string readType;
    };
    const Case cases[] = {
        {"transcript", "TRANSCRIPT"},
        {"movieA", "SUBREAD"},
        {"movieA", "subread"},  // case counts
        {"", ""},                             // digests "//" alone
        {" movie ", "CCS"},                   // nothing trimmed
    };
    for (const auto& c : cases) {
        const std::string id = ComputeReadGroupId(c.movie, c.readType);
        EXPECT_EQ(8u, id.size());
        EXPECT_EQ(Md5sum(c.movie + "//" + c.readType).substr(0, 8), id) << c.movie;
    }
    EXPECT_NE(ComputeReadGroupId("m", "SUBREAD"), ComputeReadGroupId("m", "subread"));
}

TEST(ReadGroupIdTest, FromNumber)
{
    EXPECT_EQ("0000002a", ReadGroupIdFromNumber(42));
    // -1 is rendered as its 32-bit pattern, ffffffff, and 42 as 2a padded to eight digits.
    EXPECT_EQ("ffffffff", ReadGroupIdFromNumber(-1));
    EXPECT_EQ("00000000", ReadGroupIdFromNumber(0));
}
