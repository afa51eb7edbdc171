#ifndef CONCORDIA_WINDOW_REFERENCEWINDOWS_H
#define CONCORDIA_WINDOW_REFERENCEWINDOWS_H

#include <string>
#include <vector>

#include "window/ReferenceWindow.h"
#include "window/WindowConsensusSettings.h"

namespace Zorvik {
namespace Consensus {

/// The names of all sequences of settings.ReferenceFile (a FASTA file or any
/// input that opens as a dataset listing FASTA files), in file order,
/// duplicates kept.
std::vector<std::string> ReferenceNames(const WindowConsensusSettings& settings);

/// The windows to process, sequence by sequence in reference order.
/// Without Regions each sequence gives [0, its length), or with split its
/// pieces of settings.WindowWidth starting at multiples of the width.
/// With Regions only the named sequences take part: each region gives a
/// window over its own [start, end), cut the same way with split. Regions of
/// one sequence are taken in ascending order, those sharing positions merged
/// first. A window width of 0 with split, and a region that ends before it
/// starts, are refused with std::invalid_argument.
std::vector<ReferenceWindow> ReferenceWindows(const WindowConsensusSettings& settings,
                                              bool split);

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_WINDOW_REFERENCEWINDOWS_H
