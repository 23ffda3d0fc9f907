/*
 * Gives DataElement its virtual destructor, defined out of line.
 */
#include "parse/DataElement.h"

namespace Lark
{

DataElement::~DataElement() = default;

}
