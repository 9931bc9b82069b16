/* What musl's math sources need of <math.h>, for compiling them against glibc: glibc's own header
   declares internal names (__sin, __cos...) that musl gives other types. Single-precision float_t as on
   every SSE machine and in wasm. */
#ifndef FORMSHIFT_LIBM_MATH_H
#define FORMSHIFT_LIBM_MATH_H

typedef float float_t;
typedef double double_t;

#define NAN __builtin_nanf("")
#define INFINITY __builtin_inff()
#define HUGE_VALF INFINITY
#define HUGE_VAL ((double)INFINITY)
#define M_PI 3.14159265358979323846
#define M_PI_2 1.57079632679489661923

#define FP_NAN 0
#define FP_INFINITE 1
#define FP_ZERO 2
#define FP_SUBNORMAL 3
#define FP_NORMAL 4
#define fpclassify(x) __builtin_fpclassify(FP_NAN, FP_INFINITE, FP_NORMAL, FP_SUBNORMAL, FP_ZERO, x)
#define isnan(x) __builtin_isnan(x)
#define isinf(x) __builtin_isinf(x)
#define isfinite(x) __builtin_isfinite(x)
#define signbit(x) __builtin_signbit(x)

double fabs(double);
float fabsf(float);
double sqrt(double);
float sqrtf(float);
double floor(double);
double scalbn(double, int);
double atan(double);
float atanf(float);

#endif
