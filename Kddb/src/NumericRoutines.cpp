// Small numeric routines: the foot of a perpendicular, Gauss-Legendre quadrature, angle
// reduction and the 6-byte real wrappers.
#include "ArcInternal.h"
#include "kddb/Geometry.h"
#include "kddb/Kddb.h"
#include "kddb/Vertex.h"

#include <cmath>

using namespace kddb;

// Computes small geometric and numeric results, handed back as return values or through pointers.
// The routines share no state and do not call one another, so their order of use is free. When a
// required pointer is null, those with a result return zero and the others write nothing. The
// 6-byte real pair leaves the conversion itself to RealToDouble and DoubleToReal.
KDDB_API void Perpendicular(const Vertex* point, const Vertex* a, const Vertex* b, double* t, Vertex* foot) {
    if (!point || !a || !b) {
        return;
    }
    double dx = b->x - a->x;
    double dy = b->y - a->y;
    double lengthSquared = dx * dx + dy * dy;
    // k is 0 at a and 1 at b and is not clamped: a (0, 0), b (4, 0) and point (6, 3) give 24 / 16
    // = 1.5 and a foot at (6, 0). Coinciding ends take 1, which avoids a division by zero and puts
    // the foot on a.
    double k = lengthSquared == 0.0 ? 1.0 : ((point->x - a->x) * dx + (point->y - a->y) * dy) / lengthSquared;
    if (t) {
        *t = k;
    }
    if (foot) {
        VertexSet(foot, a->x + k * dx, a->y + k * dy, a->z);
    }
}

KDDB_API double Integral6(KddbIntegrand function, void* context, const double* a, const double* b) {
    static constexpr double kNodes[3] = {0.238619186083197, 0.661209386466265, 0.932469514203152};
    static constexpr double kWeights[3] = {0.467913934572691, 0.360761573048138, 0.17132449237917};
    if (!function || !a || !b) {
        return 0.0;
    }
    double h = (*b - *a) / 2.0;
    double m = (*b + *a) / 2.0;
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) {
        // The nodes are used as mirrored pairs about the middle m, so three weights serve six
        // samples.
        double low = m - h * kNodes[i];
        double high = m + h * kNodes[i];
        double fLow = function(context, &low);
        double fHigh = function(context, &high);
        sum += kWeights[i] * (fLow + fHigh);
    }
    return sum * h;
}

KDDB_API double NumericPositiveAngle(double* angle) {
    if (!angle) {
        return 0.0;
    }
    double a = *angle;
    if (!std::isfinite(a)) {
        a = 0.0;
    } else if (a < 0.0) {
        // The result of adding whole turns while negative: [0, 2 pi).
        a = std::fmod(a, kTwoPi);
        // -pi / 2 becomes 3 pi / 2; whole negative turns leave a zero, which is not below zero,
        // and give 0.
        a = a < 0.0 ? a + kTwoPi : 0.0;
    } else if (a > kTwoPi) {
        // The result of taking whole turns off while above 2 pi: (0, 2 pi].
        a = std::fmod(a, kTwoPi);
        if (a == 0.0) {
            a = kTwoPi;
        }
    }
    *angle = a;
    return a;
}

KDDB_API void Numeric6to8(const unsigned char* real6, double* value) {
    if (real6 && value) {
        *value = *RealToDouble(real6);
    }
}

KDDB_API int32_t Numeric8to6(const double* value, unsigned char* real6) {
    if (!value || !real6) {
        return 0;
    }
    return DoubleToReal(value, real6);
}
