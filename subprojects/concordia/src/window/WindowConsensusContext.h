#ifndef CONCORDIA_WINDOW_WINDOWCONSENSUSCONTEXT_H
#define CONCORDIA_WINDOW_WINDOWCONSENSUSCONTEXT_H

#include <cstdint>
#include <string>
#include <unordered_map>

#include "io/IndexedFastaFile.h"
#include "window/ReferenceWindow.h"
#include "window/WindowConsensusSettings.h"

namespace Zorvik {
namespace Consensus {

/// What every window function of the reference-window consensus reads: the
/// settings, the opened reference and the reference ids. Built once, then
/// only read.
///
/// One context serves one thread: the reference's FASTA index reads through
/// a single file handle that keeps a position between fetches, so threads
/// that work in parallel each build their own context.
class WindowConsensusContext
{
public:
    /// Opens settings.ReferenceFile with its FASTA index; the errors of
    /// Zorvik::BAM::IndexedFastaFile pass out.
    explicit WindowConsensusContext(const WindowConsensusSettings& settings);

    /// The 0-based position of the name among the reference's sequence
    /// names; std::out_of_range for a name the reference does not hold.
    uint64_t ReferenceId(const std::string& name) const;

    /// The reference bases of [start, end) of the window (fewer when the
    /// window runs past the sequence's end). Positions must fit the 32-bit
    /// coordinates of the FASTA index: std::out_of_range otherwise.
    std::string WindowBases(const ReferenceWindow& window) const;

    /// The length of the named reference sequence.
    int64_t ReferenceLength(const std::string& name) const;

    const WindowConsensusSettings Settings;
    const Zorvik::BAM::IndexedFastaFile Reference;
    /// Reference name -> its first position in the reference's name list.
    const std::unordered_map<std::string, uint64_t> ReferenceIds;
};

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_WINDOW_WINDOWCONSENSUSCONTEXT_H
