#ifndef ZVBAM_RECORD_CIGAR_H
#define ZVBAM_RECORD_CIGAR_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "record/CigarOperation.h"

namespace Zorvik {
namespace BAM {

/// A CIGAR: its operations in alignment order.
class Cigar : public std::vector<CigarOperation>
{
public:
    using std::vector<CigarOperation>::vector;

    Cigar() = default;
    Cigar(std::vector<CigarOperation> ops);

    /// Parses CIGAR text such as "10S90=5X".
    static Cigar FromStdString(const std::string& text);

    std::string ToStdString() const;
};

namespace internal {

/// One operation per packed BAM value (length << 4 | type).
Cigar CigarFromRawOps(const uint32_t* ops, size_t count);

/// Whether the htslib in use reads and writes CIGARs of more than 65,535
/// operations itself (through the "CG" tag) from the version text.
bool HtslibSupportsLongCigar(const std::string& versionText);
bool HtslibSupportsLongCigar();

/// Set once at start-up from the linked htslib.
extern bool HasNativeLongCigarSupport;

}  // namespace internal
}  // namespace BAM
}  // namespace Zorvik

#endif
