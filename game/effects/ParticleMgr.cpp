/*
 * Gives the board's particle manager out-of-line default construction and destruction.
 */
#include "effects/ParticleMgr.h"

namespace Lark
{

ParticleMgr::ParticleMgr() = default;

ParticleMgr::~ParticleMgr() = default;

}
