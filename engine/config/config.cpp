/*
 * Holds one engine's configuration: reads it from JSON and writes it back, judges whether it is
 * usable, and answers questions about its options and variants. load fills the plain fields first
 * and then passes each option through appendOption, which also derives ponderable and further
 * variants. A mix takes a separate path, with member engines in place of a command and options.
 * isValid judges the stored fields alone, while startProblem and checkError look at the program
 * file on disk. Nothing here locks, so callers that share a configuration between threads must do
 * so themselves.
 */
#include "engine/config/config.h"

#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include <json/json.h>

#include "core/base/helpers.h"
#include "core/base/jsonfields.h"

namespace quorvel {

const char* const Config::humanFullName = "hm::Human";

namespace {

// Indexed by the numeric value of Protocol, so the order must match uci 0, wb 1, mix 2. A new
// protocol also needs the limit of 3 in the two conversions below changed.
const char* const protocolNames[] = { "uci", "wb", "mix" };

// Every non-empty text element of an array.
template <typename Container, typename Add>
void readTexts(const Json::Value& array, Container& out, Add add)
{
    // Cleared before the type check, so a missing or malformed array leaves the container empty
    // instead of keeping old entries. The add callable hides the difference between inserting into
    // a set and appending to a vector.
    out.clear();
    if (!array.isArray()) {
        return;
    }
    for (const auto& item : array) {
        if (item.isString() && !item.asString().empty()) {
            add(out, item.asString());
        }
    }
}

template <typename Container>
Json::Value writeTexts(const Container& texts)
{
    Json::Value array(Json::arrayValue);
    for (const auto& text : texts) {
        if (!text.empty()) {
            array.append(text);
        }
    }
    return array;
}

bool mixRangesValid(const std::vector<MixConfig>& members, MixType mixType)
{
    for (const auto& member : members) {
        if (!member.isValid(mixType)) {
            return false;
        }
    }
    return true;
}

}  // namespace

Protocol protocolFromString(const std::string& text)
{
    for (int i = 0; i < 3; ++i) {
        if (text == protocolNames[i]) {
            return static_cast<Protocol>(i);
        }
    }
    // Unknown text, including any other letter case, becomes none, which isValid refuses.
    return Protocol::none;
}

std::string nameFromProtocol(Protocol protocol)
{
    const int i = static_cast<int>(protocol);
    // none has the value 3 and falls outside the table, so it is written as empty text, which
    // protocolFromString turns back into none.
    return i >= 0 && i < 3 ? protocolNames[i] : "";
}

std::vector<std::string> protocolList()
{
    return { "uci", "wb", "mix" };
}

Config::Config()
{
    createRandomColor();
}

void Config::createRandomColor()
{
    const uint32_t red = static_cast<uint32_t>(rand() % 255);
    const uint32_t green = static_cast<uint32_t>(rand() % 255);
    const uint32_t blue = static_cast<uint32_t>(rand() % 255);
    // Packed as alpha, red, green, blue from the top byte down, with alpha full. Each channel lies
    // in 0 to 254; red 16, green 32, blue 48 gives 0xff102030.
    color = 0xff000000u | (red << 16) | (green << 8) | blue;
}

void Config::cloneFrom(const Config* other)
{
    // A null source or the object itself leaves everything unchanged.
    if (other && other != this) {
        *this = *other;
    }
}

bool Config::isHuman() const
{
    return fullName == humanFullName;
}

bool Config::load(const Json::Value& obj)
{
    // Tested before any field is touched, so input without "app" leaves the configuration as it
    // was. The later failures return with some fields already overwritten.
    if (!obj.isObject() || !obj.isMember("app")) {
        return false;
    }
    detailsPending = false;
    loadProblem.clear();

    const Json::Value& app = obj["app"];
    JsonFields fields(app);
    if (!app.isObject()) fields.addError("\"app\" is not an object");

    if (fields.value("name").isString()) {
        name = fields.getText("name");
        // fullName follows name only when the JSON holds a text name; otherwise both keep their
        // earlier values.
        fullName = name;
    } else {
        fields.getText("name");
    }
    author = fields.getText("author", author);
    idName = fields.getText("idName", idName);
    engineAbout = fields.getText("engineAbout", engineAbout);

    if (name.empty()) {
        // Marks a configuration whose name engine detection should replace.
        const std::string cmd = JsonFields::textOf(app, "command");
        // A file name of eng gives "<<<eng>>>". fullName is not set here, so if it is empty
        // isValid keeps refusing the configuration until something fills it in.
        name = "<<<" + getFileName(cmd) + ">>>";
    }

    protocol = fields.has("protocol") ? protocolFromString(fields.getText("protocol")) : Protocol::none;
    comment = JsonFields(obj).getText("comment", comment);
    logo = fields.getText("logo", logo);
    countryCode = fields.getText("country code", countryCode);
    gpu = fields.getBool("gpu", false);
    elo = fields.getInt("elo", elo);
    if (fields.has("color")) {
        color = static_cast<uint32_t>(fields.getBits64("color", color));
        if (color < 0x1000000u) {
            // A stored 0x336699 is below 0x1000000 and becomes 0xff336699, while 0x80336699 keeps
            // its own alpha.
            color += 0xff000000u;   // no alpha byte: opaque
        }
    }

    // A field of the wrong kind (a hand-edited file) drops the configuration:
    // the list rejects it, and the reason is kept for the message.
    auto refused = [this, &fields] {
        // fields is captured by reference, so each call sees the errors recorded up to that
        // moment. It must therefore come after the reads it is meant to judge. Clearing fullName
        // also makes isValid fail for an engine.
        if (fields.ok()) return false;
        loadProblem = fields.errorText();
        fullName.clear();
        return true;
    };

    if (protocol == Protocol::mix) {
        engines.clear();
        // The cast accepts any integer; isValid checks the range later.
        mixType = static_cast<MixType>(fields.getInt("mixType", 0));
        if (refused()) return false;
        for (const auto& item : JsonFields(obj).value("engines")) {
            MixConfig member;
            // A member that fails to load is left out without failing the whole mix. If one of
            // three is dropped from a highestVote mix, two remain and isValid refuses it.
            if (member.load(item, mixType)) {
                engines.push_back(member);
            }
        }
        return true;
    }

    if (!fields.has("command")) {
        // The result does not matter, since false is returned either way; the call is made so that
        // loadProblem records any field error.
        refused();
        return false;
    }
    // A command of another kind reads as none: the engine is refused before
    // a game with that reason.
    command = JsonFields::textOf(app, "command");
    // Without a stored folder, the engine works in the folder of its command.
    workingFolder = fields.getText("working folder", getFolder(command));
    ponderable = fields.getBool("ponderable", ponderable);
    benchmark = fields.getText("benchmark", benchmark);
    if (refused()) return false;

    // Has to come before the options: readTexts clears variantSet, and appendOption later adds the
    // choices of uci_variant to it. In the reverse order those choices would be lost.
    readTexts(fields.value("variants"), variantSet,
              [](std::set<std::string>& s, const std::string& t) { s.insert(t); });
    readTexts(fields.value("arguments"), arguments,
              [](std::vector<std::string>& v, const std::string& t) { v.push_back(t); });
    readTexts(fields.value("initStrings"), initStrings,
              [](std::vector<std::string>& v, const std::string& t) { v.push_back(t); });

    optionList.clear();
    for (const auto& item : JsonFields(obj).value("options")) {
        Option option(item);
        if (option.isValid()) {
            // Goes through appendOption to keep the name set and the derived fields in step. A
            // "ponder" option therefore sets ponderable to true even if the file says false.
            appendOption(option);
        }
    }
    return true;
}

Json::Value Config::saveToJson() const
{
    Json::Value app;
    app["name"] = name;
    app["idName"] = idName;
    app["author"] = author;
    app["protocol"] = nameFromProtocol(protocol);
    if (!logo.empty()) app["logo"] = logo;
    if (!countryCode.empty()) app["country code"] = countryCode;
    app["gpu"] = gpu;
    app["elo"] = elo;
    app["color"] = color;

    Json::Value obj;
    if (protocol == Protocol::mix) {
        app["mixType"] = static_cast<int>(mixType);
        Json::Value members(Json::arrayValue);
        for (const auto& member : engines) {
            members.append(member.saveToJson(mixType));
        }
        obj["engines"] = members;
    } else {
        app["command"] = command;
        app["working folder"] = workingFolder;
        // Written for wb only; for uci, loading an option named "ponder" sets it again.
        if (protocol == Protocol::wb) app["ponderable"] = ponderable;
        if (!benchmark.empty()) app["benchmark"] = benchmark;
        if (!variantSet.empty()) app["variants"] = writeTexts(variantSet);
        app["arguments"] = writeTexts(arguments);
        app["initStrings"] = writeTexts(initStrings);

        Json::Value options(Json::arrayValue);
        for (const auto& option : optionList) {
            options.append(option.saveToJson());
        }
        obj["options"] = options;
    }
    obj["app"] = app;
    obj["comment"] = comment;
    return obj;
}

bool Config::isValid() const
{
    if (fullName == humanFullName) {
        return true;
    }
    if (name.empty() || fullName.empty()) {
        return false;
    }
    if (detailsPending) {
        // Until load has run, only a network engine passes, and its protocol, command and options
        // are not looked at.
        return netEngine;
    }
    switch (protocol) {
    case Protocol::mix: {
        const int type = static_cast<int>(mixType);
        // Any mix needs two members; the vote types below need three. The numeric test on the type
        // catches values that load cast without checking.
        if (engines.size() < 2 || type < 0 || type >= mixTypeCount) {
            return false;
        }
        if ((mixType == MixType::highestVote || mixType == MixType::lowestVote) && engines.size() < 3) {
            return false;
        }
        return mixRangesValid(engines, mixType);
    }
    case Protocol::uci:
    case Protocol::wb:
        // A peer's engine runs on the peer: its configuration names no program here.
        if (command.empty() && !netEngine) {
            return false;
        }
        for (const auto& option : optionList) {
            if (!option.isValid()) {
                return false;
            }
        }
        return true;
    default:
        return false;
    }
}

// Adds without looking for a duplicate; updateOption is the call that replaces an existing entry.
// Lower-case names are what getOption and optionNameSet work with.
void Config::appendOption(const Option& option)
{
    if (option.lowerName == "ponder") {
        ponderable = true;
    } else if (option.lowerName == "uci_variant") {
        variantSet.insert(option.choices.begin(), option.choices.end());
    }
    optionList.push_back(option);
    optionNameSet.insert(option.lowerName);
}

Option* Config::getOption(const std::string& optionName)
{
    // Shares the const search. The cast is legitimate because this object is not const here. The
    // pointer leads into optionList, so a later appendOption may invalidate it when the vector
    // grows.
    return const_cast<Option*>(static_cast<const Config*>(this)->getOption(optionName));
}

const Option* Config::getOption(const std::string& optionName) const
{
    std::string lower = optionName;
    toLower(lower);
    for (const auto& option : optionList) {
        if (option.lowerName == lower) {
            return &option;
        }
    }
    return nullptr;
}

void Config::updateOption(const Option& option)
{
    for (auto& existing : optionList) {
        if (existing.name == option.name) {
            // An equal option is left alone; a differing one is merged by its own update, which
            // keeps its place in the list.
            if (!(existing == option)) {
                existing.update(option);
            }
            return;
        }
    }
    appendOption(option);
}

// True means only that the option was found; whether setValue took the value as given is not
// passed on. The same holds for the other overloads.
bool Config::updateOptionValue(const std::string& optionName, int value)
{
    Option* option = getOption(optionName);
    if (!option) return false;
    option->setValue(value);
    return true;
}

bool Config::updateOptionValue(const std::string& optionName, bool value)
{
    Option* option = getOption(optionName);
    if (!option) return false;
    option->setValue(value);
    return true;
}

// Text literals arrive here through the const char* overload in the header. Without that one, a
// literal would pick the bool overload, since pointer to bool is a built-in conversion and beats
// constructing a std::string.
bool Config::updateOptionValue(const std::string& optionName, const std::string& value)
{
    Option* option = getOption(optionName);
    if (!option) return false;
    option->setValue(value);
    return true;
}

// Maps option names to values that differ from their defaults, as text. A spin with default 16 and
// value 128 gives "128", a ticked check that is off by default gives "1".
std::map<std::string, std::string> Config::getChangedOptionMap() const
{
    std::map<std::string, std::string> changed;
    for (const auto& option : optionList) {
        switch (option.type) {
        case OptionType::check:
            if (option.checkValue != option.checkDefault) {
                changed[option.name] = option.checkValue ? "1" : "0";
            }
            break;
        case OptionType::spin:
            if (option.spinValue != option.spinDefault) {
                changed[option.name] = std::to_string(option.spinValue);
            }
            break;
        case OptionType::string:
        case OptionType::file:
        case OptionType::path:
            // An emptied text is not reported, even when the default is not empty.
            if (!option.valueString.empty() && option.valueString != option.defaultString) {
                changed[option.name] = option.valueString;
            }
            break;
        default:
            break;
        }
    }
    return changed;
}

int Config::detectEngineFamily() const
{
    std::string lower = name;
    toLower(lower);
    if (protocol == Protocol::wb) {
        return lower.find("crafty") != std::string::npos ? familyCrafty : familyOther;
    }
    // The first match decides, so a name containing both "fish" and "komodo" counts as Stockfish.
    // Lc0 is recognised by options it offers, whatever its name.
    if (lower.find("fish") != std::string::npos) return familyStockfish;
    if (lower.find("komodo") != std::string::npos) return familyKomodo;
    if (getOption("weightsfile") || getOption("fpuvalue")) return familyLc0;
    return familyOther;
}

bool Config::supportVariant(ChessVariant variant) const
{
    switch (variant) {
    case ChessVariant::unknown:
        return true;
    case ChessVariant::chess960:
        return getOption("uci_chess960") != nullptr
            || variantSet.count("chess960") > 0 || variantSet.count("fischerandom") > 0;
    case ChessVariant::standard:
        // An engine that lists no variants is taken to play standard chess. Every variant in the
        // default case must be listed by name.
        return variantSet.empty()
            || variantSet.count(chessVariant2String(variant)) > 0
            || variantSet.count("normal") > 0 || variantSet.count("ordinary") > 0
            || variantSet.count("chess") > 0;
    default:
        return variantSet.count(chessVariant2String(variant)) > 0;
    }
}

bool Config::isOnLc0VerboseMoveStats() const
{
    if (!optionNameSet.count("verbosemovestats") || !optionNameSet.count("loglivestats")) {
        return false;
    }
    // The name set gives a quick no. The list is still searched, because the values are kept there
    // and both containers are public and can change separately.
    const Option* stats = getOption("verbosemovestats");
    const Option* live = getOption("loglivestats");
    return stats && live && stats->checkValue && live->checkValue;
}

void Config::checkError()
{
    if (protocol == Protocol::mix || protocol == Protocol::none) {
        error = false;
        return;
    }
    // A mix or an unset protocol has no program to check and was cleared above. For the rest, a
    // file size of zero or less counts as an error.
    error = command.empty() || getFileSize(command) <= 0;
}

namespace {

// The machine this program was built for, as an ELF header names it.
#if defined(__x86_64__)
constexpr int hostElfMachine = EM_X86_64;
// The class is compared as well as the machine, because x32 programs carry EM_X86_64 with a 32-bit
// class.
constexpr int hostElfClass = ELFCLASS64;
#elif defined(__aarch64__)
constexpr int hostElfMachine = EM_AARCH64;
constexpr int hostElfClass = ELFCLASS64;
#elif defined(__i386__)
constexpr int hostElfMachine = EM_386;
constexpr int hostElfClass = ELFCLASS32;
#elif defined(__arm__)
constexpr int hostElfMachine = EM_ARM;
constexpr int hostElfClass = ELFCLASS32;
#else
constexpr int hostElfMachine = -1;   // not checked
constexpr int hostElfClass = -1;
#endif

}  // namespace

std::string Config::programFormatProblem(const std::string& path)
{
    // The kernel runs an ELF program of this machine or a file with a #!
    // line; anything else fails at exec and would look like a crash.
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot be read";
    unsigned char head[64] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    // A short file sets the stream's fail state but still leaves its bytes in head, so the count
    // read decides what may be examined.
    const std::streamsize n = in.gcount();
    if (n == 0) return "is an empty file";
    if (n >= 2 && head[0] == '#' && head[1] == '!') {
        std::string line(reinterpret_cast<const char*>(head) + 2, static_cast<size_t>(n - 2));
        line = line.substr(0, line.find('\n'));
        const size_t from = line.find_first_not_of(" \t");
        if (from == std::string::npos) return "has a #! line without an interpreter";
        // "#!/usr/bin/env python3" gives "/usr/bin/env". When nothing follows the interpreter,
        // find_first_of returns npos; the count is then huge and substr stops at the end of the
        // line.
        const std::string interpreter = line.substr(from, line.find_first_of(" \t\r", from) - from);
        if (::access(interpreter.c_str(), X_OK) != 0) {
            return "names the interpreter " + interpreter + ", which cannot be run";
        }
        return std::string();
    }
    // The type lies in bytes 16 and 17 and the machine in 18 and 19, so at least 20 bytes must
    // have been read.
    if (n < 20 || std::memcmp(head, ELFMAG, SELFMAG) != 0) {
        return "is not a program: it is no ELF executable and has no #! line";
    }
    const bool little = head[EI_DATA] == ELFDATA2LSB;
    // The fields follow the byte order of the file, not of the host. Little-endian bytes 62 and 0
    // at 18 and 19 give 62, which is EM_X86_64.
    const int type = little ? head[16] | head[17] << 8 : head[16] << 8 | head[17];
    const int machine = little ? head[18] | head[19] << 8 : head[18] << 8 | head[19];
    // ET_DYN must pass, because position-independent executables carry that type; shared libraries
    // pass for the same reason.
    if (type != ET_EXEC && type != ET_DYN) return "is an ELF file but not a program";
    if (hostElfMachine >= 0 && (machine != hostElfMachine || head[EI_CLASS] != hostElfClass)) {
        return "is a program for another machine (ELF machine " + std::to_string(machine) + ")";
    }
    return std::string();
}

std::string Config::startProblem() const
{
    // Human, mix and unset protocols return empty text because there is no program to start, not
    // because one was checked.
    if (protocol == Protocol::mix || protocol == Protocol::none || isHuman()) return std::string();
    return startProblem(command, workingFolder);
}

std::string Config::startProblem(const std::string& command, const std::string& workingFolder)
{
    if (command.empty()) return "it has no command";
    std::string path = command;
    if (command[0] != '/' && !workingFolder.empty()) {
        // A relative command is resolved against the working folder: "bin/eng" with "/opt/x"
        // becomes "/opt/x/bin/eng". With no folder it stays relative to the current directory.
        path = workingFolder + (workingFolder.back() == '/' ? "" : "/") + command;
    }
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return "its command " + path + " does not exist";
    // Tested apart from the next check to give a clearer message; a folder would fail S_ISREG
    // anyway.
    if (S_ISDIR(st.st_mode)) return "its command " + path + " is a folder";
    if (!S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK) != 0) {
        return "its command " + path + " is not an executable file";
    }
    const std::string format = programFormatProblem(path);
    if (!format.empty()) return "its command " + path + " " + format;
    // For a folder, X_OK asks for search permission, which entering it requires.
    if (!workingFolder.empty() && ::access(workingFolder.c_str(), X_OK) != 0) {
        return "its working folder " + workingFolder + " cannot be entered";
    }
    return std::string();
}

std::string Config::toString() const
{
    std::string text = "Config: " + name + ", " + idName + ", " + nameFromProtocol(protocol)
        + ", " + command + ", " + workingFolder + "\n";
    text += "variantSet sz: " + std::to_string(variantSet.size()) + ": ";
    for (const auto& variant : variantSet) {
        text += variant + "; ";
    }
    text += "\noptionList sz: " + std::to_string(optionList.size()) + ": ";
    for (const auto& option : optionList) {
        text += option.toString() + "; ";
    }
    text += "\n";
    return text;
}

}  // namespace quorvel
