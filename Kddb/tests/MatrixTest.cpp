/*
 * Checks the 4x4 matrix builders by sending points through the matrices they make, and the
 * functions that classify a matrix as identity, rotated or uniformly scaled. Builders return a new
 * matrix that the caller must dispose of, so the tests hold results in MatrixPtr and compare the
 * pool's count to find any that were left over. Small helpers make points and matrices with chosen
 * elements. The memory tests make a chosen allocation fail and expect null with nothing kept.
 */
#include "kddb/Matrix.h"
#include "GeometryInternal.h"
#include "Memory.h"
#include "Records.h"
#include "kddb/Kddb.h"
#include "kddb/Vertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <utility>

namespace {

constexpr double kPi = std::numbers::pi;

Vertex Point(double x, double y, double z) {
    Vertex v{};
    v.x = x;
    v.y = y;
    v.z = z;
    v.flags = VF_DEFAULT;
    return v;
}

// MatrixDispose wants the address of the handle so that it can clear it; here it clears the
// deleter's own parameter.
struct MatrixDeleter {
    void operator()(Matrix* m) const { MatrixDispose(&m); }
};
using MatrixPtr = std::unique_ptr<Matrix, MatrixDeleter>;

MatrixPtr Own(Matrix* m) {
    return MatrixPtr(m);
}

// The point is taken by value, so the caller's input stays as it was and can be used again.
Vertex Apply(const Matrix* m, Vertex p) {
    VertexTransform(&p, m);
    return p;
}

// Starts from the identity and replaces single elements. The index counts row by row: 12 is
// m[3][0], the x translation, and 3 is m[0][3].
Matrix Elements(std::initializer_list<std::pair<int, double>> changes) {
    Matrix m{};
    for (int i = 0; i < 4; ++i) {
        m.m[i][i] = 1.0;
    }
    for (auto [index, value] : changes) {
        m.m[index / 4][index % 4] = value;
    }
    return m;
}

} // namespace

// Builders compose in the order "the given matrix, then the new operation"; points are checked
// against values worked out by hand. Where exact is set the coordinates must match bit for bit.
TEST(MatrixTest, BuildersMapPointsAsWorkedOutByHand) {
    Vertex origin = Point(0, 0, 0);
    Vertex centre = Point(1, 1, 0);
    // Turning about the centre (1, 1) takes (2, 1), which is (1, 0) from the centre, to (0, 1)
    // from it, that is (1, 2). Stretching by 2 about the same centre takes (2, 2) to (3, 3).
    Vertex twice = Point(2, 2, 2);
    Vertex stretch = Point(2, 2, 1);
    Vertex right = Point(1, 0, 0);
    struct Case {
        const char* name;
        std::function<Matrix*()> build;
        Vertex in;
        Vertex out;
        bool exact;
    } cases[] = {
        {"quarter turn", [] { return MatrixRotateZ(nullptr, kPi / 2, nullptr); }, Point(1, 0, 0),
         Point(std::cos(kPi / 2), 1, 0), true},
        {"half turn", [] { return MatrixRotateZ(nullptr, kPi, nullptr); }, Point(1, 0, 0),
         Point(-1, std::sin(kPi), 0), true},
        {"minus quarter turn", [] { return MatrixRotateZ(nullptr, -kPi / 2, nullptr); }, Point(1, 0, 0),
         Point(std::cos(kPi / 2), -1, 0), true},
        {"turn about centre keeps it", [&] { return MatrixRotateZ(nullptr, kPi / 2, &centre); },
         Point(1, 1, 0), Point(1, 1, 0), false},
        {"turn about centre", [&] { return MatrixRotateZ(nullptr, kPi / 2, &centre); }, Point(2, 1, 0),
         Point(1, 2, 0), false},
        {"x axis", [] { return MatrixRotateX(nullptr, kPi / 2, nullptr); }, Point(0, 1, 0), Point(0, 0, 1),
         false},
        {"y axis", [] { return MatrixRotateY(nullptr, kPi / 2, nullptr); }, Point(1, 0, 0), Point(0, 0, -1),
         false},
        {"other letters mean x", [] { return MatrixRotate(nullptr, 'q', kPi / 2, nullptr); }, Point(0, 1, 0),
         Point(0, 0, 1), false},
        {"lower-case z", [] { return MatrixRotate(nullptr, 'z', kPi / 2, nullptr); }, Point(1, 0, 0),
         Point(0, 1, 0), false},
        {"scale about centre", [&] { return MatrixScale(nullptr, &stretch, &centre); }, Point(2, 2, 0),
         Point(3, 3, 0), true},
        {"offset after scale",
         [&] {
             // Scale first, then move: 1 * 2 + 1 = 3. The inner matrix is only read by the
             // builder, so its owner must free it when the lambda returns.
             auto scale = Own(MatrixScale(nullptr, &twice, nullptr));
             return MatrixOffset(scale.get(), &right);
         },
         Point(1, 0, 0), Point(3, 0, 0), true},
        {"scale after offset",
         [&] {
             // The other order gives (1 + 1) * 2 = 4, which tells the two ways of composing apart.
             auto offset = Own(MatrixOffset(nullptr, &right));
             return MatrixScale(offset.get(), &twice, nullptr);
         },
         Point(1, 0, 0), Point(4, 0, 0), true},
        {"turn after offset",
         [&] {
             // The move gives (2, 0), and the quarter turn about the origin then takes it to (0,
             // 2).
             auto offset = Own(MatrixOffset(nullptr, &right));
             return MatrixRotateZ(offset.get(), kPi / 2, &origin);
         },
         Point(1, 0, 0), Point(0, 2, 0), false},
        {"multiply applies b first",
         [&] {
             // Doubling by b gives 2 and moving by a gives 3; with a applied first the result
             // would be 4.
             auto a = Own(MatrixOffset(nullptr, &right));
             auto b = Own(MatrixScale(nullptr, &twice, nullptr));
             return MatrixMatrixMultiply(a.get(), b.get());
         },
         Point(1, 0, 0), Point(3, 0, 0), true},
        {"scale and turn about origin, then move",
         [&] {
             // The point (2, 1) is (1, 0) from the centre, stretched to (2, 0) and turned to (0,
             // 2). Adding the centre and then the offset gives (11, 3).
             Vertex offset = Point(10, 0, 0);
             return MatrixNewOSRz(&centre, &offset, &stretch, kPi / 2);
         },
         Point(2, 1, 0), Point(11, 3, 0), false},
    };
    for (const Case& c : cases) {
        auto m = Own(c.build());
        ASSERT_NE(m, nullptr) << c.name;
        Vertex p = Apply(m.get(), c.in);
        // Exact cases take their expected value from the same cosine or sine, since kPi / 2 is
        // rounded and its cosine is not quite 0.
        if (c.exact) {
            EXPECT_EQ(p.x, c.out.x) << c.name;
            EXPECT_EQ(p.y, c.out.y) << c.name;
            EXPECT_EQ(p.z, c.out.z) << c.name;
        } else {
            EXPECT_NEAR(p.x, c.out.x, 1e-12) << c.name;
            EXPECT_NEAR(p.y, c.out.y, 1e-12) << c.name;
            EXPECT_NEAR(p.z, c.out.z, 1e-12) << c.name;
        }
    }
    // The result of the last case has gone out of scope by now, so any matrix still counted is one
    // that a builder or a case left behind.
    EXPECT_EQ(kddb::PoolInUse(kddb::PoolKind::Matrix), 0u);
}

TEST(MatrixTest, BuildersLeaveTheGivenMatrixAlone) {
    Vertex d = Point(5, 6, 7);
    auto given = Own(MatrixRotateZ(nullptr, 0.3, nullptr));
    // A plain copy of the elements, compared byte for byte afterwards, so that even a change far
    // below any tolerance would show.
    Matrix before = *given;
    auto built = Own(MatrixOffset(given.get(), &d));
    auto scaled = Own(MatrixScale(given.get(), &d, &d));
    auto turned = Own(MatrixRotateX(given.get(), 1.0, &d));
    EXPECT_EQ(std::memcmp(&before, given.get(), sizeof before), 0);
    EXPECT_NE(built.get(), given.get());
}

TEST(MatrixTest, SetBuildsTheFrame) {
    // The axes are given as end points, not directions. Less the origin (1, 2, 0) they are (0, 1,
    // 0), (-1, 0, 0) and (0, 0, 2), so (1, 1, 1) maps to the origin plus all three: (0, 3, 2).
    Vertex o = Point(1, 2, 0);
    Vertex x = Point(1, 3, 0); // x axis turned onto y
    Vertex y = Point(0, 2, 0);
    Vertex z = Point(1, 2, 2);
    Matrix m{};
    MatrixSet(&m, &o, &x, &y, &z);
    Vertex p = Apply(&m, Point(1, 1, 1));
    EXPECT_EQ(p.x, 0.0);
    EXPECT_EQ(p.y, 3.0);
    EXPECT_EQ(p.z, 2.0);
    EXPECT_EQ(m.m[3][3], 1.0);
    EXPECT_EQ(m.m[0][3], 0.0);
}

TEST(MatrixTest, IdentityTolerances) {
    Matrix identity = Elements({});
    struct Case {
        const char* name;
        Matrix m;
        // The diagonal is judged less strictly than the rest: it may be off by 1e-6, while an
        // element that should be 0 passes at 1e-8 and fails at 1e-6.
        int32_t expected;
    } cases[] = {
        {"identity", identity, 1},
        {"m30 1e-8", Elements({{12, 1e-8}}), 1},
        {"m30 1e-6", Elements({{12, 1e-6}}), 0},
        {"m01 -1e-8", Elements({{1, -1e-8}}), 1},
        {"m03 1e-6", Elements({{3, 1e-6}}), 0}, // all sixteen elements take part
        {"m00 within tolerance", Elements({{0, 1.000001}}), 1},
        {"m00 off", Elements({{0, 1.0001}}), 0},
        {"m33 off", Elements({{15, 2.0}}), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatrixIsIdentity(&c.m), c.expected) << c.name;
    }
    EXPECT_EQ(MatrixIsIdentity(nullptr), 1);
    // The sine of a rounded full turn is a tiny value other than 0, which the tolerance has to
    // absorb.
    auto full = Own(MatrixRotateZ(nullptr, 2 * kPi, nullptr));
    EXPECT_EQ(MatrixIsIdentity(full.get()), 1);
}

TEST(MatrixTest, RotatedMeansNotAPositiveUniformScale) {
    struct Case {
        const char* name;
        Vertex factors;
        double angle;
        int32_t expected;
    } cases[] = {
        {"uniform", Point(2, 2, 2), 0, 0},      {"stretched", Point(2, 3, 2), 0, 1},
        {"mirrored", Point(-1, -1, -1), 0, 1},  {"z differs", Point(2, 2, 1), 0, 1},
        {"turned", Point(1, 1, 1), 0.1, 1},     {"half turn", Point(1, 1, 1), kPi, 1},
        {"tiny turn", Point(1, 1, 1), 1e-8, 0},
    };
    Vertex shift = Point(4, 5, 6);
    for (const Case& c : cases) {
        auto scale = Own(MatrixScale(nullptr, &c.factors, nullptr));
        // A half turn leaves the matrix diagonal but makes x and y negative, so it counts as
        // rotated, as does a mirroring with equal factors.
        auto turn = Own(MatrixRotateZ(scale.get(), c.angle, nullptr));
        auto m = Own(MatrixOffset(turn.get(), &shift)); // translation never counts
        EXPECT_EQ(MatrixIsRotated(m.get()), c.expected) << c.name;
    }
    EXPECT_EQ(MatrixIsRotated(nullptr), 0);
}

TEST(MatrixTest, UniformScaleAllowsTurnsInThePlane) {
    Vertex three = Point(3, 3, 1);
    Vertex uneven = Point(2, 3, 1);
    auto scale = Own(MatrixScale(nullptr, &three, nullptr));
    auto turned = Own(MatrixRotateZ(scale.get(), 0.7, nullptr));
    auto stretched = Own(MatrixScale(nullptr, &uneven, nullptr));
    auto tilted = Own(MatrixRotateX(nullptr, 0.5, nullptr));
    // A missing matrix stands for the identity and gives 1. The answer 0 means that there is no
    // single scale in the plane; the z factor may differ, as with (3, 3, 1), which gives 3.
    EXPECT_EQ(kddb::MatrixGetUniformScale(nullptr), 1.0);
    EXPECT_NEAR(kddb::MatrixGetUniformScale(turned.get()), 3.0, 1e-12);
    EXPECT_EQ(kddb::MatrixGetUniformScale(stretched.get()), 0.0);
    EXPECT_EQ(kddb::MatrixGetUniformScale(tilted.get()), 0.0);
}

TEST(MatrixTest, OutOfMemoryGivesNullAndFreesWhatWasMade) {
    Vertex d = Point(1, 2, 3);
    auto given = Own(MatrixOffset(nullptr, &d));
    // The given matrix is still alive, so the pool is compared with this count and not with 0.
    std::size_t inUse = kddb::PoolInUse(kddb::PoolKind::Matrix);

    KDDBSetResult(RESULT_OK);
    // The argument says which of the coming allocations fails, counted from 1. Building without a
    // given matrix needs just one.
    kddb::MemoryFailAllocation(1);
    EXPECT_EQ(MatrixOffset(nullptr, &d), nullptr);
    EXPECT_EQ(KDDBResult(1), RESULT_OUT_OF_MEMORY);

    // The product fails after the builder's own matrix was made.
    kddb::MemoryFailAllocation(2);
    EXPECT_EQ(MatrixRotateZ(given.get(), 1.0, &d), nullptr);
    EXPECT_EQ(KDDBResult(1), RESULT_OUT_OF_MEMORY);
    EXPECT_EQ(kddb::PoolInUse(kddb::PoolKind::Matrix), inUse);

    // Every step of the five-step chain may fail.
    for (long n = 1; n <= 9; ++n) {
        kddb::MemoryFailAllocation(n);
        EXPECT_EQ(MatrixNewOSRz(&d, &d, &d, 0.5), nullptr) << n;
        EXPECT_EQ(KDDBResult(1), RESULT_OUT_OF_MEMORY) << n;
        EXPECT_EQ(kddb::PoolInUse(kddb::PoolKind::Matrix), inUse) << n;
    }
    // Passing 0 turns the failures off, and the same call then succeeds.
    kddb::MemoryFailAllocation(0);
    auto whole = Own(MatrixNewOSRz(&d, &d, &d, 0.5));
    EXPECT_NE(whole, nullptr);
}

TEST(MatrixTest, DisposeClearsTheHandle) {
    // Without a matrix and without an offset the builder still returns a new matrix, the identity.
    Matrix* m = MatrixOffset(nullptr, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(MatrixIsIdentity(m), 1);
    MatrixDispose(&m);
    EXPECT_EQ(m, nullptr);
    // The handle is null by now, and disposing of it again must do nothing.
    MatrixDispose(&m);
}
