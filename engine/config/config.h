#pragma once
// One engine as the program knows it: how its program starts, the protocol it
// speaks, how it calls itself, how it is shown, its options and variants, and
// for a combination its members.  A plain value: copies are independent.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/base/enums.h"
#include "core/base/jsonable.h"
#include "engine/config/mixconfig.h"
#include "engine/config/option.h"

namespace quorvel {

enum class Protocol : int {
    uci = 0,
    wb = 1,
    mix = 2,
    none = 3
};

Protocol protocolFromString(const std::string& text);
std::string nameFromProtocol(Protocol protocol);
std::vector<std::string> protocolList();

class Config : public Jsonable {
public:
    // What detectEngineFamily tells.
    enum EngineFamily { familyOther = 0, familyStockfish = 1, familyKomodo = 2,
                        familyLc0 = 3, familyCrafty = 4 };

    Config();
    Config(const Config&) = default;
    Config& operator=(const Config&) = default;
    ~Config() override = default;

    const char* className() const override { return "Config"; }
    bool isValid() const override;
    std::string toString() const override;
    bool load(const Json::Value& obj) override;
    Json::Value saveToJson() const override;

    void createRandomColor();
    void cloneFrom(const Config* other);
    bool isHuman() const;

    void appendOption(const Option& option);
    Option* getOption(const std::string& name);
    const Option* getOption(const std::string& name) const;
    void updateOption(const Option& option);
    bool updateOptionValue(const std::string& name, int value);
    bool updateOptionValue(const std::string& name, bool value);
    bool updateOptionValue(const std::string& name, const std::string& value);
    bool updateOptionValue(const std::string& name, const char* value)
    {
        return updateOptionValue(name, std::string(value));
    }

    std::map<std::string, std::string> getChangedOptionMap() const;
    int detectEngineFamily() const;
    bool supportVariant(ChessVariant variant) const;
    bool isOnLc0VerboseMoveStats() const;
    void checkError();
    // Why the command cannot be run as the engine's launcher runs it (the
    // working folder entered first); empty when it can, or when there is no
    // program to run (human, mix).
    std::string startProblem() const;
    static std::string startProblem(const std::string& command, const std::string& workingFolder);
    // What keeps the system from running the file at path as a program
    // (empty, no #! line, an ELF file of another machine); empty when nothing.
    static std::string programFormatProblem(const std::string& path);

    // The full name of the human configuration.
    static const char* const humanFullName;

    Protocol protocol = Protocol::none;
    bool gpu = false;
    int32_t elo = 0;
    uint32_t color = 0;
    std::string name;
    std::string command;
    std::string benchmark;
    std::string workingFolder;
    std::string comment;
    std::string logo;
    std::string countryCode;
    std::string idName;
    std::string author;
    std::string engineAbout;
    std::vector<std::string> arguments;
    std::vector<std::string> initStrings;
    std::set<std::string> variantSet;
    std::vector<Option> optionList;
    std::set<std::string> optionNameSet;
    MixType mixType = MixType::rangeByScores;
    std::vector<MixConfig> engines;
    bool ponderable = true;
    bool detailsPending = true;
    bool netEngine = false;
    std::string fullName;
    bool error = false;
    // Set by load when a field is of the wrong kind: which, and why.
    std::string loadProblem;
    // Ticked in the engine selector tables; never written to the engines file.
    bool selected = false;
};

}  // namespace quorvel
