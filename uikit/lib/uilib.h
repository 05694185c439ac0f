#pragma once
// Static helpers every window shares: widgets named for tests, status messages, colours, fonts, table
// sizing, window geometry, flags, links, clock and number texts, and the
// chess helpers (board pictures, UCI position commands, move texts, vector
// piece outlines).
#include <QColor>
#include <QFont>
#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <utility>

#include "core/base/enums.h"
#include "core/base/move.h"
#include "core/base/msgtype.h"

class ClickableLabel;
class QLabel;
class QLayout;
class QSpacerItem;
class QTableView;
class QWidget;

namespace quorvel {
class BoardCore;
}

// MsgType indexes the message colours.
Q_DECLARE_METATYPE(MsgType)

// A new T under `parent` with the object name tests find it by; `args` go
// before the parent into T's constructor.
template <class T, class Parent, class... Args>
T* named(Parent* parent, const char* name, Args&&... args)
{
    auto* object = new T(std::forward<Args>(args)..., parent);
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

// The style sheet that marks a field in error.
extern const QString errorStyleSheetString;

class UiLib : public QObject {
    Q_OBJECT
public:
    enum BtnStyle : int {
        btnStyleNone = 0,
        btnStyleRed = 1,
        btnStyleGreen = 2,
    };

    static const QPoint shadowOffset;
    static const QColor shadowColor;
    static const QColor tableAltenateRowColor;
    static const QColor tableAltenateRowColorSwiss0;
    static const QColor tableAltenateRowColorSwiss1;
    static const QColor subPanelColor;
    static const QString transparentStyleSheet;
    static const QString transparentPlainTextEditStyleSheet;
    static const QString transparentComboBoxStyleSheet;
    static const QString transparentTabStyleSheet;
    static const QString boardToolTipStyleSheet;
    static const QString drawStringInUnicode;
    static const QString transparentTableStyleSheet;
    static const QString imageFilter;

    // Messages and visibility.
    static void showMsg(QLabel* label, const QString& text, MsgType type);
    static void showHorizontalSpacerItem(QSpacerItem* item, bool show);
    static void setEnabledItems(bool enabled, const QList<QWidget*>& widgets);
    static void setVisibleItems(bool visible, const QList<QWidget*>& widgets);
    static void removeLayout(QLayout* layout);
    static QLabel* createAccessibilyLabel(const QString& text, QWidget* parent);

    // Colours and styles.
    static QColor colorWithAlpha(unsigned argb);
    static QString color2HexString(unsigned argb);
    static bool colorPickup(QWidget* parent, ClickableLabel* swatch, unsigned& argb);
    static void setButtonStyle(QWidget* widget, BtnStyle style);
    static void setRedBorderStyle(QWidget* widget, bool on);

    // Fonts.
    static QFont fitFont(const QString& text, QSize box, const QString& family, int startSize, int step);
    static QString getGraphChessNotationFontName(int kind);
    static QString getFontName(int kind, bool figurine);
    static void setupAppFontSize();

    // Tables.
    static void verticalResizeTableViewToContents(QTableView* view);
    static int pointerAtRow(const QTableView* view);
    // The first columns' widths, each at least its title's in the header's font.
    static void setColumnWidths(QTableView* view, const QList<int>& widths);
    static void setTableFontSize(QTableView* view, int pointSize);
    static void setTableFont(QTableView* view, const QFont& font);
    static void setTableFont(QTableView* view, const QString& family, int pointSize);

    // Window geometry under key + "/pos", "/size" and "/maximized".
    static void saveWinGeo(QWidget* widget, const QString& key);
    static void restoreWinGeo(QWidget* widget, const QString& key);
    // Keeps a top-level window on the usable area of its screen: a bigger one
    // shrinks to it and one partly outside moves in. A window whose layout
    // cannot shrink that far gets its content in a scroll area first.
    static void fitOnScreen(QWidget* widget);
    // The usable area of a top-level window's screen less its frame: the
    // most its own geometry can take.
    static QRect usableRoom(const QWidget* widget);
    // At a window's first show: unless `key` holds a saved position on a
    // screen now, the window is centred on its owner (the parent's window,
    // else the active or main window), inside that screen's usable area.
    static void placeFirstShow(QWidget* widget, const QString& key);

    // Texts and numbers.
    static QString secondToClockString(int seconds, const QString& separator);
    static QString numberToStringWithKM(long long n);

    // Links and flags.
    static QPixmap getFlag(const QString& code);
    static void openLink(const QString& text);
    // The URL openLink hands to the desktop for a text.
    static QString linkUrl(const QString& text);

    // Board pictures, drawn by the installed board-picture source.
    static void board2Image(const quorvel::BoardCore* board, int ply);
    static QString board2ImageHtml(const quorvel::BoardCore* board, int ply, int height);
    static void showBoardToolTip(const quorvel::BoardCore* board, int ply, QWidget* widget, const QString& text);

    // Position and move texts.
    static quorvel::BoardCore* parseUCIPositionCmd(quorvel::ChessVariant variant, const QString& text);
    static QString moveToString(quorvel::MoveFull move, quorvel::ChessVariant variant);

    // Vector piece outlines.
    static void dataToBezierPath(QPainterPath& path, const double* data, int count);
    static QList<QPainterPath> dataToBezierPaths(const double* data);

private:
    static QString figurineSansFamily;
    static QString figurineSerifFamily;
};
