#pragma once
#include "parse/DataElement.h"

#include <vector>

namespace Lark
{

// A parenthesised list of values, in order. The list owns its elements:
// copying duplicates them and destruction deletes them.
class ListDataElement : public DataElement
{
public:
    ListDataElement();
    ListDataElement(const ListDataElement& other);
    ListDataElement& operator=(const ListDataElement& other);
    ~ListDataElement() override;

    DataElement* Duplicate() const override;

    // Deletes this list's elements, then appends a duplicate of each element
    // of other. Assigning a list to itself leaves it as it is.
    void Assign(const ListDataElement& other);
    // Deletes every element.
    void Clear();
    // Takes ownership of element.
    void Append(DataElement* element) { mElementVector.push_back(element); }

    int Size() const { return static_cast<int>(mElementVector.size()); }
    bool IsEmpty() const { return mElementVector.empty(); }
    DataElement* At(int index) const { return mElementVector[index]; }

    std::vector<DataElement*> mElementVector; // owned
};

}
