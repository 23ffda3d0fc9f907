#pragma once
#include "core/RefCount.h"
#include "core/RefPtr.h"

namespace Lark
{

// A reference-counted holder around an object that is not itself counted
// (images shared by several owners, for one). When the last reference goes
// the wrapper is deleted and, when it owns the object, the object too.
// Made with mOwns false it never deletes the object; its creator keeps the
// object alive while the wrapper can be reached.
template<class T>
class RefCountWrap : public RefCount
{
public:
    RefCountWrap(T* object, bool owns) : mObject(object), mOwns(owns) {}
    ~RefCountWrap() override
    {
        if (mOwns && mObject != nullptr)
            delete mObject;
    }
    RefCountWrap(const RefCountWrap&) = delete;
    RefCountWrap& operator=(const RefCountWrap&) = delete;

    T* Get() const { return mObject; }

    T* mObject;
    bool mOwns;
};

// Makes holder refer to a new wrapper around object, releasing the wrapper
// it held. When the holder already wraps this object nothing changes (its
// owns flag stays as it was). A null object leaves the holder null.
template<class T>
void AssignWrappedImage(RefPtr<RefCountWrap<T>>& holder, T* object, bool owns)
{
    if (holder && holder->mObject == object && object != nullptr)
        return;
    if (object == nullptr)
    {
        holder = nullptr;
        return;
    }
    holder = new RefCountWrap<T>(object, owns);
}

// Makes holder share other's wrapper.
template<class T>
void AssignImageRef(RefPtr<RefCountWrap<T>>& holder, const RefPtr<RefCountWrap<T>>& other)
{
    holder = other;
}

// Drops holder's reference (deleting the wrapper, and an owned object, when
// it was the last) and clears it.
template<class T>
void ReleaseImageRef(RefPtr<RefCountWrap<T>>& holder)
{
    holder = nullptr;
}

}
