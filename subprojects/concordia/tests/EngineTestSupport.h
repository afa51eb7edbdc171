#ifndef CONCORDIA_TESTS_ENGINETESTSUPPORT_H
#define CONCORDIA_TESTS_ENGINETESTSUPPORT_H

// Reads, models and mutation lists shared by the evaluator tests.

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EvaluatorImpl.h"
#include "FakeModel.h"
#include "ModelRegistry.h"
#include "Mutation.h"
#include "Read.h"
#include "Sequence.h"
#include "StateError.h"
#include "Template.h"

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

using ModelMaker = std::function<std::unique_ptr<Zorvik::Consensus::ModelConfig>()>;

/// The read's log-likelihood against a window built afresh (a full fill);
/// -infinity when the read is impossible there.
inline double FreshLL(const std::string& window, const ModelMaker& model, size_t start,
                      size_t end, bool pinStart, bool pinEnd, const Zorvik::Data::MappedRead& read)
{
    using namespace Zorvik::Consensus;
    try {
        EvaluatorImpl fresh{
            std::make_unique<Template>(window, model(), start, end, pinStart, pinEnd), read, 25.0};
        return fresh.LL();
    } catch (const Zorvik::Exception::AlphaBetaMismatch&) {
        return -std::numeric_limits<double>::infinity();
    }
}

inline void ExpectSameLL(double expected, double actual, const std::string& where)
{
    if (std::isinf(expected) || std::isinf(actual)) {
        EXPECT_EQ(expected, actual) << where;
        return;
    }
    EXPECT_NEAR(expected, actual, 1e-9 * std::abs(expected)) << where;
}

/// Every single-base mutation around a window scored through the extensions
/// and the link equals a full fill of the mutated window.
inline void CheckAllMutations(const ModelMaker& model, const std::string& window, size_t start,
                              bool pinned, const Zorvik::Data::MappedRead& read,
                              const std::string& label)
{
    using namespace Zorvik::Consensus;
    const size_t end = start + window.size();
    EvaluatorImpl impl{std::make_unique<Template>(window, model(), start, end, pinned, pinned),
                       read, 25.0};
    const double unchanged = impl.LL();
    ASSERT_TRUE(std::isfinite(unchanged)) << label;
    // Around an unpinned window; a pinned window is the whole strand.
    const size_t first = start > 0 ? start - 1 : 0;
    const size_t last = pinned ? end - 1 : end;
    for (const auto& m : SingleBaseMutations(first, last)) {
        const std::string where = label + " " + m.ToString();
        Template scratch{window, model(), start, end, pinned, pinned};
        try {
            scratch.ApplyMutation(m);
        } catch (const Zorvik::Exception::TemplateTooSmall&) {
            continue;
        }
        const double expected = FreshLL(scratch, model, scratch.Start(), scratch.End(), pinned,
                                        pinned, read);
        ExpectSameLL(expected, impl.LL(m), where);
        EXPECT_EQ(unchanged, impl.LL()) << where;  // the matrices stay
    }
}

/// CheckAllMutations on windows of each length cut from a fixed strand,
/// pinned at the strand's start and unpinned inside it, each with a read of
/// the window's bases and a noisy one (a base changed, one inserted);
/// makeRead maps bases to the read.
inline void CheckMutationsOverWindows(
    const ModelMaker& model, const std::string& label, const std::vector<size_t>& lengths,
    const std::function<Zorvik::Data::MappedRead(const std::string&)>& makeRead)
{
    const std::string strand = "GATTACAGCCGTAGGATCAATCGGTACCATGACTTGCAAG";
    for (size_t length : lengths) {
        for (bool pinned : {true, false}) {
            const size_t start = pinned ? 0 : 5;
            const std::string window = strand.substr(start, length);
            std::string noisy = window;
            if (length >= 4) {
                noisy[length / 2] = noisy[length / 2] == 'A' ? 'C' : 'A';
                noisy.insert(length / 3, "T");
            }
            const std::string where = label + " length " + std::to_string(length) +
                                      (pinned ? " pinned" : " unpinned");
            CheckAllMutations(model, window, start, pinned, makeRead(window), where + " exact");
            CheckAllMutations(model, window, start, pinned, makeRead(noisy), where + " noisy");
        }
    }
}

}  // namespace concordia_test

#endif  // CONCORDIA_TESTS_ENGINETESTSUPPORT_H
