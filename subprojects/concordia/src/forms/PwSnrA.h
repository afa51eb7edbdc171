#ifndef CONCORDIA_FORMS_PWSNRA_H
#define CONCORDIA_FORMS_PWSNRA_H

namespace Zorvik {
namespace Consensus {
namespace PwSnrA {

/// Registers the form "PwSnrA" with the form factory; runs once per process.
void RegisterForm();

}  // namespace PwSnrA
}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_FORMS_PWSNRA_H
