#include "core/base/obj.h"

#include <iostream>

namespace quorvel {

void Obj::printOut(const char* title) const
{
    if (title) std::cout << title << std::endl;
    std::cout << toString() << std::endl;
}

}  // namespace quorvel
