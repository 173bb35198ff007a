// libFuzzer target: two operands of the scene's arithmetic from the input
// bytes, every operation on them compared with the machine's x87 unit.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/X87Reference.h"

namespace {

// Ten bytes as the x87 stores them: the significand, then sign and exponent.
// The integer bit follows the exponent field, as in every value the
// arithmetic itself produces (no pseudo-denormals, unnormals or pseudo-NaNs).
Subunit7::Extended Operand(const uint8_t* bytes) {
    uint64_t significand = 0;
    uint16_t signExponent = 0;
    std::memcpy(&significand, bytes, 8);
    std::memcpy(&signExponent, bytes + 8, 2);
    constexpr uint64_t IntegerBit = uint64_t{1} << 63;
    if ((signExponent & 0x7FFF) == 0)
        significand &= ~IntegerBit;
    else
        significand |= IntegerBit;
    return Subunit7::Extended::FromBits(signExponent, significand);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
#ifdef LUMARIS_HAVE_X87
    uint8_t bytes[20] = {};
    std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
    const std::string difference = TestSupport::CompareWithHardware(Operand(bytes), Operand(bytes + 10));
    if (!difference.empty()) {
        std::fprintf(stderr, "Extended differs from the x87: %s\n", difference.c_str());
        std::abort();
    }
#else
    (void)data;
    (void)size;
#endif
    return 0;
}
