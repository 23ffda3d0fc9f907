#include "Emitter.h"

namespace Lark
{

EmitterDesc* gExplosionEmitterDesc = nullptr;
EmitterDesc* gFlashGordonEmitterDesc = nullptr;

}
