#pragma once
// The player of one side of a new game: a human (name, country, logo) or an
// engine configuration of the current variant with its option table, and in
// the multi kind of time control the number of the side's timer.
#include <QSize>
#include <QString>
#include <QStringList>

#include "core/base/enums.h"
#include "uikit/widgets/basicwidget.h"

class EngineOptionWidget;
class PathEditWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

class PlayerSelectionWidget : public BasicWidget {
    Q_OBJECT
public:
    explicit PlayerSelectionWidget(QWidget* parent = nullptr);
    ~PlayerSelectionWidget() override;

    void setupComboBoxes();
    void setup(const QString& selection, const QString& humanName, const QString& countryCode,
               const QString& logoPath, quorvel::Side side);
    void updateUi();
    void updateForTimer();

    QString currentSelection() const;
    QString humanName() const;
    QString humanCountryCode() const;
    QString humanLogo() const;
    int getTimerId() const;

    // Puts the keyboard focus on the player choice.
    void focusPlayerChoice();

    QSize sizeHint() const override;
    void languageChange() override;

signals:
    void signalHeightChanged();

private:
    struct Form {
        QLabel* sideLabel = nullptr;
        QComboBox* playerComboBox = nullptr;
        QToolButton* optionToolButton = nullptr;
        QLabel* timerLabel = nullptr;
        QComboBox* timerIdComboBox = nullptr;
        QLabel* humanNameLabel = nullptr;
        QLineEdit* humanNameLineEdit = nullptr;
        QLabel* countryLabel = nullptr;
        QComboBox* countryComboBox = nullptr;
        QLabel* logoLabel = nullptr;
        PathEditWidget* logoPathEditWidget = nullptr;
        // The engine option table (embedded mode); an empty frame when the
        // engines page installed none.
        EngineOptionWidget* engineOptionWidget = nullptr;
    } ui;

    void buildForm();
    void playerChanged(int index);

    quorvel::Side side = quorvel::Side::white;
    QStringList engineNames;
};
