#ifndef CONCORDIA_FORMS_PWSNR_H
#define CONCORDIA_FORMS_PWSNR_H

namespace Zorvik {
namespace Consensus {
namespace PwSnr {

/// Registers the form "PwSnr" with the form factory; runs once per process.
void RegisterForm();

}  // namespace PwSnr
}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_FORMS_PWSNR_H
