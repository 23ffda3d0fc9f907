/*
 * Tests the 3×3 matrix arithmetic, the composing TransformMatrix, and LazyTransform, which keeps
 * translations and one rotation angle or one scale as separate components until a call cannot be
 * expressed that way and then switches to a full matrix. Fixed cases check exact numbers;
 * ComponentRule restates the expected component behaviour in plain code, and the random test runs
 * the same calls on it and on a LazyTransform and demands equal modes and matrices. A newer
 * TransformMatrix operation multiplies on the left, so it acts on points after the earlier ones.
 */
#include "math/LazyTransform.h"
#include "math/Matrix3.h"
#include "math/TransformMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

// Absolute tolerance for the fixed cases; the random test uses its own relative bound.
constexpr float kTol = 1e-5f;

// Values fill row by row: index i goes to row i / 3, column i % 3, so the fifth value (i = 4)
// lands at (1, 1); callers pass nine values.
Matrix3 MakeMatrix(std::initializer_list<float> rowOrder)
{
    Matrix3 m;
    int i = 0;
    for (float v : rowOrder)
    {
        m.At(i / 3, i % 3) = v;
        ++i;
    }
    return m;
}

// Compares all nine entries within kTol and names the failing entry.
void ExpectMatrixNear(const Matrix3& actual, const Matrix3& expected, const char* what)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(actual.At(r, c), expected.At(r, c), kTol) << what << " at (" << r << ", " << c << ")";
}

// Each builder starts from a default TransformMatrix, which the fresh-transform test shows is the
// identity, and applies one operation.
TransformMatrix Rotation(float a)
{
    TransformMatrix m;
    m.RotateRad(a);
    return m;
}

TransformMatrix Translation(float x, float y)
{
    TransformMatrix m;
    m.Translate(x, y);
    return m;
}

TransformMatrix Scaling(float sx, float sy)
{
    TransformMatrix m;
    m.Scale(sx, sy);
    return m;
}

// The rule the drawing code is written against, kept in plain numbers. While
// the components can hold the calls the matrix is T(post) X T(trans), X being
// the rotation by the sum of the angles or the product of the scales; the
// first call they cannot hold builds that matrix, and every later call is
// composed onto it.
class ComponentRule
{
public:
    // Offsets given before any rotation or scale collect in mTrans, applied to points first; once
    // an angle or scale exists they collect in mPost, applied last, so the rule keeps one pre- and
    // one post-translation however many calls come.
    void Translate(float x, float y)
    {
        if (mMatrixMode)
        {
            mMatrix.Translate(x, y);
        }
        else if (mRotated || mScaled)
        {
            mPostX += x;
            mPostY += y;
        }
        else
        {
            mTransX += x;
            mTransY += y;
        }
    }
    // Angles keep adding even after a post-translation; only an existing scale or the matrix mode
    // forces the switch.
    void RotateRad(float a)
    {
        if (!mMatrixMode && !mScaled)
        {
            mRotated = true;
            mAngle += a;
            return;
        }
        EnterMatrixMode();
        mMatrix.RotateRad(a);
    }
    void Scale(float sx, float sy)
    {
        // True only when the accumulated x scale times sx is exactly -1: a first Scale(-1, 1)
        // counts, a second gives 1 and does not, so mirroring twice leaves the component form.
        bool mirror = mScaleX * sx == -1.0f;
        // Components take a scale only with no rotation and no pre-translation, a non-negative y
        // factor, and a non-negative x factor unless the product is a mirror; a post-translation
        // does not block it, so mirror, translate, Scale(2, 2) stays with an x scale of -2.
        if (!mMatrixMode && !mRotated && mTransX == 0.0f && mTransY == 0.0f && sy >= 0.0f && (sx >= 0.0f || mirror))
        {
            mScaled = true;
            mScaleX *= sx;
            mScaleY *= sy;
            return;
        }
        // A refused scale first freezes the components into the matrix, then composes onto it.
        EnterMatrixMode();
        mMatrix.Scale(sx, sy);
    }
    bool InMatrixMode() const { return mMatrixMode; }
    Matrix3 Result() const { return mMatrixMode ? Matrix3(mMatrix) : Components(); }

private:
    Matrix3 Components() const
    {
        // Scale refuses when mRotated is set and RotateRad refuses when mScaled is set, so at most
        // one is set and the middle factor is either the scale or the rotation; with neither it is
        // Rotation(0).
        TransformMatrix middle = mScaled ? Scaling(mScaleX, mScaleY) : Rotation(mAngle);
        // The rightmost factor acts first on points: pre-translation, then rotation or scale, then
        // post-translation.
        return Translation(mPostX, mPostY).Multiply(middle).Multiply(Translation(mTransX, mTransY));
    }
    void EnterMatrixMode()
    {
        // Later calls must compose onto the existing matrix, not rebuild it from components that
        // have stopped changing.
        if (mMatrixMode)
            return;
        mMatrix.CopyFrom(Components());
        mMatrixMode = true;
    }

    bool mMatrixMode = false;
    bool mRotated = false;
    bool mScaled = false;
    float mTransX = 0, mTransY = 0, mPostX = 0, mPostY = 0;
    float mAngle = 0, mScaleX = 1, mScaleY = 1;
    TransformMatrix mMatrix;
};

}

TEST(Matrix3, InverseOfScaleAndOffsetAndOfSingular)
{
    // Scale 2 with offset (4, 6): the inverse halves the scale and maps the offset back, -4 / 2 =
    // -2 and -6 / 2 = -3.
    Matrix3 m = MakeMatrix({2, 0, 4, 0, 2, 6, 0, 0, 1});
    EXPECT_FLOAT_EQ(m.Determinant(), 4.0f);
    ExpectMatrixNear(m.Inverse(), MakeMatrix({0.5f, 0, -2, 0, 0.5f, -3, 0, 0, 1}), "inverse");
    ExpectMatrixNear(m.Multiply(m.Inverse()), MakeMatrix({1, 0, 0, 0, 1, 0, 0, 0, 1}), "m x inverse");

    // The second row is twice the first, so the determinant is zero and Inverse yields the zero
    // matrix that Matrix3() holds.
    Matrix3 singular = MakeMatrix({1, 2, 3, 2, 4, 6, 7, 8, 9});
    EXPECT_EQ(singular.Determinant(), 0.0f);
    ExpectMatrixNear(singular.Inverse(), Matrix3(), "singular inverse is zero");
}

TEST(Matrix3, MinorsDeterminantAndProducts)
{
    Matrix3 m = MakeMatrix({1, 2, 3, 0, 1, 4, 5, 6, 0});
    // Minor(r, c) is the determinant left after deleting row r and column c: deleting row 1 and
    // column 2 leaves (1, 2) and (5, 6), 1·6 - 2·5 = -4.
    EXPECT_FLOAT_EQ(m.Minor(0, 0), 1 * 0 - 4 * 6);
    EXPECT_FLOAT_EQ(m.Minor(1, 2), 1 * 6 - 2 * 5);
    EXPECT_FLOAT_EQ(m.Determinant(), 1.0f);
    // With determinant 1 the inverse equals the adjugate, so its entries are whole numbers.
    ExpectMatrixNear(m.Inverse(), MakeMatrix({-24, 18, 5, 20, -15, -4, -5, 4, 1}), "inverse");

    Matrix3 a = MakeMatrix({1, 2, 0, 3, 4, 0, 0, 0, 1});
    Matrix3 b = MakeMatrix({0, 1, 5, 1, 0, 6, 0, 0, 1});
    // Rows of a by columns of b.
    ExpectMatrixNear(a.Multiply(b), MakeMatrix({2, 1, 17, 4, 3, 39, 0, 0, 1}), "a x b");
    // Row 0 of a, (1, 2, 0), times column 2 of b, (5, 6, 1), gives 17; MultiplyInPlace must leave
    // the same product in a.
    a.MultiplyInPlace(b);
    ExpectMatrixNear(a, MakeMatrix({2, 1, 17, 4, 3, 39, 0, 0, 1}), "in place");

    float x, y;
    // The point is taken as (x, y, 1): x = 0·2 + 1·3 + 5 = 8 and y = 1·2 + 0·3 + 6 = 8.
    b.TransformPoint(2, 3, x, y);
    EXPECT_FLOAT_EQ(x, 3 + 5);
    EXPECT_FLOAT_EQ(y, 2 + 6);
    float v[3];
    // With a third component of 0 the offset column drops out, leaving only the swap of x and y.
    b.MultiplyVec3(2, 3, 0, v);
    EXPECT_FLOAT_EQ(v[0], 3);
    EXPECT_FLOAT_EQ(v[1], 2);
    EXPECT_FLOAT_EQ(v[2], 0);
}

TEST(TransformMatrix, RotateDegNinetyTurnsXAxisToMinusY)
{
    // TransformPoint gives x = m00·x + m01·y and y = m10·x + m11·y, so (1, 0) maps to (m00, m10) =
    // (0, -1).
    TransformMatrix m;
    m.RotateDeg(90);
    EXPECT_NEAR(m.m00, 0.0f, kTol);
    EXPECT_FLOAT_EQ(m.m01, 1.0f);
    EXPECT_FLOAT_EQ(m.m10, -1.0f);
    float x, y;
    m.TransformPoint(1, 0, x, y);
    EXPECT_NEAR(x, 0.0f, kTol);
    EXPECT_NEAR(y, -1.0f, kTol);
}

TEST(TransformMatrix, LastOperationIsAppliedLast)
{
    // Scale by 2, then move by (10, 0): (1, 1) -> (2, 2) -> (12, 2).
    TransformMatrix m;
    m.Scale(2, 2);
    m.Translate(10, 0);
    float x, y;
    m.TransformPoint(1, 1, x, y);
    EXPECT_FLOAT_EQ(x, 12);
    EXPECT_FLOAT_EQ(y, 2);

    // The other order: (1, 1) -> (11, 1) -> (22, 2).
    TransformMatrix n;
    n.Translate(10, 0);
    n.ScaleUniform(2);
    n.TransformPoint(1, 1, x, y);
    EXPECT_FLOAT_EQ(x, 22);
    EXPECT_FLOAT_EQ(y, 2);

    // Built with false the matrix starts as the zero matrix rather than the identity; CopyFrom
    // returns the copied matrix for the comparison.
    TransformMatrix copy(false);
    ExpectMatrixNear(copy, Matrix3(), "unset start");
    ExpectMatrixNear(copy.CopyFrom(n), n, "copy");
}

TEST(LazyTransform, PlainOffsetRotationAndMirrorStayInComponents)
{
    // Both offsets come before any rotation, so they add into the one pre-translation (6, 7).
    LazyTransform offset;
    offset.Translate(5, 6);
    offset.Translate(1, 1);
    EXPECT_FALSE(offset.IsFullMatrix());
    EXPECT_FALSE(offset.HasRotation());
    ExpectMatrixNear(offset.GetMatrix(), Translation(6, 7), "offset");

    LazyTransform mirror;
    // An x factor of exactly -1 is the mirror, accepted in components though negative; the offset
    // after it becomes the post-translation.
    mirror.Scale(-1, 1);
    EXPECT_FALSE(mirror.IsFullMatrix());
    EXPECT_TRUE(mirror.HasScale());
    EXPECT_FLOAT_EQ(mirror.GetScaleX(), -1.0f);
    mirror.Translate(3, 4);
    EXPECT_FALSE(mirror.IsFullMatrix());
    ExpectMatrixNear(mirror.GetMatrix(), Translation(3, 4).Multiply(Scaling(-1, 1)), "mirror then offset");

    // Rotation about the point (10, 20).
    LazyTransform about;
    about.Translate(-10, -20);
    about.RotateRad(0.5f);
    about.Translate(10, 20);
    // The offset before the turn is the pre-translation and the one after is the post-translation,
    // so all three calls fit in components.
    EXPECT_FALSE(about.IsFullMatrix());
    EXPECT_TRUE(about.HasRotation());
    EXPECT_FLOAT_EQ(about.GetPostTranslateX(), 10);
    ExpectMatrixNear(about.GetMatrix(), Translation(10, 20).Multiply(Rotation(0.5f)).Multiply(Translation(-10, -20)),
                     "rotation about a point");
}

TEST(LazyTransform, TranslateAndRotateInEitherOrder)
{
    const float a = 0.7f;
    LazyTransform first;
    first.Translate(5, 6);
    first.RotateRad(a);
    // An offset given first stays the pre-translation, so the rotation sits on its left; given
    // after, it is the post-translation on the far left.
    ExpectMatrixNear(first.GetMatrix(), Rotation(a).Multiply(Translation(5, 6)), "T then R");

    LazyTransform second;
    second.RotateRad(a);
    second.Translate(5, 6);
    ExpectMatrixNear(second.GetMatrix(), Translation(5, 6).Multiply(Rotation(a)), "R then T");

    LazyTransform degrees;
    degrees.RotateDeg(30);
    // 30 and 60 degrees join into one angle, equal to a single 90-degree turn.
    degrees.RotateDeg(60);
    EXPECT_FALSE(degrees.IsFullMatrix());
    TransformMatrix expected;
    expected.RotateDeg(90);
    ExpectMatrixNear(degrees.GetMatrix(), expected, "angles add");
}

// Each sequence leaves the component form; the matrix must still equal the
// same calls composed on a TransformMatrix.
TEST(LazyTransform, CombinationsComponentsCannotHoldGoToMatrix)
{
    struct Op
    {
        char kind; // 't'ranslate, 'r'otate, 's'cale
        float a, b;
    };
    struct Case
    {
        const char* name;
        std::vector<Op> ops;
    };
    // Each case trips one refusal: a second mirror, a scale after a pre-translation, a scale and a
    // rotation together, a negative y factor, a negative x factor other than -1, or a scale and a
    // rotation with a post-translation between them.
    const Case cases[] = {
        {"mirror twice", {{'s', -1, 1}, {'s', -1, 1}}},
        {"translate then scale", {{'t', 2, 3}, {'s', 2, 2}}},
        {"scale then rotate", {{'s', 2, 2}, {'r', 0.3f, 0}}},
        {"rotate then scale", {{'r', 0.3f, 0}, {'s', 2, 2}}},
        {"negative y scale", {{'s', 1, -1}}},
        {"negative x scale not a mirror", {{'s', -2, 1}}},
        {"rotation after a scale and a post-translation", {{'s', 2, 2}, {'t', 5, 0}, {'r', 0.4f, 0}}},
        {"scale after a rotation and a post-translation", {{'r', 0.4f, 0}, {'t', 5, 0}, {'s', 2, 2}}},
    };
    for (const Case& c : cases)
    {
        LazyTransform lazy;
        TransformMatrix full;
        for (const Op& op : c.ops)
        {
            if (op.kind == 't')
            {
                lazy.Translate(op.a, op.b);
                full.Translate(op.a, op.b);
            }
            else if (op.kind == 'r')
            {
                lazy.RotateRad(op.a);
                full.RotateRad(op.a);
            }
            else
            {
                lazy.Scale(op.a, op.b);
                full.Scale(op.a, op.b);
            }
        }
        EXPECT_TRUE(lazy.IsFullMatrix()) << c.name;
        ExpectMatrixNear(lazy.GetMatrix(), full, c.name);
        // Operations after the switch go straight to the matrix.
        lazy.Translate(1, 2);
        full.Translate(1, 2);
        ExpectMatrixNear(lazy.GetMatrix(), full, c.name);
    }
}

// After a post-translation a rotation or a scale still joins the one angle or
// scale, applied before the post-translation: rotate a, translate t, rotate b
// is T(t) R(a + b). The game places its drawings by this rule.
TEST(LazyTransform, SequencesGiveTheComponentRulesResult)
{
    struct Op
    {
        char kind; // 't'ranslate, 'r'otate, 's'cale
        float a, b;
    };
    struct Case
    {
        const char* name;
        std::vector<Op> ops;
        bool fullMatrix;
        Matrix3 expected;
    };
    // Some cases stay in components and fullMatrix records which. In "translations on both sides",
    // t(1, 2) is the pre-translation, t(3, 4) and t(5, 6) add into the post-translation (8, 10),
    // and the angles add to 0.5. In "mirror, translate, mirror" the second mirror makes the x
    // product 1, so the matrix T(3, 4) S(-1, 1) is built and the mirror composes on its left.
    const Case cases[] = {
        {"rotate, translate, rotate", {{'r', 0.4f, 0}, {'t', 5, 0}, {'r', 0.3f, 0}}, false,
         Translation(5, 0).Multiply(Rotation(0.7f))},
        {"rotate, translate, rotate back", {{'r', 0.6f, 0}, {'t', 5, 2}, {'r', -0.6f, 0}}, false, Translation(5, 2)},
        {"about a point, then a further turn",
         {{'t', -10, -20}, {'r', 0.5f, 0}, {'t', 10, 20}, {'r', 0.25f, 0}},
         false,
         Translation(10, 20).Multiply(Rotation(0.75f)).Multiply(Translation(-10, -20))},
        {"translations on both sides of two turns",
         {{'t', 1, 2}, {'r', 0.2f, 0}, {'t', 3, 4}, {'r', 0.3f, 0}, {'t', 5, 6}},
         false,
         Translation(8, 10).Multiply(Rotation(0.5f)).Multiply(Translation(1, 2))},
        {"scale, translate, scale", {{'s', 2, 2}, {'t', 5, 6}, {'s', 3, 1}}, false,
         Translation(5, 6).Multiply(Scaling(6, 2))},
        {"mirror, translate, scale", {{'s', -1, 1}, {'t', 3, 4}, {'s', 2, 2}}, false,
         Translation(3, 4).Multiply(Scaling(-2, 2))},
        {"mirror, translate, mirror", {{'s', -1, 1}, {'t', 3, 4}, {'s', -1, 1}}, true,
         Scaling(-1, 1).Multiply(Translation(3, 4)).Multiply(Scaling(-1, 1))},
        {"rotate, translate, scale", {{'r', 0.3f, 0}, {'t', 1, 0}, {'s', 2, 2}}, true,
         Scaling(2, 2).Multiply(Translation(1, 0)).Multiply(Rotation(0.3f))},
        {"scale, translate, rotate", {{'s', 2, 2}, {'t', 1, 0}, {'r', 0.3f, 0}}, true,
         Rotation(0.3f).Multiply(Translation(1, 0)).Multiply(Scaling(2, 2))},
        {"translate, scale", {{'t', 2, 3}, {'s', 2, 2}}, true, Scaling(2, 2).Multiply(Translation(2, 3))},
        {"rotate, translate, rotate, then switch, then rotate",
         {{'r', 0.4f, 0}, {'t', 5, 0}, {'r', 0.3f, 0}, {'s', 1, -1}, {'r', 0.2f, 0}},
         true,
         Rotation(0.2f).Multiply(Scaling(1, -1)).Multiply(Translation(5, 0)).Multiply(Rotation(0.7f))},
    };
    // The last case switches at the negative y scale: the matrix is built from T(5, 0) R(0.7),
    // then the scale and the final turn compose on its left.
    for (const Case& c : cases)
    {
        LazyTransform lazy;
        for (const Op& op : c.ops)
        {
            if (op.kind == 't')
                lazy.Translate(op.a, op.b);
            else if (op.kind == 'r')
                lazy.RotateRad(op.a);
            else
                lazy.Scale(op.a, op.b);
        }
        EXPECT_EQ(lazy.IsFullMatrix(), c.fullMatrix) << c.name;
        ExpectMatrixNear(lazy.GetMatrix(), c.expected, c.name);
    }

    // The components the drawing code reads for the first case.
    LazyTransform turned;
    // The drawing code reads these components directly, so the 0.4 and 0.3 turns must show as one
    // angle of 0.7, with the offset (5, 0) on the post side and none on the pre side.
    turned.RotateRad(0.4f);
    turned.Translate(5, 0);
    turned.RotateRad(0.3f);
    EXPECT_TRUE(turned.HasRotation());
    EXPECT_FALSE(turned.HasScale());
    EXPECT_NEAR(turned.GetAngle(), 0.7f, kTol);
    EXPECT_FLOAT_EQ(turned.GetPostTranslateX(), 5);
    EXPECT_FLOAT_EQ(turned.GetTranslateX(), 0);
}

TEST(LazyTransform, ScaleTwiceMultipliesAndStartsAsIdentity)
{
    LazyTransform fresh;
    ExpectMatrixNear(fresh.GetMatrix(), TransformMatrix(), "fresh");

    LazyTransform lazy;
    // Scales multiply per axis: x 2·3 = 6, y 2·0.5 = 1.
    lazy.ScaleUniform(2);
    lazy.Scale(3, 0.5f);
    EXPECT_FALSE(lazy.IsFullMatrix());
    EXPECT_FLOAT_EQ(lazy.GetScaleX(), 6);
    EXPECT_FLOAT_EQ(lazy.GetScaleY(), 1);
    ExpectMatrixNear(lazy.GetMatrix(), Scaling(6, 1), "scales multiply");

    // Switching by hand changes the mode but not the matrix.
    lazy.SwitchToMatrix();
    EXPECT_TRUE(lazy.IsFullMatrix());
    ExpectMatrixNear(lazy.GetMatrix(), Scaling(6, 1), "after switch");
}

// Random sequences of the operations the drawing code composes, with the
// values that keep a transform in component form (mirrors, plain scales)
// mixed in; the matrix is read at random points on the way, so a stale
// build is caught too. Whatever mode each ends in, mode and matrix must be
// those of the component rule.
TEST(LazyTransform, RandomSequencesFollowTheComponentRule)
{
    // A fixed seed makes a failing sequence number reproducible.
    std::mt19937 random(20261212u);
    // pick(n) returns 0 to n - 1 by taking the draw modulo n.
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    // value picks one of 10001 evenly spaced points from lo to hi inclusive.
    auto value = [&](float lo, float hi) { return lo + (hi - lo) * float(random() % 10001u) / 10000.0f; };
    // The table mixes factors components accept (the mirror, plain positive scales) with ones they
    // refuse (a negative x factor other than -1, negative y factors).
    const float scales[][2] = {{-1, 1}, {1, 1}, {2, 2}, {0.5f, 3}, {-2, 1}, {1, -1}, {-1, -1}};
    int componentEnds = 0;
    for (int sequence = 0; sequence < 2000; ++sequence)
    {
        LazyTransform lazy;
        ComponentRule rule;
        std::string ops;
        // Sequences have one to six operations.
        const int length = 1 + pick(6);
        for (int i = 0; i < length; ++i)
        {
            switch (pick(4))
            {
            case 0:
            {
                float x = pick(4) == 0 ? 0.0f : value(-50, 50);
                float y = value(-50, 50);
                lazy.Translate(x, y);
                rule.Translate(x, y);
                ops += 't';
                break;
            }
            case 1:
            {
                float a = value(-7, 7);
                lazy.RotateRad(a);
                rule.RotateRad(a);
                ops += 'r';
                break;
            }
            case 2:
            {
                const float* s = scales[pick(7)];
                lazy.Scale(s[0], s[1]);
                rule.Scale(s[0], s[1]);
                ops += 's';
                break;
            }
            default:
            {
                float d = value(-360, 360);
                lazy.RotateDeg(d);
                // The rule gets the same turn in radians; the float value of pi used here is
                // covered by the loose tolerance below.
                rule.RotateRad(d * 3.1415927f / 180.0f);
                ops += 'd';
                break;
            }
            }
            // Reading the matrix a third of the time forces a build mid-sequence, which later
            // calls must not leave stale.
            if (pick(3) == 0)
                lazy.GetMatrix();
        }
        componentEnds += lazy.IsFullMatrix() ? 0 : 1;
        // ASSERT stops at the first mismatch, and the sequence number and op string identify it.
        ASSERT_EQ(lazy.IsFullMatrix(), rule.InMatrixMode()) << "sequence " << sequence << " (" << ops << ")";
        const Matrix3& got = lazy.GetMatrix();
        const Matrix3 want = rule.Result();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
            {
                float expected = want.At(r, c);
                // The bound grows with the entry, 0.001 for 0 and 0.051 for 50, since summed
                // random angles and offsets lose float precision.
                ASSERT_NEAR(got.At(r, c), expected, 1e-3f * (1.0f + std::fabs(expected)))
                    << "sequence " << sequence << " (" << ops << ") at (" << r << ", " << c << ")";
            }
    }
    // Both modes were exercised.
    EXPECT_GT(componentEnds, 200);
    // Each bound leaves at least 200 of the 2000 sequences for the other mode.
    EXPECT_LT(componentEnds, 1800);
}
