/*
 * Reads numeric lists from a model file's property tree into flat double arrays, checking the
 * length at each nesting level, and supplies the load-time checks that the forms apply. ReadBlocks
 * calls ReadMatrix for each block, ReadMatrix calls ReadArray for each row, and ReadArray calls
 * ReadNumber for each leaf. Each level advances the output pointer by the amount it filled, so
 * values must have room for blocks × rows × columns. A size error at any level throws at once,
 * leaving earlier rows written.
 */
#include "forms/FormParameters.h"

#include <cmath>

namespace Zorvik {
namespace Consensus {

using boost::property_tree::ptree;

double ReadNumber(const ptree& leaf)
{
    const auto value = leaf.get_value<double>();
    if (!std::isfinite(value)) throw std::invalid_argument("not a finite number");
    return value;
}

void ReadArray(const ptree& node, size_t n, double* values)
{
    if (node.size() != n) throw std::invalid_argument("bad size (1D)");
    for (const auto& child : node)
        *values++ = ReadNumber(child.second);
}

void ReadMatrix(const ptree& node, size_t rows, size_t columns, double* values)
{
    if (node.size() != rows) throw std::invalid_argument("bad size (2D)");
    for (const auto& row : node) {
        ReadArray(row.second, columns, values);
        values += columns;
    }
}

void ReadBlocks(const ptree& root, const std::string& key, size_t blocks, size_t rows,
                size_t columns, double* values)
{
    const ptree& node = root.get_child(key);
    if (node.size() != blocks) throw std::invalid_argument("bad size (3D)");
    for (const auto& block : node) {
        ReadMatrix(block.second, rows, columns, values);
        values += rows * columns;
    }
}

void RequireNonNegative(const double* values, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        // Written as a negated >= so that NaN throws too.
        if (!(values[i] >= 0.0)) throw std::invalid_argument("negative probability");
    }
}

void RequireCounterWeight(double counterWeight)
{
    if (!(std::isfinite(counterWeight) && counterWeight > 0.0))
        throw std::invalid_argument("counter weight without a logarithm");
}

void SnrRanges::ReadPerChannel(const ptree& root)
{
    ReadMatrix(root.get_child("SnrRanges"), 4, 2, &Range[0][0]);
}

void SnrRanges::ReadShared(const ptree& root)
{
    ReadArray(root.get_child("SnrRanges"), 2, Range[0]);
    // Copies channel A's pair to C, G and T, so Clamped, Lowest and Highest see one shared range
    // on all four channels.
    for (size_t channel = 1; channel < 4; ++channel) {
        Range[channel][0] = Range[0][0];
        Range[channel][1] = Range[0][1];
    }
}

}  // namespace Consensus
}  // namespace Zorvik
