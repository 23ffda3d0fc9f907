// The level editor's copy-buffer files ("LevelEditor/CopyBuf<n>.bin"): the
// save-version header, then an object list in the level file's form. A
// damaged file must end in OakException, never in a crash or an allocation
// sized by the file; what was read must write and read back.
#include "editor/ObjectListStream.h"

#include "PhysObj.h"
#include "core/OakException.h"
#include "core/RefPtr.h"
#include "streams/DataSync.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

using namespace Lark;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > INT_MAX)
        return 0;
    std::vector<RefPtr<PhysObj>> objects;
    try
    {
        ReadObjectListBytes(data, int(size), objects);
    }
    catch (const OakException&)
    {
        return 0;
    }
    // What was read writes back to a stream that reads again, twice over (a
    // refusal escapes: the editor would have stored a buffer it cannot
    // paste). Values a paddle derives on reading may move in their last
    // bits from one round to the next, so the bytes need not match.
    std::vector<RefPtr<PhysObj>> current = objects;
    for (int round = 0; round < 2; ++round)
    {
        DataSync writer;
        WriteObjectListStream(writer, current);
        std::vector<RefPtr<PhysObj>> again;
        ReadObjectListStream(writer, again);
        if (again.size() != current.size())
            __builtin_trap();
        current.swap(again);
    }
    return 0;
}
