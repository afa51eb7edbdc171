#ifndef CONCORDIA_SITECACHE_H
#define CONCORDIA_SITECACHE_H

#include <cstdint>
#include <string>
#include <vector>

#include "ModelConfig.h"
#include "TemplatePosition.h"

namespace Zorvik {
namespace Consensus {

/// The positions a template's model gives to the bases A, C, G and T: each
/// base followed by each next base, and each base alone. Every mutation test
/// of every read rebuilds a few sites from them, and the model never
/// changes, so they are asked of the model once and kept. Other letters
/// (ambiguity codes, lower case) are asked of the model every time. Errors
/// of the model are never kept: a letter it refuses is refused again.
class SiteCache
{
public:
    /// Entry 0 of the model's positions of the two letters.
    TemplatePosition Site(const ModelConfig& model, char base, char next);

    /// Appends the model's positions of the letters.
    void AppendPositions(const ModelConfig& model, const std::string& bases,
                         std::vector<TemplatePosition>* out);

private:
    /// A 0, C 1, G 2, T 3; -1 for any other letter.
    static int Index(char letter);

    TemplatePosition pairs_[16];
    TemplatePosition alone_[4];
    uint16_t pairsKnown_ = 0;
    uint8_t aloneKnown_ = 0;
};

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_SITECACHE_H
