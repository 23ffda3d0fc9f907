/*
 * Defines DataElement's destructor out of line, with the default behaviour.
 */
#include "DataElement.h"

namespace Lark
{

DataElement::~DataElement() = default;

}
