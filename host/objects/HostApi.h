#pragma once
// The host objects library builds with hidden visibility; what a host (and
// the tests) use from it keeps default visibility.
#define KQHOST_API __attribute__((visibility("default")))
