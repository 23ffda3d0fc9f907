#pragma once

#include "graphics/MemoryImage.h"

#include "core/RefCountWrap.h"
#include "core/RefPtr.h"

namespace Lark
{

// A picture shared by several owners (level thumbnails, do-over pictures,
// scenery layers, the entries of the image caches): a counted wrap around a
// MemoryImage, deleting it with the wrap when made owning. Holders are set
// with AssignWrappedImage, shared with AssignImageRef and dropped with
// ReleaseImageRef (core/RefCountWrap.h).
using WrappedImage = RefCountWrap<MemoryImage>;
using WrappedImageRef = RefPtr<WrappedImage>;

}
