/*
 * Stores one token's text, and Duplicate returns a new heap element with the same text, passing
 * DataElement the same false argument.
 */
#include "parse/SingleDataElement.h"

namespace Lark
{

SingleDataElement::SingleDataElement() : DataElement(false)
{
}

SingleDataElement::SingleDataElement(const LarkString& text) : DataElement(false), mString(text)
{
}

SingleDataElement::~SingleDataElement() = default;

DataElement* SingleDataElement::Duplicate() const
{
    return new SingleDataElement(mString);
}

}
