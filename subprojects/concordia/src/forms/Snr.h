#ifndef CONCORDIA_FORMS_SNR_H
#define CONCORDIA_FORMS_SNR_H

namespace Zorvik {
namespace Consensus {
namespace Snr {

/// Registers the form "Snr" with the form factory; runs once per process.
void RegisterForm();

}  // namespace Snr
}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_FORMS_SNR_H
