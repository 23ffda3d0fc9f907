/*
 * Stores a curve as a table of floats and reads it with clamped indices, optionally adding a
 * random offset scaled by a second curve. SetValue grows the table on demand and interpolates
 * across the gap. A file that sets points at rising indices therefore builds a piecewise linear
 * curve.
 */
#include "GraphVal.h"

#include "ParticleRandom.h"

#include "core/OakException.h"

#include <algorithm>

namespace Lark
{

GraphVal::GraphVal(int initial) : mEntries(1, static_cast<float>(initial))
{
}

GraphVal::GraphVal(const GraphVal& other) : mEntries(other.mEntries)
{
    // The variation copies through this same constructor, so a chain of variations copies whole.
    if (other.mVariation)
        mVariation = std::make_unique<GraphVal>(*other.mVariation);
}

GraphVal& GraphVal::operator=(const GraphVal& other)
{
    if (this == &other)
        return *this;
    mEntries = other.mEntries;
    mVariation.reset(other.mVariation ? new GraphVal(*other.mVariation) : nullptr);
    return *this;
}

GraphVal::~GraphVal() = default;

float GraphVal::GetValue(int index) const
{
    const int count = static_cast<int>(mEntries.size());
    float base;
    // Index 0 and negative indices read the first entry; indices past the end read the last.
    if (index < 1)
        base = mEntries[0];
    else if (index < count)
        base = mEntries[index];
    else
        base = mEntries[count - 1];
    if (!mVariation)
        return base;
    const float v = mVariation->GetValue(index);
    // A NaN counts as non-zero, as any other value but 0.
    if (v == 0.0f)
        return base;
    // A draw r becomes r/32768*2-1: 0 gives -1 and 16384 gives 0, and the result is base plus v
    // times that.
    const float r = static_cast<float>(ParticleRand15());
    return base + v * ((r * (1.0f / 32768.0f)) * 2.0f - 1.0f);
}

void GraphVal::SetValue(int index, float value)
{
    if (index < 0)
        ThrowOakException("Curve index can't be negative: %d", index);
    if (index > kMaxIndex)
        ThrowOakException("Curve index too large: %d", index);
    const int count = static_cast<int>(mEntries.size());
    if (index < count)
    {
        mEntries[index] = value;
        return;
    }
    const int last = count - 1;
    const float a = mEntries[last];
    // Growth fills the gap from the old last entry towards value: entries [2] followed by
    // SetValue(4, 10) give [2, 4, 6, 8, 10].
    mEntries.resize(static_cast<size_t>(index) + 1, 0.0f);
    mEntries[index] = value;
    const int d = index - last;
    for (int k = 1; k < d; ++k)
        mEntries[last + k] = (static_cast<float>(d - k) * a + static_cast<float>(k) * value) / static_cast<float>(d);
}

void GraphVal::SetConstant(float value)
{
    mEntries.assign(1, value);
}

void GraphVal::Resize(int count)
{
    // At least one entry is kept, since GetValue reads mEntries[0].
    mEntries.resize(static_cast<size_t>(std::max(1, count)), 0.0f);
}

void GraphVal::Scale(float factor)
{
    for (float& entry : mEntries)
        entry *= factor;
}

GraphVal* GraphVal::CreateVariation(int initial)
{
    mVariation = std::make_unique<GraphVal>(initial);
    return mVariation.get();
}

}
