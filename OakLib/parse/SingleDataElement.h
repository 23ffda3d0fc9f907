#pragma once
#include "parse/DataElement.h"
#include "text/LarkString.h"

namespace Lark
{

// One token of a statement, kept exactly as written (quotes included).
class SingleDataElement : public DataElement
{
public:
    SingleDataElement();
    explicit SingleDataElement(const LarkString& text);
    ~SingleDataElement() override;

    DataElement* Duplicate() const override;

    LarkString mString;
};

}
