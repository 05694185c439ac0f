#pragma once
// Reading what a console run left behind: whole files, JSON files, and JSON
// text for the files a test writes.
#include <json/json.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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

// A game of a PGN file written by a run: its tags and its move text.
struct PgnGame {
    std::map<std::string, std::string> tags;
    std::string moves;
};

// The games of a PGN text, split at the first tag line after move text.
inline std::vector<PgnGame> parsePgn(const std::string& text)
{
    std::vector<PgnGame> games;
    std::istringstream in(text);
    std::string line;
    bool inMoves = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') {
            if (inMoves || games.empty()) games.emplace_back();
            inMoves = false;
            const auto space = line.find(' ');
            const auto q1 = line.find('"'), q2 = line.rfind('"');
            if (space != std::string::npos && q1 != std::string::npos && q2 > q1) {
                games.back().tags[line.substr(1, space - 1)] = line.substr(q1 + 1, q2 - q1 - 1);
            }
        } else if (!games.empty() && !line.empty()) {
            inMoves = true;
            games.back().moves += line + "\n";
        }
    }
    return games;
}

}  // namespace apptest
