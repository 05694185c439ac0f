/*
 * Holds one engine setting of any kind in one object, where type decides which of the value fields
 * count. Loading, saving, checking, comparing, resetting and printing therefore branch on type and
 * leave the fields of the other kinds alone. load takes in the stored form and checks the kinds of
 * the JSON values, while ranges and choices are judged later by isValid. The name is kept twice:
 * equality and the thread and hash tests read lowerName, so a name has to be changed through
 * setName to keep both in step.
 */
#include "engine/config/option.h"

#include <json/json.h>

#include "core/base/enums.h"
#include "core/base/jsonfields.h"

namespace quorvel {

const std::set<std::string> knownThreadNameSet {
    "threads", "cores", "core threads", "cpus", "max cpus", "maxcpus", "cpu", "thread",
    "smp", "cpu_threads", "number of threads", "smpprocess", "numthreads",
    "numberofprocesses", "maxthreads", "searchthreads"
};

namespace {

// The position of each name is its OptionType number, so "combo" at index 2 becomes
// OptionType::combo. The type none, number 9, lies past the end and has no text.
const char* const optionTypeNames[] = {
    "check", "spin", "combo", "button", "reset", "save", "string", "file", "path"
};
constexpr int optionTypeNameCount = sizeof(optionTypeNames) / sizeof(optionTypeNames[0]);

// The kinds whose value is a text.
bool isTextType(OptionType type)
{
    return type == OptionType::combo || type == OptionType::string
        || type == OptionType::file || type == OptionType::path;
}

// Expects a name already in lower case, as do lookups in knownThreadNameSet.
bool isHashName(const std::string& lowerName)
{
    return lowerName == "hash" || lowerName == "hashsize" || lowerName == "memory";
}

}  // namespace

Option::Option(const std::string& name_)
{
    // The type stays none here, and isValid refuses the option until a type is set.
    setName(name_);
}

Option::Option(OptionType type_, const std::string& name_)
    : type(type_)
{
    setName(name_);
}

Option::Option(const Json::Value& obj)
{
    load(obj);
}

void Option::setName(const std::string& newName)
{
    name = newName;
    lowerName = newName;
    toLower(lowerName);
}

OptionType Option::stringToOptionType(const std::string& text)
{
    for (int i = 0; i < optionTypeNameCount; ++i) {
        if (text == optionTypeNames[i]) {
            return static_cast<OptionType>(i);
        }
    }
    return OptionType::none;
}

std::string Option::getName(OptionType type)
{
    const int i = static_cast<int>(type);
    return i >= 0 && i < optionTypeNameCount ? optionTypeNames[i] : "";
}

int Option::detectSpecific(const std::string& name)
{
    std::string lower = name;
    toLower(lower);
    if (knownThreadNameSet.count(lower)) {
        return specificThreads;
    }
    if (isHashName(lower)) {
        return specificHash;
    }
    if (lower == "ponder") {
        return specificPonder;
    }
    // Parts of the name are enough here, unlike the exact matches above: "SyzygyPath" and "Syzygy
    // Path" both match, "SyzygyProbeDepth" does not.
    if (lower.find("syzygy") != std::string::npos && lower.find("path") != std::string::npos) {
        return specificSyzygyPath;
    }
    return specificNone;
}

bool Option::load(const Json::Value& obj)
{
    if (!obj.isObject() || !obj.isMember("name") || !obj.isMember("type")) {
        return false;
    }

    // A value of the wrong kind in a hand-edited engines file drops the
    // option, like any invalid one.
    JsonFields fields(obj);
    // Called after a group of reads. Setting type to none makes isValid refuse the half-filled
    // option as well, for a caller that does not look at the result of load.
    auto refused = [this, &fields] {
        if (fields.ok()) return false;
        type = OptionType::none;
        return true;
    };
    setName(fields.getText("name"));
    type = stringToOptionType(fields.getText("type"));
    overridable = fields.getBool("overridable", true);
    if (refused() || name.empty()) {
        return false;
    }
    // Buttons and their like carry no value, so they are done before "value" and "default" are
    // demanded.
    switch (type) {
    case OptionType::button:
    case OptionType::reset:
    case OptionType::save:
        return true;
    case OptionType::none:
        return false;
    default:
        break;
    }
    if (!fields.has("value") || !fields.has("default")) {
        return false;
    }

    if (type == OptionType::spin) {
        spinValue = fields.getInt("value", spinValue);
        spinDefault = fields.getInt("default", spinDefault);
        // The limits are read just as a pair. Without both they keep their former values, 0 and 0
        // in a new option, and isValid refuses such a spin because it needs minValue below
        // maxValue.
        if (fields.has("min") && fields.has("max")) {
            minValue = fields.getInt("min", minValue);
            maxValue = fields.getInt("max", maxValue);
        }
    } else if (type == OptionType::check) {
        checkValue = fields.getBool("value", checkValue);
        checkDefault = fields.getBool("default", checkDefault);
    } else {
        valueString = fields.getText("value");
        defaultString = fields.getText("default");
    }
    if (refused()) return false;

    if (type == OptionType::combo) {
        choices.clear();
        const Json::Value& list = fields.value("choices");
        // Anything but an array, such as the null that saveToJson writes for no choices, counts as
        // an empty list. The load still succeeds and isValid refuses the combo afterwards.
        for (const auto& item : list.isArray() ? list : Json::Value(Json::arrayValue)) {
            if (!item.isString()) {
                type = OptionType::none;
                return false;
            }
            if (!item.asString().empty()) {
                choices.push_back(item.asString());
            }
        }
        // An empty stored value means no selection was made, so the default is taken as the
        // current one.
        if (valueString.empty() && !defaultString.empty()) {
            valueString = defaultString;
        }
    }
    return true;
}

Json::Value Option::saveToJson() const
{
    Json::Value obj;
    obj["name"] = name;
    obj["type"] = getName(type);
    // Written just when false, because load takes a missing member as true.
    if (!overridable) {
        obj["overridable"] = false;
    }

    switch (type) {
    case OptionType::check:
        obj["value"] = checkValue;
        obj["default"] = checkDefault;
        break;
    case OptionType::spin:
        obj["value"] = spinValue;
        obj["default"] = spinDefault;
        obj["min"] = minValue;
        obj["max"] = maxValue;
        break;
    case OptionType::combo: {
        obj["value"] = valueString;
        obj["default"] = defaultString;
        Json::Value list;   // stays null without a choice
        for (const auto& choice : choices) {
            if (!choice.empty()) {
                list.append(choice);
            }
        }
        obj["choices"] = list;
        break;
    }
    case OptionType::string:
    case OptionType::file:
    case OptionType::path:
        obj["value"] = valueString;
        obj["default"] = defaultString;
        break;
    default:
        break;
    }
    return obj;
}

bool Option::isValid() const
{
    // The upper bound also turns away OptionType::none, whose number follows path.
    if (name.empty() || static_cast<int>(type) < 0 || static_cast<int>(type) > static_cast<int>(OptionType::path)) {
        return false;
    }
    switch (type) {
    case OptionType::spin:
        // The limits must differ, and both the default and the current value must lie within them,
        // ends included. With limits 1 and 512 and default 16, a value of 512 passes and 1024 does
        // not.
        return minValue < maxValue
            && minValue <= spinDefault && spinDefault <= maxValue
            && minValue <= spinValue && spinValue <= maxValue;
    case OptionType::combo:
        if (choices.empty()) {
            return false;
        }
        // A combo without a default needs no match. Otherwise the default must equal a choice
        // exactly, upper and lower case included; the current value is not looked at.
        if (defaultString.empty()) {
            return true;
        }
        for (const auto& choice : choices) {
            if (choice == defaultString) {
                return true;
            }
        }
        return false;
    // load accepts these two kinds, but an option of them does not count as valid.
    case OptionType::reset:
    case OptionType::save:
        return false;
    default:
        return true;
    }
}

bool Option::resetToDefaultValue()
{
    switch (type) {
    case OptionType::check:
        checkValue = checkDefault;
        return true;
    case OptionType::spin:
        spinValue = spinDefault;
        return true;
    default:
        if (isTextType(type)) {
            valueString = defaultString;
            return true;
        }
        return false;
    }
}

// Sets default and current value together and leaves type as it is, as the bool and plain text
// overloads do. The limits are not compared with def here; isValid does that.
void Option::setDefaultValue(int def, int minValue_, int maxValue_)
{
    spinDefault = spinValue = def;
    minValue = minValue_;
    maxValue = maxValue_;
}

void Option::setDefaultValue(bool def)
{
    checkDefault = checkValue = def;
}

void Option::setDefaultValue(const std::string& def)
{
    defaultString = valueString = def;
}

void Option::setDefaultValue(const std::string& def, std::vector<std::string> choices_)
{
    defaultString = def;
    choices = std::move(choices_);
    // Unlike the other overloads, this one keeps a current value that is already there and fills
    // in the default just for an empty one.
    if (valueString.empty()) {
        valueString = def;
    }
}

bool Option::isDefaultValue() const
{
    switch (type) {
    case OptionType::check:
        return checkValue == checkDefault;
    case OptionType::spin:
        return spinValue == spinDefault;
    default:
        // A button has no value that could differ, so it reports true.
        return isTextType(type) ? valueString == defaultString : true;
    }
}

// Names are compared without regard to case, and overridable is not compared at all. Check and
// spin also compare their defaults, while for the text kinds a different default alone leaves two
// options equal.
bool Option::operator==(const Option& other) const
{
    if (lowerName != other.lowerName || type != other.type) {
        return false;
    }
    switch (type) {
    case OptionType::check:
        return checkValue == other.checkValue && checkDefault == other.checkDefault;
    case OptionType::spin:
        return minValue == other.minValue && maxValue == other.maxValue
            && spinDefault == other.spinDefault && spinValue == other.spinValue;
    case OptionType::combo:
        return valueString == other.valueString && choices == other.choices;
    case OptionType::string:
    case OptionType::file:
    case OptionType::path:
        return valueString == other.valueString;
    default:
        return true;
    }
}

void Option::update(const Option& other)
{
    // Only a value the user set survives. One left at the default follows
    // the engine's new default (a newer Stockfish names another network
    // file: the old name, sent again, made it quit), and a value of another
    // type means nothing to the option now.
    const bool keep = type == other.type && !isDefaultValue();
    // These copies, like the test above, have to come before the assignment, which overwrites
    // type, default and values at once. A spin at 4 with default 1, updated by a definition with
    // default and value 2, ends with default 2 and value 4; had it stood at 1, it would end at 2.
    const std::string keptValue = valueString;
    const bool keptCheck = checkValue;
    const int keptSpin = spinValue;
    *this = other;
    if (!keep) return;
    valueString = keptValue;
    checkValue = keptCheck;
    spinValue = keptSpin;
}

// A check gives the words "true" and "false" here, where toString prints 1 and 0.
std::string Option::getValueAsString() const
{
    switch (type) {
    case OptionType::check:
        return checkValue ? "true" : "false";
    case OptionType::spin:
        return std::to_string(spinValue);
    default:
        return valueString;
    }
}

std::string Option::getRangeAsString() const
{
    if (type != OptionType::spin) {
        return std::string();
    }
    // A negative lower limit runs into the separator: -100 and 100 give "-100-100", a text to show
    // rather than to split again.
    return std::to_string(minValue) + "-" + std::to_string(maxValue);
}

bool Option::isThreadSetup() const
{
    return knownThreadNameSet.count(lowerName) > 0;
}

bool Option::isHashSetup() const
{
    return isHashName(lowerName);
}

std::string Option::toString() const
{
    switch (type) {
    case OptionType::check:
        return std::string("checked: ") + (checkValue ? "1" : "0");
    case OptionType::spin:
        return "spin: " + std::to_string(spinValue) + ", default: " + std::to_string(spinDefault)
            + ", minmax: " + std::to_string(minValue) + "->" + std::to_string(maxValue);
    case OptionType::combo: {
        std::string text = "combo: ";
        for (const auto& choice : choices) {
            text += choice + "; ";
        }
        return text;
    }
    case OptionType::button:
        return "button";
    case OptionType::string:
    case OptionType::file:
    case OptionType::path:
        return "string: " + valueString;
    default:
        return std::string();
    }
}

}  // namespace quorvel
