#ifndef TAVRIN3_TANGO_CLUSTERINPUTERROR_H
#define TAVRIN3_TANGO_CLUSTERINPUTERROR_H

#include <stdexcept>

namespace Zorvik {
namespace Tango {

/// An input record that the cluster task cannot work on (a transcript or
/// one of its subreads); its message is the FATAL line that ends the run.
class ClusterInputError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

}  // namespace Tango
}  // namespace Zorvik

#endif  // TAVRIN3_TANGO_CLUSTERINPUTERROR_H
