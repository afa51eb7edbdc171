/*
 * Checks how model names are written, parsed and ordered, how the model factory treats a second
 * creator for a name it already holds, and what text the model and naming errors carry. Bad name
 * text raises ModelNamingError, which must stay apart from ModelError. Every message quotes names
 * with their control bytes spelt out as escapes.
 */
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ModelError.h"
#include "ModelFactory.h"
#include "ModelName.h"
#include "ModelRegistry.h"

using namespace Zorvik::Consensus;

TEST(ModelNameTest, TextFormsRoundTrip)
{
    // Only "::" splits the fields, so the chemistry may hold '/', '-' and '.', and the text reads
    // chemistry, then form, then origin.
    const ModelName name{ModelOrigin::Compiled, ModelForm::PwSnr, "T/Q5-D5.2"};
    EXPECT_EQ("T/Q5-D5.2::PwSnr::Compiled", name.ToString());
    const ModelName parsed{name.ToString()};
    EXPECT_EQ(ModelOrigin::Compiled, parsed.Origin);
    EXPECT_EQ(ModelForm::PwSnr, parsed.Form);
    EXPECT_EQ("T/Q5-D5.2", parsed.Chemistry);
    // An empty field before the first "::" parses as an empty chemistry rather than failing.
    EXPECT_EQ("", ModelName{"::Snr::Bundled"}.Chemistry);
    for (auto form : {ModelForm::Marginal, ModelForm::Snr, ModelForm::PwSnrA, ModelForm::PwSnr})
        EXPECT_EQ(form, ModelFormFromString(ModelFormToString(form)));
    for (auto origin : {ModelOrigin::Compiled, ModelOrigin::Bundled, ModelOrigin::FromFile})
        EXPECT_EQ(origin, ModelOriginFromString(ModelOriginToString(origin)));
    EXPECT_THROW(ModelFormToString(static_cast<ModelForm>(9)), std::runtime_error);
    EXPECT_THROW(ModelOriginToString(static_cast<ModelOrigin>(9)), std::runtime_error);
}

TEST(ModelNameTest, MalformedTextsAreNamingErrors)
{
    struct Case
    {
        std::string Text;
        std::string Message;
    };
    // Form names are case-sensitive. The origin takes everything after the second "::", so a
    // fourth field lands inside the origin text. Fewer than three fields fail as a whole name.
    const std::vector<Case> cases{
        {"T/Q5-D5.2::pwsnr::Compiled", "invalid model form: pwsnr"},
        {"T/Q5-D5.2::PwSnr::Shipped", "invalid model origin: Shipped"},
        {"T/Q5-D5.2::PwSnr::Compiled::x", "invalid model origin: Compiled::x"},
        {"T/Q5-D5.2::PwSnr", "invalid model name: T/Q5-D5.2::PwSnr"},
        {"T/Q5-D5.2", "invalid model name: T/Q5-D5.2"},
    };
    for (const auto& c : cases) {
        // Handlers are tried in order, so a naming error derived from ModelError would be caught
        // by the first one and fail. FAIL returns from the test, which ends the loop at the first
        // bad case.
        try {
            ModelName{c.Text};
            FAIL() << c.Text;
        } catch (const Zorvik::Exception::ModelError&) {
            FAIL() << "a naming error is not a model error";
        } catch (const Zorvik::Exception::ModelNamingError& e) {
            EXPECT_EQ(c.Message, e.what());
        }
    }
}

TEST(ModelNameTest, OrderIsChemistryThenFormThenOrigin)
{
    const ModelName a{ModelOrigin::FromFile, ModelForm::PwSnr, "Q3"};
    const ModelName b{ModelOrigin::Compiled, ModelForm::Marginal, "Q3-D9"};
    const ModelName c{ModelOrigin::Compiled, ModelForm::Snr, "Q3-D9"};
    const ModelName d{ModelOrigin::Bundled, ModelForm::Snr, "Q3-D9"};
    // Chemistry decides first: "Q3" is a prefix of "Q3-D9", so it sorts before it whatever the
    // form and origin. Within a chemistry, Marginal precedes Snr, and then Compiled precedes
    // Bundled.
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b < c);
    EXPECT_TRUE(c < d);
    EXPECT_FALSE(d < c);
}

namespace {

// Counts its own destruction through the pointer, so the test can see when the factory disposes of
// a creator.
struct CountingCreator : ModelCreator
{
    explicit CountingCreator(int* destroyed) : Destroyed{destroyed} {}
    ~CountingCreator() override { ++*Destroyed; }
    std::unique_ptr<ModelConfig> Create(const Zorvik::Data::SNR&) const override { return nullptr; }
    int* Destroyed;
};

}  // namespace

TEST(ModelNameTest, RegisterKeepsTheFirstCreator)
{
    int destroyed = 0;
    const ModelName name{ModelOrigin::FromFile, ModelForm::Marginal, "registry-test-chemistry"};
    std::unique_ptr<ModelCreator> first = std::make_unique<CountingCreator>(&destroyed);
    // This raw pointer is taken before the move, so identity can still be compared once the
    // factory owns the object.
    const ModelCreator* kept = first.get();
    EXPECT_TRUE(ModelFactory::Register(name, std::move(first)));
    EXPECT_EQ(nullptr, first);
    std::unique_ptr<ModelCreator> second = std::make_unique<CountingCreator>(&destroyed);
    // Register takes ownership even when it refuses. It returns false, and the creator is
    // destroyed at once (one destruction), while the registry still maps the name to the first
    // object's address.
    EXPECT_FALSE(ModelFactory::Register(name, std::move(second)));
    EXPECT_EQ(nullptr, second);
    EXPECT_EQ(1, destroyed);
    EXPECT_EQ(kept, ModelRegistry().at(name).get());
}

TEST(ModelNameTest, ModelErrorMessages)
{
    EXPECT_STREQ("chemistry not found: 'X'", Zorvik::Exception::ChemistryNotFound{"X"}.what());
    EXPECT_STREQ("duplicate model: 'Q3-D9'", Zorvik::Exception::DuplicateModel{"Q3-D9"}.what());
    // Bound to the base class, what() still gives the derived message; an empty name quotes as ''.
    const Zorvik::Exception::ModelError& base = Zorvik::Exception::ChemistryNotFound{""};
    EXPECT_STREQ("chemistry not found: ''", base.what());
}

// Chemistry and model names come from the reads' headers and from model
// files; a message quotes them with their control bytes spelt out.
TEST(ModelNameTest, MessagesSpellOutTheControlBytesOfNames)
{
    // A newline is written as backslash and 'n' and a carriage return in hex, so a quoted name
    // stays on one line.
    EXPECT_STREQ("chemistry not found: 'X\\n>|> FORGED'",
                 Zorvik::Exception::ChemistryNotFound{"X\n>|> FORGED"}.what());
    EXPECT_STREQ("duplicate model: 'Q3-D9\\x0d'",
                 Zorvik::Exception::DuplicateModel{"Q3-D9\r"}.what());
    const std::vector<std::pair<std::string, std::string>> cases{
        {"T::PwSnr\n::Compiled", "invalid model form: PwSnr\\n"},
        {"T::PwSnr::Compiled\n>|> FORGED", "invalid model origin: Compiled\\n>|> FORGED"},
        {"T\n>|> FORGED", "invalid model name: T\\n>|> FORGED"},
    };
    for (const auto& c : cases) {
        try {
            ModelName{c.first};
            // ADD_FAILURE, unlike FAIL, lets the loop go on to the next case.
            ADD_FAILURE() << c.second;
        } catch (const Zorvik::Exception::ModelNamingError& e) {
            EXPECT_EQ(c.second, e.what());
        }
    }
}
