#pragma once
// Export macros and small shared definitions of the qvuteis library.
//
// QVUTEIS_EXPORT marks the public API. QVUTEIS_TEST_EXPORT marks internal
// classes and functions that the autotests reach; they are not part of the
// installed API.

#if defined(QVUTEIS_BUILDING)
#define QVUTEIS_EXPORT __attribute__((visibility("default")))
#else
#define QVUTEIS_EXPORT __attribute__((visibility("default")))
#endif

#define QVUTEIS_TEST_EXPORT __attribute__((visibility("default")))
