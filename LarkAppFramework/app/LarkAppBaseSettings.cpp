// The application's settings in the registry emulation. The settings store
// fills these in; until then nothing is read or written.
#include "app/LarkAppBase.h"

namespace Lark
{

void LarkAppBase::ReadFromRegistry()
{
    mSettingsRead = true;
}

void LarkAppBase::WriteToRegistry() {}

}
