#include "ParticleBase.h"

#include "ParticleSystem.h"

#include <vector>

namespace Lark
{

namespace
{
// Entry 0 is the outermost system being updated, the last the innermost.
// Not counted: a system is on the stack only during its own update. Main
// thread only, as every particle.
std::vector<ParticleSystem*>& UpdateStack()
{
    static std::vector<ParticleSystem*> stack;
    return stack;
}
}

ParticleSystem* ParticleBase::GetCurrentSystem()
{
    const std::vector<ParticleSystem*>& stack = UpdateStack();
    return stack.empty() ? nullptr : stack.back();
}

void ParticleBase::FlagRootSystem()
{
    std::vector<ParticleSystem*>& stack = UpdateStack();
    if (!stack.empty())
        stack.front()->mRootFlag = true;
}

void ParticleBase::PushCurrentSystem(ParticleSystem* system)
{
    UpdateStack().push_back(system);
}

void ParticleBase::PopCurrentSystem()
{
    std::vector<ParticleSystem*>& stack = UpdateStack();
    if (!stack.empty())
        stack.pop_back();
}

}
