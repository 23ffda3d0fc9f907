#pragma once

namespace Lark
{

class AttributeMap;
class ResourceManager;

// The manifest's attributes of image resources by id, read from the
// application's resource manager, or from this one while it is set (tools
// and tests without an application).
extern const ResourceManager* gImageAttributeManager;

// Null when there is no manager; an empty map when the manifest has none.
const AttributeMap* GetImageAttributesById(int id);
// The attribute as an int, or defaultValue when absent.
int GetImageAttributeInt(const AttributeMap* attributes, const char* name, int defaultValue);
bool HasImageAttribute(const AttributeMap* attributes, const char* name);

}
