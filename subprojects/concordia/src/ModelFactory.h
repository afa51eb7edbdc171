#ifndef CONCORDIA_MODELFACTORY_H
#define CONCORDIA_MODELFACTORY_H

#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "ModelConfig.h"
#include "ModelCreator.h"
#include "ModelName.h"
#include "Read.h"
#include "SNR.h"

namespace Zorvik {
namespace Consensus {

/// The process-wide model factory: resolves the chemistry a read carries to
/// a registered model and builds that model for the read. Static operations
/// only.
///
/// The chemistry bundle named by VANT_CHEMISTRY_BUNDLE_DIR is loaded once per
/// process, before the factory first reads the registry; from then on the
/// registry is only read, so worker threads may call Create concurrently.
/// LoadModels and OverrideModel change what Create answers: call them before
/// any thread requests models.
class ModelFactory
{
public:
    ModelFactory() = delete;

    /// Hands the creator to the registry under the name: true when
    /// registered; false when the name was taken, in which case the creator
    /// is destroyed. The argument is left empty either way.
    static bool Register(const ModelName& name, std::unique_ptr<ModelCreator>&& creator);

    /// The text form of the registered model that a request names: a full
    /// name as it stands; "chemistry::form" by origin FromFile, Bundled,
    /// Compiled; a chemistry alone by form PwSnr, PwSnrA, Snr, Marginal and
    /// within each form by that origin order. None when nothing matches or
    /// the text holds three or more "::". A bad form or origin throws
    /// ModelNamingError.
    static std::optional<std::string> Resolve(const std::string& name);

    /// A new model for the read's chemistry and signal-to-noise ratios.
    static std::unique_ptr<ModelConfig> Create(const Data::MappedRead& read);
    /// A new model of the chemistry (or the override) for the ratios; throws
    /// ChemistryNotFound, or the ModelError of a bundle that fails to load.
    static std::unique_ptr<ModelConfig> Create(const std::string& chemistry, const Data::SNR& snr);

    /// Loads the bundle's "quill" folder (strictly, origin Bundled) when
    /// VANT_CHEMISTRY_BUNDLE_DIR is set and not empty; the variable is read
    /// once, at the first call, and the bundle loaded at most once. A bundle
    /// that fails makes this call and every later one throw ModelError
    /// "unable to load quill model updates from: " + the variable's value.
    static void LoadBundleModels();

    /// The text forms of every registered model, and their chemistries.
    static std::set<std::string> SupportedModels();
    static std::set<std::string> SupportedChemistries();

    /// From now on Create builds the model that `name` resolves to, whatever
    /// chemistry is asked for; false, keeping the override, when it resolves
    /// to nothing.
    static bool OverrideModel(const std::string& name);
    static bool ClearModelOverride();

    /// Loads a model file, or the ".json" files of a folder (a failing file
    /// is skipped with a warning), with origin FromFile; the number loaded.
    static size_t LoadModels(const std::string& path);

    /// Loads the file when it is a regular file (links followed).
    static bool LoadModelFile(const std::string& path, ModelOrigin origin);

    /// Loads the ".json" files of the folder in the order of their names.
    /// A file that fails (or cannot be examined) makes a strict walk return
    /// (false, 0), keeping what it loaded before; a walk that is not strict
    /// skips it with a warning naming it. (false, 0) for a folder that is
    /// missing, not a folder or not listable; else (true, files loaded).
    /// Walks never overlap.
    static std::pair<bool, size_t> LoadModelDirectory(const std::string& folder,
                                                      ModelOrigin origin, bool strict);
};

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_MODELFACTORY_H
