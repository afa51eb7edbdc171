#include "window/WindowConsensusContext.h"

#include <limits>
#include <stdexcept>
#include <vector>

namespace Zorvik {
namespace Consensus {
namespace {

std::unordered_map<std::string, uint64_t> MakeReferenceIds(
    const Zorvik::BAM::IndexedFastaFile& reference)
{
    const std::vector<std::string> names = reference.SequenceNames();
    std::unordered_map<std::string, uint64_t> ids;
    ids.reserve(names.size());
    // emplace keeps the first position of a name that occurs twice.
    for (uint64_t i = 0; i < names.size(); ++i) ids.emplace(names[i], i);
    return ids;
}

// The FASTA index addresses positions as 32-bit signed numbers; a larger
// position would wrap and fetch bases from somewhere else.
int32_t FastaPosition(const uint64_t position)
{
    if (position > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
        throw std::out_of_range{"reference position " + std::to_string(position) +
                                " exceeds the 32-bit range of the FASTA index"};
    }
    return static_cast<int32_t>(position);
}

}  // namespace

WindowConsensusContext::WindowConsensusContext(const WindowConsensusSettings& settings)
    : Settings{settings},
      Reference{settings.ReferenceFile},
      ReferenceIds{MakeReferenceIds(Reference)}
{}

uint64_t WindowConsensusContext::ReferenceId(const std::string& name) const
{
    return ReferenceIds.at(name);
}

std::string WindowConsensusContext::WindowBases(const ReferenceWindow& window) const
{
    return Reference.Subsequence(window.Name, FastaPosition(window.Start()),
                                 FastaPosition(window.End()));
}

int64_t WindowConsensusContext::ReferenceLength(const std::string& name) const
{
    return Reference.SequenceLength(name);
}

}  // namespace Consensus
}  // namespace Zorvik
