#pragma once
#include "streams/DataWriter.h"

namespace Lark
{

// A DataWriter whose block is in network byte order: fill it with the
// big-endian writes only. Adds nothing but the type.
class DataWriterNBO : public DataWriter
{
};

}
