/*
 * Derives read group ids as short lower-case hex strings, either from an MD5 digest of text
 * computed through htslib and cut to eight digits, or from a number's 32-bit pattern.
 */
#include "header/ReadGroupId.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

#include <htslib/hts.h>

namespace Zorvik {
namespace BAM {

std::string Md5HexDigest(const std::string& text)
{
    // The context is owned together with its destroy function, so it is released on every return
    // path.
    std::unique_ptr<hts_md5_context, void (*)(hts_md5_context*)> context{hts_md5_init(),
                                                                          &hts_md5_destroy};
    if (!context) {
        throw std::runtime_error{"could not initialize MD5 context"};
    }
    hts_md5_update(context.get(), text.data(), static_cast<unsigned long>(text.size()));
    unsigned char digest[16];
    hts_md5_final(digest, context.get());
    // hts_md5_hex writes 32 digits plus a terminating NUL, hence 33 bytes.
    char hex[33];
    hts_md5_hex(hex, digest);
    return std::string(hex, 32);
}

std::string ComputeReadGroupId(const std::string& movieName, const std::string& readType)
{
    return Md5HexDigest(movieName + "//" + readType).substr(0, 8);
}

std::string ReadGroupIdFromNumber(const int32_t number)
{
    char hex[9];
    // Casting first makes negative numbers print their bit pattern: -1 gives "ffffffff".
    std::snprintf(hex, sizeof(hex), "%08x", static_cast<uint32_t>(number));
    return std::string(hex, 8);
}

}  // namespace BAM
}  // namespace Zorvik
