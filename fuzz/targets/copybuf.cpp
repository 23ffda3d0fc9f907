// The level editor's copy-buffer files ("LevelEditor/CopyBuf<n>.bin"): the
// save-version header, then an object list in the level file's form. A
// damaged file must end in OakException, never in a crash or an allocation
// sized by the file; what was read must write and read back.
#include "editor/ObjectListStream.h"

#include "PhysObj.h"
#include "core/OakException.h"
#include "core/RefPtr.h"
#include "streams/DataSync.h"
#include "streams/DataWriter.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
    // What was read writes back to a stream that reads again (a refusal
    // escapes: the editor would have stored a buffer it cannot paste) and
    // that writes back to the same bytes.
    DataSync writer;
    WriteObjectListStream(writer, objects);
    std::vector<RefPtr<PhysObj>> again;
    ReadObjectListStream(writer, again);
    if (again.size() != objects.size())
        __builtin_trap();
    DataSync rewriter;
    WriteObjectListStream(rewriter, again);
    const DataWriter* first = writer.GetWriter();
    const DataWriter* second = rewriter.GetWriter();
    if (first->GetLength() != second->GetLength() ||
        std::memcmp(first->GetData(), second->GetData(), size_t(first->GetLength())) != 0)
        __builtin_trap();
    return 0;
}
