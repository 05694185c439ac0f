#pragma once
// Reading what a console run left behind: whole files, JSON files, and JSON
// text for the files a test writes.
#include <json/json.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

namespace apptest {

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline bool fileExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The parsed file, or a null value when it is missing or not JSON.
inline Json::Value readJson(const std::string& path)
{
    Json::Value root;
    std::ifstream in(path);
    Json::CharReaderBuilder builder;
    std::string errors;
    if (!in || !Json::parseFromStream(builder, in, &root, &errors)) return Json::Value();
    return root;
}

// A text as a JSON string literal.
inline std::string quoted(const std::string& s)
{
    Json::StreamWriterBuilder w;
    w["indentation"] = "";
    return Json::writeString(w, Json::Value(s));
}

}  // namespace apptest
