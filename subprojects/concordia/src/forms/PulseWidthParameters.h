#ifndef CONCORDIA_FORMS_PULSEWIDTHPARAMETERS_H
#define CONCORDIA_FORMS_PULSEWIDTHPARAMETERS_H

// The parameters that the two pulse-width forms (PwSnrA and PwSnr) share:
// emission probabilities of 12 read outcomes (base + 4 × pulse-width class)
// by emitting move and by the 16 contexts 4 × this base + next base, and
// the transition cubics of those contexts. The forms differ only in the
// signal-to-noise ratio each context's cubics are evaluated at.

#include <cstddef>
#include <cstdint>
#include <functional>

#include <boost/property_tree/ptree.hpp>

#include "forms/EmissionTable.h"

namespace Zorvik {
namespace Consensus {

class PulseWidthParameters : public EmissionTable<16, 12>
{
public:
    static size_t Context(uint8_t a, uint8_t b) { return 4u * a + b; }

    /// "EmissionParameters" [3][16][12], then "TransitionParameters"
    /// [16][3][4].
    void LoadTables(const boost::property_tree::ptree& tree);

    /// The transitions of every context at the ratio snrOf(context).
    void TransitionsAt(const std::function<double(size_t)>& snrOf, double (*out)[4]) const;

private:
    double coefficients_[16][3][4];
};

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_FORMS_PULSEWIDTHPARAMETERS_H
