#ifndef TAVRIN3_TESTS_SIERRA_CLUSTERTESTUTILS_H
#define TAVRIN3_TESTS_SIERRA_CLUSTERTESTUTILS_H

#include <memory>
#include <random>
#include <string>
#include <utility>

#include "MM2Helper.h"
#include "record/CigarOperation.h"
#include "record/SequenceUtils.h"

namespace Zorvik {
namespace tests {

// A reproducible random sequence: different seeds give unrelated sequences.
inline std::string RandomBases(size_t length, unsigned seed)
{
    std::mt19937 rng{seed};
    static constexpr char kBases[] = "ACGT";
    std::string bases(length, 'A');
    for (auto& base : bases)
        base = kBases[rng() % 4];
    return bases;
}

// Sprinkles substitutions every `step` bases, so a copy is similar but not
// identical (identical reads are not what the aligner sees in practice).
inline std::string WithSubstitutions(std::string bases, size_t step, size_t offset = 7)
{
    for (size_t i = offset; i < bases.size(); i += step)
        bases[i] = bases[i] == 'A' ? 'C' : 'A';
    return bases;
}

// The other strand of a sequence, as a read of it would show it.
inline std::string ReverseComplement(std::string bases)
{
    BAM::internal::ReverseComplement(bases);
    return bases;
}

inline ReadPtr MakeRead(int32_t id, const std::string& name, const std::string& sequence,
                        int32_t numPasses = 1)
{
    auto read = std::make_shared<Read>();
    read->Id = id;
    read->Name = name;
    read->Sequence = sequence;
    read->Length = sequence.size();
    read->NumPasses = numPasses;
    return read;
}

// Alignments with a CIGAR carry 'M' operations, which the cluster tool's
// settings allow for the whole run; a test allows them while it runs.
struct AllowMatchOperations
{
    AllowMatchOperations() : before_{BAM::CigarOperation::RejectMatchOperations}
    {
        BAM::CigarOperation::RejectMatchOperations = false;
    }
    ~AllowMatchOperations() { BAM::CigarOperation::RejectMatchOperations = before_; }
    AllowMatchOperations(const AllowMatchOperations&) = delete;
    AllowMatchOperations& operator=(const AllowMatchOperations&) = delete;

private:
    bool before_;
};

}  // namespace tests
}  // namespace Zorvik

#endif  // TAVRIN3_TESTS_SIERRA_CLUSTERTESTUTILS_H
