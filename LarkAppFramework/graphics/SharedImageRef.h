#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace Lark
{

class Image;
class MemoryImage;

// One entry of the application's table of shared images. The table owns
// the entry and its image; SharedImageRefs only count it. An entry whose
// count has fallen to 0 stays until the table's next release pass, and a
// lookup in between takes it up again.
//
// Threads: the count is atomic, because the loading thread takes and drops
// references while the main thread does too. The image is written once by
// the thread that loads it, before any other holder can see the entry
// (lookups of an entry still loading wait for it), and deleted by the
// release pass only at a count of 0.
struct SharedImage
{
    Image* mImage = nullptr;                    // owned by the table; null after a failed load
    std::atomic<int32_t> mRefCount{0};
    std::atomic<bool> mLoading{false};          // the first lookup is still loading the image
    std::atomic<bool>* mReleaseFlag = nullptr;  // raised when the count reaches 0; not owned

    SharedImage() = default;
    SharedImage(const SharedImage&) = delete;
    SharedImage& operator=(const SharedImage&) = delete;
};

// The table: (upper-case file name, upper-case variant) to entry.
using SharedImageMap = std::map<std::pair<std::string, std::string>, SharedImage>;

// A reference to an image: either a counted entry of the shared table, or
// an image held directly (not counted). The image it stands for is the
// direct one when set, else the entry's.
//
// A direct image is deleted on release only when mOwnsImage is set; the
// holder sets it after AssignImage, and a copy never owns. Not safe for two
// threads to use one reference at once; distinct references to one entry
// may live on different threads.
class SharedImageRef
{
public:
    SharedImage* mSharedImage = nullptr;
    Image* mUnsharedImage = nullptr;
    bool mOwnsImage = false;

    SharedImageRef() = default;
    // The same entry (counted) and the same direct image, without owning it.
    SharedImageRef(const SharedImageRef& other);
    // Takes the entry (counted); null gives an empty reference.
    explicit SharedImageRef(SharedImage* entry);
    ~SharedImageRef();

    // Takes the other's entry only: its direct image is not taken.
    SharedImageRef& operator=(const SharedImageRef& other);
    SharedImageRef& Assign(const SharedImageRef& other) { return *this = other; }
    // Holds the entry (not null) instead of what it held.
    void AssignEntry(SharedImage* entry);
    // Holds the image directly, not owning it until the holder says so.
    void AssignImage(Image* image);
    // Drops what it holds: deletes a direct image it owns, and lowers the
    // entry's count (raising the table's release flag at 0). Leaves the
    // reference empty and not owning.
    void Release();

    Image* GetImage() const;
    // The image as a software image; null when it is none or not one.
    MemoryImage* GetMemoryImage() const;
    MemoryImage* Deref() const { return GetMemoryImage(); }
    MemoryImage* operator->() const { return GetMemoryImage(); }
    operator MemoryImage*() const { return GetMemoryImage(); }
    bool IsNull() const { return GetImage() == nullptr; }
    // The entry's image, ignoring a direct image; null without an entry.
    Image* GetSharedEntryImage() const;

private:
    static void AddReference(SharedImage* entry);
};

}
