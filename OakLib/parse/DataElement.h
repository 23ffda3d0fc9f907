#pragma once

namespace Lark
{

// One value of the description language: a single token or a parenthesised
// list of values. The parser hands trees of these to its command handler and
// keeps them as the values of its defines.
class DataElement
{
public:
    explicit DataElement(bool isList) : mIsList(isList) {}
    virtual ~DataElement();

    // A new deep copy, owned by the caller.
    virtual DataElement* Duplicate() const = 0;

    bool IsList() const { return mIsList; }

    // Set by the subclass: true for ListDataElement, false for
    // SingleDataElement. Read freely; never changed after construction.
    bool mIsList;
};

}
