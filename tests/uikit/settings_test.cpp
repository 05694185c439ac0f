// The settings file: every key read, clamped, written and read back; the
// writer's order; the look, the speech patterns and the lookups.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/guiapp.h"
#include "common/promptrecorder.h"
#include "common/testdata.h"
#include "core/base/damagedfiles.h"
#include "core/base/enums.h"
#include "uikit/settings/settings.h"

namespace {

// One member of Settings by its pointer; the type picks the pointer in use.
// (Pointers rather than lambdas keep the long table cheap to compile.)
class Member {
public:
    // One constructor for each member type: overload resolution picks it from the type of the
    // pointer, and it sets just that one field. The other six keep nullptr, and get() and set()
    // find the type by looking for the field that is set. A new member type needs a constructor, a
    // field and a branch in both methods.
    Member(int Settings::*p) : intMember(p) {}
    Member(bool Settings::*p) : boolMember(p) {}
    Member(unsigned Settings::*p) : unsignedMember(p) {}
    Member(double Settings::*p) : doubleMember(p) {}
    Member(QString Settings::*p) : textMember(p) {}
    Member(QStringList Settings::*p) : textListMember(p) {}
    Member(QList<int> Settings::*p) : intListMember(p) {}

    // Tries the pointers in turn. The list of int needs no test of its own, because a Member is
    // built from exactly one pointer and the six others were ruled out. fromValue() keeps the C++
    // type in the variant, so an unsigned colour arrives as UInt and a flag as Bool, which is what
    // sameValue() looks at.
    QVariant get(Settings& s) const
    {
        if (intMember) return QVariant::fromValue(s.*intMember);
        if (boolMember) return QVariant::fromValue(s.*boolMember);
        if (unsignedMember) return QVariant::fromValue(s.*unsignedMember);
        if (doubleMember) return QVariant::fromValue(s.*doubleMember);
        if (textMember) return QVariant::fromValue(s.*textMember);
        if (textListMember) return QVariant::fromValue(s.*textListMember);
        return QVariant::fromValue(s.*intListMember);
    }
    // The mirror of get(). value<T>() converts where the variant holds another type and yields a
    // default value (0, false, an empty text) where it cannot, so a row with an unfitting value
    // would not fail here but later, when the member is compared.
    void set(Settings& s, const QVariant& v) const
    {
        if (intMember) s.*intMember = v.value<int>();
        else if (boolMember) s.*boolMember = v.value<bool>();
        else if (unsignedMember) s.*unsignedMember = v.value<unsigned>();
        else if (doubleMember) s.*doubleMember = v.value<double>();
        else if (textMember) s.*textMember = v.value<QString>();
        else if (textListMember) s.*textListMember = v.value<QStringList>();
        else s.*intListMember = v.value<QList<int>>();
    }

private:
    // Exactly one of these is not null. A pointer to a data member differs from null even when it
    // names the first member of the class, so testing it as a condition is reliable.
    int Settings::*intMember = nullptr;
    bool Settings::*boolMember = nullptr;
    unsigned Settings::*unsignedMember = nullptr;
    double Settings::*doubleMember = nullptr;
    QString Settings::*textMember = nullptr;
    QStringList Settings::*textListMember = nullptr;
    QList<int> Settings::*intListMember = nullptr;
};

// One row ties a key of the file to the member it fills. The default test uses def, the read test
// writes stored and looks for expected, and the save test puts expected into the member and looks
// for it after a restart. stored and expected differ where reading converts: "eval/oneLinePV"
// stores true and expects the number 1.
struct KeyCase {
    const char* key;                 // "group/key" as QSettings addresses it
    Member member;
    // An invalid variant means that the default is random, as for "network/id"; the default test
    // skips such a row.
    QVariant def;                    // the member without a file
    QVariant stored;                 // written into the file
    QVariant expected;               // the member after reading it

    QVariant get(Settings& s) const { return member.get(s); }
    void set(Settings& s, const QVariant& v) const { member.set(s, v); }
};

// The cast names the member's type, so a row with the wrong T does not compile instead of testing
// with a conversion. A braced list must stay inside parentheses, as in QVariant(QStringList{"a",
// "b;c"}), because the preprocessor splits macro arguments at bare commas.
#define ROW(T, key, member, def, stored, expected) \
    KeyCase{key, Member(static_cast<T Settings::*>(&Settings::member)), def, stored, expected}

// The table is built on the first call and then shared by the tests that walk it. Being local to
// the function, it is filled while a test runs, when the static list
// Settings::db_showing_standardList2 used by one row is already initialised. In a row, stored has
// to differ from def, or the read test would pass with a key that is ignored: recentPlaying
// defaults to 50 and stores 57.
const std::vector<KeyCase>& keyCases()
{
    // Stored values must also lie inside the limits that ClampsAndSpecialReads checks, or they
    // would not come back as written: "clock/position" stores 1, since a 7 would be cut to 5. Mind
    // two bot rows whose names cross: the key "lichess-bot/accept_rated" fills
    // lichess_bot_challenge_rated, and the key "lichess-bot/challenge_rated" fills
    // lichess_bot_challenge_send_rated.
    static const std::vector<KeyCase> cases = {
    ROW(int, "count", count, QVariant(0), QVariant(7), QVariant(7)),
    ROW(int, "appFontSize", appFontSize, QVariant(0), QVariant(12), QVariant(12)),
    ROW(int, "dockingStyle", dockingStyle, QVariant(0), QVariant(7), QVariant(7)),
    ROW(int, "connectServer", connectServer, QVariant(0), QVariant(7), QVariant(7)),
    ROW(int, "tourResultTabIdx", tourResultTabIdx, QVariant(0), QVariant(7), QVariant(7)),
    ROW(bool, "stats_table_mode", stats_table_mode, QVariant(true), QVariant(false), QVariant(false)),
    ROW(int, "tooltipHeight", tooltipHeight, QVariant(200), QVariant(207), QVariant(207)),
    ROW(int, "recentPlaying", recentPlaying, QVariant(50), QVariant(57), QVariant(57)),
    ROW(QStringList, "gameUrlList", gameUrlList, QVariant(QStringList()), QVariant(QStringList{"a", "b;c", "d e"}), QVariant(QStringList{"a", "b;c", "d e"})),
    ROW(QStringList, "recentFiles", recentFiles, QVariant(QStringList()), QVariant(QStringList{"a", "b;c", "d e"}), QVariant(QStringList{"a", "b;c", "d e"})),
    ROW(bool, "showTitleBar", showTitleBar, QVariant(true), QVariant(false), QVariant(false)),
    ROW(int, "showGameAtMoveMode", showGameAtMoveMode, QVariant(1), QVariant(8), QVariant(8)),
    ROW(int, "showGameAtMoveCustom", showGameAtMoveCustom, QVariant(10), QVariant(17), QVariant(17)),
    ROW(bool, "showVariationHelp", showVariationHelp, QVariant(true), QVariant(false), QVariant(false)),
    ROW(int, "notation", notation, QVariant(0), QVariant(1), QVariant(1)),
    ROW(bool, "graphicNotation", graphicNotation, QVariant(false), QVariant(true), QVariant(true)),
    ROW(unsigned, "engine/unknownColor", engine_unknownColor, QVariant(0xffff0000u), QVariant(0x12345678u), QVariant(0x12345678u)),
    ROW(bool, "engine/allowPondering", engine_allowPondering, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "engine/autoQueenPromotion", engine_autoQueenPromotion, QVariant(false), QVariant(true), QVariant(true)),
    ROW(int, "arrow/thinking_mode", arrow_thinking_mode, QVariant(1), QVariant(8), QVariant(8)),
    ROW(bool, "arrow/thinking_oppSide", arrow_thinking_oppSide, QVariant(false), QVariant(true), QVariant(true)),
    ROW(bool, "arrow/thinking_scores", arrow_thinking_scores, QVariant(false), QVariant(true), QVariant(true)),
    ROW(unsigned, "arrow/custom_color", arrow_custom_color, QVariant(0xff00ffffu), QVariant(0x12345678u), QVariant(0x12345678u)),
    ROW(bool, "arrow/custom_mode", arrow_custom_mode, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "user-mask/mode", user_mask_mode, QVariant(false), QVariant(true), QVariant(true)),
    ROW(unsigned, "user-mask/color_default", user_mask_color_default, QVariant(0xaaff0000u), QVariant(0x12345678u), QVariant(0x12345678u)),
    ROW(unsigned, "user-mask/color_ctrl", user_mask_color_ctrl, QVariant(0xaaffff00u), QVariant(0x12345678u), QVariant(0x12345678u)),
    ROW(unsigned, "user-mask/color_shift", user_mask_color_shift, QVariant(0xaa00ff00u), QVariant(0x12345678u), QVariant(0x12345678u)),
    ROW(unsigned, "user-mask/color_alt", user_mask_color_alt, QVariant(0xaa0000ffu), QVariant(0x12345678u), QVariant(0x12345678u)),
    ROW(unsigned, "user-arrow/color_default", user_arrow_color_default, QVariant(0xaaffff00u), QVariant(0x12345678u), QVariant(0x12345678u)),
    ROW(unsigned, "user-arrow/color_ctrl", user_arrow_color_ctrl, QVariant(0xaaff0000u), QVariant(0x12345678u), QVariant(0x12345678u)),
    ROW(unsigned, "user-arrow/color_shift", user_arrow_color_shift, QVariant(0xaa00ff00u), QVariant(0x12345678u), QVariant(0x12345678u)),
    ROW(unsigned, "user-arrow/color_alt", user_arrow_color_alt, QVariant(0xaa0000ffu), QVariant(0x12345678u), QVariant(0x12345678u)),
    ROW(bool, "threat/pieces", threat_pieces, QVariant(false), QVariant(true), QVariant(true)),
    ROW(unsigned, "threat/pieceColor", threat_pieceColor, QVariant(0x88cc00ccu), QVariant(0x12345678u), QVariant(0x12345678u)),
    ROW(bool, "threat/moves", threat_moves, QVariant(false), QVariant(true), QVariant(true)),
    ROW(unsigned, "threat/moveColor", threat_moveColor, QVariant(0x88ee0044u), QVariant(0x12345678u), QVariant(0x12345678u)),
    ROW(int, "coordinate/mode", coordinate_mode, QVariant(0), QVariant(7), QVariant(7)),
    ROW(unsigned, "coordinate/color", coordinate_color, QVariant(0xff000000u), QVariant(0x12345678u), QVariant(0x12345678u)),
    ROW(int, "score-indicator/mode", score_indicator_mode, QVariant(0), QVariant(7), QVariant(7)),
    ROW(int, "score-indicator/range", score_indicator_range, QVariant(10), QVariant(17), QVariant(17)),
    ROW(bool, "board/autoResize", board_autoResize, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "board/inCenter", board_inCenter, QVariant(true), QVariant(false), QVariant(false)),
    ROW(unsigned, "board/centralText_color", board_centralText_color, QVariant(0xff000088u), QVariant(0x12345678u), QVariant(0x12345678u)),
    ROW(QString, "board/centralText_text", board_centralText_text, QVariant(QString()), QVariant(QStringLiteral("v;centralText_text,x")), QVariant(QStringLiteral("v;centralText_text,x"))),
    ROW(QString, "board/centralText_fontName", board_centralText_fontName, QVariant(QStringLiteral("Times")), QVariant(QStringLiteral("v;centralText_fontName,x")), QVariant(QStringLiteral("v;centralText_fontName,x"))),
    ROW(int, "board/centralText_fontSz", board_centralText_fontSz, QVariant(500), QVariant(507), QVariant(507)),
    ROW(bool, "board/centralText_shadow", board_centralText_shadow, QVariant(false), QVariant(true), QVariant(true)),
    ROW(int, "theme-gen/theme", theme_gen_theme, QVariant(1), QVariant(8), QVariant(8)),
    ROW(int, "theme-gen/menu", theme_gen_menu, QVariant(0), QVariant(7), QVariant(7)),
    ROW(bool, "theme-gen/dark", theme_gen_dark, QVariant(false), QVariant(true), QVariant(true)),
    ROW(int, "toolbar/type", toolbar_type, QVariant(0), QVariant(7), QVariant(7)),
    ROW(int, "toolbar/size", toolbar_size, QVariant(1), QVariant(8), QVariant(8)),
    ROW(bool, "toolbar/text", toolbar_text, QVariant(true), QVariant(false), QVariant(false)),
    ROW(int, "clock/position", clock_position, QVariant(0), QVariant(1), QVariant(1)),
    ROW(int, "clock/namePosition", clock_namePosition, QVariant(0), QVariant(1), QVariant(1)),
    ROW(bool, "clock/showScore", clock_showScore, QVariant(false), QVariant(true), QVariant(true)),
    ROW(bool, "clock/showComment", clock_showComment, QVariant(false), QVariant(true), QVariant(true)),
    ROW(QString, "bubble/main_string", bubble_main_string, QVariant(QStringLiteral("N")), QVariant(QStringLiteral("v;main_string,x")), QVariant(QStringLiteral("v;main_string,x"))),
    ROW(QString, "bubble/second_string", bubble_second_string, QVariant(QStringLiteral("Q")), QVariant(QStringLiteral("v;second_string,x")), QVariant(QStringLiteral("v;second_string,x"))),
    ROW(bool, "bubble/egtb", bubble_egtb, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "bubble/opening", bubble_opening, QVariant(true), QVariant(false), QVariant(false)),
    ROW(int, "bubble/size_moveStats", bubble_size_moveStats, QVariant(1), QVariant(8), QVariant(8)),
    ROW(int, "bubble/size_opening", bubble_size_opening, QVariant(1), QVariant(8), QVariant(8)),
    ROW(int, "bubble/size_egtb", bubble_size_egtb, QVariant(1), QVariant(8), QVariant(8)),
    ROW(int, "bubble/opening_2nd_para", bubble_opening_2nd_para, QVariant(0), QVariant(true), QVariant(1)),
    ROW(unsigned, "bubble/color_stats", bubble_color_stats, QVariant(0x88008844u), QVariant(0x12345678u), QVariant(0x12345678u)),
    ROW(unsigned, "bubble/color_opening", bubble_color_opening, QVariant(0x88668800u), QVariant(0x12345678u), QVariant(0x12345678u)),
    ROW(unsigned, "bubble/color_egtb_win", bubble_color_egtb_win, QVariant(0x88008800u), QVariant(0x12345678u), QVariant(0x12345678u)),
    ROW(unsigned, "bubble/color_egtb_draw", bubble_color_egtb_draw, QVariant(0x88aaaa00u), QVariant(0x12345678u), QVariant(0x12345678u)),
    ROW(unsigned, "bubble/color_egtb_lose", bubble_color_egtb_lose, QVariant(0x88aa0000u), QVariant(0x12345678u), QVariant(0x12345678u)),
    ROW(bool, "bubble/showMoveStats", bubble_showMoveStats, QVariant(true), QVariant(false), QVariant(false)),
    ROW(double, "book/onlineTimeOut", book_onlineTimeOut, QVariant(1.0), QVariant(3.25), QVariant(3.25)),
    ROW(QString, "book/path", book_path, QVariant(QString()), QVariant(QStringLiteral("v;path,x")), QVariant(QStringLiteral("v;path,x"))),
    ROW(int, "book/playMode", book_playMode, QVariant(0), QVariant(7), QVariant(7)),
    ROW(bool, "book/playWhite", book_playWhite, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "book/playBlack", book_playBlack, QVariant(true), QVariant(false), QVariant(false)),
    ROW(int, "book/probePly", book_probePly, QVariant(50), QVariant(57), QVariant(57)),
    ROW(int, "egtb/playMode", egtb_playMode, QVariant(0), QVariant(7), QVariant(7)),
    ROW(bool, "egtb/autoPlay", egtb_autoPlay, QVariant(false), QVariant(true), QVariant(true)),
    ROW(bool, "egtb/playWhite", egtb_playWhite, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "egtb/playBlack", egtb_playBlack, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "egtb/show", egtb_show, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "dl/autoAddBook", dl_autoAddBook, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "dl/autoAddEngine", dl_autoAddEngine, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "dl/autoAddDb", dl_autoAddDb, QVariant(true), QVariant(false), QVariant(false)),
    ROW(QString, "dl/path_book", dl_path_book, QVariant(QString()), QVariant(QStringLiteral("v;path_book,x")), QVariant(QStringLiteral("v;path_book,x"))),
    ROW(QString, "dl/path_engine", dl_path_engine, QVariant(QString()), QVariant(QStringLiteral("v;path_engine,x")), QVariant(QStringLiteral("v;path_engine,x"))),
    ROW(QString, "dl/path_db", dl_path_db, QVariant(QString()), QVariant(QStringLiteral("v;path_db,x")), QVariant(QStringLiteral("v;path_db,x"))),
    ROW(QString, "dl/site", dl_site, QVariant(QString()), QVariant(QStringLiteral("v;site,x")), QVariant(QStringLiteral("v;site,x"))),
    ROW(QString, "dl/syzygyMirror", dl_syzygyMirror, QVariant(QStringLiteral("ftp://ftp.chessdb.cn/pub/syzygy")), QVariant(QStringLiteral("v;syzygyMirror,x")), QVariant(QStringLiteral("v;syzygyMirror,x"))),
    ROW(QString, "dl/syzygyUser", dl_syzygyUser, QVariant(QStringLiteral("chessdb")), QVariant(QStringLiteral("v;syzygyUser,x")), QVariant(QStringLiteral("v;syzygyUser,x"))),
    ROW(QString, "dl/syzygyPassword", dl_syzygyPassword, QVariant(QStringLiteral("chessdb")), QVariant(QStringLiteral("v;syzygyPassword,x")), QVariant(QStringLiteral("v;syzygyPassword,x"))),
    ROW(bool, "move-list/commentMode", move_list_commentMode, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "move-list/scoreMode", move_list_scoreMode, QVariant(false), QVariant(true), QVariant(true)),
    ROW(bool, "move-list/onePerLineMode", move_list_onePerLineMode, QVariant(false), QVariant(true), QVariant(true)),
    ROW(int, "move-list/fontSize", move_list_fontSize, QVariant(16), QVariant(23), QVariant(23)),
    ROW(int, "move-list/fontType", move_list_fontType, QVariant(0), QVariant(7), QVariant(7)),
    ROW(bool, "move-list/tooltipMode", move_list_tooltipMode, QVariant(false), QVariant(true), QVariant(true)),
    ROW(unsigned, "move-list/colorMain", move_list_colorMain, QVariant(0xff000000u), QVariant(0x12345678u), QVariant(0x12345678u)),
    ROW(unsigned, "move-list/colorAfter", move_list_colorAfter, QVariant(0xff666666u), QVariant(0x12345678u), QVariant(0x12345678u)),
    ROW(unsigned, "move-list/colorComment", move_list_colorComment, QVariant(0xff008800u), QVariant(0x12345678u), QVariant(0x12345678u)),
    ROW(int, "move/autoPeriod", move_autoPeriod, QVariant(1000), QVariant(1007), QVariant(1007)),
    ROW(bool, "move/show_legals", move_show_legals, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "move/cursor_mode", move_cursor_mode, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "move/animation_mode", move_animation_mode, QVariant(true), QVariant(false), QVariant(false)),
    ROW(int, "move/movemark_theme", move_movemark_theme, QVariant(1), QVariant(8), QVariant(8)),
    ROW(bool, "move/movemark_same", move_movemark_same, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "move/movemark_above", move_movemark_above, QVariant(false), QVariant(true), QVariant(true)),
    ROW(int, "eval/fontSize", eval_fontSize, QVariant(14), QVariant(21), QVariant(21)),
    ROW(int, "eval/fontType", eval_fontType, QVariant(0), QVariant(7), QVariant(7)),
    ROW(int, "eval/count", eval_count, QVariant(500), QVariant(507), QVariant(507)),
    ROW(int, "eval/oneLinePV", eval_oneLinePV, QVariant(0), QVariant(true), QVariant(1)),
    ROW(bool, "pv/auto", pv_auto, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "pv/two", pv_two, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "pv/tooltip", pv_tooltip, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "tour/withHuman", tour_withHuman, QVariant(false), QVariant(true), QVariant(true)),
    ROW(bool, "tour/showResult", tour_showResult, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "tour/showCross", tour_showCross, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "tour/showTech", tour_showTech, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "tour/rated", tour_rated, QVariant(false), QVariant(true), QVariant(true)),
    ROW(bool, "tour/distinguiRemotes", tour_distinguiRemotes, QVariant(false), QVariant(true), QVariant(true)),
    ROW(int, "tour/showGameMode", tour_showGameMode, QVariant(0), QVariant(7), QVariant(7)),
    ROW(int, "tour/adjudicationServer", tour_adjudicationServer, QVariant(0), QVariant(7), QVariant(7)),
    ROW(int, "tour/adjudicationTimeout", tour_adjudicationTimeout, QVariant(2000), QVariant(2007), QVariant(2007)),
    ROW(int, "tour/plainTextFontSize", tour_plainTextFontSize, QVariant(12), QVariant(19), QVariant(19)),
    ROW(bool, "tour/tooltip", tour_tooltip, QVariant(false), QVariant(true), QVariant(true)),
    ROW(int, "vka/evalViewMode", vka_evalViewMode, QVariant(0), QVariant(7), QVariant(7)),
    ROW(int, "vka/boardViewMode", vka_boardViewMode, QVariant(0), QVariant(7), QVariant(7)),
    ROW(QString, "vka/imExportPath", vka_imExportPath, QVariant(QString()), QVariant(QStringLiteral("v;imExportPath,x")), QVariant(QStringLiteral("v;imExportPath,x"))),
    ROW(int, "chart/wdl_type", chart_wdl_type, QVariant(1), QVariant(8), QVariant(8)),
    ROW(unsigned, "chart/wdl_color_win", chart_wdl_color_win, QVariant(0xff88ccaau), QVariant(0x12345678u), QVariant(0x12345678u)),
    ROW(unsigned, "chart/wdl_color_draw", chart_wdl_color_draw, QVariant(0xff88ffffu), QVariant(0x12345678u), QVariant(0x12345678u)),
    ROW(unsigned, "chart/wdl_color_loss", chart_wdl_color_loss, QVariant(0xffaaaaaau), QVariant(0x12345678u), QVariant(0x12345678u)),
    ROW(bool, "chart/onePanel", chart_onePanel, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "chart/oneBox", chart_oneBox, QVariant(false), QVariant(true), QVariant(true)),
    ROW(bool, "chart/area", chart_area, QVariant(false), QVariant(true), QVariant(true)),
    ROW(unsigned, "chart/color_white", chart_color_white, QVariant(0xffff0000u), QVariant(0x12345678u), QVariant(0x12345678u)),
    ROW(unsigned, "chart/color_black", chart_color_black, QVariant(0xff0000ffu), QVariant(0x12345678u), QVariant(0x12345678u)),
    ROW(unsigned, "chart/color_text", chart_color_text, QVariant(0xff888888u), QVariant(0x12345678u), QVariant(0x12345678u)),
    ROW(unsigned, "chart/color_bg", chart_color_bg, QVariant(0x00ffffffu), QVariant(0x12345678u), QVariant(0x12345678u)),
    ROW(int, "chart/color_mode", chart_color_mode, QVariant(0), QVariant(7), QVariant(7)),
    ROW(unsigned, "chart/color_blunder_white", chart_color_blunder_white, QVariant(0xffff0000u), QVariant(0x12345678u), QVariant(0x12345678u)),
    ROW(unsigned, "chart/color_blunder_black", chart_color_blunder_black, QVariant(0xff0000ffu), QVariant(0x12345678u), QVariant(0x12345678u)),
    ROW(bool, "chart/boardToolTipMode", chart_boardToolTipMode, QVariant(false), QVariant(true), QVariant(true)),
    ROW(unsigned, "show-active-games/highlightColor", show_active_games_highlightColor, QVariant(0xff00ff00u), QVariant(0x12345678u), QVariant(0x12345678u)),
    ROW(int, "show-active-games/highlightScore", show_active_games_highlightScore, QVariant(8), QVariant(15), QVariant(15)),
    ROW(bool, "show-active-games/highlightMode", show_active_games_highlightMode, QVariant(true), QVariant(false), QVariant(false)),
    ROW(int, "show-active-games/gameRow", show_active_games_gameRow, QVariant(2), QVariant(9), QVariant(9)),
    ROW(int, "show-active-games/type", show_active_games_type, QVariant(0), QVariant(7), QVariant(7)),
    ROW(bool, "show-active-games/limitMode", show_active_games_limitMode, QVariant(false), QVariant(true), QVariant(true)),
    ROW(int, "show-active-games/limitGameMax", show_active_games_limitGameMax, QVariant(20), QVariant(27), QVariant(27)),
    ROW(bool, "check-version/mode", check_version_mode, QVariant(true), QVariant(false), QVariant(false)),
    ROW(int, "check-version/date", check_version_date, QVariant(0), QVariant(7), QVariant(7)),
    ROW(int, "check-version/number", check_version_number, QVariant(0), QVariant(7), QVariant(7)),
    ROW(QString, "check-version/string", check_version_string, QVariant(QString()), QVariant(QStringLiteral("v;string,x")), QVariant(QStringLiteral("v;string,x"))),
    ROW(int, "check-version/sponsor_ver", check_version_sponsor_ver, QVariant(0), QVariant(7), QVariant(7)),
    ROW(QString, "check-version/sponsor_text", check_version_sponsor_text, QVariant(QString()), QVariant(QStringLiteral("v;sponsor_text,x")), QVariant(QStringLiteral("v;sponsor_text,x"))),
    ROW(double, "lichess-bot/margin", lichess_bot_margin, QVariant(2.0), QVariant(3.25), QVariant(3.25)),
    ROW(bool, "lichess-bot/logmode", lichess_bot_logmode, QVariant(false), QVariant(true), QVariant(true)),
    ROW(int, "lichess-bot/timeout", lichess_bot_timeout, QVariant(60), QVariant(67), QVariant(67)),
    ROW(int, "lichess-bot/concurrency", lichess_bot_concurrency, QVariant(1), QVariant(2), QVariant(2)),
    ROW(bool, "lichess-bot/notify", lichess_bot_notify, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "lichess-bot/show", lichess_bot_show, QVariant(false), QVariant(true), QVariant(true)),
    ROW(bool, "lichess-bot/challenge_bot", lichess_bot_challenge_bot, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "lichess-bot/accept_rated", lichess_bot_challenge_rated, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "lichess-bot/challenge_casual", lichess_bot_challenge_casual, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "lichess-bot/challenge_chess", lichess_bot_challenge_chess, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "lichess-bot/challenge_chess960", lichess_bot_challenge_chess960, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "lichess-bot/challenge_white", lichess_bot_challenge_white, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "lichess-bot/challenge_black", lichess_bot_challenge_black, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "lichess-bot/challenge_bullet", lichess_bot_challenge_bullet, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "lichess-bot/challenge_blitz", lichess_bot_challenge_blitz, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "lichess-bot/challenge_rapid", lichess_bot_challenge_rapid, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "lichess-bot/challenge_ultrabullet", lichess_bot_challenge_ultrabullet, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "lichess-bot/challenge_classical", lichess_bot_challenge_classical, QVariant(false), QVariant(true), QVariant(true)),
    ROW(bool, "lichess-bot/challenge_repeat", lichess_bot_challenge_repeat, QVariant(false), QVariant(true), QVariant(true)),
    ROW(bool, "lichess-bot/challenge_rated", lichess_bot_challenge_send_rated, QVariant(true), QVariant(false), QVariant(false)),
    ROW(QString, "lichess-bot/base_url", lichess_bot_base_url, QVariant("https://lichess.org/"), QVariant("http://127.0.0.1:9/"), QVariant("http://127.0.0.1:9/")),
    ROW(int, "lichess-bot/challenge_delay", lichess_bot_challenge_delay, QVariant(60), QVariant(67), QVariant(67)),
    ROW(int, "lichess-bot/challenge_timeout", lichess_bot_challenge_timeout, QVariant(60), QVariant(67), QVariant(67)),
    ROW(int, "lichess-bot/challenge_time", lichess_bot_challenge_time, QVariant(180), QVariant(187), QVariant(187)),
    ROW(int, "lichess-bot/challenge_increment", lichess_bot_challenge_increment, QVariant(2), QVariant(9), QVariant(9)),
    ROW(QStringList, "lichess-bot/challenge_list", lichess_bot_challenge_list, QVariant(QStringList()), QVariant(QStringList{"a", "b;c", "d e"}), QVariant(QStringList{"a", "b;c", "d e"})),
    ROW(int, "lichess-bot/challenge_limit24", lichess_bot_challenge_limit24, QVariant(200), QVariant(207), QVariant(207)),
    ROW(QList<int>, "lichess-bot/challenge_timeList24", lichess_bot_challenge_timeList24, QVariant::fromValue(QList<int>()), QVariant::fromValue(QList<int>{3, -1, 7, 0, 9, 11}), QVariant::fromValue(QList<int>{3, -1, 7, 0, 9, 11})),
    ROW(bool, "lichess-bot/draw_mode", lichess_bot_draw_mode, QVariant(false), QVariant(true), QVariant(true)),
    ROW(int, "lichess-bot/draw_game_length", lichess_bot_draw_game_length, QVariant(600), QVariant(607), QVariant(607)),
    ROW(int, "lichess-bot/draw_from_fly", lichess_bot_draw_from_fly, QVariant(100), QVariant(107), QVariant(107)),
    ROW(int, "lichess-bot/draw_range", lichess_bot_draw_range, QVariant(20), QVariant(27), QVariant(27)),
    ROW(int, "lichess-bot/draw_score", lichess_bot_draw_score, QVariant(9), QVariant(16), QVariant(16)),
    ROW(bool, "lichess-bot/draw_egtb", lichess_bot_draw_egtb, QVariant(false), QVariant(true), QVariant(true)),
    ROW(bool, "lichess-bot/resign_mode", lichess_bot_resign_mode, QVariant(false), QVariant(true), QVariant(true)),
    ROW(int, "lichess-bot/resign_ply_range", lichess_bot_resign_ply_range, QVariant(4), QVariant(11), QVariant(11)),
    ROW(int, "lichess-bot/resign_score", lichess_bot_resign_score, QVariant(-600), QVariant(-593), QVariant(-593)),
    ROW(int, "lichess-bot/resign_egtb", lichess_bot_resign_egtb, QVariant(0), QVariant(7), QVariant(7)),
    ROW(bool, "lichess-bot/egtb_local", lichess_bot_egtb_local, QVariant(false), QVariant(true), QVariant(true)),
    ROW(int, "lichess-bot/egtb_online_mode", lichess_bot_egtb_online_mode, QVariant(0), QVariant(7), QVariant(7)),
    ROW(int, "lichess-bot/egtb_online_timeout_ms", lichess_bot_egtb_online_timeout_ms, QVariant(2000), QVariant(2007), QVariant(2007)),
    ROW(int, "sound/move", sound_move, QVariant(0), QVariant(1), QVariant(1)),
    ROW(bool, "sound/engine", sound_engine, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "sound/human", sound_human, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "sound/normal", sound_normal, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "sound/tour", sound_tour, QVariant(false), QVariant(true), QVariant(true)),
    ROW(QString, "sound/engineName", sound_engineName, QVariant(QString()), QVariant(QStringLiteral("v;engineName,x")), QVariant(QStringLiteral("v;engineName,x"))),
    ROW(QString, "sound/voice", sound_voice, QVariant(QString()), QVariant(QStringLiteral("v;voice,x")), QVariant(QStringLiteral("v;voice,x"))),
    ROW(QString, "sound/language", sound_language, QVariant(QString()), QVariant(QStringLiteral("v;language,x")), QVariant(QStringLiteral("v;language,x"))),
    ROW(int, "sound/rate", sound_rate, QVariant(4), QVariant(-9), QVariant(-9)),
    ROW(int, "sound/pich", sound_pich, QVariant(4), QVariant(-9), QVariant(-9)),
    ROW(bool, "accessibility/on", accessibility_on, QVariant(false), QVariant(true), QVariant(true)),
    ROW(bool, "accessibility/voice", accessibility_voice, QVariant(false), QVariant(true), QVariant(true)),
    ROW(unsigned, "accessibility/color_main", accessibility_color_main, QVariant(0xaaff00ffu), QVariant(0x12345678u), QVariant(0x12345678u)),
    ROW(unsigned, "accessibility/color_border", accessibility_color_border, QVariant(0xaa000000u), QVariant(0x12345678u), QVariant(0x12345678u)),
    ROW(QString, "accessibility/pattern", accessibility_pattern, QVariant(QString()), QVariant(QStringLiteral("v;pattern,x")), QVariant(QStringLiteral("v;pattern,x"))),
    ROW(QString, "network/name", network_name, QVariant(QString()), QVariant(QStringLiteral("v;name,x")), QVariant(QStringLiteral("v;name,x"))),
    ROW(int, "network/id", network_id, QVariant()  /* random */, QVariant(7), QVariant(7)),
    ROW(double, "network/increment", network_increment, QVariant(0.1), QVariant(3.25), QVariant(3.25)),
    ROW(bool, "network/auto", network_auto, QVariant(false), QVariant(true), QVariant(true)),
    ROW(QString, "network/discovery", network_discovery, QVariant(QString()), QVariant(QStringLiteral("v;discovery,x")), QVariant(QStringLiteral("v;discovery,x"))),
    ROW(int, "network/discoveryPort", network_discoveryPort, QVariant(45000), QVariant(7), QVariant(7)),
    ROW(int, "broadcast/id", broadcast_id, QVariant()  /* random */, QVariant(7), QVariant(7)),
    ROW(bool, "broadcast/auto_login", broadcast_auto_login, QVariant(false), QVariant(true), QVariant(true)),
    ROW(QString, "broadcast/name", broadcast_name, QVariant(QString()), QVariant(QStringLiteral("v;name,x")), QVariant(QStringLiteral("v;name,x"))),
    ROW(QString, "broadcast/url", broadcast_url, QVariant(QString()), QVariant(QStringLiteral("v;url,x")), QVariant(QStringLiteral("v;url,x"))),
    ROW(bool, "ics/mode", ics_mode, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "ics/open", ics_open, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "ics/close", ics_close, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "ics/accept_seek", ics_accept_seek, QVariant(false), QVariant(true), QVariant(true)),
    ROW(bool, "ics/accept_rated", ics_accept_rated, QVariant(false), QVariant(true), QVariant(true)),
    ROW(bool, "ics/accept_unrated", ics_accept_unrated, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "ics/accept_guess", ics_accept_guess, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "ics/accept_register", ics_accept_register, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "ics/accept_standard", ics_accept_standard, QVariant(false), QVariant(true), QVariant(true)),
    ROW(bool, "ics/accept_blitz", ics_accept_blitz, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "ics/accept_lightning", ics_accept_lightning, QVariant(true), QVariant(false), QVariant(false)),
    ROW(int, "ics/preriod", ics_preriod, QVariant(20), QVariant(27), QVariant(27)),
    ROW(QString, "ics/host", ics_host, QVariant(QString()), QVariant(QStringLiteral("v;host,x")), QVariant(QStringLiteral("v;host,x"))),
    ROW(QString, "ics/account", ics_account, QVariant(QString()), QVariant(QStringLiteral("v;account,x")), QVariant(QStringLiteral("v;account,x"))),
    ROW(QString, "ics/player", ics_player, QVariant(QString()), QVariant(QStringLiteral("v;player,x")), QVariant(QStringLiteral("v;player,x"))),
    ROW(bool, "ics/dlg_rated", ics_dlg_rated, QVariant(false), QVariant(true), QVariant(true)),
    ROW(int, "ics/dlg_timer", ics_dlg_timer, QVariant(15), QVariant(22), QVariant(22)),
    ROW(int, "ics/dlg_increment", ics_dlg_increment, QVariant(0), QVariant(7), QVariant(7)),
    ROW(int, "ics/dlg_side", ics_dlg_side, QVariant(2), QVariant(9), QVariant(9)),
    ROW(bool, "ics/dlg_range_mode", ics_dlg_range_mode, QVariant(false), QVariant(true), QVariant(true)),
    ROW(int, "ics/dlg_range_min", ics_dlg_range_min, QVariant(1000), QVariant(1007), QVariant(1007)),
    ROW(int, "ics/dlg_range_max", ics_dlg_range_max, QVariant(2000), QVariant(2007), QVariant(2007)),
    ROW(QString, "ics/dlg_formula", ics_dlg_formula, QVariant(QString()), QVariant(QStringLiteral("v;dlg_formula,x")), QVariant(QStringLiteral("v;dlg_formula,x"))),
    ROW(bool, "score/unit_pawn", score_unit_pawn, QVariant(true), QVariant(false), QVariant(false)),
    ROW(int, "score/graph_type", score_graph_type, QVariant(0), QVariant(7), QVariant(7)),
    ROW(bool, "score/white_view", score_white_view, QVariant(false), QVariant(true), QVariant(true)),
    ROW(QString, "log/game_path", log_game_path, QVariant(QString()), QVariant(QStringLiteral("v;game_path,x")), QVariant(QStringLiteral("v;game_path,x"))),
    ROW(bool, "log/game_mode", log_game_mode, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "log/engine_tooltip", log_engine_tooltip, QVariant(false), QVariant(true), QVariant(true)),
    ROW(int, "log/font_size", log_font_size, QVariant(12), QVariant(19), QVariant(19)),
    ROW(bool, "chess960/randomSelect", chess960_randomSelect, QVariant(true), QVariant(false), QVariant(false)),
    ROW(int, "chess960/lastSid", chess960_lastSid, QVariant(0), QVariant(7), QVariant(7)),
    ROW(QString, "computingbook/path", computingbook_path, QVariant(QString()), QVariant(QStringLiteral("v;path,x")), QVariant(QStringLiteral("v;path,x"))),
    ROW(QString, "computingbook/engine", computingbook_engine, QVariant(QString()), QVariant(QStringLiteral("v;engine,x")), QVariant(QStringLiteral("v;engine,x"))),
    ROW(QString, "computingbook/timer", computingbook_timer, QVariant(QString()), QVariant(QStringLiteral("v;timer,x")), QVariant(QStringLiteral("v;timer,x"))),
    ROW(int, "computingbook/maxply", computingbook_maxply, QVariant(5), QVariant(12), QVariant(12)),
    ROW(int, "computingbook/score", computingbook_score, QVariant(-500), QVariant(-493), QVariant(-493)),
    ROW(bool, "sfnnue/mainfolder", sfnnue_mainfolder, QVariant(true), QVariant(false), QVariant(false)),
    ROW(QString, "sfnnue/folder", sfnnue_folder, QVariant(QString()), QVariant(QStringLiteral("v;folder,x")), QVariant(QStringLiteral("v;folder,x"))),
    ROW(QString, "sfnnue/site", sfnnue_site, QVariant(QStringLiteral("https://tests.stockfishchess.org/api/nn/")), QVariant(QStringLiteral("v;site,x")), QVariant(QStringLiteral("v;site,x"))),
    ROW(QString, "gamedownloader/lichessSite", gamedownloader_lichessSite, QVariant(QStringLiteral("https://lichess.org/api/games/user/")), QVariant(QStringLiteral("v;lichessSite,x")), QVariant(QStringLiteral("v;lichessSite,x"))),
    ROW(QString, "gamedownloader/chesscomSite", gamedownloader_chesscomSite, QVariant(QStringLiteral("https://api.chess.com/pub/player/")), QVariant(QStringLiteral("v;chesscomSite,x")), QVariant(QStringLiteral("v;chesscomSite,x"))),
    ROW(bool, "db/dlgmode", db_dlgmode, QVariant(true), QVariant(false), QVariant(false)),
    ROW(QString, "db/optionPgn", db_optionPgn, QVariant(QString()), QVariant(QStringLiteral("v;optionPgn,x")), QVariant(QStringLiteral("v;optionPgn,x"))),
    ROW(QString, "db/pathSaving", db_pathSaving, QVariant(QString()), QVariant(QStringLiteral("v;pathSaving,x")), QVariant(QStringLiteral("v;pathSaving,x"))),
    ROW(QString, "db/pathTour", db_pathTour, QVariant(QString()), QVariant(QStringLiteral("v;pathTour,x")), QVariant(QStringLiteral("v;pathTour,x"))),
    ROW(QString, "db/event", db_event, QVariant(QStringLiteral("QuorvelEvent")), QVariant(QStringLiteral("v;event,x")), QVariant(QStringLiteral("v;event,x"))),
    ROW(QString, "db/site", db_site, QVariant(QStringLiteral("QuorvelSite")), QVariant(QStringLiteral("v;site,x")), QVariant(QStringLiteral("v;site,x"))),
    ROW(int, "db/showingMode", db_showingMode, QVariant(0), QVariant(7), QVariant(7)),
    ROW(QStringList, "db/showingCustom", db_showingCustom, QVariant(Settings::db_showing_standardList2), QVariant(QStringList{"a", "b;c", "d e"}), QVariant(QStringList{"a", "b;c", "d e"})),
    ROW(bool, "db/flattree", db_flattree, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "coach/mode", coach_mode, QVariant(false), QVariant(true), QVariant(true)),
    ROW(bool, "coach/detail", coach_detail, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "coach/chart", coach_chart, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "coach/book_info", coach_book_info, QVariant(true), QVariant(false), QVariant(false)),
    ROW(QString, "coach/engine", coach_engine, QVariant(QString()), QVariant(QStringLiteral("v;engine,x")), QVariant(QStringLiteral("v;engine,x"))),
    ROW(int, "coach/blunder", coach_blunder, QVariant(70), QVariant(77), QVariant(77)),
    ROW(QString, "coach/timer", coach_timer, QVariant(QString()), QVariant(QStringLiteral("v;timer,x")), QVariant(QStringLiteral("v;timer,x"))),
    ROW(int, "coach/player", coach_player, QVariant(0), QVariant(7), QVariant(7)),
    ROW(QString, "db-builder/option", db_builder_option, QVariant(QString()), QVariant(QStringLiteral("v;option,x")), QVariant(QStringLiteral("v;option,x"))),
    ROW(QString, "db-builder/input", db_builder_input, QVariant(QString()), QVariant(QStringLiteral("v;input,x")), QVariant(QStringLiteral("v;input,x"))),
    ROW(QString, "db-builder/output", db_builder_output, QVariant(QString()), QVariant(QStringLiteral("v;output,x")), QVariant(QStringLiteral("v;output,x"))),
    ROW(QString, "db-builder/desc", db_builder_desc, QVariant(QString()), QVariant(QStringLiteral("v;desc,x")), QVariant(QStringLiteral("v;desc,x"))),
    ROW(bool, "db-builder/isfolder", db_builder_isfolder, QVariant(false), QVariant(true), QVariant(true)),
    ROW(bool, "db-builder/nodup", db_builder_nodup, QVariant(false), QVariant(true), QVariant(true)),
    ROW(QStringList, "image-viewer/paths", image_viewer_paths, QVariant(QStringList{"", "", "", "", ""}), QVariant(QStringList{"a", "b;c", "d e", "", "", "/f"}), QVariant(QStringList{"a", "b;c", "d e", "", "", "/f"})),
    ROW(QList<int>, "image-viewer/flags", image_viewer_flags, QVariant::fromValue(QList<int>{255, 255, 255, 255, 255}), QVariant::fromValue(QList<int>{3, -1, 7, 0, 9, 11}), QVariant::fromValue(QList<int>{3, -1, 7, 0, 9, 11})),
    ROW(QStringList, "analysis/analysers", analysis_analysers, QVariant(QStringList()), QVariant(QStringList{"a", "b;c", "d e"}), QVariant(QStringList{"a", "b;c", "d e"})),
    ROW(QString, "analysis/timer", analysis_timer, QVariant(QString()), QVariant(QStringLiteral("v;timer,x")), QVariant(QStringLiteral("v;timer,x"))),
    ROW(QString, "analysis/timerOnFly", analysis_timerOnFly, QVariant(QString()), QVariant(QStringLiteral("v;timerOnFly,x")), QVariant(QStringLiteral("v;timerOnFly,x"))),
    ROW(bool, "analysis/threat", analysis_threat, QVariant(false), QVariant(true), QVariant(true)),
    ROW(int, "analysis/blunder_threshold", analysis_blunder_threshold, QVariant(70), QVariant(77), QVariant(77)),
    ROW(QString, "testsuite/path", testsuite_path, QVariant(QString()), QVariant(QStringLiteral("v;path,x")), QVariant(QStringLiteral("v;path,x"))),
    ROW(QStringList, "testsuite/engines", testsuite_engines, QVariant(QStringList()), QVariant(QStringList{"a", "b;c", "d e"}), QVariant(QStringList{"a", "b;c", "d e"})),
    ROW(QString, "testsuite/timer", testsuite_timer, QVariant(QString()), QVariant(QStringLiteral("v;timer,x")), QVariant(QStringLiteral("v;timer,x"))),
    ROW(int, "testsuite/extraPly", testsuite_extraPly, QVariant(1), QVariant(8), QVariant(8)),
    ROW(int, "testsuite/concurrency", testsuite_concurrency, QVariant(2), QVariant(9), QVariant(9)),
    ROW(bool, "testsuite/bestmoveMode", testsuite_bestmoveMode, QVariant(true), QVariant(false), QVariant(false)),
    ROW(bool, "testsuite/computingInfoMode", testsuite_computingInfoMode, QVariant(true), QVariant(false), QVariant(false)),
    };
    return cases;
}

// Compares two variants by the member's type.
bool sameValue(const QVariant& a, const QVariant& b)
{
    // The type of either side is enough to choose the comparison, as the row and the member may
    // carry the same value in different types. A list of int goes first: it is no built-in type of
    // QVariant, so both sides are unpacked and compared number by number rather than left to the
    // variant's own operator.
    if (a.userType() == qMetaTypeId<QList<int>>() || b.userType() == qMetaTypeId<QList<int>>()) {
        return a.value<QList<int>>() == b.value<QList<int>>();
    }
    // Compared exactly, without a tolerance. A value such as 3.25 has an exact binary form, and a
    // default of 0.1 has to be the very same double as the 0.1 of the row.
    if (a.type() == QVariant::Double || b.type() == QVariant::Double) {
        return a.toDouble() == b.toDouble();
    }
    if (a.type() == QVariant::StringList || b.type() == QVariant::StringList) {
        return a.toStringList() == b.toStringList();
    }
    // Colours such as 0xffff0000 do not fit into a signed int, so both sides are read as unsigned.
    if (a.type() == QVariant::UInt || b.type() == QVariant::UInt) {
        return a.toUInt() == b.toUInt();
    }
    if (a.type() == QVariant::Bool || b.type() == QVariant::Bool) {
        return a.toBool() == b.toBool();
    }
    // Numbers of type int and texts end here, where both sides hold the same type and the
    // variant's own comparison does.
    return a == b;
}

// Used for failure messages only. Lists are joined by hand because toString() gives an empty text
// for a list of several entries, and the message would then read as if nothing had come back. {3,
// -1, 7} is shown as "[3,-1,7]", a list of texts with "|" between the entries, so that a comma
// inside an entry stays visible.
QString show(const QVariant& v)
{
    if (v.userType() == qMetaTypeId<QList<int>>()) {
        QStringList t;
        for (int i : v.value<QList<int>>()) t << QString::number(i);
        return "[" + t.join(",") + "]";
    }
    if (v.type() == QVariant::StringList) return "[" + v.toStringList().join("|") + "]";
    return v.toString();
}

// Writes a value the way a settings file holds it. QList<int> is a custom type for QVariant, so it
// is handed over as a QVariantList, which QSettings can write as a plain list; the other types of
// the table go in unchanged.
void storeValue(QSettings& ini, const QString& key, const QVariant& v)
{
    if (v.userType() == qMetaTypeId<QList<int>>()) {
        QVariantList list;
        for (int i : v.value<QList<int>>()) list << i;
        ini.setValue(key, list);
    } else {
        ini.setValue(key, v);
    }
}

// Most tests here follow one path: open() builds a Settings object on the INI file, members are
// changed, save() writes them, close() ends the run and a second open() shows what came back. The
// file carries the settings from run to run and secrets carries what the credential store held,
// since secrets do not go into the file. The folder belongs to a single test, so tests do not see
// each other's files.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvgtest::ensureGuiApp();
        // Three globals reach beyond a single Settings object. The two modes are put down, and
        // chessVariant goes back to standard because loading a file sets it: a test that ends on
        // chess960 would otherwise hand that variant to the next one.
        recoverMode = crashMode = false;
        quorvel::chessVariant = quorvel::ChessVariant::standard;
        ini = QString::fromStdString(dir.file("QuorvelGUI.ini"));
    }
    void TearDown() override { recoverMode = crashMode = false; }

    // memory is taken before the move, which leaves mem empty. From then on the Settings object
    // owns the store, and memory may be used only until close() or the end of that object.
    std::unique_ptr<Settings> open()
    {
        auto mem = std::make_unique<MemorySecretStore>();
        mem->secrets = secrets;
        memory = mem.get();
        return std::make_unique<Settings>(ini, std::move(mem));
    }
    // Keeps what the store held when the object goes away.
    void close(std::unique_ptr<Settings>& s)
    {
        // The copy has to come first, as the store goes away with the object. A password set in
        // one run is found in the next only through this copy.
        secrets = memory->secrets;
        s.reset();
    }
    // The raw text, for checks on how a value is spelled. Read through QSettings, a 0 and a false
    // could not be told apart so plainly.
    QString fileText()
    {
        QFile f(ini);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }

    qvgtest::TempDir dir;
    QString ini;
    QMap<QString, QString> secrets;
    MemorySecretStore* memory = nullptr;
};

TEST_F(SettingsTest, EveryKeyHasItsDefaultWithoutAFile)
{
    // No INI file exists yet, so whatever the members hold now comes from the defaults.
    auto s = open();
    for (const KeyCase& c : keyCases()) {
        // Rows with a random default, network/id and broadcast/id, have nothing to compare with.
        if (!c.def.isValid()) continue;
        EXPECT_TRUE(sameValue(c.get(*s), c.def)) << c.key << ": " << show(c.get(*s)).toStdString()
                                                << " instead of " << show(c.def).toStdString();
    }
    EXPECT_EQ(s->count, 0);
    EXPECT_EQ(s->image_viewer_paths, QStringList({"", "", "", "", ""}));
    EXPECT_EQ(s->image_viewer_flags, QList<int>({255, 255, 255, 255, 255}));
    EXPECT_EQ(s->db_showingCustom, Settings::db_showing_standardList2);
    // The chart arrays have no rows in the table, because a Member points at a single value and
    // not at an array element. The first of the eight charts is on by default, the other seven are
    // off.
    EXPECT_TRUE(s->chart_active[0]);
    for (int i = 1; i < 8; i++) EXPECT_FALSE(s->chart_active[i]);
    // A field inside a struct cannot be a row of the table either. The default style 1 goes with
    // the default theme 1, for which the mark is not drawn above.
    EXPECT_EQ(s->move_markFrom.style, 1);
    EXPECT_EQ(s->move_movemark_theme, 1);
    EXPECT_FALSE(s->move_movemark_above);
}

TEST_F(SettingsTest, EveryKeyIsReadFromTheFile)
{
    {
        // The block ends the life of w, which flushes the file; without it the Settings object
        // could be built before the values are on disk.
        QSettings w(ini, QSettings::IniFormat);
        for (const KeyCase& c : keyCases()) storeValue(w, c.key, c.stored);
    }
    // Reading alone must not change a value: count comes back as the 7 that was written, since
    // only a save raises it.
    auto s = open();
    for (const KeyCase& c : keyCases()) {
        EXPECT_TRUE(sameValue(c.get(*s), c.expected))
            << c.key << ": " << show(c.get(*s)).toStdString() << " instead of "
            << show(c.expected).toStdString();
    }
}

TEST_F(SettingsTest, SaveThenLoadRestoresEveryMember)
{
    auto s = open();
    // The members get expected, not stored, because that is the form a member has after a read.
    // For "bubble/opening_2nd_para" this is the number 1, where stored holds true.
    for (const KeyCase& c : keyCases()) c.set(*s, c.expected);
    // The variant is no member of Settings but a global, yet it is saved and loaded together with
    // them.
    quorvel::chessVariant = quorvel::ChessVariant::chess960;
    // Eight charts, the even ones on. Chart 0 is among them, as it comes back on whatever the file
    // says. The type of a chart is its own index, so two charts that share a key or swap places
    // show up as a difference.
    for (int i = 0; i < 8; i++) {
        s->chart_active[i] = i % 2 == 0;
        s->chart_type[i] = i;
    }
    // The two marks differ in each field, so a "from" key written under a "dest" name, or the
    // reverse, is noticed.
    s->move_markFrom = {3, false, 42, 0x11223344u, 0x55667788u};
    s->move_markDest = {0, true, 7, 0x01020304u, 0x05060708u};
    // The separator of the older files is put inside the password on purpose: it must not be split
    // on its way through the store.
    s->ics_password = "pw;;;1";
    s->db_builder_encryptPass = "k1";
    s->db_builder_encryptPass_zlv = "k2";
    // The look of the pieces and the board belongs to a theme and not to the table. A save puts
    // the current look under "theme--1/", and the next start takes it from there.
    s->piece_style = 5;
    s->cell_black_color = QColor(1, 2, 3, 4);
    s->piece_custom_paths = QStringList{"/a", "/b"};
    s->save();
    // Read after the save, which raises count by one: the 7 set from the table is no longer the
    // number in the file, so the expectation is taken from the object and not from the row.
    const int savedCount = s->count;
    close(s);

    // Back to standard before the second run, so that chess960 can only come from the file and not
    // from the global left over by the first run.
    quorvel::chessVariant = quorvel::ChessVariant::standard;
    s = open();
    for (const KeyCase& c : keyCases()) {
        // The row still says 7; count is compared with savedCount below instead.
        if (QLatin1String(c.key) == QLatin1String("count")) continue;
        EXPECT_TRUE(sameValue(c.get(*s), c.expected))
            << c.key << ": " << show(c.get(*s)).toStdString() << " instead of "
            << show(c.expected).toStdString();
    }
    EXPECT_EQ(s->count, savedCount);
    EXPECT_EQ(quorvel::chessVariant, quorvel::ChessVariant::chess960);
    for (int i = 0; i < 8; i++) {
        // The condition for chart 0 restates the rule that this chart is on in any case; the
        // others follow the even and odd pattern set before the save.
        EXPECT_EQ(s->chart_active[i], i == 0 || i % 2 == 0) << i;
        EXPECT_EQ(s->chart_type[i], i);
    }
    EXPECT_EQ(s->move_markFrom, (MarkStyleRec{3, false, 42, 0x11223344u, 0x55667788u}));
    EXPECT_EQ(s->move_markDest, (MarkStyleRec{0, true, 7, 0x01020304u, 0x05060708u}));
    // These three come from the copy of the store made by close(), not from the INI file.
    EXPECT_EQ(s->ics_password, "pw;;;1");
    EXPECT_EQ(s->db_builder_encryptPass, "k1");
    EXPECT_EQ(s->db_builder_encryptPass_zlv, "k2");
    EXPECT_EQ(s->piece_style, 5);
    EXPECT_EQ(s->cell_black_color, QColor(1, 2, 3, 4));
    EXPECT_EQ(s->piece_custom_paths, QStringList({"/a", "/b"}));
}

TEST_F(SettingsTest, ClampsAndSpecialReads)
{
    // One row writes a single key into an otherwise empty file and looks at one number after
    // reading. Flags and the variant are turned into int so that a single type covers the table.
    struct Clamp {
        const char* key;
        QVariant stored;
        // A function instead of a Member, because some rows look at array elements, struct fields
        // or the global variant, which a pointer to a member of Settings cannot name.
        std::function<int(Settings&)> get;
        int expected;
    };
    // Values out of range move to the nearer limit: piece_scale 20 becomes 50 and 400 becomes 150.
    // For appFontSize 0 is kept as a value of its own, while 3 and -4 rise to 7. The variant may
    // be a name or a number: "chess960" and 3 both give 3, "nocastling" and 4 give 4, and
    // "xiangqi" or 0 fall back to 2, the standard one. chart/active0 reads as on although the file
    // says false.
    const std::vector<Clamp> clamps = {
        {"appFontSize", 3, [](Settings& s) { return s.appFontSize; }, 7},
        {"appFontSize", 0, [](Settings& s) { return s.appFontSize; }, 0},
        {"appFontSize", -4, [](Settings& s) { return s.appFontSize; }, 7},
        {"appFontSize", 12, [](Settings& s) { return s.appFontSize; }, 12},
        {"appFontSize", 5000, [](Settings& s) { return s.appFontSize; }, 200},   // past the page's limit
        {"notation", 5, [](Settings& s) { return s.notation; }, 2},
        {"notation", -1, [](Settings& s) { return s.notation; }, 0},
        {"clock/position", 9, [](Settings& s) { return s.clock_position; }, 5},
        {"clock/namePosition", -3, [](Settings& s) { return s.clock_namePosition; }, 0},
        {"lichess-bot/concurrency", 0, [](Settings& s) { return s.lichess_bot_concurrency; }, 1},
        {"lichess-bot/concurrency", -5, [](Settings& s) { return s.lichess_bot_concurrency; }, 1},
        {"sound/move", 3, [](Settings& s) { return s.sound_move; }, 2},
        {"sound/rate", 15, [](Settings& s) { return s.sound_rate; }, 10},
        {"sound/pich", -20, [](Settings& s) { return s.sound_pich; }, -10},
        {"move/movemark_frompercent", 0, [](Settings& s) { return s.move_markFrom.percent; }, 1},
        {"move/movemark_destpercent", 500, [](Settings& s) { return s.move_markDest.percent; }, 200},
        {"theme--1/piece_style", 30, [](Settings& s) { return s.piece_style; }, 22},
        {"theme--1/piece_scale", 20, [](Settings& s) { return s.piece_scale; }, 50},
        {"theme--1/piece_scale", 400, [](Settings& s) { return s.piece_scale; }, 150},
        {"theme--1/piece_scale", 51, [](Settings& s) { return s.piece_scale; }, 51},
        {"theme--1/logo_width", -7, [](Settings& s) { return s.logo_width; }, 1},
        {"theme--1/board_opacity", 120, [](Settings& s) { return s.board_opacity; }, 100},
        {"variant", "chess960", [](Settings&) { return int(quorvel::chessVariant); }, 3},
        {"variant", "nocastling", [](Settings&) { return int(quorvel::chessVariant); }, 4},
        {"variant", "xiangqi", [](Settings&) { return int(quorvel::chessVariant); }, 2},
        {"variant", 3, [](Settings&) { return int(quorvel::chessVariant); }, 3},
        {"variant", 4, [](Settings&) { return int(quorvel::chessVariant); }, 4},
        {"variant", 0, [](Settings&) { return int(quorvel::chessVariant); }, 2},
        {"chart/active0", false, [](Settings& s) { return int(s.chart_active[0]); }, 1},
        {"chart/active5", true, [](Settings& s) { return int(s.chart_active[5]); }, 1},
        {"chart/type3", 4, [](Settings& s) { return s.chart_type[3]; }, 4},
    };
    for (const Clamp& c : clamps) {
        // QSettings adds to an existing file, so without the removal the keys of the rows before
        // would still be in it and could decide the result.
        QFile::remove(ini);
        {
            QSettings w(ini, QSettings::IniFormat);
            w.setValue(c.key, c.stored);
        }
        // Needed for each row, because the row before may have left its own variant in the global.
        quorvel::chessVariant = quorvel::ChessVariant::standard;
        // No close() here: the rows store no secret, so there is nothing to carry over, and the
        // object ends with the pass of the loop.
        auto s = open();
        EXPECT_EQ(c.get(*s), c.expected) << c.key << " = " << c.stored.toString().toStdString();
    }
}

TEST_F(SettingsTest, ListsArePaddedAndBotRulesReset)
{
    {
        QSettings w(ini, QSettings::IniFormat);
        // Two paths are given where the viewer has five places. The read fills up with empty texts
        // to five, so code that uses an index from 0 to 4 finds an entry.
        w.setValue("image-viewer/paths", QStringList{"/x.png", "/y.gif"});
        // Written as a text, not as a number; it still has to arrive as the double 2.5.
        w.setValue("book/onlineTimeOut", "2.5");
    }
    auto s = open();
    EXPECT_EQ(s->image_viewer_paths, QStringList({"/x.png", "/y.gif", "", "", ""}));
    // The flags are missing in this file although the paths are there, so the list takes its full
    // default of five times 255.
    EXPECT_EQ(s->image_viewer_flags, QList<int>({255, 255, 255, 255, 255}));
    EXPECT_DOUBLE_EQ(s->book_onlineTimeOut, 2.5);

    // A value changed in this run does not survive a read of a file without it.
    s->lichess_bot_draw_game_length = 50;
    // load() is called on a living object. The file has no such key, so the 50 set above must give
    // way to the default 600 and not stay as a leftover.
    s->load();
    EXPECT_EQ(s->lichess_bot_draw_game_length, 600);

    // Five is the least length and not the greatest: seven flags are saved and come back as seven.
    s->image_viewer_flags = {1, 2, 3, 4, 5, 6, 7};
    s->save();
    close(s);
    s = open();
    EXPECT_EQ(s->image_viewer_flags, QList<int>({1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(SettingsTest, WriterOrderIsFixed)
{
    // The order of writing is fixed by this list, so a new key has to be added here at its place.
    // It also names keys that have no row in the table, such as the "createopening/" group and the
    // single fields of the move marks. The three secrets stand at the places they once had in the
    // file and are taken out below.
    const QStringList expected = {
    "variant",
    "count",
    "appFontSize",
    "dockingStyle",
    "connectServer",
    "tourResultTabIdx",
    "stats_table_mode",
    "tooltipHeight",
    "recentPlaying",
    "gameUrlList",
    "recentFiles",
    "showTitleBar",
    "showGameAtMoveMode",
    "showGameAtMoveCustom",
    "showVariationHelp",
    "notation",
    "graphicNotation",
    "engine/unknownColor",
    "engine/allowPondering",
    "engine/autoQueenPromotion",
    "arrow/thinking_mode",
    "arrow/thinking_oppSide",
    "arrow/thinking_scores",
    "arrow/custom_color",
    "arrow/custom_mode",
    "user-mask/mode",
    "user-mask/color_default",
    "user-mask/color_ctrl",
    "user-mask/color_shift",
    "user-mask/color_alt",
    "user-arrow/color_default",
    "user-arrow/color_ctrl",
    "user-arrow/color_shift",
    "user-arrow/color_alt",
    "threat/pieces",
    "threat/pieceColor",
    "threat/moves",
    "threat/moveColor",
    "coordinate/mode",
    "coordinate/color",
    "score-indicator/mode",
    "score-indicator/range",
    "board/autoResize",
    "board/inCenter",
    "board/centralText_color",
    "board/centralText_text",
    "board/centralText_fontName",
    "board/centralText_fontSz",
    "board/centralText_shadow",
    "theme-gen/theme",
    "theme-gen/menu",
    "theme-gen/dark",
    "toolbar/type",
    "toolbar/size",
    "toolbar/text",
    "clock/position",
    "clock/namePosition",
    "clock/showScore",
    "clock/showComment",
    "bubble/main_string",
    "bubble/second_string",
    "bubble/egtb",
    "bubble/opening",
    "bubble/size_moveStats",
    "bubble/size_opening",
    "bubble/size_egtb",
    "bubble/opening_2nd_para",
    "bubble/color_stats",
    "bubble/color_opening",
    "bubble/color_egtb_win",
    "bubble/color_egtb_draw",
    "bubble/color_egtb_lose",
    "bubble/showMoveStats",
    "book/onlineTimeOut",
    "book/path",
    "book/playMode",
    "book/playWhite",
    "book/playBlack",
    "book/probePly",
    "egtb/playMode",
    "egtb/autoPlay",
    "egtb/playWhite",
    "egtb/playBlack",
    "egtb/show",
    "dl/autoAddBook",
    "dl/autoAddEngine",
    "dl/autoAddDb",
    "dl/path_book",
    "dl/path_engine",
    "dl/path_db",
    "dl/site",
    "dl/syzygyMirror",
    "dl/syzygyUser",
    "dl/syzygyPassword",
    "move-list/commentMode",
    "move-list/scoreMode",
    "move-list/onePerLineMode",
    "move-list/fontSize",
    "move-list/fontType",
    "move-list/tooltipMode",
    "move-list/colorMain",
    "move-list/colorAfter",
    "move-list/colorComment",
    "move/autoPeriod",
    "move/show_legals",
    "move/cursor_mode",
    "move/animation_mode",
    "move/movemark_theme",
    "move/movemark_same",
    "move/movemark_above",
    "move/movemark_fromstyle",
    "move/movemark_frompercent",
    "move/movemark_fromcolor",
    "move/movemark_fromborder",
    "move/movemark_fromgradient",
    "move/movemark_deststyle",
    "move/movemark_destpercent",
    "move/movemark_destcolor",
    "move/movemark_destborder",
    "move/movemark_destgradient",
    "eval/fontSize",
    "eval/fontType",
    "eval/count",
    "eval/oneLinePV",
    "pv/auto",
    "pv/two",
    "pv/tooltip",
    "tour/withHuman",
    "tour/showResult",
    "tour/showCross",
    "tour/showTech",
    "tour/rated",
    "tour/distinguiRemotes",
    "tour/showGameMode",
    "tour/adjudicationServer",
    "tour/adjudicationTimeout",
    "tour/plainTextFontSize",
    "tour/tooltip",
    "vka/evalViewMode",
    "vka/boardViewMode",
    "vka/imExportPath",
    "chart/wdl_type",
    "chart/wdl_color_win",
    "chart/wdl_color_draw",
    "chart/wdl_color_loss",
    "chart/active0",
    "chart/type0",
    "chart/active1",
    "chart/type1",
    "chart/active2",
    "chart/type2",
    "chart/active3",
    "chart/type3",
    "chart/active4",
    "chart/type4",
    "chart/active5",
    "chart/type5",
    "chart/active6",
    "chart/type6",
    "chart/active7",
    "chart/type7",
    "chart/onePanel",
    "chart/oneBox",
    "chart/area",
    "chart/color_white",
    "chart/color_black",
    "chart/color_text",
    "chart/color_bg",
    "chart/color_mode",
    "chart/color_blunder_white",
    "chart/color_blunder_black",
    "chart/boardToolTipMode",
    "show-active-games/highlightColor",
    "show-active-games/highlightScore",
    "show-active-games/highlightMode",
    "show-active-games/gameRow",
    "show-active-games/type",
    "show-active-games/limitMode",
    "show-active-games/limitGameMax",
    "check-version/mode",
    "check-version/date",
    "check-version/number",
    "check-version/string",
    "check-version/sponsor_ver",
    "check-version/sponsor_text",
    "lichess-bot/margin",
    "lichess-bot/logmode",
    "lichess-bot/timeout",
    "lichess-bot/concurrency",
    "lichess-bot/notify",
    "lichess-bot/show",
    "lichess-bot/challenge_bot",
    "lichess-bot/accept_rated",
    "lichess-bot/challenge_casual",
    "lichess-bot/challenge_chess",
    "lichess-bot/challenge_chess960",
    "lichess-bot/challenge_white",
    "lichess-bot/challenge_black",
    "lichess-bot/challenge_bullet",
    "lichess-bot/challenge_blitz",
    "lichess-bot/challenge_rapid",
    "lichess-bot/challenge_ultrabullet",
    "lichess-bot/challenge_classical",
    "lichess-bot/challenge_repeat",
    "lichess-bot/challenge_rated",
    "lichess-bot/base_url",
    "lichess-bot/challenge_delay",
    "lichess-bot/challenge_timeout",
    "lichess-bot/challenge_time",
    "lichess-bot/challenge_increment",
    "lichess-bot/challenge_list",
    "lichess-bot/challenge_limit24",
    "lichess-bot/challenge_timeList24",
    "lichess-bot/draw_mode",
    "lichess-bot/draw_game_length",
    "lichess-bot/draw_from_fly",
    "lichess-bot/draw_range",
    "lichess-bot/draw_score",
    "lichess-bot/draw_egtb",
    "lichess-bot/resign_mode",
    "lichess-bot/resign_ply_range",
    "lichess-bot/resign_score",
    "lichess-bot/resign_egtb",
    "lichess-bot/egtb_local",
    "lichess-bot/egtb_online_mode",
    "lichess-bot/egtb_online_timeout_ms",
    "sound/move",
    "sound/engine",
    "sound/human",
    "sound/normal",
    "sound/tour",
    "sound/engineName",
    "sound/voice",
    "sound/language",
    "sound/rate",
    "sound/pich",
    "accessibility/on",
    "accessibility/voice",
    "accessibility/color_main",
    "accessibility/color_border",
    "accessibility/pattern",
    "network/name",
    "network/id",
    "network/increment",
    "network/auto",
    "network/discovery",
    "network/discoveryPort",
    "broadcast/id",
    "broadcast/auto_login",
    "broadcast/name",
    "broadcast/url",
    "ics/mode",
    "ics/open",
    "ics/close",
    "ics/accept_seek",
    "ics/accept_rated",
    "ics/accept_unrated",
    "ics/accept_guess",
    "ics/accept_register",
    "ics/accept_standard",
    "ics/accept_blitz",
    "ics/accept_lightning",
    "ics/preriod",
    "ics/host",
    "ics/account",
    "ics/password",
    "ics/player",
    "ics/dlg_rated",
    "ics/dlg_timer",
    "ics/dlg_increment",
    "ics/dlg_side",
    "ics/dlg_range_mode",
    "ics/dlg_range_min",
    "ics/dlg_range_max",
    "ics/dlg_formula",
    "score/unit_pawn",
    "score/graph_type",
    "score/white_view",
    "log/game_path",
    "log/game_mode",
    "log/engine_tooltip",
    "log/font_size",
    "chess960/randomSelect",
    "chess960/lastSid",
    "computingbook/path",
    "computingbook/engine",
    "computingbook/timer",
    "computingbook/maxply",
    "computingbook/score",
    "sfnnue/mainfolder",
    "sfnnue/folder",
    "sfnnue/site",
    "gamedownloader/lichessSite",
    "gamedownloader/chesscomSite",
    "db/dlgmode",
    "db/optionPgn",
    "db/pathSaving",
    "db/pathTour",
    "db/event",
    "db/site",
    "db/showingMode",
    "db/showingCustom",
    "db/flattree",
    "coach/mode",
    "coach/detail",
    "coach/chart",
    "coach/book_info",
    "coach/engine",
    "coach/blunder",
    "coach/timer",
    "coach/player",
    "db-builder/option",
    "db-builder/input",
    "db-builder/output",
    "db-builder/desc",
    "db-builder/encryptPass",
    "db-builder/encryptPass_zlv",
    "db-builder/isfolder",
    "db-builder/nodup",
    "createopening/outputpath",
    "createopening/inputpath",
    "createopening/gamelength",
    "createopening/extractlength",
    "createopening/randomlength",
    "createopening/gamecount",
    "createopening/winfactor",
    "createopening/drawfactor",
    "createopening/lossfactor",
    "createopening/noresultfactor",
    "createopening/playerscore",
    "createopening/nodup",
    "createopening/createIdx",
    "image-viewer/paths",
    "image-viewer/flags",
    "analysis/analysers",
    "analysis/timer",
    "analysis/timerOnFly",
    "analysis/threat",
    "analysis/blunder_threshold",
    "testsuite/path",
    "testsuite/engines",
    "testsuite/timer",
    "testsuite/extraPly",
    "testsuite/concurrency",
    "testsuite/bestmoveMode",
    "testsuite/computingInfoMode"
    };
    // Secrets go to the credential store and must not show up in the order of keys written to the
    // file. The expected order without them is also the expected content of the file.
    QStringList withoutSecrets;
    for (const QString& k : expected) {
        if (k != "ics/password" && k != "db-builder/encryptPass" && k != "db-builder/encryptPass_zlv")
            withoutSecrets << k;
    }
    // Lists are equal only with the same entries in the same order, so a moved key fails here just
    // like a missing one.
    EXPECT_EQ(Settings::writeOrder(), withoutSecrets);

    // Everything listed is what lands in the file, nothing else of these groups.
    auto s = open();
    s->save();
    // A save raises count by one, starting from 0 without a file. Two saves make 2, and the same 2
    // is read back from the file further down.
    EXPECT_EQ(s->count, 1);
    s->save();
    EXPECT_EQ(s->count, 2);
    close(s);
    QSettings r(ini, QSettings::IniFormat);
    QStringList keys;
    for (const QString& k : r.allKeys()) {
        // A save writes these as well, but writeOrder() does not list them: the current look under
        // "theme--1/" and the list startingTimeList.
        if (k.startsWith("theme--1/") || k == "startingTimeList") continue;
        keys << k;
    }
    // allKeys() does not tell the order in which the keys were written, so here only the two sets
    // are compared, both sorted. The order itself was checked above through writeOrder().
    keys.sort();
    withoutSecrets.sort();
    EXPECT_EQ(keys, withoutSecrets);
    EXPECT_EQ(r.value("count").toInt(), 2);
    // The two 0-or-1 members are numbers in the file.
    EXPECT_FALSE(fileText().contains(QRegularExpression("\nopening_2nd_para=(true|false)")));
    // The line break in front pins the match to the start of a line. The group does not stand in
    // that line, as an INI file puts it into a section header, so the key appears by its last part
    // alone.
    EXPECT_TRUE(fileText().contains("\nopening_2nd_para=0"));
    EXPECT_TRUE(fileText().contains("\noneLinePV=0"));
}

TEST_F(SettingsTest, KeysOfOtherPartsSurviveASave)
{
    {
        // Keys that are no part of writeOrder(): other code keeps them in the same file. They are
        // written before the object is built, so it meets them as existing content.
        QSettings w(ini, QSettings::IniFormat);
        w.setValue("dbViewer/aot", true);
        w.setValue("language", "de");
        w.setValue("path/openpath", "/home/u/games.pgn");
    }
    auto s = open();
    // A save has to set its own keys one by one and leave the rest. Clearing the file first would
    // lose these three.
    s->save();
    close(s);
    QSettings r(ini, QSettings::IniFormat);
    EXPECT_TRUE(r.value("dbViewer/aot").toBool());
    EXPECT_EQ(r.value("language").toString(), "de");
    EXPECT_EQ(r.value("path/openpath").toString(), "/home/u/games.pgn");
}

TEST_F(SettingsTest, BotRatedFilterAndOwnChallengeFlagStayApart)
{
    auto s = open();
    // The two members are stored under crossing names: challenge_rated under
    // "lichess-bot/accept_rated" and challenge_send_rated under "lichess-bot/challenge_rated".
    // They get opposite values, because with a shared key the later write would win and both would
    // come back equal.
    s->lichess_bot_challenge_rated = false;
    s->lichess_bot_challenge_send_rated = true;
    s->save();
    close(s);
    s = open();
    EXPECT_FALSE(s->lichess_bot_challenge_rated);
    EXPECT_TRUE(s->lichess_bot_challenge_send_rated);
    // The same with the values turned round. With one direction only, a member stuck at its
    // default true could pass unnoticed.
    s->lichess_bot_challenge_rated = true;
    s->lichess_bot_challenge_send_rated = false;
    s->save();
    close(s);
    s = open();
    EXPECT_TRUE(s->lichess_bot_challenge_rated);
    EXPECT_FALSE(s->lichess_bot_challenge_send_rated);
}

TEST_F(SettingsTest, VariantIsWrittenAsNumberAndOnlyChess960OrNoCastlingComeBack)
{
    // Pairs of the variant saved and the one found after a restart. xiangqi is written with its
    // own number but comes back as standard, so a program closed in that variant starts with
    // normal chess.
    const std::vector<std::pair<quorvel::ChessVariant, quorvel::ChessVariant>> cases = {
        {quorvel::ChessVariant::chess960, quorvel::ChessVariant::chess960},
        {quorvel::ChessVariant::nocastling, quorvel::ChessVariant::nocastling},
        {quorvel::ChessVariant::xiangqi, quorvel::ChessVariant::standard},
        {quorvel::ChessVariant::standard, quorvel::ChessVariant::standard},
    };
    for (const auto& [written, back] : cases) {
        auto s = open();
        // Set after open() and not before, because building the object loads the variant of the
        // pass before from the file and would overwrite the choice.
        quorvel::chessVariant = written;
        s->save();
        close(s);
        // The file holds the number of the variant that was active, also for xiangqi; the fall
        // back to standard happens on reading.
        EXPECT_EQ(QSettings(ini, QSettings::IniFormat).value("variant").toInt(), int(written));
        // Put to a value that no pair expects. A load that leaves the global untouched would
        // otherwise look right when the old value happens to be the expected one.
        quorvel::chessVariant = quorvel::ChessVariant::unknown;
        s = open();
        EXPECT_EQ(quorvel::chessVariant, back);
    }
}

TEST_F(SettingsTest, MoveMarkPresetsAndTheme)
{
    // The record starts with values that fit no preset, so it is plain whether reset() has changed
    // it. The custom theme has no values of its own and leaves the record as it is; the numbered
    // ones replace the whole record, also the false and the 77.
    MarkStyleRec r{2, false, 77, 1u, 2u};
    r.reset(markStyleThemeCustom);
    EXPECT_EQ(r, (MarkStyleRec{2, false, 77, 1u, 2u}));
    r.reset(markStyleTheme3);
    // Presets differ in more than the style: theme 3 comes with 50 and two colours of different
    // opacity, theme 2 with 100 and the same colour twice.
    EXPECT_EQ(r, (MarkStyleRec{3, true, 50, 0x66cccc00u, 0x22cccc00u}));
    r.reset(markStyleTheme2);
    EXPECT_EQ(r, (MarkStyleRec{2, true, 100, 0xbbcccc00u, 0xbbcccc00u}));
    auto s = open();
    EXPECT_EQ(s->markStylePresets[0], (MarkStyleRec{0, true, 100, 0x66cccc00u, 0x22cccc00u}));
    // Without a file the mark of the target square equals the preset at index 1, in line with the
    // default theme number 1.
    EXPECT_EQ(s->move_markDest, s->markStylePresets[1]);
    // Choosing a theme also decides whether the mark lies above. It goes up with theme 3 and has
    // to come down again with theme 1, so the flag cannot stay from the theme before.
    s->setMoveMarkTheme(markStyleTheme3);
    EXPECT_TRUE(s->move_movemark_above);
    s->setMoveMarkTheme(markStyleTheme1);
    EXPECT_FALSE(s->move_movemark_above);
}

TEST_F(SettingsTest, ThemeSlots)
{
    auto s = open();
    s->piece_style = 9;
    // Slot numbers from 0 up are themes the user keeps; -1 is the current look. Saving the look
    // into slot 3 marks that slot with "active", while saving to -1 writes the values without this
    // mark.
    s->saveTheme(3);
    s->saveTheme(-1);
    // Changed before loading, so the 9 found afterwards can only come from slot 3.
    s->piece_style = 1;
    s->loadTheme(3);
    EXPECT_EQ(s->piece_style, 9);
    EXPECT_TRUE(s->settings->value("theme-3/active").toBool());
    EXPECT_FALSE(s->settings->contains("theme--1/active"));
    s->saveTheme(5);
    // A slot with a value but without its "active" mark is not counted as a saved theme, so 7 is
    // missing from the list and only 3 and 5 are offered.
    s->settings->setValue("theme-7/piece_style", 1);
    EXPECT_EQ(s->availableThemeList(), QList<int>({3, 5}));
    s->removeTheme(3);
    // Removing -1 must have no effect: the current look is still in the file after the call, as
    // the check on "theme--1/piece_style" shows.
    s->removeTheme(-1);
    EXPECT_EQ(s->availableThemeList(), QList<int>({5}));
    EXPECT_TRUE(s->settings->contains("theme--1/piece_style"));
    // An unsaved slot only applies the clamps to the current values.
    s->piece_scale = 40;
    // Both values lie outside their limits. Slot 4 was never saved, so loading it brings no new
    // values, but the limits are applied to the ones in place: 40 rises to 50 and 120 falls to
    // 100.
    s->board_opacity = 120;
    s->loadTheme(4);
    EXPECT_EQ(s->piece_scale, 50);
    EXPECT_EQ(s->board_opacity, 100);
}

TEST_F(SettingsTest, SpeechPatterns)
{
    {
        QSettings w(ini, QSettings::IniFormat);
        w.setValue("language", "de");
        // An entry is language, number and pattern, parted by ";;;". Only the first two separators
        // count, and the rest belongs to the pattern, so "%side zieht;;;%piece" stays in one
        // piece.
        w.setValue("LangStrings/0", "de;;;0;;;%side zieht;;;%piece");   // an older file cut this one
        // The number is no number here and counts as 0, so the pattern is found as entry 0 of
        // "fr".
        w.setValue("LangStrings/1", "fr;;;x;;;case %pos");
        // Only two parts, so there is no pattern to take. The entry is passed over, and the map
        // ends with two languages, de and fr.
        w.setValue("LangStrings/2", "broken;;;1");
    }
    auto s = open();
    EXPECT_EQ(s->getLangString(langStringMove), "%side zieht;;;%piece");
    EXPECT_EQ(s->langStringMap.value("fr").value(0), "case %pos");
    EXPECT_EQ(s->langStringMap.size(), 2);
    // Sets the pattern for the language the file names, here de. An empty pattern is kept as an
    // entry and not dropped: it is written as "de;;;1;;;" with nothing after the last separator.
    s->setLangString(langStringSquare, "");
    s->setLangString(langStringMove, ";;%to;;;");
    // Other languages are reached through the map, as setLangString() takes no language.
    s->langStringMap["fr"][1] = "a";
    s->save();
    close(s);
    s = open();
    EXPECT_EQ(s->getLangString(langStringMove), ";;%to;;;");
    EXPECT_EQ(s->getLangString(langStringSquare), "");
    // The entries are numbered anew on saving, by language and then by pattern number: 0 and 1 are
    // the two of de, 2 and 3 the two of fr. The older numbering of the file, with the broken entry
    // 2, is gone.
    EXPECT_EQ(s->settings->value("LangStrings/1").toString(), "de;;;1;;;");
    EXPECT_EQ(s->settings->value("LangStrings/3").toString(), "fr;;;1;;;a");
    // The language is looked up in the file's keys on each call, so the change counts at once.
    // There is no pattern for "it", and the answer is an empty text.
    s->settings->setValue("language", "it");
    EXPECT_EQ(s->getLangString(langStringMove), "");
}

TEST_F(SettingsTest, Lookups)
{
    auto s = open();
    EXPECT_TRUE(s->db_showing_getList(dbShowingAll).isEmpty());
    // A mode outside the known ones is treated like the custom one, so a number from a file that
    // means nothing still yields a usable list.
    EXPECT_EQ(s->db_showing_getList(static_cast<DbShowingMode>(7)), s->db_showingCustom);
    EXPECT_EQ(s->db_showing_getList(dbShowingBasic).size(), 6);
    // The mode is still the default one and not custom, so the new list is not taken over. After
    // the switch to custom the same call takes effect.
    s->db_showing_setList({"White"});
    EXPECT_EQ(s->db_showingCustom, Settings::db_showing_standardList2);
    s->db_showingMode = dbShowingCustom;
    s->db_showing_setList({"White"});
    EXPECT_EQ(s->db_showing_getList(dbShowingCustom), QStringList({"White"}));

    // Index 0 means the given picture and 1 the given colour, written as "#ff0000". The built-in
    // materials start at 2, and an index outside the range moves to a built-in one: -5 gives the
    // same as 2, and 40 gives ":/oldpaper.jpg". Red is passed along in each call of the static
    // function, yet shows up only for index 1.
    EXPECT_EQ(Settings::getMaterial(-5, Qt::red, ""), ":/dark-marble.jpg");
    EXPECT_EQ(Settings::getMaterial(0, Qt::red, "/a.png"), "/a.png");
    EXPECT_EQ(Settings::getMaterial(40, Qt::red, ""), ":/oldpaper.jpg");
    EXPECT_EQ(Settings::getMaterial(2, Qt::red, ""), ":/dark-marble.jpg");
    EXPECT_EQ(Settings::getMaterial(17, Qt::red, ""), ":/lightsquares.png");
    EXPECT_EQ(Settings::getMaterial(1, QColor(255, 0, 0), ""), "#ff0000");
    EXPECT_EQ(s->getMaterial(1, true), "#c0c0c0");

    // Pairs of mode and ply: 0 gives the start, 1 gives -1, and 2 gives the custom ply, which is
    // 10 by default. The modes 3 and -1 are unknown and behave like 0.
    for (auto [mode, ply] : std::vector<std::pair<int, int>>{{0, 0}, {1, -1}, {2, 10}, {3, 0}, {-1, 0}}) {
        s->showGameAtMoveMode = mode;
        EXPECT_EQ(s->getShowGameAtMove(), ply) << mode;
    }
    // With a language in the settings this is the locale; the system's own language is not asked
    // for here.
    s->settings->setValue("language", "pt");
    EXPECT_EQ(s->getDefaultLocale(), "pt");

    // Two values far from their defaults, one for resigning and one for the online tablebase time
    // limit. A single reset call has to bring both back, to -600 and 2000.
    s->lichess_bot_resign_score = 5;
    s->lichess_bot_egtb_online_timeout_ms = 1;
    s->lichess_reset_draw_resign();
    EXPECT_EQ(s->lichess_bot_resign_score, -600);
    EXPECT_EQ(s->lichess_bot_egtb_online_timeout_ms, 2000);
}

TEST_F(SettingsTest, MoveListColoursFollowTheTheme)
{
    auto s = open();
    // true stands for a dark look and asks for light text: white for the main line, grey after the
    // current move. The second call with false returns to the black of the defaults, so switching
    // back and forth leaves no light text on a light page.
    s->setupMoveListColors(true);
    EXPECT_EQ(s->move_list_colorMain, 0xffffffffu);
    EXPECT_EQ(s->move_list_colorAfter, 0xffbbbbbbu);
    EXPECT_EQ(s->move_list_colorComment, 0xff00cc00u);
    s->setupMoveListColors(false);
    EXPECT_EQ(s->move_list_colorMain, 0xff000000u);
}

}  // namespace

// Threads other than the GUI thread read copies that the GUI thread makes
// when the settings are built, read or saved; without settings the defaults.
TEST_F(SettingsTest, ThreadsReadCopiesMadeOnTheGuiThread)
{
    // Runs the read on a thread of its own and waits for it. join() comes before copies is used,
    // so the result is complete and no two threads touch it at the same time.
    auto readOnAThread = [] {
        Settings::ThreadCopies copies;
        std::thread([&copies] { copies = Settings::threadCopies(); }).join();
        return copies;
    };
    {
        QSettings file(ini, QSettings::IniFormat);
        file.setValue("tour/adjudicationServer", 2);
        file.setValue("db/optionPgn", "flag:4;cpu:1");
    }
    auto s = open();
    // Nothing was saved since the object was built, so the copies must have been made by the
    // constructor.
    Settings::ThreadCopies copies = readOnAThread();
    EXPECT_TRUE(copies.present);
    EXPECT_EQ(copies.tour_adjudicationServer, 2);
    EXPECT_EQ(copies.db_optionPgn, "flag:4;cpu:1");

    // A change counts for the other threads once it is saved.
    s->tour_adjudicationTimeout = 3500;
    s->book_onlineTimeOut = 2.5;
    s->db_optionPgn = "flag:4;cpu:2";
    // The member already holds 3500, but the other thread still sees the 2000 of the last copy. A
    // thread in the middle of its work does not see half of a change made on a settings page.
    EXPECT_EQ(readOnAThread().tour_adjudicationTimeout, 2000);
    s->save();
    copies = readOnAThread();
    EXPECT_EQ(copies.tour_adjudicationTimeout, 3500);
    EXPECT_DOUBLE_EQ(copies.book_onlineTimeOut, 2.5);
    EXPECT_EQ(copies.db_optionPgn, "flag:4;cpu:2");

    // A database key counts at once, as it is stored or removed.
    s->storeEncryptKey("/books/a.zlv.db3", "secret");
    // No save() comes between: storing a key renews the copy by itself, and so does removing it. A
    // database opened on another thread right after its key was entered finds that key.
    EXPECT_EQ(readOnAThread().encryptKeys.value("/books/a.zlv.db3"), "secret");
    s->removeEncryptPath("/books/a.zlv.db3");
    EXPECT_TRUE(readOnAThread().encryptKeys.isEmpty());

    close(s);
    // The copies live apart from the object, so they can be read after it is gone. present is
    // false then, and the values are the defaults again, not the 2, 3500 and 2.5 of the closed
    // run.
    copies = readOnAThread();
    EXPECT_FALSE(copies.present);
    EXPECT_EQ(copies.tour_adjudicationServer, 0);
    EXPECT_EQ(copies.tour_adjudicationTimeout, 2000);
    EXPECT_DOUBLE_EQ(copies.book_onlineTimeOut, 1.0);
}

namespace {

// A save that cannot be written (its folder gone, a regular file in its
// place) is told, once until a save works again; nothing is lost: the next
// save that can write brings every change to the file.
TEST_F(SettingsTest, AFailedSaveIsToldAndTheNextWorkingSaveWritesEverything)
{
    // A folder of its own, since the test moves the whole folder away; the fixture's folder has to
    // stay in place.
    const QString folder = QString::fromStdString(dir.file("cfg"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ini = folder + "/QuorvelGUI.ini";
    // Lives for the whole test, so the prompts of the failing and of the working saves end up in
    // one list.
    qvgtest::PromptRecorder recorder;
    auto s = open();
    // A first save that works shows that the folder is fine and that success tells nothing.
    s->save();
    EXPECT_TRUE(recorder.seen.empty());

    // The folder is only renamed, so the file saved before is kept and can be put back.
    ASSERT_TRUE(QDir().rename(folder, folder + ".away"));
    {
        // A regular file takes the name of the folder. A missing folder alone could be created
        // again by the save; with a file at its place the path cannot be made, even by a user with
        // all rights.
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    s->sound_language = "de";
    // Both streams are caught, and the message is looked for in the two together, so the test does
    // not depend on which of them carries it.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    s->save();
    // The second failure in a row must stay silent: the list of prompts is checked for exactly one
    // entry.
    s->save();
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("could not be saved to " + ini.toStdString()), std::string::npos) << out;
    ASSERT_EQ(recorder.seen.size(), 1u);
    EXPECT_EQ(recorder.seen[0].sign, prompts::Sign::warning);
    EXPECT_TRUE(recorder.seen[0].text.contains(ini));

    // The blocker has to go first, as the rename back needs the name free.
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().rename(folder + ".away", folder));
    s->save();
    // Still one prompt: a save that works does not add any.
    EXPECT_EQ(recorder.seen.size(), 1u);
    // The language was changed while saving was impossible, and no member was touched since. It
    // reaches the file because the next save writes it again.
    EXPECT_EQ(QSettings(ini, QSettings::IniFormat).value("sound/language").toString(), "de");
    close(s);
}

}  // namespace

namespace {

// A settings file the program cannot have written is told of with how many
// settings were kept, and a copy of it stays beside it (the settings are
// written over it at once); a sound file with odd values is not. Each case
// has a file of its own (a file is told of once a run).
TEST_F(SettingsTest, ADamagedFileIsToldAndKeptBesideItself)
{
    // One file with its content, whether it counts as damaged, and a part of the note that is
    // expected then. told stays empty for a sound file, where no note is looked at.
    struct Case {
        const char* file;
        QByteArray bytes;
        bool damaged;
        const char* told;
    };
    // The length 23 for "nul.ini" is needed because a plain C string ends at its first NUL: 8
    // bytes for "[sound]" with its line break, 12 for "language=de" with its own, and 3 NULs. One
    // setting stands before the damage there, and the same in "cut.ini", whose last group header
    // breaks off. "odd.ini" is sound: escapes, a number too large for an int and a comment are odd
    // values but valid lines.
    const Case cases[] = {
        {"empty.ini", "", true, "Of its settings, 0 were read and kept"},
        {"nul.ini", QByteArray("[sound]\nlanguage=de\n\0\0\0", 23), true, "Of its settings, 1 were read and kept"},
        {"cut.ini", "[sound]\nlanguage=de\n[gene", true, "Of its settings, 1 were read and kept"},
        {"prose.ini", "These are my settings.\n", true, "Of its settings, 0 were read and kept"},
        {"odd.ini", "[sound]\nlanguage=\\xff\\xfe\nfontsize=99999999999999999999\n; a comment\n", false, ""},
    };
    // Notes gather in one list for the whole program. Taking them empties it, so what earlier
    // tests left behind does not count for the first case.
    quorvel::takeDamagedFileNotes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ini = QString::fromStdString(dir.file(c.file));
        {
            QFile out(ini);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.bytes);
        }
        // The start may print about the file; both streams are caught and their text dropped, as
        // only the notes matter here.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        auto s = open();
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        const std::vector<std::string> notes = quorvel::takeDamagedFileNotes();
        // A copy is named after the file, with a middle part that is left open and ".bk" at the
        // end. The pattern starts with the full file name, so copies of the other cases in the
        // same folder are not counted.
        const QStringList copies = QDir(QString::fromStdString(dir.path())).entryList({QString(c.file) + ".*.bk"});
        // The sound file leaves neither a note nor a copy. continue skips the checks below, which
        // expect one of each.
        if (!c.damaged) {
            EXPECT_TRUE(notes.empty());
            EXPECT_TRUE(copies.isEmpty());
            close(s);
            continue;
        }
        ASSERT_EQ(notes.size(), 1u);
        // The note has to name the file with its full path, so the user can find it and the copy
        // beside it.
        EXPECT_NE(notes[0].find(ini.toStdString()), std::string::npos) << notes[0];
        EXPECT_NE(notes[0].find(c.told), std::string::npos) << notes[0];
        ASSERT_EQ(copies.size(), 1);
        QFile copy(QString::fromStdString(dir.path()) + "/" + copies[0]);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        // The copy holds the old content byte for byte, NULs included, no matter what the program
        // has written to the file itself since.
        EXPECT_EQ(copy.readAll(), c.bytes);
        close(s);
    }
}

}  // namespace

namespace {

// Texts a user can type into a field: quotes, '=', ';', commas, line
// breaks, backslashes, blanks at the ends, a leading '@' (QSettings' mark of
// a typed value), a NUL-free mix of scripts. They come back as they were.
TEST_F(SettingsTest, OddTextsComeBackAfterSaveAndReload)
{
    // Many of these have a meaning in an INI file: an unquoted ";" starts a comment, a comma parts
    // a list, so "x,y" could come back as two entries, and "[group]" looks like a header. Blanks
    // at the ends are lost without quotes. The null text has to come back as an empty one.
    const QStringList texts = {
        QStringLiteral("say \"hi\""), QStringLiteral("a=b"), QStringLiteral("a;b;;c"), QStringLiteral("x,y"),
        QStringLiteral("two\nlines\r\nthree"), QStringLiteral("back\\slash\\"), QStringLiteral("  blanks  "),
        QStringLiteral("@Variant(x)"), QStringLiteral("@@"), QStringLiteral("Zürich Ærø 東京 ♞"),
        QStringLiteral("[group]"), QStringLiteral("#not a comment"), QStringLiteral("%41%"), QString(),
        QStringLiteral("\t"), QStringLiteral("'single'"),
    };
    // The difficult lists are the short ones: no entry at all, one empty entry and two empty
    // entries have to stay three different lists. An empty entry between two others must not be
    // dropped either. The list of all texts repeats the odd characters inside a list, where the
    // comma parts the entries.
    const QList<QStringList> lists = {
        QStringList{}, QStringList{QString()}, QStringList{"only, one"}, texts,
        QStringList{"", ""}, QStringList{"a", "", "b"},
    };
    quorvel::takeDamagedFileNotes();
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        auto s = open();
        // Three members from three groups of the file, so the text passes through more than one
        // section.
        s->db_event = text;
        s->ics_host = text;
        s->sound_language = text;
        s->save();
        close(s);
        s = open();
        EXPECT_EQ(s->db_event, text);
        EXPECT_EQ(s->ics_host, text);
        EXPECT_EQ(s->sound_language, text);
        close(s);
    }
    for (const QStringList& list : lists) {
        SCOPED_TRACE(list.join("|").toStdString());
        auto s = open();
        // Both lists are keys without a group, which the file keeps in its general section.
        s->recentFiles = list;
        s->gameUrlList = list;
        s->save();
        close(s);
        s = open();
        EXPECT_EQ(s->recentFiles, list);
        EXPECT_EQ(s->gameUrlList, list);
        close(s);
    }
    // What the program wrote is never taken for a damaged file.
    EXPECT_TRUE(quorvel::takeDamagedFileNotes().empty());
}

}  // namespace

namespace {

// A file edited by hand holds UTF-8: a path with "ü" or "東京" reads as typed
// and a save keeps it, also with no credential store (whose notice writes a
// key of its own to the file); the escapes of a file the program wrote
// earlier read the same.
TEST_F(SettingsTest, HandEditedUtf8TextReadsAsTypedAndSurvivesASave)
{
    const QString path = QStringLiteral("/home/jürgen/Partien 東京/online.pgn");
    const QString db = QStringLiteral("/home/jürgen/Datenbank ü.kelbo.db3");
    // The two ways of writing a text stand side by side: the paths are plain UTF-8, as an editor
    // saves them, and the event uses escapes, where "\xfc" is "ü" and ends before the "r". The
    // database entry is in quotes because it holds semicolons, with its path as the last part.
    // Both paths are filled in by one arg() call, so a "%" inside the first could not be taken for
    // a place of the second.
    const QByteArray bytes = QStringLiteral("[General]\ncount=3\n\n[log]\ngame_path=%1\n\n[db]\n"
                                            "event=Z\\xfcrich \\x6771\\x4eac\n\n[dbgame]\n0=\"Datenbank ü.kelbo.db3;;0;%2\"\n")
                                 .arg(path, db)
                                 .toUtf8();
    // The run without a store matters because its notice writes to the file on its own, ahead of
    // the saves below, and that write must not spoil the text either.
    for (const bool storeDown : {false, true}) {
        SCOPED_TRACE(storeDown ? "no credential store" : "credential store");
        {
            QFile out(ini);
            // Written anew for each of the two rounds, so the second does not start from a file
            // the program has already rewritten.
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(bytes);
        }
        // Takes the prompts of the round with the failing store; their number is not checked here.
        qvgtest::PromptRecorder recorder;
        // The first start reads the file as edited by hand, the second one what the first has
        // written. A text read or written with the wrong encoding would be spoilt at the latest on
        // the second start.
        for (int start = 0; start < 2; start++) {
            // Built here and not by open(), which has no way to make the store fail. No secrets
            // are carried over, as none are set.
            auto mem = std::make_unique<MemorySecretStore>();
            mem->failing = storeDown;
            auto s = std::make_unique<Settings>(ini, std::move(mem));
            EXPECT_EQ(s->log_game_path.toStdString(), path.toStdString());
            EXPECT_EQ(s->db_event.toStdString(), "Zürich 東京");
            // Checked with ASSERT because first() on an empty list is not allowed; a list that was
            // not read ends the test here.
            ASSERT_EQ(s->dbNameList.items.size(), 1);
            EXPECT_EQ(s->dbNameList.items.first().path.toStdString(), db.toStdString());
            // The list of databases has a save of its own, called as well so that its path is
            // written and read again too.
            s->dbNameList.save();
            s->save();
        }
        // Looks at the raw file: the path has to stand there in plain UTF-8. Reading it through
        // QSettings would not show whether "ü" had been turned into an escape.
        EXPECT_TRUE(fileText().contains("game_path=" + path)) << fileText().toStdString();
    }
}

}  // namespace
