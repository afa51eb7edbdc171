#ifndef ZVBAM_HEADER_FORMATVERSION_H
#define ZVBAM_HEADER_FORMATVERSION_H

#include <cstdint>
#include <string>

namespace Zorvik {
namespace BAM {

/// A three-number version (major.minor.revision), as in the @HD zq value.
class FormatVersion
{
public:
    /// "3", "3.1", "3.0.5.9" (extra parts ignored); std::runtime_error for
    /// text that does not start with numbers or holds negative numbers.
    static FormatVersion Parse(const std::string& text);

    FormatVersion() = default;
    FormatVersion(int32_t major, int32_t minor, int32_t revision);

    int32_t Major() const { return major_; }
    int32_t Minor() const { return minor_; }
    int32_t Revision() const { return revision_; }

    std::string ToString() const;

private:
    int32_t major_ = 0;
    int32_t minor_ = 0;
    int32_t revision_ = 0;
};

bool operator<(const FormatVersion& lhs, const FormatVersion& rhs);
bool operator==(const FormatVersion& lhs, const FormatVersion& rhs);

/// The zq value written for a header that has none (3.0.5).
extern const FormatVersion CurrentZqBamVersion;
/// The oldest zq value accepted on parsing and merging (3.0.1).
extern const FormatVersion MinimumZqBamVersion;

}  // namespace BAM
}  // namespace Zorvik

#endif
