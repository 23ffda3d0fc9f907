#pragma once
#include "core/RefCount.h"

#include <cstddef>
#include <utility>

namespace Lark
{

// A counting pointer to a RefCount object (or null): it holds one reference
// while it points at the object.
template<class T>
class RefPtr
{
public:
    RefPtr() : mObject(nullptr) {}
    RefPtr(std::nullptr_t) : mObject(nullptr) {}
    RefPtr(T* object) : mObject(object) { AddRefCount(mObject); }
    RefPtr(const RefPtr& other) : mObject(other.mObject) { AddRefCount(mObject); }
    RefPtr(RefPtr&& other) noexcept : mObject(other.mObject) { other.mObject = nullptr; }
    template<class U>
    RefPtr(const RefPtr<U>& other) : mObject(other.Get()) { AddRefCount(mObject); }
    ~RefPtr() { ReleaseRefCount(mObject); }

    // Assigning the object already held changes nothing. Otherwise the new
    // object gains its reference before the old one is released, and the
    // pointer is stored before that release, so a destructor that reaches
    // back into this pointer sees the new object.
    RefPtr& operator=(T* object)
    {
        if (object != mObject)
        {
            AddRefCount(object);
            T* old = mObject;
            mObject = object;
            ReleaseRefCount(old);
        }
        return *this;
    }
    RefPtr& operator=(const RefPtr& other) { return *this = other.mObject; }
    RefPtr& operator=(RefPtr&& other) noexcept
    {
        if (this != &other)
        {
            T* old = mObject;
            mObject = other.mObject;
            other.mObject = nullptr;
            ReleaseRefCount(old);
        }
        return *this;
    }

    T* Get() const { return mObject; }
    T* operator->() const { return mObject; }
    T& operator*() const { return *mObject; }
    explicit operator bool() const { return mObject != nullptr; }

private:
    T* mObject;
};

template<class T, class U>
bool operator==(const RefPtr<T>& a, const RefPtr<U>& b) { return a.Get() == b.Get(); }
template<class T, class U>
bool operator!=(const RefPtr<T>& a, const RefPtr<U>& b) { return a.Get() != b.Get(); }
template<class T>
bool operator==(const RefPtr<T>& a, const T* b) { return a.Get() == b; }
template<class T>
bool operator!=(const RefPtr<T>& a, const T* b) { return a.Get() != b; }
template<class T>
bool operator==(const RefPtr<T>& a, std::nullptr_t) { return a.Get() == nullptr; }
template<class T>
bool operator!=(const RefPtr<T>& a, std::nullptr_t) { return a.Get() != nullptr; }

}
