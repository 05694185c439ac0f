/*
 * Turns a job's parameters into one line of key:value parts joined by ';' and reads such a line
 * back, next to the tables of tag, move mode and option names. toSettingsString strips both
 * separators from the field list, so that setupFromSettingsString can split on them again. Field
 * lists written as text leave out ID and FEN; fields2List puts ID back in front.
 */
#include "gamedb/pararecord.h"


namespace kelbo {

const QStringList knownPgnTagVec = {"ID",     "Event",    "Site",   "Date",        "Round", "White",    "WhiteElo",
                                    "Black",  "BlackElo", "Result", "TimeControl", "ECO",   "PlyCount", "FEN"};

const QStringList moveModeNames = {"none", "Moves", "Moves1", "Moves2", "Moves + Moves1", "Moves + Moves2"};

// Each value is a shift count, not a mask: "remove" gives 15, and 1 << 15 is opt_remove. Bits 26
// to 29 have no name here.
const std::map<QString, int> optionNameMap = {
    {"moves", 0},          {"moves1", 1},      {"moves2", 2},     {"acceptnewtags", 3}, {"discardcomments", 4},
    {"discardsites", 5},   {"discardnoelo", 6}, {"discardfen", 7}, {"discarderr", 8},    {"reseteco", 9},
    {"printall", 10},      {"printfen", 11},   {"printpgn", 12},  {"remove", 15},       {"embededgames", 16},
    {"nobot", 20},         {"bot", 21},        {"keepsite", 22},  {"special", 23}};

QString ParaRecord::defaultFields()
{
    return list2fields2(knownPgnTagVec);
}

QString ParaRecord::list2fields2(const QStringList& list)
{
    QStringList out;
    for (const QString& s : list)
        if (s != "ID" && s != "FEN") out << s;
    return out.join(", ");
}

// Blanks separate names just as commas do, and empty pieces are dropped: "Event, ID, White" gives
// ID, Event, White. Empty text gives ID alone.
QStringList ParaRecord::fields2List(const QString& text)
{
    QString t = text;
    t.replace(' ', ',');
    QStringList out{"ID"};
    for (const QString& s : t.split(',', Qt::SkipEmptyParts))
        if (s != "ID" && s != "FEN") out << s;
    return out;
}

QString ParaRecord::toSettingsString() const
{
    QString f = fields;
    f.remove(':');
    f.remove(';');
    f.replace(' ', ',');
    const QString fieldText = f.split(',', Qt::SkipEmptyParts).join(", ");
    return QString("flag:%1;cpu:%2;elo:%3;len:%4;games:%5;r:%6;fields:%7;inputlimit:%8")
        .arg(optionFlag)
        .arg(cpu)
        .arg(minElo)
        .arg(minGameLength)
        .arg(gameNumberLimit)
        .arg(resultNumberLimit)
        .arg(fieldText)
        .arg(inputSizeLimit);
}

// A member whose key is absent keeps its present value, so a short text changes only what it
// names. Unknown keys are passed over.
void ParaRecord::setupFromSettingsString(const QString& text)
{
    if (text.isEmpty()) return;
    // Text that is no number, or one out of range, gives 0 and not the old value.
    auto toInt = [](const QString& v) {
        bool ok = false;
        int n = v.toInt(&ok);
        return ok ? n : 0;
    };
    auto toInt64 = [](const QString& v) {
        bool ok = false;
        qlonglong n = v.toLongLong(&ok);
        return ok ? static_cast<int64_t>(n) : int64_t(0);
    };
    for (const QString& part : text.split(';')) {
        const QStringList kv = part.split(':');
        if (kv.size() != 2) continue;
        const QString& key = kv[0];
        const QString& value = kv[1];
        if (key == "flag") optionFlag = toInt(value);
        else if (key == "cpu") cpu = toInt(value);
        else if (key == "elo") minElo = toInt(value);
        else if (key == "len") minGameLength = toInt(value);
        else if (key == "games") gameNumberLimit = toInt64(value);
        else if (key == "r") resultNumberLimit = toInt64(value);
        else if (key == "fields") fields = value;
        else if (key == "inputlimit") inputSizeLimit = toInt64(value);
    }
}

}  // namespace kelbo
