#pragma once
// Takes a test's engine configuration out of the list and frees it: the list
// hands back what it unlinks.
#include <string>

#include "engine/config/config.h"
#include "engine/configs/configmng.h"

namespace qvgtest {

inline void removeEngine(const std::string& name)
{
    quorvel::Config* config = quorvel::configMng.get(name);
    if (config && quorvel::configMng.remove(name)) delete config;
}

}  // namespace qvgtest
