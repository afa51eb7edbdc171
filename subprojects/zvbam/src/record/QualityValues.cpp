/*
 * Converts Phred values to and from FASTQ text by offsetting each byte by 33.
 */
#include "record/QualityValues.h"

namespace Zorvik {
namespace BAM {

QualityValues::QualityValues(std::vector<uint8_t> values) : std::vector<uint8_t>{std::move(values)} {}

QualityValues QualityValues::FromFastq(const std::string& fastq)
{
    QualityValues result;
    result.reserve(fastq.size());
    for (const char c : fastq)
        result.push_back(static_cast<uint8_t>(static_cast<uint8_t>(c) - 33));
    return result;
}

std::string QualityValues::Fastq() const
{
    std::string result;
    result.reserve(size());
    for (const auto value : *this)
        result.push_back(static_cast<char>(static_cast<uint8_t>(value + 33)));
    return result;
}

}  // namespace BAM
}  // namespace Zorvik
