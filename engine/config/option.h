#pragma once
// One setting an engine offers (a UCI "option" line, a WinBoard option
// feature, a stored option of a configuration).  Options are plain values:
// every holder keeps its own copy.
#include <set>
#include <string>
#include <vector>

#include "core/base/jsonable.h"

namespace quorvel {

enum class OptionType : int {
    check = 0,
    spin = 1,
    combo = 2,
    button = 3,
    reset = 4,
    save = 5,
    string = 6,
    file = 7,
    path = 8,
    none = 9
};

// Lower-case option names that mean "number of threads".
extern const std::set<std::string> knownThreadNameSet;

class Option : public Jsonable {
public:
    // Special kinds an option name can stand for (detectSpecific).
    enum Specific { specificThreads = 0, specificHash = 1, specificPonder = 2,
                    specificSyzygyPath = 3, specificNone = 4 };

    Option() = default;
    explicit Option(const std::string& name);
    explicit Option(const char* name) : Option(std::string(name)) {}
    Option(OptionType type, const std::string& name);
    explicit Option(const Json::Value& obj);
    Option(const Option&) = default;
    Option& operator=(const Option&) = default;
    ~Option() override = default;

    const char* className() const override { return "Option"; }
    bool isValid() const override;
    std::string toString() const override;
    bool load(const Json::Value& obj) override;
    Json::Value saveToJson() const override;

    static OptionType stringToOptionType(const std::string& text);
    static std::string getName(OptionType type);
    static int detectSpecific(const std::string& name);

    bool resetToDefaultValue();
    void setValue(int value) { spinValue = value; }
    void setValue(bool value) { checkValue = value; }
    void setValue(const std::string& value) { valueString = value; }
    // String literals must not pick the bool overload.
    void setValue(const char* value) { valueString = value; }
    void setDefaultValue(int def, int minValue, int maxValue);
    void setDefaultValue(bool def);
    void setDefaultValue(const std::string& def);
    void setDefaultValue(const char* def) { setDefaultValue(std::string(def)); }
    void setDefaultValue(const std::string& def, std::vector<std::string> choices);
    bool isDefaultValue() const;

    bool operator==(const Option& other) const;
    bool operator!=(const Option& other) const { return !(*this == other); }
    // Takes other's definition but keeps this option's current values.
    void update(const Option& other);

    std::string getValueAsString() const;
    std::string getRangeAsString() const;
    int detectSpecific() const { return detectSpecific(name); }
    bool isThreadSetup() const;
    bool isHashSetup() const;

    void setName(const std::string& newName);

    OptionType type = OptionType::none;
    std::string name;
    std::string lowerName;
    std::string valueString;
    std::string defaultString;
    bool checkValue = false;
    bool checkDefault = false;
    int spinValue = 0;
    int spinDefault = 0;
    int minValue = 0;
    int maxValue = 0;
    std::vector<std::string> choices;
    bool overridable = true;
};

}  // namespace quorvel
