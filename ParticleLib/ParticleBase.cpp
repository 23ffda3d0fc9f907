#include "ParticleBase.h"

namespace Lark
{

ParticleSystem* ParticleBase::sCurrentSystem = nullptr;

}
