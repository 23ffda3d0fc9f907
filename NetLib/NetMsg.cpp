/*
 * Gives a reader direct access to a message's stored bytes.
 */
#include "NetMsg.h"

#include "streams/DataReader.h"

namespace Lark
{

void NetMsg::OpenReader(DataReader& reader) const
{
    reader.OpenMemory(mData.GetData(), mData.GetLength(), false);
}

}
