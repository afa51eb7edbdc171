#ifndef CONCORDIA_FORMS_EMISSIONTABLE_H
#define CONCORDIA_FORMS_EMISSIONTABLE_H

#include <cstddef>

#include <boost/property_tree/ptree.hpp>

#include "forms/FormParameters.h"
#include "models/ModelTables.h"

namespace Zorvik {
namespace Consensus {

/// The "EmissionParameters" of a model file: a probability for every
/// emitting move (MATCH, SAME_BASE_INSERT, OTHER_BASE_INSERT), transition
/// context and read outcome, with the moments of their logarithms, computed
/// once when the file loads. The forms that read their emissions from the
/// file (Marginal, PwSnrA, PwSnr) derive their model creators from it.
template <size_t NumContexts, size_t NumOutcomes>
class EmissionTable
{
public:
    static constexpr size_t Contexts = NumContexts;
    static constexpr size_t Outcomes = NumOutcomes;

    /// Reads the table (3 × contexts × outcomes probabilities).
    void LoadEmissions(const boost::property_tree::ptree& tree)
    {
        ReadBlocks(tree, "EmissionParameters", 3, Contexts, Outcomes, &emission_[0][0][0]);
        RequireNonNegative(&emission_[0][0][0], 3 * Contexts * Outcomes);
        for (size_t m = 0; m < 3; ++m) {
            for (size_t k = 0; k < Contexts; ++k) {
                moments_[m][k][0] = EmissionMoment(emission_[m][k], Outcomes, false);
                moments_[m][k][1] = EmissionMoment(emission_[m][k], Outcomes, true);
            }
        }
    }

    double Emission(size_t move, uint8_t x, size_t context) const
    {
        return emission_[move][context][x];
    }

    double Moment(size_t move, size_t context, bool second) const
    {
        return moments_[move][context][second ? 1 : 0];
    }

    /// The first moment: the expected log emission of the counter weight.
    double ExpectedLogEmission(size_t context, size_t move) const
    {
        return moments_[move][context][0];
    }

private:
    double emission_[3][Contexts][Outcomes];
    double moments_[3][Contexts][2];
};

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_FORMS_EMISSIONTABLE_H
