#ifndef ZVCORE_CLI_RESOLVEDTOOLCONTRACT_H
#define ZVCORE_CLI_RESOLVEDTOOLCONTRACT_H

#include <istream>
#include <memory>

#include "cli/Interface.h"
#include "cli/Results.h"

namespace Zorvik {
namespace CLI {

class ResolvedToolContractPrivate;

/// Reads the resolved tool contract by which a workflow engine calls a tool
/// back: option values, input and output files, processor count, log level.
class ResolvedToolContract
{
public:
    explicit ResolvedToolContract(const Interface& interface);
    ~ResolvedToolContract();

    /// The results of the run that the contract describes. Only the options
    /// the tool's contract offers may be set, each with a value of the
    /// option's type; anything else throws std::runtime_error.
    Results Parse(std::istream& in);

private:
    std::unique_ptr<ResolvedToolContractPrivate> d_;
};

}  // namespace CLI
}  // namespace Zorvik

#endif  // ZVCORE_CLI_RESOLVEDTOOLCONTRACT_H
