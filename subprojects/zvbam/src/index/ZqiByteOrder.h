#ifndef ZVBAM_INDEX_ZQIBYTEORDER_H
#define ZVBAM_INDEX_ZQIBYTEORDER_H

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Zorvik {
namespace BAM {
namespace internal {

// .zqi files are little-endian whatever the host; only a big-endian host has
// to swap, so on the usual hosts these helpers compile to nothing.
constexpr bool HostIsBigEndian = (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__);

template <typename T>
void SwapBytes(T& value)
{
    static_assert(std::is_trivially_copyable<T>::value, "plain values only");
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T) / 2; ++i) {
        const unsigned char tmp = bytes[i];
        bytes[i] = bytes[sizeof(T) - 1 - i];
        bytes[sizeof(T) - 1 - i] = tmp;
    }
    std::memcpy(&value, bytes, sizeof(T));
}

template <typename T>
void ToLittleEndian(T* values, size_t count)
{
    if (HostIsBigEndian && sizeof(T) > 1) {
        for (size_t i = 0; i < count; ++i) SwapBytes(values[i]);
    }
}

}  // namespace internal
}  // namespace BAM
}  // namespace Zorvik

#endif
