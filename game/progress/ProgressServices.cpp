/*
 * Returns the single ProgressServices, created on the first call.
 */
#include "progress/ProgressServices.h"

namespace Lark
{

ProgressServices& GetProgressServices()
{
    static ProgressServices services;
    return services;
}

}
