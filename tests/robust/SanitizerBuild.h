// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// The generated files of the huge-file tests: the largest file Zelk reads, or
// an eighth of it under AddressSanitizer. There every line parsed costs about
// sixty times as much, and the same shapes of content at half a megabyte find
// the same memory faults; the full size shows the time bound in the normal
// build.
#if defined(__SANITIZE_ADDRESS__)
#define ZELK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELK_ADDRESS_SANITIZER 1
#endif
#endif

namespace SanitizerBuild {

#ifdef ZELK_ADDRESS_SANITIZER
inline constexpr qsizetype sizeDivisor = 8;
#else
inline constexpr qsizetype sizeDivisor = 1;
#endif

} // namespace SanitizerBuild
