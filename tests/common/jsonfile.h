#pragma once
// A JSON file as a test reads it back: its root, or a null value when the
// file is missing or no JSON.
#include <json/json.h>

#include <fstream>
#include <string>

namespace qvgtest {

inline Json::Value readJsonFile(const std::string& path)
{
    std::ifstream in(path);
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    if (!in || !Json::parseFromStream(builder, in, &root, &errors)) return Json::Value();
    return root;
}

}  // namespace qvgtest
