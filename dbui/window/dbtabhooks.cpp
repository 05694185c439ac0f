/*
 * Hands out one shared Factories object, made on first use.
 */
#include "dbui/window/dbtabhooks.h"

dbtabs::Factories& dbtabs::factories()
{
    static Factories hooks;
    return hooks;
}
