/*
 * Memoizes the model's template positions for the 16 ordered pairs and the 4 single letters of A,
 * C, G and T. One bit per slot marks which slots are filled, and letters outside those four bypass
 * the cache.
 */
#include "SiteCache.h"

namespace Zorvik {
namespace Consensus {

int SiteCache::Index(char letter)
{
    switch (letter) {
        case 'A':
            return 0;
        case 'C':
            return 1;
        case 'G':
            return 2;
        case 'T':
            return 3;
        default:
            return -1;
    }
}

TemplatePosition SiteCache::Site(const ModelConfig& model, char base, char next)
{
    const int a = Index(base);
    const int b = Index(next);
    if (a < 0 || b < 0) return model.MakeTemplatePositions(std::string{base, next}).front();
    // For example, base 'G' followed by 'T' gives slot 4 × 2 + 3 = 11.
    const int slot = 4 * a + b;
    if (!(pairsKnown_ & (1u << slot))) {
        pairs_[slot] = model.MakeTemplatePositions(std::string{base, next}).front();
        // The bit is set only after the model returns, so a call that throws leaves the slot
        // unknown.
        pairsKnown_ = static_cast<uint16_t>(pairsKnown_ | (1u << slot));
    }
    return pairs_[slot];
}

void SiteCache::AppendPositions(const ModelConfig& model, const std::string& bases,
                                std::vector<TemplatePosition>* out)
{
    // Only single-letter strings are cached; longer ones always go to the model.
    const int a = bases.size() == 1 ? Index(bases[0]) : -1;
    if (a >= 0 && (aloneKnown_ & (1u << a))) {
        out->push_back(alone_[a]);
        return;
    }
    const auto positions = model.MakeTemplatePositions(bases);
    // Kept only in the usual shape of one position per letter.
    if (a >= 0 && positions.size() == 1) {
        alone_[a] = positions.front();
        aloneKnown_ = static_cast<uint8_t>(aloneKnown_ | (1u << a));
    }
    out->insert(out->end(), positions.begin(), positions.end());
}

}  // namespace Consensus
}  // namespace Zorvik
