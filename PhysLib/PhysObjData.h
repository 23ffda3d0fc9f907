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

// Builds the data object for a class-type code, or null. Nothing installs
// one by default, so a stream carrying new data cannot be read back.
using PhysObjDataFactoryFn = PhysObjData* (*)(int classType);
extern PhysObjDataFactoryFn gPhysObjDataFactory;

}
