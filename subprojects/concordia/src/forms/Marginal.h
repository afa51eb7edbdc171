#ifndef CONCORDIA_FORMS_MARGINAL_H
#define CONCORDIA_FORMS_MARGINAL_H

namespace Zorvik {
namespace Consensus {
namespace Marginal {

/// Registers the form "Marginal" with the form factory; runs once per process.
void RegisterForm();

}  // namespace Marginal
}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_FORMS_MARGINAL_H
