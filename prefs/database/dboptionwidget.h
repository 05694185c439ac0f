#pragma once
// The options with which a game database is built from PGN text: job
// numbers, the tag fields stored as columns, the move fields, comments and
// two filters. Bound to a settings string, it writes the options back into
// that string when it goes.
#include <QWidget>

#include "gamedb/pararecord.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpacerItem;
class QSpinBox;

enum class DbOptionMode : int {
    simple = 0,   // the tag row only
    creating = 2  // every row
};

class DbOptionWidget : public QWidget {
    Q_OBJECT
public:
    DbOptionWidget(QWidget* parent, DbOptionMode mode);
    ~DbOptionWidget() override;

    // Remembers the string (owned elsewhere), reads it over a default record
    // and shows that.
    void setDbOptionFromStringPtr(QString* settingsString);
    void setDbOption(const kelbo::ParaRecord& record);
    kelbo::ParaRecord getDbOption() const;
    QString getDbOptionString() const;
    // Writes the bound string back, saving the settings, when it changed.
    void saveDbOptionString();
    void showCreatingOptions(bool show);
    void enableForSimpleMode(bool enable);
    void setTagText(const QString& text);
    QString getTagText() const;
    void languageChange();

signals:
    void signalTextChanged();

public slots:
    void on_defaultFieldBtn_clicked(bool checked);
    void on_selectTagBtn_clicked(bool checked);

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Form {
        QLabel* coreLabel = nullptr;
        QSpinBox* cpuSpinBox = nullptr;
        QLabel* maxGameLabel = nullptr;
        QSpinBox* gameLimitSpinBox = nullptr;
        QLabel* minEloLabel = nullptr;
        QSpinBox* eloLimitSpinBox = nullptr;
        QSpacerItem* row0Spacer = nullptr;
        QLabel* minLenLabel = nullptr;
        QSpinBox* gameLengthLimitSpinBox = nullptr;
        QLabel* maxInoutSizeLabel = nullptr;
        QSpinBox* inputSizeSpinBox = nullptr;
        QSpacerItem* row1Spacer = nullptr;
        QLabel* pgnLabel = nullptr;
        QPlainTextEdit* customPlainTextEdit = nullptr;
        QPushButton* defaultFieldBtn = nullptr;
        QPushButton* selectTagBtn = nullptr;
        QLabel* moveLabel = nullptr;
        QComboBox* moveModeComboBox = nullptr;
        QSpacerItem* row3Spacer = nullptr;
        QLabel* commentLabel = nullptr;
        QComboBox* commentComboBox = nullptr;
        QCheckBox* discardErrorGameCheckBox = nullptr;
        QCheckBox* keepLCSitecheckBox = nullptr;
        QSpacerItem* row4Spacer = nullptr;
    } ui;

    QString* settingsString = nullptr;
    DbOptionMode mode;
};

// The tag row alone: the column editor of the databases page.
class SimpleDbOptionWidget : public DbOptionWidget {
    Q_OBJECT
public:
    explicit SimpleDbOptionWidget(QWidget* parent) : DbOptionWidget(parent, DbOptionMode::simple) {}
};
