/*
 * Looks up the attributes of an image resource and reads single attributes from them, treating a
 * null map as having no attributes.
 */
#include "objects/ImageAttributes.h"

#include "app/LarkAppBase.h"
#include "common/ResourceIds.h"
#include "parse/AttributeMap.h"
#include "resources/ResourceManager.h"

#include <cstdlib>

namespace Lark
{

const AttributeMap* GetImageAttributesById(int id)
{
    // If either the application or its resource manager is absent, the result is null, which the
    // two readers below accept.
    const ResourceManager* manager = gLarkApp != nullptr ? gLarkApp->mResourceManager : nullptr;
    if (manager == nullptr)
        return nullptr;
    return &manager->GetImageAttributes(GetStringIdById(id));
}

int GetImageAttributeInt(const AttributeMap* attributes, const char* name, int defaultValue)
{
    if (attributes == nullptr)
        return defaultValue;
    const std::string* text = attributes->Find(name);
    // Text that is not a number gives 0 through atoi, not defaultValue.
    return text != nullptr ? std::atoi(text->c_str()) : defaultValue;
}

bool HasImageAttribute(const AttributeMap* attributes, const char* name)
{
    return attributes != nullptr && attributes->Find(name) != nullptr;
}

}
