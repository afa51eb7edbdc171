/*
 * Loads the emission table and the 16 × 3 × 4 transition cubics shared by the pulse-width forms,
 * then evaluates the cubics at whatever ratio each form's snrOf gives a context.
 */
#include "forms/PulseWidthParameters.h"

#include "forms/FormModel.h"
#include "forms/FormParameters.h"

namespace Zorvik {
namespace Consensus {

void PulseWidthParameters::LoadTables(const boost::property_tree::ptree& tree)
{
    LoadEmissions(tree);
    ReadBlocks(tree, "TransitionParameters", 16, 3, 4, &coefficients_[0][0][0]);
}

void PulseWidthParameters::TransitionsAt(const std::function<double(size_t)>& snrOf,
                                         double (*out)[4]) const
{
    CubicTransitions(coefficients_, Contexts, snrOf, out);
}

}  // namespace Consensus
}  // namespace Zorvik
