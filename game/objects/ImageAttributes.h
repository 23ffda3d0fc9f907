#pragma once

namespace Lark
{

class AttributeMap;

// The manifest's attributes of an image resource by id, from the
// application's resource manager: null when there is no application, an
// empty map when the manifest has none.
const AttributeMap* GetImageAttributesById(int id);
// The attribute as an int, or defaultValue when absent.
int GetImageAttributeInt(const AttributeMap* attributes, const char* name, int defaultValue);
bool HasImageAttribute(const AttributeMap* attributes, const char* name);

}
