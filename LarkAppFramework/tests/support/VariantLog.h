#pragma once

#include "raster/SoftwareTriangleTable.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace RasterTest
{

using namespace Lark;

// One call of a table entry as a logging entry saw it.
struct VariantCall
{
    int mIndex;
    FixedTriVertex mVertex[3];
    SoftwareTexture mTexture;
    RasterColor mColor;
    void* mDestBits;
    int32_t mDestPitch;
};

inline std::vector<VariantCall>*& VariantLogSink()
{
    static std::vector<VariantCall>* sink = nullptr;
    return sink;
}

template <int kIndex>
void LogVariant(const FixedTriVertex* v, void* dest, int32_t pitch, const SoftwareTexture& texture,
                const RasterColor& color)
{
    VariantLogSink()->push_back({kIndex, {v[0], v[1], v[2]}, texture, color, dest, pitch});
}

template <size_t... I> void InstallLogVariants(std::index_sequence<I...>)
{
    ((SoftwareTriangleTable[I] = &LogVariant<int(I)>), ...);
}

// For its life, every table entry logs its calls instead of drawing; the
// real table comes back afterwards.
class VariantLogScope
{
public:
    std::vector<VariantCall> mCalls;

    VariantLogScope()
    {
        std::copy(SoftwareTriangleTable, SoftwareTriangleTable + kSoftwareTriangleVariantCount, mSaved);
        VariantLogSink() = &mCalls;
        InstallLogVariants(std::make_index_sequence<kSoftwareTriangleVariantCount>{});
    }
    ~VariantLogScope()
    {
        std::copy(mSaved, mSaved + kSoftwareTriangleVariantCount, SoftwareTriangleTable);
        VariantLogSink() = nullptr;
    }

private:
    SoftwareTriangleVariant mSaved[kSoftwareTriangleVariantCount];
};

}
