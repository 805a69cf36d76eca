#pragma once
// The generation this copy of the runtime is built for: 9 for the current
// deliverable, 7 for the older one. Every difference between the two is
// decided on this one constant (if constexpr in code; #if KQ_GEN where a
// declaration itself is absent from the older build).
#ifndef KQ_GEN
#error "KQ_GEN must name the generation (9 current, 7 older)"
#endif

namespace kqr {

inline constexpr int kGeneration = KQ_GEN;
inline constexpr int kCurrentGeneration = 9;
inline constexpr bool kIsCurrentGeneration = kGeneration >= kCurrentGeneration;

} // namespace kqr
