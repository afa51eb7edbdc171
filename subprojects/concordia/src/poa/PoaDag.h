#ifndef CONCORDIA_POA_POADAG_H
#define CONCORDIA_POA_POADAG_H

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "align/AlignConfig.h"
#include "poa/PoaAlignmentMatrix.h"
#include "poa/PoaGraph.h"

namespace Zorvik {
namespace Poa {

class PoaResult;

namespace detail {
class PoaDagImpl;
class SdpRangeFinder;
}  // namespace detail

/// The partial-order alignment graph, owned through this handle. Copies are
/// deep; a moved-from handle is empty and may only be assigned or destroyed.
class PoaDag
{
public:
    PoaDag();
    explicit PoaDag(const detail::PoaDagImpl& impl);
    PoaDag(const PoaDag& other);
    PoaDag(PoaDag&& other) noexcept;
    PoaDag& operator=(const PoaDag& other);
    PoaDag& operator=(PoaDag&& other) noexcept;
    ~PoaDag();

    void AddRead(const std::string& read, const Align::AlignConfig& config,
                 detail::SdpRangeFinder* rangeFinder = nullptr,
                 std::vector<std::size_t>* readPath = nullptr);
    void ThreadFirstRead(const std::string& read, std::vector<std::size_t>* readPath = nullptr);
    std::unique_ptr<PoaAlignmentMatrix> AlignRead(const std::string& read,
                                                  const Align::AlignConfig& config,
                                                  detail::SdpRangeFinder* rangeFinder = nullptr);
    void CommitRead(const PoaAlignmentMatrix* alignment,
                    std::vector<std::size_t>* readPath = nullptr);
    void Prune(int minCoverage);
    std::size_t ReadCount() const;

    std::unique_ptr<PoaResult> FindConsensus(const Align::AlignConfig& config, int minCoverage);

    /// GraphViz text; flags are GraphVizFlags bits, result (or null) gives
    /// the consensus vertices to fill.
    std::string ToGraphViz(int flags, const PoaResult* result) const;
    void WriteGraphVizFile(const std::string& fileName, int flags, const PoaResult* result) const;
    /// The vertex table "Id,Base,Reads,SpanningReads,Score,ReachingScore".
    void WriteCsvFile(const std::string& fileName) const;

private:
    std::unique_ptr<detail::PoaDagImpl> impl_;
};

}  // namespace Poa
}  // namespace Zorvik

#endif
