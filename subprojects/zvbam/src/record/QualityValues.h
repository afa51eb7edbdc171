#ifndef ZVBAM_RECORD_QUALITYVALUES_H
#define ZVBAM_RECORD_QUALITYVALUES_H

#include <cstdint>
#include <string>
#include <vector>

namespace Zorvik {
namespace BAM {

/// Phred quality values, one per base or pulse.
class QualityValues : public std::vector<uint8_t>
{
public:
    using std::vector<uint8_t>::vector;

    QualityValues() = default;
    QualityValues(std::vector<uint8_t> values);

    /// Each value from FASTQ text (character - 33).
    static QualityValues FromFastq(const std::string& fastq);

    /// FASTQ text: each value + 33.
    std::string Fastq() const;
};

}  // namespace BAM
}  // namespace Zorvik

#endif
