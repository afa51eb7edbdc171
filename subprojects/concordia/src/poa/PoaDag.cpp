/*
 * Implements the public graph handle by forwarding each call to a heap-owned implementation
 * object, so callers never see its type. Copying builds a new implementation from the other's,
 * giving a deep copy. Moving hands over the pointer and leaves the source with none. Forwarded
 * calls dereference the pointer unchecked, so they need a handle that still owns one.
 */
#include "poa/PoaDag.h"

#include <utility>

#include "poa/PoaDagImpl.h"
#include "poa/PoaResult.h"

namespace Zorvik {
namespace Poa {

PoaDag::PoaDag() : impl_{std::make_unique<detail::PoaDagImpl>()} {}

PoaDag::PoaDag(const detail::PoaDagImpl& impl) : impl_{std::make_unique<detail::PoaDagImpl>(impl)}
{}

// A moved-from source owns no implementation and yields an empty copy instead of being
// dereferenced.
PoaDag::PoaDag(const PoaDag& other)
    : impl_{other.impl_ ? std::make_unique<detail::PoaDagImpl>(*other.impl_) : nullptr}
{}

PoaDag::PoaDag(PoaDag&& other) noexcept = default;

PoaDag& PoaDag::operator=(const PoaDag& other)
{
    // Copy first, then swap: if copying throws, this handle keeps its old graph. Otherwise the old
    // graph is freed when copy leaves scope.
    if (this != &other) {
        PoaDag copy{other};
        std::swap(impl_, copy.impl_);
    }
    return *this;
}

PoaDag& PoaDag::operator=(PoaDag&& other) noexcept = default;

PoaDag::~PoaDag() = default;

void PoaDag::AddRead(const std::string& read, const Align::AlignConfig& config,
                     detail::SdpRangeFinder* const rangeFinder,
                     std::vector<std::size_t>* const readPath)
{
    impl_->AddRead(read, config, rangeFinder, readPath);
}

void PoaDag::ThreadFirstRead(const std::string& read, std::vector<std::size_t>* const readPath)
{
    impl_->ThreadFirstRead(read, readPath);
}

std::unique_ptr<PoaAlignmentMatrix> PoaDag::AlignRead(const std::string& read,
                                                      const Align::AlignConfig& config,
                                                      detail::SdpRangeFinder* const rangeFinder)
{
    return impl_->AlignRead(read, config, rangeFinder);
}

// The alignment must come from AlignRead on this same graph with no change in between, since its
// columns are keyed by this graph's vertex descriptors.
void PoaDag::CommitRead(const PoaAlignmentMatrix* const alignment,
                        std::vector<std::size_t>* const readPath)
{
    impl_->CommitRead(alignment, readPath);
}

void PoaDag::Prune(const int minCoverage) { impl_->Prune(minCoverage); }

std::size_t PoaDag::ReadCount() const { return impl_->ReadCount(); }

std::unique_ptr<PoaResult> PoaDag::FindConsensus(const Align::AlignConfig& config,
                                                 const int minCoverage)
{
    return impl_->FindConsensus(config, minCoverage);
}

std::string PoaDag::ToGraphViz(const int flags, const PoaResult* const result) const
{
    return impl_->ToGraphViz(flags, result);
}

void PoaDag::WriteGraphVizFile(const std::string& fileName, const int flags,
                               const PoaResult* const result) const
{
    impl_->WriteGraphVizFile(fileName, flags, result);
}

void PoaDag::WriteCsvFile(const std::string& fileName) const { impl_->WriteCsvFile(fileName); }

}  // namespace Poa
}  // namespace Zorvik
