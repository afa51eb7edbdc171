#pragma once

#include <string>

#include "dataset/DataSetElement.h"

namespace Zorvik {
namespace BAM {

// Record count and total length of a dataset, held as the texts of the
// children "TotalLength" and "NumRecords" (in that order).
class DataSetMetadata : public internal::DataSetElement
{
public:
    DataSetMetadata(const std::string& numRecords = std::string{},
                    const std::string& totalLength = std::string{});
    DataSetMetadata(internal::AdoptElement tag, internal::DataSetElement&& other) noexcept
        : internal::DataSetElement{tag, std::move(other)}
    {}

    const std::string& NumRecords() const { return TextOfChild("NumRecords"); }
    const std::string& TotalLength() const { return TextOfChild("TotalLength"); }

    // Adds the other dataset's counts to these. An empty count stands for
    // "unknown" and leaves the other side's value; a text that is not a
    // decimal count throws std::runtime_error rather than giving a wrong sum.
    DataSetMetadata& operator+=(const DataSetMetadata& other);
};

}  // namespace BAM
}  // namespace Zorvik
