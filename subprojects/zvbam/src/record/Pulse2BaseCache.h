#ifndef ZVBAM_RECORD_PULSE2BASECACHE_H
#define ZVBAM_RECORD_PULSE2BASECACHE_H

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include <boost/dynamic_bitset.hpp>

namespace Zorvik {
namespace BAM {
namespace internal {

/// Which pulses of a record's "pc" tag are base calls: bit i is set when
/// pulse call i is an upper-case letter.
class Pulse2BaseCache
{
public:
    static constexpr size_t npos = boost::dynamic_bitset<>::npos;

    /// `generation` is the raw record's data generation the pulse calls
    /// were read at; the record rebuilds the cache when it no longer matches.
    Pulse2BaseCache(const std::string& pulseCalls, uint64_t generation);

    uint64_t Generation() const { return generation_; }
    size_t NumPulses() const { return data_.size(); }
    size_t NumBases() const { return data_.count(); }
    bool IsBasecall(size_t i) const { return data_.test(i); }
    size_t FindFirst() const { return data_.find_first(); }
    size_t FindNext(size_t pos) const { return data_.find_next(pos); }

    /// The elements at base-call pulses. The data must hold one element per
    /// pulse; anything else is a malformed record.
    template <typename T>
    T RemoveSquashedPulses(const T& pulseData, const std::string& label) const
    {
        if (pulseData.size() != data_.size())
            throw std::runtime_error{"malformed BAM record: tag " + label + " has " +
                                     std::to_string(pulseData.size()) +
                                     " values, but 'pc' holds " +
                                     std::to_string(data_.size()) + " pulses"};
        T result;
        result.reserve(data_.count());
        for (size_t i = data_.find_first(); i != npos; i = data_.find_next(i))
            result.push_back(pulseData[i]);
        return result;
    }

private:
    boost::dynamic_bitset<> data_;
    uint64_t generation_;
};

inline Pulse2BaseCache::Pulse2BaseCache(const std::string& pulseCalls, uint64_t generation)
    : data_(pulseCalls.size()), generation_{generation}
{
    for (size_t i = 0; i < pulseCalls.size(); ++i)
        if (pulseCalls[i] >= 'A' && pulseCalls[i] <= 'Z') data_.set(i);
}

}  // namespace internal
}  // namespace BAM
}  // namespace Zorvik

#endif
