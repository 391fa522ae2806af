#pragma once
// Export macro and small shared definitions of the qvuteis library.

#if defined(QVUTEIS_BUILDING)
#define QVUTEIS_EXPORT __attribute__((visibility("default")))
#else
#define QVUTEIS_EXPORT __attribute__((visibility("default")))
#endif
