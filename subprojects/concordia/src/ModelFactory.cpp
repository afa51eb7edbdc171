#include "ModelFactory.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "ModelError.h"
#include "ModelFormFactory.h"
#include "ModelRegistry.h"
#include "logging/Logging.h"
#include "utility/BoundedText.h"

namespace Zorvik {
namespace Consensus {

namespace {

namespace fs = std::filesystem;

std::optional<std::string>& Override()
{
    static std::optional<std::string> name;
    return name;
}

/// The registry as the factory reads it: with the bundle loaded first.
const ModelRegistryMap& LoadedRegistry()
{
    ModelFactory::LoadBundleModels();
    return ModelRegistry();
}

/// Non-overlapping occurrences of "::", searching on after each hit.
size_t CountSeparators(const std::string& name)
{
    size_t count = 0;
    for (size_t at = name.find("::"); at != std::string::npos; at = name.find("::", at + 2))
        ++count;
    return count;
}

/// The first of the candidate texts that the registry holds.
std::optional<std::string> FirstHeld(const ModelRegistryMap& registry,
                                     const std::vector<std::string>& candidates)
{
    for (const auto& text : candidates) {
        if (registry.count(ModelName{text}) > 0) return text;
    }
    return std::nullopt;
}

const ModelOrigin originOrder[] = {ModelOrigin::FromFile, ModelOrigin::Bundled,
                                   ModelOrigin::Compiled};
const ModelForm formOrder[] = {ModelForm::PwSnr, ModelForm::PwSnrA, ModelForm::Snr,
                               ModelForm::Marginal};

/// A ".json" entry, by the text after the path's last '.' (case-sensitive).
bool HasModelExtension(const std::string& path)
{
    const size_t dot = path.rfind('.');
    return dot != std::string::npos && path.compare(dot, std::string::npos, ".json") == 0;
}

std::mutex& WalkMutex()
{
    static std::mutex mutex;
    return mutex;
}

}  // namespace

bool ModelFactory::Register(const ModelName& name, std::unique_ptr<ModelCreator>&& creator)
{
    // Registrations of different models may run on different threads (each
    // is guarded only by its own one-time initialisation).
    static std::mutex mutex;
    std::unique_ptr<ModelCreator> owned = std::move(creator);
    std::lock_guard<std::mutex> lock{mutex};
    return internal::ModelRegistryStorage().emplace(name, std::move(owned)).second;
}

std::optional<std::string> ModelFactory::Resolve(const std::string& name)
{
    const ModelRegistryMap& registry = LoadedRegistry();
    std::vector<std::string> candidates;
    switch (CountSeparators(name)) {
        case 2:
            candidates.push_back(name);
            break;
        case 1:
            for (ModelOrigin origin : originOrder)
                candidates.push_back(name + "::" + ModelOriginToString(origin));
            break;
        case 0:
            // The form order comes first: a compiled pulse-width model wins
            // over a bundled model of a form further down.
            for (ModelForm form : formOrder) {
                for (ModelOrigin origin : originOrder)
                    candidates.push_back(name + "::" + ModelFormToString(form) +
                                         "::" + ModelOriginToString(origin));
            }
            break;
        default:
            return std::nullopt;
    }
    return FirstHeld(registry, candidates);
}

std::unique_ptr<ModelConfig> ModelFactory::Create(const Data::MappedRead& read)
{
    return Create(read.Model, read.SignalToNoise);
}

std::unique_ptr<ModelConfig> ModelFactory::Create(const std::string& chemistry,
                                                  const Data::SNR& snr)
{
    const ModelRegistryMap& registry = LoadedRegistry();
    // The override was resolved when it was set.
    const std::optional<std::string> name = Override() ? Override() : Resolve(chemistry);
    if (name) {
        const auto found = registry.find(ModelName{*name});
        if (found != registry.end()) return found->second->Create(snr);
    }
    throw Exception::ChemistryNotFound{chemistry};
}

void ModelFactory::LoadBundleModels()
{
    // Loaded once, before any request reads the registry, so worker threads
    // never see a registry being filled. A failed load is not tried again
    // (the models it loaded before the failing file would make a second walk
    // fail anyway): every request rethrows its error. Nothing throws out of
    // call_once itself, whose exceptional path is not dependable everywhere.
    static std::once_flag once;
    static std::exception_ptr failure;
    std::call_once(once, [] {
        const char* value = std::getenv("VANT_CHEMISTRY_BUNDLE_DIR");
        if (value == nullptr || *value == '\0') return;
        const std::string bundle = value;
        try {
            if (!LoadModelDirectory(bundle + "/quill", ModelOrigin::Bundled, true).first)
                throw Exception::ModelError{"unable to load quill model updates from: " +
                                            Utility::QuotedPath(bundle)};
        } catch (...) {
            failure = std::current_exception();
        }
    });
    if (failure) std::rethrow_exception(failure);
}

std::set<std::string> ModelFactory::SupportedModels()
{
    std::set<std::string> names;
    for (const auto& entry : LoadedRegistry())
        names.insert(entry.first.ToString());
    return names;
}

std::set<std::string> ModelFactory::SupportedChemistries()
{
    std::set<std::string> chemistries;
    for (const auto& name : SupportedModels())
        chemistries.insert(name.substr(0, name.find(':')));
    return chemistries;
}

bool ModelFactory::OverrideModel(const std::string& name)
{
    const std::optional<std::string> resolved = Resolve(name);
    if (!resolved) return false;
    Override() = resolved;
    return true;
}

bool ModelFactory::ClearModelOverride()
{
    Override().reset();
    return true;
}

size_t ModelFactory::LoadModels(const std::string& path)
{
    static const ModelOrigin origin = ModelOriginFromString("FromFile");
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error) return 0;
    if (fs::is_directory(status)) {
        const auto loaded = LoadModelDirectory(path, origin, false);
        return loaded.first ? loaded.second : 0;
    }
    if (fs::is_regular_file(status)) return LoadModelFile(path, origin) ? 1 : 0;
    return 0;
}

bool ModelFactory::LoadModelFile(const std::string& path, ModelOrigin origin)
{
    std::error_code error;
    if (!fs::is_regular_file(path, error) || error) return false;
    return ModelFormFactory::LoadModelFromFile(path, origin);
}

std::pair<bool, size_t> ModelFactory::LoadModelDirectory(const std::string& folder,
                                                         ModelOrigin origin, bool strict)
{
    std::error_code error;
    if (!fs::is_directory(folder, error) || error) return {false, 0};
    // One walk at a time, from the listing to the last file.
    std::lock_guard<std::mutex> lock{WalkMutex()};

    // Sorted by name, so which file of a chemistry and form wins never
    // depends on the order in which the file system lists them.
    std::vector<std::string> names;
    fs::directory_iterator entry{folder, error};
    for (; !error && entry != fs::directory_iterator{}; entry.increment(error))
        names.push_back(entry->path().filename().string());
    if (error) return {false, 0};
    std::sort(names.begin(), names.end());

    size_t count = 0;
    for (const auto& name : names) {
        const std::string path = folder + "/" + name;
        if (!HasModelExtension(path)) continue;
        // A dangling link cannot be examined: it fails like a broken file.
        const fs::file_status status = fs::status(path, error);
        const bool examined = !error && fs::exists(status);
        if (examined && !fs::is_regular_file(status)) continue;
        if (examined && LoadModelFile(path, origin)) {
            ++count;
            continue;
        }
        if (strict) return {false, 0};
        ZV_LOG_WARN << "Skipping consensus model file that failed to load: "
                    << Utility::QuotedPath(path);
    }
    return {true, count};
}

}  // namespace Consensus
}  // namespace Zorvik
