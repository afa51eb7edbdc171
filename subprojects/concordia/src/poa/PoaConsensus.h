#ifndef CONCORDIA_POA_POACONSENSUS_H
#define CONCORDIA_POA_POACONSENSUS_H

#include <memory>
#include <string>
#include <vector>

#include "align/AlignConfig.h"
#include "poa/PoaResult.h"

namespace Zorvik {
namespace Poa {

/// Match 3, mismatch -5, insert -4, delete -4 in the given mode.
Align::AlignConfig DefaultPoaSettings(Align::AlignMode mode);

/// The graph consensus of the reads, added in order. An empty read throws
/// std::invalid_argument.
std::unique_ptr<PoaResult> FindPoaConsensus(const std::vector<std::string>& reads,
                                            const Align::AlignConfig& config, int minCoverage);
/// The same with the default scores in GLOBAL mode.
std::unique_ptr<PoaResult> FindPoaConsensus(const std::vector<std::string>& reads);
/// The same with the default scores in the given mode.
std::unique_ptr<PoaResult> FindPoaConsensus(const std::vector<std::string>& reads,
                                            Align::AlignMode mode, int minCoverage);

}  // namespace Poa
}  // namespace Zorvik

#endif
