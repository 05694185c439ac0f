#pragma once
// One row that edits the Xiangqi notation style: the letters for the
// elephant and the horse (UCCI B/N or Wiki E/H) and the rank numbering
// (0-9 or 1-10). A host binds a format; choices are written into it.
#include <QWidget>

#include "core/base/types.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QRadioButton;

class XqStandard : public QWidget {
    Q_OBJECT
public:
    explicit XqStandard(QWidget* parent = nullptr);
    ~XqStandard() override;

    void updateData(quorvel::MoveFormat& format, bool editable);
    void updateData(bool withPreset);
    void languageChange();

signals:
    void signalDataChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Form {
        QComboBox* comboBox = nullptr;
        QLabel* charSetLabel = nullptr;
        QRadioButton* xqStandardCharSetRadioButton = nullptr;
        QRadioButton* xqKABRCNPRadioButton = nullptr;
        QLabel* rankLabel = nullptr;
        QRadioButton* xqRank0RB = nullptr;
        QRadioButton* xqRank1RB = nullptr;
    } ui;

    void enableCustomControls();
    void radioClicked();

    quorvel::MoveFormat* format = nullptr;
    QButtonGroup* charSetGroup = nullptr;
    QButtonGroup* rankGroup = nullptr;
};
