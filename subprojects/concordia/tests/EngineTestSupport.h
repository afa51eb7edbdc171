#ifndef CONCORDIA_TESTS_ENGINETESTSUPPORT_H
#define CONCORDIA_TESTS_ENGINETESTSUPPORT_H

// Reads, models and mutation lists shared by the evaluator tests.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakeModel.h"
#include "ModelRegistry.h"
#include "Mutation.h"
#include "Read.h"
#include "Sequence.h"

namespace concordia_test {

inline std::unique_ptr<Zorvik::Consensus::ModelConfig> Q3D9Model()
{
    using namespace Zorvik::Consensus;
    return ModelRegistry()
        .at(ModelName{ModelOrigin::Compiled, ModelForm::Snr, "Q3-D9"})
        ->Create(Zorvik::Data::SNR{10, 7, 5, 12});
}

/// A compiled model of the registry, by chemistry and form.
struct CompiledModelCase
{
    std::string Chemistry;
    Zorvik::Consensus::ModelForm Form;

    std::unique_ptr<Zorvik::Consensus::ModelConfig> Create(
        const Zorvik::Data::SNR& snr = Zorvik::Data::SNR{10, 7, 5, 12}) const
    {
        using namespace Zorvik::Consensus;
        return ModelRegistry().at(ModelName{ModelOrigin::Compiled, Form, Chemistry})->Create(snr);
    }
};

/// One chemistry of each compiled model.
inline const std::vector<CompiledModelCase>& CompiledModels()
{
    using Zorvik::Consensus::ModelForm;
    static const std::vector<CompiledModelCase> models{
        {"Q3-D9", ModelForm::Snr},           {"T/Q5-D5/beta", ModelForm::Marginal},
        {"T/Q5-D5.1", ModelForm::PwSnrA},    {"T/Q5-D5.2", ModelForm::PwSnr},
        {"T/Q6-D6/5.0", ModelForm::PwSnr},
    };
    return models;
}

/// Pulse widths of 2 and 3 by turns: widths every compiled model emits
/// readily (T/Q6-D6/5.0 never emits an A or a G of width 1, and its
/// built-in tables make a C or a T of width 1 in a homopolymer nearly
/// impossible, which the band of the recursion then no longer follows
/// exactly).
inline std::vector<uint8_t> PulseWidthsFor(const std::string& bases)
{
    std::vector<uint8_t> widths;
    for (size_t i = 0; i < bases.size(); ++i)
        widths.push_back(static_cast<uint8_t>(2 + i % 2));
    return widths;
}

inline Zorvik::Data::MappedRead MakeMappedRead(
    const std::string& bases, const std::string& chemistry = "Q3-D9",
    Zorvik::Data::StrandType strand = Zorvik::Data::StrandType::FORWARD,
    const std::string& name = "read1")
{
    const std::vector<uint8_t> ipds(bases.size(), 1);
    return Zorvik::Data::MappedRead{
        Zorvik::Data::Read{name, bases, ipds, PulseWidthsFor(bases),
                           Zorvik::Data::SNR{10, 7, 5, 12}, chemistry},
        strand, 0, bases.size(), true, true};
}

/// Every substitution, insertion and deletion of one base at positions
/// [first, last] (insertions up to last + 1).
inline std::vector<Zorvik::Consensus::Mutation> SingleBaseMutations(size_t first, size_t last)
{
    using Zorvik::Consensus::Mutation;
    std::vector<Mutation> ms;
    for (size_t i = first; i <= last + 1; ++i) {
        for (char b : std::string{"ACGT"})
            ms.push_back(Mutation::Insertion(i, b));
        if (i == last + 1) break;
        ms.push_back(Mutation::Deletion(i, 1));
        for (char b : std::string{"ACGT"})
            ms.push_back(Mutation::Substitution(i, b));
    }
    return ms;
}

/// The mutation of a forward-strand template of length `length` as it
/// applies to the template's reverse complement.
inline Zorvik::Consensus::Mutation ToReverseStrand(const Zorvik::Consensus::Mutation& m,
                                                   size_t length)
{
    using Zorvik::Consensus::Mutation;
    using Zorvik::Consensus::MutationType;
    const std::string bases = Zorvik::Consensus::ReverseComplement(m.Bases);
    if (m.Type == MutationType::INSERTION) return Mutation::Insertion(length - m.Start, bases);
    if (m.Type == MutationType::DELETION) return Mutation::Deletion(length - m.End(), m.Length);
    return Mutation::Substitution(length - m.End(), bases);
}

/// Expects the model to refuse the template with std::invalid_argument and
/// the message.
inline void ExpectInvalidTemplate(const Zorvik::Consensus::ModelConfig& model,
                                  const std::string& tpl, const std::string& message)
{
    try {
        model.MakeTemplatePositions(tpl);
        ADD_FAILURE() << "no error for " << message;
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(message, e.what());
    }
}

}  // namespace concordia_test

#endif  // CONCORDIA_TESTS_ENGINETESTSUPPORT_H
