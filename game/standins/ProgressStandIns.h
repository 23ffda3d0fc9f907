#pragma once
// STAND-IN until voice chat lands: it carries the real name and only what
// the application calls when it reads and writes its settings. The merge of
// the real class deletes this file; nothing else includes it except the
// application's own files.
#include "core/RefPtr.h"
#include "text/LarkString.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Lark
{

// The voice-chat volume setting "VoiceChatVolume".
struct NetVOIP
{
    static void ReadVolumeSetting() {}
    static void WriteVolumeSetting() {}
};

}
