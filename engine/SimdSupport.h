#pragma once

// SSE2 is part of every x86-64 processor; elsewhere the plain code paths are used.
#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
 #define LORVEX_SSE2 1
 #include <emmintrin.h>
#else
 #define LORVEX_SSE2 0
#endif
