#pragma once
#include "core/RefCount.h"

namespace Lark
{

class DataSync;

// The game data hung on a physics object. The library only carries the
// reference; the game defines what it holds.
class PhysObjData : public RefCount
{
public:
    virtual void Sync(DataSync& sync) = 0;
    virtual int GetClassType() const = 0;
};

// Builds the data object for a class-type code, or null. Deliberately fixed:
// nothing installs one, so a stream carrying new data cannot be read back
// (the game's objects sync their data themselves and never write one).
using PhysObjDataFactoryFn = PhysObjData* (*)(int classType);
extern PhysObjDataFactoryFn gPhysObjDataFactory;

}
