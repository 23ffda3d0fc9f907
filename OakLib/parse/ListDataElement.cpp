/*
 * Implements the owning list: copying goes through Assign, which deletes the current elements and
 * stores a Duplicate of each source element, and the destructor deletes them through Clear, so no
 * two lists hold the same element.
 */
#include "parse/ListDataElement.h"

namespace Lark
{

ListDataElement::ListDataElement() : DataElement(true)
{
}

ListDataElement::ListDataElement(const ListDataElement& other) : DataElement(true)
{
    Assign(other);
}

ListDataElement& ListDataElement::operator=(const ListDataElement& other)
{
    Assign(other);
    return *this;
}

ListDataElement::~ListDataElement()
{
    Clear();
}

DataElement* ListDataElement::Duplicate() const
{
    return new ListDataElement(*this);
}

void ListDataElement::Assign(const ListDataElement& other)
{
    // Without this check, Clear would delete the source's own elements before they were
    // duplicated.
    if (&other == this)
        return;
    Clear();
    mElementVector.reserve(other.mElementVector.size());
    for (const DataElement* element : other.mElementVector)
        mElementVector.push_back(element->Duplicate());
}

void ListDataElement::Clear()
{
    for (DataElement* element : mElementVector)
        delete element;
    mElementVector.clear();
}

}
