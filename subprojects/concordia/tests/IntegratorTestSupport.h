#ifndef CONCORDIA_TESTS_INTEGRATORTESTSUPPORT_H
#define CONCORDIA_TESTS_INTEGRATORTESTSUPPORT_H

// Reads for the integrator, polishing and quality-value tests: copies of a
// template placed on either strand, reads simulated from the Q3-D9 model,
// and an integrator whose likelihoods come from a script.

#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "EngineTestSupport.h"
#include "Integrator.h"
#include "Read.h"
#include "Sequence.h"

namespace concordia_test {

/// A Q3-D9 read of `bases` placed on [start, end) of the given strand; on
/// the reverse strand the bases are those of the reverse complement.
inline Zorvik::Data::MappedRead PlacedRead(const std::string& bases,
                                           Zorvik::Data::StrandType strand, size_t start,
                                           size_t end, bool pinStart, bool pinEnd,
                                           const std::string& name = "read1",
                                           const std::string& chemistry = "Q3-D9")
{
    Zorvik::Data::MappedRead read = MakeMappedRead(bases, chemistry, strand, name);
    read.TemplateStart = start;
    read.TemplateEnd = end;
    read.PinStart = pinStart;
    read.PinEnd = pinEnd;
    return read;
}

/// A read simulated by the Q3-D9 model from the whole of `truth`, on the
/// given strand (a reverse read is simulated from the reverse complement),
/// placed on the whole of a draft of `draftLength` bases.
inline Zorvik::Data::MappedRead SimulatedRead(std::minstd_rand0* engine, const std::string& truth,
                                              size_t draftLength, Zorvik::Data::StrandType strand,
                                              const std::string& name)
{
    const bool reverse = strand == Zorvik::Data::StrandType::REVERSE;
    const std::string source = reverse ? Zorvik::Consensus::ReverseComplement(truth) : truth;
    Zorvik::Data::Read read = Q3D9Model()->SimulateRead(engine, source, name).first;
    read.Model = "Q3-D9";
    return Zorvik::Data::MappedRead{read, strand, 0, draftLength, true, true};
}

/// `count` simulated reads of `truth`, alternating between the strands,
/// placed on a draft of `draftLength` bases.
inline std::vector<Zorvik::Data::MappedRead> SimulatedReads(unsigned seed, const std::string& truth,
                                                            size_t count, size_t draftLength)
{
    std::minstd_rand0 engine{seed};
    std::vector<Zorvik::Data::MappedRead> reads;
    for (size_t i = 0; i < count; ++i)
        reads.push_back(SimulatedRead(&engine, truth, draftLength,
                                      i % 2 == 0 ? Zorvik::Data::StrandType::FORWARD
                                                 : Zorvik::Data::StrandType::REVERSE,
                                      "sim/" + std::to_string(i)));
    return reads;
}

/// Random bases, the same for the same seed.
inline std::string RandomBases(unsigned seed, size_t length)
{
    std::minstd_rand0 engine{seed};
    std::string bases(length, 'A');
    for (auto& b : bases)
        b = "ACGT"[engine() % 4];
    return bases;
}

/// An integrator without reads whose log-likelihoods come from a script:
/// the current template scores `Base`, a mutation of it scores Base + the
/// gain scripted for (template, mutation), and -1 below Base otherwise. A
/// scripted `throws` entry throws InvalidEvaluatorException the first time
/// it is asked and then lowers every later score by `Dropped` (the read
/// that left the sums).
class ScriptedIntegrator : public Zorvik::Consensus::Integrator
{
public:
    explicit ScriptedIntegrator(const std::string& tpl)
        : Integrator{tpl, Zorvik::Consensus::IntegratorConfig{-3.4, 25.0}}
    {
    }

    double Base = -1000.0;
    double Dropped = 0.0;
    std::map<std::pair<std::string, std::string>, double> Gains;
    mutable std::map<std::pair<std::string, std::string>, bool> Throws;
    mutable int LLCalls = 0;

    void Script(const std::string& tpl, const Zorvik::Consensus::Mutation& m, double gain)
    {
        Gains[{tpl, m.ToString()}] = gain;
    }

    double LL() const override
    {
        ++LLCalls;
        return Base - dropped_;
    }

    double LL(const Zorvik::Consensus::Mutation& m) const override
    {
        const std::pair<std::string, std::string> key{*this, m.ToString()};
        const auto thrown = Throws.find(key);
        if (thrown != Throws.end() && !thrown->second) {
            thrown->second = true;
            dropped_ += Dropped;
            throw Zorvik::Exception::InvalidEvaluatorException{"negative inf in mutation testing: 'x'"};
        }
        const auto gain = Gains.find(key);
        return Base - dropped_ + (gain == Gains.end() ? -1.0 : gain->second);
    }

private:
    mutable double dropped_ = 0.0;
};

}  // namespace concordia_test

#endif  // CONCORDIA_TESTS_INTEGRATORTESTSUPPORT_H
