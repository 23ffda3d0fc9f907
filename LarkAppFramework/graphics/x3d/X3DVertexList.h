#pragma once

#include "graphics/x3d/X3DTypes.h"

#include <cstring>
#include <memory>

namespace Lark
{

// A list of vertices that keeps up to kInline of them inside itself and
// moves to the heap, doubling its capacity, only when it needs more: the
// polygons of clipping and the triangles of one draw call stay off the heap.
class X3DVertexList
{
public:
    static constexpr int kInline = 100;

    X3DVertexList() = default;
    X3DVertexList(const X3DVertexList&) = delete;
    X3DVertexList& operator=(const X3DVertexList&) = delete;

    int Size() const { return mSize; }
    X3DVertex* Data() { return mData; }
    const X3DVertex* Data() const { return mData; }
    X3DVertex& operator[](int i) { return mData[i]; }
    const X3DVertex& operator[](int i) const { return mData[i]; }

    void Clear() { mSize = 0; }
    void Add(const X3DVertex& v)
    {
        if (mSize == mCapacity)
            Grow();
        mData[mSize++] = v;
    }
    void Assign(const X3DVertex* vertices, int count)
    {
        Clear();
        for (int i = 0; i < count; ++i)
            Add(vertices[i]);
    }

private:
    void Grow()
    {
        const int capacity = mCapacity * 2;
        std::unique_ptr<X3DVertex[]> heap(new X3DVertex[size_t(capacity)]);
        std::memcpy(heap.get(), mData, sizeof(X3DVertex) * size_t(mSize));
        mHeap = std::move(heap);
        mData = mHeap.get();
        mCapacity = capacity;
    }

    X3DVertex mInline[kInline];
    std::unique_ptr<X3DVertex[]> mHeap;
    X3DVertex* mData = mInline;
    int mSize = 0;
    int mCapacity = kInline;
};

}
