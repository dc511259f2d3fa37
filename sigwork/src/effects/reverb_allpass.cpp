#include "sigwork/effects/reverb_allpass.hpp"

namespace sigwork {

ReverbAllpass::ReverbAllpass(std::uint32_t delay, float coefficient)
    : line_(delay), coefficient_(coefficient) {}

}  // namespace sigwork
