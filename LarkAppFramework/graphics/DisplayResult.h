#pragma once

#include <cstdint>

namespace Lark
{

// The result codes of making a display: the platform's MakeDisplay and the
// display's own initialisation answer them, and the application picks its
// fallback (another screen mode, software drawing) by them. 0 is success.
enum DisplayResult
{
    RESULT_OK = 0,
    RESULT_FAIL = 1,
    RESULT_DD_CREATE_FAIL = 2,
    RESULT_SURFACE_FAIL = 3,
    RESULT_EXCLUSIVE_FAIL = 4,
    RESULT_DISPCHANGE_FAIL = 5,
    RESULT_INVALID_COLORDEPTH = 6,
    RESULT_3D_FAIL = 7, // named "RESULT_UNKNOWN"
    RESULT_DISPLAY_SCALE_FAIL = 8
};

// The name a display failure message shows for a result code: the
// enumerator's own name, "RESULT_UNKNOWN" for RESULT_3D_FAIL and for codes
// outside the list.
const char* DisplayResultName(int32_t code);

}
