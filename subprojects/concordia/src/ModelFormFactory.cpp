#include "ModelFormFactory.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <map>
#include <memory>
#include <utility>

#include <boost/property_tree/json_parser.hpp>

#include "ModelError.h"
#include "ModelFactory.h"
#include "utility/NestingCheckedText.h"

namespace Zorvik {
namespace Consensus {

namespace {

namespace pt = boost::property_tree;

/// Reads the model file into a property tree; false for a file that cannot
/// be opened. Text the JSON reader cannot parse, a file nested too deep to
/// be read safely among it, throws the reader's error.
bool ReadModelTree(const std::string& path, pt::ptree& tree)
{
    std::ifstream file{path, std::ios::binary};
    if (!file) return false;
    Utility::NestingCheckedText text{*file.rdbuf()};
    std::istream json{&text};
    pt::read_json(json, tree);
    return !text.NestsTooDeep();
}

std::map<ModelForm, ModelFormCreator*>& Forms()
{
    static std::map<ModelForm, ModelFormCreator*> forms;
    return forms;
}

/// Whether the text is one number, blanks aside, that is infinite or NaN
/// ("nan", "inf", or a magnitude beyond the range of a double).
bool IsNonFiniteNumber(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    if (end == begin) return false;
    while (*end != '\0' && std::isspace(static_cast<unsigned char>(*end)))
        ++end;
    return *end == '\0' && !std::isfinite(value);
}

bool HoldsNonFiniteNumber(const pt::ptree& node)
{
    if (node.empty()) return IsNonFiniteNumber(node.data());
    for (const auto& child : node) {
        if (HoldsNonFiniteNumber(child.second)) return true;
    }
    return false;
}

/// A parameter that is not finite would turn every likelihood of the model
/// into NaN or infinity, so such a file is refused like a malformed one. The
/// three common keys are texts and are not looked at.
bool HoldsNonFiniteParameter(const pt::ptree& root)
{
    for (const auto& child : root) {
        if (child.first == "ConsensusModelVersion" || child.first == "ChemistryName" ||
            child.first == "ModelForm")
            continue;
        if (HoldsNonFiniteNumber(child.second)) return true;
    }
    return false;
}

}  // namespace

bool ModelFormFactory::Register(ModelForm form, ModelFormCreator* creator)
{
    return Forms().emplace(form, creator).second;
}

bool ModelFormFactory::LoadModelFromFile(const std::string& path, ModelOrigin origin)
{
    try {
        pt::ptree tree;
        if (!ReadModelTree(path, tree)) return false;
        if (tree.get<std::string>("ConsensusModelVersion") != "3.0.0") return false;
        const std::string chemistry = tree.get<std::string>("ChemistryName");
        const ModelForm form = ModelFormFromString(tree.get<std::string>("ModelForm"));
        const auto found = Forms().find(form);
        if (found == Forms().end() || found->second == nullptr) return false;
        if (HoldsNonFiniteParameter(tree)) return false;
        std::unique_ptr<ModelCreator> creator = found->second->LoadCreator(tree);
        // A form that builds nothing must not leave an empty creator behind
        // for the factory to call.
        if (!creator) return false;
        return ModelFactory::Register(ModelName{origin, form, chemistry}, std::move(creator));
    } catch (const pt::ptree_error&) {
        return false;
    } catch (const Exception::ModelNamingError&) {
        return false;
    } catch (const Exception::ModelError&) {
        return false;
    }
}

}  // namespace Consensus
}  // namespace Zorvik
