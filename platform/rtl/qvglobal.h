#pragma once
// Export macros and small shared definitions of the qvuteis library.
//
// The library is built with hidden visibility: only what is marked here is
// exported. QVUTEIS_EXPORT marks the public API. QVUTEIS_TEST_EXPORT marks
// internal classes and functions that the autotests, benchmarks and fuzz
// targets reach; they are exported only from a build that has those
// (QVUTEIS_TEST_EXPORTS) and are not part of the installed API.

#define QVUTEIS_EXPORT __attribute__((visibility("default")))

#if defined(QVUTEIS_BUILDING) && !defined(QVUTEIS_TEST_EXPORTS)
#define QVUTEIS_TEST_EXPORT __attribute__((visibility("hidden")))
#else
#define QVUTEIS_TEST_EXPORT __attribute__((visibility("default")))
#endif
