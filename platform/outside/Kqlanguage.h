#pragma once
// Kqlanguage: GB (code page 936) <-> Big5 (code page 950) conversion with
// the character mapping between simplified and traditional Chinese.
// Loaded by name ("Kqlanguage.dll" is Kqlanguage.so); callers look the
// procedures up by name and use the typedefs below.
//
// Mapping: GB bytes -> UTF-16 (Windows table 936) -> OpenCC "s2tw" -> Big5
// bytes (Windows table 950); back with "tw2s". Characters only, never
// vocabulary ("s2twp" would rewrite account names and key values). A
// character the target code page lacks becomes '?'; an invalid byte
// sequence in the source becomes '?' too. Neither direction is a round
// trip (着作 -> 著作 -> 著作). NUL bytes are kept where they stand.
//
// Buffer ownership: the library never hands out memory of its own. It asks
// the caller for exactly one buffer of the result's size through `alloc`,
// writes the result into it and keeps no reference; the buffer is the
// caller's (its own string memory). Thread-safe; the mapping tables are
// opened once per direction, on first use: the dictionaries packed beside
// the library ("s2tw.kqdict", "tw2s.kqdict") while they match the installed
// OpenCC files, OpenCC's own files otherwise, with the same results.
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Answers a writable buffer of exactly `size` bytes owned by the caller,
// or NULL to refuse. `size` may be 0 (an empty result); a non-NULL answer
// is then never written.
typedef char* (*KqlAllocFn)(void* context, size_t size);

// "GBtoBIG5" and "BIG5toGB": converts `length` bytes of `source` (NULL only
// with length 0). Answers 1 when the result was written into the buffer
// alloc gave; 0 when the mapping tables cannot be opened or alloc refused,
// and then nothing was written.
typedef int (*KqlConvertFn)(const char* source, size_t length, KqlAllocFn alloc, void* context);

// "GetBIG5Data" and "GetGBData": the name of the mapping configuration the
// direction uses ("s2tw" towards Big5, "tw2s" towards GB), NUL-terminated
// and cut to `size` bytes in `buffer` (nothing written when size is 0).
// Answers the full length without the NUL.
typedef size_t (*KqlDataFn)(char* buffer, size_t size);

// "SaveOrder": the mapping is fixed, so there is no user order to keep;
// answers 0 (nothing saved).
typedef int (*KqlSaveOrderFn)(void);

#ifdef __cplusplus
}
#endif
