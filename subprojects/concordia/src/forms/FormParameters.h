#ifndef CONCORDIA_FORMS_FORMPARAMETERS_H
#define CONCORDIA_FORMS_FORMPARAMETERS_H

// Reading the parameters of a model form from the property tree of a model
// file, and the checks every form applies to them. Parameters are stored as
// the file gives them: probabilities above 1, rows that do not sum to 1 and
// a signal-to-noise range whose minimum lies above its maximum all load. Only
// what would turn a model's likelihoods into NaN or infinity at run time
// makes the whole file fail to load: a list of the wrong length, a value
// that is not a finite number, a negative probability (the recursion sums
// probabilities and takes the logarithm of the sum), and, checked by the
// forms, transitions that leave the counter weight undefined.

#include <algorithm>
#include <cstddef>
#include <string>

#include <boost/property_tree/ptree.hpp>

#include "SNR.h"

namespace Zorvik {
namespace Consensus {

/// The number a leaf holds (a JSON number or a number written as a string).
/// Text that is not a number throws the property tree's bad-data error; a
/// value that is not finite throws std::invalid_argument.
double ReadNumber(const boost::property_tree::ptree& leaf);

/// A list of n numbers into values[0 .. n): "bad size (1D)" when the list
/// has another length.
void ReadArray(const boost::property_tree::ptree& node, size_t n, double* values);

/// A list of `rows` lists of `columns` numbers into values, row after row:
/// "bad size (2D)" for the outer length, "bad size (1D)" for a row's. Rows
/// are checked and read one after the other.
void ReadMatrix(const boost::property_tree::ptree& node, size_t rows, size_t columns,
                double* values);

/// The list under `key` of the model file's root: `blocks` matrices of
/// `rows` × `columns` numbers into values, block after block; "bad size
/// (3D)" for the outer length. A missing key throws the property tree's
/// bad-path error.
void ReadBlocks(const boost::property_tree::ptree& root, const std::string& key, size_t blocks,
                size_t rows, size_t columns, double* values);

/// Throws std::invalid_argument when one of the n probabilities is
/// negative. Values above 1 are kept as they stand.
void RequireNonNegative(const double* values, size_t n);

/// Throws std::invalid_argument unless the counter weight is a finite
/// positive number, so that its logarithm is defined.
void RequireCounterWeight(double counterWeight);

/// The signal-to-noise range [minimum, maximum) of each channel A, C, G, T:
/// where a model clamps a read's ratios and a simulated read draws them. A
/// range whose ends are equal fixes the channel's ratio at that value; one
/// whose minimum lies above its maximum clamps every ratio to the minimum,
/// and a read cannot be simulated from it.
struct SnrRanges
{
    double Range[4][2];

    /// "SnrRanges" as one [min, max] pair per channel.
    void ReadPerChannel(const boost::property_tree::ptree& root);
    /// "SnrRanges" as a single [min, max] pair, shared by every channel.
    void ReadShared(const boost::property_tree::ptree& root);

    double Minimum(size_t channel) const { return Range[channel][0]; }
    double Maximum(size_t channel) const { return Range[channel][1]; }

    /// The minima and the maxima of the four channels.
    Data::SNR Lowest() const
    {
        return Data::SNR{Range[0][0], Range[1][0], Range[2][0], Range[3][0]};
    }
    Data::SNR Highest() const
    {
        return Data::SNR{Range[0][1], Range[1][1], Range[2][1], Range[3][1]};
    }

    /// The read's ratio of the channel limited to the channel's range, the
    /// maximum applied first: a ratio that is not a number gives the
    /// minimum.
    double Clamped(const Data::SNR& snr, size_t channel) const
    {
        const double s = std::min(snr[channel], Maximum(channel));
        return std::max(Minimum(channel), s);
    }
};

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_FORMS_FORMPARAMETERS_H
